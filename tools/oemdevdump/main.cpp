// oemdevdump: prints a private settings record as "field = value" lines: the
// built-in image, a stored 7288-byte record (a printer data value saved to a
// file), or the default record and default DevOption that the model data of a
// driver folder gives.
#include <common/tables/default_oemdev.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>
#include <common/rules/oemdev_fields.h>
#include <common/records/oemdev_record.h>

#include <platform/files.h>
#include <platform/text.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Returns 2 for main to pass on, for -h as well as for bad arguments; input that cannot be read or
// used gives 1.
int usage() {
  std::cerr << "usage: oemdevdump [FILE]\n"
               "       oemdevdump --model DIR [--paper KEYWORD] [--devoption]\n"
               "Prints the built-in default settings record, or the record stored in FILE\n"
               "(exactly 7288 bytes), one field per line. With --model, the default record\n"
               "that the model data in DIR (its devproc.VPD) gives, for the paper KEYWORD\n"
               "(else the model's default paper); --devoption prints the default DevOption.\n";
  return 2;
}

void print_oemdev(const OEMDEV& dev) { std::cout << format_oemdev_lines(dev); }

int dump_stored(const std::string& path) {
  OEMDEV dev;
  // The limit is one byte more than a record, 7289 for 7288, so a longer file cannot be cut to a
  // length that passes the size check below.
  auto bytes = platform::read_file(path, kOemDevSize + 1);
  if (!bytes) {
    std::cerr << "oemdevdump: " << path << ": " << bytes.error().message << "\n";
    return 1;
  }
  if (bytes->size() != kOemDevSize) {
    std::cerr << "oemdevdump: " << path << ": " << bytes->size() << " bytes; a settings record has " << kOemDevSize
              << "\n";
    return 1;
  }
  // The exact size check has to come first, since this copies a full record whatever the file
  // held.
  std::memcpy(&dev, bytes->data(), sizeof dev);
  print_oemdev(dev);
  return 0;
}

// The defaults as uiproc builds them at start-up, in the same order.
int dump_model(const std::string& dir, std::optional<std::string> paper, bool devoption) {
  const std::string path = dir + "/devproc.VPD";
  auto reader = VPD_OpenFile(platform::to_utf16(path));
  if (!reader) {
    std::cerr << "oemdevdump: " << path << ": " << reader.error().message << "\n";
    return 1;
  }
  // Only a reference into what reader owns, so reader must stay in scope until the last call that
  // takes r.
  const VpdReader& r = *reader->get();
  // The locale only matters to a smoothing switch the record does not hold.
  auto info = BuildModelInfo(r, {ModelInfoVariant::UiProc, 1});
  if (!info) {
    std::cerr << "oemdevdump: out of memory\n";
    return 1;
  }
  // Damaged sections are warnings on stderr; the dump goes on with the rest, and stdout holds only
  // field lines.
  for (const auto& e : info->damaged_sections) std::cerr << "oemdevdump: " << path << ": " << e.message << "\n";
  // The built-in record is the starting point handed to BuildDefaultOEMDev, not an empty one.
  OEMDEV dev = builtin_oemdev();
  DevOption defaults{};
  // A view into paper, which outlives it here. Without --paper it stays empty, which is not the
  // same as an empty keyword.
  const std::optional<std::string_view> keyword = paper ? std::optional<std::string_view>(*paper) : std::nullopt;
  BuildDefaultOEMDev(r, info.get(), 0, keyword, dev);
  // Has to run before LoadDevOptionTable, which takes these defaults as input.
  LoadTrayAndInitialDefaults(r, keyword, defaults);
  DevOptionTable table = LoadDevOptionTable(r, info.get(), defaults);
  if (!devoption) {
    print_oemdev(dev);
    return 0;
  }
  for (const auto& field : devoption_fields())
    std::cout << field.name << " = " << format_record_field(std::as_bytes(std::span(&defaults, 1)), field) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::string> model, paper, file;
  bool devoption = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") return usage();
    if (a == "--model" || a == "--paper") {
      // The next argument is taken as the value even if it starts with a dash: "--model --paper"
      // makes "--paper" the folder. When an option is repeated, the last value wins.
      if (i + 1 == args.size()) return usage();
      (a == "--model" ? model : paper) = args[++i];
    } else if (a == "--devoption") {
      devoption = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      // A second FILE is refused rather than replacing the first.
      if (file) return usage();
      file = a;
    }
  }
  if (model) {
    if (file) return usage();
    return dump_model(*model, paper, devoption);
  }
  // Both options only have a meaning for model data, so without --model they are an error and not
  // ignored.
  if (paper || devoption) return usage();
  if (file) return dump_stored(*file);
  print_oemdev(builtin_oemdev());
  return 0;
}
