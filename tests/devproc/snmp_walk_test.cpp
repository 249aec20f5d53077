// devproc's SNMP table walks against a scripted agent whose tables never end:
// a walk stops once its answer holds what its reader takes, and gives up when
// it runs past its deadline, however willingly the device answers. Every
// question of the device ends within its budget whatever the agent answers.
#include "fake_agent.h"

#include "support/deliverable.h"
#include "support/temp_root.h"

#include <devproc_state.h>
#include <mib_queries.h>
#include <snmp_api.h>

#include <common/records/device_query_records.h>
#include <common/peers/devproc_calls.h>

#include <platform/memory.h>
#include <platform/winsock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using snmp_test::answer;
using snmp_test::Bytes;
using snmp_test::FakeAgent;
using snmp_test::tlv;
using Clock = std::chrono::steady_clock;

const std::string kOverlay = "1.3.6.1.4.1.47193.1.1.1.1.6.12.1.1.";
const std::string kProfile = "1.3.6.1.4.1.47193.1.1.1.1.6.13.1.1.";

// Every row of both private tables exists: overlay forms on the hard disk
// (kind 2), profiles of class 3 (the second and the third list) on the hard
// disk in RGB. delay: how long each answer takes.
FakeAgent::Script endless_tables(std::chrono::milliseconds delay = {}) {
  return [delay](std::optional<int32_t> id, const Bytes& request) {
    if (!id) return std::vector<Bytes>{};
    if (delay.count()) std::this_thread::sleep_for(delay);
    const std::string name = snmp_test::request_name(request);
    const bool overlay = name.starts_with(kOverlay);
    const std::string rest = name.substr((overlay ? kOverlay : kProfile).size());  // "N.1.i"
    const int column = std::stoi(rest.substr(0, rest.find('.')));
    const std::string row = rest.substr(rest.rfind('.') + 1);
    Bytes value;
    if (overlay) {
      value = column == 2 ? tlv(0x02, {0x02}) : tlv(0x04, snmp_test::octets((column == 3 ? "HDD/f" : "Form ") + row));
    } else {
      switch (column) {
        case 2: value = tlv(0x02, {0x04}); break;  // hard disk
        case 5: value = tlv(0x02, {0x03}); break;  // class 3
        case 6: value = tlv(0x02, {0x06}); break;  // RGB
        default: value = tlv(0x04, snmp_test::octets("p" + row));
      }
    }
    return std::vector<Bytes>{answer({.id = *id, .name = name, .value = value})};
  };
}

class SnmpWalk : public testing_support::RootTest {
 protected:
  void TearDown() override {
    platform::set_snmp_port(0);
    devproc_state().question_budget = kDeviceQuestionBudget;
  }
};

TEST_F(SnmpWalk, WalksStopWhenTheirAnswerIsFull) {
  FakeAgent agent(endless_tables());
  platform::set_snmp_port(agent.port());
  testing_support::Deliverable devproc("devproc");
  auto overlays = devproc.get<peers::devproc::MIB_OverlayRequestFn>("MIB_OverlayRequest");
  auto profiles = devproc.get<peers::devproc::MIB_ProfileRequestFn>("MIB_ProfileRequest");
  auto release = devproc.get<peers::devproc::MIB_FreeOverlayInfoFn>("MIB_FreeOverlayInfo");
  auto release_profiles = devproc.get<peers::devproc::MIB_FreeProfileInfoFn>("MIB_FreeProfileInfo");
  ASSERT_TRUE(overlays && profiles && release && release_profiles);
  char address[] = "127.0.0.1";

  MIB_OverlayInfo* forms = overlays(address, 1);
  ASSERT_NE(forms, nullptr) << GetLastError();
  EXPECT_EQ(forms->nCount, kMibOverlayRowsMax);
  EXPECT_STREQ(forms->pItems[kMibOverlayRowsMax - 1].szFileName, ("f" + std::to_string(kMibOverlayRowsMax)).c_str());
  release(forms);
  // Three GETs a row, and not one row more.
  EXPECT_EQ(agent.requests(), int(3 * kMibOverlayRowsMax));

  const int before = agent.requests();
  MIB_ProfileInfo* lists = profiles(address);
  ASSERT_NE(lists, nullptr) << GetLastError();
  // Class 3 lands in the second and the third list: the walk ends with as
  // many rows of the table as the lists take.
  EXPECT_EQ(lists->lists[0].nCount, 0u);
  EXPECT_EQ(lists->lists[1].nCount, kMibProfileRowsMax);
  EXPECT_EQ(lists->lists[2].nCount, kMibProfileRowsMax);
  release_profiles(lists);
  EXPECT_LT(agent.requests() - before, int(20 * kMibProfileRowsMax));
}

