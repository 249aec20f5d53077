// devproc's option status over USB, through its exports, against the stand-in
// device on the test printer's port: the request job, the waits for the
// reply, the reply read into a table, and the option and tray rules on it.
#include "support/deliverable.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <common/records/device_query_records.h>
#include <common/peers/devproc_calls.h>

#include <platform/files.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/usb_device.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace usb = platform::usb_device;
using testing_support::Deliverable;
using testing_support::kTestPort;

// Names in the current user's temp folder, as a set so that two snapshots compare equal whatever
// order the directory is read in. A folder that cannot be resolved gives an empty set.
std::set<std::string> temp_files() {
  std::set<std::string> names;
  auto dir = platform::user_temp_dir(platform::current_user_name());
  if (!dir) return names;
  for (const auto& e : fs::directory_iterator(*dir)) names.insert(e.path().filename().string());
  return names;
}

// Opens the test printer and binds the five USB status exports of devproc. A test gets a table
// through ask(), hands it to the option, tray or support export, and gives it back through free_,
// since nothing in the fixture releases it.
class UsbStatus : public testing_support::RootTest {
 protected:
  void SetUp() override {
    // An ASSERT inside a helper leaves just that helper. The wrapper makes SetUp stop too, so
    // later steps don't run on a half-made printer.
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275"));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"USB", u"tarvin 6275"));
    HANDLE raw = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"USB", &raw, nullptr));
    printer_ = UniquePrinter(raw);
    ASSERT_TRUE(devproc_);
    get_ = devproc_.get<peers::devproc::DDProc_GetPrinterStatus_USBFn>("DDProc_GetPrinterStatus_USB");
    free_ = devproc_.get<peers::devproc::DDProc_DeletePrinterStatus_USBFn>("DDProc_DeletePrinterStatus_USB");
    supported_ = devproc_.get<peers::devproc::DDProc_IsSupportModel_USBFn>("DDProc_IsSupportModel_USB");
    options_ = devproc_.get<peers::devproc::DDProc_OptionRequest_USBFn>("DDProc_OptionRequest_USB");
    trays_ = devproc_.get<peers::devproc::DDProc_InputTrayStatus_USBFn>("DDProc_InputTrayStatus_USB");
    ASSERT_TRUE(get_ && free_ && supported_ && options_ && trays_);
  }
  void TearDown() override {
    // The hooks and the user name live in the platform, not in the fixture. Clearing them here
    // also covers a test that left early at a failed ASSERT.
    platform::set_port_hook(kTestPort, {});
    platform::set_sleep_hook({});
    platform::set_current_user_name("");
  }

  // The table the stand-in's answer gives, or null.
  UsbStatusTable* ask(usb::Settings settings, std::vector<DWORD>* waits = nullptr) {
    usb::StandIn device(kTestPort, std::move(settings));
    UsbStatusTable* table = get_(printer_.get());
    if (waits) *waits = device.waits();
    return table;
  }

  std::string option(UsbStatusTable* table, const char* feature) {
    OptionReqItem row{};
    std::strncpy(row.szOption, feature, sizeof row.szOption - 1);
    // The '#' fill tells a value the export left alone from one it set to empty. The strnlen below
    // keeps the read inside the field even if no terminator was written.
    std::memset(row.szValue, '#', sizeof row.szValue);
    EXPECT_TRUE(options_(printer_.get(), table, 1, &row));
    return std::string(row.szValue, strnlen(row.szValue, sizeof row.szValue));
  }

  size_t queued_jobs() {
    DWORD needed = 0, count = 0;
    // The first call has no buffer and just learns the size needed. The extra byte in the buffer
    // keeps data() non-null when the queue is empty. At most 100 jobs are counted.
    EnumJobsW(printer_.get(), 0, 100, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 1);
    EXPECT_TRUE(EnumJobsW(printer_.get(), 0, 100, 1, buffer.data(), needed, &needed, &count));
    return count;
  }

  // Declared before the printer and the function pointers, so the library is unloaded after the
  // printer handle is closed. The pointers are good just as long as this stays loaded.
  Deliverable devproc_{"devproc"};
  UniquePrinter printer_;
  peers::devproc::DDProc_GetPrinterStatus_USBFn get_ = nullptr;
  peers::devproc::DDProc_DeletePrinterStatus_USBFn free_ = nullptr;
  peers::devproc::DDProc_IsSupportModel_USBFn supported_ = nullptr;
  peers::devproc::DDProc_OptionRequest_USBFn options_ = nullptr;
  peers::devproc::DDProc_InputTrayStatus_USBFn trays_ = nullptr;
};

