// The middle-server login description cache: the stored value byte for
// byte, what reads back for every kind of item, the default answers, and
// the refresh a device session runs.
#include "cipher_fixture.h"

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/middle_server_cache.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {


using cipher_testing::hex;
using cipher_testing::kAes16;
using cipher_testing::kAesAbcde;

// Clears the field before copying, so a shorter text leaves nothing of a longer one when a test
// sets the same field again. A text as long as the field or longer is cut to N bytes and gets no
// NUL, which several tests use on purpose.
template <size_t N>
void set(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

// Stops at the end of the field when there is no NUL, so filled fields can be compared too.
template <size_t N>
std::string text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Clears the whole object after construction, padding included, so whatever a test does not set
// reads as 0 or as empty text.
std::unique_ptr<MiddleServerSetting> blank_setting() {
  auto s = std::make_unique<MiddleServerSetting>();
  std::memset(static_cast<void*>(s.get()), 0, sizeof *s);
  return s;
}

// One item of every kind, texts near or past their limits.
std::unique_ptr<MiddleServerSetting> every_kind() {
  auto s = blank_setting();
  set(s->szName, "Campus print");
  set(s->szClosing, "Thank you");
  // The position matters, since the tests address items by index: items 0 to 6 have kinds 1 to 7,
  // items 7 and 8 have kinds 9 and 10, and kind 8 comes last.
  const BYTE kinds[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 8};
  s->nCount = static_cast<int16_t>(std::size(kinds));
  for (size_t i = 0; i < std::size(kinds); ++i) {
    MiddleServerItem& it = s->items[i];
    // A different lead byte and key for each item makes a swapped or shifted item show up when it
    // is read back.
    it.byLead = static_cast<BYTE>(0xA0 + i);
    set(it.szLabel, i == 0 ? "abcde" : "Label " + std::to_string(i));
    set(it.szDescription, i == 0 ? "0123456789abcdef" : "Description");
    set(it.szKey, "key" + std::to_string(i));
    set(it.szExtra, "extra8ch");  // fills its 8 bytes, no NUL
    it.byDisplayMode = 1;
    it.byInputMode = 3;
    it.byKind = kinds[i];
  }
  MiddleServerItem* it = s->items;
  set(it[0].szTextDefault, std::string(300, 't'));  // past the 255 that come back
  it[0].byTextStyle = 2;
  it[0].byTextClass = 3;
  it[0].byTextMinLength = 4;
  it[1].nNumberDefault = -123456;
  it[1].byNumberStyle = 1;
  it[1].nNumberMin = -200000;
  it[1].nNumberMax = 2000000000;
  it[2].byChoiceDefault = 7;  // any non-zero choice reads back as the first
  set(it[2].szChoiceFirst, "Colour");
  set(it[2].szChoiceSecond, "Mono");
  it[3].nYear = 2026;
  set(it[3].szMonth, "12");
  set(it[3].szDay, "14");
  set(it[3].szHour, "23");
  set(it[3].szMinute, "05");
  set(it[3].szZoneHours, "+5");
  set(it[3].szZoneMinutes, "20");
  it[3].byDateLayout = 4;
  set(it[4].szMessage, "Ask the help desk for a code.");
  set(it[5].szListDefault, "B2");
  it[5].byListReserved = 9;
  it[5].byListCount = 3;
  // The keys become a2, b2 and c2, so the default "B2" matches entry 1 only when case is ignored.
  // Each text has 7 + 140 = 147 characters, more than the 127 that come back.
  for (int e = 0; e < 3; ++e) {
    set(it[5].listEntries[e].szKey, std::string(1, static_cast<char>('a' + e)) + "2");
    set(it[5].listEntries[e].szText, "Entry " + std::to_string(e) + std::string(140, '.'));
  }
  it[6].byTableLead = 5;
  set(it[6].szColumns[0], "Code");
  set(it[6].szColumns[19], "Last column");
  // Two rows are declared but only row 1 is filled: an empty first row must not end the table.
  it[6].byTableCount = 2;
  set(it[6].tableEntries[1].szKey, "row2");
  set(it[6].tableEntries[1].szText, "Second row");
  set(it[7].ext9.szDefault, "nine");
  set(it[7].ext9.szText32, std::string(32, 'x'));
  set(it[7].ext9.szText16, "sixteen");
  it[7].ext9.byClass = 2;
  it[7].ext9.byMinLength = 6;
  set(it[8].ext10.szDefault, "ten");
  it[8].ext10.byMinLength = 1;
  set(it[9].szTextDefault, "kind 8 carries no block");
  return s;
}

// Gives the tests raw access to the registry values behind the MSAuth functions, so they can check
// the stored bytes and also damage them.
class MiddleServerCache : public cipher_testing::PrinterWithKeys {
 protected:

  UniqueHKey key() {
    UniqueHKey k;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    EXPECT_TRUE(MSAuth_OpenSettingKey(printer_.get(), k));
    return k;
  }
  // Asks for the size first and for the bytes second. An absent value gives nullopt, and two
  // absent values compare equal, so a test that compares two of them must also check that one
  // exists.
  std::optional<std::vector<BYTE>> value(const char16_t* name) {
    UniqueHKey k = key();
    DWORD size = 0;
    if (RegQueryValueExW(k.get(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> out(size);
    if (RegQueryValueExW(k.get(), name, nullptr, nullptr, out.data(), &size) != ERROR_SUCCESS) return std::nullopt;
    return out;
  }
  void put(const char16_t* name, const std::vector<BYTE>& bytes, DWORD type = REG_BINARY) {
    UniqueHKey k = key();
    ASSERT_EQ(RegSetValueExW(k.get(), name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
  }
  // The result is ignored, so removing a value that is not there is no failure.
  void remove(const char16_t* name) {
    UniqueHKey k = key();
    RegDeleteValueW(k.get(), name);
  }
  // A value that is absent or not exactly four bytes long gives nullopt, which fails a comparison
  // with any number.
  std::optional<DWORD> number(const char16_t* name) {
    auto v = value(name);
    if (!v || v->size() != 4) return std::nullopt;
    return load_le<uint32_t>(v->data());
  }

  // A session of the device at revision, answering with setting (or the
  // error) and counting its calls.
  MiddleServerSession session(DWORD revision, const MiddleServerSetting* setting, LONG error = 0) {
    MiddleServerSession s;
    // These settings let a refresh go ahead; RefreshOnlyWhenAsked changes them to stop it.
    s.update_flag = 1;
    s.interim_enabled = true;
    s.auth_kind = 4;
    s.revision = revision;
    // The function keeps the bare setting pointer, so the caller's description must outlive the
    // session. A call that returns the error is counted as well and leaves out untouched.
    s.fetch = [this, setting, error](MiddleServerSetting& out) -> LONG {
      ++fetches_;
      if (error) return error;
      std::memcpy(static_cast<void*>(&out), setting, sizeof out);
      return 0;
    };
    return s;
  }

  // gtest builds a new fixture for each test, so the count starts at 0 there; within a test it is
  // a running total.
  int fetches_ = 0;
};

TEST_F(MiddleServerCache, StoredValueHoldsTheDescriptionEnciphered) {
  const auto s = every_kind();
  ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 7, s.get()));
  const auto v = value(u"ControlInfo");
  ASSERT_TRUE(v);
  // 56 bytes of header and ten items of 5464 bytes make 54696. The closing text starts there, its
  // length stands at 54746, and the value ends at 54752.
  ASSERT_EQ(v->size(), 54752u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v->data()), 4), "ZQCI");
  // The API level is stored as a double and compared by its bits, so a value that merely prints as
  // 40.03 would not pass.
  EXPECT_EQ(load_le<uint64_t>(v->data() + 8), std::bit_cast<uint64_t>(40.03));
  EXPECT_EQ(load_le<uint32_t>(v->data() + 16), 7u);
  // The name is stored in the clear, which is why it is not among the plain texts searched for
  // further down.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v->data() + 20)), "Campus print");
  EXPECT_EQ(load_le<int16_t>(v->data() + 52), 10);
  // The first item's label and description, as openssl enciphers them.
  const BYTE* item = v->data() + 56;
  EXPECT_EQ(item[0], 0xA0);
  EXPECT_EQ(std::vector<BYTE>(item + 1, item + 17), hex(kAesAbcde));
  // Five characters fill one cipher block of 16 bytes. The description of exactly 16 characters
  // takes 32, because the padding needs a block of its own; its length at 358 says so.
  EXPECT_EQ(load_le<uint16_t>(item + 82), 16);
  EXPECT_EQ(std::vector<BYTE>(item + 84, item + 116), hex(kAes16));
  EXPECT_EQ(load_le<uint16_t>(item + 358), 32);
  EXPECT_EQ(item[412], 1);
  EXPECT_EQ(item[434], 3);
  EXPECT_EQ(item[435], 1);
  // No plain text of the description is left in the value.
  for (std::string_view plain : {"abcde", "Colour", "help desk", "Entry 0", "Thank you", "sixteen"})
    EXPECT_EQ(std::search(v->begin(), v->end(), plain.begin(), plain.end()), v->end()) << plain;
  // The number item keeps its bounds in the clear, where peers read them.
  const BYTE* number = v->data() + 56 + 5464;
  // Items have a fixed stride whatever their kind, so item 1 starts at 56 + 5464 = 5520 and its
  // lower bound lies at 5996.
  EXPECT_EQ(load_le<int32_t>(number + 476), -200000);
  EXPECT_EQ(load_le<int32_t>(number + 480), 2000000000);
  // The closing text's stored length lies right behind its field.
  EXPECT_EQ(load_le<uint16_t>(v->data() + 54746), 16);
}

TEST_F(MiddleServerCache, EveryKindReadsBackInEveryMode) {
  // The expected texts are the same in all three modes: the cuts come from the field sizes and not
  // from the cipher.
  for (auto mode : {CredentialCipherMode::Aes, CredentialCipherMode::Des, CredentialCipherMode::None}) {
    SCOPED_TRACE(static_cast<int>(mode));
    set_ui_encryption_info({mode, 0, 0});
    const auto s = every_kind();
    ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 7, s.get()));
    // A new blank target for each mode, so nothing read in the mode before can satisfy the checks.
    auto r = blank_setting();
    ASSERT_TRUE(MSAuth_ReadControlInfo(printer_.get(), r.get()));
    EXPECT_EQ(text(r->szName), "Campus print");
    EXPECT_EQ(text(r->szClosing), "Thank you");
    EXPECT_EQ(r->nCount.get(), 10);
    const MiddleServerItem* it = r->items;
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(it[i].byLead, 0xA0 + i);
      EXPECT_EQ(text(it[i].szKey), "key" + std::to_string(i));
      EXPECT_EQ(text(it[i].szExtra), "extra8c");  // 7 of its 8 characters come back
      EXPECT_EQ(it[i].byDisplayMode, 1);
      EXPECT_EQ(it[i].byInputMode, 3);
      EXPECT_EQ(it[i].byKind, s->items[i].byKind);
    }
    EXPECT_EQ(text(it[0].szLabel), "abcde");
    EXPECT_EQ(text(it[0].szDescription), "0123456789abcdef");
    // set() cuts the 300 characters to the 256 bytes of the field, and reading back keeps one byte
    // for the NUL, which leaves 255.
    EXPECT_EQ(text(it[0].szTextDefault), std::string(255, 't'));
    EXPECT_EQ(it[0].byTextStyle, 2);
    EXPECT_EQ(it[0].byTextClass, 3);
    EXPECT_EQ(it[0].byTextMinLength, 4);
    EXPECT_EQ(it[1].nNumberDefault.get(), -123456);
    EXPECT_EQ(it[1].nNumberMin.get(), -200000);
    EXPECT_EQ(it[1].nNumberMax.get(), 2000000000);
    EXPECT_EQ(it[1].byNumberStyle, 1);
    EXPECT_EQ(it[2].byChoiceDefault, 1);
    EXPECT_EQ(text(it[2].szChoiceFirst), "Colour");
    EXPECT_EQ(text(it[2].szChoiceSecond), "Mono");
    EXPECT_EQ(it[3].nYear.get(), 2026);
    EXPECT_EQ(text(it[3].szMonth), "12");
    // The cache keeps the device's own spelling, here "05" and "+5". Only the default answers turn
    // these into plain numbers, 5 and 5.
    EXPECT_EQ(text(it[3].szMinute), "05");
    EXPECT_EQ(text(it[3].szZoneHours), "+5");
    EXPECT_EQ(text(it[3].szZoneMinutes), "20");
    EXPECT_EQ(it[3].byDateLayout, 4);
    EXPECT_EQ(text(it[4].szMessage), "Ask the help desk for a code.");
    EXPECT_EQ(text(it[5].szListDefault), "B2");
    EXPECT_EQ(it[5].byListReserved, 9);
    EXPECT_EQ(it[5].byListCount, 3);
    EXPECT_EQ(text(it[5].listEntries[2].szKey), "c2");
    // "Entry 2" and 120 of the 140 dots: 127 characters and a NUL.
    EXPECT_EQ(text(it[5].listEntries[2].szText), ("Entry 2" + std::string(140, '.')).substr(0, 127));
    EXPECT_EQ(it[6].byTableLead, 5);
    EXPECT_EQ(text(it[6].szColumns[0]), "Code");
    EXPECT_EQ(text(it[6].szColumns[19]), "Last column");
    EXPECT_EQ(it[6].byTableCount, 2);
    EXPECT_EQ(text(it[6].tableEntries[1].szText), "Second row");
    EXPECT_EQ(text(it[7].ext9.szDefault), "nine");
    EXPECT_EQ(text(it[7].ext9.szText32), std::string(31, 'x'));
    EXPECT_EQ(text(it[7].ext9.szText16), "sixteen");
    EXPECT_EQ(it[7].ext9.byClass, 2);
    EXPECT_EQ(it[7].ext9.byMinLength, 6);
    EXPECT_EQ(text(it[8].ext10.szDefault), "ten");
    EXPECT_EQ(it[8].ext10.byMinLength, 1);
    EXPECT_EQ(text(it[9].szTextDefault), "");  // kind 8: its common part only
  }
}

