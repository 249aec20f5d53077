// The colour adjustment page set driven by a frame of the test's own (the
// driver has none): template 146 of the real dialogres with the pages of
// ColAdjPageTable made inside its tab control, Refresh when a page becomes
// current and Apply before OK, the object list filled and the radios and
// list stored as a frame would. uiproc's own start-up in this process reads
// the root's compiled model and loads the real dialogres and imageres.
#include "control_ids.h"
#include "page_state.h"
#include "devproc/profile_sheet.h"
#include "support/model_edit.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"

#include <builtin_state.h>
#include <colour_adjust_frame.h>
#include <colour_adjust_sample.h>
#include <module_startup.h>
#include <option_name_tables.h>
#include <resource_libraries.h>
#include <uiproc_tables.h>

#include <common/records/option_rows.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/script.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

bool visible(HWND page, int id) { return script::visible(GetDlgItem(page, id)); }
bool enabled(HWND page, int id) { return script::enabled(GetDlgItem(page, id)); }
int selection(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0)); }
std::u16string item_text(HWND page, int id, int index) {
  char16_t text[128] = {};
  SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}
int index_of(HWND page, int id, std::u16string_view text) {
  const int n = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (item_text(page, id, i) == text) return i;
  return -1;
}

const char* page_name(int id) {
  switch (id) {
    case kColAdjMatchingPage: return "Matching";
    case kColAdjBalancePage: return "Balance";
    case kColAdjOthersPage: return "Others";
    case kColAdjEachObjectPage: return "Each Object";
    default: return "Profiles";
  }
}

// The frame: modeless here, so that the test acts between its steps.
class TestFrame {
 public:
  explicit TestFrame(SheetHandle sheet) : sheet_(sheet) {
    frame_ = CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(kColAdjFrameTemplate), nullptr, proc,
                                reinterpret_cast<LPARAM>(this));
    if (frame_) ShowWindow(frame_, SW_SHOW);
  }
  ~TestFrame() {
    if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
  }
  HWND frame() const { return frame_; }
  HWND page(int template_id) const { return ColAdj_PageWindow(sheet_, template_id); }
  int changes() const { return changes_; }
  void forget_changes() { changes_ = 0; }

  // Tab index as the user picks it (also one the tab control lacks).
  void select_tab(int tab) {
    Sheet_GetWorkData(sheet_)->nColAdjTab = tab;
    make_current();
  }
  void choose_all_objects(bool all) {
    Sheet_GetOEMDev(sheet_)->ColorAdjustMFP.nMatchSettings = all ? 0 : 1;
    ColAdj_ShowMatchSettingsRadio(frame_, sheet_);
    rebuild_tabs();
    make_current();
  }
  void choose_object(int object) {
    Sheet_GetOEMDev(sheet_)->ColorAdjustMFP.nMatchType = static_cast<BYTE>(object);
    ColAdj_SelectMatchObject(frame_, sheet_);
    rebuild_tabs();
    make_current();
  }
  // Apply to every page that was current; OK only when all took it.
  bool ok() {
    for (HWND page : refreshed_) {
      SendMessageW(page, ColAdjMsg_Apply, 0, 0);
      if (GetWindowLongPtrW(page, DWLP_MSGRESULT) != 1) return false;
    }
    return true;
  }
  // The page the frame shows now: the current tab's, or 162 alone.
  int current_template() const {
    const ModelInfo* m = uiproc_model_info();
    if (!ColAdj_IsTabbed(sheet_) && m && !m->fsColorAdjustIccProf) return kColAdjEachObjectPage;
    return ColAdj_PageForTab(sheet_, Sheet_GetWorkData(sheet_)->nColAdjTab);
  }
  void make_current() {
    HWND page = this->page(current_template());
    if (page) {
      SendMessageW(page, ColAdjMsg_Refresh, 0, 0);
      refreshed_.insert(page);
    }
    ColAdj_UpdatePageStates(frame_, sheet_);
  }

 private:
  static INT_PTR proc(HWND frame, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
      SetWindowLongPtrW(frame, GWLP_USERDATA, lparam);
      reinterpret_cast<TestFrame*>(lparam)->init(frame);
      return TRUE;
    }
    auto* self = reinterpret_cast<TestFrame*>(GetWindowLongPtrW(frame, GWLP_USERDATA));
    if (!self) return FALSE;
    if (msg == PSM_CHANGED) {
      ++self->changes_;
      return TRUE;
    }
    if (msg == WM_COMMAND) {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if ((id == IDC_COL_ADJ_ALL_OBJECTS || id == IDC_COL_ADJ_EACH_OBJECT) && code == BN_CLICKED)
        self->choose_all_objects(id == IDC_COL_ADJ_ALL_OBJECTS);
      if (id == IDC_COL_ADJ_OBJECT_LIST && code == LBN_SELCHANGE) {
        const int object = ColAdj_SelectedObject(frame);
        if (object >= 0) self->choose_object(object);
      }
      return TRUE;
    }
    if (msg == WM_NOTIFY) {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      if (hdr && hdr->idFrom == IDC_COL_ADJ_TABS && hdr->code == TCN_SELCHANGE)
        self->select_tab(static_cast<int>(SendDlgItemMessageW(frame, IDC_COL_ADJ_TABS, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    return FALSE;
  }

  void init(HWND frame) {
    frame_ = frame;
    PageWorkData* work = Sheet_GetWorkData(sheet_);
    work->hColAdjFrame = frame;
    work->nColAdjTab = 0;
    HWND list = GetDlgItem(frame, IDC_COL_ADJ_OBJECT_LIST);
    for (const OptionItem& row : option_name::ColAdj_EachObject) {
      if (!row.head.szKeyword[0]) break;
      const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
      const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
    }
    RECT area{};
    GetWindowRect(GetDlgItem(frame, IDC_COL_ADJ_TABS), &area);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&area), 2);
    SendDlgItemMessageW(frame, IDC_COL_ADJ_TABS, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (const ColAdjPageRow& row : ColAdjPageTable) {
      HWND page = CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(row.nTemplateId), frame, row.pfnProc,
                                     reinterpret_cast<LPARAM>(sheet_));
      // Above the tab control and the blank frame that stands in its place.
      if (page) SetWindowPos(page, HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ColAdj_ShowMatchSettingsRadio(frame, sheet_);
    ColAdj_SelectMatchObject(frame, sheet_);
    rebuild_tabs();
    make_current();
  }

  void rebuild_tabs() {
    HWND tabs = GetDlgItem(frame_, IDC_COL_ADJ_TABS);
    SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    std::vector<int> shown;
    for (int tab = 0; tab < 3; ++tab) {
      const int id = ColAdj_PageForTab(sheet_, tab);
      if (std::find(shown.begin(), shown.end(), id) != shown.end()) break;
      shown.push_back(id);
      std::u16string title = platform::to_utf16(page_name(id));
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = title.data();
      SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
    }
    PageWorkData* work = Sheet_GetWorkData(sheet_);
    if (work->nColAdjTab >= static_cast<int>(shown.size())) work->nColAdjTab = 0;
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(work->nColAdjTab), 0);
  }

  SheetHandle sheet_;
  HWND frame_ = nullptr;
  std::set<HWND> refreshed_;
  int changes_ = 0;
};

class ColourAdjustPages : public testing_support::RootTest {
 protected:
  void TearDown() override {
    frame_.reset();
    platform::set_message_box_policy({});
    if (attached_) ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }

  // uiproc's start-up on the root's driver folder, with the model's feature
  // switches and rules changed first.
  void attach(const std::vector<std::pair<std::string, std::string>>& features = {},
              const std::string& rules = {}) {
    if (!features.empty()) {
      testing_support::EditedModel model(root_.driver_dir() / "devproc.VPD");
      for (const auto& [key, value] : features) model.row("FeatureSetting", key, value);
      model.install(root_.driver_dir());
    }
    if (!rules.empty()) {
      const std::filesystem::path file = root_.path() / "rules.vpds";
      std::ofstream(file) << rules;
      const std::filesystem::path target = root_.driver_dir() / "psuiplug.VPD";
      std::filesystem::remove(target);
      const std::string cmd = (testing_support::build_bin_dir() / "vpdc").string() + " compile -o '" +
                              target.string() + "' '" + file.string() + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    keep_builtin_state();
    folder_module_.reset(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "dialogres.so").string()).c_str()));
    ASSERT_TRUE(folder_module_.get());
    ProcessAttachDetach(folder_module_.get(), DLL_PROCESS_ATTACH);
    attached_ = true;
    ASSERT_TRUE(uiproc_model_info());
    ASSERT_TRUE(dialogres_module());
    *sheet_.live = *Sheet_GetDefaultOEMDev(&sheet_.page, uiproc_model_info());
    sheet_.standby->wEditPermission = 1;
    // Change rules ask before they act.
    if (DevOption* options = Sheet_GetDevOption(&sheet_.page)) options->DisplayConstMsg.set(1);
  }
  static std::vector<std::pair<std::string, std::string>> icc() { return {{"ColorAdjustIccProf", "Enable"}}; }
  static std::vector<std::pair<std::string, std::string>> no_icc() { return {{"ColorAdjustIccProf", "Disable"}}; }

  TestFrame& open(bool standby = false) {
    frame_ = std::make_unique<TestFrame>(standby ? &sheet_.standby_page : &sheet_.page);
    EXPECT_TRUE(frame_->frame());
    return *frame_;
  }
  OEMDEV& record() { return *sheet_.live; }
  const OEMDEV& defaults() { return *Sheet_GetDefaultOEMDev(&sheet_.page, uiproc_model_info()); }

  void snapshot(const std::string& name) {
    testing_support::write_snapshot(frame_->frame(), name);
  }

  devproc_test::Sheet sheet_;
  std::unique_ptr<TestFrame> frame_;
  UniqueHModule folder_module_;
  bool attached_ = false;
};

