// The built-in SNMP manager against a scripted agent on 127.0.0.1: what it
// takes, what it refuses with which last error, how long it waits, and that
// a refused answer stores nothing. The last tests go through devproc's
// exports as its callers bind them.
#include "fake_agent.h"

#include "support/deliverable.h"
#include "support/temp_root.h"

#include <snmp_api.h>
#include <snmp_ber.h>

#include <common/records/device_query_records.h>
#include <common/peers/devproc_calls.h>

#include <platform/root.h>
#include <platform/winsock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using snmp_test::answer;
using snmp_test::Answer;
using snmp_test::Bytes;
using snmp_test::FakeAgent;
using snmp_test::tlv;
using Clock = std::chrono::steady_clock;

// Planted as the last error before a call, so a test can tell an error the call set from one it
// left alone.
constexpr DWORD kUntouched = 0xC0FFEE;

// One session of the built-in manager to 127.0.0.1, its port sent to port.
class Manager {
 public:
  // The port goes into the shared platform setting before the session opens, so two live Managers
  // would also share it. SnmpMgrOpen takes writable text, hence the local copies. They end with
  // this constructor, so the session can't go on using them.
  Manager(uint16_t port, const char* community = "public", int timeout = 150, int retries = 1)
      : api_(BuiltinSnmpApi()) {
    platform::set_snmp_port(port);
    std::string agent = "127.0.0.1";
    std::string c = community;
    session_ = api_.SnmpMgrOpen(agent.data(), c.data(), timeout, retries);
  }
  ~Manager() {
    api_.SnmpMgrClose(session_);
    platform::set_snmp_port(0);
  }
  explicit operator bool() const { return session_ != nullptr; }

  struct Result {
    BOOL ok;
    DWORD error;
    // 77 and 78 are markers: if they are still there after a request, nothing was stored.
    AsnInteger status = 77, index = 78;
    AsnAny value{};
    Bytes octets;  // of a value kept as bytes
  };
  // One GET of text. The binding is freed before this returns: only the
  // value's type and number are left to look at.
  Result get(std::string text = "1.3.6.1.2.1.1.2.0") {
    // The array comes from the API's own allocator because SnmpUtilVarBindListFree below gives it
    // back.
    SnmpVarBindList list{static_cast<SnmpVarBind*>(api_.SnmpUtilMemAlloc(sizeof(SnmpVarBind))), 1};
    api_.SnmpMgrStrToOid(text.data(), &list.list[0].name);
    list.list[0].value.asnType = ASN_NULL;
    Result r{};
    r.status = 77;
    r.index = 78;
    // Set after the name is converted, so that whatever stands here afterwards comes from the
    // request alone.
    SetLastError(kUntouched);
    r.ok = api_.SnmpMgrRequest(session_, SNMP_PDU_GET, &list, &r.status, &r.index);
    r.error = GetLastError();
    // This copies the struct, not the bytes it points to. The pointer in r.value goes stale when
    // the list is freed, so octets must be filled before that.
    r.value = list.list[0].value;
    const AsnOctetString& o = r.value.asnValue.string;
    // These three types share the pointer-and-length form of the union. For a number the same
    // memory would be read as a pointer.
    if (r.value.asnType == ASN_IPADDRESS || r.value.asnType == ASN_OPAQUE || r.value.asnType == ASN_OCTETSTRING)
      r.octets.assign(o.stream, o.stream + o.length);
    api_.SnmpUtilVarBindListFree(&list);
    return r;
  }

 private:
  SnmpApiTable api_;
  LPSNMP_MGR_SESSION session_ = nullptr;
};

// Answers every request with the datagrams make gives for its id.
FakeAgent::Script answering(std::function<std::vector<Bytes>(int32_t id)> make) {
  // make is copied into the script, but what make itself captured by reference must outlive the
  // agent. A request whose id can't be read gets no datagram.
  return [make](std::optional<int32_t> id, const Bytes&) { return id ? make(*id) : std::vector<Bytes>{}; };
}

