// A real SNMP agent for the tests: snmpd in the foreground on a free UDP port
// of 127.0.0.1 only, with its configuration, log, pid file and persistent
// folder in a temporary folder of its own and no MIB files read. Stopped
// with SIGTERM to its own pid.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace snmp_test {

class SnmpdAgent {
 public:
  // rows: configuration lines beside the agent's address and the read-only
  // community "public" (sysDescr, sysObjectID, override OID TYPE VALUE...).
  // Null, with why, when snmpd is not installed or does not start.
  static std::unique_ptr<SnmpdAgent> start(const std::vector<std::string>& rows, std::string& why);
  ~SnmpdAgent();

  uint16_t port() const { return port_; }
  // The log's lines that hold "Error".
  std::string errors() const;

 private:
  SnmpdAgent() = default;
  std::filesystem::path dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace snmp_test
