// devproc's device queries through its exports against a real SNMP agent
// (snmpd on 127.0.0.1) that serves a printer's objects: installed options,
// consumables, stored overlay forms and colour profiles.
#include "fake_agent.h"
#include "snmpd_agent.h"

#include "support/deliverable.h"
#include "support/temp_root.h"

#include <common/records/device_query_records.h>
#include <common/peers/devproc_calls.h>

#include <platform/errors.h>
#include <platform/winsock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using snmp_test::SnmpdAgent;
using testing_support::Deliverable;


// Both table prefixes end just before the column number. Column, ".1." and a one-based row number
// complete an object name, so the storage kind of the second overlay form is kOverlay + "2" +
// ".1.2".
const std::string kOverlay = ".1.3.6.1.4.1.47193.1.1.1.1.6.12.1.1.";
const std::string kProfile = ".1.3.6.1.4.1.47193.1.1.1.1.6.13.1.1.";
// Longer than what an overlay row returns: the overlay test expects this name back cut to its
// first 127 characters.
const std::string kLongName(200, 'n');

// Builds the agent's configuration lines. An override line makes snmpd answer that object with the
// given type and value in place of its own. The numbers expected by the tests below are worked out
// from these values, so a change here must be carried into them.
std::vector<std::string> printer_rows() {
  std::vector<std::string> rows = {
      "sysDescr ARVELON tarvin 6275",
      "sysObjectID .1.3.6.1.4.1.47193.1.1",
      // Memory 1000 MB: no candidate of the table.
      "override .1.3.6.1.2.1.25.2.3.1.5.1 integer 1000",
      // Storage 2 removable, 3 the removable type with one arc more, 5 memory.
      "override .1.3.6.1.2.1.25.2.3.1.2.2 object_id .1.3.6.1.2.1.25.2.1.5",
      "override .1.3.6.1.2.1.25.2.3.1.2.3 object_id .1.3.6.1.2.1.25.2.1.5.7",
      "override .1.3.6.1.2.1.25.2.3.1.2.5 object_id .1.3.6.1.2.1.25.2.1.2",
      // Input 2 present, input 3 unknown to the agent.
      "override .1.3.6.1.2.1.43.8.2.1.2.1.2 integer 4",
      "override .1.3.6.1.2.1.43.13.4.1.2.1.2 timeticks 100",
      "override .1.3.6.1.4.1.47193.1.1.1.5.6.3.1.5.1 integer 11",
      // Consumables: maximum 0 and level 5; 335 of 1000; counters near 2^32;
      // a level over its maximum; a state row at -3.
      "override .1.3.6.1.2.1.43.11.1.1.8.1.1 integer 0",
      "override .1.3.6.1.2.1.43.11.1.1.9.1.1 integer 5",
      "override .1.3.6.1.2.1.43.11.1.1.8.1.2 integer 1000",
      "override .1.3.6.1.2.1.43.11.1.1.9.1.2 unsigned 335",
      "override .1.3.6.1.2.1.43.11.1.1.8.1.3 counter 4294967295",
      "override .1.3.6.1.2.1.43.11.1.1.9.1.3 counter 2147483648",
      "override .1.3.6.1.2.1.43.11.1.1.8.1.4 integer 200",
      "override .1.3.6.1.2.1.43.11.1.1.9.1.4 integer 201",
      "override .1.3.6.1.2.1.43.11.1.1.8.1.8 integer 1",
      "override .1.3.6.1.2.1.43.11.1.1.9.1.8 integer -3",
  };
  // Overlay forms: storage kind (2), path (3), name (4).
  const struct {
    // Selects the request that lists the form: kind 2 comes back for a second argument of 1, kind
    // 1 for an argument of 0.
    int kind;
    // The folder in front of the slash becomes the location and the rest the file name. "cf/"
    // gives OvlForm_MemoryCard1, "HD/" gives OvlForm_HDD, and a path without a folder is expected
    // under OvlForm_HDD as well.
    const char* path;
    std::string name;
  } forms[] = {{2, "cf/invoice.vfo", "Invoice"}, {2, "HD/letter.vfo", kLongName}, {1, "HD/memo.vfo", "Memo"},
               {2, "plain.vfo", "Plain"}};
  // The bound repeats the number of forms above and has to grow with it, or a new form is never
  // served.
  for (int i = 0; i < 4; ++i) {
    const std::string row = ".1." + std::to_string(i + 1);
    rows.push_back("override " + kOverlay + "2" + row + " integer " + std::to_string(forms[i].kind));
    rows.push_back("override " + kOverlay + "3" + row + " octet_str " + forms[i].path);
    rows.push_back("override " + kOverlay + "4" + row + " octet_str \"" + forms[i].name + "\"");
  }
  // Colour profiles: location (2), name (3), file (4), class (5), space (6).
  const struct {
    // Expected back as a location name: 5 as Prof_MemoryCard1 and 1 as internalROM. The profiles
    // at 4, 9 and 2 are expected in no list.
    int location;
    const char* name;
    const char* file;
    // Class and space together decide the lists: class 2 with space 6 is expected in list 0, class
    // 3 with space 10 in lists 1 and 2. The space number itself is returned unchanged.
    int cls, space;
  } profiles[] = {{4, "Link", "link.icc", 4, 6},
                  {5, "Press", "press.icc", 3, 10},
                  {1, "Photo", "photo.icc", 2, 6},
                  {9, "Nowhere", "nowhere.icc", 1, 6},
                  {2, "Grey", "grey.icc", 1, 7}};
  for (int i = 0; i < 5; ++i) {
    const std::string row = ".1." + std::to_string(i + 1);
    const auto& p = profiles[i];
    rows.push_back("override " + kProfile + "2" + row + " integer " + std::to_string(p.location));
    rows.push_back("override " + kProfile + "3" + row + " octet_str " + p.name);
    rows.push_back("override " + kProfile + "4" + row + " octet_str " + p.file);
    rows.push_back("override " + kProfile + "5" + row + " integer " + std::to_string(p.cls));
    rows.push_back("override " + kProfile + "6" + row + " integer " + std::to_string(p.space));
  }
  return rows;
}