TEST_F(MiddleServerCache, DescriptionsAreReadWithinTheirBounds) {
  auto s = every_kind();
  s->items[5].byListCount = 200;                  // twenty entries at most
  // A month without its end, followed by the day's bytes.
  std::memset(reinterpret_cast<char*>(&s->items[3]) + offsetof(MiddleServerItem, szMonth), '1', 16);
  std::memset(s->items[0].szLabel, 'L', 64);      // a label filling its field
  ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 3, s.get()));
  // Stored as read: eight bytes of month (one AES block), twenty entries.
  const auto stored = *value(u"ControlInfo");
  // The length shows where the reading of the month stopped: 8 characters encipher to 16 bytes,
  // while all 16 bytes set above would have needed 32.
  EXPECT_EQ(load_le<uint16_t>(stored.data() + 56 + 3 * 5464 + 474), 16);
  // The count is limited when the value is written, so the stored number is already 20 and not
  // 200.
  EXPECT_EQ(load_le<uint16_t>(stored.data() + 56 + 5 * 5464 + 490), 20);
  auto r = blank_setting();
  ASSERT_TRUE(MSAuth_ReadControlInfo(printer_.get(), r.get()));
  EXPECT_EQ(r->items[5].byListCount, 20);
  EXPECT_EQ(text(r->items[3].szMonth), "1111111");
  EXPECT_EQ(text(r->items[0].szLabel), std::string(63, 'L'));
  // Cuts never split a character.
  std::string accents;
  for (int i = 0; i < 32; ++i) accents += "\xC3\xA9";
  set(s->items[1].szLabel, accents);
  ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 3, s.get()));
  ASSERT_TRUE(MSAuth_ReadControlInfo(printer_.get(), r.get()));
  // The label holds 32 characters of two bytes each, 64 bytes in all. With one byte kept for the
  // NUL, 63 remain, which would halve the last character, so the cut falls back to 62 bytes or 31
  // characters.
  EXPECT_EQ(text(r->items[1].szLabel), accents.substr(0, 62));
  // Only the first ten items are kept; the count stays as the device gave it.
  s = every_kind();
  s->nCount = 12;
  ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 3, s.get()));
  ASSERT_TRUE(MSAuth_ReadControlInfo(printer_.get(), r.get()));
  // The count can thus be larger than the number of items kept; code that walks the items needs
  // its own bound of ten.
  EXPECT_EQ(r->nCount.get(), 12);
  // A negative count describes nothing.
  s->nCount = -1;
  ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 3, s.get()));
  // The stored count itself is 0, so the negative number is dropped on writing and does not reach
  // a later reader.
  EXPECT_EQ(load_le<int16_t>(value(u"ControlInfo")->data() + 52), 0);
  ASSERT_TRUE(MSAuth_ReadControlInfo(printer_.get(), r.get()));
  EXPECT_EQ(r->nCount.get(), 0);
  // r still held ten items from the read before, so a kind of 0 shows that reading also clears
  // what the value does not describe.
  EXPECT_EQ(r->items[0].byKind, 0);
  // A stored length past its field reads as nothing, never past the field.
  ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 3, every_kind().get()));
  auto raw = *value(u"ControlInfo");
  // Overwrites the stored length of the first label, at offset 82 of item 0.
  store_le<uint16_t>(raw.data() + 56 + 82, 0xFFFF);
  put(u"ControlInfo", raw);
  ASSERT_TRUE(MSAuth_ReadControlInfo(printer_.get(), r.get()));
  EXPECT_EQ(text(r->items[0].szLabel), "");
  // The damage stays within one field: the description right behind the label still reads back in
  // full.
  EXPECT_EQ(text(r->items[0].szDescription), "0123456789abcdef");
}

