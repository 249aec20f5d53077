// The converter bound to a printer: the user's key of the printer, the
// options of the list-valued features, the printer's user papers (custom
// papers of the printer data or the spooler's forms) with their sizes, the
// ScoredProperties of paper, colour and separator options, whether a feature
// is offered, and the computed settings that read per-user values. Values are
// put in place as printhost data set and reg set put them, as the dialogs
// would leave them.
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_converter.h>
#include <cpsui/ptprov/user_paper_list.h>

#include <common/tables/tray_tables.h>

#include <platform/format.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include "support/store_values.h"
#include "support/model_edit.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::EditedModel;
using testing_support::with_papers_in_dots;

// The key that reg writes under. Its last two parts, driver then printer, have to match the path
// the converter derives in SetPrinter, "tarvin 6275\Office", or the values a test stores would not
// be found.
constexpr char kUserKey[] = "HKCU\\Software\\ARVELON\\tarvin 6275\\Office";

struct CustomPaper {
  std::u16string name;
  // Thousandths of a millimetre, while the converter reports Width and Height in hundredths: a
  // 210000 here is expected back as 21000.
  int32_t width, length;  // 0.001 mm
  uint16_t id;
};

// "CustomPaperData" as the server dialog writes it, as printhost's hex: the
// count, the records, and the value cut or padded to bytes.
std::string custom_paper_hex(int16_t count, const std::vector<CustomPaper>& papers, size_t bytes) {
  // The buffer starts at no less than the format's full size even when fewer bytes are wanted, so
  // records are laid out whole and the cut comes afterwards, possibly in the middle of a record.
  std::vector<uint8_t> data(std::max(bytes, kCustomPaperDataBytes), 0);
  // Stores the low bytes of v, least significant first. It does not check the end of the buffer,
  // so callers must keep offsets inside data; the loop condition below does that for whole
  // records.
  auto put = [&](size_t at, uint32_t v, int width) {
    for (int i = 0; i < width; ++i) data[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The count is written independently of the papers given, so a test can make it disagree with
  // the records. A count of -1 becomes the bytes FF FF.
  put(0, static_cast<uint16_t>(count), 2);
  // Records past the tenth land in a longer value's extra bytes.
  for (size_t i = 0; i < papers.size() && 2 + (i + 1) * sizeof(CustomPaperRecord) <= data.size(); ++i) {
    const size_t at = 2 + i * sizeof(CustomPaperRecord);
    // Names are cut at 20 characters, which fill the 40 bytes before the width completely. A name
    // of exactly that length therefore has no terminating zero in the record.
    for (size_t c = 0; c < papers[i].name.size() && c < 20; ++c) put(at + c * 2, papers[i].name[c], 2);
    put(at + 40, static_cast<uint32_t>(papers[i].width), 4);
    put(at + 44, static_cast<uint32_t>(papers[i].length), 4);
    put(at + 64, papers[i].id, 2);
  }
  // This is where the value gets its real length: 2 bytes leave the count alone, 100 bytes leave
  // one 68-byte record and 30 bytes of the next.
  data.resize(bytes);
  std::string hex;
  for (uint8_t b : data) hex += platform::format8("%02X", b);
  return "binary:" + hex;
}

// Like the hex text above, this yields the typed text that data and reg append to a value name, as
// in "WMInfoCnt=dword:3".
std::string dword(int64_t v) { return "dword:" + std::to_string(v); }

// Each test starts with the printer "Office" on the driver "tarvin 6275" and calls open to get a
// bound converter. Tests then change oemdev_ and devmode_ directly; the converter was given
// pointers to both, so the next query sees the change without another SetCurrentRecords.
class UserLists : public testing_support::RootTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(add_printer(u"Office", u"tarvin 6275")); }
  // Releases the tables that open loads through LoadPlugInModelInfo. They live outside the
  // fixture's members, so destroying model_ and converter_ is no substitute.
  void TearDown() override { FreePlugInModelInfo(); }

  // Port and driver go in before the printer that uses them. Tests may call this again for further
  // printers, as the path length test does, but data, reg and add_form keep addressing "Office".
  void add_printer(const std::u16string& printer, const std::u16string& driver) {
    platform::set_current_user_name("");
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(driver));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(printer, driver));
  }

  fs::path driver() const { return root_.driver_dir(); }
  // Every edit starts from the model file in the build directory, not from the installed copy, so
  // edits never pile up. Going back to the unedited model takes open(edit()), because open without
  // a model keeps what is installed.
  EditedModel edit() const { return EditedModel(testing_support::build_driver_dir() / "devproc.VPD"); }
  // The real model with the printer language of the spooler's forms.
  EditedModel postscript() const { return edit().row("DevInfo", "PDLType", "\"PS\""); }

  // The converter as the provider builds it over the installed model, with
  // the plug-in's tables loaded, bound to the printer.
  CPTConverter& open(const EditedModel* edited = nullptr, const char16_t* printer = u"Office") {
    // The edited model has to be on disk before the lines below, which load the plug-in's tables
    // and the tray table from that same file.
    if (edited) edited->install(driver());
    const std::u16string model = (driver() / "devproc.VPD").u16string();
    LoadPlugInModelInfo(model);
    if (auto reader = VPD_OpenFile(model)) UpdateBuiltinTrayTable(*reader->get());
    model_ = std::make_unique<CModelData>();
    converter_ = std::make_unique<CPTConverter>(model_.get());
    converter_->SetCurrentRecords(&devmode_, &oemdev_);
    // Settings at 600 dpi.
    int32_t resolution = 0;
    // The resolution is looked up by option name and then stored as the record's byte, so the
    // fixture does not depend on the number the model gives to 600 dpi.
    EXPECT_EQ(converter_->GetOptionValue("JobZQdmPrintQualityResolution", "600dpi1bit", &resolution), S_OK);
    oemdev_.byResolution = static_cast<BYTE>(resolution);
    printer_ = UniquePrinter();
    EXPECT_TRUE(OpenPrinterW(printer, printer_.put(), nullptr));
    EXPECT_EQ(converter_->SetPrinter(printer_.get()), S_OK);
    return *converter_;
  }
  CPTConverter& open(const EditedModel& edited) { return open(&edited); }

  // Writes to the data of the printer "Office", which all its users share; reg writes the current
  // user's own values. Both can be called after open, and the next query has to pick the values
  // up.
  void data(const std::string& value) { ASSERT_TRUE(testing_support::set_printer_data(u"Office", {value})); }
  void reg(const std::string& value, const std::string& sub_key = "") {
    const std::string key = sub_key.empty() ? kUserKey : std::string(kUserKey) + "\\" + sub_key;
    ASSERT_TRUE(testing_support::set_registry_values(platform::to_utf16(key), {value})) << value;
  }
  void add_form(const std::u16string& name, LONG cx, LONG cy) {
    // Adding a form changes the print server, so the printer is opened with full access here,
    // unlike the plain handle that open takes for reading.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    UniquePrinter p;
    ASSERT_TRUE(OpenPrinterW(u"Office", p.put(), &admin));
    std::u16string n = name;
    // Sizes are in thousandths of a millimetre, and the printable area is the whole sheet. The
    // name is copied first because the structure wants a pointer to writable text.
    FORM_INFO_1W form{FORM_USER, n.data(), SIZEL{cx, cy}, RECTL{0, 0, cx, cy}};
    ASSERT_TRUE(AddFormW(p.get(), 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
  }
  // The papers a reader lists for the installed model's language.
  std::vector<std::string> user_papers() {
    std::vector<UserPaperEntry> list;
    const char* pdl = nullptr;
    EXPECT_EQ(model_->GetPDLType(&pdl), S_OK);
    // The language decides where the papers come from: in these tests "PS" yields the spooler's
    // forms, while the unedited model yields the custom papers of the printer data.
    CUserPaperList reader(nullptr, printer_.get(), converter_->printer_path(), pdl);
    EXPECT_EQ(reader.BuildList(&list), S_OK);
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.strOptionName + " " + e.strDisplayName);
    return out;
  }

  // Option names and ticket names of a list-valued feature.
  std::vector<std::string> list_options(const char* feature, HRESULT expected = S_OK,
                                        std::vector<OptionMapEntry>* given = nullptr) {
    std::vector<ListOptionEntry> entries;
    // Works on a copy of the given options, so the caller's vector is unchanged and can be reused
    // for the next feature.
    std::vector<OptionMapEntry> options = given ? *given : std::vector<OptionMapEntry>();
    // GetListOptions appends. Just the entries past this mark are returned, and the reported count
    // must equal their number, not the size of the whole vector.
    const size_t before = options.size();
    int32_t count = -1;
    EXPECT_EQ(converter_->GetListOptions(feature, &entries, &options, &count), expected) << feature;
    std::vector<std::string> out;
    for (size_t i = before; i < options.size(); ++i)
      out.push_back(std::string(options[i].pszName) + (options[i].pszPTName ? std::string(" ") + options[i].pszPTName : ""));
    EXPECT_EQ(count, static_cast<int32_t>(out.size())) << feature;
    return out;
  }

  void set(const char* name, int32_t value) {
    // The size comes from the feature, but the source is a four-byte integer, so use this for
    // features of at most four bytes. A narrower one takes the low bytes.
    int64_t size = 0;
    ASSERT_EQ(converter_->GetValueSize(name, &size), S_OK) << name;
    ASSERT_EQ(converter_->SetValue(name, &value, size, 0), S_OK) << name;
  }
  int32_t read(const char* name) {
    // Starts at zero because a value narrower than four bytes would fill just the low part and
    // leave the rest as it was.
    int32_t v = 0;
    int64_t size = sizeof v;
    EXPECT_EQ(converter_->GetValue(name, &v, &size), S_OK) << name;
    return v;
  }
  int32_t option_value(const char* feature, const char* option) {
    int32_t v = -1;
    EXPECT_EQ(converter_->GetOptionValue(feature, option, &v), S_OK) << feature << " " << option;
    return v;
  }

  using Properties = std::map<std::string, int32_t>;
  // If a name occurs twice the later value wins and the map is shorter than the list. That is why
  // fill compares the count with the list and not with the map.
  static Properties as_map(const std::vector<ScoredValueItem>& items) {
    Properties out;
    for (const auto& i : items) out[i.name] = i.value;
    return out;
  }
  // Expects the count to be written, so it does not suit options that leave the count alone, such
  // as "NearyPaperSize"; the test for that one calls the converter directly.
  Properties fill(const char* feature, const char* option) {
    std::vector<ScoredValueItem> list;
    int32_t count = -1;
    EXPECT_EQ(converter_->FillOptionProperties(feature, option, &list, &count), S_OK) << feature << " " << option;
    EXPECT_EQ(count, static_cast<int32_t>(list.size()));
    return as_map(list);
  }
  // Asks for the properties of all the feature's options at once and picks one. A missing option
  // gives an empty map, so reading it with [] yields 0 and the mismatch shows up in the caller's
  // comparison.
  Properties sub_values(const char* feature, const std::string& option) {
    ScoredValueMap options;
    EXPECT_EQ(converter_->GetSubValues(feature, &options, nullptr, nullptr, nullptr), S_OK) << feature;
    auto it = options.find(option);
    return it == options.end() ? Properties{} : as_map(it->second);
  }

  // The converter keeps a raw pointer to the model. Members are destroyed in reverse order, so
  // declaring model_ first lets it outlive converter_ at the end of a test.
  std::unique_ptr<CModelData> model_;
  std::unique_ptr<CPTConverter> converter_;
  UniquePrinter printer_;
  OEMDEV oemdev_{};
  DEVMODEW devmode_{};
};

