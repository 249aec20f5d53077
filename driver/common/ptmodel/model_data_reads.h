// Inside the model data object: reading one section's options by its row
// kind, and the paper records that the paper sections give, gathered first
// and kept only when the whole section could be read.
#pragma once

#include <common/ptmodel/model_data.h>

#include <common/modeldata/vpd_section.h>

#include <platform/le.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

// Numbers come from the model data file; arithmetic on them is done wide and
// held to 32 bits, so a damaged number gives a useless value but no overflow.
inline int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// The ANSI string at offset; empty for offset 0.
Result<std::string> read_model_ansi(const VpdReader& reader, DWORD offset);

inline DWORD entry_dword(std::span<const std::byte> entry, size_t at) {
  return load_le<uint32_t>(reinterpret_cast<const unsigned char*>(entry.data()) + at);
}
inline int32_t entry_int(std::span<const std::byte> entry, size_t at) {
  return static_cast<int32_t>(entry_dword(entry, at));
}
// A NUL-terminated text kept in a fixed field of the entry.
inline std::string entry_text(std::span<const std::byte> entry, size_t at, size_t size) {
  const char* p = reinterpret_cast<const char*>(entry.data()) + at;
  return std::string(p, std::find(p, p + size, '\0'));
}

// The paper records of one reading of "PaperSize" or "OutPaperSize".
struct PaperBatch {
  struct Pending {
    bool out_paper = false;
    bool copied = false;  // an "Out" twin's copy of its paper's records
    std::optional<PaperRecord> at600, at1200;
  };
  std::vector<Pending> pending;

  void add(const CModelData& model, bool out_paper, const std::string& keyword, std::span<const std::byte> entry);
  void commit(CModelData& model);
};

// One request of CModelData::GetOptionList, from the section lookup on.
struct ModelSectionReader {
  CModelData& model;
  ModelOptionList& list;
  HRESULT enabled_result;   // what the request answers unless a step says otherwise
  std::string name_read;    // the section read: the request's, or its page's
  bool ended_early = false;  // no post-steps, no tray count

  HRESULT read(const std::string& requested);

 private:
  HRESULT read_text_items(const VpdSection& section, const std::string& page);
  HRESULT damaged(const Error& error);
  HRESULT early(HRESULT hr);
};
