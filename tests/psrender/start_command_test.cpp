// The start-command and job-event exports of psrender.so, loaded through the
// platform loader from a driver folder, on a printer of the test root.
//
// The echo templates (tests/fixtures/psrender/echo_cmdmodel.vpds) give every
// item an element that names it and its entry, so a ticket shows which items
// fired, in order; each settings row is pinned by a golden list. The same
// rows through the model's own templates are pinned as golden tickets.
//
// PRINTHOST_UPDATE_GOLDEN=1 writes the results as the new golden files; read
// every changed file before committing it.
#include "psrender_fixture.h"

#include "ticket_fixtures.h"
#include "support/print_schema_check.h"
#include "support/test_printer.h"

#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/cipher_keys.h>
#include <common/tables/default_oemdev.h>
#include <common/records/job_record.h>
#include <common/peers/psrender_calls.h>
#include <common/host/user_key.h>

#include <platform/loader.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace psrender_test;
namespace xml = platform::xml;

const fs::path kFixtures = PSRENDER_FIXTURES;
constexpr char16_t kPrinter[] = u"tarvin echo";

// What a row sets up besides the settings record: the printer's DevOption
// and the user's per-user values.
struct RowSetup {
  std::function<void(OEMDEV&)> settings = [](OEMDEV&) {};
  std::function<void(DevOption&)> devoption = {};
  std::function<void(HANDLE, HKEY)> user = {};
};

class StartCommand : public testing_support::RootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(install_and_open_printer(kPrinter, printer_));
    auto reader = VPD_OpenFile(folder_of(root_.driver_dir()) + u"devproc.VPD", kVpdWholeFile);
    ASSERT_TRUE(reader);
    model_ = BuildModelInfo(*reader->get());
    BuildDefaultOEMDev(*reader->get(), model_.get(), 0, std::nullopt, default_);
    default_devoption_ = DevOption{};
    LoadDevOptionTable(*reader->get(), model_.get(), default_devoption_);
    // The echo driver folder: the installed one with the echo templates.
    echo_ = root_.path() / "echo";
    fs::create_directories(echo_);
    for (const auto& f : fs::directory_iterator(root_.driver_dir()))
      if (f.path().filename() != "cmdmodel.VPD") fs::create_symlink(fs::absolute(f.path()), echo_ / f.path().filename());
    std::ifstream in(kFixtures / "echo_cmdmodel.vpds", std::ios::binary);
    ASSERT_NO_FATAL_FAILURE(compile_vpd(echo_ / "cmdmodel.VPD", std::string(std::istreambuf_iterator<char>(in), {})));
  }

  UniqueHKey user_key() {
    UniqueHKey key;
    const std::u16string path = u"Software\\ARVELON\\test driver\\" + std::u16string(kPrinter);
    EXPECT_EQ(CreateUserRegKey(path.c_str(), key.put()), ERROR_SUCCESS);
    return key;
  }

  // Deletes every value and subkey below key, so each row starts from a
  // user without stored values.
  static void clear_key(HKEY key) {
    for (;;) {
      WCHAR name[256];
      DWORD size = 256;
      if (RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      UniqueHKey sub;
      ASSERT_EQ(RegOpenKeyExW(key, name, 0, KEY_ALL_ACCESS, sub.put()), ERROR_SUCCESS);
      clear_key(sub.get());
      sub = UniqueHKey();
      ASSERT_EQ(RegDeleteKeyW(key, name), ERROR_SUCCESS);
    }
    for (;;) {
      WCHAR name[256];
      DWORD size = 256;
      if (RegEnumValueW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      ASSERT_EQ(RegDeleteValueW(key, name), ERROR_SUCCESS);
    }
  }

  void apply(const RowSetup& s, OEMDEV& dm) {
    clear_key(user_key().get());
    dm = default_;
    s.settings(dm);
    DevOption d = default_devoption_;
    if (s.devoption) s.devoption(d);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<LPBYTE>(&d), sizeof d),
              ERROR_SUCCESS);
    if (s.user) s.user(printer_.get(), user_key().get());
  }

  // Calls an export of psrender.so from folder on a fresh ticket.
  xml::Document run(const fs::path& folder, const RowSetup& s, std::optional<DWORD> event_flags = std::nullopt) {
    OEMDEV dm{};
    apply(s, dm);
    const OEMDEV before = dm;
    UniqueHModule library(LoadLibraryW(platform::to_utf16((folder / "psrender.so").string()).c_str()));
    EXPECT_TRUE(library);
    auto doc = testing_support::parse_ticket(testing_support::base_print_ticket());
    OEMPDEV job{};
    DEVMODEW devmode{};
    DEVOBJ context{};
    context.pdevOEM = &job;
    context.hPrinter = printer_.get();
    context.pOEMDM = &dm;
    HRESULT hr = E_FAIL;
    if (event_flags) {
      auto event = GetProcAddressAs<peers::psrender::OutputPJL_WPFDocEventFn>(library.get(), "OutputPJL_WPFDocEvent");
      EXPECT_TRUE(event);
      if (event) hr = event(&doc, &context, *event_flags);
    } else {
      context.pPublicDM = &devmode;
      devmode.dmPaperSize = 9;
      auto start = GetProcAddressAs<peers::psrender::OutputPJL_StartCommandFn>(library.get(), "OutputPJL_StartCommand");
      EXPECT_TRUE(start);
      if (start) hr = start(&context, 0, &doc);
    }
    EXPECT_EQ(hr, S_OK);
    // The caller's record is never written.
    EXPECT_EQ(std::memcmp(&before, &dm, sizeof dm), 0);
    return doc;
  }

  // The fired items, "entry: item" a line.
  static std::string fired(const xml::Document& doc) {
    const std::string text = platform::to_utf8(doc.xml());
    static const std::regex item("<zq:Item name=\"([^\"]+)\" entry=\"([^\"]+)\"/>");
    std::string out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it)
      out += (*it)[2].str() + ": " + (*it)[1].str() + "\n";
    return out;
  }

  UniquePrinter printer_;
  std::unique_ptr<ModelInfo> model_;
  OEMDEV default_{};
  DevOption default_devoption_{};
  fs::path echo_;
};

