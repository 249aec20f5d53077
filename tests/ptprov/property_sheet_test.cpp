// psuiplug.so's property sheets as the print system's PostScript UI host
// shows them: the host asks the plug-in for its items (count, then items) and
// adds its sheet method to a property-sheet host. The pages run the test
// stand-in for uiproc (linked into the root as "uiproc.so"), whose page
// procedures hand the apply to the plug-in's item callbacks as uiproc does.
#include <common/records/devoption_record.h>
#include <common/records/record_text.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>

#include <platform/comptr.h>
#include <platform/driver_sheet.h>
#include <platform/errors.h>
#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/spooler.h>

#include "plugin_classes.h"
#include "support/deliverable.h"
#include "support/fake_devproc/fake_devproc.h"
#include "support/fake_uiproc/fake_uiproc.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::DriverSheet;
using platform::DriverSheetKind;
using namespace ptprov_test;

constexpr char16_t kPrinter[] = u"Office";

std::vector<std::byte> printer_value(HANDLE printer, const char16_t* name, DWORD* type = nullptr) {
  DWORD t = 0, needed = 0;
  GetPrinterDataW(printer, name, &t, nullptr, 0, &needed);
  std::vector<std::byte> value(needed);
  if (GetPrinterDataW(printer, name, &t, reinterpret_cast<LPBYTE>(value.data()), needed, &needed) != ERROR_SUCCESS)
    return {};
  if (type) *type = t;
  value.resize(needed);
  return value;
}

std::u16string sz_value(HANDLE printer, const char16_t* name) {
  DWORD type = 0;
  const auto bytes = printer_value(printer, name, &type);
  if (type != REG_SZ || bytes.size() < 2) return u"(none)";
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  EXPECT_EQ(text.back(), u'\0') << "REG_SZ values end with their NUL";
  return text.substr(0, text.find(u'\0'));
}

void set_value(HANDLE printer, const char16_t* name, DWORD type, const void* data, size_t size) {
  ASSERT_EQ(SetPrinterDataW(printer, name, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
            static_cast<DWORD>(ERROR_SUCCESS));
}

class PlugInSheets : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    const fs::path link = root_.driver_dir() / "uiproc.so";
    fs::remove(link);
    fs::create_symlink(FAKE_UIPROC, link);
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    uiproc_->get<FakeUiprocResetFn>("FakeUiproc_Reset")();
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(kPrinter));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, printer_.put(), &all));
    // A printer whose set-up ran (the printer sheet would run it otherwise).
    const DWORD initialized = 1;
    set_value(printer_.get(), u"InitializeData", REG_DWORD, &initialized, sizeof initialized);
  }
  void TearDown() override {
    platform::script::clear_dialog_scripts();
    platform::set_current_user_name("");
  }

  std::string journal() const {
    auto fn = uiproc_->get<FakeUiprocJournalFn>("FakeUiproc_Journal");
    std::string text(fn(nullptr, 0), '\0');
    fn(text.data(), static_cast<DWORD>(text.size()));
    text.resize(text.size() - 1);
    return text;
  }

  std::unique_ptr<DriverSheet> open(DriverSheetKind kind) {
    auto sheet = DriverSheet::open(kPrinter, kind);
    EXPECT_TRUE(sheet) << (sheet ? "" : sheet.error().message);
    return sheet ? std::move(*sheet) : nullptr;
  }

  // Shows the sheet; the script gets the sheet's window and its tab captions.
  INT_PTR show(DriverSheet& sheet, std::function<void(HWND, const std::vector<std::u16string>&)> script) {
    platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
      HWND tab = platform::script::find_control(d.dialog, kSheetTabId);
      script(d.dialog, platform::script::items(tab));
    });
    return sheet.show(nullptr);
  }

  std::unique_ptr<testing_support::Deliverable> uiproc_;
  UniquePrinter printer_;
};

