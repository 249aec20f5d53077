// The document pages' spine, the Other page and the version dialog on the
// real document sheet: psuiplug's sheet of a printer of the test root over
// the real uiproc, with the stand-in for devproc, whose dialog hook a test
// tells which message to take.
#include "document_sheet_fixture.h"
#include "page_state.h"

#include <common/host/user_key.h>
#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/script.h>
#include <platform/security.h>
#include <platform/users.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using platform::DriverSheet;
using platform::DriverSheetKind;

constexpr char16_t kPrinter[] = u"Pages Printer";
constexpr int kOtherTab = 6;

const OEMDEV& record_of(const DriverSheet& sheet) {
  return *reinterpret_cast<const OEMDEV*>(sheet.private_part().data());
}

PageWorkData* work_of(HWND page) {
  return Sheet_GetWorkData(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)));
}

bool apply_enabled(HWND sheet) { return script::enabled(GetDlgItem(sheet, kApplyNowId)); }

class DocumentPages : public DocumentSheetTest {
 protected:
  DocumentPages() : DocumentSheetTest(kPrinter) {}

  // The document sheet on the Other page; it ends with Cancel unless the
  // script ends it.
  std::unique_ptr<DriverSheet> run(const std::function<void(HWND sheet, HWND page)>& body, INT_PTR* result = nullptr) {
    return open_sheet_on(kOtherTab, 187, body, result);
  }

  std::optional<DWORD> user_excel_job_ctrl() {
    const auto path = printer_user_key_path(printer_.get());
    if (!path) return std::nullopt;
    UniqueHKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return std::nullopt;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), u"ExcelJobCtrl", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
      return std::nullopt;
    return value;
  }
  void set_user_excel_job_ctrl(DWORD value) {
    const auto path = printer_user_key_path(printer_.get());
    ASSERT_TRUE(path);
    UniqueHKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), u"ExcelJobCtrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                             sizeof value),
              ERROR_SUCCESS);
  }
  void delete_user_key() {
    const auto path = printer_user_key_path(printer_.get());
    ASSERT_TRUE(path);
    delete_tree(*path);
  }
  static void delete_tree(const std::u16string& path) {
    for (;;) {
      UniqueHKey key;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
      char16_t name[256] = {};
      DWORD size = 256;
      if (RegEnumKeyExW(key.get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      delete_tree(path + u"\\" + name);
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
  }
  // The printer's DevOption with change messages on.
  void show_change_messages() {
    DevOption devoption{};
    DWORD type = 0;
    DWORD needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&devoption), sizeof devoption, &needed);
    devoption.DisplayConstMsg.set(1);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&devoption),
                              sizeof devoption),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
};

// Notification on with no address: leaving the page is refused with the
// warning (caption slot 1, text slots 3 and 110) and the focus on the
// address; with an address OK stores both.
TEST_F(DocumentPages, OtherPageWantsAnAddressForTheNotification) {
  INT_PTR result = 0;
  auto sheet = run(
      [&](HWND sheet, HWND page) {
        HWND tab = script::find_control(sheet, kSheetTabId);
        EXPECT_EQ(GetFocus(), tab) << "activation focuses the tab control";
        EXPECT_FALSE(apply_enabled(sheet));
        ASSERT_TRUE(script::set_check(page, 1218, BST_CHECKED));
        EXPECT_TRUE(apply_enabled(sheet)) << "the change was reported";
        EXPECT_TRUE(script::enabled(GetDlgItem(page, 1880)));
        (void)script::select_index(tab, 0);
        EXPECT_EQ(script::state(tab).selection, kOtherTab) << "the page stays";
        EXPECT_EQ(GetFocus(), GetDlgItem(page, 1880));
        const auto boxes = platform::message_box_calls();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Warning");
        EXPECT_NE(boxes[0].text.find(u"This item cannot be left empty."), std::u16string::npos);
        EXPECT_NE(boxes[0].text.find(u"Enter the e-mail address to notify."), std::u16string::npos);
        ASSERT_TRUE(script::replace_text(page, 1880, u"someone@example.com"));
        ASSERT_TRUE(script::click(sheet, IDOK));
      },
      &result);
  ASSERT_TRUE(sheet);
  EXPECT_GT(result, 0);
  EXPECT_EQ(record_of(*sheet).byEmailNotify, 1);
  EXPECT_EQ(read_wide_field(record_of(*sheet).szEmailAddress), u"someone@example.com");
  EXPECT_EQ(platform::message_box_calls().size(), 1u);
}

