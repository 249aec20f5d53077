// Two document sheets open at once in one process, of two printers: changes
// and Applies made in turn on the one and the other stay with their own
// sheet, and so does what each sheet's pages keep between messages (the
// Layout page's poster memory, each page's constraint tooltip).
#include "control_ids.h"
#include "document_sheet_fixture.h"

#include <device_option_page.h>
#include <layout_page.h>
#include <page_spine.h>
#include <page_state.h>
#include <printer_settings_page.h>

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/devmode.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/spooler.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

namespace script = platform::script;
using sheet_page::pick;
using sheet_page::record_of;
using sheet_page::sheet_of;

constexpr char16_t kFirst[] = u"First Printer";
constexpr char16_t kSecond[] = u"Second Printer";
constexpr int kLayoutTab = 1;
constexpr int kLayoutPage = 101;

// The record a sheet hands back, with the public fields it must agree with.
struct Handed {
  OEMDEV record;
  DEVMODEW devmode;
};
Handed handed(const platform::DriverSheet& sheet) {
  std::vector<std::byte> bytes(sheet.outcome().begin(), sheet.outcome().end());
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  const OEMDEV* record = FindOEMDevPtr(dm);
  EXPECT_TRUE(record);
  Handed out{};
  if (record) out.record = *record;
  out.devmode = *dm;
  return out;
}

// The model's installable options: "OpDuplex" is the fifth, "EnaOpDuplex"
// its second option.
void install_duplex(HANDLE printer) {
  DevOption devoption{};
  DWORD type = 0;
  DWORD needed = 0;
  GetPrinterDataW(printer, u"DevOption", &type, reinterpret_cast<BYTE*>(&devoption), sizeof devoption, &needed);
  devoption.Option[4].set(1);
  devoption.AutoAcquisition = 0;  // no device to ask
  ASSERT_EQ(SetPrinterDataW(printer, u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&devoption),
                            sizeof devoption),
            static_cast<DWORD>(ERROR_SUCCESS));
}

// A sheet's page state lives while any of its pages holds it: a page held
// twice counts once, the last page to let go frees it, and the next page to
// open starts afresh.
TEST(PageState, HeldWhileAnyPageIsOpen) {
  auto context = std::make_unique<SheetContext>();
  context->byBuilt = 1;
  context->byKind = kSheetDocument;
  PROPSHEETPAGEW sheet{};
  sheet.lParam = reinterpret_cast<LPARAM>(context.get());
  // Pages are only keys here.
  HWND first = reinterpret_cast<HWND>(uintptr_t{0x1001});
  HWND second = reinterpret_cast<HWND>(uintptr_t{0x1002});
  EXPECT_EQ(sheet_page_state(&sheet), nullptr);
  hold_page_state(&sheet, first);
  SheetPageState* state = sheet_page_state(&sheet);
  ASSERT_NE(state, nullptr);
  state->pre_poster_nup = 4;
  hold_page_state(&sheet, first);
  hold_page_state(&sheet, second);
  EXPECT_EQ(sheet_page_state(&sheet), state);
  release_page_state(&sheet, first);
  EXPECT_EQ(sheet_page_state(&sheet), state) << "the second page still holds it";
  release_page_state(&sheet, second);
  EXPECT_EQ(sheet_page_state(&sheet), nullptr);
  EXPECT_EQ(context->doc.WorkData.pPageState, nullptr);

  hold_page_state(&sheet, second);
  ASSERT_NE(sheet_page_state(&sheet), nullptr);
  EXPECT_EQ(sheet_page_state(&sheet)->pre_poster_nup, -1);
  release_page_state(&sheet, second);
  EXPECT_EQ(sheet_page_state(&sheet), nullptr);
  hold_page_state(nullptr, first);  // no sheet: nothing to hold
  EXPECT_EQ(sheet_page_state(nullptr), nullptr);
}

class SheetsSideBySide : public DocumentSheetTest {
 protected:
  SheetsSideBySide() : DocumentSheetTest(kFirst) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DocumentSheetTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(kSecond));
    UniquePrinter second;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kSecond, second.put(), &all));
    // Set up once already, as the first.
    const DWORD initialized = 1;
    ASSERT_EQ(SetPrinterDataW(second.get(), u"InitializeData", REG_DWORD,
                              reinterpret_cast<const BYTE*>(&initialized), sizeof initialized),
              static_cast<DWORD>(ERROR_SUCCESS));
    for (HANDLE printer : {printer_.get(), second.get()}) ASSERT_NO_FATAL_FAILURE(install_duplex(printer));
    platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
      return (box.type & MB_YESNO) ? IDYES : IDOK;
    });
  }
};

