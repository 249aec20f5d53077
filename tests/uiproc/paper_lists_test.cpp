// The per-sheet paper lists on a fresh root: the printer's "CustomPaperData"
// and the spooler's forms added with AddFormW, over the compiled model's
// papers, and the constraint items that serve them while a sheet is open.
#include "sheet_printer_fixture.h"

#include "windows/window_fixture.h"

#include <constraint_items.h>
#include <paper_lists.h>

#include <common/records/record_text.h>

#include <platform/dialog.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sizes are in micrometres: 150000 is 150 mm. The image edges are positions on the sheet, so the
// right and bottom margins are what is left over, 5150 and 6099. Those odd remainders make the
// conversion to 0.1 mm visible, since 6099 must come out as 60 when cut and would be 61 if
// rounded.
CustomPaperRecord user_paper(std::u16string_view name, uint16_t id, int32_t w, int32_t l) {
  CustomPaperRecord r{};
  // The record starts zeroed, so the name is terminated as long as it is shorter than the field.
  for (size_t i = 0; i < name.size(); ++i) r.szName[i].set(name[i]);
  r.nWidth = w;
  r.nLength = l;
  r.nImageLeft = 4250;
  r.nImageTop = 3000;
  r.nImageRight = w - 5150;
  r.nImageBottom = l - 6099;
  r.wPaperId = id;
  r.wUnit = 2;
  return r;
}

// Two user papers, stored with the count given.
CustomPaperData two_papers(int16_t count = 2) {
  // The count is stored as given, even when it disagrees with the records, so that tests can pass
  // negative or oversized counts.
  CustomPaperData d{};
  d.nCount = count;
  d.Papers[0] = user_paper(u"Custom One", 515, 150000, 250000);
  d.Papers[1] = user_paper(u"Custom Two", 512, 100000, 140000);
  // The remaining records are valid papers too, so a reader that goes past the count shows up as
  // extra rows. The ids run from 514, so the spare at index 3 repeats the 515 of "Custom One"; the
  // tests only count the spares and never look them up by id.
  for (size_t i = 2; i < kCustomPaperRecords; ++i) d.Papers[i] = user_paper(u"Spare", uint16_t(512 + i), 99000, 150000);
  return d;
}

std::u16string display_of(const PaperListRow& row) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(row.item.szDisplay)));
}
// Returns a view rather than a copy, so use the result while the row is still alive.
std::string_view keyword_of(const PaperListRow& row) { return read_ansi_field(row.item.head.szKeyword); }

struct FormSpec {
  const char16_t* name;
  // Thousandths of a millimetre, the unit of FORM_INFO_1W. The model's own sizes are in 0.1 mm, a
  // factor of 100 apart.
  LONG w, l;
  LONG left = 0, right = -1;  // imageable area; -1: the whole width
};

