// The filters' PrintTicket merge on two arbitrary tickets. The input is the
// base and the delta separated by a form feed (which no XML text holds); an
// input without one is merged with itself. Every scope is tried. A merge that
// succeeds must write a ticket that parses again; one that fails must write
// nothing.
#include <platform/com.h>
#include <platform/comptr.h>
#include <platform/xml_dom.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ticket_merge.h"

namespace {

ComPtr<IStream> stream_of(std::string_view bytes) {
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) __builtin_trap();
  ULONG written = 0;
  if (!bytes.empty() && FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)))
    __builtin_trap();
  return stream;
}

std::string_view text_of(IStream* stream, std::string& buffer) {
  buffer.clear();
  LARGE_INTEGER zero{};
  if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) __builtin_trap();
  char chunk[4096];
  for (;;) {
    ULONG read = 0;
    if (FAILED(stream->Read(chunk, sizeof chunk, &read))) __builtin_trap();
    if (read == 0) break;
    buffer.append(chunk, read);
  }
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t separator = input.find('\f');
  const std::string_view base = input.substr(0, separator);
  const std::string_view delta = separator == std::string_view::npos ? base : input.substr(separator + 1);
  std::string text;
  for (int32_t scope : {kPrintTicketScopePage, kPrintTicketScopeDocument, kPrintTicketScopeJob}) {
    auto result = stream_of("");
    const HRESULT hr = MergePrintTicketStreams(stream_of(base).get(), stream_of(delta).get(), scope, result.get());
    text_of(result.get(), text);
    if (hr != S_PT_NO_CONFLICT) {
      if (SUCCEEDED(hr) || !text.empty()) __builtin_trap();
      continue;
    }
    auto reloaded = xml::Document::create();
    if (!reloaded.load(std::span(reinterpret_cast<const std::byte*>(text.data()), text.size())))
      __builtin_trap();
  }
  return 0;
}
