/* The upper layer's state table at a running listener and at the requester: which PDU may arrive
 * when, the abort that answers any other, the association time-out, and a listener pass that
 * silent connections do not slow down. The listener is served on this thread by
 * DICOMService::Serve, as a listener processed alone is; its peers are plain Winsock threads
 * using the PDU builders of dicomPeerScript.h. */
#include <atomic>
#include <functional>
#include <thread>

#include "object/memory/memory.h"
#include "system/clock.h"
#include "tests/dicom/dicomPeerScript.h"

/* After the peer kit, which brings the Windows types it needs. */
#include <psapi.h>

using namespace zovra::com;
using namespace zovra::dicom;
using zovra::net::Service;
using zovra::net::Socket;

static const char * IMPLICIT = "1.2.840.10008.1.2";
static const char * VERIFICATION = "1.2.840.10008.1.1";

/* The A-ABORT every unexpected PDU gets: service provider, unexpected PDU. */
static const Bytes UNEXPECTED_ABORT = {7, 0, 0, 0, 0, 4, 0, 0, 2, 2};

static Bytes EchoRequest(uint16 id = 3) {
  Instance * c = DICOMObject::Make(true, false);
  DICOMObject::AddUI(c, 0, 0x0002, VERIFICATION);
  DICOMObject::AddUS(c, 0, 0x0100, 0x0030);
  DICOMObject::AddUS(c, 0, 0x0110, id);
  DICOMObject::AddUS(c, 0, 0x0800, 0x0101);
  return DataPDU(c);
}

static Bytes VerificationRQ() { return AssociateRQ("SHEETRELAY", {{1, VERIFICATION, {IMPLICIT}}}); }

/* The test process's resident memory, in bytes. */
static size_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  /* Kernel32's own entry: the test program links no psapi. */
  using Query = BOOL(WINAPI *)(HANDLE, PROCESS_MEMORY_COUNTERS *, DWORD);
  static const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "K32GetProcessMemoryInfo")));
  return query && query(GetCurrentProcess(), &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

class AssociationStateTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    service = StartAlone(DICOMService::New());
    DICOMService::aeTitle.Set(service, "SHEETRELAY");
    port = Service::port.Get(service);
  }
  void TearDown() override {
    Service::Stop(service);
    eInstance_DecRef(service);
    ServicesFixture::TearDown();
  }

  /* Runs `client` on a thread of its own and serves the listener, each pass waiting up to
     `wait` seconds, until `done` holds (once the client has returned, unless `whileRunning`);
     false when that does not happen within the bound. */
  bool Serve(const std::function<void()> & client, const std::function<bool()> & done, double wait = 0.05,
             bool whileRunning = false) {
    std::atomic<bool> returned = false;
    std::thread peer([&] {
      client();
      returned = true;
    });
    bool finished = false;
    for (DWORD start = GetTickCount(); !finished && GetTickCount() - start < BOUND_MS;) {
      DICOMService::Serve(service, wait);
      finished = (returned || whileRunning) && done();
    }
    if (!finished)
      while (Instance * c = Service::firstClient.Get(service)) Socket::Disconnect(c, zovra::net::remoteClosed);
    peer.join();
    return finished;
  }
  bool NoClients() { return Service::firstClient.Get(service) == nullptr; }
  int Clients() {
    int n = 0;
    for (Instance * c = Service::firstClient.Get(service); c; c = Socket::next.Get(c)) n++;
    return n;
  }

  /* A proper verification: association, C-ECHO answered with success, release. */
  bool EchoSucceeds() {
    Bytes ac, rsp, rp;
    const bool served = Serve(
        [&] {
          PeerConnection c;
          if (ConnectPeer(port, c)) {
            const Bytes request = Join({VerificationRQ(), EchoRequest()});
            c.SendAll(request.data(), request.size());
            ac = ReadPDU(c);
            rsp = ReadPDU(c);
            const Bytes release = PduOf(5, {0, 0, 0, 0});
            c.SendAll(release.data(), release.size());
            rp = ReadPDU(c);
          }
          c.Close();
        },
        [&] { return NoClients(); });
    if (!served || ac.empty() || ac[0] != 2 || rsp.size() <= 12 || rsp[0] != 4) return false;
    Instance * response = ObjectOf(rsp);
    const bool success =
        DICOMObject::GetUS(response, 0, 0x0100) == 0x8030 && DICOMObject::GetUS(response, 0, 0x0900) == 0x0000;
    eInstance_DecRef(response);
    return success && rp == PduOf(6, {0, 0, 0, 0});
  }

  Instance * service = nullptr;
  int port = 0;
};

