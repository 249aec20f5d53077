// The overlay form management dialog (127, and 194 for the model's second
// manager kind) on the real document sheet: Stamp page, Overlay
// Information (195), Manage Form File, with the devproc stand-in reporting
// the forms the device holds. Each case checks the lists the dialog shows,
// and the sheet's form list and the stored "Form<n>" rows once the opener
// saved them.
#include "document_sheet_fixture.h"

#include "control_ids.h"
#include "form_lists.h"
#include "printer_key_name.h"
#include "sheet_lists.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/script.h>
#include <platform/spooler.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;
using sheet_page::enabled;
using sheet_page::record_of;
using sheet_page::sheet_of;

constexpr char16_t kPrinter[] = u"Form Manager Printer";
constexpr char16_t kDriver[] = u"tarvin 6275";
constexpr int kStampTab = 4;

struct Row {
  std::u16string file, form, location;
  bool on_device;
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << platform::to_utf8(r.file) << "|" << platform::to_utf8(r.form) << "|" << platform::to_utf8(r.location)
            << (r.on_device ? "|device" : "");
}

std::u16string cell(HWND list, int row, int column) {
  char16_t text[128] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}
// A list's rows as shown, with whether the row's form is on the device
// (the status icon of the driver list).
std::vector<Row> shown(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  std::vector<Row> rows;
  if (!list) return rows;
  const auto n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const auto* node = reinterpret_cast<const DevFormNode*>(item.lParam);
    rows.push_back({cell(list, i, 0), cell(list, i, 1), cell(list, i, 2), node && node->bOnDevice});
  }
  return rows;
}

class OvlFormManager : public DocumentSheetTest {
 protected:
  OvlFormManager() : DocumentSheetTest(kPrinter) {}

  // The model with these feature lines replaced ("Key = value").
  void use_features(const std::vector<std::pair<std::string, std::string>>& lines,
                    bool single_location = false) {
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      set_values(text, lines);
      if (single_location) sheet_page::erase_line(text, "OvlForm_MemoryCard1 ");
    }));
  }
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
  std::vector<std::u16string> stored_rows() {
    const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver);
    std::vector<std::u16string> rows;
    DWORD count = 0, size = 4, type = 0;
    if (RegQueryValueExW(key.get(), u"FormCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) != 0)
      return rows;
    for (DWORD n = 1; n <= count; ++n) {
      char16_t text[200] = {};
      DWORD bytes = sizeof text;
      const std::u16string name = u"Form" + platform::to_utf16(std::to_string(n));
      RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
      rows.push_back(text);
    }
    return rows;
  }
  // The device at a manual address (the sheet's device address).
  void device_at_manual_address() {
    DevOption option{};
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&option), sizeof option, &needed);
    option.CustomAcquisition = 2;
    write_wide_field(option.IPAddress, u"192.0.2.7");
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&option),
                              sizeof option),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void device_form(const char* name, const char* file, const char* location) {
    devproc_->get<FakeDevprocAddOverlayFormFn>("FakeDevproc_AddOverlayForm")(name, file, location);
  }
  std::string journal() {
    auto f = devproc_->get<FakeDevprocTextFn>("FakeDevproc_Journal");
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    return text;
  }

  // The Stamp page, Overlay Information, Manage Form File; body runs in the
  // manager, which it may end. The information dialog then ends with OK.
  // The record's location before and after, and the sheet's list after.
  void in_manager(const std::function<void(HWND manager)>& body, DWORD location_before = 0,
                  const std::function<void(HWND page)>& after = {}) {
    open_sheet_on(0, 100, [&](HWND sheet, HWND basic) {
      record_of(basic).bOverlay = 1;
      record_of(basic).dwOvlSrcType = location_before;
      ASSERT_TRUE(script::select_index(script::find_control(sheet, kSheetTabId), kStampTab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      bool ran = false;
      script::queue_dialog_script([&](const script::ModalDialog& info) {
        script::queue_dialog_script([&](const script::ModalDialog& manager) {
          ran = true;
          body(manager.dialog);
          if (IsWindow(manager.dialog)) static_cast<void>(script::click(manager.dialog, IDCANCEL));
        });
        const DWORD location = record_of(info.dialog).dwOvlSrcType.get();
        ASSERT_TRUE(script::click(info.dialog, 1143));
        if (location_kept_on_cancel_) EXPECT_EQ(record_of(info.dialog).dwOvlSrcType.get(), location);
        if (IsWindow(info.dialog)) static_cast<void>(script::click(info.dialog, IDOK));
      });
      ASSERT_TRUE(script::click(page, 1279));
      ASSERT_TRUE(ran) << "no manager opened";
      if (after) after(page);
    });
  }
  bool location_kept_on_cancel_ = false;
  static void answer_yes() {
    platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
      return (box.type & MB_YESNO) ? IDYES : IDOK;
    });
  }
};

