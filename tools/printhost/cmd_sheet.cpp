// printhost sheet PRINTER --document|--printer [--page ID] [--script FILE] [--snapshot DIR] [--snmp-port N]:
// opens the printer's document sheet (printing preferences) or printer sheet
// (printer properties) headless, as the print system does for the driver's
// UI plug-in; prints the page captions and the page it opens on, runs the
// script on it (no script: the sheet is cancelled), snapshots every page to
// DIR/page-N.png, and prints every message box shown, then the settings the
// sheet hands back: the user's DEVMODE as last applied (stored as the user's
// own), or as it was when nothing was applied, for the document sheet; the
// printer-wide values and the stored "DevOption" for the printer sheet.
// --snmp-port sends what goes to UDP port 161 to another port. --page ID
// (document sheet only) adds uiproc's exported page ID after the plug-in's
// pages, on their context, as a host that installs it would.
#include "commands.h"
#include "message_box_lines.h"
#include "settings_show.h"
#include "value_text.h"

#include <common/records/devoption_record.h>
#include <common/records/sheet_context.h>
#include <common/rules/oemdev_fields.h>

#include <platform/driver_sheet.h>
#include <platform/files.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/winsock.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

namespace printhost {
namespace {

// The printer-wide values the printer sheet stores when it applies.
void show_printer_values(HANDLE printer) {
  for (const char16_t* name : {u"LDCol", u"ChargeNumber", u"Host"}) {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer, name, &type, nullptr, 0, &needed);
    std::vector<std::byte> value(needed);
    const bool read = GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(value.data()), needed, &needed) ==
                      ERROR_SUCCESS;
    value.resize(read ? needed : 0);
    std::cout << format_name(name) << " = " << (read ? format_value(type, value) : std::string("(none)")) << "\n";
  }
}

// The stored "DevOption" as field = value lines (the passphrase only as set
// or not); a value of another size than the record's is no record.
void show_devoption(HANDLE printer) {
  std::vector<std::byte> value(kDevOptionSize + 1);
  DWORD type = 0, needed = 0;
  const bool read = GetPrinterDataW(printer, u"DevOption", &type, reinterpret_cast<LPBYTE>(value.data()),
                                    static_cast<DWORD>(value.size()), &needed) == ERROR_SUCCESS;
  if (!read || needed != kDevOptionSize) {
    std::cout << "DevOption = (none)\n";
    return;
  }
  value.resize(kDevOptionSize);
  for (const OemField& field : devoption_fields())
    std::cout << "DevOption." << field.name << " = " << format_record_field(value, field) << "\n";
}

// The pages uiproc exports for a host to install; the plug-in installs none
// of them.
struct ExportedPage {
  int id;
  const char* proc;
};
constexpr ExportedPage kExportedPages[] = {{161, "Prc_DocInitializeProc"}};

// The exported page after the plug-in's pages, on the context their records
// carry (the document sheet's): its template from the plug-in's dialogres,
// its procedure from the plug-in's uiproc.
int add_exported_page(platform::DriverSheet& sheet, const std::string& text) {
  int id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  const ExportedPage* row = nullptr;
  for (const ExportedPage& p : kExportedPages)
    if (ec == std::errc() && end == text.data() + text.size() && p.id == id) row = &p;
  if (!row) return fail("--page: no exported page " + text);
  const auto pages = sheet.host().pages();
  const LPARAM context = pages.empty() ? 0 : platform::property_page_lparam(pages.back());
  const auto* doc = reinterpret_cast<const SheetContext*>(context);
  if (!doc || !doc->byBuilt || doc->byKind != kSheetDocument || !doc->doc.hDialogRes || !doc->doc.hUiproc)
    return fail("--page: the plug-in's pages carry no document sheet context");
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_HASHELP;
  page.hInstance = doc->doc.hDialogRes;
  page.pszTemplate = MAKEINTRESOURCEW(row->id);
  page.pfnDlgProc = GetProcAddressAs<DLGPROC>(doc->doc.hUiproc, row->proc);
  page.lParam = context;
  if (!page.pfnDlgProc) return fail(std::string("--page: uiproc lacks ") + row->proc);
  if (!platform::PropertySheetHost::function_table()(sheet.host().root(), CPSFUNC_ADD_PROPSHEETPAGEW,
                                                     reinterpret_cast<LPARAM>(&page), 0))
    return fail("--page: the host refused the page");
  return 0;
}

