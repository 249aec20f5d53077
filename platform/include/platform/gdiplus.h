// GDI+ session start-up and shutdown. Each successful GdiplusStartup hands
// out a token of its own and counts one session; GdiplusShutdown with that
// token ends it. GDI+ work (text measurement and the like) is only valid
// while at least one session is open. Tokens are process-wide: a session may
// end on another thread than the one that started it.
#pragma once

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

}  // namespace Gdiplus

namespace platform {
// Sessions open now.
int gdiplus_session_count();
// Makes the next GdiplusStartup calls of the process fail with status
// (Ok restores normal start-ups); for tests of callers' failure paths.
void set_gdiplus_startup_failure(Gdiplus::Status status);
}  // namespace platform