// Gives each test an open printer and the row counts of the model's two paper tables, so expected
// list sizes can be written as model rows plus user papers plus forms. Lists built on page_ hang
// off doc_->doc.WorkData, and a test that builds them there also has to release them.
class PaperLists : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer());
    model_papers_ = table_rows(model().pPaperInfo.get()).size();
    out_papers_ = table_rows(model().pOutPaperSize.get()).size();
  }
  // Runs before the base class takes the printer and document down. With no dialog given, the call
  // has no window through which to find page_, so it does not replace the clean-up inside the
  // tests.
  void TearDown() override {
    Sheet_FreePaperLists(nullptr, nullptr);
    SheetPrinterTest::TearDown();
  }

  // The assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well.
  void add_forms(std::initializer_list<FormSpec> forms) {
    for (const FormSpec& f : forms) {
      // The form structure wants a writable name pointer, hence the local copy, which has to live
      // until AddFormW returns.
      std::u16string name(f.name);
      FORM_INFO_1W form{FORM_USER, name.data(), {f.w, f.l}, {f.left, 0, f.right < 0 ? f.w : f.right, f.l}};
      ASSERT_TRUE(AddFormW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
    }
  }
  // Takes raw bytes and a size instead of a CustomPaperData, so that values cut short or too long
  // can be stored.
  void store_user_papers(const void* bytes, DWORD size) {
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"CustomPaperData", REG_BINARY, static_cast<const BYTE*>(bytes), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // A borrowed view of the list held by the work data. It dangles once the list is freed or
  // rebuilt, so fetch it again after each set-up.
  std::span<const PaperListRow> in_list() {
    const PageWorkData& w = doc_->doc.WorkData;
    return {static_cast<const PaperListRow*>(w.pInPaperList), w.cInPaperList};
  }
  std::span<const PaperListRow> out_list() {
    const PageWorkData& w = doc_->doc.WorkData;
    return {static_cast<const PaperListRow*>(w.pOutPaperList), w.cOutPaperList};
  }
  // Keeps the order of the list, which lets callers compare the whole result with an expected
  // vector.
  std::vector<std::u16string> server_papers(std::span<const PaperListRow> rows) {
    std::vector<std::u16string> out;
    for (const auto& r : rows)
      if (keyword_of(r) == "ServerPaper") out.push_back(display_of(r));
    return out;
  }
  // The feature must exist in the table, because the search result is used directly as an index.
  // The reference points into the shared table, so each call shows the options as they are bound
  // at that moment.
  const ConstraintItem& item(std::string_view feature) {
    const ConstraintItemTable& items = *uiproc_tables().constraint_items;
    return items[static_cast<size_t>(find_constraint_item(items, feature))];
  }

  size_t model_papers_ = 0;
  size_t out_papers_ = 0;
};

TEST_F(PaperLists, CustomPaperDataIsReadOnlyWhenItFits) {
  BYTE buffer[kCustomPaperDataBytes];
  // The filler shows that the zeros found afterwards were written by the call, even though it
  // reports failure.
  std::memset(buffer, 0xAB, sizeof buffer);
  EXPECT_FALSE(ReadCustomPaperData(printer_.get(), buffer));
  EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](BYTE b) { return b == 0; }));

  // A value longer than the buffer is refused as a whole rather than cut to fit.
  std::vector<BYTE> long_value(700, 0x11);
  ASSERT_NO_FATAL_FAILURE(store_user_papers(long_value.data(), 700));
  std::memset(buffer, 0xAB, sizeof buffer);
  EXPECT_FALSE(ReadCustomPaperData(printer_.get(), buffer));
  EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](BYTE b) { return b == 0; }));

  const CustomPaperData data = two_papers();
  // Two bytes of count and one full record, while the count still says two.
  ASSERT_NO_FATAL_FAILURE(store_user_papers(&data, 2 + sizeof(CustomPaperRecord)));
  std::memset(buffer, 0xAB, sizeof buffer);
  EXPECT_TRUE(ReadCustomPaperData(printer_.get(), buffer));
  // The count of two is held to the one record the value holds.
  EXPECT_EQ(buffer[0], 1);
  // The count is a 16-bit number with its low byte first, so these two bytes read as 1.
  EXPECT_EQ(buffer[1], 0);
  EXPECT_EQ(std::memcmp(buffer + 2, &data.Papers[0], sizeof(CustomPaperRecord)), 0);
  // The part of the buffer that the stored value does not reach is cleared as well.
  EXPECT_TRUE(std::all_of(buffer + 2 + sizeof(CustomPaperRecord), std::end(buffer), [](BYTE b) { return b == 0; }));
}

