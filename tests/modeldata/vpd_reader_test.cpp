// The model data reader on the compiled model files and on files built here.
#include "image_writer.h"

#include <common/modeldata/cmd_file.h>
#include <common/modeldata/vpd_edit_rule.h>
#include <common/modeldata/vpd_reader.h>
#include <common/modeldata/vpd_section.h>

#include <platform/files.h>
#include <platform/root.h>
#include <platform/text.h>

#include <support/temp_root.h>

#include <gtest/gtest.h>

#include <fstream>

#include <dlfcn.h>

using modeldata_test::ImageWriter;
using modeldata_test::text_section_file;

// The file-size call of the reader as this test program sees it: the
// program's own definition comes first and can fail on demand.
namespace {
// Read by the GetFileSizeEx below. It acts on the whole program, so a test that sets it has to
// clear it again before anything else opens a file.
bool g_file_size_fails = false;
}  // namespace

// Takes the place of the platform's function for the calls that resolve to the program's
// definition. With the flag clear it passes them on, so the other tests see the real sizes.
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  if (g_file_size_fails) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The platform's own definition, under its (Itanium C++) link name.
  using Size = BOOL (*)(HANDLE, LARGE_INTEGER*);
  // RTLD_NEXT searches the libraries after this program, whereas calling the function by name
  // would come straight back here. The link name spells out the parameter types, so it has to
  // change with the signature. The lookup is done once and kept.
  static const auto next = reinterpret_cast<Size>(dlsym(RTLD_NEXT, "_Z13GetFileSizeExPvP13LARGE_INTEGER"));
  return next(file, size);
}

namespace {

const HRESULT kInvalid = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

std::u16string model_file(const char* name) {
  return platform::os_path(testing_support::build_driver_dir() / name);
}

// Failure is recorded here with the file's name, and the caller then gets an empty reader. Unless
// a mode is given, the file is read whole.
UniqueVpdReader open_model(const char* name, DWORD mode = kVpdWholeFile) {
  auto r = VPD_OpenFile(model_file(name), mode);
  EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message);
  return r ? std::move(*r) : UniqueVpdReader();
}

// Opening an image does not judge its content: even an empty one gives a reader. Damage therefore
// shows up in the later calls, and that is where the tests look for it.
UniqueVpdReader from_bytes(std::vector<std::byte> bytes) {
  auto r = VPD_OpenImage(std::move(bytes));
  EXPECT_TRUE(r);
  return std::move(*r);
}

// Both ways of serving reads must give the same answers.
class CompiledModel : public ::testing::TestWithParam<DWORD> {};
// Every TEST_P below runs twice, once per mode, and GetParam() hands the mode to open_model.
INSTANTIATE_TEST_SUITE_P(Modes, CompiledModel, ::testing::Values(kVpdWholeFile, kVpdReadFromFile));

TEST_P(CompiledModel, FindsSectionsByWholeNameIgnoringCase) {
  auto reader = open_model("devproc.VPD", GetParam());
  const VpdReader& r = *reader.get();
  auto exact = VPD_FindSection(r, "Property_1");
  ASSERT_TRUE(exact);
  EXPECT_NE(*exact, 0u);
  auto lower = VPD_FindSection(r, "property_1");
  ASSERT_TRUE(lower);
  EXPECT_EQ(*lower, *exact);
  // A name that is the mere beginning of stored names does not match. Not finding a section is a
  // success with offset 0, not an error.
  EXPECT_EQ(VPD_FindSection(r, "Property_").value(), 0u);
  auto ten = VPD_FindSection(r, "Property_10");
  ASSERT_TRUE(ten);
  EXPECT_NE(*ten, 0u);
  // Property_1 is the beginning of Property_10, so a comparison that stopped at the shorter name
  // would give both the same offset.
  EXPECT_NE(*ten, *exact);
  EXPECT_EQ(VPD_FindSection(r, "NoSuchSection").value(), 0u);

  auto header = VPD_ReadSectionHeader(r, *exact);
  ASSERT_TRUE(header);
  EXPECT_STREQ(header->szName, "Property_1");
  // Offset 0 stands for "no section", so reading a header there is refused, although the file does
  // have bytes at that place.
  EXPECT_FALSE(VPD_ReadSectionHeader(r, 0));
}

