// printhost device PRINTER [--address HOST] address|bins: what devproc answers
// for a printer, through its exports as the UI libraries call them, with the
// printer's device options (printer data "DevOption", else the default the
// model gives; --address sets a manual address).
#include "commands.h"

#include <common/devoption_table.h>
#include <common/model_info.h>
#include <common/vpd_reader.h>

#include <platform/codepage.h>
#include <platform/devmode.h>
#include <platform/loader.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/unique.h>

#include <iostream>
#include <vector>

namespace printhost {
namespace {

using UniqueModule = Unique<HMODULE, &FreeLibrary>;
using GetAddressFn = BOOL (*)(LPCWSTR, const DevOption*, LPSTR, DWORD, LPDWORD);
using CapabilitiesFn = BOOL (*)(const ModelInfo*, const DevOptFeature*, const DEVMODEW*, const DevOption*, WORD,
                                void*, DWORD*);

// An address of a dotted IPv4 form or a host name fits this comfortably.
constexpr DWORD kAddressBytes = 256;
constexpr size_t kBinNameChars = 24;

DevOption printer_devoption(HANDLE printer) {
  DevOption d{};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, u"DevOption", &type, reinterpret_cast<LPBYTE>(&d), sizeof d, &needed) ==
          ERROR_SUCCESS &&
      needed == sizeof d)
    return d;
  return ReadDefaultDevOption(printer);
}

int print_address(HMODULE devproc, const std::u16string& printer, const DevOption& devoption) {
  auto get = GetProcAddressAs<GetAddressFn>(devproc, "DDProc_GetPrinterIPAddress");
  if (!get) return fail("devproc.so has no DDProc_GetPrinterIPAddress");
  char address[kAddressBytes] = {};
  DWORD needed = 0;
  if (!get(printer.c_str(), &devoption, address, sizeof address, &needed)) return fail("no address for the printer");
  std::cout << address << "\n";
  return std::cout ? 0 : 1;
}

int print_bins(HMODULE devproc, const ModelInfo& model, const DevOptFeature* features, const DevOption& devoption) {
  auto caps = GetProcAddressAs<CapabilitiesFn>(devproc, "DDProc_DeviceCapabilities");
  if (!caps) return fail("devproc.so has no DDProc_DeviceCapabilities");
  DWORD count = 0;
  if (!caps(&model, features, nullptr, &devoption, DC_BINS, nullptr, &count)) return fail("devproc gives no bins");
  std::vector<WORD> ids(count);
  std::vector<char16_t> names(count * kBinNameChars);
  DWORD n_ids = 0, n_names = 0, duplex = 0, staple = 0;
  if (!caps(&model, features, nullptr, &devoption, DC_BINS, ids.data(), &n_ids) ||
      !caps(&model, features, nullptr, &devoption, DC_BINNAMES, names.data(), &n_names) || n_ids != count ||
      n_names != count || !caps(&model, features, nullptr, &devoption, DC_DUPLEX, nullptr, &duplex) ||
      !caps(&model, features, nullptr, &devoption, DC_STAPLE, nullptr, &staple))
    return fail("devproc's answers disagree");
  for (DWORD i = 0; i < count; ++i)
    std::cout << ids[i] << " "
              << platform::to_utf8(platform::from_fixed(
                     std::span<const char16_t>(names.data() + i * kBinNameChars, kBinNameChars)))
              << "\n";
  std::cout << "duplex " << duplex << "\nstaple " << staple << "\n";
  return std::cout ? 0 : 1;
}

int run_device(const Args& args) {
  if (args.positional.size() != 2 || (args.positional[1] != "address" && args.positional[1] != "bins"))
    return fail("usage: device PRINTER [--address HOST] address|bins");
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
  if (const auto* address = args.option("--address")) {
    std::u16string text;
    if (!platform::utf8_to_utf16_strict(*address, text) || text.empty() || text.size() >= std::size(devoption.IPAddress))
      return fail("--address needs a host name or address of at most 63 characters");
    devoption.CustomAcquisition = 2;
    for (auto& c : devoption.IPAddress) c.set(u'\0');
    for (size_t i = 0; i < text.size(); ++i) devoption.IPAddress[i].set(text[i]);
  }

  const std::u16string path = platform::os_path(*dir / "devproc.so");
  UniqueModule devproc(LoadLibraryW(path.c_str()));
  if (!devproc.get()) return fail("cannot load " + (*dir / "devproc.so").string());
  if (args.positional[1] == "address") return print_address(devproc.get(), printer, devoption);
  return print_bins(devproc.get(), *model, features.get(), devoption);
}

}  // namespace

PRINTHOST_COMMAND("device", "PRINTER [--address HOST] address|bins",
                  "what devproc answers for a printer: its network address, or its trays, duplex and staple",
                  {"--address"}, run_device);

}  // namespace printhost
