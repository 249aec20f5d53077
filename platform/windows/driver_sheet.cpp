// The PostScript UI host's document and printer sheets over a UI plug-in.
#include <platform/driver_sheet.h>

#include "../spooler/ps_ui_host.h"

#include <platform/errors.h>
#include <platform/memory.h>
#include <platform/spooler.h>
#include <platform/unique.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

// The host's own document items: every public DEVMODE item and the items
// that stand for no DEVMODE field (named by resource id; 419 is the switch of
// the advanced printing features, selection 1 "off"). The texts are the
// host's; only the plug-in's hiding and what it reads of them matter here.
constexpr HostItemInfo kHostItems[] = {
    {DMPUB_ORIENTATION, 0, u"Orientation"},
    {DMPUB_SCALE, 0, u"Scaling"},
    {DMPUB_COPIES_COLLATE, 0, u"Copy Count"},
    {DMPUB_DEFSOURCE, 0, u"Paper Source"},
    {DMPUB_PRINTQUALITY, 0, u"Print Quality"},
    {DMPUB_COLOR, 0, u"Color"},
    {DMPUB_DUPLEX, 0, u"Duplex"},
    {DMPUB_TTOPTION, 0, u"TrueType Font"},
    {DMPUB_FORMNAME, 0, u"Paper Size"},
    {DMPUB_ICMMETHOD, 0, u"ICM Method"},
    {DMPUB_ICMINTENT, 0, u"ICM Intent"},
    {DMPUB_MEDIATYPE, 0, u"Media"},
    {DMPUB_DITHERTYPE, 0, u"Dithering"},
    {14, 0, u"Output Bin"},
    {15, 0, u"Quality Settings"},
    {DMPUB_NUP, 0, u"Pages per Sheet"},
    {17, 0, u"Page Order"},
    {DMPUB_NONE, 459, nullptr},
    {DMPUB_NONE, 464, nullptr},
    {DMPUB_NONE, 471, nullptr},
    {DMPUB_NONE, 470, nullptr},
    {DMPUB_NONE, 419, nullptr},
    {DMPUB_NONE, 0, u"PostScript Options"},
};

using UniqueHeap = Unique<HANDLE, &HeapDestroy>;

}  // namespace

std::span<const HostItemInfo> driver_sheet_host_items() { return kHostItems; }

namespace {
// What the plug-in's sheet method gets as lParamInit: the host's OEMUIPSPARAM,
// and behind it, for the host alone, the sheet it belongs to.
struct SheetParam {
  OEMUIPSPARAM ps;
  DriverSheet::State* owner;
};
static_assert(offsetof(SheetParam, ps) == 0);
}  // namespace

struct DriverSheet::State {
  SheetParam param{};
  DOCUMENTPROPERTYHEADER header{};
  OEMCUIPPARAM cuip{};
  DriverSheetKind kind = DriverSheetKind::Document;
  std::u16string name;
  UniquePrinter printer;
  spooler::BoundPlugIn plugin;
  std::vector<std::byte> devmode;
  // What the sheet hands back: the DEVMODE as given, replaced by the live one
  // each time the plug-in reports an Apply. Changes made after the last
  // Apply stay in the live DEVMODE only, so a Cancel drops them.
  std::vector<std::byte> outcome;
  std::vector<OPTITEM> host_items;
  std::vector<OPTITEM> plugin_items;
  // Declared before the host: the plug-in's blocks in the heap outlive the
  // DESTROY calls the host makes when it goes.
  UniqueHeap heap;
  std::unique_ptr<PropertySheetHost> host;
};

namespace {

// The UI callback the host adds for the plug-in: INIT hands it the
// DOCUMENTPROPERTYHEADER, every other reason the host's own LPARAM.
LONG plugin_sheet(PROPSHEETUI_INFO* info, LPARAM lparam) {
  const auto* param = reinterpret_cast<const SheetParam*>(info->lParamInit);
  DriverSheet::State* state = param ? param->owner : nullptr;
  if (!state || !state->plugin.ui) return -1;
  const LPARAM argument =
      info->Reason == PROPSHEETUI_REASON_INIT ? reinterpret_cast<LPARAM>(&state->header) : lparam;
  const HRESULT hr = state->kind == DriverSheetKind::Document
                         ? state->plugin.ui->DocumentPropertySheets(info, argument)
                         : state->plugin.ui->DevicePropertySheets(info, argument);
  if (FAILED(hr)) return -1;
  // The plug-in reports an Apply once it has made the record whole (checksum
  // included): that is the moment the user's settings are taken.
  if (info->Reason == PROPSHEETUI_REASON_SET_RESULT && state->kind == DriverSheetKind::Document) {
    const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lparam);
    if (result && result->Result > 0) state->outcome = state->devmode;
  }
  return info->Reason == PROPSHEETUI_REASON_INIT ? 1 : static_cast<LONG>(info->Result);
}

std::vector<OPTITEM> make_host_items(DriverSheetKind kind) {
  std::vector<OPTITEM> items;
  if (kind != DriverSheetKind::Document) return items;
  for (const HostItemInfo& info : kHostItems) {
    OPTITEM item{};
    item.cbSize = sizeof item;
    item.Level = 1;
    item.DMPubID = info.dmpub_id;
    item.pName = info.name_id ? reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(info.name_id))
                              : const_cast<LPWSTR>(info.name);
    items.push_back(item);
  }
  return items;
}

}  // namespace

DriverSheet::DriverSheet() : state_(std::make_unique<State>()) {}

DriverSheet::~DriverSheet() {
  // The host first (its DESTROY calls reach the plug-in), then the heap.
  state_->host.reset();
}

