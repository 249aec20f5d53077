// What the ticket exports learn of the printer and the job: the per-user key
// path, the calling user's newest job and the driver's job id text.
#include "psrender_fixture.h"

#include <job_identity.h>
#include <job_values.h>

#include "support/test_printer.h"

#include <platform/field_text.h>
#include <platform/registry.h>
#include <platform/root.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace psrender_test;

class PsrenderJobIdentity : public psrender_test::LoadedModel {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    platform::set_current_user_name("");
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275"));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Office", u"tarvin 6275"));
  }
  void TearDown() override {
    jobs_.clear();
    platform::set_current_user_name("");
    LoadedModel::TearDown();
  }
  // A job of user with that document name, left in the queue.
  DWORD submit(const std::string& user, std::u16string document) {
    platform::set_current_user_name(user);
    HANDLE raw = nullptr;
    EXPECT_TRUE(OpenPrinterW(u"Office", &raw, nullptr));
    jobs_.emplace_back(raw);
    std::u16string type(u"RAW");
    DOC_INFO_1W di{document.data(), nullptr, type.data()};
    const DWORD id = StartDocPrinterW(raw, 1, reinterpret_cast<LPBYTE>(&di));
    EXPECT_NE(id, 0u);
    platform::set_current_user_name("");
    return id;
  }
  UniquePrinter open() {
    HANDLE raw = nullptr;
    EXPECT_TRUE(OpenPrinterW(u"Office", &raw, nullptr));
    return UniquePrinter(raw);
  }
  std::vector<UniquePrinter> jobs_;
};

std::u16string document_of(const OEMPDEV& job) {
  return platform::read_wide_field(job.szDocumentName);
}

TEST_F(PsrenderJobIdentity, NewestJobOfTheCallingUser) {
  const DWORD first = submit("alice", u"alice first");
  const DWORD second = submit("alice", std::u16string(250, u'd'));
  const DWORD bobs = submit("bob", u"bob's job");
  ASSERT_TRUE(first && second && bobs);
  UniquePrinter printer = open();
  const struct {
    const char* user;
    DWORD id;
    std::u16string document;
  } cases[] = {
      {"alice", second, std::u16string(200, u'd')},
      {"bob", bobs, u"bob's job"},
      {"carol", 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    platform::set_current_user_name(c.user);
    OEMPDEV job{};
    GetCurrentJobInfo(&job, printer.get());
    EXPECT_EQ(job.dwJobId.get(), c.id);
    EXPECT_EQ(document_of(job), c.document);
  }
}

TEST_F(PsrenderJobIdentity, KeyPathAndJobIdValue) {
  UniquePrinter printer = open();
  const std::u16string office = BuildDriverPrinterKeyPath(printer.get());
  EXPECT_EQ(office, u"tarvin 6275\\Office");
  EXPECT_EQ(ReadJobIdValue(office), std::nullopt);  // no key yet

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\ARVELON\\tarvin 6275\\Office", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  UniqueHKey owned(key);
  auto set = [&](DWORD type, const std::vector<std::byte>& bytes) {
    ASSERT_EQ(RegSetValueExW(key, u"JOBID", 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  };
  set(REG_SZ, testing_support::sz_bytes(u"J-42"));
  EXPECT_EQ(ReadJobIdValue(office), u"J-42");
  set(REG_SZ, testing_support::sz_bytes(std::u16string(255, u'9')));  // 512 bytes with the NUL
  EXPECT_EQ(ReadJobIdValue(office), std::u16string(255, u'9'));
  set(REG_SZ, testing_support::sz_bytes(std::u16string(256, u'9')));
  EXPECT_EQ(ReadJobIdValue(office), std::nullopt);
  set(REG_BINARY, testing_support::sz_bytes(u"J-42"));
  EXPECT_EQ(ReadJobIdValue(office), std::nullopt);
  set(REG_SZ, testing_support::sz_bytes(u""));
  EXPECT_EQ(ReadJobIdValue(office), std::nullopt);

  // The path and its end fit 260 characters, or it is not built: a cut one
  // would name another printer's key.
  const std::u16string long_driver(248, u'D');  // with a backslash and ten characters: 259
  ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(long_driver));
  for (const auto& [name, path] : {std::pair<std::u16string, std::u16string>{u"ten chars.", long_driver + u"\\ten chars."},
                                   {u"eleven char", u""}}) {
    SCOPED_TRACE(platform::to_utf8(name));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(name, long_driver));
    HANDLE raw = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &raw, nullptr));
    UniquePrinter other(raw);
    EXPECT_EQ(BuildDriverPrinterKeyPath(other.get()), path);
  }

  // Without a printer the path has no driver name; an empty path reads
  // nothing.
  const std::u16string none = BuildDriverPrinterKeyPath(nullptr);
  EXPECT_EQ(none, u"");
  EXPECT_EQ(ReadJobIdValue(none), std::nullopt);
}

// The system account prints for others: its jobs carry the owner's name.
// Only "system" and "SYSTEM" are that account; "System" is a user like any
// other.
TEST_F(PsrenderJobIdentity, SystemAccountNamesTheJobOwner) {
  const DWORD alices = submit("alice", u"report");
  ASSERT_NE(alices, 0u);
  UniquePrinter printer = open();
  const struct {
    const char* user;
    std::string expected;
  } cases[] = {
      {"system", "alice"},
      {"System", "System"},
      {"bob", "bob"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    platform::set_current_user_name(c.user);
    EXPECT_EQ(GetJobUserName(printer.get(), alices, true), c.expected);
  }
  platform::set_current_user_name("system");
  EXPECT_EQ(GetJobUserName(printer.get(), 0, true), "");  // no job: no name
  EXPECT_EQ(GetJobOwnerName(printer.get(), alices), u"alice");
  EXPECT_EQ(GetJobOwnerName(printer.get(), 9999), u"");
}

}  // namespace
