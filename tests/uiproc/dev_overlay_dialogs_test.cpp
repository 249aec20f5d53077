// The device overlay dialog (3108) and the printer's overlay list (3141) on
// the real document sheet of a model with host and device overlays, the
// device-login stand-in answering the overlay list: the front and back
// settings, the checks OK makes, sorting the list and the stored "Order".
#include "document_sheet_fixture.h"
#include "page_state.h"
#include "support/fake_devapiclient/fake_devapiclient.h"

#include "printer_key_name.h"

#include <common/records/device_login_records.h>
#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/script.h>
#include <platform/spooler.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using sheet_page::enabled;
using sheet_page::record_of;
using sheet_page::visible;

constexpr char16_t kPrinter[] = u"Device Overlay Printer";
constexpr char16_t kDriver[] = u"tarvin 6275";
constexpr int kStampTab = 4;

DevOverlayItem device_row(uint32_t number, const char* name) {
  DevOverlayItem row{};
  row.dwNumber.set(number);
  row.bPresent = 1;
  std::memcpy(row.szName, name, std::strlen(name));
  std::memcpy(row.szPaper, "A4", 2);
  std::memcpy(row.szOrientation, "Sef", 3);
  std::memcpy(row.szColor, "Black", 5);
  row.nYear.set(2026);
  std::memcpy(row.szMonth, "12", 2);
  std::memcpy(row.szDay, "16", 2);
  std::memcpy(row.szResolution, "Dpi600x600", 10);
  return row;
}

std::vector<int> combo_numbers(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  std::vector<int> v;
  const auto n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) v.push_back(static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, i, 0)));
  return v;
}
std::vector<int> list_numbers(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  std::vector<int> v;
  const auto n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    v.push_back(static_cast<int>(item.lParam));
  }
  return v;
}
std::u16string cell(HWND dialog, int id, int row, int column) {
  char16_t text[64] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 64;
  SendDlgItemMessageW(dialog, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}
int selected_number(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  const auto at = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  return at < 0 ? -1 : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, at, 0));
}
// The settings field by field, for a readable difference.
std::vector<int> bytes_of(const DevOvlSettings& s) {
  const auto* b = reinterpret_cast<const BYTE*>(&s);
  return std::vector<int>(b, b + sizeof s);
}
void pick_number(HWND dialog, int id, int number) {
  const std::vector<int> v = combo_numbers(dialog, id);
  const auto it = std::find(v.begin(), v.end(), number);
  ASSERT_NE(it, v.end()) << number;
  ASSERT_TRUE(script::select_index(dialog, id, static_cast<int>(it - v.begin())));
}

