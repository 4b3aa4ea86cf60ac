/* Listening services processed by their owner: accepting with and without an OnAccept of the
   class, stopping with clients, refusing a second start. Peers connect with plain Winsock. */
#include <gtest/gtest.h>

#include "tests/system/net/netFixture.h"
#include "tests/system/net/peer.h"
#include "tests/system/net/recordingSocket.h"

using namespace zovra::com;
using zovra::net::Service;
using zovra::net::Socket;

namespace {

void Acceptor_OnAccept(Instance * self);

/* A service whose OnAccept makes a RecordingSocket (processed alone) for each connection. */
struct Acceptor : RuntimeClass<Acceptor> {
  static constexpr ClassDeclaration declaration{"test::Acceptor", "zovra::net::Service", normalClass, publicAccess};
  struct Data {
    Record * record;
  };
  static void Describe(ClassBuilder<Acceptor> & c) {
    c.Member("record", "void *", &Data::record);
    c.Override(Service::OnAccept, Acceptor_OnAccept);
  }
};

void Acceptor_OnAccept(Instance * self) {
  Instance * s = RecordingSocket::New();
  RecordingSocket::Of(s)->record = Acceptor::Of(self)->record;
  Socket::processAlone.Set(s, 1);
  Socket::service.Set(s, self);
}

class ServiceTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<RecordingSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<Acceptor>(app), nullptr);
  }

  Record record;
};

TEST_F(ServiceTest, WithoutOnAcceptAConnectionIsClosedAtOnce) {
  Instance * service = StartAlone(Service::New());
  PeerConnection peer;
  ASSERT_TRUE(ConnectPeer(Service::port.Get(service), peer));
  EXPECT_TRUE(ProcessOne(service));
  EXPECT_TRUE(peer.WaitClosed());
  EXPECT_EQ(Service::firstClient.Get(service), nullptr);
  peer.Close();
  eInstance_DecRef(service);
}

TEST_F(ServiceTest, OnAcceptMakesAClientThatReceives) {
  Instance * service = StartAlone(Acceptor::New());
  Acceptor::Of(service)->record = &record;
  PeerConnection peer;
  ASSERT_TRUE(ConnectPeer(Service::port.Get(service), peer));
  ASSERT_TRUE(ProcessOne(service));
  Instance * client = Service::firstClient.Get(service);
  ASSERT_NE(client, nullptr);
  EXPECT_STREQ(Socket::inetAddress.Get(client), "127.0.0.1");
  EXPECT_EQ(Socket::service.Get(client), service);
  EXPECT_EQ(Socket::next.Get(client), nullptr);
  peer.SendText(PacketBytes("hello"));
  for (DWORD start = GetTickCount(); record.Packets() == 0 && GetTickCount() - start < BOUND_MS;)
    Socket::ProcessTimeOut(client, 0.1);
  ASSERT_EQ(record.Packets(), 1u);
  EXPECT_EQ(record.packets[0], PacketBytes("hello"));
  /* Answering on the accepted socket reaches the peer. */
  EXPECT_TRUE(Socket::SendString(client, "reply"));
  char reply[5];
  EXPECT_EQ(recv(peer.handle, reply, 5, MSG_WAITALL), 5);
  peer.Close();
  eInstance_DecRef(service);
}

TEST_F(ServiceTest, StopTellsEveryClientThenClosesTheListener) {
  Instance * service = StartAlone(Acceptor::New());
  Acceptor::Of(service)->record = &record;
  int port = Service::port.Get(service);
  PeerConnection peers[2];
  for (PeerConnection & p : peers) {
    ASSERT_TRUE(ConnectPeer(port, p));
    ASSERT_TRUE(ProcessOne(service));
  }
  Instance * first = Service::firstClient.Get(service);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(Socket::next.Get(first), nullptr);
  EXPECT_TRUE(Service::Stop(service));
  ASSERT_EQ(record.disconnects.size(), 2u);
  EXPECT_EQ(record.disconnects[0], -1);
  EXPECT_EQ(record.disconnects[1], -1);
  EXPECT_EQ(Service::firstClient.Get(service), nullptr);
  for (PeerConnection & p : peers) {
    EXPECT_TRUE(p.WaitClosed());
    p.Close();
  }
  PeerConnection late;
  EXPECT_FALSE(ConnectPeer(port, late));
  late.Close();
  eInstance_DecRef(service);
}

TEST_F(ServiceTest, StartAndStopBookkeeping) {
  Instance * service = StartAlone(Service::New());
  /* Already listening: a second start is refused. */
  EXPECT_FALSE(Service::Start(service));
  /* Nothing pending: false once the 200 ms poll ends. */
  EXPECT_FALSE(Service::Process(service));
  EXPECT_TRUE(Service::Stop(service));
  EXPECT_TRUE(Service::Stop(service));
  EXPECT_FALSE(Service::Process(service));
  EXPECT_TRUE(Service::Start(service));
  eInstance_DecRef(service);
}

/* A raw socket bound to 127.0.0.1:`port` with SO_REUSEADDR, as another program might try. */
bool RawBindSucceeds(int port) {
  SOCKET raw = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  BOOL reuse = TRUE;
  setsockopt(raw, SOL_SOCKET, SO_REUSEADDR, (const char *)&reuse, sizeof reuse);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((u_short)port);
  const bool bound = bind(raw, (sockaddr *)&a, sizeof a) == 0 && listen(raw, 1) == 0;
  closesocket(raw);
  return bound;
}

/* The port is the listener's alone: a second service and a raw bind asking for reuse are both
   refused while it listens, and both succeed once it stopped. */
TEST_F(ServiceTest, AListeningPortIsExclusive) {
  Instance * first = StartAlone(Service::New());
  const int port = Service::port.Get(first);
  Instance * second = Service::New();
  eInstance_IncRef(second);
  Service::processAlone.Set(second, 1);
  Service::port.Set(second, port);
  EXPECT_FALSE(Service::Start(second));
  EXPECT_FALSE(RawBindSucceeds(port));
  EXPECT_TRUE(Service::Stop(first));
  EXPECT_TRUE(RawBindSucceeds(port));
  EXPECT_TRUE(Service::Start(second));
  EXPECT_TRUE(Service::Stop(second));
  eInstance_DecRef(second);
  eInstance_DecRef(first);
}

}  // namespace