TEST_P(CompiledModel, WalksTextItemsByChainAndIndexAlike) {
  auto reader = open_model("devproc.VPD", GetParam());
  auto section = vpd_find_section(*reader.get(), "Property_1");
  // The result has two layers: the first test asks whether the read worked, the second whether the
  // section exists.
  ASSERT_TRUE(section && *section);
  // One walk follows the link in each item, the other takes the offsets from the section's index
  // table. In a compiled file both give the same records in the same order, which the equal
  // offsets below confirm; a file may also be legal when they differ.
  auto chain = vpd_read_text_items(*reader.get(), **section, VpdWalk::Chain);
  auto index = vpd_read_text_items(*reader.get(), **section, VpdWalk::Index);
  ASSERT_TRUE(chain && index);
  ASSERT_EQ(chain->size(), index->size());
  ASSERT_GE(chain->size(), 2u);
  for (size_t i = 0; i < chain->size(); ++i) {
    EXPECT_EQ((*chain)[i].offset, (*index)[i].offset);
    EXPECT_EQ((*chain)[i].keyword, (*index)[i].keyword);
  }
  EXPECT_EQ((*chain)[0].keyword, "Prop_Basic");
  EXPECT_EQ((*chain)[0].text, u"Basic");
}

TEST_P(CompiledModel, ReadsTablesEntriesRangesAndDefaults) {
  auto reader = open_model("devproc.VPD", GetParam());
  const VpdReader& r = *reader.get();

  auto features = vpd_find_section(r, "FeatureSetting");
  ASSERT_TRUE(features && *features);
  auto rows = vpd_read_table(r, **features, 64);
  ASSERT_TRUE(rows);
  ASSERT_FALSE(rows->empty());
  EXPECT_EQ((*rows)[0].key, "SeparatePagePrint");
  EXPECT_EQ((*rows)[0].value, "Driver");
  auto vendor = vpd_find_section(r, "RegistryKeySetting");
  ASSERT_TRUE(vendor && *vendor);
  auto vendor_rows = vpd_read_table(r, **vendor, 288);
  ASSERT_TRUE(vendor_rows);
  ASSERT_EQ(vendor_rows->size(), 1u);
  EXPECT_EQ((*vendor_rows)[0].value, "ARVELON");

  // An option section: entries through the index, the default by its item.
  auto trays = vpd_find_section(r, "OutputTray");
  ASSERT_TRUE(trays && *trays);
  ASSERT_EQ((*trays)->count(), 4u);
  // Items are counted from 0, so 3 is the last of the four.
  auto last = vpd_item_offset(r, **trays, 3);
  ASSERT_TRUE(last);
  auto entry = VPD_ReadOptionEntry(r, *last);
  ASSERT_TRUE(entry);
  // The keyword and the display name are stored as offsets of strings elsewhere in the file and
  // need a second read, while szText lies in the record itself.
  EXPECT_EQ(VPD_ReadStringA(r, entry->dwKeyword).value(), "StaplerMainTray");
  EXPECT_EQ(VPD_ReadStringW(r, entry->dwDisplay).value(), u"Finisher Tray");
  EXPECT_EQ(entry->nValue.get(), 269);
  EXPECT_STREQ(entry->szText, "FINISHER");
  // This gives the keyword of the section's default item, which here is not the last entry read
  // above. A missing section is an error for this call, unlike for VPD_FindSection, which answers
  // 0.
  EXPECT_EQ(VPD_GetSectionString(r, "OutputTray", 128).value(), "OutTrayDefault");
  EXPECT_EQ(VPD_GetSectionString(r, "nme_density", 128).value(), "NME_Density_Normal");
  EXPECT_EQ(VPD_GetSectionString(r, "Missing", 128).error().code, kNotFound);

  auto tray = VPD_ReadTrayEntry(r, vpd_item_offset(r, *vpd_find_section(r, "InTray").value(), 1).value());
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->nValue.get(), 257);
  EXPECT_EQ(tray->nFlags.get(), 1);
  auto reso = VPD_ReadBlock36(r, vpd_item_offset(r, *vpd_find_section(r, "Resolution").value(), 1).value());
  ASSERT_TRUE(reso);
  EXPECT_EQ(reso->nResoH.get(), 1200);
  EXPECT_EQ(reso->nColorBits.get(), 24);

  // Range sections, and edit rules whose range record is the same.
  auto shift = VPD_FindSection(r, "ImgShiftPrn_FrontH");
  ASSERT_TRUE(shift);
  // A range section has no items to walk: its record lies at a fixed distance from the start of
  // the section.
  auto range = VPD_ReadRange(r, *shift + kVpdRangeAt);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->nMin, -50);
  EXPECT_EQ(range->nMax, 50);
  EXPECT_EQ(range->nDefault, 0);
  auto id_rule_at = VPD_FindSection(r, "SecurePrintId");
  ASSERT_TRUE(id_rule_at);
  auto rule = vpd_read_edit_rule(r, *id_rule_at);
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->range.nBlock[6].get(), 101);  // length in characters
  EXPECT_EQ(rule->range.nBlock[8].get(), 12);
  EXPECT_EQ(rule->range.nMin.get(), INT32_MIN);  // no bound
  EXPECT_EQ(rule->classes[2].nCode, 107);
  // The length counts characters and the data is held in bytes: 9 characters of 2 bytes each make
  // 18.
  EXPECT_EQ(rule->classes[2].nLength, 9u);
  EXPECT_EQ(rule->classes[2].data.size(), 18u);  // UTF-16 units
  EXPECT_EQ(rule->check.nWord[0].get(), 111);
  EXPECT_EQ(rule->length.nWord[0].get(), 113);
}

