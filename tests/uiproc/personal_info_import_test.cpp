// The INI imports of uiproc.so, called through the loader on a printer of the
// real model: a user's personal information (what lands in the user's
// settings and credential store, passwords only enciphered) and a printer's
// fixed settings ("DD-FixSetting" and the two settings it applies).
#include "driver_cipher.h"
#include "support/model_edit.h"
#include "support/deliverable.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/users.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using SettingFn = int (*)(LPCSTR, LPCSTR);

// Every value name and its bytes below a key, as one text to search.
void collect_values(const std::u16string& path, std::string& out) {
  // A key that can't be opened, such as one that doesn't exist yet, adds nothing to the text and
  // is no failure; only a failed listing of an open key fails the test.
  UniqueHKey key;
  if (platform::reg_open_path(path, KEY_READ, false, key.put()) != ERROR_SUCCESS) return;
  std::vector<std::u16string> subkeys;
  std::vector<platform::RegValueRead> values;
  ASSERT_EQ(platform::reg_list(key.get(), &subkeys, &values), ERROR_SUCCESS);
  for (const auto& v : values) {
    // Each value becomes its name, an equals sign, its raw bytes and a newline. The searches for
    // "UserPass=" and "DepartmentPass=" further down are built on exactly this form, so a change
    // here must be made there too.
    out += platform::to_utf8(v.name) + "=";
    out.append(reinterpret_cast<const char*>(v.data.data()), v.data.size());
    out += "\n";
  }
  for (const auto& s : subkeys) collect_values(path + u"\\" + s, out);
}

// The plain text as stored in any of the forms a careless writer would use.
bool holds_plain(const std::string& bytes, const std::string& plain) {
  // Each character followed by a zero byte is UTF-16LE for ASCII text, so "4711" is also looked
  // for as 4 0 7 0 1 0 1 0. A plain text outside ASCII would not be matched in its wide form this
  // way.
  std::string wide;
  for (char c : plain) wide += std::string{c, '\0'};
  return bytes.find(plain) != std::string::npos || bytes.find(wide) != std::string::npos;
}