// A reported form listed already shows once, in the driver list with its
// stored name and the device mark; the others wait in the available list,
// an unknown location keyword at the default location. Add All and OK
// register them; the opener stores "file,form name,location".
TEST_F(OvlFormManager, DeviceFormsMergeWithTheUsersList) {
  ASSERT_NO_FATAL_FAILURE(use_features({{"Overlay_DlgType", "PrinterOverlay"}}));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01,Stored Name,0", u"HAND,Made by hand,3"}));
  ASSERT_NO_FATAL_FAILURE(device_at_manual_address());
  device_form("Device Name", "FORM01", "OvlForm_HDD");
  device_form("Card Form", "FORM02", "OvlForm_MemoryCard1");
  device_form("Lost", "FORM03", "OvlForm_Nowhere");
  in_manager([&](HWND m) {
    EXPECT_EQ(shown(m, IDC_FORM_DRIVER), (std::vector<Row>{{u"FORM01", u"Stored Name", u"Hard Disk", true},
                                                       {u"HAND", u"Made by hand", u"Memory Card", false}}));
    EXPECT_EQ(shown(m, IDC_FORM_AVAILABLE), (std::vector<Row>{{u"FORM02", u"Card Form", u"Memory Card", true},
                                                      {u"FORM03", u"Lost", u"Hard Disk", true}}));
    EXPECT_FALSE(enabled(m, 1564)) << "nothing available selected";
    EXPECT_TRUE(enabled(m, 1565));
    EXPECT_FALSE(enabled(m, 1566)) << "no driver row selected";
    ASSERT_TRUE(script::click(m, 1565));
    EXPECT_TRUE(shown(m, IDC_FORM_AVAILABLE).empty());
    EXPECT_EQ(script::state(GetDlgItem(m, IDC_FORM_DRIVER)).selection, 3) << "the last moved row";
    // A reported form keeps its file name; its form name may change.
    EXPECT_FALSE(enabled(m, 1572));
    EXPECT_TRUE(enabled(m, 1574));
    EXPECT_FALSE(enabled(m, 1619));
    ASSERT_TRUE(script::click(m, IDOK));
  });
  EXPECT_EQ(stored_rows(), (std::vector<std::u16string>{u"FORM01,Stored Name,0", u"HAND,Made by hand,3",
                                                        u"FORM02,Card Form,3", u"FORM03,Lost,0"}));
  EXPECT_NE(journal().find("overlays 192.0.2.7 selector=1"), std::string::npos) << journal();
  EXPECT_EQ(devproc_->get<FakeDevprocLiveOverlayAnswersFn>("FakeDevproc_LiveOverlayAnswers")(), 0);
}

