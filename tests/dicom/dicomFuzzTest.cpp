/* Seeded fuzzing of the DICOM readers: received PDU streams through the socket's OnReceive (with
 * every association property read by the recording handlers), and received data sets through
 * every typed reader and into nested sequences. Inputs are the valid vectors of the other tests,
 * mutated (flipped bytes, cut and huge lengths, nested sequences), and random bytes.
 *
 * What must hold for any input: no crash or hang, nothing leaked, and no more held than the
 * input itself (a PDU is never copied; the object in assembly holds only received fragments).
 * SHEETRELAY_FUZZ_ITERATIONS sets the number of inputs (tests/common/fuzz.h).
 */
#include "tests/common/fuzz.h"
#include "tests/dicom/dicomFixture.h"
#include "tests/dicom/recordingDicomSocket.h"

using namespace zovra::com;
using namespace zovra::dicom;

class DicomFuzzTest : public DicomFixture {
 protected:
  void SetUp() override {
    DicomFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<RecordingDicomSocket>(app), nullptr);
  }
};

static Bytes Pdu(int type, const Bytes & body) {
  const uint n = (uint)body.size();
  return Join({{type, 0, (int)(n >> 24), (int)(n >> 16 & 0xFF), (int)(n >> 8 & 0xFF), (int)(n & 0xFF)}, body});
}

/* A data set with nested sequences of both length forms, in `explicitVR`. */
static Bytes NestedDataSet(Application * app, bool explicitVR) {
  Instance * leaf = DICOMObject::Make(false, explicitVR);
  DICOMObject::AddSH(leaf, 0x0008, 0x0100, "CODE");
  DICOMObject::AddUI(leaf, 0x0008, 0x1155, "1.2.3.4");
  Class * listClass = eSystem_FindClass(app, "zovra::com::List<DICOMObject>");
  Instance * inner = eInstance_New(listClass);
  Container::Add(inner, Element_FromPointer(leaf));
  Instance * middle = DICOMObject::Make(false, explicitVR);
  DICOMObject::AddSQUndef(middle, 0x0040, 0x0008, inner);
  DICOMObject::AddLO(middle, 0x0040, 0x0007, "Step");
  Instance * outer = eInstance_New(listClass);
  Container::Add(outer, Element_FromPointer(middle));
  Instance * o = DICOMObject::Make(false, explicitVR);
  eInstance_IncRef(o);
  DICOMObject::AddPN(o, 0x0010, 0x0010, "Doe^Jane");
  zovra::sys::Date date{2024, zovra::sys::march, 7};
  DICOMObject::AddDA(o, 0x0010, 0x0030, &date);
  DICOMObject::AddDS(o, 0x0010, 0x1030, 70.5f);
  DICOMObject::AddIS(o, 0x0020, 0x0011, 3);
  DICOMObject::AddSQ(o, 0x0040, 0x0100, outer);
  DICOMObject::AddUS(o, 0x0028, 0x0010, 1);
  DICOMObject::AddUS(o, 0x0028, 0x0011, 1);
  const byte pixels[4] = {1, 2, 3, 4};
  DICOMObject::AddOW(o, 0x7FE0, 0x0010, pixels);
  const Bytes bytes = Join({Bytes(DICOMObject::Bytes(o), DICOMObject::Bytes(o) + DICOMObject::Count(o))});
  eInstance_DecRef(inner);
  eInstance_DecRef(outer);
  eInstance_DecRef(o);
  return bytes;
}

/* Reads everything a receiver could read of `o`, going into sequences up to `depth` levels. */
static void ReadAll(Instance * o, int depth) {
  DICOMObject::GetUL(o, 0, 0);
  DICOMObject::GetUS(o, 0x28, 0x10);
  for (auto get : {DICOMObject::GetLO, DICOMObject::GetPN, DICOMObject::GetSH, DICOMObject::GetCS, DICOMObject::GetAE,
                   DICOMObject::GetUI})
    for (uint16 element : {0x0010, 0x0020, 0x0030, 0x1030, 0x0100, 0x1155})
      eSystem_Delete(get(o, element == 0x0100 || element == 0x1155 ? 0x0008 : 0x0010, element));
  DICOMObject::GetIS(o, 0x20, 0x11);
  DICOMObject::GetDS(o, 0x10, 0x1030);
  DICOMObject::GetDA(o, 0x10, 0x30);
  DICOMObject::GetTM(o, 0x08, 0x30);
  if (const byte * pixels = DICOMObject::GetOW(o, 0x7FE0, 0x10)) {
    volatile byte first = pixels[0];
    (void)first;
  }
  if (depth <= 0) return;
  for (uint16 element : {0x0100, 0x0008}) {
    Instance * items = DICOMObject::GetSQ(o, 0x0040, element);
    if (!items) continue;
    for (IteratorPointer * i = Container::GetFirst(items); i; i = Container::GetNext(items, i))
      ReadAll(static_cast<Instance *>(Element_Pointer(Container::GetData(items, i))), depth - 1);
    Container::Free(items);
    eInstance_DecRef(items);
  }
}

/* Element lengths are little-endian: writes an edge number that way (the shared mutations write
   big-endian ones), as a 32-bit or a 16-bit length. */