// Default puts every choice of the page back as the model has it, in the
// record and on the page, also the values this model shows no box for, and
// leaves a change to apply.
TEST_F(DocumentPages, DefaultPutsBackEveryChoiceOfThePage) {
  run([&](HWND sheet, HWND page) {
    OEMDEV& r = *Sheet_GetOEMDev(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)));
    const OEMDEV opened = r;
    r.bRectOutMode = !opened.bRectOutMode;
    r.b2ColorGradation = !opened.b2ColorGradation;
    ASSERT_TRUE(script::click(page, 1218));
    ASSERT_TRUE(script::replace_text(page, 1880, u"someone@example.com"));
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_EQ(r.bRectOutMode, opened.bRectOutMode);
    EXPECT_EQ(r.b2ColorGradation, opened.b2ColorGradation);
    EXPECT_EQ(r.byEmailNotify, opened.byEmailNotify);
    EXPECT_EQ(read_wide_field(r.szEmailAddress), read_wide_field(opened.szEmailAddress));
    EXPECT_EQ(IsDlgButtonChecked(page, 1218), opened.byEmailNotify ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(script::text(GetDlgItem(page, 1880)), read_wide_field(opened.szEmailAddress));
    EXPECT_TRUE(apply_enabled(sheet));
  });
}

// Any one choice away from its default is enough for Default to leave a
// change to apply.
TEST_F(DocumentPages, DefaultOfASingleChoiceLeavesAChangeToApply) {
  const struct {
    const char* name;
    std::function<int(OEMDEV&)> flip;  // returns the value it replaced
    std::function<int(const OEMDEV&)> get;
  } fields[] = {
      {"bPPTRmvWhiteBkg",
       [](OEMDEV& r) {
         const int v = r.bPPTRmvWhiteBkg.get();
         r.bPPTRmvWhiteBkg.set(!v);
         return v;
       },
       [](const OEMDEV& r) { return static_cast<int>(r.bPPTRmvWhiteBkg.get()); }},
      {"bRectOutMode",
       [](OEMDEV& r) {
         const int v = r.bRectOutMode;
         r.bRectOutMode = !v;
         return v;
       },
       [](const OEMDEV& r) { return static_cast<int>(r.bRectOutMode); }},
      {"b2ColorGradation",
       [](OEMDEV& r) {
         const int v = r.b2ColorGradation;
         r.b2ColorGradation = !v;
         return v;
       },
       [](const OEMDEV& r) { return static_cast<int>(r.b2ColorGradation); }},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    run([&](HWND sheet, HWND page) {
      OEMDEV& r = *Sheet_GetOEMDev(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)));
      const int opened = f.flip(r);
      ASSERT_FALSE(apply_enabled(sheet));
      ASSERT_TRUE(script::click(page, 1032));
      EXPECT_EQ(f.get(r), opened);
      EXPECT_TRUE(apply_enabled(sheet));
    });
  }
}

// The page's initialisation answers 0: the dialog manager sets no focus.
// The sheet's Help button opens the page's own topic (the Other page's is
// 9200), not the help of the control that has the focus.
TEST_F(DocumentPages, HelpButtonOpensThePagesTopic) {
  auto sheet = run([&](HWND sheet, HWND page) {
    platform::clear_help_calls();
    NMHDR help{sheet, 0, static_cast<UINT>(PSN_HELP)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help));
    const auto calls = platform::help_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, 9200u);
    EXPECT_TRUE(calls[0].ids.empty());
  });
  ASSERT_TRUE(sheet);
}

// Opening a page gives the sheet's tabs their tooltips.
TEST_F(DocumentPages, OpeningAPageGivesTheTabsTooltips) {
  auto sheet = run([&](HWND sheet, HWND) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    ASSERT_TRUE(tab);
    const auto tip = reinterpret_cast<HWND>(SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tip);
    const auto state = platform::tooltip_state(tip);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->tools.empty());
  });
  ASSERT_TRUE(sheet);
}