// Which page each tab shows, and what of the frame is visible, by context.
TEST_F(ColourAdjustPages, PageStateTable) {
  const struct {
    const char* context;
    bool icc, standby;
    int mode, object;
    int pages[4];  // the page shown for tab 0, 1, 2, 3
    bool tabbed;
  } rows[] = {
      {"stand-by", true, true, 0, 0, {147, 148, 149, 147}, true},
      {"profile page off", false, false, 0, 0, {147, 149, 147, 147}, true},
      {"profile page off, each text", false, false, 1, 0, {147, 149, 147, 147}, true},
      {"profile page off, each figure", false, false, 1, 2, {162, 162, 162, 162}, false},
      {"each figure", true, false, 1, 2, {189, 162, 189, 189}, true},
      {"other", true, false, 1, 1, {147, 189, 149, 147}, true},
  };
  for (bool with_icc : {false, true}) {
    attach(with_icc ? icc() : no_icc());
    for (const auto& row : rows) {
      if (row.icc != with_icc) continue;
      SCOPED_TRACE(row.context);
      record().ColorAdjustMFP.nMatchSettings = static_cast<BYTE>(row.mode);
      record().ColorAdjustMFP.nMatchType = static_cast<BYTE>(row.object);
      TestFrame& f = open(row.standby);
      HWND frame = f.frame();
      for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        f.select_tab(tab);
        for (const ColAdjPageRow& page : ColAdjPageTable) {
          const bool shown = page.nTemplateId == row.pages[tab];
          EXPECT_EQ(script::visible(f.page(page.nTemplateId)), shown) << page.nTemplateId;
          EXPECT_EQ(script::enabled(f.page(page.nTemplateId)), shown) << page.nTemplateId;
        }
        EXPECT_EQ(visible(frame, IDC_COL_ADJ_TABS), row.tabbed);
        EXPECT_EQ(visible(frame, IDC_COL_ADJ_BLANK_FRAME), !row.tabbed);
        EXPECT_FALSE(enabled(frame, IDC_COL_ADJ_BLANK_FRAME));
        EXPECT_EQ(visible(frame, IDC_COL_ADJ_MANAGE_PROFILES), row.icc);
        EXPECT_EQ(visible(frame, IDC_COL_ADJ_DOWNLOAD_MANAGER), row.icc);
        if (row.icc)
          EXPECT_FALSE(enabled(frame, IDC_COL_ADJ_DOWNLOAD_MANAGER)) << "no download manager on this machine";
        EXPECT_EQ(enabled(frame, IDC_COL_ADJ_OBJECT_LIST), row.mode == 1 && !row.standby);
      }
      frame_.reset();
    }
    ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
    attached_ = false;
  }
}

TEST_F(ColourAdjustPages, ModelSwitchesHideTheProfileButtons) {
  const struct {
    const char* key;
    int hidden, kept;
  } cases[] = {{"ColAdj_MngProf", IDC_COL_ADJ_MANAGE_PROFILES, IDC_COL_ADJ_DOWNLOAD_MANAGER},
               {"ColAdj_DLMgr", IDC_COL_ADJ_DOWNLOAD_MANAGER, IDC_COL_ADJ_MANAGE_PROFILES}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    attach({{"ColorAdjustIccProf", "Enable"}, {c.key, "Disable"}});
    TestFrame& f = open();
    EXPECT_FALSE(visible(f.frame(), c.hidden));
    EXPECT_TRUE(visible(f.frame(), c.kept));
    frame_.reset();
    ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
    attached_ = false;
  }
}

// An ordinary sheet offers the matching type alone; a stand-by context the
// sliders with their samples, ranged -9..+9.
TEST_F(ColourAdjustPages, MatchingPageOffersSlidersOnlyForAStandbyContext) {
  attach();
  {
    TestFrame& f = open();
    HWND page = f.page(kColAdjMatchingPage);
    EXPECT_TRUE(visible(page, 1744));
    EXPECT_EQ(SendDlgItemMessageW(page, 1744, CB_GETCOUNT, 0, 0), 4);
    // Each slider row whole: label, track bar, bounds, edit, spin, unit, sample and stop icon.
    for (int id : {1452, 1453, 1454, 1455, 1456, 1457, 1458, 1459, 1460, 1461, 1470, 1472, 1474, 1476, 1478, 1479,
                   1480, 2024, 2025, 2026, 2231, 2232, 2233, 1733, 1734})
      EXPECT_FALSE(visible(page, id)) << id;
    snapshot("coladj_matching_sheet");
  }
  frame_.reset();
  TestFrame& f = open(true);
  HWND page = f.page(kColAdjMatchingPage);
  for (int id : {1744, 1452, 1733, 1453, 1454, 1734, 1459, 1472, 1478, 2024, 2025, 2026}) EXPECT_TRUE(visible(page, id)) << id;
  EXPECT_EQ(script::text(GetDlgItem(page, 1456)), u"-9");
  EXPECT_EQ(script::text(GetDlgItem(page, 1457)), u"+9");
  EXPECT_EQ(SendDlgItemMessageW(page, 1472, TBM_GETRANGEMIN, 0, 0), -9);
  EXPECT_EQ(SendDlgItemMessageW(page, 1472, TBM_GETRANGEMAX, 0, 0), 9);
  EXPECT_EQ(script::text(GetDlgItem(page, 1742)), u"Type:");
  snapshot("coladj_matching_standby");
}

// Typed values: a number in -9..9 is stored and moves the track bar; a lone
// minus, 10 and -10 store nothing. Apply names the first bad row's slot
// with -9 and 9 and puts the focus there.
// The brightness sample's pictures drawn while a page is subclassed.
int g_sample_draws = 0;
WNDPROC g_page_proc = nullptr;
LRESULT CALLBACK count_samples(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_DRAWITEM && reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->CtlID == 2024) ++g_sample_draws;
  return CallWindowProcW(g_page_proc, page, msg, wparam, lparam);
}

// A slider row and the words its range message must hold.
struct RangeRow {
  const char* row;
  int edit;
  const char16_t* message;
};

