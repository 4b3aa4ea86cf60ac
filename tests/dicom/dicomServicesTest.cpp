/* C-Echo, C-Store and C-Find on MyDICOMSocket through a scripted peer: the responses on the
 * wire, the boxes, the study rows and the look-up request built from the operator's fields. */
#include <algorithm>
#include <atomic>

#include "object/memory/memory.h"
#include "system/clock.h"
#include "tests/dicom/dicomPeerScript.h"

using namespace zovra::com;
using namespace zovra::dicom;
using zovra::net::Socket;

static const char * IMPLICIT = "1.2.840.10008.1.2";
static const char * VERIFICATION = "1.2.840.10008.1.1";
static const char * SC = "1.2.840.10008.5.1.4.1.1.7";
static const char * FIND = "1.2.840.10008.5.1.4.1.2.2.1";
/* The SOP instance of the C-STORE-RQ a store requester sends. */
static const char * PAGE_UID = "1.2.3.41";

class DicomServicesTest : public ServicesFixture {
 protected:
  /* A listener connection with an association on context 1 for `abstractSyntax`. */
  Instance * Listener(Peer & peer, const char * abstractSyntax) {
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    Socket::processAlone.Set(s, true);
    MyDICOMSocket::acceptor.Set(s, true);
    MyDICOMSocket::ownAETitle.Set(s, "SHEETRELAY");
    EXPECT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    Feed(s, AssociateRQ("SHEETRELAY", {{1, abstractSyntax, {IMPLICIT}}}));
    seam.console.clear();
    return s;
  }
  /* The operator's socket, associated for `job` on context 1, with its request sent (a store's
     C-STORE-RQ by hand, as the image queue sends it); `awaited` is that request's message id. */
  Instance * Requester(Peer & peer, int job) {
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    EXPECT_TRUE(MyDICOMSocket::Connect(s, job, "127.0.0.1", peer.port, "PACS", "ME"));
    Feed(s, AssociateAC({{1, 0, IMPLICIT}}));
    if (job == cStore) {
      Instance * rq = DICOMObject::Make(true, false);
      DICOMObject::AddUI(rq, 0, 0x0002, SC);
      DICOMObject::AddUS(rq, 0, 0x0100, 0x0001);
      DICOMObject::AddUS(rq, 0, 0x0110, 41);
      DICOMObject::AddUS(rq, 0, 0x0800, 0x0001);
      DICOMObject::AddUI(rq, 0, 0x1000, PAGE_UID);
      EXPECT_TRUE(DICOMSocket::TransferData(s, rq, 1));
    }
    EXPECT_TRUE(DICOMSocket::Of(s)->awaitingResponse);
    awaited = DICOMSocket::Of(s)->requestMessageID;
    seam.console.clear();
    return s;
  }

  static Bytes Command(const char * sopClass, uint16 field, uint16 id, uint16 dataSet, int status = -1,
                       const char * instance = nullptr, bool response = false) {
    Instance * c = DICOMObject::Make(true, false);
    if (sopClass) DICOMObject::AddUI(c, 0, 0x0002, sopClass);
    DICOMObject::AddUS(c, 0, 0x0100, field);
    DICOMObject::AddUS(c, 0, response ? 0x0120 : 0x0110, id);
    DICOMObject::AddUS(c, 0, 0x0800, dataSet);
    if (status >= 0) DICOMObject::AddUS(c, 0, 0x0900, (uint16)status);
    if (instance) DICOMObject::AddUI(c, 0, 0x1000, instance);
    return DataPDU(c);
  }
  /* A response to the awaited request. */
  Bytes Response(const char * sopClass, uint16 field, uint16 status, bool dataSet = false) const {
    return Command(sopClass, field, awaited, dataSet ? 0x0001 : 0x0101, status, nullptr, true);
  }

  uint16 awaited = 0;

  /* A study answer with a name, a study time and a Study Instance UID. */
  static Bytes Answer(const char * name, const char * time, const char * uid) {
    Instance * d = DICOMObject::Make(false, false);
    DICOMObject::AddString(d, 0x0008, 0x0020, "DA", "20240315");
    if (time) DICOMObject::AddString(d, 0x0008, 0x0030, "TM", time);
    DICOMObject::AddPN(d, 0x0010, 0x0010, name);
    DICOMObject::AddLO(d, 0x0010, 0x0020, "ID7");
    if (uid) DICOMObject::AddUI(d, 0x0020, 0x000D, uid);
    return DataPDU(d);
  }

  /* (field, message id answered, status) of a received command PDU. */
  static std::vector<int> Fields(const Bytes & pdu) {
    Instance * c = ObjectOf(pdu);
    std::vector<int> f = {DICOMObject::GetUS(c, 0, 0x0100), DICOMObject::GetUS(c, 0, 0x0120),
                          DICOMObject::GetUS(c, 0, 0x0900)};
    eInstance_DecRef(c);
    return f;
  }
};

TEST_F(DicomServicesTest, ListenerAnswersEcho) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Listener(peer, VERIFICATION);
  Feed(s, Command(VERIFICATION, 0x0030, 7, 0x0101));
  EXPECT_TRUE(MyDICOMSocket::associated.Get(s));
  EXPECT_EQ(seam.console, "C-Echo Request\n");
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 2u);
  EXPECT_EQ(Fields(pdus[1]), (std::vector<int>{0x8030, 7, 0}));
}