TEST(CompiledFiles, VersionTextsOfEveryFile) {
  auto common = open_model("drvcommon.VPD");
  auto version = vpd_find_section(*common.get(), "version");
  ASSERT_TRUE(version && *version);
  auto items = vpd_read_text_items(*common.get(), **version, VpdWalk::Chain);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ((*items)[0].keyword, "Ver_driver");
  EXPECT_EQ((*items)[0].text, u"1.2.6");

  auto commands = open_model("cmdmodel.VPD");
  const VpdReader& c = *commands.get();
  auto cmd_version = cmd_find_section(c, "VERSION");
  ASSERT_TRUE(cmd_version && *cmd_version);
  auto texts = cmd_read_text_items(c, **cmd_version);
  ASSERT_TRUE(texts);
  ASSERT_EQ(texts->size(), 1u);
  EXPECT_EQ((*texts)[0].keyword, "Ver_Command");
  EXPECT_EQ((*texts)[0].text, u"6");

  auto encryption = cmd_find_section(c, "PJL_Encryption");
  ASSERT_TRUE(encryption && *encryption);
  auto values = cmd_read_values(c, **encryption);
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ((*values)[1].key, "ModelID");
  EXPECT_EQ((*values)[1].value, "6275");

  // Command sections are found regardless of case as well: the damage test further down finds this
  // one as PJL_StartCommand.
  auto start = cmd_find_section(c, "pjl_startcommand");
  ASSERT_TRUE(start && *start);
  auto entries = cmd_read_entries(c, **start);
  ASSERT_TRUE(entries);
  ASSERT_GE(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "NonUI1");
  EXPECT_EQ((*entries)[1].name, "JobName");
  ASSERT_GE((*entries)[0].items.size(), 2u);
  EXPECT_EQ((*entries)[0].items[0].text, "PT_JobStart,PT_JobUser,PT_DriverJobId,PT_JobDate");
  // Item texts keep their stored quoted form.
  EXPECT_EQ((*entries)[0].items[1].text,
            "\"<%s{NS(mspsf)}ParameterInit name=\\\"%s{NS(zqpse)}JobStart\\\">");
  // The beginning of a name is not enough here either. This lookup reports a missing section as an
  // empty optional, not as offset 0.
  EXPECT_EQ(cmd_find_section(c, "PJL_Start").value(), std::nullopt);
}