// Selects option of feature in d by the model's device option table.
void select(const ModelInfo* model, const fs::path& driver, DevOption& d, std::string_view feature,
            std::string_view option) {
  auto reader = VPD_OpenFile(folder_of(driver) + u"devproc.VPD", kVpdWholeFile);
  DevOption scratch{};
  auto table = LoadDevOptionTable(*reader->get(), model, scratch);
  for (size_t i = 0; table[i].head.szKeyword[0]; ++i) {
    if (feature != table[i].head.szKeyword) continue;
    const auto options = table_rows(table[i].pOptions.get());
    for (size_t o = 0; o < options.size(); ++o)
      if (option == options[o].head.szKeyword) d.Option[i].set(static_cast<uint32_t>(o));
  }
}

void put_binary(HKEY key, const char16_t* name, const void* data, size_t size, DWORD type = REG_BINARY) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
            ERROR_SUCCESS);
}

// A named user whose job stored a public user's record of size bytes.
std::function<void(HANDLE, HKEY)> job_credentials(size_t size) {
  return [size](HANDLE printer, HKEY key) {
    ASSERT_TRUE(SecReg_WriteUserType(printer, 1));
    const DWORD set = 1;
    put_binary(key, u"UserAuthSet", &set, 4, REG_DWORD);
    std::vector<BYTE> record(size, 0);  // user type 0
    put_binary(key, u"UserAuth", record.data(), record.size());
  };
}

struct Row {
  const char* name;
  RowSetup setup;
};

