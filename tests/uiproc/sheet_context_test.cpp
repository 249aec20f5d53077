// The sheet accessors over every kind of context, and the host's own option
// items kept in step through a recording IPrintOemDriverUI, on the compiled
// model.
#include "recording_driver_ui.h"
#include "uiproc_state.h"

#include "support/temp_root.h"
#include "support/test_printer.h"
#include "windows/window_fixture.h"

#include <builtin_state.h>
#include <core_items.h>
#include <module_startup.h>
#include <uiproc_sheet.h>
#include <uiproc_tables.h>

#include <common/host/basic_conversions.h>
#include <common/tables/devoption_table.h>
#include <common/records/record_text.h>

#include <platform/locale.h>
#include <platform/loader.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The number becomes the handle's value, so a test can tell which handle came back. There is no
// real object behind it.
HANDLE fake_handle(uintptr_t v) { return reinterpret_cast<HANDLE>(v); }

// The contexts of the matrix: a document sheet, a printer sheet linked to
// it, one without its link, the stand-by context and no sheet.
struct Sheets {
  Sheets() {
    doc->byBuilt = 1;
    doc->byKind = kSheetDocument;
    // The contexts point to members of this same object, so a Sheets has to stay where it was
    // built while its pages are in use.
    doc->doc.pOEMUIPSParam = &ps;
    doc->doc.pOEMCUIPParam = &cp;
    // 3 here and 5 in the printer sheet: the different numbers show which context answered, and
    // that the value is passed on as it is and not turned into 0 or 1.
    doc->doc.dwChanged = 3;
    ps.hPrinter = fake_handle(0x1234);
    ps.pOEMDM = &live;
    // Together 0x20, 0x40 and 1 make the 0x61 that the UIFlags row expects.
    ps.dwFlags = DM_NOPERMISSION | DM_USER_DEFAULT | 1;
    cp.pPublicDM = &dm;
    // Both printer sheets are built alike; only prn gets a link to the document afterwards, so
    // differences in their answers come from that link.
    for (SheetContext* p : {prn.get(), lone.get()}) {
      p->byBuilt = 1;
      p->byKind = kSheetPrinter;
    }
    prn->prn.hPrinter = fake_handle(0x5678);
    prn->prn.pDocContext = doc.get();
    prn->prn.dwChanged = 5;
    lone->prn.hPrinter = fake_handle(0x9ABC);
    // The accessors are given a page and reach the context through its lParam.
    doc_page.lParam = reinterpret_cast<LPARAM>(doc.get());
    prn_page.lParam = reinterpret_cast<LPARAM>(prn.get());
    lone_page.lParam = reinterpret_cast<LPARAM>(lone.get());
  }
  // make_unique clears the contexts, so what the constructor leaves out is zero, such as the
  // document link and the change mark of lone.
  std::unique_ptr<SheetContext> doc = std::make_unique<SheetContext>();
  std::unique_ptr<SheetContext> prn = std::make_unique<SheetContext>();
  std::unique_ptr<SheetContext> lone = std::make_unique<SheetContext>();
  OEMUIPSPARAM ps{};
  OEMCUIPPARAM cp{};
  OEMDEV live{};
  DEVMODEW dm{};
  PROPSHEETPAGEW doc_page{}, prn_page{}, lone_page{};
  PROPSHEETPAGEW empty_page{};  // lParam null: no sheet
};

