// The Stamp/Composition page's header/footer dialog (185, its distribution
// number dialog 183), the simple copy-protect dialog (198) and the tabbed
// one (2124, its pages 2126 and 2145 or 192, the colour dialogs 2090 and
// 2103) on the real document sheet, with the device-login stand-in as the
// printer where the device's settings or texts matter.
#include "control_ids.h"
#include "document_sheet_fixture.h"
#include "page_state.h"
#include "support/fake_devapiclient/fake_devapiclient.h"

#include <common/records/device_login_records.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/spooler.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace script = platform::script;

constexpr char16_t kPrinter[] = u"Copy Protect Printer";
constexpr int kStampTab = 4, kStampPageId = 104;

using sheet_page::record_of;
using sheet_page::sheet_of;

std::u16string text_of(HWND w, int id) { return script::text(GetDlgItem(w, id)); }
bool visible(HWND w, int id) { return script::visible(GetDlgItem(w, id)); }
bool enabled(HWND w, int id) { return script::enabled(GetDlgItem(w, id)); }
bool focused(HWND w, int id) { return GetFocus() == GetDlgItem(w, id); }
int selection(HWND w, int id) { return static_cast<int>(SendDlgItemMessageW(w, id, CB_GETCURSEL, 0, 0)); }
std::vector<std::u16string> items_of(HWND w, int id) { return script::items(GetDlgItem(w, id)); }
std::u16string selected_text(HWND w, int id) {
  const int at = selection(w, id);
  if (at < 0) return u"(none)";
  return items_of(w, id)[static_cast<size_t>(at)];
}

// A cell of the detail list: row 0..4 (text, date and time, serial, job,
// user name), column 1 header, 2 footer.
std::u16string cell(HWND dialog, int row, int column) {
  char16_t buffer[160] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 160;
  SendDlgItemMessageW(dialog, 2245, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

INT_PTR ended_with(int template_id) {
  INT_PTR result = -1;
  for (const auto& r : script::modal_records())
    if (r.template_id == template_id) result = r.ended_by_default ? 0 : r.result;
  return result;
}

// --- the device's answers ------------------------------------------------------

struct HFItem {
  bool on = true;
  const char* name = "";
  const char* date = "";
  const char* time = "";
  const char* header = "";
  std::array<bool, 4> header_flags{};  // user name, date and time, distribution, job
  const char* footer = "";
  std::array<bool, 4> footer_flags{};
};

void put(std::vector<BYTE>& out, size_t at, const char* text) { std::memcpy(out.data() + at, text, std::strlen(text) + 1); }

std::vector<BYTE> header_footer_answer(int32_t count, const std::vector<HFItem>& items) {
  std::vector<BYTE> out(kDconHeaderFooterBytes, 0);
  std::memcpy(out.data(), &count, 4);
  for (size_t i = 0; i < items.size() && i < 20; ++i) {
    const size_t base = 4 + i * 1000;
    const HFItem& it = items[i];
    put(out, base, it.on ? "On" : "Off");
    put(out, base + 34, it.name);
    put(out, base + 360, it.date);
    put(out, base + 392, it.time);
    put(out, base + 424, it.header);
    put(out, base + 712, it.footer);
    for (size_t f = 0; f < 4; ++f) {
      put(out, base + 584 + f * 32, it.header_flags[f] ? "On" : "Off");
      put(out, base + 872 + f * 32, it.footer_flags[f] ? "On" : "Off");
    }
  }
  return out;
}

std::vector<BYTE> copy_protect_answer(uint32_t count, const std::vector<std::tuple<int32_t, bool, const char*>>& items) {
  std::vector<BYTE> out(kDconCopyProtectListBytes, 0);
  std::memcpy(out.data(), &count, 4);
  for (size_t i = 0; i < items.size() && i < 8; ++i) {
    const auto& [number, valid, name] = items[i];
    std::memcpy(out.data() + 4 + i * 48, &number, 4);
    out[4 + i * 48 + 4] = valid ? 1 : 0;
    std::memcpy(out.data() + 4 + i * 48 + 5, name, std::min<size_t>(std::strlen(name), 42));
  }
  return out;
}

class CopyProtectDialogs : public DocumentSheetTest {
 protected:
  CopyProtectDialogs() : DocumentSheetTest(kPrinter) {}
  void TearDown() override {
    uiproc_ = UniqueHModule();
    fake_ = UniqueHModule();
    DocumentSheetTest::TearDown();
  }

  // The model with these FeatureSetting values; edit changes the text further.
  void variant(std::vector<std::pair<std::string, std::string>> values,
               const std::function<void(std::string&)>& edit = {}) {
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      set_values(text, values);
      if (edit) edit(text);
    }));
  }

  void link_fake_device(int16_t auto_acquisition = 1) {
    fs::create_symlink(FAKE_DEVAPICLIENT, root_.driver_dir() / "devapiclient.so");
    fake_ = UniqueHModule(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "devapiclient.so").string()).c_str()));
    ASSERT_TRUE(fake_.get());
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    set_auto_acquisition(auto_acquisition);
  }
  void set_auto_acquisition(int16_t on) {
    DevOption option{};
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&option), sizeof option, &needed);
    option.CustomAcquisition = 2;
    option.AutoAcquisition = on;
    write_wide_field(option.IPAddress, u"127.0.0.1");
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&option),
                              sizeof option),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  template <class F>
  F fake(const char* name) {
    F f = GetProcAddressAs<F>(fake_.get(), name);
    EXPECT_TRUE(f) << name;
    return f;
  }
  void device_header_footer(const std::vector<BYTE>& answer) {
    fake<FakeDevApiSetHeaderFooterBytesFn>("FakeDevApi_SetHeaderFooterBytes")(answer.data(),
                                                                              static_cast<DWORD>(answer.size()));
  }
  void device_copy_protect(const std::vector<BYTE>& answer) {
    fake<FakeDevApiSetCopyProtectBytesFn>("FakeDevApi_SetCopyProtectBytes")(answer.data(),
                                                                            static_cast<DWORD>(answer.size()));
  }
  // uiproc stays loaded between the sheets, as it does in the spooler, so
  // that its process-wide lists carry over from one sheet to the next.
  void hold_uiproc() {
    uiproc_ = UniqueHModule(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "uiproc.so").string()).c_str()));
    ASSERT_TRUE(uiproc_.get());
  }
  int requests_of_kind(const char* kind) {
    auto f = fake<FakeDevApiTextFn>("FakeDevApi_Journal");
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    int n = 0;
    for (size_t at = text.find(kind); at != std::string::npos; at = text.find(kind, at + 1)) ++n;
    return n;
  }

  // The Stamp page's box checked (which fetches the device's header/footer
  // settings with automatic acquisition), then its button opens the dialog
  // of template_id and body runs in it. prepare edits the record first.
  void open(int box, int button, int template_id, const std::function<void(HWND page, HWND dialog, OEMDEV& r)>& body,
            const std::function<void(OEMDEV& r)>& prepare = {}, const char16_t* printer = nullptr) {
    bool opened = false;
    open_sheet_on(kStampTab, kStampPageId, [&](HWND, HWND page) {
      OEMDEV& r = record_of(page);
      if (prepare) prepare(r);
      ASSERT_TRUE(script::set_check(page, box, BST_CHECKED));
      script::queue_dialog_script([&](const script::ModalDialog& d) {
        ASSERT_EQ(d.template_id, template_id);
        opened = true;
        body(page, d.dialog, r);
        if (IsWindow(d.dialog)) static_cast<void>(script::click(d.dialog, IDCANCEL));
      });
      ASSERT_TRUE(script::click(page, button));
    }, nullptr, printer);
    EXPECT_TRUE(opened);
  }
  static void nested(HWND dialog, int button, int template_id, const std::function<void(HWND inner)>& body) {
    bool opened = false;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      ASSERT_EQ(d.template_id, template_id);
      opened = true;
      body(d.dialog);
      if (IsWindow(d.dialog)) static_cast<void>(script::click(d.dialog, IDCANCEL));
    });
    ASSERT_TRUE(script::click(dialog, button));
    EXPECT_TRUE(opened);
  }
  // The tabbed dialog's page at index.
  static HWND page_at(HWND dialog, int index) {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    SendDlgItemMessageW(dialog, 2125, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return reinterpret_cast<HWND>(item.lParam);
  }
  static bool to_tab(HWND dialog, int index) { return static_cast<bool>(script::select_index(dialog, 2125, index)); }

  UniqueHModule fake_;
  UniqueHModule uiproc_;
};

