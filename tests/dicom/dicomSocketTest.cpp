/* The DICOM socket: cutting the stream into PDUs, assembling fragments, fragmenting what it
 * sends, aborting on protocol errors, and reporting failed sends. Wire checks use a plain Winsock
 * peer on 127.0.0.1 (tests/system/net/peer.h). */
#include <cstring>

#include "tests/dicom/dicomFixture.h"
#include "tests/dicom/recordingDicomSocket.h"
#include "tests/system/net/peer.h"

using namespace zovra::com;
using namespace zovra::dicom;
using zovra::net::Socket;

class DicomSocketTest : public DicomFixture {
 protected:
  void SetUp() override {
    DicomFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<RecordingDicomSocket>(app), nullptr);
  }

  /* Offers `bytes` as the socket layer does: again from where each call stopped, until a call
     consumes nothing. Answers each call's result. */
  static std::vector<uint> Feed(Instance * socket, const Bytes & bytes) {
    std::vector<uint> used;
    uint at = 0;
    while (at < bytes.size()) {
      const uint n = DICOMSocket::OnReceive(socket, bytes.data() + at, (uint)bytes.size() - at);
      used.push_back(n);
      if (!n) break;
      at += n;
    }
    return used;
  }

  /* A socket connected to `peer`, processed on this thread. */
  static Instance * Connected(Events & events, const Peer & peer) {
    Instance * s = RecordingDicomSocket::Make(events);
    Socket::processAlone.Set(s, true);
    EXPECT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    return s;
  }

  /* Processes the socket until its connection ends (bounded). */
  static void ProcessUntilClosed(Instance * s) {
    for (int i = 0; i < 100 && Socket::connected.Get(s); i++) Socket::ProcessTimeOut(s, 0.2);
  }
};

static Bytes Pdu(int type, const Bytes & body) {
  const uint n = (uint)body.size();
  return Join({{type, 0, (int)(n >> 24), (int)(n >> 16 & 0xFF), (int)(n >> 8 & 0xFF), (int)(n & 0xFF)}, body});
}

static Bytes Pdv(int control, const Bytes & fragment) {
  const uint n = (uint)fragment.size() + 2;
  return Join({{(int)(n >> 24), (int)(n >> 16 & 0xFF), (int)(n >> 8 & 0xFF), (int)(n & 0xFF), 1, control}, fragment});
}

TEST_F(DicomSocketTest, CutsTheStreamIntoPDUs) {
  const struct {
    const char * name;
    Bytes stream;
    std::vector<uint> used;
    std::vector<std::string> calls;
  } cases[] = {
      {"five bytes", {5, 0, 0, 0, 0}, {0}, {}},
      {"header announcing more", Join({{5, 0, 0, 0, 0, 4, 0, 0}}), {0}, {}},
      {"two in one read",
       Join({Pdu(5, {0, 0, 0, 0}), Pdu(6, {0, 0, 0, 0})}),
       {10, 10},
       {"release request", "release reply"}},
      {"rejected and aborted",
       Join({Pdu(3, {0, 1, 2, 3}), Pdu(7, {0, 0, 2, 6})}),
       {10, 10},
       {"rejected 1 2 3", "abort 2 6"}},
      {"short reject reads zeros", Pdu(3, {0, 1}), {8}, {"rejected 1 0 0"}},
      /* Refused on its type: nothing after it is read. */
      {"unknown type aborts", Join({Pdu(9, {1, 2}), Pdu(6, {0, 0, 0, 0})}), {18}, {}},
  };
  for (const auto & c : cases) {
    Events events;
    Instance * s = RecordingDicomSocket::Make(events);
    EXPECT_EQ(Feed(s, c.stream), c.used) << c.name;
    EXPECT_EQ(events.calls, c.calls) << c.name;
    eInstance_DecRef(s);
  }
}

TEST_F(DicomSocketTest, AssemblesFragmentsAcrossPDUs) {
  Events events;
  Instance * s = RecordingDicomSocket::Make(events);
  const Bytes command = Join({{0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}});
  /* The last command fragment and the first data-set fragment in one PDU, then the rest. */
  Feed(s, Join({Pdu(4, Join({Pdv(1, {0, 0, 0, 0, 4, 0}), Pdv(3, {0, 0, 0, 0, 0, 0}), Pdv(0, {1, 2, 3})})),
                Pdu(4, Pdv(2, {4, 5})),
                /* An empty last fragment still ends its object. */
                Pdu(4, Pdv(0, {6})), Pdu(4, Pdv(2, {}))}));
  EXPECT_EQ(events.calls, (std::vector<std::string>{"data command 12", "data dataset 5", "data dataset 1"}));
  ASSERT_EQ(events.objects.size(), 3u);
  EXPECT_EQ(events.objects[0], command);
  EXPECT_EQ(events.objects[1], (Bytes{1, 2, 3, 4, 5}));
  eInstance_DecRef(s);
}

