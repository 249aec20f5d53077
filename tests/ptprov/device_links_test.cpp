// The UI plug-in's device queries over the stand-ins for devproc and uiproc
// (the real libraries' file format, loaded through the platform loader): the
// result of every way a query can fail, with the caller's DevOption left as
// it was; what a successful query writes over SNMP and over USB; the request
// limits of the record; and the device passphrase, which reaches the record
// only enciphered.
#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/tables/media_lists.h>
#include <common/tables/model_info.h>
#include <common/tables/option_tables.h>
#include <common/records/record_text.h>

#include <platform/loader.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include "support/fake_devproc/fake_devproc.h"
#include "support/fake_uiproc/fake_uiproc.h"
#include "support/printhost_run.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Key table text that use_cipher hands to parse_cipher_keys. The rows "des 5 0" and "aes 3 6275"
// carry the same number pairs that use_cipher passes to set_ui_encryption_info, so a change to the
// pairs on one side has to be made on the other too.
constexpr std::string_view kTestKeys =
    "des 5 0 133457799BBCDFF1\n"
    "des -1 -1 A1B2C3D4E5F60718\n"
    "aes 3 6275 KeyThreeModel6275001\n"
    "aes -1 -1 EndRowFallbackPass01\n"
    "default 58203716494285061739\n";

// Looks up an export and casts it to F. A missing name is recorded as a non-fatal failure and the
// null pointer is still returned, which lets text_from test for it and give back an empty string.
template <class F>
F control(HMODULE module, const char* name) {
  F f = GetProcAddressAs<F>(module, name);
  if (!f) ADD_FAILURE() << "no " << name;
  return f;
}

std::string text_from(HMODULE module, const char* name) {
  auto f = control<FakeDevprocTextFn>(module, name);
  if (!f) return {};
  std::string text(f(nullptr, 0), '\0');
  f(text.data(), static_cast<DWORD>(text.size()));
  text.pop_back();
  return text;
}

