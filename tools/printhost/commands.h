// The commands of printhost. Each command file registers itself with
// PRINTHOST_COMMAND; main parses the options every command shares.
#pragma once

#include <string>
#include <vector>

namespace printhost {

struct Args {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // --name value
  std::vector<std::string> flags;                            // --name

  const std::string* option(const std::string& name) const;
  bool flag(const std::string& name) const;
};

struct Command {
  const char* name;
  const char* usage;    // arguments after the name
  const char* summary;  // one line for --help
  // Options that take a value; every other --name is a flag.
  std::vector<std::string> value_options;
  int (*run)(const Args& args);
};

void register_command(Command c);
const std::vector<Command>& commands();

// Messages for the user: errors on stderr with the program's name.
int fail(const std::string& message);

struct Registrar {
  explicit Registrar(Command c) { register_command(std::move(c)); }
};

}  // namespace printhost

#define PRINTHOST_CONCAT2(a, b) a##b
#define PRINTHOST_CONCAT(a, b) PRINTHOST_CONCAT2(a, b)
#define PRINTHOST_COMMAND(...) \
  static ::printhost::Registrar PRINTHOST_CONCAT(printhost_registrar_, __LINE__)(::printhost::Command{__VA_ARGS__})