// Each row alone holding bad, the others a good value: OK is refused with
// one box that names the row, and the row's edit gets the focus where it
// can take it.
void expect_each_row_named(TestFrame& f, HWND page, std::span<const RangeRow> rows, const char16_t* bad,
                           std::vector<std::u16string>& boxes, bool focus) {
  for (const RangeRow& r : rows) {
    SCOPED_TRACE(r.row);
    for (const RangeRow& other : rows) SetDlgItemTextW(page, other.edit, u"1");
    SetDlgItemTextW(page, r.edit, bad);
    boxes.clear();
    EXPECT_FALSE(f.ok());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(r.message), std::u16string::npos) << platform::to_utf8(boxes[0]);
    if (focus) EXPECT_EQ(GetFocus(), GetDlgItem(page, r.edit));
  }
}

TEST_F(ColourAdjustPages, SliderInputAndApplyRanges) {
  attach();
  std::vector<std::u16string> boxes;
  platform::set_message_box_policy([&](const platform::MessageBoxCall& call) {
    boxes.push_back(call.text);
    return IDOK;
  });
  // On an ordinary sheet the rows are hidden but keep the record's values.
  {
    TestFrame& f = open();
    HWND page = f.page(kColAdjMatchingPage);
    int8_t& brightness = record().ColorAdjustMFP.MatchAll.nBrightness;
    SetDlgItemTextW(page, 1453, u"7");
    EXPECT_EQ(brightness, 7);
    EXPECT_EQ(SendDlgItemMessageW(page, 1733, TBM_GETPOS, 0, 0), 7);
    for (const char16_t* bad : {u"-", u"10", u"-10", u""}) {
      SetDlgItemTextW(page, 1453, bad);
      EXPECT_EQ(brightness, 7) << platform::to_utf8(bad);
      EXPECT_EQ(SendDlgItemMessageW(page, 1733, TBM_GETPOS, 0, 0), 7);
    }
    SetDlgItemTextW(page, 1478, u"-9");
    EXPECT_EQ(record().ColorAdjustMFP.MatchAll.nSaturation, -9);
    SetDlgItemTextW(page, 1453, u"3x");
    EXPECT_EQ(script::text(GetDlgItem(page, 1453)), u"3") << "cut at the first character that is no digit";
    EXPECT_EQ(brightness, 3);
    EXPECT_EQ(f.changes(), 0) << "typing tells the frame nothing";
  }
  frame_.reset();
  const RangeRow rows[] = {{"brightness", 1453, u"brightness between -9 and 9"},
                           {"contrast", 1459, u"contrast between -9 and 9"},
                           {"chroma", 1478, u"chroma between -9 and 9"}};
  TestFrame& f = open(true);
  HWND page = f.page(kColAdjMatchingPage);
  expect_each_row_named(f, page, rows, u"-", boxes, true);
  // The first bad row in order is the one reported.
  SetDlgItemTextW(page, 1459, u"10");
  SetDlgItemTextW(page, 1478, u"-10");
  SetDlgItemTextW(page, 1453, u"2");
  boxes.clear();
  EXPECT_FALSE(f.ok());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"contrast"), std::u16string::npos);
  SetDlgItemTextW(page, 1459, u"-9");
  SetDlgItemTextW(page, 1478, u"9");
  boxes.clear();
  EXPECT_TRUE(f.ok());
  EXPECT_TRUE(boxes.empty());
  // A keystroke the field refuses, or one that leaves the value as it was,
  // draws no new sample (a whole picture each); a changed value does.
  g_sample_draws = 0;
  g_page_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(count_samples)));
  ASSERT_TRUE(script::replace_text(GetDlgItem(page, 1453), u"2"));
  platform::pump_messages();
  const int changed = g_sample_draws;
  EXPECT_GE(changed, 1);
  ASSERT_TRUE(script::type_text(GetDlgItem(page, 1453), std::u16string(50, u'x')));
  platform::pump_messages();
  EXPECT_EQ(script::text(GetDlgItem(page, 1453)), u"2");
  EXPECT_EQ(g_sample_draws, changed);
  SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_page_proc));
  // A track bar moved: spin and edit follow.
  SendDlgItemMessageW(page, 1734, TBM_SETPOS, TRUE, 4);
  SendMessageW(page, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(GetDlgItem(page, 1734)));
  EXPECT_EQ(script::text(GetDlgItem(page, 1459)), u"4");
  EXPECT_EQ(SendDlgItemMessageW(page, 1460, UDM_GETPOS32, 0, 0), 4);
  snapshot("coladj_matching_standby_values");
}

// Every slider row's spin and track bar span exactly the bounds its edit
// accepts, -9 to +9: the arrows and the thumb reach both ends and no value
// past them.
TEST_F(ColourAdjustPages, SpinsAndTrackBarsSpanTheEditsBounds) {
  attach();
  const struct {
    const char* row;
    int tab, page, spin, track;
  } rows[] = {{"brightness", 0, kColAdjMatchingPage, 1454, 1733}, {"contrast", 0, kColAdjMatchingPage, 1460, 1734},
              {"chroma", 0, kColAdjMatchingPage, 1479, 1472},     {"yellow", 1, kColAdjBalancePage, 1772, 1767},
              {"magenta", 1, kColAdjBalancePage, 1762, 1760},     {"cyan", 1, kColAdjBalancePage, 1757, 1755},
              {"black", 1, kColAdjBalancePage, 1488, 1483}};
  TestFrame& f = open(true);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    f.select_tab(r.tab);
    HWND page = f.page(r.page);
    ASSERT_TRUE(script::visible(page));
    int low = 0, high = 0;
    SendDlgItemMessageW(page, r.spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, -9);
    EXPECT_EQ(high, 9);
    EXPECT_EQ(SendDlgItemMessageW(page, r.track, TBM_GETRANGEMIN, 0, 0), -9);
    EXPECT_EQ(SendDlgItemMessageW(page, r.track, TBM_GETRANGEMAX, 0, 0), 9);
  }
}

// The balance page on a stand-by context checks cyan, magenta, yellow and
// black in that order.
TEST_F(ColourAdjustPages, BalanceApplyChecksItsRowsInOrder) {
  attach();
  std::vector<std::u16string> boxes;
  platform::set_message_box_policy([&](const platform::MessageBoxCall& call) {
    boxes.push_back(call.text);
    return IDOK;
  });
  TestFrame& f = open(true);
  f.select_tab(1);
  HWND page = f.page(kColAdjBalancePage);
  EXPECT_TRUE(script::visible(page));
  EXPECT_EQ(script::text(GetDlgItem(page, 1768)), u"-9");
  for (int id : {1596, 1593, 1778, 1598}) EXPECT_FALSE(visible(page, id)) << "picture buttons hidden";
  EXPECT_FALSE(enabled(page, 1756)) << "shown read-only";
  snapshot("coladj_balance_standby");
  // Each row alone names its own colour.
  const RangeRow rows[] = {{"cyan", 1756, u"cyan balance between -9 and 9"},
                           {"magenta", 1761, u"magenta balance between -9 and 9"},
                           {"yellow", 1771, u"yellow balance between -9 and 9"},
                           {"black", 1487, u"black balance between -9 and 9"}};
  // Shown read-only: the edits cannot take the focus.
  expect_each_row_named(f, page, rows, u"12", boxes, false);
  for (const auto& r : rows) SetDlgItemTextW(page, r.edit, u"1");
  SetDlgItemTextW(page, 1771, u"12");  // yellow
  SetDlgItemTextW(page, 1487, u"-12");  // black
  boxes.clear();
  EXPECT_FALSE(f.ok());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"yellow balance between -9 and 9"), std::u16string::npos);
  SetDlgItemTextW(page, 1756, u"x");  // cyan: empty after the cut
  boxes.clear();
  EXPECT_FALSE(f.ok());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"cyan"), std::u16string::npos);
}

