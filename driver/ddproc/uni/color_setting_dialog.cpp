/*
 * Runs the messages of a family of dialogs that edit the colour fields of a sheet's OEMDEV record.
 * ColorSettingDlg picks a ColorTemplate by id and RunColorSetting acts on its Setting rows: fill
 * loads a combo, show carries a record field to its control, store carries the control back. Edits
 * go into the live record while the dialog is open, and Cancel puts back the copy taken at the
 * start. The sheet handle sits in DWLP_USER and the uiproc hooks in a per-window map, both set at
 * WM_INITDIALOG, so handlers that need them depend on that message having run.
 */
#include "color_setting_dialog.h"

#include "color_setting_family.h"
#include "devproc_state.h"
#include "dialog_texts.h"

#include <common/ui/color_setting_help.h>
#include <common/ui/driver_help.h>
#include <common/records/record_text.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/text.h>
#include <platform/window.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace color_setting {
namespace {

constexpr UINT kRefreshProfiles = 1124;  // from uiproc after profile management
constexpr int kDownloadManagerButton = 1393;
constexpr int kManageProfilesButton = 1528;
constexpr int kManageProfilesIcon = 1529;
constexpr int kSeparator = 1069;
constexpr DWORD kNoHelp = color_help::kNoHelp;

// What an open colour dialog keeps.
struct DialogState {
  // Null when uiproc did not load, which turns the check off. An answer of 100 or 101 after a
  // change takes that change back.
  peers::uiproc::DoConstraintsFn constraints = nullptr;
  peers::uiproc::DispHintControlFn hints = nullptr;
  HWND tooltip = nullptr;
  // Copied from the template, since check_and_hint gets the window alone and has no template to
  // ask.
  WORD hint_page = 0;
};
// Each open dialog's state by its window, on the thread that runs it: the
// dialogs of two sheets open at once keep their own. It goes with the
// dialog's WM_DESTROY.
thread_local std::map<HWND, DialogState> t_states;
// A window not seen before gets a default state with null hooks, so a caller needs no existence
// test. Map nodes do not move, so a reference stays good while other dialogs open, until this
// window's own entry is erased.
DialogState& state(HWND window) { return t_states[window]; }

using color_help::catalogue_row;
using color_help::CatalogueRow;

// The template's {control, help id} table, built once per template.
const std::vector<HelpIdPair>& help_table(const ColorTemplate& t) {
  // Static because the help calls are handed a raw pointer to the pairs. The key is the template's
  // address, so the two forms of 123 get a table each.
  static std::map<const ColorTemplate*, std::vector<HelpIdPair>> tables;
  auto [it, added] = tables.try_emplace(&t);
  if (!added) return it->second;
  std::vector<HelpIdPair>& table = it->second;
  auto add = [&](int control, DWORD help) { table.push_back({static_cast<DWORD>(control), help}); };
  for (const Setting& s : t.settings) {
    // A radio row names just the image button, so the text button is added by hand; 0 stands for
    // no second control and is skipped below.
    for (int control : {s.control, s.kind == Kind::Radio ? kGraphicsAsText : 0}) {
      // A control without a catalogue row gets no pair at all, rather than a pair with an empty
      // help id.
      const CatalogueRow* row = control ? catalogue_row(control) : nullptr;
      if (!row) continue;
      add(row->control, row->help);
      if (row->label) add(row->label, row->help);
      if (row->control == color_help::kIconWithHelp) add(row->icon, row->help);
    }
  }
  // A template's group id gets a pair only when group_help() knows it.
  for (int group : t.groups)
    for (const auto& [id, help] : color_help::group_help())
      if (id == group) add(id, help);
  if (t.has_buttons) {
    add(kManageProfilesButton, color_help::kManageProfilesHelp);
    add(kDownloadManagerButton, color_help::kDownloadManagerHelp);
  }
  add(kSeparator, kNoHelp);
  add(kDefaultButton, color_help::kDefaultHelp);
  // The zero pair ends the array: the help call receives no length, so this must stay the last
  // entry.
  add(0, 0);
  return table;
}

// Null until initialise has stored the handle, which WM_ACTIVATE tests for.
SheetHandle sheet_of(HWND window) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(window, DWLP_USER)); }

