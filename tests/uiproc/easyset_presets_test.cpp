// The model's preset favourites through uiproc.so's SetEasySetPreset and
// SetEasySetPresetByHandle on a printer of the test root: the real model's
// presets, small model images that try each acceptance rule, the initial
// record a default preset gives Prc_ResetDocDMode, and a set-up killed
// half-way.
#include "favourite_file_text.h"
#include "support/deliverable.h"
#include "support/model_edit.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <easyset_presets.h>
#include <easyset_store.h>

#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/registry.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using SetEasySetPresetFn = BOOL (*)(LPCWSTR);
using SetEasySetPresetByHandleFn = BOOL (*)(HANDLE);
using ResetDocDModeFn = int (*)(DEVMODEW*, OEMDEV*, void*, LPCWSTR);

constexpr char16_t kPrinter[] = u"Preset Printer";
constexpr char16_t kColourDriver[] = u"ARVELON tarvin 6275 PS";
constexpr char16_t kMonoDriver[] = u"ARVELON tarvin 6275 PS Mono";

using testing_support::PresetFile;

// A test puts the model and preset files into the driver folder, calls add_printer, runs the
// set-up through one of the two exported functions and then reads back the printer's data. Files
// have to come before add_printer, because the library loaded there keeps the model it reads.
class EasySetPresets : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    // The tests need an account for the login user. A fatal failure in SetUp keeps the test body
    // from running.
    ASSERT_TRUE(platform::user_info(platform::login_user_name()));
  }

  // The printer of driver; the model and the files are in place first,
  // since uiproc reads its model when it loads.
  void add_printer(const char16_t* driver = kColourDriver, const std::u16string& name = kPrinter) {
    // The library is unloaded first so that the load below reads the model now in place. This
    // matters when one test adds several printers with different models. Until set_ and by_handle_
    // are fetched again they point into the unloaded library.
    uiproc_.reset();
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(driver));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(name, driver));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Full access is requested because the set-up and the tests write printer data through this
    // handle.
    ASSERT_TRUE(OpenPrinterW(name.c_str(), printer_.put(), &all));
    printer_name_ = name;
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    set_ = uiproc_->get<SetEasySetPresetFn>("SetEasySetPreset");
    by_handle_ = uiproc_->get<SetEasySetPresetByHandleFn>("SetEasySetPresetByHandle");
    ASSERT_TRUE(set_ && by_handle_);
  }

  void write(const std::string& name, const std::string& text) { write_at(root_.driver_dir() / name, text); }
  // Parent folders are created as needed, since some tests write into a subfolder that is not
  // there yet. Binary mode keeps the line ends of the preset text.
  static void write_at(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // A model whose "EasySet" lists the rows given ("KEY = \"file\""), with
  // its default when given and "EasySetName_" sections.
  void install_model(const std::vector<std::string>& rows, const std::string& default_key = "",
                     const std::map<std::string, std::pair<std::string, std::string>>& names = {},
                     const std::string& country = "") {
    // Starts from the built model and replaces only the parts under test, so the rest of the model
    // stays real. It must run before add_printer to have an effect.
    testing_support::EditedModel m(testing_support::build_driver_dir() / "devproc.VPD");
    // With a row for "Other" and the default "Book" the section reads: the heading, then "default:
    // Book", then the row. The order of the rows is the order in which the favourites are later
    // listed.
    std::string section = "[EasySet] texts\n";
    if (!default_key.empty()) section += "default: " + default_key + "\n";
    for (const auto& r : rows) section += r + "\n";
    // No rows means a model without the section at all, which is a different case from an empty
    // section.
    if (rows.empty())
      m.remove("EasySet");
    else
      m.section(section);
    // The real model's own name sections are taken out, so a name found later comes from the
    // preset file or from the names argument.
    for (const char* key : {"TwoSided", "TwoUpTwoSided", "Booklet", "Stapled"})
      m.remove(std::string("EasySetName_") + key);
    for (const auto& [key, texts] : names)
      m.section("[EasySetName_" + key + "] texts\nname = \"" + texts.first + "\"\ncomment = \"" + texts.second +
                "\"");
    if (!country.empty()) m.section("[Country] country\n" + country);
    ASSERT_NO_FATAL_FAILURE(m.install(root_.driver_dir()));
  }

  struct Installed {
    std::string name;
    std::u16string comment, language;
    WORD default_mark;
    std::unique_ptr<OEMDEV> record;
  };
  // Reads the favourites back through the store's own loader and copies what the tests compare, so
  // the result stays valid after the list is freed.
  std::vector<Installed> installed() {
    EasySetList list;
    EasySet_LoadShared(printer_.get(), &list);
    std::vector<Installed> out;
    for (const EasySetNode* n = list.pHead; n; n = n->pNext) {
      // Each record starts from the defaults, and parsing then applies the favourite's selected
      // items. An item the favourite does not recall therefore shows its default value here.
      Installed i{platform::to_utf8(read_wide_field(n->header.szName)), read_wide_field(n->header.szComment),
                  read_wide_field(n->header.szLanguage), n->header.wDefault.get(),
                  std::make_unique<OEMDEV>(default_oemdev())};
      EXPECT_TRUE(EasySet_ParseInto(nullptr, n, i.record.get()));
      out.push_back(std::move(i));
    }
    EasySet_FreeList(&list);
    return out;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& i : installed()) out.push_back(i.name);
    return out;
  }
  // An absent value and a stored 0 give different results, nullopt and 0, which a test for a count
  // of zero depends on. A value longer than four bytes counts as not read.
  std::optional<DWORD> dword(const char16_t* value) {
    DWORD type = 0, v = 0, got = 0;
    if (GetPrinterDataW(printer_.get(), value, &type, reinterpret_cast<BYTE*>(&v), sizeof v, &got) != ERROR_SUCCESS)
      return std::nullopt;
    return v;
  }
  // An empty result stands for an absent value as well as for one that does not fit into the 8192
  // bytes. On success the vector is cut to the stored size, so its size can be compared with that
  // of the record.
  std::vector<BYTE> binary(const char16_t* value) {
    DWORD type = 0, needed = 0;
    std::vector<BYTE> out(8192);
    if (GetPrinterDataW(printer_.get(), value, &type, out.data(), static_cast<DWORD>(out.size()), &needed) !=
        ERROR_SUCCESS)
      return {};
    out.resize(needed);
    return out;
  }
  // Every printer-data value of the printer, by name.
  std::map<std::u16string, std::vector<std::byte>> store() {
    // Reads the registry directly instead of going through the printer functions, so that a
    // comparison of two results notices any value that was added, removed or changed. The path
    // uses the name set by add_printer, which has to run first.
    const std::u16string path =
        u"HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\" + printer_name_ + u"\\PrinterDriverData";
    UniqueHKey key;
    std::map<std::u16string, std::vector<std::byte>> out;
    if (platform::reg_open_path(path, KEY_READ, false, key.put()) != ERROR_SUCCESS) return out;
    std::vector<platform::RegValueRead> values;
    EXPECT_EQ(platform::reg_list(key.get(), nullptr, &values), ERROR_SUCCESS);
    for (auto& v : values) out[v.name] = v.data;
    return out;
  }

  UniquePrinter printer_;
  std::u16string printer_name_;
  // Keeps the library loaded. The two function pointers below are usable only as long as this
  // object exists.
  std::unique_ptr<testing_support::Deliverable> uiproc_;
  SetEasySetPresetFn set_ = nullptr;
  SetEasySetPresetByHandleFn by_handle_ = nullptr;
};

