// The DEVMODE procedures through uiproc.so's exports on the compiled model and
// a fresh printer of the test root: capability queries, resets, the copy of
// the settings record into the public fields and the merge back. The same
// root's tables built in this process give the expected values.
#include "sheet_printer_fixture.h"

#include "support/deliverable.h"

#include <devmode_procs.h>
#include <paper_lists.h>

#include <settings_rules.h>

#include <common/rules/binding_rules.h>
#include <common/records/devoption_record.h>
#include <common/tables/paper_tables.h>
#include <common/records/record_text.h>
#include <common/tables/user_papers.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using DeviceCapsFn = int (*)(const DEVMODEW*, const OEMDEV*, const DevDMode*, void*, WORD, void*);
using ResetDocFn = int (*)(DEVMODEW*, OEMDEV*, void*, LPCWSTR);
using ResetDevFn = int (*)(DevDMode*);
using ResetDevOptionFn = void (*)(DevOption*);
using UpdateFn = int (*)(DEVMODEW*, const OEMDEV*, const DevDMode*, void*, LPCWSTR);
using MergeFn = int (*)(DEVMODEW*, OEMDEV*, void*, const DEVMODEW*, LPCWSTR, const DevOption*);

constexpr const char16_t* kPrinter = u"Sheet Printer";

// Value-initialising the record leaves the left and top margins at 0 and zeroes behind the name,
// so the text ends by itself. The printable area is the whole sheet. Sizes are in thousandths of a
// millimetre: 150000 comes back as 1500 from DC_PAPERSIZE. The name is copied without a length
// check, so it must fit szName with room for a terminator.
CustomPaperRecord user_paper(std::u16string_view name, uint16_t id, int32_t w, int32_t l) {
  CustomPaperRecord r{};
  for (size_t i = 0; i < name.size(); ++i) r.szName[i].set(name[i]);
  r.nWidth = w;
  r.nLength = l;
  r.nImageRight = w;
  r.nImageBottom = l;
  r.wPaperId = id;
  return r;
}

// Name lists are flat arrays of 64-character slots, so slot i begins at element i * 64. There is
// no bounds check: the vector must hold at least (i + 1) * 64 elements.
std::u16string slot_text(const std::vector<char16_t>& slots, size_t i) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(slots.data() + i * 64, 64)));
}