// ---------------------------------------------------------------- printer

TEST_F(UserLists, PrinterPathNamesTheUsersKeyAndNeverACutOne) {
  auto& c = open();
  EXPECT_EQ(std::u16string_view(c.printer_path()), u"tarvin 6275\\Office");
  EXPECT_EQ(c.SetPrinter(nullptr), E_INVALIDARG);

  // Driver and printer names whose path just fits its 260 characters, and
  // one more: a cut path could be another printer's key.
  const struct {
    // The path is driver, backslash, printer and a terminating zero. With "Wide52" that is 252 + 1
    // + 6 + 1 = 260 and fits; with 253 it is 261 and must be refused.
    size_t driver_length;
    bool fits;
  } cases[] = {{252, true}, {253, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.driver_length);
    const std::u16string long_driver(k.driver_length, u'd');
    // The last two digits of the length end the name, giving "Wide52" and "Wide53": both cases
    // have printers of their own and names of equal length.
    const std::u16string printer = u"Wide" + std::u16string(1, static_cast<char16_t>(u'0' + k.driver_length / 10 % 10)) + std::u16string(1, static_cast<char16_t>(u'0' + k.driver_length % 10));
    ASSERT_NO_FATAL_FAILURE(add_printer(printer, long_driver));
    UniquePrinter p;
    ASSERT_TRUE(OpenPrinterW(printer.c_str(), p.put(), nullptr));
    EXPECT_EQ(c.SetPrinter(p.get()), k.fits ? S_OK : E_FAIL);
    // A refused printer must also clear the path. Otherwise the converter would go on using the
    // key of the printer that was bound before.
    EXPECT_EQ(std::u16string_view(c.printer_path()), k.fits ? long_driver + u"\\" + printer : u"");
  }
}