std::vector<Row> rows(const ModelInfo* model, const fs::path& driver) {
  auto sel = [model, driver](std::string_view feature, std::string_view option) {
    return [=](DevOption& d) { select(model, driver, d, feature, option); };
  };
  return {
      {"default", {}},
      {"secure_print", {[](OEMDEV& d) { d.nOutputMethod = 3; }}},
      {"secure_print_hard_security",
       {[](OEMDEV& d) { d.nOutputMethod = 3; }, [](DevOption& d) { d.HardSecurityMode.set(1); }}},
      {"custom_colour",
       {[](OEMDEV& d) {
          d.nColorMatch = 8;
          d.ColorImage.nMkBlack = 1;
          d.nTextEdge = 1;
          d.ColorAdjustMFP.nMatchSettings = 1;
        }}},
      {"photo_preset", {[](OEMDEV& d) { d.nColorMatch = 2; d.nMonoDensity = -3; }}},
      {"finishing",
       {[](OEMDEV& d) {
          d.bStaple = 1;
          d.nStapleMode = 7;  // two staples at the top
          d.bPunch = 1;
          d.nPunchNum = 6;  // two holes at the top
          d.nDuplex = 2;
          d.bNup = 1;
          d.nNup = 2;
          d.bFolding = 1;
          d.nFoldingMode = 3;
          d.bChapterMode = 1;
          d.szChapterPage[0] = u'3';
        }}},
      {"stamps",
       {[](OEMDEV& d) {
          d.bHeadFooter = 1;
          d.bHFE_PrintHeader = 1;
          d.nHFE_TextColor = 4;
          d.DateTimePageNo.bDateTime = 1;
          d.DateTimePageNo.nDT_Position = 9;
          d.bCopyProtect = 1;
          d.bStamp = 1;
        }}},
      // The user's stored credentials replace those of the record.
      {"machine_authentication_record_user",
       {[](OEMDEV& d) { d.byUserType = 1; }, sel("DevUserAuthentication", "DevUserAuthentic_Engin")}},
      {"machine_authentication",
       {[](OEMDEV&) {},
        [=](DevOption& d) {
          sel("DevUserAuthentication", "DevUserAuthentic_Engin")(d);
          sel("DevAccountTrack", "DevAccountTrack_Ena")(d);
        },
        [](HANDLE printer, HKEY) { ASSERT_TRUE(SecReg_WriteUserType(printer, 1)); }}},
      // The job's stored record (a public user) over a named user; one
      // byte short, it is absent.
      {"job_credentials_public_user",
       {[](OEMDEV&) {}, sel("DevUserAuthentication", "DevUserAuthentic_GeneralSV"), job_credentials(604)}},
      {"job_credentials_wrong_size",
       {[](OEMDEV&) {}, sel("DevUserAuthentication", "DevUserAuthentic_GeneralSV"), job_credentials(603)}},
      // A count of 0 keeps the printer's selections (here: account track on).
      {"option_id_list_empty",
       {[](OEMDEV&) {}, sel("DevAccountTrack", "DevAccountTrack_Ena"),
        [](HANDLE printer, HKEY key) {
          ASSERT_TRUE(SecReg_WriteUserType(printer, 1));
          const DWORD list[2] = {0, 0};
          put_binary(key, u"OptionIdList", list, sizeof list);
        }}},
      // A count past the positions the value holds (and past 64) selects
      // only those it holds: here every default, account track on.
      {"option_id_list_count_clamped",
       {[](OEMDEV&) {},
        [](DevOption&) {},
        [model, driver](HANDLE printer, HKEY key) {
          ASSERT_TRUE(SecReg_WriteUserType(printer, 1));
          DevOption d{};
          auto reader = VPD_OpenFile(folder_of(driver) + u"devproc.VPD", kVpdWholeFile);
          LoadDevOptionTable(*reader->get(), model, d);
          select(model, driver, d, "DevAccountTrack", "DevAccountTrack_Ena");
          std::vector<uint32_t> list = {999};
          for (uint32_t i = 0; i < d.OptionCount.get(); ++i) list.push_back(d.Option[i].get());
          put_binary(key, u"OptionIdList", list.data(), list.size() * 4);
        }}},
  };
}

TEST_F(StartCommand, EchoTemplatesShowWhichItemsFire) {
  for (const Row& row : rows(model_.get(), root_.driver_dir())) {
    SCOPED_TRACE(row.name);
    const auto doc = run(echo_, row.setup);
    EXPECT_EQ(testing_support::print_schema_report(doc), "");
    expect_golden_text(fired(doc), kFixtures / "echo" / (std::string(row.name) + ".txt"));
  }
}