// Compares the raw bytes of the whole record, so a write to a field that no test names still
// counts as a change.
bool same(const DevOption& a, const DevOption& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class DeviceLinks : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    // One printer for the network route and one for USB. The wrapper is needed because a fatal
    // assertion inside a helper only leaves the helper; without it SetUp would carry on with no
    // printer.
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"Office"));
    ASSERT_EQ(testing_support::run_printhost({"add-printer", "USB Printer", "--usb"}, root_.path()), 0);
    devproc_.reset(LoadLibraryW(platform::to_utf16(FAKE_DEVPROC).c_str()));
    uiproc_.reset(LoadLibraryW(platform::to_utf16(FAKE_UIPROC).c_str()));
    ASSERT_TRUE(devproc_.get() && uiproc_.get());
    control<FakeDevprocResetFn>(devproc_.get(), "FakeDevproc_Reset")();
    control<FakeUiprocResetFn>(uiproc_.get(), "FakeUiproc_Reset")();
    // The three tables checked below are what acquire passes to the query. They have to be loaded
    // first, and they stay usable until TearDown frees them.
    LoadPlugInModelData((root_.driver_dir() / "devproc.VPD").u16string());
    ASSERT_NE(PlugInModelInfo(), nullptr);
    ASSERT_NE(PlugInDevOptionTable(), nullptr);
    ASSERT_NE(PlugInMediaTypeLists(), nullptr);
    start_ = default_devoption();
    // With this setting the query uses the address in the record. Set to 0, the same printer
    // "Office" ends with result 4, although the address text is still there.
    start_.CustomAcquisition = 2;
    write_wide_field(start_.IPAddress, u"127.0.0.1");
  }
  // Model data, cipher keys and encryption settings outlive the fixture object, so they are
  // dropped here. Otherwise a key table installed by use_cipher would still be in force in the
  // next test.
  void TearDown() override {
    FreePlugInModelData();
    unload_cipher_keys();
    reset_ui_encryption_info();
  }

  void answer(const char* what, BOOL a) {
    control<FakeDevprocSetAnswerFn>(devproc_.get(), "FakeDevproc_SetAnswer")(what, a);
  }
  void detect(const char* option, const char* value) {
    control<FakeDevprocSetOptionFn>(devproc_.get(), "FakeDevproc_SetOption")(option, value);
  }
  std::string devproc_journal() { return text_from(devproc_.get(), "FakeDevproc_Journal"); }
  std::string requested_rows() { return text_from(devproc_.get(), "FakeDevproc_Rows"); }
  std::string uiproc_journal() { return text_from(uiproc_.get(), "FakeUiproc_Journal"); }
  // The number of USB answer tables handed out and not yet deleted. It has to be zero after a
  // query, whether that succeeded or failed.
  int live_usb_tables() { return control<FakeDevprocLiveTablesFn>(devproc_.get(), "FakeDevproc_LiveTables")(); }

  int acquire(bool usb, const char16_t* printer, DevOption& d, int* options = nullptr, int* trays = nullptr) {
    return AcquireDeviceInfo(usb, devproc_.get(), printer, PlugInModelInfo(), PlugInDevOptionTable(), uiproc_.get(),
                             PlugInMediaTypeLists(), &d, options, trays);
  }

  // The index of a feature in the option table and of an option in its list.
  static size_t feature(std::string_view name) {
    // The row number matters because DevOption::Option is indexed by it. Looking it up by keyword
    // keeps the tests independent of the order of the table.
    const auto rows = table_rows(PlugInDevOptionTable());
    for (size_t i = 0; i < rows.size(); ++i)
      if (read_ansi_field(rows[i].head.szKeyword) == name) return i;
    // The failure is recorded and 0 returned, since callers use the result as a subscript.
    ADD_FAILURE() << name;
    return 0;
  }
  static uint32_t position(std::string_view name, std::string_view option) {
    // What the record stores for a feature is the option's place in this list, counted from 0, and
    // not the option's own value.
    const auto options = table_rows(PlugInDevOptionTable()[feature(name)].pOptions.get());
    for (size_t i = 0; i < options.size(); ++i)
      if (read_ansi_field(options[i].head.szKeyword) == option) return static_cast<uint32_t>(i);
    ADD_FAILURE() << option;
    return 99;
  }

  // Installs the test keys and selects a row for the mode. Des takes the pair 5 and 0; any other
  // mode takes 3 and 6275, so None also gets a pair but is still passed on as None.
  void use_cipher(CredentialCipherMode mode) {
    auto keys = parse_cipher_keys(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kTestKeys.data()), kTestKeys.size()));
    ASSERT_TRUE(keys);
    install_cipher_keys(std::move(*keys));
    const bool des = mode == CredentialCipherMode::Des;
    set_ui_encryption_info({mode, des ? 5 : 3, des ? 0 : 6275});
  }

  UniqueHModule devproc_, uiproc_;
  // The record the tests start from. They work on copies, so it can also serve as the expected
  // value afterwards.
  DevOption start_{};
};

