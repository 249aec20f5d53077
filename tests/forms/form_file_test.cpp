// The overlay form file layer on real files: the header against goldens, the
// archive writer's entries read back with minizip, the form file written
// behind its header, and the file object and temporary files as a user.
#include "form_archive.h"
#include "form_file.h"
#include "form_job.h"
#include "impersonated_file.h"
#include "zip_writer.h"

#include "../filterframework/fake_part_streams.h"
#include "../support/job_ticket.h"
#include "../support/temp_root.h"

#include <platform/files.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/system.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using form_test::file_text;
using form_test::read_archive;

// Sixteen bytes make a row, so a mismatch can be placed from the printed text: the sizes at byte
// 80 of a header open the sixth row. The break goes before a row, so the text never ends in one.
std::string hex(const void* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (i && i % 16 == 0) out += '\n';
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// A 224-byte golden written as runs: everything not listed is zero.
std::string golden(std::initializer_list<std::pair<size_t, std::vector<unsigned char>>> runs) {
  std::vector<unsigned char> bytes(224);
  // A run's offset plus its length has to stay within the 224 bytes. Where two runs overlap, the
  // later one wins.
  for (const auto& [at, run] : runs) std::memcpy(bytes.data() + at, run.data(), run.size());
  return hex(bytes.data(), bytes.size());
}

// Each row gives the whole header expected. Sizes come in at ten times the stored unit: a width of
// 21000 is stored as 2100, 0x0834, so the bytes at 80 are 34 08 00 00. Orientation 1 is stored as
// 1 and orientation 0 as 2, in the two bytes at 90. The narrow name starts at byte 16 and the wide
// one at byte 96.
TEST(FormFileHeader, NameGoesIntoTheNarrowOrTheWideField) {
  const struct {
    const char* name;
    std::u16string form_name;
    int32_t width, height, orientation;
    std::string bytes;
  } cases[] = {
      {"ASCII name, A4 portrait", u"Letterhead", 21000, 29700, 1,
       golden({{0, {'V', 'F', 'O', '3', 2, 0, 224, 0}},
               {16, {'L', 'e', 't', 't', 'e', 'r', 'h', 'e', 'a', 'd'}},
               {80, {0x34, 0x08, 0, 0, 0x9a, 0x0b, 0, 0, 2, 0, 1, 0}}})},
      // Cyrillic and the numero sign have no form in the ANSI code page: the
      // whole name goes wide, the narrow field stays zero.
      {"name outside the code page, Letter landscape", u"Бланк №1", 21590, 27940, 0,
       golden({{0, {'V', 'F', 'O', '3', 2, 0, 224, 0}},
               {80, {0x6f, 0x08, 0, 0, 0xea, 0x0a, 0, 0, 2, 0, 2, 0}},
               {96, {0x11, 0x04, 0x3b, 0x04, 0x30, 0x04, 0x3d, 0x04, 0x3a, 0x04, ' ', 0, 0x16, 0x21, '1', 0}}})},
      {"one character outside takes the whole name wide", u"Café Ω", 21000, 29700, 1,
       golden({{0, {'V', 'F', 'O', '3', 2, 0, 224, 0}},
               {80, {0x34, 0x08, 0, 0, 0x9a, 0x0b, 0, 0, 2, 0, 1, 0}},
               {96, {'C', 0, 'a', 0, 'f', 0, 0xe9, 0, ' ', 0, 0xa9, 0x03}}})},
      {"a code-page character stays narrow", u"Café", 21000, 29700, 1,
       golden({{0, {'V', 'F', 'O', '3', 2, 0, 224, 0}},
               {16, {'C', 'a', 'f', 0xe9}},
               {80, {0x34, 0x08, 0, 0, 0x9a, 0x0b, 0, 0, 2, 0, 1, 0}}})},
      // Hundredths are cut, not rounded; an orientation that is neither is 0.
      {"empty name, odd sizes, no orientation", u"", 21599, 9, 7,
       golden({{0, {'V', 'F', 'O', '3', 2, 0, 224, 0}}, {80, {0x6f, 0x08, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FormFileHeader h = MakeFormFileHeader(c.form_name, c.width, c.height, c.orientation);
    // Comparing raw bytes covers size, byte order and unused space at once: a header that is not
    // 224 bytes long gives a text of another length, and a stray value in a gap shows up as a
    // digit that is not zero.
    EXPECT_EQ(hex(&h, sizeof h), c.bytes);
    EXPECT_TRUE(IsFormFileHeader(h));
  }
}

// Both name fields hold 64 characters with the closing zero, so 63 are left for the name. The
// narrow name of 70 is cut in plain fashion; the wide one puts a surrogate pair right across the
// cut.
TEST(FormFileHeader, LongNamesAreCutTo63AndKeepTheirNul) {
  const std::u16string narrow(70, u'x');
  FormFileHeader h = MakeFormFileHeader(narrow, 0, 0, 1);
  EXPECT_EQ(std::string(h.szFormName, 64), std::string(63, 'x') + '\0');
  // A surrogate pair is never split at the cut.
  std::u16string wide = std::u16string(62, u'Ж') + u"\U0001F600" + u"tail";
  // The 62 letters fill units 0 to 61 and the pair takes 62 and 63. A plain cut at 63 would keep
  // the first half of the pair alone, so the name has to end one unit earlier and unit 62 is zero.
  h = MakeFormFileHeader(wide, 0, 0, 1);
  EXPECT_EQ(h.wszFormName[61].get(), u'Ж');
  EXPECT_EQ(h.wszFormName[62].get(), 0);
  // The letters have no narrow form, so the name must be in the wide field only.
  EXPECT_EQ(h.szFormName[0], 0);
}

// Each copy differs from a good header in a single field, so each refusal has one possible cause.
TEST(FormFileHeader, OnlyVersionTwoWithTheMagicIsAForm) {
  FormFileHeader h = MakeFormFileHeader(u"f", 0, 0, 1);
  ASSERT_TRUE(IsFormFileHeader(h));
  FormFileHeader v1 = h;
  v1.wVersion = 1;
  FormFileHeader bad_magic = h;
  bad_magic.dwMagic[3] = '2';
  EXPECT_FALSE(IsFormFileHeader(v1));
  EXPECT_FALSE(IsFormFileHeader(bad_magic));
}

// The rows pin down the reading: dots and spaces both separate, empty pieces are dropped, and
// exactly four pieces must remain, so "12.0" and a version of five pieces both fail. The first
// piece has to be written as "12"; "012" is refused although its value is the same.
TEST(OverlayCreateSettings, VersionTwelveRule) {
  const struct {
    const char* version;
    bool twelve;
  } cases[] = {
      {"12.0.6425.1000", true}, {"12 0 6425 1000", true}, {" 12..0.6425.1000 ", true},
      {"12.0", false},          {"14.0.4760.1000", false}, {"012.0.1.2", false},
      {"12.0.6425.1000.5", false}, {"", false},
      // A piece too large for a number ends the reading: three pieces remain.
      {"12.0.6425.99999999999", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPowerPoint12Version(platform::to_utf16(c.version)), c.twelve) << c.version;
  }
}

// The value "ON" is matched with its case, so "on" leaves the option off, while the program name
// is accepted in either case and returned in capitals. The version 12 flag needs both the
// presentation program and the version; the last two rows each miss one of them. Settings absent
// from the ticket come back as 0 or an empty string.
TEST(OverlayCreateSettings, ReadFromTheJobTicket) {
  const struct {
    const char* name;
    std::vector<std::string> settings;
    int32_t create, remove, twelve;
    const char16_t* file;
    const char16_t* form;
    const char16_t* program;
  } cases[] = {
      {"a create job", {"JobZQdmOverlayCreate=ON", "JobZQdmOverlayFileName.Ref=/u/alice/f.vfo",
                        "JobZQdmOverlayOverlayName.Ref=Letterhead"},
       1, 0, 0, u"/u/alice/f.vfo", u"Letterhead", u""},
      {"the option in lower case", {"JobZQdmOverlayCreate=on", "JobZQdmOverlayFileName.Ref=/f.vfo"}, 0, 0, 0,
       u"/f.vfo", u"", u""},
      {"nothing about overlays", {}, 0, 0, 0, u"", u"", u""},
      {"the presentation program in lower case, version 12",
       {"JobZQdmOverlayCreate=ON", "JobZQdmOverlayRemoveWBGonPPT=ON", "$ZQdmParentProcessName=powerpnt.exe",
        "$ZQdmParentProcessVersion=12.0.6425.1000"},
       1, 1, 1, u"", u"", u"POWERPNT.EXE"},
      {"version 12 of another program", {"$ZQdmParentProcessName=winword.exe", "$ZQdmParentProcessVersion=12.0.1.1"},
       0, 0, 0, u"", u"", u"WINWORD.EXE"},
      {"a later presentation program", {"$ZQdmParentProcessName=POWERPNT.EXE", "$ZQdmParentProcessVersion=14.0.4760.1000"},
       0, 0, 0, u"", u"", u"POWERPNT.EXE"},
  };
  std::vector<std::vector<std::string>> rows;
  for (const auto& c : cases) rows.push_back(c.settings);
  // The tickets are made in one call from the rows, and ticket i is then paired with case i, so
  // both lists must keep the same order.
  const auto tickets = testing_support::make_tickets(rows);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    CXDPrintTicketDoc doc(tickets[i]);
    OverlayCreateSettings s;
    // Seven is neither of the expected answers, so a reader that leaves the field alone when the
    // option is absent fails the test instead of passing by luck.
    s.bCreate = 7;
    ASSERT_EQ(ReadOverlayCreateSettings(doc, &s), S_OK);
    EXPECT_EQ(s.bCreate, c.create);
    EXPECT_EQ(s.bRemoveWhiteBackground, c.remove);
    EXPECT_EQ(s.bPowerPoint12, c.twelve);
    EXPECT_EQ(s.bstrFileName.view(), std::u16string_view(c.file));
    EXPECT_EQ(s.bstrFormName.view(), std::u16string_view(c.form));
    EXPECT_EQ(s.bstrParentProcess.view(), std::u16string_view(c.program));
  }
}

// A read stream that answers scripted reads: how many bytes and whether the
// end was reached, or a failure.
class ScriptedReadStream final : public testing_support::FakeCom<IPrintReadStream> {
 public:
  struct Read {
    ULONG count;
    BOOL end;
    HRESULT hr = S_OK;
  };
  static ComPtr<ScriptedReadStream> make(std::vector<Read> reads) {
    return ComPtr<ScriptedReadStream>::adopt(new ScriptedReadStream(std::move(reads)));
  }
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG, DWORD, ULONGLONG*) override { return E_NOTIMPL; }
  // Each call uses up one scripted read. A scripted failure returns before the count and the end
  // flag are set, so the caller must look at the result first.
  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG count, ULONG* read, BOOL* end) override {
    if (next_ >= reads_.size()) return E_UNEXPECTED;  // read past the end the stream reported
    const Read r = reads_[next_++];
    if (FAILED(r.hr)) return r.hr;
    // A script that holds more than the caller asked for is refused before the copy, which would
    // otherwise run past the caller's buffer.
    if (r.count > count) return E_INVALIDARG;
    // The counter runs on across calls, so the bytes of several reads joined together equal
    // pattern() of their total length. Byte 37, for example, is 259 cut to eight bits, which is 3.
    for (ULONG i = 0; i < r.count; ++i) static_cast<unsigned char*>(buffer)[i] = static_cast<unsigned char>(sent_++ * 7);
    *read = r.count;
    *end = r.end;
    return S_OK;
  }
  // Counts the scripted reads used, a failing one included. A call after the script has run out is
  // not counted; it shows as E_UNEXPECTED instead.
  size_t reads() const { return next_; }

 private:
  explicit ScriptedReadStream(std::vector<Read> reads) : reads_(std::move(reads)) {}
  std::vector<Read> reads_;
  size_t next_ = 0;
  size_t sent_ = 0;
};

// The same sequence as ScriptedReadStream sends; the two formulas must change together. It repeats
// only every 256 bytes, so a lost or doubled byte shifts what follows. A loss of exactly 256 bytes
// shows in the length alone.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7);
  return s;
}

// Tests use native paths with the standard streams and w() for the UTF-16 names that the classes
// under test take. dir() is the root folder itself, which lies outside the users' own folders.
class FormFileTest : public testing_support::RootTest {
 protected:
  fs::path dir() const { return root_.path(); }
  std::u16string w(const fs::path& p) const { return platform::os_path(p); }
};

// A read that fills the chunk without the end flag calls for another read, even if that one brings
// nothing: the first row needs two reads for its k bytes. A read that is short but does not report
// the end counts as a failure, since the stream stopped early without saying so.
TEST_F(FormFileTest, ZipWriterCopiesStreamsChunkByChunk) {
  const ULONG k = CXDZipWriter::kChunkSize;
  const struct {
    const char* name;
    std::vector<ScriptedReadStream::Read> reads;
    HRESULT result;
    size_t bytes;  // of the entry, when it succeeded
  } cases[] = {
      {"exactly one chunk, the end on the second read", {{k, FALSE}, {0, TRUE}}, S_OK, k},
      {"empty stream", {{0, TRUE}}, S_OK, 0},
      {"one chunk and a short one with the end", {{k, FALSE}, {1000, TRUE}}, S_OK, k + 1000},
      {"short read without the end", {{1000, FALSE}, {0, TRUE}}, E_FAIL, 0},
      {"a failing read", {{k, FALSE}, {0, FALSE, STG_E_READFAULT}}, STG_E_READFAULT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file name, so from the second case on Open(1) has to replace the archive
    // left by the case before.
    const fs::path archive = dir() / "entries.zip";
    {
      CXDZipWriter zip(w(archive).c_str());
      ASSERT_EQ(zip.Open(1), S_OK);
      auto stream = ScriptedReadStream::make(c.reads);
      EXPECT_EQ(zip.AddEntryFromStream(stream.get(), u"part.bin"), c.result);
      if (SUCCEEDED(c.result)) {
        // Fewer reads would mean that the writer stopped before the end flag. One too many would
        // already have failed with E_UNEXPECTED.
        EXPECT_EQ(stream->reads(), c.reads.size());
      }
      // A later entry is still whole, whatever became of the one before.
      ASSERT_EQ(zip.OpenEntry(u"after.txt"), S_OK);
      ASSERT_EQ(zip.WriteBytes("after", 5), S_OK);
      ASSERT_EQ(zip.Close(), S_OK);
    }
    const auto entries = read_archive(archive);
    // After a failed stream only the last entry is checked; whether a part of the failed one stays
    // in the archive is left open. If it does, read_archive still verifies its checksum.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().name, "after.txt");
    EXPECT_EQ(entries.back().bytes, "after");
    if (SUCCEEDED(c.result)) {
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].name, "part.bin");
      EXPECT_EQ(entries[0].bytes, pattern(c.bytes));
    }
  }
}

TEST_F(FormFileTest, ZipEntriesCarryNoDateAttributesOrExtras) {
  const fs::path archive = dir() / "fields.zip";
  CXDZipWriter zip(w(archive).c_str());
  EXPECT_EQ(zip.IsOpen(), FALSE);
  ASSERT_EQ(zip.Open(1), S_OK);
  EXPECT_EQ(zip.IsOpen(), TRUE);
  ASSERT_EQ(zip.OpenEntry(u"Ωmega/text.txt"), S_OK);  // the name in the ANSI code page: "?" for Ω
  const std::u16string text = u"Count=1\r\nCafé ✓\r\n";
  // The length counts UTF-16 units, not the bytes written. The text becomes one byte per character
  // here: é turns into 0xE9, and the check mark, which the code page lacks, into a question mark.
  ASSERT_EQ(zip.WriteText(text.c_str(), static_cast<int>(text.size())), S_OK);
  EXPECT_EQ(zip.WriteText(nullptr, 1), E_POINTER);
  EXPECT_EQ(zip.WriteBytes(nullptr, 1), E_POINTER);
  // Opening an entry closes the one still open.
  ASSERT_EQ(zip.OpenEntry(u"second"), S_OK);
  // This refusal and the ones below must leave no trace: the archive is expected to hold just two
  // entries when it is read back.
  EXPECT_EQ(zip.OpenEntry(u""), E_INVALIDARG);
  EXPECT_EQ(zip.AddEntryFromStream(nullptr, u"x"), E_POINTER);
  // The stream is a good one, so the refusal can only come from the empty name.
  auto stream = ScriptedReadStream::make({{0, TRUE}});
  EXPECT_EQ(zip.AddEntryFromStream(stream.get(), u""), E_INVALIDARG);
  Bstr name;
  ASSERT_EQ(zip.GetArchiveName(name.put()), S_OK);
  EXPECT_EQ(name.view(), w(archive));
  EXPECT_EQ(zip.GetArchiveName(nullptr), E_POINTER);
  ASSERT_EQ(zip.Close(), S_OK);
  // Closing an archive that is already closed succeeds, so a caller may close twice.
  EXPECT_EQ(zip.Close(), S_OK);

  const auto entries = read_archive(archive);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "?mega/text.txt");
  // Every byte of the conversion, with the substitute for what has none.
  EXPECT_EQ(entries[0].bytes, "Count=1\r\nCaf\xe9 ?\r\n");
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    // Method 8 is deflate in the ZIP format, and 20 below stands for version 2.0, the one deflate
    // asks for.
    EXPECT_EQ(e.method, 8);
    // The upper half is the date and the lower half the time. In the DOS layout 0x0020 is year 0,
    // month 1, day 0, so the value is fixed and does not depend on when the test runs.
    EXPECT_EQ(e.dos_date, 0x00200000u);  // DOS date 0x0020, time 0
    EXPECT_EQ(e.version_made_by, 0u);
    EXPECT_EQ(e.version_needed, 20u);
    EXPECT_EQ(e.external_attributes, 0u);
    EXPECT_EQ(e.extra_length, 0u);
    EXPECT_EQ(e.comment_length, 0u);
  }
  // A constructor has no result to return, so an empty name is refused with an exception and not
  // with an HRESULT as in the methods.
  EXPECT_THROW(CXDZipWriter(u""), CXDException);
}