// --- header and footer ---------------------------------------------------------

const std::vector<std::u16string> kModelSettings = [] {
  std::vector<std::u16string> out;
  for (int i = 1; i <= 20; ++i) out.push_back(u"Setting " + platform::to_utf16(std::to_string(i)));
  return out;
}();

// What the device reports decides the names, the no-settings flag and the
// cells: a count of 0 or below is no settings (cells empty, model names); 25
// reads 20; an item not "On" keeps its model name and reads as off.
TEST_F(CopyProtectDialogs, HeaderFooterCountsAndNames) {
  const struct {
    const char* name;
    std::vector<BYTE> answer;
    std::vector<std::u16string> names;
    DWORD no_settings;
    bool second_off;
  } rows[] = {
      {"count 0", header_footer_answer(0, {{true, "Alpha"}}), kModelSettings, 1, false},
      {"count -1", header_footer_answer(-1, {{true, "Alpha"}}), kModelSettings, 1, false},
      {"25 read as 20", header_footer_answer(25, std::vector<HFItem>(20, HFItem{true, "Same"})),
       std::vector<std::u16string>(20, u"*Same"), 0, false},
      {"second item off", header_footer_answer(2, {{true, "Alpha"}, {false, "Ghost"}}),
       [] {
         auto v = kModelSettings;
         v[0] = u"*Alpha";
         return v;
       }(),
       0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (!fake_.get()) ASSERT_NO_FATAL_FAILURE(link_fake_device());
    device_header_footer(row.answer);
    open(IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185, [&](HWND page, HWND dialog, OEMDEV& r) {
      EXPECT_EQ(Sheet_GetWorkData(sheet_of(page))->bNoDevHeaderFooter, row.no_settings);
      EXPECT_EQ(items_of(dialog, 2244), row.names);
      if (row.no_settings) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(cell(dialog, i, 1) + cell(dialog, i, 2), u"") << i;
        return;
      }
      ASSERT_TRUE(script::select_index(dialog, 2244, 1));
      EXPECT_EQ(r.nHFE_DevSetting.get(), 2);
      if (row.second_off)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(cell(dialog, i, 1), u"Off") << i;
    });
  }
}

// The cells of a registered setting, the date and time from the model's
// format rows without their brackets; the start number zero-padded unless
// only the digits are asked for.
TEST_F(CopyProtectDialogs, HeaderFooterDetailsAndStartNumber) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  HFItem first{true, "Alpha", "Date3", "Time2", "Top line", {false, true, true, false}, "Bottom", {true, false, false, true}};
  HFItem second{true, "Beta", "Date3", "", "", {false, true, false, false}};
  device_header_footer(header_footer_answer(2, {first, second}));
  open(
      IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185,
      [&](HWND, HWND dialog, OEMDEV& r) {
        EXPECT_EQ(selected_text(dialog, 2244), u"*Alpha");
        const std::vector<std::u16string> header = {u"Top line", u"MM/DD/YY HH:MM", u"On", u"Off", u"Off"};
        const std::vector<std::u16string> footer = {u"Bottom", u"Off", u"Off", u"On", u"On"};
        for (int i = 0; i < 5; ++i) {
          EXPECT_EQ(cell(dialog, i, 1), header[static_cast<size_t>(i)]) << i;
          EXPECT_EQ(cell(dialog, i, 2), footer[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(cell(dialog, 0, 0), u"Text");
        ASSERT_TRUE(script::select_index(dialog, 2244, 1));
        EXPECT_EQ(cell(dialog, 1, 1), u"MM/DD/YY") << "no time keyword: the date alone";
        EXPECT_EQ(text_of(dialog, 2250), u"00000042");
        EXPECT_EQ(r.nHFE_DevSetting.get(), 2);
      },
      [](OEMDEV& r) {
        r.dwHFE_StartNumber.set(42);
        r.bHFE_Digit = 0;
      });
  open(
      IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185,
      [&](HWND, HWND dialog, OEMDEV&) { EXPECT_EQ(text_of(dialog, 2250), u"42"); },
      [](OEMDEV& r) {
        r.dwHFE_StartNumber.set(42);
        r.bHFE_Digit = 1;
      });
}

// A later sheet's device no longer registers the second setting: its row
// shows the model's name again.
TEST_F(CopyProtectDialogs, HeaderFooterSecondFetchRestoresModelNames) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  ASSERT_NO_FATAL_FAILURE(hold_uiproc());
  device_header_footer(header_footer_answer(2, {{true, "Alpha"}, {true, "Beta"}}));
  open(IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185, [&](HWND, HWND dialog, OEMDEV&) {
    EXPECT_EQ(items_of(dialog, 2244)[1], u"*Beta");
  });
  device_header_footer(header_footer_answer(1, {{true, "Gamma"}}));
  open(IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185, [&](HWND, HWND dialog, OEMDEV&) {
    EXPECT_EQ(items_of(dialog, 2244)[0], u"*Gamma");
    EXPECT_EQ(items_of(dialog, 2244)[1], u"Setting 2");
    ASSERT_TRUE(script::select_index(dialog, 2244, 1));
    EXPECT_EQ(cell(dialog, 0, 1), u"Off") << "the earlier device's setting is gone";
  });
}

// Without a fetch every cell is unknown; the hidden text colour combo keeps
// a value it has no row for, while a visible combo without a choice keeps
// the dialog open with the focus on it.
TEST_F(CopyProtectDialogs, HeaderFooterWithoutDeviceAndItsOk) {
  open(
      IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185,
      [&](HWND, HWND dialog, OEMDEV& r) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(cell(dialog, i, 2), u"Unknown") << i;
        EXPECT_FALSE(visible(dialog, 2255));
        EXPECT_FALSE(visible(dialog, 2582));
        EXPECT_TRUE(visible(dialog, 2565));
        EXPECT_EQ(selection(dialog, 2565), -1);
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(focused(dialog, 2565));
        ASSERT_TRUE(script::select_index(dialog, 2565, 2));
        ASSERT_TRUE(script::click(dialog, 2248));
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(r.nHFE_TextColor.get(), 99);
        EXPECT_EQ(r.nHFE_HeaderPos, 3);
        EXPECT_EQ(r.bHFE_PrintFooter, 1);
      },
      [](OEMDEV& r) {
        r.nHFE_TextColor.set(99);
        r.nHFE_HeaderPos = 77;
        r.bHFE_PrintFooter = 0;
      });
  EXPECT_EQ(ended_with(185), IDOK);
}

