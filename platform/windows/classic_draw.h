// Drawing helpers shared by the controls: the classic scheme's faces, edges
// and texts, in the control's font.
#pragma once

#include <platform/gdi.h>
#include <platform/window.h>

#include <string>
#include <vector>

namespace platform::win {

// The control's font (WM_GETFONT), else the default GUI font.
HFONT font_of(HWND hwnd);
void fill_sys(HDC dc, const RECT& r, int colour);
// Text in a rectangle with DrawTextW flags; disabled text is drawn grey,
// embossed as the classic scheme shows it.
void draw_label(HDC dc, HWND hwnd, std::u16string_view text, RECT r, UINT format, bool enabled,
                int colour = COLOR_BTNTEXT);
SIZE text_size(HWND hwnd, std::u16string_view text);
// The height of a line of text in the font: what a list row or a combo's
// field needs to hold one.
int line_height(HFONT font);
// The height text takes in the window's font when broken into lines of the
// given width.
int wrapped_text_height(HWND hwnd, std::u16string_view text, int width);
// A small filled arrow (up, down, left or right) centred in r.
enum class Arrow { Up, Down, Left, Right };
void draw_arrow(HDC dc, const RECT& r, Arrow dir, bool enabled);
std::u16string window_text(HWND hwnd);

}  // namespace platform::win

namespace platform::win {

// The standard controls as the classic scheme draws them. Each takes what
// the control knows about itself; texts and styles come from the window.
void draw_button_look(HWND hwnd, HDC dc, UINT check, bool pushed, bool focused);
void draw_static_look(HWND hwnd, HDC dc, HANDLE image, UINT image_type);
// tab_px: a multi-line edit's tab stops in pixels (one repeats; past the
// last of several, a tab is a blank).
void draw_edit_look(HWND hwnd, HDC dc, std::u16string_view shown, bool focused, const std::vector<int>& tab_px = {});
struct ListRow {
  std::u16string text;
  RECT rect;
  bool selected;
  bool caret;
};
// tab_px: the list's tab stops in pixels (none: tabs expand as usual).
void draw_list_look(HWND hwnd, HDC dc, const std::vector<ListRow>& rows, bool focused,
                    const std::vector<int>& tab_px = {});
void draw_combo_look(HWND hwnd, HDC dc, std::u16string_view text, RECT field, RECT button, bool has_edit, bool focused,
                     bool owner_drawn);

}  // namespace platform::win