class DevOverlayDialogs : public DocumentSheetTest {
 protected:
  DevOverlayDialogs() : DocumentSheetTest(kPrinter) {}
  void SetUp() override {
    DocumentSheetTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      const size_t at = text.find("\nOverlay_DlgType ");
      if (at == std::string::npos) return;
      const size_t eq = text.find('=', at);
      text.replace(eq + 1, text.find('\n', eq) - eq - 1, " SoftAndPrinter2Overlay");
    }));
    fs::create_symlink(FAKE_DEVAPICLIENT, root_.driver_dir() / "devapiclient.so");
    fake_ = UniqueHModule(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "devapiclient.so").string()).c_str()));
    ASSERT_TRUE(fake_.get());
    GetProcAddressAs<FakeDevApiResetFn>(fake_.get(), "FakeDevApi_Reset")();
    DevOption option{};
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&option), sizeof option, &needed);
    option.CustomAcquisition = 2;
    option.AutoAcquisition = 1;
    write_wide_field(option.IPAddress, u"127.0.0.1");
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&option),
                              sizeof option),
              static_cast<DWORD>(ERROR_SUCCESS));
    // The device holds 3 "Letter", 5 "Report" and 7 "Alpha".
    std::vector<BYTE> answer(kDconOverlayListBytes, 0);
    const int16_t count = 3;
    std::memcpy(answer.data(), &count, sizeof count);
    const DevOverlayItem rows[] = {device_row(3, "Letter"), device_row(5, "Report"), device_row(7, "Alpha")};
    for (size_t i = 0; i < std::size(rows); ++i)
      std::memcpy(answer.data() + kDevOverlayListHead + i * sizeof(DevOverlayItem), &rows[i], sizeof rows[i]);
    GetProcAddressAs<FakeDevApiSetOverlayBytesFn>(fake_.get(), "FakeDevApi_SetOverlayBytes")(
        answer.data(), static_cast<DWORD>(answer.size()));
  }
  void TearDown() override {
    fake_ = UniqueHModule();
    DocumentSheetTest::TearDown();
  }

  void set_order(const std::vector<BYTE>& bytes) {
    const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver, u"DevOvlDevFile");
    ASSERT_TRUE(key.get());
    ASSERT_EQ(RegSetValueExW(key.get(), u"Order", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
  std::vector<DWORD> stored_order() {
    const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver, u"DevOvlDevFile");
    std::vector<DWORD> v(100);
    DWORD size = 400, type = 0;
    if (RegQueryValueExW(key.get(), u"Order", nullptr, &type, reinterpret_cast<BYTE*>(v.data()), &size) != 0 ||
        size != 400)
      return {};
    return v;
  }

  // The Stamp page with device overlays printed, the front and back set by
  // edit; body runs in 3108 (which it may end, else Cancel ends it), opened
  // after before_opening had the page.
  void in_dialog(const std::function<void(OEMDEV&)>& edit, const std::function<void(HWND dialog)>& body,
                 const std::function<void(HWND page)>& after = {}, const char16_t* printer = nullptr,
                 const std::function<void(HWND page)>& before_opening = {}) {
    open_sheet_on(0, 100, [&](HWND sheet, HWND basic) {
      OEMDEV& r = record_of(basic);
      r.bOverlay_Switch = 0;
      r.nOverlay_Switch_op = 2;
      r.DevOvlInfo = DevOvlSettings{1, {3, 0, 100, 0}, 0, {5, 0, 100, 0}, 0, 0};
      edit(r);
      ASSERT_TRUE(script::select_index(script::find_control(sheet, kSheetTabId), kStampTab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      ASSERT_TRUE(script::set_check(page, 3103, BST_CHECKED));
      bool ran = false;
      script::queue_dialog_script([&](const script::ModalDialog& d) {
        ran = true;
        body(d.dialog);
        if (IsWindow(d.dialog)) static_cast<void>(script::click(d.dialog, IDCANCEL));
      });
      if (before_opening) ASSERT_NO_FATAL_FAILURE(before_opening(page));
      ASSERT_TRUE(script::click(page, 3107));
      ASSERT_TRUE(ran);
      if (after) after(page);
    }, nullptr, printer);
  }

  UniqueHModule fake_;
};

// Same-as-front: the back follows the front's number, colour, density and
// placement in its disabled controls, and OK stores the back as the front.
TEST_F(DevOverlayDialogs, SameAsFrontMirrorsTheFront) {
  in_dialog([](OEMDEV& r) { r.DevOvlInfo.bDevOvlBackPrint = 1; },
            [&](HWND d) {
              ASSERT_TRUE(script::set_check(d, 3138, BST_CHECKED));
              for (int id : {3128, 3129, 3131, 3133, 3137}) EXPECT_FALSE(enabled(d, id)) << id;
              ASSERT_NO_FATAL_FAILURE(pick_number(d, 3116, 7));
              EXPECT_EQ(selected_number(d, 3128), 7);
              ASSERT_TRUE(script::select_index(d, 3119, 1));
              ASSERT_TRUE(script::select_index(d, 3125, 1));
              ASSERT_TRUE(script::replace_text(d, 3121, u"60"));
              EXPECT_EQ(script::text(GetDlgItem(d, 3133)), u"60");
              EXPECT_EQ(SendDlgItemMessageW(d, 3131, CB_GETCURSEL, 0, 0), 1);
              EXPECT_EQ(SendDlgItemMessageW(d, 3137, CB_GETCURSEL, 0, 0), 1);
              EXPECT_EQ(cell(d, 3110, 0, 2), u"*Alpha");
              // OK ends the dialog: the Cancel after it finds nothing to click.
              ASSERT_TRUE(script::click(d, IDOK));
              EXPECT_FALSE(script::click(d, IDCANCEL));
            },
            [&](HWND page) {
              const DevOvlSettings& s = record_of(page).DevOvlInfo;
              EXPECT_EQ(s.DevOvlSurface.nDevOvlNo, 7);
              EXPECT_EQ(s.DevOvlSurface.nDevOvlDensity, 60);
              EXPECT_EQ(std::memcmp(&s.DevOvlSurface, &s.DevOvlBack, sizeof s.DevOvlBack), 0);
              EXPECT_EQ(s.bDevOvlSameSurface, 1);
            });
}

// A change confirmed with OK leaves the sheet something to apply, though the
// sheet, not the page, owns the dialog; Cancel leaves Apply as it was.
TEST_F(DevOverlayDialogs, OkWithAChangeTurnsApplyOnAndCancelLeavesItOff) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    in_dialog([](OEMDEV&) {},
              [&](HWND d) {
                ASSERT_NO_FATAL_FAILURE(pick_number(d, 3116, 7));
                ASSERT_TRUE(script::click(d, ok ? IDOK : IDCANCEL));
              },
              [&](HWND page) {
                EXPECT_EQ(record_of(page).DevOvlInfo.DevOvlSurface.nDevOvlNo, ok ? 7 : 3);
                EXPECT_EQ(sheet_page::apply_enabled(GetParent(page)), ok);
              },
              nullptr,
              [&](HWND page) {
                ASSERT_TRUE(script::click(GetParent(page), kApplyNowId));
                ASSERT_FALSE(sheet_page::apply_enabled(GetParent(page)));
              });
  }
}