TEST(SheetAccessors, AnswerForEveryKindOfContext) {
  Sheets s;
  StandbySheetContext& standby = standby_context();
  // Pointers, handles and flags all become one integer type, so that a single table can hold them.
  // The -1 in the Printer row is INVALID_HANDLE_VALUE.
  const auto ptr = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
  using Accessor = std::function<intptr_t(SheetHandle)>;
  // The last five columns are the answers for the document, the linked printer sheet, the one
  // without a link, the stand-by page and no sheet. The linked sheet takes its flags and public
  // DEVMODE from the document. Without a document the edit questions are answered with 1, but on
  // the stand-by page with 0.
  const struct {
    const char* name;
    Accessor get;
    intptr_t doc, prn, lone, standby, none;
  } rows[] = {
      {"OEMDev", [&](SheetHandle h) { return ptr(Sheet_GetOEMDev(h)); }, ptr(&s.live), ptr(&s.prn->prn.OEMDev),
       ptr(&s.lone->prn.OEMDev), 0, 0},
      {"Printer", [&](SheetHandle h) { return ptr(Sheet_GetPrinter(h)); }, 0x1234, 0x5678, 0x9ABC, 0, -1},
      {"UIFlags", [](SheetHandle h) -> intptr_t { return Sheet_GetUIFlags(h); }, 0x61, 0x61, 0, 0, 0},
      {"CanEditDocument", [](SheetHandle h) -> intptr_t { return Sheet_CanEditDocument(h); }, 0, 0, 1, 0, 1},
      {"CanEditPrinter", [](SheetHandle h) -> intptr_t { return Sheet_CanEditPrinter(h); }, 0, 0, 1, 0, 1},
      {"IsAppDocument", [](SheetHandle h) -> intptr_t { return Sheet_IsAppDocument(h); }, 0, 0, 1, 1, 1},
      {"PublicDM", [&](SheetHandle h) { return ptr(Sheet_GetPublicDM(h)); }, ptr(&s.dm), ptr(&s.dm), 0, 0, 0},
      {"IsChanged", [](SheetHandle h) -> intptr_t { return Sheet_IsChanged(h); }, 3, 5, 0, 0, 0},
      {"WorkData", [&](SheetHandle h) { return ptr(Sheet_GetWorkData(h)); }, ptr(&s.doc->doc.WorkData),
       ptr(&s.prn->prn.WorkData), ptr(&s.lone->prn.WorkData), ptr(&standby.WorkData), 0},
      {"SavedOEMDev", [&](SheetHandle h) { return ptr(Sheet_GetSavedOEMDev(h)); }, ptr(&s.doc->doc.SavedOEMDev),
       ptr(&s.doc->doc.SavedOEMDev), 0, ptr(&standby.SavedOEMDev), 0},
      {"DevOption", [&](SheetHandle h) { return ptr(Sheet_GetDevOption(h)); }, ptr(&s.doc->doc.DevOpt),
       ptr(&s.prn->prn.DevOpt), ptr(&s.lone->prn.DevOpt), 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.get(&s.doc_page), r.doc);
    EXPECT_EQ(r.get(&s.prn_page), r.prn);
    EXPECT_EQ(r.get(&s.lone_page), r.lone);
    EXPECT_EQ(r.get(Sheet_FromDialog(nullptr)), r.standby);
    // A null page and a page with a null lParam must give the same answer, so both are held
    // against one column.
    EXPECT_EQ(r.get(nullptr), r.none);
    EXPECT_EQ(r.get(&s.empty_page), r.none);
  }
  // The default record: a printer sheet shares its document's buffer.
  EXPECT_EQ(Sheet_GetDefaultOEMDev(&s.prn_page), &s.doc->doc.DefaultOEMDev);
  // The buffer belongs to the document, so a printer sheet without one has no default record to
  // give.
  EXPECT_EQ(Sheet_GetDefaultOEMDev(&s.lone_page), nullptr);
  EXPECT_EQ(Sheet_GetDefaultOEMDev(Sheet_FromDialog(nullptr)), &standby.DefaultOEMDev);
  EXPECT_EQ(Sheet_GetDefaultOEMDev(nullptr), nullptr);

  // Flags of the document that allow everything.
  s.ps.dwFlags = DM_ADVANCED | DM_USER_DEFAULT;
  // The document points to s.ps, so the new flags count at once, and the linked printer sheet sees
  // them through the document.
  EXPECT_TRUE(Sheet_CanEditDocument(&s.prn_page));
  EXPECT_TRUE(Sheet_CanEditPrinter(&s.prn_page));
  EXPECT_TRUE(Sheet_IsAppDocument(&s.doc_page));
  // A user without the right to change the printer: the host's only mark.
  s.ps.dwFlags = DM_NOPERMISSION;
  EXPECT_FALSE(Sheet_CanEditPrinter(&s.prn_page));
  // A context that was never built, or of no known kind, is no sheet.
  s.prn->byKind = 3;
  EXPECT_EQ(Sheet_GetPrinter(&s.prn_page), INVALID_HANDLE_VALUE);
  // The kind is still that of a document here; the cleared mark alone is enough for the context to
  // be turned down.
  s.doc->byBuilt = 0;
  EXPECT_EQ(Sheet_GetOEMDev(&s.doc_page), nullptr);
}