// Remove of a reported form puts it back among the available ones, of a
// hand-made one deletes it; neither comes back to the stored rows.
TEST_F(OvlFormManager, RemoveReturnsReportedFormsAndDeletesOthers) {
  ASSERT_NO_FATAL_FAILURE(use_features({{"Overlay_DlgType", "PrinterOverlay"}}));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01,Stored,0", u"HAND,Mine,0", u"KEEP,Kept,0"}));
  ASSERT_NO_FATAL_FAILURE(device_at_manual_address());
  device_form("Dev", "FORM01", "OvlForm_HDD");
  answer_yes();
  in_manager([&](HWND m) {
    ASSERT_TRUE(script::select_index(m, IDC_FORM_DRIVER, 0));
    EXPECT_EQ(script::text(GetDlgItem(m, 1572)), u"FORM01");
    EXPECT_EQ(script::text(GetDlgItem(m, 1574)), u"Stored");
    ASSERT_TRUE(script::click(m, 1566));
    EXPECT_EQ(shown(m, IDC_FORM_AVAILABLE), (std::vector<Row>{{u"FORM01", u"Stored", u"Hard Disk", true}}));
    EXPECT_EQ(script::state(GetDlgItem(m, IDC_FORM_DRIVER)).selection, 0) << "the row now in its place";
    EXPECT_EQ(script::text(GetDlgItem(m, 1572)), u"HAND");
    ASSERT_TRUE(script::click(m, 1566));
    EXPECT_EQ(shown(m, IDC_FORM_DRIVER), (std::vector<Row>{{u"KEEP", u"Kept", u"Hard Disk", false}}));
    EXPECT_EQ(shown(m, IDC_FORM_AVAILABLE).size(), 1u);
    ASSERT_TRUE(script::click(m, IDOK));
  });
  const auto boxes = platform::message_box_calls();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].text.find(u"FORM01"), std::u16string::npos) << platform::to_utf8(boxes[0].text);
  EXPECT_EQ(stored_rows(), (std::vector<std::u16string>{u"KEEP,Kept,0"}));
}

// The entry check: what locks the dialog (OK, the lists and the list
// buttons) until the entry is mended, and what does not.
TEST_F(OvlFormManager, InvalidEntriesLockTheDialog) {
  ASSERT_NO_FATAL_FAILURE(use_features(
      {{"Overlay_DlgType", "PrinterOverlay"}, {"PrinterOverlay_FileName", "TYPE2"}}));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01.OVL,A,0", u"form01.ovl,B,3"}));
  in_manager([&](HWND m) {
    const auto locked = [&] {
      bool all = true;
      for (int id : {IDOK, IDC_FORM_DRIVER, IDC_FORM_AVAILABLE, 1565, 1566, 1569}) all = all && !enabled(m, id);
      return all;
    };
    EXPECT_TRUE(enabled(m, IDOK)) << "one name at two locations";
    ASSERT_TRUE(script::select_index(m, IDC_FORM_DRIVER, 1));
    ASSERT_TRUE(script::select_text(m, 1619, u"Hard Disk"));
    EXPECT_TRUE(locked()) << "the same name, case aside, at the same location";
    EXPECT_FALSE(script::click(m, IDOK));
    ASSERT_TRUE(script::select_text(m, 1619, u"Memory Card"));
    EXPECT_FALSE(locked());

    ASSERT_TRUE(script::click(m, 1569));
    EXPECT_EQ(GetFocus(), GetDlgItem(m, 1572));
    EXPECT_TRUE(locked()) << "a new entry has no name yet";
    const struct {
      const char16_t* typed;
      bool valid;
    } names[] = {{u"ABCDEFGHI.OVL", false}, {u"ABCDEFGH.OVL", true}, {u"", false}, {u"NEW.OVL", true}};
    for (const auto& n : names) {
      SCOPED_TRACE(platform::to_utf8(n.typed));
      ASSERT_TRUE(script::replace_text(m, 1572, n.typed));
      EXPECT_EQ(locked(), !n.valid);
    }
    // A comma would split the stored row: it does not get in.
    ASSERT_TRUE(script::type_text(m, 1574, u"Sales, East"));
    EXPECT_EQ(script::text(GetDlgItem(m, 1574)), u"Sales East");
    ASSERT_TRUE(script::click(m, IDOK));
  });
  EXPECT_EQ(stored_rows(),
            (std::vector<std::u16string>{u"FORM01.OVL,A,0", u"form01.ovl,B,3", u"NEW.OVL,Sales East,0"}));
}