Result<std::unique_ptr<DriverSheet>> DriverSheet::open(std::u16string_view printer, DriverSheetKind kind) {
  std::unique_ptr<DriverSheet> sheet(new DriverSheet());
  State& s = *sheet->state_;
  s.kind = kind;
  s.name = std::u16string(printer);
  DWORD flags = 0;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(s.name.c_str(), s.printer.put(), &all)) {
    // A user who may not change the printer still sees its sheets. His
    // document settings are his own: whoever may print edits them, so only
    // the printer sheet (the device's settings) is read-only for him.
    if (!OpenPrinterW(s.name.c_str(), s.printer.put(), nullptr))
      return Error::win32(GetLastError(), "driver sheet: the printer cannot be opened");
    if (kind == DriverSheetKind::Printer) flags |= DM_NOPERMISSION;
  }
  auto plugin = spooler::bind_plugin(s.printer.get());
  if (!plugin) return Error::win32(ERROR_NOT_SUPPORTED, "driver sheet: the printer's driver has no UI plug-in");
  s.plugin = std::move(*plugin);

  const LONG size = DocumentPropertiesW(nullptr, s.printer.get(), s.name.data(), nullptr, nullptr, 0);
  if (size <= 0) return Error::win32(ERROR_INVALID_DATA, "driver sheet: no DEVMODE size");
  s.devmode.resize(static_cast<size_t>(size));
  auto* dm = reinterpret_cast<DEVMODEW*>(s.devmode.data());
  if (DocumentPropertiesW(nullptr, s.printer.get(), s.name.data(), dm, nullptr, DM_OUT_BUFFER) != IDOK)
    return Error::win32(ERROR_INVALID_DATA, "driver sheet: no current DEVMODE");
  s.outcome = s.devmode;
  void* private_dm = s.devmode.data() + s.devmode.size() - s.plugin.private_size;

  s.heap = UniqueHeap(HeapCreate(0, 0, 0));
  if (!s.heap.get()) return Error::win32(ERROR_NOT_ENOUGH_MEMORY, "driver sheet: no heap");
  const HMODULE module = s.plugin.module.get();

  // The items: the count first, then the items themselves.
  s.host_items = make_host_items(kind);
  s.cuip.cbSize = sizeof s.cuip;
  s.cuip.hPrinter = s.printer.get();
  s.cuip.pPrinterName = s.name.data();
  s.cuip.hModule = module;
  s.cuip.hOEMHeap = s.heap.get();
  s.cuip.pPublicDM = dm;
  s.cuip.pOEMDM = private_dm;
  s.cuip.dwFlags = flags;
  s.cuip.pDrvOptItems = s.host_items.empty() ? nullptr : s.host_items.data();
  s.cuip.cDrvOptItems = static_cast<DWORD>(s.host_items.size());
  const DWORD mode = kind == DriverSheetKind::Document ? OEMCUIP_DOCPROP : OEMCUIP_PRNPROP;
  if (SUCCEEDED(s.plugin.ui->CommonUIProp(mode, &s.cuip)) && s.cuip.cOEMOptItems > 0) {
    s.plugin_items.assign(s.cuip.cOEMOptItems, OPTITEM{});
    s.cuip.pOEMOptItems = s.plugin_items.data();
    if (FAILED(s.plugin.ui->CommonUIProp(mode, &s.cuip))) {
      s.plugin_items.clear();
      s.cuip.pOEMOptItems = nullptr;
      s.cuip.cOEMOptItems = 0;
    }
  }

  OEMUIPSPARAM& ps = s.param.ps;
  ps.cbSize = sizeof ps;
  ps.hPrinter = s.printer.get();
  ps.pPrinterName = s.name.data();
  ps.hModule = module;
  ps.hOEMHeap = s.heap.get();
  ps.pPublicDM = dm;
  ps.pOEMDM = private_dm;
  ps.dwFlags = flags;
  s.param.owner = &s;

  s.header.cbSize = sizeof s.header;
  s.header.hPrinter = s.printer.get();
  s.header.pszPrinterName = s.name.data();
  s.header.pdmOut = dm;
  s.header.cbOut = static_cast<DWORD>(s.devmode.size());
  s.header.fMode = DM_IN_PROMPT | DM_OUT_BUFFER | flags;

  s.host = std::make_unique<PropertySheetHost>();
  if (auto added = s.host->add_ui(&plugin_sheet, reinterpret_cast<LPARAM>(&s.param)); !added) return added.error();
  return sheet;
}

PropertySheetHost& DriverSheet::host() { return *state_->host; }
HANDLE DriverSheet::printer() const { return state_->printer.get(); }
std::span<const OPTITEM> DriverSheet::host_items() const { return state_->host_items; }
std::span<OPTITEM> DriverSheet::host_items() { return state_->host_items; }
std::span<OPTITEM> DriverSheet::plugin_items() { return state_->plugin_items; }
const OEMCUIPPARAM& DriverSheet::common_ui_param() const { return state_->cuip; }
const DOCUMENTPROPERTYHEADER& DriverSheet::header() const { return state_->header; }
std::span<const std::byte> DriverSheet::devmode() const { return state_->devmode; }
std::span<const std::byte> DriverSheet::outcome() const { return state_->outcome; }
std::span<const std::byte> DriverSheet::private_part() const {
  return std::span<const std::byte>(state_->devmode).last(state_->plugin.private_size);
}

INT_PTR DriverSheet::show(HWND owner, std::u16string_view caption) { return state_->host->show(owner, caption); }

}  // namespace platform