TEST_F(SnmpWalk, WalksGiveUpAtTheirDeadline) {
  // A device that answers each GET in 20 ms would keep a walk of its endless
  // tables going for many minutes.
  FakeAgent agent(endless_tables(std::chrono::milliseconds(20)));
  platform::set_snmp_port(agent.port());
  BindSnmpApi();
  devproc_state().read_community = "public";
  const std::chrono::milliseconds budget(400);
  for (const char* walk : {"overlays", "profiles"}) {
    SCOPED_TRACE(walk);
    const auto start = Clock::now();
    SetLastError(0);
    void* info = std::string_view(walk) == "overlays"
                     ? static_cast<void*>(MibOverlayRequestWithin("127.0.0.1", 1, budget))
                     : static_cast<void*>(MibProfileRequestWithin("127.0.0.1", nullptr, budget));
    const auto took = Clock::now() - start;
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    // What is left is counted in whole milliseconds: the last part of one
    // counts as none.
    EXPECT_GE(took, budget - std::chrono::milliseconds(1));
    // The deadline is checked before each GET, and a GET here takes 20 ms.
    EXPECT_LT(took, budget + std::chrono::milliseconds(1500));
  }
}

}  // namespace

namespace {

// A question of the device as a page asks it: whether it gave an answer.
struct Question {
  const char* name;
  std::function<bool()> ask;
};

std::vector<Question> questions() {
  static std::vector<MrkSupReqItem> supplies(12);
  static std::vector<OptionReqItem> options(13);
  for (size_t i = 0; i < supplies.size(); ++i)
    std::snprintf(supplies[i].szName, sizeof supplies[i].szName, "Consumable%zu", i + 1);
  const char* const names[] = {"OpMachine", "OpMemory", "OpMemoryCard1", "OpHDD", "OpInTray2", "OpInTray3",
                               "OpInTray4", "OpInTray5", "OpDuplex", "OpOutTray1", "OpOutTray2", "OpOutTray3",
                               "OpOutTray4"};
  for (size_t i = 0; i < options.size(); ++i) std::snprintf(options[i].szOption, sizeof options[i].szOption, "%s", names[i]);
  return {
      {"supplies", [] { return MibMrkSupRequest("127.0.0.1", 12, supplies.data()) != FALSE; }},
      {"options", [] { return MibOptionRequest("127.0.0.1", 13, options.data()) != FALSE; }},
      {"access and options",
       [] {
         BOOL model = FALSE;
         return GetPrinterInfoMib("127.0.0.1", &model, 13, options.data(), 0, nullptr) != FALSE;
       }},
      {"forms",
       [] {
         MIB_OverlayInfo* info = MibOverlayRequest("127.0.0.1", 1);
         LocalFree(info);
         return info != nullptr;
       }},
      {"profiles",
       [] {
         MIB_ProfileInfo* info = MibProfileRequest("127.0.0.1", nullptr);
         LocalFree(info);
         return info != nullptr;
       }},
  };
}

}  // namespace

TEST_F(SnmpWalk, EveryQuestionEndsWithinItsBudgetWhateverTheDeviceAnswers) {
  // An agent naming another object in every answer held the supplies 40 s
  // and the forms and profiles 8 s; one that answers every object with one
  // text walked the profiles for 30 s. The budget is the product's 10 s,
  // shortened here.
  const std::chrono::milliseconds budget(500);
  devproc_state().question_budget = budget;
  devproc_state().read_community = "public";
  BindSnmpApi();
  const struct {
    const char* name;
    FakeAgent::Script script;
    std::vector<std::string> answered;  // the questions that end with an answer
  } agents[] = {
      {"another object",
       [](std::optional<int32_t> id, const Bytes&) {
         if (!id) return std::vector<Bytes>{};
         return std::vector<Bytes>{answer({.id = *id, .name = "1.3.6.1.2.1.1.5.0"})};
       },
       {}},
      {"one text for every object",
       [](std::optional<int32_t> id, const Bytes& request) {
         if (!id) return std::vector<Bytes>{};
         return std::vector<Bytes>{
             answer({.id = *id, .name = snmp_test::request_name(request), .value = tlv(0x04, snmp_test::octets("p"))})};
       },
       // Texts where numbers belong: no option or supply is found, and the
       // walks, whose rows all have a file name, run to the deadline.
       {"supplies", "options", "access and options"}},
  };
  for (const auto& a : agents) {
    SCOPED_TRACE(a.name);
    FakeAgent agent(a.script);
    platform::set_snmp_port(agent.port());
    for (const Question& q : questions()) {
      SCOPED_TRACE(q.name);
      SetLastError(0);
      const auto start = Clock::now();
      const bool answered = q.ask();
      const auto took = Clock::now() - start;
      const bool expected = std::find(a.answered.begin(), a.answered.end(), q.name) != a.answered.end();
      EXPECT_EQ(answered, expected);
      if (!expected) EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
      EXPECT_LT(took, budget + std::chrono::milliseconds(1500));
    }
  }
}
