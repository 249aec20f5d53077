// The settings export, import and default-data exports of uiproc.so, called
// through the loader on printers of the real model in a test root, with the
// DEVMODE the UI plug-in gives: what an import carries over, the files it
// refuses (and that it then changes nothing, also when killed half-way), and
// the printer's default data.
#include "support/deliverable.h"
#include "support/fifo.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <common/records/devoption_record.h>
#include <common/records/form_file_header.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>
#include <common/tables/user_papers.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/users.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using SettingFn = int (*)(LPCSTR, LPCSTR);
using MessageFn = LPCSTR (*)(int);
using ResetDevOptionFn = void (*)(DevOption*);

// Binary mode keeps the byte order mark and the CR LF pairs as they are in the file, which the
// text helpers below search for. A file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The stream is a temporary, so it is closed and its data written out by the end of the statement.
// The module can read the file by its path right afterwards.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
// The text with the whole line `from` replaced by the lines `to`.
std::string replace_line(std::string text, const std::string& from, const std::string& to) {
  // The line breaks on both sides make this match a whole line: "nCopies=1" does not hit
  // "nCopies=10". The first line of a text has no break before it and so cannot be replaced this
  // way.
  const std::string line = "\r\n" + from + "\r\n";
  const size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, line.size(), "\r\n" + to + "\r\n");
  return text;
}
// The text with the value of key (the first line "key=...") replaced.
std::string with_value(std::string text, const std::string& key, const std::string& value) {
  const size_t at = text.find("\r\n" + key + "=");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return text;
  // Skips the line break (2), the key and the "=" (1): for "nResoV" the value starts 9 characters
  // after at. The value goes in as given, so a caller replacing a text passes its quotes too.
  const size_t start = at + 2 + key.size() + 1;
  text.replace(start, text.find("\r\n", start) - start, value);
  return text;
}

// The text without the section named (its header to the next one).
std::string without_section(std::string text, const std::string& name) {
  const size_t at = text.find("[" + name + "]");
  EXPECT_NE(at, std::string::npos) << name;
  if (at == std::string::npos) return text;
  const size_t next = text.find("\r\n[", at);
  // The +2 erases the line break before the next header but leaves its "[". Taking out the first
  // section therefore leaves the byte order mark directly before the second section's header.
  text.erase(at, next == std::string::npos ? std::string::npos : next + 2 - at);
  return text;
}

std::string hex(const std::vector<std::byte>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::byte b : bytes) {
    // High half first, two digits for a byte, so 0x2F becomes "2f" and values of different lengths
    // cannot give the same text.
    out += digits[static_cast<unsigned>(b) >> 4];
    out += digits[static_cast<unsigned>(b) & 15];
  }
  return out;
}

// Every value below a key, sorted, as text.
void dump_key(const std::u16string& path, std::string& out) {
  UniqueHKey key;
  // A key that is not there adds nothing to the text. One that an import creates then shows up as
  // a difference between two dumps.
  if (platform::reg_open_path(path, KEY_READ, false, key.put()) != ERROR_SUCCESS) return;
  std::vector<std::u16string> subkeys;
  std::vector<platform::RegValueRead> values;
  ASSERT_EQ(platform::reg_list(key.get(), &subkeys, &values), ERROR_SUCCESS);
  std::vector<std::string> lines;
  for (const auto& v : values)
    lines.push_back(platform::to_utf8(v.name) + " " + std::to_string(v.type) + " " + hex(v.data));
  // Values and subkeys are sorted so that two dumps of the same content are equal whatever order
  // the registry lists them in.
  std::sort(lines.begin(), lines.end());
  out += "[" + platform::to_utf8(path) + "]\n";
  for (const auto& l : lines) out += l + "\n";
  std::sort(subkeys.begin(), subkeys.end());
  for (const auto& s : subkeys) dump_key(path + u"\\" + s, out);
}

