// A settings dialog opened from its button on a page of the real document
// sheet: the page's check box that enables the button is switched on, the
// button clicked, and the test's body runs in the modal dialog.
#pragma once

#include "document_sheet_fixture.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>

#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace page_dialog {

namespace script = platform::script;

inline std::u16string text_of(HWND dialog, int id) { return script::text(GetDlgItem(dialog, id)); }
inline bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline bool enabled(HWND dialog, int id) { return script::enabled(GetDlgItem(dialog, id)); }
inline std::vector<std::u16string> box_texts() {
  std::vector<std::u16string> texts;
  for (const auto& call : platform::message_box_calls()) texts.push_back(call.text);
  return texts;
}
inline bool same_bytes(const OEMDEV& a, const OEMDEV& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Where a dialog's button is: the sheet's tab, the page's template, the
// check box that enables the button (0: none), the button.
struct Opener {
  int tab;
  int page_template;
  int enabling_check;
  int button;
};

}  // namespace page_dialog

class PageDialogTest : public DocumentSheetTest {
 protected:
  using Body = std::function<void(HWND dialog, OEMDEV& r)>;
  using Prepare = std::function<void(OEMDEV& r)>;

  explicit PageDialogTest(const char16_t* printer) : DocumentSheetTest(printer) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DocumentSheetTest::SetUp());
    // The duplex unit installed, so the opening constraint pass leaves
    // two-sided printing as the test sets it.
    ASSERT_NO_FATAL_FAILURE(edit_devoption([](DevOption& d) { d.Option[4].set(1); }));
  }

  // prepare edits the record before the button is clicked; body runs in
  // the dialog of template dialog_id, with message boxes answered OK and
  // their list cleared.
  void open(const page_dialog::Opener& where, int dialog_id, const Body& body, const Prepare& prepare = {}) {
    namespace script = platform::script;
    platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
    bool opened = false;
    open_sheet_on(where.tab, where.page_template, [&](HWND, HWND page) {
      OEMDEV& r = sheet_page::record_of(page);
      if (prepare) prepare(r);
      if (where.enabling_check && IsDlgButtonChecked(page, where.enabling_check) != BST_CHECKED)
        ASSERT_TRUE(script::click(page, where.enabling_check));
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != dialog_id) return;
        opened = true;
        platform::clear_message_box_calls();
        body(d.dialog, r);
      });
      ASSERT_TRUE(script::enabled(GetDlgItem(page, where.button))) << where.button;
      ASSERT_TRUE(script::click(page, where.button));
      script::set_dialog_policy({});
    });
    EXPECT_TRUE(opened);
  }

  // The printer's DevOption changed by edit.
  void edit_devoption(const std::function<void(DevOption&)>& edit) {
    DevOption devoption{};
    DWORD type = 0;
    DWORD needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&devoption), sizeof devoption,
                    &needed);
    edit(devoption);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&devoption),
                              sizeof devoption),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
};
