// The C library's sockets behind the Winsock calls. Kept apart from
// winsock.cpp because the two name the same calls: this side never includes
// the Winsock header. Failures return -1 (or false) with the WSAE code set as
// the thread's last error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

int udp_open();
int udp_close(int fd);
// Addresses and ports in network byte order.
bool parse_dotted(const char* text, uint32_t& address);
bool resolve_host(const char* name, std::string& canonical, std::vector<uint32_t>& addresses);
int udp_connect(int fd, uint32_t address, uint16_t port);
long udp_send(int fd, const void* data, size_t size);
long udp_recv(int fd, void* buffer, size_t size);
long udp_pending(int fd);
// Waits until an entry is ready as it wants, or timeout_ms passes (-1: no
// bound); the count of ready conditions, 0 on time-out.
struct Readiness {
  int fd;
  bool want_read, want_write, want_except;
  bool read, write, except;
};
int udp_wait(std::vector<Readiness>& entries, int timeout_ms);
uint16_t host_to_net16(uint16_t v);

}  // namespace platform::net