// The port hook takes the job but writes no reply, so the export runs through its whole wait and
// returns null, while the captured job shows what was sent.
TEST_F(UsbStatus, RequestJobNamesAFreshReplyInTheUsersTempFolder) {
  platform::PortJob seen;
  platform::set_port_hook(kTestPort, [&](const platform::PortJob& j) {
    seen = j;
    return DWORD{ERROR_SUCCESS};
  });
  std::vector<DWORD> waits;
  platform::set_sleep_hook([&](DWORD ms) { waits.push_back(ms); });
  EXPECT_EQ(get_(printer_.get()), nullptr);
  // Cleared at once, because the hook holds a reference to the local waits.
  platform::set_sleep_hook({});

  EXPECT_EQ(seen.document, u"Printer Configuration");
  EXPECT_EQ(seen.datatype, u"XPS_PASS");
  const std::string text(reinterpret_cast<const char*>(seen.data.data()), seen.data.size());
  const std::string name = usb::requested_reply_name(text);
  ASSERT_FALSE(name.empty()) << text;
  // The reply path travels inside the quotes of the COMMENT line, and that is how the device
  // learns where to write. The comparison covers the whole job, including the space after @PJL and
  // the CR LF line ends.
  EXPECT_EQ(text, "\x1b%-12345X@PJL \r\n@PJL INFO ZQOPTSTATUS\r\n@PJL COMMENT = \"" + name + "\"\r\n\x1b%-12345X");
  const fs::path reply(name);
  // Both sides are made canonical, so a symbolic link somewhere in the temp path does not count as
  // a difference.
  EXPECT_EQ(fs::canonical(reply.parent_path()), fs::canonical(*platform::user_temp_dir(platform::current_user_name())));
  EXPECT_TRUE(reply.filename().string().starts_with("dat")) << name;
  EXPECT_FALSE(fs::exists(reply)) << "the name's placeholder file stays behind";
  // Five waits of 1000 ms: the export gives up after five seconds.
  EXPECT_EQ(waits, std::vector<DWORD>(5, 1000));
}

// Walks the reply's timing. A reply written during the third wait is found after it, so three
// waits are recorded and the table has its row. One written during the fifth comes too late: five
// waits and null, so the last wait is not followed by another look. A reply without keys, or one
// cut after 7 bytes of its header, still gives a table, with zero rows.
TEST_F(UsbStatus, ExchangeModes) {
  const struct {
    const char* name;
    usb::Settings settings;
    bool table;
    size_t waits;
    uint64_t rows;
  } cases[] = {
      {"answer at once", {usb::Mode::answer, "RAMSIZE=640\nHDD=ENABLE\n"}, true, 0, 2},
      {"late, during the third wait", {usb::Mode::late, "RAMSIZE=640\n", 3}, true, 3, 1},
      {"late, during the fifth wait", {usb::Mode::late, "RAMSIZE=640\n", 5}, false, 5, 0},
      {"silent", {usb::Mode::silent, "RAMSIZE=640\n"}, false, 5, 0},
      {"no keys", {usb::Mode::answer, ""}, true, 0, 0},
      {"cut off inside the header", {usb::Mode::cut_off, "RAMSIZE=640\n", 0, 7}, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, because the too-late case leaves a file behind that the following
    // ones must not count.
    const auto before = temp_files();
    std::vector<DWORD> waits;
    UsbStatusTable* table = ask(c.settings, &waits);
    EXPECT_EQ(waits.size(), c.waits);
    for (DWORD w : waits) EXPECT_EQ(w, 1000u);
    EXPECT_EQ(table != nullptr, c.table);
    // The support answer follows the table alone: true with one, even with zero rows, and false
    // for null.
    EXPECT_EQ(supported_(printer_.get(), table), c.table);
    if (table) {
      EXPECT_EQ(table->nCount, c.rows);
      // The rows lie directly behind the header in the same block, so pItems points just past the
      // table struct.
      EXPECT_EQ(static_cast<void*>(table->pItems), static_cast<void*>(table + 1));
    }
    // Also reached with null in the cases that give no table; the export has to accept that.
    free_(table);
    // The reply is gone once read; a reply that came too late stays.
    const auto after = temp_files();
    if (c.settings.mode == usb::Mode::late && !c.table) {
      EXPECT_EQ(after.size(), before.size() + 1);
    } else {
      EXPECT_EQ(after, before);
    }
    // Without an answer the request job stays queued. The check is for at least one, since the
    // cases share one printer and its queue.
    if (c.settings.mode == usb::Mode::silent) {
      EXPECT_GE(queued_jobs(), 1u);
    }
  }
}

TEST_F(UsbStatus, CutOffReplyKeepsTheWholeLines) {
  // Cut inside the second value: the first row whole, the second as far as it came.
  UsbStatusTable* table = ask({usb::Mode::cut_off, "RAMSIZE=640\nHDD=ENABLE\n", 0, 17 + 13 + 6});
  // The cut at 36 bytes is 17 for the header, 13 for RAMSIZE=640 with its two-byte line end, and 6
  // for HDD=EN. The unfinished second line still becomes a row.
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->nCount, 2u);
  EXPECT_STREQ(table->pItems[0].szKey, "RAMSIZE");
  EXPECT_STREQ(table->pItems[0].szValue, "640");
  EXPECT_STREQ(table->pItems[1].szKey, "HDD");
  EXPECT_STREQ(table->pItems[1].szValue, "EN");
  EXPECT_EQ(option(table, "OpMemory"), "640MB");
  // The shortened value EN is not ENABLE, so the option reads as not installed.
  EXPECT_EQ(option(table, "OpHDD"), "DisOpHDD");
  free_(table);
}

