// The PrintTicket converter over the compiled model data (and over copies of
// it with edited sections): what it registers, the unit rules of the values,
// the option names both ways and the current user's key of the printer.
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_converter.h>
#include <common/host/user_key.h>

#include <print_caps_doc.h>
#include <print_schema_doc.h>

#include <common/tables/tray_tables.h>

#include <platform/registry.h>
#include <platform/text.h>

#include "support/model_edit.h"
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;
using testing_support::EditedModel;
using testing_support::with_papers_in_dots;

// Drives the PrintTicket converter over the installed model or an edited copy of it, and reads
// printer values from the current user's registry key. A test calls open, which loads the model
// data, builds the converter and gives it the fixture's two records; afterwards the test changes
// those records directly and the converter sees the change. Edited copies are installed into the
// driver folder before they are opened. FilterCopies builds on the same fixture to write choices
// into ticket and capabilities documents, while UserRegKey stands apart and needs no model.
class Converter : public testing_support::RootTest {
 protected:
  fs::path driver() const { return root_.driver_dir(); }
  // Starts from the built model rather than the installed one, so edits made for one case do not
  // carry over into the next.
  EditedModel edit() const { return EditedModel(testing_support::build_driver_dir() / "devproc.VPD"); }

  // The converter as the provider builds it: over the installed model, with
  // the tray table filled from it first.
  void TearDown() override { FreePlugInModelInfo(); }

  // The order matters: the model info and the tray table are in place before CModelData and the
  // converter are built. The converter receives the addresses of the fixture's records, so a test
  // may assign a new value to oemdev_ and need not set the records again.
  CPTConverter& open() {
    LoadPlugInModelInfo((driver() / "devproc.VPD").u16string());
    if (auto reader = VPD_OpenFile((driver() / "devproc.VPD").u16string())) UpdateBuiltinTrayTable(*reader->get());
    model_ = std::make_unique<CModelData>();
    converter_ = std::make_unique<CPTConverter>(model_.get());
    converter_->SetCurrentRecords(&devmode_, &oemdev_);
    return *converter_;
  }
  CPTConverter& open(const EditedModel& edited) {
    // The edited file has to be in the driver folder first, because open reads the model from
    // there.
    edited.install(driver());
    return open();
  }

  static std::vector<std::string> option_names(const CPTConverter& c, const char* feature) {
    std::vector<OptionMapEntry> options;
    EXPECT_EQ(c.GetFeatureOptions(feature, &options, nullptr), S_OK) << feature;
    std::vector<std::string> out;
    for (const auto& o : options) out.push_back(o.pszName ? o.pszName : "");
    return out;
  }
  static bool switched_off(const CPTConverter& c, const std::string& feature) {
    const auto& off = c.switched_off();
    return std::find(off.begin(), off.end(), feature) != off.end();
  }
  // The option name of a value, "" for none.
  static std::string option_of(const CPTConverter& c, const char* feature, int32_t value) {
    // Zeroed beforehand, so a value without a name comes back as an empty string even though the
    // call itself succeeds.
    char name[kOptionNameBytes] = {};
    int32_t length = kOptionNameBytes;
    EXPECT_EQ(c.GetOptionName(feature, value, name, &length, nullptr), S_OK) << feature;
    return name;
  }
  static int32_t value_of(const CPTConverter& c, const char* feature, const char* option) {
    // An unlikely start value, so a call that reports success without storing anything shows up in
    // the comparison. Some list features do exactly that for a name they do not know.
    int32_t value = -12345;
    EXPECT_EQ(c.GetOptionValue(feature, option, &value), S_OK) << feature << " " << option;
    return value;
  }
  // Reads through a 4-byte buffer whatever the field's own width; narrower signed fields arrive
  // sign-extended.
  int32_t read(const char* name) {
    int32_t v = 0;
    int64_t size = sizeof v;
    EXPECT_EQ(converter_->GetValue(name, &v, &size), S_OK) << name;
    return v;
  }

  // Declared before the converter, so it is destroyed after it; the converter is built on a raw
  // pointer to this object.
  std::unique_ptr<CModelData> model_;
  std::unique_ptr<CPTConverter> converter_;
  OEMDEV oemdev_{};
  DEVMODEW devmode_{};
};

// ---------------------------------------------------------------- registration

TEST_F(Converter, RealModelRegistersEveryGroupAndKeepsItsVendorName) {
  auto& c = open();
  // The model enables tab papers though no group registers the tab paper
  // feature: that costs the converter nothing.
  ASSERT_EQ(model_->IsFeatureSettingEqual("PPS_TabPaperSetting", "Enable"), 1);
  int32_t kind = 0;
  // Not being registered does not make the name unknown everywhere: GetMediaSizeProperties still
  // answers for it, from the document papers' records.
  EXPECT_EQ(c.GetFeatureKind("JobZQdmPerPageSettingTabPaperSize", &kind), E_FAIL);
  EXPECT_STREQ(c.vendor_name(), "ARVELON");
  EXPECT_EQ(c.figure_type(), 1);

  // The last group's features are there too.
  for (const char* name : {"PageZQdmPaperSize", "JobZQdmPrintQualityResolution", "PageZQdmCopies"})
    EXPECT_EQ(c.GetFeatureKind(name, &kind), S_OK) << name;

  // The model's resolutions are the table's first seven rows, in the table's
  // order; the two it lacks go.
  EXPECT_EQ(option_names(c, "JobZQdmPrintQualityResolution"),
            (std::vector<std::string>{"1200dpi_3", "1200dpi_2", "1200dpi_1", "1200dpi1bit", "600dpi8bit",
                                      "600dpi4bit", "600dpi1bit"}));
  // Its page lists all three print positions.
  EXPECT_EQ(option_names(c, "JobZQdmPrintPosition"), (std::vector<std::string>{"TopEdge", "Center", "BackEdge"}));
}

