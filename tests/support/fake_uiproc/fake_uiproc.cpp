/*
 * Plays back scripted answers for the uiproc entries that dialogs, sheet pages and job start call,
 * and writes a journal a test can read back. The state sits in one Fake object behind its mutex:
 * the FakeUiproc_ exports set it, the entries read it or take the front of a queue, and an empty
 * queue falls back to a fixed answer. Entries journal through note(), which locks the mutex
 * itself, so they call it before they lock or after they have let go. Sheet pages go one step
 * further and drive the plug-in's item callback when the sheet applies.
 */
#include "fake_uiproc.h"

#include <common/records/device_login_records.h>
#include <common/records/devoption_record.h>
#include <common/records/job_start_records.h>
#include <common/tables/disp_string_table.h>
#include <common/records/sheet_context.h>
#include <common/records/oemdev_record.h>
#include <common/peers/uiproc_calls.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/text.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>
#include <type_traits>

// C linkage keeps the plain names that callers look up at run time, and default visibility keeps
// them exported even when the build hides symbols by default.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Answer of DCON_GetAuthDevOption. The initial state refuses, and feature -1 means that even a
// TRUE answer touches no DevOption entry.
struct DeviceAuth {
  BOOL answer = FALSE;
  int32_t feature = -1;  // the DevOption entry the device's kind selects
  uint32_t option = 0;
};

// Answer of DCON_GetEncryption. The strings are kept at full length here and cut to their 31 bytes
// only when the setting is written out.
struct DeviceEncryption {
  BOOL answer = FALSE;
  std::string type, passphrase;
};

// What job start meets. These initial values are also what a reset restores, so changing one
// changes the starting point of each test that relies on the reset.
struct JobDevice {
  BOOL reachable = TRUE;
  LONG result = 0;
  WORD kind = 1;
  // Logins and dialogs are separate queues, so a test can script a failed login, the dialog that
  // follows and the second login without interleaving them.
  std::deque<std::pair<LONG, std::string>> logins;
  std::deque<int> dialogs;
  bool form_chosen = false;
  std::u16string form_path, form_name;
};

// The state shared by the exports in this library. The mutex guards the fields below it and is not
// recursive: code that holds it must not call note() or another export that locks.
struct Fake {
  std::mutex mu;
  std::deque<int> answers;
  BOOL dl_manager = TRUE;
  DeviceAuth auth;
  DeviceEncryption encryption;
  std::vector<std::string> journal;
  // Kept apart from the scripted answers: a reset leaves this handle alone, so the library stays
  // loaded once GetImgResInst has found it.
  HMODULE imageres = nullptr;
  JobDevice device;
  BOOL fill_host_charge = FALSE;
};

// A program the test cannot reach by calls (printhost) is scripted through
// its environment: FAKE_UIPROC_DIALOGS (login dialog answers, comma
// separated), FAKE_UIPROC_FORM_PATH and FAKE_UIPROC_FORM_NAME (the form
// dialog's answer).
void script_from_environment(JobDevice& d) {
  // Splits at commas: "1,2" queues 1 from position 0, then 2 from position 2, and stops at
  // position 4. A missing comma is clamped to the end of the list. An empty piece or one that is
  // no number queues 0, while a trailing comma adds nothing.
  if (const char* answers = std::getenv("FAKE_UIPROC_DIALOGS")) {
    std::string list = answers;
    for (size_t at = 0; at < list.size();) {
      const size_t comma = std::min(list.find(',', at), list.size());
      d.dialogs.push_back(std::atoi(list.substr(at, comma - at).c_str()));
      at = comma + 1;
    }
  }
  // The path alone decides whether the form dialog counts as answered; the name is read only when
  // a path is set and may be absent.
  if (const char* path = std::getenv("FAKE_UIPROC_FORM_PATH")) {
    d.form_chosen = true;
    d.form_path = platform::to_utf16(path);
    const char* name = std::getenv("FAKE_UIPROC_FORM_NAME");
    d.form_name = platform::to_utf16(name ? name : "");
  }
}

// Builds the state on first use and applies the environment script exactly once, as the
// initialiser of a second static. The script function gets the device directly because calling
// fake() or note() from it would re-enter this initialisation.
Fake& fake() {
  static Fake f;
  static const bool scripted = (script_from_environment(f.device), true);
  (void)scripted;
  return f;
}