TEST_F(UsbStatus, LongReplies) {
  // Over 128 bytes of key names: the key list grows until it holds them all.
  std::string many;
  // Ten keys of 16 characters and thirty of 17 make 670 characters of names, well past the 128
  // bytes of the first key list.
  for (int i = 0; i < 40; ++i) many += "UNUSEDSTATUSKEY" + std::to_string(i) + "=X\n";
  // Rows 40 and 41. RAMSIZE behind the fillers shows that the lookup reaches past them, and the
  // 300-character pair tests the cut to 255.
  many += "RAMSIZE=768\n" + std::string(300, 'K') + "=" + std::string(300, 'v') + "\n";
  UsbStatusTable* table = ask({usb::Mode::answer, many});
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->nCount, 42u);
  EXPECT_STREQ(table->pItems[39].szKey, "UNUSEDSTATUSKEY39");
  EXPECT_EQ(option(table, "OpMemory"), "768MB");
  // Keys and values keep 255 characters.
  EXPECT_EQ(std::string(table->pItems[41].szKey), std::string(255, 'K'));
  EXPECT_EQ(std::string(table->pItems[41].szValue), std::string(255, 'v'));
  free_(table);

  // A key list past 1 MiB is refused, and the reply still goes: one of a few
  // long keys, and one of 2 MB of short keys (read once, not once per key).
  std::string huge;
  const std::string pad(100000, 'P');
  // Each line is a little over 100,000 bytes, so the loop stops after twelve, with about 1.2
  // million bytes of key names against a limit of 1,048,576.
  for (int i = 0; huge.size() < (size_t(1) << 20) + 65536; ++i) huge += pad + std::to_string(i) + "=1\n";
  std::string short_keys;
  // About 220,000 lines of at most ten bytes. Their names alone come to some 1.4 million bytes, so
  // this reply passes the same limit by the number of its keys rather than by their length.
  for (int i = 0; short_keys.size() < (size_t(2) << 20); ++i) short_keys += "K" + std::to_string(i) + "=1\n";
  for (const std::string* reply : {&huge, &short_keys}) {
    const auto before = temp_files();
    EXPECT_EQ(ask({usb::Mode::answer, *reply}), nullptr);
    // Refusing the table must not skip the deletion of the reply file.
    EXPECT_EQ(temp_files(), before);
  }
}