// Two agents for the whole suite: a printer with its objects, and one that
// knows only its system group (empty tables, no consumables).
class SnmpAgent : public testing_support::RootTest {
 protected:
  // Starts the agents once, since each is a separate snmpd. A failed start raises no test failure
  // here; the null pointer makes SetUp skip the tests with the text in why_.
  static void SetUpTestSuite() {
    printer_ = SnmpdAgent::start(printer_rows(), why_);
    // Not tried after a failed first start, so why_ keeps the reason of that first failure.
    if (printer_) bare_ = SnmpdAgent::start({"sysDescr Another printer"}, why_);
  }
  static void TearDownTestSuite() {
    // Loops over pointers to the two owners, because a unique_ptr cannot be copied into the list.
    // Either may be null when its start failed, and errors() has to be read before reset()
    // destroys the agent.
    for (auto* agent : {&printer_, &bare_}) {
      if (*agent) {
        EXPECT_EQ((*agent)->errors(), "");
      }
      agent->reset();
    }
  }
  // Directs the queries to the printer agent before the library is loaded. The skip leaves at
  // once, so devproc_ is then still null; TearDown runs all the same and resets an empty pointer
  // without effect.
  void SetUp() override {
    if (!printer_ || !bare_) GTEST_SKIP() << why_;
    use(*printer_);
    devproc_ = std::make_unique<Deliverable>("devproc");
    ASSERT_TRUE(*devproc_);
  }
  // Unloads the library first and then takes back the port, which is set outside the fixture
  // object and would otherwise carry over into the next test.
  void TearDown() override {
    devproc_.reset();
    platform::set_snmp_port(0);
  }
  // Both agents sit at the same address and differ by port, so changing the port is enough to
  // change the printer that the next query reaches.
  static void use(const SnmpdAgent& agent) { platform::set_snmp_port(agent.port()); }

  // F is the function type of the export and has to be named by the caller. Nothing here checks it
  // against the name, so a wrong pair would call the export with the wrong signature.
  template <class F>
  F get(const char* name) {
    return devproc_->get<F>(name);
  }

  // A writable array, not a literal. Sixteen bytes hold the longest dotted IPv4 address, 15
  // characters, and its terminator.
  char address_[16] = "127.0.0.1";
  std::unique_ptr<Deliverable> devproc_;
  // Shared by the suite, while devproc_ is loaded anew for each test.
  static inline std::unique_ptr<SnmpdAgent> printer_, bare_;
  static inline std::string why_;
};

// Zeroed first, so the copy of at most size - 1 characters stays terminated. The value starts as
// "stale" so that an answer of "" can be told from a row the call never wrote.
OptionReqItem option_row(const char* name) {
  OptionReqItem row{};
  std::strncpy(row.szOption, name, sizeof row.szOption - 1);
  std::strcpy(row.szValue, "stale");
  return row;
}

