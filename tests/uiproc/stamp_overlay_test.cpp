// The overlays of the Stamp/Composition page on the real document sheet
// (tab 4): the host form check, the enable rules, models with device forms
// (kind 0) and with host and device forms (kind 2) over the device-login
// stand-in, the leave check, and the overlay information dialog (119, 195)
// with Import, Delete, the details and the constraint engine. Below, the
// device's overlay answer decoded on its own.
#include "document_sheet_fixture.h"
#include "page_state.h"
#include "support/fake_devapiclient/fake_devapiclient.h"

#include "device_overlay_slots.h"
#include "printer_key_name.h"
#include "sheet_objects.h"
#include "ui_text_tables.h"

#include <common/records/device_login_records.h>
#include <common/records/form_file_header.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/commdlg.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/script.h>
#include <platform/system.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using sheet_page::enabled;
using sheet_page::record_of;
using sheet_page::sheet_of;
using sheet_page::visible;

constexpr char16_t kPrinter[] = u"Overlay Printer";
constexpr char16_t kDriver[] = u"tarvin 6275";
constexpr int kStampTab = 4;
constexpr int kStampPageId = 104;

PageWorkData& work_of(HWND page) { return *Sheet_GetWorkData(sheet_of(page)); }
int selection(HWND window, int id) { return script::state(GetDlgItem(window, id)).selection; }
std::u16string text_of(HWND window, int id) { return script::text(GetDlgItem(window, id)); }

struct Form {
  const char* file;
  const char* name;
  int32_t width = 2100;
  int32_t height = 2970;
  uint16_t orientation = 1;
  uint16_t color = 2;
};

// One row of the device's overlay answer.
DevOverlayItem device_row(uint32_t number, bool present, const char* name, const char* paper = "A4") {
  DevOverlayItem row{};
  row.dwNumber.set(number);
  row.bPresent = present ? 1 : 0;
  std::memcpy(row.szName, name, std::min(std::strlen(name), sizeof row.szName));
  std::memcpy(row.szPaper, paper, std::min(std::strlen(paper), sizeof row.szPaper));
  std::memcpy(row.szOrientation, "Sef", 3);
  std::memcpy(row.szColor, "Black", 5);
  row.nYear.set(2026);
  std::memcpy(row.szMonth, "12", 2);
  std::memcpy(row.szDay, "16", 2);
  std::memcpy(row.szResolution, "Dpi600x600", 10);
  return row;
}
std::vector<BYTE> device_answer(int16_t count, const std::vector<DevOverlayItem>& rows,
                                size_t size = kDconOverlayListBytes) {
  std::vector<BYTE> bytes(size, 0);
  std::memcpy(bytes.data(), &count, std::min(sizeof count, size));
  for (size_t i = 0; i < rows.size(); ++i) {
    const size_t at = kDevOverlayListHead + i * sizeof(DevOverlayItem);
    if (at + sizeof(DevOverlayItem) > size) break;
    std::memcpy(bytes.data() + at, &rows[i], sizeof rows[i]);
  }
  return bytes;
}

std::u16string slot_text(const WCHAR* field) { return std::u16string(field); }

class StampOverlays : public DocumentSheetTest {
 protected:
  StampOverlays() : DocumentSheetTest(kPrinter) {}
  void TearDown() override {
    fake_ = UniqueHModule();
    DocumentSheetTest::TearDown();
  }