TEST_F(PlugInSheets, DocumentSheetAddsSevenPagesAndHidesTheHostItemsTheyReplace) {
  auto sheet = open(DriverSheetKind::Document);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->host().pages().size(), 7u);

  // Hidden: the public items 1 to 12 and 15 to 17 and the items named 459,
  // 464 and 471; the dither and output-bin items and the others stay.
  for (const OPTITEM& item : sheet->host_items()) {
    const auto name = reinterpret_cast<ULONG_PTR>(item.pName);
    const bool replaced = (item.DMPubID >= 1 && item.DMPubID <= 12) || (item.DMPubID >= 15 && item.DMPubID <= 17) ||
                          name == 459 || name == 464 || name == 471;
    SCOPED_TRACE(testing::Message() << "DMPubID " << int(item.DMPubID) << ", name id " << (name >> 16 ? 0 : name));
    EXPECT_EQ((item.Flags & OPTIF_HIDE) != 0, replaced);
  }

  // One hidden item of the plug-in's own: the pass-through switch.
  const auto items = sheet->plugin_items();
  ASSERT_EQ(items.size(), 1u);
  const OPTITEM& pass = items[0];
  EXPECT_EQ(pass.cbSize, 88);
  EXPECT_EQ(pass.Level, 1);
  EXPECT_EQ(pass.Flags, OPTIF_HIDE | OPTIF_CALLBACK);
  EXPECT_EQ(pass.DMPubID, 0);
  ASSERT_FALSE(IS_INTRESOURCE(pass.pName));
  EXPECT_EQ(std::u16string(pass.pName), u"PostScript Pass through");
  ASSERT_NE(pass.pOptType, nullptr);
  EXPECT_EQ(pass.pOptType->cbSize, 48);
  EXPECT_EQ(pass.pOptType->Type, TVOT_COMBOBOX);
  ASSERT_EQ(pass.pOptType->Count, 2);
  EXPECT_EQ(std::u16string(pass.pOptType->pOptParam[0].pData), u"Disable");
  EXPECT_EQ(std::u16string(pass.pOptType->pOptParam[1].pData), u"Enable");
  const auto* record = reinterpret_cast<const OEMDEV*>(sheet->private_part().data());
  EXPECT_EQ(pass.Sel, record->bPassthruOff.get() == 0 ? 1 : 0);
  EXPECT_NE(sheet->common_ui_param().OEMCUIPCallback, nullptr);

  // The captions: the model's titles (here the stand-in's), the template's own
  // caption where the model has none; the group opens first. The quality
  // page has no procedure in the stand-in and still opens.
  std::vector<std::u16string> captions;
  int start = -1;
  show(*sheet, [&](HWND dialog, const std::vector<std::u16string>& tabs) {
    captions = tabs;
    HWND tab = platform::script::find_control(dialog, kSheetTabId);
    start = platform::script::state(tab).selection;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) EXPECT_TRUE(platform::script::select_index(tab, i));
  });
  const std::vector<std::u16string> expected = {u"Fake Prop_Basic",    u"Fake Prop_Layout",
                                                u"Fake Prop_Finisher", u"Fake Prop_CoverPage",
                                                u"Fake Prop_WatermarksForms", u"Fake Prop_Quality", u"Other"};
  EXPECT_EQ(captions, expected);
  EXPECT_EQ(start, 0);
  const std::string pages = journal();
  for (const char* page : {"page 100 doc", "page 101 doc", "page 110 doc", "page 112 doc", "page 190 doc",
                           "page 187 doc"})
    EXPECT_NE(pages.find(page), std::string::npos) << page << " in\n" << pages;
  EXPECT_EQ(pages.find("page 2531"), std::string::npos);
}