// P1 is the printer the settings are exported from and P2 the one they are brought into. Each test
// edits the text exported from P1 and looks at what P2 and the user's keys hold afterwards.
class SettingsTransfer : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    ASSERT_TRUE(platform::user_info(platform::login_user_name()));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"P1"));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"P2", u"tarvin 6275"));
    // The four function pointers lead into this loaded module, so it is kept in a member for as
    // long as the tests call them.
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    export_ = uiproc_->get<SettingFn>("SPRINST_SettingExport");
    import_ = uiproc_->get<SettingFn>("SPRINST_SettingImport");
    default_ = uiproc_->get<SettingFn>("SPRINST_DefaultSetting");
    message_ = uiproc_->get<MessageFn>("SPRINST_GetErrorMsg");
    ASSERT_TRUE(export_ && import_ && default_ && message_);
    ASSERT_EQ(export_("P1", file("p1.txt").c_str()), 0);
    exported_ = read_file(file("p1.txt"));
    // Later code counts on this start: the mark is three bytes, so insert(3, ...) lands before the
    // first header and substr(3) drops just the mark.
    ASSERT_TRUE(exported_.starts_with("\xEF\xBB\xBF[DriverInfo]\r\n"));
  }
  std::string file(const std::string& name) { return (root_.path() / name).string(); }
  int import_text(const std::string& text, const char* printer = "P2") {
    // The file stays in place after the import, so a test can hand the same in.txt to default_ as
    // well.
    write_file(file("in.txt"), text);
    return import_(printer, file("in.txt").c_str());
  }
  // The printers' data and settings and the user's keys.
  std::string dump() {
    std::string out;
    dump_key(u"HKLM\\" + std::u16string(platform::kPrintersKey), out);
    dump_key(u"HKCU\\Software", out);
    dump_key(u"HKCU\\Printers", out);
    return out;
  }
  // The user's DEVMODE of a printer and the record in it.
  std::vector<std::byte> user_devmode(const char16_t* printer) {
    UniquePrinter p;
    EXPECT_TRUE(OpenPrinterW(printer, p.put(), nullptr));
    return testing_support::user_devmode(p.get());
  }
  static OEMDEV& record_of(std::vector<std::byte>& devmode) {
    // The reference points into the caller's buffer: a write through it changes the DEVMODE
    // itself, and it is valid only while the vector keeps its storage.
    OEMDEV* r = FindOEMDevPtr(reinterpret_cast<DEVMODEW*>(devmode.data()));
    EXPECT_TRUE(r);
    return *r;
  }
  void store_user_devmode(const char16_t* printer, std::vector<std::byte>& devmode) {
    // The tests edit the record in place, so its checksum is brought up to date before the DEVMODE
    // goes back to the spooler.
    update_oemdev_checksum(record_of(devmode));
    UniquePrinter p;
    ASSERT_TRUE(OpenPrinterW(printer, p.put(), nullptr));
    // Level 9 is the DEVMODE of the current user, not the printer's global one, so this changes
    // what user_devmode reads back.
    PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
    ASSERT_TRUE(SetPrinterW(p.get(), 9, reinterpret_cast<LPBYTE>(&info), 0));
  }
  std::vector<std::byte> printer_data(const char16_t* printer, const char16_t* name) {
    UniquePrinter p;
    EXPECT_TRUE(OpenPrinterW(printer, p.put(), nullptr));
    DWORD type = 0, needed = 0;
    // The first call has no buffer and only asks for the size, so its error is expected and
    // ignored. A value that is missing or cannot be read comes back as an empty vector, which the
    // tests take as "not stored".
    GetPrinterDataW(p.get(), name, &type, nullptr, 0, &needed);
    std::vector<std::byte> data(needed);
    if (needed == 0 ||
        GetPrinterDataW(p.get(), name, &type, reinterpret_cast<BYTE*>(data.data()), needed, &needed) != ERROR_SUCCESS)
      return {};
    return data;
  }

  std::unique_ptr<testing_support::Deliverable> uiproc_;
  SettingFn export_ = nullptr, import_ = nullptr, default_ = nullptr;
  MessageFn message_ = nullptr;
  std::string exported_;
};

