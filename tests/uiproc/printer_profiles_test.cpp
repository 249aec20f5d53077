// The printer's own profile list: the device-login answer decoded into the
// query block (which items land in which list, the count's bounds, the
// storage words), the block turned into the sheet's printer lists with the
// model's locations, and the answer fetched through the stand-in device-login
// library beside the attached model.
#include "support/fake_devapiclient/fake_devapiclient.h"
#include "support/model_edit.h"
#include "uiproc_state.h"

#include <device_login_client.h>
#include <printer_profiles.h>

#include <common/records/record_text.h>
#include <common/tables/model_info.h>

#include <platform/loader.h>
#include <platform/root.h>
#include <platform/memory.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds a device's profile answer byte by byte, decodes it and follows the rows into the sheet's
// lists. answer lays out the count and the rows, DecodeDevProfileList turns them into a block of
// three lists, and TakePrinterProfileLists fills the sheet's RGB rows from list 0 and its
// destination rows from list 2. The derived fixtures change the model or add a device-login
// library, and do so before the base SetUp runs. An Item only points at its texts, which must live
// until answer has copied them.
struct Item {
  const char* state;
  const char* name;
  const char* file;
  const char* storage;
  const char* cls;
  const char* space;
};

// An answer whose count field holds count and whose rows are items (filling
// every field to its end where a text is that long, without a NUL).
std::array<BYTE, kDconProfileListBytes> answer(uint32_t count, const std::vector<Item>& items) {
  // Zeroed first, so rows beyond items read as empty ones.
  std::array<BYTE, kDconProfileListBytes> out{};
  // Written apart from the number of items, so that a test can announce more or fewer rows than it
  // supplies.
  std::memcpy(out.data(), &count, sizeof count);
  for (size_t i = 0; i < items.size(); ++i) {
    DevProfileItem row{};
    // Cuts a text to its field and adds no NUL. A shorter text ends at the zeros row was made
    // with.
    const auto put = [](auto& field, const char* text) {
      std::memcpy(field, text, std::min(std::strlen(text), sizeof field));
    };
    put(row.szState, items[i].state);
    put(row.szName, items[i].name);
    put(row.szFileName, items[i].file);
    put(row.szStorage, items[i].storage);
    put(row.szClass, items[i].cls);
    put(row.szSpace, items[i].space);
    // Rows follow the head without gaps. Nothing here checks the end of the array, so items must
    // fit in it; the tests use 20 at most.
    std::memcpy(out.data() + kDevProfileListHead + i * sizeof row, &row, sizeof row);
  }
  return out;
}

// Frees the decoded block even when an ASSERT leaves the test early. Do not copy one: both copies
// would free the same pointer.
struct Block {
  MIB_ProfileInfo* info = nullptr;
  ~Block() { FreeProfileInfo(info); }
};

// Gives each row as file@location; a row whose location is empty ends in the bare @.
std::vector<std::string> files_of(const MIB_ProfileList& list) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < list.nCount; ++i)
    out.push_back(std::string(read_ansi_field(list.pItems[i].szFileName)) + "@" +
                  std::string(read_ansi_field(list.pItems[i].szLocation)));
  return out;
}

class PrinterProfiles : public AttachedModelTest {
 protected:
  // work_ starts out zeroed, so this also runs for tests that never filled its lists.
  void TearDown() override {
    FreePrinterProfileLists(work_);
    AttachedModelTest::TearDown();
  }
  // Gives each row as name@location id/colour space, so scan.icc@0/6 is a hard disk profile (id 0)
  // in RGB (6).
  std::vector<std::u16string> rows_of(const PrnProfileInfo* rows, DWORD count) {
    std::vector<std::u16string> out;
    for (DWORD i = 0; i < count; ++i)
      out.push_back(read_wide_field(rows[i].szDownloadName) + u"@" +
                    platform::to_utf16(std::to_string(rows[i].dwSrcType.get())) + u"/" +
                    platform::to_utf16(std::to_string(rows[i].nColorSpace.get())));
    return out;
  }
  PageWorkData work_{};
};

