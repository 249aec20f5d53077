/*
 * Offers the Winsock 1.1 calls for IPv4 UDP on top of the functions in udp_posix.h. WSAStartup
 * must succeed before sockets or host lookups work; socket then registers each descriptor it
 * opens, and later calls check that registry before they touch the descriptor. Arguments are
 * checked here and reported as WSAE codes, while failures of the system calls arrive with the last
 * error already set by the lower layer. Connections to the SNMP agent's port can be redirected for
 * the whole process through set_snmp_port.
 */
#include "udp_posix.h"

#include <platform/winsock.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr WORD kGranted = 0x0101;  // version 1.1
constexpr USHORT kAgentPort = 161;

// Successful WSAStartup calls not yet matched by WSACleanup; the layer works while this is above
// 0.
std::atomic<int> g_startups{0};
// In host byte order; 0 means that no other port was set and kAgentPort applies.
std::atomic<USHORT> g_snmp_port{0};

// The sockets this layer opened: closesocket and the other calls refuse any
// other number rather than act on a descriptor the process uses elsewhere.
std::mutex g_sockets_lock;
std::set<SOCKET> g_sockets;

bool started() {
  if (g_startups.load() > 0) return true;
  SetLastError(WSANOTINITIALISED);
  return false;
}

// Startup is checked first, so a call made too early reports WSANOTINITIALISED rather than
// WSAENOTSOCK. The lock covers only the lookup and is free again on return, so closesocket can
// take it afterwards.
bool known(SOCKET s) {
  if (!started()) return false;
  std::lock_guard lock(g_sockets_lock);
  if (g_sockets.count(s)) return true;
  SetLastError(WSAENOTSOCK);
  return false;
}

int fd_of(SOCKET s) { return static_cast<int>(s); }

// One host record per thread, as the OS keeps it.
struct HostRecord {
  std::string name;
  std::vector<ULONG> addresses;
  std::vector<char*> address_list;
  char* no_aliases[1] = {nullptr};
  // Points into the members above, so it holds only until one of them is changed.
  HOSTENT entry{};
};

}  // namespace

int WSAStartup(WORD requested, LPWSADATA data) {
  if (!data) return static_cast<int>(WSAEFAULT);
  std::memset(data, 0, sizeof *data);
  // Filled in before the version check, so that a refused caller still learns which version it
  // could ask for.
  data->wHighVersion = kGranted;
  // The major version is in the low byte: 0x0202 asks for 2.2 and is granted 1.1, while 0x0001
  // asks for 1.0 and is refused.
  const BYTE major = LOBYTE(requested), minor = HIBYTE(requested);
  if (major < 1 || (major == 1 && minor < 1)) return static_cast<int>(WSAVERNOTSUPPORTED);
  data->wVersion = kGranted;
  data->iMaxSockets = 256;
  data->iMaxUdpDg = 65467;
  std::strcpy(data->szDescription, "UDP over IPv4");
  std::strcpy(data->szSystemStatus, "Running");
  ++g_startups;
  return 0;
}