/* Every PDU that does not belong where it arrives gets an A-ABORT (2, 2), the connection closed,
   a console line, and nothing else; a proper C-ECHO right after still succeeds. */
TEST_F(AssociationStateTest, ListenerAbortsUnexpectedPDUs) {
  const struct {
    const char * name;
    Bytes sent;                 /* what the peer sends */
    std::vector<Bytes> answers; /* what the listener sends back before its abort */
    const char * line;
  } cases[] = {
      {"A-ASSOCIATE-AC first", AssociateAC({{1, 0, IMPLICIT}}), {}, "Unexpected A-ASSOCIATE-AC; Association Abort\n"},
      {"A-ASSOCIATE-RJ first", PduOf(3, {0, 1, 1, 7}), {}, "Unexpected A-ASSOCIATE-RJ; Association Abort\n"},
      {"P-DATA-TF first", EchoRequest(), {}, "Unexpected P-DATA-TF; Association Abort\n"},
      {"A-RELEASE-RQ first", PduOf(5, {0, 0, 0, 0}), {}, "Unexpected A-RELEASE-RQ; Association Abort\n"},
      {"A-RELEASE-RP first", PduOf(6, {0, 0, 0, 0}), {}, "Unexpected A-RELEASE-RP; Association Abort\n"},
      {"the header of an A-ASSOCIATE-AC alone", {2, 0, 0, 0}, {}, "Unexpected A-ASSOCIATE-AC; Association Abort\n"},
      {"A-ASSOCIATE-AC on a standing association",
       Join({VerificationRQ(), AssociateAC({{1, 0, IMPLICIT}})}),
       {{2}},
       "Unexpected A-ASSOCIATE-AC; Association Abort\n"},
      {"a second A-ASSOCIATE-RQ",
       Join({VerificationRQ(), VerificationRQ()}),
       {{2}},
       "Unexpected A-ASSOCIATE-RQ; Association Abort\n"},
      {"an A-ASSOCIATE-RQ after the release",
       Join({VerificationRQ(), PduOf(5, {0, 0, 0, 0}), VerificationRQ()}),
       {{2}, {6}},
       "Unexpected A-ASSOCIATE-RQ; Association Abort\n"},
  };
  for (const auto & c : cases) {
    seam = RecordingSeam();
    std::string wire;
    ASSERT_TRUE(Serve(
        [&] {
          PeerConnection p;
          if (ConnectPeer(port, p)) {
            p.SendAll(c.sent.data(), c.sent.size());
            wire = p.ReadToEnd();
          }
          p.Close();
        },
        [&] { return NoClients(); }))
        << c.name;
    const auto pdus = SplitPDUs(wire);
    ASSERT_EQ(pdus.size(), c.answers.size() + 1) << c.name;
    for (size_t i = 0; i < c.answers.size(); i++) EXPECT_EQ(pdus[i][0], c.answers[i][0]) << c.name;
    EXPECT_EQ(pdus.back(), UNEXPECTED_ABORT) << c.name;
    EXPECT_NE(seam.console.find(c.line), std::string::npos) << c.name << ": " << seam.console;
    EXPECT_TRUE(seam.boxes.empty()) << c.name;
    EXPECT_TRUE(EchoSucceeds()) << c.name;
  }
}