TEST_F(MiddleServerCache, ABadValueIsAbsent) {
  ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 7, every_kind().get()));
  const auto good = *value(u"ControlInfo");
  const struct {
    const char* name;
    size_t size;
    size_t at;
    std::vector<BYTE> bytes;
    // A value of the wrong size leaves "RenewalFlag" alone. One of the right size with a wrong
    // magic or API level takes the flag with it, so the next refresh treats the description as
    // changed.
    bool renewal_kept;
  } cases[] = {
      {"one byte short", 54751, 0, {}, true},
      {"one byte long", 54753, 0, {}, true},
      {"another magic", 54752, 0, {'Z', 'Q', 'C', 'X'}, false},
      {"API level 40.0", 54752, 8, [] {
         std::vector<BYTE> b(8);
         store_le<uint64_t>(b.data(), std::bit_cast<uint64_t>(40.0));
         return b;
       }(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bad = good;
    bad.resize(c.size);
    // The size cases have no bytes to copy, so there the resize alone does the damage; the others
    // keep their size and get their header overwritten.
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<ptrdiff_t>(c.at));
    put(u"ControlInfo", bad);
    // Written anew for each case, since reading the bad value may have removed it in the case
    // before.
    ASSERT_TRUE(MSAuth_WriteRenewalFlag(printer_.get(), 7));
    auto r = blank_setting();
    set(r->szName, "untouched");
    EXPECT_FALSE(MSAuth_ReadControlInfo(printer_.get(), r.get()));
    // A failed read must not touch the caller's buffer, which may hold a description still in use.
    EXPECT_EQ(text(r->szName), "untouched");
    EXPECT_EQ(MSAuth_ReadRenewalFlag(printer_.get(), nullptr), c.renewal_kept);
    // The bad value itself stays stored; at most the flag is removed.
    EXPECT_TRUE(value(u"ControlInfo"));
  }
}