// Runs each status text through the whole exchange and then asks for single features. A feature
// whose key is missing gives either its "Dis" keyword or an empty value, depending on the feature,
// and the last case pins both.
TEST_F(UsbStatus, OptionRules) {
  // The memory card keyword changes at 1024: 1023 gives CNG and 1024 gives COK. 65536 guards
  // against a 16-bit wrap to 0, the 23-digit number against overflow, and a value that is no
  // number falls on the CNG side. Status keys and values compare with case, so hdd=ENABLE and
  // HDD=enable both read as not installed, while the feature name does not: ophdd finds OpHDD.
  const struct {
    const char* status;
    std::vector<std::pair<const char*, const char*>> expected;  // feature, keyword
  } cases[] = {
      {"RAMSIZE=640", {{"OpMemory", "640MB"}, {"OpMemoryCard1", "DisOpMemoryCard1"}, {"OpHDD", "DisOpHDD"}}},
      {"RAMSIZE=1000", {{"OpMemory", ""}}},
      {"MEMCARDSIZE=2048", {{"OpMemoryCard1", "EnaOpMemoryCard1COK"}}},
      {"MEMCARDSIZE=1024", {{"OpMemoryCard1", "EnaOpMemoryCard1COK"}}},
      {"MEMCARDSIZE=1023", {{"OpMemoryCard1", "EnaOpMemoryCard1CNG"}}},
      {"MEMCARDSIZE=512", {{"OpMemoryCard1", "EnaOpMemoryCard1CNG"}}},
      {"MEMCARDSIZE=65536", {{"OpMemoryCard1", "EnaOpMemoryCard1COK"}}},
      {"MEMCARDSIZE=99999999999999999999999", {{"OpMemoryCard1", "EnaOpMemoryCard1COK"}}},
      {"MEMCARDSIZE=none", {{"OpMemoryCard1", "EnaOpMemoryCard1CNG"}}},
      {"hdd=ENABLE", {{"OpHDD", "DisOpHDD"}}},
      {"HDD=ENABLE", {{"OpHDD", "EnaOpHDD"}, {"ophdd", "EnaOpHDD"}}},
      {"HDD=enable", {{"OpHDD", "DisOpHDD"}}},
      {"MODEL=qd7719\nTYPE=PRINTER",
       {{"OpMachine", "OpMachine1"}, {"OpBody", "OpBodyPrinter"}, {"OpManualFeed", "EnaOpManualFeed"}}},
      {"MODEL=qd7720", {{"OpMachine", ""}, {"OpBody", ""}}},
      {"INTRAY3=ENABLE\nOUTTRAY=ENABLE\nOUTTRAY5=ENABLE\nDUPLEXUNIT=ENABLE",
       {{"OpInTray3", "EnaOpInTray3"},
        {"OpInTray4", "DisOpInTray4"},
        {"OpOutTray1", "EnaOpOutTray1"},
        {"OpOutTray5", "EnaOpOutTray5"},
        {"OpDuplex", "EnaOpDuplex"}}},
      {"INTRAY=LF-270\nPUNCHKIT=RW-635(3H)\nSADDLEKIT=ENABLE\nFAXKIT=ENABLE",
       {{"OpInTrayUnit", "OpInTrayUnit2"},
        {"OpPunchKit", "OpPunchKit2"},
        {"OpSaddleKit", "EnaSaddleKit"},
        {"OpFAXUnit", "EnaOpFAXKit"},
        {"OpCb-FnUnit", "DisOpCb-FnUnit"},
        {"OpStacker", "DisOpStacker"}}},
      {"ZQCERT=RELAY_SERVER_AUTH\nZQSECTION=ON",
       {{"DevUserAuthentication", "DevUserAuthentic_InterSV"}, {"DevAccountTrack", "DevAccountTrack_Ena"}}},
      {"",
       {{"OpHDD", "DisOpHDD"},
        {"OpMemory", ""},
        {"OpMachine", ""},
        {"DevUserAuthentication", "DevUserAuthentic_Dis"},
        {"OpNoSuchFeature", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    UsbStatusTable* table = ask({usb::Mode::answer, c.status});
    ASSERT_NE(table, nullptr);
    // An empty keyword here means that the export wrote an empty string and still returned true,
    // since option() fills the value with '#' first. That holds for an unknown feature as well.
    for (const auto& [feature, keyword] : c.expected) EXPECT_EQ(option(table, feature), keyword) << feature;
    free_(table);
  }
}

// Fixes the argument rules. A null table fails even with a valid row, and freeing null is allowed.
// With a table, a count of 0 succeeds without a row pointer, but a count of 1 with a null pointer
// fails.
TEST_F(UsbStatus, RequestsWithoutATable) {
  OptionReqItem option{"OpHDD", "#"};
  TrayStatusItem tray{};
  std::strcpy(tray.szTray, "InTray1");
  EXPECT_FALSE(options_(printer_.get(), nullptr, 1, &option));
  EXPECT_FALSE(trays_(printer_.get(), nullptr, 1, &tray));
  EXPECT_FALSE(supported_(printer_.get(), nullptr));
  free_(nullptr);
  UsbStatusTable* table = ask({usb::Mode::answer, "HDD=ENABLE"});
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(options_(printer_.get(), table, 0, nullptr));
  EXPECT_TRUE(trays_(printer_.get(), table, 0, nullptr));
  EXPECT_FALSE(options_(printer_.get(), table, 1, nullptr));
  EXPECT_FALSE(trays_(printer_.get(), table, 1, nullptr));
  free_(table);
}

// Each case asks for one tray and compares the six texts. For a known tray a size, orientation or
// type that is missing or not recognised is left empty, and the row still counts as valid; weight,
// colour and hole read the same in those cases.
TEST_F(UsbStatus, TrayRules) {
  // The six texts of a row that is not valid, in the order of the texts column below. They are
  // expected for a tray name that is not known and for a table without rows.
  constexpr const char* kUnknown[] = {"MediaTypeList_Size_Unknown",  "MediaTypeList_Orient_Unknown",
                                      "MediaTypeList_Type_Unknown",  "MediaTypeList_Weight_Unknown",
                                      "MediaTypeList_Color_Unknown", "MediaTypeList_Hole_Unknown"};
  // The type depends on several keys: PAPER with colour on gives Color even if second side is on
  // too, and second side alone gives PlainPaper2nd. THICK3 with second side gives Thick3_2nd.
  // InTrayLCT reads the TRAY5 keys and InTrayManual the TRAY6 keys; the TRAY1 size in the manual
  // case is a decoy that must not show up. Tray names match without regard to case, as intray2
  // shows, but values do not.
  const struct {
    const char* name;
    const char* status;
    const char* tray;
    int valid;
    std::vector<const char*> texts;  // size, orientation, type, weight, colour, hole
  } cases[] = {
      {"colour paper before second side", "TRAY2PAPERTYPE=PAPER\nTRAY2PAPERCOLOR=ON\nTRAY2PAPERSECONDSIDE=ON\n",
       "InTray2", 1, {"", "", "Color", "NoSettingW", "ColorNoSet", "Punch_OFF"}},
      {"second side alone", "TRAY2PAPERTYPE=PAPER\nTRAY2PAPERSECONDSIDE=ON\n", "InTray2", 1,
       {"", "", "PlainPaper2nd", "NoSettingW", "ColorNoSet", "Punch_OFF"}},
      {"plain", "TRAY2PAPERTYPE=PAPER\nTRAY2PAPERCOLOR=OFF\n", "intray2", 1,
       {"", "", "Plain", "NoSettingW", "ColorNoSet", "Punch_OFF"}},
      {"thick, second side", "TRAY3PAPERTYPE=THICK3\nTRAY3PAPERSECONDSIDE=ON\nTRAY3PAPERSIZE=A3\n", "InTray3", 1,
       {"A3", "", "Thick3_2nd", "NoSettingW", "ColorNoSet", "Punch_OFF"}},
      {"LCT reads tray 5", "TRAY5PAPERSIZE=LETTER\nTRAY5PAPERDIRECTION=SEF\nTRAY5PAPERTYPE=TRANSPARENCY\n",
       "InTrayLCT", 1, {"8half11", "MediaTypeList_Landscape", "OHP", "NoSettingW", "ColorNoSet", "Punch_OFF"}},
      {"manual reads tray 6", "TRAY6PAPERSIZE=WIDEP5HALFX8HALF\nTRAY6PAPERDIRECTION=LEF\nTRAY1PAPERSIZE=A4\n",
       "InTrayManual", 1, {"5half8halfW", "MediaTypeList_Portrait", "", "NoSettingW", "ColorNoSet", "Punch_OFF"}},
      {"size not in the pairs", "TRAY1PAPERSIZE=FOLIO\n", "InTray1", 1,
       {"", "", "", "NoSettingW", "ColorNoSet", "Punch_OFF"}},
      {"values compare exactly", "TRAY1PAPERSIZE=a4\nTRAY1PAPERDIRECTION=lef\n", "InTray1", 1,
       {"", "", "", "NoSettingW", "ColorNoSet", "Punch_OFF"}},
      {"unknown tray", "TRAY1PAPERSIZE=A4\n", "InTray9", 0, {std::begin(kUnknown), std::end(kUnknown)}},
      {"no rows", "", "InTray1", 0, {std::begin(kUnknown), std::end(kUnknown)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UsbStatusTable* table = ask({usb::Mode::answer, c.status});
    ASSERT_NE(table, nullptr);
    // Two rows are prepared and a count of 1 is passed, so the second shows whether the export
    // writes beyond its count.
    TrayStatusItem rows[2];
    std::memset(rows, '#', sizeof rows);
    std::strcpy(rows[0].szTray, c.tray);
    std::strcpy(rows[1].szTray, "InTray1");
    ASSERT_TRUE(trays_(printer_.get(), table, 1, rows));
    // The name stays as the caller spelled it; intray2 is not rewritten to InTray2.
    EXPECT_STREQ(rows[0].szTray, c.tray);
    const char* fields[] = {rows[0].szSize, rows[0].szOrient, rows[0].szType,
                            rows[0].szWeight, rows[0].szColor, rows[0].szHole};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(std::string(fields[i], strnlen(fields[i], 32)), c.texts[i]) << i;
      // The row was filled with '#', so a zero in the last of the 32 bytes shows that the field
      // was written to its end and not just up to the end of a short text.
      EXPECT_EQ(fields[i][31], '\0');
    }
    EXPECT_EQ(rows[0].bValid, c.valid);
    EXPECT_EQ(rows[1].szSize[0], '#') << "a row past the count was written";
    free_(table);
  }
}

// The stand-in writes only a plain file directly in the job owner's temp
// folder; a name it would have to reach elsewhere is refused.
TEST_F(UsbStatus, ReplyOutsideTheTempFolderIsRefused) {
  const fs::path temp = fs::canonical(*platform::user_temp_dir(platform::current_user_name()));
  const fs::path outside = root_.path() / "outside";
  fs::create_directories(outside);
  // Two ways out of the folder by link: a directory link, and a file link whose target does not
  // exist yet, so that following it on write would create the file outside.
  fs::create_directory_symlink(outside, temp / "link");
  fs::create_symlink(outside / "target", temp / "linked");
  // In order: another folder, a subfolder, the parent by "..", a path through the directory link,
  // the file link itself, a relative name, and the folder with no file name at all. The subfolder
  // is made below, so its name fails for being nested and not for a missing folder.
  const std::string names[] = {
      (outside / "reply").string(),        (temp / "sub" / "reply").string(), (temp / ".." / "reply").string(),
      (temp / "link" / "reply").string(),  (temp / "linked").string(),        "reply",
      temp.string() + "/",
  };
  fs::create_directories(temp / "sub");
  usb::StandIn device(kTestPort, {usb::Mode::answer, "HDD=ENABLE"});
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    // The request is built by hand in the form the export sends, because the export chooses its
    // own reply name and could not be made to ask for these.
    const std::string text = "\x1b%-12345X@PJL \r\n@PJL INFO ZQOPTSTATUS\r\n@PJL COMMENT = \"" + name +
                             "\"\r\n\x1b%-12345X";
    // Writable arrays, since DOC_INFO_1W takes non-const strings.
    WCHAR doc[] = u"Printer Configuration", type[] = u"XPS_PASS";
    DOC_INFO_1W info{doc, nullptr, type};
    ASSERT_NE(StartDocPrinterW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer_.get(), const_cast<char*>(text.data()), DWORD(text.size()), &written));
    ASSERT_TRUE(EndDocPrinter(printer_.get()));
  }
  // One device serves the whole loop, so its list of refusals has to hold one entry per name.
  EXPECT_EQ(device.refused().size(), std::size(names));
  EXPECT_TRUE(device.written().empty());
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(temp / "sub" / "reply"));
}

// A reply name the request cannot quote (a quote or control character in the
// temp folder's path) sends no job at all.
TEST_F(UsbStatus, UnquotableReplyNameSendsNoJob) {
  // One name for each kind of unquotable character: the quote would end the COMMENT string early,
  // and the tab is a control character.
  for (const char* user : {"o\"hara", "tab\tuser"}) {
    SCOPED_TRACE(user);
    platform::PortJob seen;
    platform::set_port_hook(kTestPort, [&](const platform::PortJob& j) {
      seen = j;
      return DWORD{ERROR_SUCCESS};
    });
    platform::set_current_user_name(user);
    std::vector<DWORD> waits;
    platform::set_sleep_hook([&](DWORD ms) { waits.push_back(ms); });
    EXPECT_EQ(get_(printer_.get()), nullptr);
    platform::set_sleep_hook({});
    platform::set_current_user_name("");
    // seen is filled just by the port hook, so empty data means no job content reached the port.
    EXPECT_TRUE(seen.data.empty());
    // The export gives up before its first wait, instead of spending five seconds on a reply
    // nobody was asked for.
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(queued_jobs(), 0u);
  }
}

}  // namespace
