// The PostScript UI host stand-in. It binds the UI plug-in that a printer's
// driver names as its configuration file (the class object's UI object for
// the host's class id), answers DocumentPropertiesW and DeviceCapabilitiesW
// through it and forwards the spooler's printer events to it. The plug-in is
// loaded for each call and freed afterwards, as the print system does with a
// driver's UI.
#include "ps_ui_host.h"

#include "printer_store.h"

#include <platform/boundary.h>
#include <platform/com_object.h>
#include <platform/comptr.h>
#include <platform/document_event.h>
#include <platform/errors.h>
#include <platform/le.h>
#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::spooler {
namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

// The host's own part of the driver-extra area: a tag, a version and its own
// length at byte 8, where plug-ins look for it.
struct CorePart {
  Le<uint32_t> dwTag;
  Le<uint16_t> wVersion;
  Le<uint16_t> wReserved;
  Le<uint16_t> wSize;
  Le<uint16_t> wReserved2;
  Le<uint32_t> dwReserved;
};
static_assert(sizeof(CorePart) == 16 && offsetof(CorePart, wSize) == 8);
constexpr uint32_t kCoreTag = 0x48535550;  // "PUSH": the PostScript UI host
constexpr size_t kCoreSize = sizeof(CorePart);
constexpr size_t kPublicSize = sizeof(DEVMODEW);
// dmDriverExtra is 16-bit: the plug-in's part must fit beside the core part.
constexpr size_t kMostPrivateSize = 0xFFFF - kCoreSize;

// The host's driver services as the plug-in sees them: nothing is offered
// beyond the interface itself.
class HostDriverUI final : public ComObject<IPrintOemDriverUI> {
 public:
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(void*, LPCSTR, void*, DWORD, DWORD*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, LPCSTR, LPCSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(void*, void*, DWORD, DWORD) override { return E_NOTIMPL; }
};

std::optional<std::u16string> config_file(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  std::vector<uint64_t> buffer(needed / sizeof(uint64_t) + 1);
  if (!GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed))
    return std::nullopt;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!info->pConfigFile || !*info->pConfigFile) return std::nullopt;
  return std::u16string(info->pConfigFile);
}


// A DevMode call's parameters; the private parts are the plug-in's size.
OEMDMPARAM devmode_param(const BoundPlugIn& plugin, HANDLE printer, DEVMODEW* public_in, void* private_in,
                         DEVMODEW* public_out, void* private_out) {
  OEMDMPARAM p{};
  p.cbSize = sizeof p;
  p.hPrinter = printer;
  p.pPublicDMIn = public_in;
  p.pPublicDMOut = public_out;
  p.pOEMDMIn = private_in;
  p.pOEMDMOut = private_out;
  p.cbBufSize = static_cast<DWORD>(plugin.private_size);
  return p;
}

size_t total_size(const BoundPlugIn& plugin) { return kPublicSize + kCoreSize + plugin.private_size; }

std::byte* private_part(std::vector<std::byte>& devmode) { return devmode.data() + kPublicSize + kCoreSize; }

// The host's default DEVMODE: its public defaults and core part, and the
// plug-in's default private part (which also writes the public fields it
// owns).
std::optional<std::vector<std::byte>> default_devmode(const BoundPlugIn& plugin, HANDLE printer,
                                                      std::u16string_view name) {
  std::vector<std::byte> bytes(total_size(plugin));
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  *dm = public_devmode_defaults(name);
  // The plug-in owns the paper: a form name of the host's would contradict it.
  dm->dmFields &= ~DM_FORMNAME;
  std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), u'\0');
  dm->dmDriverExtra = static_cast<WORD>(kCoreSize + plugin.private_size);
  CorePart core{};
  core.dwTag = kCoreTag;
  core.wVersion = 1;
  core.wSize = static_cast<uint16_t>(kCoreSize);
  std::memcpy(bytes.data() + kPublicSize, &core, sizeof core);
  OEMDMPARAM p = devmode_param(plugin, printer, dm, nullptr, dm, private_part(bytes));
  if (FAILED(plugin.ui->DevMode(OEMDM_DEFAULT, &p))) return std::nullopt;
  return bytes;
}