  fs::path folder() {
    const fs::path dir = root_.path() / "forms";
    fs::create_directories(dir);
    return dir;
  }
  std::u16string write_form(const Form& f) {
    FormFileHeader h{};
    std::memcpy(h.dwMagic, kFormMagic, 4);
    h.wVersion.set(2);
    h.wHeaderSize.set(224);
    write_ansi_field(h.szFormName, f.name);
    h.nPaperWidth.set(f.width);
    h.nPaperHeight.set(f.height);
    h.wKind.set(f.color);
    h.wOrientation.set(f.orientation);
    const fs::path path = folder() / f.file;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&h), sizeof h);
    return platform::to_utf16(path.string());
  }
  // The user's list rows "Form1".. as given.
  void set_rows(const std::vector<std::u16string>& rows) {
    const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver);
    ASSERT_TRUE(key.get());
    for (size_t n = 0; n < rows.size(); ++n) {
      const std::u16string name = u"Form" + platform::to_utf16(std::to_string(n + 1));
      ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(rows[n].c_str()),
                               static_cast<DWORD>((rows[n].size() + 1) * 2)),
                ERROR_SUCCESS);
    }
    const DWORD count = static_cast<DWORD>(rows.size());
    ASSERT_EQ(RegSetValueExW(key.get(), u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
              ERROR_SUCCESS);
  }
  void use_kind(const std::string& word) {
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      const size_t at = text.find("\nOverlay_DlgType ");
      if (at == std::string::npos) return;
      const size_t eq = text.find('=', at);
      text.replace(eq + 1, text.find('\n', eq) - eq - 1, " " + word);
    }));
  }
  // The sheet opened on the Basic page, where edit sets the record up; then
  // the Stamp page, which body gets after its first initialisation.
  void run(const std::function<void(OEMDEV&)>& edit, const std::function<void(HWND sheet, HWND page)>& body) {
    open_sheet_on(0, 100, [&](HWND sheet, HWND basic) {
      edit(record_of(basic));
      ASSERT_TRUE(script::select_index(script::find_control(sheet, kSheetTabId), kStampTab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      ASSERT_EQ(GetDlgCtrlID(page), kStampPageId);
      body(sheet, page);
    });
  }
  // Two forms listed, the overlay on with the first chosen; body gets the
  // Stamp page.
  void with_two_forms(const std::function<void(HWND page)>& body) {
    const std::u16string a4 = write_form({"a4.vfo", "Letterhead", 2100, 2970, 1, 2});
    const std::u16string odd = write_form({"odd.vfo", "Odd Size", 1234, 567, 2, 1});
    ASSERT_NO_FATAL_FAILURE(set_rows({a4, odd}));
    run(
        [](OEMDEV& r) {
          r.bOverlay = 1;
          r.nFormListPos = 0;
        },
        [&](HWND, HWND page) { body(page); });
  }
  // The overlay information dialog opened from the page, body run in it.
  void in_info_dialog(HWND page, int button, const std::function<void(HWND dialog)>& body) {
    bool ran = false;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      ran = true;
      body(d.dialog);
      // The body may have ended the dialog already: then this click finds nothing.
      if (IsWindow(d.dialog)) static_cast<void>(script::click(d.dialog, IDCANCEL));
    });
    ASSERT_TRUE(script::click(page, button));
    ASSERT_TRUE(ran) << "no dialog opened";
  }
  // The next file dialog chooses path.
  static void choose_file(const std::u16string& path) {
    script::queue_dialog_script([path](const script::ModalDialog& d) {
      std::string out;
      const auto s =
          script::run_script(d.dialog, "set 1152 \"" + platform::to_utf8(path) + "\"\nclick 1\n", out);
      EXPECT_TRUE(s) << (s ? "" : s.error().message);
    });
  }

  void link_fake_device(int16_t auto_acquisition = 1) {
    fs::create_symlink(FAKE_DEVAPICLIENT, root_.driver_dir() / "devapiclient.so");
    fake_ = UniqueHModule(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "devapiclient.so").string()).c_str()));
    ASSERT_TRUE(fake_.get());
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    DevOption option{};
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&option), sizeof option, &needed);
    option.CustomAcquisition = 2;
    option.AutoAcquisition = auto_acquisition;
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
  int overlay_requests() {
    auto f = fake<FakeDevApiTextFn>("FakeDevApi_Journal");
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    int n = 0;
    for (size_t at = text.find("kind=9"); at != std::string::npos; at = text.find("kind=9", at + 1)) ++n;
    return n;
  }
  UniqueHModule fake_;
};

// --- the page ----------------------------------------------------------------