std::span<const PrnProfileInfo> device_profiles(const Setting& s, SheetHandle sheet) {
  switch (s.kind) {
    case Kind::RgbSource: return Sheet_RgbProfiles(sheet);
    case Kind::Destination: return Sheet_DestProfiles(sheet);
    case Kind::Simulation: return Sheet_SimProfiles(sheet);
    default: return {};
  }
}

// Check and radio rows carry a null list function, so this test must come before fill or any other
// call of s.list.
bool has_list(const Setting& s) { return s.kind != Kind::Check && s.kind != Kind::Radio; }

void add_item(HWND window, int control, const std::u16string& text, ULONG_PTR data) {
  // CB_ADDSTRING answers with the position the text landed on, which in a sorted combo need not be
  // the end, so the data goes to that position. A negative answer means nothing was added.
  const LRESULT at = SendDlgItemMessageW(window, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (at >= 0) SendDlgItemMessageW(window, control, CB_SETITEMDATA, at, static_cast<LPARAM>(data));
}

// Resetting the combo also drops its selection, so a show has to follow before the control is read
// again. Item data, not position, identifies a row: list rows carry their value, printer profiles
// kDeviceProfileBase plus their index.
void fill(HWND window, const Setting& s, SheetHandle sheet) {
  SendDlgItemMessageW(window, s.control, CB_RESETCONTENT, 0, 0);
  // Going through uint32_t stops sign extension: a list value of -1 becomes 4294967295 on 32 and
  // 64 bits alike. store_rgb_record widens in the same way, so the two compare equal.
  for (const OptionItem& row : s.list(sheet))
    add_item(window, s.control, option_text(row), static_cast<ULONG_PTR>(static_cast<uint32_t>(row.head.nValue)));
  if (s.kind == Kind::RgbSource) {
    AddDeviceRgbProfiles(window, s.control, sheet);
    return;
  }
  const auto profiles = device_profiles(s, sheet);
  // A profile without a display name is left out, but n still counts it. With three profiles and
  // the second nameless, the data are base+0 and base+2, so subtracting the base gives the index
  // in the printer's list.
  for (size_t n = 0; n < profiles.size(); ++n) {
    const std::u16string text = profile_display_name(profiles[n]);
    if (!text.empty()) add_item(window, s.control, text, kDeviceProfileBase + n);
  }
}

// Scans the combo for the first item with this data, so it works whatever order the items ended up
// in. The -1 for no match is also what CB_SETCURSEL takes to clear the selection, which the Choice
// case of show relies on.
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
  const std::u16string wanted = read_wide_field(record.szDownloadName);
  for (size_t n = 0; n < profiles.size(); ++n) {
    const std::u16string name = read_wide_field(profiles[n].szDownloadName);
    // Nameless profiles are passed over, so a cleared record, whose wanted name is empty, matches
    // none of them.
    if (!name.empty() && lstrcmpiW(name.c_str(), wanted.c_str()) == 0) return static_cast<int>(n);
  }
  return -1;
}

// The selected item's data; nullopt when the combo has no selection, 0 when
// the template has no such control.
std::optional<ULONG_PTR> selected_data(HWND window, int control) {
  // A missing control counts as the value 0 and is written by the caller, unlike a combo with no
  // selection, which leaves the caller's field alone.
  if (!GetDlgItem(window, control)) return 0;
  const LRESULT at = SendDlgItemMessageW(window, control, CB_GETCURSEL, 0, 0);
  if (at < 0) return std::nullopt;
  return static_cast<ULONG_PTR>(SendDlgItemMessageW(window, control, CB_GETITEMDATA, at, 0));
}

void select(HWND window, int control, int at) { SendDlgItemMessageW(window, control, CB_SETCURSEL, at, 0); }

// Declared ahead because show stores the first entry when it cannot find the recorded one.
void store(HWND window, const Setting& s, SheetHandle sheet);