// A figure in per-object mode: pages 147 to 149 change nothing whatever is
// done on them; page 162's Default puts both fields of the figure group
// back, and tells the frame once.
TEST_F(ColourAdjustPages, PerObjectFigureLeavesTheValuePagesAlone) {
  attach(icc());
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 2;
  record().ColorAdjustMFP.EachEtc.nMatchBalance = 3;
  record().ColorAdjustMFP.EachEtc.nScreenSmooth = 2;
  TestFrame& f = open();
  const OEMDEV before = record();
  for (int id : {kColAdjMatchingPage, kColAdjOthersPage, kColAdjBalancePage}) {
    HWND page = f.page(id);
    SendMessageW(page, ColAdjMsg_Refresh, 0, 0);
    if (id == kColAdjMatchingPage) {
      EXPECT_EQ(selection(page, 1744), -1);
      SendDlgItemMessageW(page, 1744, CB_SETCURSEL, 2, 0);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(1744, CBN_SELENDOK), 0);
      SetDlgItemTextW(page, 1453, u"5");
    }
    if (id == kColAdjOthersPage) {
      SendDlgItemMessageW(page, 1748, CB_SETCURSEL, 2, 0);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(1748, CBN_SELENDOK), 0);
    }
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), 0);
    SendMessageW(page, ColAdjMsg_Apply, 0, 0);
    EXPECT_EQ(std::memcmp(&record(), &before, sizeof before), 0) << id;
  }
  EXPECT_EQ(f.changes(), 0);
  // Page 162 is tab 1 here.
  f.select_tab(1);
  HWND each = f.page(kColAdjEachObjectPage);
  EXPECT_TRUE(script::visible(each));
  EXPECT_EQ(item_text(each, 1887, selection(each, 1887)), u"Photo");
  snapshot("coladj_each_object_tabbed");
  SendDlgItemMessageW(f.frame(), IDC_COL_ADJ_OBJECT_LIST, LB_SETCURSEL, 2, 0);
  ASSERT_TRUE(script::click(each, 1032));
  EXPECT_EQ(record().ColorAdjustMFP.EachEtc.nMatchBalance, defaults().ColorAdjustMFP.EachEtc.nMatchBalance);
  EXPECT_EQ(record().ColorAdjustMFP.EachEtc.nScreenSmooth, defaults().ColorAdjustMFP.EachEtc.nScreenSmooth);
  EXPECT_EQ(f.changes(), 1);
  ASSERT_TRUE(script::click(each, 1032));
  EXPECT_EQ(f.changes(), 1) << "nothing left to put back";
}

// Rules that lock a control of each value page while the page's fields are
// at the defaults: a pass run after Default finds them holding again.
constexpr char kDefaultLockRules[] = R"(format: constraints
version: Ver_Cst "1"
rule: change
target: ColAdj_ColorMatchType
value: ColAdj_ColorMatchType = CM_TypeAuto
when: ColAdj_Saturation == 0
chgmsg: 10
lock: 0

rule: change
target: ColAdj_Black
value: ColAdj_Black = 0
when: ColAdj_Cyan == 0
chgmsg: 10
lock: 0

rule: change
target: ColAdj_PureBlack
value: ColAdj_PureBlack = OT_Auto
when: ColAdj_Screen == OT_ScreenAuto
chgmsg: 10
lock: 0

rule: change
target: ColAdj_ScreenSmooth
value: ColAdj_ScreenSmooth = Each_SS_Auto
when: ColAdj_MatchBalance == Each_MB_Auto
chgmsg: 10
lock: 0
)";

// Default on each value page of the set being edited: the page's fields
// take the defaults, the page shows them, the rule pass runs again (its
// lock comes back) and the frame is told once; a second Default finds
// nothing to put back. The balance page is the stand-by context's alone, so
// an ordinary sheet's shows no values; its Default still acts on the record.
TEST_F(ColourAdjustPages, DefaultOnEachValuePageShowsTheDefaultsAndRunsTheRulePass) {
  attach(no_icc(), kDefaultLockRules);
  platform::set_message_box_policy(
      [](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? IDYES : IDOK; });
  const ColorAdjustSettings& d = defaults().ColorAdjustMFP;
  ASSERT_EQ(d.MatchAll.nType, 0);
  ASSERT_EQ(d.MatchAll.nSaturation, 0);
  ASSERT_EQ(d.BalanceAll.nCyan, 0);
  ASSERT_EQ(d.OthersAll.nScreen, 0);
  // (combo, the text it shows at the defaults) or (edit, its number)
  using Shown = std::vector<std::pair<int, std::u16string>>;
  const struct {
    const char* page;
    int template_id, tab;
    bool each_figure;
    void (*away)(ColorAdjustSettings&);
    bool (*at_defaults)(const ColorAdjustSettings& a, const ColorAdjustSettings& d);
    int locked;
    Shown shown;
  } rows[] = {
      {"matching", kColAdjMatchingPage, 0, false,
       [](ColorAdjustSettings& a) {
         a.MatchAll = {};
         a.MatchAll.nType = 2;
         a.MatchAll.nBrightness = 4;
         a.MatchAll.nContrast = -2;
         a.MatchAll.nSaturation = 3;
       },
       [](const ColorAdjustSettings& a, const ColorAdjustSettings& d) {
         return a.MatchAll.nType == d.MatchAll.nType && a.MatchAll.nBrightness == d.MatchAll.nBrightness &&
                a.MatchAll.nContrast == d.MatchAll.nContrast && a.MatchAll.nSaturation == d.MatchAll.nSaturation;
       },
       1744, Shown{{1744, u"Auto"}, {1453, u"0"}, {1459, u"0"}, {1478, u"0"}}},
      {"balance", kColAdjBalancePage, -1, false,
       [](ColorAdjustSettings& a) {
         a.BalanceAll.nYellow = -3;
         a.BalanceAll.nMagenta = 5;
         a.BalanceAll.nCyan = 2;
         a.BalanceAll.nBlack = 1;
       },
       [](const ColorAdjustSettings& a, const ColorAdjustSettings& d) {
         return a.BalanceAll.nYellow == d.BalanceAll.nYellow && a.BalanceAll.nMagenta == d.BalanceAll.nMagenta &&
                a.BalanceAll.nCyan == d.BalanceAll.nCyan && a.BalanceAll.nBlack == d.BalanceAll.nBlack;
       },
       1487, Shown{}},
      {"others", kColAdjOthersPage, 1, false,
       [](ColorAdjustSettings& a) {
         a.OthersAll.nPureBlack = 1;
         a.OthersAll.nScreen = 2;
         a.OthersAll.nSmoothing = 3;
       },
       [](const ColorAdjustSettings& a, const ColorAdjustSettings& d) {
         return a.OthersAll.nPureBlack == d.OthersAll.nPureBlack && a.OthersAll.nScreen == d.OthersAll.nScreen &&
                a.OthersAll.nSmoothing == d.OthersAll.nSmoothing;
       },
       1777, Shown{{1777, u"Auto"}, {1748, u"Auto"}, {1752, u"Auto"}}},
      {"each object", kColAdjEachObjectPage, 0, true,
       [](ColorAdjustSettings& a) {
         a.EachEtc.nMatchBalance = 2;
         a.EachEtc.nScreenSmooth = 3;
       },
       [](const ColorAdjustSettings& a, const ColorAdjustSettings& d) {
         return a.EachEtc.nMatchBalance == d.EachEtc.nMatchBalance &&
                a.EachEtc.nScreenSmooth == d.EachEtc.nScreenSmooth;
       },
       1889, Shown{{1887, u"Auto"}, {1889, u"Auto"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    ColorAdjustSettings& a = record().ColorAdjustMFP;
    a = d;
    a.nMatchSettings = row.each_figure ? 1 : 0;
    a.nMatchType = row.each_figure ? 2 : 0;
    row.away(a);
    ASSERT_FALSE(row.at_defaults(a, d));
    TestFrame& f = open();
    if (row.tab >= 0) f.select_tab(row.tab);
    if (row.each_figure) SendDlgItemMessageW(f.frame(), IDC_COL_ADJ_OBJECT_LIST, LB_SETCURSEL, 2, 0);
    HWND page = f.page(row.template_id);
    ASSERT_TRUE(page);
    EXPECT_EQ(script::visible(page), row.tab >= 0);
    EXPECT_TRUE(enabled(page, row.locked)) << "the rule does not hold";
    f.forget_changes();
    for (int press = 0; press < 2; ++press) {
      SCOPED_TRACE(press);
      if (script::visible(page)) {
        ASSERT_TRUE(script::click(page, 1032));
      } else {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 1032)));
      }
      EXPECT_TRUE(row.at_defaults(a, d));
      EXPECT_EQ(f.changes(), 1) << "told once, on the first press";
      EXPECT_FALSE(enabled(page, row.locked)) << "the rule pass ran";
      for (const auto& [id, text] : row.shown) {
        const bool combo = script::state(GetDlgItem(page, id)).class_name == u"ComboBox";
        EXPECT_EQ(combo ? item_text(page, id, selection(page, id)) : script::text(GetDlgItem(page, id)), text) << id;
      }
    }
    frame_.reset();
  }
}

