// The per-call binding of the constraint items: every item finds its field
// of the sheet's records, by the model's feature settings and by the
// settings themselves, and no binding reaches past its field.
#include "uiproc_state.h"

#include <constraint_items.h>
#include <option_name_tables.h>
#include <settings_rules.h>
#include <uiproc_tables.h>

#include <common/records/record_text.h>
#include <common/rules/oemdev_fields.h>
#include <common/tables/default_oemdev.h>
#include <common/tables/user_papers.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each binding is matched by field name against the record's own declaration, so a field that
// moves or changes size while the binding table stays as it was fails here.
TEST(SimpleBindings, EveryOffsetAndWidthIsTheRecordsDeclaration) {
  const auto& fields = oemdev_fields();
  for (const SimpleFieldBinding& b : simple_field_bindings()) {
    const OemField* field = nullptr;
    for (const OemField& f : fields)
      if (f.name == b.field) field = &f;
    // The checks below read through the pointer, so a binding that names an undeclared field has
    // to stop the test.
    ASSERT_NE(field, nullptr) << b.feature << " names " << b.field;
    EXPECT_EQ(b.offset, field->offset) << b.feature;
    EXPECT_EQ(width_code_bytes(b.width), field->size) << b.feature << ": the field's size wins";
    // Equal size does not prove equal sign. A Short bound as an unsigned 16-bit value would pass
    // the size check above and then read -1 back as 65535, so the two 16-bit types are told apart
    // by the declared type.
    if (field->type == OemFieldType::Short) EXPECT_EQ(b.width, kWidthInt16) << b.feature;
    if (field->type == OemFieldType::Word) EXPECT_EQ(b.width, kWidthUInt16) << b.feature;
  }
  // 16-bit densities bound as 8-bit would read -1 back as 255.
  for (std::string_view feature : {"CPE_CP_Density", "CPE_SS_Density", "DPE_DateTimeColor", "CP_Angle"})
    for (const SimpleFieldBinding& b : simple_field_bindings())
      if (b.feature == feature) EXPECT_EQ(b.width, kWidthInt16) << feature;
}

// The items hold raw addresses inside dev_, and the tests compare those addresses, not values. A
// field of dev_ may change after a bind, but the choice of address was made during it, so a
// changed selector setting needs another bind.
class Binding : public testing::Test {
 protected:
  // The tray dialog values and the item positions live outside the fixture. They are put back
  // around every test, or one that opens a tray dialog would steer the media bindings of the next.
  void SetUp() override {
    dev_ = builtin_oemdev();
    media_dialog_values() = {};
  }
  void TearDown() override {
    media_dialog_values() = {};
    reset_constraint_item_positions();
  }

