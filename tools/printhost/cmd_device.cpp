// printhost device PRINTER [--address HOST] [--snmp-port N] QUERY: what
// devproc answers for a printer, through its exports as the UI libraries call
// them, with the printer's device options (printer data "DevOption", else the
// default the model gives; --address sets a manual address). The SNMP
// queries (access, options, supplies, forms, profiles) ask the printer at its
// address; --snmp-port sends what goes to UDP port 161 to another port.
// usb --status FILE asks over the printer's port, where the stand-in device
// answers with FILE's key=value lines; view draws the printer's picture into
// a PNG.
#include "commands.h"

#include <common/records/device_query_records.h>
#include <common/tables/devoption_table.h>
#include <common/peers/devproc_calls.h>
#include <platform/printer_info.h>
#include <common/host/printer_devoption.h>
#include <common/host/printer_record.h>
#include <common/tables/prn_view_info.h>
#include <common/tables/model_info.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/codepage.h>
#include <platform/devmode.h>
#include <platform/files.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/root.h>
#include <platform/snapshot.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/unique.h>
#include <platform/usb_device.h>
#include <platform/winsock.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

namespace printhost {
namespace {

using Devproc = peers::devproc::Calls;

// An address of a dotted IPv4 form or a host name fits this comfortably.
constexpr DWORD kAddressBytes = 256;
// DC_BINNAMES fills one slot of this many characters per bin, without separators, so it serves
// both for sizing the buffer and for finding a name in it.
constexpr size_t kBinNameChars = 24;

// The stored record wins over the model's default. The fallback relies on run_device having loaded
// the model's defaults before it calls this.
DevOption printer_devoption(HANDLE printer) {
  if (auto stored = read_printer_record<DevOption>(printer, u"DevOption")) return *stored;
  return ReadDefaultDevOption(printer);
}

// Prints its own message on failure, so callers only return 1. The address is taken as a reference
// to an array, which makes sizeof give the full 256 bytes; with a plain pointer it would give the
// pointer's size.
bool printer_address(const Devproc& devproc, const std::u16string& printer, const DevOption& devoption,
                     char (&address)[kAddressBytes]) {
  auto get = devproc.DDProc_GetPrinterIPAddress;
  if (!get) return fail("devproc.so has no DDProc_GetPrinterIPAddress"), false;
  DWORD needed = 0;
  if (!get(printer.c_str(), &devoption, address, sizeof address, &needed))
    return fail("no address for the printer"), false;
  return true;
}

// The exit code follows the stream's state, so output that is known to have failed does not count
// as success. The other queries end the same way.
int print_address(const Devproc& devproc, const std::u16string& printer, const DevOption& devoption) {
  char address[kAddressBytes] = {};
  if (!printer_address(devproc, printer, devoption, address)) return 1;
  std::cout << address << "\n";
  return std::cout ? 0 : 1;
}

// Asks for the bin count with a null buffer first, sizes both arrays from it, then fetches numbers
// and names in separate calls that have to report the same count.
int print_bins(const Devproc& devproc, const ModelInfo& model, const DevOptFeature* features, const DevOption& devoption) {
  auto caps = devproc.DDProc_DeviceCapabilities;
  if (!caps) return fail("devproc.so has no DDProc_DeviceCapabilities");
  DWORD count = 0;
  if (!caps(&model, features, nullptr, &devoption, DC_BINS, nullptr, &count)) return fail("devproc gives no bins");
  std::vector<WORD> ids(count);
  // Three bins take 72 characters, and the name of the bin with index 2 starts at character 48.
  std::vector<char16_t> names(count * kBinNameChars);
  DWORD n_ids = 0, n_names = 0, duplex = 0, staple = 0;
  // Numbers and names are paired only by their index, so a count that differs from the first
  // answer would put names beside the wrong bins. Such an answer is refused before a row is
  // printed.
  if (!caps(&model, features, nullptr, &devoption, DC_BINS, ids.data(), &n_ids) ||
      !caps(&model, features, nullptr, &devoption, DC_BINNAMES, names.data(), &n_names) || n_ids != count ||
      n_names != count || !caps(&model, features, nullptr, &devoption, DC_DUPLEX, nullptr, &duplex) ||
      !caps(&model, features, nullptr, &devoption, DC_STAPLE, nullptr, &staple))
    return fail("devproc's answers disagree");
  // The span ends at the slot's end because a name that fills all 24 characters has no NUL;
  // reading it as a C string would run on into the next name.
  for (DWORD i = 0; i < count; ++i)
    std::cout << ids[i] << " "
              << platform::to_utf8(platform::from_fixed(
                     std::span<const char16_t>(names.data() + i * kBinNameChars, kBinNameChars)))
              << "\n";
  std::cout << "duplex " << duplex << "\nstaple " << staple << "\n";
  return std::cout ? 0 : 1;
}

// Call this straight after the failing export. The last error belongs to the thread and a later
// call may replace it, which is why it is read before the message is built.
int query_failed(const char* query) {
  const DWORD error = GetLastError();
  std::string name;
  switch (error) {
    case 4102: name = " (no answer)"; break;
    case ERROR_ACCESS_DENIED: name = " (the answer's community differs)"; break;
    case ERROR_BAD_FORMAT: name = " (malformed answer)"; break;
    case ERROR_PATH_NOT_FOUND: name = " (answers to other requests only)"; break;
    case ERROR_INVALID_PARAMETER: name = " (invalid parameter)"; break;
    case 0xFFFFFFFF: name = " (send or receive failed)"; break;
    default: break;
  }
  // The code is printed as a signed number, so 0xFFFFFFFF appears as -1.
  return fail(std::string(query) + " failed: last error " + std::to_string(static_cast<int32_t>(error)) + name);
}

// The bound export; a message names the one that is missing.
template <class F>
F export_of(F slot, const char* name) {
  // The null slot is still returned after the message, and the caller has to test it before
  // calling through it.
  if (!slot) fail(std::string("devproc.so has no ") + name);
  return slot;
}


// For fixed-size character fields in devproc's records; the span carries the array's length, so
// the read stays inside the field.
std::string field(std::span<const char> f) { return std::string(platform::from_fixed(f)); }

// There is no "access = no" line: a refusal goes out as a failure with the last error, and the
// exit code tells the two apart.
int print_access(const Devproc& devproc, char* address) {
  auto access = export_of(devproc.MIB_IsAccessOK, "MIB_IsAccessOK");
  if (!access) return 1;
  if (!access(address)) return query_failed("MIB_IsAccessOK");
  std::cout << "access = yes\n";
  return std::cout ? 0 : 1;
}

// One row per installed-option feature of the model.
int print_options(const Devproc& devproc, char* address, const DevOptFeature* features) {
  auto info = export_of(devproc.DDProc_GetPrinterInfo_MIB, "DDProc_GetPrinterInfo_MIB");
  if (!info) return 1;
  std::vector<OptionReqItem> rows;
  // An entry with an empty keyword ends the feature table, and a null table gives no rows. Each
  // row goes in with the keyword and comes back with its value in the same place, so the output
  // keeps the model's order.
  for (const DevOptFeature* f = features; f && f->head.szKeyword[0]; ++f) {
    OptionReqItem row{};
    platform::copy_to_fixed(row.szOption, platform::from_fixed(f->head.szKeyword));
    rows.push_back(row);
  }
  BOOL model_ok = FALSE;
  if (!info(address, &model_ok, static_cast<UINT>(rows.size()), rows.data(), 0, nullptr))
    return query_failed("DDProc_GetPrinterInfo_MIB");
  for (const auto& row : rows) {
    const std::string value = field(row.szValue);
    // A row without a value prints its name and " =" with no trailing space, so an unanswered
    // option still has a line.
    std::cout << field(row.szOption) << (value.empty() ? " =" : " = " + value) << "\n";
  }
  return std::cout ? 0 : 1;
}

// The rows to ask for come from devproc's own item list, which ends at kMrkSupEnd. Both exports
// are looked up before either is tested, so if both are missing both are named.
int print_supplies(const Devproc& devproc, char* address) {
  auto list = export_of(devproc.GET_MrkSupItemList, "GET_MrkSupItemList");
  auto request = export_of(devproc.MIB_MrkSupRequest, "MIB_MrkSupRequest");
  if (!list || !request) return 1;
  std::vector<MrkSupReqItem> rows;
  for (const MrkSupItem* item = list(); item->nKind != kMrkSupEnd; ++item) {
    MrkSupReqItem row{};
    platform::copy_to_fixed(row.szName, platform::from_fixed(item->szName));
    rows.push_back(row);
  }
  if (!request(address, static_cast<UINT>(rows.size()), rows.data())) return query_failed("MIB_MrkSupRequest");
  for (const auto& row : rows) {
    std::cout << field(row.szName) << " = ";
    // nKind says how to read nValue: a level of 80 prints as "80%", a state prints its bare
    // number, and a listed supply has no number to show.
    switch (row.nKind) {
      case kMrkSupLevel: std::cout << row.nValue << "%"; break;
      case kMrkSupState: std::cout << "state " << row.nValue; break;
      case kMrkSupListed: std::cout << "listed"; break;
      default: std::cout << "none"; break;
    }
    std::cout << "\n";
  }
  return std::cout ? 0 : 1;
}

// devproc returns the record and takes it back through its own release export. The items are read
// in place, so the release has to follow the last print. The release export is checked before the
// request, so no record is fetched that could not be given back.
int print_forms(const Devproc& devproc, char* address, int selector) {
  auto request = export_of(devproc.MIB_OverlayRequest, "MIB_OverlayRequest");
  auto release = export_of(devproc.MIB_FreeOverlayInfo, "MIB_FreeOverlayInfo");
  if (!request || !release) return 1;
  MIB_OverlayInfo* info = request(address, selector);
  if (!info) return query_failed("MIB_OverlayRequest");
  std::cout << "count = " << info->nCount << "\n";
  for (DWORD i = 0; i < info->nCount; ++i) {
    const MIB_OverlayItem& f = info->pItems[i];
    std::cout << field(f.szName) << " = " << field(f.szFileName) << " " << field(f.szLocation) << "\n";
  }
  release(info);
  return std::cout ? 0 : 1;
}

int print_profiles(const Devproc& devproc, char* address) {
  auto request = export_of(devproc.MIB_ProfileRequest, "MIB_ProfileRequest");
  auto release = export_of(devproc.MIB_FreeProfileInfo, "MIB_FreeProfileInfo");
  if (!request || !release) return 1;
  MIB_ProfileInfo* info = request(address);
  if (!info) return query_failed("MIB_ProfileRequest");
  for (int l = 0; l < 3; ++l) {
    // The lists are printed counting from 1, so lists[0] appears as "list1". Each count line comes
    // before its items, which shows empty lists too.
    const std::string list = "list" + std::to_string(l + 1);
    std::cout << list << ".count = " << info->lists[l].nCount << "\n";
    for (DWORD i = 0; i < info->lists[l].nCount; ++i) {
      const MIB_ProfileItem& p = info->lists[l].pItems[i];
      // Any colour space other than kProfileRGB is printed as CMYK.
      std::cout << list << "." << field(p.szName) << " = " << field(p.szFileName) << " " << field(p.szLocation) << " "
                << (p.nColorSpace == kProfileRGB ? "RGB" : "CMYK") << "\n";
    }
  }
  release(info);
  return std::cout ? 0 : 1;
}

// The status the stand-in device reports, read from a file of key=value lines.
int print_usb(const Devproc& devproc, HANDLE printer, const std::string& status_file, const ModelInfo& model,
              const DevOptFeature* features) {
  auto get = export_of(devproc.DDProc_GetPrinterStatus_USB, "DDProc_GetPrinterStatus_USB");
  auto release = export_of(devproc.DDProc_DeletePrinterStatus_USB, "DDProc_DeletePrinterStatus_USB");
  auto supported = export_of(devproc.DDProc_IsSupportModel_USB, "DDProc_IsSupportModel_USB");
  auto options = export_of(devproc.DDProc_OptionRequest_USB, "DDProc_OptionRequest_USB");
  auto trays = export_of(devproc.DDProc_InputTrayStatus_USB, "DDProc_InputTrayStatus_USB");
  if (!get || !release || !supported || !options || !trays) return 1;
  // The status file may be at most 4 MiB (1 << 22 bytes).
  auto status = platform::read_file(status_file, size_t(1) << 22);
  if (!status) return fail("cannot read " + status_file + ": " + status.error().message);
  // pPortName points into this buffer, so the buffer has to stay alive while the name is in use.
  const auto buffer = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!buffer) return fail("cannot read the printer's port");
  const PRINTER_INFO_2W* info = &buffer->as<PRINTER_INFO_2W>();
  platform::usb_device::Settings settings;
  settings.status.assign(reinterpret_cast<const char*>(status->data()), status->size());
  platform::usb_device::StandIn device(info->pPortName, std::move(settings));

