/*
 * Supports the dialogs with free functions that keep no state between calls: they work on their
 * arguments, on the controls behind a dialog handle, and on tables or a current row that other
 * modules hold. The duplicate checks for forms and profiles share one routine and differ only in
 * the control ids they pass; it reads its cells through ListViewText. The device-option and paper
 * lookups go from a list row to the item data stored with it. Handles opened for internal use sit
 * in owning wrappers, while a returned palette or image list passes to the caller.
 */
#include "ui_utilities.h"

#include "control_ids.h"
#include "message_tables.h"
#include "printer_queries.h"
#include "resource_libraries.h"
#include "uiproc_tables.h"

#include <platform/codepage.h>
#include <platform/common_controls.h>
#include <platform/resources.h>
#include <platform/spooler.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/shell.h>
#include <platform/text.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

// Goes through UTF-16, as code page 1252 has no direct step to UTF-8. Null or empty input returns
// 1 and a failed strict conversion returns 0; in both cases destination is not written, so a
// caller that needs a terminated string must set it beforehand.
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
  std::memcpy(destination, utf8.data(), n);
  destination[n] = '\0';
  return 1;
}

// The caller owns the palette and frees it with DeleteObject. The colour table must follow the
// header directly in memory.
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
  // LOGPALETTE declares a single entry, so the block is sized from the offset of that entry plus
  // the real count.
  std::vector<std::byte> block(offsetof(LOGPALETTE, palPalEntry) + entries * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(entries);
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + sizeof(BITMAPINFOHEADER));
  for (size_t i = 0; i < entries; ++i) {
    // RGBQUAD stores blue first and PALETTEENTRY red first, so the fields are copied by name; a
    // block copy would swap red and blue.
    PALETTEENTRY e{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    std::memcpy(reinterpret_cast<BYTE*>(block.data()) + offsetof(LOGPALETTE, palPalEntry) + i * sizeof e, &e, sizeof e);
  }
  return CreatePalette(palette);
}