TEST_F(SettingsTransfer, ImportCarriesListsFormsAndSettingsOver) {
  const std::string form = file("form.vfo");
  {
    // A bare header with the magic and version 2 is enough for the import to accept the file as a
    // form and keep its path.
    FormFileHeader h{};
    std::memcpy(h.dwMagic, kFormMagic, 4);
    h.wVersion.set(2);
    write_file(form, std::string(reinterpret_cast<const char*>(&h), sizeof h));
  }
  std::string text = replace_line(exported_, "nCopies=1", "nCopies=3");
  // Positions count from 0, with -1 for none. Position 1 names the second form, whose file does
  // not exist; once that entry is dropped the list has one form and the position has to come back
  // to 0.
  text = replace_line(text, "nFormListPos=-1", "nFormListPos=1");
  text = replace_line(text, "bOverlay=0", "bOverlay=1");
  text = replace_line(text, "FormListNum=0",
                      "FormListNum=2\r\nForm1.szPath=\"" + form + "\"\r\nForm2.szPath=\"" + file("gone.vfo") + "\"");
  text = replace_line(text, "InterSheetListName=\"Page List 1\"", "InterSheetListName=\"Chapters\"");
  // Both watermark sections have a line "WMInfoCnt=0", so the search starts at the section's
  // header. The 11 characters replaced are that line without its break, which then ends the last
  // inserted line.
  const size_t own = text.find("[Watermark_Private]");
  text.replace(text.find("WMInfoCnt=0", own), 11, "WMInfoCnt=1\r\nWMInfo1.szKey=\"K1\"\r\nWMInfo1.szWmkTitle=\"Mine\"");
  // Searched for only now, because the insertion into the private section has moved everything
  // behind it.
  const size_t shared = text.find("[Watermark_Public]");
  text.replace(text.find("WMInfoCnt=0", shared), 11, "WMInfoCnt=1\r\nWMInfo1.szKey=\"S1\"\r\nWMInfo1.nAngle=-45");
  ASSERT_EQ(import_text(text), 0);

  std::vector<std::byte> dm = user_devmode(u"P2");
  ASSERT_FALSE(dm.empty());
  const OEMDEV& r = record_of(dm);
  EXPECT_EQ(r.nCopies, 3);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies, 3);  // the public fields follow
  EXPECT_EQ(get_import_pending(r), 1u);
  EXPECT_EQ(r.nFormListPos.get(), 0);  // the missing form left the list shorter
  EXPECT_EQ(r.bOverlay, 1);
  EXPECT_EQ(printer_data(u"P2", u"DevOption").size(), sizeof(DevOption));
  EXPECT_EQ(printer_data(u"P2", u"CustomPaperData").size(), sizeof(CustomPaperData));
  EXPECT_EQ(printer_data(u"P2", u"LDCol").size(), 4u);

  // The lists are checked by a second export, this time from P2, so the test needs no knowledge of
  // how they are stored.
  ASSERT_EQ(export_("P2", file("p2.txt").c_str()), 0);
  const std::string back = read_file(file("p2.txt"));
  // The order list counts the private and the shared watermark together and has the shared one,
  // S1, first.
  for (const std::string& line : {"FormListNum=1\r\nForm1.szPath=\"" + form + "\"\r\n",
                                 std::string("InterSheetListName=\"Chapters\""), std::string("WMInfo1.szWmkTitle=\"Mine\""),
                                 std::string("WMInfo1.szKey=\"S1\""), std::string("WMInfo1.nAngle=-45"),
                                 std::string("WMOrderCnt=2\r\nWMOrder1.szKey=\"S1\"\r\nWMOrder1.bPublic=1")})
    EXPECT_NE(back.find(line), std::string::npos) << line;
  EXPECT_EQ(back.find("gone.vfo"), std::string::npos);
}

