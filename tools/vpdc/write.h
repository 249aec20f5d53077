// Document to file bytes, in the one canonical layout vpdc writes (so that a
// dump compiles back to the same bytes).
#pragma once

#include "document.h"

#include <cstdint>
#include <vector>

namespace vpdc {

// The kind list that section files carry behind their section chain (its
// offset is the file header's first word, which the readers do not use): it
// tells the dumper how to read each section.
constexpr char kManifestMagic[4] = {'V', 'P', 'D', 'C'};
constexpr uint32_t kManifestVersion = 1;
constexpr uint32_t kManifestModel = 1;
constexpr uint32_t kManifestCommands = 2;

std::vector<uint8_t> write_document(const Document& doc);

}  // namespace vpdc