// ---------------------------------------------------------------- lists

TEST_F(UserLists, ListOptionsCountWhatThePrinterAndTheUserKeep) {
  open();
  const char* rgb[] = {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto",
                       "JobZQdmPrintQualityColoradjustRGBColorProfileModeForGraph",
                       "JobZQdmPrintQualityColoradjustRGBColorProfileModeForText"};
  // A user without a key: no private watermarks, overlays or profiles.
  EXPECT_TRUE(list_options("PageZQdmWatermarkList").empty());
  EXPECT_TRUE(list_options("JobZQdmOverlayList").empty());
  EXPECT_TRUE(list_options(rgb[0]).empty());

  // Three watermarks in the printer's data are listed even though the user has no key yet. The
  // user's two, added next, are numbered after them, so the list runs to List0005.
  ASSERT_NO_FATAL_FAILURE(data("WMInfoCnt=" + dword(3)));
  EXPECT_EQ(list_options("PageZQdmWatermarkList"), (std::vector<std::string>{"List0001", "List0002", "List0003"}));
  ASSERT_NO_FATAL_FAILURE(reg("WMInfoCnt=" + dword(2)));
  ASSERT_NO_FATAL_FAILURE(reg("FormCount=" + dword(0)));
  ASSERT_NO_FATAL_FAILURE(reg("RGBScNum=" + dword(2), "Printer Resident\\RGB Source Profiles"));
  EXPECT_EQ(list_options("PageZQdmWatermarkList"),
            (std::vector<std::string>{"List0001", "List0002", "List0003", "List0004", "List0005"}));
  EXPECT_TRUE(list_options("JobZQdmOverlayList").empty());
  // One stored count serves the photo, graph and text features alike. These names start at
  // List0000, unlike the watermarks, which start at List0001.
  for (const char* feature : rgb) EXPECT_EQ(list_options(feature), (std::vector<std::string>{"List0000", "List0001"}));
  EXPECT_TRUE(list_options("JobZQdmPrintQualityColoradjustDestinationProfileModeForText").empty());
  EXPECT_TRUE(list_options("PageZQdmCopies").empty());  // no list

  // The fonts of the system, named from Font0001.
  const auto fonts = list_options("PageZQdmWatermarkTextFontName");
  ASSERT_FALSE(fonts.empty());
  EXPECT_EQ(fonts.front(), "Font0001");

  // Without a printer there is no watermark count, and no invented one.
  CPTConverter unbound(model_.get());
  // The converter has a model but no SetPrinter call. The count starts at -1 so that the expected
  // 0 proves the failing call wrote it.
  std::vector<ListOptionEntry> entries;
  std::vector<OptionMapEntry> options;
  int32_t count = -1;
  EXPECT_EQ(unbound.GetListOptions("PageZQdmWatermarkList", &entries, &options, &count), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(options.empty());
  // A null feature name fails with a different code from a missing printer, so the two cases can
  // be told apart.
  EXPECT_EQ(unbound.GetListOptions(nullptr, &entries, &options, &count), E_FAIL);
}

TEST_F(UserLists, CustomPapersBecomeOptionsOfTheThreePaperFeatures) {
  auto& c = open();  // the tarvin's language takes no spooler forms
  ASSERT_NO_FATAL_FAILURE(data("CustomPaperData=" + custom_paper_hex(2,
                                                                     {{u"Banner", 210000, 900000, 512},
                                                                      {u"Card", 100000, 150000, 513}},
                                                                     kCustomPaperDataBytes)));
  // Passed empty for each of the three features, so there is no "UserPaper" entry to borrow a
  // ticket name from and the names fall back to psk:CustomMediaSize.
  std::vector<OptionMapEntry> without_user_paper;
  for (const char* feature : {"PageZQdmPaperSize", "PageZQdmOutputPaperSize", "PageZQdmOutputHalfPaperSize"}) {
    SCOPED_TRACE(feature);
    EXPECT_EQ(list_options(feature, S_OK, &without_user_paper),
              (std::vector<std::string>{"UserPaper0512 psk:CustomMediaSize", "UserPaper0513 psk:CustomMediaSize"}));
  }
  // A "UserPaper" option with a ticket name lends it to the user papers.
  const char* named = "ns:Custom";
  std::vector<OptionMapEntry> with_user_paper{OptionMapEntry("UserPaper", 256, "UserPaper", "", named)};
  EXPECT_EQ(list_options("PageZQdmPaperSize", S_OK, &with_user_paper),
            (std::vector<std::string>{"UserPaper0512 ns:Custom", "UserPaper0513 ns:Custom"}));

  // Dots are cut, not rounded: 21000 hundredths of a millimetre at 600 dpi are 4960.6 and give
  // 4960. The margin comes off both sides: 4960 - 2 * 100 = 4760.
  EXPECT_EQ(sub_values("PageZQdmPaperSize", "UserPaper0512"),
            (Properties{{"Width", 21000}, {"Height", 90000}, {"WidthDot", 4960}, {"HeightDot", 21259},
                        {"MarginDot", 100}, {"PrintableWidthDot", 4760}, {"PrintableHeightDot", 21059}}));
  // Half a sheet is turned: its width is half the full length, 150 mm / 2 = 75 mm, and its height
  // is the full width.
  EXPECT_EQ(sub_values("PageZQdmOutputHalfPaperSize", "UserPaper0513")["Width"], 7500);

  // The language text contains "PS" but is not equal to it, and the reader still takes the custom
  // papers: 513 is the id of "Card".
  CUserPaperList reader(nullptr, printer_.get(), c.printer_path(), "PCL6 PS3");
  FormSize size;
  ASSERT_EQ(reader.GetFormSize(513, &size, false, 600), S_OK);
  EXPECT_EQ(size.Width, 10000);
  EXPECT_EQ(size.HeightDot, 3543);
  // Filled with marks, because a failed lookup must leave the caller's size as it was.
  FormSize untouched{1, 2, 3, 4};
  EXPECT_EQ(reader.GetFormSize(514, &untouched, false, 600), E_FAIL);
  EXPECT_EQ(untouched.Width, 1);
}

TEST_F(UserLists, CustomPaperDataIsReadWithinItsBytes) {
  open();
  // Thirteen records, more than the format's ten. A 900-byte value has room for all of them (2 +
  // 13 * 68 = 886), so the limit of ten is tested against records that are really there.
  const std::vector<CustomPaper> ten = [] {
    std::vector<CustomPaper> out;
    for (uint16_t i = 0; i < 13; ++i) out.push_back({u"P" + std::u16string(1, u'0' + i), 200000, 300000, uint16_t(512 + i)});
    return out;
  }();
  const struct {
    const char* what;
    int16_t count;
    size_t bytes;
    // The number expected is the smallest of the count, ten, and the whole records within the
    // bytes; a negative count gives none.
    size_t papers;
  } cases[] = {
      {"a count beyond the ten records", 200, kCustomPaperDataBytes, 10},
      {"a count beyond the bytes written", 3, 2 + 68 + 30, 1},
      {"a negative count", -1, kCustomPaperDataBytes, 0},
      {"a count alone", 4, 2, 0},
      {"a value longer than the format", 2, 900, 2},
      {"a count beyond ten in a longer value", 200, 900, 10},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(data("CustomPaperData=" + custom_paper_hex(k.count, ten, k.bytes)));
    EXPECT_EQ(user_papers().size(), k.papers);
  }
  // The printer data still holds the last case here. Reading must start at the first record, whose
  // id 512 becomes the option number.
  EXPECT_EQ(user_papers().front(), "UserPaper0512 P0");
}

TEST_F(UserLists, SpoolerFormsOnAPostScriptModel) {
  // Custom sizes from 150 mm wide: A5 (148 x 210) is a model paper outside it.
  auto edited = postscript().section("[UserPaper_Width] range\nrange: min=1500 max=3200 default=2100");
  auto& c = open(edited);
  // The spooler lists its 24 built-in forms first; user forms follow.
  ASSERT_NO_FATAL_FAILURE(add_form(u"Banner", 200000, 500000));    // 25: in range
  ASSERT_NO_FATAL_FAILURE(add_form(u"11 x 17 in", 200000, 300000));  // 26: a model paper's name
  ASSERT_NO_FATAL_FAILURE(add_form(u"Tiny", 100000, 100000));      // 27: out of range
  ASSERT_NO_FATAL_FAILURE(add_form(u"Half", 148000, 210000));      // 28: out of range, A5's size
  ASSERT_NO_FATAL_FAILURE(add_form(u"Odd", 210001, 297000));       // 29
  // A form's option number is 4096 plus its place in the spooler's list, so form 25 is 4121.
  // Dropped forms still use up a number: 26 and 27 leave the gap before 4124.
  EXPECT_EQ(user_papers(), (std::vector<std::string>{"UserPaper4121 Banner", "UserPaper4124 Half",
                                                     "UserPaper4125 Odd"}));
  // With server forms allowed, built-in forms count too, but never one named
  // like a model paper ("Letter" is; "Letter Small" is not).
  std::vector<uint8_t> devoption(972, 0);
  // With this byte of the printer's option data set, the list also takes built-in forms. The rest
  // of the value stays zero.
  devoption[956] = 1;
  std::string hex;
  for (uint8_t b : devoption) hex += platform::format8("%02X", b);
  ASSERT_NO_FATAL_FAILURE(data("DevOption=binary:" + hex));
  const auto with_server = user_papers();
  EXPECT_EQ(std::count(with_server.begin(), with_server.end(), "UserPaper4098 Letter Small"), 1);
  EXPECT_EQ(std::count_if(with_server.begin(), with_server.end(),
                          [](const std::string& p) { return p.starts_with("UserPaper4097"); }),
            0);

  // Form 2 is 215.9 x 279.4 mm.
  EXPECT_EQ(sub_values("PageZQdmPaperSize", "UserPaper4098"),
            (Properties{{"Width", 21590}, {"Height", 27940}, {"WidthDot", 5100}, {"HeightDot", 6600},
                        {"MarginDot", 100}, {"PrintableWidthDot", 4900}, {"PrintableHeightDot", 6400}}));
  // Half of 279.4 mm is 139.7 mm, which becomes the width; the full width of 215.9 mm becomes the
  // height.
  const Properties half = sub_values("PageZQdmOutputHalfPaperSize", "UserPaper4098");
  EXPECT_EQ(half.at("Width"), 13970);
  EXPECT_EQ(half.at("Height"), 21590);
  EXPECT_EQ(sub_values("PageZQdmPaperSize", "UserPaper4125")["Width"], 21000);

  // Given the same printer path but the language "PS", the reader resolves values as form numbers:
  // 0x1002 is form 2, 0x101D is form 29.
  CUserPaperList reader(nullptr, printer_.get(), c.printer_path(), "PS");
  const struct {
    int32_t value;
    bool half;
    FormSize expected;
  } sizes[] = {
      {0x1002, false, {21590, 27940, 5100, 6600}},
      {0x1002, true, {13970, 21590, 3300, 5100}},
      {0x101D, false, {21000, 29700, 4961, 7016}},  // the extra thousandth is cut
  };
  for (const auto& k : sizes) {
    SCOPED_TRACE(k.value);
    FormSize size;
    ASSERT_EQ(reader.GetFormSize(k.value, &size, k.half, 600), S_OK);
    EXPECT_EQ(size.Width, k.expected.Width);
    EXPECT_EQ(size.Height, k.expected.Height);
    EXPECT_EQ(size.WidthDot, k.expected.WidthDot);
    EXPECT_EQ(size.HeightDot, k.expected.HeightDot);
  }

  // A form the spooler does not hold is no 0 x 0 paper: its size and its
  // properties fail, and nothing is handed back.
  FormSize untouched{1, 2, 3, 4};
  EXPECT_EQ(reader.GetFormSize(0x1000 | 99, &untouched, false, 600), E_FAIL);
  // Forms count from 1, so 0x1000 with nothing added names no form.
  EXPECT_EQ(reader.GetFormSize(0x1000, &untouched, false, 600), E_FAIL);
  EXPECT_EQ(untouched.WidthDot, 3);
  // The list starts with one entry and the count at -1, so the checks below would notice a failing
  // call that cleared the list, added to it or wrote a count.
  std::vector<ScoredValueItem> list{{"kept", 7}};
  int32_t count = -1;
  EXPECT_EQ(c.GetOptionProperties("PageZQdmPaperSize", "UserPaper4195", 0x1063, &list, &count, nullptr), E_FAIL);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(list.size(), 1u);
  ASSERT_EQ(c.GetOptionProperties("PageZQdmPaperSize", "UserPaper4098", 0x1002, &list, &count, nullptr), S_OK);
  EXPECT_EQ(as_map(list)["WidthDot"], 5100);

  // The output paper that follows the document's form 1 (Letter).
  oemdev_.nPaperSize = 0x1001;
  const Properties follows = fill("PageZQdmOutputPaperSize", "UsePaperSize");
  EXPECT_EQ(follows.at("Width"), 21590);
  EXPECT_EQ(follows.at("Height"), 27940);
}

// ---------------------------------------------------------------- properties

TEST_F(UserLists, UserSizesInDotsAtTheDocumentsQuality) {
  auto edited = edit();
  auto& c = open(with_papers_in_dots(edited));
  std::vector<ScoredValueItem> base;
  // The expected PrintableWidthDot and PrintableHeightDot below are the dots less twice this
  // margin, so the test stops here if the template does not say 100.
  ASSERT_EQ(c.GetMediaSizeProperties("PageZQdmPaperSize", "UserPaper", &base), S_OK);
  ASSERT_EQ(as_map(base).at("MarginDot"), 100);
  const struct {
    const char* feature;
    int16_t quality;
    int32_t out_paper;
    Properties expected;
  } cases[] = {
      {"PageZQdmPaperSize", 600, 9,
       {{"Width", 21000}, {"Height", 29700}, {"WidthDot", 4961}, {"HeightDot", 7016}, {"MarginDot", 100},
        {"PrintableWidthDot", 4761}, {"PrintableHeightDot", 6816}}},
      {"PageZQdmPaperSize", 0, 9,
       {{"Width", 21000}, {"Height", 29700}, {"WidthDot", 0}, {"HeightDot", 0}, {"MarginDot", 100},
        {"PrintableWidthDot", -200}, {"PrintableHeightDot", -200}}},
      // The output's own user size, 100 x 150 mm.
      {"PageZQdmOutputPaperSize", 600, 9,
       {{"Width", 10000}, {"Height", 15000}, {"WidthDot", 2362}, {"HeightDot", 3543}, {"MarginDot", 100},
        {"PrintableWidthDot", 2162}, {"PrintableHeightDot", 3343}}},
      // Half of the output's user size, or of the document's when the output
      // follows the document.
      {"PageZQdmOutputHalfPaperSize", 600, 9,
       {{"Width", 7500}, {"Height", 10000}, {"WidthDot", 1772}, {"HeightDot", 2362}, {"MarginDot", 100},
        {"PrintableWidthDot", 1572}, {"PrintableHeightDot", 2162}}},
      {"PageZQdmOutputHalfPaperSize", 600, 357,
       {{"Width", 14850}, {"Height", 21000}, {"WidthDot", 3508}, {"HeightDot", 4961}, {"MarginDot", 100},
        {"PrintableWidthDot", 3308}, {"PrintableHeightDot", 4761}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.feature) + " " + std::to_string(k.quality) + " " + std::to_string(k.out_paper));
    // The records hold tenths of a millimetre and the properties hundredths, so 2100 is reported
    // as 21000. Document and output sizes differ, so a mix-up of the two would show.
    oemdev_.sizInUserDefPaperMM.cx = 2100;
    oemdev_.sizInUserDefPaperMM.cy = 2970;
    oemdev_.sizOutUserDefPaperMM.cx = 1000;
    oemdev_.sizOutUserDefPaperMM.cy = 1500;
    oemdev_.nOutPaperSize = k.out_paper;
    // These dots follow the devmode's quality and not byResolution, which open has left at 600 dpi
    // for all the cases.
    devmode_.dmPrintQuality = k.quality;
    EXPECT_EQ(fill(k.feature, "UserPaper"), k.expected);
  }
  // Every other paper option carries its model template unchanged.
  EXPECT_EQ(fill("PageZQdmPaperSize", "ISOA4").at("WidthDot"), 4960);
  // The nearest paper is the printer's choice: no properties, the count as
  // the caller had it.
  std::vector<ScoredValueItem> none;
  int32_t count = -1;
  EXPECT_EQ(c.FillOptionProperties("PageZQdmOutputPaperSize", "NearyPaperSize", &none, &count), S_OK);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(c.FillOptionProperties("PageZQdmOutputPaperSize", "", &none, &count), E_INVALIDARG);
}

TEST_F(UserLists, ColourAndSeparatorProperties) {
  auto& c = open();
  set("PageZQdmWatermarkTextFontColor", 0x00336699);
  // The stored colour has red in its lowest byte: 0x00336699 is red 0x99, green 0x66 and blue
  // 0x33.
  const Properties colour = fill("PageZQdmWatermarkTextFontColor", "Custom");
  ASSERT_FALSE(colour.empty());
  for (const auto& [name, value] : colour) {
    SCOPED_TRACE(name);
    // Properties are told apart by their first letter. One that begins with none of R, G and B is
    // compared with itself and so passes.
    const int32_t expected = name[0] == 'R' ? 0x99 : name[0] == 'G' ? 0x66 : name[0] == 'B' ? 0x33 : value;
    EXPECT_EQ(value, expected);
  }

  // Asks for the separator's settings alone, with a null property list, and in that form the count
  // is the number of settings. "(none)" makes a missing title differ from an empty one.
  auto title = [&] {
    std::vector<SeparatorPageSetting> settings;
    int32_t count = -1;
    EXPECT_EQ(c.GetOptionProperties("JobZQdmSeparatePage", "ON", 0, nullptr, &count, &settings), S_OK);
    EXPECT_EQ(count, static_cast<int32_t>(settings.size()));
    for (const auto& s : settings)
      if (s.name == "TitleText") return s.text;
    return std::string("(none)");
  };
  const char* pos = nullptr;
  ASSERT_EQ(model_->GetSeparatorPagePos(&pos), S_OK);
  // The model's text wins when it has one; if it is null or empty, the built-in end title is
  // expected.
  const std::string end_text = pos && pos[0] ? pos : "SeparatePage(End)";
  set("JobZQdmSeparatePageType", option_value("JobZQdmSeparatePageType", "JobHeader"));
  const std::string start_text = title();
  EXPECT_NE(start_text, end_text);
  set("JobZQdmSeparatePageType", option_value("JobZQdmSeparatePageType", "CopyTrailer"));
  EXPECT_EQ(title(), end_text);
  // A later job with its separator in front keeps the start title.
  set("JobZQdmSeparatePageType", option_value("JobZQdmSeparatePageType", "JobHeader"));
  // The settings vector is new on each call, so an end title appearing here could come only from
  // state kept between calls.
  EXPECT_EQ(title(), start_text);
}

// ---------------------------------------------------------------- availability

TEST_F(UserLists, FeatureAvailabilityByTraysColourAndArguments) {
  // Builds a tray section with the automatic tray and n numbered ones, valued from 257 up, to vary
  // the number of trays alone.
  auto trays = [&](int n) {
    std::string text = "[InTray] tray\ndefault: InTrayAuto\nInTrayAuto = \"Auto Select\" value=7 flags=1";
    for (int i = 1; i <= n; ++i) text += platform::format8("\nInTray%d = \"Tray %d\" value=%d flags=1", i, i, 256 + i);
    return edit().section(text);
  };
  // Goes through converter_ at the time of the call, so the lambda stays usable after each open
  // below, where a saved reference would not.
  auto enabled = [&](const char* name) {
    int32_t flag = 1;
    EXPECT_EQ(converter_->IsFeatureEnabled(name, &flag), S_OK) << name;
    return flag;
  };
  open(trays(4));
  // With four numbered trays the features go up to Tray0003, and Tray0004 appears with the fifth.
  // The automatic tray's feature does not depend on that number.
  EXPECT_EQ(enabled("JobZQdmTray0004_MediaType"), 0);
  EXPECT_EQ(enabled("JobZQdmTray0003_MediaType"), 1);
  EXPECT_EQ(enabled("JobZQdmTrayAuto_MediaType"), 1);
  open(trays(5));
  EXPECT_EQ(enabled("JobZQdmTray0004_MediaType"), 1);
  EXPECT_EQ(enabled("JobZQdmPrintQualityICMMethod"), 1);

  // Both colour features go off once the model's colour settings are just automatic and custom;
  // the unedited section left ICMMethod on a moment ago.
  open(edit().section("[ColorSetting] texts\ndefault: Color_Auto\nColor_Auto = \"Automatic\"\nColor_Custom = \"Custom\""));
  EXPECT_EQ(enabled("JobZQdmPrintQualityICMMethod"), 0);
  EXPECT_EQ(enabled("JobZQdmPrintQualityICMTarget"), 0);

  // Set to 1 before the failing calls, so the 0 afterwards shows that an error also reports the
  // feature as not offered.
  int32_t flag = 1;
  EXPECT_EQ(converter_->IsFeatureEnabled(nullptr, &flag), E_INVALIDARG);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(converter_->IsFeatureEnabled("PageZQdmCopies", nullptr), E_INVALIDARG);
  flag = 1;
  EXPECT_EQ(converter_->IsFeatureEnabled("NoSuchFeature", &flag), E_FAIL);
  EXPECT_EQ(flag, 0);
}

TEST_F(UserLists, SortedOptionsKeepOnePerName) {
  std::vector<OptionMapEntry> options;
  // Contains a duplicate, both letter cases and a byte above 0x7F. The expected order is by
  // unsigned byte value: "A" before "a", and the two-byte character last, where signed comparison
  // would put it first.
  for (const char* name : {"List0002", "A", "List0002", "List0001", "\xC3\xA9", "a"})
    options.emplace_back(name, 0, nullptr, "", nullptr);
  ASSERT_EQ(CPTConverter::SortOptions(&options), S_OK);
  std::vector<std::string> names;
  for (const auto& o : options) names.push_back(o.pszName);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "List0001", "List0002", "a", "\xC3\xA9"}));
  EXPECT_EQ(CPTConverter::SortOptions(nullptr), E_INVALIDARG);
}

