// Texts that code takes one by one from the model data: favourite names,
// form-file dialog titles, overlay information labels, the printer-font
// entry, the version page's label and notice lines and the page-number
// sample; and the column heads of the overlay and profile lists. Each has an
// English text built in that stays when the model data gives none.
#pragma once

#include <common/tables/disp_string_table.h>

#include <common/modeldata/vpd_reader.h>

#include <array>
#include <span>
#include <string_view>

struct SingleTexts {
  char16_t szEasySetDefaults[32] = u"Default";   // the favourite that stands for the driver defaults
  char16_t szEasySetUntitled[32] = u"Untitled";  // the name an unnamed favourite gets
  char16_t szCreateOvlForm[48] = u"Create New Overlay Form File";
  char16_t szImportOvlForm[48] = u"Import Overlay Form File";
  char16_t szOvlInfoFormName[48] = u"Overlay Name:";
  char16_t szOvlInfoFileName[48] = u"File Name:";
  char16_t szOvlInfoFolder[48] = u"Folder:";
  char16_t szOvlInfoPaper[48] = u"Paper Size:";
  char16_t szOvlInfoOrientation[48] = u"Orientation:";
  char16_t szOvlInfoColor[48] = u"Color:";
  char16_t szOvlInfoResolution[48] = u"Resolution:";
  char16_t szPrinterFontNotUse[48] = u"<Not use>";  // the font list entry for no printer font
  char16_t szVersionDriver[48] = u"Version";       // in front of the driver version
  char16_t szNotice[3][91] = {};                   // the version page's notice lines
  char16_t szPageNumPreview[48] = {};              // the page-number preview's sample
};

// The process-wide texts.
SingleTexts& single_texts();

// After the table of section was filled: the named rows of that table whose
// text is not empty replace their built-in texts.
void TakeSingleTexts(std::string_view section, std::span<const DispStringItem> table, SingleTexts& texts);

// Items of "Dlg_VersionInfo" whose keywords begin with "Copyright1",
// "Copyright2" or "Copyright3" (ignoring case) set notice line 1, 2 or 3: the
// line is cleared and takes at most 90 characters of the item's text.
void ReadNoticeTexts(const VpdReader& reader, SingleTexts& texts);
// "DPE_PN_Preview_PageNum" of section "DPE_PN_Preview".
void ReadPageNumPreviewText(const VpdReader& reader, SingleTexts& texts);

// A column head of a list view.
struct ColumnText {
  char16_t szText[48];
  char szKeyword[32];
};

enum class ColumnList {
  OverlayForms,  // the overlay form list ("Dlg_ManageOvlForm")
  ProfileKinds,  // the profile manager's kinds ("Dlg_ManageProfile")
  Profiles,      // the profile manager's list
};
// The process-wide columns of a list.
std::array<ColumnText, 3>& list_columns(ColumnList which);

// Every text-only row of table (first control id -1) with a text sets the
// text of each column whose keyword is the row's keyword.
void TakeColumnTexts(std::span<const DispStringItem> table, std::span<ColumnText> columns);