// The "CustomPaper" lines of user paper n (sizes in 0.001 mm), and the
// section's count line followed by them.
std::string numbered_paper(int n, const std::string& name, int width, int length, int id) {
  // The printable area is the whole sheet, from 0,0 to width and length: 100000 by 150000 stands
  // for 100 mm by 150 mm. The last line has no break because replace_line adds it.
  const std::string k = std::to_string(n);
  return "name" + k + "=\"" + name + "\"\r\nwidth" + k + "=" + std::to_string(width) + "\r\nlength" + k + "=" +
         std::to_string(length) + "\r\nimage" + k + ".left=0\r\nimage" + k + ".top=0\r\nimage" + k +
         ".right=" + std::to_string(width) + "\r\nimage" + k + ".bottom=" + std::to_string(length) + "\r\npaper" + k +
         "=" + std::to_string(id) + "\r\nunit" + k + "=0";
}
std::string user_paper(int count, const std::string& name, int width, int length, int id) {
  // The count is written as given but only paper 1 follows it. A caller passing 2 has to append
  // the lines of the second paper itself.
  return "PaperCount=" + std::to_string(count) + "\r\n" + numbered_paper(1, name, width, length, id);
}

TEST_F(SettingsTransfer, RefusedFilesChangeNothing) {
  // This import succeeds and changes P2, so it has to run before the dump that the refused files
  // are compared with.
  std::string lower = replace_line(exported_, "language=\"EN-US\"", "language=\"en-us\"");
  EXPECT_EQ(import_text(lower), 0);  // the language's case does not count

  struct Row {
    std::string name, text;
    int code;
  };
  std::vector<Row> rows = {
      {"garbage", "\xFF\xFE\x00garbage\x80\x81", 7},
      {"mark only", "\xEF\xBB\xBF", 7},
      {"another driver", replace_line(exported_, "model=\"tarvin 6275\"", "model=\"tarvin 6276\""), 10},
      {"the driver in another case", replace_line(exported_, "model=\"tarvin 6275\"", "model=\"Tarvin 6275\""), 10},
      {"another language", replace_line(exported_, "language=\"EN-US\"", "language=\"DE-DE\""), 11},
      {"version 2", replace_line(exported_, "versionnum=1", "versionnum=2"), 13},
      {"no DriverInfo", without_section(exported_, "DriverInfo"), 13},
      {"a watermark count of 4000000000",
       [&] {
         // The count fits an unsigned 32-bit number but would be -294967296 as a signed one, and
         // no entry follows it.
         std::string t = exported_;
         t.replace(t.find("WMInfoCnt=0", t.find("[Watermark_Private]")), 11, "WMInfoCnt=4000000000");
         return t;
       }(),
       7},
      {"an option index past its list", replace_line(exported_, "Option1=1", "Option1=99"), 7},
      {"an option of a feature without options",
       replace_line(exported_, "Option13=0", "Option13=1"), 7},
      // Values that every later reader of the settings refuses (no ticket,
      // capabilities or job could be made of them) are refused here.
      {"orientation 7", with_value(exported_, "nOrientation", "7"), 7},
      {"orientation 0", with_value(exported_, "nOrientation", "0"), 7},
      {"no vertical resolution", with_value(exported_, "nResoV", "0"), 7},
      {"no horizontal resolution", with_value(exported_, "nResoH", "0"), 7},
      {"a paper the model lacks", with_value(exported_, "nPaperSize", "9999"), 7},
      // A text with a character XML cannot carry: every ticket of the
      // settings, and with it every job, would fail on it.
      {"a control character in the watermark", with_value(exported_, "WmkInfo.szWmkStr", "\"Bad\x01Text\""), 7},
      {"a control character in a tray key", with_value(exported_, "PTInfoEach[0].szKey", "\"In\x1F\""), 7},
      {"U+FFFF in a profile name", with_value(exported_, "ImageDestSc.szProfileName", "\"P\xEF\xBF\xBF\""), 7},
      {"a control character in a stored watermark",
       [&] {
         std::string t = exported_;
         t.replace(t.find("WMInfoCnt=0", t.find("[Watermark_Public]")), 11,
                   "WMInfoCnt=1\r\nWMInfo1.szKey=\"K\"\r\nWMInfo1.szWmkStr=\"x\x02\"");
         return t;
       }(),
       7},
      // A user paper stands for its id in every list and ticket: one with the
      // user-defined size's id, or without a width, would break them.
      {"a user paper with the id 256",
       replace_line(exported_, "PaperCount=0", user_paper(1, "Tiny", 100000, 150000, 256)), 7},
      {"a user paper without width",
       replace_line(exported_, "PaperCount=0", user_paper(1, "Tiny", 0, 150000, 512)), 7},
      {"two user papers with one id",
       replace_line(exported_, "PaperCount=0",
                    user_paper(2, "Tiny", 100000, 150000, 512) + "\r\n" + numbered_paper(2, "Tall", 100000, 200000, 512)),
       7},
  };
  // Cut before each section after the first: every later section is missing.
  for (size_t at = exported_.find("\r\n[", 0); at != std::string::npos; at = exported_.find("\r\n[", at + 1)) {
    // The name shown in a failure runs from "[" up to the "]", as in "[DeviceOption". The first
    // header follows the byte order mark, not a line break, so DriverInfo survives each cut and
    // the code is 7, not the 13 of a file without it.
    const std::string section = exported_.substr(at + 2, exported_.find(']', at) - at - 2);
    rows.push_back({"cut before " + section, exported_.substr(0, at + 2), 7});
  }
  const std::string unknown = message_(16);
  // Taken once for all rows: a refused file that changed something would make the later rows fail
  // too, so the first failing row is the one to look at.
  const std::string before = dump();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(import_text(row.text), row.code);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both dumps in full on a failure.
    EXPECT_TRUE(dump() == before) << "the store changed";
    // The printer's default data is refused alike.
    EXPECT_EQ(default_("P2", file("in.txt").c_str()), row.code);
    EXPECT_TRUE(dump() == before) << "the default data changed";
    const std::string text = message_(row.code);
    EXPECT_FALSE(text.empty());
    // The code must have a message of its own and not fall back to the text given for a number
    // without one.
    EXPECT_NE(text, unknown);
  }
  EXPECT_EQ(std::string(message_(-1)), unknown);
}

