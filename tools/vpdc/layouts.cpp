#include "layouts.h"

namespace vpdc {
namespace {

using T = FieldType;

// Option entry: most feature sections.
constexpr Field kOption[] = {
    {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"value", T::I32, 12, 4},
    {"text", T::Chars, 16, 128},
};
// Tray and media entry ("InTray", "MediaType", "Collate", ...).
constexpr Field kTray[] = {
    {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"value", T::I32, 12, 4},
    {"flags", T::I32, 24, 4},      {"text", T::Chars, 28, 128},
};
// Resolution entry.
constexpr Field kResolution[] = {
    {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"horizontal", T::I32, 20, 4},
    {"vertical", T::I32, 24, 4},   {"third", T::I32, 28, 4},      {"bits", T::I32, 32, 4},
};
// Short entry ("TabPaperPaperSize", device options and settings).
constexpr Field kShort[] = {
    {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"value", T::I32, 12, 4},
    {"word1", T::I32, 16, 4},      {"word2", T::I32, 20, 4},      {"word3", T::I32, 24, 4},
};

constexpr Layout kLayouts[] = {
    {1, "option", 148, kOption},
    {2, "tray", 156, kTray},
    {3, "resolution", 36, kResolution},
    {4, "short", 28, kShort},
};

int field_named(const Layout& layout, std::string_view name) {
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::span<const Layout> all_layouts() { return kLayouts; }

const Layout* find_layout(std::string_view name) {
  for (const auto& l : kLayouts)
    if (l.name == name) return &l;
  return nullptr;
}

const Layout* find_layout(uint32_t id) {
  for (const auto& l : kLayouts)
    if (l.id == id) return &l;
  return nullptr;
}

int key_field(const Layout& layout) { return field_named(layout, "keyword"); }
int label_field(const Layout& layout) { return field_named(layout, "display"); }

}  // namespace vpdc