TEST_F(Converter, ModelSectionFiltersAFeaturesRows) {
  auto& c = open(edit().section("[PrintPosition] texts\nPrnPos_TopEdge = \"Top\"\nPrnPos_Center = \"Center\""));
  EXPECT_EQ(option_names(c, "JobZQdmPrintPosition"), (std::vector<std::string>{"TopEdge", "Center"}));
  // Filtering removes rows but leaves the values of the others alone; Center is 1 with all three
  // rows as well.
  EXPECT_EQ(value_of(c, "JobZQdmPrintPosition", "Center"), 1);
}

// An offset of -1 comes with S_OK and marks a value that has no field in the record, such as a
// file name or the transparency. A caller must check for it before adding the offset to a record's
// address. The 520 bytes of the names are 260 two-byte characters.
TEST_F(Converter, SizesAndPositionsByFieldKind) {
  auto& c = open();
  const struct {
    const char* name;
    int64_t size, offset;
  } cases[] = {
      {"JobZQdmOverlayFileName", 520, -1},
      {"JobZQdmOverlayOverlayName", 520, -1},
      {"PageZQdmWatermarkTransparentPercent", 4, -1},
      {"PageZQdmOutputHalfPaperSize", 4, -1},
      {"PageZQdmPaperOrientation", 1, static_cast<int64_t>(offsetof(OEMDEV, nOrientation))},
      {"JobZQdmPrintQualityResolution", 1, 3233},
      {"PageZQdmImageShiftLengthFrontHorizontal", 2, static_cast<int64_t>(offsetof(OEMDEV, nFrontImgShiftX_Inch))},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    int64_t size = 0, offset = 0;
    EXPECT_EQ(c.GetValueSize(k.name, &size), S_OK);
    EXPECT_EQ(c.GetValueOffset(k.name, &offset), S_OK);
    EXPECT_EQ(size, k.size);
    EXPECT_EQ(offset, k.offset);
  }
  // Failed lookups must leave the output as it was; the same variable passes through each failing
  // call and still holds 77 afterwards.
  int64_t untouched = 77;
  EXPECT_EQ(c.GetValueSize("NoSuchFeature", &untouched), E_FAIL);
  EXPECT_EQ(c.GetValueOffset("PageZQdmpapersize", &untouched), E_FAIL);  // names are case-sensitive
  EXPECT_EQ(untouched, 77);
  EXPECT_EQ(c.GetValueSize("", &untouched), E_INVALIDARG);
  EXPECT_EQ(c.GetValueOffset("PageZQdmPaperSize", nullptr), E_INVALIDARG);
}

// The dpi is that of the option whose value matches the resolution byte: 1 is 1200dpi_2 and gives
// 1200, 5 is 600dpi4bit and gives 600. A value without an option gives -1, so a caller must not
// use the result as a divisor unchecked. A null argument means the current record, and only
// without one does the fixed 600 apply.
TEST_F(Converter, ResolutionDpiFollowsTheOptionName) {
  auto& c = open();
  EXPECT_EQ(CPTConverter(model_.get()).GetResolutionDpi(nullptr), 600);  // no record at all
  const struct {
    BYTE value;
    int32_t dpi;
  } cases[] = {{1, 1200}, {5, 600}, {7, -1}, {42, -1}};  // 1200dpi_2, 600dpi4bit, none of the model's
  for (const auto& k : cases) {
    oemdev_.byResolution = k.value;
    EXPECT_EQ(c.GetResolutionDpi(nullptr), k.dpi) << int(k.value);
    OEMDEV other{};
    other.byResolution = k.value;
    EXPECT_EQ(c.GetResolutionDpi(&other), k.dpi) << int(k.value);
  }
}

// The upper limit comes from the value line of the model's Copies section (999) and falls back to
// the converter's own table (9999) when that section is gone. The default and the lower limit are
// 1 in both cases.
TEST_F(Converter, ParameterLimitsFromTheModelOrTheTable) {
  const struct {
    const char* name;
    bool drop_copies;
    int32_t max;
  } cases[] = {{"model range", false, 999}, {"no model range", true, 9999}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto edited = edit();
    if (k.drop_copies) edited.remove("Copies");
    else edited.section("[Copies] editrule\nlength: chars 1 3\nvalue: 1 999 1\nletters: keep \"\"\ndigits: keep \"0123456789\"\nothers: keep \"\"\ndouble: keep \"\"\ncheck: leave 1 20 21 21\nlength_check: off 0 0 0 0");
    auto& c = open(edited);
    ParameterDefinition def;
    int32_t found = 0;
    ASSERT_EQ(c.GetParameterDef("PageZQdmCopies", &def, &found), S_OK);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(def.nDefault, 1);
    EXPECT_EQ(def.nMin, 1);
    EXPECT_EQ(def.nMax, k.max);
    EXPECT_STREQ(def.pszMandatory, "Unconditional");
    EXPECT_STREQ(def.pszSelection, "PickOne");
    const char* key = nullptr;
    EXPECT_EQ(c.GetFeatureKey("PageZQdmCopies", &key), S_OK);
    EXPECT_STREQ(key, "Copies");
  }
  ParameterDefinition def;
  // Starts at a wrong value to show that it is written. A feature that is no parameter is not an
  // error: the call returns S_OK and reports 0 here, so the definition may be used only after
  // checking this.
  int32_t found = 9;
  EXPECT_EQ(converter_->GetParameterDef("PageZQdmPaperSize", &def, &found), S_OK);
  EXPECT_EQ(found, 0);
}

