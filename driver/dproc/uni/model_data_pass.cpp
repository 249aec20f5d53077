/*
 * Fills uiproc's process-wide tables from the model data. Both entry points hand read_model_data
 * to the LoadedModel as a callback, one with a path and the other with an open reader. The
 * callback goes through the sections by way of small helpers: texts for dialog strings, names and
 * model_names for option lists, range for numeric limits. The order matters, because default
 * settings, copied tables and column headings are taken from what earlier steps stored.
 * FreeModelTables releases the results and resets some shared state.
 */
#include "model_data_pass.h"

#include "computed_balloons.h"
#include "constraint_items.h"
#include "devapi_messages.h"
#include "device_login_settings.h"
#include "index_lists.h"
#include "message_tables.h"
#include "model_limits.h"
#include "model_table_settings.h"
#include "option_name_fill.h"
#include "option_name_tables.h"
#include "page_tables.h"
#include "setting_error_texts.h"
#include "single_texts.h"
#include "system_locale.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"
#include "version_texts.h"
#include "watermark_presets.h"

#include <common/tables/default_oemdev.h>
#include <common/tables/devoption_table.h>
#include <common/tables/media_lists.h>
#include <common/tables/model_info.h>
#include <common/tables/loaded_model.h>
#include <common/host/model_files.h>
#include <common/records/record_text.h>
#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

// Every text table of section, each number in turn, then the single texts
// its rows give.
void texts(const VpdReader& r, std::string_view section) {
  // The scan goes on after a match, because one section can have several numbered tables.
  for (const auto& table : ui_text::all_tables()) {
    if (table.section != section) continue;
    FillDispStringTable(r, section, table.rows);
    // Has to follow the fill, since it takes its texts from the rows just written.
    TakeSingleTexts(section, table.rows, single_texts());
  }
}

// Only the number-th table of section, or another section's table.
void texts_into(const VpdReader& r, std::string_view section, std::string_view table_section, int number) {
  // section tells where the strings are read, while table_section and number tell which table
  // receives them. Reading "Property_2" into "Dlg_SetNupStyle", 1 puts Layout page strings into
  // the dialog's first table.
  for (const auto& table : ui_text::all_tables()) {
    if (table.section != table_section || table.number != number) continue;
    FillDispStringTable(r, section, table.rows);
    TakeSingleTexts(section, table.rows, single_texts());
  }
}

std::span<DispStringItem> text_table(std::string_view section, int number = 1) {
  for (const auto& table : ui_text::all_tables())
    if (table.section == section && table.number == number) return table.rows;
  // An unknown section or number gives an empty span.
  return {};
}

void names(const VpdReader& r, std::string_view section, int number = 1) {
  // A section or number without a table is passed over silently, so a new section also needs its
  // entry in the option-name tables.
  if (const OptionNameTable* table = option_name::find_table(section, number)) FillOptionNames(r, section, *table);
}

void names_in_order(const VpdReader& r, std::string_view section, const OptionNameTable& table) {
  FillOptionNamesInOrder(r, section, table);
}

// Display names into one of the model's own option tables, each bounded by
// that row kind's field.
template <class Row>
void model_names(const VpdReader& r, std::string_view section, Row* table) {
  // A model need not have every option table; without one there is nothing to name.
  if (!table) return;
  auto found = vpd_find_section(r, section);
  if (!found || !*found) return;
  auto items = vpd_read_text_items(r, **found, VpdWalk::Chain);
  if (!items) return;
  for (const auto& item : *items) {
    // An empty text keeps the name the row already has.
    if (item.text.empty()) continue;
    // The table carries no count: a row with an empty keyword ends it, and a table without that
    // row would be overrun. The first row with the keyword takes the text; if two items share a
    // keyword, the later one overwrites the earlier.
    for (Row* row = table; row->head.szKeyword[0] != '\0'; ++row) {
      if (!keyword_equals(row->head.szKeyword, item.keyword)) continue;
      platform::copy_to_fixed(std::span<char16_t>(row->szDisplay), item.text);
      break;
    }
  }
}