// A form is accepted when its name is free and its size either lies in the user range or matches a
// model paper exactly. The in_range result tells the two apart: "My A6" is accepted with 0 because
// its 105 mm is under the 110 mm minimum set for that row.
TEST_F(PaperLists, ServerFormRules) {
  const CustomPaperData users = two_papers();
  const struct {
    const char* name;
    const char16_t* form;
    LONG w, l;
    bool l_over_w;
    // Compared with form widths in micrometres: 900 stands for 90000, which is why "Edges" at
    // exactly 90000 is still inside.
    int16_t width_min;  // 0.1 mm
    bool accepted;
    DWORD in_range;
  } rows[] = {
      {"inside the user range", u"Postcard Plus", 120000, 180000, true, 900, true, 1},
      {"range edges included", u"Edges", 90000, 1200000, true, 900, true, 1},
      {"below the range", u"Tiny Label", 50000, 80000, true, 900, false, 0},
      {"past the range", u"Huge", 320001, 500000, true, 900, false, 0},
      {"a model paper's exact size outside the range", u"My A6", 105000, 148000, true, 1100, true, 0},
      {"one micrometre off a model paper", u"Near A6", 105001, 148000, true, 1100, false, 0},
      {"wider than long on a long-edge model", u"Wide Banner", 300000, 200000, true, 900, false, 0},
      {"wider than long elsewhere", u"Wide Banner", 300000, 200000, false, 900, true, 1},
      {"a model paper's name", u"A4", 150000, 200000, true, 900, false, 0},
      {"a model paper's name in another case", u"a4", 150000, 200000, true, 900, true, 1},
      {"a user paper's name", u"Custom Two", 150000, 200000, true, 900, false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The model is shared by the rows, so each row sets both fields and does not depend on the one
    // before it.
    model().fsPaper_L_LargerThan_W = r.l_over_w;
    model().nUserPaperWidthMin = r.width_min;
    std::u16string name(r.form);
    const FORM_INFO_1W form{FORM_USER, name.data(), {r.w, r.l}, {0, 0, r.w, r.l}};
    // Starts at a value that is neither 0 nor 1, so a refused form must also have its result
    // written.
    DWORD in_range = 7;
    EXPECT_EQ(IsServerFormAccepted(&users, &form, &in_range), r.accepted);
    EXPECT_EQ(in_range, r.in_range);
  }
  // Without user papers only the model's names count.
  std::u16string name(u"Custom Two");
  // The same name was refused in the table above because of the second user paper, and its size is
  // in range, so the name alone decides here.
  const FORM_INFO_1W form{FORM_USER, name.data(), {150000, 200000}, {0, 0, 150000, 200000}};
  EXPECT_TRUE(IsServerFormAccepted(nullptr, &form, nullptr));
  // Only the records the stored count names.
  CustomPaperData one = two_papers(1);
  // With a count of 1 the second record is still in memory but is not compared, so its name is
  // free.
  EXPECT_TRUE(IsServerFormAccepted(&one, &form, nullptr));
}

TEST_F(PaperLists, ASheetListsModelUserAndServerPapers) {
  const CustomPaperData data = two_papers();
  ASSERT_NO_FATAL_FAILURE(store_user_papers(&data, sizeof data));
  // Two of the five get through. "Tiny Label" is below the range, "Custom One" has a user paper's
  // name and "Wide Banner" is wider than long.
  ASSERT_NO_FATAL_FAILURE(add_forms({{u"Postcard Plus", 120000, 180000},
                                     {u"Tiny Label", 50000, 80000},
                                     {u"Custom One", 150000, 200000},
                                     {u"Wide Banner", 300000, 200000},
                                     {u"My A6", 105000, 148000}}));
  model().nUserPaperWidthMin = 1100;  // "My A6" qualifies by its size alone

  // Returns 1 when it builds the lists and 0 when they already exist.
  ASSERT_EQ(Sheet_SetupPaperLists(nullptr, nullptr, nullptr, &page_), 1);
  const auto in = in_list();
  // The model's rows, two user papers and two accepted forms, in that order.
  ASSERT_EQ(in.size(), model_papers_ + 2 + 2);
  const auto papers = table_rows(model().pPaperInfo.get());
  for (size_t i = 0; i < model_papers_; ++i) {
    EXPECT_EQ(keyword_of(in[i]), read_ansi_field(papers[i].head.szKeyword));
    // The size is that of the list's own row type, not of the model's PaperInfo from which the row
    // was filled.
    EXPECT_EQ(in[i].item.head.cbSize, sizeof(PaperListRow));
    EXPECT_EQ(static_cast<int32_t>(in[i].dwWidth), papers[i].nWidth);
    EXPECT_EQ(in[i].rcMargin.left, papers[i].rcMargin.left);
  }
  // The user papers after the model's, with the ids of their records.
  const PaperListRow& one = in[model_papers_];
  EXPECT_EQ(keyword_of(one), "CustomPaper");
  EXPECT_EQ(display_of(one), u"Custom One");
  EXPECT_EQ(one.item.head.nValue, 515);
  EXPECT_EQ(one.dwPaperId, 515u);
  EXPECT_EQ(one.item.head.wIconId, kOptionIconId);
  EXPECT_EQ(one.dwWidth, 1500u);
  EXPECT_EQ(one.dwLength, 2500u);
  // The full micrometre size is kept beside the 0.1 mm one, which loses the last two digits.
  EXPECT_EQ(one.dwWidthMicro, 150000u);
  // Margins are cut, not rounded, to 0.1 mm. Right is 150000 - 144850 = 5150, giving 51; bottom is
  // 250000 - 243901 = 6099, giving 60.
  EXPECT_EQ(one.rcMargin.left, 42);
  EXPECT_EQ(one.rcMargin.top, 30);
  EXPECT_EQ(one.rcMargin.right, 51);
  EXPECT_EQ(one.rcMargin.bottom, 60);
  EXPECT_EQ(one.wUnit, 2);
  // Rows keep the order of the records, not of the ids: 515 comes before 512.
  EXPECT_EQ(in[model_papers_ + 1].item.head.nValue, 512);
  // Only user forms that pass the rules, by their place among all forms (the
  // spooler's own forms come first).
  const PaperListRow& postcard = in[model_papers_ + 2];
  EXPECT_EQ(keyword_of(postcard), "ServerPaper");
  EXPECT_EQ(display_of(postcard), u"Postcard Plus");
  EXPECT_EQ(postcard.item.head.nValue, form_id(u"Postcard Plus"));
  EXPECT_GT(postcard.item.head.nValue, kSpoolerFormBit | 24);
  EXPECT_EQ(postcard.dwWidth, 1200u);
  // A form brings no margins of its own into this list; it takes the model's margin for user
  // papers.
  EXPECT_EQ(postcard.rcMargin.left, model().rcUserPaperMargin.left);
  EXPECT_EQ(postcard.bInRange, 1u);
  EXPECT_EQ(in[model_papers_ + 3].item.head.nValue, form_id(u"My A6"));
  EXPECT_EQ(in[model_papers_ + 3].bInRange, 0u);
  // One row beyond the count has an empty keyword and ends the list. It lies outside the span, so
  // it is read through data().
  EXPECT_EQ(in.data()[in.size()].item.head.szKeyword[0], '\0');

  // Output papers: the model's, the user papers again, then the forms that
  // lie in the user range.
  const auto out = out_list();
  // "My A6" is missing here because it was accepted by size alone and is not in the user range.
  ASSERT_EQ(out.size(), out_papers_ + 2 + 1);
  const auto outs = table_rows(model().pOutPaperSize.get());
  for (size_t i = 0; i < out_papers_; ++i) EXPECT_EQ(out[i].item.head.nValue, outs[i].head.nValue);
  EXPECT_EQ(keyword_of(out[out_papers_]), "OutCustomPaper");
  EXPECT_EQ(out[out_papers_].item.head.nValue, 515);
  EXPECT_EQ(out[out_papers_ + 2].item.head.nValue, form_id(u"Postcard Plus"));

  // The constraint items list the sheet's papers.
  EXPECT_EQ(item("PaperSize").options.bytes, static_cast<const std::byte*>(doc_->doc.WorkData.pInPaperList));
  EXPECT_EQ(item("PaperSize").options.count(), in.size());
  EXPECT_EQ(item("OutPaperSize").options.count(), out.size());

  // A second set-up finds them built.
  const void* built = doc_->doc.WorkData.pInPaperList;
  EXPECT_EQ(Sheet_SetupPaperLists(nullptr, nullptr, nullptr, &page_), 0);
  EXPECT_EQ(doc_->doc.WorkData.pInPaperList, built);

  // Closing the page frees them and gives the items the model's tables back.
  auto bytes = windows_test::bytes_of(windows_test::dialog({}));
  // The dialog is only a carrier for the page pointer, so its procedure handles nothing.
  HWND dlg = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr,
                                        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(dlg);
  // The page is found through this window slot, so it must be set before the lists are freed.
  SetWindowLongPtrW(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(&page_));
  Sheet_FreePaperLists(dlg, nullptr);
  DestroyWindow(dlg);
  const PageWorkData& w = doc_->doc.WorkData;
  EXPECT_EQ(w.pInPaperList, nullptr);
  EXPECT_EQ(w.pOutPaperList, nullptr);
  EXPECT_EQ(w.cInPaperList + w.cOutPaperList + w.bPaperListsLoaded, 0u);
  EXPECT_EQ(item("PaperSize").options.bytes, reinterpret_cast<const std::byte*>(model().pPaperInfo.get()));
  // The row size has to go back together with the pointer, since the model's rows would otherwise
  // be walked with the step of the list's rows.
  EXPECT_EQ(item("PaperSize").options.row_size, sizeof(PaperInfo));
  EXPECT_EQ(item("OutPaperSize").options.bytes, reinterpret_cast<const std::byte*>(model().pOutPaperSize.get()));
}

// The number of user papers is the smallest of the stored count, the ten records and the records
// the value really holds, and never below zero. A value that is too long gives none.
TEST_F(PaperLists, StoredCountsAreHeldToTheTenRecords) {
  const struct {
    const char* name;
    int16_t count;
    DWORD size;
    size_t users;
  } rows[] = {{"two", 2, kCustomPaperDataBytes, 2},     {"eleven", 11, kCustomPaperDataBytes, 10},
              {"negative", -1, kCustomPaperDataBytes, 0}, {"a value of 700 bytes", 2, 700, 0},
              {"a short value", 2, 2 + sizeof(CustomPaperRecord), 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The value starts zeroed and takes as much of the data as fits. The 700-byte one therefore
    // carries a valid count and records and is refused for its length alone.
    std::vector<BYTE> value(r.size, 0);
    const CustomPaperData data = two_papers(r.count);
    std::memcpy(value.data(), &data, std::min<size_t>(r.size, sizeof data));
    ASSERT_NO_FATAL_FAILURE(store_user_papers(value.data(), r.size));
    ASSERT_EQ(Sheet_SetupPaperLists(nullptr, nullptr, nullptr, &page_), 1);
    const auto in = in_list();
    const auto users = std::count_if(in.begin(), in.end(), [](const PaperListRow& row) { return keyword_of(row) == "CustomPaper"; });
    EXPECT_EQ(static_cast<size_t>(users), r.users);
    // A value holding one record gives that one, whatever its count says.
    if (r.users == 1) {
      EXPECT_EQ(display_of(in[model_papers_]), u"Custom One");
    }
    const auto out = out_list();
    EXPECT_EQ(out.size(), out_papers_ + r.users);
    // Free by hand: the fixture's page is not under a dialog here.
    PaperList(static_cast<PaperListRow*>(doc_->doc.WorkData.pInPaperList)).reset();
    // Wrapping the raw pointer takes ownership of the list, and reset frees it.
    PaperList(static_cast<PaperListRow*>(doc_->doc.WorkData.pOutPaperList)).reset();
    // Clearing comes after freeing. With the old pointers and loaded flag left in place, the next
    // set-up would return 0 and the test would read freed rows.
    doc_->doc.WorkData = PageWorkData{};
  }
}

// Here the data does not pass through ReadCustomPaperData, so the builders themselves must limit
// the count: 11 and 32767 both give 10, and -1 gives 0.
TEST_F(PaperLists, CountsAreHeldAlsoForUserPapersGivenDirectly) {
  for (const auto& [count, users] : {std::pair<int16_t, size_t>{11, 10}, {-1, 0}, {32767, 10}, {3, 3}}) {
    SCOPED_TRACE(count);
    auto data = std::make_unique<CustomPaperData>(two_papers(count));
    PaperList in, out;
    const int rows = BuildInPaperList(u"Sheet Printer", data.get(), false, &in, nullptr);
    EXPECT_EQ(static_cast<size_t>(rows), model_papers_ + users);
    // The output list is built from the input list as well as the user papers, so the input list
    // must be built first.
    EXPECT_EQ(static_cast<size_t>(BuildOutPaperList(data.get(), in.get(), &out)), out_papers_ + users);
  }
}

TEST_F(PaperLists, AllFormsNeedTheDeviceOptionAndAnUnchangedSheet) {
  ASSERT_NO_FATAL_FAILURE(add_forms({{u"Postcard Plus", 120000, 180000}}));
  // Releases the previous lists and clears the work data before each build, because a set-up that
  // finds lists already built would ignore the changed options. On the first call there is nothing
  // to free.
  const auto setup = [&] {
    PaperList(static_cast<PaperListRow*>(doc_->doc.WorkData.pInPaperList)).reset();
    PaperList(static_cast<PaperListRow*>(doc_->doc.WorkData.pOutPaperList)).reset();
    doc_->doc.WorkData = PageWorkData{};
    EXPECT_EQ(Sheet_SetupPaperLists(nullptr, nullptr, nullptr, &page_), 1);
    return server_papers(in_list());
  };
  // The spooler's own "A4 Small" has A4's size and a name of its own; its
  // "A4" bears a model paper's name and is never offered.
  doc_->doc.DevOpt.UseServerForm = 1;
  auto all = setup();
  EXPECT_NE(std::find(all.begin(), all.end(), u"A4 Small"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), u"Postcard Plus"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), u"A4"), all.end());
  const auto in = in_list();
  const auto small = std::find_if(in.begin(), in.end(), [](const PaperListRow& r) { return display_of(r) == u"A4 Small"; });
  ASSERT_NE(small, in.end());
  // The value counts the form's place among all forms, including those that were left out of the
  // list.
  EXPECT_EQ(small->item.head.nValue, form_id(u"A4 Small"));

  // The option is still on, so the changed sheet alone brings the list back to user forms.
  doc_->doc.dwChanged = 1;
  EXPECT_EQ(setup(), std::vector<std::u16string>{u"Postcard Plus"});
  doc_->doc.dwChanged = 0;
  // The opposite case: the sheet is unchanged again, but the option is off.
  doc_->doc.DevOpt.UseServerForm = 0;
  EXPECT_EQ(setup(), std::vector<std::u16string>{u"Postcard Plus"});
  PaperList(static_cast<PaperListRow*>(doc_->doc.WorkData.pInPaperList)).reset();
  PaperList(static_cast<PaperListRow*>(doc_->doc.WorkData.pOutPaperList)).reset();
  doc_->doc.WorkData = PageWorkData{};
}

