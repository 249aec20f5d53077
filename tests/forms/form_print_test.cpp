// The form-print filter's layers on real form files and real packages: the
// job's overlay settings and page choice, the form's parts list with every
// check a form must pass, its parts made parts of a job (once, attached to
// every page), the Canvas for a page and the page merge run by the SAX
// reader.
#include "form_archive.h"
#include "form_file.h"
#include "form_merge.h"
#include "form_print_settings.h"
#include "form_reader.h"
#include "impersonated_file.h"
#include "zip_writer.h"
#include "com_helpers.h"

#include "../filterframework/fake_part_streams.h"
#include "../support/fifo.h"
#include "../support/job_ticket.h"
#include "../textfonts/font_fixture.h"

#include <platform/files.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>
#include <platform/xml_sax.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using form_test::file_text;
using testing_support::FakeWriteStream;

// Gives a path in the UTF-16 form that the classes under test take. Callers pass c_str() of the
// returned temporary, which lasts until the end of the full expression.
std::u16string w(const fs::path& p) { return platform::os_path(p); }

// The overlay is on only for the exact word "ON" and with a file name given. Without the file name
// the other choices are not taken over either: "EvenPage" in that row still reads as 0.
TEST(FormPrintSettings, ReadFromTheJobTicket) {
  // Page choices read as 0 for all, 1 for the first, 2 for even and 3 for odd pages; placements as
  // 0 behind, 1 in front and 2 in front transparent. An unknown or absent word gives 0. The last
  // two flags need the presentation program, whose name is compared without regard to case, so the
  // word processor's version 12 sets neither.
  const struct {
    const char* name;
    std::vector<std::string> settings;
    int32_t enabled, pages, placement;
    const char16_t* file;
    const char16_t* form;
    int32_t remove_background, powerpoint12;
  } cases[] = {
      {"even pages in front", {"JobZQdmOverlayPrint=ON", "JobZQdmOverlayFileName.Ref=/u/f.vfo",
        "JobZQdmOverlayOverlayName.Ref=Letterhead", "JobZQdmOverlayPrintPages=EvenPage",
        "JobZQdmOverlayPrintPlacement=Front"},
       1, 2, 1, u"/u/f.vfo", u"Letterhead", 0, 0},
      {"no placement: behind", {"JobZQdmOverlayPrint=ON", "JobZQdmOverlayFileName.Ref=/u/f.vfo",
        "JobZQdmOverlayPrintPages=1stPageOnly"},
       1, 1, 0, u"/u/f.vfo", u"", 0, 0},
      {"unknown choices are the first", {"JobZQdmOverlayPrint=ON", "JobZQdmOverlayFileName.Ref=/u/f.vfo",
        "JobZQdmOverlayPrintPages=Sometimes", "JobZQdmOverlayPrintPlacement=Beside"},
       1, 0, 0, u"/u/f.vfo", u"", 0, 0},
      {"front transparent, odd pages", {"JobZQdmOverlayPrint=ON", "JobZQdmOverlayFileName.Ref=/u/f.vfo",
        "JobZQdmOverlayPrintPages=OddPage", "JobZQdmOverlayPrintPlacement=FrontTransparent"},
       1, 3, 2, u"/u/f.vfo", u"", 0, 0},
      {"on without a file name", {"JobZQdmOverlayPrint=ON", "JobZQdmOverlayPrintPages=EvenPage"},
       0, 0, 0, u"", u"", 0, 0},
      {"on in lower case", {"JobZQdmOverlayPrint=on", "JobZQdmOverlayFileName.Ref=/u/f.vfo"},
       0, 0, 0, u"/u/f.vfo", u"", 0, 0},
      {"the presentation program, version 12",
       {"JobZQdmOverlayPrint=ON", "JobZQdmOverlayFileName.Ref=/u/f.vfo", "JobZQdmOverlayRemoveWBGonPPT=ON",
        "$ZQdmParentProcessName=powerpnt.exe", "$ZQdmParentProcessVersion=12.0.6425.1000"},
       1, 0, 0, u"/u/f.vfo", u"", 1, 1},
      {"the presentation program, version 14",
       {"JobZQdmOverlayPrint=ON", "JobZQdmOverlayFileName.Ref=/u/f.vfo", "JobZQdmOverlayRemoveWBGonPPT=ON",
        "$ZQdmParentProcessName=POWERPNT.EXE", "$ZQdmParentProcessVersion=14.0.4760.1000"},
       1, 0, 0, u"/u/f.vfo", u"", 1, 0},
      {"another program keeps its backgrounds",
       {"JobZQdmOverlayPrint=ON", "JobZQdmOverlayFileName.Ref=/u/f.vfo", "JobZQdmOverlayRemoveWBGonPPT=ON",
        "$ZQdmParentProcessName=WINWORD.EXE", "$ZQdmParentProcessVersion=12.0.6425.1000"},
       1, 0, 0, u"/u/f.vfo", u"", 0, 0},
  };
  // The tickets are made in one call from all the setting lists, and ticket i belongs to row i.
  // The size is checked with an ASSERT because the loop below indexes the tickets by row.
  std::vector<std::vector<std::string>> lists;
  for (const auto& c : cases) lists.push_back(c.settings);
  auto tickets = testing_support::make_tickets(lists);
  ASSERT_EQ(tickets.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    CXDPrintTicketDoc doc(tickets[i]);
    OverlayPrintSettings s;
    ASSERT_EQ(ReadOverlayPrintSettings(doc, &s), S_OK);
    EXPECT_EQ(s.bEnabled, c.enabled);
    EXPECT_EQ(s.nPages, c.pages);
    EXPECT_EQ(s.nPlacement, c.placement);
    EXPECT_EQ(s.bstrFileName.view(), std::u16string_view(c.file));
    EXPECT_EQ(s.bstrFormName.view(), std::u16string_view(c.form));
    EXPECT_EQ(s.bRemoveWhiteBackground, c.remove_background);
    EXPECT_EQ(s.bPowerPoint12, c.powerpoint12);
  }
}