TEST_F(UserLists, PaperLimitsAndTheFollowingOutputPaper) {
  // User sizes of at most 29.7 mm either way: every model paper is oversize.
  auto& c = open(edit()
                     .section("[UserPaper_Width] range\nrange: min=100 max=297 default=200")
                     .section("[UserPaper_Length] range\nrange: min=100 max=297 default=200"));
  const struct {
    int32_t width, height, exceeds;
  } limits[] = {{2971, 0, 1}, {2970, 0, 0}, {0, 2971, 1}, {2970, 2970, 0}};
  for (const auto& k : limits) {
    SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height));
    EXPECT_EQ(c.ExceedsUserPaperMax({{"Width", k.width}, {"Height", k.height}}), k.exceeds);
  }
  // Without Width and Height there is nothing to compare, and the answer is "does not exceed".
  EXPECT_EQ(c.ExceedsUserPaperMax({}), 0);

  // An output paper that follows an oversize document paper becomes the
  // locale's paper (Letter for English (United States)).
  oemdev_.nPaperSize = 9;
  // 357 is the output paper's value for following the document, whose paper 9 is A4.
  oemdev_.nOutPaperSize = 357;
  EXPECT_EQ(c.IsPaperOversize(9), 1);
  int32_t locale_paper = 0;
  ASSERT_EQ(c.GetDefaultPaperValue(&locale_paper), S_OK);
  EXPECT_EQ(locale_paper, 1);
  // The substitution happens while reading. The record is not rewritten, which the last check
  // relies on when it reads 357 without setting it again.
  EXPECT_EQ(read("PageZQdmOutputPaperSize"), 1);

  // On the real model A4 fits, and the output keeps following it.
  open(edit());
  // Uses converter_ because c refers to the converter that the second open has just destroyed.
  // Both paper numbers are still in oemdev_, so just the model's limits have changed.
  EXPECT_EQ(converter_->IsPaperOversize(9), 0);
  EXPECT_EQ(read("PageZQdmOutputPaperSize"), 357);
}