/* The requester, given an A-ASSOCIATE-RQ in place of an answer: an A-ABORT, the connection
   closed, and the operator's failure box (none for a socket served on its own thread). */
TEST_F(AssociationStateTest, RequesterAbortsARequest) {
  for (const bool processAlone : {false, true}) {
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    Socket::processAlone.Set(s, processAlone);
    ASSERT_TRUE(MyDICOMSocket::Connect(s, cEcho, "127.0.0.1", peer.port, "PACS", "ME"));
    Feed(s, VerificationRQ());
    EXPECT_FALSE(Socket::connected.Get(s));
    EXPECT_FALSE(MyDICOMSocket::associated.Get(s));
    EXPECT_EQ(seam.console.rfind("Unexpected A-ASSOCIATE-RQ; Association Abort\n", 0), 0u) << seam.console;
    EXPECT_EQ(seam.boxes, processAlone ? std::vector<std::string>{}
                                       : std::vector<std::string>{"DICOM Error: Association Abort (waits)"});
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 2u);
    EXPECT_EQ(pdus[0][0], 1);
    EXPECT_EQ(pdus[1], UNEXPECTED_ABORT);
  }
}

/* With the association time-out made short: a connection silent from its start, one that stops
   inside its A-ASSOCIATE-RQ and one that stops inside a PDU of its association are closed
   without a word; an association idle between PDUs stays. */
TEST_F(AssociationStateTest, SilentConnectionsAreClosedAfterTheTimeOut) {
  DICOMService::answerTimeOut.Set(service, 0.3);
  const Bytes rq = VerificationRQ(), echo = EchoRequest();
  const std::vector<Bytes> scripts = {
      {},
      Bytes(rq.begin(), rq.begin() + 20),
      Join({rq, Bytes(echo.begin(), echo.begin() + 9)}),
  };
  std::atomic<int> closed = 0;
  std::vector<std::string> wires(scripts.size());
  PeerConnection idle;
  std::string idleWire;
  std::atomic<bool> idleAssociated = false;
  ASSERT_TRUE(Serve(
      [&] {
        std::vector<std::thread> peers;
        for (size_t i = 0; i < scripts.size(); i++)
          peers.emplace_back([&, i] {
            PeerConnection p;
            if (ConnectPeer(port, p)) {
              p.SendAll(scripts[i].data(), scripts[i].size());
              wires[i] = p.ReadToEnd();
            }
            p.Close();
            closed++;
          });
        if (ConnectPeer(port, idle)) {
          idle.SendAll(rq.data(), rq.size());
          idleAssociated = ReadPDU(idle).size() > 0;
        }
        for (auto & t : peers) t.join();
      },
      [&] { return closed == 3 && Clients() == 1; }));
  /* Only the standing association is left, and it still stands. */
  ASSERT_EQ(Clients(), 1);
  EXPECT_TRUE(idleAssociated);
  EXPECT_TRUE(MyDICOMSocket::associated.Get(Service::firstClient.Get(service)));
  /* The timed-out ones got no answer (the one inside its association only its A-ASSOCIATE-AC). */
  EXPECT_EQ(wires[0], "");
  EXPECT_EQ(wires[1], "");
  ASSERT_EQ(SplitPDUs(wires[2]).size(), 1u);
  EXPECT_EQ(SplitPDUs(wires[2])[0][0], 2);
  /* The request cut short is no request: its time-out runs from the acceptance. */
  auto count = [&](const std::string & line) {
    int n = 0;
    for (size_t at = seam.console.find(line); at != std::string::npos; at = seam.console.find(line, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count("No Association Request in Time\n"), 2) << seam.console;
  EXPECT_EQ(count("Incomplete PDU Timed Out\n"), 1) << seam.console;
  idle.Close();
  ASSERT_TRUE(Serve([] {}, [&] { return NoClients(); }));
}

/* Sixty connections that never associate cost a listener pass nothing: with passes that may wait
   for as long as a peer's read does, a proper C-ECHO is answered as soon as it arrives. */
TEST_F(AssociationStateTest, HeldConnectionsDoNotDelayAnEcho) {
  constexpr int HELD = 60;
  /* The listener would close those past its limit at once: here they are to be held. */
  DICOMService::maxClients.Set(service, HELD + 1);
  std::vector<PeerConnection> held(HELD);
  std::atomic<int> opened = 0;
  ASSERT_TRUE(Serve(
      [&] {
        for (auto & h : held) opened += ConnectPeer(port, h) ? 1 : 0;
      },
      [&] { return Clients() == opened; }, 0.05));
  ASSERT_EQ(Clients(), HELD);
  /* Each pass may wait 60 s: an echo that had to wait a pass would fail the peer's reads, which
     give up after 20 s. The peer's close, after its answer, ends the last pass. */
  Bytes ac, rsp;
  std::atomic<bool> answered = false;
  EXPECT_TRUE(Serve(
      [&] {
        PeerConnection c;
        if (ConnectPeer(port, c)) {
          const Bytes request = Join({VerificationRQ(), EchoRequest()});
          c.SendAll(request.data(), request.size());
          ac = ReadPDU(c);
          rsp = ReadPDU(c);
        }
        answered = true;
        c.Close();
      },
      [&] { return answered && Clients() == HELD; }, 60, true));
  ASSERT_FALSE(ac.empty());
  EXPECT_EQ(ac[0], 2);
  ASSERT_GT(rsp.size(), 12u);
  Instance * response = ObjectOf(rsp);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0900), 0x0000);
  eInstance_DecRef(response);
  for (auto & h : held) h.Close();
  EXPECT_TRUE(Serve([] {}, [&] { return NoClients(); }));
}