TEST_F(EasySetPresets, TheModelsPresetsAreInstalledOnce) {
  ASSERT_NO_FATAL_FAILURE(add_printer());
  ASSERT_TRUE(set_(kPrinter));
  EXPECT_EQ(dword(u"SetEasySetPreset"), 1u);
  const auto presets = installed();
  ASSERT_EQ(presets.size(), 4u);
  const char* expected[] = {"2-Sided", "2-Up 2-Sided", "Booklet", "Stapled"};
  for (size_t i = 0; i < presets.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(presets[i].name, expected[i]);
    // Every preset carries this mark, although the model names no default entry, so it does not
    // tell which preset gives the initial record.
    EXPECT_EQ(presets[i].default_mark, 1);
    // Completed from the name table: the model's language.
    EXPECT_EQ(presets[i].language, u"EN-US");
    EXPECT_FALSE(presets[i].comment.empty());
  }
  EXPECT_EQ(presets[0].record->nDuplex, 2);
  EXPECT_EQ(presets[1].record->bNup, 1);
  EXPECT_EQ(presets[1].record->nDuplex, 2);
  EXPECT_EQ(presets[2].record->nDuplex, 3);
  EXPECT_EQ(presets[3].record->bStaple, 1);
  // A line break of the model's comment.
  EXPECT_NE(presets[1].comment.find(u"sheet,\r\nboth"), std::u16string::npos);
  // No default entry: a new printer keeps the model's defaults.
  EXPECT_TRUE(binary(u"EasySetFirstOEMDev").empty());

  // Second call: nothing changes, whatever the favourites now are.
  const auto before = store();
  EasySetList empty;
  // Emptying the list makes a repeated installation visible: if the second call installed again,
  // the four presets would come back and the stores would differ.
  ASSERT_TRUE(EasySet_SaveShared(&empty, printer_.get()));
  const auto emptied = store();
  EXPECT_TRUE(by_handle_(printer_.get()));
  EXPECT_TRUE(store() == emptied);
  // Confirms that saving the empty list did change the store. Without this, the comparison above
  // could hold with nothing emptied.
  EXPECT_FALSE(before == emptied);
  EXPECT_FALSE(set_(u"No Such Printer"));
  // Clearing the last error first makes sure that the value checked below was set by this call and
  // not by the failed one before it.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(by_handle_(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "a caller is told why";
}