// A header or footer position the rules refuse is undone in the record and
// on its combo, which shows the position kept; one they allow is stored.
TEST_F(CopyProtectDialogs, HeaderFooterRefusedChoicesAreUndone) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: HFE_HeaderPosition
value: HFE_HeaderPosition = HFE_HeaderLeft
when: Copies >= 0
cstmsg: 10

rule: prohibit
target: HFE_FooterPosition
value: HFE_FooterPosition = HFE_FooterRight
when: Copies >= 0
cstmsg: 10
)"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  open(
      IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185,
      [&](HWND, HWND dialog, OEMDEV& r) {
        const struct {
          int combo;
          const char16_t* pick;
          int stored;
        } rows[] = {{2565, u"Left", 2}, {2567, u"Right", 2}, {2567, u"Left", 1}, {2565, u"Right", 3}};
        for (const auto& row : rows) {
          SCOPED_TRACE(platform::to_utf8(row.pick));
          ASSERT_TRUE(script::select_text(dialog, row.combo, row.pick));
          EXPECT_EQ(row.combo == 2565 ? r.nHFE_HeaderPos : r.nHFE_FooterPos, row.stored) << row.combo;
          EXPECT_EQ(selected_text(dialog, row.combo), row.stored == 2 ? u"Center" : row.pick) << row.combo;
        }
      },
      [](OEMDEV& r) {
        r.nHFE_HeaderPos = 2;
        r.nHFE_FooterPos = 2;
      });
}

// What the text colour combo of the header/footer dialog draws for an item
// on a background of three different channels: the background, the swatch
// of the item's colour in the 16 x 16 cell and the name. The cell is the
// swatch's alone (the name starts after it), so its pixels tell the swatch.
struct DrawnItem {
  int colour_pixels = 0;             // pixels of the expected colour in the cell
  RECT colour_box{};                 // their bounding box
  int other_swatch_pixels = 0;       // pixels of any other swatch colour there
  COLORREF far_right = CLR_INVALID;  // the background at the item's right end
};

DrawnItem draw_colour_item(HWND dialog, int combo, int index, UINT state, COLORREF expected) {
  constexpr int kWidth = 160, kHeight = 20;
  constexpr COLORREF kSwatches[] = {RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 128, 0),  RGB(0, 0, 255),
                                    RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
  DrawnItem out;
  const auto data =
      static_cast<ULONG_PTR>(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  sheet_page::draw_combo_row(dialog, combo, static_cast<UINT>(index), data, state, {kWidth, kHeight}, [&](HDC dc) {
    out.colour_box = RECT{kWidth, kHeight, -1, -1};
    const int cell_end = LOWORD(static_cast<DWORD>(GetDialogBaseUnits())) / 2 + 16;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < cell_end; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        if (c == expected) {
          ++out.colour_pixels;
          RECT& box = out.colour_box;
          box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                     std::max<LONG>(box.bottom, y + 1)};
        } else if (std::find(std::begin(kSwatches), std::end(kSwatches), c) != std::end(kSwatches)) {
          ++out.other_swatch_pixels;
        }
      }
    out.far_right = GetPixel(dc, kWidth - 1, 0);
  });
  return out;
}

// Each colour of the text colour combo shows a 14-pixel square of its own
// colour and no other, over the window's background (the selection's when
// selected), whether or not the combo is shown.
TEST_F(CopyProtectDialogs, HeaderFooterColourItemsShowTheirSwatch) {
  const std::pair<const char16_t*, COLORREF> kColours[] = {
      {u"Black", RGB(0, 0, 0)},        {u"Red", RGB(255, 0, 0)},       {u"Green", RGB(0, 128, 0)},
      {u"Blue", RGB(0, 0, 255)},       {u"Yellow", RGB(255, 255, 0)}, {u"Magenta", RGB(255, 0, 255)},
      {u"Cyan", RGB(0, 255, 255)},
  };
  open(IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185, [&](HWND, HWND dialog, OEMDEV&) {
    const std::vector<std::u16string> names = items_of(dialog, IDC_HEADER_FOOTER_COLOUR);
    ASSERT_EQ(names.size(), std::size(kColours));
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
      const auto& [name, colour] = kColours[i];
      SCOPED_TRACE(platform::to_utf8(name));
      EXPECT_EQ(names[static_cast<size_t>(i)], name);
      const DrawnItem plain = draw_colour_item(dialog, IDC_HEADER_FOOTER_COLOUR, i, 0, colour);
      EXPECT_EQ(plain.colour_pixels, 14 * 14);
      EXPECT_EQ(plain.colour_box.right - plain.colour_box.left, 14);
      EXPECT_EQ(plain.colour_box.bottom - plain.colour_box.top, 14);
      EXPECT_EQ(plain.other_swatch_pixels, 0);
      EXPECT_EQ(plain.far_right, GetSysColor(COLOR_WINDOW));
      const DrawnItem selected = draw_colour_item(dialog, IDC_HEADER_FOOTER_COLOUR, i, ODS_SELECTED, colour);
      EXPECT_EQ(selected.colour_pixels, 14 * 14);
      EXPECT_EQ(selected.far_right, GetSysColor(COLOR_HIGHLIGHT));
    }
  });
}

// A printer whose driver is the monochrome one cannot print in colour: the
// colour rows of the header/footer dialog are disabled there and only there.
TEST_F(CopyProtectDialogs, MonoDriverDisablesTheColourRows) {
  ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275 Mono"));
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Copy Protect Mono", u"tarvin 6275 Mono"));
  for (const auto& row : {std::pair{kPrinter, false}, {u"Copy Protect Mono", true}}) {
    const bool mono = row.second;
    SCOPED_TRACE(platform::to_utf8(row.first));
    open(
        IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185,
        [&](HWND, HWND dialog, OEMDEV&) {
          for (int id : {IDC_COLOUR_LABEL, IDC_HEADER_FOOTER_COLOUR}) EXPECT_EQ(enabled(dialog, id), !mono) << id;
          EXPECT_TRUE(enabled(dialog, 2244));
        },
        {}, row.first);
  }
}