TEST_F(DeviceLinks, EveryFailureHasItsCodeAndLeavesTheRecord) {
  // Still holds the address text, but the setting that allows its use is off. The USB cases use it
  // too, since that route needs no address.
  DevOption no_address = start_;
  no_address.CustomAcquisition = 0;
  const DWORD bidi = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  const struct {
    const char* what;
    bool usb;
    const char16_t* printer;
    const DevOption* start;
    const char* off;  // the fake's answer that fails, or null
    // Set on "USB Printer" in every case, including those that query "Office", so nothing carries
    // over from the case before.
    DWORD usb_attributes;
    int result;
  } cases[] = {
      {"no such printer", false, u"Nobody", &start_, nullptr, 0, 3},
      {"no address, USB not allowed", false, u"Office", &no_address, nullptr, 0, 4},
      {"a USB printer on the network route", false, u"USB Printer", &no_address, nullptr, bidi, 4},
      {"USB without bidirectional support", true, u"USB Printer", &no_address, nullptr, 0, 5},
      {"USB working offline", true, u"USB Printer", &no_address, nullptr, bidi | PRINTER_ATTRIBUTE_WORK_OFFLINE, 6},
      {"no SNMP answer", false, u"Office", &start_, "access", 0, 11},
      {"SNMP switched off", false, u"Office", &start_, "bdc", 0, 10},
      {"failed SNMP query", false, u"Office", &start_, "info", 0, 11},
      {"another model over SNMP", false, u"Office", &start_, "model", 0, 9},
      {"no USB status", true, u"USB Printer", &no_address, "usb", bidi, 11},
      {"another model over USB", true, u"USB Printer", &no_address, "usb-model", bidi, 9},
      {"the USB option request fails", true, u"USB Printer", &no_address, "usb-options", bidi, 13},
      {"the USB tray request fails", true, u"USB Printer", &no_address, "usb-trays", bidi, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A step switched off by the previous case would otherwise stay off and hide the failure this
    // case is about.
    control<FakeDevprocResetFn>(devproc_.get(), "FakeDevproc_Reset")();
    // Gives the device something new to report. When the tray request fails with 14, the options
    // have already been answered, and this answer must still not have reached the record.
    detect("OpInTray3", "DisOpInTray3");
    if (c.off) answer(c.off, FALSE);
    ASSERT_NO_FATAL_FAILURE(testing_support::set_printer_state(u"USB Printer", c.usb_attributes, 0));
    DevOption d = *c.start;
    // Neither counter may be touched on failure. Starting from 7 rather than 0 also catches a
    // query that clears them early.
    int options = 7, trays = 7;
    EXPECT_EQ(acquire(c.usb, c.printer, d, &options, &trays), c.result);
    EXPECT_TRUE(same(d, *c.start));
    EXPECT_EQ(options, 7);
    EXPECT_EQ(trays, 7);
    EXPECT_EQ(live_usb_tables(), 0);
  }
  EXPECT_EQ(uiproc_journal(), "");

  // Arguments and devproc's exports are checked before anything is asked.
  DevOption d = start_;
  EXPECT_EQ(AcquireDeviceInfo(false, nullptr, u"Office", PlugInModelInfo(), PlugInDevOptionTable(), nullptr,
                              PlugInMediaTypeLists(), &d, nullptr, nullptr),
            1);
  EXPECT_EQ(AcquireDeviceInfo(false, devproc_.get(), u"Office", PlugInModelInfo(), PlugInDevOptionTable(), nullptr,
                              nullptr, &d, nullptr, nullptr),
            1);
  // A valid module, but without devproc's exports, which gives 2 instead of 1. The null uiproc
  // argument is therefore not itself an argument error.
  EXPECT_EQ(AcquireDeviceInfo(false, uiproc_.get(), u"Office", PlugInModelInfo(), PlugInDevOptionTable(), nullptr,
                              PlugInMediaTypeLists(), &d, nullptr, nullptr),
            2);
  EXPECT_TRUE(same(d, start_));
}

TEST_F(DeviceLinks, NetworkAnswersSetOptionsTraysAndTheAuthenticationKinds) {
  detect("OpInTray3", "disopintray3");   // another case than the model's
  detect("OpMemory", "OpMemory8GB");      // no option of this model
  detect("OpDuplex", "EnaOpDuplex");      // what the record already says
  // Makes uiproc name an authentication kind by two numbers: the feature's row and the option's
  // place in its list.
  control<FakeUiprocSetAuthDevOptionFn>(uiproc_.get(), "FakeUiproc_SetAuthDevOption")(
      TRUE, static_cast<int32_t>(feature("DevUserAuthentication")),
      position("DevUserAuthentication", "DevUserAuthentic_Engin"));
  DevOption d = start_;
  int options = 0, trays = 0;
  ASSERT_EQ(acquire(false, u"Office", d, &options, &trays), 0);
  EXPECT_EQ(devproc_journal(), "access 127.0.0.1\ninfo 127.0.0.1 options=13 trays=6\n");
  // Every feature is asked; the automatic tray is no tray of the device.
  EXPECT_EQ(requested_rows(),
            "OpMachine,OpInTray3,OpInTray4,OpInTrayLCT,OpDuplex,OpOutTray1,OpHolePunch,OpPostInserter,OpMemory,"
            "OpHDD,DevUserAuthentication,DevAccountTrack,OpFixSecurePrint|"
            "InTray1,InTray2,InTray3,InTray4,InTrayLCT,InTrayManual");
  EXPECT_EQ(uiproc_journal(), "auth 127.0.0.1");
  // Only OpInTray3 counts. The memory option is unknown to the model, the duplex option repeats
  // the record, and the authentication kind supplied through uiproc is not included.
  EXPECT_EQ(options, 1);
  EXPECT_EQ(trays, 0);  // the SNMP stand-in reports no media
  // The device answered in lower case, so keywords are matched without regard to case.
  EXPECT_EQ(d.Option[feature("OpInTray3")].get(), position("OpInTray3", "DisOpInTray3"));
  EXPECT_EQ(d.Option[feature("OpMemory")].get(), start_.Option[feature("OpMemory")].get());
  EXPECT_EQ(d.Option[feature("DevUserAuthentication")].get(),
            position("DevUserAuthentication", "DevUserAuthentic_Engin"));
  const struct {
    const char* tray;
    int32_t id;
  } slots[] = {{"InTray1", 257}, {"InTray2", 258}, {"InTray3", 259}, {"InTray4", 260}, {"InTrayLCT", 1000},
               {"InTrayManual", 4}};
  for (size_t i = 0; i < std::size(slots); ++i) {
    SCOPED_TRACE(slots[i].tray);
    EXPECT_EQ(read_ansi_field(d.TraySlot[i].szTray), slots[i].tray);
    EXPECT_EQ(d.TraySlot[i].nTrayId.get(), slots[i].id);
  }
  // The model has six trays to ask for, so the slot after them keeps what it had.
  EXPECT_EQ(read_ansi_field(d.TraySlot[6].szTray), read_ansi_field(start_.TraySlot[6].szTray));

  // Only the device's own answer: the options it repeats change nothing.
  control<FakeUiprocResetFn>(uiproc_.get(), "FakeUiproc_Reset")();
  // The same record goes in again, now holding the tray option, so the answer that counted as 1
  // before counts as 0.
  ASSERT_EQ(acquire(false, u"Office", d, &options, &trays), 0);
  EXPECT_EQ(options, 0);
}

TEST_F(DeviceLinks, UsbAnswersSetTrayMediaTheListsKnow) {
  // Without this attribute the query would stop with result 5.
  ASSERT_NO_FATAL_FAILURE(testing_support::set_printer_state(u"USB Printer", PRINTER_ATTRIBUTE_ENABLE_BIDI, 0));
  auto tray = control<FakeDevprocSetTrayFn>(devproc_.get(), "FakeDevproc_SetTray");
  tray("InTray2", "legal", "MediaTypeList_Landscape", "Recycled", "Weight50_61", "Yellow", "Punch_ON");
  // Only the weight is a name the lists know; the others are unknown or empty.
  tray("InTrayManual", "NoSuchPaper", "", "MT_Nothing", "Weight62_71", "", "");
  DevOption d = start_;
  d.CustomAcquisition = 0;
  DevOption before = d;
  int options = 0, trays = 0;
  ASSERT_EQ(acquire(true, u"USB Printer", d, &options, &trays), 0);
  // The order is fixed: status and model are checked before anything is requested, and the tables
  // are deleted last, once the answers have been used.
  EXPECT_EQ(devproc_journal(), "usb status\nusb model\nusb options 13\nusb trays 6\nusb delete\n");
  EXPECT_EQ(live_usb_tables(), 0);
  EXPECT_EQ(uiproc_journal(), "");  // the device login is for network printers
  EXPECT_EQ(trays, 1);
  // Slots follow the order in which the trays are requested, so InTray2 is slot 1 and InTrayManual
  // slot 5.
  const DevTraySlot& two = d.TraySlot[1];
  EXPECT_EQ(two.PaperSize.get(), 5);
  EXPECT_EQ(two.PaperDir.get(), 2);
  EXPECT_EQ(two.PaperType.get(), 258);
  EXPECT_EQ(two.PaperWeight.get(), 258);
  EXPECT_EQ(two.PaperColor.get(), 260);
  EXPECT_EQ(two.PaperPrePunched, 1);
  // Answers the lists do not know leave their fields.
  const DevTraySlot& manual = d.TraySlot[5];
  EXPECT_EQ(manual.PaperSize.get(), before.TraySlot[5].PaperSize.get());
  EXPECT_EQ(manual.PaperType.get(), before.TraySlot[5].PaperType.get());
  // Fields are decided one by one: the unknown paper size does not keep the known weight out.
  EXPECT_EQ(manual.PaperWeight.get(), 259);
  EXPECT_EQ(manual.PaperColor.get(), before.TraySlot[5].PaperColor.get());
}

TEST_F(DeviceLinks, RequestsStopAtTheRecordsRoom) {
  // A model of 70 option features and 13 trays, one of them automatic, and
  // one without any feature.
  auto features = std::make_unique<DevOptFeature[]>(71);
  for (int i = 0; i < 70; ++i) write_ansi_field(features[i].head.szKeyword, "Feature" + std::to_string(i));
  ModelInfo model{};
  model.pInTray = std::make_unique<TrayInfo[]>(14);
  for (int i = 0; i < 13; ++i) {
    write_ansi_field(model.pInTray[i].head.szKeyword, "Tray" + std::to_string(i));
    // The value 7 marks the automatic tray; the others get distinct values from 300 up.
    model.pInTray[i].head.nValue = i == 2 ? 7 : 300 + i;
  }
  DevOption d = start_;
  ASSERT_EQ(AcquireDeviceInfo(false, devproc_.get(), u"Office", &model, features.get(), uiproc_.get(),
                              PlugInMediaTypeLists(), &d, nullptr, nullptr),
            0);
  // 70 features are cut to 64. Of the 13 trays, 12 remain without the automatic one, and these are
  // cut to 10.
  EXPECT_NE(devproc_journal().find("options=64 trays=10"), std::string::npos) << devproc_journal();
  EXPECT_EQ(read_ansi_field(d.TraySlot[1].szTray), "Tray1");
  EXPECT_EQ(read_ansi_field(d.TraySlot[2].szTray), "Tray3");  // the automatic tray takes no slot
  EXPECT_EQ(read_ansi_field(d.TraySlot[9].szTray), "Tray10");

  // A table holding only its end row: empty, but not null, so the query still succeeds and asks
  // for the trays.
  DevOptFeature none[1] = {};
  control<FakeDevprocResetFn>(devproc_.get(), "FakeDevproc_Reset")();
  control<FakeUiprocResetFn>(uiproc_.get(), "FakeUiproc_Reset")();
  ASSERT_EQ(AcquireDeviceInfo(false, devproc_.get(), u"Office", PlugInModelInfo(), none, uiproc_.get(),
                              PlugInMediaTypeLists(), &d, nullptr, nullptr),
            0);
  EXPECT_NE(devproc_journal().find("options=0 trays=6"), std::string::npos) << devproc_journal();
  EXPECT_EQ(uiproc_journal(), "");  // no option request, no device login
}

TEST_F(DeviceLinks, AddressKeepsSixtyThreeCharacters) {
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Overflow", u"tarvin 6275"));
  char address[kDeviceLinkAddressBytes];
  // Starts at a value the call does not return, so the 0 expected below must have been written by
  // it.
  int usb = -1;
  ASSERT_EQ(GetDeviceLinkAddress(false, devproc_.get(), u"Overflow", &start_, &usb, address), 0);
  EXPECT_EQ(usb, 0);
  // Building a string from the buffer reads up to the terminator, so this checks that a cut
  // address is still terminated. The text does not come from the record, whose address is
  // 127.0.0.1.
  EXPECT_EQ(std::string(address), std::string(63, 'x'));
  // The buffer still holds the long address, so a short one must bring its own terminator.
  ASSERT_EQ(GetDeviceLinkAddress(false, devproc_.get(), u"Office", &start_, &usb, address), 0);
  EXPECT_STREQ(address, "127.0.0.1");
}

// The whole keyword has to match, apart from case: one letter short or one trailing space is
// enough to miss. A miss leaves the caller's value alone.
TEST_F(DeviceLinks, FindNamedValue) {
  const OptionItem* orientation = PlugInMediaTypeLists()->pOrientation.get();
  const struct {
    std::string_view keyword;
    bool found;
    int32_t value;
  } cases[] = {{"MediaTypeList_Landscape", true, 2}, {"mediatypelist_portrait", true, 1},
               {"", false, 0},  {"MediaTypeList_Landscap", false, 0}, {"MediaTypeList_Landscape ", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword));
    int32_t value = 0;
    EXPECT_EQ(FindNamedValue(orientation, c.keyword, &value), c.found);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_FALSE(FindNamedValue(nullptr, "MediaTypeList_Landscape", nullptr));
}

TEST_F(DeviceLinks, PassphraseIsStoredOnlyEnciphered) {
  constexpr std::string_view kPass = "Device-Pass-2024";
  // The stored length depends on the cipher and not on the type: the 16 characters take 32 bytes
  // under AES and 72 under DES. The key field becomes 1 only for a user-defined passphrase that
  // was really stored.
  const struct {
    const char* what;
    CredentialCipherMode mode;
    int type;
    int16_t key;
    int16_t length;  // 0: nothing stored
  } cases[] = {
      {"AES, factory default", CredentialCipherMode::Aes, kDevEncryptionFactoryDefault, 0, 32},
      {"AES, user defined", CredentialCipherMode::Aes, kDevEncryptionUserDefined, 1, 32},
      {"DES, user defined", CredentialCipherMode::Des, kDevEncryptionUserDefined, 1, 72},
      {"DES, unidentified", CredentialCipherMode::Des, 3, 0, 72},
      {"no cipher", CredentialCipherMode::None, kDevEncryptionUserDefined, 0, 0},
  };
  UniquePrinter printer;
  ASSERT_TRUE(OpenPrinterW(u"Office", printer.put(), nullptr));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(use_cipher(c.mode));
    DevOption d = start_;
    // Starts at 1 so that the cases expecting 0 show that the field was written.
    d.EncryptionKey = 1;
    // The result is 0 even when there is no cipher and nothing is stored; the length field tells
    // the two apart.
    EXPECT_EQ(StoreDevEncryptionKey(printer.get(), kPass.data(), kPass.size(), c.type, &d), 0);
    EXPECT_EQ(d.EncryptionKey.get(), c.key);
    EXPECT_EQ(d.nEncPassphraseLen.get(), c.length);
    // Searches the record as bytes with an explicit size, because a search that stopped at the
    // first zero byte would miss most of it.
    const std::string_view record(reinterpret_cast<const char*>(&d), sizeof d);
    EXPECT_EQ(record.find("Device-Pass"), std::string_view::npos);
    if (c.length == 0) {
      // Without a cipher the record may differ from the start in the key field alone.
      EXPECT_TRUE(same(d, [&] { DevOption e = start_; e.EncryptionKey = 0; return e; }()));
      continue;
    }
    // Decryption works in place, so it gets a copy. 73 bytes hold the longest stored text, 72, and
    // one more.
    BYTE plain[73];
    std::memcpy(plain, d.szEncPassphrase, sizeof plain);
    ASSERT_EQ(DecryptUIPassword(printer.get(), plain, static_cast<DWORD>(c.length), sizeof plain), kPass.size());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(plain)), kPass);
  }

  // A passphrase the cipher cannot take leaves what was stored.
  ASSERT_NO_FATAL_FAILURE(use_cipher(CredentialCipherMode::Aes));
  DevOption d = start_;
  ASSERT_EQ(StoreDevEncryptionKey(printer.get(), kPass.data(), kPass.size(), kDevEncryptionUserDefined, &d), 0);
  const DevOption stored = d;
  const std::string long_text(64, 'p');
  // 64 characters are too many, yet the call still returns 0. The earlier length and bytes stay,
  // while the key field falls from 1 to 0.
  EXPECT_EQ(StoreDevEncryptionKey(printer.get(), long_text.data(), long_text.size(), kDevEncryptionUserDefined, &d),
            0);
  EXPECT_EQ(d.nEncPassphraseLen.get(), stored.nEncPassphraseLen.get());
  EXPECT_EQ(std::memcmp(d.szEncPassphrase, stored.szEncPassphrase, sizeof d.szEncPassphrase), 0);
  EXPECT_EQ(d.EncryptionKey.get(), 0);
}

