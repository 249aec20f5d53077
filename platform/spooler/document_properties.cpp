// DocumentPropertiesW. The platform knows the public fields of a DEVMODE;
// the driver's own bytes after them stay opaque. A driver that is plugged in
// answers through the hook, a driver with a UI plug-in through the PostScript
// UI host; otherwise the platform answers from the stored DEVMODEs (the
// user's default, else the printer's) or a public DEVMODE of its own.
#include "printer_store.h"
#include "ps_ui_host.h"

#include <platform/boundary.h>
#include <platform/security.h>
#include <platform/text.h>

#include <cstring>
#include <mutex>

namespace platform::spooler {
namespace {

std::mutex g_hook_mu;
DocumentPropertiesHook& the_hook() {
  static auto* h = new DocumentPropertiesHook;
  return *h;
}

std::vector<std::byte> platform_devmode(std::u16string_view printer) {
  const DEVMODEW dm = public_devmode_defaults(printer);
  const auto* p = reinterpret_cast<const std::byte*>(&dm);
  return std::vector<std::byte>(p, p + sizeof dm);
}

void merge(std::vector<std::byte>& current, const DEVMODEW* in) {
  auto* cur = reinterpret_cast<DEVMODEW*>(current.data());
  merge_public_fields(*cur, in);
  // The driver's part is taken whole when it has the same layout size; the
  // platform cannot judge it otherwise.
  if (in->dmSize == cur->dmSize && in->dmDriverExtra == cur->dmDriverExtra && in->dmDriverExtra)
    std::memcpy(current.data() + cur->dmSize, reinterpret_cast<const std::byte*>(in) + in->dmSize, in->dmDriverExtra);
}

}  // namespace

DEVMODEW public_devmode_defaults(std::u16string_view printer) {
  DEVMODEW dm{};
  copy_to_fixed(std::span(dm.dmDeviceName), printer);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = 0x0100;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = 0;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR |
                DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = DMBIN_AUTO;
  dm.dmPrintQuality = 600;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmYResolution = 600;
  dm.dmCollate = DMCOLLATE_FALSE;
  copy_to_fixed(std::span(dm.dmFormName), u"A4");
  return dm;
}

// The public fields that dmFields selects, each copied when both DEVMODEs are
// large enough to hold it.
namespace {
struct FieldCopy {
  DWORD bit;
  size_t offset;
  size_t size;
};
constexpr FieldCopy kFields[] = {
    {DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation), sizeof(SHORT)},
    {DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize), sizeof(SHORT)},
    {DM_PAPERLENGTH, offsetof(DEVMODEW, dmPaperLength), sizeof(SHORT)},
    {DM_PAPERWIDTH, offsetof(DEVMODEW, dmPaperWidth), sizeof(SHORT)},
    {DM_SCALE, offsetof(DEVMODEW, dmScale), sizeof(SHORT)},
    {DM_COPIES, offsetof(DEVMODEW, dmCopies), sizeof(SHORT)},
    {DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource), sizeof(SHORT)},
    {DM_PRINTQUALITY, offsetof(DEVMODEW, dmPrintQuality), sizeof(SHORT)},
    {DM_COLOR, offsetof(DEVMODEW, dmColor), sizeof(SHORT)},
    {DM_DUPLEX, offsetof(DEVMODEW, dmDuplex), sizeof(SHORT)},
    {DM_YRESOLUTION, offsetof(DEVMODEW, dmYResolution), sizeof(SHORT)},
    {DM_TTOPTION, offsetof(DEVMODEW, dmTTOption), sizeof(SHORT)},
    {DM_COLLATE, offsetof(DEVMODEW, dmCollate), sizeof(SHORT)},
    {DM_FORMNAME, offsetof(DEVMODEW, dmFormName), sizeof(DEVMODEW::dmFormName)},
    {DM_NUP, offsetof(DEVMODEW, dmNup), sizeof(DWORD)},
    {DM_ICMMETHOD, offsetof(DEVMODEW, dmICMMethod), sizeof(DWORD)},
    {DM_ICMINTENT, offsetof(DEVMODEW, dmICMIntent), sizeof(DWORD)},
    {DM_MEDIATYPE, offsetof(DEVMODEW, dmMediaType), sizeof(DWORD)},
    {DM_DITHERTYPE, offsetof(DEVMODEW, dmDitherType), sizeof(DWORD)},
};
}  // namespace