TEST(SheetAccessors, StandByPageIsFreshOnEveryCallAndItsAreasAreUsable) {
  SheetHandle page = Sheet_FromDialog(nullptr);
  ASSERT_TRUE(page);
  // Spoils both fields of the page to show that the next call hands out a cleared page that leads
  // to the stand-by context again.
  page->dwSize = 77;
  page->lParam = 0;
  SheetHandle again = Sheet_FromDialog(nullptr);
  EXPECT_EQ(again->dwSize, 0u);
  EXPECT_EQ(reinterpret_cast<void*>(again->lParam), &standby_context());
  PageWorkData* work = Sheet_GetWorkData(again);
  ASSERT_TRUE(work);
  // Each area is filled over its full size with its own pattern, as a caller with a real sheet
  // might do.
  std::memset(work, 0xAB, sizeof *work);
  std::memset(Sheet_GetSavedOEMDev(again), 0xCD, sizeof(OEMDEV));
  std::memset(Sheet_GetDefaultOEMDev(again), 0xEF, sizeof(OEMDEV));
  // The pattern is still there after the two records were filled, so those writes did not reach
  // the work data. The cast is needed because 0xAB is negative where char is signed.
  EXPECT_EQ(work->szDeviceAddress[0], static_cast<char>(0xAB));
  // The stand-by context is shared by the whole process, so the patterns are cleared before
  // another test reads it.
  std::memset(&standby_context().WorkData, 0, sizeof(PageWorkData));
  std::memset(&standby_context().SavedOEMDev, 0, sizeof(OEMDEV));
  std::memset(&standby_context().DefaultOEMDev, 0, sizeof(OEMDEV));
}

class SheetDialog : public windows_test::WindowTest {};

TEST_F(SheetDialog, StoredPageWinsOverTheStandByPage) {
  auto bytes = windows_test::bytes_of(windows_test::dialog({}));
  HWND dlg = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr,
                                        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(dlg);
  // The new dialog has nothing in DWLP_USER yet, so it gets the stand-by page just as a null
  // window does.
  EXPECT_EQ(reinterpret_cast<void*>(Sheet_FromDialog(dlg)->lParam), &standby_context());
  Sheets s;
  // DWLP_USER is where a dialog keeps its page; from here on that pointer itself is returned.
  SetWindowLongPtrW(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(&s.prn_page));
  EXPECT_EQ(Sheet_FromDialog(dlg), &s.prn_page);
  DestroyWindow(dlg);
}

// A resource id carried in a string pointer, as MAKEINTRESOURCE does. It must be compared as a
// number and never read as text.
LPWSTR id_name(ULONG_PTR id) { return reinterpret_cast<LPWSTR>(id); }

// The host's item list of a document sheet.
struct CoreItems {
  // The names are indexes into items. kOrientation2 has the same public id as kOrientation but
  // comes later, to show that the first match is the one changed.
  enum { kOrientation, kForm, kCollate, kNup, kMemorySize, kMedia, kMemory, kTray3, kDuplex, kHdd, kManual, kOrientation2, kCount };
  CoreItems() {
    // Five forms that differ only in position, so choosing the last one shows as selection 4.
    for (auto& p : form_params) p.pData = id_name(100);
    forms.Count = 5;
    forms.pOptParam = form_params;
    // Two options named by text and one by id, so both ways of matching are covered in one list.
    media_params[0].pData = plain.data();
    media_params[1].pData = thick.data();
    media_params[2].pData = id_name(300);
    media.Count = 3;
    media.pOptParam = media_params;
    items[kOrientation].DMPubID = DMPUB_ORIENTATION;
    items[kOrientation2].DMPubID = DMPUB_ORIENTATION;
    items[kForm].DMPubID = DMPUB_FORMNAME;
    items[kForm].pOptType = &forms;
    items[kCollate].DMPubID = DMPUB_COPIES_COLLATE;
    // This item and the memory size are recognised by the id in pName, since they have no public
    // id set.
    items[kNup].pName = id_name(464);
    items[kMemorySize].pName = id_name(400);
    items[kMedia].DMPubID = DMPUB_MEDIATYPE;
    items[kMedia].pOptType = &media;
    const struct {
      int index;
      std::u16string* name;
    } installables[] = {{kMemory, &memory_name}, {kTray3, &tray3_name}, {kDuplex, &duplex_name},
                        {kHdd, &hdd_name},       {kManual, &manual_name}};
    for (const auto& i : installables) {
      items[i.index].Level = 2;
      items[i.index].pName = i.name->data();
      // -7 is no real selection, so an item that still has it was not touched.
      items[i.index].Sel = -7;
    }
    // With the items hidden from the start, the tests can see the flag go away during the host
    // call and come back after it.
    for (auto& item : items) item.Flags |= OPTIF_HIDE;
  }
  OPTITEM items[kCount]{};
  OPTPARAM form_params[5]{};
  OPTTYPE forms{};
  // The option and item lists point into these strings, so they are members and live as long as
  // the lists do.
  std::u16string plain = u"Plain", thick = u"Thick";
  OPTPARAM media_params[3]{};
  OPTTYPE media{};
  std::u16string memory_name = u"InstalledMemory", tray3_name = u"PaperCassette3 (Optional)",
                 duplex_name = u"OptionalDuplexer", hdd_name = u"HardDisk", manual_name = u"ManualFeeder";
};

