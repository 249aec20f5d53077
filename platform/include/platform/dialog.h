// Dialogs: binary dialog templates (classic and extended), the dialog manager
// and modal dialogs.
//
// Dialog units: a dialog's base units come from the font its template names,
// as the OS computes them at 96 dpi: the average width of the 52 Latin
// letters (rounded) by the font's height, so that a label of 8 units holds a
// line of its text (x pixels = units * base x / 4, y pixels = units * base y
// / 8, rounded as MulDiv does). A template without a font takes the system
// font's, 8 x 16, which GetDialogBaseUnits answers.
//
// Modal dialogs run a loop of their own until EndDialog. Tests and scripts act
// on an open modal dialog through platform::script (script.h): a queued
// script runs once the dialog is initialised, shown and its queue is empty.
// When the queue is empty and there is no script, or its script has run and
// returned, nobody is left to end the dialog: the loop ends it with IDCANCEL.
#pragma once

#include <platform/le.h>
#include <platform/msgbox.h>
#include <platform/result.h>
#include <platform/window.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Dialog manager messages and answers.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The dialog's own window bytes, for Get/SetWindowLongPtrW.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
// What a dialog class reserves in cbWndExtra.
constexpr int DLGWINDOWEXTRA = 30;
static_assert(DWLP_USER + static_cast<int>(sizeof(LONG_PTR)) <= DLGWINDOWEXTRA);

// The system dialog class, "#32770".
constexpr ATOM kDialogClassAtom = 0x8002;
inline LPCWSTR const WC_DIALOG = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kDialogClassAtom));

// The fixed header of a classic template, as it lies in memory (2-byte
// packing, little-endian): then menu, class, title, and with DS_SETFONT the
// point size and face; each item starts on a 4-byte boundary.
struct DLGTEMPLATE {
  Le<uint32_t> style;
  Le<uint32_t> dwExtendedStyle;
  Le<uint16_t> cdit;
  Le<int16_t> x;
  Le<int16_t> y;
  Le<int16_t> cx;
  Le<int16_t> cy;
};
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(offsetof(DLGTEMPLATE, dwExtendedStyle) == 4 && offsetof(DLGTEMPLATE, cdit) == 8 &&
              offsetof(DLGTEMPLATE, x) == 10 && offsetof(DLGTEMPLATE, cy) == 16);
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

struct DLGITEMTEMPLATE {
  Le<uint32_t> style;
  Le<uint32_t> dwExtendedStyle;
  Le<int16_t> x;
  Le<int16_t> y;
  Le<int16_t> cx;
  Le<int16_t> cy;
  Le<uint16_t> id;
};
static_assert(sizeof(DLGITEMTEMPLATE) == 18);
static_assert(offsetof(DLGITEMTEMPLATE, x) == 8 && offsetof(DLGITEMTEMPLATE, id) == 16);

// The extended forms (dlgVer 1, signature 0xFFFF), which the OS documents but
// declares in no header.
struct DialogTemplateExHeader {
  Le<uint16_t> dlgVer;
  Le<uint16_t> signature;
  Le<uint32_t> helpID;
  Le<uint32_t> exStyle;
  Le<uint32_t> style;
  Le<uint16_t> cDlgItems;
  Le<int16_t> x;
  Le<int16_t> y;
  Le<int16_t> cx;
  Le<int16_t> cy;
};
static_assert(sizeof(DialogTemplateExHeader) == 26);
static_assert(offsetof(DialogTemplateExHeader, helpID) == 4 && offsetof(DialogTemplateExHeader, style) == 12 &&
              offsetof(DialogTemplateExHeader, cDlgItems) == 16 && offsetof(DialogTemplateExHeader, cy) == 24);

struct DialogItemTemplateEx {
  Le<uint32_t> helpID;
  Le<uint32_t> exStyle;
  Le<uint32_t> style;
  Le<int16_t> x;
  Le<int16_t> y;
  Le<int16_t> cx;
  Le<int16_t> cy;
  Le<uint32_t> id;
};
static_assert(sizeof(DialogItemTemplateEx) == 24);
static_assert(offsetof(DialogItemTemplateEx, style) == 8 && offsetof(DialogItemTemplateEx, x) == 12 &&
              offsetof(DialogItemTemplateEx, id) == 20);

// Dialogs.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
// -1 (last error set) when the dialog cannot be created.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);
// Handles the dialog keyboard (Tab, arrows, Enter, Escape) for a message meant
// for the dialog or one of its controls, and dispatches every such message.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);

BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int max);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Skips leading blanks and reads decimal digits up to the first other
// character; translated is FALSE (and the result 0) without digits, with a
// minus sign on an unsigned read, or when the number does not fit.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
// Controls count when they are visible and enabled; WS_EX_CONTROLPARENT
// children (child dialogs) are entered rather than taken as one control.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

namespace platform {

// A name in a template: empty, a string, or an ordinal (0xFFFF then a WORD).
struct TemplateName {
  std::u16string text;
  std::optional<WORD> ordinal;

  bool empty() const { return !ordinal && text.empty(); }
  static TemplateName of(std::u16string_view s) { return {std::u16string(s), std::nullopt}; }
  static TemplateName of(WORD id) { return {{}, id}; }
};

struct DialogItem {
  DWORD style = 0;
  DWORD ex_style = 0;
  DWORD help_id = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;  // a WORD in classic templates
  TemplateName class_name;  // ordinals 0x80 to 0x85 name the system classes
  TemplateName title;
  std::vector<std::byte> creation_data;
};

struct DialogTemplate {
  bool extended = false;
  DWORD help_id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName class_name;
  std::u16string title;
  // With DS_SETFONT (or DS_SHELLFONT).
  WORD point_size = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string face;
  std::vector<DialogItem> items;
};

// The base units of a template's own font (DS_SETFONT), else the system's.
SIZE dialog_base_units(const DialogTemplate& t);

// Reads a template from its bytes; every count, name and item is checked
// against the bytes given (ERROR_INVALID_DATA, with the offset).
Result<DialogTemplate> parse_dialog_template(std::span<const std::byte> bytes);
// The bytes of a template, classic or extended as t.extended says. Classic
// templates cannot carry help ids, ids above 0xFFFF or font weights.
Result<std::vector<std::byte>> write_dialog_template(const DialogTemplate& t);
// The name of the system class for a template ordinal (0x80 "Button" ...).
std::u16string_view system_class_for_ordinal(WORD ordinal);

// Where DialogBoxParamW and CreateDialogParamW find templates by module and
// name: the templates registered here first, then each source in the order
// added (the resource loader adds one). A name is a string or an id.
void register_dialog_template(HINSTANCE module, WORD id, std::vector<std::byte> bytes);
void unregister_dialog_templates(HINSTANCE module);
using DialogTemplateSource = std::function<std::optional<std::vector<std::byte>>(HINSTANCE, LPCWSTR)>;
void add_dialog_template_source(DialogTemplateSource source);
std::optional<std::vector<std::byte>> find_dialog_template(HINSTANCE module, LPCWSTR name);

// The same creation from template bytes of known size. A dialog made from a
// template id has that id as its window id (GWLP_ID) before WM_INITDIALOG,
// as DialogBoxParamW, CreateDialogParamW and property pages give it;
// template_id is that id for a copy of such a template made in memory (0:
// none).
HWND create_dialog(std::span<const std::byte> tmpl, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                   WORD template_id = 0);
INT_PTR dialog_box(std::span<const std::byte> tmpl, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                   WORD template_id = 0);

}  // namespace platform