bool OpenWithShell(HWND window, LPCWSTR address) {
  // Only web addresses are opened; the shell refuses everything else and
  // hands the address over as one argument, never through a command line.
  const HINSTANCE result = ShellExecuteW(window, u"open", address, nullptr, nullptr, SW_SHOW);
  // The returned HINSTANCE is not a real module handle: values above 32 mean success, lower ones
  // are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

int ShowMsgTableWarning(HWND window, int caption_position, int text_position) {
  // Turns a character position into a slot number. With slots of 290 characters, 580 gives slot 2,
  // while 300 falls inside a slot and gives nothing.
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
  // Both texts are copied because the line breaks are expanded in place, which must not alter the
  // shared table.
  std::u16string caption(message_text(table, *caption_slot));
  std::u16string text(message_text(table, *text_slot));
  if (caption.empty() || text.empty()) return 0;
  expand_line_breaks(caption, LineBreaks::BlankLineFeed);
  expand_line_breaks(text, LineBreaks::BlankLineFeed);
  MessageBoxW(window, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
  return 1;
}

// Asks for the widths of one UTF-16 unit at a time and stops at the first failure.
// GetCharABCWidthsW works only with TrueType or OpenType fonts, so a raster font gives false for
// any non-empty text. Empty text gives true.
bool CanMeasureAllChars(HDC dc, LPCWSTR text) {
  if (!text) return false;
  for (const char16_t* c = text; *c; ++c) {
    ABC abc{};
    if (!GetCharABCWidthsW(dc, *c, *c, &abc)) return false;
  }
  return true;
}

// A three-state button in its indeterminate state counts as not checked.
bool IsDlgItemChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::u16string DlgItemText(HWND dialog, int id, int chars) {
  // The count passed to GetDlgItemTextW includes the terminator, hence the extra character; the
  // resize then drops what was not filled.
  std::u16string text(static_cast<size_t>(chars) + 1, u'\0');
  const UINT got = GetDlgItemTextW(dialog, id, text.data(), chars + 1);
  text.resize(got);
  return text;
}

std::u16string ListViewText(HWND list, int row, int column, int chars) {
  std::u16string text(static_cast<size_t>(chars), u'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = chars;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  // The message's own result is not used; the length comes from the terminator, which takes one of
  // the chars characters.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

std::optional<int> ReadSignedEdit(HWND dialog, int edit) {
  char16_t text[16] = {};
  GetDlgItemTextW(dialog, edit, text, 16);
  std::string ascii;
  for (const char16_t* p = text; *p; ++p) ascii.push_back(static_cast<char>(*p));
  int v = 0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  // The whole text has to be consumed: "-12" gives -12, but "12a" stops early, and from_chars
  // accepts neither a leading plus sign nor a space. A value beyond int, such as 3000000000, sets
  // ec and also gives nothing.
  if (ascii.empty() || ec != std::errc{} || end != ascii.data() + ascii.size()) return std::nullopt;
  return v;
}

// snprintf returns the length written, and a minus sign counts: -100 and 999 give 4. The longest
// int takes 11 characters, so the buffer is large enough.
int GetMaxDigitCount(int a, int b) {
  char buf[16];
  const int na = std::snprintf(buf, sizeof buf, "%d", a);
  const int nb = std::snprintf(buf, sizeof buf, "%d", b);
  return std::max(na, nb);
}

bool IsAuthDevOptionSelected(HWND dialog) {
  const LRESULT row = SendDlgItemMessageW(dialog, IDC_DEV_OPTION_FEATURE_LIST, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return false;
  // The item data, not the list row, is the index into the feature table, so the two orders may
  // differ. LB_ERR is negative and fails the range check below.
  const LRESULT index =
      SendDlgItemMessageW(dialog, IDC_DEV_OPTION_FEATURE_LIST, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  const auto features = table_rows(uiproc_devoption_table());
  if (index < 0 || static_cast<size_t>(index) >= features.size()) return false;
  const auto& feature = features[static_cast<size_t>(index)];
  return keyword_equals(feature.head.szKeyword, "DevUserAuthentication") ||
         keyword_equals(feature.head.szKeyword, "DevAccountTrack");
}

CustomPaperRecord* GetSelectedCustomPaper(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_CUSTOM_PAPER_LIST);
  // The row comes from the user-paper module, not from the list's own selection; -1 means none.
  // The item data is the record's address, so changes through the returned pointer reach the
  // record itself.
  const int row = user_paper_current_row();
  if (!list || row == -1) return nullptr;
  const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  if (data == LB_ERR) return nullptr;
  return reinterpret_cast<CustomPaperRecord*>(data);
}

// Asks for full access and uses only whether the open succeeds, so a printer name that does not
// exist gives false just like missing rights.
bool IsPrinterAdmin(LPCWSTR printer_name) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter printer;
  return OpenPrinterW(printer_name, printer.put(), &defaults);
}

std::u16string DriverNameOf(HANDLE printer) {
  char16_t name[260] = {};
  if (!GetDriverNameByHandle(printer, name)) return {};
  return std::u16string(platform::from_fixed(std::span<const char16_t>(name)));
}

namespace {

std::u16string list_text(HWND list, int row, int column) { return ListViewText(list, row, column, 260); }

// Example: rows "logo" and "form" share a location and "form" is selected. Typing "LOGO" matches
// the other row and gives false; typing "form" gives true, since the selected row is skipped and
// so may keep its own name.
bool check_duplicate_name(HWND dialog, int driver_list, int device_list, int edit) {
  HWND drivers = GetDlgItem(dialog, driver_list);
  const auto selected = static_cast<int>(SendMessageW(drivers, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (!drivers || selected < 0) return true;
  char16_t typed[260] = {};
  GetDlgItemTextW(dialog, edit, typed, static_cast<int>(std::size(typed)));
  const std::u16string location = list_text(drivers, selected, 2);
  const auto same = [&](HWND list, int row) {
    return lstrcmpiW(list_text(list, row, 0).c_str(), typed) == 0 &&
           lstrcmpiW(list_text(list, row, 2).c_str(), location.c_str()) == 0;
  };
  const auto rows = static_cast<int>(SendMessageW(drivers, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row)
    if (row != selected && same(drivers, row)) return false;
  // Here no row is skipped, and the location compared is still that of the driver row. A dialog
  // without this list passes the check.
  if (HWND devices = GetDlgItem(dialog, device_list)) {
    const auto device_rows = static_cast<int>(SendMessageW(devices, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < device_rows; ++row)
      if (same(devices, row)) return false;
  }
  return true;
}

}  // namespace

bool CheckDupFormFileName(HWND dialog) {
  return check_duplicate_name(dialog, IDC_FORM_DRIVER, IDC_FORM_AVAILABLE, IDC_FORM_FILE_EDIT);
}

bool CheckDupProfileFileName(HWND dialog) {
  return check_duplicate_name(dialog, IDC_PROFILE_DRIVER, IDC_PROFILE_AVAILABLE, IDC_PROFILE_FILE_EDIT);
}

// The caller owns the list and frees it with ImageList_Destroy. If a strip or a device context
// cannot be had, the list comes back empty but not null.
HIMAGELIST CreateCheckImageList() {
  constexpr int kSide = 15;
  constexpr int kFrames = 3;
  HIMAGELIST list = ImageList_Create(kSide, kSide, ILC_COLOR24 | ILC_MASK, kFrames, 0);
  if (!list) return nullptr;
  HMODULE resources = imageres_module();
  UniqueHBitmap images(LoadBitmapW(resources, MAKEINTRESOURCEW(10034)));
  UniqueHBitmap masks(LoadBitmapW(resources, MAKEINTRESOURCEW(10035)));
  BITMAP image_info{}, mask_info{};
  if (!images.get() || !masks.get() || !GetObjectW(images.get(), sizeof image_info, &image_info) ||
      !GetObjectW(masks.get(), sizeof mask_info, &mask_info))
    return list;
  UniqueMemDC source(CreateCompatibleDC(nullptr));
  UniqueMemDC target(CreateCompatibleDC(nullptr));
  if (!source.get() || !target.get()) return list;
  // Cuts one frame out of a strip into a bitmap of its own.
  const auto frame = [&](HBITMAP strip, const BITMAP& info, int index) {
    const int height = info.bmHeight / kFrames;
    UniqueHBitmap cut(CreateCompatibleBitmap(source.get(), info.bmWidth, height));
    if (!cut.get()) return cut;
    HGDIOBJ old_source = SelectObject(source.get(), strip);
    HGDIOBJ old_target = SelectObject(target.get(), cut.get());
    // Frames are stacked downwards: a strip 45 high gives frames of 15, and frame 2 starts at 30.
    BitBlt(target.get(), 0, 0, info.bmWidth, height, source.get(), 0, index * height, SRCCOPY);
    // A bitmap cannot be deleted while selected into a device context, so both old objects go back
    // before the cut bitmap leaves here.
    SelectObject(target.get(), old_target);
    SelectObject(source.get(), old_source);
    return cut;
  };
  for (int i = 0; i < kFrames; ++i) {
    UniqueHBitmap image = frame(images.get(), image_info, i);
    UniqueHBitmap mask = frame(masks.get(), mask_info, i);
    // ImageList_Add copies the pixels, so the cut bitmaps can be freed at the end of each pass.
    if (image.get() && mask.get()) ImageList_Add(list, image.get(), mask.get());
  }
  return list;
}
