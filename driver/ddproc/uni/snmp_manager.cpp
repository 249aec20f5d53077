// The built-in SNMPv1 manager: one UDP socket per session, connected to the
// agent's port 161, one GetRequest at a time.
#include "snmp_api.h"
#include "snmp_ber.h"

#include <platform/winsock.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr WORD kWinsock11 = 0x0101;
constexpr USHORT kAgentPort = 161;
constexpr int32_t kFirstRequestId = 256;
constexpr size_t kReceiveBytes = 4096;
// Answers to other requests tolerated in a row before the request gives up.
constexpr int kMaxForeignAnswers = 5;
constexpr DWORD kTransferFailed = 0xFFFFFFFF;

struct SnmpLiteSession {
  SOCKET socket = INVALID_SOCKET;
  SOCKADDR_IN peer{};
  // A copy: the caller's text need not outlive the session.
  std::string community;
  bool has_community = false;
  int timeout_ms = 0;
  int retries = 0;
  int32_t request_counter = kFirstRequestId;
  std::array<uint8_t, kReceiveBytes> buffer{};

  ~SnmpLiteSession() {
    if (socket != INVALID_SOCKET) {
      closesocket(socket);
      WSACleanup();
    }
  }
};

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

LPSNMP_MGR_SESSION BuiltinMgrOpen(LPSTR agent, LPSTR community, INT timeout, INT retries) {
  std::unique_ptr<SnmpLiteSession> s(new (std::nothrow) SnmpLiteSession);
  if (!s) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  if (!agent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  WSADATA data;
  if (const int rc = WSAStartup(kWinsock11, &data); rc != 0) {
    SetLastError(static_cast<DWORD>(rc));
    return nullptr;
  }
  if (data.wVersion != kWinsock11) {
    WSACleanup();
    SetLastError(ERROR_READ_FAULT);
    return nullptr;
  }
  const SOCKET sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (sock == INVALID_SOCKET) {
    const int error = WSAGetLastError();
    WSACleanup();
    SetLastError(static_cast<DWORD>(error));
    return nullptr;
  }
  s->socket = sock;  // from here the session closes it
  s->peer.sin_family = AF_INET;
  s->peer.sin_port = htons(kAgentPort);
  s->peer.sin_addr.S_addr = inet_addr(agent);
  if (s->peer.sin_addr.S_addr == INADDR_NONE) {
    const HOSTENT* host = gethostbyname(agent);
    if (!host || host->h_length != sizeof(ULONG) || !host->h_addr_list || !host->h_addr_list[0]) {
      const int error = WSAGetLastError();
      s.reset();
      SetLastError(static_cast<DWORD>(error));
      return nullptr;
    }
    std::memcpy(&s->peer.sin_addr.S_addr, host->h_addr_list[0], sizeof(ULONG));
  }
  if (connect(sock, reinterpret_cast<const SOCKADDR*>(&s->peer), sizeof s->peer) == SOCKET_ERROR) {
    const int error = WSAGetLastError();
    s.reset();
    SetLastError(static_cast<DWORD>(error));
    return nullptr;
  }
  s->has_community = community != nullptr;
  if (community) s->community = community;
  s->timeout_ms = timeout > 0 ? timeout : 0;
  s->retries = retries > 0 ? retries : 0;
  return s.release();
}

BOOL BuiltinMgrClose(LPSNMP_MGR_SESSION session) {
  delete static_cast<SnmpLiteSession*>(session);
  return TRUE;
}

// Waits up to ms for a datagram: 1 when one is there, 0 on time-out, -1 on a
// failed wait.
int wait_readable(SOCKET sock, std::chrono::milliseconds ms) {
  SocketSet read;
  SocketSetZero(&read);
  SocketSetAdd(sock, &read);
  const auto count = ms.count() > 0 ? ms.count() : 0;
  const TIMEVAL tv{static_cast<LONG>(count / 1000), static_cast<LONG>(count % 1000 * 1000)};
  return select(0, &read, nullptr, nullptr, &tv) == SOCKET_ERROR ? -1 : SocketSetHas(sock, &read) ? 1 : 0;
}

// Every send waits the session's time-out for its answer; a datagram that
// answers another request is dropped and the wait goes on within the same
// bound. After retries + 1 sends without an answer the request times out.
BOOL BuiltinMgrRequest(LPSNMP_MGR_SESSION session, BYTE pdu_type, SnmpVarBindList* list, AsnInteger* error_status,
                       AsnInteger* error_index) {
  auto* s = static_cast<SnmpLiteSession*>(session);
  if (!s || !list) return fail(ERROR_INVALID_PARAMETER);
  s->request_counter = static_cast<int32_t>(static_cast<uint32_t>(s->request_counter) + 1);
  const int32_t id = s->request_counter;
  std::vector<uint8_t> message;
  if (!EncodeSnmpRequest(s->has_community ? s->community.c_str() : nullptr, id, pdu_type, *list, message))
    return fail(ERROR_INVALID_PARAMETER);
  const std::string_view community = s->has_community ? std::string_view(s->community) : std::string_view();

  using Clock = std::chrono::steady_clock;
  int foreign = 0;
  for (int sent = 0; sent <= s->retries; ++sent) {
    if (send(s->socket, reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size()), 0) !=
        static_cast<int>(message.size()))
      return fail(kTransferFailed);
    const auto deadline = Clock::now() + std::chrono::milliseconds(s->timeout_ms);
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      const int ready = wait_readable(s->socket, left);
      if (ready < 0) return fail(kTransferFailed);
      if (ready == 0) break;  // no answer to this send: send again
      const int n = recv(s->socket, reinterpret_cast<char*>(s->buffer.data()), static_cast<int>(s->buffer.size()), 0);
      if (n == SOCKET_ERROR) return fail(kTransferFailed);
      SnmpAnswerValue answer;
      // A GET is answered by a binding of the object it asked for.
      const AsnObjectIdentifier* asked = pdu_type == SNMP_PDU_GET && list->len && list->list ? &list->list[0].name : nullptr;
      switch (ParseSnmpAnswer(std::span(s->buffer.data(), static_cast<size_t>(n)), community, id, asked, answer)) {
        case SnmpAnswer::Taken:
          if (error_status) *error_status = answer.error_status;
          if (error_index) *error_index = answer.error_index;
          if (list->len && list->list) list->list[0].value = answer.value;
          else {
            SnmpVarBind dropped{{}, answer.value};
            BuiltinVarBindFree(&dropped);
          }
          return TRUE;
        case SnmpAnswer::ForeignId:
        case SnmpAnswer::OtherObject:
          // Dropped like an answer to another request: the wait goes on for
          // the answer asked for, within the same bound.
          if (++foreign == kMaxForeignAnswers) return fail(ERROR_PATH_NOT_FOUND);
          continue;
        case SnmpAnswer::WrongCommunity:
          return fail(ERROR_ACCESS_DENIED);
        case SnmpAnswer::NoMemory:
          return fail(ERROR_NOT_ENOUGH_MEMORY);
        case SnmpAnswer::BadFormat:
          return fail(ERROR_BAD_FORMAT);
      }
    }
  }
  return fail(SNMP_MGMTAPI_TIMEOUT);
}

}  // namespace

SnmpApiTable BuiltinSnmpApi() {
  SnmpApiTable t;
  t.SnmpUtilMemAlloc = BuiltinMemAlloc;
  t.SnmpUtilMemFree = BuiltinMemFree;
  t.SnmpUtilOidFree = BuiltinOidFree;
  t.SnmpUtilVarBindFree = BuiltinVarBindFree;
  t.SnmpUtilVarBindListFree = BuiltinVarBindListFree;
  t.SnmpMgrOpen = BuiltinMgrOpen;
  t.SnmpMgrClose = BuiltinMgrClose;
  t.SnmpMgrRequest = BuiltinMgrRequest;
  t.SnmpMgrStrToOid = BuiltinStrToOid;
  return t;
}