// A stand-by context has no record to put back: Default there shows every
// slider of the matching and balance pages at 0 again, whatever was typed.
TEST_F(ColourAdjustPages, DefaultOnAStandbyContextShowsTheSlidersAtZero) {
  attach();
  const struct {
    const char* page;
    int template_id, tab;
    std::vector<std::pair<int, int>> sliders;  // edit, track bar
  } rows[] = {
      {"matching", kColAdjMatchingPage, 0, {{1453, 1733}, {1459, 1734}, {1478, 1472}}},
      {"balance", kColAdjBalancePage, 1, {{1771, 1767}, {1761, 1760}, {1756, 1755}, {1487, 1483}}},
  };
  TestFrame& f = open(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    f.select_tab(row.tab);
    HWND page = f.page(row.template_id);
    ASSERT_TRUE(script::visible(page));
    for (const auto& [edit, track] : row.sliders) {
      SetDlgItemTextW(page, edit, u"5");
      ASSERT_EQ(SendDlgItemMessageW(page, track, TBM_GETPOS, 0, 0), 5) << edit;
    }
    ASSERT_TRUE(script::click(page, 1032));
    for (const auto& [edit, track] : row.sliders) {
      EXPECT_EQ(script::text(GetDlgItem(page, edit)), u"0") << edit;
      EXPECT_EQ(SendDlgItemMessageW(page, track, TBM_GETPOS, 0, 0), 0) << track;
    }
  }
}

// The figure's two choices are reached by rules: a refused "Photo" stays
// out of the record and the combo.
TEST_F(ColourAdjustPages, FigureChoicesAreCheckedByTheRules) {
  attach(no_icc(), R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: ColAdj_MatchBalance
value: ColAdj_MatchBalance = Each_MB_Photo
cond: Copies >= 0
tokens: 0 end
cstmsg: 10
rule: prohibit
target: ColAdj_ScreenSmooth
value: ColAdj_ScreenSmooth = Each_SS_Photo
cond: Copies >= 0
tokens: 0 end
cstmsg: 10
)");
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 2;
  record().ColorAdjustMFP.EachEtc.nMatchBalance = 1;
  record().ColorAdjustMFP.EachEtc.nScreenSmooth = 1;
  TestFrame& f = open();
  HWND each = f.page(kColAdjEachObjectPage);
  ASSERT_TRUE(script::visible(each));
  for (int combo : {1887, 1889}) {
    SCOPED_TRACE(combo);
    ASSERT_TRUE(script::select_text(each, combo, u"Photo"));
    EXPECT_EQ(item_text(each, combo, selection(each, combo)), u"Auto");
  }
  EXPECT_EQ(record().ColorAdjustMFP.EachEtc.nMatchBalance, 1);
  EXPECT_EQ(record().ColorAdjustMFP.EachEtc.nScreenSmooth, 1);
  ASSERT_TRUE(script::select_text(each, 1887, u"Text"));
  EXPECT_EQ(record().ColorAdjustMFP.EachEtc.nMatchBalance, 2);
  EXPECT_EQ(f.changes(), 1);
}

// Without the profile page the figure is edited on 162 alone, untabbed.
TEST_F(ColourAdjustPages, FigureWithoutTheProfilePageIsUntabbed) {
  attach(no_icc());
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 2;
  TestFrame& f = open();
  EXPECT_FALSE(visible(f.frame(), IDC_COL_ADJ_TABS));
  EXPECT_TRUE(visible(f.frame(), IDC_COL_ADJ_BLANK_FRAME));
  EXPECT_TRUE(script::visible(f.page(kColAdjEachObjectPage)));
  snapshot("coladj_each_object_untabbed");
  // Text chosen in the frame's list: the tabs come back with page 147.
  ASSERT_TRUE(script::select_index(f.frame(), IDC_COL_ADJ_OBJECT_LIST, 0));
  EXPECT_EQ(record().ColorAdjustMFP.nMatchType, 0);
  EXPECT_TRUE(visible(f.frame(), IDC_COL_ADJ_TABS));
  EXPECT_TRUE(script::visible(f.page(kColAdjMatchingPage)));
  EXPECT_FALSE(script::visible(f.page(kColAdjEachObjectPage)));
}

constexpr char kTypeRules[] = R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: ColAdj_ColorMatchType
value: ColAdj_ColorMatchType = CM_TypeVivid
cond: Copies >= 0
tokens: 0 end
cstmsg: 10
rule: prohibit
target: ColAdj_Screen
value: ColAdj_Screen = OT_ScreenGrad
cond: Copies >= 0
tokens: 0 end
cstmsg: 10
rule: change
target: ColAdj_PureBlack
value: ColAdj_PureBlack = OT_PureBlack_ON
cond: ColAdj_Screen == OT_ScreenHiReso
tokens: 0 end
chgmsg: 10
)";

// A per-object type lends its value to MatchAll.nType for the check only:
// refused or accepted, MatchAll.nType is as it was. A refused change is
// undone in the record and the combo, and only a real change is reported.
TEST_F(ColourAdjustPages, TypeChangeLeavesTheAllObjectsTypeAndUndoesARefusal) {
  attach(no_icc(), kTypeRules);
  // Questions are answered No: the change is declined.
  platform::set_message_box_policy(
      [](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? IDNO : IDOK; });
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 0;
  record().ColorAdjustMFP.MatchAll.nType = 3;
  record().ColorAdjustMFP.EachText.Match.nType = 0;
  TestFrame& f = open();
  HWND page = f.page(kColAdjMatchingPage);
  EXPECT_EQ(item_text(page, 1744, selection(page, 1744)), u"Auto");
  ASSERT_TRUE(script::select_text(page, 1744, u"Vivid"));
  EXPECT_EQ(record().ColorAdjustMFP.EachText.Match.nType, 0) << "refused";
  EXPECT_EQ(item_text(page, 1744, selection(page, 1744)), u"Auto");
  EXPECT_EQ(record().ColorAdjustMFP.MatchAll.nType, 3);
  EXPECT_EQ(f.changes(), 0);
  ASSERT_TRUE(script::select_text(page, 1744, u"Photographic"));
  EXPECT_EQ(record().ColorAdjustMFP.EachText.Match.nType, 2);
  EXPECT_EQ(record().ColorAdjustMFP.MatchAll.nType, 3);
  EXPECT_EQ(f.changes(), 1);
  ASSERT_TRUE(script::select_text(page, 1744, u"Photographic"));
  EXPECT_EQ(f.changes(), 1) << "the same type again is no change";

  // The others page: a refused screen is undone in record and combo.
  f.select_tab(1);
  HWND others = f.page(kColAdjOthersPage);
  ASSERT_TRUE(script::visible(others));
  const int8_t screen = record().ColorAdjustMFP.EachText.Others.nScreen;
  const int shown = selection(others, 1748);
  const int grad = index_of(others, 1748, u"Gradation");
  ASSERT_GE(grad, 0);
  ASSERT_TRUE(script::select_index(others, 1748, grad));
  EXPECT_EQ(record().ColorAdjustMFP.EachText.Others.nScreen, screen);
  EXPECT_EQ(selection(others, 1748), shown);
  EXPECT_EQ(f.changes(), 1);
  // High resolution asks to turn pure black on; No declines the change.
  const int8_t pure_black = record().ColorAdjustMFP.EachText.Others.nPureBlack;
  ASSERT_TRUE(script::select_text(others, 1748, u"High Resolution"));
  EXPECT_EQ(record().ColorAdjustMFP.EachText.Others.nScreen, screen) << "declined";
  EXPECT_EQ(record().ColorAdjustMFP.EachText.Others.nPureBlack, pure_black);
  EXPECT_EQ(selection(others, 1748), shown);
  EXPECT_EQ(f.changes(), 1);
  // Resolution is taken.
  ASSERT_TRUE(script::select_text(others, 1748, u"Resolution"));
  EXPECT_EQ(record().ColorAdjustMFP.EachText.Others.nScreen, 2);
  EXPECT_EQ(f.changes(), 2);
  // Smoothing is not offered for text on this model's per-object pages...
  EXPECT_EQ(visible(others, 1752), uiproc_model_info()->fsColAdj_Smoothing != 0);
  snapshot("coladj_others");
}