TEST_F(MiddleServerCache, FlagsAreFourBytesOverwrittenInPlace) {
  DWORD v = 55;
  EXPECT_FALSE(MSAuth_ReadRenewalFlag(printer_.get(), &v));
  // Reading an absent flag fails and leaves the caller's number as it was, so a caller can set its
  // default beforehand.
  EXPECT_EQ(v, 55u);
  ASSERT_TRUE(MSAuth_WriteRenewalFlag(printer_.get(), 0x01020304));
  // Little-endian order: the low byte 0x04 of 0x01020304 comes first.
  EXPECT_EQ(value(u"RenewalFlag"), (std::vector<BYTE>{4, 3, 2, 1}));
  ASSERT_TRUE(MSAuth_WriteResetFlag(printer_.get(), 1));
  ASSERT_TRUE(MSAuth_WriteResetFlag(printer_.get(), 0));
  EXPECT_TRUE(MSAuth_ReadResetFlag(printer_.get(), &v));
  EXPECT_EQ(v, 0u);
  put(u"ResetFlag", {1, 0, 0});
  EXPECT_FALSE(MSAuth_ReadResetFlag(printer_.get(), &v));
  // Three bytes are refused rather than filled up: 1, 0, 0 read as a number would have given 1,
  // but v keeps its 0.
  EXPECT_EQ(v, 0u);
}