TEST_F(Converter, WithoutModelDataEveryRowAndTheTemplatesStay) {
  // A null model is a supported state: there is no vendor name, the figure type is 2, and no row
  // is filtered out because there is nothing to filter by.
  CPTConverter c(nullptr);
  EXPECT_EQ(c.vendor_name(), nullptr);
  EXPECT_EQ(c.figure_type(), 2);
  EXPECT_EQ(option_names(c, "JobZQdmPrintPosition"), (std::vector<std::string>{"TopEdge", "Center", "BackEdge"}));
  // Template values are read as their leading digits.
  const auto& paper = c.option_properties().at("PageZQdmPaperSize");
  // A missing option would make at() throw and so fail the test, rather than add an empty entry.
  const auto& eighth = paper.at("P8EIGHTHX13QUAT");
  ASSERT_FALSE(eighth.empty());
  EXPECT_EQ(eighth[0].name, "Width");
  EXPECT_EQ(eighth[0].value, 20637);
  EXPECT_EQ(paper.at("ISOA4").size(), 7u);
  // The separator page's template settings.
  EXPECT_FALSE(c.separator_settings().empty());
}

// Each case edits a fresh copy of the model, then names features that must be on the converter's
// switched-off list and features that must not. The overlay features and JobZQdmOverlayCreate swap
// places: with the soft-and-printer setting the former are available and the latter is off, while
// with the real model or no key it is the other way round.
TEST_F(Converter, FeatureSwitchesFollowTheModelsSettings) {
  struct Case {
    const char* name;
    std::function<void(EditedModel&)> change;
    std::vector<std::string> off, on;
  };
  const Case cases[] = {
      {"real model", [](EditedModel&) {},
       {"JobZQdmOverlay", "JobZQdmPrintQualityColoradjustObject"},
       {"JobZQdmOverlayCreate", "JobZQdmPrintWithBlack", "JobZQdmPrintQualityColoradjustDestinationFileNameForText"}},
      {"soft and printer overlay",
       [](EditedModel& e) { e.row("FeatureSetting", "Overlay_DlgType", "SoftAndPrinter2Overlay"); },
       {"JobZQdmOverlayCreate"},
       {"JobZQdmOverlay", "JobZQdmOverlayMode", "JobZQdmOverlayDevOvlSurfacePrint"}},
      {"no overlay key", [](EditedModel& e) { e.row("FeatureSetting", "Overlay_DlgType", ""); },
       {"JobZQdmOverlay", "JobZQdmOverlayMode", "JobZQdmOverlayDevOvlBackSelPlacement"},
       {"JobZQdmOverlayCreate"}},
      {"no custom colour", [](EditedModel& e) { e.section("[ColorSetting] texts\ndefault: Color_Auto\nColor_Auto = \"Automatic\""); },
       {"JobZQdmPrintQualityColoradjustObject", "JobZQdmPrintQualityColoradjustDestinationFileNameForText"},
       {}},
      {"black by the printer", [](EditedModel& e) { e.row("FeatureSetting", "PrintWithBlack", "Printer"); },
       {}, {"JobZQdmPrintWithBlack"}},
      {"no black key", [](EditedModel& e) { e.row("FeatureSetting", "PrintWithBlack", ""); },
       {"JobZQdmPrintWithBlack"}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto edited = edit();
    k.change(edited);
    auto& c = open(edited);
    for (const auto& f : k.off) EXPECT_TRUE(switched_off(c, f)) << f;
    for (const auto& f : k.on) EXPECT_FALSE(switched_off(c, f)) << f;
  }
}

// ---------------------------------------------------------------- values

TEST_F(Converter, ShiftsAndUserSizesConvertTheirUnits) {
  struct Case {
    const char* name;
    int32_t ticket;
    int64_t field_at;
    int32_t stored;
    int64_t metric_at;
    int32_t metric;
    int32_t read_back;
  };
  const Case cases[] = {
      {"PageZQdmImageShiftLengthFrontHorizontal", 984, offsetof(OEMDEV, nFrontImgShiftX_Inch), 98,
       offsetof(OEMDEV, nFrontImgShiftX), 248, 980},
      {"PageZQdmImageShiftLengthBackHorizontal", -15, offsetof(OEMDEV, nBackImgShiftX_Inch), -1,
       offsetof(OEMDEV, nBackImgShiftX), -2, -10},
      {"PageZQdmImageShiftLengthFrontVertical", 500, offsetof(OEMDEV, nFrontImgShiftY_Inch), -50,
       offsetof(OEMDEV, nFrontImgShiftY), -127, 500},
      {"PageZQdmImageShiftLengthBackVertical", -500, offsetof(OEMDEV, nBackImgShiftY_Inch), 50,
       offsetof(OEMDEV, nBackImgShiftY), 127, -500},
      {"PageZQdmBindShiftLengthFront", 1000, offsetof(OEMDEV, nBindingUp_Inch), 100, offsetof(OEMDEV, nBindingUp),
       25, 1000},
      {"PageZQdmBindShiftLengthBack", 1980, offsetof(OEMDEV, nBindingDown_Inch), 198,
       offsetof(OEMDEV, nBindingDown), 50, 1980},
  };
  auto& c = open();
  auto bytes = [&](int64_t at) { return reinterpret_cast<const unsigned char*>(&oemdev_) + at; };
  // Puts the two bytes together low byte first, so the field need not be aligned. The cast
  // restores the sign: CE FF becomes 0xFFCE, which is -50.
  auto int16_at = [&](int64_t at) { return static_cast<int16_t>(bytes(at)[0] | bytes(at)[1] << 8); };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Narrowed to the field's two bytes, because SetValue stores nothing when the size given
    // differs from the field's.
    const int16_t ticket = static_cast<int16_t>(k.ticket);
    ASSERT_EQ(c.SetValue(k.name, &ticket, 2, 0), S_OK);
    EXPECT_EQ(int16_at(k.field_at), k.stored);
    EXPECT_EQ(int16_at(k.metric_at), k.metric);
    EXPECT_EQ(read(k.name), k.read_back);  // 4-byte read, sign-extended
    int16_t narrow = 0;
    int64_t size = 2;
    ASSERT_EQ(c.GetValue(k.name, &narrow, &size), S_OK);
    EXPECT_EQ(narrow, k.read_back);
  }
}

