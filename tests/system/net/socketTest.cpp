/* Sockets against an independent peer on 127.0.0.1: connecting, the packet framing, sending,
   processing on the owner's thread and disconnection codes.

   The sockets here process themselves (processAlone) and are pumped with ProcessTimeOut by the
   test, so callbacks run on the test's thread; the dispatch on a GUI thread is tested in
   tests/gui. The peer is plain Winsock on a thread of its own (peer.h). */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/waitFor.h"
#include "tests/system/net/fullBacklog.h"
#include "tests/system/net/netFixture.h"
#include "tests/system/net/peer.h"
#include "tests/system/net/recordingSocket.h"
#include "tests/system/net/servedAlone.h"
#include "tests/system/net/stalledResolver.h"

using namespace zovra::com;
using zovra::net::Service;
using zovra::net::Socket;

namespace {

/* What a NestingSocket was offered, and the loop its handler runs on the first offer. */
struct Offers {
  std::vector<std::string> offers;
  int depth = 0, deepest = 0;
  std::function<void(Instance *)> loop;
};

uint Nesting_OnReceive(Instance * self, const byte * buffer, uint count);

/* Takes every byte it is offered; on its first offer its handler runs a loop of its own before
   it returns, as a handler that opens a modal box does. */
struct NestingSocket : RuntimeClass<NestingSocket> {
  static constexpr ClassDeclaration declaration{"test::NestingSocket", "test::RecordingSocket", normalClass,
                                                publicAccess};
  struct Data {
    Offers * offers;
  };
  static void Describe(ClassBuilder<NestingSocket> & c) {
    c.Member("offers", "void *", &Data::offers);
    c.Override(Socket::OnReceive, Nesting_OnReceive);
  }
};

uint Nesting_OnReceive(Instance * self, const byte * buffer, uint count) {
  Offers * o = NestingSocket::Of(self)->offers;
  o->offers.emplace_back(reinterpret_cast<const char *>(buffer), count);
  o->deepest = std::max(o->deepest, ++o->depth);
  if (o->offers.size() == 1) o->loop(self);
  o->depth--;
  return count;
}

void Quitting_OnReceivePacket(Instance * self, void * packet);

/* Records its packets; the packet "bye" makes its handler end the connection, noting how many
   bytes the buffer still held behind it. */
struct QuittingSocket : RuntimeClass<QuittingSocket> {
  static constexpr ClassDeclaration declaration{"test::QuittingSocket", "test::RecordingSocket", normalClass,
                                                publicAccess};
  struct Data {
    uint heldBehind;
  };
  static void Describe(ClassBuilder<QuittingSocket> & c) {
    c.Member("heldBehind", "uint", &Data::heldBehind);
    c.Override(Socket::OnReceivePacket, Quitting_OnReceivePacket);
  }
};

void Quitting_OnReceivePacket(Instance * self, void * packet) {
  RecordingSocket_OnReceivePacket(self, packet);
  const std::string bye = PacketBytes("bye");
  /* The size field first: a shorter packet is not read past its end. */
  if (memcmp(packet, bye.data(), 4) != 0 || memcmp(packet, bye.data(), bye.size()) != 0) return;
  QuittingSocket::Of(self)->heldBehind = Socket::Of(self)->receivedBytes;
  Socket::Disconnect(self, zovra::net::remoteClosed);
}

void Reusing_OnAccept(Instance * self);

/* A service that accepts into the one socket it is given. */
struct ReusingAcceptor : RuntimeClass<ReusingAcceptor> {
  static constexpr ClassDeclaration declaration{"test::ReusingAcceptor", "zovra::net::Service", normalClass,
                                                publicAccess};
  struct Data {
    Instance * socket;
  };
  static void Describe(ClassBuilder<ReusingAcceptor> & c) {
    c.Member("socket", "void *", &Data::socket);
    c.Override(Service::OnAccept, Reusing_OnAccept);
  }
};

void Reusing_OnAccept(Instance * self) { Socket::service.Set(ReusingAcceptor::Of(self)->socket, self); }

class SocketTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<RecordingSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<AsyncSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<NestingSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<QuittingSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<ReusingAcceptor>(app), nullptr);
  }

  /* A recording socket processed by the test's own calls, connected to 127.0.0.1:port. */
  Instance * ConnectAlone(int port) {
    Instance * s = RecordingSocket::Make(record);
    Socket::processAlone.Set(s, 1);
    EXPECT_TRUE(Socket::Connect(s, "127.0.0.1", port));
    return s;
  }

  /* Pumps `s` until `done` or BOUND_MS pass; true when done. */
  template <typename Done>
  bool PumpUntil(Instance * s, Done done) {
    DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > BOUND_MS) return false;
      if (!Socket::ProcessTimeOut(s, 0.1)) ::Sleep(1);
    }
    return true;
  }

  /* Lets `s` process what it reads, on this thread, until `done` or BOUND_MS pass. */
  template <typename Done>
  static bool ServeUntil(Instance * s, Done done) {
    for (DWORD start = GetTickCount(); !done();) {
      if (GetTickCount() - start > BOUND_MS) return false;
      if (!ProcessWhenReadable(s, 0.1)) ::Sleep(1);
    }
    return true;
  }

  Record record;
};

