// Templates of dialogres in the window system: every one parses as the
// window system reads templates, a source's every field survives the trip to
// binary and back, and dialogs open from dialogres by id.
#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/resources.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testing_support::Deliverable;
using testing_support::UniqueModule;

// Dialog scripts are queued in a store outside the test object, so a test that fails before its
// dialog opens could leave one behind to answer a later test's dialog. Clearing the queue after
// each test keeps them independent.
class DialogById : public testing_support::RootTest {
 protected:
  void TearDown() override { platform::script::clear_dialog_scripts(); }
};

// The result of FindResourceW is passed on unchecked, so ask only for ids the module holds. The
// span owns nothing: the module has to stay loaded while it is read.
std::span<const std::byte> template_bytes(HMODULE m, WORD id) {
  return platform::resource_bytes(m, FindResourceW(m, MAKEINTRESOURCEW(id), RT_DIALOG));
}

TEST_F(DialogById, EveryTemplateParsesAsTheWindowSystemReadsIt) {
  Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  int count = 0;
  // The counter is an int because a WORD would wrap from 0xFFFF to 0 and the loop would never end.
  for (int id = 1; id <= 0xFFFF; ++id) {
    HRSRC r = FindResourceW(dialogres.module(), MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_DIALOG);
    if (!r) continue;
    SCOPED_TRACE("template " + std::to_string(id));
    ++count;
    auto t = platform::parse_dialog_template(platform::resource_bytes(dialogres.module(), r));
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(t->extended, id == 3108 || id == 3141);
    EXPECT_EQ(t->point_size, 9);
    EXPECT_TRUE(t->style & DS_SETFONT);
    // The window system writes the same bytes back.
    auto again = platform::write_dialog_template(*t);
    ASSERT_TRUE(again);
    auto bytes = platform::resource_bytes(dialogres.module(), r);
    // The four-iterator form of std::equal compares lengths too, so a missing or extra byte at the
    // end also fails.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), again->begin(), again->end()));
  }
  // Absent ids are merely skipped above, so without this total the test would pass on a library
  // with no templates at all.
  EXPECT_EQ(count, 130);
}