// Smoothing: hidden for text or photo in per-object mode when the model
// turns it off; disabled for text selected in the frame's list.
TEST_F(ColourAdjustPages, SmoothingChoiceFollowsTheModelAndTheObject) {
  attach({{"ColorAdjustIccProf", "Disable"}, {"ColAdj_Smoothing", "Disable"}});
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 1;
  TestFrame& f = open();
  f.select_tab(1);
  HWND others = f.page(kColAdjOthersPage);
  EXPECT_FALSE(visible(others, 1752));
  EXPECT_FALSE(visible(others, 1750));
  f.choose_all_objects(true);
  EXPECT_TRUE(visible(others, 1752));
  EXPECT_TRUE(enabled(others, 1752));
  frame_.reset();
  ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  attached_ = false;
  attach(no_icc());
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 0;
  TestFrame& g = open();
  g.select_tab(1);
  others = g.page(kColAdjOthersPage);
  EXPECT_TRUE(visible(others, 1752));
  EXPECT_FALSE(enabled(others, 1752)) << "text selected in the frame's list";
}

// F1 on a colour adjustment page's controls: the matching page's slider
// rows and the profile page's lists open their own topics, each page's
// Default the common one.
TEST_F(ColourAdjustPages, PagesHelpTopics) {
  attach(icc());
  const struct {
    const char* page;
    bool standby;
    int template_id, tab;
    std::vector<page_state::HelpTopic> topics;
    std::set<int> unnamed;  // reached by F1 but not by the context menu key: the stop icon
  } rows[] = {
      {"matching", true, kColAdjMatchingPage, 0,
       {{6200, {1452, 1733, 1453, 1454}}, {6210, {1458, 1734, 1459, 1460}}, {9510, {1032}}},
       {}},
      {"balance", true, kColAdjBalancePage, 1, {{9510, {1032}}}, {2226}},
      {"others", true, kColAdjOthersPage, 2, {{9510, {1032}}}, {}},
      {"profiles", false, kColAdjProfilePage, 1,
       {{6330, {2267, 2268}},
        {6331, {2269, 2270}},
        {6332, {2272, 2273}},
        {6333, {2274}},
        {6334, {2275, 2276}},
        {9510, {1032}}},
       {}},
  };
  record().ColorAdjustMFP.nMatchSettings = 1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    TestFrame& f = open(row.standby);
    f.select_tab(row.tab);
    HWND page = f.page(row.template_id);
    ASSERT_TRUE(script::visible(page));
    page_state::expect_help_topics(page, row.topics, row.unnamed, /*every_control_named=*/false);
    frame_.reset();
  }
}

// A sheet that may not change document settings disables the page's inputs.
TEST_F(ColourAdjustPages, ReadOnlySheetDisablesThePages) {
  attach(icc());
  sheet_.ps.dwFlags |= DM_NOPERMISSION;
  record().ColorAdjustMFP.nMatchSettings = 1;
  TestFrame& f = open();
  HWND page = f.page(kColAdjMatchingPage);
  EXPECT_FALSE(enabled(page, 1744));
  EXPECT_FALSE(enabled(page, 1032));
  f.select_tab(1);
  HWND profiles = f.page(kColAdjProfilePage);
  EXPECT_FALSE(enabled(profiles, 2268));
  EXPECT_FALSE(enabled(profiles, 1032));
}

// ---------------------------------------------------------------------------
// The profile page.

TEST_F(ColourAdjustPages, ProfilePageInAllObjectsModeShowsFirstItemsDisabled) {
  attach(icc());
  record().ColorAdjustMFP.nMatchSettings = 0;
  record().nCharRGBColor.set(1);
  TestFrame& f = open();
  f.select_tab(1);
  HWND page = f.page(kColAdjProfilePage);
  ASSERT_TRUE(script::visible(page));
  for (int id : {2268, 2270}) {
    EXPECT_EQ(selection(page, id), 0) << id;
    EXPECT_FALSE(enabled(page, id)) << id;
  }
  EXPECT_FALSE(enabled(page, 1032));
  for (int id : {2273, 2274, 2276, 1069, 2271}) EXPECT_FALSE(visible(page, id)) << "simulation block hidden";
  EXPECT_EQ(record().nCharRGBColor.get(), 1) << "showing the first item stores nothing";
  // Six built-in RGB rows and the printer's three.
  EXPECT_EQ(SendDlgItemMessageW(page, 2268, CB_GETCOUNT, 0, 0), 9);
  EXPECT_EQ(Sheet_GetWorkData(&sheet_.page)->cColAdjRgbBuiltin, 6u);
  EXPECT_EQ(SendDlgItemMessageW(page, 2270, CB_GETCOUNT, 0, 0), 3);
  snapshot("coladj_profiles_all_objects");
}

// OK stores the page's lists, the paper-colour box and the gray list only
// for the object being edited, in per-object mode; in all-objects mode the
// disabled lists show their first items and OK keeps every stored choice.
TEST_F(ColourAdjustPages, ProfileOkStoresOnlyWhatPerObjectModeEdits) {
  attach(icc());
  for (const bool each : {false, true}) {
    SCOPED_TRACE(each ? "per object" : "all objects");
    OEMDEV& r = record();
    r.ColorAdjustMFP.nMatchSettings = each ? 1 : 0;
    r.ColorAdjustMFP.nMatchType = 0;
    ColAdj_StoreRgbProfile(&sheet_.page, 0, 1);
    ColAdj_StoreRgbProfile(&sheet_.page, 1, 129);
    ColAdj_StoreRgbProfile(&sheet_.page, 2, 128);
    ColAdj_StoreDestProfile(&sheet_.page, 0, 129);
    ColAdj_StoreSimProfile(&sheet_.page, 2);
    r.bMatchPaperColor = 1;
    r.nSimCMYKGray.set(2);
    const OEMDEV before = r;
    TestFrame& f = open();
    f.select_tab(1);
    HWND page = f.page(kColAdjProfilePage);
    ASSERT_TRUE(script::visible(page));
    if (!each) {
      ASSERT_EQ(selection(page, 2268), 0);
      ASSERT_TRUE(f.ok());
      EXPECT_TRUE(std::memcmp(&before, &r, sizeof before) == 0) << "nothing of the disabled lists is stored";
    } else {
      // What the user leaves in the lists, without their notices: OK reads it.
      const int blue = index_of(page, 2268, u"Blue Adjustment");
      ASSERT_GE(blue, 0);
      SendDlgItemMessageW(page, 2268, CB_SETCURSEL, static_cast<WPARAM>(blue), 0);
      SendDlgItemMessageW(page, 2270, CB_SETCURSEL, 0, 0);
      SendDlgItemMessageW(page, 2274, BM_SETCHECK, BST_UNCHECKED, 0);
      SendDlgItemMessageW(page, 2276, CB_SETCURSEL, 0, 0);
      ASSERT_TRUE(f.ok());
      EXPECT_EQ(r.nCharRGBColor.get(), 141);
      EXPECT_EQ(read_wide_field(std::span<const Le<char16_t>>(r.CharRGBSc.szProfileName)), u"Blue Adjustment");
      EXPECT_EQ(r.nCharDestColor.get(), 0);
      EXPECT_EQ(r.bMatchPaperColor, 0);
      EXPECT_EQ(r.nSimCMYKGray.get(), 0);
      EXPECT_EQ(r.nImageRGBColor.get(), 129) << "the other objects keep theirs";
      EXPECT_EQ(r.nGraphicsRGBColor.get(), 128);
      EXPECT_EQ(r.nSimProfileMode.get(), 2) << "the hidden simulation list shows the stored choice";
    }
    frame_.reset();
  }
}

