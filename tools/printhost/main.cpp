/*
 * Turns a command line into one call of a registered command. Static Registrar objects fill the
 * registry before main starts. Then main takes out the shared options, finds the command by name
 * and sorts the remaining words into valued options, flags and positionals. The root is checked,
 * and root and user are set, before the command's function runs, since that function works on
 * them. What it returns is the exit status.
 */
#include "commands.h"

#include <platform/locale.h>
#include <platform/root.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace printhost {

namespace {
// The vector is a local static because registrars in other source files run during static
// initialization, in no fixed order between files. The first call constructs it, whichever file
// that call comes from.
std::vector<Command>& registry() {
  static std::vector<Command> r;
  return r;
}

void print_help() {
  std::cout << "usage: printhost [--root DIR] [--user NAME] [--locale NAME] COMMAND [ARGS]\n\n"
               "The platform root is --root DIR or the environment variable PRINTHOST_ROOT.\n"
               "--user NAME acts as another user of the root (default: the login name).\n"
               "--locale NAME runs as a user of that locale, with its ANSI code page: en-US (default), en-GB,\n"
               "de-DE, fr-FR, ja-JP (code page 932).\n\n"
               "commands:\n";
  // A copy, so sorting leaves the registry itself in order of registration.
  auto cmds = commands();
  // Names are plain char pointers. Making one side a std::string compares the text instead of the
  // addresses.
  std::sort(cmds.begin(), cmds.end(), [](const Command& a, const Command& b) { return std::string(a.name) < b.name; });
  for (const auto& c : cmds) {
    std::string head = std::string(c.name) + " " + c.usage;
    std::cout << "  " << head;
    // Summaries line up after 40 characters: a head of 30 gets 10 spaces, while one of 40 or more
    // puts its summary on the next line at the same column.
    if (head.size() < 40) std::cout << std::string(40 - head.size(), ' ');
    else std::cout << "\n  " << std::string(40, ' ');
    std::cout << c.summary << "\n";
  }
}
}  // namespace

void register_command(Command c) { registry().push_back(std::move(c)); }
const std::vector<Command>& commands() { return registry(); }

// Null means the option was not given, and the first of several wins. The pointer goes into this
// Args, so it is good only while the Args lives and its options stay unchanged.
const std::string* Args::option(const std::string& name) const {
  for (const auto& [k, v] : options)
    if (k == name) return &v;
  return nullptr;
}
bool Args::flag(const std::string& name) const {
  return std::find(flags.begin(), flags.end(), name) != flags.end();
}

// Always returns 1, so a command can print its message and end with a failing status in one return
// statement.
int fail(const std::string& message) {
  std::cerr << "printhost: " << message << "\n";
  return 1;
}

}  // namespace printhost

int main(int argc, char** argv) {
  using namespace printhost;
  std::vector<std::string> argv_s(argv + 1, argv + argc);
  if (argv_s.empty() || argv_s[0] == "--help" || argv_s[0] == "-h" || argv_s[0] == "help") {
    print_help();
    // Help that was asked for is a success. An empty command line gets the same text but status 2.
    return argv_s.empty() ? 2 : 0;
  }
  // --root, --user and --locale may stand before or after the command.
  std::string root;
  std::string user;
  std::string locale;
  // Each shared option is removed together with its value, so that the command ends up first:
  // "--root d ticket P" leaves "ticket P". Only the first occurrence of each is taken.
  for (auto [option, target] : {std::pair<const char*, std::string*>{"--root", &root}, {"--user", &user},
                                {"--locale", &locale}}) {
    for (size_t i = 0; i < argv_s.size(); ++i) {
      if (argv_s[i] == option) {
        if (i + 1 >= argv_s.size()) return fail(std::string(option) + " needs a value");
        *target = argv_s[i + 1];
        argv_s.erase(argv_s.begin() + static_cast<long>(i), argv_s.begin() + static_cast<long>(i) + 2);
        break;
      }
    }
  }
  if (argv_s.empty()) return fail("no command given (see --help)");
  if (!locale.empty()) {
    constexpr std::pair<const char*, LCID> kLocales[] = {
        {"en-US", 0x0409}, {"en-GB", 0x0809}, {"de-DE", 0x0407}, {"fr-FR", 0x040C}, {"ja-JP", 0x0411}};
    const auto* known = std::find_if(std::begin(kLocales), std::end(kLocales),
                                     [&](const auto& row) { return locale == row.first; });
    // The match is exact, case included, so "de-de" is refused.
    if (known == std::end(kLocales)) return fail("unknown locale " + locale + "; one of: en-US en-GB de-DE fr-FR ja-JP");
    platform::set_user_locale(known->second);
  }
  const std::string name = argv_s[0];
  const Command* cmd = nullptr;
  for (const auto& c : commands())
    if (name == c.name) cmd = &c;
  if (!cmd) return fail("unknown command '" + name + "' (see --help)");

  Args args;
  for (size_t i = 1; i < argv_s.size(); ++i) {
    const std::string& a = argv_s[i];
    // Answered before any root is checked or set, so a command's usage can be read without one.
    if (a == "--help") {
      std::cout << "usage: printhost " << cmd->name << " " << cmd->usage << "\n" << cmd->summary << "\n";
      return 0;
    }
    const bool takes_value = std::find(cmd->value_options.begin(), cmd->value_options.end(), a) != cmd->value_options.end();
    if (takes_value) {
      if (i + 1 >= argv_s.size()) return fail(a + " needs a value");
      // The step past the value keeps it from being read as a word of its own, and lets a value
      // begin with a dash.
      args.options.emplace_back(a, argv_s[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      args.flags.push_back(a);
    } else {
      args.positional.push_back(a);
    }
  }
  // Only init makes a root: any other command given a folder that is none (a
  // typo) would make a new, empty root and quietly work on that instead.
  const char* env_root = std::getenv("PRINTHOST_ROOT");
  // --root wins over the environment. With neither, or with an empty variable, the name is empty
  // and the folder check is skipped.
  const std::string named_root = !root.empty() ? root : env_root ? env_root : "";
  if (!named_root.empty() && name != "init") {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(named_root) / "registry.db", ec))
      return fail("not a platform root: " + named_root + " (make one with printhost init --root " + named_root + ")");
  }
  // Only --root is passed on here; a root named by the environment has just been checked.
  if (!root.empty()) {
    if (auto s = platform::set_root(root); !s) return fail(s.error().message);
  }
  if (!user.empty()) platform::set_current_user_name(user);
  return cmd->run(args);
}