// Each request draws two datagrams: one with the previous id and the number 9, then one with its
// own id and 0x2A, which is 42. Seeing 42 twice on one session shows the first was dropped both
// times. The second round's left-over carries 257, an id this session really used. An error status
// inside the answer is handed on, and the call still succeeds.
TEST(SnmpTransport, AnswersAreTakenByTheirRequestId) {
  std::vector<int32_t> ids;
  FakeAgent agent([&](std::optional<int32_t> id, const Bytes&) {
    ids.push_back(id.value_or(-1));
    // A left-over answer to an earlier request comes first.
    return std::vector<Bytes>{answer({.id = *id - 1, .value = tlv(0x02, {0x09})}),
                              answer({.id = *id, .status = 2, .index = 1, .value = tlv(0x02, {0x2A})})};
  });
  Manager m(agent.port());
  ASSERT_TRUE(m);
  for (int i = 0; i < 2; ++i) {
    auto r = m.get();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.value.asnType, ASN_INTEGER);
    EXPECT_EQ(r.value.asnValue.number, 42);
  }
  // A session's ids start at 257 and go up by one for each request.
  EXPECT_EQ(ids, (std::vector<int32_t>{257, 258}));
}

TEST(SnmpTransport, AddressesAndOpaqueValuesAreKeptAsBytes) {
  // An IpAddress, an Opaque and an octet string. The 300 letters don't fit a one-byte length, so
  // this answer also needs the long length form.
  const Bytes values[] = {tlv(0x40, {192, 168, 0, 7}), tlv(0x44, {0x9F, 0x78, 0x04, 0x3F}),
                          tlv(0x04, Bytes(300, 'a'))};
  for (const Bytes& value : values) {
    SCOPED_TRACE(int(value[0]));
    FakeAgent agent(answering([&](int32_t id) { return std::vector<Bytes>{answer({.id = id, .value = value})}; }));
    Manager m(agent.port());
    auto r = m.get();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.asnType, value[0]);
    // An encoded value ends with its content, so the kept bytes must equal its tail. An empty
    // result would match an empty tail, which is why the size is checked as well.
    EXPECT_EQ(r.octets, Bytes(value.end() - static_cast<long>(r.octets.size()), value.end()));
    EXPECT_EQ(r.octets.size(), value[0] == 0x04 ? 300u : 4u);
  }
}

// With four foreign answers the fifth datagram is the right one and its 7 is taken. With five the
// request ends at the fifth, although the right answer follows as the sixth.
TEST(SnmpTransport, ForeignAnswersAreCountedInARow) {
  for (int foreign : {4, 5}) {
    SCOPED_TRACE(foreign);
    FakeAgent agent(answering([foreign](int32_t id) {
      std::vector<Bytes> out;
      for (int i = 0; i < foreign; ++i) out.push_back(answer({.id = id + 100 + i}));
      out.push_back(answer({.id = id, .value = tlv(0x02, {0x07})}));
      return out;
    }));
    Manager m(agent.port());
    auto r = m.get();
    if (foreign < 5) {
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.value.asnValue.number, 7);
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, ERROR_PATH_NOT_FOUND);
      EXPECT_EQ(r.status, 77);
      EXPECT_EQ(r.value.asnType, ASN_NULL);
    }
  }
}

TEST(SnmpTransport, AnswersOfAnotherObjectAreDroppedLikeForeignOnes) {
  // The right id, another object's binding: no answer to this GET. The wait
  // goes on for the one asked for, and five in a row end the request.
  const std::string asked = "1.3.6.1.2.1.43.11.1.1.8.1.1";
  for (int others : {4, 5}) {
    SCOPED_TRACE(others);
    FakeAgent agent(answering([&](int32_t id) {
      std::vector<Bytes> out;
      // Four others take the names ending in .2 to .5, five go on to .6. None is the .1 that was
      // asked for.
      for (int i = 0; i < others; ++i)
        out.push_back(answer({.id = id, .name = "1.3.6.1.2.1.43.11.1.1.8.1." + std::to_string(i + 2),
                              .value = tlv(0x02, {0x09})}));
      out.push_back(answer({.id = id, .name = asked, .value = tlv(0x02, {0x07})}));
      return out;
    }));
    Manager m(agent.port());
    auto r = m.get(asked);
    if (others < 5) {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(r.value.asnValue.number, 7);
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, ERROR_PATH_NOT_FOUND);
      EXPECT_EQ(r.value.asnType, ASN_NULL);
    }
  }
}

