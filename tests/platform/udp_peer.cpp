/*
 * Gives the socket tests a real UDP endpoint on the loopback address: receive() remembers who sent
 * the datagram and reply() answers that address, so a receive() has to come first.
 */
#include "udp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace socket_test {

UdpPeer::UdpPeer() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port was left at zero, so bind() picks a free one and getsockname() tells which.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("udp peer: cannot bind");
  port_ = ntohs(a.sin_port);
}

UdpPeer::~UdpPeer() { ::close(fd_); }

std::string UdpPeer::receive() {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 1000) <= 0) return {};
  // Large enough for any UDP datagram, so none is cut.
  char buffer[65536];
  socklen_t len = sizeof from_;
  const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(from_), &len);
  from_len_ = len;
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void UdpPeer::reply(const std::string& datagram) {
  ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(from_), from_len_);
}

}  // namespace socket_test