TEST(VpdReader, ReadDataClipsAtTheEnd) {
  auto reader = from_bytes(text_section_file("S", {{"K", u"T"}}));
  const VpdReader& r = *reader.get();
  const DWORD size = VPD_FileSize(r);
  unsigned char buf[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  // A read that starts at the end of the file or past it copies nothing and is not an error.
  EXPECT_EQ(VPD_ReadData(r, buf, 4, size), 0u);
  EXPECT_EQ(VPD_ReadData(r, buf, 4, size + 100), 0u);
  // Two of the four bytes asked for exist, so two are copied and the rest of the buffer keeps what
  // it held, which the 0xAA below shows.
  EXPECT_EQ(VPD_ReadData(r, buf, 4, size - 2), 2u);
  EXPECT_EQ(buf[2], 0xAA);
  // Reads of a fixed size are stricter than VPD_ReadData: they fail when any byte is missing. Four
  // bytes at size - 4 just fit, while eight from the same place do not.
  EXPECT_FALSE(VPD_ReadDword(r, size - 2));
  EXPECT_TRUE(VPD_ReadDword(r, size - 4));
  std::byte block[8];
  EXPECT_EQ(VPD_ReadBlock(r, size - 4, block).error().code, kInvalid);
  EXPECT_FALSE(VPD_ReadOptionEntry(r, size - 100));
}

TEST(VpdReader, FileOfOnlyAHeaderHasNoSections) {
  ImageWriter w;
  VpdFileHeader h{};
  // The header claims a chain running up to 4096 in a file of 8 bytes. The lookup has to notice
  // that no section fits there and answer "not found", not fail.
  h.dwChainEnd = 0x1000;
  w.append(h);
  auto reader = from_bytes(w.bytes);
  EXPECT_EQ(VPD_FindSection(*reader.get(), "Version").value(), 0u);
  EXPECT_EQ(VPD_FindSection(*reader.get(), "").value(), 0u);
  // A file without even a header is treated alike: it has no sections, and asking for one is no
  // error.
  auto empty = from_bytes({});
  EXPECT_EQ(VPD_FindSection(*empty.get(), "Version").value(), 0u);
}

TEST(VpdReader, SectionAtOrBeyondTheChainEndIsMissing) {
  auto bytes = text_section_file("Late", {{"K", u"T"}});
  // The section starts at 8: a chain that ends there holds nothing.
  store_le<uint32_t>(bytes.data() + 4, 8);
  auto reader = from_bytes(bytes);
  EXPECT_EQ(VPD_FindSection(*reader.get(), "Late").value(), 0u);
  // What counts is where a section starts: 8 is below 9, so it is found, although nearly all of it
  // lies past the chain end.
  store_le<uint32_t>(bytes.data() + 4, 9);
  auto reader2 = from_bytes(bytes);
  EXPECT_EQ(VPD_FindSection(*reader2.get(), "Late").value(), 8u);
}

TEST(VpdReader, StringLimits) {
  const std::string k290(290, 'k'), k291(291, 'k');
  const std::u16string t290(290, u't'), t291(291, u't');
  // Both string kinds are tested on either side of the limit: 290 characters are read, and 291 are
  // refused instead of being cut.
  auto reader = from_bytes(text_section_file("S", {{k290, t290}, {k291, t291}, {"Empty", u""}}));
  const VpdReader& r = *reader.get();
  auto section = vpd_find_section(r, "S");
  ASSERT_TRUE(section && *section);
  auto offsets = vpd_item_offsets(r, **section, VpdWalk::Index);
  ASSERT_TRUE(offsets);
  auto item = [&](int i) { return VPD_ReadRecord<VpdTextItem>(r, (*offsets)[i]).value(); };
  EXPECT_EQ(VPD_ReadStringA(r, item(0).dwKeyword).value(), k290);
  EXPECT_EQ(VPD_ReadStringW(r, item(0).dwText).value(), t290);
  EXPECT_EQ(VPD_ReadStringA(r, item(1).dwKeyword).error().code, kInvalid);
  EXPECT_EQ(VPD_ReadStringW(r, item(1).dwText).error().code, kInvalid);
  // An empty wide string has its own error code, so a caller can tell it from a damaged one.
  EXPECT_EQ(VPD_ReadStringW(r, item(2).dwText).error().code, kNotFound);
  // The walk keeps an empty text as empty rather than failing.
  auto texts = vpd_read_text_items(r, **section, VpdWalk::Chain);
  EXPECT_FALSE(texts);  // the 291-character keyword has no end within the limit
}

TEST(VpdReader, StringRunningIntoTheEndOfTheFileEndsThere) {
  ImageWriter w;
  w.zeros(8);
  const uint32_t at = w.append("abc", 3);
  auto reader = from_bytes(w.bytes);
  // The file ends right after "abc" without a NUL, and its end closes the string. An offset at the
  // end itself, 8 + 3 = 11, is invalid and does not read as an empty string.
  EXPECT_EQ(VPD_ReadStringA(*reader.get(), at).value(), "abc");
  EXPECT_EQ(VPD_ReadStringA(*reader.get(), at + 3).error().code, kInvalid);
}

TEST(VpdReader, DefaultKeywordMustBeShorterThanSizeLessOne) {
  // With a size of 128 the longest keyword accepted is 126 characters. One of 127 is refused,
  // though it would fit a buffer of 128 together with its NUL.
  const std::string k126(126, 'a'), k127(127, 'b');
  // The default is item 1 here, so a lookup that simply took the first item would be caught.
  auto a = from_bytes(text_section_file("A", {{"x", u"x"}, {k126, u"t"}}, 1));
  EXPECT_EQ(VPD_GetSectionString(*a.get(), "A", 128).value(), k126);
  auto b = from_bytes(text_section_file("B", {{k127, u"t"}}, 0));
  EXPECT_FALSE(VPD_GetSectionString(*b.get(), "B", 128));
  // The section exists but names no default item, which gives the same code as a missing section.
  auto none = from_bytes(text_section_file("C", {{"k", u"t"}}));
  EXPECT_EQ(VPD_GetSectionString(*none.get(), "C", 128).error().code, kNotFound);
}

TEST(VpdReader, TwoReadersOfOneFileAreIndependent) {
  auto first = open_model("devproc.VPD");
  auto second = open_model("devproc.VPD");
  ASSERT_NE(first.get(), second.get());
  const DWORD at = VPD_FindSection(*first.get(), "MessageStr").value();
  // Closing one reader must leave the other working, with the same offsets and its own path.
  first.reset();
  EXPECT_EQ(VPD_FindSection(*second.get(), "MessageStr").value(), at);
  EXPECT_EQ(VPD_FilePath(*second.get()), model_file("devproc.VPD"));
}

TEST(VpdReader, MissingFileGivesNoReader) {
  auto r = VPD_OpenFile(u"/nonexistent/devproc.VPD");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().win32_code(), ERROR_PATH_NOT_FOUND);
}

