// Favourites on a document sheet of a printer of the test root over the
// compiled model: a favourite made of the sheet's record and lists, applied
// back under each recall item, the Default, the fixed colour and the
// monochrome driver, a body the record cannot hold; the list a sheet loads
// and the favourite it finds current.
#include "sheet_printer_fixture.h"
#include "watermark_rows.h"

#include <easyset_store.h>
#include <printer_key_name.h>
#include <sheet_lists.h>
#include <single_texts.h>
#include <watermark_lists.h>

#include <common/records/record_text.h>

#include <platform/field_text.h>
#include <platform/memory.h>
#include <platform/registry.h>
#include <platform/security.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char16_t kPrinter[] = u"Sheet Printer";
// The driver name unless a derived fixture overrides driver(). Tests that pass kDriver directly to
// the registry or the private store therefore only fit the plain EasySetSettings fixture.
constexpr char16_t kDriver[] = u"test driver";

// What a favourite may carry, as the sheet has it now.
struct Snapshot {
  // The first three are under a recall item of their own. job_offset is under none and stands for
  // the settings a favourite brings whatever its recall bytes say.
  int orientation, copies, weight, job_offset;
  std::vector<std::string> forms;  // "file,title,source" per device form
  std::u16string per_page_name;
  std::vector<BYTE> per_page_tabs;
  // Only the title of the first watermark of each list is kept, so a change further down a list
  // goes unseen here. The counts below catch a list that grew or shrank.
  std::string first_shared, first_private;
  DWORD shared, own;
  // Compares member by member, so a single ASSERT_EQ on two snapshots covers the record values and
  // the lists alike.
  bool operator==(const Snapshot&) const = default;
};