/* Past its limit the listener accepts a connection and closes it at once; those it holds are
   served as before, and once they are gone new ones are taken again. */
TEST_F(AssociationStateTest, ListenerHoldsAtMostItsLimit) {
  EXPECT_EQ(DICOMService::maxClients.Get(service), DEFAULT_MAX_LISTENER_CLIENTS);
  DICOMService::maxClients.Set(service, 3);
  std::vector<PeerConnection> held(5);
  std::atomic<int> closedAtOnce = 0;
  ASSERT_TRUE(Serve(
      [&] {
        for (auto & h : held) ConnectPeer(port, h);
        /* The two beyond the limit are closed; the three held get nothing within the time-out. */
        for (size_t i = 3; i < held.size(); i++) closedAtOnce += held[i].WaitClosed() ? 1 : 0;
      },
      [&] { return Clients() == 3; }));
  EXPECT_EQ(closedAtOnce, 2);
  EXPECT_NE(seam.console.find("Too Many Connections; Connection Closed\n"), std::string::npos) << seam.console;
  for (auto & h : held) h.Close();
  ASSERT_TRUE(Serve([] {}, [&] { return NoClients(); }));
  EXPECT_TRUE(EchoSucceeds());
}

/* An association that stays idle past the time-out is released: a peer that answers the
   A-RELEASE-RQ is closed after its A-RELEASE-RP; one that does not is aborted after another
   time-out. */