// Only the Printer figure type stores a tenth of the ticket's size: 8268 becomes 826 and reads
// back as 8260. MFP keeps the number unchanged, and so does a type that is neither name.
TEST_F(Converter, UserPaperSizeByFigureType) {
  const struct {
    const char* figure;
    int32_t stored, read_back;
  } cases[] = {{"Printer", 826, 8260}, {"MFP", 8268, 8268}, {"Neither", 8268, 8268}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.figure);
    auto& c = open(edit().row("PaperSizeFigure", "FigureType", k.figure));
    // Clears the previous case's size in place; the converter keeps pointing at the same record.
    oemdev_ = OEMDEV{};
    const int32_t width = 8268;
    ASSERT_EQ(c.SetValue("PageZQdmOrgUserPaperSettingWidth", &width, 4, 0), S_OK);
    EXPECT_EQ(oemdev_.sizInUserDefPaperIN.cx.get(), static_cast<uint32_t>(k.stored));
    EXPECT_EQ(read("PageZQdmOrgUserPaperSettingWidth"), k.read_back);
  }
}

// The last argument of SetValue decides whether the public DEVMODE follows. With 0 only the
// driver's own record takes the 2100, and with 1 dmPaperWidth gets it too, in the tenths of a
// millimetre that field uses. SetOption has no such switch and updates the tray in the public
// record as well.
TEST_F(Converter, MetricUserSizeAndTrayReachThePublicRecord) {
  auto& c = open();
  const int16_t width = 2100;
  ASSERT_EQ(c.SetValue("PageZQdmOrgUserPaperSettingWidthMM", &width, 2, 0), S_OK);
  EXPECT_EQ(devmode_.dmPaperWidth, 0);
  EXPECT_EQ(oemdev_.sizInUserDefPaperMM.cx.get(), 2100);
  ASSERT_EQ(c.SetValue("PageZQdmOrgUserPaperSettingWidthMM", &width, 2, 1), S_OK);
  EXPECT_EQ(devmode_.dmPaperWidth, 2100);
  const int16_t length = 2970;
  ASSERT_EQ(c.SetValue("PageZQdmOrgUserPaperSettingLengthMM", &length, 2, 1), S_OK);
  EXPECT_EQ(devmode_.dmPaperLength, 2970);

  ASSERT_EQ(c.SetOption(&oemdev_, "PageZQdmInputTray", "TRAY1"), S_OK);
  EXPECT_EQ(devmode_.dmDefaultSource, 257);
}

// The whole record is compared at the end, so a stray byte written by a call above would show. A
// size that does not match the field returns S_OK although nothing is stored, so the result alone
// does not tell a caller that the value was taken.
TEST_F(Converter, BadNamesAndSizesTouchNothing) {
  auto& c = open();
  const OEMDEV before = oemdev_;
  const int32_t v = 0x7F7F7F7F;
  EXPECT_EQ(c.SetValue("NoSuchFeature", &v, 4, 0), E_FAIL);
  EXPECT_EQ(c.SetValue(nullptr, &v, 4, 0), E_INVALIDARG);
  EXPECT_EQ(c.SetValue("PageZQdmCopies", nullptr, 2, 0), E_INVALIDARG);
  EXPECT_EQ(c.SetValue("PageZQdmCopies", &v, 4, 0), S_OK);  // the field holds 2 bytes
  EXPECT_EQ(c.SetValue("PageZQdmCopies", &v, 1, 0), S_OK);
  EXPECT_EQ(c.SetOption(&oemdev_, "JobZQdmPrintPosition", "Sideways"), E_FAIL);
  EXPECT_EQ(c.SetOption(nullptr, "JobZQdmPrintPosition", "Center"), E_INVALIDARG);
  EXPECT_EQ(std::memcmp(&before, &oemdev_, sizeof before), 0);

  // A buffer smaller than the field: the size is reported, nothing copied.
  unsigned char small[4];
  std::memset(small, 0xEE, sizeof small);
  int64_t size = 3;
  EXPECT_EQ(c.GetValue("JobZQdmOverlayFileName", small, &size), S_OK);
  EXPECT_EQ(size, 520);
  EXPECT_EQ(small[0], 0xEE);
  // A null buffer makes this a size query: the call succeeds and reports the 2 bytes the field
  // needs.
  size = 0;
  EXPECT_EQ(c.GetValue("PageZQdmCopies", nullptr, &size), S_OK);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(c.GetValue("NoSuchFeature", small, &size), E_FAIL);
}