// What OK refuses: no side printed (the message, the dialog stays), a
// density outside 20..100 or none (the focus goes to its edit).
TEST_F(DevOverlayDialogs, OkRefusesNoSideAndBadDensities) {
  in_dialog([](OEMDEV&) {},
            [&](HWND d) {
              ASSERT_TRUE(script::set_check(d, 3114, BST_UNCHECKED));
              platform::clear_message_box_calls();
              ASSERT_TRUE(script::click(d, IDOK));
              ASSERT_TRUE(IsWindow(d));
              ASSERT_EQ(platform::message_box_calls().size(), 1u);
              EXPECT_TRUE(platform::message_box_calls()[0].type & MB_ICONWARNING);
              ASSERT_TRUE(script::set_check(d, 3114, BST_CHECKED));
              for (const char16_t* density : {u"19", u"101", u""}) {
                SCOPED_TRACE(platform::to_utf8(density));
                ASSERT_TRUE(script::replace_text(d, 3121, density));
                ASSERT_TRUE(script::click(d, IDOK));
                ASSERT_TRUE(IsWindow(d));
                EXPECT_EQ(GetFocus(), GetDlgItem(d, 3121));
              }
              ASSERT_TRUE(script::replace_text(d, 3121, u""));
              ASSERT_TRUE(script::type_text(d, 3121, u"4x"));
              EXPECT_EQ(script::text(GetDlgItem(d, 3121)), u"4");
            });
}