// Four of the nine rows survive. Dropped are the one that is Off, the one whose state is "on" in
// small letters, the printer class with RGB, the scanner class with CMYK, and the Link class.
TEST_F(PrinterProfiles, DecoderKeepsUsableRowsOfTheirClassAndSpace) {
  const auto bytes = answer(9, {
                                   {"On", "Office", "scan.icc", "DownloadHdd", "Scnr", "RGB"},
                                   {"On", "Screen", "mon.icc", "DownloadFlashRom", "Mntr", "RGB"},
                                   {"Off", "Idle", "off.icc", "DownloadHdd", "Scnr", "RGB"},
                                   {"On", "Wrong", "prtrgb.icc", "DownloadHdd", "Prtr", "RGB"},
                                   {"On", "Gloss", "gloss.icc", "DownloadRam", "Prtr", "CMYK"},
                                   {"On", "Odd", "odd.icc", "DownloadTape", "Prtr", "CMYK"},
                                   {"on", "Case", "case.icc", "DownloadHdd", "Scnr", "RGB"},
                                   {"On", "Scan CMYK", "scmyk.icc", "DownloadHdd", "Scnr", "CMYK"},
                                   {"On", "Link", "link.icc", "DownloadHdd", "Link", "RGB"},
                               });
  Block b;
  DecodeDevProfileList(bytes, &b.info);
  ASSERT_NE(b.info, nullptr);
  EXPECT_EQ(files_of(b.info->lists[0]), (std::vector<std::string>{"scan.icc@Prof_HDD", "mon.icc@Prof_Flash"}));
  // A storage word the decoder does not know leaves the location empty but keeps the row; it is
  // dropped only on the way into the sheet.
  EXPECT_EQ(files_of(b.info->lists[2]), (std::vector<std::string>{"gloss.icc@Prof_Memory", "odd.icc@"}));
  EXPECT_EQ(b.info->lists[1].nCount, 2u) << "as many simulation rows as destination rows";
  // The simulation rows are there in number only: no file name is filled in.
  EXPECT_EQ(b.info->lists[1].pItems[0].szFileName[0], '\0');
  EXPECT_EQ(b.info->lists[0].pItems[0].nColorSpace, kProfileRGB);
  EXPECT_EQ(b.info->lists[2].pItems[0].nColorSpace, kProfileCMYK);
  EXPECT_EQ(b.info->lists[1].pItems + b.info->lists[1].nCount, b.info->lists[2].pItems) << "rows follow in order";

  // Into the sheet: unknown and empty keywords are dropped.
  TakePrinterProfileLists(work_, *b.info);
  EXPECT_EQ(rows_of(work_.pPrnRgbProfiles, work_.cPrnRgbProfiles), (std::vector<std::u16string>{u"scan.icc@0/6", u"mon.icc@1/6"}));
  EXPECT_EQ(rows_of(work_.pPrnDestProfiles, work_.cPrnDestProfiles), (std::vector<std::u16string>{u"gloss.icc@2/10"}));
}