void range(const VpdReader& r, std::string_view section, FieldLimit& limit, int32_t scale = 1) {
  // Reads into a local first, so a section that cannot be read leaves the caller's limit
  // untouched. The scale applies to both ends: with 10, a section giving -25 to 25 is stored as
  // -250 to 250.
  FieldLimit read{};
  if (!ReadRangeLimits(r, section, read)) return;
  limit = {read.nMin * scale, read.nMax * scale};
}

// The text of every "NupStyle" row goes to the row of the same keyword
// (exactly) of each page-order table.
void copy_nup_style_texts() {
  const OptionNameTable* style = option_name::find_table("NupStyle");
  if (!style) return;
  const OptionNameTable orders[] = {option_name::table("", 1, option_name::NupOrderAcross),
                                    option_name::table("", 1, option_name::NupOrderDown),
                                    option_name::table("", 1, option_name::NupOrderCorner)};
  // Neither index reaches the last row of its table: with a count of 5, rows 0 to 3 are compared.
  // The style loop also ends at the first empty keyword. There is no break after a match, so each
  // order row with that keyword gets the text.
  for (const OptionNameTable& order : orders)
    for (size_t i = 0; i + 1 < style->count && !style->row(i).keyword().empty(); ++i)
      for (size_t j = 0; j + 1 < order.count; ++j)
        if (order.row(j).keyword() == style->row(i).keyword()) order.row(j).set_display(style->row(i).display());
}

// Shared by both entry points, so that a path and an open reader build the same variant of the
// record.
constexpr ModelInfoOptions kUiprocModel{ModelInfoVariant::UiProc, std::nullopt};

