/*
 * Reads and writes ZIP archives through minizip, which reaches the file by the Win32 callbacks
 * defined here. Opening a reader walks the directory once and indexes the entries by name; then
 * locate picks an entry, open_entry checks it against the limits, read inflates it and close_entry
 * tells whether it was whole. A writer takes begin, write and end for each entry, and its close
 * writes the directory that completes the archive. Both classes work on one minizip handle with
 * one entry open at a time, tracked by entry_open_.
 */
#include <platform/zip_archive.h>

#include <platform/files.h>
#include <platform/format.h>
#include <platform/handles.h>
#include <platform/system.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <memory>
#include <string>

namespace platform::zip {

namespace {

// What minizip holds as its stream: the file and the last error seen on it.
// minizip passes the file's wide name through its open call.
struct FileStream {
  HANDLE file;
  // Stays set once a call has failed: later successes do not clear it.
  DWORD error = 0;
};

FileStream* stream_of(voidpf stream) { return static_cast<FileStream*>(stream); }

void report_open_failure(DWORD error) {
  const std::u16string text =
      formatw(u"[iowin32] Unable to create zip file: the system answered error %u", error);
  OutputDebugStringW(text.c_str());
}

// The read test comes first because minizip opens an archive for reading with both READ and
// EXISTING set, which the second branch would open for writing too. A writer shares the file with
// no one; a reader lets others read.
voidpf ZCALLBACK open_file(voidpf, const void* filename, int mode) {
  DWORD access = 0, share = 0, disposition = 0;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    access = GENERIC_READ;
    share = FILE_SHARE_READ;
    disposition = OPEN_EXISTING;
  } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
    access = GENERIC_READ | GENERIC_WRITE;
    disposition = OPEN_EXISTING;
  } else if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
    access = GENERIC_READ | GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  } else {
    return nullptr;
  }
  const auto* name = static_cast<const WCHAR*>(filename);
  HANDLE file = name ? CreateFileW(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
                     : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    report_open_failure(name ? GetLastError() : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // close_file, minizip's last call on the stream, takes it back.
  return std::make_unique<FileStream>(FileStream{file}).release();
}

// At the end of the file ReadFile succeeds with a count of 0 and no error is kept; minizip sees
// the end from the count.
uLong ZCALLBACK read_file(voidpf, voidpf stream, void* buffer, uLong size) {
  DWORD got = 0;
  if (!ReadFile(stream_of(stream)->file, buffer, static_cast<DWORD>(size), &got, nullptr))
    stream_of(stream)->error = GetLastError();
  return got;
}

uLong ZCALLBACK write_file(voidpf, voidpf stream, const void* buffer, uLong size) {
  DWORD put = 0;
  if (!WriteFile(stream_of(stream)->file, buffer, static_cast<DWORD>(size), &put, nullptr))
    stream_of(stream)->error = GetLastError();
  return put;
}

ZPOS64_T ZCALLBACK tell_file(voidpf, voidpf stream) {
  LARGE_INTEGER zero{}, pos{};
  if (!SetFilePointerEx(stream_of(stream)->file, zero, &pos, FILE_CURRENT)) {
    stream_of(stream)->error = GetLastError();
    return static_cast<ZPOS64_T>(-1);
  }
  return static_cast<ZPOS64_T>(pos.QuadPart);
}

long ZCALLBACK seek_file(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  DWORD method;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR: method = FILE_CURRENT; break;
    case ZLIB_FILEFUNC_SEEK_END: method = FILE_END; break;
    case ZLIB_FILEFUNC_SEEK_SET: method = FILE_BEGIN; break;
    default: return -1;
  }
  LARGE_INTEGER distance{};
  // A backward move arrives as a wrapped unsigned offset; the cast restores its sign, so 2^64 - 22
  // becomes -22.
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(stream_of(stream)->file, distance, nullptr, method)) {
    stream_of(stream)->error = GetLastError();
    return -1;
  }
  return 0;
}