// Each case gets its own agent and session, so no late datagram or id carries over. Besides the
// error, the planted status, index and ASN_NULL must all survive, including where the fault sits
// in the value, after status and index were readable.
TEST(SnmpTransport, RefusedAnswersGiveTheirErrorAndStoreNothing) {
  std::string arcs33 = "1.3";
  // The loop adds 31 arcs to the two of "1.3". On the wire the first two share a byte, so 33 arcs
  // take only 32 bytes.
  for (int i = 2; i < 33; ++i) arcs33 += ".1";
  const Bytes valid = answer({.value = tlv(0x04, snmp_test::octets("Tray 1"))});
  struct Case {
    std::string name;
    std::function<Bytes(int32_t)> make;
    DWORD error;
  };
  // A wrong community gives ERROR_ACCESS_DENIED, everything malformed ERROR_BAD_FORMAT. "publi"
  // shows that the whole length is compared, not just the common characters. The length 84 ff ff
  // ff ff claims 4294967295 bytes in a datagram of nine. 0xA0 is the tag of a request, where an
  // answer has 0xA2.
  std::vector<Case> cases = {
      {"community differs", [](int32_t id) { return answer({.id = id, .community = "private"}); }, ERROR_ACCESS_DENIED},
      {"community is a prefix", [](int32_t id) { return answer({.id = id, .community = "publi"}); },
       ERROR_ACCESS_DENIED},
      {"length 84 ff ff ff ff", [](int32_t) { return Bytes{0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x00}; },
       ERROR_BAD_FORMAT},
      {"GetRequest echoed", [](int32_t id) { return answer({.id = id, .pdu = 0xA0}); }, ERROR_BAD_FORMAT},
      {"type 0x46", [](int32_t id) { return answer({.id = id, .value = tlv(0x46, {0x01})}); }, ERROR_BAD_FORMAT},
      {"33 arcs", [arcs33](int32_t id) { return answer({.id = id, .value = tlv(0x06, snmp_test::oid(arcs33))}); },
       ERROR_BAD_FORMAT},
  };
  // Every cut of a valid answer (its id is always 257: each case has a new session).
  for (size_t n = 1; n < valid.size(); ++n)
    cases.push_back({"cut at " + std::to_string(n), [valid, n](int32_t) {
                       // The outer length still tells the full size, so each cut message announces
                       // more than it holds. The shortest is the lone tag 0x30.
                       return Bytes(valid.begin(), valid.begin() + static_cast<long>(n));
                     },
                     ERROR_BAD_FORMAT});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAgent agent(answering([&](int32_t id) { return std::vector<Bytes>{c.make(id)}; }));
    Manager m(agent.port());
    auto r = m.get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.status, 77);
    EXPECT_EQ(r.index, 78);
    EXPECT_EQ(r.value.asnType, ASN_NULL);
  }
}

// Two retries make three sends, and each waits its full 150 ms: 3 x 150 = 450 ms at the least. The
// upper bound is loose, to leave room for a slow machine.
TEST(SnmpTransport, SilenceWaitsTheSessionTimeOutPerSend) {
  FakeAgent agent([](std::optional<int32_t>, const Bytes&) { return std::vector<Bytes>{}; });
  Manager m(agent.port(), "public", 150, 2);
  const auto start = Clock::now();
  auto r = m.get();
  const auto elapsed = Clock::now() - start;
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, SNMP_MGMTAPI_TIMEOUT);
  EXPECT_EQ(agent.requests(), 3);
  EXPECT_GE(elapsed, std::chrono::milliseconds(450));
  EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
}