TEST_F(DicomSocketTest, ReadsAssociationPDUs) {
  Events events;
  Instance * s = RecordingDicomSocket::Make(events);
  Instance * contexts = NewPresentationContextArray();
  const char * syntax = "1.2.840.10008.1.2";
  Container::Add(contexts, Element_FromPointer(NewPresentationContext(1, "1.2.840.10008.1.1", &syntax, 1)));
  Instance * pdu =
      Held(NewAssociationPDU(request, "PACS", "ME", "1.2.840.10008.3.1.1.1", contexts, 65536, "1.2.3", "VERSION"));
  const Bytes wire = BytesOf(pdu);
  eInstance_DecRef(pdu);
  Feed(s, wire);
  EXPECT_EQ(events.calls, (std::vector<std::string>{"request PACS" + std::string(12, ' ') +
                                                    " context 1 1.2.840.10008.1.2 max 65536"}));
  eInstance_DecRef(s);
}

/* What breaks the framing ends the association: the peer gets an A-ABORT and the connection
   closes, and nothing of the broken PDU is delivered. */
TEST_F(DicomSocketTest, ProtocolErrorsAbort) {
  const Bytes abortBytes = {7, 0, 0, 0, 0, 4, 0, 0, 2, 6};
  const struct {
    const char * name;
    Bytes stream;
  } cases[] = {
      {"PDU longer than offered", {4, 0, 0, 1, 0, 1}},
      {"item length below 2", Pdu(4, {0, 0, 0, 1, 1, 3})},
      {"item running past its PDU", Pdu(4, {0, 0, 0, 9, 1, 3, 1, 2})},
      {"bytes after the last item", Pdu(4, Join({Pdv(3, {1, 2}), {0, 0, 0}}))},
      {"item length overflowing", Pdu(4, {0xFF, 0xFF, 0xFF, 0xFF, 1, 3})},
  };
  for (const auto & c : cases) {
    std::string received;
    Peer peer([&](PeerConnection & connection) {
      connection.SendAll(c.stream.data(), c.stream.size());
      received = connection.ReadToEnd();
    });
    Events events;
    Instance * s = Connected(events, peer);
    ProcessUntilClosed(s);
    EXPECT_FALSE(Socket::connected.Get(s)) << c.name;
    peer.Join();
    EXPECT_EQ(Bytes(received.begin(), received.end()), abortBytes) << c.name;
    EXPECT_TRUE(events.objects.empty()) << c.name;
    eInstance_DecRef(s);
  }
}

/* An object goes out in fragments of at most the peer's maximum less 12, one per PDU. */
TEST_F(DicomSocketTest, TransferDataFragments) {
  const struct {
    bool command;
    uint32 peerMax;
    std::vector<uint> fragments;
    std::vector<int> controls;
  } cases[] = {{false, 16384, {16372, 16372, 7256}, {0, 0, 2}},
               {true, 16384, {16372, 16372, 7256}, {1, 1, 3}},
               {false, 0, {40000}, {2}}};
  Bytes content(40000);
  for (size_t i = 0; i < content.size(); i++) content[i] = (uint8_t)(i * 7);
  for (const auto & c : cases) {
    const size_t total = content.size() + 12 * c.fragments.size();
    std::string received;
    Peer peer([&](PeerConnection & connection) { received = connection.ReadExactly(total); });
    Events events;
    Instance * s = Connected(events, peer);
    DICOMSocket::Of(s)->peerMaxLength = c.peerMax;
    Instance * object = DICOMObject::Make(c.command, false);
    SerialBuffer_WriteData(object, content.data(), (uint)content.size());
    EXPECT_TRUE(DICOMSocket::TransferData(s, object, 5));
    peer.Join();
    ASSERT_EQ(received.size(), total);
    const Bytes wire(received.begin(), received.end());
    Bytes joined;
    size_t at = 0;
    for (size_t i = 0; i < c.fragments.size(); i++) {
      const uint n = c.fragments[i];
      EXPECT_EQ(Bytes(wire.begin() + at, wire.begin() + at + 12),
                Join({{4, 0, (int)((n + 6) >> 24), (int)((n + 6) >> 16 & 0xFF), (int)((n + 6) >> 8 & 0xFF),
                       (int)((n + 6) & 0xFF)},
                      {(int)((n + 2) >> 24), (int)((n + 2) >> 16 & 0xFF), (int)((n + 2) >> 8 & 0xFF),
                       (int)((n + 2) & 0xFF), 5, c.controls[i]}}));
      joined.insert(joined.end(), wire.begin() + at + 12, wire.begin() + at + 12 + n);
      at += 12 + n;
    }
    EXPECT_EQ(joined, content);
    Socket::Disconnect(s, zovra::net::remoteClosed);
    eInstance_DecRef(s);
  }
}