// Sets the control from the record, and can also write the record: where select_or_first falls
// back, the stored value is brought into line with the row on display. Choice has no such
// fallback; an unknown byte leaves the combo blank and the record as it was.
void show(HWND window, const Setting& s, SheetHandle sheet) {
  OEMDEV* dev = Sheet_GetOEMDev(sheet);
  if (!dev) return;
  // If the combo is empty, selecting row 0 fails and store then finds no selection, so the field
  // keeps its value.
  auto select_or_first = [&](int at) {
    if (at >= 0) return select(window, s.control, at);
    select(window, s.control, 0);
    store(window, s, sheet);
  };
  switch (s.kind) {
    case Kind::Check:
      CheckDlgButton(window, s.control, *s.byte(*dev) ? BST_CHECKED : BST_UNCHECKED);
      return;
    case Kind::Radio:
      // Only 1 means image; any other byte shows as text, so exactly one of the two buttons ends
      // up checked.
      CheckDlgButton(window, kGraphicsAsImage, *s.byte(*dev) == 1 ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(window, kGraphicsAsText, *s.byte(*dev) == 1 ? BST_UNCHECKED : BST_CHECKED);
      return;
    case Kind::Choice:
      select(window, s.control, find_data(window, s.control, *s.byte(*dev)));
      return;
    case Kind::RgbSource:
    case Kind::RgbValue:
    case Kind::Word:
      // The signed word is widened as unsigned to match the item data: a stored -32768 is searched
      // for as 32768. A plain conversion would extend the sign and find nothing.
      select_or_first(find_data(window, s.control, static_cast<uint16_t>(s.word(*dev)->get())));
      return;
    case Kind::Destination: {
      // Mode 0 is the first row by position, and store treats row 0 the same way.
      if (s.word(*dev)->get() == 0) return select(window, s.control, 0);
      // The mode says only that a printer profile is chosen; which one comes from the record's
      // download name, so the choice survives a reordered list. If the printer no longer has it,
      // row 0 is selected and store resets the mode to 0 and clears the record.
      const int n = find_download_name(device_profiles(s, sheet), *s.record(*dev));
      select_or_first(n < 0 ? -1 : find_data(window, s.control, kDeviceProfileBase + n));
      return;
    }
    case Kind::Simulation: {
      // The word is tried as item data first, and the record's name decides only when no row
      // carries that value.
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
  // The index is unsigned, so data below the caller's base wraps to a huge number and is caught by
  // this same bound. Clearing first keeps nothing of the former profile.
  if (n < profiles.size()) record = profiles[n];  // past the list: an empty record
}

// An RGB-source value into its record: the printer profile, or the list
// entry's text alone.
void store_rgb_record(ProfileEntry& record, ULONG_PTR data, std::span<const OptionItem> rows, SheetHandle sheet) {
  // The data alone tells the two sources apart: from kRgbProfileBase up it is an index into the
  // printer's profiles, below it a list value. A value that matches no row leaves the record
  // cleared.
  if (data >= kRgbProfileBase) return copy_profile(record, Sheet_RgbProfiles(sheet), data - kRgbProfileBase);
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  for (const OptionItem& row : rows)
    if (static_cast<ULONG_PTR>(static_cast<uint32_t>(row.head.nValue)) == data) {
      write_wide_field(record.szProfileName, option_text(row));
      break;
    }
}

// The graphics fields from the column the radio buttons name.
void store_radio(HWND window, const Setting& s, OEMDEV& dev, SheetHandle sheet) {
  // These templates have no graphics combos, so the graphics settings are taken from the image or
  // the text column. The combos are read, not the record's column fields, so what is selected at
  // this moment counts.
  const bool as_image = IsDlgButtonChecked(window, kGraphicsAsImage) == BST_CHECKED;
  *s.byte(dev) = as_image ? 1 : 0;
  if (s.radio != RadioRule::Bytes) {
    // The test is for a selection, not for a nonzero value, so a selected 0 is stored. The name
    // for the record is looked up by value in the graphics list, although the combo belongs to the
    // image or text column.
    if (auto data = selected_data(window, as_image ? 1504 : 1509)) {
      dev.nGraphicsRGBColor.set(static_cast<int16_t>(*data));
      if (s.radio == RadioRule::Record) store_rgb_record(dev.GraphRGBSc, *data, GetGraphRgbProfList(sheet), sheet);
    }
  }
  // Pairs each combo of the image column with its text counterpart and the ColorGraphics byte it
  // feeds. With the image button checked the three bytes come from 1354, 1335 and 1332, otherwise
  // from 1353, 1334 and 1330.
  const struct {
    int image, text;
    BYTE ColorObjectSettings::*field;
  } copies[] = {{1354, 1353, &ColorObjectSettings::nColorChg},
                {1335, 1334, &ColorObjectSettings::nMkBlack},
                {1332, 1330, &ColorObjectSettings::nScreen}};
  for (const auto& c : copies)
    if (auto data = selected_data(window, as_image ? c.image : c.text))
      dev.ColorGraphics.*c.field = static_cast<BYTE>(*data);
}

// Check, Radio and Simulation return from the first switch because they are not read as one
// selected item here; the remaining kinds share the combo read that follows.
void store(HWND window, const Setting& s, SheetHandle sheet) {
  OEMDEV* dev = Sheet_GetOEMDev(sheet);
  if (!dev) return;
  switch (s.kind) {
    case Kind::Check:
      *s.byte(*dev) = IsDlgButtonChecked(window, s.control) == BST_CHECKED ? 1 : 0;
      return;
    case Kind::Radio: return store_radio(window, s, *dev, sheet);
    case Kind::Simulation: return StoreSimulationProfile(window, sheet);
    default: break;
  }
  const LRESULT at = SendDlgItemMessageW(window, s.control, CB_GETCURSEL, 0, 0);
  if (at < 0) return;  // no selection: the field keeps its value
  const auto data = static_cast<ULONG_PTR>(SendDlgItemMessageW(window, s.control, CB_GETITEMDATA, at, 0));
  switch (s.kind) {
    case Kind::Choice: *s.byte(*dev) = static_cast<BYTE>(data); return;
    case Kind::Word:
    case Kind::RgbValue: s.word(*dev)->set(static_cast<int16_t>(data)); return;
    case Kind::RgbSource:
      // The field keeps the low 16 bits of the data, while the record is chosen with the full
      // value.
      s.word(*dev)->set(static_cast<int16_t>(data));
      return store_rgb_record(*s.record(*dev), data, s.list(sheet), sheet);
    case Kind::Destination: {
      ProfileEntry& record = *s.record(*dev);
      // Tested by position: row 0 means no profile, whatever data its list entry carries.
      if (at == 0) {
        s.word(*dev)->set(0);
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        return;
      }
      // The mode is the bare base for every printer profile. Picking the one with data base+2
      // stores the base here and copies profile 2 into the record, which is what show later
      // searches by.
      s.word(*dev)->set(static_cast<int16_t>(kDeviceProfileBase));
      return copy_profile(record, Sheet_DestProfiles(sheet), data - kDeviceProfileBase);
    }
    default: return;
  }
}

// Refilling is for when the lists themselves may have changed; show_all is enough when only the
// record has.
void fill_and_show(HWND window, const ColorTemplate& t, SheetHandle sheet) {
  for (const Setting& s : t.settings)
    if (has_list(s)) fill(window, s, sheet);
  for (const Setting& s : t.settings) show(window, s, sheet);
}

void show_all(HWND window, const ColorTemplate& t) {
  for (const Setting& s : t.settings) show(window, s, sheet_of(window));
}

// Passes control 0 because no single control changed, and ignores the answer: unlike change, there
// is no former value here to return to.
void check_and_hint(HWND window) {
  if (!uiproc_module()) return;
  const DialogState& st = state(window);
  if (st.constraints) st.constraints(0, window, st.tooltip, 0, -1, 0);
  if (st.hints) st.hints(window, GetWindowLongPtrW(window, DWLP_USER), st.hint_page);
}

void initialise(HWND window, const ColorTemplate& t, LPARAM parameter) {
  // Must come first, since sheet_of and the uiproc hint calls read the handle back from the
  // window.
  SetWindowLongPtrW(window, DWLP_USER, parameter);
  // Assigning a fresh state clears anything an earlier lookup for this window handle may have
  // left.
  DialogState& st = state(window) = DialogState{};
  st.hint_page = t.hint_page;
  const auto sheet = reinterpret_cast<SheetHandle>(parameter);
  if (LoadUiproc()) {
    auto& texts = devproc_text_tables();
    st.tooltip = SetUpDialogThroughUiproc(window, texts.common.data(), texts.color.data(), parameter, st.hint_page);
    st.constraints = uiproc_calls().DoConstraints;
    st.hints = uiproc_calls().DispHintControl;
  }
  OEMDEV* live = Sheet_GetOEMDev(sheet);
  OEMDEV* saved = Sheet_GetSavedOEMDev(sheet);
  // Taken before the controls are filled, because show may already write fallback values into the
  // live record. Cancel therefore undoes those too, not just the user's edits.
  if (live && saved) *saved = *live;
  fill_and_show(window, t, sheet);
  // Without the test function the button stays enabled; only a definite no disables it.
  if (t.download_manager)
    if (auto f = uiproc_calls().IsInstalledDLManager; f && !f())
      EnableWindow(GetDlgItem(window, kDownloadManagerButton), FALSE);
  // Disabled controls keep their contents and can still be read, so OK stores them as usual.
  if (!Sheet_CanEditDocument(sheet))
    for (int id : t.read_only) EnableWindow(GetDlgItem(window, id), FALSE);
  // Without a model record the switches read as their missing-key values:
  // both buttons shown.
  const ModelInfo* model = devproc_state().model.get();
  if (t.download_manager && model && !model->fsColorSetting_DLMgr) HideDlgItem(window, kDownloadManagerButton);
  if (t.profile_manager) {
    if (model && !model->fsColorSetting_MngProf) {
      HideDlgItem(window, kManageProfilesIcon);
      HideDlgItem(window, kManageProfilesButton);
    }
    // This template never shows the PostScript profile group; its values
    // are still shown, kept and stored.
    for (int id : {1523, 1482, 1398, 1524, 1527, 1526, 1629, 1625, 1627}) HideDlgItem(window, id);
  }
}

// Stores first and asks afterwards, as the constraint check is given the window and control but no
// new value. Ticking a box whose byte was 0 writes 1; an answer of 100 writes the kept 0 back and
// show clears the tick again.
int32_t change(HWND window, const Setting& s, BOOL* handled) {
  const SheetHandle sheet = sheet_of(window);
  if (OEMDEV* dev = Sheet_GetOEMDev(sheet)) {
    // Only the control's own field goes back on a declined or refused
    // change; the record it filled waits for the next store.
    const BYTE kept_byte = s.byte ? *s.byte(*dev) : 0;
    const int16_t kept_word = s.word ? s.word(*dev)->get() : 0;
    store(window, s, sheet);
    if (uiproc_module()) {
      const DialogState& st = state(window);
      if (st.constraints) {
        const int answer = st.constraints(0, window, st.tooltip, static_cast<WORD>(s.control), -1, 0);
        if (answer == 100 || answer == 101) {
          if (s.byte) *s.byte(*dev) = kept_byte;
          if (s.word) s.word(*dev)->set(kept_word);
          show(window, s, sheet);
        }
      }
      if (st.hints) st.hints(window, GetWindowLongPtrW(window, DWLP_USER), st.hint_page);
    }
  }
  *handled = TRUE;
  return s.changed_result;
}

// Works on the bits a template lists, so a field the template leaves out keeps its live value. The
// table gives the three columns one set of rules through pointers to members.
void copy_defaults(uint32_t fields, OEMDEV& live, const OEMDEV& d) {
  struct Column {
    uint32_t rgb, rgb_record, block, dest, dest_record, edge;
    Le<int16_t> OEMDEV::*rgb_value;
    ProfileEntry OEMDEV::*rgb_sc;
    ColorObjectSettings OEMDEV::*settings;
    Le<int16_t> OEMDEV::*dest_mode;
    ProfileEntry OEMDEV::*dest_sc;
    BYTE OEMDEV::*edge_byte;
  };
  static constexpr Column kColumnFields[] = {
      {copy::kImageRgb, copy::kImageRgbRecord, copy::kImageBlock, copy::kImageDest, copy::kImageDestRecord, copy::kImageEdge, &OEMDEV::nImageRGBColor,
       &OEMDEV::ImageRGBSc, &OEMDEV::ColorImage, &OEMDEV::nImageDestColor, &OEMDEV::ImageDestSc, &OEMDEV::nImgEdge},
      {copy::kTextRgb, copy::kTextRgbRecord, copy::kTextBlock, copy::kTextDest, copy::kTextDestRecord, copy::kTextEdge, &OEMDEV::nCharRGBColor,
       &OEMDEV::CharRGBSc, &OEMDEV::ColorChar, &OEMDEV::nCharDestColor, &OEMDEV::CharDestSc, &OEMDEV::nTextEdge},
      {copy::kGraphRgb, copy::kGraphRgbRecord, copy::kGraphBlock, copy::kGraphDest, copy::kGraphDestRecord, copy::kGraphEdge,
       &OEMDEV::nGraphicsRGBColor, &OEMDEV::GraphRGBSc, &OEMDEV::ColorGraphics, &OEMDEV::nGraphDestColor,
       &OEMDEV::GraphDestSc, &OEMDEV::nGraphEdge},
  };
  for (const Column& c : kColumnFields) {
    if (fields & c.rgb) live.*c.rgb_value = d.*c.rgb_value;
    // The wide bit brings the record along, the narrow one copies it alone. With just
    // kImageRgbRecord set, the line above leaves nImageRGBColor untouched and this one still
    // replaces ImageRGBSc. The destination pair below works alike.
    if (fields & (c.rgb | c.rgb_record)) live.*c.rgb_sc = d.*c.rgb_sc;
    if (fields & c.block) live.*c.settings = d.*c.settings;
    if (fields & c.dest) live.*c.dest_mode = d.*c.dest_mode;
    if (fields & (c.dest | c.dest_record)) live.*c.dest_sc = d.*c.dest_sc;
    if (fields & c.edge) live.*c.edge_byte = d.*c.edge_byte;
  }
  if (fields & copy::kGraphicsMode) live.nColorGraphics = d.nColorGraphics;
  if (fields & copy::kSimulation) {
    live.nSimProfileMode = d.nSimProfileMode;
    live.SimProfile = d.SimProfile;
  }
  if (fields & copy::kMatchPaper) live.bMatchPaperColor = d.bMatchPaperColor;
  if (fields & copy::kCmykGray) live.nSimCMYKGray = d.nSimCMYKGray;
  if (fields & copy::kDestProfile) {
    live.nDestProfileMode = d.nDestProfileMode;
    live.DestProfile = d.DestProfile;
  }
  if (fields & copy::kCommonRgb) live.nCommonRGBColor = d.nCommonRGBColor;
}

// Overwrites the live record but not the saved one, so Cancel still undoes a Default. The controls
// are shown after the constraint check so that they display the record as the check leaves it; the
// lists are not refilled.
void restore_defaults(HWND window, const ColorTemplate& t) {
  const SheetHandle sheet = sheet_of(window);
  const OEMDEV* defaults = Sheet_GetDefaultOEMDev(sheet, devproc_state().model.get());
  FocusDefaultButton(window);
  OEMDEV* live = Sheet_GetOEMDev(sheet);
  if (!defaults || !live) return;  // nothing to copy from or into: nothing changes
  copy_defaults(t.defaults, *live, *defaults);
  check_and_hint(window);
  show_all(window, t);
}

// Either radio button leads to the one radio row, so a click on 1475 is handled like one on 1477.
// The pointer is into the template's constant table and needs no release.
const Setting* setting_of(const ColorTemplate& t, int control) {
  for (const Setting& s : t.settings)
    if (s.control == control || (s.kind == Kind::Radio && control == kGraphicsAsText)) return &s;
  return nullptr;
}

bool measured(const ColorTemplate& t, UINT control) {
  for (int id : t.measured)
    if (static_cast<UINT>(id) == control) return true;
  return false;
}

int32_t command(HWND window, const ColorTemplate& t, WPARAM wparam, BOOL* handled) {
  const SheetHandle sheet = sheet_of(window);
  // Compares the whole wparam, so an id matches only with a zero notification code, which is
  // BN_CLICKED. Other notifications fall through to the setting lookup.
  switch (wparam) {
    case IDOK:
      // Stores every row again, which picks up controls that were never passed through change,
      // such as the edge check boxes.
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
    case IDHELP:
      ShowDriverHelp(window, HELP_CONTEXT, t.help_context);
      *handled = TRUE;
      return 0;
    case kDownloadManagerButton:
    case kManageProfilesButton:
      // The handled flag is left alone on purpose of the next procedure in line, even when the
      // result is 1.
      return t.has_buttons ? 1 : 0;  // uiproc's own procedure acts on these
    case kDefaultButton:
      restore_defaults(window, t);
      *handled = TRUE;
      return 0;
    default: break;
  }
  const int control = LOWORD(wparam);
  const Setting* s = setting_of(t, control);
  if (!s) return 0;
  if (s->kind == Kind::Check || s->kind == Kind::Radio) {
    if (HIWORD(wparam) != BN_CLICKED) return 0;
    // 2505's edge check boxes toggle by themselves and are read at OK.
    if (t.edges_read_at_ok && control != 1526) return 0;
    return change(window, *s, handled);
  }
  // Sent when the user accepts a list entry, not when the program sets a selection, so the
  // selecting done by show does not come back here.
  if (HIWORD(wparam) != CBN_SELENDOK) return 0;
  return change(window, *s, handled);
}

int32_t draw_item(HWND window, const ColorTemplate& t, const DRAWITEMSTRUCT* item, BOOL* handled) {
  if (!item) return 0;
  if (item->CtlType == ODT_BUTTON) {
    const auto draw = uiproc_calls().ReqDrawStopInfoIconExp;
    // Without uiproc's drawing function the button is reported as not handled.
    if (!draw) return 0;
    draw(window, static_cast<int>(item->CtlID), item);
    *handled = TRUE;
    return 1;
  }
  // Plain drop-down lists never ask; the owner-drawn ones are the measured.
  const Setting* s = setting_of(t, static_cast<int>(item->CtlID));
  // All four tests must pass: the id has to be listed as measured and also belong to a row with a
  // list, since that list is what gets drawn.
  if (item->CtlType != ODT_COMBOBOX || !s || !has_list(*s) || !measured(t, item->CtlID)) return 0;
  const SheetHandle sheet = sheet_of(window);
  const auto rows = s->list(sheet);
  switch (s->kind) {
    case Kind::RgbSource: DrawRgbProfileComboItem(item, rows, sheet); break;
    case Kind::Simulation: DrawSimProfileComboItem(item, sheet); break;
    case Kind::Destination: DrawDestProfileComboItem(item, rows, sheet); break;
    default: DrawProfileComboItem(item, rows); break;
  }
  *handled = TRUE;
  return 1;
}

}  // namespace

int32_t RunColorSetting(const ColorTemplate& t, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                        BOOL* handled) {
  switch (message) {
    case WM_INITDIALOG:
      initialise(window, t, lparam);
      *handled = TRUE;
      return 0;
    case WM_COMMAND: return command(window, t, wparam, handled);
    case WM_DRAWITEM: return draw_item(window, t, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), handled);
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      // Needs only the template, because owner-drawn combos can ask for their height before
      // WM_INITDIALOG has set up any state.
      if (!item || !measured(t, item->CtlID)) return 0;
      item->itemHeight = 16;
      *handled = TRUE;
      return 1;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      ShowDriverHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP,
                     reinterpret_cast<ULONG_PTR>(help_table(t).data()));
      *handled = TRUE;
      return 0;
    }
    case WM_CONTEXTMENU:
      ShowDriverHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU,
                     reinterpret_cast<ULONG_PTR>(help_table(t).data()));
      *handled = TRUE;
      return 0;
    case WM_ACTIVATE:
      if (t.activate == OnActivate::Nothing) return 0;
      // A zero DWLP_USER means activation came before WM_INITDIALOG, when there is no sheet to
      // show. Deactivation does no work either, but both count as handled.
      if (LOWORD(wparam) != WA_INACTIVE && GetWindowLongPtrW(window, DWLP_USER)) {
        check_and_hint(window);
        if (t.activate == OnActivate::CheckThenRefill) fill_and_show(window, t, sheet_of(window));
        else show_all(window, t);
      }
      *handled = TRUE;
      return 0;
    case kRefreshProfiles:
      if (t.refresh == OnRefresh::Nothing) return 0;
      fill_and_show(window, t, sheet_of(window));
      // A refill can drop a column combo back to its first entry, and show then corrects that
      // column's own fields only. Storing the radio row afterwards copies the new selections to
      // the graphics fields as well.
      if (t.refresh == OnRefresh::RefillThenStoreRadio)
        for (const Setting& s : t.settings)
          if (s.kind == Kind::Radio) store(window, s, sheet_of(window));
      *handled = TRUE;
      return 1;
    case WM_DESTROY:
      FreeUiproc();
      // Comes last because a later lookup of this window would create an entry again.
      t_states.erase(window);
      *handled = TRUE;
      return 0;
    default: return 0;
  }
}

}  // namespace color_setting

int32_t ColorSettingDlg(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled) {
  using namespace color_setting;
  // An id outside the family returns before anything touches the handled flag.
  const ColorTemplate* t = FindColorTemplate(template_id);
  if (!t) return 0;
  // Template 123 is the stand-by form of 128 for a class-3 model and of 122
  // otherwise; they differ in what a read-only sheet disables.
  if (template_id == 123)
    if (const ModelInfo* model = devproc_state().model.get(); model && model->fsDlg_ColorSetting == 3)
      t = &ColorTemplate123ForClass3();
  return RunColorSetting(*t, window, message, wparam, lparam, handled);
}

bool IsColorSettingTemplate(UINT template_id) { return color_setting::FindColorTemplate(template_id) != nullptr; }
