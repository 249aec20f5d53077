// A document sheet's list cache on a printer of the test root over the
// compiled model: what the first load takes from the stores and caps, what
// the overlay selection becomes without forms, the fixed-setting list by its
// size, what a save writes back (credentials only enciphered), the
// favourite's replacements and the list positions they leave; the printer's
// profile lists read and written whole.
#include "driver_cipher.h"
#include "sheet_printer_fixture.h"
#include "watermark_rows.h"

#include <list_positions.h>
#include <printer_key_name.h>
#include <printer_queries.h>
#include <profile_lists.h>
#include <sheet_lists.h>
#include <sheet_objects.h>
#include <text_utilities.h>
#include <watermark_lists.h>

#include <common/credentials/credential_store.h>
#include <common/host/user_key.h>
#include <common/records/option_rows.h>
#include <common/tables/devoption_table.h>
#include <common/modeldata/vpd_reader.h>
#include <common/records/record_text.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The shared watermark list is written by printer name alone, the user's lists by printer and
// driver name together. kDriver has to be the name the printer is opened with in SetUp, or the
// helpers would write where the sheet does not read.
constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";

// Keeps list order, so comparing two results checks both which watermarks are there and where they
// stand. The strings are copies and outlive the list they came from.
std::vector<std::string> keys_of(std::span<const WMInfo> list) {
  std::vector<std::string> out;
  for (const WMInfo& w : list) out.emplace_back(read_ansi_field(w.szKey));
  return out;
}

// The prefix tells a shared row from a private one with the same key: shared S0 gives "S:S0", a
// private row with that key "P:S0".
std::vector<std::string> order_of(std::span<const WMOrder> rows) {
  std::vector<std::string> out;
  for (const WMOrder& r : rows) out.push_back((r.bPublic.get() ? "S:" : "P:") + std::string(read_ansi_field(r.szKey)));
  return out;
}

// A plain global because the callback is a bare function pointer with nothing of the test bound to
// it. SetUp zeroes it, and a test with several loads zeroes it again before each load it measures.
int g_apply_now = 0;
// Only the apply-now reason is counted, so other calls a load may make through the same callback
// do not disturb the expected numbers.
LONG count_apply_now(CPSUICBPARAM* param, OEMCUIPPARAM*) {
  if (param && param->Reason == CPSUICB_REASON_APPLYNOW) ++g_apply_now;
  return 0;
}

class SheetLists : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // An ASSERT inside open_printer only leaves open_printer; the wrapper makes SetUp stop as well
    // instead of going on without a printer.
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
    g_apply_now = 0;
    cp_.OEMCUIPCallback = count_apply_now;
  }
  void TearDown() override {
    // Runs before the base teardown because the lists hang from the sheet's work data. A test that
    // has already released them does no harm, as a second release finds empty slots.
    SheetLists_Release(&page_);
    SheetPrinterTest::TearDown();
  }
  // A reference to the sheet's own data: a test that changes a count or a slot here changes what
  // the next load, save or release works on.
  PageWorkData& work() { return doc_->doc.WorkData; }
  // Decides which kind of form list the next load makes. A list already in its slot is kept, so to
  // change the kind release first, then set this, then load.
  void use_host_forms(bool host) { model().fsOverlay_DlgType = host ? 1 : 0; }
  // Byte i holds i + 1 cut to eight bits: byte 0 is 1, byte 255 is 0 (256 & 0xFF) and byte 259 is
  // 4. A 100-byte value therefore has no zero in it that could pass for a cleared list.
  void set_fix_setting(size_t bytes) {
    std::vector<BYTE> value(bytes);
    for (size_t i = 0; i < bytes; ++i) value[i] = static_cast<BYTE>(i + 1);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DD-FixSetting", REG_BINARY, value.data(), static_cast<DWORD>(bytes)),
              ERROR_SUCCESS);
  }
  // Device forms "F<n>" at location 1, each registered in the user's list.
  void store_device_forms(int n) {
    const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver);
    for (int i = 1; i <= n; ++i) {
      const std::u16string name = u"Form" + platform::to_utf16(std::to_string(i));
      const std::u16string row = u"F" + platform::to_utf16(std::to_string(i)) + u",Title,1";
      // The byte size counts the terminator: "F1,Title,1" has 10 characters, so 22 bytes are
      // stored.
      ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(row.c_str()),
                               static_cast<DWORD>((row.size() + 1) * 2)),
                ERROR_SUCCESS);
    }
    // The rows carry no total of their own; the count is a separate value and has to agree with
    // the number of FormN values written above.
    const DWORD count = static_cast<DWORD>(n);
    ASSERT_EQ(RegSetValueExW(key.get(), u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
              ERROR_SUCCESS);
  }
};