// The answers' texts, deciphered.
std::string answer_text(HANDLE printer, const BYTE* field, size_t size, uint16_t stored) {
  // Deciphering writes over its input, so it works on a copy and the record stays intact for
  // further checks. It takes both the stored length and the size of the field, and returns the
  // length of the plain text.
  std::vector<BYTE> work(field, field + size);
  const DWORD n = DecryptUIText(printer, work.data(), stored, static_cast<DWORD>(size));
  return std::string(reinterpret_cast<const char*>(work.data()), n);
}

TEST_F(MiddleServerCache, DefaultAnswers) {
  auto s = every_kind();
  auto a = std::make_unique<InterimUIRecord>();
  MSAuth_BuildDefaultAnswers(printer_.get(), s.get(), a.get());
  EXPECT_EQ(a->nRevision.get(), 0);
  EXPECT_EQ(a->nCount.get(), 10);
  EXPECT_EQ(text(a->szName), "Campus print");
  EXPECT_EQ(text(a->szClosing), "Thank you");
  // The length behind a text is a 16-bit number at an even offset, so one spare byte follows a
  // field of odd size: 17 puts it at 18, 33 at 34 and 401 at 402.
  auto short_text = [&](const InterimAnswer& ans) {
    return answer_text(printer_.get(), ans.value, 17, load_le<uint16_t>(ans.value + 18));
  };
  EXPECT_EQ(text(a->answers[0].szKey), "key0");
  EXPECT_EQ(a->answers[0].byKind, 1);
  EXPECT_EQ(answer_text(printer_.get(), a->answers[0].value, 401, load_le<uint16_t>(a->answers[0].value + 402)),
            std::string(256, 't'));  // the whole source field
  EXPECT_EQ(short_text(a->answers[1]), "-123456");
  // The answers are built from the description as given, not from the cache, so the 7 stays a 7
  // here although the cache reads it back as 1.
  EXPECT_EQ(short_text(a->answers[2]), "7");
  EXPECT_EQ(answer_text(printer_.get(), a->answers[4].value, 401, load_le<uint16_t>(a->answers[4].value + 402)),
            "Ask the help desk for a code.");
  // The list's default found without regard to case.
  EXPECT_EQ(answer_text(printer_.get(), a->answers[5].value, 33, load_le<uint16_t>(a->answers[5].value + 34)), "b2");
  // The index counts from 0, so b2 is entry 1. The answer takes the entry's spelling and not that
  // of the default, "B2".
  EXPECT_EQ(load_le<int32_t>(a->answers[5].value + 36), 1);
  set(s->items[5].szListDefault, "z9");
  MSAuth_BuildDefaultAnswers(printer_.get(), s.get(), a.get());
  EXPECT_EQ(answer_text(printer_.get(), a->answers[5].value, 33, load_le<uint16_t>(a->answers[5].value + 34)), "");
  // Without a match the index is 0, the same as for a match on the first entry; only the empty
  // text tells the two apart.
  EXPECT_EQ(load_le<int32_t>(a->answers[5].value + 36), 0);
  // A key filling its 32 bytes leaves no room for the cipher's block in its
  // 33-byte answer: it is cut to 31 rather than lost.
  set(s->items[5].listEntries[1].szKey, std::string(32, 'k'));
  set(s->items[5].szListDefault, std::string(32, 'K'));
  // With padding, 32 characters would take 48 bytes; 31 take 32 and fit the 33-byte field. The
  // match is still made on the full key, so the index stays 1.
  MSAuth_BuildDefaultAnswers(printer_.get(), s.get(), a.get());
  EXPECT_EQ(answer_text(printer_.get(), a->answers[5].value, 33, load_le<uint16_t>(a->answers[5].value + 34)),
            std::string(31, 'k'));
  EXPECT_EQ(load_le<int32_t>(a->answers[5].value + 36), 1);

  // Dates: each number within its field's range, zones in half hours.
  const struct {
    const char* name;
    int year;
    const char *month, *day, *hour, *minute, *zone_hours, *zone_minutes;
    bool no_default;
    std::vector<std::string> expected;  // year, month, day, hour, minute, zone hours, zone minutes
  } dates[] = {
      {"as given", 2026, "12", "14", "23", "05", "+5", "20", false, {"2026", "12", "14", "23", "5", "5", "30"}},
      {"ten minutes round down", 2026, "1", "1", "0", "0", "5", "10", false, {"2026", "1", "1", "0", "0", "5", "0"}},
      {"fifteen minutes round down", 2026, "1", "1", "0", "0", "5", "15", false, {"2026", "1", "1", "0", "0", "5", "0"}},
      {"forty-five minutes are a half hour", 2026, "1", "1", "0", "0", "-3", "-45", false, {"2026", "1", "1", "0", "0", "-3", "30"}},
      {"clamped", -3, "13", "0", "24", "60", "-14", "46", false, {"0", "12", "1", "23", "59", "-12", "0"}},
      {"half an hour west of zero", 12000, "x", "", "-1", "+7", "0", "-30", false, {"9999", "1", "1", "0", "7", "-0", "30"}},
      {"no default", 2026, "12", "14", "23", "05", "+5", "20", true, {"", "", "", "", "", "", ""}},
  };
  // Numbers outside their range move to the nearest bound: year 12000 gives 9999, hour 24 gives
  // 23, zone hour -14 gives -12. Text that is no number, like "x" or an empty day, gives the lower
  // bound 1. Zone minutes 20 and 45 become 30, while 10, 15 and 46 become 0. The sign is carried
  // by the hours, so 0 hours with -30 minutes gives "-0" and "30".
  for (const auto& d : dates) {
    SCOPED_TRACE(d.name);
    MiddleServerItem& it = s->items[3];
    it.nYear = static_cast<int16_t>(d.year);
    set(it.szMonth, d.month);
    set(it.szDay, d.day);
    set(it.szHour, d.hour);
    set(it.szMinute, d.minute);
    set(it.szZoneHours, d.zone_hours);
    set(it.szZoneMinutes, d.zone_minutes);
    // Item 3 is used again for each date, so the flag has to be set back as well as set.
    it.byNoDefault = d.no_default ? 1 : 0;
    MSAuth_BuildDefaultAnswers(printer_.get(), s.get(), a.get());
    const BYTE* v = a->answers[3].value;
    EXPECT_EQ(v[0], 4);
    std::vector<std::string> got{answer_text(printer_.get(), v + 1, 17, load_le<uint16_t>(v + 18))};
    // Six more texts follow at a stride of 20 bytes: 17 of text, one spare, two of length. The
    // month thus starts at 20 with its length at 38, and the day at 40 with its length at 58.
    for (size_t f = 0; f < 6; ++f) got.push_back(answer_text(printer_.get(), v + 20 + f * 20, 17, load_le<uint16_t>(v + 38 + f * 20)));
    EXPECT_EQ(got, d.expected);
  }
}

