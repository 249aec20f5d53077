// devproc's dialogs through the real uiproc.so: the media-type dialog 155,
// which devproc opens with uiproc's MyDialogBox, and the colour settings
// dialog 2505, which uiproc opens for a page with devproc's hook as its
// procedure. Both show the model's texts, which devproc hands to uiproc's
// text exports.
#include "devproc/profile_sheet.h"
#include "support/deliverable.h"
#include "support/model_edit.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"
#include "uiproc_state.h"
#include "windows/window_fixture.h"

#include <modal_dialogs.h>
#include <colour_setting_dialog.h>

#include <common/ui/color_setting_help.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/script.h>
#include <platform/system.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;
using testing_support::Deliverable;

// The buffer starts zeroed, so a control without text gives an empty string, and longer texts are
// cut at 255 characters to leave room for the terminator.
std::u16string text_of(HWND window) {
  char16_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

void destroy_thread_windows() {
  // Destroying a window also destroys its children, so a handle later in the list may already be
  // dead when the loop reaches it; IsWindow skips those.
  for (HWND h : windows_test::thread_windows())
    if (IsWindow(h)) DestroyWindow(h);
}

// TRUE for WM_INITDIALOG lets the system set the first focus; FALSE for all else leaves the
// message to the default dialog handling.
INT_PTR page_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(DevprocDialogs, MediaTypeDialogOpensThroughUiprocsMyDialogBox) {
  testing_support::TempRoot root;
  testing_support::EditedModel model(root.driver_dir() / "devproc.VPD");
  model.row("FeatureSetting", "Dlg_MediaType", "TYPE1");
  model.install(root.driver_dir());
  // A script left in the queue by an earlier test could otherwise be the one that answers this
  // test's dialog.
  script::clear_dialog_scripts();
  {
    Deliverable devproc("devproc");
    Deliverable dialogres("dialogres");
    auto hook = devproc.get<INT_PTR (*)(UINT, HWND, UINT, WPARAM, LPARAM, BOOL*)>("DDProc_DlgProc");
    ASSERT_TRUE(hook);
    devproc_test::Sheet sheet;
    HWND parent = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(107), nullptr, page_proc, 0);
    HWND page = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(156), parent, page_proc, 0);
    ASSERT_TRUE(parent && page);
    EXPECT_EQ(GetWindowLongPtrW(page, GWLP_ID), 156) << "a page made from a template carries its id";

    // These outlive the script because the expectations run after the dialog has closed. If no
    // dialog opens they stay zero and empty, and the checks below fail.
    WORD seen_template = 0;
    LONG_PTR seen_id = 0;
    std::u16string caption, info, type_label, ok;
    // Queued before the hook is called, since a modal dialog does not return until something
    // closes it; the script's click on Cancel does that.
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      seen_template = d.template_id;
      seen_id = GetWindowLongPtrW(d.dialog, GWLP_ID);
      caption = text_of(d.dialog);
      info = text_of(GetDlgItem(d.dialog, 1845));
      type_label = text_of(GetDlgItem(d.dialog, 1005));
      ok = text_of(GetDlgItem(d.dialog, IDOK));
      EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    // The slot holds a bare pointer into sheet, so sheet has to outlive the hook call, and the
    // slot has to be filled before it.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet.page));
    BOOL handled = FALSE;
    // The low word of 1847 is the control id and the high word is 0, which is BN_CLICKED, so page
    // 156 hears a press of its button 1847. The call comes back once the script has cancelled
    // dialog 155.
    hook(156, page, WM_COMMAND, 1847, 0, &handled);
    EXPECT_EQ(seen_template, 155);
    EXPECT_EQ(seen_id, 155);
    EXPECT_EQ(caption, u"Paper Source Tray Settings");
    EXPECT_EQ(info, u"Paper loaded in the trays:");
    EXPECT_EQ(type_label, u"Paper Type:");
    EXPECT_EQ(ok, u"OK");
    // Done inside the block, while devproc, dialogres and the sheet that the page points to still
    // exist.
    destroy_thread_windows();
  }
  script::clear_dialog_scripts();
}

// uiproc's own start-up in this process, from the root's driver folder:
// its dialogres and the devproc it binds are the real ones, and devproc's
// dialogs load the real uiproc.so beside them for their texts.
class ColorSettingOpener : public AttachedModelTest {
 protected:
  void SetUp() override {
    script::clear_dialog_scripts();
    AttachedModelTest::SetUp();
  }
  // The windows go first, while what the base fixture set up is still in place.
  void TearDown() override {
    destroy_thread_windows();
    script::clear_dialog_scripts();
    AttachedModelTest::TearDown();
  }
  devproc_test::Sheet sheet_;
};

