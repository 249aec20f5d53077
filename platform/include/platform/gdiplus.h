// GDI+ session start-up and shutdown. Each successful GdiplusStartup hands
// out a token of its own and counts one session; GdiplusShutdown with that
// token ends it. GDI+ work (text measurement and the like) is only valid
// while at least one session is open. Tokens are process-wide: a session may
// end on another thread than the one that started it.
#pragma once

#include <platform/gdi.h>
#include <platform/types.h>

namespace Gdiplus {

enum Status : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

enum DebugEventLevel : int32_t { DebugEventLevelFatal = 0, DebugEventLevelWarning = 1 };
using DebugEventProc = void (*)(DebugEventLevel level, CHAR* message);
using NotificationHookProc = Status (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};

// Filled only when the caller suppresses the background thread and so must
// run the notification hooks itself.
struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

// Version 1 only (UnsupportedGdiplusVersion otherwise); a null token or input
// is InvalidParameter, and so is a suppressed background thread without an
// output structure. The token is untouched on failure.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends the session of token; 0 or a token already ended does nothing.
void GdiplusShutdown(ULONG_PTR token);

using REAL = float;

struct RectF {
  REAL X;
  REAL Y;
  REAL Width;
  REAL Height;
};

enum Unit : int32_t {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6,
};

enum FontStyle : int32_t {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};

enum StringFormatFlags : int32_t {
  StringFormatFlagsDirectionRightToLeft = 0x0001,
  StringFormatFlagsDirectionVertical = 0x0002,
  StringFormatFlagsNoFitBlackBox = 0x0004,
  StringFormatFlagsDisplayFormatControl = 0x0020,
  StringFormatFlagsNoFontFallback = 0x0400,
  StringFormatFlagsMeasureTrailingSpaces = 0x0800,
  StringFormatFlagsNoWrap = 0x1000,
  StringFormatFlagsLineLimit = 0x2000,
  StringFormatFlagsNoClip = 0x4000,
};

// Opaque objects of the flat interface.
struct GpGraphics;
struct GpFont;
struct GpFontFamily;
struct GpStringFormat;

}  // namespace Gdiplus

// Text measurement (the flat interface). Every call needs an open session
// (GdiplusNotInitialized otherwise) and answers InvalidParameter for null
// arguments. A font made from a LOGFONTA or a context is the face GDI
// realises for it, sized in the context's pixels (UnitPixel); its family's
// cell ascent, cell descent and em height are the font's design units.
// Strings are measured on one line (an empty layout rectangle does not wrap):
// the width is the sum of the shaped glyphs' advances at the font's size
// (unhinted), trailing spaces counted only with
// StringFormatFlagsMeasureTrailingSpaces; the height is the font's line
// spacing. The generic typographic format has the flags LineLimit, NoClip
// and NoFitBlackBox; it is the process's own object (deleting it does
// nothing), so callers clone it to change its flags.
Gdiplus::Status GdipCreateFromHDC(HDC hdc, Gdiplus::GpGraphics** graphics);
Gdiplus::Status GdipDeleteGraphics(Gdiplus::GpGraphics* graphics);
Gdiplus::Status GdipCreateFontFromDC(HDC hdc, Gdiplus::GpFont** font);
Gdiplus::Status GdipCreateFontFromLogfontA(HDC hdc, const LOGFONTA* logfont, Gdiplus::GpFont** font);
Gdiplus::Status GdipDeleteFont(Gdiplus::GpFont* font);
Gdiplus::Status GdipGetFontSize(Gdiplus::GpFont* font, Gdiplus::REAL* size);
Gdiplus::Status GdipGetFontUnit(Gdiplus::GpFont* font, Gdiplus::Unit* unit);
Gdiplus::Status GdipGetFontStyle(Gdiplus::GpFont* font, INT* style);
Gdiplus::Status GdipGetFamily(Gdiplus::GpFont* font, Gdiplus::GpFontFamily** family);
Gdiplus::Status GdipDeleteFontFamily(Gdiplus::GpFontFamily* family);
Gdiplus::Status GdipGetCellAscent(const Gdiplus::GpFontFamily* family, INT style, UINT16* ascent);
Gdiplus::Status GdipGetCellDescent(const Gdiplus::GpFontFamily* family, INT style, UINT16* descent);
Gdiplus::Status GdipGetEmHeight(const Gdiplus::GpFontFamily* family, INT style, UINT16* em_height);
Gdiplus::Status GdipStringFormatGetGenericTypographic(Gdiplus::GpStringFormat** format);
Gdiplus::Status GdipCloneStringFormat(const Gdiplus::GpStringFormat* format, Gdiplus::GpStringFormat** clone);
Gdiplus::Status GdipDeleteStringFormat(Gdiplus::GpStringFormat* format);
Gdiplus::Status GdipGetStringFormatFlags(const Gdiplus::GpStringFormat* format, INT* flags);
Gdiplus::Status GdipSetStringFormatFlags(Gdiplus::GpStringFormat* format, INT flags);
// A length of -1 takes the string up to its NUL.
Gdiplus::Status GdipMeasureString(Gdiplus::GpGraphics* graphics, const WCHAR* string, INT length,
                                  const Gdiplus::GpFont* font, const Gdiplus::RectF* layout_rect,
                                  const Gdiplus::GpStringFormat* format, Gdiplus::RectF* bounding_box,
                                  INT* codepoints_fitted, INT* lines_filled);

namespace platform {
// Sessions open now.
int gdiplus_session_count();
// Makes the next GdiplusStartup calls of the process fail with status
// (Ok restores normal start-ups); for tests of callers' failure paths.
void set_gdiplus_startup_failure(Gdiplus::Status status);
}  // namespace platform