// User papers are stored on the printer first, so their absence from the lists comes from the
// context and not from missing data.
TEST_F(PaperLists, TheStandByContextListsNoUserPapers) {
  const CustomPaperData data = two_papers();
  ASSERT_NO_FATAL_FAILURE(store_user_papers(&data, sizeof data));
  SheetHandle standby = Sheet_FromDialog(nullptr);
  ASSERT_EQ(Sheet_SetupPaperLists(nullptr, nullptr, nullptr, standby), 1);
  // A reference to the context itself, so the assignment at the end really clears it. The context
  // is not part of the fixture's document, and lists left in it could reach later tests.
  PageWorkData& w = standby_context().WorkData;
  EXPECT_EQ(w.cInPaperList, model_papers_);
  EXPECT_EQ(w.cOutPaperList, out_papers_);
  EXPECT_EQ(Sheet_SetupPaperLists(nullptr, nullptr, nullptr, nullptr), 0);
  PaperList(static_cast<PaperListRow*>(w.pInPaperList)).reset();
  PaperList(static_cast<PaperListRow*>(w.pOutPaperList)).reset();
  w = PageWorkData{};
}

TEST_F(PaperLists, TheFillStopsAtItsLastRow) {
  std::u16string names[5] = {u"F1", u"F2", u"F3", u"F4", u"F5"};
  // The forms point into the names array, so the names must stay in place for the whole test.
  FORM_INFO_1W forms[5];
  for (size_t i = 0; i < 5; ++i) forms[i] = {FORM_USER, names[i].data(), {120000, 180000}, {0, 0, 120000, 180000}};
  PaperListRow rows[4];
  // The span passed below covers only the first two rows; the filler in the other two reveals a
  // write past its end.
  std::memset(rows, 0xAB, sizeof rows);
  // The result is the total number of rows filled, not the number added. All five forms are
  // acceptable, so only the span's size stops the fill.
  EXPECT_EQ(FillServerFormRows(std::span<PaperListRow>(rows, 2), 0, forms, nullptr, false, nullptr), 2u);
  EXPECT_EQ(display_of(rows[1]), u"F2");
  // Places count from 1, so the second form has the value 2 under the spooler bit.
  EXPECT_EQ(rows[1].item.head.nValue, kSpoolerFormBit | 2);
  for (size_t i = 2; i < 4; ++i)
    EXPECT_TRUE(std::all_of(reinterpret_cast<const BYTE*>(&rows[i]), reinterpret_cast<const BYTE*>(&rows[i + 1]),
                            [](BYTE b) { return b == 0xAB; }));
  // Rows already filled stay; a full list takes nothing more.
  EXPECT_EQ(FillServerFormRows(std::span<PaperListRow>(rows, 2), 1, forms, nullptr, false, nullptr), 2u);
  EXPECT_EQ(display_of(rows[1]), u"F1");
  EXPECT_EQ(FillServerFormRows(std::span<PaperListRow>(rows, 2), 2, forms, nullptr, false, nullptr), 2u);
}

