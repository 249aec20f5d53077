/*
 * Checks how values, key names and section names are read from INI files through the
 * GetPrivateProfile calls. Each test writes exact bytes to a file under the fixture's root and
 * passes its path to the calls. The returned lengths are checked along with the text, because
 * callers learn from them whether their buffer was too short.
 */
#include "support/temp_root.h"

#include <platform/profile.h>
#include <platform/root.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class ProfileTest : public testing_support::RootTest {
 protected:
  std::u16string write(const std::string& bytes) {
    const auto p = root_.path() / "test.ini";
    // Binary mode keeps line ends and raw bytes as given. The temporary stream closes at the end
    // of this statement, so the file is complete before its path is returned. Each call replaces
    // the previous file.
    std::ofstream(p, std::ios::binary) << bytes;
    return platform::os_path(p);
  }
};

// Takes the length because a list has NULs between its names; building a string from the pointer
// alone would stop at the first.
std::u16string list_of(const WCHAR* buf, DWORD n) { return std::u16string(buf, n); }

TEST_F(ProfileTest, ValuesAreTrimmedUnquotedAndFoundIgnoringCase) {
  const auto ini = write(
      "; comment\r\n[PersonalInfo]\r\n  ZQUserName =  Alice Smith  \r\nQuoted=\"  spaced  \"\r\n"
      "Single='x'\r\nEmpty=\r\n[Other]\r\nZQUserName=Bob\r\n[personalinfo]\r\nLater=1\r\n");
  WCHAR buf[64];
  EXPECT_EQ(GetPrivateProfileStringW(u"personalinfo", u"zqusername", u"", buf, 64, ini.c_str()), 11u);
  EXPECT_EQ(std::u16string(buf), u"Alice Smith");
  GetPrivateProfileStringW(u"PersonalInfo", u"Quoted", u"", buf, 64, ini.c_str());
  EXPECT_EQ(std::u16string(buf), u"  spaced  ");
  GetPrivateProfileStringW(u"PersonalInfo", u"Single", u"", buf, 64, ini.c_str());
  EXPECT_EQ(std::u16string(buf), u"x");
  // The key exists with an empty value, so the result is empty and the default is not used.
  EXPECT_EQ(GetPrivateProfileStringW(u"PersonalInfo", u"Empty", u"dflt", buf, 64, ini.c_str()), 0u);
  // A repeated section adds to the first.
  EXPECT_EQ(GetPrivateProfileStringW(u"PersonalInfo", u"Later", u"", buf, 64, ini.c_str()), 1u);
  // Missing key: the default without its trailing blanks.
  EXPECT_EQ(GetPrivateProfileStringW(u"PersonalInfo", u"Nope", u"def  ", buf, 64, ini.c_str()), 3u);
  EXPECT_EQ(std::u16string(buf), u"def");
  EXPECT_EQ(GetPrivateProfileIntW(u"PersonalInfo", u"Later", 9, ini.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileIntW(u"PersonalInfo", u"Nope", 9, ini.c_str()), 9u);
  // A value that does not start with a number gives 0. The default of 9 is only for a missing key,
  // as on the line above.
  EXPECT_EQ(GetPrivateProfileIntW(u"PersonalInfo", u"ZQUserName", 9, ini.c_str()), 0u);
}

TEST_F(ProfileTest, KeyListingWithAShortBuffer) {
  const auto ini = write("[FixSetting]\r\nOutputMethod=Normal\r\nSelectColor=Grayscale\r\nStaple=Off\r\n");
  WCHAR big[128];
  DWORD n = GetPrivateProfileStringW(u"FixSetting", nullptr, u"", big, 128, ini.c_str());
  // Each name counts with its own NUL: 13 for OutputMethod, 12 for SelectColor and 7 for Staple.
  EXPECT_EQ(n, 32u);  // without the final NUL
  EXPECT_EQ(list_of(big, n + 1), std::u16string(u"OutputMethod\0SelectColor\0Staple\0\0", 33));

  // Too short: as much as fits, two NULs, and size - 2.
  WCHAR small[16];
  n = GetPrivateProfileStringW(u"FixSetting", nullptr, u"", small, 16, ini.c_str());
  // OutputMethod and its NUL take 13 units, the S of the next name is the 14th, and two NULs fill
  // the 16.
  EXPECT_EQ(n, 14u);
  EXPECT_EQ(list_of(small, 16), std::u16string(u"OutputMethod\0S\0\0", 16));

  // The grow-until-it-fits loop of the callers ends.
  std::u16string grown;
  for (DWORD size = 8;; size += 8) {
    std::u16string b(size, u'\0');
    const DWORD got = GetPrivateProfileStringW(u"FixSetting", nullptr, u"", b.data(), size, ini.c_str());
    // A result of size - 2 means the list was cut. At size 32 the call returns 30 and the loop
    // goes on; at 40 it returns 32, less than 38, and the loop ends.
    if (got < size - 2) {
      grown = b.substr(0, got);
      break;
    }
  }
  EXPECT_EQ(grown, std::u16string(u"OutputMethod\0SelectColor\0Staple\0", 32));

  // Section names.
  n = GetPrivateProfileStringW(nullptr, nullptr, u"", big, 128, ini.c_str());
  EXPECT_EQ(list_of(big, n), std::u16string(u"FixSetting\0", 11));
}

TEST_F(ProfileTest, ValuesCutToTheBuffer) {
  const auto ini = write("[S]\r\nK=abcdefgh\r\n");
  WCHAR buf[4];
  // A single value needs just one NUL, so a cut returns size - 1 here, not the size - 2 of a list.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buf, 4, ini.c_str()), 3u);
  EXPECT_EQ(std::u16string(buf), u"abc");
}

TEST_F(ProfileTest, EncodingsAndMissingFiles) {
  // UTF-16 with its mark, and the ANSI code page without one.
  std::string utf16 = "\xff\xfe";
  for (char16_t c : std::u16string(u"[S]\r\nK=\u3042\r\n")) {
    // Low byte first, to match the FF FE mark: U+3042 is written as 42 30.
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  WCHAR buf[16];
  auto ini = write(utf16);
  GetPrivateProfileStringW(u"S", u"K", u"", buf, 16, ini.c_str());
  EXPECT_EQ(std::u16string(buf), u"\u3042");
  // This replaces the UTF-16 file. A lone E9 byte is not valid UTF-8, so the right letter shows
  // that the code page was used.
  ini = write("[S]\r\nK=caf\xe9\r\n");
  GetPrivateProfileStringW(u"S", u"K", u"", buf, 16, ini.c_str());
  EXPECT_EQ(std::u16string(buf), u"caf\u00e9");
  // An unreadable file reads as empty.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", nullptr, u"", buf, 16, u"/nonexistent/x.ini"), 0u);
  // The buffer is terminated even when there was nothing to read.
  EXPECT_EQ(buf[0], 0);
}

}  // namespace
