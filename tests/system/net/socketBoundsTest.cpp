/* What a peer or a slow system call cannot make a socket do: report a partial send as success,
   grow the receive buffer without bound, keep the network thread busy with a socket nobody
   dispatches, or hold up the network layer's shut-down. */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/common/waitFor.h"
#include "tests/system/net/netFixture.h"
#include "tests/system/net/peer.h"
#include "tests/system/net/recordingSocket.h"

using namespace zovra::com;
using zovra::net::Socket;

namespace {

/* Sends at most 1000 bytes per call, like a stream that takes part of what it is given; with
   `refuse` set, a call sends nothing. */
int Trickle_SendData(Instance * self, byte * buffer, int count, uint flags);
uint Hoarder_OnReceive(Instance * self, const byte * buffer, uint count);
bool Stalling_OnEstablishConnection(Instance * self, int handle);

struct TrickleSocket : RuntimeClass<TrickleSocket> {
  static constexpr ClassDeclaration declaration{"test::TrickleSocket", "test::RecordingSocket", normalClass,
                                                publicAccess};
  struct Data {
    int calls;
    bool32 refuse;
  };
  static void Describe(ClassBuilder<TrickleSocket> & c) {
    c.Member("calls", "int", &Data::calls);
    c.Member("refuse", "bool", &Data::refuse);
    c.Override(Socket::SendData, Trickle_SendData);
  }
};

int Trickle_SendData(Instance * self, byte * buffer, int count, uint flags) {
  TrickleSocket::Of(self)->calls++;
  if (TrickleSocket::Of(self)->refuse) return 0;
  return send((SOCKET)Socket::Of(self)->handle, (const char *)buffer, count > 1000 ? 1000 : count, (int)flags);
}

/* Consumes nothing, ever. */
struct HoarderSocket : RuntimeClass<HoarderSocket> {
  static constexpr ClassDeclaration declaration{"test::HoarderSocket", "test::RecordingSocket", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<HoarderSocket> & c) { c.Override(Socket::OnReceive, Hoarder_OnReceive); }
};

uint Hoarder_OnReceive(Instance *, const byte *, uint) { return 0; }

/* Asynchronous, and its OnEstablishConnection blocks until the test lets it go. */
HANDLE letGo;
std::atomic<bool> stalling{false};

struct StallingSocket : RuntimeClass<StallingSocket> {
  static constexpr ClassDeclaration declaration{"test::StallingSocket", "test::AsyncSocket", normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<StallingSocket> & c) {
    c.Override(Socket::OnEstablishConnection, Stalling_OnEstablishConnection);
  }
};

bool Stalling_OnEstablishConnection(Instance *, int) {
  stalling = true;
  WaitForSingleObject(letGo, BOUND_MS);
  return true;
}

class SocketBoundsTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<RecordingSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<AsyncSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<TrickleSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<HoarderSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<StallingSocket>(app), nullptr);
  }
  Record record;
};

TEST_F(SocketBoundsTest, SendGoesOnUntilEveryByteIsSentOrReportsFailure) {
  std::string received;
  Peer peer([&](PeerConnection & c) { received = c.ReadToEnd(); });
  Instance * s = TrickleSocket::New();
  eInstance_IncRef(s);
  RecordingSocket::Of(s)->record = &record;
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  std::string text(25000, '\0');
  for (size_t i = 0; i < text.size(); i++) text[i] = (char)('a' + i % 26);
  EXPECT_TRUE(Socket::Send(s, text.data(), (int)text.size()));
  EXPECT_EQ(TrickleSocket::Of(s)->calls, 25);
  TrickleSocket::Of(s)->refuse = 1;
  EXPECT_FALSE(Socket::Send(s, text.data(), (int)text.size()));
  EXPECT_FALSE(Socket::SendString(s, "more"));
  Socket::Disconnect(s, zovra::net::remoteClosed);
  peer.Join();
  EXPECT_TRUE(received == text);
  eInstance_DecRef(s);
}

TEST_F(SocketBoundsTest, UnconsumedBytesBeyondTheLimitCutThePeerOff) {
  bool closed = false;
  Peer peer([&](PeerConnection & c) {
    c.SendText(std::string(400000, 'h'));
    closed = c.WaitClosed();
  });
  Instance * s = HoarderSocket::New();
  eInstance_IncRef(s);
  RecordingSocket::Of(s)->record = &record;
  Socket::processAlone.Set(s, 1);
  Socket::receiveLimit.Set(s, 100000);
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  for (DWORD start = GetTickCount(); record.Disconnects() == 0 && GetTickCount() - start < BOUND_MS;) {
    Socket::ProcessTimeOut(s, 0.1);
    EXPECT_LE(Socket::Of(s)->receiveBufferSize, 100000u);
  }
  ASSERT_EQ(record.disconnects.size(), 1u);
  EXPECT_EQ(record.disconnects[0], zovra::net::protocolError);
  peer.Join();
  EXPECT_TRUE(closed);
  eInstance_DecRef(s);
}

