// Markup as other programs store it, turned into what every libxml2 parser of
// the platform reads: UTF-8 without byte-order mark.
//
// Stored markup comes in UTF-8 with or without a byte-order mark, and in
// UTF-16 of either byte order with its mark (or, without one, starting
// "<?xml"). The encoding is told by the first bytes, as XML says; the XML
// declaration may then name it and must not name another. The decision is
// made here once, for the DOM, the SAX reader and the package's own readers
// alike: the parsers behind are started to ignore the declaration's
// encoding (parser_start.h), so none of them decides again, or differently.
#pragma once

#include <platform/result.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::xml {

enum class MarkupEncoding : uint8_t { Utf8, Utf16LE, Utf16BE };

// Piece by piece: feed() as the bytes come, finish() at their end. What
// comes out is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF), whatever came in. Errors carry
// XML_E_INVALID_ENCODING and a message without prefix (the caller names the
// document); after one the decoder stays failed until reset().
class MarkupDecoder {
 public:
  // UTF-8 for the bytes given, valid until the next call. The first bytes
  // are held back until the encoding and the declaration are known: the
  // first piece may come out empty.
  Result<std::string_view> feed(std::span<const std::byte> bytes);
  // Whatever was held back; an error for a UTF-16 text cut inside a unit or
  // a surrogate pair.
  Result<std::string_view> finish();
  // Ready for another document.
  void reset();
  // Known once the first bytes are through.
  std::optional<MarkupEncoding> encoding() const { return encoding_; }

 private:
  // Tells the encoding from the first bytes: the length of the mark, or
  // nullopt while more bytes are needed.
  Result<std::optional<size_t>> start(std::span<const unsigned char> bytes, bool at_end);
  Result<std::string_view> decode(std::span<const unsigned char> bytes);
  Result<std::string_view> from_utf8(std::string_view bytes);
  Result<std::string_view> from_utf16(std::span<const unsigned char> bytes);
  Error fail(std::string message);

  std::optional<MarkupEncoding> encoding_;
  std::optional<Error> failed_;
  std::string held_;             // the first bytes, while they cannot tell the encoding
  std::string out_;              // UTF-8 made from UTF-16, or a piece joined to carry_
  std::string carry_;            // the start of a UTF-8 sequence cut between pieces
  uint64_t offset_ = 0;          // input bytes before carry_ (or the piece), for messages
  int odd_byte_ = -1;            // the first byte of a unit cut between pieces
  char16_t high_surrogate_ = 0;  // the first unit of a pair cut between pieces
  uint64_t units_ = 0;           // UTF-16 units decoded, for messages
};

}  // namespace platform::xml
