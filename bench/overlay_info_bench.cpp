// The overlay information dialog opened from the Stamp/Composition page on a
// user's list of 50 host forms (the list, the form check, the details of the
// chosen form), against reading the 50 forms' headers with the form list's
// own reader. The counter "per_50_headers" gives one opening in such reads
// (the goal: at most 2).
#include "document_page_bench.h"

#include "form_files.h"

#include <common/records/form_file_header.h>
#include <common/records/record_text.h>

#include <platform/registry.h>
#include <platform/utf8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Sets the number of files, of registry rows and the stored FormCount, which must agree. The
// counter's name spells out 50, so it has to change along with this value.
constexpr int kForms = 50;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// kForms form files in the root and the user's rows naming them.
std::vector<std::u16string> write_forms(const std::filesystem::path& root) {
  const std::filesystem::path dir = root / "bench-forms";
  std::filesystem::create_directories(dir);
  std::vector<std::u16string> paths;
  for (int i = 0; i < kForms; ++i) {
    // Zeroed first, so fields not set below are written as zeros. The file consists of this header
    // alone, with no archive after it.
    FormFileHeader h{};
    std::memcpy(h.dwMagic, kFormMagic, 4);
    h.wVersion.set(2);
    h.wHeaderSize.set(224);
    write_ansi_field(h.szFormName, ("Form " + std::to_string(i)).c_str());
    h.nPaperWidth.set(2100);
    h.nPaperHeight.set(2970);
    h.wKind.set(2);
    h.wOrientation.set(1);
    const std::filesystem::path path = dir / ("form" + std::to_string(i) + ".vfo");
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is recorded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&h), sizeof h);
    paths.push_back(platform::to_utf16(path.string()));
  }
  // An empty result tells the caller that the key could not be opened or created.
  UniqueHKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\ARVELON\\ARVELON tarvin 6275 PS\\tarvin 6275", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return {};
  for (int i = 0; i < kForms; ++i) {
    // Value names count from 1 while file names count from 0: Form1 holds the path of form0.vfo,
    // and Form50 that of form49.vfo.
    const std::u16string name = u"Form" + platform::to_utf16(std::to_string(i + 1));
    const std::u16string& p = paths[static_cast<size_t>(i)];
    // The size is in bytes and includes the terminator: a path of 30 UTF-16 units is stored as 62
    // bytes.
    RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(p.c_str()),
                   static_cast<DWORD>((p.size() + 1) * 2));
  }
  const DWORD count = kForms;
  RegSetValueExW(key.get(), u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
  return paths;
}

void BM_OverlayInfoOpen(benchmark::State& state) {
  PrinthostRoot root(BENCH_PRINTHOST);
  if (!root.ready) {
    state.SkipWithError("no root");
    return;
  }
  // The files and rows are written before the sheet opens, so the list is in place when the page
  // reads it.
  const std::vector<std::u16string> paths = write_forms(root.path);
  if (paths.empty()) {
    state.SkipWithError("no form rows");
    return;
  }
  auto sheet = platform::DriverSheet::open(u"tarvin 6275", platform::DriverSheetKind::Document);
  if (!sheet) {
    state.SkipWithError("no sheet");
    return;
  }
  namespace script = platform::script;
  // Set only at the script's end, so an early return at any step is reported as an error after the
  // sheet closes.
  bool ran = false;
  // Queued before show, which runs it once the sheet is up. The locals it captures by reference
  // outlive that call.
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    if (!script::select_index(script::find_control(d.dialog, kSheetTabId), 4)) return;
    HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!page) return;
    // The 50 headers are read 20 times, 1,000 reads in all, and the total is divided by 20 to give
    // the time of one pass over the list.
    constexpr int kReads = 20;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kReads; ++r)
      for (const std::u16string& p : paths) {
        FormFileHeader header{};
        benchmark::DoNotOptimize(ReadFormFileHeader(p.c_str(), &header));
      }
    const double headers = seconds_since(start) / kReads;
    double spent = 0;
    for (auto _ : state) {
      // The cancelling script has to be queued before the click that opens the dialog, so that it
      // is waiting when the dialog appears. The time measured therefore covers opening and
      // closing.
      script::queue_dialog_script(
          [](const script::ModalDialog& info) { static_cast<void>(script::click(info.dialog, IDCANCEL)); });
      start = std::chrono::steady_clock::now();
      if (!script::click(page, 1279)) return;
      spent += seconds_since(start);
      // Messages left over from the closed dialog are handled outside the measured time, before
      // the next opening.
      platform::pump_messages();
    }
    // Mean time of one opening over one pass of header reads: 3 ms against 2 ms gives 1.5.
    state.counters["per_50_headers"] = spent / static_cast<double>(state.iterations()) / headers;
    ran = true;
  });
  (*sheet)->show(nullptr);
  // Drops scripts that never ran, such as the cancelling one when the click fails.
  script::clear_dialog_scripts();
  if (!ran) state.SkipWithError("the dialog did not open");
}
BENCHMARK(BM_OverlayInfoOpen)->Unit(benchmark::kMillisecond);

}  // namespace
