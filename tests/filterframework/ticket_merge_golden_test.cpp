// Golden merges. Each folder of tests/fixtures/ticketmerge/ holds base.xml
// and delta.xml and, per scope, the expected result (job.xml, document.xml,
// page.xml) or, in error.txt, the HRESULT that every scope gives. Results
// are compared as canonical XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canonical_xml.h"
#include "ticket_merge.h"
#include "ticket_streams.h"

namespace {

namespace fs = std::filesystem;
using testing_support::canonical_xml;
using testing_support::memory_stream;
using testing_support::read_text_file;
using testing_support::stream_text;

const fs::path kCases = fs::path(PRINTHOST_SOURCE_DIR) / "tests/fixtures/ticketmerge";
const fs::path kTickets = fs::path(PRINTHOST_SOURCE_DIR) / "tests/fixtures/printticket";

// Pairs each expected-result file with the scope that must produce it, so the tests can loop over
// scopes.
const struct {
  const char* file;
  int32_t scope;
} kScopes[] = {
    {"job.xml", kPrintTicketScopeJob},
    {"document.xml", kPrintTicketScopeDocument},
    {"page.xml", kPrintTicketScopePage},
};

// Keeps the text beside the HRESULT even after a failure, so a test can show that nothing was
// written.
struct Outcome {
  HRESULT hr;
  std::string text;
};

// Builds new streams per call, so no position or output carries over from one scope to the next.
Outcome merge(const std::string& base, const std::string& delta, int32_t scope) {
  auto base_stream = memory_stream(base);
  auto delta_stream = memory_stream(delta);
  auto result = memory_stream("");
  const HRESULT hr =
      MergePrintTicketStreams(base_stream.get(), delta_stream.get(), scope, result.get());
  return {hr, stream_text(result.get())};
}

// A parse failure marks the test as failed but still returns the document, so the caller runs on
// and the message shows the offending text.
xml::Document parse(const std::string& text) {
  auto doc = xml::Document::create();
  const Status loaded = doc.load(std::span(reinterpret_cast<const std::byte*>(text.data()), text.size()));
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message) << "\n" << text;
  return doc;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  // Directory order is unspecified, hence the sort below, which keeps the order of the cases
  // stable.
  for (const auto& entry : fs::directory_iterator(kCases))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenMerge : public testing::TestWithParam<std::string> {};

// The parameter is a folder name. An error.txt takes precedence: the test then returns early and
// does not look at any expected results in that folder.
TEST_P(GoldenMerge, GivesTheExpectedTicketAtEachScope) {
  const fs::path dir = kCases / GetParam();
  const std::string base = read_text_file(dir / "base.xml");
  const std::string delta = read_text_file(dir / "delta.xml");

  if (fs::exists(dir / "error.txt")) {
    // Reads the code as hexadecimal, with or without 0x, and stops at a trailing line break. The
    // unsigned parse matters because failure codes have the top bit set: 80004005 would overflow a
    // signed 32-bit long.
    const auto expected =
        static_cast<HRESULT>(std::strtoul(read_text_file(dir / "error.txt").c_str(), nullptr, 16));
    for (const auto& s : kScopes) {
      SCOPED_TRACE(s.file);
      const Outcome got = merge(base, delta, s.scope);
      EXPECT_EQ(static_cast<uint32_t>(got.hr), static_cast<uint32_t>(expected));
      EXPECT_EQ(got.text, "");  // nothing written
    }
    return;
  }

  int compared = 0;
  for (const auto& s : kScopes) {
    // Scope files are optional, so a case may cover just one scope. The counter keeps a folder
    // without any from passing with nothing compared.
    if (!fs::exists(dir / s.file)) continue;
    SCOPED_TRACE(s.file);
    ++compared;
    const Outcome got = merge(base, delta, s.scope);
    ASSERT_EQ(got.hr, S_PT_NO_CONFLICT);
    // The written text must stand alone: every prefix it uses is declared.
    EXPECT_EQ(canonical_xml(parse(got.text)), canonical_xml(parse(read_text_file(dir / s.file))));
  }
  EXPECT_GT(compared, 0) << "no expected result in " << dir;
}

// The folder name becomes the test name, so it may hold only letters, digits and underscores. A
// new folder becomes a case without a change here.
INSTANTIATE_TEST_SUITE_P(TicketMerge, GoldenMerge, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// What merging a ticket with itself may add: the private namespaces, which
// the merge document declares on a root with content.
std::string with_private_namespaces(const std::string& text) {
  xml::Document doc = parse(text);
  // Built only for its effect on doc, which is serialized afterwards. A root without children is
  // left as it is, so its expected text gains no declarations.
  if (doc.documentElement().hasChildNodes()) CXDMergeTicketDoc declare(doc);
  return canonical_xml(doc);
}

// Uses the expected results as inputs too, so a merged ticket must also survive a merge with
// itself. Error cases are left out because their merge does not succeed.
TEST(TicketMerge, MergingATicketWithItselfChangesNothing) {
  std::vector<fs::path> tickets = {kTickets / "standard.xml", kTickets / "alternate_prefix.xml",
                                   kTickets / "no_private.xml"};
  for (const std::string& name : case_names()) {
    const fs::path dir = kCases / name;
    if (fs::exists(dir / "error.txt")) continue;
    tickets.push_back(dir / "base.xml");
    for (const auto& s : kScopes)
      if (fs::exists(dir / s.file)) tickets.push_back(dir / s.file);
  }
  for (const fs::path& path : tickets) {
    SCOPED_TRACE(path.string());
    const std::string text = read_text_file(path);
    const Outcome got = merge(text, text, kPrintTicketScopeJob);
    ASSERT_EQ(got.hr, S_PT_NO_CONFLICT);
    EXPECT_EQ(canonical_xml(parse(got.text)), with_private_namespaces(text));
  }
}

TEST(TicketMerge, AnUnreadableBaseLeavesTheDeltaUnread) {
  const std::string base = read_text_file(kCases / "malformed_base/base.xml");
  auto base_stream = memory_stream(base);
  auto delta_stream = memory_stream(read_text_file(kTickets / "standard.xml"));
  LARGE_INTEGER three{};
  // Offset 3 is a marker: a rewind would leave 0, and reading on from here would move past it.
  three.QuadPart = 3;
  ASSERT_EQ(delta_stream->Seek(three, STREAM_SEEK_SET, nullptr), S_OK);
  auto result = memory_stream("");

  EXPECT_EQ(MergePrintTicketStreams(base_stream.get(), delta_stream.get(), kPrintTicketScopeJob,
                                    result.get()),
            E_PRINTTICKET_FORMAT);
  ULARGE_INTEGER position{};
  LARGE_INTEGER zero{};
  // Seeking by zero from the current position reports it without moving.
  ASSERT_EQ(delta_stream->Seek(zero, STREAM_SEEK_CUR, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 3u);  // never rewound, never read
  EXPECT_EQ(stream_text(result.get()), "");
}

// A null base or delta gives the format error of that input, so the caller can tell which ticket
// was at fault. A null result stream gives E_POINTER.
TEST(TicketMerge, MissingStreams) {
  auto ticket = memory_stream(read_text_file(kTickets / "standard.xml"));
  auto result = memory_stream("");
  EXPECT_EQ(MergePrintTicketStreams(nullptr, ticket.get(), 0, result.get()), E_PRINTTICKET_FORMAT);
  EXPECT_EQ(MergePrintTicketStreams(ticket.get(), nullptr, 0, result.get()),
            E_DELTA_PRINTTICKET_FORMAT);
  EXPECT_EQ(MergePrintTicketStreams(ticket.get(), ticket.get(), 0, nullptr), E_POINTER);
}

}  // namespace
