// Modal dialogs: their loop, EndDialog, and the scripts that act on them.
#include "dialog_internal.h"

#include <platform/script.h>

#include <deque>
#include <mutex>

namespace platform::win {
namespace {

struct Scripts {
  std::mutex mu;
  // Each queued script with the tag of whoever queued it (null from tests).
  std::deque<std::pair<const void*, script::DialogScript>> queued;
  script::DialogScript policy;
  std::vector<script::ModalRecord> records;
};

Scripts& scripts() {
  static auto* s = new Scripts;
  return *s;
}

// The script of a dialog that is opening: the next queued one, else the
// policy. The flag says whether it came from the queue.
std::pair<script::DialogScript, bool> take_script() {
  auto& s = scripts();
  std::lock_guard lk(s.mu);
  if (!s.queued.empty()) {
    auto f = std::move(s.queued.front().second);
    s.queued.pop_front();
    return {std::move(f), true};
  }
  return {s.policy, false};
}

void give_back(script::DialogScript f) {
  auto& s = scripts();
  std::lock_guard lk(s.mu);
  s.queued.emplace_front(nullptr, std::move(f));
}

void record(script::ModalRecord r) {
  auto& s = scripts();
  std::lock_guard lk(s.mu);
  s.records.push_back(std::move(r));
}

std::u16string caption_of(HWND hwnd) {
  WCHAR buf[512];
  GetWindowTextW(hwnd, buf, 512);
  return buf;
}

INT_PTR run_modal(std::span<const std::byte> bytes, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                  WORD template_id) {
  auto t = parse_dialog_template(bytes);
  if (!t) {
    SetLastError(t.error().win32_code());
    return -1;
  }
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  HWND owner_top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  auto [script, from_queue] = take_script();
  HWND dlg = create_dialog_from(*t, instance, owner, proc, param, template_id);
  if (!dlg) {
    const DWORD err = GetLastError();
    if (from_queue) give_back(std::move(script));
    SetLastError(err);
    return -1;
  }
  auto st = dialog_state(dlg);
  const std::u16string caption = caption_of(dlg);
  if (owner_top && owner_top != dlg && !st->ended && IsWindowEnabled(owner_top)) {
    EnableWindow(owner_top, FALSE);
    st->disabled_owner = owner_top;
  }

  bool shown = IsWindowVisible(dlg);
  bool script_ran = false;
  bool by_default = false;
  bool close_sent = false;
  int busy = 0;
  while (IsWindow(dlg) && !st->ended) {
    MSG m;
    if (++busy <= kBusyQueueLimit && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageW(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      continue;
    }
    const bool idle = busy <= kBusyQueueLimit;
    busy = 0;
    // The queue is empty: the OS shows a dialog that is not visible yet now.
    if (idle && !shown) {
      shown = true;
      ShowWindow(dlg, SW_SHOWNORMAL);
      continue;
    }
    if (idle && script && !script_ran) {
      script_ran = true;
      script(script::ModalDialog{dlg, template_id, caption});
      continue;
    }
    // Nobody is left to act: close it as its user would, through WM_CLOSE
    // and the dialog's own Cancel, so that what the dialog undoes on Cancel
    // is undone. A dialog that refuses to close is ended all the same.
    by_default = true;
    if (!close_sent) {
      close_sent = true;
      SendMessageW(dlg, WM_CLOSE, 0, 0);
      continue;
    }
    EndDialog(dlg, IDCANCEL);
  }
  const INT_PTR result = st->ended ? st->result : 0;
  // Destroyed without EndDialog: the owner still gets its input back.
  if (st->disabled_owner) {
    if (IsWindow(st->disabled_owner)) EnableWindow(st->disabled_owner, TRUE);
    st->disabled_owner = nullptr;
  }
  if (IsWindow(dlg)) DestroyWindow(dlg);
  record(script::ModalRecord{template_id, caption, result, static_cast<bool>(script), by_default});
  return result;
}

}  // namespace

void queue_tagged_dialog_script(const void* tag, script::DialogScript f) {
  auto& s = scripts();
  std::lock_guard lk(s.mu);
  s.queued.emplace_back(tag, std::move(f));
}

size_t drop_tagged_dialog_scripts(const void* tag) {
  auto& s = scripts();
  std::lock_guard lk(s.mu);
  return std::erase_if(s.queued, [&](const auto& q) { return q.first == tag; });
}

}  // namespace platform::win

using namespace platform::win;

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  if (!tmpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return run_modal(template_span(tmpl), instance, owner, proc, param, 0);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  auto bytes = platform::find_dialog_template(instance, name);
  if (!bytes) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return run_modal(*bytes, instance, owner, proc, param, IS_INTRESOURCE(name) ? resource_id_of(name) : 0);
}

BOOL EndDialog(HWND dlg, INT_PTR result) {
  auto st = dialog_state(dlg);
  if (!st) {
    SetLastError(IsWindow(dlg) ? ERROR_WINDOW_NOT_DIALOG : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  st->ended = true;
  st->result = result;
  // The owner gets its input back before the dialog hides, so that the
  // activation can return to it.
  if (HWND owner = st->disabled_owner) {
    st->disabled_owner = nullptr;
    if (IsWindow(owner)) EnableWindow(owner, TRUE);
  }
  if (IsWindowVisible(dlg)) ShowWindow(dlg, SW_HIDE);
  return TRUE;
}

namespace platform {

INT_PTR dialog_box(std::span<const std::byte> tmpl, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                   WORD template_id) {
  return win::run_modal(tmpl, instance, owner, proc, param, template_id);
}

namespace script {

void queue_dialog_script(DialogScript f) { win::queue_tagged_dialog_script(nullptr, std::move(f)); }

void set_dialog_policy(DialogScript policy) {
  auto& s = win::scripts();
  std::lock_guard lk(s.mu);
  s.policy = std::move(policy);
}

std::vector<ModalRecord> modal_records() {
  auto& s = win::scripts();
  std::lock_guard lk(s.mu);
  return s.records;
}

void clear_dialog_scripts() {
  auto& s = win::scripts();
  std::lock_guard lk(s.mu);
  s.queued.clear();
  s.policy = nullptr;
  s.records.clear();
}

}  // namespace script
}  // namespace platform
