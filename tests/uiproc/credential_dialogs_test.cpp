// What the authentication and user setting dialogs build on: the one
// password store (enciphered only, refusals leave the field alone), the
// e-mail checks, the job name's byte limit and the device's server marks.
#include "driver_cipher.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <credential_setting_dialogs.h>
#include <user_auth_dialog.h>
#include <user_setting_dialog.h>

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/credentials/password_field.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/codepage.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// Set in code, never shown: a failure prints only whether it matched.
constexpr char16_t kSecret[] = u"Pw-\u00e9-2718";

// Gives each test printer P1 and the driver's cipher, loaded from the driver folder under the test
// root. A password then travels through StorePasswordField into a 73-byte field and back through
// ReadPasswordField, with the printer handle passed to both.
class PasswordFields : public testing_support::RootTest {
 protected:
  void SetUp() override {
    // An ASSERT inside a helper leaves only that helper; the macro makes SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"P1", &printer_));
    ASSERT_NO_FATAL_FAILURE(load_driver_cipher(root_.driver_dir()));
  }
  void TearDown() override {
    // Both calls work on state outside the fixture object, so without them a loaded cipher would
    // reach the next test.
    unload_cipher_keys();
    reset_ui_encryption_info();
  }
  UniquePrinter printer_;
};

TEST_F(PasswordFields, StoredEncipheredAndReadBack) {
  for (std::u16string_view plain : {std::u16string_view(kSecret), std::u16string_view()}) {
    SCOPED_TRACE(plain.empty() ? "empty" : "typed");
    std::array<BYTE, 73> field{};
    // Start from a non-zero fill: in a zeroed field the tail check below would pass even if the
    // store never cleared the rest.
    field.fill(0xEE);
    Le<uint16_t> length{};
    ASSERT_TRUE(StorePasswordField(printer_.get(), plain, field, length));
    EXPECT_GT(length.get(), 0) << "an empty password is stored as the cipher's form of it";
    EXPECT_LE(length.get(), field.size());
    EXPECT_TRUE(std::all_of(field.begin() + length.get(), field.end(), [](BYTE b) { return b == 0; }));
    if (!plain.empty()) {
      // The size is given because enciphered bytes may include a NUL, which would end the search
      // early.
      const std::string bytes(reinterpret_cast<const char*>(field.data()), field.size());
      EXPECT_EQ(bytes.find("2718"), std::string::npos) << "the text never stands in the field";
    }
    platform::Wiped<std::u16string> back;
    ReadPasswordField(printer_.get(), field, length.get(), back);
    // Compared as a bool because EXPECT_EQ would print both passwords on a failure.
    EXPECT_TRUE(*back == plain) << "the read-back password differs";
  }
}