// The distribution number from the header/footer dialog edits the
// header/footer's pair: preview by the digit form, out-of-range numbers
// keep the dialog open, OK shows the number in 185; the copy-protect pair
// stays.
TEST_F(CopyProtectDialogs, DistributionNumberFromHeaderFooter) {
  open(
      IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185,
      [&](HWND page, HWND dialog, OEMDEV& r) {
        nested(dialog, 2251, 183, [&](HWND inner) {
          EXPECT_EQ(Sheet_GetWorkData(sheet_of(page))->byShareNumberCaller, 2);
          EXPECT_EQ(text_of(inner, 2169), u"00000007");
          ASSERT_TRUE(script::replace_text(inner, 2109, u"123"));
          EXPECT_EQ(text_of(inner, 2169), u"00000123");
          ASSERT_TRUE(script::click(inner, 2168));
          EXPECT_EQ(text_of(inner, 2169), u"123");
          ASSERT_TRUE(script::replace_text(inner, 2109, u"0"));
          ASSERT_TRUE(script::click(inner, IDOK));
          EXPECT_TRUE(IsWindow(inner));
          EXPECT_TRUE(focused(inner, 2109));
          ASSERT_TRUE(script::replace_text(inner, 2109, u"123"));
          ASSERT_TRUE(script::click(inner, IDOK));
        });
        EXPECT_EQ(ended_with(183), IDOK);
        EXPECT_EQ(r.dwHFE_StartNumber.get(), 123u);
        EXPECT_EQ(r.bHFE_Digit, 1);
        EXPECT_EQ(text_of(dialog, 2250), u"123");
        EXPECT_EQ(r.dwStartNumber.get(), 5u);
        nested(dialog, 2251, 183, [&](HWND inner) {
          ASSERT_TRUE(script::click(inner, 2167));
          ASSERT_TRUE(script::click(inner, IDOK));
        });
        EXPECT_EQ(r.bHFE_Digit, 0) << "eight digits";
        EXPECT_EQ(text_of(dialog, 2250), u"00000123");
        // Cancel of 183 puts its own opening state back.
        nested(dialog, 2251, 183, [&](HWND inner) {
          ASSERT_TRUE(script::replace_text(inner, 2109, u"999"));
          EXPECT_EQ(r.dwHFE_StartNumber.get(), 999u);
          ASSERT_TRUE(script::click(inner, IDCANCEL));
        });
        EXPECT_EQ(r.dwHFE_StartNumber.get(), 123u);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_EQ(r.dwHFE_StartNumber.get(), 7u) << "185's Cancel restores its own opening state";
      },
      [](OEMDEV& r) {
        r.dwHFE_StartNumber.set(7);
        r.bHFE_Digit = 0;
        r.dwStartNumber.set(5);
      });
}

// The distribution number dialog opens with the radio of the stored digit
// form checked, names itself from the model and opens its own Help topic; it
// takes the whole 1..99999999 range (eight digits, the arrows stopping at
// both ends), the top included and one past it not; Default puts back the
// default settings' header/footer pair and shows it, the copy-protect pair
// left alone.
TEST_F(CopyProtectDialogs, DistributionNumberTextsRangeHelpAndDefault) {
  open(
      IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185,
      [&](HWND, HWND dialog, OEMDEV& r) {
        nested(dialog, 2251, 183, [&](HWND inner) {
          EXPECT_TRUE(IsDlgButtonChecked(inner, 2167));
          EXPECT_FALSE(IsDlgButtonChecked(inner, 2168));
          EXPECT_EQ(script::text(inner), u"Distribution Number");
          EXPECT_EQ(text_of(inner, 2166), u"(1 - 99999999)");
          EXPECT_EQ(text_of(inner, 1032), u"Restore Defaults");
          ASSERT_NO_FATAL_FAILURE(page_state::expect_help_button(inner, 5940u));

          EXPECT_EQ(SendDlgItemMessageW(inner, 2109, EM_GETLIMITTEXT, 0, 0), 8);
          int low = 0, high = 0;
          SendDlgItemMessageW(inner, 2110, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                              reinterpret_cast<LPARAM>(&high));
          EXPECT_EQ(low, 1);
          EXPECT_EQ(high, 99999999);
          SetDlgItemTextW(inner, 2109, u"100000000");  // pasted: past the digit limit
          EXPECT_EQ(r.dwHFE_StartNumber.get(), 7u) << "one past the top is not taken";
          ASSERT_TRUE(script::click(inner, IDOK));
          EXPECT_TRUE(IsWindow(inner));
          EXPECT_TRUE(focused(inner, 2109));
          ASSERT_TRUE(script::replace_text(inner, 2109, u"99999999"));
          EXPECT_EQ(r.dwHFE_StartNumber.get(), 99999999u);
          EXPECT_EQ(text_of(inner, 2169), u"99999999");

          ASSERT_TRUE(script::click(inner, 1032));
          EXPECT_EQ(r.dwHFE_StartNumber.get(), 1u);
          EXPECT_EQ(r.bHFE_Digit, 1);
          EXPECT_EQ(text_of(inner, 2109), u"1");
          EXPECT_EQ(text_of(inner, 2169), u"1");
          EXPECT_FALSE(IsDlgButtonChecked(inner, 2167));
          EXPECT_TRUE(IsDlgButtonChecked(inner, 2168));
          EXPECT_EQ(r.dwStartNumber.get(), 5u);
          EXPECT_EQ(r.bDigit.get(), 0u);
          // Only the digit form differs from the default: Default still
          // shows the default's form.
          ASSERT_TRUE(script::click(inner, 2167));
          EXPECT_EQ(text_of(inner, 2169), u"00000001");
          ASSERT_TRUE(script::click(inner, 1032));
          EXPECT_EQ(text_of(inner, 2169), u"1");
          EXPECT_TRUE(IsDlgButtonChecked(inner, 2168));
          ASSERT_TRUE(script::click(inner, IDOK));
        });
        EXPECT_EQ(ended_with(183), IDOK);
        EXPECT_EQ(r.dwHFE_StartNumber.get(), 1u);
      },
      [](OEMDEV& r) {
        r.dwHFE_StartNumber.set(7);
        r.bHFE_Digit = 0;
        r.dwStartNumber.set(5);
        r.bDigit.set(0);
      });
}

// A sheet that may not change the document locks the whole dialog but
// Cancel.
TEST_F(CopyProtectDialogs, DistributionNumberReadOnlySheetLocksTheDialog) {
  open(IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_BUTTON, 185, [&](HWND page, HWND dialog, OEMDEV&) {
    ASSERT_NO_FATAL_FAILURE(mark_read_only(page));
    nested(dialog, 2251, 183, [&](HWND inner) {
      const int kLocked[] = {2165, 2109, 2110, 2166, 2167, 2168, 2088, 2169, 1032};
      for (int id : kLocked) EXPECT_FALSE(enabled(inner, id)) << id;
      EXPECT_TRUE(enabled(inner, IDCANCEL));
      ASSERT_TRUE(script::click(inner, IDCANCEL));
    });
  });
}

// --- the simple copy-protect dialog --------------------------------------------

