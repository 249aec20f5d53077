// The built-in SNMP manager's wire format: the GetRequest bytes it sends,
// the object identifiers it takes from text, and the answers it reads, with
// every malformed answer refused before anything is stored.
#include "snmp_wire.h"

#include <snmp_ber.h>

#include <platform/errors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using snmp_test::answer;
using snmp_test::Answer;
using snmp_test::Bytes;
using snmp_test::tlv;

// Reads two digits and steps over one separator, so the last pair needs no space after it. A
// literal split over two source lines must keep the space at the join, or the pairs after it
// shift.
Bytes hex(std::string_view text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size(); i += 3) out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return out;
}

// A one-binding list holding the arcs of text, freed with the list.
struct OneName {
  // Takes the text by value because the converter wants a writable buffer. The binding comes from
  // BuiltinMemAlloc, since the destructor hands the list to BuiltinVarBindListFree. A refused text
  // shows only in ok, which callers have to check before using the name.
  explicit OneName(std::string text) {
    list.list = static_cast<SnmpVarBind*>(BuiltinMemAlloc(sizeof(SnmpVarBind)));
    list.len = 1;
    ok = BuiltinStrToOid(text.data(), &list.list[0].name);
  }
  ~OneName() { BuiltinVarBindListFree(&list); }
  SnmpVarBindList list{};
  BOOL ok = FALSE;
};

// The lengths nest: the name and its NULL take 12 octets (0c), the binding list 14 (0e), the PDU
// 26 (1a) and the message 39 (27). The id 257 is 01 01, and the arcs 1.3 share one octet, 1 * 40 +
// 3 = 43 or 2b.
TEST(SnmpRequest, GetRequestBytes) {
  OneName name(".1.3.6.1.2.1.1.2.0");
  ASSERT_TRUE(name.ok);
  Bytes out;
  ASSERT_TRUE(EncodeSnmpRequest("public", 257, SNMP_PDU_GET, name.list, out));
  EXPECT_EQ(out, hex("30 27 02 01 00 04 06 70 75 62 6c 69 63 a0 1a 02 02 01 01 02 01 00 02 01 00 30 0e 30 0c 06 08 "
                     "2b 06 01 02 01 01 02 00 05 00"));

  // Without a community the octet string is left out.
  ASSERT_TRUE(EncodeSnmpRequest(nullptr, 257, SNMP_PDU_GET, name.list, out));
  // The message is shorter by the 8 octets of the community, 39 - 8 = 31 or 1f. The buffer still
  // held the first request, so this also shows that the encoder replaces its contents and does not
  // append.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 7), hex("30 1f 02 01 00 a0 1a"));
}

// Integers take the fewest octets that keep their sign: 128 needs a leading 00 because 80 alone
// would read as -128. Lengths up to 127 take one octet, and from 128 on the encoder starts with
// the two-octet form 82, not 81.
TEST(SnmpRequest, IntegersAndLengths) {
  const struct {
    int32_t value;
    const char* bytes;
  } integers[] = {{0, "00"},          {127, "7f"},          {128, "00 80"},          {257, "01 01"},
                  {32768, "00 80 00"}, {65535, "00 ff ff"}, {-1, "ff"},            {-129, "ff 7f"},
                  {0x7FFFFFFF, "7f ff ff ff"}, {INT32_MIN, "80 00 00 00"}};
  for (const auto& c : integers) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(BerInteger(c.value), hex(c.bytes));
  }
  const struct {
    size_t length;
    const char* header;
  } lengths[] = {{127, "04 7f"}, {128, "04 82 00 80"}, {200, "04 82 00 c8"}, {65535, "04 82 ff ff"},
                 {65536, "04 83 01 00 00"}, {16777216, "04 84 01 00 00 00"}};
  for (const auto& c : lengths) {
    SCOPED_TRACE(c.length);
    Bytes out;
    BerAppend(out, ASN_OCTETSTRING, Bytes(c.length));
    const Bytes want = hex(c.header);
    // Compares the total size first, so that the header can be cut from the front without running
    // past the end.
    ASSERT_EQ(out.size(), want.size() + c.length);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(want.size())), want);
  }
}