// Only the low 16 bits count, and they are then held to 20: 0x10005 gives 5, 0x10000 gives 0, and
// 0xFFFF, which is 65535, gives 20.
TEST_F(PrinterProfiles, CountIsItsLowWordHeldToTwentyItems) {
  // All twenty rows are usable, so a smaller result can come only from the count.
  std::vector<Item> many(20, {"On", "P", "rgb.icc", "DownloadHdd", "Mntr", "RGB"});
  const struct {
    uint32_t count;
    DWORD rows;
  } cases[] = {{0, 0}, {5, 5}, {0x10005, 5}, {20, 20}, {25, 20}, {0xFFFF, 20}, {0x10000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Block b;
    DecodeDevProfileList(answer(c.count, many), &b.info);
    ASSERT_NE(b.info, nullptr);
    EXPECT_EQ(b.info->lists[0].nCount, c.rows);
    EXPECT_EQ(b.info->lists[2].nCount, 0u);
  }
}

// The cut happens in the second step: the decoder keeps all 64 characters of the name, and
// TakePrinterProfileLists shortens both names to 40.
TEST_F(PrinterProfiles, NamesFillingTheirFieldsAreCutToForty) {
  const std::string long_name(64, 'n'), long_file(64, 'f');
  Block b;
  DecodeDevProfileList(answer(1, {{"On", long_name.c_str(), long_file.c_str(), "DownloadHdd", "Prtr", "CMYK"}}), &b.info);
  ASSERT_NE(b.info, nullptr);
  ASSERT_EQ(b.info->lists[2].nCount, 1u);
  EXPECT_EQ(read_ansi_field(b.info->lists[2].pItems[0].szName), long_name) << "read within the device's field";
  TakePrinterProfileLists(work_, *b.info);
  ASSERT_EQ(work_.cPrnDestProfiles, 1u);
  EXPECT_EQ(read_wide_field(work_.pPrnDestProfiles[0].szProfileName), std::u16string(40, u'n'));
  EXPECT_EQ(read_wide_field(work_.pPrnDestProfiles[0].szDownloadName), std::u16string(40, u'f'));
}

// Id 0 is a real location, so a keyword that is not found has to give an empty result and not 0.
TEST_F(PrinterProfiles, LocationsByExactKeywordAndTheirNames) {
  EXPECT_EQ(FindProfileLocationId("Prof_HDD"), 0u);
  EXPECT_EQ(FindProfileLocationId("Prof_Flash"), 1u);
  EXPECT_EQ(FindProfileLocationId("Prof_MemoryCard1"), 3u);
  EXPECT_FALSE(FindProfileLocationId("prof_hdd"));
  EXPECT_FALSE(FindProfileLocationId(""));
  char16_t name[8] = u"junk";
  // Cutting still counts as success: the eight-character buffer takes seven characters and the
  // NUL.
  EXPECT_TRUE(GetProfileLocationName(3, name, std::size(name)));
  EXPECT_EQ(std::u16string(name), u"Memory ") << "cut to the buffer";
  EXPECT_FALSE(GetProfileLocationName(77, name, std::size(name)));
  // The buffer held the cut name until now, so this shows that an unknown id empties it.
  EXPECT_EQ(name[0], u'\0');
}

// A model that lists no printer memory drops what the printer keeps there.
class PrinterProfilesWithoutMemory : public PrinterProfiles {
 protected:
  // The edited model has to be in the driver folder before the base SetUp attaches it.
  void SetUp() override {
    testing_support::EditedModel model(root_.driver_dir() / "devproc.VPD");
    model.row("Prof_Location", "Prof_Memory", "");
    model.install(root_.driver_dir());
    PrinterProfiles::SetUp();
  }
};

// The same gloss.icc row reaches the sheet with id 2 under the full model. Here its location has
// no id, so only matte.icc is left.
TEST_F(PrinterProfilesWithoutMemory, RamProfilesAreDropped) {
  Block b;
  DecodeDevProfileList(answer(2, {{"On", "Gloss", "gloss.icc", "DownloadRam", "Prtr", "CMYK"},
                                  {"On", "Matte", "matte.icc", "DownloadHdd", "Prtr", "CMYK"}}),
                       &b.info);
  ASSERT_NE(b.info, nullptr);
  TakePrinterProfileLists(work_, *b.info);
  EXPECT_EQ(rows_of(work_.pPrnDestProfiles, work_.cPrnDestProfiles), (std::vector<std::u16string>{u"matte.icc@0/10"}));
}

// The stand-in device-login library beside the attached model's driver
// folder, where the client loads it from.
class PrinterProfilesOverDeviceLogin : public PrinterProfiles {
 protected:
  // The link goes in before the base SetUp, so the library is in place by the time the model is
  // attached.
  void SetUp() override {
    fs::create_symlink(FAKE_DEVAPICLIENT, root_.driver_dir() / "devapiclient.so");
    PrinterProfiles::SetUp();
    // Opened by the same path the client uses, so that the control functions act on the library
    // the client talks to.
    fake_.reset(LoadLibraryW(platform::os_path(root_.driver_dir() / "devapiclient.so").c_str()));
    ASSERT_TRUE(fake_.get());
    control<FakeDevApiResetFn>("FakeDevApi_Reset")();
  }
  // Every control call has to come before fake_ is released, because the functions live in that
  // library.
  void TearDown() override {
    control<FakeDevApiFinishFn>("FakeDevApi_Finish")();
    auto text = control<FakeDevApiTextFn>("FakeDevApi_Violations");
    // The first call asks for the size, which includes the NUL; with no violations the text is
    // therefore one NUL and not an empty string.
    std::string v(text(nullptr, 0), '\0');
    text(v.data(), static_cast<DWORD>(v.size()));
    EXPECT_EQ(v, std::string(1, '\0'));
    fake_ = UniqueHModule();
    PrinterProfiles::TearDown();
  }
  // F must match the export's real signature, since the cast checks nothing, and name must be one
  // the library exports.
  template <class F>
  F control(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(fake_.get(), name));
  }
  UniqueHModule fake_;
};