  // Builds a fresh table on each call, so no pointer from an earlier bind can satisfy a check, and
  // a reference from item() is dead after the next bind(). The assertion leaves just this
  // function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void bind(DevOption* options = nullptr, const DevOptFeature* features = nullptr) {
    items_ = BuildConstraintItems(&model_, features);
    ASSERT_TRUE(items_);
    // No dialog, changed control 0 and no work area: the bindings under test here follow from the
    // model and the records alone.
    BindConstraintFields(&model_, nullptr, 0, items_.get(), &dev_, options, nullptr, features);
  }
  const ConstraintItem& item(std::string_view feature) {
    const int at = find_constraint_item(*items_, feature);
    EXPECT_GE(at, 0) << feature;
    // A function that returns a value cannot use ASSERT, so a missing feature is reported by the
    // expectation and index -1 is raised to 0. The caller then looks at the first item instead of
    // reading before the table.
    return (*items_)[static_cast<size_t>(std::max(at, 0))];
  }
  // The field the item is bound to, as an address in the record.
  template <class Field>
  const std::byte* at(Field& field) {
    // Fields differ in type while pField is a byte pointer, so both sides are compared as byte
    // addresses. For an array member this gives the address of its first element.
    return reinterpret_cast<const std::byte*>(&field);
  }
  const std::byte* field(std::string_view feature) { return item(feature).pField; }

  // Input trays: the automatic one first, then ids 1 to n.
  void trays(int n) {
    // Makes n + 2 elements: the automatic tray at 0, the real trays at 1 to n, and one left zeroed
    // at the end, since no count is stored along with the array.
    trays_ = std::make_unique<TrayInfo[]>(static_cast<size_t>(n) + 2);
    write_ansi_field(trays_[0].head.szKeyword, "AutoSelect");
    trays_[0].head.nValue = kAutoTrayId;
    for (int i = 1; i <= n; ++i) {
      write_ansi_field(trays_[i].head.szKeyword, "Tray" + std::to_string(i));
      // A real tray must not share the automatic tray's id. Where i equals kAutoTrayId the tray
      // gets 100 + i, and its place in the list stays i.
      trays_[i].head.nValue = i == kAutoTrayId ? 100 + i : i;
    }
    // The model takes ownership and trays_ is null from here on, so the model is the one place to
    // reach the list.
    model_.pInTray = std::move(trays_);
  }

  // Members are destroyed in reverse order, so items_ goes before dev_, the record its pointers
  // aim into.
  ModelInfo model_{};
  OEMDEV dev_{};
  std::unique_ptr<ConstraintItemTable> items_;
  std::unique_ptr<TrayInfo[]> trays_;
};

TEST_F(Binding, SimpleFeaturesBindTheirFieldAndTheBindingEdgeItemBindsNBinding) {
  ASSERT_NO_FATAL_FAILURE(bind());
  const auto* base = reinterpret_cast<const std::byte*>(&dev_);
  size_t checked = 0;
  for (const SimpleFieldBinding& b : simple_field_bindings()) {
    const int at = find_constraint_item(*items_, b.feature);
    if (at < 0) continue;
    const ConstraintItem& i = (*items_)[static_cast<size_t>(at)];
    EXPECT_EQ(i.pField, base + b.offset) << b.feature;
    EXPECT_EQ(i.nWidth, b.width) << b.feature;
    EXPECT_EQ(i.bPrinterSheet, 0) << b.feature;
    ++checked;
  }
  // Bindings without an item are skipped above, so the loop could pass with next to nothing
  // compared. This floor makes a table that lost its items fail.
  EXPECT_GT(checked, 150u);
  // This item is looked up by control id because binding may rename its feature, as the
  // four-position test below shows.
  const ConstraintItem& edge = (*items_)[static_cast<size_t>(FindConstraintItem(*items_, 1046))];
  EXPECT_EQ(edge.pField, at(dev_.nBinding));
  EXPECT_EQ(edge.nWidth, kWidthUInt8);
  EXPECT_EQ(field("UserSetting"), nullptr) << "a push button binds nothing";
  // Without a record nothing is bound.
  BindConstraintFields(&model_, nullptr, 0, items_.get(), nullptr, nullptr, nullptr, nullptr);
  // The table is the one bound above, so a pointer kept from that pass would fail this check.
  EXPECT_EQ(field("PaperSize"), nullptr);
}

// With fsMediaTypeDetail unset, MediaType binds the sheet's own nMediaType and the tray items
// search PTInfoEach by szKey. The keys sit in entries 3 and 5 on purpose: tray 2 is found in entry
// 3, which a lookup by tray number would miss.
TEST_F(Binding, MediaWithoutDetailsBindsTheTraysByKey) {
  std::strcpy(dev_.PTInfoEach[3].szKey, "InTray2");
  std::strcpy(dev_.PTInfoEach[5].szKey, "InTrayManual");
  ASSERT_NO_FATAL_FAILURE(bind());
  EXPECT_EQ(field("MediaType"), at(dev_.nMediaType));
  EXPECT_EQ(item("MediaType").nWidth, kWidthInt16);
  EXPECT_EQ(field("MediaType_Tray2"), at(dev_.PTInfoEach[3].nPaperType2));
  EXPECT_EQ(field("MediaType_Manual"), at(dev_.PTInfoEach[5].nPaperType2));
  EXPECT_EQ(field("MediaType_Tray4"), nullptr) << "no entry carries its key";
  EXPECT_EQ(field("MediaWeight"), nullptr);
}