TEST_F(DialogById, EveryFieldOfASourceSurvivesTheTripToBinary) {
  const auto path = platform::os_path(std::filesystem::path(PRINTHOST_TESTLIB_DIR) / "resources_fixture.so");
  UniqueModule m(LoadLibraryW(path.c_str()));
  ASSERT_NE(m.get(), nullptr);

  auto standard = platform::parse_dialog_template(template_bytes(m.get(), 7));
  ASSERT_TRUE(standard) << standard.error().message;
  const auto& s = *standard;
  EXPECT_FALSE(s.extended);
  // The title mixes escaped quotes, an en dash and non-ASCII letters, so a slip in unescaping or
  // in the conversion to UTF-16 shows here.
  EXPECT_EQ(s.title, u"Standard \"form\" – ünïcode 設定");
  EXPECT_EQ(s.style, DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP | DS_SETFONT));
  EXPECT_EQ(s.ex_style, DWORD(WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT));
  // A negative coordinate shows that positions are read as signed 16-bit values; read unsigned, -5
  // would come back as 65531.
  EXPECT_EQ(s.x, -5);
  EXPECT_EQ(s.y, 7);
  EXPECT_EQ(s.cx, 260);
  EXPECT_EQ(s.cy, 180);
  EXPECT_EQ(s.point_size, 9);
  EXPECT_EQ(s.face, u"MS Shell Dlg");
  // Menu, class and title fields can each hold an ordinal or a string. The menu here takes the
  // first form and the class on the next line the second.
  EXPECT_EQ(s.menu.ordinal, std::optional<WORD>(12));
  EXPECT_EQ(s.class_name.text, u"OwnDialogClass");
  ASSERT_EQ(s.items.size(), 7u);
  // One row per control, in template order. An empty class_ordinal means the class is stored as a
  // string: item 1004 must keep the text "Button" and not turn into the ordinal 0x80 that item 1
  // has. Item 1002 shows the same choice for titles, with icon 140 as an ordinal.
  const struct {
    DWORD id;
    std::optional<WORD> class_ordinal;
    std::u16string_view class_text;
    std::optional<WORD> title_ordinal;
    std::u16string_view title;
    DWORD style, ex_style;
    short x, y, cx, cy;
  } items[] = {
      {1, 0x80, u"", {}, u"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 93, 162, 50, 14},
      {1001, 0x81, u"", {}, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 10, 10, 120, 12},
      {1002, 0x82, u"", 140, u"", WS_CHILD | SS_ICON, 0, 140, 10, 20, 20},
      {1003, {}, u"SysListView32", {}, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x0001 | 0x0004, 0, 10, 30, 200, 60},
      {1004, {}, u"Button", {}, u"a string class named like a system one", WS_CHILD | WS_VISIBLE, 0, 0, 0, 1, 1},
      {1005, 0x85, u"", {}, u"ordinal class", WS_CHILD | WS_VISIBLE | 0xABCD, 0, -1, -2, 3, 4},
      {1006, 0x85, u"", {}, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
       10, 100, 80, 60},
  };
  for (size_t i = 0; i < std::size(items); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    const auto& got = s.items[i];
    const auto& want = items[i];
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.class_name.ordinal, want.class_ordinal);
    EXPECT_EQ(got.class_name.text, want.class_text);
    EXPECT_EQ(got.title.ordinal, want.title_ordinal);
    EXPECT_EQ(got.title.text, want.title);
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.ex_style, want.ex_style);
    EXPECT_EQ(got.help_id, 0u);
    EXPECT_EQ(std::tuple(got.x, got.y, got.cx, got.cy), std::tuple(want.x, want.y, want.cx, want.cy));
    EXPECT_TRUE(got.creation_data.empty());
  }

  auto extended = platform::parse_dialog_template(template_bytes(m.get(), 8));
  ASSERT_TRUE(extended) << extended.error().message;
  const auto& e = *extended;
  EXPECT_TRUE(e.extended);
  EXPECT_EQ(e.title, u"Extended");
  EXPECT_EQ(e.help_id, 4600u);
  EXPECT_EQ(e.ex_style, DWORD(WS_EX_TOOLWINDOW));
  EXPECT_EQ(e.style, DWORD(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SHELLFONT));
  // Weight, italic and charset exist only in the extended format; a standard template stores just
  // the point size and the face.
  EXPECT_EQ(std::tuple(e.point_size, e.weight, e.italic, e.charset), std::tuple(WORD(8), WORD(700), BYTE(1), BYTE(128)));
  EXPECT_EQ(e.face, u"MS UI Gothic");
  ASSERT_EQ(e.items.size(), 2u);
  // 70000 does not fit in 16 bits and would be cut to 4464, so this proves that extended items
  // keep a 32-bit id.
  EXPECT_EQ(e.items[0].id, 70000u);
  EXPECT_EQ(e.items[0].help_id, 4690u);
  EXPECT_EQ(e.items[0].ex_style, DWORD(WS_EX_STATICEDGE));
  EXPECT_EQ(e.items[0].class_name.text, u"msctls_updown32");
  // The class is a string because only the six basic control classes have ordinals.
  EXPECT_EQ(e.items[1].style, DWORD(WS_VISIBLE | WS_TABSTOP));
  EXPECT_EQ(e.items[1].title.text, u"Cancel");
}

// Ends the dialog with the id of the button that was clicked.
INT_PTR CALLBACK ending_dialog(HWND dlg, UINT msg, WPARAM wparam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    // The low word of wparam is the button's id. It becomes the return value of DialogBoxParamW,
    // which is how the test learns which button ended the dialog.
    EndDialog(dlg, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogById, ADialogOpensFromItsTemplateId) {
  Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  std::u16string legal;
  // The script has to be queued before DialogBoxParamW, which does not return until the dialog
  // ends. Capturing by reference works because the script runs inside that call, while the test's
  // locals are alive.
  platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
    EXPECT_EQ(d.template_id, 186);
    EXPECT_EQ(d.caption, u"Version");
    // The text is taken while the control exists and compared after the dialog has closed, which
    // also shows that the script ran.
    legal = platform::script::text(GetDlgItem(d.dialog, 1171));
    EXPECT_TRUE(platform::script::click(d.dialog, 2265));
  });
  EXPECT_EQ(DialogBoxParamW(dialogres.module(), MAKEINTRESOURCEW(186), nullptr, ending_dialog, 0), 2265);
  EXPECT_EQ(legal, u"Copyright (C) the maker. All rights reserved.");

  // A page template, modeless.
  HWND page = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(106), nullptr, ending_dialog, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(GetDlgItem(page, 2227), nullptr);
  // A modeless dialog is ended with DestroyWindow; EndDialog is for modal ones.
  EXPECT_TRUE(DestroyWindow(page));

  // An id that dialogres lacks, and a module without resources.
  SetLastError(0);
  EXPECT_EQ(DialogBoxParamW(dialogres.module(), MAKEINTRESOURCEW(99), nullptr, ending_dialog, 0), -1);
  // The last error was set to 0 before the call, so a code left by an earlier call cannot satisfy
  // this check.
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(186), nullptr, ending_dialog, 0), nullptr);
}

