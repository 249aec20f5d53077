#include "zlib_streams.h"

namespace platform::xps {

namespace {

// One spare inflater per thread: the reader's thread and each filter's
// thread read items one after the other, and rarely two at once.
thread_local std::unique_ptr<Inflater> spare_inflater;

}  // namespace

void Inflater::Return::operator()(Inflater* inflater) const {
  if (!inflater) return;
  if (spare_inflater) {
    delete inflater;
    return;
  }
  inflater->reset();
  spare_inflater.reset(inflater);
}

Result<Inflater::Handle> Inflater::take() {
  if (spare_inflater) return Handle(spare_inflater.release());
  Handle made(new Inflater());
  if (inflateInit2(&made->z_, -MAX_WBITS) != Z_OK) {
    // Nothing to end: the state was never made.
    made->z_.state = nullptr;
    return Error{E_OUTOFMEMORY, "xps: cannot start inflate"};
  }
  made->input_ = std::make_unique_for_overwrite<std::byte[]>(kZipChunk);
  made->output_ = std::make_unique_for_overwrite<std::byte[]>(kZipChunk);
  return made;
}

void Inflater::reset() {
  inflateReset(&z_);
  z_.next_in = nullptr;
  z_.avail_in = 0;
}

Inflater::~Inflater() {
  if (z_.state) inflateEnd(&z_);
}

Result<std::unique_ptr<Deflater>> Deflater::make() {
  std::unique_ptr<Deflater> made(new Deflater());
  if (deflateInit2(&made->z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    made->z_.state = nullptr;
    return Error{E_OUTOFMEMORY, "xps: cannot start deflate"};
  }
  made->output_ = std::make_unique_for_overwrite<std::byte[]>(kZipChunk);
  return made;
}

Deflater::~Deflater() {
  if (z_.state) deflateEnd(&z_);
}

Status Deflater::start(int level) {
  // A fresh state is ready as it is; a used one is reset.
  if (ready_ && deflateReset(&z_) != Z_OK) return Error{E_FAIL, "xps: cannot reset deflate"};
  ready_ = true;
  if (level != level_) {
    // Before any input, a new level takes effect without flushing anything.
    if (deflateParams(&z_, level, Z_DEFAULT_STRATEGY) != Z_OK) return Error{E_FAIL, "xps: bad compression level"};
    level_ = level;
  }
  return {};
}

}  // namespace platform::xps