TEST_F(SheetLists, WatermarksAreCappedOnLoadAndSavedAsShown) {
  // Both lists go over their caps by five, 35 against 30 and 25 against 20, so the load has to cut
  // each one by itself.
  ASSERT_TRUE(WritePrinterWMarkList(kPrinter, marks("S", 35)));
  ASSERT_TRUE(WriteUserWMarkList(kPrinter, kDriver, marks("P", 25)));
  SheetLists_Load(&page_);
  ASSERT_TRUE(work().pPublicWmk && work().pPrivateWmk && work().pWmkOrder);
  ASSERT_EQ(work().cPublicWmk, 30u);
  ASSERT_EQ(work().cPrivateWmk, 20u);
  // The cut takes the tail: S30 to S34 and P20 to P24 are dropped and the rest keep their stored
  // order.
  EXPECT_EQ(keys_of({work().pPublicWmk, 30}), keys_of(marks("S", 30)));
  EXPECT_EQ(keys_of({work().pPrivateWmk, 20}), keys_of(marks("P", 20)));
  // A face this system lacks is replaced as the list is loaded.
  EXPECT_EQ(read_wide_field(work().pPublicWmk[0].szFontName), u"Arial");
  // Every loaded watermark has its order row, shared first.
  ASSERT_EQ(work().cWmkOrder, 50u);
  EXPECT_EQ(order_of({work().pWmkOrder, 1})[0], "S:S0");
  // 30 shared rows fill positions 0 to 29, so the last of the 20 private ones, P19, stands at 30 +
  // 19 = 49.
  EXPECT_EQ(order_of({work().pWmkOrder + 49, 1})[0], "P:P19");

  SheetLists_Save(&page_);
  // The save replaces the stored list with what the sheet holds, so the five shared watermarks cut
  // on load are now gone from the store too.
  EXPECT_EQ(keys_of(ReadPrinterWMarkList(printer_.get())), keys_of({work().pPublicWmk, 30}));
  EXPECT_EQ(ReadUserWMarkList(kPrinter, kDriver).size(), 20u);

  // A later page's load finds the slots filled and keeps what was edited.
  work().cPublicWmk = 2;
  // The count of 2 is only a marker over an array of 30; a load that read the store again would
  // put 30 back.
  SheetLists_Load(&page_);
  EXPECT_EQ(work().cPublicWmk, 2u);

  SheetLists_Release(&page_);
  SheetLists_Release(&page_);  // every page's destroy runs it
  // Pointers and counts have to be cleared together: a later load takes a filled slot as loaded,
  // and a count left over a null pointer would be walked.
  EXPECT_FALSE(work().pPublicWmk || work().pPrivateWmk || work().pWmkOrder || work().pFormList);
  EXPECT_EQ(work().cPublicWmk + work().cPrivateWmk + work().cWmkOrder, 0u);
  for (size_t i = 0; i < kSheetInterSheetLists; ++i) EXPECT_EQ(inter_sheet_list(work(), i), nullptr);
}