/* The listener keeps no image: the store is refused, then the association released. */
TEST_F(DicomServicesTest, ListenerRefusesStores) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Listener(peer, SC);
  Feed(s, Command(SC, 0x0001, 9, 0x0001, -1, "1.2.3.9"));
  Instance * d = DICOMObject::Make(false, false);
  DICOMObject::AddPN(d, 0x0010, 0x0010, "DOE^JOHN");
  Feed(s, DataPDU(d));
  EXPECT_EQ(seam.console, "C-Store Request\n");
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 3u);
  EXPECT_EQ(Fields(pdus[1]), (std::vector<int>{0x8001, 9, 0x0124}));
  Instance * rsp = ObjectOf(pdus[1]);
  char * uid = DICOMObject::GetUI(rsp, 0, 0x1000);
  EXPECT_STREQ(uid, "1.2.3.9");
  eSystem_Delete(uid);
  eInstance_DecRef(rsp);
  EXPECT_EQ(pdus[2], Bytes({5, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
}

/* A query at the listener gets a final failure, and its identifier never reaches the list. */
TEST_F(DicomServicesTest, ListenerRefusesQueries) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Listener(peer, FIND);
  Feed(s, Command(FIND, 0x0020, 4, 0x0001));
  Feed(s, Answer("DOE^JOHN", nullptr, "1.2.3"));
  EXPECT_TRUE(seam.rows.empty());
  EXPECT_TRUE(seam.calls.empty());
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 2u);
  EXPECT_EQ(Fields(pdus[1]), (std::vector<int>{0x8020, 4, 0xC000}));
}

TEST_F(DicomServicesTest, EchoReplyReportsItsStatus) {
  const struct {
    uint16 status;
    std::string box;
  } cases[] = {{0, "C-Echo Reply: C-Echo Successful"}, {0x0110, "DICOM Error: C-Echo Failed"}};
  for (const auto & c : cases) {
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cEcho);
    Feed(s, Response(VERIFICATION, 0x8030, c.status));
    EXPECT_EQ(seam.console, "C-Echo Reply\n");
    EXPECT_EQ(seam.boxes, std::vector<std::string>{c.box});
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 3u); /* request, C-ECHO-RQ, release */
    EXPECT_EQ(pdus[2][0], 5);
  }
}

TEST_F(DicomServicesTest, StoreReplyIsRecorded) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Requester(peer, cStore);
  Feed(s, Response(SC, 0x8001, 0xA700));
  EXPECT_EQ(MyDICOMSocket::Of(s)->lastCommandField, 0x8001);
  EXPECT_EQ(MyDICOMSocket::Of(s)->lastStatus, 0xA700);
  EXPECT_EQ(seam.console, "C-Store Reply\n");
  Finish(s, peer, wire);
}

/* A response counts by its command field and only for the awaited request: a C-STORE-RSP
   without (0000,0002) is taken; one naming another message, or none, ends the association
   unread, and so does a second response to a request already answered. */
TEST_F(DicomServicesTest, StoreResponsesAreMatchedToTheirRequest) {
  const struct {
    const char * name;
    const char * sopClass; /* null: no (0000,0002) */
    int answered;          /* (0000,0120); -1: none, 0: the awaited id */
    const char * line;     /* the console line of an ignored one */
  } cases[] = {
      {"with its SOP class", SC, 0, nullptr},
      {"without its SOP class", nullptr, 0, nullptr},
      {"for another message", SC, 7, "Response to Message ID 0x0007 (awaiting 0x0029); Association Abort\n"},
      {"for another message, without its SOP class", nullptr, 42,
       "Response to Message ID 0x002a (awaiting 0x0029); Association Abort\n"},
      {"without a message id", SC, -1, "Response Without a Message ID (awaiting 0x0029); Association Abort\n"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cStore);
    Instance * rsp = DICOMObject::Make(true, false);
    if (c.sopClass) DICOMObject::AddUI(rsp, 0, 0x0002, c.sopClass);
    DICOMObject::AddUS(rsp, 0, 0x0100, 0x8001);
    if (c.answered >= 0) DICOMObject::AddUS(rsp, 0, 0x0120, c.answered ? (uint16)c.answered : awaited);
    DICOMObject::AddUS(rsp, 0, 0x0800, 0x0101);
    DICOMObject::AddUS(rsp, 0, 0x0900, 0xB000);
    Feed(s, DataPDU(rsp));
    MyDICOMSocket::Data * d = MyDICOMSocket::Of(s);
    if (!c.line) {
      EXPECT_EQ(d->lastCommandField, 0x8001);
      EXPECT_EQ(d->lastStatus, 0xB000);
      EXPECT_EQ(seam.console, "C-Store Reply\n");
      EXPECT_TRUE(MyDICOMSocket::associated.Get(s));
      /* Answered: a second response to the same request is one too many. */
      seam.console.clear();
      Feed(s, Response(SC, 0x8001, 0x0000));
      EXPECT_EQ(seam.console.rfind("Response to No Request (Message ID 0x0029); Association Abort\n", 0), 0u)
          << seam.console;
      EXPECT_EQ(d->lastStatus, 0xB000);
    } else {
      EXPECT_EQ(d->lastCommandField, 0);
      EXPECT_EQ(seam.console.rfind(c.line, 0), 0u) << seam.console;
      EXPECT_FALSE(DICOMSocket::Of(s)->awaitingResponse);
    }
    EXPECT_FALSE(Socket::connected.Get(s));
    const auto pdus = Finish(s, peer, wire);
    ASSERT_FALSE(pdus.empty());
    EXPECT_EQ(pdus.back()[0], 7);
  }
}

/* A listener connection served by the GUI thread whose peer reads nothing: its answers wait in
   the socket's queue, never in a send, and once they have waited the answer time-out the
   association is aborted and the connection closed (no box: the operator did not start it). */