// With media details the main items bind inside one tray entry. An open tray dialog decides first,
// then the sheet's nDefaultSource, whose position among the real trays gives the entry: tray 2 is
// PTInfoEach[1] and tray 10 is PTInfoEach[9].
TEST_F(Binding, MediaWithDetailsFollowsTheCurrentTrayAndTheTrayDialog) {
  model_.fsMediaTypeDetail = 1;
  model_.fsMediaWeight = 1;
  model_.fsMediaPrePunched = 1;
  trays(12);
  struct Case {
    const char* what;
    int16_t source;
    MediaDialogValues dialog;
    PTInfo* entry;
  } cases[] = {
      {"automatic tray", static_cast<int16_t>(kAutoTrayId), {}, &dev_.PTInfoAuto},
      {"tray 2: second of the real trays", 2, {}, &dev_.PTInfoEach[1]},
      {"tray dialog on the automatic tray", 2, {kMediaDlgPerTray, 2, 0, 1}, &dev_.PTInfoAuto},
      {"automatic-tray dialog open", 2, {kMediaDlgAutoTray, 0, 0, 0}, &dev_.PTInfoAuto},
      {"tenth real tray", 10, {}, &dev_.PTInfoEach[9]},
      {"eleventh real tray: no entry", 11, {}, nullptr},
      {"a tray the model lacks", 40, {}, nullptr},
  };
  for (const Case& c : cases) {
    dev_.nDefaultSource = c.source;
    // Two of the rows leave the sheet on source 2, whose own entry is PTInfoEach[1], yet expect
    // PTInfoAuto. That proves the dialog values win over the sheet.
    media_dialog_values() = c.dialog;
    ASSERT_NO_FATAL_FAILURE(bind());
    // A tray without an entry must leave the items null. Falling back to nMediaType would edit the
    // wrong setting, and indexing on with the eleventh tray would run past the last entry.
    if (!c.entry) {
      EXPECT_EQ(field("MediaType"), nullptr) << c.what;
      EXPECT_EQ(field("MediaWeight"), nullptr) << c.what;
      continue;
    }
    EXPECT_EQ(field("MediaType"), at(c.entry->nPaperType2)) << c.what;
    EXPECT_EQ(field("MediaWeight"), at(c.entry->nPaperWeight)) << c.what;
    EXPECT_EQ(field("MediaPrePunched"), at(c.entry->nPaperPrePunched)) << c.what;
    EXPECT_EQ(item("MediaPrePunched").nWidth, kWidthUInt8) << c.what;
    EXPECT_EQ(field("MediaColor"), nullptr) << c.what << ": the model has no media colour";
    EXPECT_EQ(field("MediaType_Tray1"), nullptr) << c.what;
  }
}

// Both units have fields of their own in the record, and the unit byte picks which set is bound.
// With byBindingUnit at 1, BindShift_Front moves from nBindingUp to nBindingUp_Inch.
TEST_F(Binding, ShiftsFollowTheirUnits) {
  ASSERT_NO_FATAL_FAILURE(bind());
  EXPECT_EQ(field("BindShift_Front"), at(dev_.nBindingUp));
  EXPECT_EQ(field("ImgShiftPrn_BackV"), at(dev_.nBackImgShiftY));
  dev_.byBindingUnit = 1;
  dev_.byImageShiftUnit = 1;
  ASSERT_NO_FATAL_FAILURE(bind());
  EXPECT_EQ(field("BindShift_Front"), at(dev_.nBindingUp_Inch));
  EXPECT_EQ(field("BindShift_Back"), at(dev_.nBindingDown_Inch));
  EXPECT_EQ(field("ImgShiftPrn_FrontH"), at(dev_.nFrontImgShiftX_Inch));
  EXPECT_EQ(field("ImgShiftPrn_BackV"), at(dev_.nBackImgShiftY_Inch));
  EXPECT_EQ(item("ImgShiftPrn_BackV").nWidth, kWidthInt16);
}