// Sends the option names in one call and reads the answers from the same rows. "opintray2" checks
// that the case of a name does not matter: the answer has the spelling EnaOpInTray2. An unmatched
// memory size gives an empty value, yet the call as a whole succeeds.
TEST_F(SnmpAgent, InstalledOptions) {
  const std::map<std::string, std::string> expected = {
      {"OpMachine", "OpMachine1"},
      {"OpMemory", ""},
      {"OpMemoryCard1", "EnaOpMemoryCard1CNG"},
      {"OpHDD", "DisOpHDD"},
      {"opintray2", "EnaOpInTray2"},
      {"OpInTray3", "DisOpInTray3"},
      {"OpDuplex", "EnaOpDuplex"},
      {"OpOutTray1", "EnaOpOutTray1"},
      {"OpOutTray2", "DisOpOutTray2"},
      {"OpStapler", ""},
  };
  std::vector<OptionReqItem> rows;
  // The rows follow the map's sorted order, not the order written above; "opintray2" goes last
  // because lower case sorts after upper case.
  for (const auto& [name, value] : expected) rows.push_back(option_row(name.c_str()));
  ASSERT_TRUE(get<peers::devproc::MIB_OptionRequestFn>("MIB_OptionRequest")(address_, static_cast<UINT>(rows.size()), rows.data()));
  // Looks the answer up by the name in the returned row, so a call that changed szOption would
  // make at() throw.
  for (const auto& row : rows) EXPECT_EQ(row.szValue, expected.at(row.szOption)) << row.szOption;

  // The same through the printer-information export, with trays cleared
  // after their keyword.
  std::vector<OptionReqItem> again{option_row("OpInTray2")};
  // Size and valid flag are filled in beforehand, so that the clearing expected below is visible;
  // the keyword in szTray has to survive it.
  TrayStatusItem tray{};
  std::strcpy(tray.szTray, "Tray2");
  std::strcpy(tray.szSize, "A4");
  tray.bValid = 1;
  BOOL model_ok = FALSE;
  ASSERT_TRUE(get<peers::devproc::DDProc_GetPrinterInfo_MIBFn>("DDProc_GetPrinterInfo_MIB")(address_, &model_ok, 1, again.data(), 1, &tray));
  EXPECT_TRUE(model_ok);
  EXPECT_STREQ(again[0].szValue, "EnaOpInTray2");
  EXPECT_STREQ(tray.szTray, "Tray2");
  EXPECT_STREQ(tray.szSize, "");
  EXPECT_EQ(tray.bValid, 0);

  EXPECT_TRUE(get<peers::devproc::MIB_IsAccessOKFn>("MIB_IsAccessOK")(address_));
  // Clears the error code so that the value read afterwards can come only from the refused call
  // with its null row pointer.
  SetLastError(0);
  EXPECT_FALSE(get<peers::devproc::MIB_OptionRequestFn>("MIB_OptionRequest")(address_, 1, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Takes the consumable names from the library's own table, asks for all of them in one call and
// compares nine of the twelve rows. A table entry of kind 999 ends the list and is not a
// consumable.
TEST_F(SnmpAgent, Consumables) {
  const MrkSupItem* table = get<peers::devproc::GET_MrkSupItemListFn>("GET_MrkSupItemList")();
  std::vector<MrkSupReqItem> rows;
  for (int i = 0; table[i].nKind != 999; ++i) {
    MrkSupReqItem row{};
    std::strcpy(row.szName, table[i].szName);
    // Zero is a valid answer for both fields, so -7 marks a row that the call left alone.
    row.nKind = row.nValue = -7;
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 12u);
  ASSERT_TRUE(get<peers::devproc::MIB_MrkSupRequestFn>("MIB_MrkSupRequest")(address_, static_cast<UINT>(rows.size()), rows.data()));
  const struct {
    const char* name;
    // Kind 1 carries a percentage rounded to nearest: 335 of 1000 is 33.5 and gives 34, 2147483648
    // of 4294967295 gives 50. That pair works only when read as unsigned numbers. A level of 201
    // of 200 would round to 101 and is held at 100.
    int kind, value;
    // A COLORREF has blue in its high colour byte and red in the low one, so 0x00FFFF00 is cyan
    // and 0x0000FFFF yellow. The rows of other kinds have 0 here.
    COLORREF bar;
  } expected[] = {
      {"Consumable1", 0, 0, 0},            {"Consumable2", 1, 100, 0x00FFFF00}, {"Consumable3", 1, 34, 0x00FF00FF},
      {"Consumable4", 1, 50, 0x0000FFFF},  {"Consumable5", 0, 0, 0},            {"Consumable6", 3, 0, 0},
      {"Consumable10", 3, 0, 0},           {"Consumable11", 2, 5, 0},           {"Consumable12", 3, 0, 0},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return std::string(r.szName) == e.name; });
    // Has to stop the test: the checks after it dereference the iterator.
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->nKind, e.kind);
    EXPECT_EQ(it->nValue, e.value);
    EXPECT_EQ(it->crBar, e.bar);
  }

  // A name the table does not have fails the call; the rows before it are
  // answered, the rows after it stay as they were.
  MrkSupReqItem two[3] = {};
  // Lower case on purpose: the row is still answered, so consumable names are matched without
  // regard to case.
  std::strcpy(two[0].szName, "consumable2");
  std::strcpy(two[1].szName, "Toner");
  std::strcpy(two[2].szName, "Consumable3");
  two[2].nValue = 42;
  EXPECT_FALSE(get<peers::devproc::MIB_MrkSupRequestFn>("MIB_MrkSupRequest")(address_, 3, two));
  EXPECT_EQ(two[0].nValue, 100);
  EXPECT_EQ(two[2].nValue, 42);
}