// The constructor accepts a name whose folder is missing; the failure comes from Open. Old output
// is cleared first so that the count below covers this test alone.
TEST_F(FormFileTest, ZipWriterOpeningANameThatCannotBeMadeTellsTheDebugger) {
  platform::clear_debug_output();
  CXDZipWriter zip(w(dir() / "no such folder" / "a.zip").c_str());
  EXPECT_EQ(zip.Open(1), E_FAIL);
  EXPECT_EQ(zip.IsOpen(), FALSE);
  // Also made before the output is read, so the single message expected shows that this failure
  // adds none of its own.
  EXPECT_EQ(zip.OpenEntry(u"x"), E_FAIL);
  const auto said = platform::debug_output();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said[0].starts_with(u"[iowin32] Unable to create zip file")) << platform::to_utf8(said[0]);
  // Something has to follow the fixed words, but the test leaves open what it is.
  EXPECT_GT(said[0].size(), std::u16string_view(u"[iowin32] Unable to create zip file").size());
}

// A closed archive of the given size (stored bytes of a pattern that deflate
// cannot shrink much would not hit a size exactly; the archive file is
// written by hand instead: the file layer copies whatever the writer names).
fs::path raw_file(const fs::path& p, size_t size) {
  std::ofstream(p, std::ios::binary) << pattern(size);
  return p;
}