// Two items can show nColorMode, and fs2Color decides which one is bound. The other must be null,
// or two controls would edit one field.
TEST_F(Binding, ColourSelectionByTheTwoColourSetting) {
  ASSERT_NO_FATAL_FAILURE(bind());
  EXPECT_EQ(field("SelectColor_RB"), at(dev_.nColorMode));
  EXPECT_EQ(field("SelectColor"), nullptr);
  model_.fs2Color = 1;
  ASSERT_NO_FATAL_FAILURE(bind());
  EXPECT_EQ(field("SelectColor"), at(dev_.nColorMode));
  EXPECT_EQ(field("TwoColors"), at(dev_.nSelectTwoColors));
  EXPECT_EQ(field("SelectColor_RB"), nullptr);
}

// Only nMatchSettings 1 among the tried values selects the per-object fields; 0 and 2 stay on the
// all-object ones. Within it, nMatchType 1 means the photo group, while 2 and 0 both land on the
// text group.
TEST_F(Binding, ColourAdjustmentByObjectAndTheMonochromeBrightness) {
  ColorAdjustSettings& a = dev_.ColorAdjustMFP;
  struct Case {
    BYTE settings, type;
    ColorObjectAdjust* each;  // null: the all-object fields
  } cases[] = {{0, 1, nullptr}, {2, 1, nullptr}, {1, 1, &a.EachPhoto}, {1, 2, &a.EachText}, {1, 0, &a.EachText}};
  for (const Case& c : cases) {
    a.nMatchSettings = c.settings;
    a.nMatchType = c.type;
    ASSERT_NO_FATAL_FAILURE(bind());
    const std::string what = std::to_string(c.settings) + "/" + std::to_string(c.type);
    EXPECT_EQ(field("ColAdj_ColorMatchType"), c.each ? at(c.each->Match.nType) : at(a.MatchAll.nType)) << what;
    EXPECT_EQ(field("ColAdj_Saturation"), c.each ? at(c.each->Match.nSaturation) : at(a.MatchAll.nSaturation)) << what;
    EXPECT_EQ(field("ColAdj_Cyan"), c.each ? at(c.each->Balance.nCyan) : at(a.BalanceAll.nCyan)) << what;
    EXPECT_EQ(item("ColAdj_Cyan").nWidth, kWidthInt8);
    EXPECT_EQ(field("ColAdj_Smoothing"), c.each ? at(c.each->Others.nSmoothing) : at(a.OthersAll.nSmoothing)) << what;
    EXPECT_EQ(item("ColAdj_Smoothing").nWidth, kWidthUInt8);
    // Brightness and contrast always end on the monochrome fields.
    EXPECT_EQ(field("ColAdj_Brightness"), at(dev_.nMonoBrightness)) << what;
    EXPECT_EQ(field("ColAdj_Contrast"), at(dev_.nMonoContrast)) << what;
    EXPECT_EQ(item("ColAdj_Contrast").nWidth, kWidthInt8);
  }
  // "Dnst_Density" has no control of its own; an item of that name binds the
  // monochrome density.
  items_->push_back(ConstraintItem{});
  items_->back().feature = "Dnst_Density";
  // Calling bind() here would build a new table and lose the item just added, so the pass runs
  // directly on the existing one.
  BindConstraintFields(&model_, nullptr, 0, items_.get(), &dev_, nullptr, nullptr, nullptr);
  EXPECT_EQ(items_->back().pField, at(dev_.nMonoDensity));
  EXPECT_EQ(items_->back().nWidth, kWidthInt8);
}

