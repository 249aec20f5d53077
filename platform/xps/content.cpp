/*
 * Holds part content in memory and gives a view of other content through XOR with a font key.
 * Content objects stay unchanged once made, and open() hands out a reader that keeps its own
 * position. The XOR view stores no converted bytes: its reader applies the key to whatever the
 * inner reader returns, by absolute offset. ErrorRecord keeps the first error reported to it,
 * under a mutex.
 */
#include "content.h"

#include "part_names.h"

#include <algorithm>
#include <cstring>

namespace platform::xps {

HRESULT ErrorRecord::record(const Error& e) {
  std::lock_guard lk(mu_);
  // Later errors leave the first in place, yet each caller still gets the code of its own error
  // back.
  if (!first_) first_ = e;
  return e.code;
}

std::optional<Error> ErrorRecord::first() const {
  std::lock_guard lk(mu_);
  return first_;
}

namespace {

class MemoryReader final : public ContentReader {
 public:
  explicit MemoryReader(std::shared_ptr<const std::vector<std::byte>> bytes) : bytes_(std::move(bytes)) {}
  Result<size_t> read(std::span<std::byte> out) override {
    // With 10 bytes and pos_ at 8, a buffer of 4 gets 2 bytes; the next read gets 0, the end.
    const size_t n = pos_ < bytes_->size() ? std::min(out.size(), bytes_->size() - pos_) : 0;
    if (n) std::memcpy(out.data(), bytes_->data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool seek(uint64_t to) override {
    // A target past the end is cut to the size, so a later read returns 0 instead of failing.
    pos_ = static_cast<size_t>(std::min<uint64_t>(to, bytes_->size()));
    return true;
  }

 private:
  std::shared_ptr<const std::vector<std::byte>> bytes_;
  size_t pos_ = 0;
};

class MemoryContent final : public Content {
 public:
  explicit MemoryContent(std::vector<std::byte> bytes)
      : bytes_(std::make_shared<const std::vector<std::byte>>(std::move(bytes))) {}
  uint64_t size() const override { return bytes_->size(); }
  Result<std::unique_ptr<ContentReader>> open() const override {
    return std::unique_ptr<ContentReader>(std::make_unique<MemoryReader>(bytes_));
  }

 private:
  std::shared_ptr<const std::vector<std::byte>> bytes_;
};

class XorReader final : public ContentReader {
 public:
  XorReader(std::unique_ptr<ContentReader> inner, const FontKey& key) : inner_(std::move(inner)), key_(key) {}
  Result<size_t> read(std::span<std::byte> out) override {
    auto n = inner_->read(out);
    if (!n) return n;
    // The key is applied by offset in the part, so pos_ must still be the offset of the first byte
    // just read; it moves on only afterwards.
    xor_font_bytes(key_, pos_, out.first(*n));
    pos_ += *n;
    return n;
  }
  bool seek(uint64_t to) override {
    // When the inner reader cannot seek, pos_ stays as it was, in step with it.
    if (!inner_->seek(to)) return false;
    pos_ = to;
    return true;
  }

 private:
  std::unique_ptr<ContentReader> inner_;
  FontKey key_;
  uint64_t pos_ = 0;
};

class XorContent final : public Content {
 public:
  XorContent(ContentPtr inner, const FontKey& key) : inner_(std::move(inner)), key_(key) {}
  uint64_t size() const override { return inner_->size(); }
  Result<std::unique_ptr<ContentReader>> open() const override {
    auto r = inner_->open();
    if (!r) return r.error();
    return std::unique_ptr<ContentReader>(std::make_unique<XorReader>(std::move(*r), key_));
  }
  bool from_package() const override { return inner_->from_package(); }
  const Content* obfuscated(FontKey* key) const override {
    *key = key_;
    return inner_.get();
  }

 private:
  ContentPtr inner_;
  FontKey key_;
};

}  // namespace

Status Content::copy_stored(const std::function<Status(std::span<const std::byte>)>&) const {
  return Error{E_NOTIMPL, "xps: this content is no stored item"};
}

// Plain content is its own source without a key and has none with one, as its bytes would first
// have to be changed. Content already under a key gives the inner content for that same key, and
// null for another key or no key.
const Content* stored_source(const Content& content, const std::optional<FontKey>& key) {
  FontKey applied{};
  const Content* inner = content.obfuscated(&applied);
  if (!inner) return key ? nullptr : &content;
  // Obfuscating again under the key it was read with gives the stored bytes.
  return key && *key == applied ? inner : nullptr;
}

ContentPtr memory_content(std::vector<std::byte> bytes) { return std::make_shared<MemoryContent>(std::move(bytes)); }

ContentPtr empty_content() {
  static const ContentPtr empty = memory_content({});
  return empty;
}

ContentPtr xor_font_content(ContentPtr inner, const FontKey& key) {
  return std::make_shared<XorContent>(std::move(inner), key);
}

}  // namespace platform::xps