// Sorting the printer's list by name and OK: that order is stored and the
// number combos follow it; the chosen number comes back. Three clicks on a
// column return the stored order.
TEST_F(DevOverlayDialogs, SortedListBecomesTheStoredOrder) {
  in_dialog([](OEMDEV&) {},
            [&](HWND d) {
              const std::vector<int> before = combo_numbers(d, 3116);
              EXPECT_EQ(std::vector<int>(before.begin(), before.begin() + 3), (std::vector<int>{1, 2, 3}));
              script::queue_dialog_script([&](const script::ModalDialog& f) {
                const std::vector<int> stored = list_numbers(f.dialog, 3143);
                for (int click = 0; click < 3; ++click) ASSERT_TRUE(script::click_column(GetDlgItem(f.dialog, 3143), 2));
                EXPECT_EQ(list_numbers(f.dialog, 3143), stored);
                ASSERT_TRUE(script::click_column(GetDlgItem(f.dialog, 3143), 1));
                const std::vector<int> by_name = list_numbers(f.dialog, 3143);
                // Starred device names first ("*Alpha" < "*Letter" < "*Report"), then the model's.
                EXPECT_EQ(std::vector<int>(by_name.begin(), by_name.begin() + 3), (std::vector<int>{7, 3, 5}));
                // Each row shows its number right-aligned in four places, then its name.
                for (int row = 0; row < static_cast<int>(by_name.size()); ++row) {
                  char number[8];
                  std::snprintf(number, sizeof number, "%4d", by_name[static_cast<size_t>(row)]);
                  EXPECT_EQ(cell(f.dialog, 3143, row, 0), std::u16string(number, number + 4)) << "row " << row;
                }
                EXPECT_EQ(cell(f.dialog, 3143, 0, 1), u"*Alpha");
                ASSERT_TRUE(script::select_index(f.dialog, 3143, 1));
                ASSERT_TRUE(script::click(f.dialog, IDOK));
              });
              ASSERT_TRUE(script::click(d, 3117));
              EXPECT_EQ(selected_number(d, 3116), 3);
              const std::vector<int> combo = combo_numbers(d, 3116);
              EXPECT_EQ(std::vector<int>(combo.begin(), combo.begin() + 3), (std::vector<int>{7, 3, 5}));
              EXPECT_EQ(cell(d, 3110, 0, 1), u"*Letter");
            });
  const std::vector<DWORD> order = stored_order();
  ASSERT_EQ(order.size(), 100u);
  EXPECT_EQ(std::vector<DWORD>(order.begin(), order.begin() + 3), (std::vector<DWORD>{7, 3, 5}));
  std::vector<DWORD> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<DWORD> all(100);
  std::iota(all.begin(), all.end(), 1u);
  EXPECT_EQ(sorted, all) << "every number kept once";
}

// The file list draws each cell inside its column, 4 pixels in from the
// column's left edge and 2 from its right: a name column just that much
// wider than the name shows it whole, one pixel less cuts it.
TEST_F(DevOverlayDialogs, FileListCellsStayInsideTheirColumns) {
  in_dialog([](OEMDEV&) {},
            [&](HWND d) {
              script::queue_dialog_script([&](const script::ModalDialog& f) {
                HWND list = GetDlgItem(f.dialog, 3143);
                SIZE name{};
                {
                  HDC dc = GetDC(list);
                  const SelectedObject font(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
                  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"*Alpha", 6, &name));
                  ReleaseDC(list, dc);
                }
                const int left = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
                // What the row of "Alpha" shows in the name column.
                const auto alpha = [&]() -> platform::DrawnText {
                  const auto texts = platform::drawn_texts(list);
                  EXPECT_TRUE(texts);
                  for (const auto& t : texts ? *texts : std::vector<platform::DrawnText>{})
                    if (t.window == list && (t.text == u"*Alpha" || t.whole == u"*Alpha")) return t;
                  ADD_FAILURE() << "no name drawn";
                  return {};
                };
                SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, name.cx + 6);
                platform::DrawnText whole = alpha();
                EXPECT_EQ(whole.text, u"*Alpha");
                EXPECT_TRUE(whole.whole.empty()) << "cut";
                EXPECT_EQ(whole.cell.left, left + 4);
                SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, name.cx + 5);
                EXPECT_EQ(alpha().whole, u"*Alpha") << "not cut";
              });
              ASSERT_TRUE(script::click(d, 3117));
            });
}

// A number the device does not hold shows the model's name and "Off"; a
// number the model has no name row for has no selection.
TEST_F(DevOverlayDialogs, UnregisteredAndUnnamedNumbers) {
  in_dialog([](OEMDEV& r) { r.DevOvlInfo.DevOvlSurface.nDevOvlNo = 4; r.DevOvlInfo.DevOvlBack.nDevOvlNo = 90;
                            r.DevOvlInfo.bDevOvlBackPrint = 1; },
            [&](HWND d) {
              EXPECT_EQ(cell(d, 3110, 0, 1), u"Overlay 4");
              EXPECT_EQ(cell(d, 3110, 1, 1), u"Off");
              EXPECT_EQ(selected_number(d, 3128), -1);
              EXPECT_EQ(combo_numbers(d, 3116).size(), 80u) << "the numbers the model names";
            });
}

