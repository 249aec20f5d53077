#include "job_ticket.h"

#include "temp_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace testing_support {

std::vector<platform::xml::Document> make_tickets(const std::vector<std::vector<std::string>>& tickets) {
  namespace fs = std::filesystem;
  static int run = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("job_tickets_" + std::to_string(::getpid()) + "_" + std::to_string(++run));
  fs::create_directories(dir);
  {
    std::ofstream table(dir / "table");
    for (size_t i = 0; i < tickets.size(); ++i) {
      table << "t" << i;
      for (const auto& s : tickets[i]) table << ' ' << s;
      table << '\n';
    }
  }
  const fs::path script = source_dir() / "tests" / "support" / "make_ticket.py";
  const std::string command =
      "python3 '" + script.string() + "' --table '" + (dir / "table").string() + "' '" + dir.string() + "'";
  const bool ran = std::system(command.c_str()) == 0;
  EXPECT_TRUE(ran) << "ticket script failed: " << command;
  std::vector<platform::xml::Document> out;
  for (size_t i = 0; i < tickets.size(); ++i) {
    auto doc = platform::xml::Document::create();
    if (ran) {
      const Status loaded = doc.load(dir / ("t" + std::to_string(i) + ".xml"));
      EXPECT_TRUE(loaded) << "ticket " << i << ": " << (loaded ? "" : loaded.error().message);
    }
    out.push_back(std::move(doc));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return out;
}

platform::xml::Document make_ticket(const std::vector<std::string>& settings) {
  return std::move(make_tickets({settings}).front());
}

}  // namespace testing_support