TEST_F(SocketTest, SynchronousConnectReachesThePeer) {
  Peer peer([](PeerConnection & c) { c.WaitClosed(); });
  Instance * s = ConnectAlone(peer.port);
  EXPECT_TRUE(Socket::connected.Get(s));
  EXPECT_STREQ(Socket::inetAddress.Get(s), "127.0.0.1");
  EXPECT_EQ(Socket::inetPort.Get(s), peer.port);
  /* The network list holds the connected socket: only Disconnect ends it. */
  eInstance_IncRef(s);
  eInstance_DecRef(s);
  EXPECT_TRUE(record.disconnects.empty());
  Socket::Disconnect(s, zovra::net::remoteClosed);
  peer.Join();
  EXPECT_EQ(peer.accepted, 1);
  ASSERT_EQ(record.disconnects.size(), 1u);
  EXPECT_EQ(record.disconnects[0], zovra::net::remoteClosed);
  EXPECT_FALSE(Socket::connected.Get(s));
  eInstance_DecRef(s);
  EXPECT_EQ(record.disconnects.size(), 1u);
}

TEST_F(SocketTest, SynchronousConnectFailuresKeepTheirCode) {
  const struct {
    const char * name;
    const char * address;
    int port;
    int code;
  } cases[] = {
      {"refused", "127.0.0.1", ClosedPort(), zovra::net::connectFailed},
      {"unknown name", "no such host", 80, zovra::net::resolveFailed},
      {"no address", nullptr, 80, zovra::net::resolveFailed},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Record r;
    Instance * s = RecordingSocket::Make(r);
    EXPECT_FALSE(Socket::Connect(s, c.address, c.port));
    EXPECT_FALSE(Socket::connected.Get(s));
    EXPECT_TRUE(r.disconnects.empty());
    /* The failure is reported once, when the socket is closed. */
    eInstance_DecRef(s);
    ASSERT_EQ(r.disconnects.size(), 1u);
    EXPECT_EQ(r.disconnects[0], c.code);
  }
}

/* A connect nobody answers lasts until the system gives up, minutes later: Disconnect from
   another thread ends it. Disconnected again until Connect returns, since a Disconnect that comes
   before the attempt begins is forgotten by it. */
TEST_F(SocketTest, DisconnectEndsASynchronousConnectNobodyAnswers) {
  FullBacklog silent;
  ASSERT_TRUE(silent.Full());
  Instance * s = RecordingSocket::Make(record);
  Socket::processAlone.Set(s, 1);
  std::atomic<bool> returned = false;
  bool connected = true;
  std::thread connecting([&] {
    connected = Socket::Connect(s, "127.0.0.1", silent.Port());
    returned = true;
  });
  for (DWORD start = GetTickCount(); !returned && GetTickCount() - start < BOUND_MS; ::Sleep(50))
    Socket::Disconnect(s, zovra::net::remoteClosed);
  EXPECT_TRUE(returned);
  connecting.join();
  EXPECT_FALSE(connected);
  EXPECT_FALSE(Socket::connected.Get(s));
  eInstance_DecRef(s);
}