// A monochrome driver offers no colour choice.
TEST_F(DevOverlayDialogs, MonoDriverKeepsTheColourChoicesDisabled) {
  ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275 Mono"));
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Mono Overlay Printer", u"tarvin 6275 Mono"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  in_dialog([](OEMDEV& r) { r.DevOvlInfo.bDevOvlBackPrint = 1; },
            [&](HWND d) {
              EXPECT_TRUE(enabled(d, 3116));
              for (int id : {3118, 3119, 3130, 3131}) EXPECT_FALSE(enabled(d, id)) << id;
              ASSERT_TRUE(script::set_check(d, 3114, BST_UNCHECKED));
              ASSERT_TRUE(script::set_check(d, 3114, BST_CHECKED));
              EXPECT_FALSE(enabled(d, 3119));
            },
            {}, u"Mono Overlay Printer");
}

// Cancel after a number chosen in the list puts the settings back.
TEST_F(DevOverlayDialogs, CancelRestoresTheSettings) {
  in_dialog([](OEMDEV&) {},
            [&](HWND d) {
              script::queue_dialog_script([&](const script::ModalDialog& f) {
                ASSERT_TRUE(script::select_index(f.dialog, 3143, 6));
                ASSERT_TRUE(script::click(f.dialog, IDOK));
              });
              ASSERT_TRUE(script::click(d, 3117));
              EXPECT_EQ(selected_number(d, 3116), 7);
              ASSERT_TRUE(script::click(d, IDCANCEL));
            },
            [&](HWND page) { EXPECT_EQ(record_of(page).DevOvlInfo.DevOvlSurface.nDevOvlNo, 3); });
}

// The lowest and the highest number the list offers are as choosable as
// any other.
TEST_F(DevOverlayDialogs, TheLowestAndHighestNumbersAreChosenFromTheList) {
  int highest = 0;
  in_dialog([](OEMDEV&) {},
            [&](HWND d) {
              for (const bool high : {false, true}) {
                SCOPED_TRACE(high ? "highest" : "lowest");
                int chosen = 0;
                script::queue_dialog_script([&](const script::ModalDialog& f) {
                  const std::vector<int> shown = list_numbers(f.dialog, 3143);
                  ASSERT_FALSE(shown.empty());
                  const auto at = high ? std::max_element(shown.begin(), shown.end())
                                       : std::min_element(shown.begin(), shown.end());
                  chosen = *at;
                  ASSERT_TRUE(script::select_index(f.dialog, 3143, static_cast<int>(at - shown.begin())));
                  ASSERT_TRUE(script::click(f.dialog, IDOK));
                });
                ASSERT_TRUE(script::click(d, 3117));
                if (!high) EXPECT_EQ(chosen, 1) << "the list starts at 1";
                EXPECT_EQ(selected_number(d, 3116), chosen);
                if (high) highest = chosen;
              }
              ASSERT_TRUE(script::click(d, IDOK));
            },
            [&](HWND page) { EXPECT_EQ(record_of(page).DevOvlInfo.DevOvlSurface.nDevOvlNo, highest); });
}

// A stored order that is not 100 distinct numbers of 1..100 reads as 1..100.
TEST_F(DevOverlayDialogs, MalformedOrderReadsAsNumberOrder) {
  std::vector<BYTE> good(400);
  for (DWORD i = 0; i < 100; ++i) {
    const DWORD n = 100 - i;
    std::memcpy(good.data() + i * 4, &n, 4);
  }
  std::vector<BYTE> repeated = good, zero = good;
  std::memcpy(repeated.data() + 4, good.data(), 4);
  std::memset(zero.data() + 8, 0, 4);
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    int first;
  } cases[] = {{"well formed", good, 80}, {"399 bytes", std::vector<BYTE>(good.begin(), good.end() - 1), 1},
               {"a number twice", repeated, 1}, {"a zero", zero, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(set_order(c.bytes));
    in_dialog([](OEMDEV&) {}, [&](HWND d) { EXPECT_EQ(combo_numbers(d, 3116).front(), c.first); });
  }
}