// The record selects the fixed or the machine-setting row; a choice stores
// the kind with the value; Cancel restores.
TEST_F(CopyProtectDialogs, SimpleDialogSelectsAndStores) {
  const struct {
    BYTE type, fixed, record;
    const char16_t* want;
  } rows[] = {{1, 1, 3, u"Machine Setting 3"}, {0, 5, 1, u"Confidential"}, {1, 1, 9, u"(none)"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(platform::to_utf8(row.want));
    open(
        IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 198,
        [&](HWND, HWND dialog, OEMDEV& r) {
          EXPECT_EQ(items_of(dialog, 2129).size(), 16u);
          EXPECT_EQ(selected_text(dialog, 2129), row.want);
          ASSERT_TRUE(script::select_text(dialog, 2129, u"Machine Setting 8"));
          EXPECT_EQ(r.nStampType, 1);
          EXPECT_EQ(r.nRecordStamp, 8);
          ASSERT_TRUE(script::select_text(dialog, 2129, u"DRAFT"));
          EXPECT_EQ(r.nStampType, 0);
          EXPECT_EQ(r.nFixedStamp, 6);
          EXPECT_EQ(r.nRecordStamp, 8) << "the device slot's value stays";
          ASSERT_TRUE(script::select_text(dialog, 2155, u"Pattern 4"));
          EXPECT_EQ(r.nBackPattern, 4);
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
          EXPECT_EQ(r.nStampType, row.type);
          EXPECT_EQ(r.nFixedStamp, row.fixed);
          EXPECT_EQ(r.nBackPattern, 2);
        },
        [&](OEMDEV& r) {
          r.nStampType = row.type;
          r.nFixedStamp = row.fixed;
          r.nRecordStamp = row.record;
          r.nBackPattern = 2;
        });
  }
}

// The simple dialog's texts come from the model, Help opens its own topic
// and each row's context help the row's, and Default brings the default
// settings' text and pattern back into the record and both combos.
TEST_F(CopyProtectDialogs, SimpleDialogTextsHelpAndDefault) {
  open(
      IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 198,
      [&](HWND, HWND dialog, OEMDEV& r) {
        EXPECT_EQ(text_of(dialog, 2367), u"Text:");
        EXPECT_EQ(text_of(dialog, 1032), u"Restore Defaults");
        ASSERT_NO_FATAL_FAILURE(page_state::expect_help_button(dialog, 4700u));
        page_state::expect_help_topics(
            dialog, {{4731, {2367, 2129}}, {4920, {2154, 2155}}, {page_state::kNoTopic, {1069}}, {9510, {1032}}}, {},
            /*every_control_named=*/false);

        ASSERT_EQ(selected_text(dialog, 2129), u"Machine Setting 3");
        ASSERT_EQ(selected_text(dialog, 2155), u"Pattern 4");
        ASSERT_TRUE(script::click(dialog, 1032));
        EXPECT_TRUE(focused(dialog, 1032));
        EXPECT_EQ(r.nStampType, 0);
        EXPECT_EQ(r.nFixedStamp, 2);
        EXPECT_EQ(r.nRecordStamp, 1);
        EXPECT_EQ(r.nBackPattern, 1);
        EXPECT_EQ(selected_text(dialog, 2129), u"COPY");
        EXPECT_EQ(selected_text(dialog, 2155), u"Pattern 1");
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](OEMDEV& r) {
        r.nStampType = 1;
        r.nFixedStamp = 5;
        r.nRecordStamp = 3;
        r.nBackPattern = 4;
      });
  EXPECT_EQ(ended_with(198), IDOK);
}

// A sheet that may not change the document locks both rows and Default.
TEST_F(CopyProtectDialogs, SimpleDialogReadOnlySheetLocksTheRows) {
  bool opened = false;
  open_sheet_on(kStampTab, kStampPageId, [&](HWND, HWND page) {
    ASSERT_TRUE(script::set_check(page, IDC_OVERLAY_COPY_PROTECT, BST_CHECKED));
    ASSERT_NO_FATAL_FAILURE(mark_read_only(page));
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      ASSERT_EQ(d.template_id, 198);
      opened = true;
      for (int id : {2367, 2129, 2154, 2155, 1032}) EXPECT_FALSE(enabled(d.dialog, id)) << id;
      EXPECT_TRUE(enabled(d.dialog, IDCANCEL));
      ASSERT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    ASSERT_TRUE(script::click(page, IDC_COPY_PROTECT_BUTTON));
  });
  EXPECT_TRUE(opened);
}

// --- the tabbed copy-protect dialog --------------------------------------------

class CopyProtectEdit : public CopyProtectDialogs {
 protected:
  void SetUp() override {
    CopyProtectDialogs::SetUp();
    ASSERT_NO_FATAL_FAILURE(variant({{"CopyProtect_DlgType", "TYPE1"}}));
  }
};

// The device's texts go into their machine-setting slots, starred; an
// empty name drops its row; a later empty list brings the model's texts
// back. The device is asked only with automatic acquisition on.
TEST_F(CopyProtectEdit, DeviceTextsInTheirSlots) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  ASSERT_NO_FATAL_FAILURE(hold_uiproc());
  device_copy_protect(copy_protect_answer(3, {{2, true, "A"}, {5, true, "B"}, {7, true, ""}}));
  open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND dialog, OEMDEV&) {
    const auto texts = items_of(page_at(dialog, 0), 2129);
    ASSERT_EQ(texts.size(), 15u);
    EXPECT_EQ(texts[9], u"*A");
    EXPECT_EQ(texts[12], u"*B");
    EXPECT_EQ(texts[13], u"Machine Setting 6");
    EXPECT_EQ(texts[14], u"Machine Setting 8") << "slot 7 left out";
  });
  EXPECT_EQ(requests_of_kind("kind=6"), 1);
  device_copy_protect(copy_protect_answer(0, {}));
  open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND dialog, OEMDEV&) {
    const auto texts = items_of(page_at(dialog, 0), 2129);
    ASSERT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts[9], u"Machine Setting 2");
  });
  ASSERT_NO_FATAL_FAILURE(set_auto_acquisition(0));
  open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND, OEMDEV&) {});
  EXPECT_EQ(requests_of_kind("kind=6"), 2) << "no request without automatic acquisition";
}

// What the device's list may hold: all eight slots, the last one too; a
// count read by its low 16 bits; items marked not valid or numbered past the
// slots left out; a name cut to 31 characters.
TEST_F(CopyProtectEdit, DeviceListReadToItsLimits) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  ASSERT_NO_FATAL_FAILURE(hold_uiproc());
  const std::string long_name(40, 'N');
  const struct {
    const char* name;
    uint32_t count;
    std::vector<std::tuple<int32_t, bool, const char*>> items;
    std::vector<std::pair<size_t, std::u16string>> want;  // row of the text combo, its text
  } cases[] = {
      {"eight slots", 8,
       {{1, true, "S1"}, {2, true, "S2"}, {3, true, "S3"}, {4, true, "S4"},
        {5, true, "S5"}, {6, true, "S6"}, {7, true, "S7"}, {8, true, "S8"}},
       {{8, u"*S1"}, {15, u"*S8"}}},
      {"count by its low 16 bits", 0x10002u, {{1, true, "Low"}, {2, true, "High"}, {3, true, "Past"}},
       {{8, u"*Low"}, {9, u"*High"}, {10, u"Machine Setting 3"}}},
      {"not valid, no such slot", 3, {{1, false, "Off"}, {9, true, "Nine"}, {2, true, "Two"}},
       {{8, u"Machine Setting 1"}, {9, u"*Two"}, {15, u"Machine Setting 8"}}},
      {"long name", 1, {{4, true, long_name.c_str()}}, {{11, u"*" + std::u16string(31, u'N')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device_copy_protect(copy_protect_answer(c.count, c.items));
    open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND dialog, OEMDEV&) {
      const auto texts = items_of(page_at(dialog, 0), 2129);
      ASSERT_EQ(texts.size(), 16u);
      for (const auto& [row, text] : c.want) EXPECT_EQ(texts[row], text) << row;
    });
  }
}