TEST_F(SheetsSideBySide, InterleavedChangesAndAppliesStayWithTheirSheet) {
  std::unique_ptr<platform::DriverSheet> second;
  HWND first_tip = nullptr;
  auto first = open_sheet_on(kLayoutTab, kLayoutPage, [&](HWND sheet_a, HWND page_a) {
    second = open_sheet_on(
        kLayoutTab, kLayoutPage,
        [&](HWND sheet_b, HWND page_b) {
          ASSERT_NE(sheet_of(page_a), sheet_of(page_b));
          // Each page has its own constraint tooltip, the later sheet's
          // taking nothing of the earlier one's.
          first_tip = PageToolTipWnd(sheet_of(page_a), kLayoutPage);
          const HWND second_tip = PageToolTipWnd(sheet_of(page_b), kLayoutPage);
          EXPECT_TRUE(IsWindow(first_tip));
          EXPECT_TRUE(IsWindow(second_tip));
          EXPECT_NE(first_tip, second_tip);

          ASSERT_TRUE(script::set_check(page_a, IDC_ROTATE, BST_CHECKED));
          ASSERT_TRUE(script::set_check(page_b, IDC_NUP_CHECK, BST_CHECKED));
          ASSERT_NO_FATAL_FAILURE(pick(page_b, IDC_NUP_COMBO, u"2 Pages per Sheet"));
          const int32_t two_up = record_of(page_b).nNup;
          ASSERT_TRUE(script::click(sheet_a, kApplyNowId));
          ASSERT_NO_FATAL_FAILURE(pick(page_b, IDC_NUP_COMBO, u"Poster 2 x 2"));
          ASSERT_NO_FATAL_FAILURE(pick(page_a, IDC_LAYOUT_DUPLEX, u"2-Sided Printing"));
          ASSERT_TRUE(script::click(sheet_b, kApplyNowId));
          ASSERT_TRUE(script::click(sheet_a, kApplyNowId));
          // Changes after each sheet's last Apply, both to be cancelled.
          ASSERT_TRUE(script::set_check(page_b, IDC_ROTATE, BST_CHECKED));
          ASSERT_TRUE(script::set_check(page_a, IDC_ROTATE, BST_UNCHECKED));

          EXPECT_EQ(record_of(page_a).bRotate180, 0);
          EXPECT_EQ(record_of(page_a).nDuplex, 2);
          EXPECT_EQ(record_of(page_a).nNup, 1) << "the other sheet's N-up";
          EXPECT_EQ(record_of(page_b).nDuplex, 1) << "the other sheet's duplex";
          EXPECT_EQ(record_of(page_b).nNup, 7);
          // The poster memory is the sheet's whose Layout page chose it.
          EXPECT_EQ(LayoutPrePosterNup(sheet_of(page_b)), two_up);
          EXPECT_EQ(LayoutPrePosterNup(sheet_of(page_a)), -1);
        },
        nullptr, kSecond);
    ASSERT_TRUE(second);
    // The other sheet closed: this one's page still has its tooltip and its
    // rules still run over its own record.
    EXPECT_EQ(PageToolTipWnd(sheet_of(page_a), kLayoutPage), first_tip);
    EXPECT_TRUE(IsWindow(first_tip));
    ASSERT_NO_FATAL_FAILURE(pick(page_a, IDC_LAYOUT_DUPLEX, u"1-Sided Printing"));
    EXPECT_EQ(record_of(page_a).nDuplex, 1);
    EXPECT_EQ(record_of(page_a).bRotate180, 0);
  });
  ASSERT_TRUE(first && second);

  // Both cancelled: each hands back what it last applied, its public fields
  // agreeing with its record.
  const Handed a = handed(*first);
  EXPECT_EQ(a.record.bRotate180, 1);
  EXPECT_EQ(a.record.nDuplex, 2);
  EXPECT_EQ(a.record.nNup, 1);
  EXPECT_NE(a.devmode.dmDuplex, DMDUP_SIMPLEX);
  const Handed b = handed(*second);
  EXPECT_EQ(b.record.bRotate180, 0);
  EXPECT_EQ(b.record.nNup, 7);
  EXPECT_EQ(b.record.nDuplex, 1);
  EXPECT_EQ(b.devmode.dmDuplex, DMDUP_SIMPLEX);
}