TEST_F(SettingsTransfer, AFormPathNamingAFifoDoesNotHoldTheImport) {
  // A FIFO where the file names a form once held the import for ever; it
  // is no form file, and the import goes on without it at once.
  testing_support::Fifo fifo(root_.path() / "form.fifo");
  ASSERT_TRUE(fifo.made());
  const std::string text =
      replace_line(exported_, "FormListNum=0", "FormListNum=1\r\nForm1.szPath=\"" + fifo.path().string() + "\"");
  // Starts at a value that is not success, so the check for 0 also shows that the timed call ran.
  int rc = -1;
  const auto took = testing_support::Fifo::timed([&] { rc = import_text(text); });
  EXPECT_EQ(rc, 0);
  EXPECT_LT(took, testing_support::Fifo::kRescueAfter);
  ASSERT_EQ(export_("P2", file("p2.txt").c_str()), 0);
  EXPECT_NE(read_file(file("p2.txt")).find("FormListNum=0\r\n"), std::string::npos);
}

TEST_F(SettingsTransfer, ImportKilledHalfWayChangesNothing) {
  const std::string text = replace_line(exported_, "nCopies=1", "nCopies=3");
  write_file(file("in.txt"), text);
  const std::string before = dump();
  for (int kill_at : {1, 12, 60}) {
    SCOPED_TRACE(kill_at);
    // The child has its own copy of the memory but works on the same store. The observer it sets
    // does not reach the parent, while anything it wrote would show in the parent's dump.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int rows = 0;
      platform::registry_testing::set_write_observer([&] {
        // _exit runs no destructors and no exit handlers, so nothing in the child can tidy up
        // after the interrupted import.
        if (++rows == kill_at) _exit(9);
      });
      import_("P2", file("in.txt").c_str());
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The child ends with 0 when the import finishes before the chosen write, so 9 proves that it
    // was stopped on the way.
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_TRUE(dump() == before) << "the store changed";
  }
  // Run on the same store as the stopped imports, so this also shows that what they left behind
  // does not stand in the way of a later one.
  ASSERT_EQ(import_("P2", file("in.txt").c_str()), 0);  // not killed: all of it
  std::vector<std::byte> dm = user_devmode(u"P2");
  EXPECT_EQ(record_of(dm).nCopies, 3);
}

