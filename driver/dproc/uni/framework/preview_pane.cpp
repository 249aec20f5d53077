/*
 * Runs the preview area on the pages of a printer property sheet: it draws the picture, handles
 * its scrolling, and serves the button that switches views and the one that opens the device's web
 * page. CmnPageHandler reacts to dialog messages, while DrawPreviewPane does the painting and
 * chooses between a quality sample, a paper picture and the printer view drawn by the device
 * procedure. The two meet in the sheet's PageWorkData, which holds the view toggle, the scroll
 * positions, the device address and the list of subclassed controls. A page's control has to be
 * subclassed before its scroll bars can be reset, because the reset finds the control through that
 * list.
 */
#include "preview_pane.h"

#include "control_ids.h"
#include "control_visibility.h"
#include "device_header_footer.h"
#include "devproc_binding.h"
#include "paper_preview.h"
#include "resource_libraries.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <platform/codepage.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <algorithm>
#include <optional>
#include <string>

#include <cstddef>
#include <cstring>

// With show_path 0 only the first three members are written and the rest keep the caller's values,
// so the caller should pass a zeroed block. Nothing is written when info or devoption is null.
void FillPrnViewInfo(BYTE show_path, const OEMDEV& record, const PreviewOverrides& o, const ModelInfo* model,
                     const DevOptFeature* features, const DevOption* devoption, PrnViewInfo* info) {
  if (!info || !devoption) return;
  info->bShowSelection = show_path;
  info->pDevOptFeature = features;
  info->pDevOption = devoption;
  if (!show_path) return;
  // An override wins whenever bSet is on, even if its value is 0. Testing nValue instead would
  // lose a deliberate switch to 0.
  const auto value = [](const PreviewOverride& over, int stored) { return over.bSet ? over.nValue : stored; };
  const int source = value(o.nDefaultSource, record.nDefaultSource.get());
  const int bin = value(o.nOutBin, record.nOutBin.get());
  const int centre_staple = value(o.bCenterStapleFold, record.bCenterStapleFold);
  const bool folding = value(o.bFolding, record.bFolding) != 0;
  const int fold_mode = value(o.nFoldingMode, record.nFoldingMode);

  // Clearing the whole field and then copying one byte less than its size keeps it terminated. If
  // no tray matches the source, or there is no model, the name stays empty.
  std::memset(info->szInputTray, 0, sizeof info->szInputTray);
  const TrayInfo* trays = model ? model->pInTray.get() : nullptr;
  // The tray table has no count; an entry with an empty keyword ends it.
  for (size_t i = 0; trays && trays[i].head.szKeyword[0]; ++i) {
    if (trays[i].head.nValue != source) continue;
    std::memcpy(info->szInputTray, trays[i].head.szKeyword, sizeof info->szInputTray - 1);
    break;
  }
  // The block is packed: the flags are written by offset, never through an
  // int32_t pointer.
  struct BinFlag {
    int code;
    size_t offset;
  };
  static constexpr BinFlag kBins[] = {
      {258, offsetof(PrnViewInfo, bOutBin258)}, {271, offsetof(PrnViewInfo, bOutBin271)},
      {272, offsetof(PrnViewInfo, bOutBin272)}, {274, offsetof(PrnViewInfo, bOutBin274)},
      {276, offsetof(PrnViewInfo, bOutBin276)}, {273, offsetof(PrnViewInfo, bOutBin273)},
      {275, offsetof(PrnViewInfo, bOutBin275)}, {277, offsetof(PrnViewInfo, bOutBin277)},
      {278, offsetof(PrnViewInfo, bOutBin278)}, {279, offsetof(PrnViewInfo, bOutBin279)},
      {280, offsetof(PrnViewInfo, bOutBin280)}, {281, offsetof(PrnViewInfo, bOutBin281)},
  };
  // Every flag is written, 0 as well as 1, so at most one is set and nothing is left from an
  // earlier fill. With bin 272 only bOutBin272 becomes 1; a bin outside the table clears them all.
  for (const BinFlag& b : kBins) {
    const int32_t flag = bin == b.code ? 1 : 0;
    std::memcpy(reinterpret_cast<BYTE*>(info) + b.offset, &flag, sizeof flag);
  }
  info->bCenterStapleFold = centre_staple ? 1 : 0;
  // The fold mode counts only while folding is on: mode 3 with folding off leaves all four fold
  // flags at 0.
  info->bFoldMode3 = folding && fold_mode == 3;
  info->bFoldMode5 = folding && fold_mode == 5;
  info->bTrim = record.bTrim ? 1 : 0;
  info->bFoldMode15 = folding && fold_mode == 15;
  info->bFoldMode13 = folding && fold_mode == 13;
  info->bFoldMode14 = folding && fold_mode == 14;
}