// Either the separate profile items or the ColAdj ones are bound, by fsColorAdjustIccProf. With
// nMatchSettings 1, type 1 gives the image fields and type 2 the graphics fields; with 0 the
// character fields are used whatever the type. Type 2 thus differs from the colour adjustment
// above, where it picks text.
TEST_F(Binding, ProfilesByTheIccProfileSettingAndTheMatchedObject) {
  ASSERT_NO_FATAL_FAILURE(bind());
  EXPECT_EQ(field("Img_RGBProf"), at(dev_.nImageRGBColor));
  EXPECT_EQ(field("Graph_Destination"), at(dev_.nGraphDestColor));
  EXPECT_EQ(field("SimulationProf"), at(dev_.nSimProfileMode));
  EXPECT_EQ(field("MatchPaperColor"), at(dev_.bMatchPaperColor));
  EXPECT_EQ(field("DestinationProf"), at(dev_.nDestProfileMode));
  EXPECT_EQ(field("ColAdj_RGBProf"), nullptr);
  model_.fsColorAdjustIccProf = 1;
  ColorAdjustSettings& a = dev_.ColorAdjustMFP;
  struct Case {
    BYTE settings, type;
    Le<int16_t>* rgb;
    Le<int16_t>* dest;
  } cases[] = {
      {1, 1, &dev_.nImageRGBColor, &dev_.nImageDestColor},
      {1, 2, &dev_.nGraphicsRGBColor, &dev_.nGraphDestColor},
      {0, 0, &dev_.nCharRGBColor, &dev_.nCharDestColor},
      {0, 1, &dev_.nCharRGBColor, &dev_.nCharDestColor},
  };
  for (const Case& c : cases) {
    a.nMatchSettings = c.settings;
    a.nMatchType = c.type;
    ASSERT_NO_FATAL_FAILURE(bind());
    EXPECT_EQ(field("ColAdj_RGBProf"), at(*c.rgb)) << int(c.settings) << "/" << int(c.type);
    EXPECT_EQ(field("ColAdj_DestinationProf"), at(*c.dest)) << int(c.settings) << "/" << int(c.type);
    EXPECT_EQ(field("ColAdj_SimulationProf"), at(dev_.nSimProfileMode));
    EXPECT_EQ(field("Img_RGBProf"), nullptr);
    EXPECT_EQ(field("SimulationProf"), nullptr);
  }
}

TEST_F(Binding, AccountFieldsByTheirModelSettings) {
  ASSERT_NO_FATAL_FAILURE(bind());
  EXPECT_EQ(field("ServerSetting"), nullptr);
  EXPECT_EQ(field("TreeDomainName"), nullptr);
  EXPECT_EQ(field("JobName"), at(dev_.byJobNameMode));
  EXPECT_EQ(field("UserAuthentication_RB"), at(dev_.byUserType));
  EXPECT_EQ(field("EmailNotify"), at(dev_.byEmailNotify));
  model_.fsAuthenticationServerSetting = 1;
  model_.fsTreeDomainName = 1;
  model_.fsExpenseCode = 1;
  ASSERT_NO_FATAL_FAILURE(bind());
  EXPECT_EQ(field("ServerSetting"), at(dev_.nServerSetting));
  EXPECT_EQ(field("TreeDomainName"), at(dev_.szTreeDomainName));
  // A text binds by its first character, so the width is that of one character and says nothing
  // about the length of the array.
  EXPECT_EQ(item("TreeDomainName").nWidth, kWidthInt8);
  EXPECT_EQ(field("ExpenseCode"), at(dev_.szExpenseCode));
}

