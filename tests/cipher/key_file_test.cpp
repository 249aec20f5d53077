/*
 * Checks the cipher key text from parsing to use: good text becomes DES and AES tables with
 * lookups, and faulty text is refused with a line number and a reason. The parser tests run on
 * strings in memory, most of them built on kGood, while PrivateFileTest puts real files with
 * chosen modes in a directory of its own. Two more tests take the key file from the driver's build
 * directory, one for its mode and validity, one to use its values as search patterns over the
 * built libraries. The last one loads uiproc and calls its seeding function on an installed
 * printer.
 */
#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>

#include <platform/files.h>
#include <platform/spooler.h>
#include <platform/system.h>

#include "cipher_fixture.h"
#include "support/deliverable.h"
#include "support/fifo.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::RootTest;

using cipher_testing::bytes_of;

// Seven lines, counting the comment and the blank one; the row limit test relies on that number.
// Each table closes with its -1 -1 row, which the parser demands and which answers lookups that
// match nothing else.
constexpr std::string_view kGood =
    "# comment\n"
    "des 1 0 133457799BBCDFF1\n"
    "des -1 -1 0E329232EA6D0D73\n"
    "\n"
    "aes 1 0 SomePassphrase000001\n"
    "aes -1 -1 EndRowFallbackPass01\n"
    "default 58203716494285061739\n";

TEST(CipherKeyFile, GoodFileAndLookups) {
  auto keys = parse_cipher_keys(bytes_of(kGood));
  ASSERT_TRUE(keys) << keys.error().message;
  EXPECT_EQ(keys->des.size(), 2u);
  EXPECT_EQ(keys->aes.size(), 2u);
  // The key is held as decoded bytes, so the first two hexadecimal digits of the row come back as
  // one byte.
  EXPECT_EQ(DesFindKeyEntry(*keys, 1, 0).key[0], 0x13);
  // Both ids must match: key id 1 exists, but not with model id 4, so the search ends at the end
  // row. An unknown key id, 7 in the AES table below, ends there too.
  EXPECT_EQ(DesFindKeyEntry(*keys, 1, 4).nKeyId, -1);
  EXPECT_EQ(AesFindKeyEntry(*keys, 7, 0).nKeyId, -1);
  EXPECT_EQ(keys->snmp_community, "");

  // The community row is optional and may follow the default row; without it the text is empty, as
  // checked above.
  const std::string with_community = std::string(kGood) + "snmp-community Pr1v@te\n";
  keys = parse_cipher_keys(bytes_of(with_community));
  ASSERT_TRUE(keys) << keys.error().message;
  EXPECT_EQ(keys->snmp_community, "Pr1v@te");
  keys->wipe();
  EXPECT_EQ(keys->snmp_community, "");

  // Code rows: looked up in order by their whole name, case ignored.
  const std::string with_codes = std::string(kGood) +
                                 "aes-code TV75 2 6275\naes-code tv7 9 9\naes-code Tv75 3 3\n"
                                 "des-code TV62 1 0\n";
  // The second TV75 row, spelled Tv75, is accepted rather than refused as a duplicate, but the
  // first one hides it: "tv75" gives 2 and 6275, not 3 and 3.
  keys = parse_cipher_keys(bytes_of(with_codes));
  ASSERT_TRUE(keys) << keys.error().message;
  const struct {
    bool aes;
    const char* code;
    int32_t key_id;  // -1: no row
    int32_t model_id;
  } lookups[] = {
      {true, "TV75", 2, 6275}, {true, "tv75", 2, 6275}, {true, "TV7", 9, 9}, {true, "TV", -1, 0},
      {true, "TV750", -1, 0},  {true, "", -1, 0},       {false, "tv62", 1, 0}, {false, "TV75", -1, 0},
  };
  for (const auto& l : lookups) {
    SCOPED_TRACE(l.code);
    // The two code tables are separate, so TV75 is found among the AES rows and missed among the
    // DES rows.
    const EncKeyCodeRow* row = FindEncKeyCode(l.aes ? keys->aes_codes : keys->des_codes, l.code);
    if (l.key_id < 0) {
      // A missing code gives a null pointer; unlike the key tables, the code tables have no end
      // row to fall back on.
      EXPECT_EQ(row, nullptr);
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nKeyId, l.key_id);
    EXPECT_EQ(row->nModelId, l.model_id);
  }
}