// Leaves info untouched when the sheet has no record or no work data, so it must already hold
// usable values.
void BuildPrnViewInfo(BYTE show_path, SheetHandle sheet, PrnViewInfo* info) {
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!record || !work) return;
  FillPrnViewInfo(show_path, *record, work->PreviewOverride, uiproc_model_info(), uiproc_devoption_table(),
                  Sheet_GetDevOption(sheet), info);
}

// Draws a sunken edge: shadow colour along the top and left, light colour along the bottom and
// right. The pen is 4 wide and centred on the rectangle's edge, so about 2 pixels fall inside it.
void DrawPreviewFrame(HDC dc, const RECT* r) {
  if (!dc || !r) return;
  {
    // The inner scope deselects the shadow pen before deleting it, since the guards are destroyed
    // in reverse order, and leaves the DC ready for the light pen.
    UniqueHPen shadow(CreatePen(PS_SOLID, 4, GetSysColor(COLOR_BTNSHADOW)));
    SelectedObject pen(dc, shadow.get());
    MoveToEx(dc, r->right, r->top, nullptr);
    LineTo(dc, r->left, r->top);
    LineTo(dc, r->left, r->bottom);
    MoveToEx(dc, r->right - 1, r->top, nullptr);
    LineTo(dc, r->left, r->top);
    LineTo(dc, r->left, r->bottom);
  }
  UniqueHPen light(CreatePen(PS_SOLID, 4, GetSysColor(COLOR_3DLIGHT)));
  SelectedObject pen(dc, light.get());
  MoveToEx(dc, r->left, r->bottom, nullptr);
  LineTo(dc, r->right, r->bottom);
  LineTo(dc, r->right, r->top);
}

namespace {


PageWorkData* work_of(SheetHandle sheet) { return sheet ? Sheet_GetWorkData(sheet) : nullptr; }

// The length is bounded by the array, so an address that fills it without a terminator is still
// read correctly. The view points into work and must not outlive it.
std::string_view address_of(const PageWorkData& work) {
  return std::string_view(work.szDeviceAddress, strnlen(work.szDeviceAddress, sizeof work.szDeviceAddress));
}

// The sheet of a preview control: its dialog's.
SheetHandle sheet_of_control(HWND control) {
  // DWLP_USER is tested first, so a dialog that has not stored its data yet yields a null sheet
  // instead of being passed to Sheet_FromDialog.
  HWND dialog = GetParent(control);
  return dialog && GetWindowLongPtrW(dialog, DWLP_USER) ? Sheet_FromDialog(dialog) : nullptr;
}

const PreviewSubclass* find_by_control(const PageWorkData& work, HWND control) {
  // The stored count is capped at the array's capacity, so a wrong count cannot carry the search
  // past the end.
  const DWORD count = std::min<DWORD>(work.cPreviewSubclass, kPreviewSubclassMax);
  for (DWORD i = 0; i < count; ++i)
    if (work.PreviewSubclassList[i].hControl == control) return &work.PreviewSubclassList[i];
  return nullptr;
}
const PreviewSubclass* find_by_dialog(const PageWorkData& work, HWND dialog) {
  const DWORD count = std::min<DWORD>(work.cPreviewSubclass, kPreviewSubclassMax);
  for (DWORD i = 0; i < count; ++i)
    if (work.PreviewSubclassList[i].hDialog == dialog) return &work.PreviewSubclassList[i];
  return nullptr;
}

bool is_ipv4(std::string_view s) {
  int parts = 0;
  size_t i = 0;
  // The bound includes s.size() so that a trailing dot gets one more pass, finds no digits and is
  // refused.
  while (i <= s.size()) {
    size_t j = i;
    int value = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 3) value = value * 10 + (s[j++] - '0');
    if (j == i || value > 255) return false;
    ++parts;
    if (j == s.size()) return parts == 4;
    if (s[j] != '.') return false;
    i = j + 1;
  }
  return false;
}