TEST_F(Converter, ComputedValues) {
  auto& c = open();
  EXPECT_EQ(read("PageZQdmWatermarkTransparentPercent"), 50);
  EXPECT_EQ(read("PageZQdmWatermarkSharing"), 0);  // no per-user watermark rows
  // Filled with a non-zero pattern, so the zeros checked below must have been written by the call:
  // with no overlay file the whole 520-byte field is cleared, not just its first character.
  std::vector<unsigned char> path(520, 0xEE);
  int64_t size = 520;
  EXPECT_EQ(c.GetValue("JobZQdmOverlayFileName", path.data(), &size), S_OK);
  EXPECT_EQ(size, 520);
  EXPECT_TRUE(std::all_of(path.begin(), path.end(), [](unsigned char b) { return b == 0; }));
  int32_t any = 0;
  size = -1;
  EXPECT_EQ(c.GetValue("JobZQdmSeparatePageAppliedPaperSize", &any, &size), E_FAIL);
}

// The value follows the overlay switch in the record and cannot be set through its own option:
// SetOption accepts ON and returns S_OK, yet the record stays the same byte for byte.
TEST_F(Converter, OverlayPrintOnASoftAndPrinterOverlayModel) {
  auto& c = open(edit().row("FeatureSetting", "Overlay_DlgType", "SoftAndPrinter2Overlay"));
  oemdev_.nOverlay_Switch_op = 1;
  EXPECT_EQ(read("JobZQdmOverlayPrint"), 1);
  const OEMDEV before = oemdev_;
  EXPECT_EQ(c.SetOption(&oemdev_, "JobZQdmOverlayPrint", "ON"), S_OK);
  EXPECT_EQ(std::memcmp(&before, &oemdev_, sizeof before), 0);
}

// ---------------------------------------------------------------- options

