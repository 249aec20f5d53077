#include <common/tables/loaded_model.h>

void LoadedModel::reset() {
  // The tables point at nothing in the record, so the order is free; the
  // record goes last all the same, as it was built first.
  media_lists.reset();
  devoptions.reset();
  info.reset();
}

void LoadedModel::build(const VpdReader& reader, const ModelInfoOptions& options, const Reads& reads) {
  reset();
  info = BuildModelInfo(reader, options);
  if (info && reads) reads(reader, *this);
}

void LoadedModel::load(std::u16string_view path, const ModelInfoOptions& options, const Reads& reads) {
  reset();
  auto reader = VPD_OpenFile(path, kVpdWholeFile);
  if (!reader) return;
  build(*reader->get(), options, reads);
}

void LoadedModel::load_devoptions(const VpdReader& reader, DevOption& defaults) {
  devoptions = LoadDevOptionTable(reader, info.get(), defaults);
}

void LoadedModel::load_media_lists(const VpdReader& reader) { media_lists = BuildMediaTypeLists(reader, info.get()); }
