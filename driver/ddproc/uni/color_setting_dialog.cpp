#include "color_setting_dialog.h"

#include "color_definitions.h"
#include "devproc_state.h"
#include "dialog_support.h"
#include "dialog_texts.h"

#include <common/record_text.h>
#include <common/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/text.h>
#include <platform/window.h>

#include <cstring>
#include <span>
#include <string>

namespace {

// uiproc's entries the dialog binds by name.
using ReplaceTextsFn = void (*)(HWND, const DispStringItem*);
using CreateToolWndFn = HWND (*)(HWND);
using StoreStopIconRectFn = void (*)(HWND);
using DoConstraintsFn = int (*)(int, HWND, HWND, WORD, int, int);
using DispHintControlFn = void (*)(HWND, LPARAM, WORD);
using IsInstalledDLManagerFn = BOOL (*)();
using ReqDrawStopInfoIconFn = BOOL (*)(HWND, int, const DRAWITEMSTRUCT*);

constexpr UINT kRefreshProfiles = 1124;  // from uiproc after profile management
constexpr int kDownloadManagerButton = 1393;
constexpr int kManageProfilesButton = 1528;
constexpr int kManageProfilesIcon = 1529;

// Process-wide: one colour dialog is open at a time.
struct DialogState {
  DoConstraintsFn constraints = nullptr;
  DispHintControlFn hints = nullptr;
  HWND tooltip = nullptr;
  WORD hint_page = 0;
};
DialogState g_state;

enum class Kind {
  Choice,      // colour matching, gray treatment, halftone: byte field, no fallback
  RgbSource,   // 16-bit value and profile record, printer RGB-source profiles
  Destination, // mode and profile record, printer destination profiles
  Simulation,  // nSimProfileMode and SimProfile, printer simulation profiles
  Word,        // 16-bit value, first entry when unknown
  Check,       // byte, 0 or 1
};

using ListFn = std::span<const OptionItem> (*)(SheetHandle);
using ByteFn = BYTE* (*)(OEMDEV&);
using WordFn = Le<int16_t>* (*)(OEMDEV&);
using RecordFn = ProfileEntry* (*)(OEMDEV&);

struct Setting {
  int control;
  Kind kind;
  ListFn list = nullptr;
  ByteFn byte = nullptr;
  WordFn word = nullptr;
  RecordFn record = nullptr;
  int32_t changed_result = 1;  // the change procedure's result
};

struct ColorTemplate {
  WORD hint_page;
  std::span<const Setting> settings;  // in showing and storing order
  std::span<const int> read_only;
  std::span<const int> hidden;        // hidden and disabled at every opening
  void (*copy_defaults)(OEMDEV& live, const OEMDEV& defaults);
};

std::span<const OptionItem> entries(std::span<const OptionItem> rows) { return list_entries(rows); }

#define LIST(member) +[](SheetHandle) { return entries(color_dialog_lists().member); }
#define BYTE_OF(field) +[](OEMDEV& d) -> BYTE* { return &d.field; }
#define WORD_OF(field) +[](OEMDEV& d) -> Le<int16_t>* { return &d.field; }
#define RECORD_OF(field) +[](OEMDEV& d) -> ProfileEntry* { return &d.field; }

constexpr Setting kSettings2505[] = {
    {1504, Kind::RgbSource, &GetImageRgbProfList, nullptr, WORD_OF(nImageRGBColor), RECORD_OF(ImageRGBSc)},
    {1354, Kind::Choice, LIST(image_match), BYTE_OF(ColorImage.nColorChg)},
    {1335, Kind::Choice, LIST(image_gray), BYTE_OF(ColorImage.nMkBlack)},
    {1599, Kind::Destination, LIST(image_destination), nullptr, WORD_OF(nImageDestColor), RECORD_OF(ImageDestSc), 0},
    {1332, Kind::Choice, LIST(image_halftone), BYTE_OF(ColorImage.nScreen)},
    {2509, Kind::Check, nullptr, BYTE_OF(nImgEdge)},
    {1509, Kind::RgbSource, &GetTextRgbProfList, nullptr, WORD_OF(nCharRGBColor), RECORD_OF(CharRGBSc)},
    {1353, Kind::Choice, LIST(text_match), BYTE_OF(ColorChar.nColorChg)},
    {1334, Kind::Choice, LIST(text_gray), BYTE_OF(ColorChar.nMkBlack)},
    {1592, Kind::Destination, LIST(text_destination), nullptr, WORD_OF(nCharDestColor), RECORD_OF(CharDestSc), 0},
    {1330, Kind::Choice, LIST(text_halftone), BYTE_OF(ColorChar.nScreen)},
    {2510, Kind::Check, nullptr, BYTE_OF(nTextEdge)},
    {1513, Kind::RgbSource, &GetGraphRgbProfList, nullptr, WORD_OF(nGraphicsRGBColor), RECORD_OF(GraphRGBSc)},
    {1516, Kind::Choice, LIST(graph_match), BYTE_OF(ColorGraphics.nColorChg)},
    {1519, Kind::Choice, LIST(graph_gray), BYTE_OF(ColorGraphics.nMkBlack)},
    {1584, Kind::Destination, LIST(graph_destination), nullptr, WORD_OF(nGraphDestColor), RECORD_OF(GraphDestSc), 0},
    {1522, Kind::Choice, LIST(graph_halftone), BYTE_OF(ColorGraphics.nScreen)},
    {2511, Kind::Check, nullptr, BYTE_OF(nGraphEdge)},
    {1524, Kind::Simulation, LIST(simulation), nullptr, WORD_OF(nSimProfileMode), RECORD_OF(SimProfile), 0},
    {1526, Kind::Check, nullptr, BYTE_OF(bMatchPaperColor), nullptr, nullptr, 0},
    {1627, Kind::Word, LIST(cmyk_gray), nullptr, WORD_OF(nSimCMYKGray)},
};

constexpr int kReadOnly2505[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1597, 1599, 1471, 1332, 2509, 1506, 1507,
                                 1509, 1465, 1353, 1466, 1334, 1589, 1592, 1467, 1330, 2510, 1473, 1511, 1513, 1514,
                                 1516, 1517, 1519, 1582, 1584, 1520, 1522, 2511, 1523, 1398, 1524, 1526, 1625, 1627,
                                 1393, 1528, 1032};
// This template never shows the PostScript profile group; its values are
// still shown, kept and stored.
constexpr int kHidden2505[] = {1523, 1482, 1398, 1524, 1527, 1526, 1629, 1625, 1627};

void copy_defaults_2505(OEMDEV& live, const OEMDEV& d) {
  live.nImageRGBColor = d.nImageRGBColor;
  live.ImageRGBSc = d.ImageRGBSc;
  live.ColorImage = d.ColorImage;
  live.nImageDestColor = d.nImageDestColor;
  live.ImageDestSc = d.ImageDestSc;
  live.nCharRGBColor = d.nCharRGBColor;
  live.CharRGBSc = d.CharRGBSc;
  live.ColorChar = d.ColorChar;
  live.nCharDestColor = d.nCharDestColor;
  live.CharDestSc = d.CharDestSc;
  live.nImgEdge = d.nImgEdge;
  live.nTextEdge = d.nTextEdge;
  live.nGraphicsRGBColor = d.nGraphicsRGBColor;
  live.GraphRGBSc = d.GraphRGBSc;
  live.ColorGraphics = d.ColorGraphics;
  live.nGraphDestColor = d.nGraphDestColor;
  live.GraphDestSc = d.GraphDestSc;
  live.nGraphEdge = d.nGraphEdge;
  live.nSimProfileMode = d.nSimProfileMode;
  live.SimProfile = d.SimProfile;
  live.bMatchPaperColor = d.bMatchPaperColor;
  live.nSimCMYKGray = d.nSimCMYKGray;
}

constexpr ColorTemplate kTemplate2505{128, kSettings2505, kReadOnly2505, kHidden2505, &copy_defaults_2505};

SheetHandle sheet_of(HWND window) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(window, DWLP_USER)); }

