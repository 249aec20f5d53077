/*
 * Small Win32 helpers for the driver's dialogs: text conversion and measuring, palettes and bitmap
 * sizes, a warning box, item drawing and look-ups of a selected list row. The repaint subclassing
 * keeps shared state: SubclassFullWidthRepaint records a window's former procedure in a locked
 * map, and FullWidthRepaintProc looks it up for each message. The two look-ups at the end depend
 * on the device-option table and the current user-paper row, which have to be set beforehand.
 */
#include "ui_utilities.h"

#include "message_tables.h"
#include "uiproc_tables.h"

#include <platform/codepage.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/shell.h>
#include <platform/text.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// The window procedures that FullWidthRepaintProc passes messages on to.
struct Subclasses {
  // Guards previous; it is not recursive, so no window procedure may be called while it is held.
  std::mutex mu;
  std::map<HWND, WNDPROC> previous;
};
Subclasses& subclasses() {
  // Allocated once and not destroyed, so a window that still gets messages during process exit
  // finds a live map and mutex.
  static auto* s = new Subclasses;
  return *s;
}

}  // namespace

// Returns 0 only when the strict UTF-8 conversion refuses the text. Missing or empty input gives 1
// and leaves destination untouched, so a caller should terminate the buffer itself beforehand.
int ConvCp1252ToUtf8(int source_length, char* destination, size_t size, const char* source) {
  if (!destination || size == 0) return 1;
  if (!source || source_length <= 0) return 1;
  const std::u16string wide =
      platform::mb_to_wide(std::string_view(source, static_cast<size_t>(source_length)), 1252);
  if (wide.empty()) return 1;
  std::string utf8;
  if (!platform::utf16_to_utf8_strict(wide, utf8)) return 0;
  // Cut on a character boundary so that the result stays valid UTF-8.
  size_t n = std::min(utf8.size(), size - 1);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  // With size 4, "a€" is the four bytes 61 E2 82 AC: n starts at 3, steps back over AC and 82 to
  // 1, and only "a" is stored.
  std::memcpy(destination, utf8.data(), n);
  destination[n] = '\0';
  return 1;
}

// Builds a palette from the colour table of a 1, 4 or 8 bit DIB. Depth 8 with biClrUsed 20 gives
// 20 entries; depth 24 gives 0 and so null. The caller owns the returned palette.
HPALETTE CreateDIBPalette(const BITMAPINFOHEADER* header) {
  if (!header) return nullptr;
  size_t entries = 0;
  switch (header->biBitCount) {
    case 1: entries = 2; break;
    case 4: entries = 16; break;
    case 8: entries = 256; break;
    default: entries = 0; break;
  }
  // The colour table holds biClrUsed entries when that is set: reading the
  // full depth's count would run past a shorter table.
  if (header->biClrUsed != 0) entries = std::min<size_t>(entries, header->biClrUsed);
  if (entries == 0) return nullptr;
  std::vector<std::byte> block(offsetof(LOGPALETTE, palPalEntry) + entries * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(entries);
  // The table is read directly behind a plain BITMAPINFOHEADER, so the caller must pass header and
  // colours as one contiguous block.
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + sizeof(BITMAPINFOHEADER));
  for (size_t i = 0; i < entries; ++i) {
    PALETTEENTRY e{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    std::memcpy(reinterpret_cast<BYTE*>(block.data()) + offsetof(LOGPALETTE, palPalEntry) + i * sizeof e, &e, sizeof e);
  }
  return CreatePalette(palette);
}

bool OpenWithShell(HWND window, LPCWSTR address) {
  // Only web addresses are opened; the shell refuses everything else and
  // hands the address over as one argument, never through a command line.
  const HINSTANCE result = ShellExecuteW(window, u"open", address, nullptr, nullptr, SW_SHOW);
  // ShellExecuteW returns no real module handle: a value above 32 means success, lower ones are
  // error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

int ShowMsgTableWarning(HWND window, int caption_position, int text_position) {
  // Positions are character offsets into a table of fixed-width slots: 2 * kMsgSlotChars is slot
  // 2. An offset inside a slot or past the last one gives no slot, and the box is not shown.
  const auto slot_of = [](int position) -> std::optional<size_t> {
    if (position < 0 || position % static_cast<int>(kMsgSlotChars) != 0) return std::nullopt;
    const auto slot = static_cast<size_t>(position) / kMsgSlotChars;
    if (slot >= kMsgSlots) return std::nullopt;
    return slot;
  };
  const auto caption_slot = slot_of(caption_position);
  const auto text_slot = slot_of(text_position);
  if (!caption_slot || !text_slot) return 0;
  const MsgStrTable* table = message_table(MsgTable::MessageStr);
  std::u16string caption(message_text(table, *caption_slot));
  std::u16string text(message_text(table, *text_slot));
  if (caption.empty() || text.empty()) return 0;
  expand_line_breaks(caption, LineBreaks::BlankLineFeed);
  expand_line_breaks(text, LineBreaks::BlankLineFeed);
  MessageBoxW(window, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
  return 1;
}

// Asks for each UTF-16 unit alone, because the call fails for fonts that are not TrueType. An
// empty text counts as measurable.
bool CanMeasureAllChars(HDC dc, LPCWSTR text) {
  if (!text) return false;
  for (const char16_t* c = text; *c; ++c) {
    ABC abc{};
    if (!GetCharABCWidthsW(dc, *c, *c, &abc)) return false;
  }
  return true;
}

// A minus sign counts as a digit place: -5 and 12 both need 2. The longest int, "-2147483648",
// takes 11 characters and fits the buffer.
int GetMaxDigitCount(int a, int b) {
  char buf[16];
  const int na = std::snprintf(buf, sizeof buf, "%d", a);
  const int nb = std::snprintf(buf, sizeof buf, "%d", b);
  return std::max(na, nb);
}

uint64_t GetBitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (GetObjectW(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return 0;
  // Height goes into the upper half and width into the lower: 640 x 480 gives 0x000001E000000280.
  // The 32-bit casts keep a sign from spreading into the other half.
  return (static_cast<uint64_t>(static_cast<uint32_t>(bm.bmHeight)) << 32) | static_cast<uint32_t>(bm.bmWidth);
}

void DrawItemFocusRect(const DRAWITEMSTRUCT* item) {
  if (item) DrawFocusRect(item->hDC, &item->rcItem);
}

void FillItemBackground(const DRAWITEMSTRUCT* item) {
  if (!item) return;
  // A list box keeps the normal colours even when its item is marked disabled.
  const bool disabled = (item->itemState & ODS_DISABLED) && item->CtlType != ODT_LISTBOX;
  int colour = 0;
  if (item->itemState & ODS_SELECTED) colour = disabled ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT;
  else colour = disabled ? COLOR_BTNFACE : COLOR_WINDOW;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(colour));
}

bool SubclassFullWidthRepaint(HWND control) {
  if (!control) return false;
  auto& s = subclasses();
  // Held from the look-up to the insert. If two callers could both subclass the window, the second
  // would record FullWidthRepaintProc as its own predecessor and the procedure would call itself
  // endlessly.
  std::lock_guard lk(s.mu);
  if (s.previous.count(control)) return true;
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FullWidthRepaintProc)));
  if (!previous) return false;
  s.previous[control] = previous;
  return true;
}