class EasySetSettings : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // A fatal assertion in a helper only returns from that helper. The wrapper is what stops the
    // set-up when opening the printer fails.
    ASSERT_NO_FATAL_FAILURE(open_printer(driver()));
    model().fsOverlay_DlgType = 0;  // forms on the device: no form files needed
    live_ = default_oemdev();
  }
  // Runs after a failed assertion too, so it releases whatever the test left behind. list_ is
  // still null in tests that load no list. The base class goes last because the page and printer
  // belong to it.
  void TearDown() override {
    EasySet_DestroyList(list_);
    SheetLists_Release(&page_);
    // A test stopped between taking on another user and dropping it again would otherwise pass
    // that user on to the next test.
    platform::set_current_user_name("");
    SheetPrinterTest::TearDown();
  }
  virtual const char16_t* driver() { return kDriver; }

  // Writes the values Form1 to Formn and FormCount under the printer's user key. For i = 1 the row
  // is "F1,Title 1,1": 12 characters and the terminator, 26 bytes of REG_SZ. The key follows
  // driver(), so a derived fixture's forms land under its own driver.
  void store_device_forms(int n) {
    const UniqueHKey key = CreatePrinterUserKey(kPrinter, driver());
    for (int i = 1; i <= n; ++i) {
      const std::u16string name = u"Form" + platform::to_utf16(std::to_string(i));
      // Each form its own title and source, so that a favourite that drops
      // or mixes them up shows.
      const std::u16string n16 = platform::to_utf16(std::to_string(i));
      const std::u16string row = u"F" + n16 + u",Title " + n16 + u"," + n16;
      ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(row.c_str()),
                               static_cast<DWORD>((row.size() + 1) * 2)),
                ERROR_SUCCESS);
    }
    const DWORD count = static_cast<DWORD>(n);
    ASSERT_EQ(RegSetValueExW(key.get(), u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
              ERROR_SUCCESS);
  }
  // Stored lists, loaded into the sheet.
  void load_sheet(int shared = 3, int own = 2) {
    ASSERT_TRUE(WritePrinterWMarkList(kPrinter, marks("S", shared)));
    ASSERT_TRUE(WriteUserWMarkList(kPrinter, driver(), marks("P", own)));
    ASSERT_NO_FATAL_FAILURE(store_device_forms(2));
    SheetLists_Load(&page_);
    ASSERT_NE(work().pPublicWmk, nullptr);
    ASSERT_NE(Sheet_InterSheetList(&page_, 1), nullptr);
    ASSERT_NE(Sheet_DevFormList(&page_), nullptr);
  }
  PageWorkData& work() { return *Sheet_GetWorkData(&page_); }

  // Copies everything out of the record and the sheet's lists, so the result stays valid when a
  // later apply replaces them. Needs load_sheet() first.
  Snapshot snapshot() {
    Snapshot s{};
    s.orientation = live_.nOrientation;
    s.copies = live_.nCopies.get();
    s.weight = live_.PTInfoAuto.nPaperWeight.get();
    s.job_offset = live_.bJobOffset;
    for (const DevFormNode& f : Sheet_DevFormList(&page_)->nodes)
      s.forms.push_back(std::string(read_ansi_field(f.szFname)) + "," + std::string(read_ansi_field(f.szFormName)) +
                        "," + std::to_string(f.dwSrcType));
    s.per_page_name = Sheet_InterSheetList(&page_, 1)->szName;
    const BYTE* tabs = Sheet_InterSheetList(&page_, 1)->TabSetting;
    // TabSetting is an array member, so sizeof gives its whole length and the raw bytes are
    // compared, not just the tabs in use.
    s.per_page_tabs.assign(tabs, tabs + sizeof Sheet_InterSheetList(&page_, 1)->TabSetting);
    s.shared = work().cPublicWmk;
    s.own = work().cPrivateWmk;
    s.first_shared = platform::to_utf8(read_wide_field(work().pPublicWmk[0].szWmkTitle));
    s.first_private = platform::to_utf8(read_wide_field(work().pPrivateWmk[0].szWmkTitle));
    return s;
  }
  // A second state of everything a favourite may carry.
  void change_everything() {
    live_.nOrientation = live_.nOrientation == 1 ? 2 : 1;
    live_.nCopies.set(7);
    live_.PTInfoAuto.nPaperWeight.set(258);
    live_.bJobOffset = live_.bJobOffset ? 0 : 1;
    DevFormList* forms = Sheet_DevFormList(&page_);
    forms->nodes.pop_back();
    platform::copy_to_fixed(std::span(Sheet_InterSheetList(&page_, 1)->szName), u"Changed");
    for (BYTE& b : Sheet_InterSheetList(&page_, 1)->TabSetting) b = static_cast<BYTE>(b ^ 1);
    write_wide_field(work().pPublicWmk[0].szWmkTitle, u"Shared changed");
    write_wide_field(work().pPrivateWmk[0].szWmkTitle, u"Own changed");
  }
  // Captures live_ and the sheet's lists as they are at the call, so tests set the state first and
  // change it afterwards. The caller frees the node with EasySet_FreeNode unless it is appended to
  // a list. Without recall bytes the default selection applies.
  EasySetNode* favourite(const char16_t* name, const BYTE* recall = nullptr) {
    return EasySet_CreateFromSettings(name, u"comment", recall, FALSE, FALSE, 0, printer_.get(), kPrinter, &live_,
                                      &page_);
  }

  // The list under test is kept here rather than in a local, so that TearDown destroys it even
  // when an assertion ends the test early.
  EasySetList* list_ = nullptr;
};