TEST_F(AssociationStateTest, IdleAssociationsAreReleased) {
  DICOMService::answerTimeOut.Set(service, 1);
  const Bytes rq = VerificationRQ();
  Bytes toAnswering, toSilent;
  std::atomic<bool> answeringClosed = false, silentClosed = false;
  ASSERT_TRUE(Serve(
      [&] {
        std::thread silent([&] {
          PeerConnection p;
          if (ConnectPeer(port, p)) {
            p.SendAll(rq.data(), rq.size());
            ReadPDU(p); /* the A-ASSOCIATE-AC */
            toSilent = ReadPDU(p);
            const Bytes abort = ReadPDU(p);
            toSilent.insert(toSilent.end(), abort.begin(), abort.end());
            silentClosed = p.WaitClosed();
          }
          p.Close();
        });
        PeerConnection p;
        if (ConnectPeer(port, p)) {
          p.SendAll(rq.data(), rq.size());
          ReadPDU(p);
          toAnswering = ReadPDU(p);
          const Bytes rp = PduOf(6, {0, 0, 0, 0});
          p.SendAll(rp.data(), rp.size());
          answeringClosed = p.WaitClosed();
        }
        p.Close();
        silent.join();
      },
      [&] { return NoClients(); }));
  const Bytes releaseRQ = PduOf(5, {0, 0, 0, 0});
  EXPECT_EQ(toAnswering, releaseRQ);
  EXPECT_TRUE(answeringClosed);
  EXPECT_EQ(toSilent, Join({releaseRQ, Bytes{7, 0, 0, 0, 0, 4, 0, 0, 0, 0}}));
  EXPECT_TRUE(silentClosed);
  auto count = [&](const std::string & line) {
    int n = 0;
    for (size_t at = seam.console.find(line); at != std::string::npos; at = seam.console.find(line, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count("Association Idle; Release Request\n"), 2) << seam.console;
  EXPECT_EQ(count("No Answer from the Peer\n"), 1) << seam.console;
  EXPECT_TRUE(EchoSucceeds());
}

/* A peer that streams a data set for longer than the time-out, one fragment a PDU, is still
   sending: it gets the store's refusal, and only then the A-RELEASE-RQ that follows it, never
   one for an idle association. */
TEST_F(AssociationStateTest, APeerStillSendingIsNotIdle) {
  constexpr double TIME_OUT = 2;
  constexpr int FRAGMENTS = 30; /* one every 0.2 s: three time-outs in all */
  DICOMService::answerTimeOut.Set(service, TIME_OUT);
  Instance * command = DICOMObject::Make(true, false);
  DICOMObject::AddUI(command, 0, 0x0002, SECONDARY_CAPTURE_UID);
  DICOMObject::AddUS(command, 0, 0x0100, 0x0001);
  DICOMObject::AddUS(command, 0, 0x0110, 7);
  DICOMObject::AddUS(command, 0, 0x0700, 0);
  DICOMObject::AddUS(command, 0, 0x0800, 0x0000);
  DICOMObject::AddUI(command, 0, 0x1000, "1.2.3.4.5");
  const Bytes opening = Join({AssociateRQ("SHEETRELAY", {{1, SECONDARY_CAPTURE_UID, {IMPLICIT}}}), DataPDU(command)});
  const Bytes piece = PduOf(4, Join({Be32(1024 + 2), {1, 0}, Bytes(1024, 0x5A)}));
  const Bytes last = PduOf(4, Join({Be32(1024 + 2), {1, 2}, Bytes(1024, 0x5A)}));
  std::atomic<int> sent = 0;
  std::atomic<double> streamSeconds = 0;
  Bytes ac, rsp, release;
  std::atomic<bool> closed = false;
  ASSERT_TRUE(Serve(
      [&] {
        PeerConnection p;
        if (ConnectPeer(port, p) && p.SendAll(opening.data(), opening.size())) {
          ac = ReadPDU(p);
          const double start = zovra::sys::GetTimeMonotonic();
          for (int i = 0; i < FRAGMENTS; i++) {
            Sleep(200);
            const Bytes & fragment = i + 1 < FRAGMENTS ? piece : last;
            if (!p.SendAll(fragment.data(), fragment.size())) break;
            sent++;
          }
          streamSeconds = zovra::sys::GetTimeMonotonic() - start;
          if (sent == FRAGMENTS) {
            rsp = ReadPDU(p);
            release = ReadPDU(p);
            const Bytes rp = PduOf(6, {0, 0, 0, 0});
            p.SendAll(rp.data(), rp.size());
            closed = p.WaitClosed();
          }
        }
        p.Close();
      },
      [&] { return NoClients(); }));
  EXPECT_EQ(sent.load(), FRAGMENTS);
  EXPECT_GT(streamSeconds.load(), 2 * TIME_OUT);
  ASSERT_FALSE(ac.empty());
  EXPECT_EQ(ac[0], 2);
  ASSERT_GT(rsp.size(), 12u) << (rsp.empty() ? -1 : rsp[0]);
  ASSERT_EQ(rsp[0], 4);
  Instance * response = ObjectOf(rsp);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0100), 0x8001);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0900), 0x0124);
  eInstance_DecRef(response);
  EXPECT_EQ(release, PduOf(5, {0, 0, 0, 0}));
  EXPECT_TRUE(closed);
  EXPECT_EQ(seam.console.find("Association Idle"), std::string::npos) << seam.console;
  EXPECT_EQ(seam.console.find("No Answer from the Peer"), std::string::npos) << seam.console;
}

