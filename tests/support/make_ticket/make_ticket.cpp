// make_ticket: PrintTickets for the test scripts and benchmarks (the forms
// and settings are in support/ticket_writer.h).
//   make_ticket [-o OUT] SETTING...
//   make_ticket --table TABLE OUTDIR
#include "support/ticket_writer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kUsage[] = "usage: make_ticket [-o OUT] SETTING...\n       make_ticket --table TABLE OUTDIR\n";

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::cerr << "make_ticket: cannot write " << path.string() << "\n";
  return bool(out);
}

int ticket_to(const std::vector<std::string>& settings, const std::filesystem::path* out) {
  auto text = testing_support::write_ticket(settings);
  if (!text) {
    std::cerr << text.error().message << "\n";
    return 1;
  }
  if (!out) {
    std::cout << *text;
    return std::cout ? 0 : 1;
  }
  return write_file(*out, *text) ? 0 : 1;
}

int table(const std::filesystem::path& table, const std::filesystem::path& dir) {
  std::ifstream in(table, std::ios::binary);
  if (!in) {
    std::cerr << "make_ticket: cannot read " << table.string() << "\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name;
    if (!(words >> name)) continue;
    std::vector<std::string> settings;
    for (std::string s; words >> s;) settings.push_back(s);
    const std::filesystem::path out = dir / (name + ".xml");
    if (int rc = ticket_to(settings, &out); rc) return rc;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--table") {
    if (args.size() != 3) {
      std::cerr << kUsage;
      return 2;
    }
    return table(args[1], args[2]);
  }
  if (!args.empty() && args[0] == "-o") {
    if (args.size() < 2) {
      std::cerr << kUsage;
      return 2;
    }
    const std::filesystem::path out = args[1];
    return ticket_to({args.begin() + 2, args.end()}, &out);
  }
  return ticket_to(args, nullptr);
}
