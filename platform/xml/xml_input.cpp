// What reaches libxml2: UTF-8 text only (markup_decoder.h), checked strictly
// first, so that encoding errors get one clear message and the
// attribute-order scanner and the parser read the same bytes. Also the
// stream reads and writes of documents.

#include <platform/format.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "markup_decoder.h"
#include "xml_internal.h"

namespace platform::xml::detail {

namespace {

Error encoding_error(std::string message) {
  return Error{XML_E_INVALID_ENCODING, "xml: " + std::move(message)};
}

}  // namespace

// Exactly the four characters XML counts as white space, whatever the locale says.
bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim_xml_space(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_xml_space(s[b])) ++b;
  while (e > b && is_xml_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Converts UTF-16 to UTF-8 and refuses unpaired surrogates, so the parser never gets a code point
// that UTF-8 cannot carry.
Result<std::string> decode_text(std::u16string_view text) {
  if (!text.empty() && text.front() == u'\xFEFF') text.remove_prefix(1);
  // The limit is in bytes and a UTF-16 unit has two, hence the half.
  if (text.size() > kMaxInputBytes / 2)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second unit is then
      // skipped, as it is used up.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return encoding_error(
          format8("unpaired surrogate in UTF-16 text at character %u", static_cast<unsigned>(i)));
    }
    utf8_append(out, c);
  }
  // Checked again because a single unit can become three bytes of UTF-8, so a text within the
  // first limit may still grow past this one.
  if (out.size() > kMaxInputBytes)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  return out;
}

Result<std::string> decode_input(std::span<const std::byte> raw) {
  if (raw.size() > kMaxInputBytes)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  MarkupDecoder decoder;
  auto body = decoder.feed(raw);
  if (!body) return encoding_error(body.error().message);
  // Copied before finish() is called: the view from feed() is valid only until the decoder's next
  // call.
  std::string text(*body);
  auto rest = decoder.finish();
  if (!rest) return encoding_error(rest.error().message);
  text += *rest;
  if (text.size() > kMaxInputBytes)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  return text;
}

// Collects the stream in pieces until its end. The size is checked before each read, so an endless
// stream is given up at most one piece past the limit.
Result<std::vector<std::byte>> read_stream(ISequentialStream* stream) {
  if (!stream) return Error{E_INVALIDARG, "xml: no input stream"};
  std::vector<std::byte> data;
  constexpr ULONG kChunk = 64 * 1024;
  // Read through one buffer of the thread's, never zero-filled: a page of a
  // few KB then costs its own size, not a 64 KB block cleared for it.
  thread_local std::unique_ptr<std::byte[]> chunk;
  if (!chunk) chunk = std::make_unique_for_overwrite<std::byte[]>(kChunk);
  for (;;) {
    if (data.size() > kMaxInputBytes) return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
    ULONG got = 0;
    const HRESULT hr = stream->Read(chunk.get(), kChunk, &got);
    if (FAILED(hr)) return Error{hr, "xml: reading the input stream failed"};
    // The count is capped at the buffer's size, so a stream that reports more than it was asked
    // for cannot make this read past the buffer.
    data.insert(data.end(), chunk.get(), chunk.get() + std::min<ULONG>(got, kChunk));
    // Tested after the insert, because S_FALSE may come along with the last bytes. A short read
    // with S_OK does not end the loop.
    if (got == 0 || hr == S_FALSE) break;
  }
  // The last piece was added after the check in the loop, so it is counted here.
  if (data.size() > kMaxInputBytes)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  return data;
}

Status write_all(ISequentialStream* stream, std::string_view bytes) {
  if (!stream) return Error{E_INVALIDARG, "xml: no output stream"};
  size_t done = 0;
  while (done < bytes.size()) {
    // At most 1 GiB per call, since a size_t may not fit into the ULONG that Write takes.
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, size_t(1) << 30));
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes.data() + done, chunk, &written);
    if (FAILED(hr)) return Error{hr, "xml: writing the document failed"};
    // Success with nothing written would otherwise repeat the same call forever. A partial write
    // is fine: the loop goes on behind it.
    if (written == 0) return Error{STG_E_MEDIUMFULL, "xml: the stream took no more bytes"};
    done += written;
  }
  return {};
}

}  // namespace platform::xml::detail
