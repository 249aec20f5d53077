/*
 * Runs a private snmpd for a test and tears it down again. start() finds the program, writes its
 * configuration into a new temporary folder, spawns it and polls its log until the version line
 * shows that it is up; errors() reads that same log later. The object owns both the folder and the
 * child process. Its destructor stops and reaps the child before it deletes the folder, and
 * start()'s later failure returns clean up by that same route.
 */
#include "snmpd_agent.h"

#include "fake_agent.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace snmp_test {
namespace {

namespace fs = std::filesystem;

// The system folders come before PATH, which often lacks them for ordinary users. An empty string
// means that no executable snmpd was found.
std::string find_snmpd() {
  std::vector<fs::path> places{"/usr/sbin", "/usr/local/sbin", "/sbin"};
  if (const char* path = std::getenv("PATH")) {
    std::stringstream s(path);
    for (std::string dir; std::getline(s, dir, ':');) places.emplace_back(dir);
  }
  for (const auto& dir : places)
    if (::access((dir / "snmpd").c_str(), X_OK) == 0) return (dir / "snmpd").string();
  return {};
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::unique_ptr<SnmpdAgent> SnmpdAgent::start(const std::vector<std::string>& rows, std::string& why) {
  const std::string snmpd = find_snmpd();
  if (snmpd.empty()) {
    why = "snmpd is not installed";
    return nullptr;
  }
  std::string templ = (fs::temp_directory_path() / "snmpd-XXXXXX").string();
  if (!::mkdtemp(templ.data())) {
    why = "no temporary folder";
    return nullptr;
  }
  std::unique_ptr<SnmpdAgent> agent(new SnmpdAgent);
  // mkdtemp has replaced the X's in place, so templ now holds the real folder name.
  agent->dir_ = templ;
  agent->port_ = unused_udp_port();
  fs::create_directories(agent->dir_ / "mibs");
  {
    // The inner scope closes the stream, so the file is complete on disk before snmpd reads it.
    std::ofstream conf(agent->dir_ / "snmpd.conf");
    conf << "agentAddress udp:127.0.0.1:" << agent->port_ << "\nrocommunity public 127.0.0.1\n";
    for (const auto& row : rows) conf << row << "\n";
  }
  const std::string conf = (agent->dir_ / "snmpd.conf").string(), log = (agent->dir_ / "snmpd.log").string(),
                    pid = (agent->dir_ / "snmpd.pid").string();
  // Only the listed modules: without them it also listens on TCP port 199.
  std::vector<std::string> args{snmpd, "-f", "-C", "-c", conf, "-Lf", log, "-p", pid,
                                "-I", "override,system_mib,vacm_conf,vacm_vars"};
  std::vector<std::string> env{"MIBS=", "MIBDIRS=" + (agent->dir_ / "mibs").string(),
                               "SNMP_PERSISTENT_DIR=" + (agent->dir_ / "persist").string(), "HOME=" + agent->dir_.string()};
  // These pointers lead into the strings of args and env, so neither vector may change until
  // posix_spawn returns.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (::posix_spawn(&agent->pid_, snmpd.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    // -1 keeps the destructor from signalling a process that was not started.
    agent->pid_ = -1;
    why = "snmpd did not start";
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(agent->pid_, &status, WNOHANG) == agent->pid_) {
      // The child is already reaped here; its pid could be reused and must not be signalled.
      agent->pid_ = -1;
      why = "snmpd stopped at start: " + read_all(log);
      return nullptr;
    }
    if (read_all(log).find("NET-SNMP version") != std::string::npos) return agent;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // pid_ stays set on this path, so the destructor still stops the slow child.
  why = "snmpd did not come up: " + read_all(log);
  return nullptr;
}

std::string SnmpdAgent::errors() const {
  std::stringstream in(read_all(dir_ / "snmpd.log"));
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find("Error") != std::string::npos) out += line + "\n";
  return out;
}

SnmpdAgent::~SnmpdAgent() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

}  // namespace snmp_test