TEST_F(PaperLists, WideFormsOnModelsThatPlaceThemAtTheLeftEdge) {
  const auto features = table_rows(uiproc_devoption_table());
  // Starts one past the last index, so the assertion after the loop catches a missing feature.
  size_t machine = features.size();
  for (size_t i = 0; i < features.size(); ++i)
    if (read_ansi_field(features[i].head.szKeyword) == "OpMachine") machine = i;
  ASSERT_LT(machine, features.size());
  DevOption devoption{};
  const auto options = table_rows(features[machine].pOptions.get());
  // Stores the option's index, not its keyword. An unknown keyword leaves the earlier choice in
  // place.
  const auto pick = [&](std::string_view keyword) {
    for (size_t i = 0; i < options.size(); ++i)
      if (read_ansi_field(options[i].head.szKeyword) == keyword) devoption.Option[machine] = static_cast<uint32_t>(i);
  };
  pick("TV6262");
  UpdatePrintableWidth(&devoption, uiproc_devoption_table());
  // In 0.1 mm, so 297 mm.
  EXPECT_EQ(model().nPrintableWidth, 2970);
  pick("TV6275");
  UpdatePrintableWidth(&devoption, uiproc_devoption_table());
  EXPECT_EQ(model().nPrintableWidth, 3130);
  // An index past the machine list selects nothing.
  devoption.Option[machine] = static_cast<uint32_t>(options.size());
  // A width that neither machine above has, so an unwanted update would show. The forms below rely
  // on it too.
  model().nPrintableWidth = 1000;
  UpdatePrintableWidth(&devoption, uiproc_devoption_table());
  EXPECT_EQ(model().nPrintableWidth, 1000);

  // 100 mm printable: wider forms print only from the left edge and short of
  // the right one.
  model().fsCustomPaperType = 3;
  std::u16string names[4] = {u"Narrow", u"Wide Left", u"Wide Full", u"Wide Inset"};
  // "Narrow" is exactly as wide as the printable 100 mm and so does not count as wider. Of the 120
  // mm forms, "Wide Left" starts at 0 and ends at 110 mm and passes, "Wide Full" reaches the right
  // edge and "Wide Inset" starts 5 mm in, so both are refused.
  const FORM_INFO_1W forms[4] = {{FORM_USER, names[0].data(), {100000, 180000}, {0, 0, 100000, 180000}},
                                 {FORM_USER, names[1].data(), {120000, 180000}, {0, 0, 110000, 180000}},
                                 {FORM_USER, names[2].data(), {120000, 180000}, {0, 0, 120000, 180000}},
                                 {FORM_USER, names[3].data(), {120000, 180000}, {5000, 0, 110000, 180000}}};
  PaperListRow rows[4]{};
  // The device options still hold the index past the machine list, so updating the width from them
  // would leave it at 1000.
  ASSERT_EQ(FillServerFormRows(rows, 0, forms, nullptr, false, &devoption), 2u);
  EXPECT_EQ(display_of(rows[0]), u"Narrow");
  EXPECT_EQ(display_of(rows[1]), u"Wide Left");
  // With this type the edge rule does not apply, and the same four forms are all taken.
  model().fsCustomPaperType = 1;
  EXPECT_EQ(FillServerFormRows(rows, 0, forms, nullptr, false, &devoption), 4u);
}

}  // namespace