// The form the record points at must still read: else the first form, or
// the overlay off with no position when none is left.
TEST_F(StampOverlays, FormCheckFollowsDeletedFormFiles) {
  const struct {
    const char* name;
    int forms;
    int deleted;  // index of the file deleted before the sheet opens, -1 none
    int16_t position;
    int16_t want_position;
    BYTE want_overlay;
  } rows[] = {
      {"form still there", 2, -1, 1, 1, 1},
      {"chosen form deleted, one left", 2, 1, 1, 0, 1},
      {"only form deleted", 1, 0, 0, -1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::u16string> paths;
    for (int i = 0; i < row.forms; ++i)
      paths.push_back(write_form({i == 0 ? "first.vfo" : "second.vfo", "Letterhead"}));
    ASSERT_NO_FATAL_FAILURE(set_rows(paths));
    if (row.deleted >= 0) fs::remove(platform::to_utf8(paths[static_cast<size_t>(row.deleted)]));
    run(
        [&](OEMDEV& r) {
          r.bOverlay = 1;
          r.nFormListPos = row.position;
        },
        [&](HWND sheet, HWND page) {
          const OEMDEV& r = record_of(page);
          EXPECT_EQ(r.nFormListPos.get(), row.want_position);
          EXPECT_EQ(r.bOverlay, row.want_overlay);
          EXPECT_EQ(selection(page, 1326), row.want_position);
          if (row.deleted >= 0) EXPECT_TRUE(sheet_page::apply_enabled(sheet));
        });
    for (const auto& p : paths) fs::remove(platform::to_utf8(p));
  }
}

// Entries name the file and its form; Overlay and Create New Overlay
// disable each other; an empty list leaves the list enabled and Overlay
// disabled; Overlay on takes the first form.
TEST_F(StampOverlays, HostListAndEnableRules) {
  ASSERT_NO_FATAL_FAILURE(set_rows({write_form({"invoice.vfo", "Invoice"}), write_form({"plain.vfo", ""})}));
  run([](OEMDEV& r) { r.nFormListPos = -1; },
      [&](HWND sheet, HWND page) {
        for (int id : {1205, 1326, 1276, 1279}) EXPECT_TRUE(visible(page, id)) << id;
        for (int id : {3103, 3104, 3106, 3107}) EXPECT_FALSE(visible(page, id)) << id;
        EXPECT_EQ(script::items(GetDlgItem(page, 1326)), (std::vector<std::u16string>{u"invoice.vfo (Invoice)",
                                                                                      u"plain.vfo"}));
        SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
        ASSERT_TRUE(script::set_check(page, 1205, BST_CHECKED));
        const OEMDEV& r = record_of(page);
        EXPECT_EQ(r.bOverlay, 1);
        EXPECT_EQ(r.nFormListPos.get(), 0);
        EXPECT_EQ(selection(page, 1326), 0);
        EXPECT_TRUE(sheet_page::apply_enabled(sheet));
        EXPECT_FALSE(enabled(page, 1276));
        EXPECT_TRUE(enabled(page, 1326));
        ASSERT_TRUE(script::select_index(page, 1326, 1));
        EXPECT_EQ(record_of(page).nFormListPos.get(), 1);
        ASSERT_TRUE(script::set_check(page, 1205, BST_UNCHECKED));
        EXPECT_FALSE(enabled(page, 1326));
        ASSERT_TRUE(script::set_check(page, 1276, BST_CHECKED));
        EXPECT_EQ(record_of(page).bCreateForm, 1);
        EXPECT_FALSE(enabled(page, 1205));
        EXPECT_FALSE(enabled(page, 1279));
      });
}

TEST_F(StampOverlays, EmptyListLeavesTheListEnabledAndOverlayDisabled) {
  run([](OEMDEV&) {},
      [&](HWND, HWND page) {
        EXPECT_EQ(SendDlgItemMessageW(page, 1326, LB_GETCOUNT, 0, 0), 0);
        EXPECT_TRUE(enabled(page, 1326));
        EXPECT_FALSE(enabled(page, 1205));
        EXPECT_EQ(record_of(page).nFormListPos.get(), -1);
      });
}

// Device forms (kind 0): "file (name) location" from the user's rows; the
// choice stores the file name and its location.
TEST_F(StampOverlays, DeviceFormsStoreNameAndLocation) {
  ASSERT_NO_FATAL_FAILURE(use_kind("PrinterOverlay"));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01,Invoice,0", u"FORM02,,3"}));
  run([](OEMDEV& r) { r.bOverlay = 1; },
      [&](HWND, HWND page) {
        EXPECT_FALSE(visible(page, 1276));
        EXPECT_EQ(script::items(GetDlgItem(page, 1326)),
                  (std::vector<std::u16string>{u"FORM01 (Invoice) Hard Disk", u"FORM02 Memory Card"}));
        ASSERT_TRUE(script::select_index(page, 1326, 1));
        const OEMDEV& r = record_of(page);
        EXPECT_EQ(read_wide_field(r.szOvlFname_PS), u"FORM02");
        EXPECT_EQ(r.dwOvlSrcType.get(), 3u);
        EXPECT_EQ(r.nFormListPos.get(), 1);
      });
}

// Kind 2 with "Print with a Form Stored on the Printer": the front/back text
// in the list's place, the device asked once with automatic acquisition;
// reported overlays starred in their slots, the others the model's names
// and "Off", an unidentified paper "Unknown".
TEST_F(StampOverlays, DevicePrintFetchesOnceAndShowsFrontAndBack) {
  ASSERT_NO_FATAL_FAILURE(use_kind("SoftAndPrinter2Overlay"));
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  const std::vector<BYTE> answer =
      device_answer(3, {device_row(3, true, "Letter"), device_row(5, true, "Report", "Unidentified"),
                        device_row(7, false, "Gone")});
  fake<FakeDevApiSetOverlayBytesFn>("FakeDevApi_SetOverlayBytes")(answer.data(), static_cast<DWORD>(answer.size()));
  run(
      [](OEMDEV& r) {
        r.bOverlay_Switch = 0;
        r.nOverlay_Switch_op = 2;
        r.DevOvlInfo.bDevOvlSurfacePrint = 1;
        r.DevOvlInfo.DevOvlSurface.nDevOvlNo = 3;
        r.DevOvlInfo.bDevOvlBackPrint = 1;
        r.DevOvlInfo.DevOvlBack.nDevOvlNo = 5;
        r.DevOvlInfo.bDevOvlSameSurface = 0;
      },
      [&](HWND, HWND page) {
        EXPECT_TRUE(visible(page, 3106));
        EXPECT_FALSE(visible(page, 1326));
        EXPECT_FALSE(enabled(page, 3104));
        const RECT list = sheet_page::rect_of(page, 1326), sides = sheet_page::rect_of(page, 3106);
        EXPECT_TRUE(list.left == sides.left && list.top == sides.top && list.right == sides.right &&
                    list.bottom == sides.bottom);
        EXPECT_EQ(overlay_requests(), 0);
        ASSERT_TRUE(script::set_check(page, 3103, BST_CHECKED));
        EXPECT_EQ(overlay_requests(), 1);
        EXPECT_TRUE(enabled(page, 3104));
        EXPECT_EQ(work_of(page).bDevOverlayListAcquired, 1u);
        EXPECT_EQ(text_of(page, 3106), u"Front:\r\n  *Letter\r\nBack:\r\n  *Report");
        const DevOverlayRow* slots = dev_overlay_slots(work_of(page));
        ASSERT_TRUE(slots);
        EXPECT_EQ(slots[2].bPresent, 1);
        EXPECT_EQ(slot_text(slots[2].szPaper), u"A4");
        EXPECT_EQ(slot_text(slots[2].szOrientation), u"Portrait");
        EXPECT_EQ(slot_text(slots[2].szColor), u"Black");
        EXPECT_EQ(slot_text(slots[2].szDate), u"2026/12/16");
        EXPECT_EQ(slot_text(slots[2].szResolution), u"600 dpi");
        EXPECT_EQ(slot_text(slots[4].szPaper), u"Unknown");
        for (size_t i : {0u, 6u}) {
          EXPECT_EQ(slots[i].bPresent, 0);
          EXPECT_EQ(slot_text(slots[i].szName), u"Overlay " + platform::to_utf16(std::to_string(i + 1)));
          EXPECT_EQ(slot_text(slots[i].szPaper), u"Off");
          EXPECT_EQ(slot_text(slots[i].szDate), u"Off");
        }
        ASSERT_TRUE(script::set_check(page, 3103, BST_UNCHECKED));
        ASSERT_TRUE(script::set_check(page, 3103, BST_CHECKED));
        EXPECT_EQ(overlay_requests(), 1) << "once per sheet";
        // Its information button opens the device overlay dialog.
        in_info_dialog(page, 3107, [&](HWND dialog) { EXPECT_TRUE(GetDlgItem(dialog, 3116)); });
        // Host printing: the list comes back in its place.
        ASSERT_TRUE(script::select_text(page, 3104, u"Print with a Form on This Computer"));
        EXPECT_EQ(record_of(page).nOverlay_Switch_op, 1);
        EXPECT_TRUE(visible(page, 1326));
        EXPECT_FALSE(visible(page, 3106));
      });
}

// Host overlay printing chosen with no host form: the page may not be left.
TEST_F(StampOverlays, LeavingHostPrintWithoutFormIsRefused) {
  ASSERT_NO_FATAL_FAILURE(use_kind("SoftAndPrinter2Overlay"));
  run(
      [](OEMDEV& r) {
        r.bOverlay_Switch = 1;
        r.nOverlay_Switch_op = 1;
      },
      [&](HWND sheet, HWND page) {
        // The sheet's own check cleared the switch with no form listed: put
        // the user's choice back.
        ASSERT_TRUE(script::set_check(page, 3103, BST_CHECKED));
        ASSERT_TRUE(script::select_text(page, 3104, u"Print with a Form on This Computer"));
        platform::clear_message_box_calls();
        HWND tabs = script::find_control(sheet, kSheetTabId);
        ASSERT_TRUE(script::select_index(tabs, 0));
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
        const auto boxes = platform::message_box_calls();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].type & MB_ICONWARNING);
        ASSERT_TRUE(script::select_text(page, 3104, u"Create a Form on This Computer"));
        ASSERT_TRUE(script::select_index(tabs, 0));
        EXPECT_NE(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
      });
}

