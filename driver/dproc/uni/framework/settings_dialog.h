// What the settings dialogs opened from the document pages share: a state
// object kept in the dialog, the texts, the opening constraint pass and the
// saved copy of the record that Cancel puts back.
#pragma once

#include "uiproc_sheet.h"

#include <common/tables/disp_string_table.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/types.h>
#include <platform/window.h>

#include <concepts>
#include <memory>
#include <type_traits>

namespace settings_dialog {

// The part of every dialog's state the shared steps use.
struct Base {
  SheetHandle sheet = nullptr;
  HWND tooltip = nullptr;    // what the constraint checks pass (may be null)
  bool own_tooltip = false;  // made by the dialog, destroyed with it
};

// Where the constraint balloons of a dialog show.
enum class Tooltip { kNone, kOwn, kPage };

struct Opening {
  const DispStringItem* texts;
  Tooltip tooltip = Tooltip::kOwn;
  int tooltip_page = 0;        // kPage: the page whose tooltip is used
  bool stop_icon_rects = true;  // the stop icons' rectangles kept
  bool stop_icon_tips = true;   // one tooltip per stop icon
  bool opening_pass = true;    // DoConstraints in init mode
  int hint_page = 0;           // 0: no hint refresh at opening
};

// The dialog's texts and hints, nothing else: no balloons, no opening pass.
constexpr Opening TextsAndHints(const DispStringItem* texts, int hint_page) {
  return {.texts = texts,
          .tooltip = Tooltip::kNone,
          .stop_icon_rects = false,
          .stop_icon_tips = false,
          .opening_pass = false,
          .hint_page = hint_page};
}

// The opening steps, for a state whose sheet is set.
void Steps(HWND dialog, Base& state, const Opening& steps);

// A tooltip window of the dialog's own for its constraint balloons, destroyed
// with the state.
void CreateOwnTooltip(HWND dialog, Base& state);
// Whether the sheet lparam names has a live and a saved record.
bool HasRecords(LPARAM lparam);
// The saved copy back over the live record.
void RestoreCopy(SheetHandle sheet);
// Cancel: the saved copy back over the live record, the dialog ended with 2.
void Cancel(HWND dialog, SheetHandle sheet);
void Help(HWND dialog, DWORD help_context);
// The Help button of a dialog the clip test checks: while the test is active,
// pass checks the dialog's controls (with the test's kind) between the
// trace's start and end under name; else the help context opens.
void HelpOrClipTest(HWND dialog, const Base& state, DWORD help_context, const char16_t* name,
                    void (*pass)(HWND dialog, DWORD kind));
// What the Default button resets from, the focus moved to the button first:
// the sheet's live record and the model's default one (either null when
// missing, and then the dialog changes nothing).
struct DefaultRecords {
  OEMDEV* live;
  const OEMDEV* defaults;
};
DefaultRecords Defaults(HWND dialog, const Base& state);
// The command tail every settings dialog ends with: its Default button
// (clicked) calls reset; OK ends the dialog when store says the values stand;
// Cancel calls undo and ends the dialog; Help opens the help context, or
// calls help when the dialog picks its topic itself. True when id was one of
// the four.
// The default_button of a dialog without one: no control has this id.
constexpr int kNoDefault = -1;
template <class ShowHelp, class Reset, class Store, class Undo>
bool Tail(HWND dialog, int id, int code, int default_button, ShowHelp&& help, Reset&& reset, Store&& store,
          Undo&& undo) {
  if (id == default_button) {
    if (code == BN_CLICKED) reset();
    return true;
  }
  switch (id) {
    case IDOK:
      if (store()) EndDialog(dialog, IDOK);
      return true;
    case IDCANCEL:
      undo();
      EndDialog(dialog, IDCANCEL);
      return true;
    case IDHELP:
      if constexpr (std::is_invocable_v<ShowHelp&>) help();
      else Help(dialog, static_cast<DWORD>(help));
      return true;
    default: return false;
  }
}
namespace detail {
// A step of Command's tail as the dialog names it: a function of the dialog
// and its state (on_default, on_ok), or one of nothing that took what it
// needs; the help step may also be a help context.
template <class Step, class State>
decltype(auto) Run(Step& step, HWND dialog, State& s) {
  if constexpr (std::is_invocable_v<Step&, HWND, State&>) return step(dialog, s);
  else return step();
}
template <class ShowHelp, class State>
decltype(auto) HelpStep(ShowHelp& help, HWND dialog, State& s) {
  if constexpr (std::is_invocable_v<ShowHelp&, HWND, State&>) return [&help, dialog, &s] { help(dialog, s); };
  else return help;
}
// The tail with the dialog's steps bound to it and its state.
template <class State, class ShowHelp, class Reset, class Store, class Undo>
bool StateTail(HWND dialog, State& s, int id, int code, int default_button, ShowHelp& help, Reset& reset,
               Store& store, Undo&& undo) {
  return Tail(dialog, id, code, default_button, HelpStep(help, dialog, s), [&] { Run(reset, dialog, s); },
              [&] { return Run(store, dialog, s); }, undo);
}
}  // namespace detail
// The tail of a dialog whose Cancel puts back the copy Begin took.
template <class State, class ShowHelp, class Reset, class Store>
  requires std::derived_from<std::remove_const_t<State>, Base>
bool Command(HWND dialog, State& s, int id, int code, int default_button, ShowHelp&& help, Reset&& reset,
             Store&& store) {
  return detail::StateTail(dialog, s, id, code, default_button, help, reset, store, [&] { RestoreCopy(s.sheet); });
}
// The destroy step: the dialog's own tooltip window goes with it.
void Close(const Base& state);
// A constraint answer that lets a change stand (neither declined nor refused).
bool Accepted(int result);

namespace detail {
// The live record copied over the sheet's saved copy: what Cancel puts back.
// Taken by Begin only, so that no dialog forgets it.
void SaveCopy(SheetHandle sheet);
}  // namespace detail

// The dialog's state of type State, made at WM_INITDIALOG (or made by the
// dialog and handed over with Keep) and kept in the window's user data until
// WM_DESTROY.
template <class State>
State& Keep(HWND dialog, std::unique_ptr<State> owned) {
  State& s = *owned;
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned.release()));
  return s;
}
template <class State>
State* Attach(HWND dialog) {
  return &Keep(dialog, std::make_unique<State>());
}
// The dialog's state made and kept in the window, its sheet lparam; null
// (the dialog ended with Cancel, nothing kept) when the sheet has no live or
// no saved record. Then `prepare(state)`: the opening steps and whatever the
// dialog sets up or puts right in the record before Cancel's copy is taken;
// the copy last, so that what the opening fixed stays after Cancel.
namespace detail {
// The opening both Begins share: nothing kept and the dialog ended with
// Cancel without the records; else the state kept, prepare, then the copy.
template <class State, class Prepare, class TakeCopy>
State* Open(HWND dialog, LPARAM lparam, bool records, Prepare& prepare, TakeCopy&& take_copy) {
  if (!records) {
    EndDialog(dialog, IDCANCEL);
    return nullptr;
  }
  State* s = Attach<State>(dialog);
  s->sheet = reinterpret_cast<SheetHandle>(lparam);
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  prepare(*s);
  take_copy(*s);
  return s;
}
}  // namespace detail
template <class State, class Prepare>
  requires std::invocable<Prepare&, State&>