TEST_F(Converter, OptionNamesBothWays) {
  auto& c = open();
  const struct {
    const char* feature;
    int32_t value;
    const char* option;
    int32_t value_back;
  } cases[] = {
      {"PageZQdmPaperSize", 0x1003, "UserPaper4099", 0x1003},
      {"PageZQdmOutputPaperSize", 0x1001, "UserPaper4097", 0x1001},
      {"PageZQdmWatermarkList", 0, "List0001", 0},
      {"JobZQdmOverlayList", 4, "List0005", 4},
      {"JobZQdmPrintQualityColoradjustDestinationProfileModeForText", 130, "List0002", 130},
      {"JobZQdmPrintQualityColoradjustDestinationProfileModeForGraph", 137, "List0009", 137},
      {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto", 257, "List0001", 257},
      {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto", 128, "AdobeRGB1998", 128},
      {"JobZQdmPrintPosition", 1, "Center", 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.feature) + " " + k.option);
    EXPECT_EQ(option_of(c, k.feature, k.value), k.option);
    EXPECT_EQ(value_of(c, k.feature, k.option), k.value_back);
  }
  // Outside the list ranges the rows decide; no row, no name.
  EXPECT_EQ(option_of(c, "JobZQdmPrintQualityColoradjustDestinationProfileModeForText", 140), "");
  EXPECT_EQ(option_of(c, "JobZQdmPrintPosition", 9), "");
  // The model offers no CIE RGB profile: its row is gone.
  EXPECT_EQ(option_of(c, "JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto", 130), "");
  // List0000 would fall one below the first entry; it gives the same value as List0001 instead of
  // -1.
  EXPECT_EQ(value_of(c, "PageZQdmWatermarkList", "List0000"), 0);
  int32_t untouched = 55;
  // A list feature accepts a name it cannot read with S_OK and leaves the value as it was, whereas
  // features named by rows fail with E_FAIL. Callers therefore need a sensible start value.
  EXPECT_EQ(c.GetOptionValue("PageZQdmWatermarkList", "Other", &untouched), S_OK);
  EXPECT_EQ(untouched, 55);
  // UserPaper0512 is no spooler form: only a row could name it.
  EXPECT_EQ(c.GetOptionValue("PageZQdmPaperSize", "UserPaper0512", &untouched), E_FAIL);
  EXPECT_EQ(c.GetOptionValue("JobZQdmPrintPosition", "center", &untouched), E_FAIL);
  EXPECT_EQ(untouched, 55);

  // The overlay list gives no name without a buffer or for a negative value.
  int32_t length = kOptionNameBytes;
  EXPECT_EQ(c.GetOptionName("JobZQdmOverlayList", 0, nullptr, &length, nullptr), S_OK);
  EXPECT_EQ(length, 0);
  char name[kOptionNameBytes] = {};
  length = kOptionNameBytes;
  EXPECT_EQ(c.GetOptionName("JobZQdmOverlayList", -1, name, &length, nullptr), S_OK);
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(name, "");
}

// Unlike a print position without a row, which gets no name, a colour that no row names is still
// given one. The reported length of 6 leaves out the terminator.
TEST_F(Converter, WatermarkColourWithoutARowIsCustom) {
  auto& c = open();
  char name[kOptionNameBytes] = {};
  int32_t length = kOptionNameBytes;
  ASSERT_EQ(c.GetOptionName("PageZQdmWatermarkTextFontColor", 0x123456, name, &length, nullptr), S_OK);
  EXPECT_STREQ(name, "Custom");
  EXPECT_EQ(length, 6);
}

// With room for 5 bytes, four characters and the terminator are written, and the byte after them
// stays as it was. The length then reports what the full name needs, 13 characters plus the
// terminator, so a value above the one passed in means the name was cut.
TEST_F(Converter, OptionNamesNeverPassTheBuffer) {
  auto& c = open();
  char name[8];
  std::memset(name, 'x', sizeof name);
  int32_t length = 5;
  ASSERT_EQ(c.GetOptionName("PageZQdmPaperSize", 0x1003, name, &length, nullptr), S_OK);
  EXPECT_STREQ(name, "User");
  EXPECT_EQ(name[5], 'x');
  EXPECT_EQ(length, 14);
  const char* pt_name = nullptr;
  length = kOptionNameBytes;
  char full[kOptionNameBytes] = {};
  ASSERT_EQ(c.GetOptionName("PageZQdmInputTray", 257, full, &length, &pt_name), S_OK);
  EXPECT_STREQ(full, "TRAY1");
}

// ---------------------------------------------------------------- paper templates

TEST_F(Converter, MediaSizePropertiesOfAPaperOption) {
  auto edited = edit();
  // with_papers_in_dots changes the edited model before it is installed, so the papers have
  // records in dots for the resolutions used below.
  auto& c = open(with_papers_in_dots(edited));
  const int32_t r600 = value_of(c, "JobZQdmPrintQualityResolution", "600dpi1bit");
  const int32_t r1200 = value_of(c, "JobZQdmPrintQualityResolution", "1200dpi_2");
  auto sizes = [&](const char* feature, const char* option, HRESULT expected) {
    // Begins with a leftover entry to show that the call replaces the list rather than adding to
    // it; the list comes back empty when the call fails as well.
    std::vector<ScoredValueItem> items{{"stale", 1}};
    EXPECT_EQ(c.GetMediaSizeProperties(feature, option, &items), expected) << feature << " " << option;
    std::vector<std::pair<std::string, int32_t>> out;
    for (const auto& i : items) out.emplace_back(i.name, i.value);
    return out;
  };
  using Items = std::vector<std::pair<std::string, int32_t>>;
  // A4 is 210 x 297 mm, given here in hundredths of a millimetre. At 600 dpi that is 4960 x 7016
  // dots, and the printable size takes the margin off both sides: 4960 - 2 x 100 = 4760 and 7016 -
  // 2 x 100 = 6816.
  const Items a4_600{{"Width", 21000}, {"Height", 29700}, {"WidthDot", 4960}, {"HeightDot", 7016},
                     {"MarginDot", 100}, {"PrintableWidthDot", 4760}, {"PrintableHeightDot", 6816}};
  oemdev_.byResolution = static_cast<BYTE>(r600);
  EXPECT_EQ(sizes("PageZQdmPaperSize", "ISOA4", S_OK), a4_600);
  // Tab papers take the document papers' records.
  EXPECT_EQ(sizes("JobZQdmPerPageSettingTabPaperSize", "ISOA4", S_OK), a4_600);
  // The output list has its own records.
  EXPECT_EQ(sizes("PageZQdmOutputPaperSize", "ISOA4", S_OK).size(), 7u);
  // An option whose keyword names no paper record, an unknown option or feature.
  EXPECT_TRUE(sizes("PageZQdmOutputPaperSize", "UsePaperSize", S_FALSE).empty());
  EXPECT_TRUE(sizes("PageZQdmPaperSize", "NoSuchPaper", E_FAIL).empty());
  EXPECT_TRUE(sizes("PageZQdmCopies", "ISOA4", E_FAIL).empty());
  std::vector<ScoredValueItem> items;
  EXPECT_EQ(c.GetMediaSizeProperties(nullptr, "ISOA4", &items), E_INVALIDARG);
  EXPECT_EQ(c.GetMediaSizeProperties("PageZQdmPaperSize", "ISOA4", nullptr), E_INVALIDARG);
  // At 1200 dpi the records of that resolution.
  oemdev_.byResolution = static_cast<BYTE>(r1200);
  // Only the resolution in the record has changed since the first lookup; 210 mm at 1200 dpi is
  // 9921 dots.
  EXPECT_EQ(sizes("PageZQdmPaperSize", "ISOA4", S_OK).at(2), (std::pair<std::string, int32_t>{"WidthDot", 9921}));
}

// ---------------------------------------------------------------- filter copies

class FilterCopies : public Converter {
 protected:
  static xml::Document load(const char* fixture) {
    auto dom = xml::Document::create();
    const auto path = testing_support::source_dir() / "tests/fixtures/printticket" / fixture;
    const Status loaded = dom.load(path);
    EXPECT_TRUE(loaded) << path;
    return dom;
  }
  // The option a copy carries in the ticket, "" for none.
  static std::string copy_of(CXDPrintTicketDoc& doc, const WCHAR* feature) {
    // The caller owns the returned string. It stays null when the ticket has no such feature, and
    // it is freed once its text has been copied out.
    BSTR option = nullptr;
    EXPECT_EQ(doc.GetFeatureOptionName(feature, &option), S_OK);
    std::string out = option ? platform::to_utf8(std::u16string_view(option, SysStringLen(option))) : "";
    SysFreeString(option);
    return out;
  }
};

TEST_F(FilterCopies, TicketCarriesTheJobsChoices) {
  auto& c = open();
  // Option names that depend on the model are asked from the converter instead of being written
  // out here.
  const std::string black_on = option_of(c, "JobZQdmPrintWithBlack", 1);
  const struct {
    const char* what;
    SHORT dm_collate;
    BYTE collate, binding;
    int16_t paper;
    BYTE colour_mode, print_black, black_target;
    const char* resolution;
    int32_t collate_copy;
    const char* binding_copy;
    std::string black_copy;
    const char* resolution_copy;
  } cases[] = {
      {"collate in the record only", 0, 1, 15, 9, 0, 0, 0, "600dpi1bit", 1, "Left",
       option_of(c, "JobZQdmPrintWithBlack", 0), "600dpi"},
      {"automatic binding, A4 portrait", 1, 0, 14, 9, 0, 0, 0, "1200dpi_2", 1, "Left",
       option_of(c, "JobZQdmPrintWithBlack", 0), "1200dpi"},
      {"automatic binding, a paper fed the other way", 0, 0, 14, 17, 0, 0, 0, "", 0, "Top",
       option_of(c, "JobZQdmPrintWithBlack", 0), ""},
      {"black on colour", 0, 0, 16, 9, 1, 1, 1, "600dpi1bit", 0, "Right", black_on, "600dpi"},
  };
  // Collation is on when either record asks for it: the first case sets only the driver's record,
  // the second only dmCollate. A binding of 14 leaves the side to the paper, so paper 9 gives Left
  // and paper 17 gives Top under the same orientation, while 15 and 16 name Left and Right
  // directly.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto dom = load("standard.xml");
    CXDPrintTicketDoc doc(dom, PrintSchemaUse::Plugin);
    OEMDEV record{};
    DEVMODEW devmode{};
    devmode.dmCollate = k.dm_collate;
    record.bCollate = k.collate;
    record.nBinding = k.binding;
    record.nPaperSize = k.paper;
    record.nOutPaperSize = 357;  // the output follows the document's paper
    record.nOrientation = 1;
    record.nColorMode = k.colour_mode;
    record.bPrintBlack = k.print_black;
    record.nPrintBlack = k.black_target;
    // No name: a resolution value of none of the model's options (300 dpi).
    record.byResolution =
        static_cast<BYTE>(k.resolution[0] ? value_of(c, "JobZQdmPrintQualityResolution", k.resolution) : 7);
    ASSERT_EQ(c.ConvertFilterFeatures(1, &doc, &devmode, &record), S_OK);
    EXPECT_EQ(copy_of(doc, u"JobZQdmCollateForFilter"), option_of(c, "JobZQdmCollate", k.collate_copy));
    EXPECT_EQ(copy_of(doc, u"JobZQdmBindingForFilter"), k.binding_copy);
    EXPECT_EQ(copy_of(doc, u"JobZQdmPrintWithBlackForFilter"), k.black_copy);
    // The target is copied only while black printing is on; otherwise the ticket has no such
    // feature and the helper returns an empty string.
    EXPECT_EQ(copy_of(doc, u"JobZQdmPrintWithBlackTargetForFilter"),
              k.print_black ? option_of(c, "JobZQdmPrintWithBlackTarget", k.black_target) : "");
    EXPECT_EQ(copy_of(doc, u"JobZQdmPrintQualityResolutionForFilter"), k.resolution_copy);
    // A second pass replaces the copies rather than adding to them.
    ASSERT_EQ(c.ConvertFilterFeatures(1, &doc, &devmode, &record), S_OK);
    const std::u16string text = dom.xml();
    size_t copies = 0;
    // The closing quote is part of the search text, so a longer feature name that merely starts
    // the same way is not counted.
    for (size_t at = text.find(u"JobZQdmBindingForFilter\""); at != std::u16string::npos;
         at = text.find(u"JobZQdmBindingForFilter\"", at + 1))
      ++copies;
    EXPECT_EQ(copies, 1u);
  }
  auto dom = load("standard.xml");
  CXDPrintTicketDoc doc(dom, PrintSchemaUse::Plugin);
  OEMDEV record{};
  // Ticket mode, chosen by the leading 1, needs both a document and the driver's record. Mode 0
  // manages without the records but needs a capabilities document, which a ticket is not.
  EXPECT_EQ(c.ConvertFilterFeatures(1, nullptr, &devmode_, &record), E_INVALIDARG);
  EXPECT_EQ(c.ConvertFilterFeatures(1, &doc, &devmode_, nullptr), E_INVALIDARG);
  EXPECT_EQ(c.ConvertFilterFeatures(0, &doc, nullptr, nullptr), E_INVALIDARG);  // no capabilities document
}

