// The bytes of a part: in the source package (read on demand, never all at
// once), or in memory (written by a filter). Content is immutable once made;
// a part that gets new content gets a new Content object, so readers that
// opened the old one keep reading it.
#pragma once

#include <platform/result.h>
#include <platform/xps_package.h>

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::xps {

class ContentReader {
 public:
  virtual ~ContentReader() = default;
  // Up to out.size() bytes; 0 at the end.
  virtual Result<size_t> read(std::span<std::byte> out) = 0;
  // Moves to an absolute position when the reader can do so directly.
  virtual bool seek(uint64_t) { return false; }
};

class Content {
 public:
  virtual ~Content() = default;
  virtual uint64_t size() const = 0;
  virtual Result<std::unique_ptr<ContentReader>> open() const = 0;
};

using ContentPtr = std::shared_ptr<const Content>;

ContentPtr memory_content(std::vector<std::byte> bytes);
ContentPtr empty_content();
// The content seen through font obfuscation under key (see part_names.h).
ContentPtr xor_font_content(ContentPtr inner, const std::array<unsigned char, 16>& key);

}  // namespace platform::xps