// The host's pass-through item carries the switch into the record when a page
// applies; the record's checksum stays valid and the host hears the result.
TEST_F(PlugInSheets, PassThroughSelectionReachesTheRecordOnApply) {
  const struct {
    LONG selection;
    uint32_t passthru_off;
  } cases[] = {{1, 0}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "selection " << c.selection);
    auto sheet = open(DriverSheetKind::Document);
    ASSERT_TRUE(sheet);
    auto* record = reinterpret_cast<OEMDEV*>(const_cast<std::byte*>(sheet->private_part().data()));
    record->bPassthruOff = 1 - c.passthru_off;
    update_oemdev_checksum(*record);
    sheet->plugin_items()[0].Sel = c.selection;
    const INT_PTR result = show(*sheet, [](HWND dialog, const auto&) { EXPECT_TRUE(platform::script::click(dialog, IDOK)); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(record->bPassthruOff.get(), c.passthru_off);
    EXPECT_TRUE(is_valid_oemdev(*record));
    EXPECT_EQ(sheet->host().result(), 1) << "the plug-in reported the apply to the host";
    EXPECT_NE(journal().find("apply doc"), std::string::npos);
  }
}

// Posters and the driver's booklets need the spooler to hand the pages to the
// driver: on a raw-only queue, or with the host's advanced printing features
// off, applying the document sheet puts them back to the defaults (a simplex
// default makes the public DEVMODE simplex too) under a valid checksum;
// otherwise they stay.
TEST_F(PlugInSheets, ApplyResetsLayoutsTheQueueCannotTake) {
  const struct {
    const char* name;
    DWORD attributes;
    LONG advanced_features;  // the host item's selection; 1 is "off"
    bool reset;
  } cases[] = {
      {"a queue that takes the layouts", 0, 0, false},
      {"a raw-only queue", PRINTER_ATTRIBUTE_RAW_ONLY, 0, true},
      {"advanced features off", 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(testing_support::set_printer_state(kPrinter, c.attributes, 0));
    auto sheet = open(DriverSheetKind::Document);
    ASSERT_TRUE(sheet);
    bool found = false;
    for (OPTITEM& item : sheet->host_items())
      if (reinterpret_cast<ULONG_PTR>(item.pName) == 419) {
        item.Sel = c.advanced_features;
        found = true;
      }
    ASSERT_TRUE(found) << "the host has the advanced-features item";
    auto* dm = reinterpret_cast<DEVMODEW*>(const_cast<std::byte*>(sheet->devmode().data()));
    auto* record = reinterpret_cast<OEMDEV*>(const_cast<std::byte*>(sheet->private_part().data()));
    const OEMDEV defaults = *record;
    ASSERT_FALSE(defaults.nNup >= 7 && defaults.nNup <= 9);
    ASSERT_EQ(defaults.nDuplex, 1);
    record->nNup = 8;
    record->nDuplex = 4;
    update_oemdev_checksum(*record);
    dm->dmDuplex = DMDUP_VERTICAL;

    show(*sheet, [](HWND dialog, const auto&) { EXPECT_TRUE(platform::script::click(dialog, IDOK)); });
    ASSERT_NE(journal().find("apply doc"), std::string::npos);
    EXPECT_EQ(record->nNup, c.reset ? defaults.nNup : 8);
    EXPECT_EQ(record->nDuplex, c.reset ? 1 : 4);
    EXPECT_EQ(dm->dmDuplex, c.reset ? DMDUP_SIMPLEX : DMDUP_VERTICAL);
    EXPECT_TRUE(is_valid_oemdev(*record));
  }
}

// A user without the right to change the printer: every page is still there,
// his document settings are his own (no DM_NOPERMISSION on the document
// sheet), the printer sheet keeps the host's DM_NOPERMISSION in its mode
// word, and the printer's data is left alone.
TEST_F(PlugInSheets, UserWithoutPermissionKeepsTheHostsFlag) {
  DevOption devoption{};
  devoption.AutoAcquisition = 1;
  set_value(printer_.get(), u"DevOption", REG_BINARY, &devoption, sizeof devoption);
  ASSERT_TRUE(platform::user_info("guest"));
  platform::set_current_user_name("guest");
  auto sheet = open(DriverSheetKind::Document);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->header().fMode & DM_NOPERMISSION, 0u);
  EXPECT_EQ(sheet->common_ui_param().dwFlags & DM_NOPERMISSION, 0u);
  EXPECT_EQ(sheet->host().pages().size(), 7u);
  sheet.reset();
  platform::set_current_user_name("");
  EXPECT_TRUE(printer_value(printer_.get(), u"LDCol").empty());
  // The printer sheet (no device to ask this time).
  devoption.AutoAcquisition = 0;
  set_value(printer_.get(), u"DevOption", REG_BINARY, &devoption, sizeof devoption);
  platform::set_current_user_name("guest");
  auto printer_sheet = open(DriverSheetKind::Printer);
  ASSERT_TRUE(printer_sheet);
  EXPECT_NE(printer_sheet->header().fMode & DM_NOPERMISSION, 0u);
  EXPECT_NE(printer_sheet->common_ui_param().dwFlags & DM_NOPERMISSION, 0u);
  printer_sheet.reset();
  platform::set_current_user_name("");
  EXPECT_TRUE(printer_value(printer_.get(), u"LDCol").empty());
}

// "LDCol" is written when the sheets open only for a printer that asks its
// device for its options.
TEST_F(PlugInSheets, OpeningWritesLDColOnlyWithAutoAcquisition) {
  for (const DriverSheetKind kind : {DriverSheetKind::Document, DriverSheetKind::Printer})
    for (const int16_t automatic : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (kind == DriverSheetKind::Document ? "document" : "printer") << " sheet, "
                                      << "acquisition " << automatic);
      DeletePrinterDataW(printer_.get(), u"LDCol");
      DevOption devoption{};
      devoption.AutoAcquisition = automatic;
      set_value(printer_.get(), u"DevOption", REG_BINARY, &devoption, sizeof devoption);
      auto sheet = open(kind);
      ASSERT_TRUE(sheet);
      EXPECT_EQ(printer_value(printer_.get(), u"LDCol").size(), automatic ? sizeof(DWORD) : 0u);
    }
}

