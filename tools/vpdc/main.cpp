// vpdc: compiles the printer model's text sources into the binary model data
// files the driver reads, and prints any such file back as text.
//
//   vpdc compile -o OUT.VPD SOURCE...   (sources of one file, in order)
//   vpdc dump FILE.VPD                   (text on standard output)
#include "dump.h"
#include "parse.h"
#include "write.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

int usage() {
  std::cerr << "usage: vpdc compile -o OUT SOURCE...\n       vpdc dump FILE\n";
  return 2;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw vpdc::CompileError(path + ": cannot read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// All or nothing: a temporary file beside the target, then a rename.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      throw vpdc::CompileError(path + ": cannot write");
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    throw vpdc::CompileError(path + ": cannot write: " + ec.message());
  }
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
  std::ifstream in(path, std::ios::binary);
  if (!in) throw vpdc::CompileError(path + ": cannot read");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