// Fixture for both imports. run() writes an INI file and hands it to an entry point of the loaded
// uiproc.so together with the name in printer_name_; the results are then read back through the
// handle printer_, as a DEVMODE, as printer data or as registry text. Name and handle must
// therefore mean the same printer. The two aliases below give this one class two suite names.
class IniImport : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    ASSERT_TRUE(platform::user_info(platform::login_user_name()));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"P1", &printer_));
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    // Both entry points are looked up by their exported names; the check below stops the test
    // before a null one could be called.
    personal_ = uiproc_->get<SettingFn>("SPRINST_PersonalInfoImport");
    fix_ = uiproc_->get<SettingFn>("SPRINST_FixSetting");
    ASSERT_TRUE(personal_ && fix_);
    // This process deciphers as uiproc.so enciphers: the same model, key
    // file and printer.
    ASSERT_NO_FATAL_FAILURE(load_driver_cipher(root_.driver_dir()));
  }
  void TearDown() override {
    // Some tests switch to "guest" and may end early on a failed assertion, so the user is put
    // back here and not only in the test. The cipher state loaded by SetUp is dropped last, so
    // that the next test starts without it.
    platform::set_current_user_name("");
    uiproc_.reset();
    unload_cipher_keys();
    reset_ui_encryption_info();
  }

  std::string file(const std::string& name) { return (root_.path() / name).string(); }
  int run(SettingFn fn, const std::string& ini) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // out and closed before the import opens it. Binary mode keeps the line ends and control
    // characters exactly as the test gives them.
    std::ofstream(file("in.ini"), std::ios::binary) << ini;
    return fn(platform::to_utf8(printer_name_).c_str(), file("in.ini").c_str());
  }
  // Another printer of the model, with a credential store of its own.
  void use_printer(const std::u16string& name) {
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(name, u"tarvin 6275"));
    ASSERT_TRUE(OpenPrinterW(name.c_str(), printer_.put(), nullptr));
    // run() goes by this name while devmode(), decipher() and printer_data() go by the handle just
    // opened. If only one of them changed, a test would import into one printer and check another.
    printer_name_ = name;
  }
  // Reads the current settings on each call, so a DEVMODE fetched before an import doesn't show
  // what the import changed.
  std::vector<std::byte> devmode() {
    auto dm = testing_support::user_devmode(printer_.get());
    EXPECT_FALSE(dm.empty());
    return dm;
  }
  // The reference points into the caller's bytes, so the vector must outlive it. A temporary, as
  // in record_of(devmode()), lasts only to the end of the full expression. The cast is there
  // because FindOEMDevPtr takes a pointer to non-const.
  static const OEMDEV& record_of(const std::vector<std::byte>& dm) {
    const OEMDEV* r = FindOEMDevPtr(reinterpret_cast<DEVMODEW*>(const_cast<std::byte*>(dm.data())));
    EXPECT_TRUE(r);
    return *r;
  }

 public:
  // Public because the check lambdas call it through a reference to the fixture class itself,
  // which the derived test classes may not use to reach protected members. The size N comes from
  // the field's own array type.
  template <size_t N>
  std::string decipher(const BYTE (&field)[N], uint16_t stored) {
    // The password is deciphered in place, so it works on a copy and the record keeps its
    // enciphered bytes for the later comparison with the store. A result of 0 gives a marker text
    // that equals none of the expected passwords.
    BYTE copy[N];
    std::memcpy(copy, field, N);
    const DWORD n = DecryptUIPassword(printer_.get(), copy, stored, N);
    return n ? std::string(reinterpret_cast<const char*>(copy)) : std::string("<not deciphered>");
  }

 protected:
  // Covers both places an import may write to: the current user's settings and the machine's
  // printers key with everything below it.
  std::string store() {
    std::string out;
    collect_values(u"HKCU\\Software", out);
    collect_values(u"HKLM\\" + std::u16string(platform::kPrintersKey), out);
    return out;
  }
  std::vector<std::byte> printer_data(const char16_t* name) {
    DWORD type = 0, needed = 0;
    // The first call has no buffer and only asks for the size. A size of 0, or a failure of the
    // second call, gives an empty vector, so callers check the size before they read the bytes.
    GetPrinterDataW(printer_.get(), name, &type, nullptr, 0, &needed);
    std::vector<std::byte> data(needed);
    if (needed == 0 || GetPrinterDataW(printer_.get(), name, &type, reinterpret_cast<BYTE*>(data.data()), needed,
                                       &needed) != ERROR_SUCCESS)
      return {};
    return data;
  }

  UniquePrinter printer_;
  std::u16string printer_name_ = u"P1";
  std::unique_ptr<testing_support::Deliverable> uiproc_;
  // These point into the library held by uiproc_ and are valid only while it stays loaded; a test
  // that loads it again must fetch them again.
  SettingFn personal_ = nullptr, fix_ = nullptr;
};

std::string personal(const std::string& body) { return "[PersonalInfo]\r\n" + body; }

using PersonalInfoImport = IniImport;

