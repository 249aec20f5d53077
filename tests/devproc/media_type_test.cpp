// The media-type setting dialogs, opened by the configuration page's button
// through DDProc_DlgProc with the uiproc stand-in's MyDialogBox, on the
// compiled model and edited copies of it.
#include "profile_sheet.h"
#include "support/model_edit.h"
#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"
#include "uiproc_stand_in.h"
#include "windows/window_fixture.h"

#include <common/records/devoption_record.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/script.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using devproc_test::Sheet;
using devproc_test::UiprocStandIn;
using testing_support::Deliverable;
namespace script = platform::script;

using HookFn = INT_PTR (*)(UINT, HWND, UINT, WPARAM, LPARAM, BOOL*);
// Global because a dialog procedure is a plain function and cannot reach the fixture. start()
// empties it, so each run counts from zero.
std::vector<WPARAM> g_changed;  // PSM_CHANGED at the page's parent

// Stands for the property sheet: the page reports a change to its parent, and the wparam names the
// page that changed.
INT_PTR parent_proc(HWND, UINT message, WPARAM wparam, LPARAM) {
  if (message == PSM_CHANGED) g_changed.push_back(wparam);
  return FALSE;
}
INT_PTR page_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Reads one list cell: the row travels in wparam, the column in iSubItem. The buffer starts
// zeroed, so a cell without text gives an empty string, and longer texts are cut at 127
// characters.
std::u16string cell(HWND list, int row, int column) {
  char16_t text[128] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// A list view keeps its columns in a header control, so that is where they are counted. No header
// means 0.
int column_count(HWND list) {
  HWND head = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  return head ? static_cast<int>(SendMessageW(head, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// Owns the libraries, the two windows and the sheet. Tests call start() with the model settings
// they want, and may do so several times.
class MediaType : public windows_test::WindowTest {
 protected:
  // The model edited as asked, then the libraries and the page.
  void start(const std::vector<std::pair<std::string, std::string>>& features = {}) {
    // Ends any earlier run first, so a test can loop over several models.
    stop();
    // The edit must be installed before devproc is loaded further down, because devproc takes its
    // model in when it loads.
    if (!features.empty()) {
      testing_support::EditedModel model(root_.driver_dir() / "devproc.VPD");
      for (const auto& [key, value] : features) model.row("FeatureSetting", key, value);
      model.install(root_.driver_dir());
    }
    if (!real()) uiproc_ = std::make_unique<UiprocStandIn>(root_);  // else the root's uiproc.so
    devproc_ = std::make_unique<Deliverable>("devproc");
    dialogres_ = std::make_unique<Deliverable>("dialogres");
    hook_ = devproc_->get<HookFn>("DDProc_DlgProc");
    // The page is created under this parent, which is the window that receives PSM_CHANGED.
    parent_ = CreateDialogParamW(dialogres_->module(), MAKEINTRESOURCEW(107), nullptr, parent_proc, 0);
    page_ = CreateDialogParamW(dialogres_->module(), MAKEINTRESOURCEW(156), parent_, page_proc, 0);
    // The page's user data carries its context, and the hook needs it: OtherClicksOpenNothing sets
    // it to 0, and then the button opens nothing.
    SetWindowLongPtrW(page_, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet_.page));
    g_changed.clear();
    script::clear_dialog_scripts();
  }
  // Windows closed and the libraries released, so the next start loads
  // devproc with its model afresh.
  void stop() {
    script::clear_dialog_scripts();
    // Destroying the parent takes the page with it, so both handles are cleared together. Windows
    // go before the libraries their templates came from.
    if (parent_) DestroyWindow(parent_);
    parent_ = page_ = nullptr;
    dialogres_.reset();
    devproc_.reset();
    uiproc_.reset();
  }
  void TearDown() override {
    // Needed before the base teardown, while the fixture's windows and libraries can still be
    // taken down in order.
    stop();
    WindowTest::TearDown();
  }
  // A click on the button through the hook; the flag must stay 0.
  void click_button(WPARAM wparam = 1847) {
    // The low word of wparam is the control and the high word the notification. Plain 1847
    // therefore means BN_CLICKED, which is 0.
    BOOL handled = FALSE;
    EXPECT_EQ(hook_(156, page_, WM_COMMAND, wparam, 0, &handled), 0);
    EXPECT_FALSE(handled);
  }
  // The record the dialog edits, read through the sheet so a test sees changes while the dialog is
  // still open.
  DevOption& option() { return sheet_.context->doc.DevOpt; }
  virtual bool real() const { return false; }

  testing_support::TempRoot root_;
  std::unique_ptr<UiprocStandIn> uiproc_;
  std::unique_ptr<Deliverable> devproc_, dialogres_;
  // Points into devproc_, so it is usable only between start() and stop().
  HookFn hook_ = nullptr;
  Sheet sheet_;
  HWND parent_ = nullptr, page_ = nullptr;
};

// Rows run with the uiproc stand-in and again with the real uiproc.so, whose
// MyDialogBox opens the dialog and whose engine runs the model's rules.
class MediaTypeEitherUiproc : public MediaType, public testing::WithParamInterface<bool> {
 protected:
  bool real() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Library, MediaTypeEitherUiproc, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Real" : "StandIn"; });

// Runs the four values of the model's Dlg_MediaType switch and checks which template opens, with
// how many columns and which combos.
TEST_P(MediaTypeEitherUiproc, ButtonOpensTheModelsVariant) {
  const struct {
    const char* type;
    int template_id;  // 0: nothing opens
    int columns;
    bool weight_combo, colour_combo;
  } rows[] = {
      {"TYPE1", 155, 7, true, true},
      {"TYPE2", 165, 6, false, true},
      {"TYPE3", 166, 4, false, false},
      {"TYPE4", 0, 0, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    start({{"Dlg_MediaType", r.type}});
    // Starts at a count no list can have, and the template at 0, so a script that never ran is
    // visible afterwards.
    int seen_columns = -1;
    WORD seen_template = 0;
    std::u16string caption;
    bool weight = false, colour = false;
    // Queued before the click, because the dialog is modal: click_button() returns only once it
    // has closed, so the script has to act from inside.
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      seen_template = d.template_id;
      char16_t text[128] = {};
      GetWindowTextW(d.dialog, text, 128);
      caption = text;
      seen_columns = column_count(GetDlgItem(d.dialog, 1844));
      weight = script::visible(GetDlgItem(d.dialog, 1086));
      colour = script::visible(GetDlgItem(d.dialog, 1091));
      // Ends the modal loop. Without a closing click the test would wait here.
      EXPECT_TRUE(script::click(d.dialog, IDOK));
    });
    click_button();
    // TYPE4 opens no dialog, so its script is left in the queue. The next stop() clears it, which
    // matters because it refers to locals of this round.
    if (!r.template_id) {
      EXPECT_EQ(seen_template, 0) << "nothing opened";
      if (!real()) EXPECT_EQ(uiproc_->journal().find("dialog"), std::string::npos);
      EXPECT_TRUE(g_changed.empty());
      continue;
    }
    EXPECT_EQ(seen_template, r.template_id);
    if (!real()) {
      const std::string journal = uiproc_->journal();
      EXPECT_NE(journal.find("dialog " + std::to_string(r.template_id)), std::string::npos) << journal;
    }
    EXPECT_EQ(caption, u"Paper Source Tray Settings") << "the model's text";
    EXPECT_EQ(seen_columns, r.columns);
    EXPECT_EQ(weight, r.weight_combo);
    EXPECT_EQ(colour, r.colour_combo);
    // Exactly one, so neither a missing nor a repeated notification passes.
    ASSERT_EQ(g_changed.size(), 1u) << "OK marks the page changed";
    EXPECT_EQ(g_changed[0], reinterpret_cast<WPARAM>(page_));
  }
}

// TYPE1 normally has seven columns. With colour switched off one must go, along with its combo,
// and the rest must close up.
TEST_P(MediaTypeEitherUiproc, SwitchesHideControlsAndColumns) {
  // Without colour the hole column follows the weight column.
  start({{"Dlg_MediaType", "TYPE1"}, {"MediaColor", "Disable"}});
  std::u16string last_title;
  int columns = 0;
  bool colour = true, hole = false;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND list = GetDlgItem(d.dialog, 1844);
    columns = column_count(list);
    char16_t title[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = title;
    column.cchTextMax = 64;
    // Reads the heading of the last column, index 5 when six remain.
    SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(columns - 1), reinterpret_cast<LPARAM>(&column));
    last_title = title;
    colour = script::visible(GetDlgItem(d.dialog, 1091));
    hole = script::visible(GetDlgItem(d.dialog, 1094));
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  click_button();
  EXPECT_EQ(columns, 6);
  // The count alone would not show which column was dropped. This heading in last place, with the
  // hole combo still visible, shows that it was not the hole column.
  EXPECT_EQ(last_title, u"Pre-punched");
  EXPECT_FALSE(colour);
  EXPECT_TRUE(hole);
  EXPECT_TRUE(g_changed.empty()) << "Cancel leaves the page as it was";
}

// A change the engine refuses is undone: the stand-in refuses on request;
// the model's rules take a plain paper-type change.
TEST_P(MediaTypeEitherUiproc, TraysChangesAndCancel) {
  // Edits two trays while the dialog is open, reads the record after each step, then cancels and
  // compares it with the copy taken before.
  start({{"Dlg_MediaType", "TYPE2"}});
  option().TraySlot[0].PaperSize.set(9999);  // in no size row
  // Copied after the odd size is set, so Cancel is expected to bring back even 9999, a value the
  // dialog cannot show.
  const DevOption before = option();
  std::vector<std::u16string> trays;
  std::u16string unknown_size;
  LRESULT unknown_selection = 0;
  short changed_type = 0, second_type = 0, second_combo = 0, third_value = 0;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND list = GetDlgItem(d.dialog, 1844);
    for (int n = 0; n < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++n) trays.push_back(cell(list, n, 0));
    // An unknown size leaves the cell blank and the size combo without a selection, where picking
    // the first entry would suggest a size the tray does not have.
    unknown_size = cell(list, 0, 1);
    unknown_selection = SendDlgItemMessageW(d.dialog, 1860, CB_GETCURSEL, 0, 0);
    // Row 2: an accepted change, then a refused one.
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Selecting the row makes the combos act on that tray: list row 2 is TraySlot[2].
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_TRUE(script::select_index(d.dialog, 1003, 1));
    // Read while the dialog is open: a choice goes into the record at once, which is why Cancel
    // has to restore it.
    changed_type = option().TraySlot[2].PaperType.get();
    // Queued just before the second change, so that the first one is accepted and this one
    // refused.
    if (!real()) uiproc_->queue_constraint(101);
    // The value behind entry 2, noted beforehand, is what the slot must hold if the change is
    // accepted.
    third_value = static_cast<short>(SendDlgItemMessageW(d.dialog, 1003, CB_GETITEMDATA, 2, 0));
    EXPECT_TRUE(script::select_index(d.dialog, 1003, 2));
    second_type = option().TraySlot[2].PaperType.get();
    // The combo is checked as well as the record, since a refusal must also move the selection
    // back, here to entry 1.
    second_combo = static_cast<short>(SendDlgItemMessageW(d.dialog, 1003, CB_GETCURSEL, 0, 0));
    // Row 4 too, then Cancel.
    SendMessageW(list, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&item));
    // Changes a second tray, in a different field, so Cancel cannot pass by restoring just the row
    // selected last.
    EXPECT_TRUE(script::select_index(d.dialog, 1860, 1));
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  click_button();
  ASSERT_EQ(trays.size(), 6u) << "every tray but the automatic one";
  EXPECT_EQ(trays.front(), u"Tray 1");
  EXPECT_EQ(trays.back(), u"Bypass Tray");
  // Named by the tray display table, not by the input tray's own row
  // ("High Capacity Feeder").
  EXPECT_EQ(trays.at(4), u"HCF");
  EXPECT_EQ(unknown_size, u"");
  EXPECT_EQ(unknown_selection, CB_ERR);
  // Proves that the first change took effect. Otherwise the check that the second was undone would
  // mean little.
  EXPECT_NE(changed_type, before.TraySlot[2].PaperType.get());
  if (real()) {
    EXPECT_EQ(second_type, third_value) << "the model's rules take the change";
    EXPECT_EQ(second_combo, 2);
  } else {
    EXPECT_EQ(second_type, changed_type) << "a refused change is undone";
    EXPECT_EQ(second_combo, 1);
  }
  // The slots carry the trays; Cancel put every media field back.
  EXPECT_STREQ(option().TraySlot[0].szTray, "InTray1");
  EXPECT_EQ(option().TraySlot[5].nTrayId.get(), 4);
  // Goes over the whole array, not just the six trays listed, so a stray write to another slot is
  // found too.
  for (size_t n = 0; n < kDevOptionTraySlots; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(option().TraySlot[n].PaperSize.get(), before.TraySlot[n].PaperSize.get());
    EXPECT_EQ(option().TraySlot[n].PaperType.get(), before.TraySlot[n].PaperType.get());
  }
  EXPECT_TRUE(g_changed.empty());
}

TEST_F(MediaType, OtherClicksOpenNothing) {
  start({{"Dlg_MediaType", "TYPE2"}});
  click_button(1846);
  click_button(MAKEWPARAM(1847, BN_DOUBLECLICKED));
  BOOL handled = FALSE;
  EXPECT_EQ(hook_(156, page_, WM_INITDIALOG, 0, 0, &handled), 0);
  EXPECT_FALSE(handled);
  SetWindowLongPtrW(page_, DWLP_USER, 0);
  click_button();
  EXPECT_EQ(uiproc_->journal().find("dialog"), std::string::npos);
}

// Fills the dialog and saves a picture of it for viewing. The picture itself is not compared with
// anything here.
TEST_F(MediaType, Picture) {
  start({{"Dlg_MediaType", "TYPE1"}});
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    // Something loaded in every tray, chosen as a user would.
    HWND list = GetDlgItem(d.dialog, 1844);
    for (int row = 0; row < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++row) {
      LVITEMW item{};
      item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      for (int combo : {1860, 1862, 1003, 1086, 1091, 1094}) {
        const auto count = static_cast<int>(SendDlgItemMessageW(d.dialog, combo, CB_GETCOUNT, 0, 0));
        // Skips a combo with no entries, which would otherwise make the remainder below divide by
        // zero.
        if (count > 0) {
          // Spreads the choices over the rows: with four entries, rows 0 to 5 take 0, 1, 2, 3, 0,
          // 1.
          EXPECT_TRUE(script::select_index(d.dialog, combo, row % count));
        }
      }
    }
    // Taken before OK, while the window still exists.
    testing_support::write_snapshot(d.dialog, "media_type_155");
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  click_button();
}

}  // namespace
