// A program whose image is named EXCEL.EXE, as the spreadsheet's print path
// reaches the UI plug-in: it merges a public duplex request over the
// printer's default settings and prints what the merge made of it.
// Arguments: the platform root and the printer name.
#include <common/records/oemdev_record.h>

#include <platform/comptr.h>
#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include "plugin_classes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3 || !platform::set_root(argv[1])) return 2;
  auto dir = platform::driver_dir();
  if (!dir) return 2;
  UniqueHModule library(LoadLibraryW(platform::os_path(*dir / "psuiplug.so").c_str()));
  auto get_class_object = GetProcAddressAs<ptprov_test::GetClassObjectFn>(library.get(), "DllGetClassObject");
  if (!get_class_object) return 3;
  ComPtr<IClassFactory> factory;
  ComPtr<IPrintOemUI2> ui;
  if (get_class_object(ptprov_test::kClsidPlugInUI, IID_IClassFactory, reinterpret_cast<void**>(factory.put())) !=
          S_OK ||
      factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(ui.put())) != S_OK)
    return 3;
  std::u16string name;
  UniquePrinter printer;
  if (!platform::utf8_to_utf16_strict(argv[2], name) || !OpenPrinterW(name.c_str(), printer.put(), nullptr)) return 4;

  // The host's layout: public part, a 16-byte core part, the record.
  constexpr size_t kPublic = sizeof(DEVMODEW), kCore = 16, kSize = kPublic + kCore + kOemDevSize;
  std::vector<std::byte> in(kSize), out(kSize);
  auto* in_dm = reinterpret_cast<DEVMODEW*>(in.data());
  auto* in_record = reinterpret_cast<OEMDEV*>(in.data() + kPublic + kCore);
  in_dm->dmSize = kPublic;
  in_dm->dmDriverExtra = kCore + kOemDevSize;
  in[kPublic + 8] = std::byte{kCore};
  OEMDMPARAM p{};
  p.cbSize = sizeof p;
  p.hPrinter = printer.get();
  p.pPublicDMIn = in_dm;
  p.pPublicDMOut = in_dm;
  p.pOEMDMOut = in_record;
  p.cbBufSize = kOemDevSize;
  if (ui->DevMode(OEMDM_DEFAULT, &p) != S_OK) return 5;
  out = in;
  auto* out_dm = reinterpret_cast<DEVMODEW*>(out.data());
  // The host's current DEVMODE names its duplex field.
  out_dm->dmFields |= DM_DUPLEX;
  in_dm->dmFields = DM_DUPLEX;
  in_dm->dmDuplex = DMDUP_VERTICAL;
  p.pPublicDMIn = in_dm;
  p.pOEMDMIn = in_record;
  p.pPublicDMOut = out_dm;
  p.pOEMDMOut = out.data() + kPublic + kCore;
  if (ui->DevMode(OEMDM_MERGE, &p) != S_OK) return 5;
  const auto* out_record = reinterpret_cast<const OEMDEV*>(out.data() + kPublic + kCore);
  std::printf("DM_DUPLEX=%d dmDuplex=%d nDuplex=%d\n", (out_dm->dmFields & DM_DUPLEX) ? 1 : 0, out_dm->dmDuplex,
              out_record->nDuplex);
  return 0;
}