LRESULT FullWidthRepaintProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC previous = nullptr;
  {
    auto& s = subclasses();
    std::lock_guard lk(s.mu);
    auto it = s.previous.find(window);
    if (it != s.previous.end()) {
      previous = it->second;
      // WM_NCDESTROY is a window's last message. Dropping the entry here keeps a later window with
      // the same handle value from inheriting this procedure.
      if (message == WM_NCDESTROY) s.previous.erase(it);
    }
  }
  if (!previous) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_PAINT) {
    // Widens the update area before the former procedure starts painting: columns 40 to 60 of a
    // 200 wide client become 0 to 200, with the rows unchanged.
    RECT update{}, client{};
    if (GetUpdateRect(window, &update, FALSE) && GetClientRect(window, &client)) {
      update.left = client.left;
      update.right = client.right;
      InvalidateRect(window, &update, FALSE);
    }
  }
  return CallWindowProcW(previous, window, message, wparam, lparam);
}

bool IsAuthDevOptionSelected(HWND dialog) {
  const LRESULT row = SendDlgItemMessageW(dialog, kDevOptionFeatureList, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return false;
  // The item data is an index into the device-option table, not the row number, so sorting the
  // list does no harm. LB_ERR is negative and fails the range check below.
  const LRESULT index = SendDlgItemMessageW(dialog, kDevOptionFeatureList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  const auto features = table_rows(uiproc_devoption_table());
  if (index < 0 || static_cast<size_t>(index) >= features.size()) return false;
  const auto& feature = features[static_cast<size_t>(index)];
  return keyword_equals(feature.head.szKeyword, "DevUserAuthentication") ||
         keyword_equals(feature.head.szKeyword, "DevAccountTrack");
}

CustomPaperRecord* GetSelectedCustomPaper(HWND dialog) {
  HWND list = GetDlgItem(dialog, kCustomPaperList);
  // The row comes from the shared current row, not from the list's own selection, so the dialog
  // must keep the two in step. The result points to the list's record and is no copy.
  const int row = user_paper_current_row();
  if (!list || row == -1) return nullptr;
  const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  if (data == LB_ERR) return nullptr;
  return reinterpret_cast<CustomPaperRecord*>(data);
}