int WSACleanup() {
  int n = g_startups.load();
  // A failed exchange reloads n, so the loop tries again with the current count and stops at 0; a
  // surplus cleanup cannot push the count below zero.
  while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {
  }
  if (n > 0) return 0;
  SetLastError(WSANOTINITIALISED);
  return SOCKET_ERROR;
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

USHORT htons(USHORT v) { return platform::net::host_to_net16(v); }
USHORT ntohs(USHORT v) { return platform::net::host_to_net16(v); }

SOCKET socket(int af, int type, int protocol) {
  if (!started()) return INVALID_SOCKET;
  if (af != AF_INET) {
    SetLastError(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  if (type != SOCK_DGRAM) {
    SetLastError(WSAESOCKTNOSUPPORT);
    return INVALID_SOCKET;
  }
  if (protocol != 0 && protocol != IPPROTO_UDP) {
    SetLastError(WSAEPROTONOSUPPORT);
    return INVALID_SOCKET;
  }
  const int fd = platform::net::udp_open();
  if (fd < 0) return INVALID_SOCKET;
  std::lock_guard lock(g_sockets_lock);
  g_sockets.insert(static_cast<SOCKET>(fd));
  return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s) {
  if (!known(s)) return SOCKET_ERROR;
  {
    // The number leaves the registry before the descriptor is closed. After the close the system
    // may give the same number to a socket opened on another thread, and a late erase would drop
    // that one.
    std::lock_guard lock(g_sockets_lock);
    g_sockets.erase(s);
  }
  return platform::net::udp_close(fd_of(s)) == 0 ? 0 : SOCKET_ERROR;
}

ULONG inet_addr(const char* text) {
  uint32_t address = 0;
  if (!text || !platform::net::parse_dotted(text, address)) return INADDR_NONE;
  return address;
}

HOSTENT* gethostbyname(const char* name) {
  if (!started()) return nullptr;
  if (!name) {
    SetLastError(WSAEFAULT);
    return nullptr;
  }
  // The returned entry points into this record and stays good until the thread's next successful
  // lookup; a failed lookup returns before the record is touched.
  thread_local HostRecord record;
  std::string canonical;
  std::vector<uint32_t> addresses;
  if (!platform::net::resolve_host(name, canonical, addresses)) return nullptr;
  record.name = canonical;
  record.addresses.assign(addresses.begin(), addresses.end());
  record.address_list.clear();
  // The pointers are taken only once addresses is complete, since growing the vector could move
  // its elements.
  for (ULONG& a : record.addresses) record.address_list.push_back(reinterpret_cast<char*>(&a));
  record.address_list.push_back(nullptr);
  record.entry = HOSTENT{record.name.data(), record.no_aliases, static_cast<SHORT>(AF_INET), sizeof(ULONG),
                         record.address_list.data()};
  return &record.entry;
}

int connect(SOCKET s, const SOCKADDR* name, int name_len) {
  if (!known(s)) return SOCKET_ERROR;
  if (!name || name_len < static_cast<int>(sizeof(SOCKADDR_IN))) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  SOCKADDR_IN to;
  std::memcpy(&to, name, sizeof to);
  if (to.sin_family != AF_INET) {
    SetLastError(WSAEAFNOSUPPORT);
    return SOCKET_ERROR;
  }
  USHORT port = to.sin_port;
  const USHORT agent = platform::snmp_port();
  // Both sides are in network byte order. With the SNMP port set to 1161, a connect to 161 goes to
  // 1161; other ports pass unchanged.
  if (port == htons(kAgentPort)) port = htons(agent);
  return platform::net::udp_connect(fd_of(s), to.sin_addr.S_addr, port) == 0 ? 0 : SOCKET_ERROR;
}

int send(SOCKET s, const char* buffer, int length, int) {
  if (!known(s)) return SOCKET_ERROR;
  if (!buffer || length < 0) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  const long n = platform::net::udp_send(fd_of(s), buffer, static_cast<size_t>(length));
  return n < 0 ? SOCKET_ERROR : static_cast<int>(n);
}

int recv(SOCKET s, char* buffer, int length, int) {
  if (!known(s)) return SOCKET_ERROR;
  if (!buffer || length < 0) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  const long n = platform::net::udp_recv(fd_of(s), buffer, static_cast<size_t>(length));
  return n < 0 ? SOCKET_ERROR : static_cast<int>(n);
}

int ioctlsocket(SOCKET s, LONG command, ULONG* argument) {
  if (!known(s)) return SOCKET_ERROR;
  if (command != FIONREAD) {
    SetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  if (!argument) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  // The result goes through a signed value first, so that a failure leaves the caller's argument
  // untouched.
  const long n = platform::net::udp_pending(fd_of(s));
  if (n < 0) return SOCKET_ERROR;
  *argument = static_cast<ULONG>(n);
  return 0;
}

// Gathers the three sets into one entry per socket, waits once, then rewrites each set to hold
// just its ready sockets. On time-out the sets come back empty; on failure they are left as they
// were.
int select(int, SocketSet* read, SocketSet* write, SocketSet* except, const TIMEVAL* timeout) {
  if (!started()) return SOCKET_ERROR;
  std::vector<platform::net::Readiness> entries;
  auto add = [&](SocketSet* set, int which) -> bool {
    if (!set) return true;
    for (UINT i = 0; i < std::min(set->fd_count, kSocketSetSize); ++i) {
      const SOCKET s = set->fd_array[i];
      if (!known(s)) return false;
      // A socket named in several sets shares one entry, with a want flag for each set.
      auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.fd == fd_of(s); });
      if (it == entries.end()) it = entries.insert(entries.end(), {fd_of(s), false, false, false, false, false, false});
      (which == 0 ? it->want_read : which == 1 ? it->want_write : it->want_except) = true;
    }
    return true;
  };
  if (!add(read, 0) || !add(write, 1) || !add(except, 2)) return SOCKET_ERROR;
  if (entries.empty()) {
    SetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  int timeout_ms = -1;
  if (timeout) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
      SetLastError(WSAEINVAL);
      return SOCKET_ERROR;
    }
    // Rounded up to whole milliseconds, so that a short wait does not turn into none: 2 s and 1500
    // us give 2000 + 2 = 2002, and 1 us gives 1. Only a zero timeout returns at once.
    const long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    timeout_ms = static_cast<int>(std::min<long long>(ms, INT_MAX));
  }
  const int ready = platform::net::udp_wait(entries, timeout_ms);
  if (ready < 0) return SOCKET_ERROR;
  auto keep = [&](SocketSet* set, int which) {
    if (!set) return;
    SocketSet kept{};
    for (UINT i = 0; i < std::min(set->fd_count, kSocketSetSize); ++i) {
      const SOCKET s = set->fd_array[i];
      for (const auto& e : entries)
        if (e.fd == fd_of(s) && (which == 0 ? e.read : which == 1 ? e.write : e.except)) SocketSetAdd(s, &kept);
    }
    *set = kept;
  };
  keep(read, 0);
  keep(write, 1);
  keep(except, 2);
  return ready;
}

namespace platform {

void set_snmp_port(USHORT port) { g_snmp_port.store(port); }
USHORT snmp_port() {
  const USHORT p = g_snmp_port.load();
  return p ? p : kAgentPort;
}

}  // namespace platform