// Appends one journal line under the lock. Calling it with the mutex already held would lock it
// twice in one thread, which is why callers journal first or close their locked block beforehand.
void note(std::string line) {
  std::lock_guard lk(fake().mu);
  fake().journal.push_back(std::move(line));
}

// Reads a row's text without relying on a NUL: the view is bounded by the array, and when find()
// gives npos, substr takes the whole field.
std::u16string row_text(const DispStringItem& row) {
  const std::u16string_view text(row.szText, std::size(row.szText));
  return std::u16string(text.substr(0, text.find(u'\0')));
}

// Both the keyword and the first control must be empty. A row with a keyword but no control does
// not end the dialog table; it just sets nothing.
bool table_end(const DispStringItem& row) { return row.szKeyword[0] == 0 && row.nCtrlId[0] == 0; }

// Gives one text to each control the row lists. An empty text leaves the template's own wording in
// place, id 0 ends the list early and negative ids are passed over.
void set_row_texts(HWND dialog, const DispStringItem& row) {
  const std::u16string text = row_text(row);
  if (text.empty()) return;
  for (int32_t id : row.nCtrlId) {
    if (id == 0) break;
    if (id > 0) SetDlgItemTextW(dialog, id, text.c_str());
  }
}

}  // namespace

// Restores the initial answers and empties queues and journal. This also drops what the
// environment scripted, since the environment is read only at first use. The picture library's
// handle survives.
FAKE_EXPORT void FakeUiproc_Reset() {
  std::lock_guard lk(fake().mu);
  fake().answers.clear();
  fake().dl_manager = TRUE;
  fake().fill_host_charge = FALSE;
  fake().auth = {};
  fake().encryption = {};
  fake().journal.clear();
  fake().device = JobDevice{};
}

FAKE_EXPORT void FakeUiproc_SetAuthDevOption(BOOL answer, int32_t feature, uint32_t option) {
  std::lock_guard lk(fake().mu);
  fake().auth = {answer, feature, option};
}

// Copies both strings, so the caller's buffers may go away after the call; a null becomes an empty
// string.
FAKE_EXPORT void FakeUiproc_SetEncryption(BOOL answer, const char* type, const char* passphrase) {
  std::lock_guard lk(fake().mu);
  fake().encryption = {answer, type ? type : "", passphrase ? passphrase : ""};
}

FAKE_EXPORT void FakeUiproc_QueueConstraint(int answer) {
  std::lock_guard lk(fake().mu);
  fake().answers.push_back(answer);
}

FAKE_EXPORT void FakeUiproc_FillHostCharge(BOOL fill) {
  std::lock_guard lk(fake().mu);
  fake().fill_host_charge = fill;
}

FAKE_EXPORT void FakeUiproc_SetDLManager(BOOL installed) {
  std::lock_guard lk(fake().mu);
  fake().dl_manager = installed;
}

FAKE_EXPORT DWORD FakeUiproc_Journal(char* buffer, DWORD size) {
  std::lock_guard lk(fake().mu);
  std::string text;
  for (const auto& line : fake().journal) text += (text.empty() ? "" : "\n") + line;
  // Copies the whole text or nothing: nine characters need a size of at least 10. The return value
  // is the needed size either way, so a caller can ask with a null buffer first and then allocate.
  if (buffer && size > text.size()) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size() + 1);
}

// Rows 1 to 5 hold the page framework's own texts; the rest set controls up
// to the first row without a control.
FAKE_EXPORT int ReplaceDlgDispStringCmnItem(HWND dialog, const DispStringItem* table) {
  note("texts common");
  if (!table) return 1;
  // Row 0 is set, rows 1 to 5 are passed over and setting resumes at row 6. The loop stops at the
  // first row without a control, even if it has a keyword, and at 256 rows at the latest.
  for (int n = 0; n < 256 && table[n].nCtrlId[0] != 0; ++n)
    if (n == 0 || n > 5) set_row_texts(dialog, table[n]);
  return 1;
}

