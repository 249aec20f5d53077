// The printer sheet opened, shown with its first page (Configure: the option
// list, the tray and media list, the hint panel) and closed, against the same
// sheet whose uiproc is the test stand-in with empty page procedures. The
// printer asks its device nothing (the stored "DevOption" has acquisition
// off), so both measure the sheet and its pages alone. The goal: the real
// pages at most 2 times the empty ones.
#include "printhost_root.h"

#include <platform/driver_sheet.h>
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

// One sheet: built, shown and cancelled as soon as its first page is up.
bool open_and_close() {
  auto sheet = platform::DriverSheet::open(u"tarvin 6275", platform::DriverSheetKind::Printer);
  if (!sheet) return false;
  platform::script::queue_dialog_script(
      [](const platform::script::ModalDialog& d) { (void)platform::script::click(d.dialog, IDCANCEL); });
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

void run(benchmark::State& state, bool empty_pages) {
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
  if (!open_and_close()) {
    state.SkipWithError("no sheet");
    return;
  }
  for (auto _ : state) {
    if (!open_and_close()) {
      state.SkipWithError("no sheet");
      return;
    }
  }
}

void BM_PrinterSheetOpenClose(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_PrinterSheetOpenClose)->Unit(benchmark::kMillisecond);

// The yardstick: the same sheet with empty page procedures.
void BM_PrinterSheetEmptyPagesOpenClose(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_PrinterSheetEmptyPagesOpenClose)->Unit(benchmark::kMillisecond);

}  // namespace