/* With a connect time-out the same connect fails by itself once it has passed, the handle given
   back; a Disconnect ends it only if it does not. */
TEST_F(SocketTest, AConnectNobodyAnswersFailsAfterItsTimeOut) {
  FullBacklog silent;
  ASSERT_TRUE(silent.Full());
  Instance * s = RecordingSocket::Make(record);
  Socket::processAlone.Set(s, 1);
  Socket::connectTimeOut.Set(s, 0.5);
  std::atomic<bool> returned = false;
  bool connected = true;
  std::thread connecting([&] {
    connected = Socket::Connect(s, "127.0.0.1", silent.Port());
    returned = true;
  });
  for (DWORD start = GetTickCount(); !returned && GetTickCount() - start < BOUND_MS;) ::Sleep(20);
  EXPECT_TRUE(returned);
  while (!returned) {
    Socket::Disconnect(s, zovra::net::remoteClosed);
    ::Sleep(50);
  }
  connecting.join();
  EXPECT_FALSE(connected);
  EXPECT_FALSE(Socket::connected.Get(s));
  eInstance_DecRef(s);
}

/* A name server that does not answer is bounded by the connect time-out too: the attempt fails
   as an unknown name while the resolution still waits, and its late end touches nothing. */
TEST_F(SocketTest, ANameNobodyResolvesFailsAfterTheConnectTimeOut) {
  StalledResolver stalled;
  const int asked = StalledResolver::Asked();
  Instance * s = RecordingSocket::Make(record);
  Socket::processAlone.Set(s, 1);
  Socket::connectTimeOut.Set(s, 0.5);
  EXPECT_FALSE(Socket::Connect(s, "pacs.example", 104));
  EXPECT_EQ(StalledResolver::Asked(), asked + 1);
  EXPECT_EQ(StalledResolver::Waiting(), 1) << "the connect waited for the resolution to end";
  EXPECT_FALSE(Socket::connected.Get(s));
  eInstance_DecRef(s);
  ASSERT_EQ(record.disconnects.size(), 1u);
  EXPECT_EQ(record.disconnects[0], zovra::net::resolveFailed);
}

TEST_F(SocketTest, TwoPacketsInOneSegmentArriveOnePerPass) {
  Peer peer([](PeerConnection & c) {
    c.SendText(PacketBytes("first") + PacketBytes("second!"));
    c.WaitClosed();
  });
  Instance * s = ConnectAlone(peer.port);
  ASSERT_TRUE(PumpUntil(s, [&] { return record.Packets() >= 1; }));
  EXPECT_EQ(record.Packets(), 1u);
  /* The second comes from the bytes held, without new data. */
  EXPECT_TRUE(Socket::ProcessTimeOut(s, 5));
  ASSERT_EQ(record.Packets(), 2u);
  EXPECT_EQ(record.packets[0], PacketBytes("first"));
  EXPECT_EQ(record.packets[1], PacketBytes("second!"));
  Socket::Disconnect(s, zovra::net::remoteClosed);
  eInstance_DecRef(s);
}

TEST_F(SocketTest, APacketSplitOverSegmentsArrivesOnceWhole) {
  const std::string packet = PacketBytes(std::string(300, 'p'));
  std::atomic<bool> allSent = false;
  Peer peer([&](PeerConnection & c) {
    const size_t cuts[] = {0, 2, 3, 5, 150, packet.size()};
    for (size_t i = 0; i + 1 < std::size(cuts); i++) {
      c.SendAll(packet.data() + cuts[i], cuts[i + 1] - cuts[i]);
      ::Sleep(30);
    }
    allSent = true;
    c.WaitClosed();
  });
  Instance * s = ConnectAlone(peer.port);
  ASSERT_TRUE(PumpUntil(s, [&] { return record.Packets() >= 1; }));
  /* Every segment is out and no byte of them is left unread: one more pass delivers nothing. */
  ASSERT_TRUE(testkit::WaitFor([&] { return allSent.load(); }));
  EXPECT_FALSE(BytesWaiting(s)) << "bytes of the packet are still unread";
  Socket::ProcessTimeOut(s, 0.1);
  ASSERT_EQ(record.Packets(), 1u);
  EXPECT_EQ(record.packets[0], packet);
  Socket::Disconnect(s, zovra::net::remoteClosed);
  eInstance_DecRef(s);
}