// The front's controls follow its print check, the back's its own unless
// Same as Front holds them, Same as Front the back's check, the pages
// choice either side. The refresh button is never offered; the list names
// its rows.
TEST_F(DevOverlayDialogs, EachSidesControlsFollowItsPrintCheck) {
  in_dialog([](OEMDEV& r) { r.DevOvlInfo.bDevOvlBackPrint = 1; },
            [&](HWND d) {
              EXPECT_FALSE(visible(d, 3111));
              const char16_t* labels[] = {u"Name", u"Paper Size", u"Orientation", u"Color", u"Resolution", u"Date"};
              for (int row = 0; row < 6; ++row) EXPECT_EQ(cell(d, 3110, row, 0), labels[row]) << row;
              const struct {
                const char* name;
                bool front, back, same;
              } cases[] = {{"both", true, true, false},
                           {"front only", true, false, false},
                           {"back only", false, true, false},
                           {"back as the front", true, true, true},
                           {"neither", false, false, false}};
              for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                ASSERT_TRUE(script::set_check(d, 3114, c.front ? BST_CHECKED : BST_UNCHECKED));
                ASSERT_TRUE(script::set_check(d, 3126, c.back ? BST_CHECKED : BST_UNCHECKED));
                if (c.back) ASSERT_TRUE(script::set_check(d, 3138, c.same ? BST_CHECKED : BST_UNCHECKED));
                for (int id : {3116, 3117, 3119, 3121, 3125}) EXPECT_EQ(enabled(d, id), c.front) << id;
                for (int id : {3128, 3129, 3131, 3133, 3137}) EXPECT_EQ(enabled(d, id), c.back && !c.same) << id;
                EXPECT_EQ(enabled(d, 3138), c.back);
                EXPECT_EQ(enabled(d, 3140), c.front || c.back);
                EXPECT_TRUE(enabled(d, 3114) && enabled(d, 3126));
              }
            });
}

// Default shows the model's settings in every control (both sides print
// overlay 1 at 100%, the back as the front, all pages), and OK stores them.
TEST_F(DevOverlayDialogs, DefaultShowsTheModelsSettingsAndOkStoresThem) {
  in_dialog([](OEMDEV& r) { r.DevOvlInfo = DevOvlSettings{0, {3, 1, 60, 1}, 1, {5, 1, 40, 1}, 0, 1}; },
            [&](HWND d) {
              EXPECT_EQ(selected_number(d, 3116), 3);
              EXPECT_EQ(script::text(GetDlgItem(d, 3133)), u"40");
              ASSERT_TRUE(script::click(d, 1032));
              for (int id : {3114, 3126, 3138}) EXPECT_EQ(IsDlgButtonChecked(d, id), BST_CHECKED) << id;
              EXPECT_EQ(selected_number(d, 3116), 1);
              EXPECT_EQ(selected_number(d, 3128), 1);
              for (int id : {3119, 3125, 3131, 3137, 3140}) EXPECT_EQ(selected_number(d, id), 0) << id;
              for (int id : {3121, 3133}) EXPECT_EQ(script::text(GetDlgItem(d, id)), u"100") << id;
              EXPECT_EQ(cell(d, 3110, 0, 1), u"Overlay 1");
              ASSERT_TRUE(script::click(d, IDOK));
            },
            [&](HWND page) {
              const DevOvlSettings defaults{1, {1, 0, 100, 0}, 1, {1, 0, 100, 0}, 1, 0};
              EXPECT_EQ(bytes_of(record_of(page).DevOvlInfo), bytes_of(defaults));
            });
}

