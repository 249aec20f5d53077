// oemdevdump: prints a private settings record as "field = value" lines, the
// built-in default or a stored 7288-byte record (a printer data value saved to
// a file).
#include <common/oemdev_fields.h>
#include <common/oemdev_record.h>

#include <platform/files.h>

#include <cstring>
#include <iostream>
#include <string>

namespace {

int usage() {
  std::cerr << "usage: oemdevdump [FILE]\n"
               "Prints the built-in default settings record, or the record stored in FILE\n"
               "(exactly 7288 bytes), one field per line.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) return usage();
  OEMDEV dev = builtin_oemdev();
  if (argc == 2) {
    const std::string arg = argv[1];
    if (arg == "-h" || arg == "--help") return usage();
    auto bytes = platform::read_file(arg, kOemDevSize + 1);
    if (!bytes) {
      std::cerr << "oemdevdump: " << arg << ": " << bytes.error().message << "\n";
      return 1;
    }
    if (bytes->size() != kOemDevSize) {
      std::cerr << "oemdevdump: " << arg << ": " << bytes->size() << " bytes; a settings record has " << kOemDevSize
                << "\n";
      return 1;
    }
    std::memcpy(&dev, bytes->data(), sizeof dev);
  }
  for (const auto& field : oemdev_fields()) std::cout << field.name << " = " << format_oemdev_value(dev, field) << "\n";
  std::cout << "dwImportPending = " << get_import_pending(dev) << "\n";
  std::cout << "# " << (is_valid_oemdev(dev) ? "a valid record of this model" : "not a valid record of this model")
            << "\n";
  return 0;
}