// Each field of a listed entry edited in place (file, form name, location)
// is what the entry holds: it shows again when the row is chosen anew, and
// OK stores it.
TEST_F(OvlFormManager, EditedEntryKeepsEachFieldAndOkStoresIt) {
  ASSERT_NO_FATAL_FAILURE(use_features(
      {{"Overlay_DlgType", "PrinterOverlay"}, {"PrinterOverlay_FileName", "TYPE2"}}));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01.OVL,A,0", u"FORM02.OVL,B,0"}));
  in_manager([&](HWND m) {
    ASSERT_TRUE(script::select_index(m, IDC_FORM_DRIVER, 0));
    ASSERT_TRUE(script::replace_text(m, 1572, u"FORM09.OVL"));
    ASSERT_TRUE(script::replace_text(m, 1574, u"Q"));
    ASSERT_TRUE(script::select_text(m, 1619, u"Memory Card"));
    ASSERT_TRUE(script::select_index(m, IDC_FORM_DRIVER, 1));
    EXPECT_EQ(script::text(GetDlgItem(m, 1619)), u"Hard Disk");
    ASSERT_TRUE(script::select_index(m, IDC_FORM_DRIVER, 0));
    EXPECT_EQ(script::text(GetDlgItem(m, 1572)), u"FORM09.OVL");
    EXPECT_EQ(script::text(GetDlgItem(m, 1574)), u"Q");
    EXPECT_EQ(script::text(GetDlgItem(m, 1619)), u"Memory Card");
    ASSERT_TRUE(script::click(m, IDOK));
  });
  EXPECT_EQ(stored_rows(), (std::vector<std::u16string>{u"FORM09.OVL,Q,3", u"FORM02.OVL,B,0"}));
}

// Template 194 shows the user's list alone: forms only on the device are
// neither shown nor kept.
TEST_F(OvlFormManager, SecondKindDropsUnregisteredDeviceForms) {
  ASSERT_NO_FATAL_FAILURE(use_features({{"Overlay_DlgType", "PrinterOverlay"}, {"PrinterOverlay_MgrType", "TYPE2"}}));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01,One,0"}));
  ASSERT_NO_FATAL_FAILURE(device_at_manual_address());
  device_form("One", "FORM01", "OvlForm_HDD");
  device_form("Two", "FORM02", "OvlForm_HDD");
  in_manager(
      [&](HWND m) {
        EXPECT_FALSE(GetDlgItem(m, IDC_FORM_AVAILABLE));
        EXPECT_EQ(shown(m, IDC_FORM_DRIVER), (std::vector<Row>{{u"FORM01", u"One", u"Hard Disk", true}}));
        ASSERT_TRUE(script::click(m, IDOK));
      },
      0,
      [&](HWND page) {
        const auto* list = static_cast<const DevFormList*>(Sheet_GetWorkData(sheet_of(page))->pFormList);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->nodes.size(), 1u);
        EXPECT_STREQ(list->nodes.front().szFname, "FORM01");
      });
  EXPECT_EQ(stored_rows(), (std::vector<std::u16string>{u"FORM01,One,0"}));
}

// With a single location option the combo cannot be used, even for a new
// entry.
TEST_F(OvlFormManager, SingleLocationDisablesTheCombo) {
  ASSERT_NO_FATAL_FAILURE(use_features({{"Overlay_DlgType", "PrinterOverlay"}}, true));
  ASSERT_NO_FATAL_FAILURE(set_rows({}));
  in_manager([&](HWND m) {
    ASSERT_TRUE(script::click(m, 1569));
    EXPECT_TRUE(enabled(m, 1572));
    EXPECT_FALSE(enabled(m, 1619));
    EXPECT_FALSE(enabled(m, 1617));
  });
}

// Cancel: the forms seen only on the device are gone from the sheet's list,
// the registered ones stay, and the record's location is as it was found
// (the dialog set the default as it opened).
TEST_F(OvlFormManager, CancelKeepsTheRegisteredFormsAndTheLocation) {
  ASSERT_NO_FATAL_FAILURE(use_features({{"Overlay_DlgType", "PrinterOverlay"}}));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01,One,3"}));
  ASSERT_NO_FATAL_FAILURE(device_at_manual_address());
  device_form("Two", "FORM02", "OvlForm_HDD");
  location_kept_on_cancel_ = true;
  in_manager(
      [&](HWND m) {
        EXPECT_EQ(shown(m, IDC_FORM_AVAILABLE).size(), 1u);
        EXPECT_EQ(record_of(m).dwOvlSrcType.get(), 0u) << "the default location while open";
        ASSERT_TRUE(script::click(m, IDCANCEL));
      },
      3,
      [&](HWND page) {
        EXPECT_EQ(record_of(page).dwOvlSrcType.get(), 3u);
        const auto* list = static_cast<const DevFormList*>(Sheet_GetWorkData(sheet_of(page))->pFormList);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->nodes.size(), 1u);
        EXPECT_STREQ(list->nodes.front().szFname, "FORM01");
        EXPECT_EQ(list->nodes.front().bRegistered, 1u);
      });
  EXPECT_EQ(stored_rows(), (std::vector<std::u16string>{u"FORM01,One,3"}));
}

