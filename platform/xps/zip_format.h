// The records of a ZIP archive that packages are made of, declared once for
// the reader and the writer. All fields are little-endian; a record is copied
// out of (or into) the bytes around it, never cast in place.
#pragma once

#include <platform/le.h>

#include <cstddef>
#include <cstdint>

namespace platform::xps::zip {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr uint32_t kEndSignature = 0x06054b50;
inline constexpr uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr uint16_t kZip64ExtraId = 0x0001;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagUtf8Name = 0x0800;
// A 16- or 32-bit field that holds this says: see the zip64 records.
inline constexpr uint16_t kMax16 = 0xFFFF;
inline constexpr uint32_t kMax32 = 0xFFFFFFFFu;

struct LocalHeader {
  Le<uint32_t> signature;
  Le<uint16_t> version_needed;
  Le<uint16_t> flags;
  Le<uint16_t> method;
  Le<uint16_t> time;
  Le<uint16_t> date;
  Le<uint32_t> crc;
  Le<uint32_t> compressed;
  Le<uint32_t> uncompressed;
  Le<uint16_t> name_size;
  Le<uint16_t> extra_size;
};
static_assert(sizeof(LocalHeader) == 30);
static_assert(offsetof(LocalHeader, crc) == 14);
static_assert(offsetof(LocalHeader, compressed) == 18);
static_assert(offsetof(LocalHeader, uncompressed) == 22);
static_assert(offsetof(LocalHeader, name_size) == 26);
static_assert(offsetof(LocalHeader, extra_size) == 28);

struct CentralHeader {
  Le<uint32_t> signature;
  Le<uint16_t> version_made_by;
  Le<uint16_t> version_needed;
  Le<uint16_t> flags;
  Le<uint16_t> method;
  Le<uint16_t> time;
  Le<uint16_t> date;
  Le<uint32_t> crc;
  Le<uint32_t> compressed;
  Le<uint32_t> uncompressed;
  Le<uint16_t> name_size;
  Le<uint16_t> extra_size;
  Le<uint16_t> comment_size;
  Le<uint16_t> disk_start;
  Le<uint16_t> internal_attributes;
  Le<uint32_t> external_attributes;
  Le<uint32_t> local_header_offset;
};
static_assert(sizeof(CentralHeader) == 46);
static_assert(offsetof(CentralHeader, flags) == 8);
static_assert(offsetof(CentralHeader, method) == 10);
static_assert(offsetof(CentralHeader, crc) == 16);
static_assert(offsetof(CentralHeader, compressed) == 20);
static_assert(offsetof(CentralHeader, uncompressed) == 24);
static_assert(offsetof(CentralHeader, name_size) == 28);
static_assert(offsetof(CentralHeader, extra_size) == 30);
static_assert(offsetof(CentralHeader, comment_size) == 32);
static_assert(offsetof(CentralHeader, disk_start) == 34);
static_assert(offsetof(CentralHeader, external_attributes) == 38);
static_assert(offsetof(CentralHeader, local_header_offset) == 42);

struct EndRecord {
  Le<uint32_t> signature;
  Le<uint16_t> disk;
  Le<uint16_t> directory_disk;
  Le<uint16_t> disk_entries;
  Le<uint16_t> entries;
  Le<uint32_t> directory_size;
  Le<uint32_t> directory_offset;
  Le<uint16_t> comment_size;
};
static_assert(sizeof(EndRecord) == 22);
static_assert(offsetof(EndRecord, entries) == 10);
static_assert(offsetof(EndRecord, directory_size) == 12);
static_assert(offsetof(EndRecord, directory_offset) == 16);
static_assert(offsetof(EndRecord, comment_size) == 20);

struct Zip64Locator {
  Le<uint32_t> signature;
  Le<uint32_t> end_disk;
  Le<uint64_t> end_offset;
  Le<uint32_t> disks;
};
static_assert(sizeof(Zip64Locator) == 20);
static_assert(offsetof(Zip64Locator, end_offset) == 8);
static_assert(offsetof(Zip64Locator, disks) == 16);

struct Zip64EndRecord {
  Le<uint32_t> signature;
  Le<uint64_t> record_size;  // of what follows this field
  Le<uint16_t> version_made_by;
  Le<uint16_t> version_needed;
  Le<uint32_t> disk;
  Le<uint32_t> directory_disk;
  Le<uint64_t> disk_entries;
  Le<uint64_t> entries;
  Le<uint64_t> directory_size;
  Le<uint64_t> directory_offset;
};
static_assert(sizeof(Zip64EndRecord) == 56);
static_assert(offsetof(Zip64EndRecord, record_size) == 4);
static_assert(offsetof(Zip64EndRecord, disk_entries) == 24);
static_assert(offsetof(Zip64EndRecord, entries) == 32);
static_assert(offsetof(Zip64EndRecord, directory_size) == 40);
static_assert(offsetof(Zip64EndRecord, directory_offset) == 48);

// The head of every extra field block.
struct ExtraHeader {
  Le<uint16_t> id;
  Le<uint16_t> size;
};
static_assert(sizeof(ExtraHeader) == 4);

// 1980-01-01 00:00, the earliest time a ZIP item can carry: every item gets
// it, so that the same job gives the same bytes.
inline constexpr uint16_t kFixedDate = (0 << 9) | (1 << 5) | 1;
inline constexpr uint16_t kFixedTime = 0;

}  // namespace platform::xps::zip