// Where a caller's DEVMODE of size bytes keeps the plug-in's part: behind the
// core part whose length it states, when all of it lies inside the DEVMODE.
std::optional<size_t> private_offset(const BoundPlugIn& plugin, const std::byte* devmode, size_t size) {
  DEVMODEW head{};
  std::memcpy(&head, devmode, std::min(size, kPublicSize));
  const size_t extra = head.dmDriverExtra;
  if (head.dmSize + extra > size || extra < 10) return std::nullopt;
  const size_t core = load_le<uint16_t>(devmode + head.dmSize + 8);
  if (core < 10 || core + plugin.private_size != extra) return std::nullopt;
  return head.dmSize + core;
}

// Merges a caller's DEVMODE (size bytes, as it states itself) into current:
// the public fields it names, then the plug-in's part. The plug-in is handed
// a copy in the host's own layout, so it never reads past what the caller
// gave: the public part at its full size and, when the caller's DEVMODE has
// no whole private part, the current one.
bool merge_into(const BoundPlugIn& plugin, HANDLE printer, std::vector<std::byte>& current, const std::byte* source,
                size_t size) {
  std::vector<std::byte> input(current.size());
  DEVMODEW head{};
  std::memcpy(&head, source, std::min(size, kPublicSize));
  const size_t public_size = std::min<size_t>({head.dmSize, size, kPublicSize});
  std::memcpy(input.data(), source, public_size);
  auto* in = reinterpret_cast<DEVMODEW*>(input.data());
  in->dmSize = static_cast<WORD>(public_size);
  auto* dm = reinterpret_cast<DEVMODEW*>(current.data());
  merge_public_fields(*dm, in);
  // The fields the caller's DEVMODE is too short to hold are not its own.
  DWORD named = 0;
  for (const DWORD bit : {DM_ORIENTATION, DM_PAPERSIZE, DM_PAPERLENGTH, DM_PAPERWIDTH, DM_SCALE, DM_COPIES,
                          DM_DEFAULTSOURCE, DM_PRINTQUALITY, DM_COLOR, DM_DUPLEX, DM_YRESOLUTION, DM_TTOPTION,
                          DM_COLLATE, DM_FORMNAME, DM_NUP, DM_ICMMETHOD, DM_ICMINTENT, DM_MEDIATYPE, DM_DITHERTYPE})
    if ((in->dmFields & bit) && (dm->dmFields & bit)) named |= bit;
  in->dmFields = named;
  in->dmSize = static_cast<WORD>(kPublicSize);
  in->dmDriverExtra = dm->dmDriverExtra;
  std::memcpy(input.data() + kPublicSize, current.data() + kPublicSize, kCoreSize);
  if (const auto at = private_offset(plugin, source, size))
    std::memcpy(private_part(input), source + *at, plugin.private_size);
  else
    std::memcpy(private_part(input), private_part(current), plugin.private_size);
  OEMDMPARAM p = devmode_param(plugin, printer, in, private_part(input), dm, private_part(current));
  return SUCCEEDED(plugin.ui->DevMode(OEMDM_MERGE, &p));
}

// The DEVMODE the user has: the default, with the stored one merged in.
std::optional<std::vector<std::byte>> current_devmode(const BoundPlugIn& plugin, HANDLE printer,
                                                      std::u16string_view name, std::span<const std::byte> stored) {
  auto current = default_devmode(plugin, printer, name);
  if (current && !stored.empty() && !merge_into(plugin, printer, *current, stored.data(), stored.size()))
    return std::nullopt;
  return current;
}

}  // namespace

std::optional<BoundPlugIn> bind_plugin(HANDLE printer) {
  const auto path = config_file(printer);
  if (!path) return std::nullopt;
  BoundPlugIn bound;
  bound.module.reset(LoadLibraryW(path->c_str()));
  auto get_class_object = GetProcAddressAs<GetClassObjectFn>(bound.module.get(), "DllGetClassObject");
  if (!get_class_object) return std::nullopt;
  ComPtr<IClassFactory> factory;
  if (FAILED(get_class_object(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(factory.put()))) || !factory)
    return std::nullopt;
  if (FAILED(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(bound.ui.put()))) &&
      FAILED(factory->CreateInstance(nullptr, IID_IPrintOemUI, reinterpret_cast<void**>(bound.ui.put()))))
    return std::nullopt;
  if (!bound.ui) return std::nullopt;
  auto services = ComPtr<IPrintOemDriverUI>::adopt(new HostDriverUI());
  bound.ui->PublishDriverInterface(services.get());
  OEMDMPARAM size{};
  size.cbSize = sizeof size;
  size.hPrinter = printer;
  if (FAILED(bound.ui->DevMode(OEMDM_SIZE, &size)) || size.cbBufSize == 0 || size.cbBufSize > kMostPrivateSize)
    return std::nullopt;
  bound.private_size = size.cbBufSize;
  return bound;
}

