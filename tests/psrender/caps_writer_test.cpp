// OutputPC_StartCommand and DeleteCapabilities through psrender.so, loaded by
// the platform loader, on capabilities documents of a printer in the test
// root: the model's private capabilities pinned by a golden document, the
// model values that change them, the numbered groups, and the calls that
// must leave a document alone.
//
// PRINTHOST_UPDATE_GOLDEN=1 writes the result as the new golden file; read
// the change before committing it.
#include "psrender_fixture.h"

#include "support/print_schema_check.h"
#include "support/test_printer.h"
#include "ticket_fixtures.h"

#include <common/peers/psrender_calls.h>

#include <print_schema_namespaces.h>

#include <platform/loader.h>
#include <platform/spooler.h>
#include <platform/utf8.h>
#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace psrender_test;
namespace xml = platform::xml;

const fs::path kFixtures = PSRENDER_FIXTURES;
constexpr char16_t kPrinter[] = u"tarvin caps";

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class CapsWriterTest : public testing_support::RootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(install_and_open_printer(kPrinter, printer_));
    // The printer's default paper: A4, landscape.
    DWORD needed = 0;
    GetPrinterW(printer_.get(), 2, nullptr, 0, &needed);
    std::vector<uint64_t> buffer((needed + 7) / 8);
    ASSERT_TRUE(GetPrinterW(printer_.get(), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    devmode.dmPaperSize = 9;
    devmode.dmOrientation = 2;
    info->pDevMode = &devmode;
    ASSERT_TRUE(SetPrinterW(printer_.get(), 2, reinterpret_cast<LPBYTE>(info), 0));
  }

  // The caller's sequence: the earlier elements removed, then written anew,
  // by psrender.so from folder (the driver folder by default).
  HRESULT complete(xml::Document& doc, const fs::path& folder = {}) {
    const fs::path from = folder.empty() ? root_.driver_dir() : folder;
    UniqueHModule library(LoadLibraryW(platform::to_utf16((from / "psrender.so").string()).c_str()));
    EXPECT_TRUE(library);
    auto remove = GetProcAddressAs<peers::psrender::DeleteCapabilitiesFn>(library.get(), "DeleteCapabilities");
    auto write = GetProcAddressAs<peers::psrender::OutputPC_StartCommandFn>(library.get(), "OutputPC_StartCommand");
    EXPECT_TRUE(remove && write);
    if (!remove || !write) return E_FAIL;
    remove(&doc);
    return write(&doc, printer_.get());
  }

  static std::u16string caps(bool corvid_declared) {
    std::u16string text = testing_support::base_print_capabilities(
        u"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature>");
    if (corvid_declared) {
      const std::u16string root = u"<psf:PrintCapabilities";
      text.insert(text.find(root) + root.size(), std::u16string(u" xmlns:zq=\"") + xd_namespaces::kCorvid + u"\"");
    }
    return text;
  }

  // The model data with the first occurrence of each text replaced.
  void edit_model(const std::vector<std::pair<std::string, std::string>>& edits) {
    const fs::path model = root_.driver_dir() / "devproc.VPD";
    std::string source = dump_vpd(model);
    for (const auto& [from, to] : edits) {
      const size_t at = source.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      source.replace(at, from.size(), to);
    }
    fs::remove(model);
    compile_vpd(model, source);
  }

  UniquePrinter printer_;
};

