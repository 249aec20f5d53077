// One PrintTicket conversion's use of the job-ticket writer (load psrender.so,
// remove what an earlier call wrote, write the start commands of the default
// settings, free) against a bare load and free of the library: the exports
// should cost less than the load they come with (ratio below 2).
#include <common/job_record.h>
#include <common/oemdev_record.h>
#include <common/psrender_calls.h>

#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/utf8.h>
#include <platform/xml_dom.h>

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
    auto remove = library ? GetProcAddressAs<PFN_DeletePrintTicket>(library.get(), "DeletePrintTicket") : nullptr;
    auto start =
        library ? GetProcAddressAs<PFN_OutputPJL_StartCommand>(library.get(), "OutputPJL_StartCommand") : nullptr;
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

}  // namespace