// Three requests share got and session on purpose: what one leaves behind shows whether the next
// really writes them.
TEST_F(PrinterProfilesOverDeviceLogin, AnswerCountsItsLowWordAndAFailureIsNoList) {
  std::vector<Item> items(6, {"On", "Gloss", "g.icc", "DownloadHdd", "Prtr", "CMYK"});
  const auto bytes = answer(0x10005, items);
  control<FakeDevApiSetProfileBytesFn>("FakeDevApi_SetProfileBytes")(bytes.data(), static_cast<DWORD>(bytes.size()));
  std::array<BYTE, kDconProfileListBytes> got{};
  bool session = false;
  EXPECT_TRUE(DconRequestProfileList(nullptr, nullptr, nullptr, "127.0.0.1", FALSE, got, nullptr, &session));
  EXPECT_TRUE(session);
  uint32_t count = 0;
  std::memcpy(&count, got.data(), sizeof count);
  // The request itself has already removed the high word, so the caller reads 5 and not 0x10005.
  EXPECT_EQ(count, 5u);
  Block b;
  DecodeDevProfileList(got, &b.info);
  ASSERT_NE(b.info, nullptr);
  EXPECT_EQ(b.info->lists[2].nCount, 5u);

  // A refused request: the library's bytes are dropped, the lists empty.
  control<FakeDevApiSetResultFn>("FakeDevApi_SetResult")("fileinfo", 1);
  EXPECT_FALSE(DconRequestProfileList(nullptr, nullptr, nullptr, "127.0.0.1", FALSE, got, nullptr, &session));
  EXPECT_TRUE(session);
  // got still held the five rows of the first answer, so the zeros show that the failed request
  // cleared it.
  EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](BYTE b) { return b == 0; }));
  Block empty;
  DecodeDevProfileList(got, &empty.info);
  // An answer of zeros still decodes to a block, so callers get empty lists and not a null
  // pointer.
  ASSERT_NE(empty.info, nullptr);
  EXPECT_EQ(empty.info->lists[0].nCount + empty.info->lists[2].nCount, 0u);

  // No session: none reported.
  control<FakeDevApiSetResultFn>("FakeDevApi_SetResult")("login", 1);
  EXPECT_FALSE(DconRequestProfileList(nullptr, nullptr, nullptr, "127.0.0.1", FALSE, got, nullptr, &session));
  // session was true after the refused request, so the failed login must have written false.
  EXPECT_FALSE(session);
}

}  // namespace