int run_sheet(const Args& args) {
  if (args.positional.size() != 1)
    return fail("usage: sheet PRINTER --document|--printer [--page ID] [--script FILE] [--snapshot DIR] [--snmp-port N]");
  const bool document = args.flag("--document");
  if (document == args.flag("--printer")) return fail("give one of --document and --printer");
  if (const std::string* text = args.option("--snmp-port")) {
    int port = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), port);
    if (ec != std::errc() || end != text->data() + text->size() || port < 1 || port > 65535)
      return fail("--snmp-port needs a port number from 1 to 65535");
    platform::set_snmp_port(static_cast<USHORT>(port));
  }
  std::u16string name;
  if (!platform::utf8_to_utf16_strict(args.positional[0], name)) return fail("the name is not UTF-8");
  std::string script;
  if (const std::string* file = args.option("--script")) {
    auto text = platform::read_file(*file, size_t(1) << 20);
    if (!text) return fail("cannot read " + *file);
    script.assign(reinterpret_cast<const char*>(text->data()), text->size());
  }
  std::filesystem::path snapshots;
  if (const std::string* dir = args.option("--snapshot")) {
    snapshots = *dir;
    std::error_code ec;
    std::filesystem::create_directories(snapshots, ec);
    if (ec) return fail("cannot make " + *dir);
  }

  auto sheet = platform::DriverSheet::open(
      name, document ? platform::DriverSheetKind::Document : platform::DriverSheetKind::Printer);
  if (!sheet) return fail("cannot open the sheet: " + sheet.error().message);
  if (const std::string* page = args.option("--page")) {
    if (!document) return fail("--page needs --document");
    if (int rc = add_exported_page(**sheet, *page); rc != 0) return rc;
  }

  int status = 0;
  std::string output;
  platform::clear_message_box_calls();
  platform::script::queue_dialog_script([&](const platform::script::ModalDialog& dialog) {
    HWND tab = platform::script::find_control(dialog.dialog, kSheetTabId);
    const auto captions = platform::script::items(tab);
    for (size_t i = 0; i < captions.size(); ++i) std::cout << "page " << i + 1 << ": " << platform::to_utf8(captions[i]) << "\n";
    const int start = platform::script::state(tab).selection;
    std::cout << "start page: " << start + 1 << "\n";
    if (!snapshots.empty()) {
      for (size_t i = 0; i < captions.size(); ++i) {
        const auto png = snapshots / ("page-" + std::to_string(i + 1) + ".png");
        if (!platform::script::select_index(tab, static_cast<int>(i)) || !platform::snapshot_window(dialog.dialog, png)) {
          status = fail("cannot snapshot page " + std::to_string(i + 1));
          break;
        }
      }
      if (start >= 0) (void)platform::script::select_index(tab, start);  // the script starts where the user would
    }
    if (!script.empty())
      if (auto s = platform::script::run_script(dialog.dialog, script, output, snapshots); !s) status = fail(s.error().message);
  });
  const INT_PTR result = (*sheet)->show(nullptr);
  platform::script::clear_dialog_scripts();
  std::cout << output;
  print_message_boxes(std::cout);
  if (result < 0) return fail("the sheet could not be shown");
  std::cout << "result: " << (result > 0 ? "applied" : "not applied") << "\n";
  if (document) {
    // What the sheet hands back: the settings as last applied, else as they
    // were before it opened; what was changed after the last Apply is gone.
    std::vector<std::byte> devmode((*sheet)->outcome().begin(), (*sheet)->outcome().end());
    if (result > 0) {
      PRINTER_INFO_9W mine{reinterpret_cast<DEVMODEW*>(devmode.data())};
      if (!SetPrinterW((*sheet)->printer(), 9, reinterpret_cast<LPBYTE>(&mine), 0))
        status = fail("cannot store the user's settings");
    }
    if (int rc = show_settings(devmode); rc != 0) status = rc;
  } else {
    show_printer_values((*sheet)->printer());
    show_devoption((*sheet)->printer());
  }
  return status;
}

}  // namespace

PRINTHOST_COMMAND("sheet", "PRINTER --document|--printer [--page ID] [--script FILE] [--snapshot DIR] [--snmp-port N]",
                  "opens the document or printer property sheet headless, runs the script, prints the settings",
                  {"--page", "--script", "--snapshot", "--snmp-port"}, run_sheet);

}  // namespace printhost