class CoreItemSync : public AttachedModelTest {
 protected:
  void SetUp() override {
    AttachedModelTest::SetUp();
    // The code under test gets the recorder as the host's interface, so host_.calls holds what the
    // host was told and in which order.
    s_.doc->doc.pDriverUI = &host_;
    s_.ps.poemuiobj = &uiobj_;
    s_.cp.pDrvOptItems = core_.items;
    s_.cp.cDrvOptItems = CoreItems::kCount;
  }
  void TearDown() override {
    AttachedModelTest::TearDown();
    // A test here changes the locale, which the default paper depends on. It goes back to US
    // English for the tests that follow.
    platform::set_user_locale(0x0409);
  }
  OPTITEM& item(int i) { return core_.items[i]; }
  int feature(const char* keyword) {
    // DevOption keeps its options in the order of this table, so the row of a keyword is also its
    // index in Option. An unknown keyword fails the test and gives 0 so that the caller can go on.
    const auto rows = table_rows(uiproc_devoption_table());
    for (size_t i = 0; i < rows.size(); ++i)
      if (read_ansi_field(rows[i].head.szKeyword) == keyword) return static_cast<int>(i);
    ADD_FAILURE() << keyword;
    return 0;
  }
  void open_printer(const char16_t* driver) {
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(driver));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Sheet Printer", driver));
    // Full access, because the tests also write printer data through this handle.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Sheet Printer", &h, &all));
    // printer_ owns the handle and closes it; ps only borrows it, in place of the made-up one from
    // Sheets.
    printer_ = UniquePrinter(h);
    s_.ps.hPrinter = h;
  }
  Sheets s_;
  CoreItems core_;
  RecordingDriverUI host_;
  OEMUIOBJ uiobj_{};
  UniquePrinter printer_;
};

