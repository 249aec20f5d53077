/*
 * Puts sample and number texts into dialog controls and lines a label up with a trackbar. The text
 * builders work on plain values and cut their result to a fixed size, while the Set functions
 * fetch the input from the sheet's record, the shared single texts or a row table and hand the
 * result to the control. The page-number sample takes its total from single_texts(), so that text
 * has to be loaded before the sample is shown.
 */
#include "sample_texts.h"

#include "single_texts.h"

#include <common/records/oemdev_record.h>

#include <platform/common_controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/format.h>
#include <platform/window.h>

#include <iterator>

namespace {

constexpr size_t kPageSampleChars = 260;   // with the NUL
constexpr size_t kNumberTextChars = 48;    // a row's text field, with the NUL

// The buffer starts as all NULs and is shrunk to the text before the first NUL, so callers get a
// string without padding.
std::u16string cut(std::u16string text, size_t chars) {
  std::u16string buffer(chars, u'\0');
  platform::copy_to_fixed(std::span<char16_t>(buffer), text);
  buffer.resize(std::u16string_view(buffer.c_str()).size());
  return buffer;
}

// strncmp over count characters of key against the row's 32-byte keyword,
// which need not end in a NUL.
bool keyword_matches(const DispStringItem& row, LPCSTR key, int count) {
  // A count shorter than the key compares a prefix only: key "ABC" with count 2 matches a row
  // "ABX". A count of 0 matches whichever row comes first.
  for (int i = 0; i < count; ++i) {
    // Past the keyword's last byte the row counts as NUL, so a longer key fails here instead of
    // running on into the row's next field.
    const char row_char = static_cast<size_t>(i) < std::size(row.szKeyword) ? row.szKeyword[i] : '\0';
    if (row_char != key[i]) return false;
    // Both strings end here, so a count larger than the key reads nothing behind its NUL.
    if (key[i] == '\0') return true;
  }
  return true;
}

}  // namespace

// The total is used by format 1 alone and the chapter by format 4 alone: start 5 gives "5/10" with
// a total of "10", and "2-5" with chapter 2.
std::u16string page_number_sample(int format, int start, int chapter, std::u16string_view total_pages) {
  std::u16string text;
  switch (format) {
    case 1: text = platform::formatw(u"%d/%s", start, total_pages); break;
    case 2: text = platform::formatw(u"%d", start); break;
    case 3: text = platform::formatw(u"-%d-", start); break;
    case 4: text = platform::formatw(u"%d-%d", chapter, start); break;
    default: text = platform::formatw(u"P%d", start); break;
  }
  return cut(std::move(text), kPageSampleChars);
}

void SetPageNumberSample(HWND dialog, SheetHandle sheet, int control) {
  const OEMDEV* dev = Sheet_GetOEMDev(sheet);
  if (!dev) {
    SetDlgItemTextW(dialog, control, u"");
    return;
  }
  const DateTimePageNoInfo& numbers = dev->DateTimePageNo;
  const std::u16string total(platform::from_fixed(std::span<const char16_t>(single_texts().szPageNumPreview)));
  const std::u16string text =
      page_number_sample(numbers.bPN_PageNumFormat, static_cast<int32_t>(numbers.nPN_StartNum.get()),
                         static_cast<int32_t>(numbers.nPN_ChapterNum.get()), total);
  SetDlgItemTextW(dialog, control, text.c_str());
}

std::u16string number_text(std::u16string_view row_text, int value, bool plain) {
  std::u16string text;
  if (row_text.empty()) {
    // For value 5 this gives "5" when plain and "+5" otherwise; plain has no effect on a row that
    // has its own text.
    text = platform::formatw(plain ? u"%d" : u"+%d", value);
  } else {
    // The model's text is a format only for the one integer given here;
    // anything else it asks for leaves it as it stands.
    const platform::FormatArg args[] = {platform::FormatArg(value)};
    auto formatted = platform::vformat(row_text, args);
    text = formatted ? std::move(*formatted) : std::u16string(row_text);
  }
  return cut(std::move(text), kNumberTextChars);
}

void SetDlgItemNumberText(HWND dialog, LPCSTR key, int key_length, const DispStringItem* table, int value,
                          int control, BOOL plain) {
  if (!key || !table) return;
  // No row count is passed, so the table must end with a row whose keyword is empty.
  for (const DispStringItem* row = table; row->szKeyword[0] != '\0'; ++row) {
    if (!keyword_matches(*row, key, key_length)) continue;
    const std::u16string text =
        number_text(platform::from_fixed(std::span<const char16_t>(row->szText)), value, plain != FALSE);
    SetDlgItemTextW(dialog, control, text.c_str());
    return;
  }
}

void CenterLabelOnTrackbar(HWND dialog, int trackbar, int label) {
  HWND bar = GetDlgItem(dialog, trackbar);
  HWND text = GetDlgItem(dialog, label);
  if (!bar || !text) return;
  // The thumb rectangle follows the current position, so the position is set before the rectangle
  // is read.
  SendMessageW(bar, TBM_SETPOS, TRUE, 0);
  RECT thumb{};
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The thumb comes in the trackbar's client coordinates and the label below in screen
  // coordinates; both are mapped to the dialog's, which MoveWindow expects for a child. The 2
  // makes the RECT count as two points.
  MapWindowPoints(bar, dialog, reinterpret_cast<POINT*>(&thumb), 2);
  RECT place{};
  GetWindowRect(text, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  // Odd widths round up in both halves: a thumb from 100 to 111 has its centre at 106, and a label
  // 41 wide then starts at 85.
  const int centre = thumb.left + (thumb.right - thumb.left + 1) / 2;
  MoveWindow(text, centre - (width + 1) / 2, place.top, width, height, FALSE);
}