// The pass after the capability record (2), in its order.
void read_model_data(const VpdReader& r, LoadedModel& model) {
  UiprocModelTables& tables = uiproc_tables();
  // The record must exist by now, since later steps dereference info without testing it.
  ModelInfo* info = model.get();
  // 3: the model's own version texts.
  ReadModelVersionTexts(r, version_texts());
  // 4-7: edit rules, default settings, binding edge, finishing positions.
  EditRule_LoadAll(r);
  const std::string paper = GetDefaultPaperKey(info);
  // The optional holds a view into paper, so that string must outlive the calls that take the key.
  // An empty key is passed on as no key at all.
  const std::optional<std::string_view> paper_key =
      paper.empty() ? std::nullopt : std::optional<std::string_view>(paper);
  const DefaultOEMDevExtras extras = BuildDefaultOEMDev(r, info, 0, paper_key);
  // The cover lists come out of building the defaults, so they cannot be set any earlier.
  set_cover_option_lists(extras.covers);
  LoadTrayAndInitialDefaults(r, paper_key);
  // During attach the constraint items are not built yet and this passes null; attach repeats the
  // call once they exist.
  SelectBindingEdgeItem(tables.constraint_items.get(), info, &default_oemdev());
  ApplyFinishingPositions(info);
  // 8-9: common texts, favourites, the Basic page and its dialogs.
  texts(r, "Property_0");
  for (std::string_view s : {"Dlg_SaveEasySet", "Dlg_EditEasySet", "Dlg_EasySetOpt", "Dlg_ImportEasySet",
                             "Dlg_ExportEasySet", "Property_1", "Dlg_UserPaper", "Dlg_MediaTypeAuto", "Dlg_MediaType",
                             "Dlg_UserSetting", "Dlg_AuthenticationSetting", "Dlg_AuthenticationSVSetting",
                             "Dlg_InterimAuthenticSetting"})
    texts(r, s);
  // 10-15: job retention, servers, the Layout page, N-up and binding.
  names(r, "JobRetention");
  names(r, "ServerSetting");
  names(r, "InterimSSC");
  texts(r, "Property_2");
  texts(r, "Dlg_SetNupStyle");
  // Runs after the dialog's own section has been read into the same table, so the Layout page's
  // strings are applied on top.
  texts_into(r, "Property_2", "Dlg_SetNupStyle", 1);
  for (std::string_view s : {"Dlg_SetBookletStyle", "Dlg_SetBindShift", "Dlg_SetImgShiftPrn", "Dlg_PrintPosition"})
    texts(r, s);
  names(r, "Nup");
  // Copies rows that already carry the model's names; done before the "Nup" read, the copy would
  // keep the earlier ones. The lookup's result is dereferenced directly, so the "Nup" table must
  // stay registered.
  copy_option_rows(*option_name::find_table("Nup"), option_name::table("", 1, option_name::NupOlderSystems));
  names(r, "NupStyle");
  // Needs the "NupStyle" names from the line above, which it spreads to the page-order tables.
  copy_nup_style_texts();
  for (std::string_view s : {"BindingEdge_PRN_Portrait", "BindingEdge_PRN_Landscape", "BindingEdge_MFP", "BorderLine",
                             "BookletBinding_Port", "BookletBinding_Land"})
    names(r, s);
  FieldLimits& limits = field_limits();
  range(r, "BindShift_Front", limits.BindShiftFront);
  range(r, "BindShift_Back", limits.BindShiftBack);
  // The image shift limits are kept at ten times the file's numbers, unlike the binding shifts
  // above, which are taken as they are. Code that compares against them has to use the same scale.
  range(r, "ImgShiftPrn_FrontH", limits.ImgShiftFrontH, 10);
  range(r, "ImgShiftPrn_FrontV", limits.ImgShiftFrontV, 10);
  range(r, "ImgShiftPrn_BackH", limits.ImgShiftBackH, 10);
  range(r, "ImgShiftPrn_BackV", limits.ImgShiftBackV, 10);
  // 16-19: finishing, perfect binding, covers, per-page settings.
  texts(r, "Property_12");
  // These names go into tables owned by the model record, not into the option-name tables, so they
  // disappear with the record.
  model_names(r, "HolePunch", info->pHolePunch.get());
  model_names(r, "Folding", info->pFolding.get());
  model_names(r, "Combination", info->pCombination.get());
  model_names(r, "OutputOrder", info->pOutputOrder.get());
  range(r, "DivideFinish", limits.DivideFinish);
  range(r, "TABImageShift", limits.TABImageShift);
  texts(r, "Dlg_PerfectBinding");
  names(r, "PBCoverMode");
  names(r, "PBCoverTray");
  range(r, "PBSpinWidth", limits.PBSpinWidth);
  texts(r, "Dlg_TABImageShift");
  range(r, "TABImageShiftValue", limits.TABImageShiftValue);
  texts(r, "Property_3");
  // Each cover section is read twice, once for each numbered table that shows it.
  for (int n : {1, 2}) {
    names(r, "FrontCover", n);
    names(r, "BackCover", n);
  }
  names(r, "SeparatePage");
  names(r, "PerPageSetting");
  // 20-24: stamps, header and footer, overlays.
  texts(r, "Property_4");
  texts(r, "Dlg_HeaderFooterEdit");
  names(r, "HFE_SelectDevSetting");
  // The copy is taken after the names are in, so both tables start out with the same texts.
  option_name::HFE_SelectDevSettingCopy = option_name::HFE_SelectDevSetting;
  for (std::string_view s : {"HFE_PagetoPrint", "HFE_TextColor", "HFE_HeaderPosition", "HFE_FooterPosition"})
    names(r, s);
  texts(r, "Dlg_NumberingEdit");
  texts(r, "Dlg_CopyProtectEdit");
  for (std::string_view s : {"Dlg_CreateOvlForm", "Dlg_ImportOvlForm", "Dlg_ManageOvlForm", "Dlg_OverlayInfo"})
    texts(r, s);
  // The column headings come from the dialog's own text rows, so the section has to be read first.
  TakeColumnTexts(text_table("Dlg_ManageOvlForm"), list_columns(ColumnList::OverlayForms));
  names(r, "Ovl_Pages");
  names(r, "Ovl_Placement");
  index_list::LoadOverlaySwitch(r);
  texts(r, "Dlg_DevOverlayInfo");
  names(r, "DevOvlSurfaceSelName", 1);
  names(r, "DevOvlSurfaceSelName", 2);
  for (std::string_view s : {"DevOvlSurfaceSelColor", "DevOvlSurfaceSelPlacement", "DevOvlBackSelColor",
                             "DevOvlBackSelPlacement", "DevOvlPages"})
    names(r, s);
  texts(r, "Dlg_DevOvlDevFile");
  texts(r, "Dlg_Watermark");
  // 25-27: watermarks.
  LoadWatermarkFont(r);
  for (std::string_view s : {"WM_Style", "WM_Color", "WM_Box"}) names(r, s);
  // Takes its colour from the default settings record, which BuildDefaultOEMDev has filled by this
  // point.
  LoadWatermarkPresets(r, default_oemdev());
  // 28-30: numbering, date, time and page numbers, copy protection.
  for (std::string_view s : {"NME_Type", "NME_PagetoPrint", "NME_Color"}) names(r, s);
  texts(r, "Dlg_DateTimeFormat");
  names(r, "DateFormat");
  names(r, "TimeFormat");
  // The dialog type chooses both the text table and the page-number list: type 1 uses table 1 and
  // "DPE_PageNumPrintCover", any other type uses table 2 and "DPE_PageNumSkipPages".
  const bool print_cover = info->fsDateTimePage_DlgType == 1;
  texts_into(r, "Dlg_DateTimePageEdit", "Dlg_DateTimePageEdit", print_cover ? 1 : 2);
  for (std::string_view s : {"DPE_DateTimePagetoPrint", "DPE_DateTimeColor", "DPE_DateTimePosition"}) names(r, s);
  names(r, print_cover ? "DPE_PageNumPrintCover" : "DPE_PageNumSkipPages");
  names(r, "DPE_PageNumColor");
  names(r, "DPE_PageNumPosition");
  texts(r, "Dlg_PageNumStartNum");
  names(r, "DPE_PN_PageNumFormat");
  ReadPageNumPreviewText(r, single_texts());
  texts(r, "Dlg_CPE_CP_ColorSetting");
  texts(r, "Dlg_CPE_SS_ColorSetting");
  names(r, "CPE_CP_Color", 1);
  const OptionNameTable& strings = *option_name::find_table("CPE_String");
  // Type 3 models keep their strings in a section of another name, but they land in the same
  // table, so readers of that table need not know the type.
  if (info->fsCopyProtect_DlgType == 3) names_in_order(r, "CPE_StringTYPE3_op", strings);
  else names(r, "CPE_String");
  // Placed after both branches, so the copy matches whichever section was read.
  option_name::CPE_StringCopy = option_name::CPE_String;
  for (std::string_view s : {"CPE_TextSize", "CPE_TextAngle", "CPE_CP_Effect", "CPE_CP_Placement"}) names(r, s);
  names_in_order(r, "CPE_CP_Pattern", *option_name::find_table("CPE_CP_Pattern"));
  // The second table of the section, which was read into table 1 before the string list.
  names(r, "CPE_CP_Color", 2);
  names(r, "CPE_SS_Placement");
  names(r, "CPE_SS_Color");
  texts(r, "Dlg_DistributionNumEdit");
  // 31-38: the Quality page and the colour lists.
  texts(r, "Property_6");
  // Models without the colour adjustment dialog skip its sections, and those tables keep their
  // earlier texts.
  if (info->fsDlg_ColorAdjust) {
    texts(r, "Dlg_ColorAdjust");
    texts(r, "Dlg_ColorAdjust_T1");
  }
  for (std::string_view s : {"ColAdj_RGBProf", "ColAdj_DestinationProf", "ColAdj_SimulationProf", "ColAdj_Simu_CMYKGray"})
    names(r, s);
  texts(r, "Dlg_ICM");
  texts(r, "Dlg_ManageProfile");
  // One dialog section supplies the headings of two lists, so its rows are passed on twice.
  TakeColumnTexts(text_table("Dlg_ManageProfile"), list_columns(ColumnList::ProfileKinds));
  TakeColumnTexts(text_table("Dlg_ManageProfile"), list_columns(ColumnList::Profiles));
  texts(r, "Dlg_FontSetting");
  index_list::LoadColorSetting(r);
  for (std::string_view s : {"ColAdj_EachObject", "ColAdj_ColorMatchType", "ColAdj_PureBlack", "ColAdj_Screen",
                             "ColAdj_Smoothing", "ColAdj_MatchBalance", "ColAdj_ScreenSmooth", "SelectColor",
                             "TwoColors", "Pattern"})
    names(r, s);
  names_in_order(r, "EdgeType_op", *option_name::find_table("EdgeType_op"));
  index_list::LoadPrintWithBlack(r);
  names(r, "ImageCompression");
  names(r, "FontDownload");
  index_list::LoadRGBProf(r);
  index_list::LoadColorObjectLists(r);
  index_list::LoadProfileLists(r);
  // 39-41: the Other, Initialize and acquisition pages, installed options.
  texts(r, "Property_Other");
  texts(r, "Dlg_VersionInfo");
  ReadNoticeTexts(r, single_texts());
  for (std::string_view s : {"Property_13", "Dlg_UserAuthenticationSetting", "Dlg_AccountTrackSetting",
                             "Dlg_EmailAddressSetting", "Property_10", "Dlg_AcquisitionSetting"})
    texts(r, s);
  texts(r, "Dlg_Consumables");
  // Stores the feature list in the model; attach hands it to BuildConstraintItems after the pass.
  model.load_devoptions(r);
  names(r, "Vistaweb");
  texts(r, "Property_11");
  texts(r, "Dlg_CustomPaper");
  // 42-45: messages, the supplies shop, settings texts, and the rest.
  for (size_t i = 0; i < kMsgTableSections.size(); ++i)
    FillMsgStrTable(r, kMsgTableSections[i], message_table(static_cast<MsgTable>(i)));
  LoadSuppliesShopSwitch(r);
  LoadModelTableSettings(r);
  LoadTabTipTexts(r);
  LoadSettingErrorTexts(r);
  LoadUIEncryptionInfo(r);
  model.load_media_lists(r);
  LoadDevApiErrorTexts(r);
}

}  // namespace