TEST_F(DicomServicesTest, AnswersNobodyReadsEndTheAssociationAfterTheTimeOut) {
  HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> closed = false;
  Peer peer([&](PeerConnection & p) {
    int small = 4096;
    setsockopt(p.handle, SOL_SOCKET, SO_RCVBUF, (const char *)&small, sizeof small);
    WaitForSingleObject(letGo, BOUND_MS);
    closed = p.WaitClosed();
  });
  Instance * s = MyDICOMSocket::New();
  eInstance_IncRef(s);
  MyDICOMSocket::acceptor.Set(s, true);
  MyDICOMSocket::ownAETitle.Set(s, "SHEETRELAY");
  MyDICOMSocket::answerTimeOut.Set(s, 0.5);
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  /* Small buffers fill after a few hundred answers (left to themselves they grow to megabytes). */
  int small = 8192;
  setsockopt((SOCKET)Socket::Of(s)->handle, SOL_SOCKET, SO_SNDBUF, (const char *)&small, sizeof small);
  Feed(s, AssociateRQ("SHEETRELAY", {{1, VERIFICATION, {IMPLICIT}}}));
  const Bytes echo = Command(VERIFICATION, 0x0030, 7, 0x0101);
  for (int i = 0; Socket::queuedBytes.Get(s) == 0 && i < 400000; i++) Feed(s, echo);
  ASSERT_GT(Socket::queuedBytes.Get(s), 0u);
  EXPECT_TRUE(MyDICOMSocket::associated.Get(s));
  bool ended = false;
  for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < BOUND_MS; ::Sleep(10))
    ended = MyDICOMSocket::CheckAnswerWait(s);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(Socket::connected.Get(s));
  EXPECT_NE(seam.console.find("The Peer Does Not Read\nDisconnected (remoteLost)\n"), std::string::npos);
  EXPECT_TRUE(seam.boxes.empty());
  SetEvent(letGo);
  eInstance_DecRef(s);
  peer.Join();
  EXPECT_TRUE(closed);
  CloseHandle(letGo);
}

/* A pending look-up answer for another message ends the look-up with its error: its identifier
   makes no row, and nothing after it is read. */
TEST_F(DicomServicesTest, LookUpAnswersForAnotherMessageMakeNoRows) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Requester(peer, cFind);
  Feed(s, Command(FIND, 0x8020, (uint16)(awaited + 1), 0x0001, 0xFF00, nullptr, true));
  Feed(s, Answer("ROE^RICHARD", nullptr, "1.2.9"));
  Feed(s, Response(FIND, 0x8020, 0xFF00, true));
  Feed(s, Answer("DOE^JOHN", nullptr, "1.2.3"));
  Feed(s, Response(FIND, 0x8020, 0x0000));
  EXPECT_TRUE(seam.rows.empty());
  EXPECT_EQ(seam.boxes, std::vector<std::string>{"Study Look Up: Error Retrieving Studies"});
  EXPECT_EQ(std::count(seam.calls.begin(), seam.calls.end(), "sort"), 0);
  EXPECT_FALSE(Socket::connected.Get(s));
  Finish(s, peer, wire);
}

/* Pending answers become rows; the final success releases and sorts. */
TEST_F(DicomServicesTest, LookUpAnswersBecomeRows) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Requester(peer, cFind);
  Feed(s, Response(FIND, 0x8020, 0xFF00, true));
  Feed(s, Answer("DOE^JOHN", "143005.123456", "1.2.3"));
  Feed(s, Response(FIND, 0x8020, 0xFF01, true));
  Feed(s, Answer("M\xdcLLER^J\xfcRGEN", nullptr, nullptr));
  Feed(s, Response(FIND, 0x8020, 0x0000));
  ASSERT_EQ(seam.rows.size(), 2u);
  EXPECT_EQ(seam.rows[0].name, "DOE^JOHN");
  EXPECT_EQ(seam.rows[0].time, "143005");
  EXPECT_EQ(seam.rows[0].date, "20240315");
  EXPECT_EQ(seam.rows[0].patientID, "ID7");
  EXPECT_EQ(seam.rows[0].tag, "1.2.3");
  EXPECT_EQ(seam.rows[1].name, "M\xc3\x9cLLER^J\xc3\xbcRGEN");
  EXPECT_EQ(seam.rows[1].time, "");
  EXPECT_FALSE(seam.rows[1].hasTag);
  EXPECT_EQ(seam.calls, (std::vector<std::string>{"look-up off", "sort"}));
  EXPECT_TRUE(seam.boxes.empty());
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 4u); /* request, C-FIND-RQ, identifier, release */
  EXPECT_EQ(pdus[3][0], 5);
}

TEST_F(DicomServicesTest, LookUpEndsWithAMessage) {
  const struct {
    uint16 status;
    std::vector<std::string> calls;
    std::string box;
  } cases[] = {
      {0x0000, {"look-up off", "destroy study window"}, "Study Look Up: No study found"},
      {0xA700, {"look-up off", "destroy study window"}, "Study Look Up: Error Retrieving Studies"},
  };
  for (const auto & c : cases) {
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cFind);
    Feed(s, Response(FIND, 0x8020, c.status));
    EXPECT_EQ(seam.calls, c.calls);
    EXPECT_EQ(seam.boxes, std::vector<std::string>{c.box});
    Finish(s, peer, wire);
  }
}

/* The C-CANCEL-RQs among the PDUs we sent: the message id each names. */
static std::vector<int> CancelsIn(const std::vector<Bytes> & pdus) {
  std::vector<int> cancels;
  for (const Bytes & pdu : pdus) {
    if (pdu.size() < 12 || pdu[0] != 4 || !(pdu[11] & 1)) continue;
    Instance * c = ObjectOf(pdu);
    if (DICOMObject::GetUS(c, 0, 0x0100) == 0x0FFF) cancels.push_back(DICOMObject::GetUS(c, 0, 0x0120));
    eInstance_DecRef(c);
  }
  return cancels;
}

/* An archive that answers pending without end: the answer that fills the list cancels the
   look-up; answers still coming make no rows; the rows stay, sorted, with the box that says the
   list was cut, whether the archive then ends the look-up (release) or goes on (abort once the
   answer time-out has passed). */