// The shipped files carry this driver's header and every key of a new
// printer's record: a key left out would read as zero.
TEST(EasySetPresetFiles, TheShippedFilesAreWhole) {
  std::vector<std::string> keys;
  // Only the key is kept, the part before the equals sign, since the shipped presets differ from a
  // new record in some values.
  for (const std::string& line : testing_support::default_oemdev_lines()) keys.push_back(line.substr(0, line.find('=')));
  const fs::path folder = testing_support::source_dir() / "model/tarvin6275/presets";
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    // Language, name and comment are empty in the shipped files on purpose of the format: the
    // set-up completes them from the model. The check is fatal because the search for [OEMDEV]
    // below relies on finding it.
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF[DriverInfo]\r\nmodel=\"ARVELON tarvin 6275 PS\"\r\nversion=\"1.2.6\"\r\n"
                         "versionnum=1\r\nsystem=\"Windows NT x64\"\r\nlanguage=\"\"\r\n\r\n[EasySetName]\r\n"
                         "name=\"\"\r\ncomment=\"\"\r\n\r\n[OEMDEV]\r\n",
                         0),
              0u);
    std::vector<std::string> found;
    // The 10 is the length of the section line: eight characters for [OEMDEV] and two for CR LF.
    // Reading thus begins at the first key.
    std::istringstream lines(text.substr(text.find("[OEMDEV]\r\n") + 10));
    // getline removes the LF but leaves the CR, so an empty line has length 1. That is why only
    // lines longer than 1 count as keys.
    for (std::string line; std::getline(lines, line);)
      if (line.size() > 1) found.push_back(line.substr(0, line.find('=')));
    // Comparing the vectors checks the order of the keys too, and a repeated key would also fail.
    EXPECT_EQ(found, keys);
  }
  // With an empty folder the loop would check nothing and pass, so the number of files is checked
  // as well.
  EXPECT_EQ(files, 4u);
}

