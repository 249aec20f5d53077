// The preview control of the document and printer pages: the printer view
// (devproc's picture from a PrnViewInfo built here), the quality sample or
// the paper picture, the sunken frame round it.
#pragma once

#include "uiproc_sheet.h"

#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>
#include <common/tables/prn_view_info.h>

#include <platform/types.h>
#include <platform/window.h>

#include <string>
#include <string_view>

#include <string_view>

// Fills info (133 bytes) for the printer view: show_path 1 on document
// pages (tray keyword and the bin, folding and trim flags, overrides first),
// 0 on the printer pages (only the two pointers). Nothing without a DevOption.
void BuildPrnViewInfo(BYTE show_path, SheetHandle sheet, PrnViewInfo* info);
// The same on a given record, overrides, model and tables.
void FillPrnViewInfo(BYTE show_path, const OEMDEV& record, const PreviewOverrides& overrides, const ModelInfo* model,
                     const DevOptFeature* features, const DevOption* devoption, PrnViewInfo* info);

// The sunken frame round a preview: shadow on the top and left, light on the
// bottom and right, 4 pixels wide.
void DrawPreviewFrame(HDC dc, const RECT* rect);

// The preview control of a page id (1235, 1104 or 1236), 0 for none.
int GetPreviewCtrl(int page);

// The common handling of every document page, run first for each message:
// the preview's subclass and scroll reset and the address look-up when the
// page opens, the view toggle (1130) and the web page button (1201), and the
// caption again when the page becomes active.
void CmnPageHandler(int page, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Paints the page's preview control: the printer view, the quality sample
// or the paper picture.
void DrawPreviewPane(int page, HWND dialog, HDC dc, const RECT* item, SheetHandle sheet);

// Button 1130 names the view it switches to.
void SetPreviewToggleCaption(int page, HWND dialog, DWORD printer_view);
// Button 1201 enabled (while visible) when the sheet knows the printer's address.
void ShowDevWebButton(HWND dialog, SheetHandle sheet);
// Whether an address may be put into "http://%s/": an IPv4 literal, an IPv6
// literal in brackets or a host name (letters, digits, "-" and "."). Anything
// else could carry a path, a port or another scheme's text into the URL.
bool IsWebPageAddress(std::string_view address);
// "http://ADDRESS/" for the device's web page: an address with ':' or '%'
// is an IPv6 literal, cut at its zone ('%') and put in brackets; empty when
// the address is no IPv4 or IPv6 literal or host name.
std::u16string DeviceWebPageUrl(std::string_view address);

void SubclassPreviewScroll(int page, HWND dialog, SheetHandle sheet);
void ResetPreviewScroll(int page, HWND dialog, SheetHandle sheet);
LRESULT CALLBACK PreviewScrollProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
void ScrollPreview(HWND control, WPARAM code, bool horizontal);

// The quality pages' picture: the sample by colour matching, the two-colour
// mark, the frame.
void DrawQualityPreview(HDC dc, const RECT* item, const OEMDEV& record);
void DrawQualitySample(HDC dc, const RECT& item, const OEMDEV& record);
void DrawColorModeMark(HDC dc, const RECT& item, const OEMDEV& record);
struct ImagePair {
  int image = 0;
  int mask = 0;
};
ImagePair QualitySamplePair(int color_match, int color_mode);
// 0 when the value has no mark.
ImagePair ColorModeMarkPair(int two_colours);