// Lists the forms of one storage kind for each call. The result is a single block with the items
// straight after the header, and the one release call ends the life of both, so nothing in info
// may be read after it.
TEST_F(SnmpAgent, StoredOverlayForms) {
  auto request = get<peers::devproc::MIB_OverlayRequestFn>("MIB_OverlayRequest");
  auto release = get<peers::devproc::MIB_FreeOverlayInfoFn>("MIB_FreeOverlayInfo");
  MIB_OverlayInfo* info = request(address_, 1);
  ASSERT_NE(info, nullptr) << GetLastError();
  // Guards the loop below, which reads three items whatever the count.
  ASSERT_EQ(info->nCount, 3u);
  EXPECT_EQ(reinterpret_cast<char*>(info->pItems), reinterpret_cast<char*>(info) + sizeof(MIB_OverlayInfo));
  const struct {
    std::string name, file, location;
  } expected[] = {{"Invoice", "invoice.vfo", "OvlForm_MemoryCard1"},
                  {std::string(127, 'n'), "letter.vfo", "OvlForm_HDD"},
                  {"Plain", "plain.vfo", "OvlForm_HDD"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(info->pItems[i].szName, expected[i].name);
    EXPECT_EQ(info->pItems[i].szFileName, expected[i].file);
    EXPECT_EQ(info->pItems[i].szLocation, expected[i].location);
  }
  release(info);

  info = request(address_, 0);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->nCount, 1u);
  EXPECT_STREQ(info->pItems[0].szName, "Memo");
  release(info);

  // The second argument takes 0 or 1; with 2 the call returns null and sets the error code, unlike
  // an empty list, which is a block with count 0.
  SetLastError(0);
  EXPECT_EQ(request(address_, 2), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Checks how the five rows are sorted into the three lists. Photo and Press remain; Press stands
// in two lists, as two items.
TEST_F(SnmpAgent, StoredColourProfiles) {
  // The model uses no device-link profiles: the class-4 row is in no list.
  MIB_ProfileInfo* info = get<peers::devproc::MIB_ProfileRequestFn>("MIB_ProfileRequest")(address_);
  ASSERT_NE(info, nullptr) << GetLastError();
  // Joins name, file, location and space into one string, so comparing the vectors checks count,
  // order and fields together. It reads through info and must not be called after the release.
  auto names = [&](int list) {
    std::vector<std::string> out;
    for (DWORD i = 0; i < info->lists[list].nCount; ++i)
      out.push_back(std::string(info->lists[list].pItems[i].szName) + "|" + info->lists[list].pItems[i].szFileName +
                    "|" + info->lists[list].pItems[i].szLocation + "|" +
                    std::to_string(info->lists[list].pItems[i].nColorSpace));
    return out;
  };
  EXPECT_EQ(names(0), (std::vector<std::string>{"Photo|photo.icc|internalROM|6"}));
  EXPECT_EQ(names(1), (std::vector<std::string>{"Press|press.icc|Prof_MemoryCard1|10"}));
  EXPECT_EQ(names(2), (std::vector<std::string>{"Press|press.icc|Prof_MemoryCard1|10"}));
  EXPECT_EQ(reinterpret_cast<char*>(info->lists[0].pItems), reinterpret_cast<char*>(info) + sizeof(MIB_ProfileInfo));
  // List 0 holds one item, so list 1 begins one item further on in the same block.
  EXPECT_EQ(info->lists[1].pItems, info->lists[0].pItems + 1);
  get<peers::devproc::MIB_FreeProfileInfoFn>("MIB_FreeProfileInfo")(info);
}

// Separates "nothing stored" from "no answer": an agent that replies but lacks the tables yields
// non-null results with zero counts, and these still have to be released.
TEST_F(SnmpAgent, AnAgentWithoutThePrintersObjects) {
  use(*bare_);
  MIB_OverlayInfo* forms = get<peers::devproc::MIB_OverlayRequestFn>("MIB_OverlayRequest")(address_, 1);
  ASSERT_NE(forms, nullptr);
  EXPECT_EQ(forms->nCount, 0u);
  get<peers::devproc::MIB_FreeOverlayInfoFn>("MIB_FreeOverlayInfo")(forms);
  MIB_ProfileInfo* profiles = get<peers::devproc::MIB_ProfileRequestFn>("MIB_ProfileRequest")(address_);
  ASSERT_NE(profiles, nullptr);
  for (const auto& list : profiles->lists) EXPECT_EQ(list.nCount, 0u);
  get<peers::devproc::MIB_FreeProfileInfoFn>("MIB_FreeProfileInfo")(profiles);

  // The option call succeeds here too: the unknown machine gets an empty value, the missing tray
  // the Dis form.
  std::vector<OptionReqItem> rows{option_row("OpMachine"), option_row("OpInTray2")};
  ASSERT_TRUE(get<peers::devproc::MIB_OptionRequestFn>("MIB_OptionRequest")(address_, 2, rows.data()));
  EXPECT_STREQ(rows[0].szValue, "");
  EXPECT_STREQ(rows[1].szValue, "DisOpInTray2");
}

TEST_F(SnmpAgent, UnreachableAgents) {
  // A community the agent does not know: it stays silent, two sends of a
  // second each.
  devproc_.reset();
  // The file is changed while the library is unloaded, and the library loaded afterwards is the
  // one that queries with the new community.
  const auto keys = root_.driver_dir() / "cipherkeys.conf";
  std::string text;
  {
    std::ifstream in(keys);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // 21 is the length of the text being replaced. If the text is not in the file, find() returns
  // npos and replace() throws, so the test cannot go on with the old community.
  text.replace(text.find("snmp-community public"), 21, "snmp-community private");
  std::filesystem::remove(keys);
  {
    // The inner block closes the stream, so the whole text is written before the library loads.
    std::ofstream out(keys);
    out << text;
  }
  std::filesystem::permissions(keys, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  devproc_ = std::make_unique<Deliverable>("devproc");
  // Taken after loading, so that only the query is timed.
  const auto start = std::chrono::steady_clock::now();
  SetLastError(0);
  EXPECT_FALSE(get<peers::devproc::MIB_IsAccessOKFn>("MIB_IsAccessOK")(address_));
  EXPECT_EQ(GetLastError(), 4102u);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Two waits of one second make 2000 ms; the lower bound leaves 100 ms for timer tolerance, the
  // upper one two seconds for a slow machine.
  EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
  EXPECT_LT(elapsed, std::chrono::milliseconds(4000));

  // No agent at all: the refusal comes back at once.
  platform::set_snmp_port(snmp_test::unused_udp_port());
  SetLastError(0);
  EXPECT_FALSE(get<peers::devproc::MIB_IsAccessOKFn>("MIB_IsAccessOK")(address_));
  EXPECT_EQ(GetLastError(), 0xFFFFFFFFu);
  // Neither TRUE nor FALSE, so a 7 afterwards proves that the failed call did not write the flag.
  BOOL model_ok = 7;
  OptionReqItem row = option_row("OpHDD");
  EXPECT_FALSE(get<peers::devproc::DDProc_GetPrinterInfo_MIBFn>("DDProc_GetPrinterInfo_MIB")(address_, &model_ok, 1, &row, 0, nullptr));
  EXPECT_EQ(model_ok, 7);
  EXPECT_STREQ(row.szValue, "stale");
}

}  // namespace