// Row 0 is the caption.
FAKE_EXPORT int ReplaceDlgDispString(HWND dialog, const DispStringItem* table) {
  note("texts dialog");
  if (!table) return 1;
  if (!row_text(table[0]).empty()) SetWindowTextW(dialog, row_text(table[0]).c_str());
  // Unlike the common table, this one runs on past rows without a control until table_end() or row
  // 256.
  for (int n = 1; n < 256 && !table_end(table[n]); ++n) set_row_texts(dialog, table[n]);
  return 1;
}

FAKE_EXPORT HWND CreateToolWnd(HWND) {
  note("tooltip");
  return fake_uiproc_tooltip();
}

FAKE_EXPORT void StoreStopIconRectExp(HWND) { note("stop icons"); }

// Control 0 answers 199 and leaves the queue untouched, so an initial pass cannot use up an answer
// meant for a later control. With 5 queued, a call for control 0 gives 199 and the next one for
// control 1001 gives 5.
FAKE_EXPORT int DoConstraints(int, HWND, HWND tooltip, WORD control, int, int) {
  int answer = 199;
  {
    // The lock ends with this block because note() below takes it again.
    std::lock_guard lk(fake().mu);
    if (control != 0 && !fake().answers.empty()) {
      answer = fake().answers.front();
      fake().answers.pop_front();
    }
  }
  // A tooltip other than the marker from CreateToolWnd is flagged in the line, which shows a test
  // that the caller did not pass on the window it was given.
  note("constraints " + std::to_string(control) + " -> " + std::to_string(answer) +
       (tooltip == fake_uiproc_tooltip() ? "" : " (foreign tooltip)"));
  return answer;
}

FAKE_EXPORT void DispHintControl(HWND, LPARAM, WORD page) { note("hints " + std::to_string(page)); }

// A small stop sign, enough to see where the icons sit.
FAKE_EXPORT BOOL ReqDrawStopInfoIconExp(HWND, int control, const DRAWITEMSTRUCT* item) {
  note("draw icon " + std::to_string(control));
  if (!item) return FALSE;
  HBRUSH brush = CreateSolidBrush(RGB(200, 30, 30));
  RECT r = item->rcItem;
  // Negative amounts shrink the rectangle by 2 on each side, so a 16 by 16 item gets a 12 by 12
  // square with a margin around it.
  InflateRect(&r, -2, -2);
  FillRect(item->hDC, &r, brush);
  DeleteObject(brush);
  return TRUE;
}

FAKE_EXPORT BOOL IsInstalledDLManager() {
  note("dl manager");
  std::lock_guard lk(fake().mu);
  return fake().dl_manager;
}

// The picture library beside the stand-in, loaded once and kept.
FAKE_EXPORT HMODULE GetImgResInst() {
  note("imageres");
  std::lock_guard lk(fake().mu);
  // A failed load leaves the handle null, so the next call tries again. The lock is held across
  // the load, which keeps two threads from both loading the library.
  if (!fake().imageres)
    fake().imageres = LoadLibraryW(
        (platform::module_path(PLATFORM_THIS_MODULE()).parent_path() / "imageres.so").u16string().c_str());
  return fake().imageres;
}

FAKE_EXPORT INT_PTR MyDialogBox(HMODULE module, HWND parent, int template_id, DLGPROC proc, LPARAM parameter) {
  note("dialog " + std::to_string(template_id));
  return DialogBoxParamW(module, MAKEINTRESOURCEW(template_id), parent, proc, parameter);
}

