// Part names: the pattern, per-kind numbers that start at 1 and grow only
// with their own kind, and numbers that stay unique across threads.
#include "part_names.h"

#include <platform/text.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The name a call made (its BSTR freed).
template <class F>
std::string made(F&& call) {
  BSTR out = nullptr;
  EXPECT_EQ(call(&out), S_OK);
  Bstr owner = Bstr::adopt(out);
  return platform::to_utf8(owner.view());
}

// Takes the number between the last underscore and the extension: "ZQX_FP_7_8_9.xml" gives 9. A
// name that does not match leaves the group empty, and stoi then throws, which fails the test as
// well.
int number_of(const std::string& name) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(name, m, std::regex("_(-?[0-9]+)\\.[a-z]+$"))) << name;
  return std::stoi(m[1]);
}

// The counters live as long as the process, so other tests may have moved them. Each check
// therefore starts from a peeked value: peeking returns the number the next name of that kind will
// get.
TEST(PartNames, PatternAndPerKindNumbers) {
  Bstr layout;
  ASSERT_EQ(AllocLayoutName(layout.put()), S_OK);
  EXPECT_EQ(layout.view(), u"Layout");

  const int32_t fp = PeekPartNameCounter(kPartKindFixedPage);
  const std::string first = made([&](BSTR* out) { return MakeTempPartName(layout.get(), kPartKindFixedPage, out); });
  EXPECT_TRUE(std::regex_match(first, std::regex("ZQLayout_FP_-?[0-9]+_-?[0-9]+_[0-9]+\\.xml"))) << first;
  EXPECT_EQ(number_of(first), fp);
  const std::string second = made([&](BSTR* out) { return MakeTempPartName(layout.get(), kPartKindFixedPage, out); });
  EXPECT_EQ(number_of(second), fp + 1);

  // Another kind has its own number.
  const int32_t pt = PeekPartNameCounter(kPartKindPrintTicket);
  const std::string ticket = made([&](BSTR* out) { return MakeTempPartName(u"Kugiri", kPartKindPrintTicket, out); });
  EXPECT_TRUE(std::regex_match(ticket, std::regex("ZQKugiri_PT_-?[0-9]+_-?[0-9]+_[0-9]+\\.xml"))) << ticket;
  EXPECT_EQ(number_of(ticket), pt);
  // This call takes no kind. Its names are marked PT and use up print ticket numbers, which is why
  // it gets pt + 1.
  const std::string ext = made([&](BSTR* out) { return MakeTempPartNameExt(u"Form", u"ttf", out); });
  EXPECT_TRUE(std::regex_match(ext, std::regex("ZQForm_PT_-?[0-9]+_-?[0-9]+_[0-9]+\\.ttf"))) << ext;
  EXPECT_EQ(number_of(ext), pt + 1);
  // Two page names were made above. The ticket names in between must not have moved this counter.
  EXPECT_EQ(PeekPartNameCounter(kPartKindFixedPage), fp + 2);

  // The position in the list is the value of the kind, so the order must match the constants.
  const char* kinds[] = {"FD", "FP", "PT", "RD", "GP"};
  for (int32_t kind = 0; kind < 5; ++kind) {
    const std::string name = made([&](BSTR* out) { return MakeTempPartName(u"X", kind, out); });
    // Six characters cover "ZQX_" and the two letters of the kind.
    EXPECT_EQ(name.substr(0, 6), std::string("ZQX_") + kinds[kind]);
  }
}

TEST(PartNames, RefusedArguments) {
  const int32_t pt = PeekPartNameCounter(kPartKindPrintTicket);
  // A pointer that is not null, so that the check below can tell a cleared result from one never
  // touched. It is not read through.
  BSTR out = reinterpret_cast<BSTR>(0x1);
  // Valid kinds run from 0 to 4, so 5 and -1 are the nearest values outside on either side.
  EXPECT_EQ(MakeTempPartName(u"Layout", 5, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(MakeTempPartName(u"Layout", -1, &out), E_INVALIDARG);
  EXPECT_EQ(MakeTempPartName(u"Layout", kPartKindFixedPage, nullptr), E_POINTER);
  EXPECT_EQ(MakeTempPartName(nullptr, kPartKindFixedPage, &out), E_POINTER);
  EXPECT_EQ(MakeTempPartNameExt(u"Layout", u"", &out), E_INVALIDARG);
  EXPECT_EQ(MakeTempPartNameExt(u"Layout", nullptr, &out), E_INVALIDARG);
  EXPECT_EQ(MakeTempPartNameExt(u"Layout", u"xml", nullptr), E_POINTER);
  // A refused call must not use up a number. The ticket counter is watched because the calls with
  // an extension draw from it.
  EXPECT_EQ(PeekPartNameCounter(kPartKindPrintTicket), pt);
}

// Four threads make 200 names each. The set drops duplicates, so any number given out twice leaves
// fewer than 800.
TEST(PartNames, ThreadsNeverShareANumber) {
  constexpr int kThreads = 4, kEach = 200;
  // One list per thread, all made before the threads start, so each thread writes only to its own
  // and no lock is needed.
  std::vector<std::vector<int>> numbers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        BSTR out = nullptr;
        // A failed call ends the thread early, and the missing numbers then fail the count at the
        // end.
        if (MakeTempPartName(u"T", kPartKindGlyphs, &out) != S_OK) return;
        Bstr owner = Bstr::adopt(out);
        const std::string name = platform::to_utf8(owner.view());
        // stoi stops at the dot, so the extension need not be cut off.
        numbers[t].push_back(std::stoi(name.substr(name.rfind('_') + 1)));
      }
    });
  }
  // The lists may be read only after all threads have ended.
  for (auto& t : threads) t.join();
  std::set<int> all;
  for (const auto& n : numbers) all.insert(n.begin(), n.end());
  EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}

}  // namespace