// Each row imports its text into a new printer and checks the record, then the row's own
// expectations, then that no password can be read in the registry or the DEVMODE. Last, the
// enciphered bytes in the record must be the ones in the credential store.
TEST_F(PersonalInfoImport, ValuesLandEncipheredInSettingsAndStore) {
  struct Row {
    const char* name;
    std::string before;  // imported first, when not empty
    std::string ini;
    int code;
    std::function<void(PersonalInfoImport&, const OEMDEV&)> check;
  };
  const std::string named = personal("ZQUserName=alice\r\nZQUserKey=Secret-Pw1\r\n");
  const std::vector<Row> rows = {
      {"named user with password", "", named, 0,
       [](PersonalInfoImport& t, const OEMDEV& r) {
         EXPECT_EQ(r.byUserType, 1);
         EXPECT_EQ(read_wide_field(r.szUserName), u"alice");
         // The enciphered bytes can't be compared with a fixed text, so the check deciphers them
         // with the length stored beside them.
         EXPECT_EQ(t.decipher(r.byUserPass, r.wUserPassLen.get()), "Secret-Pw1");
         EXPECT_EQ(r.byUserAuthentication, 1);
       }},
      {"Public user", "", personal("ZQUserName=Public\r\n"), 0,
       [](PersonalInfoImport&, const OEMDEV& r) {
         EXPECT_EQ(r.byUserType, 0);
         EXPECT_EQ(r.wUserPassLen.get(), 0);
         // Authentication is on although no password is stored; for a named user without a
         // password, as in the row for bob below, it is off.
         EXPECT_EQ(r.byUserAuthentication, 1);
       }},
      {"empty key keeps the stored password", named, personal("ZQUserName=bob\r\nZQUserKey=\r\n"), 0,
       [](PersonalInfoImport& t, const OEMDEV& r) {
         EXPECT_EQ(read_wide_field(r.szUserName), u"bob");
         // The first import stored this password for alice. The second changes the name to bob,
         // and its empty key leaves the password as it was.
         EXPECT_EQ(t.decipher(r.byUserPass, r.wUserPassLen.get()), "Secret-Pw1");
         EXPECT_EQ(r.byUserAuthentication, 1);
       }},
      {"empty key and no stored password", "", personal("ZQUserName=bob\r\nZQUserKey=\r\n"), 0,
       [](PersonalInfoImport&, const OEMDEV& r) { EXPECT_EQ(r.byUserAuthentication, 0); }},
      {"key after an empty line", "", personal("ZQUserName=alice\r\n\r\nZQUserKey=Secret-Pw1\r\n"), 0,
       [](PersonalInfoImport&, const OEMDEV& r) {
         // The empty line ends the reading of the section, so the key after it is not seen. The
         // import still returns 0, and the user is left without a password and without
         // authentication.
         EXPECT_EQ(r.wUserPassLen.get(), 0);
         EXPECT_EQ(r.byUserAuthentication, 0);
       }},
      {"key after a comment", "", personal("ZQUserName=alice\r\n; the password\r\nZQUserKey=Secret-Pw1\r\n"), 0,
       [](PersonalInfoImport&, const OEMDEV& r) { EXPECT_EQ(r.wUserPassLen.get(), 0); }},
      {"quoted key, blanks inside kept", "", personal("ZQUserName=alice\r\n  zquserkey = \"Two Words\"\t\r\n"), 0,
       [](PersonalInfoImport& t, const OEMDEV& r) {
         // The key is found in lower case and with blanks around its name. The quotes and the
         // trailing tab are dropped, while the blank between the two words stays.
         EXPECT_EQ(t.decipher(r.byUserPass, r.wUserPassLen.get()), "Two Words");
         EXPECT_EQ(r.byUserAuthentication, 1);
       }},
      {"department", "", personal("ZQSectionName=Sales\r\nZQSectionKey=4711\r\n"), 0,
       [](PersonalInfoImport& t, const OEMDEV& r) {
         EXPECT_EQ(read_wide_field(r.szDepartmentName), u"Sales");
         EXPECT_EQ(t.decipher(r.byDepartmentPass, r.wDepartmentPassLen.get()), "4711");
         EXPECT_EQ(r.byAccountTrack, 1);
       }},
      {"server 20, domain on, expense code of a model without it", "",
       personal("ServerSetting=20\r\nTreeDomainName=corp.example\r\nExpenseCode=1234\r\n"), 0,
       [](PersonalInfoImport&, const OEMDEV& r) {
         // 20 is the highest server number taken; 21 is refused in the next test.
         EXPECT_EQ(r.nServerSetting.get(), 20);
         EXPECT_EQ(read_wide_field(r.szTreeDomainName), u"corp.example");
         // An expense code the model doesn't have is passed over without an error: the code is
         // still 0, not the 14 of a refused value.
         EXPECT_EQ(read_wide_field(r.szExpenseCode), u"");
       }},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows get printers R1, R2 and so on, each with its own credential store. On a shared
    // printer, the row with no stored password would find the one an earlier row left.
    ASSERT_NO_FATAL_FAILURE(use_printer(u"R" + platform::to_utf16(std::to_string(++n))));
    if (!row.before.empty()) {
      ASSERT_EQ(run(personal_, row.before), 0);
    }
    ASSERT_EQ(run(personal_, row.ini), row.code);
    const auto dm = devmode();
    const OEMDEV& r = record_of(dm);
    EXPECT_TRUE(is_valid_oemdev(r));
    row.check(*this, r);
    const std::string stored = store();
    // All three passwords are looked for after every row, whichever of them the row imported.
    for (const char* plain : {"Secret-Pw1", "Two Words", "4711"}) {
      EXPECT_FALSE(holds_plain(stored, plain)) << plain << " in the store";
      EXPECT_FALSE(holds_plain(std::string(reinterpret_cast<const char*>(dm.data()), dm.size()), plain))
          << plain << " in the DEVMODE";
    }
    // The credential store holds the record's stored forms.
    if (r.wUserPassLen.get()) {
      // Built with an explicit length because enciphered bytes may contain zeros. The newline
      // after them makes the stored value end there, so a value padded to the size of the field
      // would not match.
      const std::string pass(reinterpret_cast<const char*>(r.byUserPass), r.wUserPassLen.get());
      EXPECT_NE(stored.find("UserPass=" + pass + "\n"), std::string::npos);
    }
    if (r.wDepartmentPassLen.get()) {
      const std::string pass(reinterpret_cast<const char*>(r.byDepartmentPass), r.wDepartmentPassLen.get());
      EXPECT_NE(stored.find("DepartmentPass=" + pass + "\n"), std::string::npos);
    }
  }
}

