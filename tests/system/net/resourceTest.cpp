/* Resources stay bounded: a thousand connections made and closed, and a thousand accepted
   connections whose peer closes at once, leave the process's handle count and the allocator's
   live blocks where they were after a short warm-up (which lets Winsock and the threads settle
   their own first-use allocations). */
#include <gtest/gtest.h>

#include "tests/system/net/netFixture.h"
#include "tests/system/net/peer.h"
#include "tests/system/net/recordingSocket.h"

using namespace zovra::com;
using zovra::net::Service;
using zovra::net::Socket;

namespace {

// Declared ahead because Describe registers it as the OnAccept override before its body appears.
void AloneAcceptor_OnAccept(Instance * self);

/* Accepts each connection into a RecordingSocket that processes itself. */
struct AloneAcceptor : RuntimeClass<AloneAcceptor> {
  static constexpr ClassDeclaration declaration{"test::AloneAcceptor", "zovra::net::Service", normalClass,
                                                publicAccess};
  struct Data {
    Record * record;
  };
  static void Describe(ClassBuilder<AloneAcceptor> & c) {
    c.Member("record", "void *", &Data::record);
    c.Override(Service::OnAccept, AloneAcceptor_OnAccept);
  }
};

// Each accepted connection becomes a RecordingSocket that writes into the service's Record, is
// processed alone so the network thread never watches it, and is tied to this service, which is
// how the second test later finds it through firstClient.
void AloneAcceptor_OnAccept(Instance * self) {
  Instance * s = RecordingSocket::New();
  RecordingSocket::Of(s)->record = AloneAcceptor::Of(self)->record;
  Socket::processAlone.Set(s, 1);
  Socket::service.Set(s, self);
}

// Stays 0 if GetProcessHandleCount fails, and then both reads compare equal.
DWORD Handles() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

class ResourceTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<RecordingSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<AloneAcceptor>(app), nullptr);
  }
};

// Each cycle connects, has the service accept within BOUND_MS, disconnects and drops the socket's
// only reference. The service has no OnAccept override here.
TEST_F(ResourceTest, AThousandConnectCloseCyclesLeaveNothingBehind) {
  Instance * service = StartAlone(Service::New());
  int port = Service::port.Get(service);
  Record record;
  auto cycle = [&] {
    Instance * s = RecordingSocket::Make(record);
    bool connected = Socket::Connect(s, "127.0.0.1", port);
    bool accepted = ProcessOne(service);
    Socket::Disconnect(s, zovra::net::remoteClosed);
    eInstance_DecRef(s);
    return connected && accepted;
  };
  // Twenty warm-up cycles run before the baseline is taken; the 1000 measured cycles must then
  // return handles and live blocks to exactly that baseline.
  for (int i = 0; i < 20; i++) ASSERT_TRUE(cycle());
  DWORD handles = Handles();
  int blocks = LivePooledBlocks();
  for (int i = 0; i < 1000; i++) ASSERT_TRUE(cycle()) << "cycle " << i;
  EXPECT_EQ(Handles(), handles);
  EXPECT_EQ(LivePooledBlocks(), blocks);
  // With every socket gone, the watched read and write sets and the socket list must also be
  // empty.
  EXPECT_EQ(zovra::net::network.readSet.count, 0u);
  EXPECT_EQ(zovra::net::network.writeSet.count, 0u);
  EXPECT_EQ(zovra::net::network.sockets.count, 0);
  eInstance_DecRef(service);
}

TEST_F(ResourceTest, AThousandAcceptedConnectionsClosingAtOnceLeaveNothingBehind) {
  Record record;
  Instance * service = StartAlone(AloneAcceptor::New());
  AloneAcceptor::Of(service)->record = &record;
  int port = Service::port.Get(service);
  auto cycle = [&] {
    PeerConnection peer;
    bool connected = ConnectPeer(port, peer);
    peer.Close();
    // The peer closes before the service accepts, so the accepted client's first read sees the
    // remote close.
    if (!connected || !ProcessOne(service)) return false;
    Instance * client = Service::firstClient.Get(service);
    if (!client) return false;
    size_t before = record.Disconnects();
    // Keeps the client alive while ProcessTimeOut delivers the disconnect that unlinks it from
    // firstClient, which the cycle then checks is null.
    eInstance_IncRef(client);
    // Processes until exactly one new disconnect arrives or BOUND_MS passes.
    for (DWORD start = GetTickCount(); record.Disconnects() == before && GetTickCount() - start < BOUND_MS;)
      Socket::ProcessTimeOut(client, 0.5);
    eInstance_DecRef(client);
    return record.Disconnects() == before + 1 && Service::firstClient.Get(service) == nullptr;
  };
  for (int i = 0; i < 20; i++) ASSERT_TRUE(cycle());
  DWORD handles = Handles();
  int blocks = LivePooledBlocks();
  for (int i = 0; i < 1000; i++) ASSERT_TRUE(cycle()) << "cycle " << i;
  EXPECT_EQ(Handles(), handles);
  EXPECT_EQ(LivePooledBlocks(), blocks);
  // Every peer closed first, so no other code may appear.
  for (int code : record.disconnects) ASSERT_EQ(code, zovra::net::remoteClosed);
  eInstance_DecRef(service);
}

TEST_F(ResourceTest, ASixtyFifthWatchedSocketIsRefused) {
  /* The peer's backlog takes the connections; nothing is accepted or read. */
  Peer peer([](PeerConnection &) {}, 0);
  Record record;
  std::vector<Instance *> sockets;
  // Fills the shared watched set to SOCKET_SET_SIZE. The peer accepts none of them, so they
  // connect only into its backlog.
  for (int i = 0; i < zovra::net::SOCKET_SET_SIZE; i++) {
    Instance * s = RecordingSocket::Make(record);
    ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port)) << "socket " << i;
    sockets.push_back(s);
  }
  Instance * extra = RecordingSocket::Make(record);
  // The set is full, so the extra shared socket is refused and left unconnected.
  EXPECT_FALSE(Socket::Connect(extra, "127.0.0.1", peer.port));
  EXPECT_FALSE(Socket::connected.Get(extra));
  /* One processed alone is not watched, so it is not limited. */
  Socket::processAlone.Set(extra, 1);
  EXPECT_TRUE(Socket::Connect(extra, "127.0.0.1", peer.port));
  Instance * service = Service::New();
  eInstance_IncRef(service);
  Service::port.Set(service, ClosedPort());
  // A listening service also needs a watched slot, so Start fails while the set is full.
  EXPECT_FALSE(Service::Start(service));
  /* Closing one makes room again. */
  sockets.push_back(extra);
  // Disconnecting one socket frees its slot, and the same Start then succeeds.
  Socket::Disconnect(sockets.front(), zovra::net::remoteClosed);
  EXPECT_TRUE(Service::Start(service));
  eInstance_DecRef(service);
  // The extra socket joined the list so that it is disconnected and released here too. The front
  // socket gets a second Disconnect.
  for (Instance * s : sockets) {
    Socket::Disconnect(s, zovra::net::remoteClosed);
    eInstance_DecRef(s);
  }
}

}  // namespace
