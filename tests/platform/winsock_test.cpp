// The Winsock subset: start-up and its version, the calls' errors, the
// readiness wait with its time-out, datagram sizes, and UDP port 161 sent to
// the port the platform setting names.
#include "udp_peer.h"

#include <platform/winsock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

class Winsock : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  }
  void TearDown() override {
    EXPECT_EQ(WSACleanup(), 0);
    platform::set_snmp_port(0);
  }
};

// A socket connected to UDP port 161 of 127.0.0.1 (sent to the port the
// platform setting names).
SOCKET connected_to_agent_port() {
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  SOCKADDR_IN to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(161);
  to.sin_addr.S_addr = inet_addr("127.0.0.1");
  if (s == INVALID_SOCKET || connect(s, reinterpret_cast<const SOCKADDR*>(&to), sizeof to) != 0) return INVALID_SOCKET;
  return s;
}

TEST(WinsockStartup, GrantsVersionOneOneAndCountsStartups) {
  WSADATA data;
  EXPECT_EQ(WSAStartup(0x0001, &data), static_cast<int>(WSAVERNOTSUPPORTED));  // 1.0
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSANOTINITIALISED));
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSANOTINITIALISED));
  for (WORD asked : {WORD{0x0101}, WORD{0x0202}}) {
    ASSERT_EQ(WSAStartup(asked, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0101);
  }
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST_F(Winsock, CallsRefuseWhatTheyDoNotServe) {
  EXPECT_EQ(socket(AF_INET, 1 /* stream */, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAESOCKTNOSUPPORT));
  EXPECT_EQ(socket(23, SOCK_DGRAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEAFNOSUPPORT));
  // A number this layer did not hand out is no socket, whatever it is in
  // the process (0 is standard input).
  for (SOCKET s : {SOCKET{0}, SOCKET{12345}}) {
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOTSOCK));
    char b[4];
    EXPECT_EQ(recv(s, b, 4, 0), SOCKET_ERROR);
  }
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(s, INVALID_SOCKET);
  ULONG n = 0;
  EXPECT_EQ(ioctlsocket(s, 0x8004667E /* FIONBIO */, &n), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
  EXPECT_EQ(closesocket(s), 0);
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
}

TEST_F(Winsock, AddressesAndHostNames) {
  const struct {
    const char* text;
    ULONG address;  // network order, as bytes 127.0.0.1 = 0x0100007F here
  } cases[] = {{"127.0.0.1", 0x0100007F}, {"10.0.0.5", 0x0500000A}, {"1.2.3", 0x03000201},
               {"printer.example", INADDR_NONE}, {"256.1.1.1", INADDR_NONE}, {"", INADDR_NONE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(inet_addr(c.text), c.address);
  }
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
  const HOSTENT* host = gethostbyname("localhost");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->h_length, 4);
  ASSERT_NE(host->h_addr_list[0], nullptr);
  EXPECT_EQ(static_cast<unsigned char>(host->h_addr_list[0][0]), 127);
}

TEST_F(Winsock, DatagramsThroughTheAgentPort) {
  socket_test::UdpPeer peer;
  platform::set_snmp_port(peer.port());
  const SOCKET s = connected_to_agent_port();
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(send(s, "ping", 4, 0), 4);
  ASSERT_EQ(peer.receive(), "ping");

  // Nothing to read yet: the wait ends with its time-out.
  SocketSet read;
  SocketSetZero(&read);
  SocketSetAdd(s, &read);
  TIMEVAL tv{0, 100000};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(select(0, &read, nullptr, nullptr, &tv), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
  EXPECT_EQ(read.fd_count, 0u);

  peer.reply("first answer");
  peer.reply("second");
  SocketSetAdd(s, &read);
  tv = {2, 0};
  ASSERT_EQ(select(0, &read, nullptr, nullptr, &tv), 1);
  EXPECT_TRUE(SocketSetHas(s, &read));
  ULONG pending = 0;
  ASSERT_EQ(ioctlsocket(s, FIONREAD, &pending), 0);
  EXPECT_EQ(pending, 12u);
  char buffer[16] = {};
  // A datagram longer than the buffer is refused, and gone.
  EXPECT_EQ(recv(s, buffer, 5, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEMSGSIZE));
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 6);
  EXPECT_EQ(std::string(buffer, 6), "second");
  EXPECT_EQ(closesocket(s), 0);
}

TEST_F(Winsock, ARefusedSendShowsAtTheNextReceive) {
  // A port nobody listens on: the ICMP refusal reads as a reset connection.
  uint16_t port;
  { socket_test::UdpPeer gone; port = gone.port(); }
  platform::set_snmp_port(port);
  const SOCKET s = connected_to_agent_port();
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(send(s, "x", 1, 0), 1);
  SocketSet read;
  SocketSetZero(&read);
  SocketSetAdd(s, &read);
  TIMEVAL tv{2, 0};
  ASSERT_EQ(select(0, &read, nullptr, nullptr, &tv), 1);
  char b[8];
  EXPECT_EQ(recv(s, b, sizeof b, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAECONNRESET));
  closesocket(s);
}

}  // namespace