TEST_F(SheetLists, FixedSettingListByItsStoredSize) {
  // 260 bytes is the one size accepted. A shorter and a longer value both leave the list unused,
  // so the check is for equality and not for a minimum.
  const struct {
    const char* name;
    size_t bytes;  // 0: no value
    bool used;
  } rows[] = {{"no value", 0, false}, {"100 bytes", 100, false}, {"260 bytes", 260, true}, {"300 bytes", 300, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Removes what the previous row stored. The result is not checked because the first row has
    // nothing to delete.
    DeletePrinterDataW(printer_.get(), u"DD-FixSetting");
    if (row.bytes) ASSERT_NO_FATAL_FAILURE(set_fix_setting(row.bytes));
    // The 0xEE fill makes a list the load cleared differ from one it did not touch. No release is
    // needed between rows, unlike for the lists held by pointer.
    std::memset(work().FixSettingList, 0xEE, sizeof work().FixSettingList);
    SheetLists_Load(&page_);  // read again on every load
    DWORD first = 0;
    std::memcpy(&first, work().FixSettingList, sizeof first);
    if (row.used) {
      // The first four stored bytes are 1, 2, 3, 4, which read as a little-endian DWORD give
      // 0x04030201.
      EXPECT_EQ(first, 0x04030201u);
      EXPECT_EQ(work().FixSettingList[259], 4);  // 260 & 0xFF
    } else {
      EXPECT_EQ(first, 0u) << "the list's count is cleared";
    }
    // The 100-byte row is left out here: for it only the leading count is checked, and nothing is
    // said about the bytes behind it.
    if (!row.bytes || row.bytes > 260) {
      EXPECT_EQ(std::count(std::begin(work().FixSettingList), std::end(work().FixSettingList), 0), 260);
    }
  }
}

TEST_F(SheetLists, OverlayGoesOffWithoutForms) {
  // Without forms the overlay itself goes off in each row; the rest depends on the kind. Device
  // forms clear the name, keep the switch and ask for one apply-now. Host forms keep the name and
  // ask for none, and their switch goes off with op 1 but stays with op 2.
  const struct {
    const char* name;
    bool host;
    BYTE switch_op;
    bool switch_after;
    bool name_cleared;
    int apply_now;
  } rows[] = {
      {"device forms", false, 1, true, true, 1},
      {"host forms, switch op 1", true, 1, false, false, 0},
      {"host forms, switch op 2", true, 2, true, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Without the release the load would keep the form list of the previous row, which may be of
    // the other kind.
    SheetLists_Release(&page_);
    g_apply_now = 0;
    use_host_forms(row.host);
    // The load changes the record itself, so the whole selection is set up again for each row.
    live_.bOverlay = 1;
    live_.bOverlay_Switch = 1;
    live_.nOverlay_Switch_op = row.switch_op;
    write_wide_field(live_.szOvlFname_PS, u"FORM01");
    SheetLists_Load(&page_);
    // No forms means an empty list object and not a null slot; a null slot means not loaded yet.
    ASSERT_NE(work().pFormList, nullptr);
    EXPECT_EQ(live_.bOverlay, 0);
    EXPECT_EQ(live_.bOverlay_Switch, row.switch_after ? 1 : 0);
    EXPECT_EQ(read_wide_field(live_.szOvlFname_PS), row.name_cleared ? u"" : u"FORM01");
    EXPECT_EQ(g_apply_now, row.apply_now);
  }
  // With a registered device form the selection stays.
  SheetLists_Release(&page_);
  use_host_forms(false);
  ASSERT_NO_FATAL_FAILURE(store_device_forms(1));
  live_.bOverlay = 1;
  g_apply_now = 0;
  SheetLists_Load(&page_);
  EXPECT_EQ(live_.bOverlay, 1);
  EXPECT_EQ(g_apply_now, 0);
  // Each accessor answers only for its own kind of list and gives null for the other, so callers
  // have to test the pointer before they use it.
  ASSERT_NE(Sheet_DevFormList(&page_), nullptr);
  EXPECT_EQ(Sheet_HostFormList(&page_), nullptr);
}

TEST_F(SheetLists, PositionsStayInsideTheSheetsLists) {
  use_host_forms(false);
  ASSERT_TRUE(WritePrinterWMarkList(kPrinter, marks("S", 4)));
  ASSERT_TRUE(WriteUserWMarkList(kPrinter, kDriver, marks("P", 3)));
  ASSERT_NO_FATAL_FAILURE(store_device_forms(5));
  {
    // Before the lists are loaded there is no form to point at.
    OEMDEV r{};
    // Position 0 would be the first form, but with no list in the slot even that is out of range,
    // so it becomes -1 and the overlay goes off.
    r.nFormListPos.set(0);
    r.bOverlay = 1;
    Sheet_FixListPositions(&page_, &r);
    EXPECT_EQ(r.nFormListPos.get(), -1);
    EXPECT_EQ(r.bOverlay, 0);
  }
  SheetLists_Load(&page_);
  ASSERT_EQ(Sheet_DevFormList(&page_)->nodes.size(), 5u);
  // Watermark positions run over both lists, 0 to 6 for 4 + 3, and form positions from 0 to 4. One
  // out of range goes back to 0. The return value reports a watermark reset only: form 5 of 5 is
  // moved to 0 and the call still returns FALSE.
  const struct {
    const char* name;
    uint16_t wmk;
    int16_t form;
    BOOL reset;
    uint16_t wmk_after;
    int16_t form_after;
  } rows[] = {
      {"watermark 7 of 4 + 3", 7, 2, TRUE, 0, 2},
      {"watermark 6 of 4 + 3", 6, 4, FALSE, 6, 4},
      {"form 5 of 5", 0, 5, FALSE, 0, 0},
      {"form -1 with forms", 0, -1, FALSE, 0, 0},
      {"watermark 65535", 65535, 0, TRUE, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OEMDEV r{};
    // The field is unsigned, so 65535 is just a number far above 6 and not a -1; it is reset like
    // any other.
    r.wWmkListPos.set(row.wmk);
    r.nFormListPos.set(row.form);
    r.bOverlay = 1;
    EXPECT_EQ(Sheet_FixListPositions(&page_, &r), row.reset);
    EXPECT_EQ(r.wWmkListPos.get(), row.wmk_after);
    EXPECT_EQ(r.nFormListPos.get(), row.form_after);
    // A form position that had to be moved does not turn the overlay off as long as there is a
    // form to point at.
    EXPECT_EQ(r.bOverlay, 1);
  }
  // No forms left: no selection and the overlay off.
  SheetLists_ReplaceForms(&page_, {});
  OEMDEV r{};
  // The switch is turned off here too, though these are device forms, for which the load left it
  // on. The watermark position is 0 and valid, so the return value is FALSE even with the form and
  // overlay changed.
  r.nFormListPos.set(3);
  r.bOverlay = 1;
  r.bOverlay_Switch = 1;
  r.nOverlay_Switch_op = 1;
  EXPECT_FALSE(Sheet_FixListPositions(&page_, &r));
  EXPECT_EQ(r.nFormListPos.get(), -1);
  EXPECT_EQ(r.bOverlay, 0);
  EXPECT_EQ(r.bOverlay_Switch, 0);
}

TEST_F(SheetLists, FavouriteFormsReplaceTheList) {
  use_host_forms(false);
  ASSERT_NO_FATAL_FAILURE(store_device_forms(2));
  SheetLists_Load(&page_);
  std::vector<FormEntry> rows(3);
  // Fields the loop below does not set then read as empty text or 0.
  std::memset(rows.data(), 0, rows.size() * sizeof(FormEntry));
  // File names are compared without regard to case: "new1" is taken as a repeat of "NEW1" and
  // dropped, which leaves two nodes of the three rows.
  const char* names[] = {"NEW1", "NEW2", "new1"};  // the third repeats the first
  for (size_t i = 0; i < rows.size(); ++i) {
    write_ansi_field(rows[i].device.szFname, names[i]);
    // 70 characters is more than the node keeps: its title ends up with 63.
    write_ansi_field(rows[i].device.szFormName, std::string(70, 'T'));
    rows[i].device.dwSrcType.set(2);
  }
  SheetLists_ReplaceForms(&page_, rows);
  const DevFormList* list = Sheet_DevFormList(&page_);
  ASSERT_EQ(list->nodes.size(), 2u);
  for (const DevFormNode& node : list->nodes) {
    // The rows set no such mark; the replacement itself enters the forms as registered.
    EXPECT_EQ(node.bRegistered, 1u);
    EXPECT_EQ(node.dwSrcType, 2u);
    EXPECT_EQ(std::string(read_ansi_field(node.szFormName)), std::string(63, 'T'));
  }
  // The order matters: the save needs the lists still in their slots, and only after the release
  // does the load read the store again instead of keeping the nodes already there.
  SheetLists_Save(&page_);
  SheetLists_Release(&page_);
  SheetLists_Load(&page_);
  ASSERT_EQ(Sheet_DevFormList(&page_)->nodes.size(), 2u);
  EXPECT_EQ(std::string(read_ansi_field(Sheet_DevFormList(&page_)->nodes.front().szFname)), "NEW1");

  // Host forms keep only files whose form header reads.
  SheetLists_Release(&page_);
  use_host_forms(true);
  SheetLists_Load(&page_);
  std::vector<FormEntry> host(1);
  std::memset(host.data(), 0, sizeof(FormEntry));
  // The path leads to no file, so no form header can be read and the row is left out. The list
  // object is still there, only empty.
  write_wide_field(host[0].host.szPath, u"/no/such/form.ovl");
  SheetLists_ReplaceForms(&page_, host);
  EXPECT_TRUE(Sheet_HostFormList(&page_)->nodes.empty());
}

TEST_F(SheetLists, FavouriteOrderKeepsWhatIsThereAndAddsTheRest) {
  ASSERT_TRUE(WritePrinterWMarkList(kPrinter, marks("S", 2)));
  ASSERT_TRUE(WriteUserWMarkList(kPrinter, kDriver, marks("P", 2)));
  SheetLists_Load(&page_);
  // Builds an order row from a key and a kind alone, so a case can name watermarks the sheet does
  // not have.
  const auto row = [](const std::string& key, bool shared) {
    WMOrder r{};
    const WMInfo w = mark(key, u"");
    SetWatermarkOrderItem(&r, &w, shared);
    return r;
  };
  // A row counts only if a watermark of its key and its kind exists. In the first case P9 is
  // dropped, P1 and S1 keep their places, and the unnamed S0 and P0 are added behind, shared
  // first. In the second S0 is no private key, so nothing is kept and the plain order comes out.
  const struct {
    const char* name;
    std::vector<WMOrder> rows;
    std::vector<std::string> order;
  } cases[] = {
      {"a missing private watermark",
       {row("P1", false), row("P9", false), row("S1", true)},
       {"P:P1", "S:S1", "S:S0", "P:P0"}},
      {"a shared key marked private", {row("S0", false)}, {"S:S0", "S:S1", "P:P0", "P:P1"}},
      {"all named", {row("P0", false), row("S1", true), row("P1", false), row("S0", true)},
       {"P:P0", "S:S1", "P:P1", "S:S0"}},
      {"none", {}, {"S:S0", "S:S1", "P:P0", "P:P1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases run on one loaded sheet without a reload. The order left by the previous case has
    // no say: "none" follows "all named" and still gives the plain order.
    SheetLists_RebuildWmkOrder(&page_, c.rows);
    EXPECT_EQ(order_of({work().pWmkOrder, work().cWmkOrder}), c.order);
  }
  // The sheet's own rows may be handed back.
  SheetLists_RebuildWmkOrder(&page_, {work().pWmkOrder, work().cWmkOrder});
  EXPECT_EQ(order_of({work().pWmkOrder, work().cWmkOrder}), cases[3].order);
}

TEST_F(SheetLists, FavouritePerPageListsAreCopiedDeep) {
  SheetLists_Load(&page_);
  for (int n = 1; n <= 10; ++n) {
    // The accessor counts lists from 1 while the array below counts from 0, so lists[2] is list 3.
    // With nothing stored a list still exists and has a name.
    ASSERT_NE(Sheet_InterSheetList(&page_, n), nullptr);
    EXPECT_NE(Sheet_InterSheetList(&page_, n)->szName[0], u'\0') << "list " << n << " got its default name";
  }
  std::array<std::unique_ptr<InterSheetListRec>, kInterSheetLists> lists;
  lists[2] = std::make_unique<InterSheetListRec>();
  for (size_t i = 0; i < 5; ++i) lists[2]->szName[i] = u"Third"[i];
  // nCount and the page array have to agree, since the copy and the save go by the count. Each
  // page is filled with its own letter, 'a', 'b', 'c', to show pages put in the wrong place.
  lists[2]->nCount = 3;
  lists[2]->pPages.reset(new InterSheetPage[3]);
  for (int p = 0; p < 3; ++p) std::memset(lists[2]->pPages[p].data, 'a' + p, kInterSheetPageBytes);
  const InterSheetListRec* first = Sheet_InterSheetList(&page_, 1);
  SheetLists_ReplaceInterSheet(&page_, lists);
  // The same pointer, not just equal content: an empty entry means the sheet's list is not even
  // rebuilt.
  EXPECT_EQ(Sheet_InterSheetList(&page_, 1), first) << "a list the favourite lacks stays";
  // The source is changed and then freed after the replacement. The 'b' read below can only come
  // from pages the sheet owns itself.
  lists[2]->pPages[1].data[0] = 'z';
  lists[2].reset();
  const InterSheetListRec* third = Sheet_InterSheetList(&page_, 3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(std::u16string(third->szName), u"Third");
  ASSERT_EQ(third->nCount, 3u);
  EXPECT_EQ(third->pPages[1].data[0], 'b');
  SheetLists_Save(&page_);
  const auto stored = ReadInterSheetList(kPrinter, kDriver, 3);
  ASSERT_EQ(stored->nCount, 3u);
  // Read back from the store, from the third page and far from its start, so a save of only the
  // first page or of a page's beginning would show.
  EXPECT_EQ(stored->pPages[2].data[573], 'c');
}

TEST_F(SheetLists, ApplicationDocumentOnAConnectionLeavesTheSharedListAlone) {
  // The spooler here keeps no connections: the sheet's printer stands in
  // for one. The real check still says what it is.
  EXPECT_FALSE(IsConnectedPrinter(printer_.get()));
  const struct {
    const char* name;
    DWORD flags;
    bool connection;
    bool shared_written;
  } rows[] = {
      {"application's document on a connection", DM_ADVANCED, true, false},
      {"user default on a connection", DM_USER_DEFAULT, true, true},
      {"application's document, local printer", DM_ADVANCED, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(WritePrinterWMarkList(kPrinter, marks("S", 2)));
    ASSERT_TRUE(WriteUserWMarkList(kPrinter, kDriver, marks("P", 2)));
    ps_.dwFlags = row.flags;
    // The unary plus turns the lambda into a function pointer, which gives the conditional a type
    // it shares with nullptr. Null means no substitute is in place.
    sheet_lists_testing::set_connection_check(row.connection ? +[](HANDLE) { return true; } : nullptr);
    // The lists are dropped so that the load takes the two watermarks of each kind just written,
    // not the single ones left by the previous row.
    SheetLists_Release(&page_);
    SheetLists_Load(&page_);
    work().cPublicWmk = 1;
    work().cPrivateWmk = 1;
    // The counts were cut to one each behind the order's back; the rebuild removes the rows of S1
    // and P1, so that the save writes an order that fits.
    SheetLists_RebuildWmkOrder(&page_, {});
    SheetLists_Save(&page_);
    // Reset right after the save and before the checks, so the substitute reaches neither the
    // reads below nor another test.
    sheet_lists_testing::set_connection_check(nullptr);
    EXPECT_EQ(ReadPrinterWMarkList(printer_.get()).size(), row.shared_written ? 1u : 2u);
    // The private list and the order are the user's own and are saved in each of the three rows;
    // only the shared list depends on the flags and the connection.
    EXPECT_EQ(ReadUserWMarkList(kPrinter, kDriver).size(), 1u);
    const auto shared = std::vector<WMInfo>(work().pPublicWmk, work().pPublicWmk + 1);
    EXPECT_EQ(order_of(ReadWMarkOrderList(kPrinter, kDriver, shared, {work().pPrivateWmk, 1})),
              (std::vector<std::string>{"S:S0", "P:P0"}));
  }
}

TEST_F(SheetLists, CredentialsSavedByTheSheetLoadIntoTheNext) {
  // Has to come before the encryption below, which gives a length of 0 when it fails.
  ASSERT_NO_FATAL_FAILURE(load_driver_cipher(root_.driver_dir()));
  write_wide_field(live_.szUserName, u"alice");
  BYTE pass[81] = {};
  std::memcpy(pass, "Secret-Pw1", 10);
  // Works in place: pass holds the enciphered bytes afterwards, and the return value is how many
  // of the 81 count.
  const DWORD stored = EncryptUIPassword(printer_.get(), pass, sizeof pass);
  ASSERT_GT(stored, 0u);
  std::memcpy(live_.byUserPass, pass, sizeof pass);
  live_.wUserPassLen.set(static_cast<uint16_t>(stored));
  work().bCredLoaded = 1;  // as after the sheet's first load
  SheetLists_Save(&page_);

  // A second sheet on the same printer with an empty record of its own: a user name or password
  // found there after the load can only have come from the store.
  SheetContext next{};
  next.byBuilt = 1;
  next.byKind = kSheetDocument;
  OEMUIPSPARAM ps{};
  OEMDEV record{};
  ps.pOEMDM = &record;
  ps.hPrinter = printer_.get();
  next.doc.pOEMUIPSParam = &ps;
  next.doc.pOEMCUIPParam = &cp_;
  PROPSHEETPAGEW page{};
  // The list functions find their sheet through the page's lParam, so it has to be set before any
  // of them is called.
  page.lParam = reinterpret_cast<LPARAM>(&next);
  SheetLists_Load(&page);
  EXPECT_EQ(next.doc.WorkData.bCredLoaded, 1u);
  EXPECT_EQ(read_wide_field(record.szUserName), u"alice");
  ASSERT_EQ(record.wUserPassLen.get(), stored);
  // The record gets back the same enciphered bytes; the load does not turn them into plain text.
  EXPECT_EQ(std::memcmp(record.byUserPass, pass, stored), 0);
  // TearDown releases only page_, so the lists of this second sheet have to be released here.
  SheetLists_Release(&page);

  // Nothing below the user's and the printers' keys holds the password.
  std::string all;
  for (const std::u16string root : {u"HKCU\\Software", u"HKLM\\System"}) {
    // Walks the key tree with its own stack in place of recursion. The data of each value is run
    // together in one string, so a single search covers them all, binary values included.
    std::vector<std::u16string> pending{root};
    while (!pending.empty()) {
      const std::u16string path = pending.back();
      pending.pop_back();
      UniqueHKey key;
      // Keys that cannot be opened are skipped silently, so an empty walk would find no password
      // either; the search for the user name below rules that out.
      if (platform::reg_open_path(path, KEY_READ, false, key.put()) != ERROR_SUCCESS) continue;
      std::vector<std::u16string> subkeys;
      std::vector<platform::RegValueRead> values;
      ASSERT_EQ(platform::reg_list(key.get(), &subkeys, &values), ERROR_SUCCESS);
      for (const auto& v : values) all.append(reinterpret_cast<const char*>(v.data.data()), v.data.size());
      for (const auto& s : subkeys) pending.push_back(path + u"\\" + s);
    }
  }
  // The explicit lengths are needed because the literals contain zero bytes. They are UTF-16 text
  // without the last zero byte: 5 letters give 9 bytes, 6 give 11. The password is looked for as
  // single bytes and its first six letters as UTF-16.
  EXPECT_NE(all.find(std::string("a\0l\0i\0c\0e", 9)), std::string::npos) << "the walk reached the store";
  EXPECT_EQ(all.find("Secret-Pw1"), std::string::npos);
  EXPECT_EQ(all.find(std::string("S\0e\0c\0r\0e\0t", 11)), std::string::npos);
  // The cipher's keys and the encryption state outlive the sheet, so they are dropped here for the
  // tests that follow.
  unload_cipher_keys();
  reset_ui_encryption_info();
}

// Selects option of the device-option feature in record; false when the
// model's table has no such option.
bool select_device_option(DevOption& record, std::string_view feature, std::string_view option) {
  const auto features = table_rows(uiproc_devoption_table());
  // The second limit keeps the index inside record.Option, should a table have more features than
  // the record has places.
  for (size_t i = 0; i < features.size() && i < kDevOptionMaxFeatures; ++i) {
    if (read_ansi_field(features[i].head.szKeyword) != feature) continue;
    const auto options = table_rows(features[i].pOptions.get());
    for (size_t j = 0; j < options.size(); ++j)
      if (read_ansi_field(options[j].head.szKeyword) == option) {
        // The record stores positions, not keywords, so a choice holds only for the table it was
        // made from.
        record.Option[i] = static_cast<uint32_t>(j);
        return true;
      }
  }
  return false;
}

TEST_F(SheetLists, InterimAnswersCopiedOnceAndWrittenBackWhileCurrent) {
  model().fsInterimAuthenticSetting = 1;
  BYTE answers[4472];
  std::memset(answers, 0x5A, sizeof answers);
  ASSERT_TRUE(SecReg_WriteInterimUI(printer_.get(), answers));
  ASSERT_TRUE(SecReg_WriteUpdateCount(printer_.get(), 7));
  SheetLists_Load(&page_);
  // The load copies the stored answers into the sheet, remembers the count they had, and puts a
  // second copy in the temporary store, which nothing in this test has written before.
  EXPECT_EQ(work().bInterimCopied, 1u);
  EXPECT_EQ(work().dwUpdateCount, 7u);
  EXPECT_EQ(std::memcmp(work().InterimUI, answers, sizeof answers), 0);
  BYTE read[4472] = {};
  ASSERT_TRUE(SecReg_ReadInterimUITmp(printer_.get(), read));
  EXPECT_EQ(std::memcmp(read, answers, sizeof answers), 0);

  // The device-option table as a model with the middle server builds it.
  auto vpd = VPD_OpenFile(platform::os_path(root_.driver_dir() / "devproc.VPD"));
  ASSERT_TRUE(vpd);
  DevOption defaults{};
  set_uiproc_devoption_table(LoadDevOptionTable(*vpd->get(), &model(), defaults));
  // Looks the option up in the table just installed, so it has to follow
  // set_uiproc_devoption_table, and it has to precede the saves.
  ASSERT_TRUE(select_device_option(doc_->doc.DevOpt, "DevUserAuthentication", "DevUserAuthentic_InterSV"));
  // The sheet remembers count 7. While 7 is stored the edit 0x11 is written; once 8 is stored,
  // 0x22 is held back and 0x11 stays. A count of 0 does not pass as current even when both sides
  // have it, so 0x33 is not written.
  const struct {
    const char* name;
    DWORD stored_count;
    BYTE edit;
    BYTE stored_after;
  } rows[] = {{"count as loaded", 7, 0x11, 0x11}, {"count moved on", 8, 0x22, 0x11}, {"no count", 0, 0x33, 0x11}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(SecReg_WriteUpdateCount(printer_.get(), row.stored_count));
    // Makes both counts equal at 0, so that the refusal comes from the zero and not from a
    // difference.
    if (!row.stored_count) work().dwUpdateCount = 0;
    work().InterimUI[0] = row.edit;
    SheetLists_Save(&page_);
    ASSERT_TRUE(SecReg_ReadInterimUI(printer_.get(), read));
    EXPECT_EQ(read[0], row.stored_after);
    ASSERT_TRUE(SecReg_ReadInterimUITmp(printer_.get(), read));
    EXPECT_EQ(read[0], row.stored_after);
  }
  // Copied once per sheet: a later load keeps the sheet's answers.
  SheetLists_Load(&page_);
  // The last edit is still there; a fresh copy from the store would have brought back 0x11.
  EXPECT_EQ(work().InterimUI[0], 0x33);
}

// The printer's profile lists.
using ProfileReader = LONG (*)(HANDLE, ProfileRows&, DWORD&);
using ProfileWriter = LONG (*)(HANDLE, std::span<const PrnProfileInfo>);

// Puts n into both names and the number, so a row read back shows which one it was.
PrnProfileInfo profile(int n) {
  PrnProfileInfo p{};
  write_wide_field(p.szProfileName, u"Profile " + platform::to_utf16(std::to_string(n)));
  write_wide_field(p.szDownloadName, u"p" + platform::to_utf16(std::to_string(n)) + u".icc");
  p.dwSrcType.set(static_cast<uint32_t>(n));
  return p;
}

const PrnProfileInfo kZeroProfile{};

TEST_F(SheetLists, ProfileListsKeepTheirRowsAndCap) {
  const struct {
    const char* name;
    ProfileReader read;
    ProfileWriter write;
    const char16_t* sub_key;
    const char16_t* count_name;
  } lists[] = {
      {"RGB source", ReadRGBSourceProfList, WriteRGBSourceProfList, u"RGB Source Profiles", u"RGBScNum"},
      {"simulation", ReadSimulationProfList, WriteSimulationProfList, u"Simulation Profiles", u"ICCSmNum"},
      {"destination", ReadDestinationProfList, WriteDestinationProfList, u"Destination Profiles", u"DESTiNum"},
  };
  std::vector<PrnProfileInfo> rows;
  for (int n = 0; n < 15; ++n) rows.push_back(profile(n));
  const auto path = printer_user_key_path(printer_.get());
  ASSERT_TRUE(path);
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    ProfileRows read;
    // 77 is a marker: the reader does not set the count when there is no list, so callers have to
    // give it a start value. The row array is supplied all the same.
    DWORD count = 77;
    l.read(printer_.get(), read, count);
    ASSERT_TRUE(read);
    EXPECT_EQ(count, 77u) << "no list: the count stays as set";

    ASSERT_EQ(l.write(printer_.get(), rows), ERROR_SUCCESS);
    count = 0;
    EXPECT_EQ(l.read(printer_.get(), read, count), ERROR_SUCCESS);
    ASSERT_EQ(count, kProfileListRows) << "a stored count above 12 reads as 12";
    EXPECT_EQ(std::memcmp(read.get(), rows.data(), 12 * sizeof(PrnProfileInfo)), 0);

    // Rows 2 to 14 of the earlier write are still stored, yet the next read returns row 2 empty:
    // rows above the count are zeroed in the result, not taken from old values or from the array's
    // previous content.
    ASSERT_EQ(l.write(printer_.get(), std::span(rows).first(2)), ERROR_SUCCESS);
    count = 0;
    l.read(printer_.get(), read, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(read[2].szProfileName[0].get(), u'\0');
    // The stored values keep their fixed names and layout.
    UniqueHKey key;
    ASSERT_EQ(CreateUserRegKey((*path + u"\\Printer Resident\\" + l.sub_key).c_str(), key.put()), ERROR_SUCCESS);
    DWORD stored = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(key.get(), l.count_name, nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(stored, 2u);
  }

  // The sheet loads and saves them with the other lists.
  SheetLists_Load(&page_);
  ASSERT_EQ(Sheet_RgbProfiles(&page_).size(), 2u);
  // The array has room above its count, so a row is added by filling the next slot and then
  // raising the count; the save writes as many rows as the count says.
  work().pDestProfiles[2] = profile(9);
  work().cDestProfiles = 3;
  SheetLists_Save(&page_);
  ProfileRows read;
  DWORD count = 0;
  ReadDestinationProfList(printer_.get(), read, count);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(read[2].dwSrcType.get(), 9u);
}

// Other components write these values too: the reader takes a row only as
// one whole binary record, its texts ended within their fields, and counts
// what the count says (held to 12); a writer leaves rows above its count
// and, failing, writes nothing.
TEST_F(SheetLists, ProfileRowsOfOtherWritersAndRowsAboveTheCount) {
  const auto path = printer_user_key_path(printer_.get());
  ASSERT_TRUE(path);
  UniqueHKey key;
  ASSERT_EQ(CreateUserRegKey((*path + u"\\Printer Resident\\RGB Source Profiles").c_str(), key.put()), ERROR_SUCCESS);
  const auto put = [&](const std::u16string& name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  };
  // Six rows are stored but the count below says three. The count decides, so row 3 reads as empty
  // although its value exists.
  for (int n = 0; n < 6; ++n) {
    const PrnProfileInfo p = profile(n);
    put(u"RGBSc" + platform::to_utf16(std::to_string(n)), REG_BINARY, &p, sizeof p);
  }
  const DWORD three = 3;
  put(u"RGBScNum", REG_DWORD, &three, sizeof three);
  ProfileRows read;
  DWORD count = 0;
  ReadRGBSourceProfList(printer_.get(), read, count);
  ASSERT_EQ(count, 3u) << "3 of six rows";
  EXPECT_EQ(read[2].dwSrcType.get(), 2u);
  EXPECT_EQ(read[3].szDownloadName[0].get(), u'\0');

  // Row 0 without terminators, row 1 of 100 bytes, row 2 a text value of
  // the record's size.
  PrnProfileInfo unended{};
  // Both texts fill their fields to the last character. The reader ends them itself: 40 letters
  // remain, index 40 becomes zero, and the number behind them is still read.
  for (auto& c : unended.szProfileName) c = u'A';
  for (auto& c : unended.szDownloadName) c = u'B';
  unended.dwSrcType.set(3);
  put(u"RGBSc0", REG_BINARY, &unended, sizeof unended);
  const PrnProfileInfo row1 = profile(1);
  // Fails by its size alone, as it is binary; the next value has the full size and fails by its
  // type alone. Each keeps its place as a zero row, so later rows do not move up.
  put(u"RGBSc1", REG_BINARY, &row1, 100);
  const PrnProfileInfo row2 = profile(2);
  put(u"RGBSc2", REG_SZ, &row2, sizeof row2);
  count = 0;
  ReadRGBSourceProfList(printer_.get(), read, count);
  EXPECT_EQ(count, 3u) << "a bad row does not shorten the list";
  EXPECT_EQ(read_wide_field(read[0].szProfileName), std::u16string(40, u'A'));
  EXPECT_EQ(read[0].szProfileName[40].get(), u'\0');
  EXPECT_EQ(read_wide_field(read[0].szDownloadName), std::u16string(40, u'B'));
  EXPECT_EQ(read[0].dwSrcType.get(), 3u);
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(std::memcmp(&read[n], &kZeroProfile, sizeof kZeroProfile), 0) << "stays zero";
  }

  // Two rows written over five: the count is 2, rows 2 to 4 stay.
  const DWORD five = 5;
  put(u"RGBScNum", REG_DWORD, &five, sizeof five);
  const std::vector<PrnProfileInfo> two{profile(7), profile(8)};
  ASSERT_EQ(WriteRGBSourceProfList(printer_.get(), two), ERROR_SUCCESS);
  // Only the presence of the values is checked; a writer that cleaned up behind its count would
  // make the query fail.
  for (int n = 2; n <= 4; ++n) {
    PrnProfileInfo left{};
    DWORD size = sizeof left;
    EXPECT_EQ(RegQueryValueExW(key.get(), (u"RGBSc" + platform::to_utf16(std::to_string(n))).c_str(), nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&left), &size),
              ERROR_SUCCESS)
        << n;
  }
  count = 0;
  ReadRGBSourceProfList(printer_.get(), read, count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(read[1].dwSrcType.get(), 8u);

  // A write that cannot be made is reported and changes nothing.
  EXPECT_NE(WriteRGBSourceProfList(nullptr, std::vector<PrnProfileInfo>(4, profile(9))), ERROR_SUCCESS);
  count = 0;
  ReadRGBSourceProfList(printer_.get(), read, count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(read[0].dwSrcType.get(), 7u);
}

}  // namespace