TEST_F(EasySetPresets, ADefaultPresetBecomesTheInitialRecord) {
  PresetFile booklet;
  booklet.changes = {{"nDuplex", "3"}, {"nOrientation", "2"}};
  write("T_booklet.VSF", booklet.text());
  PresetFile other;
  other.changes = {{"bStaple", "1"}};
  write("T_other.VSF", other.text());
  // The default is the second row, which shows that it is chosen by its key and not by its
  // position. The files have no names of their own, so those in the list below come from the
  // model.
  ASSERT_NO_FATAL_FAILURE(install_model({"Other = \"T_other.VSF\"", "Book = \"T_booklet.VSF\""}, "Book",
                                        {{"Other", {"Other", ""}}, {"Book", {"My Booklet", "Folded"}}}));
  ASSERT_NO_FATAL_FAILURE(add_printer());
  ASSERT_TRUE(by_handle_(printer_.get()));
  EXPECT_EQ(names(), (std::vector<std::string>{"Other", "My Booklet"}));

  const std::vector<BYTE> first = binary(u"EasySetFirstOEMDev");
  ASSERT_EQ(first.size(), sizeof(OEMDEV));
  OEMDEV stored;
  // The stored bytes are copied into a real record instead of being read through a cast pointer,
  // which avoids any question of alignment.
  std::memcpy(static_cast<void*>(&stored), first.data(), sizeof stored);
  EXPECT_TRUE(is_valid_oemdev(stored));
  EXPECT_EQ(stored.byEasySetKind, 1);
  EXPECT_EQ(read_wide_field(stored.szEasySetName), u"My Booklet");

  auto reset = uiproc_->get<ResetDocDModeFn>("Prc_ResetDocDMode");
  ASSERT_TRUE(reset);
  auto record = std::make_unique<OEMDEV>();
  // The record passed in is freshly made and the printer is given by name, so the settings checked
  // below must have been fetched from that printer's stored data.
  ASSERT_TRUE(reset(nullptr, record.get(), nullptr, kPrinter));
  EXPECT_EQ(record->nDuplex, 3);
  // Read with the favourite's own recall selection, which leaves the
  // document's size and orientation to the user.
  EXPECT_EQ(record->nOrientation, builtin_oemdev().nOrientation);
  // The other preset turns stapling on, so 0 here shows that only the default preset went into the
  // record.
  EXPECT_EQ(record->bStaple, 0);
  EXPECT_EQ(record->byEasySetKind, 1);
  EXPECT_EQ(read_wide_field(record->szEasySetName), u"My Booklet");
}