TEST_F(CoreItemSync, SettersChangeTheFirstMatchingItemWhileItIsShownToTheHost) {
  UpdateCoreOptItemSel(&s_.doc_page, DMPUB_ORIENTATION, 1);
  ASSERT_EQ(host_.calls.size(), 1u);
  EXPECT_EQ(host_.calls[0].item, &item(CoreItems::kOrientation));
  EXPECT_EQ(host_.calls[0].sel, 1);
  // The recorder saw the item as it was during the call: changed and not hidden. The check on the
  // item itself further down finds it hidden again, with the changed mark kept.
  EXPECT_EQ(host_.calls[0].flags & (OPTIF_HIDE | OPTIF_CHANGED), OPTIF_CHANGED);
  EXPECT_EQ(host_.calls[0].previous, 0u);
  EXPECT_EQ(host_.calls[0].mode, 1u);
  EXPECT_EQ(host_.calls[0].uiobj, &uiobj_);
  EXPECT_EQ(item(CoreItems::kOrientation).Flags & (OPTIF_HIDE | OPTIF_CHANGED), OPTIF_HIDE | OPTIF_CHANGED);
  EXPECT_EQ(item(CoreItems::kOrientation2).Flags, OPTIF_HIDE);

  // Options by their data: texts by content, ids by value; nothing matching
  // selects the first option.
  const std::u16string thick = u"Thick", unknown = u"Transparency";
  const struct {
    LPCWSTR argument;
    LONG sel;
  } params[] = {{thick.c_str(), 1}, {unknown.c_str(), 0}, {id_name(300), 2}, {id_name(301), 0}, {id_name(100), 0}};
  for (const auto& p : params) {
    // Set to a value that no option has, so that a result of 0 was really written and not just
    // left over.
    item(CoreItems::kMedia).Sel = 9;
    UpdateCoreOptItemByParam(&s_.doc_page, DMPUB_MEDIATYPE, p.argument);
    EXPECT_EQ(item(CoreItems::kMedia).Sel, p.sel);
  }

  UpdateCoreNupOptItem(&s_.doc_page, nullptr, 4);
  EXPECT_EQ(item(CoreItems::kNup).Sel, 4);
  SelectCoreLastForm(&s_.doc_page);
  EXPECT_EQ(item(CoreItems::kForm).Sel, 4);
  // Collation is a check box on the item, so it shows in a flag and not in the selection.
  UpdateCoreCollateCheck(&s_.doc_page, nullptr, true);
  EXPECT_TRUE(item(CoreItems::kCollate).Flags & OPTIF_ECB_CHECKED);
  UpdateCoreCollateCheck(&s_.doc_page, nullptr, false);
  EXPECT_FALSE(item(CoreItems::kCollate).Flags & OPTIF_ECB_CHECKED);

  // A printer sheet works on its document's items; without a document,
  // a sheet or an item nothing happens.
  UpdateCoreOptItemSel(&s_.prn_page, DMPUB_ORIENTATION, 0);
  EXPECT_EQ(item(CoreItems::kOrientation).Sel, 0);
  const size_t calls = host_.calls.size();
  UpdateCoreOptItemSel(&s_.lone_page, DMPUB_ORIENTATION, 1);
  UpdateCoreOptItemSel(Sheet_FromDialog(nullptr), DMPUB_ORIENTATION, 1);
  UpdateCoreOptItemSel(nullptr, DMPUB_ORIENTATION, 1);
  // The duplex item in the list is known by its name only and has no DMPUB_DUPLEX id, so nothing
  // matches.
  UpdateCoreOptItemSel(&s_.doc_page, DMPUB_DUPLEX, 1);
  EXPECT_EQ(item(CoreItems::kOrientation).Sel, 0);
  EXPECT_EQ(host_.calls.size(), calls);
}

TEST_F(CoreItemSync, InstallableOptionsFollowTheDeviceOptions) {
  open_printer(u"tarvin 6275");
  // Pairs of the memory option's index and the memory size it leads to. Index 10 is past the known
  // ones, so the 555 set before the call has to stay.
  const struct {
    uint32_t memory;
    LONG memory_size;
  } memories[] = {{3, 12582}, {0, 11534}, {8, 12582}, {9, 0}, {10, 555}};
  for (const auto& m : memories) {
    SCOPED_TRACE(m.memory);
    DevOption d{};
    d.Option[feature("OpMemory")].set(m.memory);
    d.Option[feature("OpDuplex")].set(1);   // EnaOpDuplex
    d.Option[feature("OpInTray3")].set(0);  // DisOpInTray3
    d.Option[feature("OpHDD")].set(1);      // EnaOpHDD
    // The recorder is emptied for each round so that the positions checked below start at 0.
    host_.calls.clear();
    item(CoreItems::kMemorySize).Sel = 555;
    // The size item is visible this time, unlike the others, and has to stay so: the flag is put
    // back as it was, not just switched on.
    item(CoreItems::kMemorySize).Flags = 0;
    SyncCoreInstallableOptions(&s_.prn_page, &d);
    EXPECT_EQ(item(CoreItems::kMemory).Sel, static_cast<LONG>(m.memory));
    EXPECT_EQ(item(CoreItems::kMemorySize).Sel, m.memory_size);  // beyond 9: kept
    EXPECT_FALSE(item(CoreItems::kMemorySize).Flags & OPTIF_HIDE);
    EXPECT_EQ(item(CoreItems::kTray3).Sel, 0);
    EXPECT_EQ(item(CoreItems::kDuplex).Sel, 1);
    EXPECT_EQ(item(CoreItems::kHdd).Sel, 1);
    EXPECT_EQ(item(CoreItems::kManual).Sel, -7);  // the model has no bypass feature
    for (int i : {CoreItems::kMemory, CoreItems::kTray3, CoreItems::kDuplex, CoreItems::kHdd})
      EXPECT_EQ(item(i).Flags & (OPTIF_HIDE | OPTIF_CHANGED), OPTIF_HIDE | OPTIF_CHANGED) << i;
    ASSERT_EQ(host_.calls.size(), 5u);
    // These calls come with mode 2, while a single setter reports mode 1.
    for (const auto& call : host_.calls) EXPECT_EQ(call.mode, 2u);
    // Installed trays and units are shown to the host; memory is not.
    EXPECT_EQ(host_.calls[0].item, &item(CoreItems::kMemory));
    EXPECT_TRUE(host_.calls[0].flags & OPTIF_HIDE);
    EXPECT_EQ(host_.calls[1].item, &item(CoreItems::kMemorySize));
    for (size_t c = 2; c < host_.calls.size(); ++c) EXPECT_FALSE(host_.calls[c].flags & OPTIF_HIDE);
  }

  // The printer-memory value as printer data "FreeMem".
  DevOption d{};
  d.Option[feature("OpMemory")].set(3);
  // The last round left the size at 555, so index 3 is applied again first. The 12582 read back is
  // then the item's current selection.
  SyncCoreInstallableOptions(&s_.doc_page, &d);
  SaveCoreFreeMem(&s_.doc_page);
  DWORD type = 0, value = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_.get(), u"FreeMem", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 12582u);
}