// The record is freed whether or not the handle closes.
int ZCALLBACK close_file(voidpf, voidpf stream) {
  std::unique_ptr<FileStream> owned(stream_of(stream));
  return owned && CloseHandle(owned->file) ? 0 : -1;
}

int ZCALLBACK error_file(voidpf, voidpf stream) { return stream ? static_cast<int>(stream_of(stream)->error) : -1; }

// The order is that of minizip's structure. The last member, which the callbacks get as their
// first argument, is not used here and stays null.
zlib_filefunc64_def file_functions() {
  return {open_file, read_file, write_file, tell_file, seek_file, close_file, error_file, nullptr};
}

Error zip_error(const char* what) { return Error{E_FAIL, std::string("zip: ") + what}; }

bool within_limits(const unz_file_info64& info, const xps::PackageLimits& limits) {
  if (info.flag & 1) return false;  // encrypted
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) return false;
  if (info.compression_method == 0 && info.compressed_size != info.uncompressed_size) return false;
  if (info.uncompressed_size > limits.max_part_bytes) return false;
  // Small entries may compress very well, so the ratio counts above ratio_floor alone. The
  // division rounds down: with a max_ratio of 100, 9,999 bytes from 100 give 99 and pass, 10,000
  // give 100 and fail. The test for 0 guards the division.
  if (info.uncompressed_size > limits.ratio_floor &&
      (info.compressed_size == 0 || info.uncompressed_size / info.compressed_size >= limits.max_ratio))
    return false;
  return true;
}

}  // namespace

// Reading.