TEST_F(Binding, DeviceOptionsBindTheirSlotsAsPrinterSettings) {
  auto features = std::make_unique<DevOptFeature[]>(4);
  // The keywords have to be in place before bind(), which hands the list to BuildConstraintItems.
  // The fourth element stays zeroed as the end of the list.
  for (int i = 0; i < 3; ++i) write_ansi_field(features[i].head.szKeyword, "DevFeature" + std::to_string(i));
  DevOption options{};
  ASSERT_NO_FATAL_FAILURE(bind(&options, features.get()));
  for (int i = 0; i < 3; ++i) {
    const ConstraintItem& dev_item = item("DevFeature" + std::to_string(i));
    EXPECT_EQ(dev_item.pField, at(options.Option[i]));
    EXPECT_EQ(dev_item.nWidth, kWidthInt32);
    EXPECT_EQ(dev_item.bPrinterSheet, 1);
  }
  // The offsets are written as numbers, so a change in the layout of DevOption fails here even if
  // the binding code moved along with the structure.
  EXPECT_EQ(field("Vistaweb"), reinterpret_cast<const std::byte*>(&options) + 558);
  EXPECT_EQ(field("DestCustomize"), reinterpret_cast<const std::byte*>(&options) + 562);
  EXPECT_EQ(field("EMFSpool"), reinterpret_cast<const std::byte*>(&options) + 952);
  EXPECT_EQ(item("EMFSpool").nWidth, kWidthInt16);
  EXPECT_EQ(field("HardSecurityMode"), reinterpret_cast<const std::byte*>(&options) + 960);
  EXPECT_EQ(item("HardSecurityMode").bPrinterSheet, 1);
  EXPECT_EQ(item("CustomPaperList").bPrinterSheet, 1);
  EXPECT_EQ(field("CustomPaperList"), nullptr) << "only marked";
  EXPECT_EQ(item("RefreshOption").bPrinterSheet, 1);
  EXPECT_EQ(item("PaperSize").bPrinterSheet, 0);
  // A document sheet has no DevOption: nothing is a printer setting.
  ASSERT_NO_FATAL_FAILURE(bind(nullptr, features.get()));
  // The feature list is still passed in, so it is the missing DevOption alone that leaves these
  // items unbound and unmarked.
  EXPECT_EQ(item("DevFeature1").pField, nullptr);
  EXPECT_EQ(item("DevFeature1").bPrinterSheet, 0);
  EXPECT_EQ(item("CustomPaperList").bPrinterSheet, 0);
}

TEST_F(Binding, BindingEdgeOnAFourPositionModelFollowsTheSheetAfterNup) {
  model_.fsBindingEdge = 1;
  ASSERT_NO_FATAL_FAILURE(bind());
  dev_.nOrientation = 1;
  dev_.bNup = 1;
  // The first N-up value that turns a portrait page into a landscape sheet.
  for (BYTE n = 1; n < 20 && GetNupSheetLandscape(dev_) != 1; ++n) dev_.nNup = n;
  // The loop may reach 19 without finding a suitable value. Stopping here keeps that apart from a
  // wrong binding.
  ASSERT_EQ(GetNupSheetLandscape(dev_), 1);
  BindConstraintFields(&model_, nullptr, 0, items_.get(), &dev_, nullptr, nullptr, nullptr);
  // This reference stays valid through the rest of the test because the later calls work on the
  // same table and bind() is not used again.
  const ConstraintItem& edge = (*items_)[static_cast<size_t>(FindConstraintItem(*items_, 1046))];
  EXPECT_EQ(edge.feature, kBindingEdgeLandscape);
  // Name and option rows have to switch together, or the values of one layout would be read with
  // the rows of the other.
  EXPECT_EQ(edge.options, OptionRows::of(option_name::BindingEdge_PRN_Landscape.data()));
  EXPECT_EQ(edge.pField, at(dev_.nBinding));
  dev_.bNup = 0;
  BindConstraintFields(&model_, nullptr, 0, items_.get(), &dev_, nullptr, nullptr, nullptr);
  EXPECT_EQ(edge.feature, kBindingEdgePortrait);
  EXPECT_EQ(edge.options, OptionRows::of(option_name::BindingEdge_PRN_Portrait.data()));
  // Rebinding by name: the three names, nothing else.
  EXPECT_EQ(RebindBindingEdgeItem(items_.get(), &model_, kBindingEdgeMfp), 1);
  EXPECT_EQ(edge.feature, kBindingEdgeMfp);
  // A name outside the three returns 0 and leaves the item as it was, and so does a null last
  // argument to SelectBindingEdgeItem.
  EXPECT_EQ(RebindBindingEdgeItem(items_.get(), &model_, "BindingEdge"), 0);
  EXPECT_EQ(edge.feature, kBindingEdgeMfp);
  EXPECT_EQ(SelectBindingEdgeItem(items_.get(), &model_, nullptr), 0);
  for (const ControlTableRow& row : control_table())
    if (row.nCtrlId == 1046) EXPECT_EQ(row.szFeature, "BindingEdge") << "the table stays as built";
}