// Checks the shape, not the full grammar: brackets, either "::" or at least two colons, and only
// hex digits, colons and dots between them. A zone suffix fails on its percent sign, so it has to
// be cut off beforehand.
bool is_bracketed_ipv6(std::string_view s) {
  if (s.size() < 4 || s.front() != '[' || s.back() != ']') return false;
  const std::string_view inner = s.substr(1, s.size() - 2);
  if (inner.find("::") == std::string_view::npos && std::count(inner.begin(), inner.end(), ':') < 2) return false;
  return std::all_of(inner.begin(), inner.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
  });
}

bool is_host_name(std::string_view s) {
  return !s.empty() && s.front() != '-' && s.front() != '.' && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
         });
}

void open_device_web_page(HWND dialog, SheetHandle sheet) {
  const PageWorkData* work = work_of(sheet);
  if (!work) return;
  const std::u16string url = DeviceWebPageUrl(address_of(*work));
  if (!url.empty()) OpenWithShell(dialog, url.c_str());
}

}  // namespace

// Maps a page to the id of its preview control. 0 means the page has none, and callers then skip
// subclassing and scrolling.
int GetPreviewCtrl(int page) {
  static constexpr int k1235[] = {100, 101, 104, 109, 110, 112, 113, 161, 171, 187, 190, 200, 201, 202, 203, 204, 206, 2288};
  static constexpr int k1104[] = {102, 107, 156, 157, 207, 208};
  static constexpr int k1236[] = {105, 196, 205, 2531};
  if (std::find(std::begin(k1235), std::end(k1235), page) != std::end(k1235)) return 1235;
  if (std::find(std::begin(k1104), std::end(k1104), page) != std::end(k1104)) return 1104;
  if (std::find(std::begin(k1236), std::end(k1236), page) != std::end(k1236)) return 1236;
  return 0;
}

bool IsWebPageAddress(std::string_view address) {
  return is_ipv4(address) || is_bracketed_ipv6(address) || is_host_name(address);
}

std::u16string DeviceWebPageUrl(std::string_view address) {
  // The system code page's text of at most 64 characters; an IPv6 literal
  // loses its zone and gets its brackets.
  std::string host(address.substr(0, 64));
  if (host.find(':') != std::string::npos || host.find('%') != std::string::npos) {
    // Existing brackets come off first, so the zone can be cut from inside them and the address is
    // not bracketed twice.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    host = "[" + host.substr(0, host.find('%')) + "]";
  }
  if (!IsWebPageAddress(host)) return {};
  return u"http://" + platform::mb_to_wide(host) + u"/";
}