TEST_F(SettingsTransfer, ReadValuesAreBroughtIntoRange) {
  // A landscape booklet order on a portrait page: the merge's normalisers
  // move it to the portrait one.
  std::string text = replace_line(exported_, "nBookletOrder=1", "nBookletOrder=4");
  // The count is cut to 64 and not refused, unlike an option index past its list.
  text = replace_line(text, "OptionCount=13", "OptionCount=70");
  // Eleven papers with the ids 512 to 522, each different because two papers with one id are
  // refused. The tenth and eleventh have names of their own to show which of them is kept.
  std::string eleven = "PaperCount=11";
  for (int n = 1; n <= 11; ++n)
    eleven += "\r\n" + numbered_paper(n, n == 10 ? "Tenth" : n == 11 ? "Eleventh" : "Paper", 100000, 150000,
                                       511 + n);
  text = replace_line(text, "PaperCount=0", eleven);
  // A user paper of the printer is a paper the settings may name.
  text = with_value(text, "nPaperSize", "515");
  ASSERT_EQ(import_text(text), 0);
  const auto devoption = printer_data(u"P2", u"DevOption");
  ASSERT_EQ(devoption.size(), sizeof(DevOption));
  EXPECT_EQ(reinterpret_cast<const DevOption*>(devoption.data())->OptionCount.get(), 64u);
  const auto papers = printer_data(u"P2", u"CustomPaperData");
  ASSERT_EQ(papers.size(), sizeof(CustomPaperData));
  const auto* stored = reinterpret_cast<const CustomPaperData*>(papers.data());
  EXPECT_EQ(stored->nCount.get(), 10);
  // Index 9 is the tenth paper, the last one kept; the eleventh is dropped without failing the
  // import.
  EXPECT_EQ(read_wide_field(stored->Papers[9].szName), u"Tenth");
  std::vector<std::byte> dm = user_devmode(u"P2");
  EXPECT_EQ(record_of(dm).nBookletOrder, 2);
  EXPECT_EQ(record_of(dm).nPaperSize.get(), 515);
}

