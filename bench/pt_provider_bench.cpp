// The PrintTicket provider's two conversions of the default settings, through
// the print system's host as printhost runs it, each against the yardstick of
// reading the ticket it produces into a document and writing it out again
// (loadXML plus xml()), measured in the same benchmark. The counter "ratio"
// is the conversion's time over the yardstick's; the target is at most 30.
#include <common/records/oemdev_record.h>

#include <platform/devmode.h>
#include <platform/loader.h>
#include <platform/print_ticket.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/xml_dom.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace xml = platform::xml;
using Clock = std::chrono::steady_clock;
using ResetDocFn = int (*)(DEVMODEW*, OEMDEV*, void*, LPCWSTR);

constexpr char16_t kPrinter[] = u"tarvin 6275";

// A root made by printhost with the driver installed and the printer added;
// the host bound to it and the default settings as uiproc resets them.
struct Setup {
  Setup() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pt-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    root = tmpl;
    const std::string printhost = BENCH_PRINTHOST;
    // Built by appending: GCC 12 at -O3 warns falsely about "'" + string.
    std::string quoted(1, '\'');
    quoted += root.string();
    quoted += '\'';
    if (std::system((printhost + " init --root " + quoted + " >/dev/null").c_str()) != 0 ||
        std::system((printhost + " --root " + quoted + " add-printer 'tarvin 6275' >/dev/null").c_str()) != 0)
      return;
    if (!platform::set_root(root)) return;
    if (!OpenPrinterW(kPrinter, printer.put(), nullptr)) return;
    auto dir = platform::driver_dir();
    if (!dir) return;
    UniqueHModule uiproc(LoadLibraryW((*dir / "uiproc.so").u16string().c_str()));
    auto reset = GetProcAddressAs<ResetDocFn>(uiproc.get(), "Prc_ResetDocDMode");
    if (!reset) return;
    devmode.assign(sizeof(DEVMODEW) + sizeof(OEMDEV), std::byte{0});
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = sizeof(OEMDEV);
    auto* record = reinterpret_cast<OEMDEV*>(devmode.data() + sizeof(DEVMODEW));
    reset(dm, record, nullptr, kPrinter);
    dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    update_oemdev_checksum(*record);
    auto opened = platform::PrintTicketHost::open(printer.get());
    if (!opened) return;
    host.emplace(std::move(*opened));
    auto t = host->ticket(devmode);
    if (!t) return;
    ticket_text = t->xml();
  }
  ~Setup() {
    host.reset();
    printer = UniquePrinter();
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
  bool ready() const { return host && !ticket_text.empty(); }

  std::filesystem::path root;
  UniquePrinter printer;
  std::vector<std::byte> devmode;
  std::optional<platform::PrintTicketHost> host;
  std::u16string ticket_text;
};

Setup& setup() {
  static Setup s;
  return s;
}

// The yardstick: the median time of reading the ticket and writing it out.
double yardstick_seconds(const std::u16string& text) {
  std::vector<double> runs;
  for (int i = 0; i < 31; ++i) {
    const auto start = Clock::now();
    xml::Document doc = xml::Document::create();
    (void)doc.loadXML(text);
    benchmark::DoNotOptimize(doc.xml());
    runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
  return runs[runs.size() / 2];
}

template <class Body>
void measure(benchmark::State& state, Body&& body) {
  Setup& s = setup();
  if (!s.ready()) {
    state.SkipWithError("no root with the driver and the printer (printhost, psuiplug.so, uiproc.so)");
    return;
  }
  const double yardstick = yardstick_seconds(s.ticket_text);
  double spent = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!body(s)) {
      state.SkipWithError("the conversion failed");
      return;
    }
    spent += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double each = spent / static_cast<double>(state.iterations());
  state.counters["yardstick_us"] = yardstick * 1e6;
  state.counters["ratio"] = each / yardstick;
}

void BM_SettingsToTicket(benchmark::State& state) {
  measure(state, [](Setup& s) {
    auto t = s.host->ticket(s.devmode);
    return bool(t);
  });
}
BENCHMARK(BM_SettingsToTicket)->Unit(benchmark::kMillisecond);

void BM_TicketToSettings(benchmark::State& state) {
  Setup& s = setup();
  xml::Document ticket = xml::Document::create();
  if (s.ready()) (void)ticket.loadXML(s.ticket_text);
  measure(state, [&](Setup& su) {
    auto back = su.host->settings(ticket, su.devmode);
    return bool(back);
  });
}
BENCHMARK(BM_TicketToSettings)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Where settings to ticket spends its time: psrender's load and free (which
// loads uiproc for the default paper, and uiproc devproc), and uiproc's and
// devproc's alone, each against the same yardstick.
void BM_LoadAndFree(benchmark::State& state, const char* library) {
  measure(state, [library](Setup&) {
    auto dir = platform::driver_dir();
    if (!dir) return false;
    UniqueHModule module(LoadLibraryW((*dir / library).u16string().c_str()));
    return bool(module.get());
  });
}
BENCHMARK_CAPTURE(BM_LoadAndFree, psrender, "psrender.so")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndFree, uiproc, "uiproc.so")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndFree, devproc, "devproc.so")->Unit(benchmark::kMillisecond);

}  // namespace