TEST_F(ColorSettingOpener, TemplateOfTheModelOpensWithItsTexts) {
  WORD seen_template = 0;
  LONG_PTR seen_id = 0;
  std::u16string caption, text_group, text_source;
  bool lists_filled = false;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    seen_template = d.template_id;
    seen_id = GetWindowLongPtrW(d.dialog, GWLP_ID);
    caption = text_of(d.dialog);
    text_group = text_of(GetDlgItem(d.dialog, 1506));
    text_source = text_of(GetDlgItem(d.dialog, 1507));
    // A dialog template carries no combo box items, so a count above zero means that code filled
    // the list. A missing list fails as well, as neither 0 nor CB_ERR (-1) is above zero.
    lists_filled = SendDlgItemMessageW(d.dialog, 1509, CB_GETCOUNT, 0, 0) > 0;
    testing_support::write_snapshot(d.dialog, "uiproc_color_setting_2505");
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  // The result is the id of the button the script clicked. Templates 2505 and 2506 here are the
  // pair that the table in ByKindAndStandBy gives for kind 4.
  EXPECT_EQ(ShowColorSettingDlg(nullptr, &sheet_.page), IDCANCEL);
  EXPECT_EQ(seen_template, 2505);
  EXPECT_EQ(seen_id, 2505) << "the hook learns its template from the window id";
  EXPECT_EQ(caption, u"Color Settings");
  EXPECT_EQ(text_group, u"Text");
  EXPECT_EQ(text_source, u"RGB Source:");
  EXPECT_TRUE(lists_filled) << "devproc's hook ran the dialog";

  // A dialog without a sheet gets the stand-by form.
  WORD standby_template = 0;
  // The first script answered the first dialog, so the second opening needs one of its own.
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    standby_template = d.template_id;
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(ShowColorSettingDlg(nullptr, &sheet_.standby_page), IDCANCEL);
  EXPECT_EQ(standby_template, 2506);
}

// Without devproc uiproc answers help on the colour templates from the
// shared catalogue: rows for the controls the template has, and only those.
TEST(ColorSettingHelp, TableOfTheTemplateAsItStands) {
  testing_support::TempRoot root;
  Deliverable dialogres("dialogres");
  // An empty result means the table has no row for the control, which differs from a row that says
  // kNoHelp: 1069 has such a row, 1503 has none.
  const auto help_of = [](const std::vector<HelpIdPair>& table, DWORD control) -> std::optional<DWORD> {
    for (const HelpIdPair& p : table)
      if (p.control == control) return p.help_id;
    return std::nullopt;
  };
  HWND full = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(2505), nullptr, page_proc, 0);
  HWND halftone = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(2529), nullptr, page_proc, 0);
  ASSERT_TRUE(full && halftone);
  const auto t = color_help::help_table_of(full);
  ASSERT_FALSE(t.empty());
  // A row with control 0 closes the table, the end mark of a help id array, so even a template
  // without known controls would not give an empty one.
  EXPECT_EQ(t.back().control, 0u);
  EXPECT_EQ(help_of(t, 1504), 6650u);
  EXPECT_EQ(help_of(t, 1502), 6650u) << "the label shares its setting's help";
  EXPECT_EQ(help_of(t, 1599), 6860u);
  EXPECT_EQ(help_of(t, 1501), 6640u);
  EXPECT_EQ(help_of(t, 1528), 6850u);
  EXPECT_EQ(help_of(t, 1393), 6840u);
  EXPECT_EQ(help_of(t, 1032), 9510u);
  EXPECT_EQ(help_of(t, 1069), color_help::kNoHelp);
  EXPECT_FALSE(help_of(t, 1503)) << "stop icons have none";
  const auto h = color_help::help_table_of(halftone);
  // Template 2529 gets no rows for 1528 and 1504, though 2505 does, while 1032 leads to the same
  // topic in both.
  EXPECT_FALSE(help_of(h, 1528));
  EXPECT_FALSE(help_of(h, 1504));
  EXPECT_EQ(help_of(h, 1032), 9510u);
  DestroyWindow(full);
  DestroyWindow(halftone);
}

TEST(ColorSettingTemplates, ByKindAndStandBy) {
  const struct {
    int kind, normal, standby;
  } rows[] = {{1, 122, 123}, {3, 128, 123}, {4, 2505, 2506}, {5, 2507, 2508},
              {6, 2529, 2530}, {7, 2589, 2590}, {0, 124, 125}, {2, 124, 125}, {8, 124, 125}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(color_setting_template(r.kind, false), r.normal);
    EXPECT_EQ(color_setting_template(r.kind, true), r.standby);
  }
}

}  // namespace