TEST_F(SocketTest, ASizeFieldTheFramingRefusesEndsTheConnection) {
  const std::string sizes[] = {
      std::string("\0\0\0\0", 4),         /* 0: would be delivered again on every pass */
      std::string("\3\0\0\0xyz", 7),      /* 3: shorter than the size field itself */
      std::string("\1\0\1\0", 4),         /* 65537: beyond the receive limit set below */
      std::string("\xff\xff\xff\xff", 4), /* 4 GiB */
  };
  for (const std::string & bytes : sizes) {
    SCOPED_TRACE((unsigned char)bytes[0]);
    Record r;
    bool closed = false;
    Peer peer([&](PeerConnection & c) {
      c.SendText(PacketBytes("fine") + bytes);
      closed = c.WaitClosed();
    });
    Instance * s = RecordingSocket::Make(r);
    Socket::processAlone.Set(s, 1);
    Socket::receiveLimit.Set(s, 65536);
    ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    ASSERT_TRUE(PumpUntil(s, [&] { return r.Disconnects() >= 1; }));
    peer.Join();
    EXPECT_TRUE(closed);
    ASSERT_EQ(r.packets.size(), 1u);
    EXPECT_EQ(r.packets[0], PacketBytes("fine"));
    ASSERT_EQ(r.disconnects.size(), 1u);
    EXPECT_EQ(r.disconnects[0], zovra::net::protocolError);
    eInstance_DecRef(s);
    EXPECT_EQ(r.disconnects.size(), 1u);
  }
}

/* A handler's own loop (a modal box's) serves the network while the handler has not returned.
   Its passes never offer the socket's bytes again, nor those that came meanwhile: every byte
   is offered once, in order, after the handler returned, and none is lost. Processed alone, the
   loop's pass is the socket's own; shared, it is a dispatch pass, and the network thread does
   not watch the socket until its pass is over. */
TEST_F(SocketTest, AHandlersOwnLoopIsNotOfferedItsBytesAgain) {
  const std::string first = "the bytes being handled", later = "bytes that came while the handler's loop ran";
  const struct {
    const char * name;
    bool alone;
  } cases[] = {{"processed alone", true}, {"shared", false}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE looping = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Peer peer([&](PeerConnection & p) {
      p.SendText(first);
      WaitForSingleObject(looping, BOUND_MS);
      p.SendText(later);
      p.WaitClosed();
    });
    Offers offers;
    bool watchedInPass = true;
    offers.loop = [&](Instance * s) {
      const auto handle = Socket::Of(s)->handle;
      watchedInPass = zovra::net::SocketSet_Has(zovra::net::network.readSet, handle);
      SetEvent(looping);
      EXPECT_TRUE(testkit::WaitFor([&] { return BytesWaiting(s); })) << "the later bytes never arrived";
      for (int pass = 0; pass < 3; pass++) {
        if (c.alone) {
          Socket::ProcessTimeOut(s, 0.05);
        } else {
          /* What a dispatch pass does with a readable handle. */
          zovra::net::SocketSet readable{};
          zovra::net::SocketSet_Add(readable, handle);
          zovra::net::Socket_ProcessEvents(s, &readable, nullptr, nullptr);
        }
      }
    };
    Record r;
    Instance * s = NestingSocket::New();
    eInstance_IncRef(s);
    RecordingSocket::Of(s)->record = &r;
    NestingSocket::Of(s)->offers = &offers;
    Socket::processAlone.Set(s, c.alone);
    ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    std::string taken;
    ASSERT_TRUE(PumpUntil(s, [&] {
      taken.clear();
      for (const auto & o : offers.offers) taken += o;
      return taken.size() >= first.size() + later.size();
    }));
    EXPECT_EQ(taken, first + later);
    EXPECT_EQ(offers.deepest, 1);
    if (!c.alone) {
      EXPECT_FALSE(watchedInPass);
      EXPECT_TRUE(zovra::net::SocketSet_Has(zovra::net::network.readSet, Socket::Of(s)->handle));
    }
    Socket::Disconnect(s, zovra::net::remoteClosed);
    peer.Join();
    eInstance_DecRef(s);
    CloseHandle(looping);
  }
}

