/*
 * Reads the nested tables of a resource section and checks each offset against the section before
 * following it. A caller starts with a directory, picks an entry, and goes down through
 * subdirectory() or ends at data(), which gives offsets instead of copied bytes. Damaged input
 * comes back as an error, and no state changes between calls.
 */
#include <platform/errors.h>
#include <platform/resource_directory.h>

#include <cstring>

namespace platform::res {

Result<Directory> DirectoryWalker::directory(size_t offset) const {
  auto head = section_.read_at<ResourceDirectory>(offset, "a directory");
  if (!head) return head.error();
  Directory dir;
  dir.offset = offset;
  dir.named = head->NumberOfNamedEntries.get();
  // Named entries come first and the id entries follow in the same array, so dir.named is also the
  // index of the first id.
  const size_t count = dir.named + head->NumberOfIdEntries.get();
  const size_t entries_at = offset + sizeof(ResourceDirectory);
  auto bytes = section_.array_at(entries_at, count, sizeof(ResourceDirectoryEntry), "a directory's entries");
  if (!bytes) return bytes.error();
  dir.entries.resize(count);
  // Copying the entries out makes their alignment in the section irrelevant; an empty directory
  // has nothing to copy.
  if (count) std::memcpy(dir.entries.data(), bytes->data(), bytes->size());
  return dir;
}

Result<Directory> DirectoryWalker::subdirectory(const ResourceDirectoryEntry& e) const {
  if (!(e.OffsetToData.get() & kDataIsDirectory))
    return section_.error("a data entry where a directory belongs", e.OffsetToData.get(), "is misplaced");
  return directory(e.OffsetToData.get() & ~kDataIsDirectory);
}

Result<Found> DirectoryWalker::data(const ResourceDirectoryEntry& e) const {
  if (e.OffsetToData.get() & kDataIsDirectory)
    return section_.error("a directory where a data entry belongs", e.OffsetToData.get() & ~kDataIsDirectory,
                          "is misplaced");
  return data_entry(e.OffsetToData.get());
}

// The data's range is checked here, although only offsets are returned, so that resource_bytes can
// cut its span without another test.
Result<Found> DirectoryWalker::data_entry(size_t entry_offset) const {
  auto d = section_.read_at<ResourceDataEntry>(entry_offset, "a data entry");
  if (!d) return d.error();
  auto bytes = section_.bytes_at(d->OffsetToData.get(), d->Size.get(), "a resource's data");
  if (!bytes) return bytes.error();
  return Found{entry_offset, d->OffsetToData.get(), d->Size.get()};
}

Result<std::u16string> DirectoryWalker::name(const ResourceDirectoryEntry& e) const {
  if (!(e.Name.get() & kNameIsString))
    return Error::win32(ERROR_BAD_EXE_FORMAT, "resources: an entry among the named ones has no name");
  // The name is a unit count followed by that many UTF-16 units, without a terminator. A count of
  // 3 at offset 0x120 puts the text in bytes 0x122 to 0x127.
  const size_t at = e.Name.get() & ~kNameIsString;
  auto length = section_.le_at<uint16_t>(at, "a name");
  if (!length) return length.error();
  auto units = section_.array_at(at + 2, *length, 2, "a name");
  if (!units) return units.error();
  std::u16string out(*length, u'\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = load_le<char16_t>(units->data() + 2 * i);
  return out;
}

}  // namespace platform::res