// Default puts the overlay choice back (kind 1: with pages, placement and
// Create New Overlay) and counts it as a change.
TEST_F(StampOverlays, DefaultRestoresTheOverlayChoice) {
  ASSERT_NO_FATAL_FAILURE(set_rows({write_form({"a.vfo", "A"}), write_form({"b.vfo", "B"})}));
  run([](OEMDEV&) {},
      [&](HWND sheet, HWND page) {
        const OEMDEV d = sheet_document_context(sheet_of(page))->DefaultOEMDev;
        ASSERT_TRUE(script::set_check(page, 1205, d.bOverlay ? BST_UNCHECKED : BST_CHECKED));
        OEMDEV& r = record_of(page);
        r.nOverlay = 5;
        r.nFormLaying = d.nFormLaying ? 0 : 1;
        SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
        ASSERT_TRUE(script::click(page, 1032));
        EXPECT_EQ(r.bOverlay, d.bOverlay);
        EXPECT_EQ(r.nOverlay, d.nOverlay);
        EXPECT_EQ(r.nFormLaying, d.nFormLaying);
        EXPECT_EQ(script::state(GetDlgItem(page, 1205)).check, static_cast<UINT>(d.bOverlay ? BST_CHECKED : BST_UNCHECKED));
        EXPECT_TRUE(sheet_page::apply_enabled(sheet));
      });
}