// The media type dialog as its page fills it: a list whose rows show the
// feed-direction icons of imageres (owner-drawn), and the combo boxes.
constexpr int kMediaList = 1844;

// The caller passes the imageres module as the dialog's init parameter. WM_INITDIALOG fills the
// list, WM_DRAWITEM reads images and texts back from it, and WM_DESTROY frees the image list, so
// the procedure needs no variables of its own between messages.
INT_PTR CALLBACK media_type_dialog(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG: {
      const auto imageres = reinterpret_cast<HMODULE>(lparam);
      SetWindowLongPtrW(dlg, DWLP_USER, lparam);
      HWND list = GetDlgItem(dlg, kMediaList);
      HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
      // The order sets the image indexes: 473 becomes image 0 and 474 image 1, matching the rows
      // they are drawn in.
      for (WORD id : {473, 474}) {
        UniqueHIcon icon(static_cast<HICON>(LoadImageW(imageres, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0)));
        // The image list copies the icon's pixels, so the icon may be destroyed at the end of each
        // pass.
        ImageList_AddIcon(images, icon.get());
      }
      SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
      const std::u16string columns[] = {u"Tray", u"Size", u"Media type"};
      for (int i = 0; i < 3; ++i) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        // WM_DRAWITEM steps by this same 110 to place the texts; change both together.
        c.cx = 110;
        c.pszText = const_cast<LPWSTR>(columns[i].c_str());
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
      }
      const std::u16string rows[][3] = {{u"Tray 1", u"A4", u"Plain"}, {u"Tray 2", u"Letter", u"Thick"}};
      for (int i = 0; i < 2; ++i) {
        LVITEMW it{};
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = i;
        it.iImage = i;
        it.pszText = const_cast<LPWSTR>(rows[i][0].c_str());
        // Inserting sets only the text of column 0. The other columns are filled afterwards
        // through LVM_SETITEMTEXTW, with the row in wparam and the column in iSubItem.
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        for (int col = 1; col < 3; ++col) {
          it.iSubItem = col;
          it.pszText = const_cast<LPWSTR>(rows[i][col].c_str());
          SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        }
      }
      for (int combo : {1860, 1862, 1003, 1086, 1091, 1094}) {
        SendDlgItemMessageW(dlg, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Auto"));
        SendDlgItemMessageW(dlg, combo, CB_SETCURSEL, 0, 0);
      }
      return TRUE;
    }
    case WM_DRAWITEM: {
      // Each row: its icon, then its texts in the list's columns.
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // Every owner-drawn control in the dialog sends this message to the same procedure, so those
      // other than the list are left alone.
      if (d->CtlID != kMediaList) return FALSE;
      FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_WINDOW));
      auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(d->hwndItem, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
      // The row number serves as the image index, which holds because row i was inserted with
      // image i.
      ImageList_Draw(images, static_cast<int>(d->itemID), d->hDC, d->rcItem.left + 2, d->rcItem.top, ILD_TRANSPARENT);
      SetBkMode(d->hDC, TRANSPARENT);
      for (int col = 0; col < 3; ++col) {
        WCHAR text[32] = {};
        LVITEMW it{};
        it.iSubItem = col;
        it.pszText = text;
        it.cchTextMax = 32;
        SendMessageW(d->hwndItem, LVM_GETITEMTEXTW, d->itemID, reinterpret_cast<LPARAM>(&it));
        RECT cell = d->rcItem;
        // Column 0 starts at 22 to clear the icon, which covers 2 to 18. The others start 2 pixels
        // into their column: 112 and 222.
        cell.left += col * 110 + (col == 0 ? 22 : 2);
        DrawTextW(d->hDC, text, -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      return TRUE;
    }
    case WM_DESTROY:
      // The dialog gets WM_DESTROY before its child windows are destroyed, so the list can still
      // be asked for its image list.
      ImageList_Destroy(reinterpret_cast<HIMAGELIST>(
          SendDlgItemMessageW(dlg, kMediaList, LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) EndDialog(dlg, LOWORD(wparam));
      return TRUE;
  }
  return FALSE;
}

// Set PRINTHOST_SNAPSHOT_DIR to keep the picture for a look.
TEST_F(DialogById, ADialogByIdShowsItsControlsAndTheLibrarysIcons) {
  Deliverable dialogres("dialogres");
  Deliverable imageres("imageres");
  ASSERT_TRUE(dialogres && imageres);
  platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
    EXPECT_EQ(d.template_id, 155);
    auto px = platform::render_window(d.dialog);
    ASSERT_TRUE(px) << px.error().message;
    RECT wr{};
    GetWindowRect(d.dialog, &wr);
    // 260 x 180 units of the template's font in the frame of a modal dialog
    // with a caption.
    EXPECT_EQ(px->width, wr.right - wr.left);
    EXPECT_EQ(px->height, wr.bottom - wr.top);
    RECT client{}, units{0, 0, 260, 180};
    GetClientRect(d.dialog, &client);
    // MapDialogRect scales by the dialog's font: 260 units across become 65 average character
    // widths and 180 down become 22.5 character heights. The expected size thus follows the font
    // in use.
    ASSERT_TRUE(MapDialogRect(d.dialog, &units));
    EXPECT_EQ(std::tuple(client.right, client.bottom), std::tuple(units.right, units.bottom));
    // The picture includes the frame, so a control's screen position less the window's corner
    // gives its place in the picture.
    auto at = [&](int id, int dx, int dy) {
      RECT r{};
      GetWindowRect(GetDlgItem(d.dialog, id), &r);
      return px->at(r.left - wr.left + dx, r.top - wr.top + dy);
    };
    EXPECT_EQ(px->at(px->width / 2, 10), 0x0A246Au);  // the active caption
    EXPECT_EQ(at(IDOK, 0, 0), 0x000000u);              // the default button's dark frame
    EXPECT_EQ(at(IDCANCEL, 4, 4), 0xD4D0C8u);          // a button's face
    // Row 0 of the list shows icon 473, a portrait sheet: its black edge and
    // white paper at the row's left, on the list's white.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    HWND list = GetDlgItem(d.dialog, kMediaList);
    // LVM_GETITEMRECT reads the wanted part, LVIR_BOUNDS, from the left field and then overwrites
    // the rectangle. If it failed, row would hold no position to measure from.
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    // The 2 pixels repeat the offset at which WM_DRAWITEM draws the icon.
    POINT origin{row.left + 2, row.top};
    // A null target window means screen coordinates, which icon_px needs because it subtracts the
    // window's screen corner.
    MapWindowPoints(list, nullptr, &origin, 1);
    auto icon_px = [&](int x, int y) { return px->at(origin.x - wr.left + x, origin.y - wr.top + y); };
    EXPECT_EQ(icon_px(4, 1), 0x000000u);
    EXPECT_EQ(icon_px(6, 5), 0xFFFFFFu);
    EXPECT_EQ(icon_px(1, 8), 0xFFFFFFu);  // transparent: the list shows through

    testing_support::write_snapshot(*px, "dialog_155");
    // The click comes last because it ends the dialog: media_type_dialog passes IDOK to EndDialog,
    // and DialogBoxParamW returns it below.
    EXPECT_TRUE(platform::script::click(d.dialog, IDOK));
  });
  EXPECT_EQ(DialogBoxParamW(dialogres.module(), MAKEINTRESOURCEW(155), nullptr, media_type_dialog,
                            reinterpret_cast<LPARAM>(imageres.module())),
            IDOK);
}

}  // namespace