  UsbStatusTable* table = get(printer);
  if (!supported(printer, table)) return query_failed("DDProc_GetPrinterStatus_USB");
  std::vector<OptionReqItem> option_rows;
  for (const DevOptFeature* f = features; f && f->head.szKeyword[0]; ++f) {
    OptionReqItem row{};
    platform::copy_to_fixed(row.szOption, platform::from_fixed(f->head.szKeyword));
    option_rows.push_back(row);
  }
  std::vector<TrayStatusItem> tray_rows;
  // Tray rows are built like the option rows, from the model's tray table up to the first empty
  // keyword.
  for (const TrayInfo* t = model.pInTray.get(); t && t->head.szKeyword[0]; ++t) {
    TrayStatusItem row{};
    platform::copy_to_fixed(row.szTray, platform::from_fixed(t->head.szKeyword));
    tray_rows.push_back(row);
  }
  // The trays are asked only if the options were answered. Both calls use the status table, so it
  // is released after them; the rows are the function's own and can be printed later.
  const bool ok = options(printer, table, static_cast<UINT>(option_rows.size()), option_rows.data()) &&
                  trays(printer, table, static_cast<UINT>(tray_rows.size()), tray_rows.data());
  release(table);
  if (!ok) return query_failed("DDProc_OptionRequest_USB");
  for (const auto& row : option_rows) {
    const std::string value = field(row.szValue);
    std::cout << field(row.szOption) << (value.empty() ? " =" : " = " + value) << "\n";
  }
  // A tray without a valid status is marked "(unknown)", but its fields are still printed.
  for (const auto& row : tray_rows)
    std::cout << field(row.szTray) << " = " << (row.bValid ? "" : "(unknown) ") << field(row.szSize) << " "
              << field(row.szOrient) << " " << field(row.szType) << " " << field(row.szWeight) << " "
              << field(row.szColor) << " " << field(row.szHole) << "\n";
  return std::cout ? 0 : 1;
}

// What the view options ask for, filled in by run_device. The initial values hold when an option
// is not given: a picture of 300 by 220, no tray, and bin 0, which selects neither output bin.
struct ViewRequest {
  std::string png;
  int width = 300;
  int height = 220;
  std::string tray;
  int bin = 0;
  bool printer_page = false;
};

// The picture as the preview pane has it drawn: the printer's device options
// into a memory DC, then saved as PNG.
int draw_view(const Devproc& devproc, const ViewRequest& request, const DevOptFeature* features, const DevOption& devoption) {
  auto draw = export_of(devproc.DrawPrinterView, "DrawPrinterView");
  if (!draw) return 1;
  // Zeroed first, so members not set below are null or zero. The record only points at the
  // features and device options, which the caller has to keep alive during the drawing.
  PrnViewInfo info{};
  info.bShowSelection = request.printer_page ? 0 : 1;
  info.pDevOptFeature = features;
  info.pDevOption = &devoption;
  platform::copy_to_fixed(info.szInputTray, request.tray);
  // Bin 258 sets only the first flag and 271 only the second; 0 leaves both clear.
  info.bOutBin258 = request.bin == 258;
  info.bOutBin271 = request.bin == 271;
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  UniqueHBitmap canvas(dc ? CreateBitmap(request.width, request.height, 1, 32, nullptr) : nullptr);
  if (!dc || !canvas) return fail("cannot make the picture's bitmap");
  // A new memory DC holds only a 1 by 1 bitmap, so the canvas has to be selected before drawing.
  // selected is declared last and is therefore destroyed before the bitmap and the DC.
  SelectedObject selected(dc.get(), canvas.get());
  const RECT area{0, 0, request.width, request.height};
  draw(dc.get(), &area, &info);
  if (auto s = platform::snapshot_dc(dc.get(), request.png); !s) return fail("cannot write " + request.png);
  std::cout << "wrote " << request.png << "\n";
  // Where the picture differs from its corner's colour, so that a script can
  // tell a drawn printer from an empty canvas.
  const platform::Pixels pixels = platform::bitmap_pixels(canvas.get());
  // The box starts inside out, with left and top at the far edges and right and bottom at 0, so
  // the first differing pixel sets all four sides. In a 300 by 220 picture a lone pixel at 10, 20
  // gives 10 20 11 21: right and bottom lie one past the ink. The mask leaves the top byte out of
  // the comparison.
  RECT ink{pixels.width, pixels.height, 0, 0};
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      if ((pixels.at(x, y) & 0xFFFFFF) != (pixels.at(0, 0) & 0xFFFFFF)) {
        ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
               std::max<LONG>(ink.bottom, y + 1)};
      }
  // With no differing pixel, right is still 0 and left still the width, which is how an empty
  // canvas is recognised.
  if (ink.right > ink.left) std::cout << "ink " << ink.left << " " << ink.top << " " << ink.right << " " << ink.bottom << "\n";
  else std::cout << "ink none\n";
  return std::cout ? 0 : 1;
}