// Holds copies of the parameter and its block, so the checks do not depend on that memory after
// the callback has returned.
struct ApplyNowCall {
  CPSUICBPARAM param;
  ApplyNowBlock block;
  OEMCUIPPARAM* oem;
};
// The callback is a plain function pointer and cannot carry state, so it finds the test's list
// here. The pointer has to be set before a call and is cleared when the list goes away.
std::vector<ApplyNowCall>* g_apply_calls = nullptr;

LONG record_apply_now(CPSUICBPARAM* param, OEMCUIPPARAM* oem) {
  g_apply_calls->push_back({*param, *reinterpret_cast<const ApplyNowBlock*>(param->UserData), oem});
  return 0;
}

LONG_PTR host_callback(HANDLE, UINT, LPARAM, LPARAM) { return 0; }

TEST_F(CoreItemSync, ApplyNowHandsThePlugInTheSixFields) {
  std::vector<ApplyNowCall> calls;
  g_apply_calls = &calls;
  s_.cp.OEMCUIPCallback = record_apply_now;
  s_.doc->doc.hPropSheet = fake_handle(0x77);
  s_.doc->doc.pfnHostCallback = host_callback;
  std::strcpy(s_.prn->prn.szPrinterName, "Sheet Printer");

  // Sheets starts with a change mark of 3; it is cleared to show that the callback still runs but
  // nothing is marked as applied.
  s_.doc->doc.dwChanged = 0;
  NotifyCoreApplyNow(&s_.doc_page, nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].param.Reason, CPSUICB_REASON_APPLYNOW);
  EXPECT_EQ(calls[0].param.cbSize, sizeof(CPSUICBPARAM));
  EXPECT_EQ(calls[0].oem, &s_.cp);
  EXPECT_EQ(calls[0].block.hPropSheet, fake_handle(0x77));
  EXPECT_EQ(calls[0].block.reserved, 0u);
  EXPECT_EQ(calls[0].block.pOEMUIPSParam, &s_.ps);
  EXPECT_EQ(calls[0].block.pfnHostCallback, &host_callback);
  EXPECT_EQ(calls[0].block.pDevOption, nullptr);
  EXPECT_EQ(calls[0].block.pHostCharge, nullptr);
  EXPECT_EQ(s_.doc->doc.dwApplied, 0u);  // not changed: not applied

  s_.doc->doc.dwChanged = 1;
  NotifyCoreApplyNow(&s_.doc_page, nullptr);
  EXPECT_EQ(s_.doc->doc.dwApplied, 1u);

  // Cleared so that the last check can tell that applying the printer sheet marks that sheet and
  // not its document.
  s_.doc->doc.dwApplied = 0;
  s_.prn->prn.dwChanged = 1;
  NotifyCoreApplyNow(&s_.prn_page, nullptr);
  ASSERT_EQ(calls.size(), 3u);
  // A printer sheet passes its device options and charge data, which are null for a document
  // sheet; the plug-in parameter still comes from the linked document.
  EXPECT_EQ(calls[2].block.pDevOption, &s_.prn->prn.DevOpt);
  EXPECT_EQ(calls[2].block.pHostCharge, &s_.prn->prn.HostCharge);
  EXPECT_EQ(calls[2].block.pOEMUIPSParam, &s_.ps);
  EXPECT_EQ(s_.prn->prn.dwApplied, 1u);
  EXPECT_EQ(s_.doc->doc.dwApplied, 0u);

  // No document, no callback: nothing is called.
  NotifyCoreApplyNow(&s_.lone_page, nullptr);
  NotifyCoreApplyNow(Sheet_FromDialog(nullptr), nullptr);
  NotifyCoreApplyNow(nullptr, nullptr);
  EXPECT_EQ(calls.size(), 3u);
  g_apply_calls = nullptr;
}