TEST_F(PasswordFields, RefusalsLeaveFieldAndLengthAsTheyWere) {
  std::array<BYTE, 73> field{};
  Le<uint16_t> length{};
  ASSERT_TRUE(StorePasswordField(printer_.get(), kSecret, field, length));
  // The rows share this one good value, so each refusal must leave it intact for the next.
  const auto before = field;
  const uint16_t before_length = length.get();
  // In code page 1252 these are 73 bytes, exactly the field's size, and still refused: the text
  // must be shorter than its field.
  const std::u16string too_long(73, u'7');
  const struct {
    const char* name;
    std::u16string_view plain;
    bool cipher;
  } rows[] = {
      {"a character code page 1252 lacks", u"pass\u65e5", true},
      {"longer than the field", too_long, true},
      {"no cipher", u"1234", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The reset lasts beyond its row, so the row without a cipher has to stay last.
    if (!r.cipher) reset_ui_encryption_info();
    EXPECT_FALSE(StorePasswordField(printer_.get(), r.plain, field, length));
    EXPECT_EQ(field, before);
    EXPECT_EQ(length.get(), before_length);
  }
}

// Empty text passes; other text needs exactly one at sign with something on both sides.
TEST(EmailAddress, AtSignRules) {
  const struct {
    std::u16string_view text;
    bool valid;
  } rows[] = {
      {u"a@b", true}, {u"@b", false},      {u"a@", false},           {u"a@@b", false}, {u"ab", false},
      {u"", true},    {u"a@b@c", false},   {u"\u65e5@\u672c", true}, {u"\u65e5\u672c", false},
  };
  for (const auto& r : rows) EXPECT_EQ(IsValidEmailAddress(r.text), r.valid) << platform::wide_to_mb(r.text, CP_UTF8);
}

// The ANSI code page is global state, so tests switch it freely and TearDown puts 1252 back.
class AnsiCodePage : public ::testing::Test {
 protected:
  void TearDown() override { platform::set_ansi_code_page(1252); }
};

TEST_F(AnsiCodePage, TrailByteAtSignIsNoAtSignIn932) {
  platform::set_ansi_code_page(932);
  // U+30BD is 0x83 0x5C and U+8868 0x95 0x5C in 932; U+30A1 is 0x83 0x40.
  EXPECT_TRUE(IsValidEmailAddress(u"\u30a1a@b")) << "the trail byte 0x40 is part of its character";
  // The bytes are 83 40 61 62: a plain byte search would find 0x40 with text after it and accept
  // this.
  EXPECT_FALSE(IsValidEmailAddress(u"\u30a1ab"));
  EXPECT_FALSE(IsValidEmailAddress(u"@\u30a1"));
}

TEST_F(AnsiCodePage, EmailAndJobNameKeepWholeCharactersWithinTheirBytes) {
  platform::set_ansi_code_page(932);
  const std::u16string wide(128, u'\u65e5');  // 256 bytes in 932
  const std::u16string kept = TrimEmailToLimit(wide);
  // 64 characters of two bytes fill the 128-byte limit exactly.
  EXPECT_EQ(kept.size(), 64u);
  EXPECT_EQ(platform::wide_to_mb(kept).size(), 128u);
  // A single byte first: the 128th byte is a lead byte and goes.
  const std::u16string odd = u"a" + wide;
  // One byte and 63 pairs make 127; another pair would end at 129.
  EXPECT_EQ(platform::wide_to_mb(TrimEmailToLimit(odd)).size(), 127u);
  EXPECT_EQ(TrimEmailToLimit(u"a@b"), u"a@b");
  // The job name: 64 bytes, 63 when the 64th would split a character.
  EXPECT_EQ(platform::wide_to_mb(TrimToAnsiBytes(u"a" + wide, 64)).size(), 63u);
  EXPECT_EQ(platform::wide_to_mb(TrimToAnsiBytes(wide, 64)).size(), 64u);
  platform::set_ansi_code_page(1252);
  // One byte per character in 1252, so 64 of the 70 stay.
  EXPECT_EQ(TrimToAnsiBytes(std::u16string(70, u'j'), 64), std::u16string(64, u'j'));
}

// Server number n marks row n - 1, wherever its entry stands in the list; 0 and 21 mark nothing.
TEST(ServerMarks, DeviceServersMarkTheirRowsOnly) {
  DCON_AuthCapability cap{};
  // Copies no NUL; shorter names end at the zeros cap was initialised with.
  auto entry = [&](size_t i, uint16_t number, const char* name, size_t n) {
    cap.servers[i].wNumber = number;
    std::memcpy(cap.servers[i].szName, name, n);
  };
  // Unsorted, numbers 0 and 21, a name of 32 bytes without NUL, a nameless one.
  entry(0, 5, "F\xc3\xbcnf", 5);
  entry(1, 2, "Two", 3);
  entry(2, 0, "zero", 4);
  entry(3, 21, "past", 4);
  entry(4, 7, "0123456789abcdef0123456789ABCDEFXYZ", 32);
  entry(5, 9, "", 0);
  entry(6, 11, "beyond the count", 16);
  // Entry 6 is filled in but lies just outside this count.
  cap.wServerCount = 6;
  ServerMarks marks;
  marks[0].marked = true;  // an earlier printer's mark is cleared first
  MarkDeviceServers(cap, marks);
  EXPECT_FALSE(marks[0].marked);
  EXPECT_TRUE(marks[1].marked);
  EXPECT_EQ(marks[1].device_name, u"Two");
  EXPECT_TRUE(marks[4].marked);
  // Device names are read as UTF-8: C3 BC becomes one character.
  EXPECT_EQ(marks[4].device_name, u"F\u00fcnf");
  EXPECT_EQ(marks[6].device_name, u"0123456789abcdef0123456789ABCDEF");
  EXPECT_TRUE(marks[8].marked);
  EXPECT_TRUE(marks[8].device_name.empty());
  EXPECT_FALSE(marks[10].marked) << "entries past the count are not read";
  // Numbers 5, 2, 7 and 9.
  EXPECT_EQ(std::count_if(marks.begin(), marks.end(), [](const ServerRow& r) { return r.marked; }), 4);
  cap.wServerCount = 500;  // a count past the record's 20 entries reads 20
  MarkDeviceServers(cap, marks);
  EXPECT_TRUE(marks[10].marked);
}

// Kinds 1 and 2 map to 3 and 2, so the type is not simply the kind plus one.
TEST(AuthKinds, TypesByKind) {
  EXPECT_EQ(AuthTypeOfKind(0), 1);
  EXPECT_EQ(AuthTypeOfKind(1), 3);
  EXPECT_EQ(AuthTypeOfKind(2), 2);
  EXPECT_EQ(AuthTypeOfKind(3), 4);
}

}  // namespace