// run_device refuses words that are not listed here. Its last branch takes whatever is left as
// profiles, so a new word needs its own branch there too.
constexpr const char* kQueries[] = {"address", "bins",     "access", "options", "supplies",
                                    "forms",   "profiles", "usb",    "view"};
constexpr char kUsage[] =
    "usage: device PRINTER [--address HOST] [--snmp-port N] "
    "address|bins|access|options|supplies|forms [--selector 0|1]|profiles|usb --status FILE|"
    "view -o FILE.png [--size WxH] [--tray KEY] [--bin 258|271] [--printer-page]";

// The whole text has to be the number: "12a" stops at the a and fails, as do an empty text, a
// leading space or plus sign, and a value too big for int. out may already be changed when the
// range check fails, so use it only after true.
bool whole_number(const std::string& text, int lo, int hi, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= lo && out <= hi;
}

// Checks the arguments first, then loads the model data, opens the printer, settles its device
// options and loads devproc, so a usage mistake is reported before any of that work is done.
int run_device(const Args& args) {
  if (args.positional.size() != 2 ||
      std::find(std::begin(kQueries), std::end(kQueries), args.positional[1]) == std::end(kQueries))
    return fail(kUsage);
  const std::string& query = args.positional[1];
  int selector = 1, port = 0;
  // --selector is refused with any query but forms, rather than ignored.
  if (const auto* text = args.option("--selector"); text && (query != "forms" || !whole_number(*text, 0, 1, selector)))
    return fail(kUsage);
  // Set before devproc is loaded, so that it is in force for the first SNMP request.
  if (const auto* text = args.option("--snmp-port")) {
    if (!whole_number(*text, 1, 65535, port)) return fail("--snmp-port needs a port number from 1 to 65535");
    platform::set_snmp_port(static_cast<USHORT>(port));
  }
  ViewRequest view;
  if (query == "usb" && !args.option("--status")) return fail(kUsage);
  if (query == "view") {
    if (!args.option("-o")) return fail(kUsage);
    view.png = *args.option("-o");
    if (const auto* size = args.option("--size")) {
      // The text is split at the first x: "640x480" gives "640" and "480". A second x, as in
      // "640x480x2", stays in the height and makes it fail.
      const size_t x = size->find('x');
      if (x == std::string::npos || !whole_number(size->substr(0, x), 1, 4096, view.width) ||
          !whole_number(size->substr(x + 1), 1, 4096, view.height))
        return fail("--size needs WIDTHxHEIGHT, each 1 to 4096");
    }
    if (const auto* tray = args.option("--tray")) view.tray = *tray;
    // The range check alone would let 260 through, so the value is compared with both bins as
    // well.
    if (const auto* bin = args.option("--bin"); bin && (!whole_number(*bin, 258, 271, view.bin) ||
                                                        (view.bin != 258 && view.bin != 271)))
      return fail("--bin needs 258 or 271");
    view.printer_page = args.flag("--printer-page");
  }
  std::u16string printer;
  if (!platform::utf8_to_utf16_strict(args.positional[0], printer)) return fail("the name is not UTF-8");
  auto dir = platform::driver_dir();
  if (!dir) return fail(dir.error().message);

  auto reader = VPD_OpenFile(platform::os_path(*dir / "devproc.VPD"));
  if (!reader) return fail("cannot read " + (*dir / "devproc.VPD").string());
  auto model = BuildModelInfo(*reader->get(), {ModelInfoVariant::Peer, std::nullopt});
  if (!model) return fail("cannot build the model record");
  // The model's installed-option defaults stand for a printer without its own.
  DevOptionTable features = LoadDevOptionTable(*reader->get(), model.get(), default_devoption());
  LoadTrayAndInitialDefaults(*reader->get(), std::nullopt, default_devoption());

  UniquePrinter handle;
  if (!OpenPrinterW(printer.c_str(), handle.put(), nullptr)) return fail("no such printer");
  DevOption devoption = printer_devoption(handle.get());
  // The address replaces the one in this local copy only; the printer's stored options are not
  // written.
  if (const auto* address = args.option("--address")) {
    std::u16string text;
    // A text as long as the field is refused too, since one element has to stay free for the
    // closing zero.
    if (!platform::utf8_to_utf16_strict(*address, text) || text.empty() || text.size() >= std::size(devoption.IPAddress))
      return fail("--address needs a host name or address of at most 63 characters");
    devoption.CustomAcquisition = 2;
    // The whole field is cleared first. Otherwise a shorter address would keep the tail of a
    // longer stored one, and this clearing also provides the closing zero.
    for (auto& c : devoption.IPAddress) c.set(u'\0');
    for (size_t i = 0; i < text.size(); ++i) devoption.IPAddress[i].set(text[i]);
  }

  const std::u16string path = platform::os_path(*dir / "devproc.so");
  // devproc's function pointers are valid only while the module is loaded, so library has to stay
  // in scope until the query has returned.
  const peers::devproc::Library library(UniqueHModule(LoadLibraryW(path.c_str())));
  if (!library) return fail("cannot load " + (*dir / "devproc.so").string());
  const Devproc& devproc = library.calls();
  // These four queries are answered before the shared address lookup below, so bins, usb and view
  // work for a printer that has no address.
  if (query == "address") return print_address(devproc, printer, devoption);
  if (query == "bins") return print_bins(devproc, *model, features.get(), devoption);
  if (query == "usb") return print_usb(devproc, handle.get(), *args.option("--status"), *model, features.get());
  if (query == "view") return draw_view(devproc, view, features.get(), devoption);
  char address[kAddressBytes] = {};
  // The remaining queries go over SNMP and need the address first. The lookup has already printed
  // its message when it fails.
  if (!printer_address(devproc, printer, devoption, address)) return 1;
  if (query == "access") return print_access(devproc, address);
  if (query == "options") return print_options(devproc, address, features.get());
  if (query == "supplies") return print_supplies(devproc, address);
  if (query == "forms") return print_forms(devproc, address, selector);
  return print_profiles(devproc, address);
}

}  // namespace

// The list in braces names the options run_device reads with a value through args.option.
// --printer-page is read through args.flag and is not in it.
PRINTHOST_COMMAND("device",
                  "PRINTER [--address HOST] [--snmp-port N] address|bins|access|options|supplies|"
                  "forms [--selector 0|1]|profiles|usb --status FILE|view -o FILE.png [--size WxH] [--tray KEY] "
                  "[--bin 258|271] [--printer-page]",
                  "what devproc answers for a printer: its address, trays, duplex and staple; over SNMP whether "
                  "it answers, its options, supplies, stored forms and profiles; over USB (a stand-in device "
                  "answering with FILE) its options and trays; its picture as the preview pane shows it",
                  {"--address", "--snmp-port", "--selector", "--status", "-o", "--size", "--tray", "--bin"},
                  run_device);

}  // namespace printhost