// The caption names the view a click leads to, not the one on show: "ViewPrinter" while
// printer_view is 0, otherwise the quality or paper text according to the page.
void SetPreviewToggleCaption(int page, HWND dialog, DWORD printer_view) {
  const char* key = "ViewPrinter";
  if (printer_view) key = page == 105 || page == 196 || page == 2531 ? "ViewQuality" : "ViewPaper";
  for (const DispStringItem& row : ui_text::Property_0) {
    if (row.szKeyword[0] == '\0') break;
    if (std::string_view(row.szKeyword) != key) continue;
    // A keyword alone does not settle the row; it must also list the toggle button among its
    // control ids. If no row fits, the old caption stays.
    if (std::find(std::begin(row.nCtrlId), std::end(row.nCtrlId), IDC_TOGGLE_BUTTON) == std::end(row.nCtrlId)) continue;
    // One character longer than the table's text and zeroed, so the copy is terminated even when
    // szText is completely full.
    WCHAR text[sizeof(DispStringItem::szText) / sizeof(char16_t) + 1] = {};
    std::copy(std::begin(row.szText), std::end(row.szText), text);
    SetDlgItemTextW(dialog, IDC_TOGGLE_BUTTON, text);
    return;
  }
}

void ShowDevWebButton(HWND dialog, SheetHandle sheet) {
  const PageWorkData* work = work_of(sheet);
  EnableWindowIfVisible(GetDlgItem(dialog, IDC_WEB_BUTTON), work && !address_of(*work).empty());
}

// Routes the control's messages to PreviewScrollProc and keeps the previous procedure for
// forwarding. When the list is full the control is left as it was, and ResetPreviewScroll will
// then find no record for it.
void SubclassPreviewScroll(int page, HWND dialog, SheetHandle sheet) {
  PageWorkData* work = work_of(sheet);
  const int id = GetPreviewCtrl(page);
  HWND control = id ? GetDlgItem(dialog, id) : nullptr;
  if (!work || !control || work->cPreviewSubclass >= kPreviewSubclassMax) return;
  PreviewSubclass& record = work->PreviewSubclassList[work->cPreviewSubclass];
  record.hDialog = dialog;
  record.hControl = control;
  record.pfnPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PreviewScrollProc)));
  // Counted only once the record is complete, so a lookup never returns an entry without its
  // previous procedure.
  ++work->cPreviewSubclass;
}

void ResetPreviewScroll(int, HWND dialog, SheetHandle sheet) {
  const PageWorkData* work = work_of(sheet);
  const PreviewSubclass* record = work ? find_by_dialog(*work, dialog) : nullptr;
  if (!record) return;
  // Zero range, page and position empty both bars, and the control stays disabled until something
  // gives it a range again.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  SetScrollInfo(record->hControl, SB_HORZ, &info, TRUE);
  SetScrollInfo(record->hControl, SB_VERT, &info, TRUE);
  EnableWindow(record->hControl, FALSE);
}

LRESULT CALLBACK PreviewScrollProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  const SheetHandle sheet = sheet_of_control(control);
  const PageWorkData* work = work_of(sheet);
  const PreviewSubclass* record = work ? find_by_control(*work, control) : nullptr;
  // Without a record the previous procedure is unknown, so the default one has to answer.
  if (!record) return DefWindowProcW(control, message, wparam, lparam);
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    // Scroll messages stop here; everything else goes on to the control's previous procedure.
    ScrollPreview(control, wparam, message == WM_HSCROLL);
    return 0;
  }
  return CallWindowProcW(record->pfnPrevious, control, message, wparam, lparam);
}