// Per object, the gray list shows the stored gray choice; a stored value it
// has no row for gives way to its first row, which the record then holds.
TEST_F(ColourAdjustPages, GrayListShowsTheStoredChoiceOrTakesItsFirst) {
  attach(icc());
  const struct {
    int16_t stored;
    int shown;
    int16_t kept;
  } cases[] = {{2, 2, 2}, {1, 1, 1}, {9, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    record().ColorAdjustMFP.nMatchSettings = 1;
    record().nSimCMYKGray.set(c.stored);
    TestFrame& f = open();
    f.select_tab(1);
    HWND page = f.page(kColAdjProfilePage);
    EXPECT_EQ(selection(page, 2276), c.shown);
    EXPECT_EQ(record().nSimCMYKGray.get(), c.kept);
    frame_.reset();
  }
}

// Stored 258 while the printer reports two RGB profiles: nothing matches,
// so the first built-in item is selected and stored, its record cleared and
// named after it.
TEST_F(ColourAdjustPages, UnmatchedProfileValueStoresTheFirstItem) {
  attach(icc());
  sheet_.rgb.resize(2);
  Sheet_GetWorkData(&sheet_.page)->cRgbProfiles = 2;
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 0;
  record().nCharRGBColor.set(258);
  record().CharRGBSc = sheet_.rgb[0];
  TestFrame& f = open();
  f.select_tab(1);
  HWND page = f.page(kColAdjProfilePage);
  EXPECT_EQ(selection(page, 2268), 0);
  EXPECT_EQ(item_text(page, 2268, 0), u"Device RGB");
  EXPECT_EQ(record().nCharRGBColor.get(), 0);
  ProfileEntry expected{};
  write_wide_field(expected.szProfileName, u"Device RGB");
  EXPECT_EQ(std::memcmp(&record().CharRGBSc, &expected, sizeof expected), 0);
  EXPECT_TRUE(enabled(page, 2268));
  EXPECT_TRUE(enabled(page, 1032));
  // 257 is the printer's second profile: selected as the eighth item.
  record().nCharRGBColor.set(257);
  SendMessageW(page, ColAdjMsg_Refresh, 0, 0);
  EXPECT_EQ(selection(page, 2268), 7);
  snapshot("coladj_profiles_each_text");
}

TEST_F(ColourAdjustPages, ProfileTextsAndStandbyLists) {
  attach(icc());
  record().ColorAdjustMFP.nMatchSettings = 1;
  TestFrame& f = open();
  f.select_tab(1);
  HWND page = f.page(kColAdjProfilePage);
  // The printer's profile without a name: download name, a blank, location.
  std::u16string expected;
  ASSERT_TRUE(FormatProfileDisplayName(sheet_.rgb[1], uiproc_model_info(), expected));
  EXPECT_EQ(item_text(page, 2268, 7), expected);
  EXPECT_EQ(expected.rfind(u"RGB2 ", 0), 0u);
  EXPECT_EQ(expected.find(u'('), std::u16string::npos);
  EXPECT_EQ(item_text(page, 2268, 6).find(u"RGB1 (Office) "), 0u);
  // The lists are owner-drawn: a built-in row and a printer's row each show
  // their text over the item's ground.
  const auto drawn = [&](int index) {
    return page_state::button_item_pixels(page, 2268, 160, [&](DRAWITEMSTRUCT& item) {
      item.CtlType = ODT_COMBOBOX;
      item.itemID = static_cast<UINT>(index);
      item.itemData = static_cast<ULONG_PTR>(SendDlgItemMessageW(page, 2268, CB_GETITEMDATA, index, 0));
      SendMessageW(page, WM_DRAWITEM, 2268, reinterpret_cast<LPARAM>(&item));
    });
  };
  for (int index : {0, 7}) {
    SCOPED_TRACE(index);
    const auto pixels = drawn(index);
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [&](COLORREF c) { return c != pixels.front(); }), 20)
        << "text over the ground";
  }
  EXPECT_TRUE(drawn(0) != drawn(7)) << "each row its own text";
  frame_.reset();
  // A stand-by context lists the built-in profiles alone.
  TestFrame& g = open(true);
  HWND profiles = g.page(kColAdjProfilePage);
  SendMessageW(profiles, ColAdjMsg_Refresh, 0, 0);
  const int builtin = static_cast<int>(Sheet_GetWorkData(&sheet_.standby_page)->cColAdjRgbBuiltin);
  EXPECT_EQ(builtin, 6);
  EXPECT_EQ(SendDlgItemMessageW(profiles, 2268, CB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(SendDlgItemMessageW(profiles, 2270, CB_GETCOUNT, 0, 0), 1);
}

// A choice stores value and record (rows only passed over in the open list
// store nothing); Default rebuilds them from the default values; a printer
// number past the sheet's list stores an empty record.
TEST_F(ColourAdjustPages, ProfileChoicesDefaultAndNumbersPastTheList) {
  attach(icc());
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 1;
  TestFrame& f = open();
  f.select_tab(1);
  HWND page = f.page(kColAdjProfilePage);
  f.forget_changes();
  // Rows only passed over in the open list, left with Escape, store nothing.
  const int16_t kept = record().nImageRGBColor.get();
  const int shown = selection(page, 2268);
  const auto notify = [&](int code) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(2268, code), reinterpret_cast<LPARAM>(GetDlgItem(page, 2268)));
  };
  SendDlgItemMessageW(page, 2268, CB_SETCURSEL, 8, 0);
  notify(CBN_SELCHANGE);
  EXPECT_EQ(record().nImageRGBColor.get(), kept);
  SendDlgItemMessageW(page, 2268, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  notify(CBN_SELENDCANCEL);
  EXPECT_EQ(record().nImageRGBColor.get(), kept);
  EXPECT_EQ(f.changes(), 0);
  ASSERT_TRUE(script::select_index(page, 2268, 8));
  EXPECT_EQ(record().nImageRGBColor.get(), 258);
  EXPECT_EQ(std::memcmp(&record().ImageRGBSc, &sheet_.rgb[2], sizeof(ProfileEntry)), 0);
  EXPECT_EQ(f.changes(), 1);
  ASSERT_TRUE(script::select_index(page, 2270, 1));
  EXPECT_EQ(record().nImageDestColor.get(), 128);
  EXPECT_EQ(std::memcmp(&record().ImageDestSc, &sheet_.dest[0], sizeof(ProfileEntry)), 0);
  // Default, photo selected in the frame's list.
  SendDlgItemMessageW(f.frame(), IDC_COL_ADJ_OBJECT_LIST, LB_SETCURSEL, 1, 0);
  ASSERT_TRUE(script::click(page, 1032));
  EXPECT_EQ(record().nImageRGBColor.get(), defaults().nImageRGBColor.get());
  EXPECT_EQ(record().nImageDestColor.get(), defaults().nImageDestColor.get());
  EXPECT_EQ(read_wide_field(std::span<const Le<char16_t>>(record().ImageRGBSc.szDownloadName)), u"")
      << "the record was rebuilt";
  EXPECT_GE(selection(page, 2268), 0);
  EXPECT_LT(selection(page, 2268), 6) << "a built-in profile";
  EXPECT_EQ(f.changes(), 3);

  ColAdj_StoreRgbProfile(&sheet_.page, 0, 300);
  EXPECT_EQ(record().nCharRGBColor.get(), 300);
  const ProfileEntry empty{};
  EXPECT_EQ(std::memcmp(&record().CharRGBSc, &empty, sizeof empty), 0);
  ColAdj_StoreSimProfile(&sheet_.page, 130);
  EXPECT_EQ(std::memcmp(&record().SimProfile, &sheet_.sim[2], sizeof(ProfileEntry)), 0);
  ColAdj_StoreDestProfile(&sheet_.page, 2, 130);
  EXPECT_EQ(std::memcmp(&record().GraphDestSc, &empty, sizeof empty), 0) << "two destination rows only";
  EXPECT_EQ(record().nGraphDestColor.get(), 130);
}