Result<std::unique_ptr<ArchiveReader>> ArchiveReader::open(std::u16string_view file, uint64_t max_items) {
  const std::u16string name(file);  // with its NUL, as minizip's open call hands it on
  zlib_filefunc64_def functions = file_functions();
  unzFile z = unzOpen2_64(name.c_str(), &functions);
  if (!z) return zip_error("the archive does not open (missing, unreadable or damaged)");
  std::unique_ptr<ArchiveReader> reader(new ArchiveReader());
  // From here the reader owns the handle, so the error returns below close it.
  reader->zip_ = z;
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(z, &global) != UNZ_OK) return zip_error("the archive's directory does not read");
  if (global.number_entry > max_items) return zip_error("more entries than the limit");
  // One walk of the directory: every later lookup is a hash probe rather
  // than a scan of it (a scan per part made large forms quadratic).
  std::string entry_name;
  for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
    unz_file_info64 info{};
    // The first call asks for the length of the name; the second fills a string of just that size.
    if (unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      return zip_error("a directory record does not read");
    entry_name.resize(info.size_filename);
    if (unzGetCurrentFileInfo64(z, &info, entry_name.data(), static_cast<uLong>(entry_name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
      return zip_error("a directory record does not read");
    unz64_file_pos pos{};
    if (unzGetFilePos64(z, &pos) != UNZ_OK) return zip_error("a directory record does not read");
    // The count the archive declares need not match its directory, so the entries met are counted
    // as well.
    if (++reader->entries_ > max_items) return zip_error("more entries than the limit");
    // The first of several entries with the same name is kept; later ones count towards entries_
    // but cannot be located.
    reader->index_.try_emplace(entry_name, EntryPosition{pos.pos_in_zip_directory, pos.num_of_file});
  }
  return reader;
}

ArchiveReader::~ArchiveReader() {
  if (entry_open_) unzCloseCurrentFile(zip_);  // given up unchecked
  unzClose(zip_);
}

// False means there is no such entry, and the current entry has not moved. open_entry works on the
// current entry, so it must follow a locate that returned true. An entry still open is closed
// first, its checksum result dropped.
Result<bool> ArchiveReader::locate(std::string_view name) {
  if (entry_open_) {
    unzCloseCurrentFile(zip_);
    entry_open_ = false;
  }
  // Compared exactly (case-sensitive): the name asked for is the entry read.
  const auto found = index_.find(std::string(name));
  if (found == index_.end()) return false;
  unz64_file_pos pos{found->second.directory_offset, found->second.number};
  if (unzGoToFilePos64(zip_, &pos) != UNZ_OK) return zip_error("the entry's directory record does not read");
  return true;
}

Status ArchiveReader::open_entry(const xps::PackageLimits& limits) {
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return zip_error("no current entry");
  if (!within_limits(info, limits)) return zip_error("entry beyond the limits, encrypted or of an unknown method");
  if (unzOpenCurrentFile(zip_) != UNZ_OK) return zip_error("the entry does not open (damaged)");
  entry_open_ = true;
  return {};
}

Result<size_t> ArchiveReader::read(std::span<std::byte> out) {
  if (!entry_open_) return zip_error("no open entry");
  // minizip returns the count as an int, so one call asks for 1 GiB at most and a larger span is
  // filled in part. For a span that is not empty, 0 is the end of the entry.
  const unsigned want = static_cast<unsigned>(std::min<size_t>(out.size(), 1u << 30));
  const int got = unzReadCurrentFile(zip_, out.data(), want);
  if (got < 0) return zip_error("the entry does not read (damaged or truncated)");
  return static_cast<size_t>(got);
}

Status ArchiveReader::close_entry() {
  if (!entry_open_) return {};
  // Cleared first, so the destructor does not close the entry again even when this close fails.
  entry_open_ = false;
  // minizip checks the checksum at the close of an entry read to its end;
  // an entry left part-read is no whole entry either.
  const bool at_end = unzeof(zip_) == 1;
  const int rc = unzCloseCurrentFile(zip_);
  if (rc == UNZ_CRCERROR) return zip_error("checksum mismatch (damaged entry)");
  if (rc != UNZ_OK) return zip_error("the entry does not close (damaged)");
  if (!at_end) return zip_error("the entry was not read to its end");
  return {};
}

// Writing.

Result<std::unique_ptr<ArchiveWriter>> ArchiveWriter::open(std::u16string_view file, Mode mode) {
  const std::u16string name(file);
  zlib_filefunc64_def functions = file_functions();
  // Create replaces an existing file. The other mode adds to an archive that is there, whose
  // directory is written anew after the added entries at the close.
  zipFile z = zipOpen2_64(name.c_str(), mode == Mode::Create ? APPEND_STATUS_CREATE : APPEND_STATUS_ADDINZIP,
                          nullptr, &functions);
  if (!z) return zip_error("the archive cannot be made or opened");
  std::unique_ptr<ArchiveWriter> writer(new ArchiveWriter());
  writer->zip_ = z;
  return writer;
}

// The result is dropped here; a caller that needs to know whether the archive was finished calls
// close itself.
ArchiveWriter::~ArchiveWriter() { (void)close(); }

Status ArchiveWriter::begin(std::string_view name) {
  if (!zip_) return zip_error("the archive is closed");
  const std::string text(name);
  // All zero: no date (a DOS date of 0x0020 in the headers), no attributes.
  const zip_fileinfo info{};
  // Opening closes an entry still open.
  const int rc = zipOpenNewFileInZip(zip_, text.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION);
  // After a failed begin no entry is open, so write refuses and end has nothing to do.
  entry_open_ = rc == ZIP_OK;
  if (rc != ZIP_OK) return zip_error("the entry cannot be begun");
  return {};
}

Status ArchiveWriter::write(std::span<const std::byte> bytes) {
  if (!entry_open_) return zip_error("no open entry");
  if (bytes.empty()) return {};
  if (zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK)
    return zip_error("the entry cannot be written");
  return {};
}

Status ArchiveWriter::end() {
  if (!entry_open_) return {};
  entry_open_ = false;
  if (zipCloseFileInZip(zip_) != ZIP_OK) return zip_error("the entry cannot be ended");
  return {};
}

Status ArchiveWriter::close() {
  if (!zip_) return {};
  // minizip frees the archive whatever the outcome, an open entry included.
  const int rc = zipClose(zip_, nullptr);
  // Cleared before the result is looked at, so a second close, the destructor's included, does not
  // touch the freed archive.
  zip_ = nullptr;
  entry_open_ = false;
  if (rc != ZIP_OK) return zip_error("the archive cannot be finished");
  return {};
}

}  // namespace platform::zip
