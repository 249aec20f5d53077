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

// "Country": the language of the model's user interface in the first word.
constexpr Field kCountry[] = {
    {"language", T::I32, 0, 4}, {"keyword", T::AnsiRef, 4, 4}, {"display", T::WideRef, 8, 4},
};
// "MachineInfo": a machine type with per-machine values ("PrintableWidth").
constexpr Field kMachine[] = {
    {"keyword", T::Chars, 0, 16}, {"pairs", T::Pairs, 16, 8},
};

constexpr Layout kLayouts[] = {
    {1, "option", 148, kOption},
    {2, "tray", 156, kTray},
    {3, "resolution", 36, kResolution},
    {4, "short", 28, kShort},
    {5, "country", 12, kCountry},
    {6, "machine", 24, kMachine},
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

std::optional<PairList> parse_pairs(std::string_view text, std::string& error) {
  PairList pairs;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    const std::string_view word = text.substr(i, end - i);
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0 || word.find('=', eq + 1) != std::string_view::npos) {
      error = "expected KEY=VALUE, got ";
      error += word;
      return std::nullopt;
    }
    if (eq > 15 || word.size() - eq - 1 > 15) {
      error = "keys and values hold at most 15 characters: ";
      error += word;
      return std::nullopt;
    }
    pairs.emplace_back(std::string(word.substr(0, eq)), std::string(word.substr(eq + 1)));
    i = end;
  }
  return pairs;
}

std::string pairs_text(const PairList& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) out += (out.empty() ? "" : " ") + key + "=" + value;
  return out;
}

}  // namespace vpdc