// Works out the new position, clamps it, stores it in the bar and the work data, and repaints only
// if it moved. The line, page and end codes have the same values for both directions, so one
// switch serves both bars.
void ScrollPreview(HWND control, WPARAM code, bool horizontal) {
  const int bar = horizontal ? SB_HORZ : SB_VERT;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(control, bar, &info)) return;
  const int page = static_cast<int>(info.nPage);
  int pos = info.nPos;
  switch (LOWORD(code)) {
    case SB_LINELEFT: pos -= 10; break;
    case SB_LINERIGHT: pos += 10; break;
    case SB_PAGELEFT: pos -= page; break;
    case SB_PAGERIGHT: pos += page; break;
    case SB_THUMBPOSITION:
    // The position is the signed high word of the code: 0xFFF6 is read as -10, not 65526.
    case SB_THUMBTRACK: pos = static_cast<int16_t>(HIWORD(code)); break;
    case SB_LEFT: pos = info.nMin; break;
    case SB_RIGHT: pos = info.nMax - page; break;
    default: break;
  }
  // The upper limit is applied first so that nMin wins when the page is larger than the range.
  // With range 0 to 300 and page 100, a line step from 195 gives 205 and is cut to 200.
  pos = std::max(std::min(pos, info.nMax - page), info.nMin);
  SCROLLINFO set{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(control, bar, &set, TRUE);
  if (PageWorkData* work = work_of(sheet_of_control(control))) {
    (horizontal ? work->nPreviewScrollX : work->nPreviewScrollY) = pos;
    // Marks the stored positions as set by scrolling; both axes share this flag.
    work->bPreviewScrollSet = 1;
  }
  if (pos != info.nPos) InvalidateRect(control, nullptr, TRUE);
}

void CmnPageHandler(int page, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      // At WM_INITDIALOG lparam must be the sheet handle itself; the later messages get the sheet
      // from the dialog.
      const auto sheet = reinterpret_cast<SheetHandle>(lparam);
      PageWorkData* work = work_of(sheet);
      // Subclassing comes first because the reset looks the control up by the dialog in the list
      // filled here.
      SubclassPreviewScroll(page, dialog, sheet);
      ResetPreviewScroll(page, dialog, sheet);
      // The flag lives in the sheet's work data, so the address is looked up once for the sheet
      // and not again for each page that opens.
      if (work && !work->bAddressLookedUp) {
        Sheet_UpdateDeviceAddress(nullptr, sheet);
        work->bAddressLookedUp = 1;
      }
      const ModelInfo* model = uiproc_model_info();
      if (model && model->fsHeaderFooterNumber_HeaderFooter) LoadDevHeaderFooterList(dialog, sheet);
      return;
    }
    case WM_COMMAND: {
      // A button click has notification code 0; other notifications from controls are ignored.
      if (HIWORD(wparam) != 0) return;
      const SheetHandle sheet = Sheet_FromDialog(dialog);
      if (LOWORD(wparam) == IDC_TOGGLE_BUTTON) {
        PageWorkData* work = work_of(sheet);
        if (!work) return;
        work->bPreviewPrinterView = work->bPreviewPrinterView ? 0 : 1;
        // The two views do not share a scroll range, so the bars are emptied before the repaint,
        // which then reads the new flag in DrawPreviewPane.
        ResetPreviewScroll(page, dialog, sheet);
        SetPreviewToggleCaption(page, dialog, work->bPreviewPrinterView);
        InvalidateRect(dialog, nullptr, FALSE);
      } else if (LOWORD(wparam) == IDC_WEB_BUTTON) {
        open_device_web_page(dialog, sheet);
      }
      return;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // The view flag belongs to the sheet and may have been toggled on another page, so the
      // caption is set anew each time a page becomes active.
      if (!header || header->code != PSN_SETACTIVE) return;
      const SheetHandle sheet = Sheet_FromDialog(dialog);
      const PageWorkData* work = work_of(sheet);
      ResetPreviewScroll(page, dialog, sheet);
      SetPreviewToggleCaption(page, dialog, work ? work->bPreviewPrinterView : 0);
      return;
    }
    default: return;
  }
}

