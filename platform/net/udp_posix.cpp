/*
 * Wraps the C library's IPv4 UDP sockets, name lookup and readiness wait in functions that trade
 * only in plain integers, strings and vectors, so that a caller needs none of the system's socket
 * types. A failed socket call goes through fail_errno, which turns errno into the thread's last
 * error and hands back the -1 to return; resolve_host sets its own codes, because getaddrinfo
 * reports through its result. No state is kept between calls: the descriptor from udp_open belongs
 * to the caller until udp_close.
 */
#include "udp_posix.h"

#include <platform/errors.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::net {
namespace {

// errno as the code a Winsock caller knows.
int fail_errno(int err) {
  // Stays the answer for an errno the switch does not list, so that a failure never leaves a stale
  // code behind.
  DWORD code = 10050;  // WSAENETDOWN
  switch (err) {
    case EBADF:
    case ENOTSOCK: code = 10038; break;         // WSAENOTSOCK
    case EACCES:
    case EPERM: code = 10013; break;            // WSAEACCES
    case EFAULT: code = 10014; break;           // WSAEFAULT
    case EINVAL: code = 10022; break;           // WSAEINVAL
    case EMFILE:
    case ENFILE: code = 10024; break;           // WSAEMFILE
    case EAGAIN: code = 10035; break;           // WSAEWOULDBLOCK
    case EMSGSIZE: code = 10040; break;         // WSAEMSGSIZE
    case EAFNOSUPPORT: code = 10047; break;     // WSAEAFNOSUPPORT
    case EADDRNOTAVAIL: code = 10049; break;    // WSAEADDRNOTAVAIL
    case ENETUNREACH: code = 10051; break;      // WSAENETUNREACH
    case ENOBUFS:
    case ENOMEM: code = 10055; break;           // WSAENOBUFS
    case ENOTCONN:
    case EDESTADDRREQ: code = 10057; break;     // WSAENOTCONN
    // A connected UDP socket hears of an ICMP refusal on its next call; the
    // OS reports that as a reset connection.
    case ECONNREFUSED:
    case ECONNRESET: code = 10054; break;       // WSAECONNRESET
    case ETIMEDOUT: code = 10060; break;        // WSAETIMEDOUT
    case EHOSTUNREACH: code = 10065; break;     // WSAEHOSTUNREACH
    case EINTR: code = 10004; break;            // WSAEINTR
    default: break;
  }
  SetLastError(code);
  return -1;
}

}  // namespace

int udp_open() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  return fd < 0 ? fail_errno(errno) : fd;
}

int udp_close(int fd) { return ::close(fd) == 0 ? 0 : fail_errno(errno); }

// inet_aton also takes shorter forms: "10.1" reads as 10.0.0.1. On failure address keeps its old
// value.
bool parse_dotted(const char* text, uint32_t& address) {
  in_addr a{};
  if (::inet_aton(text, &a) == 0) return false;
  address = a.s_addr;
  return true;
}

bool resolve_host(const char* name, std::string& canonical, std::vector<uint32_t>& addresses) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type getaddrinfo would list an address once for each type.
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(name, nullptr, &hints, &list);
  if (rc != 0) {
    SetLastError(rc == EAI_NONAME || rc == EAI_NODATA ? 11001 /* WSAHOST_NOT_FOUND */ : 11002 /* WSATRY_AGAIN */);
    return false;
  }
  // Only the first list entry carries the canonical name; it is copied here, before the list is
  // freed.
  canonical = list->ai_canonname ? list->ai_canonname : name;
  addresses.clear();
  for (const addrinfo* p = list; p; p = p->ai_next) {
    if (p->ai_family != AF_INET || p->ai_addrlen < sizeof(sockaddr_in)) continue;
    sockaddr_in in;
    std::memcpy(&in, p->ai_addr, sizeof in);
    bool seen = false;
    for (uint32_t a : addresses) seen = seen || a == in.sin_addr.s_addr;
    if (!seen) addresses.push_back(in.sin_addr.s_addr);
  }
  ::freeaddrinfo(list);
  if (addresses.empty()) {
    SetLastError(11004);  // WSANO_DATA
    return false;
  }
  return true;
}

// Nothing goes out on the wire: connecting a UDP socket fixes the peer, so that udp_send needs no
// address and udp_recv takes datagrams from that peer alone.
int udp_connect(int fd, uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = port;
  to.sin_addr.s_addr = address;
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 ? 0 : fail_errno(errno);
}

long udp_send(int fd, const void* data, size_t size) {
  const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
  return n < 0 ? fail_errno(errno) : static_cast<long>(n);
}

long udp_recv(int fd, void* buffer, size_t size) {
  // MSG_TRUNC gives the datagram's real length, so a cut one is told apart.
  const ssize_t n = ::recv(fd, buffer, size, MSG_TRUNC);
  if (n < 0) return fail_errno(errno);
  // With a 512-byte buffer and a 600-byte datagram, recv returns 600 and the call fails with
  // WSAEMSGSIZE; the buffer then holds the first 512 bytes and the rest is gone. A result of 0 is
  // an empty datagram.
  if (static_cast<size_t>(n) > size) return fail_errno(EMSGSIZE);
  return static_cast<long>(n);
}

long udp_pending(int fd) {
  int bytes = 0;
  if (::ioctl(fd, FIONREAD, &bytes) != 0) return fail_errno(errno);
  return bytes;
}

int udp_wait(std::vector<Readiness>& entries, int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(entries.size());
  for (const auto& e : entries)
    fds.push_back({e.fd, static_cast<short>((e.want_read ? POLLIN : 0) | (e.want_write ? POLLOUT : 0) |
                                            (e.want_except ? POLLPRI : 0)),
                   0});
  int rc;
  // A signal that interrupts the wait is no failure to the caller, so poll is entered again.
  do rc = ::poll(fds.data(), fds.size(), timeout_ms);
  while (rc < 0 && errno == EINTR);
  if (rc < 0) return fail_errno(errno);
  int ready = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto& e = entries[i];
    const short got = fds[i].revents;
    // One bad descriptor fails the whole wait; entries before it may already carry new results, so
    // they count only when the call succeeds.
    if (got & POLLNVAL) return fail_errno(EBADF);
    // An error or hang-up is readable: the next receive reports it.
    e.read = e.want_read && (got & (POLLIN | POLLERR | POLLHUP));
    e.write = e.want_write && (got & POLLOUT);
    e.except = e.want_except && (got & POLLPRI);
    // Counts conditions, not descriptors: one that is both readable and writable adds 2.
    ready += e.read + e.write + e.except;
  }
  return ready;
}

uint16_t host_to_net16(uint16_t v) { return htons(v); }

}  // namespace platform::net