// Kind 2: Default puts the switch and its choice back, and the page shows
// them as it did: the form list again in the place the front/back text took.
TEST_F(StampOverlays, DefaultPutsTheSwitchAndItsChoiceBack) {
  ASSERT_NO_FATAL_FAILURE(use_kind("SoftAndPrinter2Overlay"));
  run([](OEMDEV&) {},
      [&](HWND, HWND page) {
        const OEMDEV& d = sheet_document_context(sheet_of(page))->DefaultOEMDev;
        ASSERT_TRUE(script::click(page, 1032));
        const page_state::State defaults = page_state::capture(page);
        ASSERT_TRUE(script::set_check(page, 3103, BST_CHECKED));
        ASSERT_TRUE(script::select_text(page, 3104, u"Print with a Form Stored on the Printer"));
        ASSERT_TRUE(visible(page, 3106));
        ASSERT_NE(page_state::differences(defaults, page_state::capture(page)), "");
        ASSERT_TRUE(script::click(page, 1032));
        const OEMDEV& r = record_of(page);
        EXPECT_EQ(r.bOverlay_Switch, d.bOverlay_Switch);
        EXPECT_EQ(r.nOverlay_Switch_op, d.nOverlay_Switch_op);
        // The front/back text, hidden again, keeps the list's place it took.
        EXPECT_EQ(page_state::differences(defaults, page_state::capture(page), {3106}), "");
      });
}

// --- the overlay information dialog -------------------------------------------

// The dialog shows the form the page chose, its details lined up by a tab
// stop; Odd Pages in front, OK: the record has them.
TEST_F(StampOverlays, InformationDialogShowsDetailsAndStoresPagesAndPlacement) {
  with_two_forms([&](HWND page) {
    const std::u16string dir = platform::to_utf16(folder().string());
    in_info_dialog(page, 1279, [&](HWND dialog) {
      EXPECT_EQ(selection(dialog, 1326), 0);
      EXPECT_EQ(text_of(dialog, 1436), u"Overlay Name:\tLetterhead\r\nFile Name:\ta4.vfo\r\nFolder:\t" + dir +
                                           u"\r\n\r\nPaper Size:\tA4\r\nOrientation:\tPortrait\r\nColor:\tColor\r\n");
      ASSERT_TRUE(script::select_index(dialog, 1326, 1));
      EXPECT_EQ(text_of(dialog, 1436), u"Overlay Name:\tOdd Size\r\nFile Name:\todd.vfo\r\nFolder:\t" + dir +
                                           u"\r\n\r\nPaper Size:\tCustom Size\r\nOrientation:\tLandscape\r\n"
                                           u"Color:\tGrayscale\r\n");
      ASSERT_TRUE(script::select_text(dialog, 1272, u"Odd Pages"));
      ASSERT_TRUE(script::select_text(dialog, 1275, u"In Front of the Document"));
      ASSERT_TRUE(script::click(dialog, IDOK));
    });
    const OEMDEV& r = record_of(page);
    EXPECT_EQ(r.nOverlay, 5);
    EXPECT_EQ(r.nFormLaying, 1);
    EXPECT_EQ(r.nFormListPos.get(), 1);
    EXPECT_EQ(selection(page, 1326), 1);
  });
}

// Cancel in the information dialog leaves every setting as it was before
// the dialog opened, whatever its lists chose.
TEST_F(StampOverlays, InformationDialogCancelKeepsTheSettings) {
  with_two_forms([&](HWND page) {
    const OEMDEV before = record_of(page);
    in_info_dialog(page, 1279, [&](HWND dialog) {
      ASSERT_TRUE(script::select_index(dialog, 1326, 1));
      ASSERT_TRUE(script::select_text(dialog, 1272, u"Odd Pages"));
      ASSERT_TRUE(script::select_text(dialog, 1275, u"In Front of the Document"));
      ASSERT_TRUE(script::click(dialog, IDCANCEL));
    });
    const auto ended = script::modal_records();
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended.back().result, IDCANCEL);
    EXPECT_FALSE(ended.back().ended_by_default) << "Cancel itself ended the dialog";
    EXPECT_EQ(std::memcmp(&record_of(page), &before, sizeof before), 0);
    EXPECT_EQ(selection(page, 1326), 0);
  });
}

// A form file spoilt after it was listed shows its file and folder only.
TEST_F(StampOverlays, UnreadableHeaderShowsFileAndFolderOnly) {
  const std::u16string path = write_form({"spoilt.vfo", "Spoilt"});
  ASSERT_NO_FATAL_FAILURE(set_rows({path}));
  run([](OEMDEV& r) { r.bOverlay = 1; r.nFormListPos = 0; },
      [&](HWND, HWND page) {
        std::ofstream(platform::to_utf8(path), std::ios::binary | std::ios::trunc) << "not a form";
        in_info_dialog(page, 1279, [&](HWND dialog) {
          EXPECT_EQ(text_of(dialog, 1436), u"Overlay Name:\t\r\nFile Name:\tspoilt.vfo\r\nFolder:\t" +
                                               platform::to_utf16(folder().string()) +
                                               u"\r\n\r\nPaper Size:\t\r\nOrientation:\t\r\nColor:\t\r\n");
        });
      });
}

