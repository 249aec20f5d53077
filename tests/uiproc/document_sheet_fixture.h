// The real document sheet of a printer of the model: psuiplug's sheet over
// the real uiproc in a fresh test root, with the stand-in for devproc linked
// in as devproc.so. The page tests open it on their tab and act on the page.
#pragma once

#include "support/deliverable.h"
#include "support/fake_devproc/fake_devproc.h"
#include "support/temp_root.h"
#include "support/vpdc_cache.h"
#include "support/test_printer.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/compstui.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/driver_sheet.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/users.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What page tests read off a page of the sheet and do to it. Id 1028 is the
// one list box among the pages' combos.
namespace sheet_page {

inline SheetHandle sheet_of(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }
inline OEMDEV& record_of(HWND page) { return *Sheet_GetOEMDev(sheet_of(page)); }
// The host's own item for a public DEVMODE field, as the sheet holds it.
inline const OPTITEM* host_item(HWND page, BYTE pub_id) {
  const auto* context = reinterpret_cast<const SheetContext*>(sheet_of(page)->lParam);
  const OEMCUIPPARAM* param = context ? context->doc.pOEMCUIPParam : nullptr;
  for (DWORD i = 0; param && i < param->cDrvOptItems; ++i)
    if (param->pDrvOptItems[i].DMPubID == pub_id) return &param->pDrvOptItems[i];
  return nullptr;
}
inline bool apply_enabled(HWND sheet) { return platform::script::enabled(GetDlgItem(sheet, kApplyNowId)); }
inline bool visible(HWND page, int id) { return platform::script::visible(GetDlgItem(page, id)); }
inline bool enabled(HWND page, int id) { return platform::script::enabled(GetDlgItem(page, id)); }
inline int selection(HWND page, int id) {
  HWND w = GetDlgItem(page, id);
  return static_cast<int>(SendMessageW(w, id == 1028 ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
}
// The entry of a list or combo whose text is text.
inline int index_of(HWND page, int id, std::u16string_view text) {
  HWND w = GetDlgItem(page, id);
  const bool list = id == 1028;
  const int n = static_cast<int>(SendMessageW(w, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char16_t buf[80] = {};
    SendMessageW(w, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    if (text == buf) return i;
  }
  return -1;
}
inline void pick(HWND page, int id, std::u16string_view text) {
  const int at = index_of(page, id, text);
  ASSERT_GE(at, 0) << id;
  ASSERT_TRUE(platform::script::select_index(GetDlgItem(page, id), at)) << id;
}
inline RECT rect_of(HWND page, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(page, id), &r);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Takes the line that begins with start out of a model source's text.
inline void erase_line(std::string& text, const std::string& start) {
  const size_t at = text.find("\n" + start);
  if (at == std::string::npos) return;
  const size_t end = text.find('\n', at + 1);
  text.erase(at, end - at);
}

// A combo or list the developer's clipping check names, and the margin its
// items are measured with beyond the list's own.
struct ClipRow {
  std::u16string label;
  int extra;
};
// Each row's items are in the report, under its label, each with its margin.
inline void expect_clip_rows(const std::vector<std::u16string>& report, std::span<const ClipRow> rows) {
  for (const ClipRow& row : rows) {
    SCOPED_TRACE(platform::to_utf8(row.label));
    const std::u16string named = row.label + u" -- \"";
    const std::u16string margin = platform::to_utf16("MrgnAdd: " + std::to_string(row.extra) + "]#");
    int lines = 0;
    for (const std::u16string& line : report) {
      if (line.find(named) == std::u16string::npos) continue;
      ++lines;
      EXPECT_NE(line.find(margin), std::u16string::npos) << platform::to_utf8(line);
    }
    EXPECT_GT(lines, 0) << "no item reported";
  }
}

// Row item_id of an owner-drawn combo box, drawn by its dialog into a
// width x height memory bitmap over a dark blue ground; read looks at it.
inline void draw_combo_row(HWND dialog, int combo, UINT item_id, ULONG_PTR data, UINT state, SIZE size,
                           const std::function<void(HDC)>& read) {
  UniqueScreenDC screen{GetDC(nullptr)};
  UniqueMemDC dc{CreateCompatibleDC(screen.get())};
  UniqueHBitmap bitmap{CreateCompatibleBitmap(screen.get(), size.cx, size.cy)};
  const HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
  const RECT all{0, 0, size.cx, size.cy};
  FillRect(dc.get(), &all, UniqueHBrush(CreateSolidBrush(RGB(0x20, 0x40, 0x80))).get());
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_COMBOBOX;
  item.CtlID = static_cast<UINT>(combo);
  item.itemID = item_id;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.hwndItem = GetDlgItem(dialog, combo);
  item.hDC = dc.get();
  item.rcItem = all;
  item.itemData = data;
  SendMessageW(dialog, WM_DRAWITEM, static_cast<WPARAM>(combo), reinterpret_cast<LPARAM>(&item));
  read(dc.get());
  SelectObject(dc.get(), old);
}

}  // namespace sheet_page

class DocumentSheetTest : public testing_support::RootTest {
 protected:
  explicit DocumentSheetTest(const char16_t* printer) : printer_name_(printer) {}

  void SetUp() override {
    platform::set_current_user_name("");
    platform::script::clear_dialog_scripts();
    const std::filesystem::path link = root_.driver_dir() / "devproc.so";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(FAKE_DEVPROC, link);
    devproc_ = std::make_unique<testing_support::Deliverable>("devproc");
    devproc_->get<FakeDevprocResetFn>("FakeDevproc_Reset")();
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(printer_name_));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printer_name_, printer_.put(), &all));
    // Set up once already: the sheet does not run the first-use steps.
    const DWORD initialized = 1;
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"InitializeData", REG_DWORD,
                              reinterpret_cast<const BYTE*>(&initialized), sizeof initialized),
              static_cast<DWORD>(ERROR_SUCCESS));
    platform::clear_message_box_calls();
  }
  void TearDown() override {
    held_libraries_.clear();
    platform::script::clear_dialog_scripts();
    platform::set_message_box_policy({});
    platform::set_current_user_name("");
    platform::set_ansi_code_page(1252);
  }

  // Opens the printer's document sheet and shows it; body gets the sheet
  // window and the page of tab, made current, whose template must be
  // template_id. The sheet ends with Cancel unless body ends it.
  std::unique_ptr<platform::DriverSheet> open_sheet_on(int tab, int template_id,
                                                       const std::function<void(HWND sheet, HWND page)>& body,
                                                       INT_PTR* result = nullptr,
                                                       const char16_t* printer = nullptr) {
    namespace script = platform::script;
    hold_sheet_libraries();
    auto sheet = platform::DriverSheet::open(printer ? printer : printer_name_, platform::DriverSheetKind::Document);
    EXPECT_TRUE(sheet) << (sheet ? "" : sheet.error().message);
    if (!sheet) return nullptr;
    if (before_show_) before_show_(**sheet);
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      HWND tabs = script::find_control(d.dialog, kSheetTabId);
      ASSERT_TRUE(script::select_index(tabs, tab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
      ASSERT_TRUE(page);
      ASSERT_EQ(GetDlgCtrlID(page), template_id);
      body(d.dialog, page);
    });
    const INT_PTR r = (*sheet)->show(nullptr);
    if (result) *result = r;
    return std::move(*sheet);
  }

  // A host that shows the document sheet read-only marks it with
  // DM_NOPERMISSION (the platform's own document sheet never does: a user's
  // document settings are his); the page is then activated again, as the
  // pages see such a sheet from their next refresh on.
  static void show_read_only(HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(mark_read_only(page));
    reactivate(sheet, page);
  }
  // The mark alone, for a test that reactivates the page itself.
  static void mark_read_only(HWND page) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
    ASSERT_TRUE(record);
    auto* context = reinterpret_cast<SheetContext*>(record->lParam);
    ASSERT_TRUE(context && context->byKind == kSheetDocument && context->doc.pOEMUIPSParam);
    context->doc.pOEMUIPSParam->dwFlags |= DM_NOPERMISSION;
  }

  // Leaves the page for the first tab (PSN_KILLACTIVE), runs between, and
  // comes back (PSN_SETACTIVE).
  static void reactivate(HWND sheet, HWND page, const std::function<void()>& between = {}) {
    HWND tab = platform::script::find_control(sheet, kSheetTabId);
    const int at = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    ASSERT_TRUE(platform::script::select_index(tab, 0));
    if (between) between();
    ASSERT_TRUE(platform::script::select_index(tab, at));
    ASSERT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
  }

  // The libraries a sheet loads, kept loaded from the test's first sheet to
  // its end, as the spooler keeps them between the sheets it opens: a
  // test's later sheets neither load them again nor read the model again.
  void hold_sheet_libraries() {
    if (!held_libraries_.empty()) return;
    for (const char* name : {"imageres.so", "dialogres.so", "uiproc.so", "psuiplug.so"}) {
      const std::string path = (root_.driver_dir() / name).string();
      held_libraries_.emplace_back(LoadLibraryW(platform::to_utf16(path).c_str()));
    }
  }
  // A changed model is read by the next sheet's own load.
  void release_sheet_libraries() { held_libraries_.clear(); }

  // The Initialize page added after the plug-in's pages, as a host adds it.
  static void add_initialize_page(platform::DriverSheet& sheet) {
    const auto pages = sheet.host().pages();
    ASSERT_FALSE(pages.empty());
    const LPARAM context = platform::property_page_lparam(pages.back());
    const auto* doc = reinterpret_cast<const SheetContext*>(context);
    ASSERT_TRUE(doc && doc->doc.hDialogRes && doc->doc.hUiproc);
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = doc->doc.hDialogRes;
    page.pszTemplate = MAKEINTRESOURCEW(161);
    page.pfnDlgProc = GetProcAddressAs<DLGPROC>(doc->doc.hUiproc, "Prc_DocInitializeProc");
    page.lParam = context;
    ASSERT_TRUE(page.pfnDlgProc);
    ASSERT_TRUE(platform::PropertySheetHost::function_table()(sheet.host().root(), CPSFUNC_ADD_PROPSHEETPAGEW,
                                                             reinterpret_cast<LPARAM>(&page), 0));
  }

  // What the developer's clipping check reports for page: Help pressed with
  // the printer value "ClipTest" at kind and the left Ctrl, Shift and Alt held.
  std::vector<std::u16string> clip_test_report(HWND sheet, HWND page, DWORD kind = 3) {
    EXPECT_EQ(SetPrinterDataW(printer_.get(), u"ClipTest", REG_DWORD, reinterpret_cast<const BYTE*>(&kind),
                              sizeof kind),
              static_cast<DWORD>(ERROR_SUCCESS));
    for (int k : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) platform::set_key_state(k, true);
    platform::clear_debug_output();
    NMHDR help{sheet, 0, static_cast<UINT>(PSN_HELP)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help));
    for (int k : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) platform::set_key_state(k, false);
    DeletePrinterDataW(printer_.get(), u"ClipTest");
    return platform::debug_output();
  }

  // The printer's stored device options, changed by edit.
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

  // The engine asks its questions only where the printer's settings say so.
  void show_rule_messages() {
    edit_devoption([](DevOption& d) { d.DisplayConstMsg.set(1); });
  }

  // Every option installed, so that no choice is refused for a missing unit.
  void install_every_option() {
    edit_devoption([](DevOption& d) {
      for (int i : {1, 2, 3, 4, 5, 6, 7, 9}) d.Option[i].set(1);
    });
  }

  // The model's constraint rules replaced by these.
  void use_rules(const std::string& rules) {
    release_sheet_libraries();
    const std::filesystem::path folder = root_.path() / "rules";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "rules.vpds") << rules;
    compile({folder / "rules.vpds"}, root_.driver_dir() / "psuiplug.VPD");
  }

  // The model data compiled again with edit applied to the text of its
  // sources.
  void use_model(const std::function<void(std::string&)>& edit) {
    release_sheet_libraries();
    const std::filesystem::path folder = root_.path() / "model";
    std::filesystem::create_directories(folder);
    for (const auto& entry :
         std::filesystem::directory_iterator(testing_support::source_dir() / "model/tarvin6275/devproc")) {
      std::ifstream in(entry.path());
      std::string text((std::istreambuf_iterator<char>(in)), {});
      edit(text);
      std::ofstream(folder / entry.path().filename()) << text;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    compile(files, root_.driver_dir() / "devproc.VPD");
  }

  // The rows "key = value" of a model source text set to these values; a
  // key the text does not hold is left for the model's other source files.
  static void set_values(std::string& text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
      const size_t at = text.find("\n" + key + " ");
      if (at == std::string::npos) continue;
      const size_t eq = text.find('=', at);
      text.replace(eq + 1, text.find('\n', eq) - eq - 1, " " + value);
    }
  }

  const char16_t* printer_name_;
  // Runs on each sheet before it shows: where a test adds a host's own pages.
  std::function<void(platform::DriverSheet&)> before_show_;
  std::unique_ptr<testing_support::Deliverable> devproc_;
  UniquePrinter printer_;
  std::vector<UniqueHModule> held_libraries_;

 private:
  static void compile(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& target) {
    ASSERT_TRUE(testing_support::compile_model((testing_support::build_bin_dir() / "vpdc").string(), sources, target));
  }
};