TEST(VpdReader, FileWhoseSizeCannotBeTakenGivesNoReader) {
  // Read as empty it would be a model without a single section.
  const std::u16string path = model_file("devproc.VPD");
  for (DWORD mode : {kVpdWholeFile, kVpdReadFromFile}) {
    SCOPED_TRACE(mode);
    // The flag is up just for the open call. It has to come down before the ASSERT, which would
    // leave the test at once and let every later open fail.
    g_file_size_fails = true;
    auto r = VPD_OpenFile(path, mode);
    g_file_size_fails = false;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().win32_code(), ERROR_ACCESS_DENIED);
  }
  // The same path opens once the size call works again, so the refusals above came from that call
  // and not from the file.
  EXPECT_TRUE(VPD_OpenFile(path));
}

// Damaged files: every case ends with an error, never a read outside the
// file or a walk that does not stop.
TEST(VpdReader, RejectsDamagedSectionFiles) {
  const auto good = text_section_file("S", {{"A", u"a"}, {"B", u"b"}, {"C", u"c"}});
  // The section follows the 8-byte file header. Within its info part the count comes first and the
  // index offset 8 bytes on; within a 16-byte item the keyword offset comes first and the link 12
  // bytes on. The cases below aim at these places.
  const uint32_t sec = 8, info = sec + kVpdSectionInfoAt;
  const uint32_t index = load_le<uint32_t>(good.data() + info + 8);
  const uint32_t item0 = load_le<uint32_t>(good.data() + index);
  struct Case {
    const char* name;
    uint32_t at;
    uint32_t value;
  } const cases[] = {
      {"count beyond the file", info, 0x40000000},
      {"negative count", info, 0x80000000u},
      {"index beyond the file", info + 8, 0xFFFFFFF0u},
      {"index running past the end", info + 8, static_cast<uint32_t>(good.size()) - 4},
      {"item chain loops", item0 + 16 + 12, item0},
      {"item chain points at itself", item0 + 12, item0},
      {"item beyond the file", index + 4, 0x7FFFFFF0},
      {"keyword beyond the file", item0, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = good;
    store_le<uint32_t>(bytes.data() + c.at, c.value);
    auto reader = from_bytes(bytes);
    auto section = vpd_find_section(*reader.get(), "S");
    // Some damage may be noticed as soon as the section is looked up and some not until its items
    // are read; both are accepted, but an early refusal has to carry the invalid data code.
    if (!section) {
      EXPECT_EQ(section.error().code, kInvalid);
      continue;
    }
    ASSERT_TRUE(*section);
    auto chain = vpd_read_text_items(*reader.get(), **section, VpdWalk::Chain);
    auto by_index = vpd_read_text_items(*reader.get(), **section, VpdWalk::Index);
    // At least one walk has to fail, not necessarily both: a bad link leaves the index readable,
    // and a bad index leaves the chain readable.
    EXPECT_FALSE(chain && by_index);
  }
}

TEST(VpdReader, SectionChainThatLoopsIsAnError) {
  // Two sections; the second points back at the first.
  auto one = text_section_file("First", {{"A", u"a"}});
  ImageWriter w;
  w.bytes = one;
  // The appended section has no items and is not linked yet. Its offset is needed for the links
  // written below.
  const uint32_t second = w.zeros(sizeof(VpdSectionHeader) + sizeof(VpdSectionInfo));
  VpdSectionHeader h{};
  std::memcpy(h.szName, "Second", 6);
  h.dwNext = 8;
  w.patch(second, h);
  // A section's link lies 48 bytes into its header, and the first section starts at 8.
  store_le<uint32_t>(w.bytes.data() + 8 + 48, second);   // first -> second
  store_le<uint32_t>(w.bytes.data() + 4, w.size() + 100);  // chain end past both
  auto reader = from_bytes(w.bytes);
  // A name that comes before the chain turns back is still found. Looking for one that is absent
  // follows the loop, and that has to end in an error and not in "not found".
  EXPECT_EQ(VPD_FindSection(*reader.get(), "Second").value(), second);
  auto missing = VPD_FindSection(*reader.get(), "Third");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, kInvalid);
  // A section whose next header starts inside it is no better.
  store_le<uint32_t>(w.bytes.data() + second + 48, second + 4);
  auto reader2 = from_bytes(w.bytes);
  EXPECT_FALSE(VPD_FindSection(*reader2.get(), "Third"));
}