TEST_F(StartCommand, JobEventWritesOnlyItsEntries) {
  const RowSetup authenticated{[](OEMDEV& d) { d.byUserType = 1; d.nOutputMethod = 3; },
                            [&](DevOption& d) {
                              select(model_.get(), root_.driver_dir(), d, "DevUserAuthentication", "DevUserAuthentic_Engin");
                              select(model_.get(), root_.driver_dir(), d, "DevAccountTrack", "DevAccountTrack_Ena");
                            }};
  for (DWORD flags : {1u, 3u, 0x2Bu}) {
    SCOPED_TRACE(flags);
    const auto doc = run(echo_, authenticated, flags);
    expect_golden_text(fired(doc), kFixtures / "echo" / ("event_flags" + std::to_string(flags) + ".txt"));
  }
}

// Enciphered values are hexadecimal runs of 32 digits or more; the date of
// the day is eight digits after "@DATE=". Both are masked for the goldens.
std::string masked(std::string text) {
  text = std::regex_replace(text, std::regex("@DATE=[0-9]{8}"), "@DATE=YYYYMMDD");
  std::string out;
  static const std::regex hex("[0-9A-F]{32,}");
  auto at = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), hex); it != std::sregex_iterator(); ++it) {
    out.append(at, text.cbegin() + it->position());
    out += "[" + std::to_string(it->length() / 2) + " enciphered bytes]";
    at = text.cbegin() + it->position() + it->length();
  }
  out.append(at, text.cend());
  return out;
}

class StartCommandTickets : public StartCommand {
 protected:
  void SetUp() override {
    StartCommand::SetUp();
    std::ifstream in(root_.driver_dir() / "cipherkeys.conf", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    auto keys = parse_cipher_keys({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ASSERT_TRUE(keys);
    install_cipher_keys(std::move(*keys));
    auto reader = VPD_OpenFile(folder_of(root_.driver_dir()) + u"devproc.VPD", kVpdWholeFile);
    LoadUIEncryptionInfo(*reader->get());
    WriteUIAesKeySeed(printer_.get());
  }
  void TearDown() override {
    unload_cipher_keys();
    reset_ui_encryption_info();
  }
  // A stored form of text as the pages store passwords.
  template <size_t N>
  uint16_t stored(BYTE (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return static_cast<uint16_t>(EncryptUIPassword(printer_.get(), field, N));
  }
};

TEST_F(StartCommandTickets, ModelTemplatesGiveGoldenTicketsWithoutPlainSecrets) {
  std::vector<Row> all = rows(model_.get(), root_.driver_dir());
  OEMDEV creds{};
  creds.byUserType = 1;
  for (size_t i = 0; u"Ingrid Holm"[i]; ++i) creds.szUserName[i] = u"Ingrid Holm"[i];
  creds.wUserPassLen = stored(creds.byUserPass, "user-secret");
  for (size_t i = 0; u"Accounts"[i]; ++i) creds.szDepartmentName[i] = u"Accounts"[i];
  creds.wDepartmentPassLen = stored(creds.byDepartmentPass, "dept-secret");
  creds.nServerSetting = 2;
  const uint16_t job_pass_len = [&] {
    OEMDEV d{};
    const uint16_t n = stored(d.byJobPassword, "job-secret");
    std::memcpy(creds.byJobPassword, d.byJobPassword, sizeof d.byJobPassword);
    return n;
  }();
  const auto select_auth = [&](DevOption& d) {
    select(model_.get(), root_.driver_dir(), d, "DevUserAuthentication", "DevUserAuthentic_Engin");
    select(model_.get(), root_.driver_dir(), d, "DevAccountTrack", "DevAccountTrack_Ena");
  };
  all.push_back({"stored_credentials",
                 {[&](OEMDEV& d) {
                    d.nOutputMethod = 3;
                    std::memcpy(d.byJobPassword, creds.byJobPassword, sizeof d.byJobPassword);
                    d.wJobPasswordLen = job_pass_len;
                  },
                  select_auth, [&](HANDLE printer, HKEY) { ASSERT_TRUE(SecReg_SaveFromDevMode(printer, &creds)); }}});
  all.push_back({"job_name_inert", {[](OEMDEV& d) {
                   d.byJobNameMode = 1;
                   const std::u16string name = u"a\\\\b \"q\"\r\n@PJL SET COPIES=99";
                   for (size_t i = 0; i < name.size(); ++i) d.szJobName[i] = name[i];
                 }}});
  for (const Row& row : all) {
    SCOPED_TRACE(row.name);
    const auto doc = run(root_.driver_dir(), row.setup);
    EXPECT_EQ(testing_support::print_schema_report(doc), "");
    const std::string text = platform::to_utf8(doc.xml());
    for (const char* secret : {"user-secret", "dept-secret", "job-secret"}) EXPECT_EQ(text.find(secret), std::string::npos);
    // No job command starts inside a value.
    EXPECT_EQ(text.find("\n@PJL"), std::string::npos);
    expect_golden_text(masked(text), kFixtures / "tickets" / (std::string(row.name) + ".xml"));
    if (std::string_view(row.name) == "stored_credentials") {
      // The printer reads the password back with its machine's keys.
      static const std::regex pass("JobAuthPassword\"><psf:Value xsi:type=\"xsd:string\">([0-9A-F]+)<");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(text, m, pass));
      std::vector<uint8_t> bytes;
      for (size_t i = 0; i + 1 < size_t(m[1].length()); i += 2) bytes.push_back(uint8_t(std::stoi(m[1].str().substr(i, 2), nullptr, 16)));
      const auto ids = FindEncKeyCodeIds(true, "TV75");
      ASSERT_TRUE(ids);
      const DWORD stored = DWORD(bytes.size());
      bytes.resize(bytes.size() + 1);
      const DWORD n = AesDecryptUIText(bytes.data(), stored, DWORD(bytes.size()), nullptr, ids->key_id, ids->model_id);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), n), "user-secret");
    }
  }
}