/* A peer that sends C-ECHO-RQs and never reads their answers: the listener's send gives up by
   the time-out and the connection goes; the listener then answers others. The peer reads nothing
   until its connection is gone (or the bound passes, which fails the test). */
TEST_F(AssociationStateTest, APeerThatDoesNotReadLosesItsConnection) {
  DICOMService::answerTimeOut.Set(service, 1);
  /* Made before connecting: the association time-out runs from the acceptance. */
  Bytes many = VerificationRQ();
  for (int i = 0; i < 20000; i++) {
    const Bytes echo = EchoRequest((uint16)(i + 1));
    many.insert(many.end(), echo.begin(), echo.end());
  }
  HANDLE gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> peerGaveUp = false, closed = false;
  std::thread flood([&] {
    PeerConnection p;
    if (ConnectPeer(port, p)) {
      /* Its own sends are bounded too: the connection may end while they wait. */
      DWORD bound = BOUND_MS;
      setsockopt(p.handle, SOL_SOCKET, SO_SNDTIMEO, (const char *)&bound, sizeof bound);
      p.SendAll(many.data(), many.size());
      peerGaveUp = WaitForSingleObject(gone, BOUND_MS) != WAIT_OBJECT_0;
      closed = p.WaitClosed();
    }
    p.Close();
  });
  bool ended = false;
  for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < BOUND_MS;) {
    DICOMService::Serve(service, 0.05);
    ended = seam.console.find("C-Echo Request\n") != std::string::npos && NoClients();
  }
  SetEvent(gone);
  flood.join();
  CloseHandle(gone);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(peerGaveUp);
  EXPECT_TRUE(closed);
  EXPECT_NE(seam.console.find("Disconnected (remoteLost)\n"), std::string::npos);
  EXPECT_TRUE(EchoSucceeds());
}

/* Messages the listener cannot take end the association with an A-ABORT from the service
   provider and its reason: a PDU type that does not exist, a data set no command announced, a
   command set longer than any command. A proper C-ECHO right after still succeeds. */
TEST_F(AssociationStateTest, ListenerAbortsMalformedMessages) {
  Instance * dataSet = DICOMObject::Make(false, false);
  DICOMObject::AddLO(dataSet, 0x0010, 0x0020, "ID");
  /* Command fragments that never end, each well inside a PDU, together past the command bound. */
  const Bytes half(DICOM_MAX_COMMAND_SIZE / 2 + 8, 0);
  const Bytes commandPiece = PduOf(4, Join({Be32((unsigned)half.size() + 2), {1, 1}, half}));
  const struct {
    const char * name;
    Bytes sent;
    std::vector<Bytes> answers; /* what the listener sends back before its abort */
    int reason;
  } cases[] = {
      {"an unknown PDU type first", PduOf(0x11, {0, 0, 0, 0}), {}, 1},
      {"an unknown PDU type in the association", Join({VerificationRQ(), PduOf(9, {0, 0, 0, 0})}), {{2}}, 1},
      {"a data set without a command", Join({VerificationRQ(), DataPDU(dataSet)}), {{2}}, 5},
      {"a command set past the bound",
       Join({VerificationRQ(), commandPiece, commandPiece, commandPiece}),
       {{2}},
       6},
  };
  for (const auto & c : cases) {
    std::string wire;
    ASSERT_TRUE(Serve(
        [&] {
          PeerConnection p;
          if (ConnectPeer(port, p)) {
            p.SendAll(c.sent.data(), c.sent.size());
            wire = p.ReadToEnd();
          }
          p.Close();
        },
        [&] { return NoClients(); }))
        << c.name;
    const auto pdus = SplitPDUs(wire);
    ASSERT_EQ(pdus.size(), c.answers.size() + 1) << c.name;
    for (size_t i = 0; i < c.answers.size(); i++) EXPECT_EQ(pdus[i][0], c.answers[i][0]) << c.name;
    EXPECT_EQ(pdus.back(), Bytes({7, 0, 0, 0, 0, 4, 0, 0, 2, (uint8_t)c.reason})) << c.name;
    EXPECT_TRUE(EchoSucceeds()) << c.name;
  }
}