TEST_F(AttachedModelTest, BindingEdgeOnTheCompiledModel) {
  ConstraintItemTable& items = *uiproc_tables().constraint_items;
  const ModelInfo* model = uiproc_model_info();
  OEMDEV dev = default_oemdev();
  BindConstraintFields(model, nullptr, 0, &items, &dev, nullptr, nullptr, uiproc_devoption_table());
  const ConstraintItem& edge = items[static_cast<size_t>(FindConstraintItem(items, 1046))];
  // The expectation follows the compiled model. A model without fsBindingEdge keeps the MFP name
  // and takes its rows from the model's own list, not from the option name tables.
  if (model->fsBindingEdge) {
    EXPECT_EQ(edge.feature, GetNupSheetLandscape(dev) == 1 ? kBindingEdgeLandscape : kBindingEdgePortrait);
  } else {
    EXPECT_EQ(edge.feature, kBindingEdgeMfp);
    EXPECT_EQ(edge.options, OptionRows::of(model->pBindingEdge_MFP.get()));
  }
  EXPECT_EQ(edge.pField, reinterpret_cast<std::byte*>(&dev.nBinding));
}

TEST_F(AttachedModelTest, TheSelectedCustomPaperBindsItsSizeWhenAControlChanges) {
  ConstraintItemTable& items = *uiproc_tables().constraint_items;
  // Returning FALSE for each message leaves the dialog unprepared, so the list holds just the rows
  // added below.
  const DLGPROC quiet = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  UniqueHwnd dialog(CreateDialogParamW(folder_module_.get(), MAKEINTRESOURCEW(115), nullptr, quiet, 0));
  ASSERT_TRUE(dialog);
  HWND list = GetDlgItem(dialog.get(), 1547);  // the template's list of papers
  ASSERT_NE(list, nullptr);
  CustomPaperRecord papers[2]{};
  for (CustomPaperRecord& p : papers) {
    const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"paper"));
    // The item data is how a list row leads to its record: the binding reads the pointer of the
    // current row and aims pField inside that record. Row 1 is made current so that a binding
    // stuck on the first row would fail.
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&p));
  }
  set_user_paper_current_row(1);
  OEMDEV dev = default_oemdev();
  PageWorkData work{};
  BindConstraintFields(uiproc_model_info(), dialog.get(), 1555, &items, &dev, nullptr, &work, nullptr);
  const ConstraintItem& width = items[static_cast<size_t>(find_constraint_item(items, "Paper_Width"))];
  const ConstraintItem& length = items[static_cast<size_t>(find_constraint_item(items, "Paper_Length"))];
  EXPECT_EQ(width.pField, reinterpret_cast<std::byte*>(&papers[1].nWidth));
  EXPECT_EQ(length.pField, reinterpret_cast<std::byte*>(&papers[1].nLength));
  EXPECT_EQ(width.nWidth, kWidthInt32);
  EXPECT_EQ(width.bPrinterSheet, 1);
  // An opening pass, or no work area: no paper is bound.
  BindConstraintFields(uiproc_model_info(), dialog.get(), 0, &items, &dev, nullptr, &work, nullptr);
  EXPECT_EQ(width.pField, nullptr);
  BindConstraintFields(uiproc_model_info(), dialog.get(), 1555, &items, &dev, nullptr, nullptr, nullptr);
  EXPECT_EQ(width.pField, nullptr);
  // The current row is kept outside the test, so it is put back to none before the records on this
  // stack go away.
  set_user_paper_current_row(-1);
}

}  // namespace