static void WriteLittleEndianLength(fuzz::Rng & rng, fuzz::Bytes & bytes) {
  if (bytes.empty()) return;
  const uint32_t n = fuzz::InterestingNumber(rng);
  const size_t at = (size_t)rng.Below(bytes.size());
  const size_t width = rng.OneIn(2) ? 4 : 2;
  for (size_t i = 0; i < width && at + i < bytes.size(); i++) bytes[at + i] = (uint8_t)(n >> (8 * i));
}

TEST_F(DicomFuzzTest, DataSets) {
  std::vector<fuzz::Bytes> corpus;
  for (bool explicitVR : {false, true}) corpus.push_back(NestedDataSet(app, explicitVR));
  const int baseline = LivePooledBlocks();
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus, 256);
    if (rng.OneIn(2)) WriteLittleEndianLength(rng, input);
    Instance * o = DICOMObject::Make(rng.OneIn(8), rng.OneIn(2));
    eInstance_IncRef(o);
    SerialBuffer_WriteData(o, input.data(), (uint)input.size());
    ReadAll(o, 4);
    eInstance_DecRef(o);
    ASSERT_EQ(LivePooledBlocks(), baseline) << fuzz::Hex(input);
  });
}

TEST_F(DicomFuzzTest, PDUStreams) {
  /* The valid vectors: association PDUs, release and abort PDUs, P-DATA-TF with the C-ECHO-RQ
     and a data set in fragments. */
  std::vector<fuzz::Bytes> corpus;
  Instance * contexts = NewPresentationContextArray();
  const char * const syntaxes[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"};
  Container::Add(contexts, Element_FromPointer(NewPresentationContext(1, "1.2.840.10008.5.1.4.1.1.7", syntaxes, 2)));
  Instance * request = Held(NewAssociationPDU(zovra::dicom::request, "PACS", "ME", "1.2.840.10008.3.1.1.1", contexts,
                                              65536, "1.2.276.0.7230010.3.0.3.5.4", "ZOVRA_DICOM_101"));
  corpus.push_back(BytesOf(request));
  PDUMainObject::type.Set(request, acknowledgement);
  corpus.push_back(BytesOf(request));
  eInstance_DecRef(request);
  const Bytes echo = Join({{0, 0, 0, 0, 4, 0, 0, 0, 56, 0, 0, 0},
                           {0, 0, 2, 0, 18, 0, 0, 0},
                           "1.2.840.10008.1.1",
                           {0},
                           {0, 0, 0, 1, 2, 0, 0, 0, 0x30, 0},
                           {0, 0, 0x10, 1, 2, 0, 0, 0, 1, 0},
                           {0, 0, 0, 8, 2, 0, 0, 0, 1, 1}});
  corpus.push_back(Pdu(4, Join({{0, 0, 0, 70, 1, 3}, echo})));
  const Bytes dataSet = NestedDataSet(app, true);
  const uint half = (uint)dataSet.size() / 2, rest = (uint)dataSet.size() - half;
  corpus.push_back(
      Join({Pdu(4, Join({{0, 0, 0, (int)half + 2, 1, 0}, Bytes(dataSet.begin(), dataSet.begin() + half)})),
            Pdu(4, Join({{0, 0, 0, (int)rest + 2, 1, 2}, Bytes(dataSet.begin() + half, dataSet.end())}))}));
  corpus.push_back(Join({Pdu(5, {0, 0, 0, 0}), Pdu(6, {0, 0, 0, 0}), Pdu(3, {0, 1, 2, 3}), Pdu(7, {0, 0, 2, 6})}));

  /* The first socket and the first abort set up what the network layer keeps for good. */
  Events warmUp;
  Instance * first = RecordingDicomSocket::Make(warmUp);
  const Bytes oversized = {4, 0, 0xFF, 0, 0, 0};
  DICOMSocket::OnReceive(first, oversized.data(), (uint)oversized.size());
  eInstance_DecRef(first);

  const int baseline = LivePooledBlocks();
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, corpus, 128);
    Events events;
    Instance * s = RecordingDicomSocket::Make(events);
    DICOMSocket::Of(s)->explicitVR = rng.OneIn(2);
    /* Offered as the socket layer offers it, in pieces of random size. */
    uint held = 0;
    uint at = 0;
    while (held < input.size()) {
      held += 1 + (uint)rng.Below(input.size() - held);
      for (uint used; at < held && (used = DICOMSocket::OnReceive(s, input.data() + at, held - at));) {
        at = used > held - at ? held : at + used;
        Instance * pending = DICOMSocket::Of(s)->pendingObject;
        ASSERT_LE(pending ? DICOMObject::Count(pending) : 0u, (uint)input.size());
      }
    }
    for (const auto & object : events.objects) {
      Instance * o = DICOMObject::Make(false, true);
      eInstance_IncRef(o);
      SerialBuffer_WriteData(o, object.data(), (uint)object.size());
      ReadAll(o, 4);
      eInstance_DecRef(o);
    }
    eInstance_DecRef(s);
    ASSERT_EQ(LivePooledBlocks(), baseline) << fuzz::Hex(input);
  });
}