// With automatic acquisition the sheets ask the device as they open: the
// pages see its answers, the printer sheet stores a DevOption that changed,
// and a device that does not answer leaves the printer's DevOption alone.
TEST_F(PlugInSheets, SheetsAskTheDeviceWhenTheyOpen) {
  const fs::path link = root_.driver_dir() / "devproc.so";
  fs::remove(link);
  fs::create_symlink(FAKE_DEVPROC, link);
  testing_support::Deliverable devproc("devproc");
  DevOption start{};
  start.AutoAcquisition = 1;
  start.CustomAcquisition = 2;
  write_wide_field(start.IPAddress, u"127.0.0.1");
  for (const BOOL answers : {TRUE, FALSE})
    for (const DriverSheetKind kind : {DriverSheetKind::Document, DriverSheetKind::Printer}) {
      const bool document = kind == DriverSheetKind::Document;
      SCOPED_TRACE(testing::Message() << (document ? "document" : "printer") << " sheet, device "
                                      << (answers ? "answers" : "silent"));
      devproc.get<FakeDevprocResetFn>("FakeDevproc_Reset")();
      devproc.get<FakeDevprocSetAnswerFn>("FakeDevproc_SetAnswer")("info", answers);
      devproc.get<FakeDevprocSetOptionFn>("FakeDevproc_SetOption")("OpInTray3", "EnaOpInTray3");
      uiproc_->get<FakeUiprocResetFn>("FakeUiproc_Reset")();
      set_value(printer_.get(), u"DevOption", REG_BINARY, &start, sizeof start);
      auto sheet = open(kind);
      ASSERT_TRUE(sheet);
      show(*sheet, [](HWND, const auto&) {});
      const std::string first_page = document ? "page 100 doc" : "page 102 printer";
      const std::string pages = journal();
      EXPECT_NE(pages.find(first_page), std::string::npos) << pages;
      EXPECT_EQ(pages.find(first_page + " device") != std::string::npos, answers != FALSE) << pages;
      const auto stored = printer_value(printer_.get(), u"DevOption");
      ASSERT_EQ(stored.size(), sizeof(DevOption));
      DevOption back;
      std::memcpy(&back, stored.data(), sizeof back);
      const bool written = answers && !document;
      EXPECT_EQ(std::memcmp(&back, &start, sizeof back) != 0, written);
      if (written) {
        EXPECT_EQ(read_ansi_field(back.TraySlot[0].szTray), "InTray1");
      }
      EXPECT_EQ(printer_value(printer_.get(), u"LDCol").size(), sizeof(DWORD));
    }
}