TEST_F(EasySetPresets, EachRuleOfAcceptance) {
  struct Case {
    const char* name;
    const char16_t* driver;
    std::string country;
    std::vector<std::pair<std::string, PresetFile>> files;  // key, file (named T_<key>.VSF)
    std::vector<std::string> extra_rows;                     // rows naming no file of ours
    std::vector<std::string> expected;
  };
  // Builds a preset from a name and one change to it. Naming each file differently lets the
  // expected list show exactly which files were accepted.
  const auto file = [](std::string name, auto&& change) {
    PresetFile f;
    f.name = std::move(name);
    change(f);
    return f;
  };
  const auto plain = [](PresetFile&) {};
  // The expected lists follow the order of the rows. In the damaged case the sound file comes
  // after the refused ones and is still installed, so one bad file does not stop the set-up.
  // Language is compared without regard to case, and an empty one suits the EN-US model.
  std::vector<Case> cases = {
      {"languages on an EN-US model",
       kColourDriver,
       "",
       {{"a", file("English", [](PresetFile& f) { f.language = "en-us"; })},
        {"b", file("Japanese", [](PresetFile& f) { f.language = "JA"; })},
        {"c", file("Any", plain)}},
       {},
       {"English", "Any"}},
      {"languages on a JA model",
       kColourDriver,
       "ja = \"Japanese\" language=17",
       {{"a", file("English", [](PresetFile& f) { f.language = "EN-US"; })},
        {"b", file("Japanese", [](PresetFile& f) { f.language = "ja"; })}},
       {},
       {"Japanese"}},
      {"drivers on the colour driver",
       kColourDriver,
       "",
       {{"a", file("Colour", plain)},
        {"b", file("Mono", [](PresetFile& f) { f.model = "ARVELON tarvin 6275 PS Mono"; })},
        {"c", file("Other", [](PresetFile& f) { f.model = "ARVELON tarvin 6275 PCL"; })}},
       {},
       {"Colour"}},
      {"drivers on the mono driver",
       kMonoDriver,
       "",
       {{"a", file("Colour", plain)},
        {"b", file("Mono", [](PresetFile& f) { f.model = "ARVELON tarvin 6275 PS Mono"; })},
        {"c", file("Other", [](PresetFile& f) { f.model = "ARVELON tarvin 6275 PCL"; })}},
       {},
       {"Colour", "Mono"}},
      {"two of one name",
       kColourDriver,
       "",
       {{"a", file("Same", [](PresetFile& f) { f.changes = {{"nDuplex", "2"}}; })},
        {"b", file("Same", [](PresetFile& f) { f.changes = {{"nDuplex", "3"}}; })}},
       {},
       {"Same"}},
      {"damaged and foreign files",
       kColourDriver,
       "",
       {{"a", file("Version 2", [](PresetFile& f) { f.versionnum = "2"; })},
        {"b", file("No OEMDEV", [](PresetFile& f) { f.with_oemdev = false; })},
        {"c", file("Out of range", [](PresetFile& f) { f.changes = {{"nDuplex", "70000"}}; })},
        // Settings no ticket is made of: a favourite like any other.
        {"d", file("No resolution", [](PresetFile& f) { f.changes = {{"nResoH", "0"}}; })},
        {"f", file("Control text", [](PresetFile& f) { f.changes = {{"szChapterPage", "\"1\x01\""}}; })},
        {"e", file("Sound", plain)}},
       {"Missing = \"T_missing.VSF\""},
       {"Sound"}},
      {"file names that leave the folder",
       kColourDriver,
       "",
       {{"a", file("Sound", plain)}},
       {"Up = \"..\\\\T6_a.VSF\"", "Sub = \"sub/T6_a.VSF\"", "Drive = \"C:T6_a.VSF\"", "Dots = \"../T6_a.VSF\""},
       {"Sound"}},
  };
  // Where a name that leaves the folder would lead, a file waits.
  PresetFile escaped;
  escaped.name = "Escaped";
  write_at(root_.driver_dir().parent_path() / "T6_a.VSF", escaped.text());
  write_at(root_.driver_dir() / "sub" / "T6_a.VSF", escaped.text());
  // The process id keeps test runs at the same time from sharing this file, since /tmp lies
  // outside the test's own folder.
  write_at(fs::path("/tmp") / ("T6_a_" + std::to_string(getpid()) + ".VSF"), escaped.text());
  // The absolute path is known only at run time, so its row is added here. It goes to the last
  // case, which must therefore remain the one about names that leave the folder.
  cases.back().extra_rows.push_back("Abs = \"/tmp/T6_a_" + std::to_string(getpid()) + ".VSF\"");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each case has its own prefix, T0_ for the first, because the files of earlier cases stay in
    // the driver folder. Key "a" of case 0 gives the row a = "T0_a.VSF".
    const std::string prefix = "T" + std::to_string(i) + "_";
    std::vector<std::string> rows;
    for (const auto& [key, f] : c.files) {
      write(prefix + key + ".VSF", f.text());
      rows.push_back(key + " = \"" + prefix + key + ".VSF\"");
    }
    rows.insert(rows.end(), c.extra_rows.begin(), c.extra_rows.end());
    ASSERT_NO_FATAL_FAILURE(install_model(rows, "", {}, c.country));
    // Every case gets a new printer, "Preset Printer 0" and so on. A printer that is already
    // marked is left alone by the set-up, so reusing one would test nothing.
    ASSERT_NO_FATAL_FAILURE(add_printer(c.driver, u"Preset Printer " + platform::to_utf16(std::to_string(i))));
    // Refused files do not make the set-up fail: it returns TRUE and marks the printer even when
    // just one file was accepted.
    EXPECT_TRUE(by_handle_(printer_.get()));
    EXPECT_EQ(names(), c.expected);
    EXPECT_EQ(dword(u"SetEasySetPreset"), 1u);
  }
  fs::remove(fs::path("/tmp") / ("T6_a_" + std::to_string(getpid()) + ".VSF"));
}