TEST_F(CoreItemSync, DefaultRecordOfADocumentSheet) {
  open_printer(u"tarvin 6275");
  // Without a stored record: the built-in default with the locale's paper.
  const struct {
    LCID locale;
    int16_t paper;
  } locales[] = {{0x0409, 1}, {0x0809, 9}};
  for (const auto& l : locales) {
    ASSERT_TRUE(platform::set_user_locale(l.locale));
    OEMDEV* record = Sheet_GetDefaultOEMDev(&s_.doc_page);
    ASSERT_EQ(record, &s_.doc->doc.DefaultOEMDev);
    EXPECT_EQ(record->nPaperSize.get(), l.paper);
    // The built-in record follows the locale as well, so it is asked for again in each round.
    EXPECT_EQ(std::memcmp(record, &default_oemdev(), sizeof(OEMDEV)), 0);
  }
  // A stored record of another size is not one.
  std::vector<BYTE> short_record(100, 0x11);
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultOEMDEV", REG_BINARY, short_record.data(), 100), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(Sheet_GetDefaultOEMDev(&s_.doc_page), &default_oemdev(), sizeof(OEMDEV)), 0);
  // Nor is one whose settings no job can be made of (a record's size of
  // anything, or a resolution of 0).
  std::vector<BYTE> stored(sizeof(OEMDEV));
  // The right size but meaningless content, so here it is the check of the settings that must turn
  // it down and not the one for the size.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<BYTE>(i * 7);
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultOEMDEV", REG_BINARY, stored.data(),
                            static_cast<DWORD>(stored.size())),
            ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(Sheet_GetDefaultOEMDev(&s_.doc_page), &default_oemdev(), sizeof(OEMDEV)), 0);
  OEMDEV usable = default_oemdev();
  // Seven copies set this record apart from the built-in default, so it shows which of the two
  // came back. The resolution of 0 alone keeps it from being used at first.
  usable.nCopies.set(7);
  usable.nResoH.set(0);
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultOEMDEV", REG_BINARY, reinterpret_cast<const BYTE*>(&usable),
                            sizeof usable),
            ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(Sheet_GetDefaultOEMDev(&s_.doc_page), &default_oemdev(), sizeof(OEMDEV)), 0);
  // A stored record of exactly one record's size whose settings can be used wins.
  usable.nResoH.set(600);
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultOEMDEV", REG_BINARY, reinterpret_cast<const BYTE*>(&usable),
                            sizeof usable),
            ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(Sheet_GetDefaultOEMDev(&s_.doc_page), &usable, sizeof usable), 0);
}

TEST_F(CoreItemSync, DefaultRecordOfAMonochromeDriver) {
  open_printer(u"tarvin 6275 Mono");
  OEMDEV expected;
  // Copied byte by byte because memcmp below also compares padding, which an assignment need not
  // carry over.
  std::memcpy(static_cast<void*>(&expected), &default_oemdev(), sizeof expected);
  ApplyMonoDefaults(&expected);
  OEMDEV* record = Sheet_GetDefaultOEMDev(&s_.doc_page);
  EXPECT_EQ(std::memcmp(record, &expected, sizeof expected), 0);
  // Makes sure that the monochrome defaults differ from the plain ones; otherwise the comparison
  // above would pass without them being applied.
  EXPECT_NE(std::memcmp(record, &default_oemdev(), sizeof expected), 0);
}

}  // namespace