// A failed login leaves the texts of the last fetch; a failed request puts
// the model's back.
TEST_F(CopyProtectEdit, FailedDeviceKeepsOrResetsTexts) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  ASSERT_NO_FATAL_FAILURE(hold_uiproc());
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  device_copy_protect(copy_protect_answer(1, {{1, true, "Kept"}}));
  open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND, OEMDEV&) {});
  fake<FakeDevApiQueueResultFn>("FakeDevApi_QueueResult")("login", 3);
  open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND dialog, OEMDEV&) {
    EXPECT_EQ(items_of(page_at(dialog, 0), 2129)[8], u"*Kept");
  });
  fake<FakeDevApiQueueResultFn>("FakeDevApi_QueueResult")("fileinfo", 2);
  open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND dialog, OEMDEV&) {
    EXPECT_EQ(items_of(page_at(dialog, 0), 2129)[8], u"Machine Setting 1");
  });
}

// No print item: the page opens with the text and the first fixed text;
// Cancel puts back the record of the dialog's opening, that item included.
// Unchecking every item and changing tabs warns (slot 260) and checks the
// item unchecked last again.
TEST_F(CopyProtectEdit, PrintItemsNeedOneItem) {
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  open(
      IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124,
      [&](HWND, HWND dialog, OEMDEV& r) {
        HWND items = page_at(dialog, 0);
        EXPECT_TRUE(IsDlgButtonChecked(items, 2128));
        EXPECT_EQ(selected_text(items, 2129), u"Invalid Copy");
        EXPECT_EQ(r.bStamp, 1);
        ASSERT_TRUE(script::click(items, 2128));
        EXPECT_FALSE(enabled(items, 2129));
        ASSERT_TRUE(script::click(items, 2130));
        ASSERT_TRUE(script::click(items, 2130));
        platform::clear_message_box_calls();
        EXPECT_FALSE(to_tab(dialog, 1) && IsWindowVisible(page_at(dialog, 1)));
        const auto boxes = platform::message_box_calls();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"Select at least one item to print.");
        EXPECT_TRUE(IsDlgButtonChecked(items, 2130)) << "the item unchecked last";
        EXPECT_FALSE(IsDlgButtonChecked(items, 2128));
        EXPECT_EQ(r.bTimeDate, 1);
        EXPECT_TRUE(IsWindowVisible(items));
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_EQ(r.bStamp, 0);
        EXPECT_EQ(r.nFixedStamp, 4);
      },
      [](OEMDEV& r) {
        r.bStamp = r.bTimeDate = r.bSerialNo = r.bDistributionNumber = r.bJobNumber = 0;
        r.nFixedStamp = 4;
      });
  EXPECT_EQ(ended_with(2124), IDCANCEL);
}

// The print-item page's buttons: the date and time format dialog edits the
// copy-protect format (selector 1) and the page shows its sample; the share
// number dialog the copy-protect pair (caller 1).
TEST_F(CopyProtectEdit, PrintItemButtons) {
  open(
      IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124,
      [&](HWND page, HWND dialog, OEMDEV& r) {
        HWND items = page_at(dialog, 0);
        page_state::expect_help_topics(items,
                                       {{4720, {2127}}, {4730, {2128, 2129}}, {4740, {2130}}, {4750, {2131, 2132}},
                                        {4760, {2133}}, {4770, {2134}}, {4780, {2135}}, {4790, {2136, 2137}},
                                        {4800, {2138}}, {4810, {2139}}, {4820, {2140}}, {4830, {2141, 2142}},
                                        {4840, {2143, 2144}}, {9510, {1032}}, {4850, {2581}}},
                                       {}, /*every_control_named=*/false);
        EXPECT_EQ(text_of(items, 2132), u"YY/MM/DD");
        EXPECT_EQ(text_of(items, 2137), u"00000042");
        nested(items, 2133, 2083, [&](HWND format) {
          EXPECT_EQ(Sheet_GetWorkData(sheet_of(page))->byDateTimeFormatTarget, 1);
          page_state::expect_help_topics(
              format, {{5910, {2084, 2085}}, {5920, {2086, 2087}}, {5930, {2088, 2089}}, {9510, {1032}}}, {}, /*every_control_named=*/false);
          ASSERT_TRUE(script::click(format, 2086));
          ASSERT_TRUE(script::select_text(format, 2087, u"[HH:MM]"));
          ASSERT_TRUE(script::click(format, IDOK));
        });
        EXPECT_EQ(text_of(items, 2132), u"YY/MM/DD HH:MM");
        EXPECT_EQ(r.CP_DateTime.bTimeFormat.get(), 1u);
        nested(items, 2138, 183, [&](HWND share) {
          EXPECT_EQ(Sheet_GetWorkData(sheet_of(page))->byShareNumberCaller, 1);
          page_state::expect_help_topics(share,
                                         {{5950, {2165, 2109, 2110, 2166}}, {5960, {2167}}, {5970, {2168}},
                                          {5980, {2088, 2169}}, {page_state::kNoTopic, {1069}}, {9510, {1032}}},
                                         {}, /*every_control_named=*/false);
          EXPECT_EQ(text_of(share, 2169), u"00000042");
          ASSERT_TRUE(script::click(share, 2168));
          ASSERT_TRUE(script::click(share, IDOK));
        });
        EXPECT_EQ(text_of(items, 2137), u"42");
        EXPECT_EQ(r.bDigit.get(), 1u);
        EXPECT_EQ(r.dwHFE_StartNumber.get(), 9u);
        // And back to eight digits.
        nested(items, 2138, 183, [&](HWND share) {
          EXPECT_EQ(text_of(share, 2169), u"42");
          ASSERT_TRUE(script::click(share, 2167));
          EXPECT_EQ(text_of(share, 2169), u"00000042");
          ASSERT_TRUE(script::click(share, IDOK));
        });
        EXPECT_EQ(text_of(items, 2137), u"00000042");
        EXPECT_EQ(r.bDigit.get(), 0u);
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](OEMDEV& r) {
        r.bTimeDate = 1;
        r.CP_DateTime.wDateFormat.set(0);
        r.CP_DateTime.bTimeFormat.set(0);
        r.CP_DateTime.wTimeFormat.set(2);
        r.bDistributionNumber = 1;
        r.dwStartNumber.set(42);
        r.bDigit.set(0);
        r.dwHFE_StartNumber.set(9);
      });
  EXPECT_EQ(ended_with(2124), IDOK);
}