// Import: a file already listed is selected, not added; a new one is added
// and chosen. Cancel after it ends with OK for the page and puts back only
// the pages and the placement.
TEST_F(StampOverlays, ImportSelectsOrAddsAndCancelKeepsTheList) {
  const std::u16string first = write_form({"first.vfo", "First"});
  const std::u16string second = write_form({"second.vfo", "Second"});
  const std::u16string third = write_form({"third.vfo", "Third"});
  ASSERT_NO_FATAL_FAILURE(set_rows({first, second}));
  run(
      [](OEMDEV& r) {
        r.bOverlay = 1;
        r.nFormListPos = 0;
        r.nOverlay = 2;
        r.nFormLaying = 0;
      },
      [&](HWND sheet, HWND page) {
        in_info_dialog(page, 1279, [&](HWND dialog) {
          choose_file(second);
          ASSERT_TRUE(script::click(dialog, 1277));
          EXPECT_EQ(SendDlgItemMessageW(dialog, 1326, LB_GETCOUNT, 0, 0), 2);
          EXPECT_EQ(selection(dialog, 1326), 1);
          choose_file(third);
          ASSERT_TRUE(script::click(dialog, 1277));
          EXPECT_EQ(SendDlgItemMessageW(dialog, 1326, LB_GETCOUNT, 0, 0), 3);
          EXPECT_EQ(selection(dialog, 1326), 2);
          ASSERT_TRUE(script::select_text(dialog, 1272, u"Odd Pages"));
          ASSERT_TRUE(script::select_text(dialog, 1275, u"In Front of the Document"));
          SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
        });
        const OEMDEV& r = record_of(page);
        EXPECT_EQ(r.nOverlay, 2);
        EXPECT_EQ(r.nFormLaying, 0);
        EXPECT_EQ(r.nFormListPos.get(), 2);
        EXPECT_EQ(SendDlgItemMessageW(page, 1326, LB_GETCOUNT, 0, 0), 3) << "the page listed the forms again";
        EXPECT_EQ(selection(page, 1326), 2);
        EXPECT_TRUE(sheet_page::apply_enabled(sheet));
      });
}

// Import from the information dialog asks with the open dialog of import
// (the name is read from the file, not typed), owned by the information
// dialog and opening in the folder of the form selected there; the folder
// chosen is remembered for this printer.
TEST_F(StampOverlays, ImportOpensInTheSelectedFormsFolderAndRemembersTheChoice) {
  const std::u16string first = write_form({"first.vfo", "First"});
  const fs::path elsewhere = root_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(platform::to_utf8(first), elsewhere / "moved.vfo");
  const std::u16string moved = platform::to_utf16((elsewhere / "moved.vfo").string());
  ASSERT_NO_FATAL_FAILURE(set_rows({first}));
  run(
      [](OEMDEV& r) {
        r.bOverlay = 1;
        r.nFormListPos = 0;
      },
      [&](HWND, HWND page) {
        in_info_dialog(page, 1279, [&](HWND dialog) {
          ASSERT_EQ(selection(dialog, 1326), 0);
          bool asked = false;
          script::queue_dialog_script([&](const script::ModalDialog& d) {
            asked = true;
            EXPECT_EQ(d.caption, u"Import Overlay Form File");
            EXPECT_EQ(GetWindow(d.dialog, GW_OWNER), dialog);
            EXPECT_EQ(script::text(GetDlgItem(d.dialog, kFileDialogFolder)), platform::to_utf16(folder().string()));
            EXPECT_FALSE(script::enabled(script::find_control(d.dialog, 1281)));
            std::string out;
            const auto ran = script::run_script(d.dialog, "set 1152 \"" + platform::to_utf8(moved) + "\"\nclick 1\n", out);
            EXPECT_TRUE(ran) << (ran ? "" : ran.error().message);
          });
          ASSERT_TRUE(script::click(dialog, 1277));
          EXPECT_TRUE(asked);
          EXPECT_EQ(SendDlgItemMessageW(dialog, 1326, LB_GETCOUNT, 0, 0), 2);
        });
      });
  const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver);
  ASSERT_TRUE(key.get());
  char16_t remembered[300] = {};
  DWORD size = sizeof remembered - 2;
  ASSERT_EQ(RegQueryValueExW(key.get(), u"FormInitialDir", nullptr, nullptr, reinterpret_cast<BYTE*>(remembered), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(remembered), platform::to_utf16(elsewhere.string()));
}

