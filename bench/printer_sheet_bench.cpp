// The printer sheet opened, shown with its first page (Configure: the option
// list, the tray and media list, the hint panel), and in the "BothPages" pair
// with its Settings page too, and closed, against the same
// sheet whose uiproc is the test stand-in with empty page procedures. The
// printer asks its device nothing (the stored "DevOption" has acquisition
// off), so both measure the sheet and its pages alone. The goal: the real
// pages at most 2 times the empty ones. A sheet loads its driver's libraries
// and frees them when it closes; the real uiproc is some fifty times the
// stand-in's size, so the "LibrariesHeld" pair keeps every library of the
// driver folder loaded for the whole run and measures the pages' own work.
#include "printhost_root.h"

#include <platform/driver_sheet.h>
#include <platform/loader.h>
#include <platform/propsheet.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/spooler.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The stored record's size and where its 16-bit automatic acquisition lies.
constexpr DWORD kDevOptionBytes = 972;
constexpr size_t kAutoAcquisitionAt = 560;

// One sheet: built, shown and cancelled as soon as its first page is up, or
// once the Settings page has been shown too.
bool open_and_close(bool both_pages = false) {
  auto sheet = platform::DriverSheet::open(u"tarvin 6275", platform::DriverSheetKind::Printer);
  if (!sheet) return false;
  platform::script::queue_dialog_script([both_pages](const platform::script::ModalDialog& d) {
    if (both_pages) (void)platform::script::select_index(platform::script::find_control(d.dialog, kSheetTabId), 1);
    (void)platform::script::click(d.dialog, IDCANCEL);
  });
  (*sheet)->show(nullptr);
  platform::script::clear_dialog_scripts();
  return true;
}

// The printer's stored "DevOption" with automatic acquisition off (a new
// printer has it on), so that no sheet asks the device.
bool acquisition_off() {
  UniquePrinter printer;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(u"tarvin 6275", printer.put(), &all)) return false;
  std::vector<BYTE> record(kDevOptionBytes);
  DWORD type = 0, size = 0;
  if (GetPrinterDataW(printer.get(), u"DevOption", &type, record.data(), kDevOptionBytes, &size) != ERROR_SUCCESS ||
      size != kDevOptionBytes)
    return false;
  record[kAutoAcquisitionAt] = record[kAutoAcquisitionAt + 1] = 0;
  return SetPrinterDataW(printer.get(), u"DevOption", type, record.data(), kDevOptionBytes) == ERROR_SUCCESS;
}

void run(benchmark::State& state, bool empty_pages, bool hold_libraries, bool both_pages = false) {
  PrinthostRoot root(BENCH_PRINTHOST);
  if (!root.ready || !acquisition_off()) {
    state.SkipWithError("no root or no stored DevOption");
    return;
  }
  if (empty_pages) {
    const auto dir = platform::driver_dir();
    std::error_code ec;
    if (!dir || (std::filesystem::remove(*dir / "uiproc.so", ec), ec) ||
        (std::filesystem::create_symlink(BENCH_FAKE_UIPROC, *dir / "uiproc.so", ec), ec)) {
      state.SkipWithError("the stand-in uiproc could not be put in place");
      return;
    }
  }
  std::vector<UniqueHModule> held;
  if (hold_libraries) {
    const auto dir = platform::driver_dir();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(*dir, ec))
      if (entry.path().extension() == ".so")
        if (HMODULE m = LoadLibraryW(entry.path().u16string().c_str())) held.emplace_back(m);
  }
  if (!open_and_close()) {
    state.SkipWithError("no sheet");
    return;
  }
  for (auto _ : state) {
    if (!open_and_close(both_pages)) {
      state.SkipWithError("no sheet");
      return;
    }
  }
}

void BM_PrinterSheetOpenClose(benchmark::State& state) { run(state, false, false); }
BENCHMARK(BM_PrinterSheetOpenClose)->Unit(benchmark::kMillisecond);

// The yardstick: the same sheet with empty page procedures.
void BM_PrinterSheetEmptyPagesOpenClose(benchmark::State& state) { run(state, true, false); }
BENCHMARK(BM_PrinterSheetEmptyPagesOpenClose)->Unit(benchmark::kMillisecond);

// Both again with the libraries loaded before the sheets open.
void BM_PrinterSheetOpenCloseLibrariesHeld(benchmark::State& state) { run(state, false, true); }
BENCHMARK(BM_PrinterSheetOpenCloseLibrariesHeld)->Unit(benchmark::kMillisecond);

void BM_PrinterSheetEmptyPagesOpenCloseLibrariesHeld(benchmark::State& state) { run(state, true, true); }
BENCHMARK(BM_PrinterSheetEmptyPagesOpenCloseLibrariesHeld)->Unit(benchmark::kMillisecond);

// The Settings page shown as well, libraries held, against the stand-in's.
void BM_PrinterSheetBothPagesLibrariesHeld(benchmark::State& state) { run(state, false, true, true); }
BENCHMARK(BM_PrinterSheetBothPagesLibrariesHeld)->Unit(benchmark::kMillisecond);

void BM_PrinterSheetEmptyBothPagesLibrariesHeld(benchmark::State& state) { run(state, true, true, true); }
BENCHMARK(BM_PrinterSheetEmptyBothPagesLibrariesHeld)->Unit(benchmark::kMillisecond);

}  // namespace