TEST_F(FilterCopies, CapabilitiesOfferEveryOptionAndBothResolutions) {
  auto& c = open();
  auto dom = load("capabilities.xml");
  CXDPrintCapsDoc caps(dom);
  ASSERT_EQ(c.ConvertFilterFeatures(0, &caps, nullptr, nullptr), S_OK);
  const std::string text = platform::to_utf8(dom.xml());
  // Cuts out the text from the feature's name to the next closing feature tag, so an option is
  // looked for in that feature only. A missing feature gives an empty string, and the searches for
  // its options then fail.
  auto feature = [&](const std::string& name) {
    const size_t at = text.find(name + "\"");
    if (at == std::string::npos) return std::string();
    const size_t end = text.find("</psf:Feature>", at);
    return text.substr(at, end - at);
  };
  // The model's resolution rows shrink to their dpi, so variants such as 600dpi8bit and 600dpi1bit
  // share one option. 300dpi is absent because the model has no such row.
  const std::string resolution = feature("JobZQdmPrintQualityResolutionForFilter");
  EXPECT_NE(resolution.find(":600dpi\""), std::string::npos);
  EXPECT_NE(resolution.find(":1200dpi\""), std::string::npos);
  EXPECT_EQ(resolution.find("300dpi"), std::string::npos);
  const std::string binding = feature("JobZQdmBindingForFilter");
  for (const char* option : {":Auto\"", ":Left\"", ":Top\""}) EXPECT_NE(binding.find(option), std::string::npos) << option;
  EXPECT_NE(text.find("JobZQdmCollateForFilter\""), std::string::npos);
  EXPECT_NE(text.find("JobZQdmPrintWithBlackTargetForFilter\""), std::string::npos);
  // No overlay copy on a model whose overlays are not soft-and-printer ones.
  EXPECT_EQ(text.find("JobZQdmOverlayCreate\""), std::string::npos);
}