// The back printed on its own: its list button opens on the back's number
// and chooses for the back alone; its colour, density and placement and
// the pages choice are what OK stores, the front left as it was.
TEST_F(DevOverlayDialogs, BackChoicesAreStoredApartFromTheFront) {
  int colour = -1, placement = -1, pages = -1;
  in_dialog([](OEMDEV& r) { r.DevOvlInfo.bDevOvlBackPrint = 1; },
            [&](HWND d) {
              script::queue_dialog_script([&](const script::ModalDialog& f) {
                const std::vector<int> shown = list_numbers(f.dialog, 3143);
                const auto at = static_cast<int>(
                    SendDlgItemMessageW(f.dialog, 3143, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                ASSERT_GE(at, 0);
                EXPECT_EQ(shown[static_cast<size_t>(at)], 5) << "the back's number";
                const auto seven = std::find(shown.begin(), shown.end(), 7);
                ASSERT_NE(seven, shown.end());
                ASSERT_TRUE(script::select_index(f.dialog, 3143, static_cast<int>(seven - shown.begin())));
                ASSERT_TRUE(script::click(f.dialog, IDOK));
              });
              ASSERT_TRUE(script::click(d, 3129));
              EXPECT_EQ(selected_number(d, 3128), 7);
              EXPECT_EQ(selected_number(d, 3116), 3);
              EXPECT_EQ(cell(d, 3110, 0, 1), u"*Letter");
              EXPECT_EQ(cell(d, 3110, 0, 2), u"*Alpha");
              ASSERT_TRUE(script::select_index(d, 3131, 2));
              ASSERT_TRUE(script::select_index(d, 3137, 1));
              ASSERT_TRUE(script::select_index(d, 3140, 1));
              ASSERT_TRUE(script::replace_text(d, 3133, u"45"));
              colour = selected_number(d, 3131);
              placement = selected_number(d, 3137);
              pages = selected_number(d, 3140);
              ASSERT_TRUE(script::click(d, IDOK));
            },
            [&](HWND page) {
              const DevOvlSettings& s = record_of(page).DevOvlInfo;
              const DevOvlSettings want{1, {3, 0, 100, 0}, 1,
                                        {7, static_cast<BYTE>(colour), 45, static_cast<BYTE>(placement)}, 0,
                                        static_cast<BYTE>(pages)};
              EXPECT_EQ(bytes_of(s), bytes_of(want));
            });
}

// A column head sorts the list up, a second click down, a third back to
// the stored order; the head sorted by carries the matching mark, the
// others none.
TEST_F(DevOverlayDialogs, ColumnHeadsSortUpDownAndBackWithTheirMark) {
  in_dialog([](OEMDEV&) {},
            [&](HWND d) {
              script::queue_dialog_script([&](const script::ModalDialog& f) {
                HWND list = GetDlgItem(f.dialog, 3143);
                HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
                ASSERT_TRUE(header);
                // The image each head shows: -1 for none.
                const auto marks = [&] {
                  std::vector<int> v;
                  const auto n = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
                  for (int c = 0; c < n; ++c) {
                    HDITEMW item{};
                    item.mask = HDI_FORMAT | HDI_IMAGE;
                    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
                    v.push_back(item.fmt & HDF_IMAGE ? item.iImage : -1);
                  }
                  return v;
                };
                const std::vector<int> stored = list_numbers(f.dialog, 3143);
                const std::vector<int> none(7, -1);
                EXPECT_EQ(marks(), none);
                ASSERT_TRUE(script::click_column(list, 1));
                std::vector<int> v = list_numbers(f.dialog, 3143);
                EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 3), (std::vector<int>{7, 3, 5}));
                EXPECT_EQ(marks(), (std::vector<int>{-1, 0, -1, -1, -1, -1, -1}));
                ASSERT_TRUE(script::click_column(list, 1));
                v = list_numbers(f.dialog, 3143);
                EXPECT_EQ(std::vector<int>(v.end() - 3, v.end()), (std::vector<int>{5, 3, 7}));
                EXPECT_EQ(marks(), (std::vector<int>{-1, 1, -1, -1, -1, -1, -1}));
                ASSERT_TRUE(script::click_column(list, 1));
                EXPECT_EQ(list_numbers(f.dialog, 3143), stored);
                EXPECT_EQ(marks(), none);
                // Another head starts up again.
                ASSERT_TRUE(script::click_column(list, 1));
                ASSERT_TRUE(script::click_column(list, 0));
                v = list_numbers(f.dialog, 3143);
                EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
                EXPECT_EQ(marks(), (std::vector<int>{0, -1, -1, -1, -1, -1, -1}));
              });
              ASSERT_TRUE(script::click(d, 3117));
            });
}