std::u16string field_text(std::span<const Le<char16_t>> field) {
  std::u16string text;
  for (const auto& c : field) {
    if (!c.get()) break;
    text.push_back(c.get());
  }
  return text;
}

std::span<const PrnProfileInfo> device_profiles(const Setting& s, SheetHandle sheet) {
  switch (s.kind) {
    case Kind::RgbSource: return Sheet_RgbProfiles(sheet);
    case Kind::Destination: return Sheet_DestProfiles(sheet);
    case Kind::Simulation: return Sheet_SimProfiles(sheet);
    default: return {};
  }
}


void add_item(HWND window, int control, const std::u16string& text, ULONG_PTR data) {
  const LRESULT at = SendDlgItemMessageW(window, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (at >= 0) SendDlgItemMessageW(window, control, CB_SETITEMDATA, at, static_cast<LPARAM>(data));
}

void fill(HWND window, const Setting& s, SheetHandle sheet) {
  SendDlgItemMessageW(window, s.control, CB_RESETCONTENT, 0, 0);
  for (const OptionItem& row : s.list(sheet))
    add_item(window, s.control, option_text(row), static_cast<ULONG_PTR>(static_cast<uint32_t>(row.head.nValue)));
  if (s.kind == Kind::RgbSource) {
    AddDeviceRgbProfiles(window, s.control, sheet);
    return;
  }
  const auto profiles = device_profiles(s, sheet);
  for (size_t n = 0; n < profiles.size(); ++n) {
    const std::u16string text = profile_display_name(profiles[n]);
    if (!text.empty()) add_item(window, s.control, text, kDeviceProfileBase + n);
  }
}

int find_data(HWND window, int control, ULONG_PTR data) {
  const auto count = SendDlgItemMessageW(window, control, CB_GETCOUNT, 0, 0);
  for (LRESULT at = 0; at < count; ++at)
    if (static_cast<ULONG_PTR>(SendDlgItemMessageW(window, control, CB_GETITEMDATA, at, 0)) == data)
      return static_cast<int>(at);
  return -1;
}

// The printer profile whose download name matches the record's, compared
// without regard to case.
int find_download_name(std::span<const PrnProfileInfo> profiles, const ProfileEntry& record) {
  const std::u16string wanted = field_text(record.szDownloadName);
  for (size_t n = 0; n < profiles.size(); ++n) {
    const std::u16string name = field_text(profiles[n].szDownloadName);
    if (!name.empty() && lstrcmpiW(name.c_str(), wanted.c_str()) == 0) return static_cast<int>(n);
  }
  return -1;
}

void select(HWND window, int control, int at) { SendDlgItemMessageW(window, control, CB_SETCURSEL, at, 0); }

void store(HWND window, const Setting& s, SheetHandle sheet);

void show(HWND window, const Setting& s, SheetHandle sheet) {
  OEMDEV* dev = Sheet_GetOEMDev(sheet);
  if (!dev) return;
  auto select_or_first = [&](int at) {
    if (at >= 0) return select(window, s.control, at);
    select(window, s.control, 0);
    store(window, s, sheet);
  };
  switch (s.kind) {
    case Kind::Check:
      CheckDlgButton(window, s.control, *s.byte(*dev) ? BST_CHECKED : BST_UNCHECKED);
      return;
    case Kind::Choice:
      select(window, s.control, find_data(window, s.control, *s.byte(*dev)));
      return;
    case Kind::RgbSource:
    case Kind::Word:
      select_or_first(find_data(window, s.control, static_cast<uint16_t>(s.word(*dev)->get())));
      return;
    case Kind::Destination: {
      if (s.word(*dev)->get() == 0) return select(window, s.control, 0);
      const int n = find_download_name(device_profiles(s, sheet), *s.record(*dev));
      select_or_first(n < 0 ? -1 : find_data(window, s.control, kDeviceProfileBase + n));
      return;
    }
    case Kind::Simulation: {
      int at = find_data(window, s.control, static_cast<uint16_t>(s.word(*dev)->get()));
      if (at < 0) {
        // The profile's entry follows however many simulation entries the
        // list has.
        const int n = find_download_name(device_profiles(s, sheet), *s.record(*dev));
        if (n >= 0) at = find_data(window, s.control, kDeviceProfileBase + n);
      }
      select_or_first(at);
      return;
    }
  }
}

void copy_profile(ProfileEntry& record, std::span<const PrnProfileInfo> profiles, ULONG_PTR n) {
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  if (n < profiles.size()) record = profiles[n];  // past the list: an empty record
}

void store(HWND window, const Setting& s, SheetHandle sheet) {
  OEMDEV* dev = Sheet_GetOEMDev(sheet);
  if (!dev) return;
  if (s.kind == Kind::Check) {
    *s.byte(*dev) = IsDlgButtonChecked(window, s.control) == BST_CHECKED ? 1 : 0;
    return;
  }
  if (s.kind == Kind::Simulation) return StoreSimulationProfile(window, sheet);
  const LRESULT at = SendDlgItemMessageW(window, s.control, CB_GETCURSEL, 0, 0);
  if (at < 0) return;  // no selection: the field keeps its value
  const auto data = static_cast<ULONG_PTR>(SendDlgItemMessageW(window, s.control, CB_GETITEMDATA, at, 0));
  switch (s.kind) {
    case Kind::Choice: *s.byte(*dev) = static_cast<BYTE>(data); return;
    case Kind::Word: s.word(*dev)->set(static_cast<int16_t>(data)); return;
    case Kind::RgbSource: {
      s.word(*dev)->set(static_cast<int16_t>(data));
      ProfileEntry& record = *s.record(*dev);
      if (data >= kRgbProfileBase) return copy_profile(record, Sheet_RgbProfiles(sheet), data - kRgbProfileBase);
      std::memset(static_cast<void*>(&record), 0, sizeof record);
      for (const OptionItem& row : s.list(sheet))
        if (static_cast<ULONG_PTR>(static_cast<uint32_t>(row.head.nValue)) == data) {
          write_wide_field(record.szProfileName, option_text(row));
          break;
        }
      return;
    }
    case Kind::Destination: {
      ProfileEntry& record = *s.record(*dev);
      if (at == 0) {
        s.word(*dev)->set(0);
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        return;
      }
      s.word(*dev)->set(static_cast<int16_t>(kDeviceProfileBase));
      return copy_profile(record, Sheet_DestProfiles(sheet), data - kDeviceProfileBase);
    }
    default: return;
  }
}

void fill_and_show(HWND window, const ColorTemplate& t, SheetHandle sheet) {
  for (const Setting& s : t.settings)
    if (s.kind != Kind::Check) fill(window, s, sheet);
  for (const Setting& s : t.settings) show(window, s, sheet);
}

void check_and_hint(HWND window, WORD control) {
  if (!uiproc_module()) return;
  if (g_state.constraints) g_state.constraints(0, window, g_state.tooltip, control, -1, 0);
  if (g_state.hints) g_state.hints(window, GetWindowLongPtrW(window, DWLP_USER), g_state.hint_page);
}

void initialise(HWND window, const ColorTemplate& t, LPARAM parameter) {
  SetWindowLongPtrW(window, DWLP_USER, parameter);
  g_state = DialogState{};
  g_state.hint_page = t.hint_page;
  const auto sheet = reinterpret_cast<SheetHandle>(parameter);
  if (LoadUiproc()) {
    auto& texts = devproc_text_tables();
    if (auto f = uiproc_export<ReplaceTextsFn>("ReplaceDlgDispStringCmnItem")) f(window, texts.common.data());
    if (auto f = uiproc_export<ReplaceTextsFn>("ReplaceDlgDispString")) f(window, texts.color.data());
    if (auto f = uiproc_export<CreateToolWndFn>("CreateToolWnd")) g_state.tooltip = f(window);
    if (auto f = uiproc_export<StoreStopIconRectFn>("StoreStopIconRectExp")) f(window);
    if ((g_state.constraints = uiproc_export<DoConstraintsFn>("DoConstraints")))
      g_state.constraints(0, window, g_state.tooltip, 0, -1, 0);
    if ((g_state.hints = uiproc_export<DispHintControlFn>("DispHintControl")))
      g_state.hints(window, parameter, g_state.hint_page);
  }
  OEMDEV* live = Sheet_GetOEMDev(sheet);
  OEMDEV* saved = Sheet_GetSavedOEMDev(sheet);
  if (live && saved) *saved = *live;
  fill_and_show(window, t, sheet);
  if (auto f = uiproc_export<IsInstalledDLManagerFn>("IsInstalledDLManager"); f && !f())
    EnableWindow(GetDlgItem(window, kDownloadManagerButton), FALSE);
  if (!Sheet_CanEditDocument(sheet))
    for (int id : t.read_only) EnableWindow(GetDlgItem(window, id), FALSE);
  // Without a model record the switches read as their missing-key values:
  // both buttons shown.
  if (const ModelInfo* model = devproc_state().model.get()) {
    if (!model->fsColorSetting_DLMgr) HideDlgItem(window, kDownloadManagerButton);
    if (!model->fsColorSetting_MngProf) {
      HideDlgItem(window, kManageProfilesIcon);
      HideDlgItem(window, kManageProfilesButton);
    }
  }
  for (int id : t.hidden) HideDlgItem(window, id);
}

int32_t change(HWND window, const Setting& s, BOOL* handled) {
  const SheetHandle sheet = sheet_of(window);
  if (OEMDEV* dev = Sheet_GetOEMDev(sheet)) {
    // Only the control's own field goes back on a declined or refused
    // change; the record it filled waits for the next store.
    const BYTE kept_byte = s.byte ? *s.byte(*dev) : 0;
    const int16_t kept_word = s.word ? s.word(*dev)->get() : 0;
    store(window, s, sheet);
    if (uiproc_module()) {
      if (g_state.constraints) {
        const int answer = g_state.constraints(0, window, g_state.tooltip, static_cast<WORD>(s.control), -1, 0);
        if (answer == 100 || answer == 101) {
          if (s.byte) *s.byte(*dev) = kept_byte;
          if (s.word) s.word(*dev)->set(kept_word);
          show(window, s, sheet);
        }
      }
      if (g_state.hints) g_state.hints(window, GetWindowLongPtrW(window, DWLP_USER), g_state.hint_page);
    }
  }
  *handled = TRUE;
  return s.changed_result;
}

void restore_defaults(HWND window, const ColorTemplate& t) {
  const SheetHandle sheet = sheet_of(window);
  const OEMDEV* defaults = Sheet_GetDefaultOEMDev(sheet, devproc_state().model.get());
  FocusDefaultButton(window);
  OEMDEV* live = Sheet_GetOEMDev(sheet);
  if (!defaults || !live) return;  // nothing to copy from or into: nothing changes
  t.copy_defaults(*live, *defaults);
  check_and_hint(window, 0);
  for (const Setting& s : t.settings) show(window, s, sheet);
}

const Setting* setting_of(const ColorTemplate& t, int control) {
  for (const Setting& s : t.settings)
    if (s.control == control) return &s;
  return nullptr;
}

int32_t command(HWND window, const ColorTemplate& t, WPARAM wparam, BOOL* handled) {
  const SheetHandle sheet = sheet_of(window);
  switch (wparam) {
    case IDOK:
      for (const Setting& s : t.settings) store(window, s, sheet);
      *handled = TRUE;
      EndDialog(window, IDOK);
      return 1;
    case IDCANCEL: {
      OEMDEV* live = Sheet_GetOEMDev(sheet);
      const OEMDEV* saved = Sheet_GetSavedOEMDev(sheet);
      if (live && saved) *live = *saved;
      *handled = TRUE;
      EndDialog(window, IDCANCEL);
      return 1;
    }
    case kDownloadManagerButton:
    case kManageProfilesButton:
      return 1;  // uiproc's own procedure acts on these
    case kDefaultButton:
      restore_defaults(window, t);
      *handled = TRUE;
      return 0;
    default: break;
  }
  const int control = LOWORD(wparam);
  const Setting* s = setting_of(t, control);
  if (!s) return 0;
  if (s->kind == Kind::Check) {
    // The edge check boxes toggle by themselves and are read at OK.
    if (HIWORD(wparam) != BN_CLICKED || control != 1526) return 0;
    return change(window, *s, handled);
  }
  if (HIWORD(wparam) != CBN_SELENDOK) return 0;
  return change(window, *s, handled);
}

int32_t color_setting(const ColorTemplate& t, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                      BOOL* handled) {
  switch (message) {
    case WM_INITDIALOG:
      initialise(window, t, lparam);
      *handled = TRUE;
      return 0;
    case WM_COMMAND: return command(window, t, wparam, handled);
    case WM_DRAWITEM: {
      // The plain drop-down lists never ask; the icon buttons are uiproc's.
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      auto draw = uiproc_export<ReqDrawStopInfoIconFn>("ReqDrawStopInfoIconExp");
      if (!item || !draw || item->CtlType != ODT_BUTTON) return 0;
      draw(window, static_cast<int>(item->CtlID), item);
      *handled = TRUE;
      return 1;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (!item) return 0;
      const Setting* s = setting_of(t, static_cast<int>(item->CtlID));
      if (!s || s->kind == Kind::Check) return 0;
      item->itemHeight = 16;
      *handled = TRUE;
      return 1;
    }
    case kRefreshProfiles:
      fill_and_show(window, t, sheet_of(window));
      *handled = TRUE;
      return 1;
    case WM_DESTROY:
      FreeUiproc();
      g_state = DialogState{};
      *handled = TRUE;
      return 0;
    default: return 0;
  }
}

}  // namespace

int32_t ColorSettingDlg2505(HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled) {
  return color_setting(kTemplate2505, window, message, wparam, lparam, handled);
}
