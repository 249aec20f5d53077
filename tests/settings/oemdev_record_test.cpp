/*
 * Checks the OEMDEV settings record: its checksum, the built-in image, the validity test, the
 * search for a record inside a DEVMODE, and the forcing of monochrome values. Many cases copy the
 * built-in record, change it through its bytes or fields, and ask the function under test again. A
 * changed record has to pass through update_oemdev_checksum before is_valid_oemdev can accept it.
 * FindOEMDevPtr looks at the header alone, so finding a record and validating it are separate
 * steps.
 */
#include <common/host/basic_conversions.h>
#include <common/rules/oemdev_fields.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/errors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const unsigned char* bytes_of(const OEMDEV& d) { return reinterpret_cast<const unsigned char*>(&d); }
unsigned char* bytes_of(OEMDEV& d) { return reinterpret_cast<unsigned char*>(&d); }

OEMDEV filled(unsigned char byte) {
  OEMDEV d;
  std::memset(&d, byte, sizeof d);
  return d;
}

// The sum runs over 1821 little-endian 32-bit words, 1821 * 4 = 7284 bytes, and drops any carry
// beyond 32 bits. A null record sums to 0, the same as an all-zero one.
TEST(OemDevChecksum, SumsTheFirst1821WordsWithWrapAround) {
  OEMDEV ones = filled(0xFF);
  // 1821 words of 0xFFFFFFFF wrap to -1821.
  EXPECT_EQ(CalcOEMDevChecksum(&ones), 0xFFFFF8E3u);
  EXPECT_EQ(CalcOEMDevChecksum(&ones), 4294965475u);
  OEMDEV zeros = filled(0);
  EXPECT_EQ(CalcOEMDevChecksum(&zeros), 0u);
  EXPECT_EQ(CalcOEMDevChecksum(nullptr), 0u);

  OEMDEV d = filled(0);
  store_le<uint32_t>(bytes_of(d), 0x12345678);
  store_le<uint32_t>(bytes_of(d) + 4, 0xF0000000);
  // Offset 7280 is word 1820, the last one summed. The three words add up to 0x122345679, which
  // wraps to 0x22345679.
  store_le<uint32_t>(bytes_of(d) + 7280, 0x20000001);
  EXPECT_EQ(CalcOEMDevChecksum(&d), 0x12345678u + 0xF0000000u + 0x20000001u);
}

TEST(OemDevChecksum, CoversEveryByteButItsOwnField) {
  const OEMDEV& image = builtin_oemdev();
  const DWORD base = CalcOEMDevChecksum(&image);
  OEMDEV d = image;
  // The stored sum must not feed into the calculation, or writing it would make it wrong at once.
  d.dwChecksum = 0xDEADBEEF;
  EXPECT_EQ(CalcOEMDevChecksum(&d), base);
  // Flipping the lowest bit of one byte changes its word by a power of two, which cannot vanish
  // modulo 2^32: byte 81 is the second byte of word 20 and moves the sum by 256. Offset 7283 is
  // the last byte covered.
  for (size_t at : {size_t{0}, size_t{81}, size_t{3193}, size_t{7177}, size_t{7283}}) {
    SCOPED_TRACE(at);
    OEMDEV changed = image;
    bytes_of(changed)[at] ^= 0x01;
    EXPECT_NE(CalcOEMDevChecksum(&changed), base);
  }
}

TEST(OemDevImage, IsAValidRecordOfThisModel) {
  const OEMDEV& image = builtin_oemdev();
  EXPECT_TRUE(is_valid_oemdev(image));
  EXPECT_EQ(image.dwChecksum.get(), CalcOEMDevChecksum(&image));
  EXPECT_EQ(read_ansi_field(image.szModelCode), "TV6275");
  EXPECT_EQ(read_ansi_field(image.szPDL), "PS");
  EXPECT_EQ(get_import_pending(image), 0u);
  EXPECT_EQ(0, std::memcmp(&default_oemdev(), &image, sizeof image));
}