// A refused value gives 14 and changes nothing of its own, while the rest of
// the file is still applied and saved.
TEST_F(PersonalInfoImport, RefusedValuesChangeNothingButTheRestApplies) {
  // The starting state is imported once and all rows run on the same printer, so each row also
  // shows that the rows before it left these values alone. No department name is set here, which
  // is why it is expected to stay empty below.
  ASSERT_EQ(run(personal_, personal("ZQUserName=alice\r\nZQUserKey=Secret-Pw1\r\nZQSectionKey=4711\r\n"
                                    "ServerSetting=3\r\n")),
            0);
  struct Row {
    const char* name;
    std::string line;
  };
  // Most values lie just outside a limit: 0 and 21 for servers 1 to 20, 65 characters where 64
  // fit, nine digits where eight do. The literal with \x01 is split in two because "ce" are
  // hexadecimal digits too and would otherwise become part of the escape.
  const Row rows[] = {
      {"server 0", "ServerSetting=0"},
      {"server 21", "ServerSetting=21"},
      {"server not a number", "ServerSetting=two"},
      {"user name with a refused character", "ZQUserName=al*ce"},
      {"user name over its 64 characters", "ZQUserName=" + std::string(65, 'u')},
      {"password over its 64 bytes", "ZQUserKey=" + std::string(65, 'p')},
      {"access code with letters", "ZQSectionKey=12ab"},
      {"access code over 8 digits", "ZQSectionKey=123456789"},
      {"department name over 12 characters", "ZQSectionName=Accounting-Dept"},
      // A text XML cannot carry would stop every ticket of the settings.
      {"user name with a control character", "ZQUserName=al\x01" "ce"},
      {"department name with a control character", "ZQSectionName=Sales\x1F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row's own name serves as the domain, so the value differs from row to row and one left
    // by the row before can't pass for this one.
    ASSERT_EQ(run(personal_, personal(row.line + "\r\nTreeDomainName=" + row.name + "\r\n")), 14);
    const auto dm = devmode();
    const OEMDEV& r = record_of(dm);
    EXPECT_EQ(read_wide_field(r.szUserName), u"alice");
    EXPECT_EQ(decipher(r.byUserPass, r.wUserPassLen.get()), "Secret-Pw1");
    EXPECT_EQ(decipher(r.byDepartmentPass, r.wDepartmentPassLen.get()), "4711");
    EXPECT_EQ(read_wide_field(r.szDepartmentName), u"");
    EXPECT_EQ(r.nServerSetting.get(), 3);
    EXPECT_EQ(platform::to_utf8(read_wide_field(r.szTreeDomainName)), row.name) << "the rest is applied";
  }
}

// A model whose credential cipher is "none" keeps no password anywhere: the
// import refuses the passwords, keeps the rest, and no file of the root
// holds a password in any form a careless writer would use.
TEST_F(PersonalInfoImport, WithoutACipherNoPasswordIsStoredAnywhere) {
  // The library is unloaded before the model is replaced and loaded again after it, so nothing
  // read from the first model carries over. The function pointer must then be fetched anew.
  uiproc_.reset();
  testing_support::EditedModel(testing_support::build_driver_dir() / "devproc.VPD")
      .row("UI_Encryption", "Encryption", "none")
      .install(root_.driver_dir());
  uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
  personal_ = uiproc_->get<SettingFn>("SPRINST_PersonalInfoImport");
  ASSERT_TRUE(personal_);
  // The access code has eight digits, which is within the limit, so the 14 comes from the missing
  // cipher and not from the length.
  EXPECT_EQ(run(personal_, personal("ZQUserName=alice\r\nZQUserKey=Secret-Pw1\r\nZQSectionName=Sales\r\n"
                                    "ZQSectionKey=47110815\r\n")),
            14);
  const auto dm = devmode();
  const OEMDEV& r = record_of(dm);
  EXPECT_EQ(read_wide_field(r.szUserName), u"alice");
  EXPECT_EQ(read_wide_field(r.szDepartmentName), u"Sales");
  EXPECT_EQ(r.wUserPassLen.get(), 0);
  EXPECT_EQ(r.wDepartmentPassLen.get(), 0);
  uiproc_.reset();
  // It lies inside the root and holds both passwords in plain text, so the search below would
  // always find them if it stayed.
  std::filesystem::remove(file("in.ini"));  // the user's own file
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path())) {
    // is_regular_file() follows links, so links need a check of their own; without it, files
    // outside the root could be searched through them.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (const char* plain : {"Secret-Pw1", "47110815"})
      EXPECT_FALSE(holds_plain(bytes, plain)) << plain << " in " << entry.path();
  }
}