TEST_F(DeviceLinks, EncryptionKeyIsNeededForAuthenticationOrDeviceStorage) {
  const size_t auth = feature("DevUserAuthentication");
  const size_t track = feature("DevAccountTrack");
  const struct {
    const char* what;
    const char* auth_option;
    const char* track_option;
    BYTE output;
    bool needed;
  } cases[] = {
      {"nothing on", "DevUserAuthentic_Dis", "DevAccountTrack_Dis", 0, false},
      {"user authentication", "DevUserAuthentic_Engin", "DevAccountTrack_Dis", 0, true},
      {"account tracking", "DevUserAuthentic_Dis", "DevAccountTrack_Ena", 0, true},
      {"the device's storage", "DevUserAuthentic_Dis", "DevAccountTrack_Dis", 3, true},
      {"another output", "DevUserAuthentic_Dis", "DevAccountTrack_Dis", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DevOption d = start_;
    // Both features are set in each case, so the result does not depend on the model's defaults.
    d.Option[auth] = position("DevUserAuthentication", c.auth_option);
    d.Option[track] = position("DevAccountTrack", c.track_option);
    OEMDEV dev = default_oemdev();
    // Output method 3 needs the key even with both features off, while 2 does not.
    dev.nOutputMethod = c.output;
    EXPECT_EQ(NeedsDevEncryptionKey(dev, d), c.needed);
  }
}

}  // namespace
