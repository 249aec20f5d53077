// The filters' PrintTicket merge on large tickets, each case against loading
// the same two tickets and saving one, which every merge does too: tickets of
// 50, 2,000 and 8,000 Features, and tickets whose roots declare 4,096
// namespaces. The merge should stay within a small factor of the load and
// save, and grow with the ticket as they do (linearly).
#include "ticket_merge.h"

#include <platform/com.h>
#include <platform/comptr.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kRoot =
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

std::string feature(const std::string& prefix, int k, const char* option, int value) {
  const std::string n = std::to_string(k);
  return "<psf:Feature name=\"" + prefix + ":Feature" + n + "\"><psf:Option name=\"" + prefix + ":" + option +
         "\"><psf:ScoredProperty name=\"" + prefix + ":Value" + n +
         "\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(value) +
         "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";
}

struct Tickets {
  std::string base, delta;
};

// The delta gives every other Feature another Option (its old Option goes)
// and the rest another Value.
Tickets features(int count) {
  Tickets t{std::string(kRoot) + " version=\"1\">", std::string(kRoot) + " version=\"1\">"};
  for (int k = 0; k < count; ++k) {
    t.base += feature("psk", k, "OptionA", k);
    t.delta += k % 2 ? feature("psk", k, "OptionA", k + 1) : feature("psk", k, "OptionB", k);
  }
  t.base += "</psf:PrintTicket>";
  t.delta += "</psf:PrintTicket>";
  return t;
}

// Both roots declare count namespaces: the delta binds half of the base's
// prefixes to other namespaces (they move to generated prefixes) and
// declares the base's namespaces under prefixes of its own (renamed to the
// base's), and names Features in some of them.
Tickets declarations(int count) {
  Tickets t{kRoot, kRoot};
  for (int k = 0; k < count; ++k) {
    const std::string n = std::to_string(k);
    t.base += " xmlns:a" + n + "=\"http://example.com/ns/" + n + "\"";
    if (k % 2)
      t.delta += " xmlns:a" + n + "=\"http://example.com/other/" + n + "\"";
    else
      t.delta += " xmlns:b" + n + "=\"http://example.com/ns/" + n + "\"";
  }
  t.base += " version=\"1\">";
  t.delta += " version=\"1\">";
  for (int k = 0; k < count; k += count / 16) {
    // Appended, not added: GCC 12 warns falsely about "a" + string (-Wrestrict).
    t.base += feature(std::string("a").append(std::to_string(k)), k, "OptionA", k);
    t.delta += feature(std::string(k % 2 ? "a" : "b").append(std::to_string(k)), k, "OptionB", k);
  }
  t.base += "</psf:PrintTicket>";
  t.delta += "</psf:PrintTicket>";
  return t;
}

ComPtr<IStream> stream_of(const std::string& text) {
  ComPtr<IStream> s;
  CreateStreamOnHGlobal(nullptr, TRUE, s.put());
  ULONG written = 0;
  s->Write(text.data(), static_cast<ULONG>(text.size()), &written);
  return s;
}

HRESULT merge(const Tickets& t) {
  auto base = stream_of(t.base), delta = stream_of(t.delta), result = stream_of("");
  return MergePrintTicketStreams(base.get(), delta.get(), kPrintTicketScopePage, result.get());
}

// What every merge does besides merging: both tickets loaded, one saved.
HRESULT load_and_save(const Tickets& t) {
  auto base = stream_of(t.base), delta = stream_of(t.delta), result = stream_of("");
  xml::Document base_doc, delta_doc;
  HRESULT hr = LoadMergeTicket(base.get(), &base_doc);
  if (SUCCEEDED(hr)) hr = LoadMergeTicket(delta.get(), &delta_doc);
  if (SUCCEEDED(hr)) hr = SaveTicketToStream(base_doc, result.get());
  return hr;
}

// One untimed run first: the first run of a process faults in the heap's
// pages, which would weigh on a single timed run of a large case.
void BM_Merge(benchmark::State& state, const Tickets& t) {
  if (merge(t) != S_PT_NO_CONFLICT) state.SkipWithError("the merge failed");
  for (auto _ : state) benchmark::DoNotOptimize(merge(t));
}

void BM_LoadAndSave(benchmark::State& state, const Tickets& t) {
  if (FAILED(load_and_save(t))) state.SkipWithError("load or save failed");
  for (auto _ : state) benchmark::DoNotOptimize(load_and_save(t));
}

const Tickets k50 = features(50), k2000 = features(2000), k8000 = features(8000), kDeclarations = declarations(4096);

}  // namespace

BENCHMARK_CAPTURE(BM_Merge, features_50, k50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndSave, features_50, k50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Merge, features_2000, k2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndSave, features_2000, k2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Merge, features_8000, k8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndSave, features_8000, k8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Merge, declarations_4096, kDeclarations)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndSave, declarations_4096, kDeclarations)->Unit(benchmark::kMillisecond);