TEST_F(DicomServicesTest, LookUpThatKeepsAnsweringIsCancelledAtTheCap) {
  const struct {
    const char * what;
    bool archiveStops;
    int lastPDU;
  } cases[] = {{"the archive answers the cancel", true, 5}, {"the archive goes on", false, 7}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cFind);
    MyDICOMSocket::answerTimeOut.Set(s, 0.2);
    for (int i = 0; i < MAX_LOOK_UP_ANSWERS + 10; i++) {
      Feed(s, Response(FIND, 0x8020, 0xFF00, true));
      Feed(s, Answer("DOE^JOHN", nullptr, "1.2.3"));
    }
    EXPECT_EQ(seam.rows.size(), (size_t)MAX_LOOK_UP_ANSWERS);
    EXPECT_TRUE(Socket::connected.Get(s));
    if (c.archiveStops) {
      Feed(s, Response(FIND, 0x8020, 0xFE00));
    } else {
      bool ended = false;
      for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < BOUND_MS; ::Sleep(10)) {
        Feed(s, Response(FIND, 0x8020, 0xFF00, true));
        Feed(s, Answer("ROE^RICHARD", nullptr, "1.2.4"));
        ended = MyDICOMSocket::CheckAnswerWait(s);
      }
      EXPECT_TRUE(ended);
      EXPECT_FALSE(Socket::connected.Get(s));
    }
    EXPECT_EQ(seam.rows.size(), (size_t)MAX_LOOK_UP_ANSWERS);
    ASSERT_GE(seam.calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(seam.calls.end() - 2, seam.calls.end()),
              (std::vector<std::string>{"look-up off", "sort"}));
    EXPECT_EQ(seam.boxes,
              std::vector<std::string>{"Study Look Up: The look-up found more studies than the list holds: the list was cut."});
    const auto pdus = Finish(s, peer, wire);
    EXPECT_EQ(CancelsIn(pdus), std::vector<int>{awaited});
    ASSERT_FALSE(pdus.empty());
    EXPECT_EQ(pdus.back()[0], c.lastPDU);
  }
}

/* An archive that answers slowly but never ends: each answer comes well within the answer
   time-out, yet the look-up's own limit ends it (cancel, then abort), the rows so far kept. */
TEST_F(DicomServicesTest, LookUpAnsweredSlowlyWithoutEndStopsAtItsTimeLimit) {
  const double limit = 0.5;
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = MyDICOMSocket::New();
  eInstance_IncRef(s);
  MyDICOMSocket::lookUpTimeLimit.Set(s, limit);
  ASSERT_TRUE(MyDICOMSocket::Connect(s, cFind, "127.0.0.1", peer.port, "PACS", "ME"));
  Feed(s, AssociateAC({{1, 0, IMPLICIT}}));
  ASSERT_TRUE(DICOMSocket::Of(s)->awaitingResponse);
  awaited = DICOMSocket::Of(s)->requestMessageID;
  const double start = zovra::sys::GetTimeMonotonic();
  bool ended = false;
  size_t rowsBeforeEnd = 0;
  for (DWORD begun = GetTickCount(); !ended && GetTickCount() - begun < BOUND_MS; ::Sleep(20)) {
    Feed(s, Response(FIND, 0x8020, 0xFF00, true));
    Feed(s, Answer("DOE^JOHN", nullptr, "1.2.3"));
    rowsBeforeEnd = seam.rows.size();
    ended = MyDICOMSocket::CheckAnswerWait(s);
  }
  ASSERT_TRUE(ended);
  EXPECT_GE(zovra::sys::GetTimeMonotonic() - start, limit);
  EXPECT_FALSE(Socket::connected.Get(s));
  EXPECT_EQ(seam.rows.size(), rowsBeforeEnd);
  EXPECT_GT(seam.rows.size(), 0u);
  ASSERT_GE(seam.calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(seam.calls.end() - 2, seam.calls.end()),
            (std::vector<std::string>{"look-up off", "sort"}));
  EXPECT_EQ(seam.boxes, std::vector<std::string>{"Study Look Up: The look-up took too long: the list was cut."});
  const auto pdus = Finish(s, peer, wire);
  EXPECT_EQ(CancelsIn(pdus), std::vector<int>{awaited});
  ASSERT_FALSE(pdus.empty());
  EXPECT_EQ(pdus.back(), Bytes({7, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
}

/* The identifier sent for a look-up carries the operator's fields. */
TEST_F(DicomServicesTest, LookUpRequestCarriesTheFields) {
  seam.fields.lastName = "DOE";
  seam.fields.patientID = "ID7";
  seam.fields.studyDate = "20240315";
  seam.fields.sex = "F";
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Requester(peer, cFind);
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 3u);
  EXPECT_EQ(Fields(pdus[1])[0], 0x0020);
  Instance * id = ObjectOf(pdus[2]);
  const auto text = [&](char * t) {
    std::string copy = t ? t : "";
    eSystem_Delete(t);
    return copy;
  };
  EXPECT_EQ(text(DICOMObject::GetPN(id, 0x0010, 0x0010)), "DOE*");
  EXPECT_EQ(text(DICOMObject::GetLO(id, 0x0010, 0x0020)), "ID7");
  EXPECT_EQ(text(DICOMObject::GetCS(id, 0x0008, 0x0052)), "STUDY");
  EXPECT_EQ(text(DICOMObject::GetCS(id, 0x0010, 0x0040)), "F");
  EXPECT_NE(DICOMObject::FindElement(id, DICOMObject::Bytes(id), 0x0020, 0x000D), nullptr);
  eInstance_DecRef(id);
}

TEST_F(DicomServicesTest, NameKeys) {
  const struct {
    const char *last, *first, *middle, *off, *on;
  } cases[] = {{"DOE", "", "", "DOE*", "DOE*^*"},
               {"Doe", "John", "", "Doe*", "Doe*^John*"},
               {"", "John", "Q", "*John*", "*^John*^Q*"},
               {"", "JOHN", "", "*JOHN*", "*^JOHN*"},
               {"DOE", "J", "Q", "DOE*", "DOE*^J*^Q*"},
               {"", "", "Q", "", "*^*^Q*"},
               {"", "", "", "", ""}};
  for (const auto & c : cases) {
    StudyQuery q;
    q.lastName = c.last;
    q.firstName = c.first;
    q.middleName = c.middle;
    EXPECT_EQ(NameKey(q), c.off);
    q.useCircumflexForCFind = true;
    EXPECT_EQ(NameKey(q), c.on);
  }
}

/* An implicit little-endian element: tag, 32-bit length, the value as given (already even). */
static Bytes Element(unsigned group, unsigned element, const std::string & value) {
  const unsigned n = (unsigned)value.size();
  return Join({{(int)(group & 0xFF), (int)(group >> 8), (int)(element & 0xFF), (int)(element >> 8)},
               {(int)(n & 0xFF), (int)((n >> 8) & 0xFF), (int)((n >> 16) & 0xFF), (int)(n >> 24)},
               Piece(value)});
}

/* The identifier's keys go out in tag order with the operator's values, padded to even lengths
   (blanks for texts, a NUL for the UID), empty keys included: byte for byte as a peer reads them. */
TEST_F(DicomServicesTest, LookUpIdentifierBytes) {
  const struct {
    StudyQuery q;
    Bytes expected;
  } cases[] = {
      {{},
       Join({Element(0x0008, 0x0020, ""), Element(0x0008, 0x0030, ""), Element(0x0008, 0x0050, ""),
             Element(0x0008, 0x0052, "STUDY "), Element(0x0008, 0x0061, ""), Element(0x0008, 0x1030, ""),
             Element(0x0010, 0x0010, ""), Element(0x0010, 0x0020, ""), Element(0x0010, 0x0030, ""),
             Element(0x0010, 0x0040, ""), Element(0x0020, 0x000D, ""), Element(0x0020, 0x0010, "")})},
      {{"20240315", "143005", "A17", "CT", "Chest", "Doe", "John", "", "ID7", "19700101", "M", true},
       Join({Element(0x0008, 0x0020, "20240315"), Element(0x0008, 0x0030, "143005"), Element(0x0008, 0x0050, "A17 "),
             Element(0x0008, 0x0052, "STUDY "), Element(0x0008, 0x0061, "CT"), Element(0x0008, 0x1030, "Chest "),
             Element(0x0010, 0x0010, "Doe*^John*"), Element(0x0010, 0x0020, "ID7 "),
             Element(0x0010, 0x0030, "19700101"), Element(0x0010, 0x0040, "M "), Element(0x0020, 0x000D, ""),
             Element(0x0020, 0x0010, "")})},
  };
  for (const auto & c : cases) {
    seam.fields = c.q;
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cFind);
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 3u);
    const std::vector<int> command = Fields(pdus[1]);
    EXPECT_EQ(command[0], 0x0020);
    ASSERT_GT(pdus[2].size(), 12u);
    EXPECT_EQ(pdus[2][11], 2); /* the last fragment of a data set */
    EXPECT_EQ(Bytes(pdus[2].begin() + 12, pdus[2].end()), c.expected);
  }
}