void run_model_data_pass(const VpdReader& r) { uiproc_tables().model.build(r, kUiprocModel, read_model_data); }

void LoadModelDataTexts(HMODULE module) {
  auto path = model_file_path(ModelFile::ModelData, DriverFolder::beside(module));
  if (!path) return;
  uiproc_tables().model.load(*path, kUiprocModel, read_model_data);
  // 47-48, with the file closed: the locale's paper, then the tab paper of that paper.
  const ModelInfo* info = uiproc_model_info();
  // No record means the load did not get that far, and the paper steps below have nothing to work
  // on.
  if (!info) return;
  // Comes before the tab paper step, which is given the locale's paper id and builds on that
  // choice.
  ApplyLocalePaperDefaults(info);
  ApplyTabPaperDefaults(info, locale_paper_id());
}

void FreeModelTables() {
  UiprocModelTables& tables = uiproc_tables();
  // Pointers obtained earlier from uiproc_model_info or uiproc_devoption_table must not be used
  // after this.
  tables.model.reset();
  EditRule_FreeAll();
  // This notice and the flag below are plain shared values, not allocations; they are put back so
  // that nothing from this model carries over to the next load.
  watermark_fit_notice() = {};
  ohp_interleave_allowed() = true;
  FreeDevApiErrorTexts();
}