/* A C-STORE whose data set is 300 MiB, streamed in the largest PDUs the listener takes: the
   listener reads it all and holds none of it (its process stays within 32 MiB of where it
   was), refuses the store once it ended, and answers an echo from another connection
   meanwhile. */
TEST_F(AssociationStateTest, AStreamedDataSetIsNeverHeld) {
  constexpr uint64_t STREAMED = 300ull << 20;
  constexpr size_t MEMORY_MARGIN = 32u << 20;
  ASSERT_TRUE(EchoSucceeds());
  const size_t idle = ResidentBytes();
  ASSERT_GT(idle, 0u);

  Instance * command = DICOMObject::Make(true, false);
  DICOMObject::AddUI(command, 0, 0x0002, "1.2.840.10008.5.1.4.1.1.7");
  DICOMObject::AddUS(command, 0, 0x0100, 0x0001);
  DICOMObject::AddUS(command, 0, 0x0110, 7);
  DICOMObject::AddUS(command, 0, 0x0700, 0);
  DICOMObject::AddUS(command, 0, 0x0800, 0x0000);
  DICOMObject::AddUI(command, 0, 0x1000, "1.2.3.4.5");
  const Bytes opening =
      Join({AssociateRQ("SHEETRELAY", {{1, "1.2.840.10008.5.1.4.1.1.7", {IMPLICIT}}}), DataPDU(command)});
  /* One PDU's fragment, sent again and again: the peer holds no more than it. */
  const unsigned fragment = DICOM_MAX_PDU_LENGTH - 6;
  Bytes piece = PduOf(4, Join({Be32(fragment + 2), {1, 0}, Bytes(fragment, 0x5A)}));

  std::atomic<uint64_t> sent = 0;
  std::atomic<bool> streamEnded = false, echoEnded = false, echoDuringStream = false;
  Bytes ac, rsp;
  std::thread stream([&] {
    PeerConnection p;
    if (ConnectPeer(port, p) && p.SendAll(opening.data(), opening.size())) {
      ac = ReadPDU(p);
      while (sent < STREAMED) {
        const uint64_t left = STREAMED - sent;
        if (left <= fragment) {
          const Bytes last = PduOf(4, Join({Be32((unsigned)left + 2), {1, 2}, Bytes((size_t)left, 0x5A)}));
          if (!p.SendAll(last.data(), last.size())) break;
          sent += left;
        } else {
          if (!p.SendAll(piece.data(), piece.size())) break;
          sent += fragment;
        }
      }
      if (sent == STREAMED) rsp = ReadPDU(p);
    }
    p.Close();
    streamEnded = true;
  });
  std::thread echo([&] {
    /* Started well inside the stream: the data set is past its first sixth. */
    while (!streamEnded && sent < STREAMED / 6) Sleep(1);
    PeerConnection c;
    if (ConnectPeer(port, c)) {
      const Bytes request = Join({VerificationRQ(), EchoRequest()});
      c.SendAll(request.data(), request.size());
      ReadPDU(c);
      const Bytes answer = ReadPDU(c);
      echoDuringStream = answer.size() > 12 && !streamEnded;
    }
    c.Close();
    echoEnded = true;
  });
  size_t most = idle;
  for (DWORD start = GetTickCount(); !(streamEnded && echoEnded) && GetTickCount() - start < 3 * BOUND_MS;) {
    DICOMService::Serve(service, 0.05);
    most = std::max(most, ResidentBytes());
  }
  const bool ended = streamEnded && echoEnded;
  if (!ended)
    while (Instance * c = Service::firstClient.Get(service)) Socket::Disconnect(c, zovra::net::remoteClosed);
  stream.join();
  echo.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(sent.load(), STREAMED);
  EXPECT_LT(most - idle, MEMORY_MARGIN) << "idle " << idle << ", most " << most;
  EXPECT_TRUE(echoDuringStream);
  ASSERT_FALSE(ac.empty());
  EXPECT_EQ(ac[0], 2);
  ASSERT_GT(rsp.size(), 12u);
  Instance * response = ObjectOf(rsp);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0100), 0x8001);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0900), 0x0124);
  eInstance_DecRef(response);
  EXPECT_TRUE(Serve([] {}, [&] { return NoClients(); }));
}