// The pattern page: the stamp pattern disables the copy-protect group and
// enables the stamp group; the colour dialogs keep their own opening state
// for Cancel, so the tabbed dialog's Cancel restores its own. Default in the
// copy-protect colour dialog shows and stores the model's values.
TEST_F(CopyProtectEdit, PatternPageAndColourDialogs) {
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  open(
      IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124,
      [&](HWND page, HWND dialog, OEMDEV& r) {
        const OEMDEV& def = *Sheet_GetDefaultOEMDev(sheet_of(page), nullptr);
        ASSERT_TRUE(to_tab(dialog, 1));
        HWND pattern = page_at(dialog, 1);
        EXPECT_TRUE(IsWindowVisible(pattern));
        page_state::expect_help_topics(
            pattern,
            {{page_state::kNoTopic, {2146}}, {4870, {2147}}, {4880, {2148}}, {4890, {2149}}, {4900, {2150, 2151}},
             {4910, {2152, 2153}}, {4920, {2154, 2155}}, {4930, {2156, 2157}}, {4940, {2158}}, {4950, {2159}},
             {4960, {2160, 2161}}, {4970, {2162, 2105}}, {4980, {2164}}, {9510, {1032}}, {4850, {2581}}},
            {}, /*every_control_named=*/false);
        EXPECT_TRUE(enabled(pattern, 2151));
        EXPECT_FALSE(enabled(pattern, 2161));
        ASSERT_TRUE(script::click(pattern, 2148));
        EXPECT_EQ(r.bCompositeMethod, 0);
        for (int id : {2149, 2151, 2153, 2155, 2158}) EXPECT_FALSE(enabled(pattern, id)) << id;
        for (int id : {2159, 2161, 2164}) EXPECT_TRUE(enabled(pattern, id)) << id;
        nested(pattern, 2164, 2103, [&](HWND stamp) {
          page_state::expect_help_topics(stamp,
                                         {{4972, {2104, 2105}},
                                          {5860, {2106, 2108, 2109, 2110, 2111, 2112}},
                                          {page_state::kNoTopic, {1069}},
                                          {9510, {1032}}},
                                         {}, /*every_control_named=*/false);
          EXPECT_FALSE(visible(stamp, 2105));
          ASSERT_TRUE(script::replace_text(stamp, 2109, u"-1"));
          EXPECT_EQ(r.nCPE_SS_Density.get(), -1);
          ASSERT_TRUE(script::click(stamp, IDOK));
        });
        EXPECT_EQ(ended_with(2103), IDOK);
        ASSERT_TRUE(script::click(pattern, 2147));
        nested(pattern, 2158, 2090, [&](HWND colour) {
          page_state::expect_help_topics(colour,
                                         {{4932, {2091, 2092}},
                                          {5810, {2093, 2094, 2095, 2096, 2097, 2098}},
                                          {5820, {2099, 2120, 2121, 2100, 2101, 2102}},
                                          {page_state::kNoTopic, {1069}},
                                          {9510, {1032}}},
                                         {}, /*every_control_named=*/false);
          ASSERT_TRUE(script::replace_text(colour, 2101, u"2"));
          EXPECT_EQ(r.nCPE_CP_Contrast.get(), 2);
          // Default shows and stores the model's density and contrast.
          ASSERT_TRUE(script::replace_text(colour, 2095, def.nCPE_CP_Density.get() == 1 ? u"0" : u"1"));
          ASSERT_NE(r.nCPE_CP_Density.get(), def.nCPE_CP_Density.get());
          ASSERT_TRUE(script::click(colour, 1032));
          EXPECT_EQ(r.nCPE_CP_Density.get(), def.nCPE_CP_Density.get());
          EXPECT_EQ(r.nCPE_CP_Contrast.get(), def.nCPE_CP_Contrast.get());
          EXPECT_EQ(text_of(colour, 2095), platform::to_utf16(std::to_string(def.nCPE_CP_Density.get())));
          EXPECT_EQ(text_of(colour, 2101), platform::to_utf16(std::to_string(def.nCPE_CP_Contrast.get())));
          EXPECT_EQ(SendDlgItemMessageW(colour, 2094, TBM_GETPOS, 0, 0), def.nCPE_CP_Density.get());
          ASSERT_TRUE(script::replace_text(colour, 2101, u"2"));
          ASSERT_TRUE(script::click(colour, IDCANCEL));
        });
        EXPECT_EQ(r.nCPE_CP_Contrast.get(), 0) << "2090's own opening state";
        EXPECT_EQ(r.nCPE_SS_Density.get(), -1);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_EQ(r.nCPE_SS_Density.get(), 1) << "the tabbed dialog's opening state";
        EXPECT_EQ(r.bCompositeMethod, 1);
      },
      [](OEMDEV& r) {
        r.bCompositeMethod = 1;
        r.nCPE_SS_Density.set(1);
        r.nCPE_CP_Contrast.set(0);
      });
}