// Sections without items after what w holds, one per name, unchained: the
// caller links them. Their offsets in order.
std::vector<uint32_t> append_empty_sections(ImageWriter& w, std::initializer_list<std::string_view> names) {
  std::vector<uint32_t> at;
  for (std::string_view name : names) {
    // Header and info are zeroed, so the section counts no items, and its link is 0 until the
    // caller writes one.
    at.push_back(w.zeros(sizeof(VpdSectionHeader) + sizeof(VpdSectionInfo)));
    VpdSectionHeader h{};
    std::memcpy(h.szName, name.data(), name.size());
    w.patch(at.back(), h);
  }
  return at;
}

// Two sections of one name (case aside): the first along the chain is the
// one, wherever the file holds it, and every lookup of one reader agrees.
TEST(VpdReader, FirstSectionOfANameAlongTheChainWins) {
  ImageWriter w;
  w.bytes = text_section_file("First", {{"A", u"a"}});
  // The file holds twin before TWIN, but the chain below visits TWIN first. A lookup that went by
  // position in the file would return at[0], while the expected answer is at[1].
  const auto at = append_empty_sections(w, {"twin", "TWIN"});
  const uint32_t end = w.size();
  // The builder had set the chain end to the size before these sections were added. Without this
  // they would lie beyond it and count as missing.
  store_le<uint32_t>(w.bytes.data() + 4, end);
  store_le<uint32_t>(w.bytes.data() + 8 + 48, at[1]);   // First -> TWIN
  store_le<uint32_t>(w.bytes.data() + at[1] + 48, at[0]);  // TWIN -> twin (back)
  store_le<uint32_t>(w.bytes.data() + at[0] + 48, end);
  testing_support::TempRoot root;
  const auto path = root.path() / "twins.VPD";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(w.bytes.data()), w.size());
  for (DWORD mode : {kVpdWholeFile, kVpdReadFromFile}) {
    SCOPED_TRACE(mode);
    auto reader = VPD_OpenFile(path.u16string(), mode);
    ASSERT_TRUE(reader);
    const VpdReader& r = *reader->get();
    constexpr DWORD kError = 0xFFFFFFFF;
    // The absent name goes first, so the whole chain has been searched before the other lookups,
    // whose answers must not change because of it. An error turns into kError, which can't be
    // mistaken for the 0 of "not found".
    EXPECT_EQ(VPD_FindSection(r, "Missing").value_or(kError), 0u);
    EXPECT_EQ(VPD_FindSection(r, "Twin").value_or(kError), at[1]);
    EXPECT_EQ(VPD_FindSection(r, "twin").value_or(kError), at[1]);
    EXPECT_EQ(VPD_FindSection(r, "FIRST").value_or(kError), 8u);
    // A trailing space and a missing last letter both make a different name.
    EXPECT_EQ(VPD_FindSection(r, "Twin ").value_or(kError), 0u);
    EXPECT_EQ(VPD_FindSection(r, "Twi").value_or(kError), 0u);
  }
}