TEST_F(MiddleServerCache, SavedDefaultsGoToBothAnswerValues) {
  auto s = every_kind();
  ASSERT_TRUE(MSAuth_SaveInterimUI(printer_.get(), s.get()));
  std::vector<BYTE> saved(kInterimUIBytes), next(kInterimUIBytes);
  ASSERT_TRUE(SecReg_ReadInterimUI(printer_.get(), saved.data()));
  ASSERT_TRUE(SecReg_ReadInterimUITmp(printer_.get(), next.data()));
  EXPECT_EQ(saved, next);
  EXPECT_EQ(load_le<int16_t>(saved.data() + 36), 10);
  // Without items nothing is written.
  remove(u"InterimUI");
  s->nCount = 0;
  // Having nothing to save counts as success. The value was removed beforehand, so finding it
  // again would prove a write.
  EXPECT_TRUE(MSAuth_SaveInterimUI(printer_.get(), s.get()));
  EXPECT_FALSE(value(u"InterimUI"));
}

TEST_F(MiddleServerCache, RefreshOnlyWhenAsked) {
  const auto s = every_kind();
  const struct {
    const char* name;
    DWORD flag;
    bool enabled;
    DWORD kind;
  } cases[] = {{"flag 0", 0, true, 4}, {"feature off", 1, false, 4}, {"another authentication", 2, true, 3}};
  // Each case spoils a different condition and leaves the other two fit for a refresh, so each of
  // the three must be able to stop it alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto session_of = session(7, s.get());
    session_of.update_flag = c.flag;
    session_of.interim_enabled = c.enabled;
    session_of.auth_kind = c.kind;
    const auto r = MSAuth_RefreshCache(printer_.get(), session_of);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(fetches_, 0);
    EXPECT_FALSE(value(u"ControlInfo"));
  }
}