TEST_F(PersonalInfoImport, PrinterAndFileFailures) {
  const auto before = devmode();
  // A file that doesn't exist reads as an empty section: the import succeeds and leaves the user's
  // fields unchanged. An unknown printer, by contrast, gives 1.
  EXPECT_EQ(personal_("P1", file("missing.ini").c_str()), 0);  // an empty section
  EXPECT_EQ(std::memcmp(record_of(devmode()).szUserName, record_of(before).szUserName, 162), 0);
  EXPECT_EQ(personal_("Nobody", file("missing.ini").c_str()), 1);
  // Without administrator rights: only the user's own settings change.
  ASSERT_TRUE(platform::user_info("guest"));
  platform::set_current_user_name("guest");
  EXPECT_EQ(run(personal_, personal("ZQUserName=guest1\r\n")), 0);
  UniquePrinter own;
  // Opened after the switch of user, since printer_ was opened for the user before; the settings
  // read through this handle are the guest's.
  ASSERT_TRUE(OpenPrinterW(u"P1", own.put(), nullptr));
  const auto dm = testing_support::user_devmode(own.get());
  ASSERT_FALSE(dm.empty());
  EXPECT_EQ(read_wide_field(record_of(dm).szUserName), u"guest1");
}

using FixSetting = IniImport;

