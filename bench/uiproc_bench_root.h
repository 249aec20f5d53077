// What the benchmarks over uiproc's static library share: a root that
// printhost makes with uiproc's tables loaded as the driver's attach loads
// them, and a document sheet of the model's default settings over it.
#pragma once

#include <module_startup.h>

#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/tables/default_oemdev.h>

#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/root.h>

#include "printhost_root.h"

#include <memory>
#include <string>

// The root and the attach of dialogres.so from its driver folder; detached
// again with the object.
struct UiprocRoot {
  explicit UiprocRoot(const std::string& printhost) : root(printhost) {
    if (!root.ready) return;
    const auto dir = platform::driver_dir();
    if (!dir) return;
    module.reset(LoadLibraryW((*dir / "dialogres.so").u16string().c_str()));
    ready = module.get() && ProcessAttachDetach(module.get(), DLL_PROCESS_ATTACH);
  }
  ~UiprocRoot() {
    if (module.get()) ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }
  UiprocRoot(const UiprocRoot&) = delete;
  UiprocRoot& operator=(const UiprocRoot&) = delete;

  PrinthostRoot root;
  UniqueHModule module;
  bool ready = false;
};

// A built document sheet whose record is the model's default, on printer
// (none for drawing that asks the printer nothing); page.lParam is the
// sheet, as a property page hands it over.
struct DocumentSheet {
  explicit DocumentSheet(HANDLE printer = nullptr) {
    context->byBuilt = 1;
    context->byKind = kSheetDocument;
    context->doc.pOEMUIPSParam = &ps;
    context->doc.pOEMCUIPParam = &cp;
    ps.pOEMDM = live.get();
    ps.hPrinter = printer;
    cp.pPublicDM = &dm;
    page.lParam = reinterpret_cast<LPARAM>(context.get());
    *live = default_oemdev();
  }
  DocumentSheet(const DocumentSheet&) = delete;
  DocumentSheet& operator=(const DocumentSheet&) = delete;

  std::unique_ptr<SheetContext> context = std::make_unique<SheetContext>();
  std::unique_ptr<OEMDEV> live = std::make_unique<OEMDEV>();
  OEMUIPSPARAM ps{};
  OEMCUIPPARAM cp{};
  DEVMODEW dm{};
  PROPSHEETPAGEW page{};
};