// Works with two favourites: one of the original state, whose recall bytes are rewritten for each
// case, and one of the changed state that recalls everything and serves as undo. After each apply,
// a part must hold the original value if the case lists it and the changed value if not.
TEST_F(EasySetSettings, EachRecallItemRestoresItsPartAlone) {
  ASSERT_NO_FATAL_FAILURE(load_sheet());
  // Chosen to differ from the 7 copies and weight 258 that change_everything() sets.
  live_.nCopies.set(3);
  live_.PTInfoAuto.nPaperWeight.set(259);
  const Snapshot made = snapshot();
  EasySetNode* node = favourite(u"Fav");
  ASSERT_NE(node, nullptr);
  // Marks it as a private favourite, which is why the record is expected to show kind 2 after the
  // apply.
  node->bPrivate = 1;
  change_everything();
  const Snapshot changed = snapshot();
  const BYTE all[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EasySetNode* back = favourite(u"Changed", all);  // puts the changed state back
  ASSERT_NE(back, nullptr);
  // If the two states were equal here, the comparisons below would pass whether or not anything
  // was restored.
  ASSERT_NE(made.orientation, changed.orientation);
  ASSERT_NE(made.forms, changed.forms);

  const struct {
    // Index of the recall byte to set. -1 sets none, and 56 sets bytes 5 and 6 together.
    int byte;
    bool admin;
    std::vector<std::string> restored;  // what takes the favourite's value
  } cases[] = {
      {-1, true, {}},
      {0, true, {"orientation"}},
      {1, true, {"copies"}},
      {2, true, {"weight"}},
      {3, true, {"forms"}},
      {4, true, {"per-page"}},
      {5, true, {"private"}},
      {6, true, {}},  // only together with byte 5
      {7, true, {}},  // nothing reads it
      {56, true, {"private", "shared"}},
      {56, false, {"private"}},  // the shared list is an administrator's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("recall byte " + std::to_string(c.byte) + (c.admin ? "" : " as a user"));
    // Back to the changed state before each case.
    std::memset(node->header.byRestore, 0, 8);
    if (c.byte == 56) {
      node->header.byRestore[5] = node->header.byRestore[6] = 1;
    } else if (c.byte >= 0) {
      node->header.byRestore[c.byte] = 1;
    }
    // The account has to be found before it is made the current user, or the case would not run as
    // the user it means to test.
    if (!c.admin) {
      ASSERT_TRUE(platform::user_info("guest"));
      platform::set_current_user_name("guest");
    }
    EasySet_Apply(node, &page_);
    // Dropped straight after the apply, so that the undo below, which also recalls the shared
    // list, does not run as the guest.
    platform::set_current_user_name("");
    const Snapshot now = snapshot();
    // An item missing from the case is checked as well, against the changed value. For byte 5 that
    // means first_private must be the original one while the other seven comparisons expect the
    // changed state.
    auto restored = [&](const char* what) {
      return std::find(c.restored.begin(), c.restored.end(), what) != c.restored.end();
    };
    EXPECT_EQ(now.orientation, restored("orientation") ? made.orientation : changed.orientation);
    EXPECT_EQ(now.copies, restored("copies") ? made.copies : changed.copies);
    EXPECT_EQ(now.weight, restored("weight") ? made.weight : changed.weight);
    EXPECT_EQ(now.forms, restored("forms") ? made.forms : changed.forms);
    EXPECT_EQ(now.per_page_name, restored("per-page") ? made.per_page_name : changed.per_page_name);
    EXPECT_EQ(now.per_page_tabs, restored("per-page") ? made.per_page_tabs : changed.per_page_tabs);
    EXPECT_EQ(now.first_private, restored("private") ? made.first_private : changed.first_private);
    EXPECT_EQ(now.first_shared, restored("shared") ? made.first_shared : changed.first_shared);
    // Every other setting comes from the favourite, and the record names it.
    EXPECT_EQ(now.job_offset, made.job_offset);
    EXPECT_EQ(live_.byEasySetKind, 2);
    EXPECT_EQ(read_wide_field(live_.szEasySetName), u"Fav");
    // An apply that replaces a watermark list must keep the order count equal to the sum of both
    // lists.
    EXPECT_EQ(work().cWmkOrder, work().cPublicWmk + work().cPrivateWmk);
    // Undo for the next case.
    EasySet_Apply(back, &page_);
    // Fatal on purpose: if the undo is incomplete, the next case starts from a wrong state and its
    // results mean nothing.
    ASSERT_EQ(snapshot(), changed);
  }
  EasySet_FreeNode(node);
  EasySet_FreeNode(back);
}

TEST_F(EasySetSettings, FixedColourDefaultAndLongListsOnApply) {
  ASSERT_NO_FATAL_FAILURE(load_sheet());
  const BYTE all[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // The favourite holds colour mode 0 and the sheet is then set to 1, so the value after the apply
  // tells which of the two won.
  live_.nColorMode = 0;
  EasySetNode* node = favourite(u"Colour", all);
  ASSERT_NE(node, nullptr);
  // The printer's fixed settings name "SelectColor": the colour stays.
  live_.nColorMode = 1;
  std::memset(work().FixSettingList, 0, sizeof work().FixSettingList);
  work().FixSettingList[0] = 1;
  // The 11 characters are copied without a terminator. The memset above supplies it, so the buffer
  // must be cleared before the name is written.
  std::memcpy(work().FixSettingList + 4, "SelectColor", 11);
  EasySet_Apply(node, &page_);
  EXPECT_EQ(live_.nColorMode, 1);
  // With the fixed settings cleared, the same favourite does change the colour, which shows that
  // the entry alone held it back.
  std::memset(work().FixSettingList, 0, sizeof work().FixSettingList);
  EasySet_Apply(node, &page_);
  EXPECT_EQ(live_.nColorMode, 0);
  // Kind 1 is the shared favourite: bPrivate was not set on this node, unlike in the test above.
  EXPECT_EQ(live_.byEasySetKind, 1);
  EasySet_FreeNode(node);

  // A favourite carrying 35 shared and 25 private watermarks: the sheet's
  // buffers take the first 30 and 20.
  {
    // The sheet's own buffers stop at 30 and 20, so favourite() could not make one this long. The
    // document is built by hand from a SettingData instead.
    SettingData data;
    // data holds only a pointer to this copy, so the copy has to live until the document has been
    // made.
    auto record = std::make_unique<OEMDEV>(live_);
    data.settings = record.get();
    std::memcpy(data.header.magic, "ZQES", 4);
    data.header.nVersion.set(1);
    write_wide_field(data.header.szName, u"Long");
    data.shared_watermarks = marks("FS", 35);
    data.user_watermarks = marks("FP", 25);
    UniqueSettingDoc doc(SetDoc_Create());
    ASSERT_TRUE(SetDoc_EasySet(TRUE, doc.get(), nullptr, &data));
    DWORD bytes = 0;
    // The length comes back in bytes, hence the division by 2 for UTF-16 units. The text is
    // released with GlobalFree once the node exists, and the node is applied after that, so it
    // does not depend on this buffer.
    const LPWSTR text = SetDoc_ToText(doc.get(), &bytes);
    ASSERT_NE(text, nullptr);
    // Recall bytes reach the node through the header passed to EasySet_AllocNode, so setting them
    // after the text was made is early enough.
    std::memcpy(data.header.byRestore, all, 8);
    EasySetNode* long_lists = EasySet_AllocNode(data.header, std::u16string_view(text, bytes / 2));
    GlobalFree(text);
    ASSERT_NE(long_lists, nullptr);
    EasySet_Apply(long_lists, &page_);
    EasySet_FreeNode(long_lists);
  }
  EXPECT_EQ(work().cPublicWmk, 30u);
  EXPECT_EQ(work().cPrivateWmk, 20u);
  // marks() numbers its titles from 0, so "FS 29" in the last slot shows that the front of the
  // list was taken, in order.
  EXPECT_EQ(read_wide_field(work().pPublicWmk[29].szWmkTitle), u"FS 29");
  EXPECT_EQ(read_wide_field(work().pPrivateWmk[19].szWmkTitle), u"FP 19");

  // The Default: state 0, no name, the output method of the default record
  // whatever the favourite says.
  live_.nOutputMethod = 1;
  EasySetNode* def = favourite(u"Default", all);
  ASSERT_NE(def, nullptr);
  def->bDefault = 1;
  // Kind and name are filled in first so that their being reset by the Default can be seen.
  live_.byEasySetKind = 1;
  write_wide_field(live_.szEasySetName, u"Colour");
  live_.nOutputMethod = 2;
  EasySet_Apply(def, &page_);
  EXPECT_EQ(live_.byEasySetKind, 0);
  EXPECT_EQ(read_wide_field(live_.szEasySetName), u"");
  EXPECT_EQ(live_.nOutputMethod, Sheet_GetDefaultOEMDev(&page_)->nOutputMethod);
  EasySet_FreeNode(def);
}

// The line "key=value" of a favourite's body replaced (an empty
// replacement drops the line).
std::u16string with_line(std::u16string body, std::u16string_view key, std::u16string_view line) {
  const size_t at = body.find(u"\r\n" + std::u16string(key) + u"=");
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_NE(at, std::u16string::npos) << platform::to_utf8(key);
  if (at == std::u16string::npos) return body;
  const size_t end = body.find(u'\r', at + 2);
  body.replace(at + 2, end + (line.empty() ? 2 : 0) - at - 2, line);
  return body;
}

// Damages one line of a good body per row and checks that apply, match and parse turn it down
// without leaving a trace in the record, the lists or the DEVMODE. The undamaged body is applied
// at the end, so the refusals are down to the damaged lines.
TEST_F(EasySetSettings, AFavouriteThatCannotBeUsedChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(load_sheet());
  const BYTE all[8] = {1, 1, 1, 1, 1, 1, 0, 0};
  live_.nCopies.set(4);
  EasySetNode* node = favourite(u"Fav", all);
  ASSERT_NE(node, nullptr);
  // Body and header are copied out because the node that owns them is freed next. dwBodySize
  // counts bytes.
  const std::u16string body(node->body, node->header.dwBodySize.get() / 2);
  const SettingHeader header = node->header;
  EasySet_FreeNode(node);
  change_everything();
  // No favourite has been applied at this point, so a refused apply that still wrote its kind
  // would show in the comparison of the record.
  live_.byEasySetKind = 3;
  const struct {
    const char* name;
    std::u16string body;
    const char* refused;  // what the reason names; null: the body does not read
    bool record = true;   // false: only the lists, which a parse into a record does not read
  } rows[] = {
      {"a value the record cannot hold", with_line(body, u"bJobOffset", u"bJobOffset=300"), nullptr},
      // A missing key reads as 0, and no ticket is made of a resolution of 0.
      {"no horizontal resolution", with_line(body, u"nResoH", u""), "nResoH 0"},
      {"a horizontal resolution of 0", with_line(body, u"nResoH", u"nResoH=0"), "nResoH 0"},
      {"a negative vertical resolution", with_line(body, u"nResoV", u"nResoV=-600"), "nResoV -600"},
      {"a control character in the watermark",
       with_line(body, u"WmkInfo.szWmkStr", u"WmkInfo.szWmkStr=\"Bad\u0001Text\""),
       "WmkInfo.szWmkStr \"Bad\\x01Text\""},
      {"a control character in a profile name",
       with_line(body, u"CharDestSc.szDownloadName", u"CharDestSc.szDownloadName=\"a\u001Fb\""),
       "CharDestSc.szDownloadName \"a\\x1Fb\""},
      {"a character U+FFFF in the chapter pages", with_line(body, u"szChapterPage", u"szChapterPage=\"1\uFFFF\""),
       "szChapterPage"},
      {"a control character in a private watermark",
       with_line(body, u"WMInfo1.szWmkStr", u"WMInfo1.szWmkStr=\"x\u0002\""), "watermark szWmkStr \"x\\x02\"",
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EasySetNode* bad = EasySet_AllocNode(header, row.body);
    ASSERT_NE(bad, nullptr);
    // Taken afresh for each row, before the apply. The record and the DEVMODE are compared byte
    // for byte, which also covers fields that Snapshot leaves out.
    const OEMDEV before = live_;
    const Snapshot lists = snapshot();
    const DEVMODEW dm = dm_;
    std::string refused;
    EXPECT_FALSE(EasySet_Apply(bad, &page_, &refused));
    // The reason names the key and the value, with a control character written out as text such as
    // \x01. Rows without an expected text only need some reason to be given.
    if (row.refused) EXPECT_NE(refused.find(row.refused), std::string::npos) << refused;
    EXPECT_FALSE(refused.empty());
    EXPECT_EQ(std::memcmp(&live_, &before, sizeof before), 0);
    EXPECT_EQ(snapshot(), lists);
    EXPECT_EQ(std::memcmp(&dm_, &dm, sizeof dm), 0);
    EXPECT_FALSE(EasySet_MatchesSettings(&page_, bad));
    OEMDEV read = live_;
    // Parsing reads just the record, so the row with the bad private watermark succeeds here
    // although its apply is refused. Where parsing fails, the record passed in must come back
    // untouched.
    EXPECT_EQ(EasySet_ParseInto(&page_, bad, &read), row.record ? FALSE : TRUE);
    if (row.record) EXPECT_EQ(std::memcmp(&read, &before, sizeof before), 0);
    EasySet_FreeNode(bad);
  }
  // The same body unchanged is applied.
  EasySetNode* good = EasySet_AllocNode(header, body);
  // Starts out non-empty to show that a successful apply clears the reason.
  std::string refused = "untouched";
  EXPECT_TRUE(EasySet_Apply(good, &page_, &refused));
  EXPECT_EQ(refused, "");
  // The favourite was made with 4 copies and change_everything() set 7. Recall byte 1 is set, so
  // the 4 returns.
  EXPECT_EQ(live_.nCopies.get(), 4);
  EasySet_FreeNode(good);
}

TEST_F(EasySetSettings, LoadedListFindsTheCurrentFavourite) {
  ASSERT_NO_FATAL_FAILURE(load_sheet());
  // Stored: a shared and a private favourite of one name, and another.
  live_.nCopies.set(2);
  EasySetList stored;
  // The last argument tells a private favourite (TRUE) from a shared one (FALSE). The shared
  // "Same" has 2 copies and job offset 0, the private one 9 copies and job offset 1, so the job
  // offset decides which one the record matches.
  ASSERT_TRUE(EasySet_Append(&stored, favourite(u"Same"), FALSE));
  live_.nCopies.set(9);
  live_.bJobOffset = 1;
  ASSERT_TRUE(EasySet_Append(&stored, favourite(u"Same"), TRUE));
  ASSERT_TRUE(EasySet_Append(&stored, favourite(u"Other"), FALSE));
  ASSERT_TRUE(EasySet_SaveShared(&stored, printer_.get()));
  ASSERT_TRUE(EasySet_SavePrivate(&stored, kPrinter, kDriver));
  // The test's own list is emptied before loading, so that what is found below can only come from
  // the two stores.
  EasySet_FreeList(&stored);

  // The record names the private one; its settings match whatever the
  // copies (the default recall selection leaves them alone).
  live_.nCopies.set(5);
  live_.byEasySetKind = 2;
  write_wide_field(live_.szEasySetName, u"Same");
  list_ = EasySet_LoadList(&page_);
  ASSERT_NE(list_, nullptr);
  ASSERT_NE(list_->pHead, nullptr);
  EXPECT_TRUE(list_->pHead->bDefault);
  EXPECT_EQ(read_wide_field(list_->pHead->header.szName),
            std::u16string(single_texts().szEasySetDefaults[0] ? single_texts().szEasySetDefaults : u"Default"));
  EXPECT_EQ(list_->pHead->header.wDefault.get(), 1);
  ASSERT_NE(list_->pCurrent, nullptr);
  EXPECT_TRUE(list_->pCurrent->bPrivate);
  // Finding the current favourite must not apply it: the record keeps its own 5 copies.
  EXPECT_EQ(live_.nCopies.get(), 5);
  EXPECT_EQ(list_->tip.nLastHighlighted, -1);

  // Drifted: the record is the shared one's name but other settings.
  EasySet_DestroyList(list_);
  // The private "Same" would still fit by name and job offset. That no current favourite is found
  // shows that the kind in the record has to agree as well.
  live_.byEasySetKind = 1;
  live_.bJobOffset = 1;  // the shared one was made with 0
  const OEMDEV before = live_;
  list_ = EasySet_LoadList(&page_);
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(list_->pCurrent, nullptr);
  EXPECT_EQ(live_.byEasySetKind, 1);
  EXPECT_EQ(read_wide_field(live_.szEasySetName), u"Same");
  EXPECT_EQ(std::memcmp(&live_, &before, sizeof before), 0);

  // The Default: made from the default record, it matches a record of the
  // default whatever paper, orientation and copies it has.
  EasySet_DestroyList(list_);
  live_ = *Sheet_GetDefaultOEMDev(&page_);
  live_.nOrientation = live_.nOrientation == 1 ? 2 : 1;
  live_.nCopies.set(12);
  // Picks whichever of 9 and 1 the default record does not have, so the paper size is sure to
  // differ.
  live_.nPaperSize.set(live_.nPaperSize.get() == 9 ? 1 : 9);
  live_.byEasySetKind = 0;
  list_ = EasySet_LoadList(&page_);
  ASSERT_NE(list_, nullptr);
  ASSERT_NE(list_->pCurrent, nullptr);
  EXPECT_TRUE(list_->pCurrent->bDefault);
  EXPECT_EQ(live_.nCopies.get(), 12);

  // A new default record of the printer gives a new Default, though the
  // last one made is kept for the sheets after it.
  const std::u16string made(list_->pHead->body, list_->pHead->header.dwBodySize.get() / sizeof(char16_t));
  EasySet_DestroyList(list_);
  OEMDEV changed = *Sheet_GetDefaultOEMDev(&page_);
  // One flipped setting is enough to make the new Default's text differ from the old one.
  changed.bJobOffset = changed.bJobOffset ? 0 : 1;
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultOEMDEV", REG_BINARY, reinterpret_cast<const BYTE*>(&changed),
                            sizeof changed),
            static_cast<DWORD>(ERROR_SUCCESS));
  list_ = EasySet_LoadList(&page_);
  ASSERT_NE(list_, nullptr);
  ASSERT_TRUE(list_->pHead->bDefault);
  const std::u16string remade(list_->pHead->body, list_->pHead->header.dwBodySize.get() / sizeof(char16_t));
  EXPECT_NE(remade, made);
  // Starts from a record that still has the old default's job offset, so the new value can only
  // have come from parsing the Default's body.
  auto read = std::make_unique<OEMDEV>(live_);
  ASSERT_TRUE(EasySet_ParseInto(&page_, list_->pHead, read.get()));
  EXPECT_EQ(read->bJobOffset, changed.bJobOffset);
}

// "A" exists both shared and private, so the order rows must tell them apart by their leading flag
// and not by name alone. Favourites that no row names have to follow at the end.
TEST_F(EasySetSettings, LoadedListFollowsTheOrderRows) {
  EasySetList stored;
  for (const char16_t* name : {u"B", u"C", u"A"}) ASSERT_TRUE(EasySet_Append(&stored, favourite(name), FALSE));
  ASSERT_TRUE(EasySet_Append(&stored, favourite(u"A"), TRUE));
  ASSERT_TRUE(EasySet_SaveShared(&stored, printer_.get()));
  ASSERT_TRUE(EasySet_SavePrivate(&stored, kPrinter, kDriver));
  EasySet_FreeList(&stored);
  const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver);
  const std::u16string rows[] = {u"0,Default", u"1,A", u"0,B"};
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Gives EasySetOrder01 to EasySetOrder03. The literal 0 fits single-digit numbers only.
    const std::u16string name = u"EasySetOrder0" + platform::to_utf16(std::to_string(i + 1));
    ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(rows[i].c_str()),
                             static_cast<DWORD>((rows[i].size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  const DWORD count = 3;
  ASSERT_EQ(RegSetValueExW(key.get(), u"EasySetOrderCnt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
            ERROR_SUCCESS);
  // No current favourite is expected with kind 3, as the last check confirms.
  live_.byEasySetKind = 3;
  list_ = EasySet_LoadList(&page_);
  ASSERT_NE(list_, nullptr);
  std::vector<std::string> names;
  for (const EasySetNode* n = list_->pHead; n; n = n->pNext)
    names.push_back(n->bDefault ? std::string("D")
                                : (n->bPrivate ? "P " : "S ") + platform::to_utf8(read_wide_field(n->header.szName)));
  // Default, private A and shared B come from the rows. C and the shared A have no row and keep
  // the order they were stored in, C before A.
  EXPECT_EQ(names, (std::vector<std::string>{"D", "P A", "S B", "S C", "S A"}));
  EXPECT_EQ(list_->pCurrent, nullptr);
}

// The body of an ordinary favourite is stored as the printer's default text and read back. A value
// cut by one byte is no whole number of UTF-16 units and must give no favourite, yet the loaded
// list still has to begin with a Default.
TEST_F(EasySetSettings, StoredDefaultTextIsTheDefaultFavourite) {
  ASSERT_NO_FATAL_FAILURE(load_sheet());
  EasySetNode* made = favourite(u"Made");
  ASSERT_NE(made, nullptr);
  std::u16string text(made->body, made->header.dwBodySize.get() / 2);
  EasySet_FreeNode(made);
  const struct {
    const char* name;
    std::vector<std::byte> value;
    bool from_text;
  } cases[] = {
      {"the stored text", {reinterpret_cast<const std::byte*>(text.data()),
                           reinterpret_cast<const std::byte*>(text.data()) + text.size() * 2}, true},
      {"odd size", {reinterpret_cast<const std::byte*>(text.data()),
                    reinterpret_cast<const std::byte*>(text.data()) + text.size() * 2 - 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultEasySet", REG_BINARY,
                              reinterpret_cast<const BYTE*>(c.value.data()), static_cast<DWORD>(c.value.size())),
              ERROR_SUCCESS);
    EasySetNode* def = EasySet_LoadDefaultData(printer_.get());
    EXPECT_EQ(def != nullptr, c.from_text);
    if (def) {
      EXPECT_EQ(def->header.wDefault.get(), 1);
      // The favourite was made with the comment "comment", so an empty one shows that it was not
      // taken over from the stored text.
      EXPECT_EQ(read_wide_field(def->header.szComment), u"");
      const std::u16string body(def->body, def->header.dwBodySize.get() / 2);
      EXPECT_EQ(body.find(u"Made"), std::u16string::npos);  // the header's texts replace the text's
    }
    // def is null in the odd-size case, and list_ is null on the first pass.
    EasySet_FreeNode(def);
    EasySet_DestroyList(list_);
    list_ = EasySet_LoadList(&page_);
    ASSERT_NE(list_, nullptr);
    EXPECT_TRUE(list_->pHead->bDefault);
  }
}

class EasySetMono : public EasySetSettings {
 protected:
  // SetUp calls this virtually, so the printer is opened, and the device forms and private
  // watermarks are stored, under this name.
  const char16_t* driver() override { return u"test driver Mono"; }
};

TEST_F(EasySetMono, AMonoDriverPrintsInMonochrome) {
  ASSERT_NO_FATAL_FAILURE(load_sheet());
  // Record and favourite both hold 0, so the 1 found after the apply comes from neither of them
  // but from the driver being a monochrome one.
  live_.nColorMode = 0;
  EasySetNode* node = favourite(u"Colour");
  ASSERT_NE(node, nullptr);
  EasySet_Apply(node, &page_);
  EXPECT_EQ(live_.nColorMode, 1);
  EasySet_FreeNode(node);
}

}  // namespace