// ---------------------------------------------------------------- per-user key

class UserRegKey : public testing_support::RootTest {
 protected:
  // Creates the key with whatever parts of the path are missing. A failed assertion in here leaves
  // only this helper, not the calling test.
  static void put(const std::u16string& path, const WCHAR* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Takes over the handle at once, so the key is closed even when the assertion below returns
    // early.
    UniqueHKey owner(key);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }
};

// The path is put together as Software, vendor, the path given to Open and, if there is one, the
// sub key. A null or empty vendor name stands for ARVELON, so the first three cases reach the same
// value.
TEST_F(UserRegKey, ReadsBelowTheVendorOrTheMakersName) {
  const DWORD count = 3;
  put(u"Software\\ARVELON\\Drv\\Office", u"FormCount", REG_DWORD, &count, sizeof count);
  const DWORD other = 9;
  put(u"Software\\Corvid\\Drv\\Office\\Printer Resident\\RGB Source Profiles", u"RGBScNum", REG_DWORD, &other,
      sizeof other);
  const struct {
    const char* vendor;
    const WCHAR* sub_key;
    const WCHAR* value;
    DWORD expected;
  } cases[] = {
      {nullptr, nullptr, u"FormCount", 3},
      {"", u"", u"FormCount", 3},
      {"ARVELON", nullptr, u"FormCount", 3},
      {"Corvid", u"Printer Resident\\RGB Source Profiles", u"RGBScNum", 9},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.vendor ? k.vendor : "(null)");
    CUserRegKey key(k.vendor);
    ASSERT_EQ(key.Open(u"Drv\\Office", k.sub_key), S_OK);
    EXPECT_TRUE(key.is_open());
    DWORD v = 0, size = sizeof v, type = 0;
    ASSERT_EQ(key.QueryValue(k.value, &v, &size, &type), S_OK);
    EXPECT_EQ(v, k.expected);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(key.Close(), S_OK);
    EXPECT_FALSE(key.is_open());
  }
}

TEST_F(UserRegKey, MissingKeysValuesAndShortBuffersChangeNothing) {
  const WCHAR text[] = u"C:\\Forms\\letter.frm";
  put(u"Software\\ARVELON\\Drv\\Office", u"Form1", REG_SZ, text, sizeof text);
  put(u"Software\\ARVELON\\Drv\\Office", u"Empty", REG_SZ, nullptr, 0);

  // A key that does not exist is no failure: Open and QueryValue both return S_OK and the outputs
  // keep what the caller put there. is_open is what tells the difference, and a caller should fill
  // in its defaults before asking.
  CUserRegKey none(nullptr);
  EXPECT_EQ(none.Close(), S_OK);  // holds no key
  ASSERT_EQ(none.Open(u"Drv\\Elsewhere", nullptr), S_OK);
  EXPECT_FALSE(none.is_open());
  DWORD v = 7, size = sizeof v, type = 99;
  EXPECT_EQ(none.QueryValue(u"FormCount", &v, &size, &type), S_OK);
  EXPECT_EQ(v, 7u);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(type, 99u);

  CUserRegKey key(nullptr);
  ASSERT_EQ(key.Open(u"Drv\\Office", nullptr), S_OK);
  // Missing value and empty string: untouched.
  for (const WCHAR* name : {u"NoSuchValue", u"Empty"}) {
    // Set again for each name, so every turn starts from known values and an untouched output can
    // be recognised.
    size = sizeof v;
    type = 99;
    EXPECT_EQ(key.QueryValue(name, &v, &size, &type), S_OK);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, 99u);
  }
  // Size query.
  size = 0;
  EXPECT_EQ(key.QueryValue(u"Form1", nullptr, &size, &type), S_OK);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Too small: the size is reported, the buffer stays.
  WCHAR shortbuf[4] = {u'a', u'b', u'c', 0};
  // Only 8 bytes for a text of 40, counting its terminator. The call still returns S_OK, so a
  // reported size larger than the one passed in is the sign that nothing was copied.
  size = sizeof shortbuf;
  EXPECT_EQ(key.QueryValue(u"Form1", shortbuf, &size, nullptr), S_OK);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(std::u16string_view(shortbuf), u"abc");
  // Big enough: copied as stored, the rest of the buffer kept.
  WCHAR big[64];
  std::fill(std::begin(big), std::end(big), u'#');
  size = sizeof big;
  EXPECT_EQ(key.QueryValue(u"Form1", big, &size, &type), S_OK);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(std::u16string_view(big), text);
  // The stored text with its terminator fills 20 characters, so this is the first one after it and
  // must still hold the fill character.
  EXPECT_EQ(big[std::size(text)], u'#');

  // A value name and a size pointer are required, as is a non-empty path for Open; the data buffer
  // may be null, as the size query above shows.
  EXPECT_EQ(key.QueryValue(nullptr, &v, &size, &type), E_INVALIDARG);
  EXPECT_EQ(key.QueryValue(u"Form1", &v, nullptr, &type), E_INVALIDARG);
  EXPECT_EQ(key.Open(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(key.Open(u"", nullptr), E_INVALIDARG);
}

}  // namespace