/* A peer that accepts and then never answers the echo or the look-up: after the answer time-out
   the association is aborted and the operator told; a look-up's list goes with it. */
TEST_F(DicomServicesTest, ASilentPeerEndsTheResponseWait) {
  const struct {
    int job;
    std::vector<std::string> boxes;
    std::vector<std::string> lastCalls;
  } cases[] = {
      {cEcho, {"DICOM Error: Association Abort (waits)"}, {}},
      {cFind, {"Study Look Up: Error Retrieving Studies"}, {"look-up off", "destroy study window"}},
  };
  for (const auto & c : cases) {
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    ASSERT_TRUE(MyDICOMSocket::Connect(s, c.job, "127.0.0.1", peer.port, "PACS", "ME"));
    if (c.job == cEcho) MyDICOMSocket::answerTimeOut.Set(s, 0.2);
    Feed(s, AssociateAC({{1, 0, IMPLICIT}}));
    ASSERT_TRUE(DICOMSocket::Of(s)->awaitingResponse);
    awaited = DICOMSocket::Of(s)->requestMessageID;
    if (c.job == cFind) {
      /* With the usual time-out nothing is overdue yet; a pending answer starts the wait for the
         next one, now with the short time-out. */
      EXPECT_FALSE(MyDICOMSocket::CheckAnswerWait(s));
      MyDICOMSocket::answerTimeOut.Set(s, 0.2);
      Feed(s, Response(FIND, 0x8020, 0xFF00, true));
      Feed(s, Answer("DOE^JOHN", nullptr, "1.2.3"));
      EXPECT_EQ(seam.rows.size(), 1u);
    }
    bool ended = false;
    for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < BOUND_MS; ::Sleep(10))
      ended = MyDICOMSocket::CheckAnswerWait(s);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(Socket::connected.Get(s));
    EXPECT_EQ(seam.boxes, c.boxes);
    ASSERT_GE(seam.calls.size(), c.lastCalls.size());
    EXPECT_EQ(std::vector<std::string>(seam.calls.end() - (long)c.lastCalls.size(), seam.calls.end()), c.lastCalls);
    EXPECT_NE(seam.console.find("No Response from the Peer; Association Abort\n"), std::string::npos);
    /* A-ASSOCIATE-RQ, the request (and identifier), then the A-ABORT. */
    const auto pdus = Finish(s, peer, wire);
    ASSERT_FALSE(pdus.empty());
    EXPECT_EQ(pdus.back(), Bytes({7, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
  }
}

/* A command before an association is a protocol error, answered with an A-ABORT alone; one after
   the association was released is dropped unanswered. */
TEST_F(DicomServicesTest, ObjectsOutsideAnAssociationAreDropped) {
  {
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    Socket::processAlone.Set(s, true);
    MyDICOMSocket::acceptor.Set(s, true);
    ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    Feed(s, Command(VERIFICATION, 0x0030, 7, 0x0101));
    EXPECT_EQ(seam.console.rfind("Unexpected P-DATA-TF; Association Abort\n", 0), 0u) << seam.console;
    EXPECT_EQ(Finish(s, peer, wire), std::vector<Bytes>{Bytes({7, 0, 0, 0, 0, 4, 0, 0, 2, 2})});
  }
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Listener(peer, VERIFICATION);
  Feed(s, PduOf(5, {0, 0, 0, 0}));
  seam.console.clear();
  Feed(s, Command(VERIFICATION, 0x0030, 7, 0x0101));
  EXPECT_EQ(seam.console, "");
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 2u); /* the A-ASSOCIATE-AC and the A-RELEASE-RP only */
  EXPECT_EQ(pdus[1][0], 6);
}

/* The module's listener: port 11112 and the default AE title until the application sets its own. */
TEST_F(DicomServicesTest, ListenerInstance) {
  ASSERT_NE(dicomListener, nullptr);
  EXPECT_EQ(zovra::net::Service::port.Get(dicomListener), 11112);
  EXPECT_STREQ(DICOMService::aeTitle.Get(dicomListener), "SHEETRELAY");
  DestroyDICOMServicesModuleInstances();
  EXPECT_EQ(dicomListener, nullptr);
  EXPECT_EQ(sopClassMap, nullptr);
}

/* The SOP-class map and the service classes' names: each served UID, padded or not, finds its
   class; anything else finds none, and a command of such a class goes unanswered. */
TEST_F(DicomServicesTest, SOPClassMapAndServiceNames) {
  const struct {
    const char * uid;
    Class * service;
    const char * name;
  } cases[] = {
      {VERIFICATION, CEcho::_class, "C-Echo"},
      {SC, CStore::_class, "C-Store"},
      {FIND, CFind::_class, "C-Find"},
      {"1.2.840.10008.1.1 ", CEcho::_class, "C-Echo"},
      {"1.2.840.10008.5.1.4.1.1.2", nullptr, nullptr}, /* CT Image Storage: not served */
      {"1.2.840.10008.1.", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.uid);
    Class * found = FindServiceClass(c.uid);
    EXPECT_EQ(found, c.service);
    if (c.name) {
      EXPECT_STREQ(DICOMServiceClass::NameOf(found), c.name);
      EXPECT_STREQ((const char *)(intptr)eClass_GetProperty(found, "name"), c.name);
    }
  }
  EXPECT_EQ(DICOMServiceClass::NameOf(MyDICOMSocket::_class), nullptr);
  EXPECT_EQ(Container::GetCount(sopClassMap), 3);
  EXPECT_EQ(FindServiceClass(nullptr), nullptr);

  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Listener(peer, VERIFICATION);
  Feed(s, Command("1.2.840.10008.5.1.4.1.1.2", 0x0001, 5, 0x0101));
  EXPECT_EQ(seam.console, "");
  EXPECT_EQ(MyDICOMSocket::Of(s)->lastMsgID, 5);
  EXPECT_EQ(Finish(s, peer, wire).size(), 1u); /* the A-ASSOCIATE-AC only */
}

/* Answers are read as UTF-8 when they are, else as ISO 8859-1, whole. */
TEST(DicomTextConversion, ToUTF8) {
  const struct {
    const char * in;
    const char * out;
  } cases[] = {
      {"DOE^JOHN", "DOE^JOHN"},
      {"M\xC3\xBCller", "M\xC3\xBCller"},                       /* UTF-8 already */
      {"M\xFCller", "M\xC3\xBCller"},                           /* ISO 8859-1 */
      {"\x96\x96\x96", "\xE2\x80\x92\xE2\x80\x92\xE2\x80\x92"}, /* three dashes, none cut */
      {"", ""},
  };
  for (const auto & c : cases) EXPECT_EQ(ConvertToUTF8(c.in), c.out) << c.in;
}

/* Texts for the data set go to ISO 8859-1 when they are UTF-8 with non-ASCII characters. */
TEST(DicomTextConversion, ToISO8859_1) {
  const struct {
    const char * in;
    const char * out;
  } cases[] = {
      {"DOE^JOHN", "DOE^JOHN"},
      {"M\xC3\xBCller^J\xC3\xBCrgen", "M\xFCller^J\xFCrgen"},
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"Zhang \xE5\xBC\xA0", "Zhang ?"},              /* beyond ISO 8859-1 */
      {"M\xFCller^J\xFCrgen", "M\xFCller^J\xFCrgen"}, /* ISO 8859-1 already: left whole */
      {"", ""},
  };
  for (const auto & c : cases) EXPECT_EQ(ConvertToISO8859_1(c.in), c.out) << c.in;
}