// Deleting the last device form (kind 0) clears the record's form and
// disables the list, Delete and the page choice.
TEST_F(StampOverlays, DeletingTheLastDeviceFormClearsTheChoice) {
  ASSERT_NO_FATAL_FAILURE(use_kind("PrinterOverlay"));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01,Invoice,0"}));
  platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
    return (box.type & MB_YESNO) ? IDYES : IDOK;
  });
  // Pages of no row: the combo has no selection for OK to wait on.
  run([](OEMDEV& r) { r.bOverlay = 1; r.nFormListPos = 0; r.nOverlay = 0; },
      [&](HWND, HWND page) {
        ASSERT_TRUE(script::select_index(page, 1326, 0));
        ASSERT_EQ(read_wide_field(record_of(page).szOvlFname_PS), u"FORM01");
        in_info_dialog(page, 1279, [&](HWND dialog) {
          EXPECT_EQ(script::items(GetDlgItem(dialog, 1326)),
                    (std::vector<std::u16string>{u"FORM01 (Invoice) Hard Disk"}));
          EXPECT_FALSE(visible(dialog, 1436));
          ASSERT_TRUE(script::click(dialog, 1278));
          EXPECT_EQ(read_wide_field(record_of(page).szOvlFname_PS), u"");
          for (int id : {1326, 1278, 1272}) EXPECT_FALSE(enabled(dialog, id)) << id;
          EXPECT_EQ(selection(dialog, 1272), -1);
          EXPECT_FALSE(enabled(dialog, 1210)) << "the download manager is not installed";
          // OK does not wait on the page choice nobody can reach.
          ASSERT_TRUE(script::click(dialog, IDOK));
          EXPECT_FALSE(script::click(dialog, IDCANCEL)) << "the dialog is still open";
        });
        EXPECT_EQ(SendDlgItemMessageW(page, 1326, LB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(record_of(page).bOverlay, 0);
        EXPECT_EQ(record_of(page).nFormListPos.get(), -1);
      });
}

// A page choice the rules refuse puts the field and the combo back.
TEST_F(StampOverlays, RefusedPageChoiceIsUndone) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: Ovl_Pages
value: Ovl_Pages = Ovl_OddPage
when: Copies >= 0
cstmsg: 10
)"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  ASSERT_NO_FATAL_FAILURE(set_rows({write_form({"a.vfo", "A"})}));
  run([](OEMDEV& r) { r.bOverlay = 1; r.nFormListPos = 0; r.nOverlay = 2; },
      [&](HWND, HWND page) {
        in_info_dialog(page, 1279, [&](HWND dialog) {
          ASSERT_TRUE(script::select_text(dialog, 1272, u"Odd Pages"));
          EXPECT_EQ(record_of(page).nOverlay, 2);
          EXPECT_EQ(text_of(dialog, 1272), u"All Pages");
          ASSERT_TRUE(script::select_text(dialog, 1272, u"Even Pages"));
          EXPECT_EQ(record_of(page).nOverlay, 4);
        });
      });
}

// Default in the information dialog puts the pages and the placement back
// to the model's (all pages, behind the document), in the combos and the
// record; OK keeps them.
TEST_F(StampOverlays, InformationDialogDefaultRestoresPagesAndPlacement) {
  with_two_forms([&](HWND page) {
    in_info_dialog(page, 1279, [&](HWND dialog) {
      ASSERT_TRUE(script::select_text(dialog, 1272, u"Odd Pages"));
      ASSERT_TRUE(script::select_text(dialog, 1275, u"In Front of the Document"));
      ASSERT_TRUE(script::click(dialog, 1032));
      EXPECT_EQ(text_of(dialog, 1272), u"All Pages");
      EXPECT_EQ(text_of(dialog, 1275), u"Behind the Document");
      EXPECT_EQ(record_of(page).nOverlay, 2);
      EXPECT_EQ(record_of(page).nFormLaying, 0);
      ASSERT_TRUE(script::click(dialog, IDOK));
    });
    EXPECT_EQ(record_of(page).nOverlay, 2);
    EXPECT_EQ(record_of(page).nFormLaying, 0);
  });
}

// Delete of a form that is not the last asks first: No keeps it; Yes takes
// it from the list and the stored rows, and the first form left is chosen
// with its details shown.
TEST_F(StampOverlays, DeletingAHostFormChoosesTheFirstLeft) {
  bool yes = false;
  platform::set_message_box_policy([&](const platform::MessageBoxCall& box) {
    return (box.type & MB_YESNO) ? (yes ? IDYES : IDNO) : IDOK;
  });
  with_two_forms([&](HWND page) {
    in_info_dialog(page, 1279, [&](HWND dialog) {
      ASSERT_TRUE(script::select_index(dialog, 1326, 1));
      ASSERT_TRUE(script::click(dialog, 1278));
      EXPECT_EQ(SendDlgItemMessageW(dialog, 1326, LB_GETCOUNT, 0, 0), 2) << "answered No";
      EXPECT_EQ(selection(dialog, 1326), 1);
      yes = true;
      ASSERT_TRUE(script::click(dialog, 1278));
      EXPECT_EQ(script::items(GetDlgItem(dialog, 1326)).size(), 1u);
      EXPECT_EQ(selection(dialog, 1326), 0);
      EXPECT_EQ(text_of(dialog, 1436).substr(0, 25), u"Overlay Name:\tLetterhead\r");
      EXPECT_EQ(record_of(page).nFormListPos.get(), 0);
      for (int id : {1326, 1278, 1272, 1275}) EXPECT_TRUE(enabled(dialog, id)) << id;
      ASSERT_TRUE(script::click(dialog, IDOK));
    });
    EXPECT_EQ(SendDlgItemMessageW(page, 1326, LB_GETCOUNT, 0, 0), 1);
  });
  const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver);
  DWORD count = 0, size = 4, type = 0;
  ASSERT_EQ(RegQueryValueExW(key.get(), u"FormCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 1u);
}

// The information dialog's download button and its icon show only on a
// model with the download manager.
TEST_F(StampOverlays, DownloadButtonShowsOnlyWithTheDownloadManager) {
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01,Invoice,0"}));
  for (const bool manager : {true, false}) {
    SCOPED_TRACE(manager ? "with the manager" : "without");
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      set_values(text,
                 {{"Overlay_DlgType", "PrinterOverlay"}, {"PrinterOverlay_DLMgr", manager ? "Enable" : "Disable"}});
    }));
    run([](OEMDEV& r) { r.bOverlay = 1; r.nFormListPos = 0; },
        [&](HWND, HWND page) {
          in_info_dialog(page, 1279, [&](HWND dialog) {
            EXPECT_EQ(visible(dialog, 1210), manager);
            EXPECT_EQ(visible(dialog, 1192), manager);
            EXPECT_TRUE(visible(dialog, 1143));
          });
        });
  }
}