TEST_F(SocketBoundsTest, SocketsProcessedAloneAreNotWatched) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Peer peer([&](PeerConnection & c) {
    c.SendText(PacketBytes("late"));
    WaitForSingleObject(done, BOUND_MS);
  });
  Instance * s = RecordingSocket::Make(record);
  Socket::processAlone.Set(s, 1);
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  /* Data waits on the socket; the network thread must not see it, or it would report activity
     that no dispatch pass ever takes away. */
  ASSERT_TRUE(testkit::WaitFor([&] { return BytesWaiting(s); })) << "the peer's packet never arrived";
  EXPECT_EQ(zovra::net::network.ns, 0);
  EXPECT_EQ(zovra::net::network.readSet.count, 0u);
  EXPECT_FALSE(zovra::net::network.networkEvent);
  /* Shared again, it is watched; alone again, it is not. */
  Socket::processAlone.Set(s, 0);
  EXPECT_EQ(zovra::net::network.readSet.count, 1u);
  EXPECT_GT(zovra::net::network.ns, 0);
  Socket::processAlone.Set(s, 1);
  EXPECT_EQ(zovra::net::network.readSet.count, 0u);
  EXPECT_EQ(zovra::net::network.ns, 0);
  EXPECT_TRUE(Socket::ProcessTimeOut(s, 5));
  EXPECT_EQ(record.Packets(), 1u);
  SetEvent(done);
  Socket::Disconnect(s, zovra::net::remoteClosed);
  eInstance_DecRef(s);
  CloseHandle(done);
}

TEST_F(SocketBoundsTest, ShutDownDoesNotWaitForAStuckConnectThread) {
  letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  stalling = false;
  Peer peer([](PeerConnection & c) { c.WaitClosed(); });
  Instance * s = StallingSocket::New();
  eInstance_IncRef(s);
  RecordingSocket::Of(s)->record = &record;
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  for (DWORD start = GetTickCount(); !stalling && GetTickCount() - start < BOUND_MS;) ::Sleep(1);
  ASSERT_TRUE(stalling);
  Instance * thread = Socket::Of(s)->connectThread;
  eInstance_IncRef(thread);
  /* The connect thread is let go only after the shut-down returned: an unbounded wait would
     never return. */
  zovra::net::Network_Terminate();
  EXPECT_FALSE(zovra::net::network.networkInitialized);
  SetEvent(letGo);
  zovra::sys::Thread::Wait(thread);
  /* Abandoned, it closed its own handle: the peer sees the connection end. */
  peer.Join();
  eInstance_DecRef(thread);
  CloseHandle(letGo);
  /* The socket was told its connection is over. */
  ASSERT_EQ(record.disconnects.size(), 1u);
}

TEST_F(SocketBoundsTest, DisconnectWhileConnectingLeavesTheSocketFreeToConnectAgain) {
  letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  stalling = false;
  Peer peer([](PeerConnection & c) { c.WaitClosed(); }, 2);
  Instance * s = StallingSocket::New();
  eInstance_IncRef(s);
  RecordingSocket::Of(s)->record = &record;
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  for (DWORD start = GetTickCount(); !stalling && GetTickCount() - start < BOUND_MS;) ::Sleep(1);
  ASSERT_TRUE(stalling);
  Socket::Disconnect(s, zovra::net::remoteClosed);
  ASSERT_EQ(record.disconnects.size(), 1u);
  EXPECT_EQ(record.disconnects[0], zovra::net::remoteClosed);
  /* The attempt still runs: a new one does not wait for it. */
  Instance * thread = Socket::Of(s)->connectThread;
  eInstance_IncRef(thread);
  const zovra::net::SocketHandle oldHandle = Socket::Of(s)->handle;
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  EXPECT_NE(Socket::Of(s)->connectThread, thread);
  EXPECT_NE(Socket::Of(s)->handle, oldHandle);
  SetEvent(letGo);
  zovra::sys::Thread::Wait(thread);
  eInstance_DecRef(thread);
  /* The superseded attempt, ended, marked the socket neither failed nor connected: the new one
     owns it and connects. */
  Instance * current = Socket::Of(s)->connectThread;
  ASSERT_NE(current, nullptr);
  eInstance_IncRef(current);
  zovra::sys::Thread::Wait(current);
  eInstance_DecRef(current);
  EXPECT_EQ(Socket::Of(s)->connectState, 1);
  EXPECT_TRUE(Socket::connected.Get(s));
  Socket::Disconnect(s, zovra::net::remoteClosed);
  EXPECT_EQ(record.disconnects.size(), 2u);
  Instance * last = Socket::Of(s)->connectThread;
  if (last) {
    eInstance_IncRef(last);
    zovra::sys::Thread::Wait(last);
    eInstance_DecRef(last);
  }
  eInstance_DecRef(s);
  CloseHandle(letGo);
}

TEST_F(SocketBoundsTest, ALayerShutDownCanBeBroughtUpAgain) {
  for (int round = 0; round < 3; round++) {
    Peer peer([](PeerConnection & c) { c.WaitClosed(); });
    Instance * s = RecordingSocket::Make(record);
    ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    EXPECT_TRUE(zovra::net::network.networkInitialized);
    zovra::net::Network_Terminate();
    EXPECT_FALSE(Socket::connected.Get(s));
    peer.Join();
    eInstance_DecRef(s);
  }
  zovra::net::Network_Terminate();
  EXPECT_EQ(record.disconnects.size(), 3u);
}

}  // namespace