// Picks picture and mask ids by colour match, then by mode: modes 0 and 2 take the colour pair,
// others the grey one. Match 4 with mode 0 gives 381 and 382; a match outside the table falls back
// to 369/370 or 371/372.
ImagePair QualitySamplePair(int match, int mode) {
  struct Row {
    int match;
    ImagePair colour, grey;
  };
  static constexpr Row kRows[] = {
      {2, {387, 388}, {389, 390}}, {3, {391, 392}, {393, 394}}, {4, {381, 382}, {383, 384}},
      {5, {399, 400}, {401, 402}}, {6, {373, 374}, {375, 376}}, {7, {385, 386}, {371, 372}},
      {8, {377, 378}, {379, 380}}, {9, {1082, 1083}, {1084, 1085}},
  };
  const bool colour = mode == 0 || mode == 2;
  for (const Row& r : kRows)
    if (r.match == match) return colour ? r.colour : r.grey;
  return colour ? ImagePair{369, 370} : ImagePair{371, 372};
}

// The index is checked against the six entries; anything outside gives an empty pair, which
// DrawColorModeMark takes as nothing to draw. Index 2 gives 9960 and 9961.
ImagePair ColorModeMarkPair(int two_colours) {
  static constexpr ImagePair kMarks[] = {{9956, 9957}, {9964, 9965}, {9960, 9961},
                                         {9962, 9963}, {9966, 9967}, {9958, 9959}};
  return two_colours >= 0 && two_colours < 6 ? kMarks[two_colours] : ImagePair{};
}

namespace {

// The caller owns the bitmap and must delete it. Null comes back when the image library or the
// picture is not available.
HBITMAP load_dib(int id) {
  HMODULE images = imageres_module();
  return images ? static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(static_cast<WORD>(id)), IMAGE_BITMAP, 0,
                                                  0, LR_CREATEDIBSECTION))
                : nullptr;
}

// The palette of a picture's own colour table.
UniqueHPalette picture_palette(int id) {
  HMODULE images = imageres_module();
  HRSRC found = images ? FindResourceW(images, MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_BITMAP) : nullptr;
  HGLOBAL data = found ? LoadResource(images, found) : nullptr;
  const void* bytes = data ? LockResource(data) : nullptr;
  // A bitmap resource starts directly with its info header, with no file header before it, so the
  // size is checked before those bytes are read as one.
  if (!bytes || SizeofResource(images, found) < sizeof(BITMAPINFOHEADER)) return UniqueHPalette();
  return UniqueHPalette(CreateDIBPalette(static_cast<const BITMAPINFOHEADER*>(bytes)));
}

std::optional<SIZE> size_of(HBITMAP b) {
  BITMAP info{};
  if (!b || !GetObjectW(b, sizeof info, &info)) return std::nullopt;
  return SIZE{info.bmWidth, info.bmHeight};
}

// Draws a masked picture at its own size. The AND pass keeps the background where the mask is
// white and blackens it where it is black; the XOR pass then puts the picture into the black area.
// The picture must be black where the mask is white, or it would invert the background there.
// Without both bitmaps nothing is drawn.
void blit_pair(HDC dc, int x, int y, HBITMAP image, HBITMAP mask) {
  const auto s = size_of(image);
  UniqueMemDC source(CreateCompatibleDC(dc));
  if (!s || !mask || !source) return;
  {
    SelectedObject m(source.get(), mask);
    StretchBlt(dc, x, y, s->cx, s->cy, source.get(), 0, 0, s->cx, s->cy, SRCAND);
  }
  SelectedObject i(source.get(), image);
  StretchBlt(dc, x, y, s->cx, s->cy, source.get(), 0, 0, s->cx, s->cy, SRCINVERT);
}

constexpr SIZE kSampleSize{144, 135};

}  // namespace

void DrawQualitySample(HDC dc, const RECT& item, const OEMDEV& record) {
  const ImagePair pair = QualitySamplePair(record.nColorMatch, record.nColorMode);
  UniqueHBitmap image(load_dib(pair.image)), mask(load_dib(pair.mask));
  const auto s = size_of(image.get());
  if (!s) return;
  SetStretchBltMode(dc, COLORONCOLOR);
  const LONG cx = item.left + (item.right - item.left) / 2;
  const LONG cy = item.top + (item.bottom - item.top) / 2;
  // The sample is centred by its real size: in an area 200 wide starting at 0, a picture 144 wide
  // begins at 100 - 72 = 28.
  blit_pair(dc, cx - s->cx / 2, cy - s->cy / 2, image.get(), mask.get());
}

