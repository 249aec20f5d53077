// Window classes: registration and lookup by name or atom.
#include "window_system.h"

#include <platform/text.h>

#include <algorithm>
#include <cstring>

namespace platform::win {
namespace {

// Keeps the list of window classes in System::classes and answers questions about it. Registration
// copies the caller's structure into a WindowClass, which add_class_locked checks for clashes,
// numbers with an atom and appends; lookup and removal walk the same list. The functions ending in
// _locked expect the caller to hold the system's mutex, and the API calls take it themselves, so
// neither kind may be called the other way round. Queries about a window go through its own class
// pointer, not through the list.
bool name_matches(const WindowClass& c, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return c.atom == resource_id_of(name);
  return iequals(c.name, name);
}

// The OS's search: a class the module registered, then the global classes,
// then the system's own.
std::shared_ptr<WindowClass> find_class_locked(System& s, LPCWSTR name, HINSTANCE instance) {
  // A null pointer passes IS_INTRESOURCE, so without this test it would be compared as atom 0.
  if (!name) return nullptr;
  // A module's own class needs the exact instance it was registered with; the two later passes
  // ignore the instance.
  for (const auto& c : s.classes)
    if (!c->system && !(c->style & CS_GLOBALCLASS) && c->instance == instance && name_matches(*c, name)) return c;
  for (const auto& c : s.classes)
    if (!c->system && (c->style & CS_GLOBALCLASS) && name_matches(*c, name)) return c;
  for (const auto& c : s.classes)
    if (c->system && name_matches(*c, name)) return c;
  return nullptr;
}

std::shared_ptr<WindowClass> class_from_wndclass(const WNDCLASSEXW& wc) {
  auto c = std::make_shared<WindowClass>();
  // An atom in place of a name is no readable string, so it must not reach the string constructor.
  c->name = IS_INTRESOURCE(wc.lpszClassName) ? std::u16string() : std::u16string(wc.lpszClassName);
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  // Negative sizes become 0: a count of -4 cast to size_t below would ask for a huge buffer.
  c->class_extra = wc.cbClsExtra > 0 ? wc.cbClsExtra : 0;
  c->window_extra = wc.cbWndExtra > 0 ? wc.cbWndExtra : 0;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_small = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menu_name = wc.lpszMenuName;
  c->extra_bytes.assign(static_cast<size_t>(c->class_extra), 0);
  return c;
}

}  // namespace

ATOM add_class_locked(System& s, std::shared_ptr<WindowClass> cls) {
  for (const auto& c : s.classes) {
    // Two classes clash when one module could see both. Modules A and B may each hold a local
    // "Pane", but once A has it, B can't register "Pane" with CS_GLOBALCLASS.
    const bool same_scope = c->system || cls->system || (c->style & CS_GLOBALCLASS) ||
                            (cls->style & CS_GLOBALCLASS) || c->instance == cls->instance;
    if (same_scope && iequals(c->name, cls->name)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  // An atom set beforehand is kept. The others count up from 0xC000, so the second gets 0xC001,
  // and unregistering does not step the counter back.
  if (!cls->atom) cls->atom = s.next_atom++;
  // Read before the move below, which leaves cls null.
  const ATOM atom = cls->atom;
  s.classes.push_back(std::move(cls));
  return atom;
}

// The shared pointer keeps the class alive after the lock is let go, even if it is unregistered
// meanwhile.
std::shared_ptr<WindowClass> find_class(LPCWSTR name, HINSTANCE instance) {
  auto& s = sys();
  Lock lk(s.mu);
  return find_class_locked(s, name, instance);
}

}  // namespace platform::win

using namespace platform::win;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // The order matters: the pointer is tested first, and the name is read only once it is known to
  // be text.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
      !*wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& s = sys();
  Lock lk(s.mu);
  return add_class_locked(s, class_from_wndclass(*wc));
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Zeroed first, so hIconSm, which WNDCLASSW lacks, stays null.
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  auto& s = sys();
  Lock lk(s.mu);
  // System classes never match, and a global class can be removed under any instance.
  auto it = std::find_if(s.classes.begin(), s.classes.end(), [&](const auto& c) {
    return !c->system && (c->instance == instance || (c->style & CS_GLOBALCLASS)) && name_matches(*c, name);
  });
  if (it == s.classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A class with a nonzero window count stays registered, so its name also stays taken.
  if ((*it)->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  s.classes.erase(it);
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR name, WNDCLASSEXW* out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& s = sys();
  Lock lk(s.mu);
  auto c = find_class_locked(s, name, instance);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->class_extra;
  out->cbWndExtra = c->window_extra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = c->menu_name.empty() ? nullptr : c->menu_name.c_str();
  // The class outlives the caller's use of its name: classes of the system
  // are never removed and others only by UnregisterClassW.
  out->lpszClassName = c->name.c_str();
  out->hIconSm = c->icon_small;
  // The atom serves as the success value, so callers should test for nonzero and not compare with
  // TRUE.
  return c->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int max) {
  auto w = find(hwnd);
  if (!w) return 0;
  if (!buffer || max <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::u16string name;
  {
    Lock lk(sys().mu);
    name = w->cls ? w->cls->name : std::u16string();
  }
  // Leaves room for the NUL: "Button" with max 4 gives "But" and answers 3. The test above ensures
  // max - 1 is not negative.
  const size_t n = std::min(name.size(), static_cast<size_t>(max - 1));
  std::memcpy(buffer, name.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  auto w = find(hwnd);
  if (!w) return 0;
  Lock lk(sys().mu);
  const auto& c = w->cls;
  if (!c) return 0;
  switch (index) {
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c->window_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c->class_extra);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCW_ATOM: return c->atom;
    default:
      // An index from 0 up is a byte offset into the extra bytes, and the whole value must fit.
      // With 12 bytes and an 8-byte ULONG_PTR, offset 4 passes and 5 fails.
      if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra_bytes.size()) {
        ULONG_PTR v;
        // Copied bytewise because the offset need not be aligned for a ULONG_PTR.
        std::memcpy(&v, c->extra_bytes.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}