TEST_F(SocketTest, SendfIsCutAt1024Characters) {
  std::string received;
  Peer peer([&](PeerConnection & c) { received = c.ReadToEnd(); });
  Instance * s = ConnectAlone(peer.port);
  const std::string longText(2000, 'x');
  EXPECT_TRUE(Socket::Sendf(s, "%s-%d", longText.c_str(), 7));
  EXPECT_TRUE(Socket::Sendf(s, "|%d|", 42));
  Socket::Disconnect(s, zovra::net::remoteClosed);
  peer.Join();
  EXPECT_EQ(received, std::string(1024, 'x') + "|42|");
  eInstance_DecRef(s);
}

TEST_F(SocketTest, TenMegabytesArriveWholeBothWays) {
  std::string big(10 << 20, '\0');
  for (size_t i = 0; i < big.size(); i++) big[i] = (char)(i * 2654435761u >> 13);
  const std::string packet = PacketBytes(big);
  std::string received;
  Peer peer([&](PeerConnection & c) {
    received = c.ReadExactly(big.size());
    c.SendAll(packet.data(), packet.size());
    c.WaitClosed();
  });
  Instance * s = ConnectAlone(peer.port);
  EXPECT_TRUE(Socket::Send(s, big.data(), (int)big.size()));
  ASSERT_TRUE(PumpUntil(s, [&] { return record.Packets() >= 1; }));
  Socket::Disconnect(s, zovra::net::remoteClosed);
  peer.Join();
  EXPECT_TRUE(received == big);
  EXPECT_TRUE(record.packets[0] == packet);
  eInstance_DecRef(s);
}

TEST_F(SocketTest, ProcessTimeOutAnswersFalseWhenNothingWholeArrives) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Peer peer([&](PeerConnection & c) {
    c.SendText(PacketBytes("half a packet").substr(0, 9));
    WaitForSingleObject(done, BOUND_MS);
  });
  Instance * s = ConnectAlone(peer.port);
  /* The half packet is read once; after that nothing new comes, and the socket waits for it
     instead of offering the same bytes again and again. */
  Socket::ProcessTimeOut(s, 2);
  EXPECT_FALSE(Socket::ProcessTimeOut(s, 0.5));
  EXPECT_FALSE(Socket::ProcessTimeOut(s, 0.2));
  EXPECT_EQ(record.Packets(), 0u);
  SetEvent(done);
  ASSERT_TRUE(PumpUntil(s, [&] { return record.Disconnects() >= 1; }));
  EXPECT_EQ(record.disconnects[0], zovra::net::remoteClosed);
  eInstance_DecRef(s);
  CloseHandle(done);
}

/* What a connection leaves unread goes with it, however it ended: the socket's next connection
   is read from its peer's first byte. The first peer sends a packet and, in the same segment, the
   head of another; the connection ends by Disconnect outside a pass, by Disconnect from the
   packet's handler (in the pass that read the head), or by the peer's close. Then the same socket
   connects to a second peer, or is accepted from one, whose packet must arrive whole and alone.
   A shared socket's passes are run here as a dispatch pass runs them, on one thread. */