TEST_F(DocumentPages, InitialisationAnswersZero) {
  run([&](HWND, HWND page) {
    const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(page, DWLP_DLGPROC));
    ASSERT_TRUE(proc);
    EXPECT_EQ(proc(page, WM_INITDIALOG, 0, GetWindowLongPtrW(page, DWLP_USER)), 0);
  });
}

// A control the user cannot change never keeps the page: with the address
// disabled (or hidden) an empty address is left as it is.
TEST_F(DocumentPages, LeavingIgnoresAnAddressTheUserCannotChange) {
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "disabled");
    platform::clear_message_box_calls();
    run([&](HWND sheet, HWND page) {
      HWND tab = script::find_control(sheet, kSheetTabId);
      ASSERT_TRUE(script::set_check(page, 1218, BST_CHECKED));
      HWND address = GetDlgItem(page, 1880);
      if (hide)
        ShowWindow(address, SW_HIDE);
      else
        EnableWindow(address, FALSE);
      ASSERT_TRUE(script::select_index(tab, 0));
      EXPECT_EQ(script::state(tab).selection, 0);
      EXPECT_TRUE(platform::message_box_calls().empty());
    });
  }
}

// The address check on leaving: one inner at sign passes; leading, trailing
// or two fail with text slot 221.
TEST_F(DocumentPages, OtherPageChecksTheAddressOnLeaving) {
  const struct {
    const char16_t* address;
    bool passes;
  } rows[] = {
      {u"a@b", true}, {u"@ab", false}, {u"ab@", false}, {u"a@b@c", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(platform::to_utf8(row.address));
    platform::clear_message_box_calls();
    run([&](HWND sheet, HWND page) {
      HWND tab = script::find_control(sheet, kSheetTabId);
      ASSERT_TRUE(script::set_check(page, 1218, BST_CHECKED));
      ASSERT_TRUE(script::replace_text(page, 1880, row.address));
      (void)script::select_index(tab, 0);
      EXPECT_EQ(script::state(tab).selection == kOtherTab, !row.passes);
      const auto boxes = platform::message_box_calls();
      ASSERT_EQ(boxes.size(), row.passes ? 0u : 1u);
      if (!row.passes) EXPECT_EQ(boxes[0].text, u"The e-mail address is not valid.");
    });
  }
}

// In code page 932 an address over 128 bytes is cut to 128, or to 127 when
// byte 128 leads a double-byte character, and the page reports a change.
TEST_F(DocumentPages, OtherPageCutsTheAddressToItsBytes) {
  const std::u16string kana = u"\u3042";  // two bytes in 932
  const struct {
    std::u16string typed;
    std::u16string kept;
  } rows[] = {
      {std::u16string(126, u'a') + kana + kana, std::u16string(126, u'a') + kana},
      {std::u16string(127, u'a') + kana, std::u16string(127, u'a')},
      {std::u16string(128, u'a'), std::u16string(128, u'a')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.size());
    run([&](HWND sheet, HWND page) {
      ASSERT_TRUE(script::set_check(page, 1218, BST_CHECKED));
      ASSERT_TRUE(script::replace_text(page, 1880, u"x@y"));
      ASSERT_TRUE(script::click(sheet, kApplyNowId));
      ASSERT_FALSE(apply_enabled(sheet));
      platform::set_ansi_code_page(932);
      ASSERT_TRUE(script::replace_text(page, 1880, row.typed));
      platform::set_ansi_code_page(1252);
      EXPECT_EQ(script::text(GetDlgItem(page, 1880)), row.kept);
      EXPECT_EQ(apply_enabled(sheet), row.typed != row.kept) << "a cut is a change";
      const OEMDEV* live = Sheet_GetOEMDev(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)));
      ASSERT_TRUE(live);
      EXPECT_EQ(read_wide_field(live->szEmailAddress), row.kept);
    });
  }
}