TEST_F(MiddleServerCache, RefreshFollowsTheRevision) {
  auto s = every_kind();
  // First session: fetched, written, counted, answers reset.
  auto r = MSAuth_RefreshCache(printer_.get(), session(7, s.get()));
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(fetches_, 1);
  EXPECT_EQ(number(u"RenewalFlag"), 7u);
  EXPECT_EQ(number(u"UpdateCount"), 1u);
  EXPECT_EQ(number(u"ResetFlag"), 1u);
  // Makes sure the value exists, since the comparison below would also hold if both were absent.
  ASSERT_TRUE(value(u"InterimUI"));
  EXPECT_EQ(value(u"InterimUI"), value(u"InterimUITmp"));
  auto cached = blank_setting();
  ASSERT_TRUE(MSAuth_ReadControlInfo(printer_.get(), cached.get()));
  EXPECT_EQ(text(cached->items[0].szLabel), "abcde");

  // The same revision again: current, the device is not asked.
  r = MSAuth_RefreshCache(printer_.get(), session(7, s.get()));
  // completed means that the cache is current, not that the device was asked; the fetch count
  // tells the two apart.
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(fetches_, 1);

  // The user's answers, then a cache that cannot be read at the same
  // revision: fetched again, answers kept while "ResetFlag" is 1.
  const std::vector<BYTE> mine(kInterimUIBytes, 0x5A);
  // The pattern 0x5A stands for answers the user gave; a record full of it cannot be mistaken for
  // the built defaults.
  ASSERT_TRUE(SecReg_WriteInterimUI(printer_.get(), mine.data()));
  remove(u"ControlInfo");
  r = MSAuth_RefreshCache(printer_.get(), session(7, s.get()));
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(fetches_, 2);
  EXPECT_EQ(value(u"InterimUI"), mine);
  // The count follows changes of the revision and not fetches: "RenewalFlag" still held 7, so
  // fetching the same description again leaves it at 1.
  EXPECT_EQ(number(u"UpdateCount"), 1u);
  // ... and replaced by the defaults when it is 0.
  ASSERT_TRUE(MSAuth_WriteResetFlag(printer_.get(), 0));
  remove(u"ControlInfo");
  r = MSAuth_RefreshCache(printer_.get(), session(7, s.get()));
  EXPECT_EQ(fetches_, 3);
  EXPECT_NE(value(u"InterimUI"), mine);
  EXPECT_EQ(value(u"InterimUI"), value(u"InterimUITmp"));
  // Replacing the answers sets the flag back to 1, so the next fetch at this revision would keep
  // what the user enters.
  EXPECT_EQ(number(u"ResetFlag"), 1u);
  EXPECT_EQ(number(u"UpdateCount"), 1u);

  // A new revision counts a change; the count wraps from 0x7FFFFFFE to 1.
  ASSERT_TRUE(SecReg_WriteUpdateCount(printer_.get(), 0x7FFFFFFE));
  // "ResetFlag" is 1 at this point, which kept the answers before; a new revision must replace
  // them all the same.
  ASSERT_TRUE(SecReg_WriteInterimUI(printer_.get(), mine.data()));
  set(s->items[0].szLabel, "renamed");
  r = MSAuth_RefreshCache(printer_.get(), session(8, s.get()));
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(number(u"UpdateCount"), 1u);
  EXPECT_EQ(number(u"RenewalFlag"), 8u);
  EXPECT_NE(value(u"InterimUI"), mine);
  ASSERT_TRUE(MSAuth_ReadControlInfo(printer_.get(), cached.get()));
  EXPECT_EQ(text(cached->items[0].szLabel), "renamed");

  // A stored value of API level 40.0: read fails, "RenewalFlag" goes, and
  // the next refresh counts a change.
  auto raw = *value(u"ControlInfo");
  store_le<uint64_t>(raw.data() + 8, std::bit_cast<uint64_t>(40.0));
  put(u"ControlInfo", raw);
  r = MSAuth_RefreshCache(printer_.get(), session(8, s.get()));
  EXPECT_TRUE(r.completed);
  // The device's revision is still 8, but with "RenewalFlag" gone there is nothing to compare it
  // with, so the refresh counts as a change and 1 becomes 2.
  EXPECT_EQ(number(u"UpdateCount"), 2u);
  // Passing no buffer just asks whether the stored value can be read.
  EXPECT_TRUE(MSAuth_ReadControlInfo(printer_.get(), nullptr));
}

