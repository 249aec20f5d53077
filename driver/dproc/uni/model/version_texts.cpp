/*
 * Collects version strings from several model files into one process-wide record. Each reader
 * function pairs keywords with fields of VersionTexts, fetches the "Version" items of its file and
 * passes both to take_versions. A file, section or item that is not found leaves the field as it
 * was, so the built-in texts need no special handling.
 */
#include "version_texts.h"

#include <common/modeldata/text_section.h>

#include <common/modeldata/cmd_file.h>
#include <common/host/model_files.h>

#include <platform/text.h>

#include <span>
#include <string_view>

namespace {

struct VersionKey {
  std::string_view keyword;
  // A pointer to member lets one table name the target field for whichever VersionTexts is passed
  // in.
  char16_t (VersionTexts::*text)[32];
};

// Every item whose keyword is one of keys sets that text.
void take_versions(std::span<const VpdText> items, std::span<const VersionKey> keys, VersionTexts& texts) {
  // Items are taken in file order, so when a keyword occurs twice the later text stays.
  for (const auto& item : items) {
    for (const auto& key : keys) {
      if (!platform::iequals_ascii(item.keyword, key.keyword)) continue;
      platform::copy_to_fixed(std::span<char16_t>(texts.*key.text), item.text);
    }
  }
}

std::optional<UniqueVpdReader> open_beside(HMODULE module, ModelFile file) {
  auto path = model_file_path(file, DriverFolder::beside(module));
  if (!path) return std::nullopt;
  auto reader = VPD_OpenFile(*path);
  if (!reader) return std::nullopt;
  // Ownership of the open file moves to the caller, whose local reader closes it on return.
  return std::move(*reader);
}

}  // namespace

VersionTexts& version_texts() {
  static VersionTexts texts;
  return texts;
}

void ReadModelVersionTexts(const VpdReader& reader, VersionTexts& texts) {
  static constexpr VersionKey kKeys[] = {
      {"Ver_Basic", &VersionTexts::szBasic},
      {"Ver_UISetup", &VersionTexts::szUISetup},
      {"Ver_Localize", &VersionTexts::szLocalize},
  };
  if (auto items = read_text_section(reader, "Version")) take_versions(*items, kKeys, texts);
}

void ReadCommandVersionText(HMODULE module, VersionTexts& texts) {
  static constexpr VersionKey kKeys[] = {{"Ver_Command", &VersionTexts::szCommand}};
  auto reader = open_beside(module, ModelFile::Commands);
  if (!reader) return;
  // The template file has section records of its own.
  auto section = cmd_find_section(*reader->get(), "Version");
  // Two tests are needed: the lookup may give no result, or a result that holds no section.
  if (!section || !*section) return;
  auto items = cmd_read_text_items(*reader->get(), **section);
  if (items) take_versions(*items, kKeys, texts);
}

void ReadDriverVersionText(HMODULE module, VersionTexts& texts) {
  static constexpr VersionKey kKeys[] = {{"Ver_driver", &VersionTexts::szDriver}};
  auto reader = open_beside(module, ModelFile::Common);
  if (!reader) return;
  if (auto items = read_text_section(*reader->get(), "Version")) take_versions(*items, kKeys, texts);
}