TEST_F(SocketTest, ANewConnectionIsReadFromItsPeersFirstByte) {
  enum End { outsidePass, inPass, peerCloses };
  const struct {
    const char * name;
    End end;
    bool alone;
    bool accepted; /* else connected */
  } cases[] = {
      {"Disconnect outside a pass, processed alone", outsidePass, true, false},
      {"Disconnect outside a pass, shared", outsidePass, false, false},
      {"Disconnect in the pass, processed alone", inPass, true, false},
      {"Disconnect in the pass, shared", inPass, false, false},
      {"the peer closes, processed alone", peerCloses, true, false},
      {"the peer closes, shared", peerCloses, false, false},
      {"Disconnect outside a pass, then accepted", outsidePass, true, true},
      {"Disconnect in the pass, then accepted", inPass, true, true},
  };
  /* The head of a 12-byte packet: its size field would take the next connection's first bytes. */
  const std::string head = PacketBytes("unfinish").substr(0, 6);
  const std::string next = PacketBytes("from the second peer");
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Record r;
    Instance * s = QuittingSocket::New();
    eInstance_IncRef(s);
    RecordingSocket::Of(s)->record = &r;
    Socket::processAlone.Set(s, c.alone);
    const std::string first = PacketBytes(c.end == inPass ? "bye" : "whole");
    Peer firstPeer([&](PeerConnection & p) {
      p.SendText(first + head);
      if (c.end != peerCloses) p.WaitClosed();
    });
    ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", firstPeer.port));
    if (c.end == outsidePass) {
      ASSERT_TRUE(ServeUntil(s, [&] {
        return r.Packets() == 1 && !Socket::Of(s)->leftOver && Socket::Of(s)->receivedBytes == head.size();
      })) << "the head never waited in the buffer";
      Socket::Disconnect(s, zovra::net::remoteClosed);
    } else {
      ASSERT_TRUE(ServeUntil(s, [&] { return r.Disconnects() == 1; }));
      if (c.end == inPass) {
        ASSERT_EQ(QuittingSocket::Of(s)->heldBehind, head.size()) << "the head came later";
      }
    }
    firstPeer.Join();
    ASSERT_EQ(r.Disconnects(), 1u);

    std::optional<Peer> secondPeer;
    Instance * service = nullptr;
    PeerConnection client;
    if (c.accepted) {
      service = StartAlone(ReusingAcceptor::New());
      ReusingAcceptor::Of(service)->socket = s;
      ASSERT_TRUE(ConnectPeer(Service::port.Get(service), client));
      ASSERT_TRUE(ProcessOne(service));
      ASSERT_EQ(Socket::service.Get(s), service);
      client.SendText(next);
    } else {
      secondPeer.emplace([&](PeerConnection & p) {
        p.SendText(next);
        p.WaitClosed();
      });
      ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", secondPeer->port));
    }
    EXPECT_TRUE(ServeUntil(s, [&] { return r.Packets() >= 2 || r.Disconnects() >= 2; }));
    EXPECT_EQ(r.packets, (std::vector<std::string>{first, next}));
    EXPECT_EQ(r.Disconnects(), 1u);
    Socket::Disconnect(s, zovra::net::remoteClosed);
    client.Close();
    if (service) eInstance_DecRef(service);
    if (secondPeer) secondPeer->Join();
    eInstance_DecRef(s);
  }
}

/* A shared socket whose peer stopped reading keeps output queued past its Disconnect (which
   flushes once without waiting): the next peer, connected to or accepted from, gets only what is
   sent to it. Nobody dispatches here, so the queue stays until the next send. */
