/*
 * Translates style bits to their names and back, and system window classes between ordinal and
 * name. The tables are the shared data: style_text runs a style through the tables that fit its
 * kind, with name_bits removing the bits each name accounts for, and style_value searches all
 * tables for a name. Bits that no table explains are printed in hex, so OR-ing the printed parts
 * gives the original style. Table order matters where entries overlap, because the first match
 * takes the bits.
 */
#include "names.h"

#include <platform/format.h>
#include <platform/text.h>

#include <span>
#include <vector>

namespace rescomp {

namespace {

// A name for the bits of mask equal to value. Flags have mask == value;
// enumerated fields (button kinds, combo box kinds) name one value of a mask.
struct StyleName {
  std::string_view name;
  uint32_t value;
  // The bits the name accounts for. The whole field is compared with value, and the whole field is
  // cleared after a match.
  uint32_t mask;
};
// With mask equal to value, a flag of several bits matches only when all of them are set.
constexpr StyleName flag(std::string_view n, uint32_t v) { return {n, v, v}; }

// Window styles shared by dialogs and controls (WS_CAPTION before its parts).
constexpr StyleName kWindow[] = {
    flag("WS_POPUP", 0x80000000), flag("WS_CHILD", 0x40000000),      flag("WS_MINIMIZE", 0x20000000),
    flag("WS_VISIBLE", 0x10000000), flag("WS_DISABLED", 0x08000000), flag("WS_CLIPSIBLINGS", 0x04000000),
    flag("WS_CLIPCHILDREN", 0x02000000), flag("WS_MAXIMIZE", 0x01000000), flag("WS_CAPTION", 0x00C00000),
    flag("WS_BORDER", 0x00800000), flag("WS_DLGFRAME", 0x00400000),  flag("WS_VSCROLL", 0x00200000),
    flag("WS_HSCROLL", 0x00100000), flag("WS_SYSMENU", 0x00080000),  flag("WS_THICKFRAME", 0x00040000),
};
// The two bits whose names differ between top-level windows and controls.
constexpr StyleName kControlBits[] = {flag("WS_GROUP", 0x00020000), flag("WS_TABSTOP", 0x00010000)};
constexpr StyleName kFrameBits[] = {flag("WS_MINIMIZEBOX", 0x00020000), flag("WS_MAXIMIZEBOX", 0x00010000)};

// DS_SHELLFONT is 0x40 and 0x08 together, so it stands before DS_FIXEDSYS and DS_SETFONT. Placed
// after them it would never match, since they would already have taken its bits.
constexpr StyleName kDialog[] = {
    flag("DS_SHELLFONT", 0x0048),   flag("DS_ABSALIGN", 0x0001),    flag("DS_SYSMODAL", 0x0002),      flag("DS_3DLOOK", 0x0004),
    flag("DS_FIXEDSYS", 0x0008),    flag("DS_NOFAILCREATE", 0x0010),  flag("DS_LOCALEDIT", 0x0020),
    flag("DS_SETFONT", 0x0040),     flag("DS_MODALFRAME", 0x0080),    flag("DS_NOIDLEMSG", 0x0100),
    flag("DS_SETFOREGROUND", 0x0200), flag("DS_CONTROL", 0x0400),     flag("DS_CENTER", 0x0800),
    flag("DS_CENTERMOUSE", 0x1000), flag("DS_CONTEXTHELP", 0x2000),
};

// Bits without an entry are not lost: 0x00080000 comes out in hex.
constexpr StyleName kExtended[] = {
    flag("WS_EX_DLGMODALFRAME", 0x1),   flag("WS_EX_NOPARENTNOTIFY", 0x4), flag("WS_EX_TOPMOST", 0x8),
    flag("WS_EX_ACCEPTFILES", 0x10),    flag("WS_EX_TRANSPARENT", 0x20),   flag("WS_EX_MDICHILD", 0x40),
    flag("WS_EX_TOOLWINDOW", 0x80),     flag("WS_EX_WINDOWEDGE", 0x100),   flag("WS_EX_CLIENTEDGE", 0x200),
    flag("WS_EX_CONTEXTHELP", 0x400),   flag("WS_EX_RIGHT", 0x1000),       flag("WS_EX_RTLREADING", 0x2000),
    flag("WS_EX_LEFTSCROLLBAR", 0x4000), flag("WS_EX_CONTROLPARENT", 0x10000), flag("WS_EX_STATICEDGE", 0x20000),
    flag("WS_EX_APPWINDOW", 0x40000),
};

// The low four bits hold one button kind, not four flags. With mask 0xF the value 3 is
// BS_AUTOCHECKBOX; as flags it would read as BS_DEFPUSHBUTTON plus BS_CHECKBOX. The alignment
// fields 0x300 and 0xC00 work the same way, so BS_CENTER is not taken for BS_LEFT plus BS_RIGHT.
constexpr StyleName kButton[] = {
    {"BS_PUSHBUTTON", 0x0, 0xF},  {"BS_DEFPUSHBUTTON", 0x1, 0xF}, {"BS_CHECKBOX", 0x2, 0xF},
    {"BS_AUTOCHECKBOX", 0x3, 0xF}, {"BS_RADIOBUTTON", 0x4, 0xF},  {"BS_3STATE", 0x5, 0xF},
    {"BS_AUTO3STATE", 0x6, 0xF},  {"BS_GROUPBOX", 0x7, 0xF},      {"BS_USERBUTTON", 0x8, 0xF},
    {"BS_AUTORADIOBUTTON", 0x9, 0xF}, {"BS_PUSHBOX", 0xA, 0xF},   {"BS_OWNERDRAW", 0xB, 0xF},
    flag("BS_LEFTTEXT", 0x20),    flag("BS_ICON", 0x40),          flag("BS_BITMAP", 0x80),
    {"BS_CENTER", 0x300, 0x300},  {"BS_LEFT", 0x100, 0x300},      {"BS_RIGHT", 0x200, 0x300},
    {"BS_VCENTER", 0xC00, 0xC00}, {"BS_TOP", 0x400, 0xC00},       {"BS_BOTTOM", 0x800, 0xC00},
    flag("BS_PUSHLIKE", 0x1000),  flag("BS_MULTILINE", 0x2000),   flag("BS_NOTIFY", 0x4000),
    flag("BS_FLAT", 0x8000),
};

constexpr StyleName kEdit[] = {
    {"ES_LEFT", 0x0, 0x3},         {"ES_CENTER", 0x1, 0x3},        {"ES_RIGHT", 0x2, 0x3},
    flag("ES_MULTILINE", 0x4),     flag("ES_UPPERCASE", 0x8),      flag("ES_LOWERCASE", 0x10),
    flag("ES_PASSWORD", 0x20),     flag("ES_AUTOVSCROLL", 0x40),   flag("ES_AUTOHSCROLL", 0x80),
    flag("ES_NOHIDESEL", 0x100),   flag("ES_OEMCONVERT", 0x400),   flag("ES_READONLY", 0x800),
    flag("ES_WANTRETURN", 0x1000), flag("ES_NUMBER", 0x2000),
};

// The kind takes five bits here (mask 0x1F), and the ellipsis modes share the two bits of 0xC000:
// 0x4000, 0x8000 and both together are three separate names.
constexpr StyleName kStatic[] = {
    {"SS_LEFT", 0x0, 0x1F},         {"SS_CENTER", 0x1, 0x1F},       {"SS_RIGHT", 0x2, 0x1F},
    {"SS_ICON", 0x3, 0x1F},         {"SS_BLACKRECT", 0x4, 0x1F},    {"SS_GRAYRECT", 0x5, 0x1F},
    {"SS_WHITERECT", 0x6, 0x1F},    {"SS_BLACKFRAME", 0x7, 0x1F},   {"SS_GRAYFRAME", 0x8, 0x1F},
    {"SS_WHITEFRAME", 0x9, 0x1F},   {"SS_USERITEM", 0xA, 0x1F},     {"SS_SIMPLE", 0xB, 0x1F},
    {"SS_LEFTNOWORDWRAP", 0xC, 0x1F}, {"SS_OWNERDRAW", 0xD, 0x1F},  {"SS_BITMAP", 0xE, 0x1F},
    {"SS_ENHMETAFILE", 0xF, 0x1F},  {"SS_ETCHEDHORZ", 0x10, 0x1F},  {"SS_ETCHEDVERT", 0x11, 0x1F},
    {"SS_ETCHEDFRAME", 0x12, 0x1F}, flag("SS_REALSIZECONTROL", 0x40), flag("SS_NOPREFIX", 0x80),
    flag("SS_NOTIFY", 0x100),       flag("SS_CENTERIMAGE", 0x200),  flag("SS_RIGHTJUST", 0x400),
    flag("SS_REALSIZEIMAGE", 0x800), flag("SS_SUNKEN", 0x1000),     flag("SS_EDITCONTROL", 0x2000),
    {"SS_WORDELLIPSIS", 0xC000, 0xC000}, {"SS_ENDELLIPSIS", 0x4000, 0xC000}, {"SS_PATHELLIPSIS", 0x8000, 0xC000},
};

constexpr StyleName kListBox[] = {
    flag("LBS_NOTIFY", 0x1),           flag("LBS_SORT", 0x2),             flag("LBS_NOREDRAW", 0x4),
    flag("LBS_MULTIPLESEL", 0x8),      flag("LBS_OWNERDRAWFIXED", 0x10),  flag("LBS_OWNERDRAWVARIABLE", 0x20),
    flag("LBS_HASSTRINGS", 0x40),      flag("LBS_USETABSTOPS", 0x80),     flag("LBS_NOINTEGRALHEIGHT", 0x100),
    flag("LBS_MULTICOLUMN", 0x200),    flag("LBS_WANTKEYBOARDINPUT", 0x400), flag("LBS_EXTENDEDSEL", 0x800),
    flag("LBS_DISABLENOSCROLL", 0x1000), flag("LBS_NODATA", 0x2000),      flag("LBS_NOSEL", 0x4000),
};

// SBS_HORZ is 0, so it can be looked up by name but is not printed; a horizontal bar shows no
// class style.
constexpr StyleName kScrollBar[] = {{"SBS_HORZ", 0x0, 0x1}, {"SBS_VERT", 0x1, 0x1}};

// The kinds start at 1. A style with both low bits clear gets no kind name.
constexpr StyleName kComboBox[] = {
    {"CBS_SIMPLE", 0x1, 0x3},            {"CBS_DROPDOWN", 0x2, 0x3},           {"CBS_DROPDOWNLIST", 0x3, 0x3},
    flag("CBS_OWNERDRAWFIXED", 0x10),    flag("CBS_OWNERDRAWVARIABLE", 0x20),  flag("CBS_AUTOHSCROLL", 0x40),
    flag("CBS_OEMCONVERT", 0x80),        flag("CBS_SORT", 0x100),              flag("CBS_HASSTRINGS", 0x200),
    flag("CBS_NOINTEGRALHEIGHT", 0x400), flag("CBS_DISABLENOSCROLL", 0x800),   flag("CBS_UPPERCASE", 0x2000),
    flag("CBS_LOWERCASE", 0x4000),
};

constexpr StyleName kListView[] = {
    {"LVS_ICON", 0x0, 0x3},           {"LVS_REPORT", 0x1, 0x3},          {"LVS_SMALLICON", 0x2, 0x3},
    {"LVS_LIST", 0x3, 0x3},           flag("LVS_SINGLESEL", 0x4),        flag("LVS_SHOWSELALWAYS", 0x8),
    flag("LVS_SORTASCENDING", 0x10),  flag("LVS_SORTDESCENDING", 0x20),  flag("LVS_SHAREIMAGELISTS", 0x40),
    flag("LVS_NOLABELWRAP", 0x80),    flag("LVS_AUTOARRANGE", 0x100),    flag("LVS_EDITLABELS", 0x200),
    flag("LVS_OWNERDRAWFIXED", 0x400), flag("LVS_ALIGNLEFT", 0x800),     flag("LVS_OWNERDATA", 0x1000),
    flag("LVS_NOSCROLL", 0x2000),     flag("LVS_NOCOLUMNHEADER", 0x4000), flag("LVS_NOSORTHEADER", 0x8000),
};

constexpr StyleName kUpDown[] = {
    flag("UDS_WRAP", 0x1),       flag("UDS_SETBUDDYINT", 0x2), flag("UDS_ALIGNRIGHT", 0x4),
    flag("UDS_ALIGNLEFT", 0x8),  flag("UDS_AUTOBUDDY", 0x10),  flag("UDS_ARROWKEYS", 0x20),
    flag("UDS_HORZ", 0x40),      flag("UDS_NOTHOUSANDS", 0x80), flag("UDS_HOTTRACK", 0x100),
};

// TBS_TOP and TBS_LEFT are the same bit. TBS_TOP stands first and takes it, so the text says
// TBS_TOP for a vertical trackbar too; TBS_LEFT is there for style_value.
constexpr StyleName kTrackbar[] = {
    flag("TBS_AUTOTICKS", 0x1),      flag("TBS_VERT", 0x2),          flag("TBS_TOP", 0x4),
    flag("TBS_BOTH", 0x8),           flag("TBS_NOTICKS", 0x10),      flag("TBS_ENABLESELRANGE", 0x20),
    flag("TBS_FIXEDLENGTH", 0x40),   flag("TBS_NOTHUMB", 0x80),      flag("TBS_TOOLTIPS", 0x100),
    {"TBS_HORZ", 0x0, 0x2},          {"TBS_BOTTOM", 0x0, 0x4},       {"TBS_LEFT", 0x4, 0x4},
    {"TBS_RIGHT", 0x0, 0x4},
};

constexpr StyleName kTab[] = {
    flag("TCS_SCROLLOPPOSITE", 0x1), flag("TCS_BOTTOM", 0x2),     flag("TCS_MULTISELECT", 0x4),
    flag("TCS_FLATBUTTONS", 0x8),    flag("TCS_FORCEICONLEFT", 0x10), flag("TCS_FORCELABELLEFT", 0x20),
    flag("TCS_HOTTRACK", 0x40),      flag("TCS_VERTICAL", 0x80),  flag("TCS_BUTTONS", 0x100),
    flag("TCS_MULTILINE", 0x200),    flag("TCS_FIXEDWIDTH", 0x400), flag("TCS_RAGGEDRIGHT", 0x800),
    flag("TCS_FOCUSONBUTTONDOWN", 0x1000), flag("TCS_OWNERDRAWFIXED", 0x2000), flag("TCS_TOOLTIPS", 0x4000),
    flag("TCS_FOCUSNEVER", 0x8000),
};

// The tables style_value searches. A new table has to be added here for its names to be found, and
// also to class_table if it belongs to a control class.
constexpr std::span<const StyleName> kAllTables[] = {kWindow, kControlBits, kFrameBits, kDialog, kExtended,
                                                     kButton, kEdit,        kStatic,    kListBox, kScrollBar,
                                                     kComboBox, kListView, kUpDown,     kTrackbar, kTab};

// The class-specific table of a control class.
std::span<const StyleName> class_table(const platform::TemplateName& cls) {
  // System classes are matched by ordinal and the common controls by name, ignoring ASCII case.
  // Any other class gets an empty table, so its own bits end up in hex: 0x50000003 prints
  // "WS_CHILD | WS_VISIBLE | 0x00000003".
  if (cls.ordinal) {
    switch (*cls.ordinal) {
      case 0x80: return kButton;
      case 0x81: return kEdit;
      case 0x82: return kStatic;
      case 0x83: return kListBox;
      case 0x84: return kScrollBar;
      case 0x85: return kComboBox;
    }
    return {};
  }
  if (platform::iequals_ascii(cls.text, u"SysListView32")) return kListView;
  if (platform::iequals_ascii(cls.text, u"msctls_updown32")) return kUpDown;
  if (platform::iequals_ascii(cls.text, u"msctls_trackbar32")) return kTrackbar;
  if (platform::iequals_ascii(cls.text, u"SysTabControl32")) return kTab;
  return {};
}

void name_bits(uint32_t& rest, std::span<const StyleName> table, std::vector<std::string>& out) {
  for (const auto& n : table) {
    // A zero value would match whenever its field is clear, even when an earlier name has just
    // cleared it: after TBS_TOP takes bit 0x4, TBS_BOTTOM and TBS_RIGHT would match as well. Names
    // of value 0 are therefore not printed.
    if (n.value == 0 || (rest & n.mask) != n.value) continue;
    out.emplace_back(n.name);
    // rest is the caller's variable, so bits named here are gone for later entries and for the
    // tables that follow.
    rest &= ~n.mask;
  }
}

}  // namespace

// Case-sensitive, and the first match wins, so a name must not stand for different values in two
// tables. An empty result means an unknown name; BS_PUSHBUTTON is known and gives 0.
std::optional<uint32_t> style_value(std::string_view name) {
  for (auto table : kAllTables)
    for (const auto& n : table)
      if (n.name == name) return n.value;
  return std::nullopt;
}

std::string style_text(uint32_t style, StyleOf of, const platform::TemplateName& cls) {
  std::vector<std::string> parts;
  uint32_t rest = style;
  const bool control = of == StyleOf::Control;
  switch (of) {
    case StyleOf::Dialog:
    case StyleOf::Control:
      // The shared window styles go first, then the two bits whose meaning depends on the kind of
      // window: 0x00010000 is WS_TABSTOP on a control but WS_MAXIMIZEBOX on a dialog. The class's
      // own bits come last.
      name_bits(rest, kWindow, parts);
      name_bits(rest, control ? std::span<const StyleName>(kControlBits) : kFrameBits, parts);
      name_bits(rest, control ? class_table(cls) : std::span<const StyleName>(kDialog), parts);
      break;
    case StyleOf::DialogEx:
    case StyleOf::ControlEx:
      name_bits(rest, kExtended, parts);
      break;
  }
  // Whatever is left goes out as one hex number. The empty test covers a style of 0, which prints
  // as 0x00000000 and not as an empty string.
  if (rest != 0 || parts.empty()) {
    parts.push_back(platform::format8("0x%08X", rest));
  }
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += " | ";
    out += p;
  }
  return out;
}

// The system classes have the ordinals 0x80 to 0x85.
std::optional<uint16_t> system_class_ordinal(std::string_view name) {
  // Counts up until an ordinal has no class name, so it relies on the system ordinals being
  // contiguous. The comparison ignores ASCII case: "EDIT" gives 0x81.
  for (WORD ordinal = 0x80; !platform::system_class_for_ordinal(ordinal).empty(); ++ordinal)
    if (platform::iequals_ascii(platform::to_utf16(name), platform::system_class_for_ordinal(ordinal))) return ordinal;
  return std::nullopt;
}

// Empty for an ordinal outside the system classes, which class_text in dump.cpp then prints as '#'
// and the number.
std::optional<std::string> system_class_name(uint16_t ordinal) {
  const auto name = platform::system_class_for_ordinal(ordinal);
  if (name.empty()) return std::nullopt;
  return platform::to_utf8(name);
}

}  // namespace rescomp