TEST_F(EasySetPresets, AModelWithoutPresetsMarksThePrinterWithNone) {
  ASSERT_NO_FATAL_FAILURE(install_model({}));
  ASSERT_NO_FATAL_FAILURE(add_printer());
  ASSERT_TRUE(set_(kPrinter));
  EXPECT_EQ(dword(u"SetEasySetPreset"), 1u);
  // The count has to be stored as 0. If the value were absent, dword would give nullopt and this
  // check would fail.
  EXPECT_EQ(dword(u"EasySetDataCnt"), 0u);
  EXPECT_TRUE(names().empty());
}

TEST_F(EasySetPresets, AtMostTwentyNinePresetsAreInstalled) {
  std::vector<std::string> rows;
  std::vector<std::string> expected;
  // Two files more than the limit are offered. Rows 30 and 31 must be left out, and the call still
  // succeeds with the first 29 in the model's order.
  for (int i = 1; i <= 31; ++i) {
    PresetFile f;
    f.name = "Preset " + std::to_string(i);
    write("T_" + std::to_string(i) + ".VSF", f.text());
    rows.push_back("P" + std::to_string(i) + " = \"T_" + std::to_string(i) + ".VSF\"");
    if (i <= 29) expected.push_back(f.name);
  }
  ASSERT_NO_FATAL_FAILURE(install_model(rows));
  ASSERT_NO_FATAL_FAILURE(add_printer());
  ASSERT_TRUE(set_(kPrinter));
  EXPECT_EQ(names(), expected);
}

// A preset that leaves its name and comment to the model is brought to this
// model: its language, the built-in watermark's texts and only the font
// substitutions the built-in record has, however many rows it claims.
TEST_F(EasySetPresets, APresetNamedByTheModelIsBroughtToIt) {
  PresetFile bare;
  // The row "courier new" tests a match that ignores case, "No Such Font" a row to be dropped, and
  // 500 a count larger than the table.
  bare.changes = {{"WmkInfo.szKey", "\"WM_Confidential\""},
                  {"WmkInfo.szWmkTitle", "\"Old title\""},
                  {"SubTTFontName[0]", "\"courier new\""},
                  {"SubTTFontName[1]", "\"No Such Font\""},
                  {"SubPrnFontName[1]", "\"Whatever\""},
                  {"SubFontEntryNum", "500"}};
  write("T_bare.VSF", bare.text());
  // A copy with the same settings but its own texts, so that any difference between the two
  // results comes from who supplies the name.
  PresetFile named = bare;
  named.name = "Own name";
  named.comment = "Own comment";
  write("T_named.VSF", named.text());
  // After the C++ escapes the model text holds two backslashes before the n and four before the x.
  // The installed comment must have a CR LF for the first and a single backslash for the second.
  ASSERT_NO_FATAL_FAILURE(install_model({"Bare = \"T_bare.VSF\"", "Named = \"T_named.VSF\""}, "",
                                        {{"Bare", {"From model", "Line one\\\\nLine two\\\\\\\\x"}},
                                         {"Named", {"Unused", "Unused"}}}));
  ASSERT_NO_FATAL_FAILURE(add_printer());
  ASSERT_TRUE(set_(kPrinter));
  const auto presets = installed();
  ASSERT_EQ(presets.size(), 2u);

  const OEMDEV& defaults = builtin_oemdev();
  EXPECT_EQ(presets[0].name, "From model");
  EXPECT_EQ(presets[0].comment, u"Line one\r\nLine two\\x");
  EXPECT_EQ(presets[0].language, u"EN-US");
  const OEMDEV& rebased = *presets[0].record;
  EXPECT_EQ(read_wide_field(rebased.WmkInfo.szWmkTitle), u"Confidential");
  EXPECT_EQ(read_wide_field(rebased.WmkInfo.szWmkStr), u"CONFIDENTIAL");
  // The first row, "courier new", is the built-in row; "No Such Font" is
  // dropped and the rows after it move up; no row past the count keeps a name.
  const size_t count = defaults.SubFontEntryNum.get() - 1;
  // One row of the built-in number is lost to the unknown font, whatever the claimed 500 says.
  EXPECT_EQ(rebased.SubFontEntryNum.get(), count);
  EXPECT_EQ(std::string(rebased.SubTTFontName[0]), "Courier New");
  // Courier New is at index 1 of the built-in table, so row 0 must take its printer font and its
  // number from there. Row 1 then holds what stood in row 2, because the dropped row closed up.
  EXPECT_EQ(std::string(rebased.SubPrnFontName[0]), std::string(defaults.SubPrnFontName[1]));
  EXPECT_EQ(rebased.SubTTFontNameNumber[0].get(), defaults.SubTTFontNameNumber[1].get());
  EXPECT_EQ(std::string(rebased.SubTTFontName[1]), std::string(defaults.SubTTFontName[2]));
  // Guards the next two reads: count must be a valid index for them to look at the first unused
  // row.
  ASSERT_LT(count, kSubFontRows);
  EXPECT_EQ(std::string(rebased.SubTTFontName[count]), "");
  EXPECT_EQ(std::string(rebased.SubPrnFontName[count]), "");

  // A preset with its own texts keeps them, its language, its watermark;
  // its count is held to the rows there are.
  EXPECT_EQ(presets[1].name, "Own name");
  EXPECT_EQ(presets[1].comment, u"Own comment");
  EXPECT_EQ(presets[1].language, u"");
  // The key is that of the built-in watermark here too, but the old title stays because this
  // preset is not adapted to the model.
  EXPECT_EQ(read_wide_field(presets[1].record->WmkInfo.szWmkTitle), u"Old title");
  EXPECT_EQ(presets[1].record->SubFontEntryNum.get(), kSubFontRows);
}