// The code tables end at 36 AES and 23 DES rows.
TEST(CipherKeyFile, CodeTablesHaveTheirRowLimits) {
  for (const auto& [kind, limit] : {std::pair{"aes-code", 36}, std::pair{"des-code", 23}}) {
    SCOPED_TRACE(kind);
    std::string text(kGood);
    for (int i = 0; i < limit; ++i) text += std::string(kind) + " D" + std::to_string(i) + " 1 0\n";
    auto keys = parse_cipher_keys(bytes_of(text));
    ASSERT_TRUE(keys) << keys.error().message;
    text += std::string(kind) + " LAST 1 0\n";
    keys = parse_cipher_keys(bytes_of(text));
    ASSERT_FALSE(keys);
    EXPECT_EQ(keys.error().message, "cipherkeys.conf:" + std::to_string(8 + limit) + ": more than " +
                                        std::to_string(limit) + " " + kind + " rows");
  }
}

// Each refusal names the line and the reason, and never the value.
TEST(CipherKeyFile, BadFilesAreRefusedWhole) {
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"weak DES key", "des 1 0 0101010101010101\ndes -1 -1 0E329232EA6D0D73\n", "cipherkeys.conf:1: weak DES key"},
      {"semi-weak DES key", "des 1 0 01FE01FE01FE01FE\n", "cipherkeys.conf:1: weak DES key"},
      {"short DES key", "des 1 0 133457799BBCDF\n", "cipherkeys.conf:1: DES key must be 16 hexadecimal digits"},
      {"no des end row", "aes -1 -1 EndRowFallbackPass01\ndefault 58203716494285061739\n",
       "cipherkeys.conf:2: des table has no end row (-1 -1)"},
      {"no aes end row", "des -1 -1 0E329232EA6D0D73\ndefault 58203716494285061739\n",
       "cipherkeys.conf:2: aes table has no end row (-1 -1)"},
      {"no default", "des -1 -1 0E329232EA6D0D73\naes -1 -1 EndRowFallbackPass01\n",
       "cipherkeys.conf:2: no default passphrase"},
      {"row after the end", "des -1 -1 0E329232EA6D0D73\ndes 1 0 133457799BBCDFF1\n",
       "cipherkeys.conf:2: row after the table's end row"},
      {"split key id", "aes 1 0 AAAAAAAAAAAAAAAAAAAA\naes 2 0 BBBBBBBBBBBBBBBBBBBB\naes 1 5 CCCCCCCCCCCCCCCCCCCC\n",
       "cipherkeys.conf:3: rows of one key id must stand together"},
      {"short passphrase", "aes 1 0 TooShort\n", "cipherkeys.conf:1: passphrase must be 20 printable characters"},
      {"bad id", "des 1x 0 133457799BBCDFF1\n", "cipherkeys.conf:1: key id and model id must be whole numbers"},
      {"unknown kind", "\n\nrsa 1 0 1\n", "cipherkeys.conf:3: unknown row kind"},
      {"two defaults", "default 58203716494285061739\ndefault 58203716494285061739\n", "cipherkeys.conf:2: second default"},
      {"end row model", "des -1 3 0E329232EA6D0D73\n", "cipherkeys.conf:1: end row needs model id -1"},
      {"two communities", "snmp-community a\nsnmp-community b\n", "cipherkeys.conf:2: second snmp-community"},
      {"community with a blank", "snmp-community a b\n", "cipherkeys.conf:1: snmp-community takes one text"},
      {"community too long", "snmp-community " + std::string(64, 'c') + "\n",
       "cipherkeys.conf:1: community must be 1 to 63 printable characters"},
      {"code name too long", "aes-code ABCDEFGHIJKLMNOP 1 0\n",
       "cipherkeys.conf:1: code name must be 1 to 15 printable characters"},
      {"code row without model id", "des-code TV75 1\n", "cipherkeys.conf:1: code row needs KIND NAME KEYID MODELID"},
      {"code row id", "aes-code TV75 x 0\n", "cipherkeys.conf:1: key id and model id must be whole numbers"},
      {"community not printable", "snmp-community ab\x7f\n",
       "cipherkeys.conf:1: community must be 1 to 63 printable characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto keys = parse_cipher_keys(bytes_of(c.text));
    ASSERT_FALSE(keys);
    EXPECT_EQ(keys.error().message, c.message);
    // The exact comparison above already fixes the message. This check also guards the table
    // itself: an expected text edited to quote the passphrase would still fail here.
    EXPECT_EQ(keys.error().message.find("58203716494285061739"), std::string::npos);
  }
}

class PrivateFileTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test programs running side by side out of each other's files.
  fs::path dir_ = fs::temp_directory_path() / ("private-file-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const char* name, std::string_view text, mode_t mode) {
    const fs::path p = dir_ / name;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the caller reads it. The mode is set afterwards with chmod, which, unlike file creation, is
    // not narrowed by the umask; 0620 would otherwise often become 0600.
    std::ofstream(p) << text;
    ::chmod(p.c_str(), mode);
    return p;
  }
};

TEST_F(PrivateFileTest, RefusesFilesOthersCouldReach) {
  // The accepted case comes first: the refusals below use the same text, so they must come from
  // the mode, the kind of file or the limit.
  const fs::path good = write("good.conf", kGood, 0600);
  auto ok = platform::read_private_file(good, 4096);
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->size(), kGood.size());
  EXPECT_TRUE(read_cipher_keys(good));

  fs::create_symlink(good, dir_ / "link.conf");
  fs::create_directory(dir_ / "folder.conf");
  // A FIFO in the file's place once held up every command that loads keys.
  testing_support::Fifo fifo(dir_ / "fifo.conf");
  ASSERT_TRUE(fifo.made());
  const struct {
    const char* name;
    fs::path path;
    size_t max;
  } cases[] = {
      {"group readable", write("g.conf", kGood, 0640), 4096},
      {"world readable", write("o.conf", kGood, 0604), 4096},
      {"group writable", write("w.conf", kGood, 0620), 4096},
      {"a link to a good file", dir_ / "link.conf", 4096},
      {"a folder", dir_ / "folder.conf", 4096},
      {"missing", dir_ / "none.conf", 4096},
      {"too large", good, 10},
      {"a FIFO", fifo.path(), 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening a FIFO for reading normally waits for a writer, so a refusal alone proves too
    // little; it must also arrive before kRescueAfter.
    const auto took = testing_support::Fifo::timed([&] { EXPECT_FALSE(platform::read_private_file(c.path, c.max)); });
    EXPECT_LT(took, testing_support::Fifo::kRescueAfter);
    // Skips the "too large" case alone: its path is the good file, which read_cipher_keys accepted
    // above.
    if (c.max != 4096) continue;  // the key file's own limit is larger
    auto keys = read_cipher_keys(c.path);
    ASSERT_FALSE(keys);
    // rfind with position 0 tests for a prefix. A file that cannot be read has no line to blame,
    // so a blank follows the colon instead of a number.
    EXPECT_EQ(keys.error().message.rfind("cipherkeys.conf: ", 0), 0u) << keys.error().message;
  }
}