/* A value produced while it is sent goes out in the PDUs the object with the element added would
   take. One that cannot be produced stops the transfer before its data set's last fragment and
   closes the connection; an element its VR cannot hold sends nothing. */
TEST_F(DicomSocketTest, TransferDataWithAProducedValue) {
  struct Producer {
    const Bytes * content;
    size_t at, failAt;
    static bool Produce(void * context, byte * buffer, uint count) {
      Producer * p = static_cast<Producer *>(context);
      if (p->at + count > p->failAt) return false;
      memcpy(buffer, p->content->data() + p->at, count);
      p->at += count;
      return true;
    }
  };
  const struct {
    const char * name;
    uint32 peerMax;
    bool explicitVR;
    const char * vr;
    size_t failAt; /* the first byte of the value that cannot be had */
    bool sent;
  } cases[] = {
      {"explicit VR", 16384, true, "OW", SIZE_MAX, true},
      {"implicit VR, fragments smaller than the header", 20, false, "OW", SIZE_MAX, true},
      {"no maximum", 0, true, "OW", SIZE_MAX, true},
      {"failing in the first PDU", 16384, true, "OW", 100, false},
      {"failing in the last PDU", 16384, true, "OW", 69999, false},
      {"a short-form VR too long for its length", 16384, true, "US", SIZE_MAX, false},
  };
  Bytes content(70000); /* more than a 16-bit length holds */
  for (size_t i = 0; i < content.size(); i++) content[i] = (uint8_t)(i * 7);
  const auto object = [](bool explicitVR) {
    Instance * o = DICOMObject::Make(false, explicitVR);
    DICOMObject::AddUS(o, 0x28, 0x10, 1);
    return o;
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected, received;
    for (bool produced : {false, true}) {
      Peer peer([&](PeerConnection & connection) { (produced ? received : expected) = connection.ReadToEnd(); });
      Events events;
      Instance * s = Connected(events, peer);
      DICOMSocket::Of(s)->peerMaxLength = c.peerMax;
      Instance * o = object(c.explicitVR);
      if (produced) {
        Producer producer{&content, 0, c.failAt};
        const ProducedValue value{0x7FE0, 0x0010, c.vr, (uint32)content.size(), Producer::Produce, &producer};
        EXPECT_EQ(DICOMSocket::TransferDataWithValue(s, o, 3, value), c.sent);
        EXPECT_EQ((bool)Socket::connected.Get(s), c.sent || c.failAt == SIZE_MAX);
      } else {
        DICOMObject::AddElement(o, 0x7FE0, 0x0010, "OW", (uint32)content.size(), content.data());
        EXPECT_TRUE(DICOMSocket::TransferData(s, o, 3));
      }
      if (Socket::connected.Get(s)) Socket::Disconnect(s, zovra::net::remoteClosed);
      peer.Join();
      eInstance_DecRef(s);
    }
    if (c.sent) {
      EXPECT_TRUE(received == expected);
    } else {
      /* Whole PDUs of the data set, never its last. */
      EXPECT_LT(received.size(), expected.size() - 12);
      EXPECT_EQ(received, expected.substr(0, received.size()));
    }
  }
}

/* The C-ECHO-RQ travels as one P-DATA-TF PDU of 80 bytes; each request takes the next id. */
TEST_F(DicomSocketTest, EchoRequestOnTheWire) {
  std::string received;
  Peer peer([&](PeerConnection & connection) { received = connection.ReadExactly(160); });
  Events events;
  Instance * s = Connected(events, peer);
  EXPECT_TRUE(DICOMSocket::CEchoReq(s));
  EXPECT_TRUE(DICOMSocket::CEchoReq(s));
  peer.Join();
  ASSERT_EQ(received.size(), 160u);
  const Bytes wire(received.begin(), received.end());
  Bytes first(wire.begin(), wire.begin() + 80), second(wire.begin() + 80, wire.end());
  const int id = first[68] | first[69] << 8;
  EXPECT_EQ((second[68] | second[69] << 8), id + 1);
  first[68] = first[69] = 0;
  EXPECT_EQ(first, Join({{4, 0, 0, 0, 0, 74, 0, 0, 0, 70, 1, 3},
                         {0, 0, 0, 0, 4, 0, 0, 0, 56, 0, 0, 0},
                         {0, 0, 2, 0, 18, 0, 0, 0},
                         "1.2.840.10008.1.1",
                         {0},
                         {0, 0, 0, 1, 2, 0, 0, 0, 0x30, 0},
                         {0, 0, 0x10, 1, 2, 0, 0, 0, 0, 0},
                         {0, 0, 0, 8, 2, 0, 0, 0, 1, 1}}));
  Socket::Disconnect(s, zovra::net::remoteClosed);
  eInstance_DecRef(s);
}