// Default on either page of the tabbed dialog takes that page's fields from
// the defaults (the other page's stay as they were) and shows them: after
// OK the dialog opens again looking the same.
TEST_F(CopyProtectEdit, DefaultOnEachPageTakesItsOwnFields) {
  OEMDEV def{};
  page_state::State items_shown, pattern_shown;
  const auto away = [](auto& field) { reinterpret_cast<unsigned char*>(&field)[0] ^= 1; };
  const auto same = [&](const OEMDEV& r, const auto& field, const char* name) {
    const auto at = reinterpret_cast<const std::byte*>(&field) - reinterpret_cast<const std::byte*>(&r);
    EXPECT_EQ(std::memcmp(&field, reinterpret_cast<const std::byte*>(&def) + at, sizeof field), 0) << name;
  };
#define CP_ITEM_FIELDS(X)                                                                                         \
  X(bStamp) X(nStampType) X(nFixedStamp) X(nRecordStamp) X(bTimeDate) X(CP_DateTime) X(bSerialNo)             \
      X(bDistributionNumber) X(dwStartNumber) X(bDigit) X(bJobNumber) X(nPatternSize) X(nAngle)
#define CP_PATTERN_FIELDS(X)                                                                                      \
  X(bCompositeMethod) X(nPattern) X(nBackPattern) X(nCPE_CP_Placement) X(nCPE_CP_Color) X(nCPE_SS_Placement)   \
      X(nCPE_SS_Color) X(nCPE_CP_Density) X(nCPE_CP_Contrast) X(nCPE_SS_Density)
  open(
      IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124,
      [&](HWND page, HWND dialog, OEMDEV& r) {
        def = *Sheet_GetDefaultOEMDev(sheet_of(page), nullptr);
        const OEMDEV moved = r;
        HWND items = page_at(dialog, 0);
        ASSERT_TRUE(script::click(items, 1032));
#define SAME(f) same(r, r.f, #f);
        CP_ITEM_FIELDS(SAME)
        EXPECT_EQ(r.bCompositeMethod, moved.bCompositeMethod) << "the pattern page's stay";
        EXPECT_EQ(r.nBackPattern, moved.nBackPattern) << "the pattern page's stay";
        items_shown = page_state::capture(items);
        ASSERT_TRUE(to_tab(dialog, 1));
        HWND pattern = page_at(dialog, 1);
        ASSERT_TRUE(script::click(pattern, 1032));
        CP_PATTERN_FIELDS(SAME)
#undef SAME
        pattern_shown = page_state::capture(pattern);
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [&](OEMDEV& r) {
#define AWAY(f) away(r.f);
        CP_ITEM_FIELDS(AWAY)
        CP_PATTERN_FIELDS(AWAY)
#undef AWAY
      });
#undef CP_ITEM_FIELDS
#undef CP_PATTERN_FIELDS
  EXPECT_EQ(ended_with(2124), IDOK);
  open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND dialog, OEMDEV&) {
    EXPECT_EQ(page_state::differences(items_shown, page_state::capture(page_at(dialog, 0))), "");
    ASSERT_TRUE(to_tab(dialog, 1));
    EXPECT_EQ(page_state::differences(pattern_shown, page_state::capture(page_at(dialog, 1))), "");
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// The tabbed dialog's pages are windows of their own: a rule on a choice of
// either page still reaches it. Refused: the stamp method and the share
// number stay as they were.
TEST_F(CopyProtectEdit, RulesReachTheChoicesOfBothPages) {
  ASSERT_NO_FATAL_FAILURE(use_rules(
      "format: constraints\nversion: Ver_Cst \"1\"\n"
      "rule: prohibit\ntarget: CPE_CompositeMethod\nvalue: CPE_CompositeMethod = CPE_Stamp\nwhen: Copies >= 0\ncstmsg: 10\n\n"
      "rule: prohibit\ntarget: CPE_DistributionNumber\nvalue: CPE_DistributionNumber = CPE_DistributionNumberOn\nwhen: Copies >= 0\ncstmsg: 10\n"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  open(
      IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124,
      [&](HWND, HWND dialog, OEMDEV& r) {
        HWND items = page_at(dialog, 0);
        platform::clear_message_box_calls();
        ASSERT_TRUE(script::click(items, 2135));
        EXPECT_EQ(r.bDistributionNumber, 0);
        EXPECT_EQ(IsDlgButtonChecked(items, 2135), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_FALSE(platform::message_box_calls().empty());
        ASSERT_TRUE(to_tab(dialog, 1));
        HWND pattern = page_at(dialog, 1);
        platform::clear_message_box_calls();
        ASSERT_TRUE(script::click(pattern, 2148));
        EXPECT_EQ(r.bCompositeMethod, 1);
        EXPECT_EQ(IsDlgButtonChecked(pattern, 2147), static_cast<UINT>(BST_CHECKED));
        EXPECT_FALSE(platform::message_box_calls().empty());
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.bCompositeMethod = 1;
        r.bDistributionNumber = 0;
      });
}

// The density range: without a rule -1..1; a typed 2 is not stored and OK
// warns with slot 94 and the range; contrast takes -2 and 2, not 3.
TEST_F(CopyProtectEdit, ColourDensityWithoutRule) {
  ASSERT_NO_FATAL_FAILURE(variant({{"CopyProtect_DlgType", "TYPE1"}}, [](std::string& text) {
    for (const char* section : {"[CPE_CP_Density] editrule", "[CPE_SS_Density] editrule"}) {
      const size_t at = text.find(section);
      if (at != std::string::npos) text.erase(at, text.find("\n\n", at) - at);
    }
  }));
  open(
      IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124,
      [&](HWND, HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(to_tab(dialog, 1));
        nested(page_at(dialog, 1), 2158, 2090, [&](HWND colour) {
          int low = 0, high = 0;
          SendDlgItemMessageW(colour, 2096, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                              reinterpret_cast<LPARAM>(&high));
          EXPECT_EQ(std::make_pair(low, high), std::make_pair(-1, 1));
          EXPECT_EQ(SendDlgItemMessageW(colour, 2094, TBM_GETRANGEMIN, 0, 0), -1);
          EXPECT_EQ(SendDlgItemMessageW(colour, 2094, TBM_GETRANGEMAX, 0, 0), 1);
          EXPECT_EQ(text_of(colour, 2097), u"Light");
          ASSERT_TRUE(script::replace_text(colour, 2095, u"1"));
          EXPECT_EQ(r.nCPE_CP_Density.get(), 1);
          EXPECT_EQ(SendDlgItemMessageW(colour, 2094, TBM_GETPOS, 0, 0), 1);
          ASSERT_TRUE(script::replace_text(colour, 2095, u"2"));
          EXPECT_EQ(r.nCPE_CP_Density.get(), 1) << "2 is not stored";
          for (const auto& [text, stored] : {std::pair{u"-2", -2}, {u"2", 2}, {u"3", 2}}) {
            ASSERT_TRUE(script::replace_text(colour, 2101, text));
            EXPECT_EQ(r.nCPE_CP_Contrast.get(), stored) << platform::to_utf8(text);
          }
          platform::clear_message_box_calls();
          ASSERT_TRUE(script::click(colour, IDOK));
          EXPECT_TRUE(IsWindow(colour));
          EXPECT_TRUE(focused(colour, 2095));
          auto boxes = platform::message_box_calls();
          ASSERT_EQ(boxes.size(), 1u);
          EXPECT_NE(boxes[0].text.find(u"Enter a density between -1 and 1."), std::u16string::npos) << platform::to_utf8(boxes[0].text);
          ASSERT_TRUE(script::replace_text(colour, 2095, u"-1"));
          platform::clear_message_box_calls();
          ASSERT_TRUE(script::click(colour, IDOK));
          EXPECT_TRUE(focused(colour, 2101));
          boxes = platform::message_box_calls();
          ASSERT_EQ(boxes.size(), 1u);
          EXPECT_NE(boxes[0].text.find(u"Enter a contrast between -2 and 2."), std::u16string::npos);
          ASSERT_TRUE(script::replace_text(colour, 2101, u"-2"));
          ASSERT_TRUE(script::click(colour, IDOK));
        });
        EXPECT_EQ(ended_with(2090), IDOK);
        EXPECT_EQ(r.nCPE_CP_Density.get(), -1);
        EXPECT_EQ(r.nCPE_CP_Contrast.get(), -2);
        EXPECT_EQ(r.nCPE_CP_Color.get(), 42) << "the hidden colour combo keeps a value it has no row for";
      },
      [](OEMDEV& r) { r.nCPE_CP_Color.set(42); });
}

// Type 2: the second page is 192, the share and job items are hidden, and
// after the dialog the text table names 2145 again (a second opening finds
// its caption). The commands the dialog gets reach the current page.
TEST_F(CopyProtectDialogs, TypeTwoUsesPage192) {
  ASSERT_NO_FATAL_FAILURE(variant({{"CopyProtect_DlgType", "TYPE2"}}));
  std::u16string caption;
  for (int round = 0; round < 2; ++round) {
    open(IDC_OVERLAY_COPY_PROTECT, IDC_COPY_PROTECT_BUTTON, 2124, [&](HWND, HWND dialog, OEMDEV&) {
      HWND items = page_at(dialog, 0);
      for (int id : {2135, 2136, 2137, 2138, 2139, 2230}) EXPECT_FALSE(visible(items, id)) << id;
      EXPECT_TRUE(visible(items, 2134));
      ASSERT_TRUE(to_tab(dialog, 1));
      HWND second = page_at(dialog, 1);
      EXPECT_EQ(GetDlgCtrlID(second), 192);
      EXPECT_FALSE(GetDlgItem(second, 2147));
      TCITEMW item{};
      char16_t text[64] = {};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      SendDlgItemMessageW(dialog, 2125, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
      if (round == 0) caption = text;
      EXPECT_EQ(std::u16string(text), caption);
      EXPECT_FALSE(caption.empty());
      bool opened = false;
      script::queue_dialog_script([&](const script::ModalDialog& d) {
        opened = d.template_id == 2090;
        static_cast<void>(script::click(d.dialog, IDCANCEL));
      });
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(2158, BN_CLICKED), 0);
      EXPECT_TRUE(opened) << "the dialog passes 2158 to the current page";
    });
  }
}

}  // namespace
