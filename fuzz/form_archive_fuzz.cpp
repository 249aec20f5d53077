// An overlay form file on arbitrary bytes, as the form-print filter reads
// one: the header and size decide whether the archive behind it is read at
// all; the archive's directory is indexed once and bounded; "parts.txt" is
// read as lines, never listing more parts than the archive has entries or
// names no part could have; every part listed is found through the index
// and read within the package limits.
#include "form_file.h"
#include "parts_list.h"
#include "zip_reader.h"

#include <platform/text.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& scratch() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("form_archive_fuzz_" + std::to_string(::getpid()) + ".zip");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(FormFileHeader)) return 0;
  FormFileHeader header;
  std::memcpy(&header, data, sizeof header);
  // The fuzzer's headers are mostly no form's; the archive is read either
  // way, but the check must agree with the header alone.
  if (IsReadableFormFile(header, size) != IsFormFileHeader(header)) __builtin_trap();
  {
    std::ofstream out(scratch(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + sizeof header),
              static_cast<std::streamsize>(size - sizeof header));
  }
  const std::u16string name = platform::to_utf16(scratch().string());
  CXDZipReader zip(name.c_str());
  if (FAILED(zip.Open())) return 0;
  std::vector<FormPartEntry> parts;
  const HRESULT listed = ReadFormPartsList(&zip, &parts);
  if (parts.size() > zip.EntryCount()) __builtin_trap();
  if (FAILED(listed)) return 0;
  for (const auto& part : parts) {
    if (part.bstrName.length() > kMaxFormPartName || part.bstrContentType.length() > kMaxFormPartContentType)
      __builtin_trap();
    BOOL found = FALSE;
    if (FAILED(zip.Locate(part.bstrName.get(), &found)) || !found) continue;
    std::string bytes;
    (void)zip.ReadEntry(part.bstrName.get(), &bytes);  // a damaged entry fails; either way it ends
  }
  return 0;
}