// A message devproc's dialog hook takes reaches the favourites combo and the
// common page handler, never the page's own handler; the handled flag is 0
// on every call.
TEST_F(DocumentPages, DialogHookTakesAMessageAfterTheSharedHandlers) {
  devproc_->get<FakeDevprocSetDlgHandledFn>("FakeDevproc_SetDlgHandled")(WM_COMMAND, 0);
  run([&](HWND sheet, HWND page) {
    PageWorkData* work = work_of(page);
    ASSERT_TRUE(work);
    const DWORD view = work->bPreviewPrinterView;
    ASSERT_TRUE(script::click(page, 1130));
    EXPECT_NE(work->bPreviewPrinterView, view) << "the common page handler saw the click";
    ASSERT_TRUE(script::click(page, 1218));
    EXPECT_FALSE(apply_enabled(sheet)) << "the page's own handler did not";
    ASSERT_TRUE(script::click(page, 1865));
    EXPECT_TRUE(script::modal_records().empty()) << "no version dialog";
  });
  devproc_->get<FakeDevprocSetDlgHandledFn>("FakeDevproc_SetDlgHandled")(WM_NOTIFY, 0);
  run([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(delete_user_key());  // the sheet stored the user's value as it opened
    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    // The sheet's first page, made as it opened, hears PSN_APPLY first.
    const HWND first = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(work_of(page)->hApplyOwner, first) << "the favourites combo saw PSN_APPLY";
    EXPECT_FALSE(user_excel_job_ctrl()) << "the page's own Apply did not run";
  });
  int calls = 0;
  int dirty = 0;
  devproc_->get<FakeDevprocDlgCallsFn>("FakeDevproc_DlgCalls")(187, &calls, &dirty);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(dirty, 0);
}

// A change the engine answers 100 (declined) or 101 (refused) leaves the
// record and the check box and reports nothing; 199 reports a change only
// when the value changed.
TEST_F(DocumentPages, ChangeCycleUndoesWhatTheEngineRefuses) {
  ASSERT_NO_FATAL_FAILURE(show_change_messages());
  const struct {
    const char* name;
    const char* rules;
    const char* answer;
    BYTE stored;
    bool changed;
  } rows[] = {
      {"prohibited", R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: EmailNotify
value: EmailNotify = EmailNotifyOn
cond: Copies >= 0
tokens: 0 end
cstmsg: 10
)",
       nullptr, 0, false},
      {"declined", R"(format: constraints
version: Ver_Cst "1"
rule: change
target: EmailNotify
value: EmailNotify = EmailNotifyOff
cond: EmailNotify == EmailNotifyOn
tokens: 0 end
chgmsg: 10
)",
       "no", 0, false},
      {"accepted back", R"(format: constraints
version: Ver_Cst "1"
rule: change
target: EmailNotify
value: EmailNotify = EmailNotifyOff
cond: EmailNotify == EmailNotifyOn
tokens: 0 end
chgmsg: 10
)",
       "yes", 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_rules(row.rules));
    platform::clear_message_box_calls();
    platform::set_message_box_policy([&](const platform::MessageBoxCall& box) {
      if (box.type & MB_YESNO) return std::string(row.answer ? row.answer : "") == "yes" ? IDYES : IDNO;
      return IDOK;
    });
    auto sheet = run([&](HWND sheet, HWND page) {
      ASSERT_TRUE(script::click(page, 1218));
      EXPECT_EQ(work_of(page) ? Sheet_GetOEMDev(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)))
                                    ->byEmailNotify
                              : 255,
                row.stored);
      EXPECT_EQ(IsDlgButtonChecked(page, 1218), row.stored ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(apply_enabled(sheet), row.changed);
    });
    platform::set_message_box_policy({});
    EXPECT_EQ(platform::message_box_calls().size(), 1u) << "the engine asked or warned once";
  }
}

// A sheet shown read-only has the page's lock list disabled, also after the
// enable pass a dialog button runs.
TEST_F(DocumentPages, ReadOnlySheetKeepsItsLockListDisabled) {
  run([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
    for (int id : {1218, 1880, 1032, 1130, 2261}) EXPECT_FALSE(script::enabled(GetDlgItem(page, id))) << id;
    script::queue_dialog_script([](const script::ModalDialog& d) { EXPECT_TRUE(script::click(d.dialog, 2265)); });
    ASSERT_TRUE(script::click(page, 1865));
    for (int id : {1218, 1880, 1032, 1130, 2261}) EXPECT_FALSE(script::enabled(GetDlgItem(page, id))) << id;
  });
}

