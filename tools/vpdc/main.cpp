// vpdc: compiles the printer model's text sources into the binary model data
// files the driver reads, and prints any such file back as text.
//
//   vpdc compile -o OUT.VPD SOURCE...   (sources of one file, in order)
//   vpdc dump FILE.VPD                   (text on standard output)
#include "dump.h"
#include "parse.h"
#include "write.h"

#include <platform/files.h>

#include <cstddef>
#include <iostream>
#include <span>

namespace {

int usage() {
  std::cerr << "usage: vpdc compile -o OUT SOURCE...\n       vpdc dump FILE\n";
  return 2;
}

std::vector<std::byte> read_bytes(const std::string& path) {
  auto bytes = platform::read_file(path);
  if (!bytes) throw vpdc::CompileError(path + ": cannot read: " + bytes.error().message);
  return std::move(*bytes);
}

std::string read_text(const std::string& path) {
  const auto bytes = read_bytes(path);
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// All or nothing: a failed build leaves no half-written output behind.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (auto written = platform::write_file_atomic(path, std::as_bytes(std::span(bytes))); !written)
    throw vpdc::CompileError(path + ": cannot write: " + written.error().message);
}

int compile(int argc, char** argv) {
  std::string out;
  std::vector<vpdc::SourceFile> sources;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) out = argv[++i];
    else sources.push_back({arg, read_text(arg)});
  }
  if (out.empty() || sources.empty()) return usage();
  write_file(out, vpdc::write_document(vpdc::parse_sources(sources)));
  return 0;
}

int dump(const std::string& path) {
  const auto file = read_bytes(path);
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  const std::vector<uint8_t> bytes(data, data + file.size());
  std::cout << vpdc::print_document(vpdc::read_document(bytes, path));
  return std::cout.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  try {
    if (command == "compile") return compile(argc, argv);
    if (command == "dump" && argc == 3) return dump(argv[2]);
    return usage();
  } catch (const vpdc::CompileError& e) {
    std::cerr << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "vpdc: " << e.what() << "\n";
  }
  return 1;
}
