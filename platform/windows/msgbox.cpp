/*
 * Answers message boxes in code, with no window shown, and records each call for later reading. An
 * answer comes from the queue first, then from the policy, then from the default button of the
 * box's type. MessageBoxA converts its strings and goes through MessageBoxW, so both share one
 * path. Queue, policy and records sit behind one mutex.
 */
#include "msgbox_internal.h"

#include <platform/codepage.h>
#include <platform/msgbox.h>
#include <platform/text.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace {
struct MessageBoxState {
  std::mutex mu;
  platform::MessageBoxPolicy policy;
  struct Queued {
    int answer;
    const void* tag;  // the text script that queued it, or null
  };
  std::deque<Queued> queued;
  std::vector<platform::MessageBoxCall> calls;
};
MessageBoxState& state() {
  // Allocated once and not deleted, so a box raised while static objects are being destroyed still
  // finds its state.
  static auto* s = new MessageBoxState;
  return *s;
}
}  // namespace

namespace platform {

int default_message_box_answer(UINT type) {
  static const std::vector<int> buttons[] = {
      {IDOK},                         // MB_OK
      {IDOK, IDCANCEL},               // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
      {IDYES, IDNO},                  // MB_YESNO
      {IDRETRY, IDCANCEL},            // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
  };
  const UINT kind = type & MB_TYPEMASK;
  if (kind >= std::size(buttons)) return IDOK;
  const auto& b = buttons[kind];
  // The default button as an index: MB_YESNO with MB_DEFBUTTON2 gives 0x100 >> 8 = 1, so IDNO.
  // MB_DEFBUTTON3 gives 2, past the two buttons, and falls back to IDYES.
  const size_t def = (type & MB_DEFMASK) >> 8;
  return def < b.size() ? b[def] : b[0];
}

void set_message_box_policy(MessageBoxPolicy policy) {
  std::lock_guard lk(state().mu);
  state().policy = std::move(policy);
}

void queue_message_box_answers(std::vector<int> answers) {
  std::lock_guard lk(state().mu);
  for (int answer : answers) state().queued.push_back({answer, nullptr});
}

std::vector<MessageBoxCall> message_box_calls() {
  std::lock_guard lk(state().mu);
  return state().calls;
}

void clear_message_box_calls() {
  std::lock_guard lk(state().mu);
  state().calls.clear();
  state().queued.clear();
}

}  // namespace platform

namespace platform::win {

void queue_tagged_message_box_answer(const void* tag, int answer) {
  std::lock_guard lk(state().mu);
  state().queued.push_back({answer, tag});
}

// Matches by tag alone and returns how many answers went. Answers from queue_message_box_answers
// carry null, so a null tag would drop those.
size_t drop_tagged_message_box_answers(const void* tag) {
  std::lock_guard lk(state().mu);
  auto& q = state().queued;
  const auto before = q.size();
  q.erase(std::remove_if(q.begin(), q.end(), [tag](const auto& e) { return e.tag == tag; }), q.end());
  return before - q.size();
}

}  // namespace platform::win

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  platform::MessageBoxCall call;
  call.owner = owner;
  call.text = text ? text : u"";
  call.caption = caption ? caption : u"Error";
  call.type = type;
  auto& s = state();
  platform::MessageBoxPolicy policy;
  {
    std::lock_guard lk(s.mu);
    // One box takes one answer, oldest first. A queued 0 is used up but counts as no answer, so
    // the policy or the default decides.
    if (!s.queued.empty()) {
      call.answer = s.queued.front().answer;
      s.queued.pop_front();
    }
    policy = s.policy;
  }
  // The policy runs outside the lock: it may itself look at the recorded calls.
  if (!call.answer) call.answer = policy ? policy(call) : platform::default_message_box_answer(type);
  // Recorded only once answered: a policy that reads the calls does not find its own box among
  // them.
  std::lock_guard lk(s.mu);
  s.calls.push_back(call);
  return call.answer;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::u16string t = platform::mb_to_wide(text ? text : "");
  const std::u16string c = platform::mb_to_wide(caption ? caption : "Error");
  return MessageBoxW(owner, t.c_str(), c.c_str(), type);
}

BOOL MessageBeep(UINT) { return TRUE; }
