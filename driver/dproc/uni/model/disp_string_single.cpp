/*
 * Opens the model data file beside the given module, reads one section and copies out the first
 * text whose keyword matches.
 */
#include "disp_string_single.h"

#include <common/modeldata/text_section.h>

#include <common/host/model_files.h>

#include <platform/text.h>

bool read_single_text(HMODULE module, std::string_view section, std::string_view keyword, std::span<char16_t> text) {
  auto path = model_file_path(ModelFile::ModelData, DriverFolder::beside(module));
  if (!path) return false;
  auto reader = VPD_OpenFile(*path);
  if (!reader) return false;
  auto items = read_text_section(*reader->get(), section);
  if (!items) return false;
  for (const auto& item : *items) {
    if (!platform::iequals_ascii(item.keyword, keyword)) continue;
    // An empty text still counts as found, but the caller's buffer keeps what it held.
    if (!item.text.empty()) platform::copy_to_fixed(text, item.text);
    return true;
  }
  return false;
}
