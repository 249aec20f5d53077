// One PrintTicket conversion's use of the job-ticket writer (load psrender.so,
// remove what an earlier call wrote, write the start commands of the default
// settings, free) against a bare load and free of the library: the exports
// should cost less than the load they come with (ratio below 2).
//
// One PrintCapabilities completion (load, remove the earlier private
// capabilities, write them anew for the printer, free) against the same bare
// load and free: ratio below 3. It runs on a root that printhost makes, with
// the printer added, since the writer reads the model data of the printer's
// driver folder.
#include <common/records/job_record.h>
#include <common/records/oemdev_record.h>
#include <common/peers/psrender_calls.h>

#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/utf8.h>
#include <platform/xml_dom.h>

#include "printhost_root.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using UniqueModule = Unique<HMODULE, &FreeLibrary>;

const std::u16string& library_path() {
  static const std::u16string path =
      platform::to_utf16((std::filesystem::path(BENCH_DRIVER_DIR) / "psrender.so").string());
  return path;
}

constexpr char16_t kTicket[] =
    u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    u"xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    u"version=\"1\"><psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature>"
    u"</psf:PrintTicket>";

void BM_LoadAndFree(benchmark::State& state) {
  for (auto _ : state) {
    UniqueModule library(LoadLibraryW(library_path().c_str()));
    if (!library) {
      state.SkipWithError("psrender.so is missing");
      return;
    }
  }
}
BENCHMARK(BM_LoadAndFree);

void BM_ProviderCall(benchmark::State& state) {
  OEMDEV settings{};
  settings.nCopies = 1;
  for (auto _ : state) {
    auto ticket = platform::xml::Document::create();
    if (!ticket.loadXML(kTicket)) {
      state.SkipWithError("the ticket does not load");
      return;
    }
    UniqueModule library(LoadLibraryW(library_path().c_str()));
    auto remove = library ? GetProcAddressAs<peers::psrender::DeletePrintTicketFn>(library.get(), "DeletePrintTicket") : nullptr;
    auto start =
        library ? GetProcAddressAs<peers::psrender::OutputPJL_StartCommandFn>(library.get(), "OutputPJL_StartCommand") : nullptr;
    if (!remove || !start) {
      state.SkipWithError("psrender.so or its exports are missing");
      return;
    }
    remove(&ticket);
    OEMPDEV job{};
    DEVOBJ context{};
    context.pdevOEM = &job;
    context.pOEMDM = &settings;
    if (start(&context, 0, &ticket) != S_OK) {
      state.SkipWithError("the start commands were not written");
      return;
    }
  }
}
BENCHMARK(BM_ProviderCall);

constexpr char16_t kCapabilities[] =
    u"<psf:PrintCapabilities xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    u"xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    u"version=\"1\"><psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature>"
    u"</psf:PrintCapabilities>";

// A root with the driver installed and the printer added, made once.
struct CapsRoot {
  CapsRoot() : root(BENCH_PRINTHOST) {
    if (!root.ready || !OpenPrinterW(u"tarvin 6275", printer.put(), nullptr)) return;
    if (auto dir = platform::driver_dir()) path = (*dir / "psrender.so").u16string();
  }
  PrinthostRoot root;
  UniquePrinter printer;
  std::u16string path;
};
CapsRoot& caps_root() {
  static CapsRoot r;
  return r;
}

void BM_CapsRootLoadAndFree(benchmark::State& state) {
  if (caps_root().path.empty()) {
    state.SkipWithError("printhost could not make the root");
    return;
  }
  for (auto _ : state) {
    UniqueModule library(LoadLibraryW(caps_root().path.c_str()));
    if (!library) {
      state.SkipWithError("psrender.so is missing");
      return;
    }
  }
}
BENCHMARK(BM_CapsRootLoadAndFree);

void BM_CapabilitiesCall(benchmark::State& state) {
  if (caps_root().path.empty()) {
    state.SkipWithError("printhost could not make the root");
    return;
  }
  for (auto _ : state) {
    auto caps = platform::xml::Document::create();
    if (!caps.loadXML(kCapabilities)) {
      state.SkipWithError("the capabilities do not load");
      return;
    }
    UniqueModule library(LoadLibraryW(caps_root().path.c_str()));
    auto remove = library ? GetProcAddressAs<peers::psrender::DeleteCapabilitiesFn>(library.get(), "DeleteCapabilities") : nullptr;
    auto write = library ? GetProcAddressAs<peers::psrender::OutputPC_StartCommandFn>(library.get(), "OutputPC_StartCommand")
                         : nullptr;
    if (!remove || !write) {
      state.SkipWithError("psrender.so or its exports are missing");
      return;
    }
    remove(&caps);
    if (write(&caps, caps_root().printer.get()) != S_OK) {
      state.SkipWithError("the capabilities were not written");
      return;
    }
  }
}
BENCHMARK(BM_CapabilitiesCall);

}  // namespace
