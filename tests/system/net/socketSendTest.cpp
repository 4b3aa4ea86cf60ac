/* A peer that stops reading: a socket processed alone gives up its send by the send time-out or
   when another thread disconnects it; a shared socket never waits in Send, bounds what it keeps
   for the peer, and reports the queue overdue. The peers never read until the test lets them, and
   let themselves go after BOUND_MS: a send that only ended because the peer gave up fails. The
   deadline holds across the wrap of the system's tick count. */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/common/tickWrap.h"
#include "tests/system/net/netFixture.h"
#include "tests/system/net/peer.h"
#include "tests/system/net/recordingSocket.h"

using namespace zovra::com;
using zovra::net::Socket;

namespace {

/* More than any socket buffer of a loopback connection holds. */
constexpr int BIG = 32 << 20;

class SocketSendTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<RecordingSocket>(app), nullptr);
    letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  void TearDown() override {
    CloseHandle(letGo);
    NetFixture::TearDown();
  }

  /* A peer that reads nothing until `letGo` (or the bound), then reads to the end. */
  Peer StalledPeer() {
    return Peer([this](PeerConnection & c) {
      peerGaveUp = WaitForSingleObject(letGo, BOUND_MS) != WAIT_OBJECT_0;
      received = c.ReadToEnd(BIG * 2);
    });
  }

  Instance * Connect(int port, bool alone) {
    Instance * s = RecordingSocket::Make(record);
    Socket::processAlone.Set(s, alone);
    EXPECT_TRUE(Socket::Connect(s, "127.0.0.1", port));
    return s;
  }

  HANDLE letGo = nullptr;
  std::atomic<bool> peerGaveUp = false;
  std::string received;
  Record record;
};

/* Also when the system's tick count wraps while the send waits for room. */
TEST_F(SocketSendTest, ABlockingSendEndsByItsDeadline) {
  const struct {
    const char * name;
    double wrapIn; /* seconds until the tick count wraps; negative: no wrap near */
    double sendTimeOut;
  } cases[] = {
      {"no wrap", -1, 0.5},
      {"the tick count wraps during the wait", 0.5, 1.5},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    ResetEvent(letGo);
    peerGaveUp = false;
    received.clear();
    Peer peer = StalledPeer();
    Instance * s = Connect(peer.port, true);
    Socket::sendTimeOut.Set(s, c.sendTimeOut);
    const std::string big(BIG, 'b');
    if (c.wrapIn >= 0) testkit::WrapTickIn(c.wrapIn);
    EXPECT_FALSE(Socket::Send(s, big.data(), BIG));
    SetEvent(letGo);
    Socket::Disconnect(s, zovra::net::remoteClosed);
    peer.Join();
    EXPECT_FALSE(peerGaveUp);
    EXPECT_LT(received.size(), big.size());
    eInstance_DecRef(s);
  }
}

TEST_F(SocketSendTest, DisconnectFromAnotherThreadEndsABlockingSend) {
  Peer peer = StalledPeer();
  Instance * s = Connect(peer.port, true);
  EXPECT_EQ(Socket::sendTimeOut.Get(s), 0.0); /* no deadline of its own */
  std::atomic<bool> sending = false;
  std::thread stopper([&] {
    while (!sending) ::Sleep(1);
    /* Whether the send waits already or not: it must end either way. */
    Socket::Disconnect(s, zovra::net::remoteClosed);
  });
  const std::string big(BIG, 'd');
  sending = true;
  EXPECT_FALSE(Socket::Send(s, big.data(), BIG));
  SetEvent(letGo);
  stopper.join();
  peer.Join();
  EXPECT_FALSE(peerGaveUp);
  eInstance_DecRef(s);
}

/* Nobody dispatches here: what the system does not take waits in the queue, which stops at its
   limit; the sends all return at once, and the queue is reported overdue after the time-out. */
TEST_F(SocketSendTest, ASharedSendNeverWaitsAndKeepsAtMostItsLimit) {
  Peer peer = StalledPeer();
  Instance * s = Connect(peer.port, false);
  constexpr uint LIMIT = 4 << 20;
  Socket::sendLimit.Set(s, LIMIT);
  Socket::sendTimeOut.Set(s, 0.3);
  const std::string chunk(256 << 10, 'q');
  int accepted = 0, refused = 0;
  for (int i = 0; i < 64; i++) {
    if (Socket::Send(s, chunk.data(), (int)chunk.size()))
      accepted++;
    else
      refused++;
    EXPECT_LE(Socket::queuedBytes.Get(s), LIMIT);
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
  EXPECT_GT(Socket::queuedBytes.Get(s), 0u);
  bool overdue = false;
  for (DWORD start = GetTickCount(); !overdue && GetTickCount() - start < BOUND_MS; ::Sleep(10))
    overdue = zovra::net::Socket_OutputOverdue(s);
  EXPECT_TRUE(overdue);
  SetEvent(letGo);
  Socket::Disconnect(s, zovra::net::remoteClosed);
  peer.Join();
  EXPECT_FALSE(peerGaveUp);
  eInstance_DecRef(s);
}

/* A queue that moves is not overdue, and bytes leave in the order they were given. */
TEST_F(SocketSendTest, QueuedBytesGoOutInOrderOnceThePeerReads) {
  Peer peer = StalledPeer();
  Instance * s = Connect(peer.port, false);
  Socket::sendTimeOut.Set(s, 60);
  std::string sent;
  for (int i = 0; Socket::queuedBytes.Get(s) == 0 && i < 256; i++) {
    const std::string chunk(64 << 10, (char)('a' + i % 26));
    ASSERT_TRUE(Socket::Send(s, chunk.data(), (int)chunk.size()));
    sent += chunk;
  }
  ASSERT_GT(Socket::queuedBytes.Get(s), 0u);
  const std::string tail = "the end";
  ASSERT_TRUE(Socket::Send(s, tail.data(), (int)tail.size()));
  sent += tail;
  EXPECT_FALSE(zovra::net::Socket_OutputOverdue(s));
  SetEvent(letGo);
  for (DWORD start = GetTickCount(); Socket::queuedBytes.Get(s) > 0 && GetTickCount() - start < BOUND_MS; ::Sleep(1))
    zovra::net::Socket_FlushOutput(s);
  EXPECT_EQ(Socket::queuedBytes.Get(s), 0u);
  Socket::Disconnect(s, zovra::net::remoteClosed);
  peer.Join();
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size();
  eInstance_DecRef(s);
}

}  // namespace