TEST(SnmpTransport, AForeignAnswerDoesNotExtendTheWait) {
  // Each send draws one foreign answer, then nothing: the wait for the right
  // one ends with the send's time-out, and the request with 4102.
  FakeAgent agent(answering([](int32_t id) { return std::vector<Bytes>{answer({.id = id + 1})}; }));
  Manager m(agent.port(), "public", 150, 1);
  const auto start = Clock::now();
  auto r = m.get();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, SNMP_MGMTAPI_TIMEOUT);
  // One send and one retry bring two foreign answers in all, too few for the limit of five, so the
  // time-out is what ends the request.
  EXPECT_EQ(agent.requests(), 2);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
}

TEST(SnmpTransport, NoAgentAndUnencodableNames) {
  {
    // Opening succeeds with nobody listening; the failure shows only when a request is made.
    Manager m(snmp_test::unused_udp_port());
    ASSERT_TRUE(m);
    auto r = m.get();
    EXPECT_FALSE(r.ok);
    // All ones, and not SNMP_MGMTAPI_TIMEOUT: a port without a listener is told apart from a
    // silent agent.
    EXPECT_EQ(r.error, 0xFFFFFFFFu);
  }
  FakeAgent agent(answering([](int32_t id) { return std::vector<Bytes>{answer({.id = id})}; }));
  // This Manager sends nothing; it points the port setting at the agent for the session opened by
  // hand below.
  Manager m(agent.port());
  SnmpApiTable api = BuiltinSnmpApi();
  // BER packs the first two arcs into one number as 40 * first + second, with a first arc of 0 to
  // 2, so 3.1 can't be encoded. Name and binding live on the stack and must not go to
  // SnmpUtilVarBindListFree.
  UINT bad[] = {3, 1};
  SnmpVarBind binding{{2, bad}, {}};
  SnmpVarBindList list{&binding, 1};
  AsnInteger status = 77;
  SetLastError(kUntouched);
  std::string agent_text = "127.0.0.1", community = "public";
  LPSNMP_MGR_SESSION s = api.SnmpMgrOpen(agent_text.data(), community.data(), 150, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(api.SnmpMgrRequest(s, SNMP_PDU_GET, &list, &status, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(status, 77);
  api.SnmpMgrClose(s);
  // The name is refused before anything is sent.
  EXPECT_EQ(agent.requests(), 0);
}

TEST(SnmpTransport, TheSessionKeepsItsOwnCommunity) {
  FakeAgent agent(answering([](int32_t id) { return std::vector<Bytes>{answer({.id = id, .community = "Secret1"})}; }));
  platform::set_snmp_port(agent.port());
  SnmpApiTable api = BuiltinSnmpApi();
  std::string agent_text = "127.0.0.1";
  char community[] = "Secret1";
  LPSNMP_MGR_SESSION s = api.SnmpMgrOpen(agent_text.data(), community, 150, 0);
  ASSERT_NE(s, nullptr);
  // Seven bytes cover the text and leave its terminator. A session that had kept the pointer would
  // now compare "xxxxxxx" with the agent's "Secret1" and refuse the answer.
  std::memset(community, 'x', 7);  // the caller's text is gone
  SnmpVarBindList list{static_cast<SnmpVarBind*>(api.SnmpUtilMemAlloc(sizeof(SnmpVarBind))), 1};
  std::string name = "1.3.6.1.2.1.1.2.0";
  ASSERT_TRUE(api.SnmpMgrStrToOid(name.data(), &list.list[0].name));
  EXPECT_TRUE(api.SnmpMgrRequest(s, SNMP_PDU_GET, &list, nullptr, nullptr)) << GetLastError();
  api.SnmpUtilVarBindListFree(&list);
  // Freeing also clears the list's pointer, so the caller is left with no stale address.
  EXPECT_TRUE(list.list == nullptr);
  api.SnmpMgrClose(s);
  platform::set_snmp_port(0);
}

// devproc's own queries over the same transport, loaded through the loader.
class SnmpExports : public testing_support::RootTest {
 protected:
  // TearDown runs even when an ASSERT leaves the test early, so the port setting doesn't leak into
  // the next test.
  void TearDown() override { platform::set_snmp_port(0); }
};

// Status 5 with a NULL value still proves that the device answered this community, and that is
// enough for access. An empty or null address is refused.
TEST_F(SnmpExports, AccessIsAnAnswerWhateverItsStatus) {
  FakeAgent agent(answering([](int32_t id) {
    return std::vector<Bytes>{answer({.id = id, .status = 5, .index = 1, .value = tlv(0x05, {})})};
  }));
  platform::set_snmp_port(agent.port());
  testing_support::Deliverable devproc("devproc");
  auto access = devproc.get<peers::devproc::MIB_IsAccessOKFn>("MIB_IsAccessOK");
  ASSERT_NE(access, nullptr);
  char address[] = "127.0.0.1";
  EXPECT_TRUE(access(address));
  char empty[] = "";
  SetLastError(kUntouched);
  EXPECT_FALSE(access(empty));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(access(nullptr));
}

TEST_F(SnmpExports, AFailedRequestEndsItsOptionWithoutAValue) {
  // The memory card's first candidate is answered with no identifier, its
  // second not at all usefully (a malformed answer), every later request
  // with a removable disk.
  int seen = 0;
  FakeAgent agent([&](std::optional<int32_t> id, const Bytes& request) {
    // Counted before the id is checked, so the number keeps step with the requests received.
    ++seen;
    const std::string name = snmp_test::request_name(request);
    if (!id) return std::vector<Bytes>{};
    if (seen == 1) return std::vector<Bytes>{answer({.id = *id, .name = name, .value = tlv(0x05, {})})};
    // The sequence claims three bytes and holds two.
    if (seen == 2) return std::vector<Bytes>{Bytes{0x30, 0x03, 0x02, 0x01}};
    return std::vector<Bytes>{
        answer({.id = *id, .name = name, .value = tlv(0x06, snmp_test::oid("1.3.6.1.2.1.25.2.1.5"))})};
  });
  platform::set_snmp_port(agent.port());
  testing_support::Deliverable devproc("devproc");
  auto request = devproc.get<peers::devproc::MIB_OptionRequestFn>("MIB_OptionRequest");
  // "stale" shows that a failed option is emptied and not just left as it was.
  OptionReqItem rows[2] = {{"OpMemoryCard1", "stale"}, {"OpDuplex", "stale"}};
  char address[] = "127.0.0.1";
  ASSERT_TRUE(request(address, 2, rows));
  EXPECT_STREQ(rows[0].szValue, "");
  EXPECT_STREQ(rows[1].szValue, "EnaOpDuplex");
  // Two requests for the memory card and one for the duplex unit. Had the card's search gone on
  // after the malformed answer, the third answer would have given it a value.
  EXPECT_EQ(agent.requests(), 3);
}

TEST_F(SnmpExports, AnIncompleteSystemLibraryPairLeavesTheQueriesUnbound) {
  // Two libraries that load but hold no SNMP entry point stand in the system
  // folder under the system libraries' names.
  auto sys = platform::system_dir();
  ASSERT_TRUE(sys);
  // Both files are in place before devproc is loaded.
  for (const char* name : {"MGMTAPI.DLL", "SNMPAPI.DLL"})
    std::filesystem::copy_file(root_.driver_dir() / "dialogres.so", *sys / name);
  FakeAgent agent(answering([](int32_t id) { return std::vector<Bytes>{answer({.id = id})}; }));
  platform::set_snmp_port(agent.port());
  testing_support::Deliverable devproc("devproc");
  auto access = devproc.get<peers::devproc::MIB_IsAccessOKFn>("MIB_IsAccessOK");
  char address[] = "127.0.0.1";
  SetLastError(kUntouched);
  EXPECT_FALSE(access(address));
  // No request went out and no error was set: with the pair present but unusable, the built-in
  // manager doesn't step in.
  EXPECT_EQ(GetLastError(), kUntouched);
  EXPECT_EQ(agent.requests(), 0);
}

}  // namespace