void DrawColorModeMark(HDC dc, const RECT& item, const OEMDEV& record) {
  if (record.nColorMode != 2) return;
  const ImagePair pair = ColorModeMarkPair(record.nSelectTwoColors);
  if (!pair.image) return;
  UniqueHBitmap image(load_dib(pair.image)), mask(load_dib(pair.mask));
  const LONG height = item.bottom - item.top;
  const int extra = record.nColorMatch == 3 || record.nColorMatch == 6 ? 17 : 3;
  // The mark is placed from the top of a centred sample of the nominal height. With top 0 and
  // height 200 that is 100 - 67 = 33, plus 3 or 17, so y is 36 or 50.
  blit_pair(dc, 15, item.top + height / 2 - kSampleSize.cy / 2 + extra, image.get(), mask.get());
}

// Composes the pane on a canvas and copies it over in one step, so the half-drawn stages are not
// seen on screen.
void DrawQualityPreview(HDC dc, const RECT* item, const OEMDEV& record) {
  if (!dc || !item) return;
  const PreviewCanvas canvas(dc, *item);
  if (!canvas) return;
  HDC canvas_dc = canvas.dc();
  const RECT whole = canvas.whole();
  FillRect(canvas_dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawPreviewFrame(canvas_dc, &whole);
  DrawQualitySample(canvas_dc, whole, record);
  DrawColorModeMark(canvas_dc, whole, record);
  // Drawn again so that the edge lies on top of whatever the sample or mark covered.
  DrawPreviewFrame(canvas_dc, &whole);
  UniqueHPalette palette = picture_palette(QualitySamplePair(record.nColorMatch, record.nColorMode).image);
  // The picture's palette is realized before the copy so that a palette display shows its colours.
  // The old one is selected back before the new one is deleted at the end of the function.
  HPALETTE previous = palette ? SelectPalette(dc, palette.get(), FALSE) : nullptr;
  if (palette) RealizePalette(dc);
  canvas.copy_to(dc, *item);
  if (previous) SelectPalette(dc, previous, FALSE);
}

void DrawPreviewPane(int page, HWND dialog, HDC dc, const RECT* item, SheetHandle sheet) {
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  const PageWorkData* work = work_of(sheet);
  if (!dc || !item || !record || !work) return;
  BYTE show_path = 1;
  // These pages use the printer view whatever the toggle says, and with show_path 0 the selection
  // details stay zero.
  if (page == 102 || page == 107) {
    show_path = 0;
  } else if (!work->bPreviewPrinterView) {
    if (page == 105 || page == 2531) DrawQualityPreview(dc, item, *record);
    else DrawPaperPreview(dc, item, sheet);
    return;
  }
  const auto draw = devproc_calls().DrawPrinterView;
  if (!draw) return;
  // Zeroed because BuildPrnViewInfo may fill only part of it.
  PrnViewInfo info{};
  BuildPrnViewInfo(show_path, sheet, &info);
  const int id = GetPreviewCtrl(page);
  HWND control = id ? GetDlgItem(dialog, id) : nullptr;
  // The origin moves against the scroll position: at 30 it becomes -30 and the drawing shifts 30
  // units to the left.
  if (control) SetViewportOrgEx(dc, -GetScrollPos(control, SB_HORZ), -GetScrollPos(control, SB_VERT), nullptr);
  // The inset of 2 keeps the drawing clear of the inner half of the 4-wide frame.
  const RECT inner{item->left + 2, item->top + 2, item->right - 2, item->bottom - 2};
  draw(dc, &inner, &info);
  // The origin goes back to 0 before the frame is drawn, otherwise the frame would scroll along
  // with the picture.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  DrawPreviewFrame(dc, item);
}
