// IPrintReadStream over a part's content and IPrintWriteStream into memory.
#pragma once

#include "content.h"

#include <platform/comptr.h>
#include <platform/xps.h>

#include <functional>

namespace platform::xps {

ComPtr<IPrintReadStream> make_read_stream(ContentPtr content, std::shared_ptr<ErrorRecord> errors = nullptr);
// on_close receives the bytes once, when the stream is closed (or released
// unclosed: what was written still counts, as a filter that forgets Close
// expects).
ComPtr<IPrintWriteStream> make_write_stream(std::function<void(ContentPtr)> on_close,
                                            uint64_t max_bytes = uint64_t(1) << 30);

}  // namespace platform::xps
