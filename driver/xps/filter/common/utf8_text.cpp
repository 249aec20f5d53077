/*
 * Turns a borrowed string into UTF-8 in two passes, one to measure and one to write, into a buffer
 * the converter owns and replaces on each call.
 */
#include "utf8_text.h"

#include <platform/codepage.h>

#include <new>

CXDUtf8Text::CXDUtf8Text(CXDString* source) : source_(source) {
  if (!source) throw_xd(E_POINTER);
}

HRESULT CXDUtf8Text::Convert(const uint8_t** bytes, uint32_t* count) {
  if (!bytes || !count) return E_POINTER;
  utf8_.reset();
  return xd_guard([&] {
    source_->Reserve(0);
    const int characters = source_->GetLength();
    // The explicit length keeps the terminator out of the count: "é" is one character and needs 2
    // bytes.
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, source_->get(), characters, nullptr, 0, nullptr, nullptr);
    // An empty text ends here, since a length of 0 makes the measuring call return 0.
    if (needed <= 0) return E_FAIL;
    utf8_.reset(new (std::nothrow) char[static_cast<size_t>(needed)]);
    if (!utf8_) return E_OUTOFMEMORY;
    const int written = WideCharToMultiByte(CP_UTF8, 0, source_->get(), characters, utf8_.get(),
                                            needed, nullptr, nullptr);
    if (written <= 0) return E_FAIL;
    *bytes = reinterpret_cast<const uint8_t*>(utf8_.get());
    *count = static_cast<uint32_t>(written);
    return S_OK;
  });
}
