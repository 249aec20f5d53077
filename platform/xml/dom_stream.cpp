// The document's IStream (the COM DOM answers QueryInterface for IStream).
// Reading gives the document's saved bytes as they were when first read.
// Writing starts a new text at its beginning, whatever was read before (the
// way a caller rewrites a ticket through it); on Commit or the last Release
// that text is loaded into the document, which stays as it was when the text
// does not load.

#include "../com/stream_common.h"
#include "xml_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::xml {

namespace {

class DocumentStream final : public platform::detail::StreamBase {
 public:
  explicit DocumentStream(std::shared_ptr<detail::DocState> st) : st_(std::move(st)) {}

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    const auto& d = data();
    ULONG n = 0;
    if (pos_ < d.size()) n = static_cast<ULONG>(std::min<ULONGLONG>(bytes, d.size() - pos_));
    if (n) std::memcpy(buffer, d.data() + pos_, n);
    pos_ += n;
    if (read) *read = n;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    if (!writing_) start_writing();
    const ULONGLONG end = pos_ + bytes;
    if (end > detail::kMaxInputBytes) return STG_E_MEDIUMFULL;
    if (text_.size() < end) text_.resize(static_cast<size_t>(end));
    if (bytes) std::memcpy(text_.data() + pos_, buffer, bytes);
    pos_ = end;
    dirty_ = true;
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* new_position) override {
    ULONGLONG target;
    if (!platform::detail::seek_target(pos_, data().size(), move, origin, target))
      return STG_E_INVALIDFUNCTION;
    pos_ = target;
    if (new_position) new_position->QuadPart = pos_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    if (!writing_) {
      if (size.QuadPart != 0) return STG_E_INVALIDFUNCTION;
      start_writing();
    }
    if (size.QuadPart > detail::kMaxInputBytes) return STG_E_MEDIUMFULL;
    text_.resize(static_cast<size_t>(size.QuadPart));
    dirty_ = true;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return commit(); }
  HRESULT STDMETHODCALLTYPE Revert() override {
    writing_ = dirty_ = false;
    text_.clear();
    pos_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = data().size();
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

 private:
  ~DocumentStream() override {
    // The last release is the last chance to apply what was written; a text
    // that does not load leaves the document unchanged.
    if (dirty_) (void)commit();
  }

  const std::string& data() {
    if (!writing_ && !have_snapshot_) {
      text_ = st_->serialize_document(true);
      have_snapshot_ = true;
    }
    return text_;
  }
  void start_writing() {
    writing_ = true;
    have_snapshot_ = false;
    text_.clear();
    pos_ = 0;
  }
  HRESULT commit() {
    if (!dirty_) return S_OK;
    dirty_ = false;
    writing_ = false;
    const std::string written = std::move(text_);
    text_.clear();
    pos_ = 0;
    try {
      auto utf8 = detail::decode_input(std::as_bytes(std::span(written)));
      if (!utf8) return utf8.error().code;
      auto st = st_->load_utf8(*utf8);
      return st ? S_OK : st.error().code;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  std::shared_ptr<detail::DocState> st_;
  std::string text_;
  ULONGLONG pos_ = 0;
  bool have_snapshot_ = false;
  bool writing_ = false;
  bool dirty_ = false;
};

}  // namespace

Result<ComPtr<IStream>> Document::stream() const {
  if (!doc_) return Error{E_INVALIDARG, "xml: empty document handle"};
  auto* s = new DocumentStream(doc_);
  return ComPtr<IStream>::adopt(s);
}

}  // namespace platform::xml