// The sizes cover an empty archive, a small one, exactly 64 KiB, and 131077 bytes, which is two
// such blocks and five bytes more. A copy loop that mishandles a full or a last short block shows
// up in one of them.
TEST_F(FormFileTest, FormFileIsTheHeaderFollowedByTheArchive) {
  const FormFileHeader header = MakeFormFileHeader(u"Letterhead", 21000, 29700, 1);
  for (const size_t size : {size_t(0), size_t(1000), size_t(65536), size_t(65536 * 2 + 5)}) {
    SCOPED_TRACE(size);
    const fs::path archive = raw_file(dir() / "archive.bin", size);
    // Never opened: the writer only supplies the archive's name here and reports that it is not
    // open, which is what the form file asks before it copies.
    CXDZipWriter zip(w(archive).c_str());
    const fs::path form = dir() / "form.vfo";
    // INVALID_HANDLE_VALUE stands for no user's token: the file is handled as the process itself.
    CXDImpersonatedFile file(w(form).c_str(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(file.WriteHeaderAndArchive(&header, &zip, 1), S_OK);
    EXPECT_EQ(file.IsOpen(), FALSE);
    const std::string bytes = file_text(form);
    ASSERT_EQ(bytes.size(), 224 + size);
    EXPECT_EQ(bytes.compare(0, 224, std::string(reinterpret_cast<const char*>(&header), 224)), 0);
    EXPECT_EQ(bytes.substr(224), pattern(size));
  }
}

// The steps build on each other. The same file object is refused several times and must still
// write the form at the end, so a refusal may not leave it unusable.
TEST_F(FormFileTest, FormFileRefusals) {
  const FormFileHeader header = MakeFormFileHeader(u"f", 0, 0, 1);
  const fs::path archive = dir() / "open.zip";
  CXDZipWriter zip(w(archive).c_str());
  const fs::path form = dir() / "form.vfo";
  CXDImpersonatedFile file(w(form).c_str(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(file.WriteHeaderAndArchive(nullptr, &zip, 1), E_POINTER);
  EXPECT_EQ(file.WriteHeaderAndArchive(&header, nullptr, 1), E_POINTER);
  // An archive still open cannot go behind a header.
  ASSERT_EQ(zip.Open(1), S_OK);
  // The ZIP directory is written when the archive is closed, so a copy taken now would lack it.
  // E_PENDING tells the caller to close first and try again.
  EXPECT_EQ(file.WriteHeaderAndArchive(&header, &zip, 1), E_PENDING);
  ASSERT_EQ(zip.Close(), S_OK);
  // Any mode but 1 makes only a new file.
  std::ofstream(form) << "kept";
  // The file is there already, so mode 0 must fail, and it must do so before it touches the
  // contents.
  EXPECT_EQ(file.WriteHeaderAndArchive(&header, &zip, 0), E_FAIL);
  EXPECT_EQ(file_text(form), "kept");
  ASSERT_EQ(file.WriteHeaderAndArchive(&header, &zip, 1), S_OK);
  // The archive was opened and closed without an entry, yet the bytes behind the header still have
  // to match it exactly.
  EXPECT_EQ(file_text(form).substr(224), file_text(archive));
  EXPECT_THROW(CXDImpersonatedFile(u"", nullptr), CXDException);
  Bstr name;
  ASSERT_EQ(file.GetFileName(name.put()), S_OK);
  EXPECT_EQ(name.view(), w(form));
}

// Alice's token decides what can be seen. A file she may not reach is reported just like a missing
// one: Exists succeeds and answers FALSE, and ReadHeader gives E_FAIL. The row run as the process
// shows that bob's file is really there, so the refusal for alice comes from her rights.
TEST_F(FormFileTest, ExistsAndReadHeaderActAsTheTokensUser) {
  auto alice = platform::open_user_token("alice");
  ASSERT_TRUE(alice);
  Unique<HANDLE, &CloseHandle> token(*alice);
  auto bob_dir = platform::user_profile_dir("bob");
  auto alice_dir = platform::user_profile_dir("alice");
  ASSERT_TRUE(bob_dir && alice_dir);
  const FormFileHeader header = MakeFormFileHeader(u"Letterhead", 21000, 29700, 1);
  // Writes the first bytes of a valid header: 224 gives a whole one, 100 a file that exists but
  // ends inside it.
  auto write_form = [&](const fs::path& p, size_t bytes) {
    std::ofstream(p, std::ios::binary) << std::string(reinterpret_cast<const char*>(&header), 224).substr(0, bytes);
    return p;
  };
  const fs::path own = write_form(*alice_dir / "own.vfo", 224);
  const fs::path bobs = write_form(*bob_dir / "bob.vfo", 224);
  const fs::path shared = write_form(dir() / "shared.vfo", 224);
  const fs::path short_file = write_form(*alice_dir / "short.vfo", 100);
  const struct {
    const char* name;
    fs::path path;
    HANDLE token;
    BOOL exists;
    HRESULT read;
  } cases[] = {
      {"alice's own", own, token.get(), TRUE, S_OK},
      {"bob's, as alice", bobs, token.get(), FALSE, E_FAIL},
      {"bob's, as the process", bobs, INVALID_HANDLE_VALUE, TRUE, S_OK},
      {"outside every user's folder", shared, token.get(), TRUE, S_OK},
      {"missing", *alice_dir / "none.vfo", token.get(), FALSE, E_FAIL},
      {"shorter than a header", short_file, token.get(), TRUE, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXDImpersonatedFile file(w(c.path).c_str(), c.token);
    // Two is neither TRUE nor FALSE, so an answer that was never written is noticed.
    BOOL exists = 2;
    EXPECT_EQ(file.Exists(&exists), S_OK);
    EXPECT_EQ(exists, c.exists);
    FormFileHeader read{};
    EXPECT_EQ(file.ReadHeader(&read), c.read);
    if (SUCCEEDED(c.read)) {
      BOOL is_form = FALSE;
      EXPECT_EQ(file.IsFormHeader(&read, &is_form), S_OK);
      EXPECT_TRUE(is_form);
    }
    // The thread acts for the process again.
    EXPECT_EQ(platform::effective_user_name(), platform::current_user_name());
  }
  CXDImpersonatedFile file(w(own).c_str(), token.get());
  EXPECT_EQ(file.Exists(nullptr), E_POINTER);
  EXPECT_EQ(file.ReadHeader(nullptr), E_POINTER);
}

// The folder comes back with a closing backslash and is passed on in that form. Buffer sizes are
// tried at 260, which is accepted, at 261, which is refused as too large, and at 5, which cannot
// hold the path.
TEST_F(FormFileTest, UserTempFolderAndTemporaryFiles) {
  auto alice = platform::open_user_token("alice");
  ASSERT_TRUE(alice);
  Unique<HANDLE, &CloseHandle> token(*alice);
  auto temp = platform::user_temp_dir("alice");
  ASSERT_TRUE(temp);
  WCHAR folder[260];
  ASSERT_EQ(GetUserTempFolder(token.get(), 260, folder), S_OK);
  EXPECT_EQ(std::u16string(folder), w(*temp) + u"\\");
  EXPECT_EQ(GetUserTempFolder(token.get(), 261, folder), E_FAIL);
  EXPECT_EQ(GetUserTempFolder(token.get(), 5, folder), E_FAIL);  // does not fit

  Bstr first, second;
  // The call creates the file and does not just pick a name, so the second call finds the first
  // name taken and has to return another.
  ASSERT_EQ(MakeTempFileInFolder(folder, first.put()), S_OK);
  ASSERT_EQ(MakeTempFileInFolder(folder, second.put()), S_OK);
  EXPECT_NE(first.view(), second.view());
  for (const Bstr* made : {&first, &second}) {
    const fs::path p = platform::native_path(made->view());
    EXPECT_EQ(p.parent_path(), *temp);
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(fs::file_size(p), 0u);
  }
  // As alice, a folder outside her own makes nothing.
  Bstr refused;
  ASSERT_TRUE(ImpersonateLoggedOnUser(token.get()));
  // The result is kept and checked only after RevertToSelf, so that the thread is the process
  // again before a check can report and before the calls that follow.
  const HRESULT outside = MakeTempFileInFolder(w(dir()).c_str(), refused.put());
  RevertToSelf();
  EXPECT_EQ(outside, E_FAIL);
  EXPECT_EQ(MakeTempFileInFolder(std::u16string(246, u'a').c_str(), refused.put()), E_FAIL);
  // A null folder gives E_FAIL here, unlike the E_POINTER that the file and archive classes return
  // for null.
  EXPECT_EQ(MakeTempFileInFolder(nullptr, refused.put()), E_FAIL);
}

}  // namespace