TEST(OemDevImage, FontRowsHoldTheirNamesInTheirCodePages) {
  const OEMDEV& image = builtin_oemdev();
  const struct {
    const char16_t* tt_name;
    const char* printer_name;
  } rows[] = {
      {u"Arial", "Arial"},
      {u"Courier New", "Courier"},
      {u"Times New Roman", "Times New Roman"},
      {u"Symbol", "Symbol"},
      {u"Wingdings", "Wingdings"},
      {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", "HGGothic-Bold"},
      {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", "HGPGothic-Bold"},
      {u"\uFF2D\uFF33 \u660E\u671D", "HGMincho-Light"},
      {u"\uFF2D\uFF33 \uFF30\u660E\u671D", "HGPMincho-Light"},
  };
  ASSERT_EQ(image.SubFontEntryNum.get(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    // The TrueType names are stored as code page 932 bytes, so they are widened with it before
    // comparing; the printer's font names are compared as plain bytes.
    EXPECT_EQ(platform::mb_to_wide(read_ansi_field(image.SubTTFontName[i]), 932), rows[i].tt_name);
    EXPECT_EQ(read_ansi_field(image.SubPrnFontName[i]), rows[i].printer_name);
  }
}

TEST(OemDevValidity, RejectsEachBrokenPart) {
  const struct {
    const char* name;
    void (*breaks)(OEMDEV&);
  } cases[] = {
      {"size", [](OEMDEV& d) { d.dwSize = 7287; }},
      {"signature in another byte order", [](OEMDEV& d) { d.dwSignature = 0x53504C58; }},
      {"version 2", [](OEMDEV& d) { d.dwVersion = 2; }},
      {"private size", [](OEMDEV& d) { d.dwPrivateSize = 7200; }},
      {"model code", [](OEMDEV& d) { write_ansi_field(d.szModelCode, "TV6275X"); }},
      {"page-description language", [](OEMDEV& d) { write_ansi_field(d.szPDL, "PCL"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OEMDEV d = builtin_oemdev();
    c.breaks(d);
    // With a fresh checksum the broken field is the only thing left to reject; without this line a
    // stale sum would hide whether the field is checked at all.
    update_oemdev_checksum(d);
    EXPECT_FALSE(is_valid_oemdev(d));
  }
  OEMDEV stale = builtin_oemdev();
  stale.nCopies = 3;
  EXPECT_FALSE(is_valid_oemdev(stale));
  update_oemdev_checksum(stale);
  EXPECT_TRUE(is_valid_oemdev(stale));
  // The import flag lives behind the PDL text's end, so it leaves the PDL equal.
  set_import_pending(stale, 1);
  update_oemdev_checksum(stale);
  EXPECT_TRUE(is_valid_oemdev(stale));
}

// A wide DEVMODE with a driver-extra area of the given length.
class DevModeBuffer {
 public:
  static constexpr uint16_t kDmSize = 220;
  // dmDriverExtra has 16 bits, so extra must stay below 65536. The area is filled with the
  // repeating bytes 0xA0 to 0xA6, so that only what a test places there can look like a header.
  explicit DevModeBuffer(size_t extra) : bytes_(kDmSize + extra, 0) {
    store_le<uint16_t>(bytes_.data() + offsetof(DEVMODEW, dmSize), kDmSize);
    store_le<uint16_t>(bytes_.data() + offsetof(DEVMODEW, dmDriverExtra), static_cast<uint16_t>(extra));
    for (size_t i = 0; i < extra; ++i) area()[i] = static_cast<unsigned char>(0xA0 + i % 7);
  }
  DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(bytes_.data()); }
  unsigned char* area() { return bytes_.data() + kDmSize; }
  void put_record(size_t at, const OEMDEV& d) { std::memcpy(area() + at, &d, sizeof d); }
  // Writes only the first 12 bytes of a record, and the caller must make sure they fit. Each value
  // goes in as little-endian bytes, so the position need not be aligned.
  void put_header(size_t at, DWORD size, DWORD signature, DWORD version) {
    store_le<uint32_t>(area() + at, size);
    store_le<uint32_t>(area() + at + 4, signature);
    store_le<uint32_t>(area() + at + 8, version);
  }

 private:
  std::vector<unsigned char> bytes_;
};

TEST(FindOEMDevPtr, FindsTheFirstWholeRecordAtAnyPosition) {
  const OEMDEV& image = builtin_oemdev();
  const struct {
    const char* name;
    size_t extra;
    std::vector<size_t> records;  // positions of full records
    long want;                    // position found, -1 for none
  } cases[] = {
      {"behind 17 bytes of the core driver", 17 + kOemDevSize, {17}, 17},
      {"at the start of the area", kOemDevSize + 40, {0}, 0},
      {"ending at the end of the area", 333 + kOemDevSize, {333}, 333},
      {"two records: the first wins", 2 * kOemDevSize + 64, {64 + kOemDevSize - 1, 3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DevModeBuffer dm(c.extra);
    // In the last case the later position is written first, so position 3 must win by its place in
    // the area and not by the order of writing. That record ends at kOemDevSize + 2, clear of the
    // second one at kOemDevSize + 63.
    for (size_t at : c.records) dm.put_record(at, image);
    SetLastError(12345);
    OEMDEV* found = FindOEMDevPtr(dm.devmode());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(found), dm.area() + c.want);
    EXPECT_EQ(GetLastError(), 12345u);
  }
}

TEST(FindOEMDevPtr, ComparesOnlyTheHeader) {
  DevModeBuffer dm(kOemDevSize + 5);
  dm.put_header(5, kOemDevSize, kOemDevSignature, kOemDevVersion);  // the rest is not a record at all
  EXPECT_EQ(reinterpret_cast<unsigned char*>(FindOEMDevPtr(dm.devmode())), dm.area() + 5);
}

// Three outcomes are told apart: an area too small for a 12-byte header gives null and leaves the
// last error, a larger one without a whole matching record sets ERROR_INVALID_DATA, and a null
// DEVMODE sets ERROR_INVALID_PARAMETER. For the record running past the end, 11 + kOemDevSize
// exceeds the area of kOemDevSize + 10 by one.
TEST(FindOEMDevPtr, ReportsWhyNothingWasFound) {
  const struct {
    const char* name;
    size_t extra;
    size_t header_at;
    DWORD size, signature, version;
    DWORD want_error;  // 0: the last error stays as it was
  } cases[] = {
      {"area of 11 bytes", 11, 0, kOemDevSize, kOemDevSignature, kOemDevVersion, 0},
      {"area of 0 bytes", 0, 0, 0, 0, 0, 0},
      {"area of 12 bytes holding a header", 12, 0, kOemDevSize, kOemDevSignature, kOemDevVersion,
       ERROR_INVALID_DATA},
      {"a record one byte short", kOemDevSize - 1, 0, kOemDevSize, kOemDevSignature, kOemDevVersion,
       ERROR_INVALID_DATA},
      {"a record running one byte past the end", kOemDevSize + 10, 11, kOemDevSize, kOemDevSignature,
       kOemDevVersion, ERROR_INVALID_DATA},
      {"version 2", kOemDevSize + 8, 8, kOemDevSize, kOemDevSignature, 2, ERROR_INVALID_DATA},
      {"signature bytes reversed", kOemDevSize + 8, 8, kOemDevSize, 0x53504C58, kOemDevVersion, ERROR_INVALID_DATA},
      {"another size", kOemDevSize + 8, 8, kOemDevSize - 4, kOemDevSignature, kOemDevVersion, ERROR_INVALID_DATA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DevModeBuffer dm(c.extra);
    // Areas of 0 and 11 bytes have no room for a header, so nothing is written; at 12 bytes it
    // just fits.
    if (c.extra >= c.header_at + 12) dm.put_header(c.header_at, c.size, c.signature, c.version);
    SetLastError(12345);
    EXPECT_EQ(FindOEMDevPtr(dm.devmode()), nullptr);
    EXPECT_EQ(GetLastError(), c.want_error ? c.want_error : 12345u);
  }
  SetLastError(0);
  EXPECT_EQ(FindOEMDevPtr(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The names of the fields whose bytes differ between two records.
std::set<std::string> changed_fields(const OEMDEV& a, const OEMDEV& b) {
  std::set<std::string> names;
  // Sees only bytes described by oemdev_fields(), so a change in a gap between fields goes
  // unnoticed here.
  for (const auto& f : oemdev_fields())
    if (std::memcmp(bytes_of(a) + f.offset, bytes_of(b) + f.offset, f.size) != 0) names.insert(f.name);
  return names;
}

TEST(ApplyMonoDefaults, ForcesTheColourFieldsAndNothingElse) {
  const std::set<std::string> colour_fields = {
      "DevOvlInfo.DevOvlSurface.nDevOvlColor", "DevOvlInfo.DevOvlBack.nDevOvlColor", "nColorMode", "nCPE_CP_Color",
      "nCPE_SS_Color", "DateTimePageNo.nDT_Color", "DateTimePageNo.nPN_PrintNumColor", "nHFE_TextColor"};

  // All bits set differs from each value being forced, 1 or 2, so a write to any field becomes
  // visible.
  const OEMDEV ones = filled(0xFF);
  OEMDEV mono = ones;
  ApplyMonoDefaults(&mono);
  EXPECT_EQ(changed_fields(ones, mono), colour_fields);
  // Every byte outside those fields, reserved ones included, is untouched.
  std::vector<bool> in_colour_field(sizeof mono, false);
  for (const auto& f : oemdev_fields())
    if (colour_fields.count(f.name))
      for (size_t i = 0; i < f.size; ++i) in_colour_field[f.offset + i] = true;
  // Goes through the raw bytes because changed_fields() cannot report what lies outside the field
  // list.
  for (size_t i = 0; i < sizeof mono; ++i)
    if (!in_colour_field[i]) {
      EXPECT_EQ(bytes_of(mono)[i], 0xFF) << "byte " << i;
    }
  EXPECT_EQ(mono.DevOvlInfo.DevOvlSurface.nDevOvlColor, 2);
  EXPECT_EQ(mono.DevOvlInfo.DevOvlBack.nDevOvlColor, 2);
  EXPECT_EQ(mono.nColorMode, 1);
  EXPECT_EQ(mono.nCPE_CP_Color.get(), 1);
  EXPECT_EQ(mono.nCPE_SS_Color.get(), 1);
  EXPECT_EQ(mono.DateTimePageNo.nDT_Color.get(), 1);
  EXPECT_EQ(mono.DateTimePageNo.nPN_PrintNumColor.get(), 1);
  EXPECT_EQ(mono.nHFE_TextColor.get(), 1);

  // The built-in record already has the monochrome values but for the device
  // overlay colours; the checksum is the caller's to update.
  OEMDEV builtin = builtin_oemdev();
  ApplyMonoDefaults(&builtin);
  EXPECT_EQ(changed_fields(builtin_oemdev(), builtin),
            (std::set<std::string>{"DevOvlInfo.DevOvlSurface.nDevOvlColor", "DevOvlInfo.DevOvlBack.nDevOvlColor"}));
  ApplyMonoDefaults(nullptr);
}

}  // namespace
