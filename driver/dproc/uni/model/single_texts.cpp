/*
 * Holds the model's one-off dialog texts and the column headings of three lists, both in static
 * storage that callers reach by reference. Texts arrive by two routes: the Take functions pick
 * them from string tables already loaded, and the Read functions go to the model data section
 * through a reader. Whatever the model does not supply keeps its earlier value, which for the
 * headings is the built-in wording.
 */
#include "single_texts.h"

#include <common/modeldata/text_section.h>

#include <platform/text.h>

namespace {

// The array length is part of the type, so an entry in kNamed whose number differs from its
// member's size does not compile.
template <size_t N>
using Field = char16_t (SingleTexts::*)[N];

// One text to pick up: the section and keyword it is found under, and a function giving the
// destination array inside a SingleTexts.
struct Named {
  std::string_view section;
  std::string_view keyword;
  std::span<char16_t> (*field)(SingleTexts&);
};

// Turns a member pointer into an ordinary function, so that fields of 32 and of 48 characters fit
// the same table; the span carries the length on to the copy.
template <size_t N, Field<N> F>
std::span<char16_t> field(SingleTexts& t) {
  return t.*F;
}

// A new single text needs its member in SingleTexts and a row here; TakeSingleTexts then finds it
// without further code.
constexpr Named kNamed[] = {
    {"Property_0", "EasySetDefaults", field<32, &SingleTexts::szEasySetDefaults>},
    {"Property_0", "EasySetUntitled", field<32, &SingleTexts::szEasySetUntitled>},
    {"Dlg_CreateOvlForm", "Dlg_CreateOvlForm", field<48, &SingleTexts::szCreateOvlForm>},
    {"Dlg_ImportOvlForm", "Dlg_ImportOvlForm", field<48, &SingleTexts::szImportOvlForm>},
    {"Dlg_OverlayInfo", "OvlInfo_FormName", field<48, &SingleTexts::szOvlInfoFormName>},
    {"Dlg_OverlayInfo", "OvlInfo_FileName", field<48, &SingleTexts::szOvlInfoFileName>},
    {"Dlg_OverlayInfo", "OvlInfo_Folder", field<48, &SingleTexts::szOvlInfoFolder>},
    {"Dlg_OverlayInfo", "OvlInfo_Paper", field<48, &SingleTexts::szOvlInfoPaper>},
    {"Dlg_OverlayInfo", "OvlInfo_Orientation", field<48, &SingleTexts::szOvlInfoOrientation>},
    {"Dlg_OverlayInfo", "OvlInfo_Color", field<48, &SingleTexts::szOvlInfoColor>},
    {"Dlg_OverlayInfo", "OvlInfo_Resolution", field<48, &SingleTexts::szOvlInfoResolution>},
    {"Dlg_FontSetting", "PrinterFontNotUse", field<48, &SingleTexts::szPrinterFontNotUse>},
    {"Dlg_VersionInfo", "Version_Driver", field<48, &SingleTexts::szVersionDriver>},
};

// Both loops stop one short of the array and the rest stays zero from the initialisation, so text
// and keyword always end in a NUL, even when cut.
constexpr ColumnText column(std::u16string_view text, std::string_view keyword) {
  ColumnText c{};
  for (size_t i = 0; i < text.size() && i + 1 < std::size(c.szText); ++i) c.szText[i] = text[i];
  for (size_t i = 0; i < keyword.size() && i + 1 < std::size(c.szKeyword); ++i) c.szKeyword[i] = keyword[i];
  return c;
}

// The view points into the row, so the row has to outlive it.
std::u16string_view text_of(const DispStringItem& row) {
  return platform::from_fixed(std::span<const char16_t>(row.szText));
}

}  // namespace

SingleTexts& single_texts() {
  static SingleTexts texts;
  return texts;
}

void TakeSingleTexts(std::string_view section, std::span<const DispStringItem> table, SingleTexts& texts) {
  // The loop runs through all entries because one section can feed several fields:
  // "Dlg_OverlayInfo" fills seven. The table passed must be the one loaded from the named section,
  // since the rows are searched by keyword alone.
  for (const auto& named : kNamed) {
    if (named.section != section) continue;
    const DispStringItem* row = find_disp_string(table, named.keyword);
    // A missing row or an empty text leaves the field as it was.
    if (row && row->szText[0] != u'\0') platform::copy_to_fixed(named.field(texts), text_of(*row));
  }
}

void ReadNoticeTexts(const VpdReader& reader, SingleTexts& texts) {
  static constexpr std::string_view kPrefixes[] = {"Copyright1", "Copyright2", "Copyright3"};
  auto items = read_text_section(reader, "Dlg_VersionInfo");
  if (!items) return;
  for (const auto& item : *items) {
    for (size_t line = 0; line < std::size(kPrefixes); ++line) {
      const auto prefix = kPrefixes[line];
      // Only the start of the keyword counts, ignoring case, so several items can go to one notice
      // line, and the last of them stays.
      if (item.keyword.size() < prefix.size() ||
          !platform::iequals_ascii(std::string_view(item.keyword).substr(0, prefix.size()), prefix))
        continue;
      platform::copy_to_fixed(std::span<char16_t>(texts.szNotice[line]), item.text);
    }
  }
}

void ReadPageNumPreviewText(const VpdReader& reader, SingleTexts& texts) {
  auto items = read_text_section(reader, "DPE_PN_Preview");
  if (!items) return;
  for (const auto& item : *items) {
    // There is no stop at the first match: with several non-empty items the last one stays.
    if (platform::iequals_ascii(item.keyword, "DPE_PN_Preview_PageNum") && !item.text.empty())
      platform::copy_to_fixed(std::span<char16_t>(texts.szPageNumPreview), item.text);
  }
}

std::array<ColumnText, 3>& list_columns(ColumnList which) {
  // The sets are picked by the enumerator's value without a range check, so their order here must
  // follow ColumnList. They are not const, as TakeColumnTexts can overwrite the headings in place;
  // the keywords are what it matches on.
  static std::array<ColumnText, 3> columns[] = {
      {column(u"File Name", "OvlForm_FileNameList"), column(u"Overlay Name", "OvlForm_FormNameList"),
       column(u"Location", "OvlForm_LocationList")},
      {column(u"RGB Color", "Prof_RGBColor"), column(u"Simulation", "Prof_Simulation"),
       column(u"Destination", "Prof_Destination")},
      {column(u"File Name", "Prof_FileNameList"), column(u"Profile Name", "Prof_ProfNameList"),
       column(u"Location", "Prof_LocationList")},
  };
  return columns[static_cast<size_t>(which)];
}

void TakeColumnTexts(std::span<const DispStringItem> table, std::span<ColumnText> columns) {
  for (const auto& row : disp_string_rows(table)) {
    // Only rows whose first control id is -1 are taken as headings, and an empty text does not
    // replace the one in place.
    if (row.nCtrlId[0] != -1 || row.szText[0] == u'\0') continue;
    const auto keyword = platform::from_fixed(std::span<const char>(row.szKeyword));
    // The comparison is exact, including case. Columns sharing a keyword each get the text, and a
    // later row with the same keyword replaces an earlier one.
    for (auto& c : columns)
      if (platform::from_fixed(std::span<const char>(c.szKeyword)) == keyword)
        platform::copy_to_fixed(std::span<char16_t>(c.szText), text_of(row));
  }
}
