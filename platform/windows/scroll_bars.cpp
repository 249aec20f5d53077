// The scroll bars of windows: range, page and position, as the OS keeps them.
#include "window_system.h"

#include <algorithm>

namespace platform::win {
namespace {

// Keeps two scroll bars per window and answers the scroll calls from them. Each access finds the
// state through bar_locked under the system lock, and the pointer it returns is good only while
// that lock is held. Changes pass through settle, so the stored range, page and position always
// agree, and the frame is redrawn after the lock is released. scroll_thumb turns the same numbers
// into pixels for drawing and hit testing.
ScrollState* bar_locked(HWND hwnd, int bar) {
  if (bar != SB_HORZ && bar != SB_VERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto w = find_locked_or_fail(hwnd);
  if (!w) return nullptr;
  return &w->scroll[bar];
}

// The page never exceeds the range; the position stays where a whole page
// still fits.
void settle(ScrollState& s) {
  if (s.max < s.min) s.max = s.min;
  // Counted in 64 bits, since a range over all of int has more values than int can hold.
  const auto span = static_cast<int64_t>(s.max) - s.min + 1;
  if (static_cast<int64_t>(s.page) > span) s.page = static_cast<UINT>(span);
  // A page of 0 counts as one unit here. For range 0 to 99 and page 10 the last position is 99 - 9
  // = 90, so a request for 95 settles at 90.
  const int64_t top = static_cast<int64_t>(s.max) - std::max<int64_t>(static_cast<int64_t>(s.page) - 1, 0);
  s.pos = static_cast<int>(std::clamp<int64_t>(s.pos, s.min, std::max<int64_t>(top, s.min)));
  s.track = s.pos;
}

void redraw_frame(HWND hwnd, BOOL redraw) {
  if (redraw) SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

// The thumb's share of the track is the page's share of the range. With range 0 to 99, page 10,
// position 45 and a track of 200, the length is 20 and the start 180 * 45 / 90 = 90, giving 90 to
// 110. An empty span means there is no thumb to show.
ThumbSpan scroll_thumb(HWND hwnd, int bar, int track) {
  // A thumb no shorter than this stays a thing to see and to hit.
  constexpr int kMinThumb = 8;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  if (track <= 0 || !GetScrollInfo(hwnd, bar, &si)) return {};
  const int64_t span = static_cast<int64_t>(si.nMax) - si.nMin + 1;
  // This also keeps travel above zero for the division below.
  if (si.nPage == 0 || static_cast<int64_t>(si.nPage) >= span) return {};
  const int length = std::min<int>(track, std::max<int>(kMinThumb, static_cast<int>(track * static_cast<int64_t>(si.nPage) / span)));
  const int64_t travel = span - si.nPage;
  const int start = static_cast<int>((track - length) * (static_cast<int64_t>(si.nPos) - si.nMin) / travel);
  return ThumbSpan{start, start + length};
}

}  // namespace platform::win

using namespace platform::win;

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!info || info->cbSize != sizeof(SCROLLINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int pos;
  {
    Lock lk(sys().mu);
    ScrollState* s = bar_locked(hwnd, bar);
    if (!s) return 0;
    if (info->fMask & SIF_RANGE) {
      s->min = info->nMin;
      s->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s->page = info->nPage;
    if (info->fMask & SIF_POS) s->pos = info->nPos;
    // Settled once, after all masked fields are in, so a new range and position given together are
    // not clamped against old values.
    settle(*s);
    pos = s->pos;
  }
  redraw_frame(hwnd, redraw);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || info->cbSize != sizeof(SCROLLINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(sys().mu);
  ScrollState* s = bar_locked(hwnd, bar);
  if (!s) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->track;
  return TRUE;
}

// Returns the position before the change, unlike SetScrollInfo, which returns the settled new one.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  int old;
  {
    Lock lk(sys().mu);
    ScrollState* s = bar_locked(hwnd, bar);
    if (!s) return 0;
    old = s->pos;
    s->pos = pos;
    settle(*s);
  }
  redraw_frame(hwnd, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  Lock lk(sys().mu);
  ScrollState* s = bar_locked(hwnd, bar);
  return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
  // Checked beforehand because the 0 that SetScrollInfo returns can be a failure or a real
  // position.
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) {
    SetLastError(IsWindow(hwnd) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return TRUE;
}