TEST_F(SocketTest, ANewConnectionSendsNothingOfTheLastOnesOutput) {
  const struct {
    const char * name;
    bool accepted; /* else connected */
  } cases[] = {
      {"connected", false},
      {"accepted", true},
  };
  const std::string fresh = PacketBytes("to the second peer");
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Record r;
    Instance * s = RecordingSocket::Make(r);
    eInstance_IncRef(s);
    HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Peer stalled([&](PeerConnection & p) {
      WaitForSingleObject(letGo, BOUND_MS);
      p.WaitClosed();
    });
    ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", stalled.port));
    /* Well past what the system took: Disconnect's one flush meets a full buffer, however much
       room the system found meanwhile. */
    const std::string chunk(64 << 10, 'o');
    for (int i = 0; Socket::queuedBytes.Get(s) < (1u << 20) && i < 512; i++)
      ASSERT_TRUE(Socket::Send(s, chunk.data(), (int)chunk.size()));
    Socket::Disconnect(s, zovra::net::remoteClosed);
    ASSERT_GT(Socket::queuedBytes.Get(s), 0u) << "nothing was left waiting";

    std::string got;
    std::optional<Peer> secondPeer;
    Instance * service = nullptr;
    PeerConnection client;
    if (c.accepted) {
      service = StartAlone(ReusingAcceptor::New());
      ReusingAcceptor::Of(service)->socket = s;
      ASSERT_TRUE(ConnectPeer(Service::port.Get(service), client));
      ASSERT_TRUE(ProcessOne(service));
      ASSERT_EQ(Socket::service.Get(s), service);
    } else {
      secondPeer.emplace([&](PeerConnection & p) { got = p.ReadExactly(fresh.size()); });
      ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", secondPeer->port));
    }
    EXPECT_TRUE(Socket::Send(s, fresh.data(), (int)fresh.size()));
    if (c.accepted) got = client.ReadExactly(fresh.size());
    Socket::Disconnect(s, zovra::net::remoteClosed);
    if (secondPeer) secondPeer->Join();
    EXPECT_EQ(got, fresh);
    SetEvent(letGo);
    stalled.Join();
    client.Close();
    if (service) eInstance_DecRef(service);
    CloseHandle(letGo);
    eInstance_DecRef(s);
  }
}

TEST_F(SocketTest, OnDisconnectComesOnceWhenThePeerCloses) {
  Peer peer([&](PeerConnection & p) { p.SendText(PacketBytes("last words")); });
  Instance * s = ConnectAlone(peer.port);
  ASSERT_TRUE(PumpUntil(s, [&] { return record.Disconnects() >= 1; }));
  EXPECT_FALSE(Socket::connected.Get(s));
  EXPECT_FALSE(Socket::ProcessTimeOut(s, 0.1));
  Socket::Disconnect(s, zovra::net::remoteLost);
  eInstance_DecRef(s);
  ASSERT_EQ(record.disconnects.size(), 1u);
  EXPECT_EQ(record.disconnects[0], zovra::net::remoteClosed);
  EXPECT_EQ(record.packets.size(), 1u);
}

TEST_F(SocketTest, DisconnectOfANeverConnectedSocketDeliversNothing) {
  Instance * s = RecordingSocket::Make(record);
  Socket::Disconnect(s, zovra::net::remoteClosed);
  EXPECT_TRUE(record.disconnects.empty());
  EXPECT_EQ(s->_refCount, 1);
  eInstance_DecRef(s);
  EXPECT_TRUE(record.disconnects.empty());
}

TEST_F(SocketTest, AConnectedSocketRefusesASecondConnect) {
  Peer peer([](PeerConnection & c) { c.WaitClosed(); }, 1);
  Instance * s = ConnectAlone(peer.port);
  EXPECT_FALSE(Socket::Connect(s, "127.0.0.1", peer.port));
  EXPECT_TRUE(Socket::connected.Get(s));
  Socket::Disconnect(s, zovra::net::remoteClosed);
  eInstance_DecRef(s);
}

TEST_F(SocketTest, HostNamesResolveToDottedText) {
  char address[16] = "unchanged";
  EXPECT_TRUE(zovra::net::GetAddressFromName("127.0.0.1", address));
  EXPECT_STREQ(address, "127.0.0.1");
  EXPECT_TRUE(zovra::net::GetAddressFromName("localhost", address));
  EXPECT_STREQ(address, "127.0.0.1");
  strcpy(address, "unchanged");
  EXPECT_FALSE(zovra::net::GetAddressFromName("no such host", address));
  EXPECT_STREQ(address, "unchanged");
  char name[256];
  EXPECT_TRUE(zovra::net::GetHostName(name, sizeof name));
  EXPECT_GT(strlen(name), 0u);
}

}  // namespace
