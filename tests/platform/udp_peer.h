// A plain UDP socket on a free port of 127.0.0.1 for the socket tests: it
// receives what the socket under test sends and answers its last sender.
#pragma once

#include <cstdint>
#include <string>

namespace socket_test {

class UdpPeer {
 public:
  UdpPeer();
  ~UdpPeer();
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  uint16_t port() const { return port_; }
  // The next datagram, waiting up to a second; empty when none came.
  std::string receive();
  void reply(const std::string& datagram);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  unsigned char from_[16] = {};
  unsigned from_len_ = 0;
};

}  // namespace socket_test