/* ---- Answers that answer nothing, requests from the archive, state left by an ended association ---- */

static std::string U16(unsigned v) { return std::string{(char)(v & 0xFF), (char)(v >> 8)}; }

/* A P-DATA-TF PDU with one fragment of `bytes` on `context` with the control byte `flags`. */
static Bytes Fragment(const Bytes & bytes, int flags, int context = 1) {
  return PduOf(4, Join({Be32((unsigned)bytes.size() + 2), {context, flags}, bytes}));
}

/* A store answer as the queue's socket (served alone) sees it: counted only when it answers the
   request awaited with a two-byte status and, when it names one, the request's instance. Any
   other ends the association unread, and never reaches the study list. */
TEST_F(DicomServicesTest, StoreAnswersThatAnswerNothingEndTheAssociation) {
  const struct {
    const char * name;
    unsigned field;
    std::string id, status; /* values of (0000,0120) and (0000,0900); a status "-": none */
    const char * instance;  /* (0000,1000); null: none */
    bool counted;
  } cases[] = {
      {"success", 0x8001, U16(41), U16(0), PAGE_UID, true},
      {"success naming no instance", 0x8001, U16(41), U16(0), nullptr, true},
      {"without a status", 0x8001, U16(41), "-", PAGE_UID, false},
      {"an empty status", 0x8001, U16(41), "", PAGE_UID, false},
      {"a one-byte status", 0x8001, U16(41), std::string(1, '\0'), PAGE_UID, false},
      {"a four-byte status", 0x8001, U16(41), std::string(4, '\0'), PAGE_UID, false},
      {"a one-byte message id", 0x8001, std::string(1, '\x29'), U16(0), PAGE_UID, false},
      {"another instance", 0x8001, U16(41), U16(0), "1.2.3.42", false},
      /* The element is optional in the answer: an empty one, or one of padding alone, names none. */
      {"success with an empty instance", 0x8001, U16(41), U16(0), "", true},
      {"success with an instance of padding alone", 0x8001, U16(41), U16(0), "  ", true},
      {"another instance longer than a UID", 0x8001, U16(41), U16(0),
       "1.2.3.4444444444444444444444444444444444444444444444444444444444444", false},
      {"an echo answer", 0x8030, U16(41), U16(0), nullptr, false},
      {"a look-up's end with the store's id", 0x8020, U16(41), U16(0), nullptr, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cStore);
    Socket::processAlone.Set(s, true);
    ASSERT_EQ(awaited, 41);
    Bytes command = Join({Element(0, 0x0100, U16(c.field)), Element(0, 0x0120, c.id), Element(0, 0x0800, U16(0x0101))});
    if (c.status != "-") command = Join({command, Element(0, 0x0900, c.status)});
    if (c.instance) {
      std::string uid = c.instance;
      if (uid.size() % 2) uid += '\0';
      command = Join({command, Element(0, 0x1000, uid)});
    }
    Feed(s, Fragment(command, 3));
    const MyDICOMSocket::Data * d = MyDICOMSocket::Of(s);
    EXPECT_EQ(d->lastCommandField, c.counted ? 0x8001 : 0);
    EXPECT_EQ((bool)Socket::connected.Get(s), c.counted);
    EXPECT_TRUE(seam.calls.empty());
    EXPECT_TRUE(seam.rows.empty());
    EXPECT_TRUE(seam.boxes.empty());
    const auto pdus = Finish(s, peer, wire);
    ASSERT_FALSE(pdus.empty());
    if (!c.counted) {
      EXPECT_EQ(pdus.back(), Bytes({7, 0, 0, 0, 0, 4, 0, 0, 2, 2}));
    }
  }
}