/* Sends on a socket without a connection answer false; an empty object sends nothing and
   succeeds; a peer maximum that leaves no room for a fragment fails. */
TEST_F(DicomSocketTest, FailedSendsAreReported) {
  Events events;
  Instance * s = RecordingDicomSocket::Make(events);
  EXPECT_FALSE(DICOMSocket::ReleaseAssociation(s));
  EXPECT_FALSE(DICOMSocket::CEchoReq(s));
  EXPECT_FALSE(DICOMSocket::RequestAssociation(s, "PACS", "ME", "1.2.840.10008.3.1.1.1", "1.2.840.10008.1.1", 1));
  EXPECT_FALSE(DICOMSocket::AcceptAssociation(s, "PACS", "ME", "1.2.840.10008.3.1.1.1", "1.2.840.10008.1.1", 1));
  EXPECT_TRUE(DICOMSocket::TransferData(s, DICOMObject::Make(false, false), 1));
  Instance * object = DICOMObject::Make(false, false);
  DICOMObject::AddUS(object, 0x28, 0x10, 1);
  DICOMSocket::Of(s)->peerMaxLength = 12;
  EXPECT_FALSE(DICOMSocket::TransferData(s, object, 1));
  eInstance_DecRef(s);
}

/* The library's own association forms, read back as a receiver reads them. */
TEST_F(DicomSocketTest, LibraryAssociationForms) {
  const struct {
    bool accept;
    size_t size;
    std::string call;
  } cases[] = {{false, 200, "request PACS" + std::string(12, ' ') + " context 1 1.2.840.10008.1.2 max 16384"},
               {true, 179, "acknowledgement PACS" + std::string(12, ' ') + " context 1 1.2.840.10008.1.2 max 16384"}};
  for (const auto & c : cases) {
    std::string received;
    Peer peer([&](PeerConnection & connection) { received = connection.ReadExactly(c.size); });
    Events events;
    Instance * s = Connected(events, peer);
    const char * appContext = "1.2.840.10008.3.1.1.1";
    if (c.accept)
      EXPECT_TRUE(DICOMSocket::AcceptAssociation(s, "PACS", "ME", appContext, "1.2.840.10008.1.1", 1));
    else
      EXPECT_TRUE(DICOMSocket::RequestAssociation(s, "PACS", "ME", appContext, "1.2.840.10008.1.1", 1));
    peer.Join();
    ASSERT_EQ(received.size(), c.size);
    Socket::Disconnect(s, zovra::net::remoteClosed);
    Events read;
    Instance * reader = RecordingDicomSocket::Make(read);
    const Bytes wire(received.begin(), received.end());
    Feed(reader, wire);
    EXPECT_EQ(read.calls, std::vector<std::string>{c.call});
    Instance * pdu = Held(PDUObject::View(AssociationRequest::_class, wire.data(), (uint)wire.size()));
    Instance * user = AssociationRequest::userInformation.Get(pdu);
    EXPECT_EQ(Take(UserInformation::classUID.Get(user)), "1.2.276.0.723001");
    eInstance_DecRef(user);
    eInstance_DecRef(pdu);
    eInstance_DecRef(reader);
    eInstance_DecRef(s);
  }
}

/* An object may gather at most DICOM_MAX_OBJECT_SIZE bytes: the fragment that would pass it
   aborts the association and drops what was gathered. */
TEST_F(DicomSocketTest, ObjectSizeIsBounded) {
  Events events;
  Instance * s = RecordingDicomSocket::Make(events);
  const uint fragment = DICOM_MAX_PDU_LENGTH - 6;
  const Bytes pdu = Pdu(4, Pdv(0, Bytes(fragment, 0x55)));
  uint64 gathered = 0;
  while (gathered + fragment <= DICOM_MAX_OBJECT_SIZE) {
    ASSERT_EQ(DICOMSocket::OnReceive(s, pdu.data(), (uint)pdu.size()), pdu.size());
    gathered += fragment;
  }
  ASSERT_NE(DICOMSocket::Of(s)->pendingObject, nullptr);
  EXPECT_EQ(DICOMObject::Count(DICOMSocket::Of(s)->pendingObject), gathered);
  EXPECT_NE(Socket::Of(s)->disconnectCode, (int32_t)zovra::net::protocolError);
  DICOMSocket::OnReceive(s, pdu.data(), (uint)pdu.size());
  EXPECT_EQ(DICOMSocket::Of(s)->pendingObject, nullptr);
  EXPECT_EQ(Socket::Of(s)->disconnectCode, (int32_t)zovra::net::protocolError);
  EXPECT_TRUE(events.calls.empty());
  eInstance_DecRef(s);
}