// A profile the rules refuse is put back, value and record, and the frame
// hears of no change. Default with text selected in the frame's list puts
// back the text's profiles, the paper colour and the gray choice, shows
// them and tells the frame once.
TEST_F(ColourAdjustPages, ProfileRefusalIsUndoneAndDefaultTakesBackTheText) {
  attach(icc(), R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: ColAdj_RGBProf
value: ColAdj_RGBProf = ColAdj_AdobeRGB1998
cond: Copies >= 0
tokens: 0 end
cstmsg: 10
)");
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  record().ColorAdjustMFP.nMatchSettings = 1;
  record().ColorAdjustMFP.nMatchType = 0;
  TestFrame& f = open();
  f.select_tab(1);
  HWND page = f.page(kColAdjProfilePage);
  ASSERT_TRUE(script::visible(page));
  f.forget_changes();
  ASSERT_TRUE(script::select_index(page, 2268, 6));
  ASSERT_EQ(record().nCharRGBColor.get(), 256);
  const ProfileEntry chosen = record().CharRGBSc;
  EXPECT_EQ(f.changes(), 1);
  ASSERT_TRUE(script::select_text(page, 2268, u"Adobe RGB (1998)"));
  EXPECT_EQ(record().nCharRGBColor.get(), 256) << "refused";
  EXPECT_EQ(std::memcmp(&record().CharRGBSc, &chosen, sizeof chosen), 0);
  EXPECT_EQ(selection(page, 2268), 6);
  EXPECT_EQ(f.changes(), 1);

  ASSERT_TRUE(script::select_index(page, 2270, 1));
  ASSERT_EQ(record().nCharDestColor.get(), 128);
  EXPECT_EQ(f.changes(), 2);
  record().bMatchPaperColor = defaults().bMatchPaperColor ? 0 : 1;
  record().nSimCMYKGray.set(defaults().nSimCMYKGray.get() == 2 ? 1 : 2);
  SendDlgItemMessageW(f.frame(), IDC_COL_ADJ_OBJECT_LIST, LB_SETCURSEL, 0, 0);
  ASSERT_TRUE(script::click(page, 1032));
  EXPECT_EQ(record().nCharRGBColor.get(), defaults().nCharRGBColor.get());
  EXPECT_EQ(record().nCharDestColor.get(), defaults().nCharDestColor.get());
  EXPECT_EQ(record().bMatchPaperColor, defaults().bMatchPaperColor);
  EXPECT_EQ(record().nSimCMYKGray.get(), defaults().nSimCMYKGray.get());
  EXPECT_EQ(IsDlgButtonChecked(page, 2274) == BST_CHECKED, defaults().bMatchPaperColor != 0);
  EXPECT_LT(selection(page, 2268), 6) << "a built-in profile";
  EXPECT_EQ(selection(page, 2270), 0);
  EXPECT_EQ(f.changes(), 3);
}

// The three samples of imageres at -9, 0 and +9, side by side: each shows
// its own adjustment, and the pictures carry their short colour tables.
TEST_F(ColourAdjustPages, SamplesOfTheResourceLibrary) {
  attach();
  const struct {
    int image, mask;
    size_t colours;
  } samples[] = {{485, 486, 21}, {489, 490, 14}, {487, 488, 30}};
  for (const auto& s : samples) {
    HRSRC found = FindResourceW(imageres_module(), MAKEINTRESOURCEW(static_cast<WORD>(s.image)), RT_BITMAP);
    ASSERT_TRUE(found);
    const auto layout = ReadDibLayout(platform::resource_bytes(imageres_module(), found));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->colours, s.colours);
    EXPECT_EQ(layout->width, 48);
    EXPECT_EQ(layout->bits, 8);
  }
  constexpr int kCell = 56;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3 * kCell, -3 * kCell, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  UniqueHBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  SelectedObject selected(dc.get(), bitmap.get());
  RECT all{0, 0, 3 * kCell, 3 * kCell};
  FillRect(dc.get(), &all, GetSysColorBrush(COLOR_BTNFACE));
  std::vector<std::vector<COLORREF>> centres;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const int v = (column - 1) * 9;
      DRAWITEMSTRUCT item{};
      item.hDC = dc.get();
      item.rcItem = {column * kCell, row * kCell, (column + 1) * kCell, (row + 1) * kCell};
      DrawColAdjSample(&item, samples[row].image, samples[row].mask, row == 0 ? v : 0, row == 1 ? v : 0,
                       row == 2 ? v : 0);
    }
  // Each value changes the picture: the middle of every cell differs from
  // its row's unchanged one.
  for (int row = 0; row < 3; ++row) {
    const int y = row * kCell + kCell / 2 + 4;
    const COLORREF plain = GetPixel(dc.get(), kCell + kCell / 2 + 4, y);
    EXPECT_NE(GetPixel(dc.get(), kCell / 2 + 4, y), plain) << row;
    EXPECT_NE(GetPixel(dc.get(), 2 * kCell + kCell / 2 + 4, y), plain) << row;
  }
  testing_support::write_snapshot(platform::bitmap_pixels(bitmap.get()), "coladj_samples");
}

// Each sample button of the matching page draws its own picture at the
// value its row holds: brightness, contrast and chroma each on their own.
TEST_F(ColourAdjustPages, MatchingSamplesShowTheirRowsValue) {
  attach();
  TestFrame& f = open(true);
  HWND page = f.page(kColAdjMatchingPage);
  ASSERT_TRUE(script::visible(page));
  const struct {
    const char* row;
    int edit, sample, image, mask, value;
  } rows[] = {{"brightness", 1453, 2024, 485, 486, 6},
              {"contrast", 1459, 2025, 489, 490, -7},
              {"chroma", 1478, 2026, 487, 488, 9}};
  constexpr int kSize = 56;
  const auto pixels_of = [&](const std::function<void(DRAWITEMSTRUCT&)>& paint, int id) {
    return page_state::button_item_pixels(page, id, kSize, paint);
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    SetDlgItemTextW(page, r.edit, platform::to_utf16(std::to_string(r.value)).c_str());
    const auto drawn = pixels_of(
        [&](DRAWITEMSTRUCT& item) {
          SendMessageW(page, WM_DRAWITEM, static_cast<WPARAM>(r.sample), reinterpret_cast<LPARAM>(&item));
        },
        r.sample);
    const auto expected = [&](int v) {
      return pixels_of(
          [&](DRAWITEMSTRUCT& item) {
            FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
            DrawColAdjSample(&item, r.image, r.mask, r.sample == 2024 ? v : 0, r.sample == 2025 ? v : 0,
                             r.sample == 2026 ? v : 0);
          },
          r.sample);
    };
    ASSERT_TRUE(expected(r.value) != expected(0));
    EXPECT_TRUE(drawn == expected(r.value)) << "the sample at its row's value";
  }
}

}  // namespace