// With automatic acquisition the printer sheet asks the device for its
// passphrase as it opens and stores it enciphered in the printer's DevOption
// ("EncryptionKey" 1 only for a passphrase the user defined); a device that
// does not answer, or a printer that does not ask its device, keeps the
// stored one.
TEST_F(PlugInSheets, PrinterSheetRefreshesTheDevicePassphrase) {
  const struct {
    const char* name;
    int16_t automatic;
    BOOL answers;
    const char* type;
    bool stored;
    uint16_t key;
  } cases[] = {
      {"user defined", 1, TRUE, "UserDefined", true, 1},
      {"factory default", 1, TRUE, "FactoryDefault", true, 0},
      {"device silent", 1, FALSE, "UserDefined", false, 0},
      {"no acquisition", 0, TRUE, "UserDefined", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uiproc_->get<FakeUiprocResetFn>("FakeUiproc_Reset")();
    uiproc_->get<FakeUiprocSetEncryptionFn>("FakeUiproc_SetEncryption")(c.answers, c.type, "Device-Pass");
    DevOption start{};
    start.AutoAcquisition = c.automatic;
    start.CustomAcquisition = 2;
    write_wide_field(start.IPAddress, u"127.0.0.1");
    start.EncryptionKey = 1;
    start.nEncPassphraseLen = 3;
    set_value(printer_.get(), u"DevOption", REG_BINARY, &start, sizeof start);

    ASSERT_TRUE(open(DriverSheetKind::Printer));
    EXPECT_EQ(journal().find("encryption 127.0.0.1 hidden") != std::string::npos, c.automatic != 0) << journal();
    const auto stored = printer_value(printer_.get(), u"DevOption");
    ASSERT_EQ(stored.size(), sizeof(DevOption));
    DevOption back;
    std::memcpy(&back, stored.data(), sizeof back);
    if (!c.stored) {
      EXPECT_EQ(std::memcmp(&back, &start, sizeof back), 0);
      continue;
    }
    EXPECT_EQ(back.EncryptionKey.get(), c.key);
    EXPECT_GT(back.nEncPassphraseLen.get(), 3);
    const std::string_view bytes(reinterpret_cast<const char*>(stored.data()), stored.size());
    EXPECT_EQ(bytes.find("Device-Pass"), std::string_view::npos) << "only the enciphered passphrase is stored";
  }
}

// The printer sheet runs the printer set-up for a printer that missed it
// ("InitializeData" 0 or missing), and only then; the document sheet leaves
// it to the printer sheet.
TEST_F(PlugInSheets, PrinterSheetSetsUpAPrinterThatMissedIt) {
  const struct {
    const char* name;
    std::optional<DWORD> initialized;
    bool set_up;
  } cases[] = {{"never set up", std::nullopt, true}, {"set-up pending", 0u, true}, {"set up", 1u, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char16_t* value : {u"InitializeData", u"DevOption", u"SPLUserModePrinterDriver"})
      DeletePrinterDataW(printer_.get(), value);
    if (c.initialized) set_value(printer_.get(), u"InitializeData", REG_DWORD, &*c.initialized, sizeof(DWORD));
    ASSERT_TRUE(open(DriverSheetKind::Document));
    EXPECT_TRUE(printer_value(printer_.get(), u"DevOption").empty());
    ASSERT_TRUE(open(DriverSheetKind::Printer));
    const auto flag = printer_value(printer_.get(), u"InitializeData");
    ASSERT_EQ(flag.size(), sizeof(DWORD));
    DWORD value = 0;
    std::memcpy(&value, flag.data(), sizeof value);
    EXPECT_EQ(value, c.set_up ? 1u : *c.initialized);
    EXPECT_EQ(printer_value(printer_.get(), u"DevOption").size(), c.set_up ? sizeof(DevOption) : 0u);
    EXPECT_EQ(printer_value(printer_.get(), u"SPLUserModePrinterDriver").empty(), !c.set_up);
  }
}

// The printer sheet: two pages on the printer context; applying stores
// "LDCol", "ChargeNumber", "Host" and "DevOption". Values that fill their
// fields to the last byte, as read or as a page left them, are cut inside
// them, never read past.
TEST_F(PlugInSheets, PrinterSheetStoresThePrinterValuesOnApply) {
  const struct {
    const char* name;
    BOOL page_fills;
    std::u16string charge, host;
  } cases[] = {
      {"stored values fill their fields", FALSE, u"1234", u"host-abcdefghijk"},
      {"the page fills the fields", TRUE, u"9999", u"XXXXXXXXXXXXXXXX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uiproc_->get<FakeUiprocResetFn>("FakeUiproc_Reset")();
    uiproc_->get<FakeUiprocFillHostChargeFn>("FakeUiproc_FillHostCharge")(c.page_fills);
    DeletePrinterDataW(printer_.get(), u"LDCol");
    const char16_t host_full[17] = {u'h', u'o', u's', u't', u'-', u'a', u'b', u'c', u'd',
                                    u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'Z'};
    set_value(printer_.get(), u"Host", REG_SZ, host_full, sizeof host_full);
    const char16_t charge_full[5] = {u'1', u'2', u'3', u'4', u'5'};
    set_value(printer_.get(), u"ChargeNumber", REG_SZ, charge_full, sizeof charge_full);
    DevOption devoption{};
    devoption.TraySlot[0].nTrayId = 257;
    set_value(printer_.get(), u"DevOption", REG_BINARY, &devoption, sizeof devoption);

    auto sheet = open(DriverSheetKind::Printer);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->host().pages().size(), 2u);
    ASSERT_EQ(sheet->plugin_items().size(), 1u);
    EXPECT_EQ(sheet->plugin_items()[0].Flags, OPTIF_HIDE | OPTIF_CALLBACK);
    EXPECT_EQ(sheet->plugin_items()[0].pName, nullptr);
    EXPECT_TRUE(printer_value(printer_.get(), u"LDCol").empty()) << "no device acquisition: nothing written at open";

    std::vector<std::u16string> captions;
    const INT_PTR result = show(*sheet, [&](HWND dialog, const std::vector<std::u16string>& tabs) {
      captions = tabs;
      EXPECT_TRUE(platform::script::click(dialog, IDOK));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Fake Prop_Configure", u"Fake Prop_Settings"}));
    EXPECT_NE(journal().find("page 102 printer"), std::string::npos);
    EXPECT_NE(journal().find("apply printer"), std::string::npos);

    EXPECT_EQ(printer_value(printer_.get(), u"LDCol").size(), sizeof(DWORD));
    EXPECT_EQ(sz_value(printer_.get(), u"ChargeNumber"), c.charge);
    EXPECT_EQ(sz_value(printer_.get(), u"Host"), c.host);
    const auto stored = printer_value(printer_.get(), u"DevOption");
    ASSERT_EQ(stored.size(), sizeof(DevOption));
    DevOption back;
    std::memcpy(&back, stored.data(), sizeof back);
    EXPECT_EQ(back.TraySlot[0].nTrayId.get(), 257);
  }
}

// What the item callbacks answer for the reasons other than the apply.
TEST_F(PlugInSheets, ItemCallbacksAnswerTheHostsReasons) {
  OPTITEM device_item{};
  device_item.DMPubID = 102;
  OPTITEM other_item{};
  other_item.DMPubID = 7;
  const struct {
    DriverSheetKind kind;
    WORD reason;
    OPTITEM* current;
    LONG action;
  } cases[] = {
      {DriverSheetKind::Document, CPSUICB_REASON_SETACTIVE, nullptr, CPSUICB_ACTION_OPTIF_CHANGED},
      {DriverSheetKind::Document, CPSUICB_REASON_SEL_CHANGED, &device_item, CPSUICB_ACTION_NONE},
      {DriverSheetKind::Document, CPSUICB_REASON_KILLACTIVE, nullptr, CPSUICB_ACTION_NONE},
      {DriverSheetKind::Printer, CPSUICB_REASON_SEL_CHANGED, &device_item, CPSUICB_ACTION_REINIT_ITEMS},
      {DriverSheetKind::Printer, CPSUICB_REASON_PUSHBUTTON, &device_item, CPSUICB_ACTION_REINIT_ITEMS},
      {DriverSheetKind::Printer, CPSUICB_REASON_SEL_CHANGED, &other_item, CPSUICB_ACTION_NONE},
      {DriverSheetKind::Printer, CPSUICB_REASON_SETACTIVE, nullptr, CPSUICB_ACTION_OPTIF_CHANGED},
      {DriverSheetKind::Printer, CPSUICB_REASON_OPTITEM_SETFOCUS, nullptr, CPSUICB_ACTION_NONE},
      {DriverSheetKind::Printer, CPSUICB_REASON_ECB_CHANGED, nullptr, CPSUICB_ACTION_NONE},
  };
  auto document = open(DriverSheetKind::Document);
  auto printer = open(DriverSheetKind::Printer);
  ASSERT_TRUE(document && printer);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.kind == DriverSheetKind::Document ? "document" : "printer") << ", reason "
                                    << c.reason);
    OEMCUIPPARAM param = (c.kind == DriverSheetKind::Document ? document : printer)->common_ui_param();
    ASSERT_NE(param.OEMCUIPCallback, nullptr);
    CPSUICBPARAM cb{};
    cb.cbSize = sizeof cb;
    cb.Reason = c.reason;
    cb.pCurItem = c.current;
    EXPECT_EQ(param.OEMCUIPCallback(&cb, &param), c.action);
  }
  EXPECT_TRUE(printer_value(printer_.get(), u"LDCol").empty()) << "only the apply stores anything";
}