/* Forty connections that associate and then send nothing but empty P-DATA-TF PDUs, one every
   100 ms on each, hold every place the listener has; they keep none of them past its grace, so
   an echo from a new connection, retried as a peer turned away does, is answered within 30 s. */
TEST_F(AssociationStateTest, StrangersDoNotKeepEveryPlace) {
  constexpr int STRANGERS = 40;
  constexpr double ANSWERED_WITHIN = 30;
  std::vector<PeerConnection> strangers(STRANGERS);
  std::atomic<int> opened = 0;
  std::atomic<bool> stop = false, echoEnded = false, answered = false;
  std::atomic<double> echoSeconds = -1;
  const Bytes rq = VerificationRQ(), useless = PduOf(4, {});
  std::thread misbehave([&] {
    for (auto & s : strangers)
      if (ConnectPeer(port, s) && s.SendAll(rq.data(), rq.size())) opened++;
    while (!stop) {
      for (auto & s : strangers) send(s.handle, (const char *)useless.data(), (int)useless.size(), 0);
      Sleep(100);
    }
  });
  std::thread echo([&] {
    while (!stop && opened < STRANGERS) Sleep(1);
    const double start = zovra::sys::GetTimeMonotonic();
    while (!stop && zovra::sys::GetTimeMonotonic() - start < ANSWERED_WITHIN && !answered) {
      PeerConnection c;
      if (ConnectPeer(port, c)) {
        const Bytes request = Join({rq, EchoRequest()});
        c.SendAll(request.data(), request.size());
        const Bytes ac = ReadPDU(c);
        const Bytes rsp = ac.empty() ? Bytes() : ReadPDU(c);
        if (rsp.size() > 12) {
          Instance * response = ObjectOf(rsp);
          answered = DICOMObject::GetUS(response, 0, 0x0900) == 0x0000;
          eInstance_DecRef(response);
        }
      }
      c.Close();
      /* A peer turned away tries again a little later. */
      if (!answered) Sleep(200);
    }
    echoSeconds = zovra::sys::GetTimeMonotonic() - start;
    echoEnded = true;
  });
  for (DWORD start = GetTickCount(); !echoEnded && GetTickCount() - start < 3 * BOUND_MS;)
    DICOMService::Serve(service, 0.05);
  stop = true;
  echo.join();
  misbehave.join();
  EXPECT_TRUE(answered) << "after " << echoSeconds.load() << " s";
  EXPECT_LT(echoSeconds.load(), ANSWERED_WITHIN);
  EXPECT_EQ(opened.load(), STRANGERS);
  for (auto & s : strangers) s.Close();
  EXPECT_TRUE(Serve([] {}, [&] { return NoClients(); }));
}