// The provider removes what an earlier conversion wrote before it writes
// again: a second conversion gives the same ticket.
TEST_F(StartCommandTickets, RemovalThenStartGivesTheSameTicket) {
  OEMDEV dm{};
  apply({[](OEMDEV& d) { d.nOutputMethod = 3; d.byUserType = 1; }}, dm);
  UniqueHModule library(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "psrender.so").string()).c_str()));
  auto remove = GetProcAddressAs<peers::psrender::DeletePrintTicketFn>(library.get(), "DeletePrintTicket");
  auto start = GetProcAddressAs<peers::psrender::OutputPJL_StartCommandFn>(library.get(), "OutputPJL_StartCommand");
  ASSERT_TRUE(remove && start);
  auto doc = testing_support::parse_ticket(testing_support::base_print_ticket());
  OEMPDEV job{};
  DEVOBJ context{};
  context.pdevOEM = &job;
  context.hPrinter = printer_.get();
  context.pOEMDM = &dm;
  ASSERT_EQ(start(&context, 0, &doc), S_OK);
  const std::u16string first = doc.xml();
  ASSERT_EQ(remove(&doc), S_OK);
  EXPECT_EQ(doc.xml().find(u"zq:JobOutputMethod"), std::u16string::npos);
  ASSERT_EQ(start(&context, 0, &doc), S_OK);
  EXPECT_EQ(masked(platform::to_utf8(doc.xml())), masked(platform::to_utf8(first)));
}

// A job event that writes the driver job id drops the one an earlier call
// wrote: the ticket keeps one.
TEST_F(StartCommandTickets, DriverJobIdIsReplacedNotAdded) {
  OEMDEV dm{};
  apply({}, dm);
  UniqueHModule library(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "psrender.so").string()).c_str()));
  auto event = GetProcAddressAs<peers::psrender::OutputPJL_WPFDocEventFn>(library.get(), "OutputPJL_WPFDocEvent");
  ASSERT_TRUE(event);
  auto doc = testing_support::parse_ticket(testing_support::base_print_ticket());
  OEMPDEV job{};
  DEVOBJ context{};
  context.pdevOEM = &job;
  context.hPrinter = printer_.get();
  context.pOEMDM = &dm;
  const auto count = [&](std::u16string_view what) {
    const std::u16string text = doc.xml();
    size_t n = 0;
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (int call = 0; call < 3; ++call) ASSERT_EQ(event(&doc, &context, 0x23), S_OK);
  EXPECT_EQ(count(u"zq:DriverJobId\""), 1u);
  EXPECT_EQ(count(u"zq:JobName\""), 1u);
}

}  // namespace