TEST_F(SettingsTransfer, DefaultDataIsTheSettingsAsRead) {
  std::vector<std::byte> dm = user_devmode(u"P2");
  ASSERT_FALSE(dm.empty());
  // Marks the user's own settings on P2, so that the checks below can tell whether the default
  // record was built from them.
  record_of(dm).byEasySetKind = 2;
  write_wide_field(record_of(dm).szEasySetName, u"Favourite");
  ASSERT_NO_FATAL_FAILURE(store_user_devmode(u"P2", dm));

  // Comments, blank lines, padding and keys nothing reads do not go into
  // the printer's data: it holds the settings written afresh.
  const std::string settings = replace_line(exported_, "nCopies=1", "nCopies=4");
  std::string text = settings;
  text.insert(3, "; written by hand\r\n\r\n");
  text = replace_line(text, "nCopies=4", "nCopies=4\r\n; " + std::string(4096, '#') + "\r\n" +
                                             std::string(4096, ' ') + "\r\nNobodyReadsThis=1");
  write_file(file("default.txt"), text);
  ASSERT_EQ(default_("P2", file("default.txt").c_str()), 0);

  const auto easy_set = printer_data(u"P2", u"DefaultEasySet");
  const std::u16string expected = platform::to_utf16(settings.substr(3));
  // Two bytes for each UTF-16 unit and nothing more: the value has neither a byte order mark nor a
  // terminating zero.
  ASSERT_EQ(easy_set.size(), expected.size() * 2);
  EXPECT_EQ(std::memcmp(easy_set.data(), expected.data(), easy_set.size()), 0);
  const auto oemdev = printer_data(u"P2", u"DefaultOEMDEV");
  ASSERT_EQ(oemdev.size(), sizeof(OEMDEV));
  const auto* r = reinterpret_cast<const OEMDEV*>(oemdev.data());
  EXPECT_EQ(r->byEasySetKind, 0);
  EXPECT_EQ(read_wide_field(r->szEasySetName), u"");
  EXPECT_EQ(r->nCopies, 4);
  EXPECT_TRUE(is_valid_oemdev(*r));
  EXPECT_EQ(printer_data(u"P2", u"DefaultDevOption").size(), sizeof(DevOption));
  // Nothing else of the printer or the user changes.
  std::vector<std::byte> after = user_devmode(u"P2");
  EXPECT_EQ(record_of(after).byEasySetKind, 2);
  // The options went into DefaultDevOption. The plain DevOption, which an import writes, must
  // still be missing.
  EXPECT_TRUE(printer_data(u"P2", u"DevOption").empty());

  const std::string before = dump();
  EXPECT_EQ(default_("P2", file("missing.txt").c_str()), 7);
  // The printer is what fails here, with code 1, since this same file was accepted for P2 above; a
  // missing file gives 7 like unusable content.
  EXPECT_EQ(default_("Nobody", file("default.txt").c_str()), 1);
  EXPECT_TRUE(dump() == before) << "the store changed";
}

TEST_F(SettingsTransfer, ExportHasTheDefaultDeviceOptionsAndNoCredentials) {
  DevOption defaults{};
  uiproc_->get<ResetDevOptionFn>("Prc_ResetDevOption")(&defaults);
  std::ostringstream section;
  // The whole section is built as one block, so the search also checks the order of the lines.
  // Array index 0 is written as "Option1".
  section << "[DeviceOption]\r\nOptionCount=" << defaults.OptionCount.get() << "\r\n";
  for (uint32_t n = 0; n < defaults.OptionCount.get(); ++n)
    section << "Option" << n + 1 << "=" << defaults.Option[n].get() << "\r\n";
  EXPECT_NE(exported_.find(section.str()), std::string::npos) << "P1 has no DevOption";

  std::vector<std::byte> dm = user_devmode(u"P1");
  ASSERT_FALSE(dm.empty());
  OEMDEV& r = record_of(dm);
  write_wide_field(r.szUserName, u"Ingrid Holm");
  write_wide_field(r.szDepartmentName, u"Qzxvdept");
  // Eight bytes without a terminating zero; the length is kept in its own field.
  std::memcpy(r.byUserPass, "PWSECRET", 8);
  r.wUserPassLen.set(8);
  ASSERT_NO_FATAL_FAILURE(store_user_devmode(u"P1", dm));
  std::vector<std::byte> stored = user_devmode(u"P1");
  // Reads the record back first: if the edits had not been stored, finding none of them in the
  // export would prove nothing.
  ASSERT_EQ(read_wide_field(record_of(stored).szUserName), u"Ingrid Holm");

  ASSERT_EQ(export_("P1", file("creds.txt").c_str()), 0);
  const std::string text = read_file(file("creds.txt"));
  // The list has key names as well as values, so a key exported with an empty value fails too.
  for (const char* secret : {"Ingrid", "Qzxvdept", "PWSECRET", "UserPass", "DepartmentPass", "szUserName"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

}  // namespace
