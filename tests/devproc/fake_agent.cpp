/*
 * Answers datagrams on the loopback interface from a script, so SNMP code can be tested without a
 * device. The constructor binds the socket before it starts the thread, so port() is valid and
 * requests queue up from the moment the object exists. The thread then polls, counts each datagram
 * and sends the script's replies to its sender. The stop flag is the signal to end, and the
 * descriptor stays open until the thread has finished.
 */
#include "fake_agent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace snmp_test {
namespace {

int bound_socket(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("fake agent: no socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port was left at 0, so the system picks a free one, and getsockname reads back which.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("fake agent: cannot bind");
  }
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

FakeAgent::FakeAgent(Script script) : script_(std::move(script)) {
  fd_ = bound_socket(port_);
  thread_ = std::thread([this] { serve(); });
}

FakeAgent::~FakeAgent() {
  stop_ = true;
  // Joining first keeps serve() from polling or sending on a closed descriptor.
  thread_.join();
  ::close(fd_);
}

void FakeAgent::serve() {
  Bytes buffer(65536);
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    // The 20 ms limit lets the loop look at stop_ regularly, so destruction is not held up by a
    // quiet socket.
    if (::poll(&p, 1, 20) <= 0) continue;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) continue;
    // Counted before the script runs, so requests that get no reply are included.
    ++requests_;
    const Bytes request(buffer.begin(), buffer.begin() + n);
    for (const Bytes& d : script_(request_id(request), request))
      ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
  }
}

uint16_t unused_udp_port() {
  uint16_t port = 0;
  ::close(bound_socket(port));
  return port;
}

}  // namespace snmp_test