// Each row starts from the default settings and an empty list, imports one section, and checks
// both the stored list byte by byte and the two settings applied from it, colour mode and output
// method.
TEST_F(FixSetting, StoresUpToFourEntriesAndAppliesTwo) {
  struct Entry {
    std::string name, option;
  };
  struct Row {
    const char* name;
    std::string body;
    std::vector<Entry> entries;
    int color_mode, output_method;  // -1: the default's
  };
  const std::string long_value(40, 'V');
  // Grayscale colour adds a second entry, SelectColor_RB. A colour that comes fifth is neither
  // stored nor applied, so the mode stays at the default. An empty option takes no entry, which
  // makes selectcolor the fourth in the third row. Names match in any case but are stored as the
  // file writes them.
  const std::vector<Row> rows = {
      {"grayscale twice", "SelectColor=Grayscale\r\n", {{"SelectColor", "Grayscale"}, {"SelectColor_RB", "Grayscale"}},
       1, -1},
      {"colour after four others",
       "PaperSize=1\r\nStaple_op=2\r\nOutputMethod=securePRINT\r\nOpHDD=4\r\nSelectColor=Grayscale\r\n",
       {{"PaperSize", "1"}, {"Staple_op", "2"}, {"OutputMethod", "securePRINT"}, {"OpHDD", "4"}}, -1, 1},
      {"colour as the fourth", "PaperSize=1\r\nStaple_op=\r\nOutPaperSize=3\r\nophdd=4\r\nselectcolor=FullColor\r\n",
       {{"PaperSize", "1"}, {"OutPaperSize", "3"}, {"ophdd", "4"}, {"selectcolor", "FullColor"}}, 0, -1},
      {"values cut to 31 bytes, unknown options kept", "OpHDD=" + long_value + "\r\nOutputMethod=Fax\r\n",
       {{"OpHDD", long_value.substr(0, 31)}, {"OutputMethod", "Fax"}}, -1, -1},
      // Keys that name no setting fix nothing: they take none of the four
      // entries.
      {"keys naming no setting", "A=1\r\nB=2\r\nSelectColorX=Grayscale\r\n" + std::string(40, 'K') +
                                     "=4\r\nC=5\r\nOutputMethod=Fax\r\n",
       {{"OutputMethod", "Fax"}}, -1, -1},
  };
  const auto defaults = devmode();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, an import that stored nothing would be checked against the list of the row
    // before.
    DeletePrinterDataW(printer_.get(), u"DD-FixSetting");
    ASSERT_EQ(run(fix_, "[FixSetting]\r\n" + row.body), 0);
    const auto data = printer_data(u"DD-FixSetting");
    // 4 bytes of count and four entries of 64 bytes, 32 for the name and 32 for the option: 4 + 4
    // * 64 = 260. The size is the same however many entries are used.
    ASSERT_EQ(data.size(), 260u);
    const char* bytes = reinterpret_cast<const char*>(data.data());
    uint32_t count = 0;
    std::memcpy(&count, bytes, 4);
    ASSERT_EQ(count, row.entries.size());
    for (size_t i = 0; i < 4; ++i) {
      // Entry 1, for example, has its name at byte 68 and its option at byte 100. The last byte of
      // each field must be zero, which is why 40 characters are cut to 31.
      const char* name = bytes + 4 + 64 * i;
      const char* option = name + 32;
      EXPECT_EQ(name[31], '\0');
      EXPECT_EQ(option[31], '\0');
      // Entries past the count must be empty texts, so nothing left over shows in them.
      EXPECT_EQ(std::string(name), i < count ? row.entries[i].name : "") << i;
      EXPECT_EQ(std::string(option), i < count ? row.entries[i].option : "") << i;
    }
    const auto dm = devmode();
    const OEMDEV& r = record_of(dm);
    EXPECT_EQ(r.nColorMode, row.color_mode < 0 ? record_of(defaults).nColorMode : row.color_mode);
    EXPECT_EQ(r.nOutputMethod, row.output_method < 0 ? record_of(defaults).nOutputMethod : row.output_method);
    EXPECT_TRUE(is_valid_oemdev(r));
    // The next row starts from the defaults again.
    PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(const_cast<std::byte*>(defaults.data()))};
    // Level 9 sets the user's own default DEVMODE, the one the import changes and devmode() reads.
    ASSERT_TRUE(SetPrinterW(printer_.get(), 9, reinterpret_cast<LPBYTE>(&info), 0));
  }
}

// The list stored first must stay the same byte for byte through three imports: one with only
// empty options and one from a missing file, which both succeed, and one by a user without the
// rights, which gives 1.
TEST_F(FixSetting, NothingToStoreOrNoRightsKeepsTheOldList) {
  ASSERT_EQ(run(fix_, "[FixSetting]\r\nSelectColor=Grayscale\r\n"), 0);
  const auto old = printer_data(u"DD-FixSetting");
  ASSERT_EQ(old.size(), 260u);
  EXPECT_EQ(run(fix_, "[FixSetting]\r\nSelectColor=\r\nOutputMethod=\r\n"), 0);
  EXPECT_EQ(fix_("P1", file("missing.ini").c_str()), 0);
  EXPECT_EQ(printer_data(u"DD-FixSetting"), old);
  ASSERT_TRUE(platform::user_info("guest"));
  platform::set_current_user_name("guest");
  EXPECT_EQ(run(fix_, "[FixSetting]\r\nOutputMethod=SecurePrint\r\n"), 1);
  // Back to the first user before the checks, so that the list and the settings are read as that
  // user sees them.
  platform::set_current_user_name("");
  EXPECT_EQ(printer_data(u"DD-FixSetting"), old);
  // An applied secure print would show as 1, as in the test above.
  EXPECT_EQ(record_of(devmode()).nOutputMethod, 0);
}

}  // namespace