// The version dialog from the Other page: driver name, driver version and
// three version lines, the model data version ending in the rule file's
// "Ver_Cst".
TEST_F(DocumentPages, VersionDialogShowsTheVersions) {
  ASSERT_NO_FATAL_FAILURE(use_rules("format: constraints\nversion: Ver_Cst \"9\"\n"));
  std::u16string name, version, lines;
  run([&](HWND, HWND page) {
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      EXPECT_EQ(d.template_id, 186);
      name = script::text(GetDlgItem(d.dialog, 1225));
      version = script::text(GetDlgItem(d.dialog, 1170));
      lines = script::text(GetDlgItem(d.dialog, 2227));
      // The driver information and the version lines have no entry.
      page_state::expect_help_topics(
          d.dialog, {{9110, {2265}}, {page_state::kNoTopic, {1224, 1225, 1226, 1170, 1171, 1172, 1174}}},
          {1176, 2227});
      EXPECT_TRUE(script::click(d.dialog, 2265));
    });
    ASSERT_TRUE(script::click(page, 1865));
    const auto records = script::modal_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].result, IDOK);
  });
  EXPECT_EQ(name, u"tarvin 6275");
  EXPECT_EQ(version, u"Version 1.2.6");
  EXPECT_EQ(lines, u"Core\t: 2.03.73-X08-01\r\nSetup\t: 1.0.0\r\nModel data\t: 6.6.6.6.9");
}

// Escape (Cancel) ends the version dialog as Cancel.
TEST_F(DocumentPages, VersionDialogEndsAsCancelOnEscape) {
  run([&](HWND, HWND page) {
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      SendMessageW(d.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    ASSERT_TRUE(script::click(page, 1865));
    const auto records = script::modal_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].ended_by_default) << "the dialog ended itself";
    EXPECT_EQ(records[0].result, IDCANCEL);
  });
}

// Outside the desktop shell Default leaves the spreadsheet job control; Apply
// writes it, making the user's key when it was deleted.
TEST_F(DocumentPages, ApplyWritesTheJobControlIntoANewUserKey) {
  ASSERT_NO_FATAL_FAILURE(set_user_excel_job_ctrl(1));
  const DWORD zero = 0;
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultExcelJobCtrl", REG_DWORD, reinterpret_cast<const BYTE*>(&zero),
                            sizeof zero),
            static_cast<DWORD>(ERROR_SUCCESS));
  run([&](HWND sheet, HWND page) {
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_EQ(IsDlgButtonChecked(page, 2263), BST_CHECKED);
    ASSERT_TRUE(script::click(sheet, IDOK));
  });
  EXPECT_EQ(user_excel_job_ctrl(), 1u);

  // The sheet read the user's 1 as it opened; the key goes while it is open.
  run([&](HWND sheet, HWND) {
    ASSERT_NO_FATAL_FAILURE(delete_user_key());
    ASSERT_FALSE(user_excel_job_ctrl());
    ASSERT_TRUE(script::click(sheet, IDOK));
  });
  EXPECT_EQ(user_excel_job_ctrl(), 1u) << "the key was made again";
}

// Default from the desktop shell: printer data "DefaultExcelJobCtrl" 0 turns
// the job control off, any other value on, and without it the model's
// default (off) applies; OK stores the result for the user.
TEST_F(DocumentPages, DefaultFromTheShellTakesThePrintersJobControl) {
  const struct {
    DWORD user;
    std::optional<DWORD> printer_default;
    DWORD expected;
  } rows[] = {{1, 0u, 0}, {1, std::nullopt, 0}, {0, 7u, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.printer_default ? std::to_string(*row.printer_default) : "none");
    ASSERT_NO_FATAL_FAILURE(set_user_excel_job_ctrl(row.user));
    if (row.printer_default) {
      const DWORD v = *row.printer_default;
      ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultExcelJobCtrl", REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                                sizeof v),
                static_cast<DWORD>(ERROR_SUCCESS));
    } else {
      DeletePrinterDataW(printer_.get(), u"DefaultExcelJobCtrl");
    }
    const std::string out = (root_.path() / "explorer.out").string();
    const std::string command = std::string("'") + EXPLORER_HOST + "' '" + root_.path().string() + "' '" +
                                platform::to_utf8(kPrinter) + "' > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "2263=" + std::to_string(row.expected));
    EXPECT_EQ(user_excel_job_ctrl(), row.expected);
  }
}

}  // namespace