// The text form is lenient about dots, leading, doubled or trailing, and about leading zeros, but
// strict about values: the first arc is at most 2, the second at most 39, an arc fits 32 bits, and
// there are at least two arcs.
TEST(SnmpRequest, ObjectIdentifiersFromText) {
  const struct {
    const char* text;
    std::vector<UINT> arcs;  // empty: refused
  } cases[] = {
      {".1.3.6.1.2.1.1.2.0", {1, 3, 6, 1, 2, 1, 1, 2, 0}},
      {"1.3.6.1.2.1.1.2.0", {1, 3, 6, 1, 2, 1, 1, 2, 0}},
      {"1..3.6.", {1, 3, 6}},
      {"2.39", {2, 39}},
      {"1.3.4294967295", {1, 3, 4294967295u}},
      {"3.1", {}},
      {"1.40", {}},
      {"1", {}},
      {"", {}},
      {"1.3.6.x", {}},
      {"1.3 .6", {}},
      {"1.3.4294967296", {}},
      {"1.3.000000000000000000000000007", {1, 3, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The length of 99 is a marker: a refused text must leave the caller's structure as it was.
    AsnObjectIdentifier oid{99, nullptr};
    std::string text = c.text;
    const BOOL ok = BuiltinStrToOid(text.data(), &oid);
    ASSERT_EQ(ok != FALSE, !c.arcs.empty());
    if (!ok) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
      EXPECT_EQ(oid.idLength, 99u);  // untouched
      continue;
    }
    EXPECT_EQ(std::vector<UINT>(oid.ids, oid.ids + oid.idLength), c.arcs);
    BuiltinOidFree(&oid);
    EXPECT_TRUE(oid.ids == nullptr);  // a packed field: compared, never bound to a reference
  }

  std::string arcs128 = "1.3", arcs129;
  // Adds 126 arcs to the two already there, which makes 128, the longest identifier accepted; one
  // more is refused.
  for (int i = 2; i < 128; ++i) arcs128 += ".1";
  arcs129 = arcs128 + ".1";
  AsnObjectIdentifier oid{};
  ASSERT_TRUE(BuiltinStrToOid(arcs128.data(), &oid));
  EXPECT_EQ(oid.idLength, 128u);
  BuiltinOidFree(&oid);
  EXPECT_FALSE(BuiltinStrToOid(arcs129.data(), &oid));
}

// These names are built by hand, without the text converter, so the encoder's own checks are what
// refuses them. The size limit applies to the encoded octets: 32 arcs of 5 octets and the shared
// first octet make 161, while 25 such arcs make 126 and pass.
TEST(SnmpRequest, NamesTheEncoderCannotTakeAreRefused) {
  UINT too_big_first[] = {3, 1};
  UINT too_big_second[] = {1, 40};
  UINT one[] = {1};
  std::vector<UINT> long_name(2 + 32, 0xFFFFFFFF);  // 5 octets per arc: over 128 octets
  long_name[0] = 1;
  long_name[1] = 3;
  std::vector<UINT> fits(2 + 25, 0xFFFFFFFF);  // 1 + 125 octets
  fits[0] = 1;
  fits[1] = 3;
  const struct {
    const char* name;
    AsnObjectIdentifier oid;
    bool ok;
  } cases[] = {
      {"first arc 3", {2, too_big_first}, false},
      {"second arc 40", {2, too_big_second}, false},
      {"one arc", {1, one}, false},
      {"no arcs", {0, nullptr}, false},
      {"over 128 octets", {static_cast<UINT>(long_name.size()), long_name.data()}, false},
      {"126 octets", {static_cast<UINT>(fits.size()), fits.data()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The binding borrows the local arrays, so this list must not go to BuiltinVarBindListFree.
    SnmpVarBind binding{c.oid, {}};
    SnmpVarBindList list{&binding, 1};
    // One marker octet shows that a refused request leaves the output buffer unchanged.
    Bytes out{0xEE};
    EXPECT_EQ(EncodeSnmpRequest("public", 300, SNMP_PDU_GET, list, out), c.ok);
    if (!c.ok) {
      EXPECT_EQ(out, Bytes{0xEE});
    }
  }
}

// The answer parser: a value stored only from a whole, well-formed answer.
struct Parsed {
  SnmpAnswer result;
  SnmpAnswerValue out;
  // Frees the value only after Taken. In the other cases out.value still holds the marker type and
  // owns nothing. The temporary binding has an empty name, so just the value is released.
  ~Parsed() {
    SnmpVarBind b{{}, out.value};
    if (result == SnmpAnswer::Taken) BuiltinVarBindFree(&b);
  }
};

// The answers ask sysObjectID unless asked names another object.
std::unique_ptr<Parsed> parse(const Bytes& datagram, std::string_view community = "public", int32_t id = 257,
                              std::string asked = "1.3.6.1.2.1.1.2.0") {
  // Kept behind a pointer so that the object is never copied: a copy would free the same value a
  // second time.
  auto p = std::make_unique<Parsed>();
  // Three marker values that the parser must leave in place when it refuses an answer;
  // expect_untouched looks for exactly these.
  p->out.error_status = 77;
  p->out.error_index = 78;
  p->out.value.asnType = 0xEE;
  OneName name(std::move(asked));
  EXPECT_TRUE(name.ok);
  p->result = ParseSnmpAnswer(datagram, community, id, &name.list.list[0].name, p->out);
  return p;
}

// Valid for results made by parse(), which sets the markers; call it only when the result is not
// Taken.
void expect_untouched(const Parsed& p) {
  EXPECT_EQ(p.out.error_status, 77);
  EXPECT_EQ(p.out.error_index, 78);
  EXPECT_EQ(p.out.value.asnType, 0xEE);
}

// An answer that reports an error is Taken as well, so a caller has to look at error_status before
// it uses the value. The groups after it cover numbers, octet strings and identifiers, which are
// stored in different members of the value.
TEST(SnmpAnswerParse, ValuesByType) {
  {
    auto p = parse(answer({.status = 2, .index = 1, .value = tlv(0x05, {})}));
    ASSERT_EQ(p->result, SnmpAnswer::Taken);
    EXPECT_EQ(p->out.error_status, 2);
    EXPECT_EQ(p->out.error_index, 1);
    EXPECT_EQ(p->out.value.asnType, ASN_NULL);
  }
  const struct {
    const char* name;
    Bytes value;
    // The 32 bits are stored in a signed field: Counter32 4294967295 becomes -1 and 2^31 becomes
    // INT32_MIN. Code that wants the counter has to convert the number back to unsigned.
    int32_t number;
  } numbers[] = {
      {"INTEGER -3", tlv(0x02, {0xFD}), -3},
      {"INTEGER 1000", tlv(0x02, {0x03, 0xE8}), 1000},
      {"Counter32 4294967295 in five octets", tlv(0x41, {0x00, 0xFF, 0xFF, 0xFF, 0xFF}), -1},
      {"Counter32 2^31 in five octets", tlv(0x41, {0x00, 0x80, 0x00, 0x00, 0x00}), INT32_MIN},
      {"Gauge32", tlv(0x42, {0x05}), 5},
      {"TimeTicks", tlv(0x43, {0x01, 0x00}), 256},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.name);
    auto p = parse(answer({.value = c.value}));
    ASSERT_EQ(p->result, SnmpAnswer::Taken);
    EXPECT_EQ(p->out.value.asnType, c.value[0]);
    EXPECT_EQ(p->out.value.asnValue.number, c.number);
  }
  // Over 127 octets, so that the length of the string, and of the levels around it, needs the long
  // form.
  const std::string long_text(200, 'x');
  const struct {
    const char* name;
    Bytes value;
    Bytes stored;
  } strings[] = {
      {"200-octet string, long-form length", tlv(0x04, snmp_test::octets(long_text)), snmp_test::octets(long_text)},
      {"IpAddress", tlv(0x40, {127, 0, 0, 1}), {127, 0, 0, 1}},
      {"Opaque", tlv(0x44, {0x9F, 0x78, 0x04}), {0x9F, 0x78, 0x04}},
      {"SEQUENCE", tlv(0x30, {0x05, 0x00}), {0x05, 0x00}},
  };
  for (const auto& c : strings) {
    SCOPED_TRACE(c.name);
    auto p = parse(answer({.value = c.value}));
    ASSERT_EQ(p->result, SnmpAnswer::Taken);
    EXPECT_EQ(p->out.value.asnType, c.value[0]);
    const AsnOctetString& s = p->out.value.asnValue.string;
    // Marks the bytes as memory owned by the value, which Parsed releases in its destructor.
    EXPECT_TRUE(s.dynamic);
    EXPECT_EQ(Bytes(s.stream, s.stream + s.length), c.stored);
  }
  {
    // The last arc is the largest that 32 bits hold and takes five octets on the wire.
    auto p = parse(answer({.value = tlv(0x06, snmp_test::oid("1.3.6.1.2.1.25.2.1.4294967295"))}));
    ASSERT_EQ(p->result, SnmpAnswer::Taken);
    const AsnObjectIdentifier& o = p->out.value.asnValue.object;
    EXPECT_EQ(std::vector<UINT>(o.ids, o.ids + o.idLength),
              (std::vector<UINT>{1, 3, 6, 1, 2, 1, 25, 2, 1, 4294967295u}));
  }
}

// The ids include 32768 and 65535, whose encoding needs a leading zero octet and would come back
// negative if that were lost. Flipping the lowest bit, 257 to 256, gives a well-formed answer to
// some other request, reported as ForeignId and not as a format error.
TEST(SnmpAnswerParse, RequestIdsAndCommunities) {
  for (int32_t id : {257, 32768, 65535, 0x7FFFFFFF}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(parse(answer({.id = id}), "public", id)->result, SnmpAnswer::Taken);
    EXPECT_EQ(parse(answer({.id = id ^ 1}), "public", id)->result, SnmpAnswer::ForeignId);
  }
  // A shorter, a longer, a differently cased and an empty community: the comparison has to cover
  // length and case, not just a common prefix.
  for (const char* community : {"publi", "public2", "Public", ""}) {
    SCOPED_TRACE(community);
    auto p = parse(answer({.community = community}));
    EXPECT_EQ(p->result, SnmpAnswer::WrongCommunity);
    expect_untouched(*p);
  }
}

// The names must agree in length and in all arcs. The column is a prefix of the object asked for,
// and the object is a prefix of the name with one arc more; both are refused, although id,
// community and value are in order.
TEST(SnmpAnswerParse, AnAnswerNamingAnotherObjectIsNoAnswer) {
  const std::string asked = "1.3.6.1.2.1.43.11.1.1.9.1.1";
  const struct {
    const char* name;
    std::string answered;
    SnmpAnswer result;
  } cases[] = {
      {"the object asked for", asked, SnmpAnswer::Taken},
      {"the next object of the table", "1.3.6.1.2.1.43.11.1.1.9.1.2", SnmpAnswer::OtherObject},
      {"the table's column", "1.3.6.1.2.1.43.11.1.1.9.1", SnmpAnswer::OtherObject},
      {"one arc more", asked + ".0", SnmpAnswer::OtherObject},
      {"another device's object", "1.3.6.1.2.1.1.2.0", SnmpAnswer::OtherObject},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = parse(answer({.name = c.answered, .value = tlv(0x02, {0x2A})}), "public", 257, asked);
    EXPECT_EQ(p->result, c.result);
    if (c.result != SnmpAnswer::Taken) expect_untouched(*p);
  }
  // Nothing asked (a request whose answer names the next object): any name.
  Parsed unchecked;
  unchecked.result = ParseSnmpAnswer(answer({.name = "1.3.6.1.2.1.1.5.0"}), "public", 257, nullptr, unchecked.out);
  EXPECT_EQ(unchecked.result, SnmpAnswer::Taken);
}

TEST(SnmpAnswerParse, MalformedAnswersStoreNothing) {
  std::string arcs33 = "1.3", arcs32 = "1.3";
  // Adds 31 arcs to the two present, 33 in all. An identifier value in an answer may have up to 32
  // arcs, fewer than the 128 the text converter takes.
  for (int i = 2; i < 33; ++i) arcs33 += ".7";
  for (int i = 2; i < 32; ++i) arcs32 += ".7";
  Bytes two_octet_null = answer({});
  two_octet_null.push_back(0);  // trailing bytes after the message are not read
  // The same answer with its outer length in other forms: one, four and five
  // length octets.
  auto relength = [](const char* header) {
    // Swaps the tag and the single length octet for the given header and repeats that octet at its
    // end. This works while the message is shorter than 128 octets, because its length then sits
    // in one octet.
    Bytes whole = answer({});
    Bytes out = hex(header);
    out.push_back(whole[1]);
    out.insert(out.end(), whole.begin() + 2, whole.end());
    return out;
  };
  const struct {
    const char* name;
    // Some cases in numbers: 90 80 80 80 00 is 16 * 2^28 = 2^32, one above the largest arc; 86
    // announces a further octet that never comes; in the last case the string claims 6 octets
    // although its parent's 5 are used up, even though the datagram does contain them.
    Bytes datagram;
  } cases[] = {
      {"empty", {}},
      {"GetRequest echoed back", answer({.pdu = 0xA0})},
      {"value type 0x46", answer({.value = tlv(0x46, {0x01})})},
      {"BIT STRING value", answer({.value = tlv(0x03, {0x00})})},
      {"unsigned 0x47 value", answer({.value = tlv(0x47, {0x01})})},
      {"33 arcs", answer({.value = tlv(0x06, snmp_test::oid(arcs33))})},
      {"arc above 32 bits", answer({.value = tlv(0x06, {0x2B, 0x06, 0x90, 0x80, 0x80, 0x80, 0x00})})},
      {"arc cut off", answer({.value = tlv(0x06, {0x2B, 0x86})})},
      {"empty identifier", answer({.value = tlv(0x06, {})})},
      {"empty INTEGER", answer({.value = tlv(0x02, {})})},
      {"length 84 ff ff ff ff", hex("30 84 ff ff ff ff 02 01 00")},
      {"indefinite length", hex("30 80 02 01 00 00 00")},
      {"length of five octets", relength("30 85 00 00 00 00")},
      {"not a SEQUENCE", hex("31 03 02 01 00")},
      {"community not a string", hex("30 06 02 01 00 02 01 00")},
      {"inner length past its parent", hex("30 05 02 01 00 04 06 70 75 62 6c 69 63")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = parse(c.datagram);
    EXPECT_EQ(p->result, SnmpAnswer::BadFormat);
    expect_untouched(*p);
  }
  // Accepted neighbours of the refused cases: 32 arcs, a trailing octet, and the same length in
  // one and in four octets. They show that the refusals come from the fault itself and not from
  // the way the test builds its messages.
  EXPECT_EQ(parse(answer({.value = tlv(0x06, snmp_test::oid(arcs32))}))->result, SnmpAnswer::Taken);
  EXPECT_EQ(parse(two_octet_null)->result, SnmpAnswer::Taken);
  EXPECT_EQ(parse(relength("30 81"))->result, SnmpAnswer::Taken);
  EXPECT_EQ(parse(relength("30 84 00 00 00"))->result, SnmpAnswer::Taken);

  // Every cut of a valid answer.
  const Bytes whole = answer({.value = tlv(0x04, snmp_test::octets("tray"))});
  // Runs from the empty datagram to one octet short. The outer length then promises more than is
  // there, so each cut has to end as BadFormat, with no part of the value stored.
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    auto p = parse(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    EXPECT_EQ(p->result, SnmpAnswer::BadFormat);
    expect_untouched(*p);
  }
}

}  // namespace