// Pages count from 1. A choice outside the four known values, here 4 and -1, selects no page at
// all, whereas an unknown word in a ticket has already been read as 0 and selects them all.
TEST(FormPrintSettings, PagesOfTheJobThatGetTheForm) {
  const struct {
    int32_t pages;
    std::vector<int32_t> selected;  // of pages 1 to 6
  } cases[] = {
      {kOverlayAllPages, {1, 2, 3, 4, 5, 6}},
      {kOverlayFirstPageOnly, {1}},
      {kOverlayEvenPages, {2, 4, 6}},
      {kOverlayOddPages, {1, 3, 5}},
      {4, {}},
      {-1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    std::vector<int32_t> selected;
    for (int32_t n = 1; n <= 6; ++n)
      if (IsPageSelected(c.pages, n)) selected.push_back(n);
    EXPECT_EQ(selected, c.selected);
  }
}

// A form file: the header, then an archive of the entries in order.
struct Entry {
  std::string name;
  std::string bytes;
};

// The key "ZQFormKey" is the one the page's canvas names in its Fill, which ties the two together.
// The package test compares the part's bytes with this text, so it must arrive unchanged.
constexpr char kFormXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<ResourceDictionary xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
    "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">"
    "<VisualBrush x:Key=\"ZQFormKey\" Viewbox=\"0,0,816,1056\" Viewport=\"0,0,816,1056\" "
    "ViewportUnits=\"Absolute\" ViewboxUnits=\"Absolute\" TileMode=\"None\"><VisualBrush.Visual><Canvas>"
    "<Path Data=\"M 48,48 L 768,48 768,600 48,600 Z\" Fill=\"#FF2060C0\"/>"
    "</Canvas></VisualBrush.Visual></VisualBrush></ResourceDictionary>";
constexpr char kDictionary[] =
    "<ResourceDictionary xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
    "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">"
    "<SolidColorBrush x:Key=\"Blue\" Color=\"#FF0000FF\"/></ResourceDictionary>";
// Put in front of kDictionary this still makes a well-formed document, so that row is refused for
// the DOCTYPE itself and not for a parse error.
constexpr char kDoctype[] = "<!DOCTYPE ResourceDictionary [<!ENTITY e \"x\">]>";
constexpr char kFontGuid[] = "B03B02B2-1AB4-4F6C-8A1A-9FFF9C3A0E46";

// Forms lie in alice's profile folder and are read with her token, while copies of their archives
// go to a folder of their own. That folder being empty is how the tests see that a copy was
// removed or was not made.
class FormPrintTest : public font_test::PartsTest {
 protected:
  // The base class must be set up first, because root_ is used below. The token is owned by
  // token_, which closes it; readers are handed the plain handle, so they must not outlive the
  // fixture.
  void SetUp() override {
    PartsTest::SetUp();
    auto alice = platform::open_user_token("alice");
    ASSERT_TRUE(alice);
    token_ = Unique<HANDLE, &CloseHandle>(*alice);
    auto dir = platform::user_profile_dir("alice");
    ASSERT_TRUE(dir);
    alice_dir_ = *dir;
    temp_ = root_.path() / "filter-temp";
    fs::create_directories(temp_);
  }

  // A missing entry is recorded as a failure and gives empty bytes, so the test runs on and the
  // message names the entry and the job.
  static std::string fixture_entry(const char* job, const char* name) {
    for (const auto& e : form_test::read_archive(xps_test::fixtures() / "good" / job))
      if (e.name == name) return e.bytes;
    ADD_FAILURE() << name << " is not in " << job;
    return {};
  }
  // The font must be installed on the machine that runs the tests.
  static std::string font_bytes() { return file_text("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }

  // The parts of a form: an image, a plain font, an obfuscated font, a
  // dictionary and "form.xml", listed in "parts.txt" (written last, like the
  // form writer does).
  static std::vector<Entry> good_entries() {
    const std::string obfuscated_font = std::string("ZQForm_GP_1_2_3/") + kFontGuid + ".odttf";
    // COUNT=4 leaves out "form.xml". The reader adds that part itself, so this form gives five
    // parts in the tests below.
    return {
        {"img/a.png", fixture_entry("form.xps", "Resources/Images/gradient.png")},
        {"fonts/plain.ttf", font_bytes()},
        {obfuscated_font, font_bytes()},
        {"brushes.dict", kDictionary},
        {"form.xml", kFormXml},
        {"parts.txt", "COUNT=4\r\n"
                      "1=img/a.png,0,image/png\r\n"
                      "2=fonts/plain.ttf,1,application/vnd.ms-opentype\r\n"
                      "3=" + obfuscated_font + ",2,application/vnd.ms-package.obfuscated-opentype\r\n"
                      "4=brushes.dict,3,application/vnd.ms-package.xps-resourcedictionary+xml\r\n"},
    };
  }

  // The list is taken by value, so the caller's copy stays as it was. A known name gets new bytes
  // in its old place and a new name goes to the end, which puts "parts.txt" last when a row adds
  // it.
  static std::vector<Entry> with(std::vector<Entry> entries, const std::string& name, std::string bytes) {
    for (auto& e : entries)
      if (e.name == name) {
        e.bytes = std::move(bytes);
        return entries;
      }
    entries.push_back({name, std::move(bytes)});
    return entries;
  }
  static std::vector<Entry> without(std::vector<Entry> entries, const std::string& name) {
    std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
    return entries;
  }

  // The archive is first written to a file of its own, then copied behind the header into the
  // form, and the first file is removed. Loops pass the same form path again and again, and each
  // call replaces the form of the row before.
  fs::path write_form(const fs::path& path, const std::vector<Entry>& entries,
                      const FormFileHeader& header = MakeFormFileHeader(u"Form", 21000, 29700, 1)) {
    const fs::path archive = root_.path() / "archive.zip";
    CXDZipWriter zip(w(archive).c_str());
    EXPECT_EQ(zip.Open(1), S_OK);
    for (const auto& e : entries) {
      EXPECT_EQ(zip.OpenEntry(platform::to_utf16(e.name).c_str()), S_OK) << e.name;
      // An entry without bytes is opened and closed with no write in between, so it still exists
      // in the archive with length zero.
      if (!e.bytes.empty()) {
        EXPECT_EQ(zip.WriteBytes(e.bytes.data(), static_cast<ULONG>(e.bytes.size())), S_OK);
      }
      EXPECT_EQ(zip.CloseEntry(), S_OK);
    }
    EXPECT_EQ(zip.Close(), S_OK);
    // INVALID_HANDLE_VALUE stands where the reading tests pass a user's token, so this one helper
    // can write into alice's folder and into bob's.
    CXDImpersonatedFile file(w(path).c_str(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(file.WriteHeaderAndArchive(&header, &zip, 1), S_OK);
    fs::remove(archive);
    return path;
  }

  // The checksum of an entry, in its local header and its directory record,
  // no longer matches its bytes.
  static void break_checksum(const fs::path& form, const std::string& name) {
    std::string bytes = file_text(form);
    // Offsets in the ZIP directory count from the start of the archive, which lies behind the
    // form's header, so this must be added to each.
    const size_t archive = sizeof(FormFileHeader);
    bool found = false;
    // The four signature bytes could also turn up by chance inside compressed data; the name check
    // below passes over such a hit. The search goes on just behind the signature.
    for (size_t at = bytes.find("PK\x01\x02", archive); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4)) {
      // ZIP numbers have the low byte first: 34 12 in hexadecimal reads as 0x1234. The step
      // through uint8_t keeps a char above 127 from becoming a negative number.
      const auto u16 = [&](size_t o) { return size_t(uint8_t(bytes[o])) | size_t(uint8_t(bytes[o + 1])) << 8; };
      if (bytes.compare(at + 46, u16(at + 28), name) != 0 || u16(at + 28) != name.size()) continue;
      const size_t local = archive + (u16(at + 42) | u16(at + 44) << 16);
      // Both copies of the checksum get the same change, so a reader is not stopped by a
      // difference between the two and has to compare with the data. An exclusive or with a value
      // other than zero is certain to change the byte.
      bytes[at + 16] ^= 0x5A;
      bytes[local + 14] ^= 0x5A;
      found = true;
    }
    ASSERT_TRUE(found) << name;
    std::ofstream(form, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The header is read with alice's token and must be readable, so this helper suits just the
  // forms she can open. Tests of other files fill in the header themselves.
  FormPrintSettings settings_for(const fs::path& form, int32_t placement = kOverlayBack) {
    FormPrintSettings s;
    s.settings.bEnabled = 1;
    s.settings.nPlacement = placement;
    s.settings.bstrFileName = bstr_or_throw(w(form));
    CXDImpersonatedFile file(w(form).c_str(), token_.get());
    EXPECT_EQ(file.ReadHeader(&s.header), S_OK);
    return s;
  }

  // Returned by pointer so that a test can destroy the reader at a chosen moment and then look at
  // the temporary folder.
  std::unique_ptr<CXDFormReader> reader_for(const fs::path& form, int32_t placement = kOverlayBack) {
    return std::make_unique<CXDFormReader>(settings_for(form, placement), w(temp_).c_str(), token_.get());
  }

  std::vector<std::pair<std::string, int32_t>> listed(const CXDFormReader& reader) {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const auto& p : reader.parts()) out.emplace_back(platform::to_utf8(p.bstrName.view()), p.nKind);
    return out;
  }

  Unique<HANDLE, &CloseHandle> token_;
  // Holds the parts already made for the job. Passing the same map for the next page is what keeps
  // a second set from being made.
  NamedPartMap part_map_;
  fs::path alice_dir_;
  fs::path temp_;
};

// A bad line and a bad form are told apart here. Lines with a missing field or an empty name are
// skipped and the form stays usable; a name that must not become a part name, a missing entry, two
// names for one part or an unreadable "form.xml" refuses the whole form.
TEST_F(FormPrintTest, PartsListOfAForm) {
  using List = std::vector<std::pair<std::string, int32_t>>;
  const std::string png = fixture_entry("form.xps", "Resources/Images/gradient.png");
  // Only the list is read here: the entries' bytes need not be what they say.
  const std::vector<Entry> base = {{"img/a.png", png}, {"fonts/plain.ttf", "font"}, {"form.xml", kFormXml}};
  // The odd name is stored as an entry as well as listed, so the refusal comes from the name and
  // not from an entry that cannot be found.
  const auto unsafe = [&](const std::string& name) {
    return with(with(base, name, png), "parts.txt", "Count=1\r\n1=" + name + ",0,image/png\r\n");
  };
  // The numbers before "=" do not matter: 7 before 3 keeps the order of the lines. Without a count
  // line in front no part is listed, yet the form is usable with "form.xml" alone. The count is
  // just an upper bound, so 9 or 2147483647 with one line behind it does no harm. "image/" and 250
  // letters make 256 characters, one of the lengths that refuse the form.
  const struct {
    const char* name;
    std::vector<Entry> entries;
    List parts;  // with "form.xml"; empty: the form is refused
  } cases[] = {
      {"a count line in capitals",
       with(base, "parts.txt", "COUNT=2\r\n1=img/a.png,0,image/png\r\n2=fonts/plain.ttf,1,application/x-font\r\n"),
       {{"img/a.png", 0}, {"fonts/plain.ttf", 1}, {"form.xml", 3}}},
      {"the order of the numbered lines does not matter, nor LF alone",
       with(base, "parts.txt", "count=2\n7=fonts/plain.ttf,1,application/x-font\n3=img/a.png,0,image/png\n"),
       {{"fonts/plain.ttf", 1}, {"img/a.png", 0}, {"form.xml", 3}}},
      {"no count line", with(base, "parts.txt", "1=img/a.png,0,image/png\r\n"), {{"form.xml", 3}}},
      {"no parts.txt", base, {{"form.xml", 3}}},
      {"a line without a second comma is skipped",
       with(base, "parts.txt", "Count=2\r\n1=img/a.png,0\r\n2=fonts/plain.ttf,1,application/x-font\r\n"),
       {{"fonts/plain.ttf", 1}, {"form.xml", 3}}},
      {"empty names and content types are skipped",
       with(base, "parts.txt", "Count=3\r\n1=,0,image/png\r\n2=img/a.png,0,\r\n3\r\n"), {{"form.xml", 3}}},
      {"fewer lines than counted, the last without its line end",
       with(base, "parts.txt", "Count=9\r\n1=img/a.png,0,image/png"), {{"img/a.png", 0}, {"form.xml", 3}}},
      {"a count far beyond the lines", with(base, "parts.txt", "Count=2147483647\r\n1=img/a.png,0,image/png\r\n"),
       {{"img/a.png", 0}, {"form.xml", 3}}},
      // No more lines are read than the archive has entries (four here): the
      // fifth, which names an entry the archive lacks, is never read.
      {"more lines than entries",
       with(base, "parts.txt",
            "Count=9\r\n1=img/a.png,0,image/png\r\n2=fonts/plain.ttf,1,application/x-font\r\n"
            "3=,0,image/png\r\n4=,0,image/png\r\n5=missing.png,0,image/png\r\n"),
       {{"img/a.png", 0}, {"fonts/plain.ttf", 1}, {"form.xml", 3}}},
      {"a content type of 256 characters",
       with(base, "parts.txt", "Count=1\r\n1=img/a.png,0,image/" + std::string(250, 'x') + "\r\n"), {}},
      {"a kind that is no number is 0", with(base, "parts.txt", "Count=1\r\n1=img/a.png,png,image/png\r\n"),
       {{"img/a.png", 0}, {"form.xml", 3}}},
      // Refused forms, the unsafe names stored in the archive too: the job
      // prints without them.
      {"an entry name climbing out", unsafe("../x"), {}},
      {"a name climbing out of a folder", unsafe("img/../../x"), {}},
      {"an absolute entry name", unsafe("/x"), {}},
      {"a backslash", unsafe("a\\b"), {}},
      {"a control character", unsafe("a\tb"), {}},
      {"a name of 256 characters",
       with(with(base, std::string(256, 'n'), png), "parts.txt",
            "Count=1\r\n1=" + std::string(256, 'n') + ",0,image/png\r\n"), {}},
      {"an entry the archive lacks", with(base, "parts.txt", "Count=1\r\n1=missing.png,0,image/png\r\n"), {}},
      // Part names do not tell case apart.
      {"two entries for one part",
       with(with(base, "IMG/A.png", png), "parts.txt",
            "Count=2\r\n1=img/a.png,0,image/png\r\n2=IMG/A.png,0,image/png\r\n"), {}},
      {"form.xml listed as a part of its own",
       with(base, "parts.txt", "Count=1\r\n1=form.xml,3,application/vnd.ms-package.xps-resourcedictionary+xml\r\n"),
       {}},
      {"no form.xml", without(base, "form.xml"), {}},
      {"form.xml that does not parse", with(base, "form.xml", "<ResourceDictionary>"), {}},
      {"form.xml with a DOCTYPE", with(base, "form.xml", std::string(kDoctype) + kFormXml), {}},
      {"a dictionary with a DOCTYPE",
       with(with(base, "d.dict", std::string(kDoctype) + kDictionary), "parts.txt",
            "Count=1\r\n1=d.dict,3,application/vnd.ms-package.xps-resourcedictionary+xml\r\n"), {}},
      {"a line longer than the list's buffer",
       with(base, "parts.txt", "Count=1\r\n1=" + std::string(70'000, 'a') + ",0,image/png\r\n"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path form = write_form(alice_dir_ / "form.vfo", c.entries);
    auto reader = reader_for(form);
    ASSERT_EQ(reader->Prepare(), S_OK);
    // Prepare leaves even the forms of the refused rows usable. The verdict on the content comes
    // from LoadPartsList.
    ASSERT_EQ(reader->IsUsable(), TRUE);
    // A refused form still gives S_OK here and is known just by IsUsable, so the job goes on
    // without it. Damaged bytes end in E_FAIL instead, as BrokenEntryBytesEndTheJob shows.
    ASSERT_EQ(reader->LoadPartsList(), S_OK);
    // An empty expected list can stand for a refusal because a usable form lists at least
    // "form.xml".
    EXPECT_EQ(reader->IsUsable(), c.parts.empty() ? FALSE : TRUE);
    EXPECT_EQ(listed(*reader), c.parts);
    // The reader keeps its copy of the archive as long as it lives, so it must go before the
    // folder is checked.
    reader.reset();
    // The copy of the archive went with the reader.
    EXPECT_EQ(xps_test::files_in(temp_), std::vector<std::string>{});
  }
}

TEST_F(FormPrintTest, FormIsReadOnlyAsTheSubmittingUser) {
  auto bob_dir = platform::user_profile_dir("bob");
  ASSERT_TRUE(bob_dir);
  const fs::path bobs = write_form(*bob_dir / "bob.vfo", good_entries());
  const fs::path own = write_form(alice_dir_ / "own.vfo", good_entries());
  const fs::path damaged = alice_dir_ / "short.vfo";
  std::ofstream(damaged, std::ios::binary) << std::string(100, 'x');
  // A handle value that names no token, so impersonation itself fails while the form is one alice
  // could read.
  HANDLE not_a_token = reinterpret_cast<HANDLE>(uintptr_t(0x7777));
  const struct {
    const char* name;
    fs::path form;
    HANDLE token;
    BOOL usable;
  } cases[] = {
      {"alice's own", own, token_.get(), TRUE},
      {"bob's form as alice", bobs, token_.get(), FALSE},
      {"a token that cannot be impersonated", own, not_a_token, FALSE},
      {"a file shorter than its header", damaged, token_.get(), FALSE},
      {"no file", alice_dir_ / "none.vfo", token_.get(), FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormPrintSettings s;
    s.settings.bEnabled = 1;
    s.settings.bstrFileName = bstr_or_throw(w(c.form));
    // The header is filled in by hand because most of these files do not let it be read. What
    // fails must then be the reader's own access to the file.
    s.header = MakeFormFileHeader(u"Form", 21000, 29700, 1);
    CXDFormReader reader(s, w(temp_).c_str(), c.token);
    // Called without Prepare or LoadPartsList, it does their work itself. It returns S_OK for the
    // unusable forms as well, since a form that cannot be read must not stop the job.
    ASSERT_EQ(reader.AddFormResources(consumer(), fixture_pages()[0].get(), &part_map_), S_OK);
    EXPECT_EQ(reader.IsUsable(), c.usable);
    // Five parts are the image, the two fonts, the dictionary and "form.xml"; an unusable form
    // adds none.
    EXPECT_EQ(part_map_.size(), c.usable ? 5u : 0u);
    // The map belongs to the fixture, so the parts of this row would otherwise be counted in the
    // next.
    part_map_ = NamedPartMap();
    // A failed copy leaves nothing behind either.
    if (!c.usable) {
      EXPECT_EQ(xps_test::files_in(temp_), std::vector<std::string>{});
    }
    // The thread must be back to its own user after each row, the failing ones included, or the
    // rows that follow would run as alice.
    EXPECT_EQ(platform::effective_user_name(), platform::current_user_name());
  }
  // What the filter asks before it makes a reader: the form counts as missing.
  CXDImpersonatedFile file(w(own).c_str(), not_a_token);
  // Starts as TRUE so that the FALSE below must have been written by the call.
  BOOL exists = TRUE;
  EXPECT_EQ(file.Exists(&exists), S_OK);
  EXPECT_EQ(exists, FALSE);
  FormFileHeader header;
  // The two calls report the same trouble differently: Exists succeeds and answers FALSE, while
  // ReadHeader fails.
  EXPECT_EQ(file.ReadHeader(&header), E_FAIL);
}

// The header and size of a form file are checked on the open file before a
// byte of it is copied: a file that is no form, or one too large to be one
// (a sparse file costs its owner nothing), never fills the temporary
// folder, and a FIFO named as the form holds nothing up.
TEST_F(FormPrintTest, FilesThatAreNoFormsAreNotCopied) {
  const fs::path good = write_form(alice_dir_ / "good.vfo", good_entries());
  const fs::path no_form = alice_dir_ / "no-form.vfo";
  {
    // One byte changes and the length stays the same, so nothing but the magic can give this file
    // away.
    std::string bytes = file_text(good);
    bytes[0] = 'X';  // the magic
    std::ofstream(no_form, std::ios::binary) << bytes;
  }
  const fs::path sparse = alice_dir_ / "sparse.vfo";
  fs::copy_file(good, sparse);
  // Growing the file leaves the good header in place and adds a hole, so the size is the one thing
  // wrong with it. The limit applies to the archive, which is why the header's size is added.
  fs::resize_file(sparse, sizeof(FormFileHeader) + kFormMaxArchiveBytes + 1);
  testing_support::Fifo fifo(alice_dir_ / "fifo.vfo");
  ASSERT_TRUE(fifo.made());
  const struct {
    const char* name;
    fs::path form;
    HRESULT copied;
  } cases[] = {
      {"a form", good, S_OK},
      {"another magic", no_form, E_FAIL},
      {"one byte past the largest archive", sparse, E_FAIL},
      {"a FIFO", fifo.path(), E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = temp_ / "copy";
    CXDImpersonatedFile file(w(c.form).c_str(), token_.get());
    HRESULT hr = S_OK;
    // Opening a FIFO for reading normally waits until someone opens it for writing. The time limit
    // below turns such a wait into a failure, and the other rows are held to the same limit.
    const auto took = testing_support::Fifo::timed([&] { hr = file.CopyArchiveTo(w(target).c_str()); });
    EXPECT_EQ(hr, c.copied);
    EXPECT_LT(took, testing_support::Fifo::kRescueAfter);
    // A refused file is not copied at all: not even a target is made.
    EXPECT_EQ(fs::exists(target), SUCCEEDED(c.copied));
    // The target has one name for all rows; left in place, the copy of the good form would look
    // like one made by the next row.
    fs::remove(target);
  }
  // The bound itself: an archive of exactly the largest size is read.
  const FormFileHeader header = MakeFormFileHeader(u"Form", 21000, 29700, 1);
  // The length passed in is that of the whole file. Header plus largest archive passes, one byte
  // more fails, and so does a file one byte shorter than the header.
  EXPECT_TRUE(IsReadableFormFile(header, sizeof header + kFormMaxArchiveBytes));
  EXPECT_FALSE(IsReadableFormFile(header, sizeof header + kFormMaxArchiveBytes + 1));
  EXPECT_FALSE(IsReadableFormFile(header, sizeof header - 1));
}

// Making a part and attaching it are separate matters: the five parts are made once, but both
// pages must have them among their own resources, or the second would refer to parts it does not
// declare.
TEST_F(FormPrintTest, PagesShareOneSetOfFormParts) {
  const fs::path form = write_form(alice_dir_ / "form.vfo", good_entries());
  auto reader = reader_for(form);
  auto pages = fixture_pages();
  ASSERT_GE(pages.size(), 2u);
  // Both calls use the same reader and the same map. The second finds the parts there, so the size
  // stays 5 and does not grow to 10.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(reader->AddFormResources(consumer(), pages[i].get(), &part_map_), S_OK);
  ASSERT_TRUE(reader->IsUsable());
  EXPECT_EQ(part_map_.size(), 5u);
  const std::string obfuscated = std::string("/Resource/Form/ZQForm_GP_1_2_3/") + kFontGuid + ".odttf";
  const std::vector<std::u16string> form_parts = {
      u"/Resource/Form/img/a.png", u"/Resource/Form/fonts/plain.ttf", platform::to_utf16(obfuscated),
      u"/Resource/Form/brushes.dict", u"/Resource/Form/form.xml"};
  for (int i = 0; i < 2; ++i) {
    const auto names = attached(pages[i].get());
    for (const auto& name : form_parts)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << platform::to_utf8(name);
  }
  // In the package: the plain font stays plain, the other is obfuscated
  // again, and every part holds the entry's bytes.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(consumer()->SendFixedPage(pages[i].get()), S_OK);
  ASSERT_EQ(consumer()->CloseSender(), S_OK);
  ASSERT_TRUE(writer_->commit());
  auto provider = platform::xps::open_package(root_.path() / "out.xps");
  ASSERT_TRUE(provider) << provider.error().message;
  // Counts how often each line of the walk turns up. A part attached to two pages is met twice
  // under the same text.
  std::map<std::string, int> seen;
  const std::string png = fixture_entry("form.xps", "Resources/Images/gradient.png");
  for (const auto& part : xps_test::walk(provider->get())) {
    const std::string_view text = part.text;
    const std::string bytes(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
    if (text.find("/Resource/Form/") == std::string_view::npos) continue;
    ++seen[part.text];
    if (text.ends_with("a.png")) {
      EXPECT_EQ(bytes, png);
    } else if (text.ends_with(".ttf") || text.ends_with(".odttf")) {
      EXPECT_EQ(bytes, font_bytes());
    } else if (text.ends_with("form.xml")) {
      EXPECT_EQ(bytes, kFormXml);
    }
  }
  EXPECT_EQ(seen["  font /Resource/Form/fonts/plain.ttf"], 2);
  EXPECT_EQ(seen["  obfuscated-font " + obfuscated], 2);
  // Five different lines for two pages; a second copy of a part under another name would add a
  // sixth.
  EXPECT_EQ(seen.size(), 5u) << testing::PrintToString(seen);
}

// The moment of failure depends on who reads the entry first. Loading the list parses the
// dictionaries, so a broken one fails there. An image is not read until its part is made, so the
// list loads and AddFormResources fails.
TEST_F(FormPrintTest, BrokenEntryBytesEndTheJob) {
  const struct {
    const char* name;
    std::vector<Entry> entries;
    std::string broken;  // entry whose checksum is broken, if any
    bool at_load;        // the list's checks read it already
  } cases[] = {
      {"an image with a wrong checksum", good_entries(), "img/a.png", false},
      {"a dictionary with a wrong checksum", good_entries(), "brushes.dict", true},
      // Two MiB of zeros deflate a thousandfold: past the package reader's ratio.
      {"an image beyond the ratio limit", with(good_entries(), "img/a.png", std::string(2 << 20, '\0')), "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path form = write_form(alice_dir_ / "form.vfo", c.entries);
    if (!c.broken.empty()) break_checksum(form, c.broken);
    auto reader = reader_for(form);
    ASSERT_EQ(reader->Prepare(), S_OK);
    const HRESULT loaded = reader->LoadPartsList();
    if (c.at_load) {
      EXPECT_EQ(loaded, E_FAIL);
      EXPECT_TRUE(reader->parts().empty());
      continue;
    }
    ASSERT_EQ(loaded, S_OK);
    // A map of its own for each row, so that the last check sees just what this failing call left
    // behind.
    NamedPartMap map;
    auto pages = fixture_pages();
    EXPECT_EQ(reader->AddFormResources(consumer(), pages[0].get(), &map), E_FAIL);
    // Nothing is kept of the failed part.
    EXPECT_EQ(map.Find(u"Form_img/a.png_0"), nullptr);
  }
}

TEST_F(FormPrintTest, FormCanvasForAPage) {
  // A4 in page units of 1/96 inch: 210 mm / 25.4 * 96 = 793.700787 and 297 mm / 25.4 * 96 =
  // 1122.519685.
  const double a4w = 793.700787, a4h = 1122.519685;
  // The sizes in the header are hundredths of a millimetre, and the last argument is 1 for
  // portrait and 0 for landscape. Landscape A4 becomes 1122.5 by 793.7; cut to a portrait page it
  // is 793.7 wide and still 793.7 high. Letter is 816 by 1056, so on A4 the width is cut to 793.7
  // and the height stays.
  const struct {
    const char* name;
    FormFileHeader header;
    double page_width, page_height;
    const char* width;
    const char* height;
  } cases[] = {
      {"A4 portrait on A4", MakeFormFileHeader(u"F", 21000, 29700, 1), a4w, a4h, "793.700787", "1122.519685"},
      // Landscape: the sides are exchanged, then each cut to the page.
      {"A4 landscape on A4 portrait", MakeFormFileHeader(u"F", 21000, 29700, 0), a4w, a4h, "793.700787",
       "793.700787"},
      {"A4 on a smaller page", MakeFormFileHeader(u"F", 21000, 29700, 1), 400, 500, "400.000000", "500.000000"},
      // The header keeps tenths of a millimetre: 279.4 mm is 1056 page units.
      {"Letter on A4", MakeFormFileHeader(u"F", 21590, 27940, 1), a4w, a4h, "793.700787", "1056.000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormPrintSettings s;
    s.header = c.header;
    // No form file is named and nothing is prepared: the canvas depends on the header's size and
    // the page's size alone.
    CXDFormReader reader(s, w(temp_).c_str(), token_.get());
    Bstr xml;
    // The canvas must be built before it can be fetched; asking too early is an error, not an
    // empty text.
    EXPECT_EQ(reader.GetFormCanvasXml(xml.put()), E_UNEXPECTED);
    ASSERT_EQ(reader.BuildFormCanvas(c.page_width, c.page_height), S_OK);
    ASSERT_EQ(reader.GetFormCanvasXml(xml.put()), S_OK);
    // The outline runs down the left side, along the bottom and up the right, so its points are
    // 0,0, then 0 and height, width and height, width and 0. The numbers have six decimals, hence
    // the expected sizes are kept as text.
    const std::string expected =
        std::string("<Canvas xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">"
                    "<Canvas.Resources><ResourceDictionary Source=\"/Resource/Form/form.xml\"/></Canvas.Resources>"
                    "<Path Data=\"M 0,0 L 0,") +
        c.height + " " + c.width + "," + c.height + " " + c.width + ",0 z\" Fill=\"{StaticResource ZQFormKey}\"/>" +
        "</Canvas>";
    EXPECT_EQ(platform::to_utf8(xml.view()), expected);
  }
}

// One page through the merge, run by the SAX reader.
class FormMergeTest : public testing_support::RootTest {
 protected:
  // The reader has no file and no token here, as the merge takes just the canvas from it, sized
  // from an A4 portrait header and the page's Width and Height. The reader is declared before the
  // writer that holds its address, so it outlives it.
  std::string merge(const std::string& markup, const OverlayPrintSettings& settings) {
    FormPrintSettings s;
    s.header = MakeFormFileHeader(u"F", 21000, 29700, 1);
    CXDFormReader reader(s, w(root_.path()).c_str(), nullptr);
    auto out = FakeWriteStream::make();
    ComPtr<CXDFormMergeWriter> writer;
    EXPECT_EQ(CXDFormMergeWriter::create(out.get(), &reader, settings, &writer), S_OK);
    platform::xml::SaxReader sax;
    EXPECT_TRUE(sax.putContentHandler(writer.get()));
    const Status parsed = sax.parse(std::span(reinterpret_cast<const std::byte*>(markup.data()), markup.size()));
    EXPECT_TRUE(parsed) << parsed.error().message;
    return out->data;
  }
};

// The sizes are given as text with their six decimals, already cut to the page by the caller, so a
// golden does not repeat the calculation under test.
std::string canvas(const char* width, const char* height) {
  return std::string("<Canvas xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">"
                     "<Canvas.Resources><ResourceDictionary Source=\"/Resource/Form/form.xml\"/></Canvas.Resources>"
                     "<Path Data=\"M 0,0 L 0,") +
         height + " " + width + "," + height + " " + width + ",0 z\" Fill=\"{StaticResource ZQFormKey}\"/></Canvas>";
}

// Behind means after the page's resources, else before its first child, else before the end tag,
// so the content that follows is painted over it. In front means before the end tag; the
// transparent placement gives the same markup. The canvas goes in once, and an inner Canvas does
// not bring it in again.
TEST_F(FormMergeTest, CanvasGoesBehindOrInFrontOfThePage) {
  // The inputs have no XML declaration, yet the output starts with one.
  const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  const std::string page = "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"300\" Height=\"400\">";
  // The page is smaller than A4 both ways, so the canvas takes the full page size.
  const std::string form = canvas("300.000000", "400.000000");
  const std::string resources =
      "<FixedPage.Resources><ResourceDictionary Source=\"/r.dict\"/></FixedPage.Resources>";
  const std::string path = "<Path Data=\"M 0,0 L 10,10\" Fill=\"#FF000000\"/>";
  // The reader hands values over decoded, so "&amp;" and "&lt;" must be escaped again on writing
  // or the page would no longer parse.
  const std::string glyphs = "<Glyphs UnicodeString=\"A&amp;B&lt;\" FontUri=\"/f&amp;1.ttf\"/>";
  const struct {
    const char* name;
    int32_t placement;
    std::string input, output;
  } cases[] = {
      {"behind: right after the page's resources", kOverlayBack, page + resources + path + "</FixedPage>",
       page + resources + form + path + "</FixedPage>"},
      {"behind: before the first child", kOverlayBack, page + path + glyphs + "</FixedPage>",
       page + form + path + glyphs + "</FixedPage>"},
      {"behind: a page without children", kOverlayBack, page + "</FixedPage>", page + form + "</FixedPage>"},
      {"in front: last", kOverlayFront, page + resources + path + "</FixedPage>",
       page + resources + path + form + "</FixedPage>"},
      {"in front, transparent: last as well", kOverlayFrontTransparent, page + path + "</FixedPage>",
       page + path + form + "</FixedPage>"},
      {"nested content and empty elements",  kOverlayBack,
       page + "<Canvas RenderTransform=\"1,0,0,1,5,5\">" + path + "<Canvas></Canvas></Canvas></FixedPage>",
       page + form + "<Canvas RenderTransform=\"1,0,0,1,5,5\">" + path + "<Canvas/></Canvas></FixedPage>"},
      {"every value written escaped", kOverlayFront, page + glyphs + "</FixedPage>",
       page + glyphs + form + "</FixedPage>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayPrintSettings s;
    s.nPlacement = c.placement;
    EXPECT_EQ(merge(c.input, s), decl + c.output);
  }
}

// The form must go in whether or not the first child is dropped: when the white path disappears,
// the canvas still comes before the next element.
TEST_F(FormMergeTest, WhiteSlideBackgroundIsLeftOut) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  const std::string page = "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"960\" Height=\"540\">";
  // On this wide page the width is limited by the A4 form, 793.700787, and the height by the page,
  // 540.
  const std::string form = canvas("793.700787", "540.000000");
  const std::string white = "<Path Fill=\"#FFFFFFFF\" Data=\"M 0,0 L 960,0 960,540 0,540 Z\"/>";
  // Leaving out the start tag alone would leave the transform and the end tag behind, so the whole
  // element with its children has to go.
  const std::string white_with_child =
      "<Path Fill=\"#FFFFFF\" Data=\"M 0,0 L 960,0 960,540 0,540 Z\"><Path.RenderTransform>"
      "<MatrixTransform Matrix=\"1,0,0,1,0,0\"/></Path.RenderTransform></Path>";
  const std::string blue = "<Path Fill=\"#FF0000FF\" Data=\"M 10,10 L 50,10 50,50 10,50 Z\"/>";
  const struct {
    const char* name;
    bool remove;
    std::string input, output;
  } cases[] = {
      {"the background goes, the form takes its place", true, page + white + blue + "</FixedPage>",
       page + form + blue + "</FixedPage>"},
      {"with what it holds", true, page + white_with_child + blue + "</FixedPage>",
       page + form + blue + "</FixedPage>"},
      {"kept when the job does not ask", false, page + white + blue + "</FixedPage>",
       page + form + white + blue + "</FixedPage>"},
      {"a later white path stays", true, page + blue + white + "</FixedPage>",
       page + form + blue + white + "</FixedPage>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayPrintSettings s;
    s.nPlacement = kOverlayBack;
    // The merge looks at this flag and not at the program's name, which was already weighed when
    // the settings were read. The version 12 flag stays unset, so a white path after the first
    // element is kept.
    s.bRemoveWhiteBackground = c.remove;
    EXPECT_EQ(merge(c.input, s), decl + c.output);
  }
}

}  // namespace
