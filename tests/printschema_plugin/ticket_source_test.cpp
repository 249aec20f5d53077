// Where a ticket comes from: this program (which carries a version block),
// version blocks of other files, and the printer of a test root.
#include <gtest/gtest.h>
#include <platform/loader.h>
#include <platform/root.h>
#include <platform/spooler.h>

#include <array>
#include <filesystem>
#include <string>

#include "plugin_fixtures.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PluginTicketDoc;
using testing_support::load_ticket_fixture;
using testing_support::reloaded_canonical;

// Conversion starts from a bare pointer, so the text ends at the first NUL. Buffers here start
// zero-filled past their initial letters, which supplies that NUL even when a call writes nothing.
std::string text_of(const std::array<WCHAR, MAX_PATH>& buffer) {
  return platform::to_utf8(buffer.data());
}

// The texts of every Property named name in the document.
std::vector<std::string> property_values(const xml::Document& dom, const char16_t* name) {
  std::vector<std::string> out;
  // Matching on local-name() accepts whatever prefix the document gives the framework namespace,
  // while @name is compared as plain text, prefix included. The name is pasted between
  // apostrophes, so it must not contain one.
  auto list = dom.selectNodes(std::u16string(u"//*[local-name()='Property' and @name='") + name +
                              u"']");
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed query is recorded
  // here and the next test keeps the null list from being read.
  EXPECT_TRUE(list);
  if (list)
    for (const xml::Node& n : *list) out.push_back(platform::to_utf8(n.text()));
  return out;
}

TEST(TicketSource, ThisProgramsNameAndVersion) {
  // The letters in name are a marker: they show whether a call that returns S_OK wrote to the
  // buffer at all.
  std::array<WCHAR, MAX_PATH> path{}, name{u'k', u'e', u'p', u't'};
  ASSERT_EQ(GetParentProcessFileName(path, FALSE), S_OK);
  std::array<WCHAR, MAX_PATH> expected{};
  ASSERT_GT(GetModuleFileNameW(nullptr, expected.data(), MAX_PATH), 0u);
  EXPECT_EQ(text_of(path), text_of(expected));
  // The program's file has no extension: the name-only form gives nothing.
  EXPECT_EQ(GetParentProcessFileName(name, TRUE), S_OK);
  EXPECT_EQ(text_of(name), "kept");
  std::array<WCHAR, 4> small{};
  // Three characters and a NUL cannot hold the path, and the call fails instead of cutting it
  // short. An empty buffer is told apart by E_INVALIDARG.
  EXPECT_EQ(GetParentProcessFileName(small, FALSE), E_FAIL);
  EXPECT_EQ(GetParentProcessFileName({}, FALSE), E_INVALIDARG);

  std::array<WCHAR, MAX_PATH> version{};
  EXPECT_EQ(GetFileProductVersion(path.data(), version), S_OK);
  EXPECT_EQ(text_of(version), "9.8.7.6 test");

  auto dom = load_ticket_fixture("standard.xml");
  PluginTicketDoc doc(dom);
  doc.AddParentProcessVersionProperty();
  doc.AddParentProcessNameProperty(u"");  // nothing to write here
  EXPECT_EQ(property_values(dom, u"zqdm:ZQdmParentProcessVersion"),
            std::vector<std::string>{"9.8.7.6 test"});
  // An element with an empty value would give a list holding one empty string, so an empty list
  // proves that no Property was added.
  EXPECT_TRUE(property_values(dom, u"zqdm:ZQdmParentProcessName").empty());
  // The name kept in the settings record is written as given, once.
  doc.AddParentProcessNameProperty(u"WINWORD.EXE");
  // The second name replaces the first. Comparing the whole list also catches a leftover
  // WINWORD.EXE or a duplicate element.
  doc.AddParentProcessNameProperty(u"EXCEL.EXE");
  EXPECT_EQ(property_values(dom, u"zqdm:ZQdmParentProcessName"), std::vector<std::string>{"EXCEL.EXE"});
  EXPECT_FALSE(reloaded_canonical(dom).empty());
}

TEST(TicketSource, ProductVersionOfOtherFiles) {
  const struct {
    const char* name;
    fs::path path;
    HRESULT hr;
    // Expected text of the buffer after the call; "kept" means that the call left it untouched.
    const char* version;
  } rows[] = {
      {"library", testing_support::build_driver_dir() / "imageres.so", S_OK, "1.2.6.0"},
      // A block without the text leaves the buffer as it was.
      {"no ProductVersion", fs::path(PRINTHOST_TESTLIB_DIR) / "resources_version_without_product.so",
       S_OK, "kept"},
      {"no block", fs::path(PRINTHOST_TESTLIB_DIR) / "resources_fixture.so", E_FAIL, "kept"},
      {"missing file", fs::path(PRINTHOST_TESTLIB_DIR) / "absent.so", E_FAIL, "kept"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Declared inside the loop so that each row starts from the marker and not from the version
    // read for the row before.
    std::array<WCHAR, MAX_PATH> version{u'k', u'e', u'p', u't'};
    EXPECT_EQ(GetFileProductVersion(platform::os_path(r.path).c_str(), version), r.hr);
    EXPECT_EQ(text_of(version), r.version);
  }
  std::array<WCHAR, MAX_PATH> version{};
  EXPECT_EQ(GetFileProductVersion(nullptr, version), E_FAIL);
}

class TicketSourcePrinter : public testing_support::RootTest {};

TEST_F(TicketSourcePrinter, PrinterAndDriverNames) {
  // A fatal failure inside a helper only leaves the helper, so this wrapper is what stops the test
  // before it opens a printer that was not installed.
  ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(u"Office 6275"));
  HANDLE raw = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office 6275"), &raw, nullptr));
  UniquePrinter printer(raw);

  std::array<WCHAR, MAX_PATH> name{u'x'}, driver{u'x'};
  EXPECT_EQ(GetPrinterNameFromInfo2(printer.get(), name), S_OK);
  EXPECT_EQ(text_of(name), "Office 6275");
  EXPECT_EQ(GetDriverNameFromInfo1(printer.get(), driver), S_OK);
  EXPECT_EQ(text_of(driver), "test driver");
  EXPECT_EQ(GetPrinterNameFromInfo2(nullptr, name), E_INVALIDARG);
  EXPECT_EQ(GetDriverNameFromInfo1(nullptr, driver), E_INVALIDARG);

  auto dom = load_ticket_fixture("plugin/devmode_zqdm.xml");
  PluginTicketDoc doc(dom);
  doc.AddPrinterNameProperty(nullptr);  // no handle: the old property stays
  EXPECT_EQ(property_values(dom, u"zqdm:ZQdmPrinterName"), std::vector<std::string>{"Old Printer"});
  doc.AddPrinterNameProperty(printer.get());
  // One value in the list means that "Old Printer" was replaced, not joined by a second property.
  // The check below adds that the written property stands last under the root.
  EXPECT_EQ(property_values(dom, u"zqdm:ZQdmPrinterName"), std::vector<std::string>{"Office 6275"});
  EXPECT_TRUE(dom.documentElement().lastChild().getAttribute(u"name") == u"zqdm:ZQdmPrinterName");
}

}  // namespace
