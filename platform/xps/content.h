// The bytes of a part: in the source package (read on demand, never all at
// once), or in memory (written by a filter). Content is immutable once made;
// a part that gets new content gets a new Content object, so readers that
// opened the old one keep reading it.
#pragma once

#include "part_names.h"

#include <platform/result.h>
#include <platform/xps_package.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::xps {

// The buffers parts pass through as they are read, checked, copied or written.
inline constexpr size_t kCopyChunk = 64 * 1024;

class ContentReader {
 public:
  virtual ~ContentReader() = default;
  // Up to out.size() bytes; 0 at the end.
  virtual Result<size_t> read(std::span<std::byte> out) = 0;
  // Moves to an absolute position when the reader can do so directly.
  virtual bool seek(uint64_t) { return false; }
};

// A ZIP item of the source package as it lies in the file.
struct StoredItem {
  int method = 0;  // 0 stored, 8 deflated
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;
};

class Content {
 public:
  virtual ~Content() = default;
  virtual uint64_t size() const = 0;
  virtual Result<std::unique_ptr<ContentReader>> open() const = 0;

  // Content read from the source package: the reader checked its markup
  // (where it has any) before it handed the part out.
  virtual bool from_package() const { return false; }
  // The one package item that holds exactly this content, whose compressed
  // bytes a writer can copy instead of compressing the content again.
  virtual std::optional<StoredItem> stored_item() const { return std::nullopt; }
  // The compressed bytes of stored_item(), piece by piece, to sink. The
  // checksum is checked on the way unless a complete read has checked it.
  virtual Status copy_stored(const std::function<Status(std::span<const std::byte>)>& sink) const;
  // For content seen through font obfuscation: the content underneath, and
  // the key in *key.
  virtual const Content* obfuscated(FontKey* key) const {
    (void)key;
    return nullptr;
  }
};

using ContentPtr = std::shared_ptr<const Content>;

// The content whose stored item, copied as it is, gives the bytes a writer
// writes for content under key (no key: the content itself), or null.
const Content* stored_source(const Content& content, const std::optional<FontKey>& key);

ContentPtr memory_content(std::vector<std::byte> bytes);
ContentPtr empty_content();
// The content seen through font obfuscation under key (see part_names.h).
ContentPtr xor_font_content(ContentPtr inner, const FontKey& key);

}  // namespace platform::xps