TEST_F(MiddleServerCache, ARefusedFetchChangesNothingUnlessAskedToDrop) {
  const auto s = every_kind();
  ASSERT_TRUE(MSAuth_RefreshCache(printer_.get(), session(7, s.get())).completed);
  const auto before = value(u"ControlInfo");
  auto r = MSAuth_RefreshCache(printer_.get(), session(9, s.get(), 4));
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.fetch_error, 4);
  EXPECT_EQ(value(u"ControlInfo"), before);
  // The flag still says 7 and not the 9 that was refused, so it goes on describing the cache that
  // is really stored.
  EXPECT_EQ(number(u"RenewalFlag"), 7u);
  // Dropping takes two conditions: the argument 2 and a refresh that did not complete. Here the
  // argument is 1, in the next call the refresh completed, and only the last call meets both.
  MSAuth_DropUnrefreshedCache(printer_.get(), 1, r);
  EXPECT_TRUE(value(u"ControlInfo"));
  MSAuth_DropUnrefreshedCache(printer_.get(), 2, MSAuth_RefreshCache(printer_.get(), session(7, s.get())));
  EXPECT_TRUE(value(u"ControlInfo"));  // current: kept
  MSAuth_DropUnrefreshedCache(printer_.get(), 2, r);
  EXPECT_FALSE(value(u"ControlInfo"));
}

TEST_F(MiddleServerCache, ARefreshKilledHalfWayKeepsTheOldCache) {
  auto s = every_kind();
  ASSERT_TRUE(MSAuth_RefreshCache(printer_.get(), session(7, s.get())).completed);
  const std::vector<BYTE> mine(kInterimUIBytes, 0x5A);
  ASSERT_TRUE(SecReg_WriteInterimUI(printer_.get(), mine.data()));
  const auto before = value(u"ControlInfo");
  const auto answers_next = value(u"InterimUITmp");
  set(s->items[0].szLabel, "renamed");
  // The refresh runs in a child process, so SIGKILL ends it without any cleanup while the test
  // lives on to look at what is stored.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int rows = 0;
    platform::registry_testing::set_write_observer([&] {
      // Three rows have been written when the fourth raises the signal, so the checks below hold
      // only if rows of an unfinished refresh do not take effect one by one.
      if (++rows == 4) raise(SIGKILL);  // past the description, its revision and the count
    });
    MSAuth_RefreshCache(printer_.get(), session(8, s.get()));
    // Reached only when fewer than four rows were written. The child then ends normally, which the
    // WIFSIGNALED check reports, and _exit keeps it from running the parent's exit handlers.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Description, revision, count and both answer values must all be the old ones; a mix, such as
  // the new revision beside the old description, would pass for a current cache.
  EXPECT_EQ(value(u"ControlInfo"), before);
  EXPECT_EQ(number(u"RenewalFlag"), 7u);
  EXPECT_EQ(number(u"UpdateCount"), 1u);
  EXPECT_EQ(value(u"InterimUI"), mine);
  EXPECT_EQ(value(u"InterimUITmp"), answers_next);
}

}  // namespace
