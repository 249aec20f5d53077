// Inside the standard controls: the classes that work together (a combo box
// drives its edit and its list), and helpers they share.
#pragma once

#include "window_system.h"

#include <string>
#include <vector>

namespace platform::win {

std::shared_ptr<WindowClass> class_from_control(ControlClass cls);
ControlClass button_class();
ControlClass static_class();
ControlClass edit_class();
ControlClass list_box_class();
ControlClass combo_list_class();
ControlClass combo_box_class();

RECT client_of(HWND hwnd);
POINT centre_of(const RECT& r);
// A left click as the mouse makes it: button down, then up, at a point of
// the window's client area; extra carries MK_SHIFT / MK_CONTROL.
void mouse_click(HWND hwnd, POINT at, WPARAM extra = 0);
// WM_DRAWITEM to the owner with the control's font (when it has one) in the
// item's context, as a control paints its own text; the context gets its
// font back after.
void send_draw_item(HWND owner, HWND control, DRAWITEMSTRUCT& dis);
// Owner drawing now, outside WM_PAINT (a state change): with a window DC,
// when the window shows.
void draw_item_now(HWND owner, DRAWITEMSTRUCT dis);
// Case-insensitive comparisons of item texts, as lists sort and search.
bool item_starts_with(std::u16string_view text, std::u16string_view prefix);
bool item_equals(std::u16string_view a, std::u16string_view b);
int item_compare(std::u16string_view a, std::u16string_view b);
// A user cannot reach a hidden or disabled window.
Status user_can_reach(HWND hwnd);

class EditControl final : public Control {
 public:
  EditControl(HWND hwnd, const CREATESTRUCTW& cs);
  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override;
  // A click into the edit: it takes the focus, the caret goes to the end.
  Status user_click() override;
  // Inside a combo box, which takes the list keys and mirrors the text.
  void set_combo(HWND combo) { combo_ = combo; }
  // The text as shown (password characters instead of a password).
  std::u16string displayed_text() const;

 private:
  bool multiline() const { return style() & ES_MULTILINE; }
  size_t limit() const;
  // Tab stops in pixels; one stop repeats, several end with the last.
  std::vector<int> tab_stops_px() const;
  void notify_change();
  // Replaces the selection with s as typing does; false when it did not fit.
  bool replace_selection(std::u16string_view s, bool user);
  void on_char(WCHAR c);
  void on_key(int vk);
  LRESULT set_text(LPCWSTR text);

  std::u16string text_;
  size_t sel_start_ = 0;
  size_t sel_end_ = 0;
  size_t limit_ = 0;  // 0: the default
  std::vector<int> tab_stops_;  // dialog units; empty: every 32
  bool modified_ = false;
  bool focused_ = false;
  WCHAR password_ = 0;
  // The first half of a character beyond the basic plane, typed as two
  // WM_CHARs: held until its second half comes, so that the text never
  // holds half a character and a field sees the pair as one keystroke.
  WCHAR pending_high_ = 0;
  HFONT font_ = nullptr;
  HWND combo_ = nullptr;
};

class ListBoxControl final : public Control {
 public:
  ListBoxControl(HWND hwnd, const CREATESTRUCTW& cs, bool combo_list);
  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override;
  Status user_select(int index) override;
  Status user_deselect(int index) override;
  std::vector<std::u16string> user_items() const override;
  int user_selection() const override;

  // For the combo box that owns this list.
  void set_combo(HWND combo) { combo_ = combo; }
  int count() const { return static_cast<int>(items_.size()); }
  int current() const { return single() ? sel_ : caret_; }
  // The item under a point of the client area, or -1.
  int item_at(POINT p) const;
  RECT item_rect(int index) const;
  // The part of the item's row inside the client area (where a click lands).
  RECT shown_part(int index) const;
  void ensure_visible(int index);
  // Selects without notifying, redrawing the items that change.
  void select_quietly(int index);
  std::u16string item_text(int index) const;

 private:
  struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;
    UINT height = kTextHeight;
  };
  bool single() const { return !(style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)); }
  bool has_strings() const;
  bool owner_drawn() const { return style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
  bool valid(LONG_PTR i) const { return i >= 0 && i < static_cast<LONG_PTR>(items_.size()); }
  HWND draw_owner() const;
  void fill_item_struct(UINT& type, UINT& id, HWND& item) const;
  LRESULT insert(LONG_PTR at, LPARAM value, bool sort);
  LRESULT remove(LONG_PTR at);
  void reset();
  void measure(int index);
  void draw(int index, UINT action, HDC dc);
  void redraw_item(int index, UINT action);
  void set_selected(int index, bool on);
  void change_by_user(int index, WPARAM keys);
  void notify(WORD code);
  LRESULT find(LONG_PTR start, LPARAM value, bool exact) const;
  void paint();
  void on_key(int vk);
  int visible_count() const;

  // One handler per message.
  LRESULT on_create();
  LRESULT on_get_text(LONG_PTR index, LPARAM lparam) const;
  LRESULT on_get_text_len(LONG_PTR index) const;
  LRESULT on_set_cur_sel(LONG_PTR index);
  LRESULT on_get_sel(LONG_PTR index) const;
  LRESULT on_get_sel_count() const;
  LRESULT on_get_sel_items(WPARAM wparam, LPARAM lparam) const;
  LRESULT on_set_item_data(LONG_PTR index, LPARAM lparam);
  LRESULT on_get_item_data(LONG_PTR index) const;
  LRESULT on_set_top_index(LONG_PTR index);
  LRESULT on_get_item_rect(LONG_PTR index, LPARAM lparam) const;
  LRESULT on_set_item_height(LONG_PTR index, LPARAM lparam);
  LRESULT on_get_item_height(LONG_PTR index) const;
  LRESULT on_set_tab_stops(WPARAM wparam, LPARAM lparam);
  LRESULT on_set_locale(WPARAM wparam);
  LRESULT on_button_down(WPARAM wparam, LPARAM lparam);
  LRESULT on_button_up();
  LRESULT on_mouse_move(LPARAM lparam);
  LRESULT on_char(WPARAM wparam);
  LRESULT on_set_focus();
  LRESULT on_kill_focus();
  LRESULT on_set_font(WPARAM wparam, LPARAM lparam);
  void fit_whole_rows();
  // The horizontal scroll bar (lists made with WS_HSCROLL): shown while the
  // extent is wider than the client area, its position the pixels the rows
  // are drawn to the left.
  void update_horizontal_bar();
  void scroll_horizontally(int pos);
  LRESULT on_hscroll(WPARAM wparam);
  LRESULT on_nc_hit_test(LPARAM lparam);
  LRESULT on_nc_button_down(WPARAM wparam, LPARAM lparam);
  // The bar in client coordinates: right below the client area.
  RECT horizontal_bar_rect() const;

  std::vector<Item> items_;
  int sel_ = -1;
  int caret_ = -1;
  int anchor_ = -1;
  int top_ = 0;
  UINT item_height_ = kTextHeight;
  std::vector<int> tab_stops_;
  int horizontal_extent_ = 0;
  int horizontal_pos_ = 0;
  bool wants_horizontal_bar_ = false;
  bool focused_ = false;
  bool tracking_ = false;
  bool combo_list_ = false;
  int given_height_ = 0;  // the window height the list was given, before whole rows
  bool fitting_ = false;  // the list is sizing itself to whole rows
  HWND combo_ = nullptr;
  HFONT font_ = nullptr;
  LCID locale_ = 0;
};

}  // namespace platform::win
