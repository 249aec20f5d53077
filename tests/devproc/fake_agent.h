// A scripted SNMP agent on a UDP port of 127.0.0.1, on a thread of its own:
// each request it receives is handed to the script, which returns the
// datagrams to send back (none: silence).
#pragma once

#include "snmp_wire.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace snmp_test {

class FakeAgent {
 public:
  // id: the request's id, nullopt when it could not be read.
  using Script = std::function<std::vector<Bytes>(std::optional<int32_t> id, const Bytes& request)>;
  explicit FakeAgent(Script script);
  ~FakeAgent();
  FakeAgent(const FakeAgent&) = delete;
  FakeAgent& operator=(const FakeAgent&) = delete;

  uint16_t port() const { return port_; }
  int requests() const { return requests_.load(); }

 private:
  void serve();
  Script script_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// A port of 127.0.0.1 on which nothing listens (just given up by a socket).
uint16_t unused_udp_port();

}  // namespace snmp_test