// The UI object's sheet methods and items refuse what the host never sends.
TEST_F(PlugInSheets, BadCallsAreRefused) {
  UniqueHModule library(LoadLibraryW((root_.driver_dir() / "psuiplug.so").u16string().c_str()));
  auto get_class_object = GetProcAddressAs<GetClassObjectFn>(library.get(), "DllGetClassObject");
  ASSERT_NE(get_class_object, nullptr);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(get_class_object(kClsidPlugInUI, IID_IClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
  ComPtr<IPrintOemUI> ui;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI, reinterpret_cast<void**>(ui.put())), S_OK);

  OEMCUIPPARAM param{};
  param.cbSize = sizeof param;
  for (DWORD mode : {0u, 3u}) {
    SetLastError(0);
    EXPECT_EQ(ui->CommonUIProp(mode, &param), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.Version = 0x0101;
  for (bool document : {true, false}) {
    SetLastError(0);
    EXPECT_EQ(document ? ui->DocumentPropertySheets(&info, 0) : ui->DevicePropertySheets(&info, 0), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(document ? ui->DocumentPropertySheets(nullptr, 0) : ui->DevicePropertySheets(nullptr, 0), E_FAIL);
  }
  // The header title and the result pass-through of the other reasons.
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  PROPSHEETUI_INFO_HEADER header{};
  EXPECT_EQ(ui->DocumentPropertySheets(&info, reinterpret_cast<LPARAM>(&header)), S_OK);
  EXPECT_EQ(info.Result, 1u);
  ASSERT_NE(header.pTitle, nullptr);
  EXPECT_EQ(std::u16string(header.pTitle), u"OEM UI Page");
  info.Reason = PROPSHEETUI_REASON_SET_RESULT;
  SETRESULT_INFO result{};
  result.Result = 5;
  EXPECT_EQ(ui->DevicePropertySheets(&info, reinterpret_cast<LPARAM>(&result)), S_OK);
  EXPECT_EQ(info.Result, 5u);
  info.Reason = PROPSHEETUI_REASON_GET_ICON;
  EXPECT_EQ(ui->DocumentPropertySheets(&info, 0), S_OK);
  EXPECT_EQ(info.Result, 0u);
}

}  // namespace