// Every test starts from the same state: the exports resolved, and the DEVMODE, the settings
// record and the device data filled by the library's own reset calls. A test may change these
// members freely, because gtest builds a new fixture object for each test.
class DevModeProcs : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // A fatal assertion in a helper only returns from that helper, so the wrapper is needed to end
    // SetUp here as well.
    ASSERT_NO_FATAL_FAILURE(open_printer());
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    ASSERT_TRUE(*uiproc_);
    caps_ = uiproc_->get<DeviceCapsFn>("Prc_DeviceCapabilities");
    reset_doc_ = uiproc_->get<ResetDocFn>("Prc_ResetDocDMode");
    reset_dev_ = uiproc_->get<ResetDevFn>("Prc_ResetDevDMode");
    reset_option_ = uiproc_->get<ResetDevOptionFn>("Prc_ResetDevOption");
    update_ = uiproc_->get<UpdateFn>("Prc_UpdateCmnDModeArea");
    merge_ = uiproc_->get<MergeFn>("Prc_MergeDMode");
    // Checked before the first call, since a missing export would otherwise be called through a
    // null pointer.
    ASSERT_TRUE(caps_ && reset_doc_ && reset_dev_ && reset_option_ && update_ && merge_);
    ASSERT_EQ(reset_doc_(&dm_, &record_, nullptr, kPrinter), 1);
    ASSERT_EQ(reset_dev_(&devdmode_), 1);
    // Ids are kept in table order, because the paper tests compare whole lists including their
    // order.
    for (const PaperInfo& p : table_rows(model().pPaperInfo.get())) model_ids_.push_back(p.head.nValue);
  }
  // The library is released before the base fixture takes down the printer and test root it worked
  // on. This also runs after a failed SetUp, when uiproc_ may still be empty.
  void TearDown() override {
    uiproc_.reset();
    SheetPrinterTest::TearDown();
  }

  // Passing false for with_devdmode hands over a null device data pointer, which changes some
  // answers: server forms are left out of the paper list and DC_BINS answers -1.
  int caps(WORD capability, void* output = nullptr, bool with_devdmode = true) {
    return caps_(&dm_, &record_, with_devdmode ? &devdmode_ : nullptr, nullptr, capability, output);
  }
  // Asks twice, first without a buffer for the count and then with one of that size. The count is
  // held at 0 or above because an error answer of -1 would turn into a huge vector size. The
  // second answer must repeat the first.
  std::vector<int32_t> papers() {
    std::vector<WORD> ids(static_cast<size_t>(std::max(caps(DC_PAPERS), 0)));
    EXPECT_EQ(caps(DC_PAPERS, ids.data()), static_cast<int>(ids.size()));
    return {ids.begin(), ids.end()};
  }
  // The name is taken by value because FORM_INFO_1W wants a writable pointer. Sizes are in
  // thousandths of a millimetre, and the imageable area covers the whole form.
  void add_form(std::u16string name, LONG w, LONG l) {
    FORM_INFO_1W form{FORM_USER, name.data(), {w, l}, {0, 0, w, l}};
    ASSERT_TRUE(AddFormW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
  }
  // The row position is also the index of the feature in DevOption's Option array. An unknown
  // keyword records a failure but still returns 0, so the test runs on with the first feature.
  size_t feature(std::string_view keyword) {
    const auto rows = table_rows(uiproc_devoption_table());
    for (size_t i = 0; i < rows.size(); ++i)
      if (read_ansi_field(rows[i].head.szKeyword) == keyword) return i;
    ADD_FAILURE() << keyword;
    return 0;
  }
  // Returns the position of the option within its feature, which is the value stored in the Option
  // array. As in feature(), an unknown keyword fails the test but yields 0.
  uint32_t option(std::string_view feature_keyword, std::string_view keyword) {
    const auto options = table_rows(table_rows(uiproc_devoption_table())[feature(feature_keyword)].pOptions.get());
    for (size_t i = 0; i < options.size(); ++i)
      if (read_ansi_field(options[i].head.szKeyword) == keyword) return static_cast<uint32_t>(i);
    ADD_FAILURE() << keyword;
    return 0;
  }
  // The size is separate from the data so that a test can store a record cut short or one that is
  // too long.
  void store(const char16_t* value, const void* bytes, DWORD size) {
    ASSERT_EQ(SetPrinterDataW(printer_.get(), value, REG_BINARY, static_cast<const BYTE*>(bytes), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  // Owns the library behind the function pointers below; they must not be called once it has been
  // reset.
  std::unique_ptr<testing_support::Deliverable> uiproc_;
  DeviceCapsFn caps_ = nullptr;
  ResetDocFn reset_doc_ = nullptr;
  ResetDevFn reset_dev_ = nullptr;
  ResetDevOptionFn reset_option_ = nullptr;
  UpdateFn update_ = nullptr;
  MergeFn merge_ = nullptr;
  DEVMODEW dm_{};
  OEMDEV record_{};
  DevDMode devdmode_{};
  std::vector<int32_t> model_ids_;
};

TEST_F(DevModeProcs, PaperListOfModelUserAndServerPapers) {
  EXPECT_EQ(papers(), model_ids_);

  CustomPaperData users{};
  users.nCount = 2;
  users.Papers[0] = user_paper(u"Custom One", 515, 150000, 250000);
  users.Papers[1] = user_paper(u"Custom Two", 512, 100000, 140000);
  ASSERT_NO_FATAL_FAILURE(store(u"CustomPaperData", &users, sizeof users));
  ASSERT_NO_FATAL_FAILURE(add_form(u"Form Kept", 120000, 180000));
  ASSERT_NO_FATAL_FAILURE(add_form(u"Custom One", 120000, 180000));  // a user paper's name: rejected
  // The longest name a form may have fills a whole slot with its terminator.
  const std::u16string long_name_text = u"Form " + std::u16string(58, u'x');
  ASSERT_NO_FATAL_FAILURE(add_form(long_name_text, 130000, 190000));
  // User papers are read through the record's printer handle.
  record_.hPrinter = reinterpret_cast<uintptr_t>(printer_.get());
  std::vector<int32_t> expected = model_ids_;
  // User papers follow the model's papers in stored order, not sorted by id, so 515 stays ahead of
  // 512.
  expected.insert(expected.end(), {515, 512});
  EXPECT_EQ(papers(), expected);

  // Server forms are listed only while this option is set, which is why the list above ended with
  // the user papers.
  devdmode_.Option.UseServerForm = 1;
  const int32_t kept = form_id(u"Form Kept");
  const int32_t long_name = form_id(long_name_text);
  EXPECT_EQ(long_name - kept, 2);  // the rejected form keeps its number
  // The spooler's own forms come first; every accepted one is listed.
  const SpoolerForms forms = EnumSpoolerForms(printer_.get());
  // m is the index of the first user paper, right after the model's papers; the name and size
  // checks below use it.
  size_t m = model_ids_.size(), accepted = 0;
  for (size_t j = 0; j < forms.forms.size(); ++j)
    if (IsServerFormAccepted(&users, &forms.forms[j], nullptr)) {
      // A form's id is its one-based place in the spooler's enumeration with kSpoolerFormBit set.
      // Rejected forms still use up a place, so ids can have gaps.
      expected.push_back(kSpoolerFormBit | static_cast<int32_t>(j + 1));
      ++accepted;
    }
  // The two checks that follow index the last two entries, which are forms only if at least two
  // were accepted.
  ASSERT_GE(accepted, 2u);
  ASSERT_EQ(expected.back(), long_name);
  ASSERT_EQ(expected[expected.size() - 2], kept);
  EXPECT_EQ(papers(), expected);
  // Forms only come with device data that asks for them.
  EXPECT_EQ(caps(DC_PAPERS, nullptr, false), static_cast<int>(model_ids_.size() + 2));

  // The filler is not zero, so a terminator the call fails to write would show up.
  std::vector<char16_t> names(expected.size() * 64, u'#');
  EXPECT_EQ(caps(DC_PAPERNAMES, names.data()), static_cast<int>(expected.size()));
  EXPECT_EQ(slot_text(names, 0),
            platform::from_fixed(std::span<const char16_t>(model().pPaperInfo[0].szDisplay)));
  EXPECT_EQ(slot_text(names, m), u"Custom One");
  const size_t last = expected.size() - 1;
  EXPECT_EQ(slot_text(names, last - 1), u"Form Kept");
  EXPECT_EQ(slot_text(names, last), long_name_text);
  // The long name has 5 + 58 = 63 characters, so its terminator must land in the last element of
  // the slot.
  EXPECT_EQ(names[last * 64 + 63], u'\0');

  std::vector<POINT> sizes(expected.size());
  EXPECT_EQ(caps(DC_PAPERSIZE, sizes.data()), static_cast<int>(expected.size()));
  EXPECT_EQ(sizes[0].x, model().pPaperInfo[0].nWidth);
  EXPECT_EQ(sizes[0].y, model().pPaperInfo[0].nLength);
  // The stored 150000 by 250000 thousandths of a millimetre become 1500 by 2500 tenths, the unit
  // of DC_PAPERSIZE.
  EXPECT_EQ(sizes[m].x, 1500);
  EXPECT_EQ(sizes[m].y, 2500);
  EXPECT_EQ(sizes[last].x, 1300);
  EXPECT_EQ(sizes[last].y, 1900);
}

TEST_F(DevModeProcs, CapabilityTable) {
  const ModelInfo& mi = model();
  POINT extent{};
  // The extent is returned in two ways: packed in the answer, with the length in the high word and
  // the width in the low word, and through the POINT if one is passed.
  EXPECT_EQ(caps(DC_MINEXTENT, &extent), (mi.nUserPaperLengthMin << 16) | mi.nUserPaperWidthMin);
  EXPECT_EQ(extent.x, mi.nUserPaperWidthMin);
  EXPECT_EQ(extent.y, mi.nUserPaperLengthMin);
  EXPECT_EQ(caps(DC_MAXEXTENT, &extent), (mi.nUserPaperLengthMax << 16) | mi.nUserPaperWidthMax);
  EXPECT_EQ(extent.x, mi.nUserPaperWidthMax);

  // Arbitrary values that show these three answers are read from the caller's DEVMODE and not
  // worked out afresh.
  dm_.dmFields = 0x1234;
  dm_.dmSize = sizeof(DEVMODEW);
  dm_.dmDriverExtra = 77;
  EXPECT_EQ(caps(DC_FIELDS), 0x1234);
  EXPECT_EQ(caps(DC_SIZE), static_cast<int>(sizeof(DEVMODEW)));
  EXPECT_EQ(caps(DC_EXTRA), 77);
  EXPECT_EQ(caps(DC_COPIES), mi.nCopiesMax);
  EXPECT_EQ(caps(DC_DUPLEX, nullptr, false), 1);
  EXPECT_EQ(caps(DC_COLLATE), 1);
  EXPECT_EQ(caps(DC_STAPLE, nullptr, false), 1);
  EXPECT_EQ(caps(DC_COLORDEVICE), 1);

  record_.bRotate270 = 0;
  EXPECT_EQ(caps(DC_ORIENTATION), 90);
  record_.bRotate270 = 1;
  EXPECT_EQ(caps(DC_ORIENTATION), 270);
  for (const auto& [font, answer] : {std::pair{0, 4}, {1, 2}, {2, 0}}) {
    record_.nTTFont = static_cast<BYTE>(font);
    EXPECT_EQ(caps(DC_TRUETYPE), answer);
  }

  const auto media = table_rows(mi.pMediaType.get());
  std::vector<DWORD> media_ids(media.size());
  ASSERT_EQ(caps(DC_MEDIATYPES, media_ids.data()), static_cast<int>(media.size()));
  // Must come before back() and media[0], which are undefined on an empty table.
  ASSERT_FALSE(media.empty());
  EXPECT_EQ(media_ids.back(), static_cast<DWORD>(media.back().head.nValue));
  std::vector<char16_t> media_names(media.size() * 64);
  EXPECT_EQ(caps(DC_MEDIATYPENAMES, media_names.data()), static_cast<int>(media.size()));
  EXPECT_EQ(slot_text(media_names, 0), platform::from_fixed(std::span<const char16_t>(media[0].szDisplay)));

  // Unsupported codes and missing arguments answer -1; devproc answers the
  // trays from the installed options when device data is given.
  EXPECT_EQ(caps(DC_MANUFACTURER), -1);
  EXPECT_EQ(caps(DC_NUP), -1);
  EXPECT_EQ(caps(DC_BINS, nullptr, false), -1);
  EXPECT_GT(caps(DC_BINS), 0);
  EXPECT_EQ(caps_(nullptr, &record_, nullptr, nullptr, DC_FIELDS, nullptr), -1);
  EXPECT_EQ(caps_(&dm_, nullptr, nullptr, nullptr, DC_FIELDS, nullptr), -1);
}

TEST_F(DevModeProcs, PrintRateFollowsTheSelectedMachine) {
  const size_t machine = feature("OpMachine");
  // The rate comes from the machine option in the device data. Without device data, or with an
  // index the machine list does not have, the model's own 62 is the answer.
  const struct {
    const char* name;
    std::optional<uint32_t> index;  // nullopt: no device data
    int rate, ppm;
  } rows[] = {
      {"no device data: the model's own", std::nullopt, 62, 62},
      {"the 75 page engine", option("OpMachine", "TV6275"), 75, 75},
      {"the 62 page engine", option("OpMachine", "TV6262"), 62, 62},
      {"an index past the machine list", 2, 62, 62},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The setting stays in devdmode_ from row to row, but each row that passes device data writes
    // its own index first.
    if (r.index) devdmode_.Option.Option[machine] = *r.index;
    EXPECT_EQ(caps(DC_PRINTRATE, nullptr, r.index.has_value()), r.rate);
    EXPECT_EQ(caps(DC_PRINTRATEPPM, nullptr, r.index.has_value()), r.ppm);
    // Unit 1 is pages per minute, which is why the rate and the ppm figure agree in every row.
    EXPECT_EQ(caps(DC_PRINTRATEUNIT, nullptr, r.index.has_value()), 1);
  }
}

TEST_F(DevModeProcs, EnumResolutionsSkipsARepeatedPair) {
  // The model lists four 1200 dpi modes, then three 600 dpi ones: each pair
  // once, in the model's order.
  ModelInfo& mi = model();
  const auto rows = table_rows(mi.pResolution.get());
  ASSERT_EQ(rows.size(), 7u);
  // Larger than the two pairs expected, so that the zero checked in the fifth element proves no
  // third pair was written.
  LONG pairs[8] = {};
  // Called directly and not through the export, because the test goes on to alter this process's
  // model table. The answer counts pairs, not LONGs: 2 pairs fill 4 elements.
  EXPECT_EQ(DeviceCapabilities(&dm_, &record_, nullptr, DC_ENUMRESOLUTIONS, pairs), 2);
  EXPECT_EQ(std::vector<LONG>(pairs, pairs + 5), (std::vector<LONG>{1200, 1200, 600, 600, 0}));
  // A pair listed again after another one is still listed once.
  auto grown = std::make_unique<ResolutionItem[]>(4);
  grown[0] = rows[4];
  grown[1] = rows[0];
  grown[2] = rows[4];
  // Comes after the copies, because the assignment frees the array the rows were taken from.
  mi.pResolution = std::move(grown);
  std::fill(std::begin(pairs), std::end(pairs), 0);
  EXPECT_EQ(DeviceCapabilities(&dm_, &record_, nullptr, DC_ENUMRESOLUTIONS, pairs), 2);
  EXPECT_EQ(std::vector<LONG>(pairs, pairs + 5), (std::vector<LONG>{600, 600, 1200, 1200, 0}));
}

TEST_F(DevModeProcs, ResetDevDModeWritesTheHalftoneBlockAndDefaultOptions) {
  // These 33 values of 4 bytes cover bytes 0 to 131 of the device data; the option block is
  // expected from byte 132 on.
  const int32_t golden[33] = {2,    7,    0,                           // flags, pattern, DPI
                              6810, 3050, 0,    2260, 6550, 0,    1810, 500, 0,   // red, green, blue
                              2000, 2450, 65534, 5210, 2100, 0, 4750, 5100, 0,   // cyan, magenta, yellow
                              3324, 3474, 10000,                                 // white
                              10000, 10000, 10000,                               // gammas
                              1422, 952,  787,  495,  324,  248};                 // dyes
  DevDMode d;
  // A filler that is neither zero nor a default value exposes bytes the reset leaves unwritten.
  // The comparisons below are bytewise, so padding counts too.
  std::memset(&d, 0xCD, sizeof d);
  EXPECT_EQ(reset_dev_(&d), 1);
  const auto* bytes = reinterpret_cast<const BYTE*>(&d);
  for (size_t i = 0; i < 33; ++i) {
    SCOPED_TRACE(i);
    int32_t v;
    // Copied out byte by byte so that the read does not depend on the alignment or declared type
    // of the fields.
    std::memcpy(&v, bytes + 4 * i, 4);
    EXPECT_EQ(v, golden[i]);
  }
  DevOption defaults;
  std::memset(&defaults, 0xCD, sizeof defaults);
  reset_option_(&defaults);
  EXPECT_EQ(std::memcmp(bytes + 132, &defaults, sizeof defaults), 0);
  EXPECT_EQ(std::memcmp(&defaults, &default_devoption(), sizeof defaults), 0);
  EXPECT_TRUE(std::all_of(bytes + 1104, bytes + 1248, [](BYTE b) { return b == 0; }));
  // A null pointer has to be accepted quietly; returning at all is the whole check.
  reset_option_(nullptr);
}

TEST_F(DevModeProcs, ResetDocDModeTakesOnlyAWholeFirstRecord) {
  OEMDEV fresh;
  // Taken while no preset is stored, so this is the plain default that rejected presets must fall
  // back to. It also shows that a null DEVMODE is accepted.
  ASSERT_EQ(reset_doc_(nullptr, &fresh, nullptr, kPrinter), 1);
  OEMDEV first = fresh;
  first.nCopies = 7;
  // One zero byte longer than a record. Both wrong sizes are cut from this buffer, whose content
  // is otherwise valid, so only the length can be the reason for refusal.
  std::vector<BYTE> bytes(sizeof first + 1);
  std::memcpy(bytes.data(), &first, sizeof first);
  OEMDEV foreign = first;
  foreign.dwSignature = 0x12345678;
  // A preset record no job can be made of is no default either.
  OEMDEV unusable = first;
  // The signature and size of this record are right, so the refusal has to come from checking the
  // resolution itself.
  unusable.nResoV = -600;
  const struct {
    const char* name;
    const void* value;
    DWORD size;
    uint16_t copies;
  } rows[] = {
      {"a whole record", &first, sizeof first, 7},
      {"one byte short", bytes.data(), sizeof first - 1, fresh.nCopies.get()},
      {"one byte long", bytes.data(), sizeof first + 1, fresh.nCopies.get()},
      {"another header", &foreign, sizeof foreign, fresh.nCopies.get()},
      {"a negative vertical resolution", &unusable, sizeof unusable, fresh.nCopies.get()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row overwrites the same printer value, so the rows do not depend on one another.
    ASSERT_NO_FATAL_FAILURE(store(u"EasySetFirstOEMDev", r.value, r.size));
    OEMDEV out;
    std::memset(&out, 0xEE, sizeof out);
    DEVMODEW dm{};
    EXPECT_EQ(reset_doc_(&dm, &out, nullptr, kPrinter), 1);
    EXPECT_EQ(out.nCopies.get(), r.copies);
    if (r.copies != 7) {
      // A refused preset must leave no trace: the whole record equals the default, not just the
      // copies.
      EXPECT_EQ(std::memcmp(&out, &fresh, sizeof out), 0);
    }
    EXPECT_EQ(dm.dmCopies, static_cast<SHORT>(r.copies));
  }
}

TEST_F(DevModeProcs, UpdateCopiesTheRecordIntoThePublicFields) {
  DEVMODEW dm{};
  dm.dmFields = DM_ORIENTATION;
  dm.dmScale = 55;
  dm.dmTTOption = 9;
  record_.nTTFont = 2;  // leaves dmTTOption
  record_.nCopies = 3;
  record_.bCollate = 1;
  const std::u16string long_name(40, u'P');
  EXPECT_EQ(update_(&dm, &record_, nullptr, nullptr, long_name.c_str()), 1);
  // DM_COLLATE is added and the caller's DM_ORIENTATION bit kept. Copies and paper size are
  // written below without their bits being set here.
  EXPECT_EQ(dm.dmFields, DM_ORIENTATION | DM_COLLATE);
  EXPECT_EQ(dm.dmScale, 100);
  EXPECT_EQ(dm.dmTTOption, 9);
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_EQ(dm.dmCollate, DMCOLLATE_TRUE);
  EXPECT_EQ(dm.dmPaperSize, record_.nPaperSize.get());
  EXPECT_EQ(dm.dmPaperWidth, record_.sizPaper.cx.get());
  // dmDeviceName holds 32 characters, so a 40-character name is cut to 31 plus the terminator.
  EXPECT_EQ(std::u16string(dm.dmDeviceName), long_name.substr(0, 31));
  const PaperInfo* paper = nullptr;
  for (const PaperInfo& p : table_rows(model().pPaperInfo.get()))
    if (p.head.nValue == record_.nPaperSize.get()) paper = &p;
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(std::u16string(dm.dmFormName), platform::from_fixed(std::span<const char16_t>(paper->szDisplay)));
  // A paper the list does not hold leaves the form name.
  record_.nPaperSize = 999;
  // A null printer name leaves the device name of the previous call in place, as checked two lines
  // below.
  EXPECT_EQ(update_(&dm, &record_, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(std::u16string(dm.dmFormName), platform::from_fixed(std::span<const char16_t>(paper->szDisplay)));
  EXPECT_EQ(std::u16string(dm.dmDeviceName), long_name.substr(0, 31));
  EXPECT_EQ(update_(nullptr, &record_, nullptr, nullptr, nullptr), 0);
}

TEST_F(DevModeProcs, MergeTable) {
  const ModelInfo& mi = model();
  const int16_t copies_max = mi.nCopiesMax;
  // Each row states which dmFields bits the source claims, what setup changes in the source and
  // the record, and what the record must hold after the merge. The lambdas capturing by reference
  // are fine because rows does not outlive mi and copies_max.
  const struct Row {
    const char* name;
    DWORD fields;
    std::function<void(DEVMODEW&, OEMDEV&)> setup;
    std::function<void(const OEMDEV&)> check;
  } rows[] = {
      {"size 0 within 0.3 mm of A4", DM_PAPERSIZE,
       [](DEVMODEW& s, OEMDEV& r) {
         // Starting from Letter makes the match visible as a change. The length 2972 is 2 tenths
         // of a millimetre over A4's 2970, near enough to be taken as A4, and the record gets the
         // exact A4 size.
         r.nPaperSize = DMPAPER_LETTER;
         s.dmPaperSize = 0, s.dmPaperWidth = 2100, s.dmPaperLength = 2972;
       },
       [](const OEMDEV& r) {
         EXPECT_EQ(r.nPaperSize.get(), DMPAPER_A4);
         EXPECT_EQ(r.sizPaper.cx.get(), 2100);
         EXPECT_EQ(r.sizPaper.cy.get(), 2970);
       }},
      {"size 0 0.4 mm off A4: the user size", DM_PAPERSIZE,
       [](DEVMODEW& s, OEMDEV&) { s.dmPaperSize = 0, s.dmPaperWidth = 2100, s.dmPaperLength = 2974; },
       [](const OEMDEV& r) {
         EXPECT_EQ(r.nPaperSize.get(), DMPAPER_USER);
         EXPECT_EQ(r.sizPaper.cx.get(), 2100);
         EXPECT_EQ(r.sizPaper.cy.get(), 2974);
       }},
      {"the user size clamped to the ranges", DM_PAPERSIZE,
       [](DEVMODEW& s, OEMDEV&) { s.dmPaperSize = DMPAPER_USER, s.dmPaperWidth = 10, s.dmPaperLength = 30000; },
       [&](const OEMDEV& r) {
         EXPECT_EQ(r.nPaperSize.get(), DMPAPER_USER);
         EXPECT_EQ(r.sizPaper.cx.get(), mi.nUserPaperWidthMin);
         EXPECT_EQ(r.sizPaper.cy.get(), mi.nUserPaperLengthMax);
       }},
      {"a paper the list does not hold", DM_PAPERSIZE, [](DEVMODEW& s, OEMDEV&) { s.dmPaperSize = 999; },
       [](const OEMDEV& r) { EXPECT_EQ(r.nPaperSize.get(), DMPAPER_A4); }},
      {"copies 0", DM_COPIES, [](DEVMODEW& s, OEMDEV&) { s.dmCopies = 0; },
       [](const OEMDEV& r) { EXPECT_EQ(r.nCopies.get(), 1); }},
      {"copies above the maximum", DM_COPIES, [](DEVMODEW& s, OEMDEV&) { s.dmCopies = 32000; },
       [&](const OEMDEV& r) { EXPECT_EQ(r.nCopies.get(), copies_max); }},
      {"duplex on a booklet", DM_DUPLEX,
       [](DEVMODEW& s, OEMDEV& r) {
         // A record with duplex value 4 keeps both that value and its binding when the source asks
         // for ordinary duplex.
         r.nDuplex = 4;
         r.nBinding = kBindingLeftEdge;
         s.dmDuplex = DMDUP_VERTICAL;
       },
       [](const OEMDEV& r) {
         EXPECT_EQ(r.nDuplex, 4);
         EXPECT_EQ(r.nBinding, kBindingLeftEdge);
       }},
      {"simplex", DM_DUPLEX,
       [](DEVMODEW& s, OEMDEV& r) {
         r.nDuplex = 2;
         // 7 is none of the DMDUP values, and the record ends up as simplex.
         s.dmDuplex = 7;
       },
       [](const OEMDEV& r) { EXPECT_EQ(r.nDuplex, 1); }},
      {"collate 0 keeps collation", DM_COLLATE,
       [](DEVMODEW& s, OEMDEV& r) {
         // The merge can switch collation on but not off: the source's false leaves the record's 1
         // standing.
         r.bCollate = 1;
         s.dmCollate = DMCOLLATE_FALSE;
       },
       [](const OEMDEV& r) { EXPECT_EQ(r.bCollate, 1); }},
      {"collate 1", DM_COLLATE,
       [](DEVMODEW& s, OEMDEV& r) {
         r.bCollate = 0;
         s.dmCollate = DMCOLLATE_TRUE;
       },
       [](const OEMDEV& r) { EXPECT_EQ(r.bCollate, 1); }},
      {"orientation 3 is no orientation", DM_ORIENTATION, [](DEVMODEW& s, OEMDEV&) { s.dmOrientation = 3; },
       [](const OEMDEV& r) { EXPECT_EQ(r.nOrientation, 1); }},
      {"the resolution pair", DM_PRINTQUALITY,
       [](DEVMODEW& s, OEMDEV&) { s.dmPrintQuality = 1200, s.dmYResolution = 1200; },
       [](const OEMDEV& r) {
         EXPECT_EQ(r.nResoH.get(), 1200);
         EXPECT_EQ(r.nResoV.get(), 1200);
         // The combined value is the diagonal of the pair: the square root of 1200² + 1200² is
         // about 1697.06, kept as 1697.
         EXPECT_EQ(r.nResoHV.get(), 1697);
       }},
      {"a resolution pair the model lacks", DM_YRESOLUTION,
       [](DEVMODEW& s, OEMDEV&) { s.dmPrintQuality = 600, s.dmYResolution = 1200; },
       [](const OEMDEV& r) { EXPECT_EQ(r.nResoV.get(), 600); }},
      {"a short DEVMODE claiming every field", 0xFFFFFFFF,
       [](DEVMODEW& s, OEMDEV& r) {
         // The structure ends before dmScale, so orientation and paper size are covered while
         // copies, duplex, collation and resolution lie beyond the end. Those must be ignored
         // although dmFields claims them.
         s.dmSize = offsetof(DEVMODEW, dmScale);
         s.dmOrientation = DMORIENT_LANDSCAPE;
         s.dmPaperSize = DMPAPER_A3;
         s.dmCopies = 0;
         s.dmDuplex = DMDUP_VERTICAL;
         s.dmCollate = DMCOLLATE_TRUE;
         s.dmPrintQuality = 1200, s.dmYResolution = 1200;
         r.nCopies = 5;
         r.nDuplex = 1;
         r.bCollate = 0;
       },
       [](const OEMDEV& r) {
         EXPECT_EQ(r.nOrientation, 2);
         EXPECT_EQ(r.nPaperSize.get(), DMPAPER_A3);
         EXPECT_EQ(r.nCopies.get(), 5);
         EXPECT_EQ(r.nDuplex, 1);
         EXPECT_EQ(r.bCollate, 0);
         EXPECT_EQ(r.nResoH.get(), 600);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each row, given common starting values: A4, portrait, 600 by 600. Setup
    // runs after this and may override any of them.
    OEMDEV r = record_;
    r.nPaperSize = DMPAPER_A4;
    r.nOrientation = 1;
    r.nResoH = 600;
    r.nResoV = 600;
    DEVMODEW source{};
    source.dmSize = sizeof source;
    source.dmFields = row.fields;
    row.setup(source, r);
    DEVMODEW out{};
    EXPECT_EQ(merge_(&out, &r, nullptr, &source, kPrinter, &devdmode_.Option), 1);
    row.check(r);
    // The merge also brings the output DEVMODE into line with the merged record, including values
    // that were clamped or refused.
    EXPECT_EQ(out.dmPaperSize, r.nPaperSize.get());
    EXPECT_EQ(out.dmCopies, static_cast<SHORT>(r.nCopies.get()));
  }
}

// Four-position binding: the pair a duplex type asks for under N-up and
// orientation; the binding moves only when it is outside the pair.
TEST_F(DevModeProcs, BindingPairsForDuplexTypes) {
  // A binding outside the pair moves to the pair's first value. In the first row, type 2 with
  // one-up portrait wants 2 or 3, so 0 becomes 2. The fourth row has the same nup but bnup 0, so
  // nup is ignored and 5 becomes 0. Where no pair applies, as for type 1 or the 3/six-up row, the
  // binding stays.
  const struct {
    int type;
    BYTE bnup, nup, orientation, binding;
    BYTE expected;
    int changed;
  } rows[] = {
      {2, 1, 1, 1, 0, 2, 1},  {2, 1, 3, 1, 3, 3, 0},  {2, 1, 1, 2, 5, 0, 1},  {2, 0, 1, 1, 5, 0, 1},
      {2, 1, 2, 1, 1, 1, 0},  {2, 1, 4, 2, 0, 2, 1},  {2, 1, 8, 1, 5, 0, 1},  {3, 1, 1, 1, 0, 4, 1},
      {3, 1, 3, 2, 0, 6, 1},  {3, 0, 0, 1, 0, 6, 1},  {3, 1, 5, 2, 5, 5, 0},  {3, 1, 6, 1, 0, 0, 0},
      {1, 0, 0, 1, 5, 5, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " nup " << int(r.bnup) << "/" << int(r.nup)
                                    << " orientation " << int(r.orientation) << " binding " << int(r.binding));
    OEMDEV rec = record_;
    rec.bNup = r.bnup;
    rec.nNup = r.nup;
    rec.nOrientation = r.orientation;
    rec.nBinding = r.binding;
    // The result reports whether the binding moved, so a binding already inside the pair must give
    // 0.
    EXPECT_EQ(SetBindingForDuplexType(rec, r.type), r.changed);
    EXPECT_EQ(rec.nBinding, r.expected);
  }
}

// Two binding positions: the automatic edge is pinned to the one that gives
// the duplex type asked for, and only where the sheet allows it.
TEST_F(DevModeProcs, AutomaticBindingPinnedForTheDuplexType) {
  OEMDEV rec = record_;
  rec.bNup = 0;
  rec.bLayout = 0;
  rec.nPaperSize = DMPAPER_A4;
  rec.nOutPaperSize = 357;
  // Most rows leave expected at 0 and have the edge worked out below from the same rules; the
  // six-up row gives its binding directly.
  const struct {
    SHORT duplex, orientation;
    BYTE bnup, nup, layout;
    BYTE expected;  // 0: the edge the rules give for that case
  } rows[] = {
      {DMDUP_VERTICAL, 1, 0, 0, 0, 0},   {DMDUP_HORIZONTAL, 1, 0, 0, 0, 0}, {DMDUP_VERTICAL, 2, 0, 0, 0, 0},
      {DMDUP_HORIZONTAL, 2, 0, 0, 0, 0}, {DMDUP_VERTICAL, 1, 1, 1, 0, 0},   {DMDUP_VERTICAL, 1, 0, 0, 1, 0},
      {DMDUP_VERTICAL, 1, 1, 6, 0, 14},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "duplex " << r.duplex << " orientation " << r.orientation << " nup "
                                    << int(r.bnup) << "/" << int(r.nup) << " layout " << int(r.layout));
    OEMDEV m = rec;
    m.nOrientation = static_cast<BYTE>(r.orientation);
    m.bNup = r.bnup;
    m.nNup = r.nup;
    m.bLayout = r.layout;
    m.nBinding = kBindingAutomatic;
    // Starts as simplex so that the 2 checked after the merge must come from the merge.
    m.nDuplex = 1;
    DEVMODEW source{};
    source.dmDuplex = r.duplex;
    source.dmOrientation = r.orientation;
    // The merge changes m, and the default edge has to be worked out from the record as it was
    // before.
    const OEMDEV before = m;
    MergeDuplexBinding(&model(), m, source);
    EXPECT_EQ(m.nDuplex, 2);
    if (r.expected) {
      EXPECT_EQ(m.nBinding, r.expected);
      continue;
    }
    // One-up or three-up with bnup set turns the sheet, and so does a layout; both together cancel
    // out. With bnup 1, nup 1 and layout 0 this is true, and also with bnup 0 and layout 1.
    const bool rotated = (r.bnup == 1 && (r.nup == 1 || r.nup == 3)) != (r.layout != 0);
    // A turned sheet swaps the meaning of vertical and horizontal. Vertical on an unturned sheet
    // gives true, vertical on a turned one false.
    const bool s1 = (r.duplex == DMDUP_VERTICAL) != rotated;
    const BYTE e = GetDefaultBindingEdge(&model(), GetEffectivePaperId(&model(), DMPAPER_A4, 357),
                                         GetLayoutOrientation(&model(), r.orientation, before), before);
    // The binding stays automatic unless the default edge would give the other duplex type. For
    // the first row, vertical portrait, s1 is true: a default edge at the top is pinned to the
    // left, and a default edge at the left needs no pin.
    BYTE want = kBindingAutomatic;
    if (s1 && r.orientation == 1 && e == kBindingTopEdge) want = kBindingLeftEdge;
    if (s1 && r.orientation == 2 && e == kBindingLeftEdge) want = kBindingTopEdge;
    if (!s1 && r.orientation == 1 && e == kBindingLeftEdge) want = kBindingTopEdge;
    if (!s1 && r.orientation == 2 && e == kBindingTopEdge) want = kBindingLeftEdge;
    EXPECT_EQ(m.nBinding, want);
  }
}

TEST_F(DevModeProcs, PublicDuplexFromTheRecord) {
  // Two binding positions on this model: the basic rules.
  const struct {
    BYTE duplex, musen;
    SHORT before, after;
    int changed;
  } rows[] = {
      {1, 0, 2, 1, 1}, {1, 1, 1, 1, 0}, {3, 0, 1, 2, 1}, {4, 0, 1, 2, 1}, {0, 1, 1, 2, 1}, {0, 0, 3, 3, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.duplex) << "/" << int(r.musen));
    OEMDEV rec = record_;
    rec.nDuplex = r.duplex;
    rec.bMusenToji = r.musen;
    DEVMODEW dm{};
    dm.dmDuplex = r.before;
    EXPECT_EQ(UpdatePublicDuplex(&dm, &rec, false), r.changed);
    EXPECT_EQ(dm.dmDuplex, r.after);
  }
  OEMDEV rec = record_;
  rec.nDuplex = 2;
  rec.bMusenToji = 0;
  DEVMODEW dm{};
  UpdatePublicDuplex(&dm, &rec, false);
  // For duplex 2 the binding edge decides between vertical and horizontal, so the expected value
  // is worked out from the same record.
  EXPECT_EQ(dm.dmDuplex, IsLongEdgeBinding(&model(), rec.nOrientation, rec) ? DMDUP_VERTICAL : DMDUP_HORIZONTAL);
  // The spreadsheet rule reads the default record, not the one given.
  ASSERT_EQ(default_oemdev().nDuplex, 1);
  // Without the spreadsheet flag, duplex 3 gives vertical, as in the table above. Getting simplex
  // here therefore shows that the default record was read.
  rec.nDuplex = 3;
  dm.dmDuplex = DMDUP_VERTICAL;
  EXPECT_EQ(UpdatePublicDuplex(&dm, &rec, true), 1);
  EXPECT_EQ(dm.dmDuplex, DMDUP_SIMPLEX);
}

}  // namespace