/* The operator's echo or look-up whose final answer carries no status has failed, and is told so. */
TEST_F(DicomServicesTest, OperatorExchangesAnsweredWithoutAStatusFail) {
  const struct {
    int job;
    unsigned field;
    std::string box;
  } cases[] = {
      {cEcho, 0x8030, "DICOM Error: Association Abort (waits)"},
      {cFind, 0x8020, "Study Look Up: Error Retrieving Studies"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.box);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, c.job);
    Feed(s, Fragment(Join({Element(0, 0x0100, U16(c.field)), Element(0, 0x0120, U16(awaited)),
                           Element(0, 0x0800, U16(0x0101))}),
                     3));
    EXPECT_EQ(seam.boxes, std::vector<std::string>{c.box});
    EXPECT_FALSE(Socket::connected.Get(s));
    Finish(s, peer, wire);
  }
}

/* We asked for the association: a request from the archive is answered by an abort alone, and a
   query's identifier never becomes a study row. */
TEST_F(DicomServicesTest, RequestsFromTheArchiveEndTheAssociation) {
  const struct {
    const char * name;
    const char * sopClass;
    uint16 field;
    bool dataSet;
  } cases[] = {
      {"an echo", VERIFICATION, 0x0030, false},
      {"a store", SC, 0x0001, true},
      {"a query", FIND, 0x0020, true},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cStore);
    Socket::processAlone.Set(s, true);
    Feed(s, Command(c.sopClass, c.field, 5, c.dataSet ? 0x0001 : 0x0101));
    if (c.dataSet) Feed(s, Answer("ROE^RICHARD", nullptr, "1.2.9"));
    EXPECT_EQ(MyDICOMSocket::Of(s)->whatToDo, cStore);
    EXPECT_TRUE(seam.rows.empty());
    EXPECT_TRUE(seam.calls.empty());
    EXPECT_FALSE(Socket::connected.Get(s));
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 3u); /* our request, our C-STORE-RQ, the A-ABORT */
    EXPECT_EQ(pdus[2][0], 7);
  }
}

/* An association answer while none is awaited is a protocol error: the association is aborted. */
TEST_F(DicomServicesTest, AssociationAnswersNobodyAwaitsEndTheAssociation) {
  const struct {
    const char * name;
    Bytes answer;
  } cases[] = {
      {"A-ASSOCIATE-AC", AssociateAC({{1, 0, IMPLICIT}})},
      {"A-ASSOCIATE-RJ", PduOf(3, {0, 1, 1, 1})},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cStore);
    Socket::processAlone.Set(s, true);
    Feed(s, c.answer);
    EXPECT_FALSE(Socket::connected.Get(s));
    EXPECT_EQ(seam.console.rfind("Unexpected " + std::string(c.name) + "; Association Abort\n", 0), 0u) << seam.console;
    const auto pdus = Finish(s, peer, wire);
    ASSERT_FALSE(pdus.empty());
    EXPECT_EQ(pdus.back(), Bytes({7, 0, 0, 0, 0, 4, 0, 0, 2, 2}));
  }
}