// F1 on any control of either dialog opens its own topic, the Help buttons
// the dialogs' topics.
TEST_F(DevOverlayDialogs, HelpOpensEachControlsTopic) {
  in_dialog([](OEMDEV& r) { r.DevOvlInfo.bDevOvlBackPrint = 1; },
            [&](HWND d) {
              page_state::expect_help_topics(
                  d,
                  {{13310, {3109, 3110}}, {13320, {3111}}, {13330, {3112, 3114}}, {13340, {3115, 3116}},
                   {13350, {3117}}, {13360, {3118, 3119}}, {13370, {3120, 3121, 3122, 3123}}, {13380, {3124, 3125}},
                   {13400, {3113, 3126}}, {13410, {3127, 3128}}, {13420, {3129}}, {13430, {3130, 3131}},
                   {13440, {3132, 3133, 3134, 3135}}, {13450, {3136, 3137}}, {13460, {3138}},
                   {13470, {3139, 3140}}, {9510, {1032}}},
                  {}, /*every_control_named=*/false);
              ASSERT_NO_FATAL_FAILURE(page_state::expect_help_button(d, 13300));
              script::queue_dialog_script([&](const script::ModalDialog& f) {
                page_state::expect_help_topics(f.dialog, {{13490, {3142, 3143}}}, {}, false);
                ASSERT_NO_FATAL_FAILURE(page_state::expect_help_button(f.dialog, 13480));
              });
              ASSERT_TRUE(script::click(d, 3117));
            });
}

// The information list draws each row's label, then the front's text in the
// front's column and the back's in the back's.
TEST_F(DevOverlayDialogs, InformationListDrawsEachSideInItsColumn) {
  in_dialog([](OEMDEV& r) { r.DevOvlInfo.bDevOvlBackPrint = 1; },
            [&](HWND d) {
              HWND list = GetDlgItem(d, 3110);
              const int label = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
              const int front = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
              const auto texts = platform::drawn_texts(list);
              ASSERT_TRUE(texts);
              // The left edge of the cell each text was drawn in, -1 for none.
              const auto left_of = [&](std::u16string_view text) {
                for (const auto& t : *texts)
                  if (t.window == list && (t.text == text || t.whole == text)) return static_cast<int>(t.cell.left);
                return -1;
              };
              const int name = left_of(u"Name");
              ASSERT_GE(name, 0);
              EXPECT_LT(name, label);
              EXPECT_GE(left_of(u"*Letter"), label);
              EXPECT_LT(left_of(u"*Letter"), label + front);
              EXPECT_GE(left_of(u"*Report"), label + front);
            });
}

// A sheet that may not change the document opens the dialog with every
// choice locked, the list buttons and Default included; Cancel stays.
TEST_F(DevOverlayDialogs, ReadOnlySheetLocksTheChoices) {
  in_dialog([](OEMDEV& r) { r.DevOvlInfo.bDevOvlBackPrint = 1; },
            [&](HWND d) {
              for (int id : {3110, 3114, 3116, 3117, 3119, 3121, 3125, 3126, 3128, 3129, 3131, 3133, 3137, 3138, 3140,
                             1032})
                EXPECT_FALSE(enabled(d, id)) << id;
              EXPECT_TRUE(enabled(d, IDCANCEL));
              ASSERT_TRUE(script::click(d, IDCANCEL));
            },
            {}, nullptr, [](HWND page) { ASSERT_NO_FATAL_FAILURE(mark_read_only(page)); });
}

}  // namespace