// ---------------------------------------------------------------- computed

TEST_F(UserLists, ComputedSettingsReadTheUsersRowsAndForms) {
  auto& c = open();
  // A row is zeros except for the four-byte public flag at offset 32, lowest byte first. The bound
  // on i lets a row end inside the flag.
  auto row = [](int32_t is_public, size_t bytes) {
    std::vector<uint8_t> r(bytes, 0);
    for (int i = 0; i < 4 && 32 + i < static_cast<int>(bytes); ++i) r[32 + i] = static_cast<uint8_t>(is_public >> (8 * i));
    std::string hex;
    for (uint8_t b : r) hex += platform::format8("%02X", b);
    return "binary:" + hex;
  };
  ASSERT_NO_FATAL_FAILURE(reg("WMOrder00=" + row(1, 100), "WMOrder"));
  ASSERT_NO_FATAL_FAILURE(reg("WMOrder01=" + row(0, 100), "WMOrder"));
  ASSERT_NO_FATAL_FAILURE(reg("WMOrder02=" + row(1, 34), "WMOrder"));   // stops inside the flag
  ASSERT_NO_FATAL_FAILURE(reg("WMOrder03=" + row(1, 120), "WMOrder"));  // longer than a row
  // The third row does contain the flag's byte 1 but has 34 bytes, so a partly stored flag must
  // not count. The overlong row and the missing fifth one also read as not shared.
  const int32_t sharing[] = {1, 0, 0, 0, 0};
  for (int32_t i = 0; i < 5; ++i) {
    set("PageZQdmWatermarkList", i);
    EXPECT_EQ(read("PageZQdmWatermarkSharing"), sharing[i]) << i;
  }

  ASSERT_NO_FATAL_FAILURE(reg("Form1=sz:C:\\Forms\\letterhead.vfo"));
  ASSERT_NO_FATAL_FAILURE(reg("Form2=sz:" + std::string(300, 'x')));  // 602 bytes: more than a path holds
  // Prefilled with '#', so an untouched buffer (260 marks) differs from an empty path (a zero at
  // the front). The call succeeds and reports the full 520 bytes in all three cases.
  auto form_path = [&] {
    char16_t path[260];
    std::fill(std::begin(path), std::end(path), u'#');
    int64_t size = sizeof path;
    EXPECT_EQ(c.GetValue("JobZQdmOverlayFileName", path, &size), S_OK);
    EXPECT_EQ(size, 520);
    return std::u16string(path, std::find(std::begin(path), std::end(path), u'\0'));
  };
  set("JobZQdmOverlayList", 0);
  // List index 0 reads Form1, one higher than the index, whereas the watermark rows above use the
  // index itself: 0 reads WMOrder00.
  EXPECT_EQ(form_path(), u"C:\\Forms\\letterhead.vfo");
  set("JobZQdmOverlayList", 1);  // not read: the buffer stays as it was
  EXPECT_EQ(form_path(), std::u16string(260, u'#'));
  set("JobZQdmOverlayList", 2);  // no Form3: an empty path
  EXPECT_EQ(form_path(), u"");
}

}  // namespace