void merge_public_fields(DEVMODEW& to, const DEVMODEW* in) {
  auto* dst = reinterpret_cast<std::byte*>(&to);
  const auto* src = reinterpret_cast<const std::byte*>(in);
  DWORD fields = 0;
  std::memcpy(&fields, src + offsetof(DEVMODEW, dmFields), sizeof fields);
  for (const auto& f : kFields) {
    if (!(fields & f.bit) || f.offset + f.size > in->dmSize || f.offset + f.size > to.dmSize) continue;
    std::memcpy(dst + f.offset, src + f.offset, f.size);
    to.dmFields |= f.bit;
  }
}

}  // namespace platform::spooler

namespace platform {
void set_document_properties_hook(DocumentPropertiesHook hook) {
  std::lock_guard lk(spooler::g_hook_mu);
  spooler::the_hook() = std::move(hook);
}
}  // namespace platform

using namespace platform::spooler;

LONG DocumentPropertiesW(HWND, HANDLE printer, LPCWSTR device, PDEVMODEW out, const DEVMODEW* in, DWORD mode) {
  return win32_guard(
      [&]() -> LONG {
        // Without a handle the printer is opened by its name for the call.
        UniquePrinter own;
        if (!printer) {
          if (!device || !OpenPrinterW(device, own.put(), nullptr)) return -1;
          printer = own.get();
        }
        auto h = printer_of(printer);
        if (!h) return fail(h.error()), -1;
        auto me = platform::effective_user();
        if (!me) return fail(me.error()), -1;
        std::vector<std::byte> stored;
        const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
          auto dm = user_devmode(txn, me->sid, (*h)->name);
          if (!dm) return dm.error();
          stored = std::move(*dm);
          if (!stored.empty()) return {};
          auto key = printer_key(txn, (*h)->name);
          if (!key) return key.error();
          auto rec = read_printer(txn, *key);
          if (!rec) return rec.error();
          stored = std::move(rec->devmode);
          return {};
        });
        if (!s) return fail(s.error()), -1;
        // A stored DEVMODE that does not describe itself is not used.
        if (!stored.empty() &&
            (stored.size() < offsetof(DEVMODEW, dmFields) ||
             platform::devmode_size(reinterpret_cast<const DEVMODEW*>(stored.data())) != stored.size()))
          stored.clear();

        platform::DocumentPropertiesHook hook;
        {
          std::lock_guard lk(g_hook_mu);
          hook = the_hook();
        }
        if (hook) {
          if (auto answer = hook(printer, (*h)->name, out, in, mode, stored)) return *answer;
        }
        if (auto answer = ps_ui_document_properties(printer, (*h)->name, out, in, mode, stored)) return *answer;

        std::vector<std::byte> current = stored.empty() ? platform_devmode((*h)->name) : stored;
        if (mode == 0) return static_cast<LONG>(current.size());
        if ((mode & DM_IN_BUFFER) && in) {
          if (!platform::devmode_size(in)) return fail(ERROR_INVALID_PARAMETER), -1;
          merge(current, in);
        }
        // There is no driver dialog to show: a prompt is answered as OK with
        // the settings unchanged.
        if (mode & DM_OUT_BUFFER) {
          if (!out) return fail(ERROR_INVALID_PARAMETER), -1;
          std::memcpy(out, current.data(), current.size());
        }
        return IDOK;
      },
      -1);
}