// The printer sheet of printer on its first page (the device option page),
// body run while it is shown; it ends with Cancel unless body ends it.
std::unique_ptr<platform::DriverSheet> open_printer_sheet(const char16_t* printer,
                                                          const std::function<void(HWND page)>& body) {
  auto sheet = platform::DriverSheet::open(printer, platform::DriverSheetKind::Printer);
  EXPECT_TRUE(sheet) << (sheet ? "" : sheet.error().message);
  if (!sheet) return nullptr;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_TRUE(page);
    ASSERT_EQ(GetDlgCtrlID(page), kDeviceOptionPage);
    body(page);
  });
  (*sheet)->show(nullptr);
  return std::move(*sheet);
}

// A printer's document sheet and its printer sheet, and the printer sheets
// of two printers, open at once: each page keeps its own tooltip, and a
// sheet closing takes nothing of another's.
TEST_F(SheetsSideBySide, DocumentAndPrinterSheetsOpenAtOnceKeepTheirPageState) {
  open_sheet_on(kLayoutTab, kLayoutPage, [&](HWND, HWND layout) {
    const HWND layout_tip = PageToolTipWnd(sheet_of(layout), kLayoutPage);
    ASSERT_TRUE(IsWindow(layout_tip));
    HWND first_tip = nullptr;
    auto first = open_printer_sheet(kFirst, [&](HWND options_a) {
      first_tip = DeviceOptionPageTooltip(sheet_of(options_a));
      EXPECT_TRUE(IsWindow(first_tip));
      EXPECT_NE(first_tip, layout_tip);
      auto second = open_printer_sheet(kSecond, [&](HWND options_b) {
        const HWND second_tip = DeviceOptionPageTooltip(sheet_of(options_b));
        EXPECT_TRUE(IsWindow(second_tip));
        EXPECT_NE(second_tip, first_tip);
        EXPECT_EQ(DeviceOptionPageTooltip(sheet_of(options_a)), first_tip);
      });
      EXPECT_TRUE(second);
      // The other printer's sheet closed: this page's tooltip stays.
      EXPECT_EQ(DeviceOptionPageTooltip(sheet_of(options_a)), first_tip);
      EXPECT_TRUE(IsWindow(first_tip));
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(IsWindow(first_tip)) << "the page's tooltip goes with it";
    EXPECT_EQ(PageToolTipWnd(sheet_of(layout), kLayoutPage), layout_tip);
    EXPECT_TRUE(IsWindow(layout_tip));
  });
}

// The Settings page of two printers' sheets open at once: each keeps its own
// constraint tooltip, and a sheet closing takes its own along and no other.
TEST_F(SheetsSideBySide, PrinterSettingsPagesKeepTheirOwnTooltips) {
  constexpr int kSettingsTab = 1;
  // The Settings page of the sheet whose first page is options.
  const auto settings_page = [](HWND options) {
    HWND sheet = GetParent(options);
    EXPECT_TRUE(script::select_index(script::find_control(sheet, kSheetTabId), kSettingsTab));
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    EXPECT_EQ(GetDlgCtrlID(page), kPrinterSettingsPage);
    return page;
  };
  const auto tooltip = [](HWND page) {
    const SheetPageState* state = sheet_page_state(sheet_of(page));
    return state ? state->printer_settings_tooltip : nullptr;
  };
  HWND first_tip = nullptr;
  auto first = open_printer_sheet(kFirst, [&](HWND options_a) {
    HWND page_a = settings_page(options_a);
    first_tip = tooltip(page_a);
    EXPECT_TRUE(IsWindow(first_tip));
    auto second = open_printer_sheet(kSecond, [&](HWND options_b) {
      const HWND second_tip = tooltip(settings_page(options_b));
      EXPECT_TRUE(IsWindow(second_tip));
      EXPECT_NE(second_tip, first_tip);
    });
    EXPECT_TRUE(second);
    EXPECT_EQ(tooltip(page_a), first_tip);
    EXPECT_TRUE(IsWindow(first_tip));
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(IsWindow(first_tip)) << "the page's tooltip goes with its sheet";
}

}  // namespace