// The shipped file: installed 0600 by the build and by a root's install, and
// a valid key file.
TEST_F(RootTest, ShippedKeyFileIsPrivateAndValid) {
  for (const fs::path& p : {testing_support::build_driver_dir() / "cipherkeys.conf",
                            root_.driver_dir() / "cipherkeys.conf"}) {
    SCOPED_TRACE(p.string());
    // Has to come before the mode check, because fs::status follows a link and would report the
    // mode of its target.
    ASSERT_FALSE(fs::is_symlink(p));
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    auto keys = read_cipher_keys(p);
    ASSERT_TRUE(keys) << keys.error().message;
    EXPECT_EQ(std::string(keys->default_passphrase.begin(), keys->default_passphrase.end()), "58203716494285061739");
  }
}

// No library of the driver may carry key material: every value of the key
// file, as text and as bytes, is looked for in every built library.
TEST(CipherKeyFile, NoLibraryHoldsKeyMaterial) {
  const fs::path conf = testing_support::build_driver_dir() / "cipherkeys.conf";
  auto keys = read_cipher_keys(conf);
  ASSERT_TRUE(keys) << keys.error().message;
  // The default passphrase is looked for whole and as its two halves of ten characters, so a copy
  // stored in two pieces is found as well.
  std::vector<std::string> needles{std::string(keys->default_passphrase.begin(), keys->default_passphrase.end()),
                                   "5820371649", "4285061739"};
  for (const auto& r : keys->aes) needles.emplace_back(r.passphrase.begin(), r.passphrase.end());
  // DES keys are searched as their decoded bytes. A string built from iterators keeps zero bytes,
  // and memmem below takes lengths, so a zero byte does not cut a pattern short.
  for (const auto& r : keys->des) needles.emplace_back(r.key.begin(), r.key.end());
  int libraries = 0;
  for (const auto& e : fs::directory_iterator(testing_support::build_driver_dir())) {
    if (e.path().extension() != ".so") continue;
    ++libraries;
    auto image = platform::read_file(e.path());
    ASSERT_TRUE(image);
    for (const auto& n : needles)
      EXPECT_EQ(memmem(image->data(), image->size(), n.data(), n.size()), nullptr) << e.path().filename();
  }
  // Without this the test would pass when the loop found no library at all, for instance after a
  // change of file extension.
  EXPECT_GT(libraries, 3);
}

TEST_F(RootTest, SetUIAesKeyInfoSeedsThePrinterOnce) {
  ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(u"Seeded"));
  testing_support::Deliverable uiproc("uiproc");
  ASSERT_TRUE(uiproc);
  auto set_seed = uiproc.get<void (*)(HANDLE)>("SetUIAesKeyInfo");
  ASSERT_TRUE(set_seed);
  HANDLE raw = nullptr;
  // As at printer installation: a handle that may write printer data.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Seeded"), &raw, &admin));
  UniquePrinter printer(raw);
  // Returns the stored seed cut to its real size, or an empty vector when the value cannot be
  // read. The 128-byte buffer leaves room to notice a seed longer than the expected 64 bytes.
  auto seed = [&] {
    std::vector<uint8_t> v(128);
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer.get(), u"InitDataBackup", &type, v.data(), 128, &needed) != ERROR_SUCCESS) v.clear();
    else v.resize(needed);
    EXPECT_TRUE(v.empty() || type == REG_BINARY);
    return v;
  };
  ASSERT_TRUE(seed().empty());
  set_seed(printer.get());
  const auto first = seed();
  ASSERT_EQ(first.size(), 64u);
  EXPECT_FALSE(std::all_of(first.begin(), first.end(), [](uint8_t b) { return b == 0; }));
  set_seed(printer.get());
  // The second call finds a seed of full length and must leave it alone.
  EXPECT_EQ(seed(), first);
  // A seed too short to build a passphrase from is replaced.
  const uint8_t short_seed[41] = {1};
  ASSERT_EQ(SetPrinterDataW(printer.get(), u"InitDataBackup", REG_BINARY, short_seed, sizeof short_seed), ERROR_SUCCESS);
  set_seed(printer.get());
  EXPECT_EQ(seed().size(), 64u);
  // The short value has overwritten the first seed, so the replacement must be newly made and
  // differ from it.
  EXPECT_NE(seed(), first);
}

}  // namespace