// Links may point back: a chain that jumps back to an earlier record and
// then ends is a legal one.
TEST(VpdReader, ChainsThatJumpBackAndEndAreRead) {
  // Sections laid out First, Second, Third and chained First -> Third -> Second.
  ImageWriter w;
  w.bytes = text_section_file("First", {{"A", u"a"}});
  // The new sections are stored in the order of the list, so the link from Third to Second runs
  // backwards through the file.
  const auto at = append_empty_sections(w, {"Second", "Third"});
  const uint32_t second = at[0], third = at[1];
  const uint32_t end = w.size();
  store_le<uint32_t>(w.bytes.data() + 4, end);                 // the chain ends at the end of the file
  store_le<uint32_t>(w.bytes.data() + 8 + 48, third);          // First -> Third
  store_le<uint32_t>(w.bytes.data() + third + 48, second);     // Third -> Second (back)
  store_le<uint32_t>(w.bytes.data() + second + 48, end);       // Second ends the chain
  auto sections = from_bytes(w.bytes);
  constexpr DWORD kError = 0xFFFFFFFF;
  EXPECT_EQ(VPD_FindSection(*sections.get(), "Second").value_or(kError), second);
  EXPECT_EQ(VPD_FindSection(*sections.get(), "Third").value_or(kError), third);
  // An absent name forces the walk through the whole chain, the backward link included. The answer
  // is 0 and not an error, so a step back is not in itself taken for a loop.
  EXPECT_EQ(VPD_FindSection(*sections.get(), "Fourth").value_or(kError), 0u);

  // Items stored A, B, C and chained A -> C -> B.
  auto bytes = text_section_file("S", {{"A", u"a"}, {"B", u"b"}, {"C", u"c"}});
  const uint32_t index = load_le<uint32_t>(bytes.data() + 8 + kVpdSectionInfoAt + 8);
  const uint32_t item0 = load_le<uint32_t>(bytes.data() + index);
  // Items are 16 bytes apart, so item0 + 32 is C and item0 + 16 is B, and the link is at byte 12
  // of each. B keeps the link to C that the builder gave it, so the expected ACB also needs the
  // walk to end once the section's three items have been read.
  store_le<uint32_t>(bytes.data() + item0 + 12, item0 + 32);       // A -> C
  store_le<uint32_t>(bytes.data() + item0 + 32 + 12, item0 + 16);  // C -> B (back)
  auto items = from_bytes(bytes);
  auto section = vpd_find_section(*items.get(), "S");
  ASSERT_TRUE(section && *section);
  // Joins the keywords in the order of the walk, so one short string shows the order. The index
  // was left as it was and still gives ABC.
  const auto keywords = [&](VpdWalk walk) {
    std::string out;
    auto read = vpd_read_text_items(*items.get(), **section, walk);
    EXPECT_TRUE(read) << (read ? "" : read.error().message);
    if (read)
      for (const auto& t : *read) out += t.keyword;
    return out;
  };
  EXPECT_EQ(keywords(VpdWalk::Chain), "ACB");
  EXPECT_EQ(keywords(VpdWalk::Index), "ABC");
}

