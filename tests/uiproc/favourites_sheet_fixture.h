// A document property sheet in this process: the platform's property sheet
// with three pages of ids 100, 101 and 110 (Basics, Layout, Finish) that
// carry the favourites strip, each page handing every message to
// EasySetCtrlProc first as the document pages do, on a printer of the test
// root over the compiled model. The host's own option items answer through
// a recording IPrintOemDriverUI.
#pragma once

#include "control_ids.h"
#include "favourite_saving.h"
#include "recording_driver_ui.h"
#include "sheet_printer_fixture.h"
#include "windows/window_fixture.h"

#include <easyset_ctrl.h>
#include <easyset_store.h>
#include <favourite_facts.h>
#include <paper_lists.h>
#include <sheet_lists.h>
#include <sheet_objects.h>

#include <common/tables/default_oemdev.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/security.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FavouritesSheetTest : public SheetPrinterTest {
 protected:
  static constexpr char16_t kPrinter[] = u"Sheet Printer";
  static constexpr char16_t kDriver[] = u"test driver";
  static constexpr WORD kPageIds[] = {100, 101, 110};

  // What a test page does after EasySetCtrlProc had the message.
  using PageHook = std::function<void(HWND page, UINT msg, WPARAM wparam, LPARAM lparam)>;

  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
    model().fsOverlay_DlgType = 0;  // forms on the device: no form files needed
    ps_.dwFlags = DM_USER_DEFAULT;  // the printer's defaults, not an application's document
    live_ = default_oemdev();
    host_items_ = std::make_unique<HostDocumentItems>(model());
    doc_->doc.pDriverUI = &host_;
    ps_.poemuiobj = &uiobj_;
    cp_.pDrvOptItems = host_items_->items;
    cp_.cDrvOptItems = HostDocumentItems::kCount;
    platform::script::clear_dialog_scripts();
    current() = this;
    for (WORD id : kPageIds) {
      auto t = windows_test::dialog(
          {
              windows_test::item(u"Static", IDC_EASY_SET_LABEL, 0, 5, 7, 50, 8, u"Favorites:"),
              windows_test::item(u"ComboBox", IDC_EASY_SET_COMBO,
                                 WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 60,
                                 5, 100, 90),
              windows_test::item(u"Button", IDC_EASY_SET_SAVE, WS_TABSTOP | BS_PUSHBUTTON, 165, 5, 40, 14, u"Save..."),
              windows_test::item(u"Button", IDC_EASY_SET_EDIT, WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 208, 5, 40, 14,
                                 u"Edit..."),
              windows_test::item(u"Static", 1069, SS_ETCHEDHORZ, 5, 24, 242, 1),
              windows_test::item(u"Static", IDC_PAGE_TEXT, 0, 5, 40, 200, 10, u"page"),
          },
          WS_CHILD | DS_CONTROL | DS_SETFONT);
      t.cx = 252;
      t.cy = 218;
      platform::register_dialog_template(kPages, id, windows_test::bytes_of(t));
    }
  }
  void TearDown() override {
    platform::unregister_dialog_templates(kPages);
    PageWorkData& work = doc_->doc.WorkData;
    PaperList(static_cast<PaperListRow*>(std::exchange(work.pInPaperList, nullptr))).reset();
    PaperList(static_cast<PaperListRow*>(std::exchange(work.pOutPaperList, nullptr))).reset();
    Sheet_FreePaperLists(nullptr, nullptr);
    platform::script::clear_dialog_scripts();
    SheetLists_Release(&page_);
    SetFavouriteFactsSource(nullptr);
    sheet_lists_testing::set_connection_check(nullptr);
    platform::set_current_user_name("");
    current() = nullptr;
    SheetPrinterTest::TearDown();
  }

  // Runs the sheet; script acts once it is up and ends it (pressing OK or
  // Cancel), else the sheet's loop cancels it. Answers PropertySheetW's.
  INT_PTR run_sheet(std::function<void(HWND sheet)> script) {
    std::vector<HPROPSHEETPAGE> pages;
    for (WORD id : kPageIds) {
      PROPSHEETPAGEW psp{};
      psp.dwSize = sizeof psp;
      psp.hInstance = kPages;
      psp.pszTemplate = MAKEINTRESOURCEW(id);
      psp.pfnDlgProc = page_proc;
      psp.lParam = reinterpret_cast<LPARAM>(doc_.get());
      pages.push_back(CreatePropertySheetPageW(&psp));
    }
    if (script)
      platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) { script(d.dialog); });
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.pszCaption = u"Printing Preferences";
    h.nPages = static_cast<UINT>(pages.size());
    h.phpage = pages.data();
    return PropertySheetW(&h);
  }
  // The page at index, made current (and so created).
  static HWND show_page(HWND sheet, int index) {
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, static_cast<WPARAM>(index), 0));
  }
  static void press(HWND sheet, int button) { SendMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0); }

  // Stored favourites: shared ones (by an administrator), then private ones
  // of user (the administrator when empty), each made from settings with
  // the recall selection recall.
  void store(const std::vector<std::pair<std::u16string, OEMDEV>>& shared,
             const std::vector<std::pair<std::u16string, OEMDEV>>& own, const BYTE* recall = nullptr,
             const char* user = "") {
    EasySetList stored;
    const auto add = [&](const std::pair<std::u16string, OEMDEV>& f, BOOL is_private) {
      EasySetNode* node = EasySet_CreateFromSettings(f.first.c_str(), u"comment", recall, FALSE, FALSE, 0,
                                                     printer_.get(), kPrinter, &f.second, &page_);
      return node && EasySet_Append(&stored, node, is_private);
    };
    for (const auto& f : shared) ASSERT_TRUE(add(f, FALSE));
    for (const auto& f : own) ASSERT_TRUE(add(f, TRUE));
    ASSERT_TRUE(save_favourites(stored, printer_.get(), kPrinter, kDriver, user));
  }

  EasySetList* list() { return easyset_list(*Sheet_GetWorkData(&page_)); }
  std::vector<std::u16string> entries(HWND page) {
    return platform::script::items(GetDlgItem(page, IDC_EASY_SET_COMBO));
  }
  static int selected(HWND page) { return platform::script::state(GetDlgItem(page, IDC_EASY_SET_COMBO)).selection; }
  static bool enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

  PageHook hook_;
  std::unique_ptr<HostDocumentItems> host_items_;
  RecordingDriverUI host_;
  OEMUIOBJ uiobj_{};

 private:
  static inline const HINSTANCE kPages = reinterpret_cast<HINSTANCE>(0x7B00);
  static FavouritesSheetTest*& current() {
    static FavouritesSheetTest* test = nullptr;
    return test;
  }
  static INT_PTR page_proc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
    EasySetCtrlProc(page, msg, wparam, lparam);
    // The document pages build the sheet's paper lists as they open.
    if (msg == WM_INITDIALOG)
      Sheet_SetupPaperLists(nullptr, nullptr, nullptr, reinterpret_cast<SheetHandle>(lparam));
    if (current() && current()->hook_) current()->hook_(page, msg, wparam, lparam);
    return msg == WM_INITDIALOG;
  }
};