State* Begin(HWND dialog, LPARAM lparam, Prepare&& prepare) {
  return detail::Open<State>(dialog, lparam, HasRecords(lparam), prepare,
                             [](const State& s) { detail::SaveCopy(s.sheet); });
}
// The common form: the opening steps, then the copy.
template <class State>
State* Begin(HWND dialog, LPARAM lparam, const Opening& steps) {
  return Begin<State>(dialog, lparam, [&](State& s) { Steps(dialog, s, steps); });
}
template <class State>
State* StateOf(HWND dialog) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}
template <class State>
void Detach(HWND dialog) {
  std::unique_ptr<State> owned(StateOf<State>(dialog));
  SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
  if (owned) Close(*owned);
}
// The state a message after WM_INITDIALOG works on: null when the dialog
// keeps none, and at WM_DESTROY, whose step (Detach) has then run. What a
// dialog frees at its end its state owns, so that this is its only destroy
// step.
template <class State>
State* Live(HWND dialog, UINT message) {
  if (message != WM_DESTROY) return StateOf<State>(dialog);
  Detach<State>(dialog);
  return nullptr;
}

// A dialog opened from one that holds the sheet's saved copy keeps a copy of
// its own for its Cancel: taking the sheet's would overwrite its opener's,
// whose Cancel must still put back what was there before either opened.
struct Nested : Base {
  OEMDEV saved{};
};
namespace detail {
void SaveOwnCopy(Nested& state);
}  // namespace detail
// Cancel's undo of a nested dialog: its own copy back over the live record.
void RestoreOwnCopy(const Nested& state);
// Begin for a nested dialog: null (ended with Cancel, nothing kept) when the
// sheet has no live record; the dialog's own copy taken after prepare.
template <class State, class Prepare>
  requires std::derived_from<State, Nested> && std::invocable<Prepare&, State&>
State* BeginNested(HWND dialog, LPARAM lparam, Prepare&& prepare) {
  return detail::Open<State>(dialog, lparam, Sheet_GetOEMDev(reinterpret_cast<SheetHandle>(lparam)) != nullptr,
                             prepare, [](State& s) { detail::SaveOwnCopy(s); });
}
// The tail of a nested dialog: Cancel puts back the copy BeginNested took.
template <class State, class ShowHelp, class Reset, class Store>
  requires std::derived_from<std::remove_const_t<State>, Nested>
bool NestedCommand(HWND dialog, State& s, int id, int code, int default_button, ShowHelp&& help, Reset&& reset,
                   Store&& store) {
  return detail::StateTail(dialog, s, id, code, default_button, help, reset, store, [&] { RestoreOwnCopy(s); });
}

}  // namespace settings_dialog