// --- the device's answer, decoded ------------------------------------------------

class DevOverlayAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ui_text::Dlg_DevOverlayInfo;
    set(u"Off", "DevOvl_OFF");
    set(u"Unknown", "DevOvl_Unknown");
  }
  void TearDown() override { ui_text::Dlg_DevOverlayInfo = saved_; }
  static void set(std::u16string_view text, const char* key) {
    for (DispStringItem& row : ui_text::Dlg_DevOverlayInfo)
      if (std::string_view(row.szKeyword) == key) {
        std::fill(std::begin(row.szText), std::end(row.szText), u'\0');
        std::copy(text.begin(), text.end(), row.szText);
      }
  }
  static int present(const std::vector<DevOverlayRow>& slots) {
    int n = 0;
    for (const DevOverlayRow& s : slots) n += s.bPresent;
    return n;
  }
  std::array<DispStringItem, 64> saved_{};
};

// Counts and rows as a device (or a broken one) may send them: at most 100
// rows, none for a negative count, never past the bytes held; rows without
// their flag or with a number outside 1..100 are skipped.
TEST_F(DevOverlayAnswer, ReadsOnlyWhatTheAnswerHolds) {
  std::vector<DevOverlayItem> all;
  for (uint32_t n = 1; n <= 100; ++n) all.push_back(device_row(n, true, "F"));
  const struct {
    const char* name;
    std::vector<BYTE> answer;
    int present;
  } rows[] = {
      {"count 300", device_answer(300, all), 100},
      {"count -5", device_answer(-5, all), 0},
      {"count beyond the bytes", device_answer(50, all, kDevOverlayListHead + 3 * sizeof(DevOverlayItem) + 10), 3},
      {"two bytes only", device_answer(10, all, 2), 0},
      {"numbers 0 and 101, a row not present",
       device_answer(3, {device_row(0, true, "A"), device_row(101, true, "B"), device_row(4, false, "C")}), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<DevOverlayRow> slots(kDevOverlaySlots);
    BuildDevOverlaySlots(row.answer, DevOverlaySlots(slots.data(), kDevOverlaySlots));
    EXPECT_EQ(present(slots), row.present);
    for (const DevOverlayRow& s : slots)
      if (!s.bPresent) EXPECT_EQ(slot_text(s.szPaper), u"Off");
  }
}

// Names fill their whole field without a terminator; a UTF-8 sequence the
// field cuts off is dropped; dates need a year, a month and a day.
TEST_F(DevOverlayAnswer, TextsStayInsideTheirFields) {
  DevOverlayItem full = device_row(1, true, "");
  std::memset(full.szName, 'N', sizeof full.szName);
  std::memset(full.szPaper, 'P', sizeof full.szPaper);
  DevOverlayItem cut = device_row(2, true, "");
  std::memset(cut.szName, 'x', sizeof cut.szName);
  std::memcpy(cut.szName + 30, "\xE3\x81", 2);  // the first two bytes of a three-byte character
  DevOverlayItem no_day = device_row(3, true, "NoDay");
  std::memset(no_day.szDay, 0, sizeof no_day.szDay);
  DevOverlayItem no_year = device_row(4, true, "NoYear");
  no_year.nYear.set(0);
  std::vector<DevOverlayRow> slots(kDevOverlaySlots);
  BuildDevOverlaySlots(device_answer(4, {full, cut, no_day, no_year}), DevOverlaySlots(slots.data(), kDevOverlaySlots));
  EXPECT_EQ(slot_text(slots[0].szName), u"*" + std::u16string(32, u'N'));
  EXPECT_EQ(slot_text(slots[0].szPaper), u"Unknown");
  EXPECT_EQ(slot_text(slots[1].szName), u"*" + std::u16string(30, u'x'));
  EXPECT_EQ(slot_text(slots[2].szDate), u"Unknown");
  EXPECT_EQ(slot_text(slots[3].szDate), u"Unknown");
}

}  // namespace
