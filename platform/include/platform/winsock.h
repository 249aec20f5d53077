// Sockets with the OS's calls: the Winsock 1.1 subset an SNMP manager needs,
// IPv4 UDP only. Errors are reported through WSAGetLastError, the thread's
// last-error value, with the OS's WSAE codes.
//
// The names are the OS's, so a source that includes this header includes no
// socket header of the C library. glibc names fd_set, FD_SET, FD_ZERO and
// struct timeval in every program, so the readiness set and the time-out of
// select have our own names (SocketSet, TIMEVAL) with the OS's layout.
//
// UDP port 161, the SNMP agent port, is a platform setting: connect sends it
// to another port when set_snmp_port says so, so that an agent can listen
// unprivileged on a high port of this machine.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

using SOCKET = UINT_PTR;
constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_UDP = 17;
constexpr ULONG INADDR_NONE = 0xFFFFFFFF;
constexpr LONG FIONREAD = 0x4004667F;

// Winsock's error codes.
constexpr DWORD WSAEINTR = 10004;
constexpr DWORD WSAEBADF = 10009;
constexpr DWORD WSAEACCES = 10013;
constexpr DWORD WSAEFAULT = 10014;
constexpr DWORD WSAEINVAL = 10022;
constexpr DWORD WSAEMFILE = 10024;
constexpr DWORD WSAEWOULDBLOCK = 10035;
constexpr DWORD WSAENOTSOCK = 10038;
constexpr DWORD WSAEMSGSIZE = 10040;
constexpr DWORD WSAEPROTONOSUPPORT = 10043;
constexpr DWORD WSAESOCKTNOSUPPORT = 10044;
constexpr DWORD WSAEAFNOSUPPORT = 10047;
constexpr DWORD WSAEADDRNOTAVAIL = 10049;
constexpr DWORD WSAENETDOWN = 10050;
constexpr DWORD WSAENETUNREACH = 10051;
constexpr DWORD WSAENOBUFS = 10055;
constexpr DWORD WSAENOTCONN = 10057;
constexpr DWORD WSAECONNRESET = 10054;
constexpr DWORD WSAETIMEDOUT = 10060;
constexpr DWORD WSAECONNREFUSED = 10061;
constexpr DWORD WSAEHOSTUNREACH = 10065;
constexpr DWORD WSASYSNOTREADY = 10091;
constexpr DWORD WSAVERNOTSUPPORTED = 10092;
constexpr DWORD WSANOTINITIALISED = 10093;
constexpr DWORD WSAHOST_NOT_FOUND = 11001;
constexpr DWORD WSANO_DATA = 11004;

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  USHORT iMaxSockets;
  USHORT iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[257];
  char szSystemStatus[129];
};
using LPWSADATA = WSADATA*;

struct IN_ADDR {
  ULONG S_addr;  // network byte order
};

struct SOCKADDR {
  USHORT sa_family;
  char sa_data[14];
};

struct SOCKADDR_IN {
  SHORT sin_family;
  USHORT sin_port;  // network byte order
  IN_ADDR sin_addr;
  char sin_zero[8];
};
static_assert(sizeof(SOCKADDR_IN) == 16 && sizeof(SOCKADDR) == 16);

struct HOSTENT {
  char* h_name;
  char** h_aliases;
  SHORT h_addrtype;
  SHORT h_length;
  char** h_addr_list;  // null-terminated; each entry h_length bytes, network order
};

struct TIMEVAL {
  LONG tv_sec;
  LONG tv_usec;
};

constexpr UINT kSocketSetSize = 64;
struct SocketSet {
  UINT fd_count;
  SOCKET fd_array[kSocketSetSize];
};
inline void SocketSetZero(SocketSet* set) { set->fd_count = 0; }
inline void SocketSetAdd(SOCKET s, SocketSet* set) {
  for (UINT i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s) return;
  if (set->fd_count < kSocketSetSize) set->fd_array[set->fd_count++] = s;
}
inline bool SocketSetHas(SOCKET s, const SocketSet* set) {
  for (UINT i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s) return true;
  return false;
}

// Grants version 1.1 to any request of 1.1 or later; each successful start-up
// needs its WSACleanup.
int WSAStartup(WORD requested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

USHORT htons(USHORT v);
USHORT ntohs(USHORT v);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
// A dotted IPv4 address in network order, else INADDR_NONE.
ULONG inet_addr(const char* text);
// The host's IPv4 addresses; the record belongs to the calling thread and
// lasts until its next call.
HOSTENT* gethostbyname(const char* name);
int connect(SOCKET s, const SOCKADDR* name, int name_len);
int send(SOCKET s, const char* buffer, int length, int flags);
// One datagram; one longer than length fails with WSAEMSGSIZE. An ICMP
// refusal of an earlier send shows here as WSAECONNRESET.
int recv(SOCKET s, char* buffer, int length, int flags);
// FIONREAD: the size of the next datagram, 0 when none waits.
int ioctlsocket(SOCKET s, LONG command, ULONG* argument);
// Waits until a socket of the sets is ready or the time-out passes (null:
// no bound); the sets keep only the ready sockets. The count of ready
// sockets, 0 on time-out.
int select(int ignored, SocketSet* read, SocketSet* write, SocketSet* except, const TIMEVAL* timeout);

namespace platform {
// The port that connections to UDP port 161 go to (0 or 161: port 161).
void set_snmp_port(USHORT port);
USHORT snmp_port();
}  // namespace platform