TEST(VpdReader, EditRuleBlocksMustFitTheFile) {
  auto reader = open_model("devproc.VPD");
  const VpdReader& r = *reader.get();
  const DWORD at = VPD_FindSection(r, "Copies").value();
  ASSERT_NE(at, 0u);
  // The damage is done to a copy of the compiled file, fetched through the reader, so everything
  // but the changed field is known to be readable.
  std::vector<std::byte> bytes(VPD_FileSize(r));
  ASSERT_EQ(VPD_ReadData(r, bytes.data(), static_cast<DWORD>(bytes.size()), 0), bytes.size());
  // The largest positive number, all bits set, and the file's own size: the last looks plausible,
  // but such a block can't fit, since it would have to start at offset 0.
  for (uint32_t bad : {0x7FFFFFFFu, 0xFFFFFFFFu, static_cast<uint32_t>(bytes.size())}) {
    auto damaged = bytes;
    store_le<uint32_t>(damaged.data() + at + kVpdEditRuleBlocksAt + 4, bad);  // letters: length
    auto broken = from_bytes(damaged);
    auto rule = vpd_read_edit_rule(*broken.get(), at);
    ASSERT_FALSE(rule);
    EXPECT_EQ(rule.error().code, kInvalid);
  }
  // Here the lengths are untouched, but the file stops 10 bytes into the blocks, so the edit rule
  // can't be read whole.
  auto truncated = from_bytes(std::vector<std::byte>(bytes.begin(), bytes.begin() + at + kVpdEditRuleBlocksAt + 10));
  EXPECT_FALSE(vpd_read_edit_rule(*truncated.get(), at));
}

TEST(CmdFile, RejectsDamagedTemplates) {
  auto reader = open_model("cmdmodel.VPD");
  const VpdReader& r = *reader.get();
  auto start = cmd_find_section(r, "PJL_StartCommand").value();
  ASSERT_TRUE(start);
  // The entry's offset is taken from the undamaged file and used again for each damaged copy. The
  // section lookup is left out there, so an error comes from reading the entry itself.
  const DWORD entry = cmd_entry_offset(r, *start, 0).value();
  std::vector<std::byte> bytes(VPD_FileSize(r));
  VPD_ReadData(r, bytes.data(), static_cast<DWORD>(bytes.size()), 0);
  // An entry holds its item count at byte 32 and the offset of its first item at byte 36. Within
  // an item the text's length is at 32, its offset at 36 and the link at 40, as the cases below
  // use them.
  const uint32_t first_item = load_le<uint32_t>(bytes.data() + entry + 36);
  struct Case {
    const char* name;
    uint32_t at;
    uint32_t value;
  } const cases[] = {
      {"item count beyond the file", entry + 32, 0x01000000},
      {"item chain points at itself", first_item + 40, first_item},
      {"text runs past the end", first_item + 32, static_cast<uint32_t>(bytes.size())},
      {"text offset beyond the file", first_item + 36, 0xFFFFFFF0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto damaged = bytes;
    store_le<uint32_t>(damaged.data() + c.at, c.value);
    auto broken = from_bytes(damaged);
    auto e = cmd_read_entry(*broken.get(), entry);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().code, kInvalid);
  }
  // More entries than a reader holds.
  auto damaged = bytes;
  // The count of entries lies 40 bytes into the section. With 513 the section lookup already
  // refuses it, before any entry is read.
  store_le<uint32_t>(damaged.data() + start->offset + 40, 513);
  auto broken = from_bytes(damaged);
  EXPECT_FALSE(cmd_find_section(*broken.get(), "PJL_StartCommand"));
}

}  // namespace