std::optional<LONG> ps_ui_document_properties(HANDLE printer, std::u16string_view name, DEVMODEW* out,
                                              const DEVMODEW* in, DWORD mode, std::span<const std::byte> stored) {
  auto plugin = bind_plugin(printer);
  if (!plugin) return std::nullopt;
  if (mode == 0) return static_cast<LONG>(total_size(*plugin));
  auto current = current_devmode(*plugin, printer, name, stored);
  if (!current) return fail(ERROR_INVALID_DATA), -1;
  if ((mode & DM_IN_BUFFER) && in) {
    const size_t size = devmode_size(in);
    if (!size) return fail(ERROR_INVALID_PARAMETER), -1;
    if (!merge_into(*plugin, printer, *current, reinterpret_cast<const std::byte*>(in), size))
      return fail(ERROR_INVALID_DATA), -1;
  }
  if (mode & DM_OUT_BUFFER) {
    if (!out) return fail(ERROR_INVALID_PARAMETER), -1;
    std::memcpy(out, current->data(), current->size());
  }
  return IDOK;
}

}  // namespace platform::spooler

using namespace platform::spooler;

std::optional<HRESULT> platform::send_printer_event(std::u16string_view printer, INT event, DWORD flags) {
  std::u16string name(printer);
  UniquePrinter handle;
  if (!OpenPrinterW(name.c_str(), handle.put(), nullptr)) return std::nullopt;
  auto plugin = bind_plugin(handle.get());
  // The plug-in opens the printer itself, with the rights it needs.
  handle = UniquePrinter();
  if (!plugin) return std::nullopt;
  return plugin->ui->PrinterEvent(name.data(), event, flags, 0);
}

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW* devmode) {
  return win32_guard(
      [&]() -> int {
        UniquePrinter printer;
        if (!device || !OpenPrinterW(device, printer.put(), nullptr)) return -1;
        auto plugin = bind_plugin(printer.get());
        if (!plugin) return fail(ERROR_NOT_SUPPORTED), -1;
        // The settings asked about: the caller's, merged over the user's own
        // so that the plug-in gets a whole private part.
        const LONG size = DocumentPropertiesW(nullptr, printer.get(), device, nullptr, nullptr, 0);
        if (size < static_cast<LONG>(total_size(*plugin))) return fail(ERROR_INVALID_DATA), -1;
        std::vector<std::byte> current(static_cast<size_t>(size));
        const DWORD mode = DM_OUT_BUFFER | (devmode ? DM_IN_BUFFER : 0);
        if (DocumentPropertiesW(nullptr, printer.get(), device, reinterpret_cast<DEVMODEW*>(current.data()), devmode,
                                mode) != IDOK)
          return -1;
        std::u16string name(device);
        DWORD result = 0;
        const HRESULT hr = plugin->ui->DeviceCapabilities(nullptr, printer.get(), name.data(), capability, output,
                                                           reinterpret_cast<DEVMODEW*>(current.data()),
                                                           private_part(current), 0, &result);
        if (FAILED(hr)) return fail(ERROR_NOT_SUPPORTED), -1;
        return static_cast<int>(result);
      },
      -1);
}

int DocumentEvent(HANDLE printer, HDC dc, int escape, ULONG in_size, void* in, ULONG out_size, void* out) {
  return win32_guard(
      [&]() -> int {
        auto plugin = bind_plugin(printer);
        if (!plugin) return static_cast<int>(DOCUMENTEVENT_UNSUPPORTED);
        ComPtr<IPrintOemUI2> ui;
        if (FAILED(plugin->ui->QueryInterface(IID_IPrintOemUI2, reinterpret_cast<void**>(ui.put()))) || !ui)
          return static_cast<int>(DOCUMENTEVENT_UNSUPPORTED);
        ULONG result = DOCUMENTEVENT_UNSUPPORTED;
        ui->DocumentEvent(printer, dc, escape, in_size, in, out_size, out, &result);
        return static_cast<int>(result);
      },
      static_cast<int>(DOCUMENTEVENT_FAILURE));
}