TEST_F(CapsWriterTest, ModelCapabilitiesGolden) {
  auto doc = testing_support::parse_ticket(caps(false));
  EXPECT_EQ(complete(doc), S_OK);
  EXPECT_EQ(testing_support::print_schema_report(doc), "");
  const std::string text = platform::to_utf8(doc.xml());
  expect_golden_text(text, kFixtures / "capabilities.xml");
  // One option per paper, with its size; one per media type, with its
  // attributes or their fall-backs, the material and weight in the driver's
  // namespace (the Print Schema has no such keywords); the edit lines
  // numbered 0 to 64.
  EXPECT_NE(text.find("<psf:Option name=\"psk:ISOA4\"><psf:Property name=\"psk:DisplayName\"><psf:Value "
                      "xsi:type=\"xsd:string\">A4</psf:Value></psf:Property><psf:ScoredProperty "
                      "name=\"psk:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">210000</psf:Value>"),
            std::string::npos);
  EXPECT_NE(text.find("xsd:string\">Transparency</psf:Value></psf:Property><psf:ScoredProperty "
                      "name=\"zq:MediaMaterial\"><psf:Value xsi:type=\"xsd:string\">Transparency</psf:Value>"
                      "</psf:ScoredProperty><psf:ScoredProperty name=\"zq:MediaWeight\"><psf:Value "
                      "xsi:type=\"xsd:string\">Undefined</psf:Value>"),
            std::string::npos);
  EXPECT_EQ(count_of(text, "name=\"zq:PageEditLine"), 65u);
  EXPECT_NE(text.find("zq:PageEditLine64\""), std::string::npos);
  EXPECT_EQ(count_of(text, "name=\"zq:JobHeaderFooterLine"), 20u);
  EXPECT_EQ(count_of(text, "xmlns:zq="), 1u);
  // The printable area of A4 in landscape, 4.2 mm from each edge.
  EXPECT_NE(text.find("zq:ImageableSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">297000<"), std::string::npos);
  EXPECT_NE(text.find("zq:ExtentHeight\"><psf:Value xsi:type=\"xsd:integer\">201600<"), std::string::npos);
}

TEST_F(CapsWriterTest, ModelValuesShapeTheCapabilities) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    size_t edit_lines;
  } rows[] = {
      {"user paper width up to 297 mm",
       {{"value: 900 3200 2100\n", "value: 900 2970 2100\n"}},
       {"<psf:Property name=\"psf:MaxValue\"><psf:Value xsi:type=\"xsd:integer\">297000</psf:Value>"},
       {"320000"},
       65},
      {"no edit lines in the model", {{"PPS_LVEditLines = 64\n", ""}}, {"zq:PageEditLine20\""}, {"zq:PageEditLine21\""}, 21},
      {"display texts with marks and accelerators",
       {{"\nA4 = \"A4\"", "\nA4 = \"A4 <ISO> & more(&4)\""},
        {"FCover_Manual = \"Bypass Tray\"", "FCover_Manual = \"Bypass & Manual(&B)\""}},
       {"xsd:string\">A4 &lt;ISO&gt; &amp; more</psf:Value>", "xsd:string\">Bypass &amp; Manual</psf:Value>"},
       {"(&amp;"},
       65},
      {"the custom size option is no paper",
       {{"text=\"%s{NS(zqpse)}UserPaper\"", "text=\"%s{NS(mspsk)}CustomMediaSize\""}},
       {"<psf:Option name=\"psk:ISOA6\">"},
       {"psk:CustomMediaSize"},
       65},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path model = root_.driver_dir() / "devproc.VPD";
    const fs::path saved = root_.path() / "devproc.saved";
    fs::copy_file(model, saved, fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(edit_model(r.edits));
    auto doc = testing_support::parse_ticket(caps(true));
    EXPECT_EQ(complete(doc), S_OK);
    EXPECT_EQ(testing_support::print_schema_report(doc), "");
    const std::string text = platform::to_utf8(doc.xml());
    for (const auto& p : r.present) EXPECT_NE(text.find(p), std::string::npos) << p;
    for (const auto& a : r.absent) EXPECT_EQ(text.find(a), std::string::npos) << a;
    EXPECT_EQ(count_of(text, "name=\"zq:PageEditLine"), r.edit_lines);
    // A root that declares the private namespace keeps one declaration.
    EXPECT_EQ(count_of(text, "xmlns:zq="), 1u);
    fs::remove(model);
    fs::copy_file(saved, model);
  }
}

TEST_F(CapsWriterTest, RepeatedCallsHoldEachElementOnce) {
  auto once = testing_support::parse_ticket(caps(false));
  EXPECT_EQ(complete(once), S_OK);
  auto twice = testing_support::parse_ticket(caps(false));
  EXPECT_EQ(complete(twice), S_OK);
  EXPECT_EQ(complete(twice), S_OK);
  EXPECT_TRUE(once.xml() == twice.xml());
  EXPECT_EQ(testing_support::print_schema_report(twice), "");
}

TEST_F(CapsWriterTest, WithoutModelDataOrTemplatesTheDocumentStays) {
  // psrender from a folder of its own, so that it starts with its tables
  // while the printer's driver folder has no model data.
  const fs::path own = root_.path() / "own";
  fs::create_directories(own);
  for (const auto& f : fs::directory_iterator(root_.driver_dir()))
    fs::copy(fs::canonical(f.path()), own / f.path().filename());
  fs::remove(root_.driver_dir() / "devproc.VPD");
  auto doc = testing_support::parse_ticket(caps(false));
  const std::u16string before = doc.xml();
  EXPECT_EQ(complete(doc, own), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(doc.xml() == before);
  // Without its own templates the library leaves the document alone too.
  fs::remove(own / "cmdmodel.VPD");
  EXPECT_EQ(complete(doc, own), S_FALSE);
  EXPECT_TRUE(doc.xml() == before);
  UniqueHModule library(LoadLibraryW(platform::to_utf16((own / "psrender.so").string()).c_str()));
  auto write = GetProcAddressAs<peers::psrender::OutputPC_StartCommandFn>(library.get(), "OutputPC_StartCommand");
  ASSERT_TRUE(write);
  EXPECT_EQ(write(nullptr, printer_.get()), E_POINTER);
}

}  // namespace
