// A library's model, loaded when the library is attached: the capability
// record built from the model data file, and the tables of it the library
// keeps (the device-option features, the media lists). It owns them, and they
// go together when it is reset or destroyed (at detach); each library adds
// only its own reads, run while the file is open.
//
// It reads as the record it holds: model->fsX, model.get(), if (model).
#pragma once

#include <common/tables/devoption_table.h>
#include <common/tables/media_lists.h>
#include <common/tables/model_info.h>
#include <common/modeldata/vpd_reader.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

struct LoadedModel {
  std::unique_ptr<ModelInfo> info;  // null when the model data could not be read
  DevOptionTable devoptions;        // null unless the library builds them
  std::unique_ptr<MediaTypeLists> media_lists;

  // The library's own reads of the open file, run once the record is in place.
  using Reads = std::function<void(const VpdReader& reader, LoadedModel& model)>;

  // Drops what is held, then builds the record from reader with options; when
  // the record is built, reads follow. The model is this object already while
  // they run, so a library whose model lives in its process-wide state sees
  // the record there.
  void build(const VpdReader& reader, const ModelInfoOptions& options, const Reads& reads = {});
  // The same from the model data file at path (read whole); a file that
  // cannot be read leaves the model empty and runs no reads.
  void load(std::u16string_view path, const ModelInfoOptions& options, const Reads& reads = {});
  // Frees every table.
  void reset();

  // The device-option table from reader, the features' default options into
  // defaults; the media lists.
  void load_devoptions(const VpdReader& reader, DevOption& defaults = default_devoption());
  void load_media_lists(const VpdReader& reader);

  ModelInfo* get() const { return info.get(); }
  ModelInfo* operator->() const { return info.get(); }
  ModelInfo& operator*() const { return *info; }
  explicit operator bool() const { return info != nullptr; }
  friend bool operator==(const LoadedModel& model, std::nullptr_t) { return model.info == nullptr; }
};