// The sheet pages as the UI plug-in adds them. Each page notes its template
// and sheet kind when it opens ("page T doc|printer"); the first page of each
// sheet hands the apply to the plug-in's item callback as uiproc does
// ("apply doc|printer"). The quality page has no procedure here, so the
// plug-in adds it without one.
namespace {

// Builds the apply block and hands it to the plug-in's callback. The sheet handle, host callback
// and plug-in parameters live in the document context, so a printer sheet reaches them through
// pDocContext; without a built context or that link, nothing is journalled or called.
void notify_apply(const SheetContext* context) {
  if (!context || !context->byBuilt) return;
  const bool printer = context->byKind == kSheetPrinter;
  const SheetContext* doc_context = printer ? context->prn.pDocContext : context;
  if (!doc_context) return;
  const DocumentSheetContext& doc = doc_context->doc;
  ApplyNowBlock block{};
  block.hPropSheet = doc.hPropSheet;
  block.pOEMUIPSParam = doc.pOEMUIPSParam;
  block.pfnHostCallback = doc.pfnHostCallback;
  if (printer) {
    // The block points at the sheet's own option and host fields, not at copies, so what the
    // callback reads or writes there is the sheet's data. A document sheet leaves these pointers
    // as the block's initialiser set them.
    block.pDevOption = const_cast<DevOption*>(&context->prn.DevOpt);
    block.pHostCharge = const_cast<HostChargeBlock*>(&context->prn.HostCharge);
    // The flag is copied out so that the mutex is free again before note() and the callback, which
    // may itself call entries that lock.
    bool fill = false;
    {
      std::lock_guard lk(fake().mu);
      fill = fake().fill_host_charge != FALSE;
    }
    if (fill) {
      // A page that typed into every byte of both fields.
      std::fill(std::begin(block.pHostCharge->szHost), std::end(block.pHostCharge->szHost), u'X');
      std::fill(std::begin(block.pHostCharge->szChargeNumber), std::end(block.pHostCharge->szChargeNumber), '9');
    }
  }
  CPSUICBPARAM param{};
  param.cbSize = sizeof param;
  param.Reason = CPSUICB_REASON_APPLYNOW;
  param.UserData = reinterpret_cast<ULONG_PTR>(&block);
  // Journalled before the callback runs, so lines the callback causes follow the "apply" line. The
  // block lives on this stack frame and is valid only during the call.
  note(std::string("apply ") + (printer ? "printer" : "doc"));
  if (doc.pOEMCUIPParam && doc.pOEMCUIPParam->OEMCUIPCallback)
    doc.pOEMCUIPParam->OEMCUIPCallback(&param, doc.pOEMCUIPParam);
}

// Shared procedure behind the page exports. Opening stores the sheet context in the page's user
// data, and a later PSN_APPLY finds it there, as that message carries no context of its own.
INT_PTR page_proc(HWND page, UINT message, LPARAM lparam, int template_id, bool notifies) {
  if (message == WM_INITDIALOG) {
    // For a property sheet page, WM_INITDIALOG's lParam is the page record, and the context is
    // that record's own lParam.
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    const auto* context = record ? reinterpret_cast<const SheetContext*>(record->lParam) : nullptr;
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    const char* kind = !context || !context->byBuilt ? "none" : context->byKind == kSheetPrinter ? "printer" : "doc";
    // The device's report is kept in the document context, so a printer page looks through
    // pDocContext. That link may be null, in which case the line has no " device".
    const SheetContext* doc = context && context->byBuilt && context->byKind == kSheetPrinter
                                  ? context->prn.pDocContext
                                  : context;
    const bool device = doc && doc->byBuilt && doc->doc.StatusCache.bValid;
    note("page " + std::to_string(template_id) + " " + kind + (device ? " device" : ""));
    return TRUE;
  }
  if (message == WM_NOTIFY && notifies) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header && header->code == PSN_APPLY) {
      // FAKE_UIPROC_APPLY_QUESTION: the page asks before it applies, as a
      // page whose settings conflict does; No keeps the sheet open.
      if (const char* question = std::getenv("FAKE_UIPROC_APPLY_QUESTION")) {
        const std::u16string text = platform::to_utf16(question);
        if (MessageBoxW(page, text.c_str(), u"Fake Question", MB_YESNO | MB_ICONQUESTION) == IDNO) {
          // A dialog procedure's return value only says that the message was handled; the sheet
          // reads the verdict from DWLP_MSGRESULT, so both are needed.
          SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_INVALID);
          return TRUE;
        }
      }
      notify_apply(reinterpret_cast<const SheetContext*>(GetWindowLongPtrW(page, DWLP_USER)));
      SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

#define FAKE_PAGE(name, id, notifies) \
  FAKE_EXPORT INT_PTR name(HWND page, UINT message, WPARAM, LPARAM lparam) { \
    return page_proc(page, message, lparam, id, notifies); \
  }
// Page 100 notifies for the document sheet and page 102 for the printer sheet. Turning on a second
// page of one sheet would send its apply to the plug-in twice.
FAKE_PAGE(Prc_DocPaper1Proc, 100, true)
FAKE_PAGE(Prc_DocPaper2Proc, 101, false)
FAKE_PAGE(Prc_DocFinishingProc_T2, 110, false)
FAKE_PAGE(Prc_DocCoverPageProc, 112, false)
FAKE_PAGE(Prc_DocWOProc, 190, false)
FAKE_PAGE(Prc_DocOtherProc, 187, false)
FAKE_PAGE(Prc_PrnDeviceOptionProc, 102, true)
FAKE_PAGE(Prc_PrnSettingsProc, 107, false)

// Page titles: "Fake " and the keyword, except for the "Other" page, whose
// title the model lacks (its template's caption shows).
FAKE_EXPORT BOOL SetDispStringSingle(HMODULE, LPCSTR, LPCSTR keyword, LPWSTR text) {
  if (!keyword || !text || std::string_view(keyword) == "Prop_Other") return FALSE;
  const std::string title = std::string("Fake ") + keyword;
  // The loop runs one step past the title to write the NUL. No size is passed in, so the caller's
  // buffer must hold 5 characters for "Fake ", the keyword and the NUL: 16 for a keyword of ten.
  for (size_t i = 0; i <= title.size(); ++i) text[i] = static_cast<char16_t>(i < title.size() ? title[i] : 0);
  return TRUE;
}

// The job-start exports.

namespace {

// A session that also keeps the kind the device answered.
struct FakeSession : DCON_Session {
  WORD kind = 0;
};

// Makes a session the caller must give back through DCON_Cleanup. The detail is cut to leave the
// last byte of the zeroed field as NUL, and pszError points into the same object, so a session
// must not be copied by value.
FakeSession* new_session(LONG result, const std::string& detail) {
  auto* s = new FakeSession{};
  s->nResult = result;
  const size_t n = std::min(detail.size(), sizeof s->szErrorCopy - 1);
  std::memcpy(s->szErrorCopy, detail.data(), n);
  s->pszError = s->szErrorCopy;
  return s;
}

std::string text_of(LPCSTR address) { return address ? address : "(null)"; }

}  // namespace

FAKE_EXPORT void FakeUiproc_SetDevice(BOOL reachable, LONG result, WORD kind) {
  std::lock_guard lk(fake().mu);
  fake().device.reachable = reachable;
  fake().device.result = result;
  fake().device.kind = kind;
}

FAKE_EXPORT void FakeUiproc_QueueLogin(LONG result, const char* detail) {
  std::lock_guard lk(fake().mu);
  fake().device.logins.emplace_back(result, detail ? detail : "");
}

FAKE_EXPORT void FakeUiproc_QueueDialog(int answer) {
  std::lock_guard lk(fake().mu);
  fake().device.dialogs.push_back(answer);
}

FAKE_EXPORT void FakeUiproc_SetFormFile(const char16_t* path, const char16_t* name) {
  std::lock_guard lk(fake().mu);
  fake().device.form_chosen = path != nullptr;
  fake().device.form_path = path ? path : u"";
  fake().device.form_name = name ? name : u"";
}

// An unreachable device is still journalled but gives null. A non-zero result does give a session,
// which carries the code and the kind, so a test can tell the two failures apart.
FAKE_EXPORT DCON_Session* DCON_StartupAndGetAuth(HANDLE, LPCSTR address) {
  note("device kind " + text_of(address));
  std::lock_guard lk(fake().mu);
  if (!fake().device.reachable) return nullptr;
  auto* s = new_session(fake().device.result, "");
  s->kind = fake().device.kind;
  return s;
}

// The cast holds only for sessions made by new_session(). A session from a hidden login keeps kind
// 0, as does the answer for null.
FAKE_EXPORT WORD DCON_GetAuthType(const DCON_Session* session) {
  return session ? static_cast<const FakeSession*>(session)->kind : 0;
}

FAKE_EXPORT void DCON_Cleanup(DCON_Session* session) {
  note("cleanup");
  // Deletes through the derived type that new_session() allocated; a null session is journalled
  // too and the delete does nothing.
  delete static_cast<FakeSession*>(session);
}

// Takes the next queued login, or result 0 with no text once the queue is empty. It returns a
// session even for a failed login and does not look at the device's reachable flag.
FAKE_EXPORT DCON_Session* DCON_Hidden_StartupAndConnect(HANDLE, const OEMDEV*, LPCSTR address, BOOL use_saved,
                                                         BOOL) {
  note("login " + text_of(address) + " saved=" + std::to_string(use_saved));
  std::lock_guard lk(fake().mu);
  std::pair<LONG, std::string> answer{0, ""};
  if (!fake().device.logins.empty()) {
    answer = fake().device.logins.front();
    fake().device.logins.pop_front();
  }
  return new_session(answer.first, answer.second);
}

#ifndef FAKE_UIPROC_WITHOUT_JOB_UI
namespace {

// Common part of both login dialogs, which draw on one queue. An answer is used up even when param
// is null, and anything but OK leaves the job's record as it was.
int login_dialog(AuthDlgParam* param) {
  int answer = kAuthDialogOK;
  {
    std::lock_guard lk(fake().mu);
    if (!fake().device.dialogs.empty()) {
      answer = fake().device.dialogs.front();
      fake().device.dialogs.pop_front();
    }
  }
  if (answer == kAuthDialogOK && param && param->pOEMDev) {
    OEMDEV& dev = *param->pOEMDev;
    dev.byUserType = 1;
    const std::u16string_view user = u"dialog user";
    // Writes the whole field, so the rest of a longer earlier name is overwritten with NULs.
    for (size_t i = 0; i < std::size(dev.szUserName); ++i)
      dev.szUserName[i].set(i < user.size() ? user[i] : u'\0');
  }
  return answer;
}

}  // namespace

FAKE_EXPORT int Popup_UserAuthenticDlg(AuthDlgParam* param) {
  note("popup user");
  return login_dialog(param);
}

FAKE_EXPORT int Popup_MiddleServerAuthenticDlg(AuthDlgParam* param) {
  note("popup middle");
  return login_dialog(param);
}

FAKE_EXPORT BOOL GetFormFileName(FormFileRequest* request) {
  note("form file");
  std::lock_guard lk(fake().mu);
  if (!fake().device.form_chosen || !request) return FALSE;
  const auto& d = fake().device;
  // Both fields are cleared first and at most one character less than their size is copied, so a
  // path or name that is too long is cut but still ends in a NUL.
  std::fill(std::begin(request->szFormPath), std::end(request->szFormPath), u'\0');
  std::fill(std::begin(request->szFormName), std::end(request->szFormName), u'\0');
  std::copy_n(d.form_path.begin(), std::min(d.form_path.size(), kFormPathChars - 1), request->szFormPath);
  std::copy_n(d.form_name.begin(), std::min(d.form_name.size(), kFormNameChars - 1), request->szFormName);
  return TRUE;
}
#endif
// --- the device login and printer set-up exports of the UI plug-in ----------

FAKE_EXPORT BOOL DCON_GetAuthDevOption(HANDLE, LPCSTR address, DevOption* devoption, int* changed) {
  note(std::string("auth ") + (address ? address : "(null)"));
  std::lock_guard lk(fake().mu);
  const DeviceAuth& a = fake().auth;
  if (changed) *changed = 0;
  if (!a.answer || !devoption) return FALSE;
  // Reports a change only when the entry really differs: with entry 3 holding 1 and option 2
  // scripted, the first call stores 2 and sets changed to 1, the second sets it to 0. A feature
  // outside the table still answers TRUE but writes nothing.
  if (a.feature >= 0 && static_cast<size_t>(a.feature) < kDevOptionMaxFeatures &&
      devoption->Option[a.feature].get() != a.option) {
    devoption->Option[a.feature] = a.option;
    if (changed) *changed = 1;
  }
  return TRUE;
}

FAKE_EXPORT BOOL DCON_GetEncryption(HWND parent, HANDLE, LPCSTR address, const DevOption*, const OEMDEV* dev,
                                    int* succeeded, void* setting) {
  note(std::string("encryption ") + (address ? address : "(null)") + (parent ? " shown" : " hidden") +
       (dev ? "" : " without a record"));
  std::lock_guard lk(fake().mu);
  const DeviceEncryption& e = fake().encryption;
  if (succeeded) *succeeded = 0;
  if (!e.answer || !setting) return FALSE;
  auto* out = static_cast<char*>(setting);
  // The setting must have room for 64 bytes: type at 0 and passphrase at 32. Clearing it first and
  // copying at most 31 bytes into each half leaves both ended by a NUL; a passphrase of 40
  // characters keeps its first 31.
  std::memset(out, 0, 64);
  std::memcpy(out, e.type.data(), std::min<size_t>(e.type.size(), 31));
  std::memcpy(out + 32, e.passphrase.data(), std::min<size_t>(e.passphrase.size(), 31));
  if (succeeded) *succeeded = 1;
  return TRUE;
}

FAKE_EXPORT BOOL Prc_RegDefWMarkW(LPCWSTR printer) {
  note("watermarks " + platform::to_utf8(printer ? printer : u"(null)"));
  return TRUE;
}

FAKE_EXPORT BOOL SetEasySetPreset(LPCWSTR printer) {
  note("presets " + platform::to_utf8(printer ? printer : u"(null)"));
  return TRUE;
}

FAKE_EXPORT void SetUIAesKeyInfo(HANDLE printer) {
  note(printer ? "aes key" : "aes key without a printer");
}

// The stand-in's exports have the types uiproc's callers bind them by.
static_assert(std::is_same_v<decltype(&ReplaceDlgDispStringCmnItem), peers::uiproc::ReplaceDlgDispStringCmnItemFn>);
static_assert(std::is_same_v<decltype(&ReplaceDlgDispString), peers::uiproc::ReplaceDlgDispStringFn>);
static_assert(std::is_same_v<decltype(&CreateToolWnd), peers::uiproc::CreateToolWndFn>);
static_assert(std::is_same_v<decltype(&StoreStopIconRectExp), peers::uiproc::StoreStopIconRectExpFn>);
static_assert(std::is_same_v<decltype(&DoConstraints), peers::uiproc::DoConstraintsFn>);
static_assert(std::is_same_v<decltype(&DispHintControl), peers::uiproc::DispHintControlFn>);
static_assert(std::is_same_v<decltype(&ReqDrawStopInfoIconExp), peers::uiproc::ReqDrawStopInfoIconExpFn>);
static_assert(std::is_same_v<decltype(&IsInstalledDLManager), peers::uiproc::IsInstalledDLManagerFn>);
static_assert(std::is_same_v<decltype(&GetImgResInst), peers::uiproc::GetImgResInstFn>);
static_assert(std::is_same_v<decltype(&MyDialogBox), peers::uiproc::MyDialogBoxFn>);
static_assert(std::is_same_v<decltype(&SetDispStringSingle), peers::uiproc::SetDispStringSingleFn>);
static_assert(std::is_same_v<decltype(&DCON_StartupAndGetAuth), peers::uiproc::DCON_StartupAndGetAuthFn>);
static_assert(std::is_same_v<decltype(&DCON_GetAuthType), peers::uiproc::DCON_GetAuthTypeFn>);
static_assert(std::is_same_v<decltype(&DCON_Cleanup), peers::uiproc::DCON_CleanupFn>);
static_assert(std::is_same_v<decltype(&DCON_Hidden_StartupAndConnect), peers::uiproc::DCON_Hidden_StartupAndConnectFn>);
#ifndef FAKE_UIPROC_WITHOUT_JOB_UI
// These checks need the same condition as the definitions above, because a build without the job
// dialogs does not declare these functions here.
static_assert(std::is_same_v<decltype(&Popup_UserAuthenticDlg), peers::uiproc::Popup_UserAuthenticDlgFn>);
static_assert(std::is_same_v<decltype(&Popup_MiddleServerAuthenticDlg), peers::uiproc::Popup_MiddleServerAuthenticDlgFn>);
static_assert(std::is_same_v<decltype(&GetFormFileName), peers::uiproc::GetFormFileNameFn>);
#endif
static_assert(std::is_same_v<decltype(&DCON_GetAuthDevOption), peers::uiproc::DCON_GetAuthDevOptionFn>);
static_assert(std::is_same_v<decltype(&DCON_GetEncryption), peers::uiproc::DCON_GetEncryptionFn>);
static_assert(std::is_same_v<decltype(&Prc_RegDefWMarkW), peers::uiproc::Prc_RegDefWMarkWFn>);
static_assert(std::is_same_v<decltype(&SetEasySetPreset), peers::uiproc::SetEasySetPresetFn>);
static_assert(std::is_same_v<decltype(&SetUIAesKeyInfo), peers::uiproc::SetUIAesKeyInfoFn>);