TEST_F(EasySetPresets, ASetUpKilledHalfWayLeavesNothing) {
  PresetFile booklet;
  booklet.changes = {{"nDuplex", "3"}};
  write("T_booklet.VSF", booklet.text());
  write("T_other.VSF", PresetFile{}.text());
  ASSERT_NO_FATAL_FAILURE(install_model({"Other = \"T_other.VSF\"", "Book = \"T_booklet.VSF\""}, "Book",
                                        {{"Other", {"Other", ""}}, {"Book", {"Booklet", ""}}}));
  ASSERT_NO_FATAL_FAILURE(add_printer());
  const auto before = store();
  int writes = 0;
  // Each round cuts the set-up one write later, until a child gets through. With three writes in
  // total, rounds 1 to 3 end early and round 4 completes and reports 3.
  for (int kill_at = 1;; ++kill_at) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int rows = 0;
      // The observer counts the child's registry writes and ends the process at the chosen one
      // with code 9. It is set in the child alone, so the parent's registry use is not affected.
      platform::registry_testing::set_write_observer([&] {
        if (++rows == kill_at) _exit(9);
      });
      by_handle_(printer_.get());
      // _exit skips destructors and exit handlers, which in the child would otherwise act on the
      // parent's test folder. The write count travels as the exit code, so the total must differ
      // from 9, which marks a cut set-up, and fit into eight bits.
      _exit(rows);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) != 9) {
      writes = WEXITSTATUS(status);
      break;
    }
    // The parent reads the store after the child is gone. An unchanged store also means that the
    // next round starts from the same state as this one.
    EXPECT_TRUE(store() == before) << "the store changed";
  }
  // The set-up writes the stream, the record and the mark: all were cut.
  EXPECT_GE(writes, 3);
  // The child that completed has already set up this printer, so this call finds the mark and
  // changes nothing. The checks below read what that child stored.
  ASSERT_TRUE(by_handle_(printer_.get()));
  EXPECT_EQ(names(), (std::vector<std::string>{"Other", "Booklet"}));
  EXPECT_EQ(binary(u"EasySetFirstOEMDev").size(), sizeof(OEMDEV));
}

}  // namespace