/* Only the context we proposed, with a transfer syntax we offered for the job, is taken. */
TEST_F(DicomServicesTest, OnlyTheProposedContextAndSyntaxesAreTaken) {
  const struct {
    const char * name;
    int job;
    AnsweredContext answer;
    bool taken;
  } cases[] = {
      {"a store in explicit VR", cStore, {1, 0, "1.2.840.10008.1.2.1"}, true},
      {"an echo in explicit VR, never offered", cEcho, {1, 0, "1.2.840.10008.1.2.1"}, false},
      {"a context never proposed", cStore, {3, 0, IMPLICIT}, false},
      {"big endian, never offered", cStore, {1, 0, "1.2.840.10008.1.2.2"}, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    Socket::processAlone.Set(s, true);
    ASSERT_TRUE(MyDICOMSocket::Connect(s, c.job, "127.0.0.1", peer.port, "PACS", "ME"));
    Feed(s, AssociateAC({c.answer}));
    EXPECT_EQ((bool)MyDICOMSocket::associated.Get(s), c.taken);
    EXPECT_EQ(seam.console.find("No Acceptable Presentation Context") == std::string::npos, c.taken);
    const auto pdus = Finish(s, peer, wire);
    ASSERT_GE(pdus.size(), 1u);
    /* Nothing goes out on a context not taken but the release. */
    if (!c.taken) {
      ASSERT_EQ(pdus.size(), 2u);
      EXPECT_EQ(pdus[1][0], 5);
    }
  }
}

/* Half an answer, then the association ends: the next association on the same socket reads its
   own answer alone, whichever way the first one ended. */
TEST_F(DicomServicesTest, AHalfObjectOfAnEndedAssociationIsNeverReadIntoTheNext) {
  const struct {
    const char * name;
    int end; /* 0: the peer's A-ABORT, 1: our release and its reply, 2: a new request gives way */
  } cases[] = {{"the peer aborts", 0}, {"a release", 1}, {"the next request gives way", 2}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    seam = RecordingSeam();
    std::string first;
    Peer peer([&](PeerConnection & p) { first = p.ReadToEnd(); });
    Instance * s = Requester(peer, cStore);
    Socket::processAlone.Set(s, true);
    /* A success for the request, its last fragment never sent. */
    Feed(s, Fragment(Join({Element(0, 0x0100, U16(0x8001)), Element(0, 0x0120, U16(awaited)),
                           Element(0, 0x0800, U16(0x0101)), Element(0, 0x0900, U16(0))}),
                     1));
    if (c.end == 0) Feed(s, PduOf(7, {0, 0, 0, 0}));
    if (c.end == 1) {
      ASSERT_TRUE(MyDICOMSocket::Release(s));
      Feed(s, PduOf(6, {0, 0, 0, 0}));
    }
    std::string second;
    Peer next([&](PeerConnection & p) { second = p.ReadToEnd(); });
    ASSERT_TRUE(MyDICOMSocket::Connect(s, cStore, "127.0.0.1", next.port, "PACS", "ME"));
    peer.Join();
    EXPECT_EQ(DICOMSocket::Of(s)->pendingObject, nullptr);
    Feed(s, AssociateAC({{1, 0, IMPLICIT}}));
    Instance * rq = DICOMObject::Make(true, false);
    DICOMObject::AddUI(rq, 0, 0x0002, SC);
    DICOMObject::AddUS(rq, 0, 0x0100, 0x0001);
    DICOMObject::AddUS(rq, 0, 0x0110, 41);
    DICOMObject::AddUS(rq, 0, 0x0800, 0x0001);
    ASSERT_TRUE(DICOMSocket::TransferData(s, rq, 1));
    /* The archive refuses: the refusal, not the old half success, is the answer. */
    Feed(s, Response(SC, 0x8001, 0xA700));
    EXPECT_EQ(MyDICOMSocket::Of(s)->lastCommandField, 0x8001);
    EXPECT_EQ(MyDICOMSocket::Of(s)->lastStatus, 0xA700);
    EXPECT_TRUE(Socket::connected.Get(s));
    Finish(s, next, second);
  }
}

/* An object's fragments share its context and its kind: a fragment that changes either is a
   protocol error, never glued to the object. */
TEST_F(DicomServicesTest, AFragmentThatChangesItsObjectsKindOrContextEndsTheAssociation) {
  const struct {
    const char * name;
    int firstFlags, firstContext, secondFlags, secondContext;
  } cases[] = {
      {"a data fragment ends a command", 1, 1, 2, 1},
      {"a command fragment ends a data set", 0, 1, 3, 1},
      {"another context's fragment ends a command", 1, 1, 3, 3},
  };
  const Bytes answer = Join({Element(0, 0x0100, U16(0x8001)), Element(0, 0x0120, U16(41)),
                             Element(0, 0x0800, U16(0x0101)), Element(0, 0x0900, U16(0))});
  const long half = (long)answer.size() / 2;
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Requester(peer, cStore);
    Socket::processAlone.Set(s, true);
    Feed(s, Fragment(Bytes(answer.begin(), answer.begin() + half), c.firstFlags, c.firstContext));
    Feed(s, Fragment(Bytes(answer.begin() + half, answer.end()), c.secondFlags, c.secondContext));
    EXPECT_EQ(MyDICOMSocket::Of(s)->lastCommandField, 0);
    EXPECT_FALSE(Socket::connected.Get(s));
    const auto pdus = Finish(s, peer, wire);
    ASSERT_FALSE(pdus.empty());
    EXPECT_EQ(pdus.back(), Bytes({7, 0, 0, 0, 0, 4, 0, 0, 2, 6}));
  }
}