// A device that cannot be asked shows no device forms and reports nothing.
TEST_F(OvlFormManager, UnreachableDeviceShowsNoDeviceForms) {
  ASSERT_NO_FATAL_FAILURE(use_features({{"Overlay_DlgType", "PrinterOverlay"}}));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"FORM01,One,0"}));
  // A device that gives no answer (within the question's bound) is told;
  // a model the device does not take asks nothing.
  const struct {
    const char* name;
    const char* refused;  // the stand-in's answer made FALSE
    size_t boxes;
  } cases[] = {{"model refused", "modelok", 0}, {"request failed", "overlays", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    devproc_->get<FakeDevprocResetFn>("FakeDevproc_Reset")();
    ASSERT_NO_FATAL_FAILURE(device_at_manual_address());
    devproc_->get<FakeDevprocSetAnswerFn>("FakeDevproc_SetAnswer")(c.refused, FALSE);
    device_form("Two", "FORM02", "OvlForm_HDD");
    platform::clear_message_box_calls();
    in_manager([&](HWND m) {
      EXPECT_TRUE(shown(m, IDC_FORM_AVAILABLE).empty());
      EXPECT_EQ(shown(m, IDC_FORM_DRIVER), (std::vector<Row>{{u"FORM01", u"One", u"Hard Disk", false}}));
    });
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), c.boxes);
    if (c.boxes) EXPECT_NE(boxes[0].text.find(u"Information could not be obtained from the printer"), std::u16string::npos);
  }
}

// Add moves the chosen available form alone to the end of the user's list,
// chosen there with its fields in the edits; the available list chooses
// the row now in its place. Remove answered No keeps the row.
TEST_F(OvlFormManager, AddMovesTheChosenFormAndRemoveAnsweredNoKeepsIt) {
  ASSERT_NO_FATAL_FAILURE(use_features({{"Overlay_DlgType", "PrinterOverlay"}}));
  ASSERT_NO_FATAL_FAILURE(set_rows({u"HAND,Mine,0"}));
  ASSERT_NO_FATAL_FAILURE(device_at_manual_address());
  device_form("First", "FORM01", "OvlForm_HDD");
  device_form("Second", "FORM02", "OvlForm_MemoryCard1");
  device_form("Third", "FORM03", "OvlForm_HDD");
  platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
    return (box.type & MB_YESNO) ? IDNO : IDOK;
  });
  in_manager([&](HWND m) {
    ASSERT_TRUE(script::select_index(m, IDC_FORM_AVAILABLE, 1));
    EXPECT_TRUE(enabled(m, 1564));
    ASSERT_TRUE(script::click(m, 1564));
    EXPECT_EQ(shown(m, IDC_FORM_DRIVER), (std::vector<Row>{{u"HAND", u"Mine", u"Hard Disk", false},
                                                       {u"FORM02", u"Second", u"Memory Card", true}}));
    EXPECT_EQ(shown(m, IDC_FORM_AVAILABLE), (std::vector<Row>{{u"FORM01", u"First", u"Hard Disk", true},
                                                          {u"FORM03", u"Third", u"Hard Disk", true}}));
    EXPECT_EQ(script::state(GetDlgItem(m, IDC_FORM_DRIVER)).selection, 1);
    EXPECT_EQ(script::state(GetDlgItem(m, IDC_FORM_AVAILABLE)).selection, 1) << "the row now in its place";
    EXPECT_EQ(script::text(GetDlgItem(m, 1572)), u"FORM02");
    EXPECT_EQ(script::text(GetDlgItem(m, 1574)), u"Second");
    ASSERT_TRUE(script::select_index(m, IDC_FORM_DRIVER, 0));
    ASSERT_TRUE(script::click(m, 1566));
    EXPECT_EQ(shown(m, IDC_FORM_DRIVER).size(), 2u) << "answered No";
    ASSERT_TRUE(script::click(m, IDOK));
  });
  EXPECT_EQ(stored_rows(), (std::vector<std::u16string>{u"HAND,Mine,0", u"FORM02,Second,3"}));
}

}  // namespace
