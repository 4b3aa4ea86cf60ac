/* Seeded fuzzing of the association and service handlers: streams of association requests and
 * acknowledgements, commands, data sets, releases and aborts, mutated and cut, offered to a
 * listener connection and to the operator's socket. Nothing may crash, hang or leak, whatever
 * the peer sends. SHEETRELAY_FUZZ_ITERATIONS sets the number of inputs (tests/common/fuzz.h).
 */
#include "object/memory.h"
#include "tests/common/fuzz.h"
#include "tests/dicom/dicomPeerScript.h"

using namespace zovra::com;
using namespace zovra::dicom;

class DicomServicesFuzzTest : public ServicesFixture {};

static Bytes CommandPDU(const char * sopClass, uint16 field, uint16 dataSet, int status) {
  Instance * c = DICOMObject::Make(true, false);
  DICOMObject::AddUI(c, 0, 0x0002, sopClass);
  DICOMObject::AddUS(c, 0, 0x0100, field);
  DICOMObject::AddUS(c, 0, 0x0110, 3);
  DICOMObject::AddUS(c, 0, 0x0800, dataSet);
  if (status >= 0) DICOMObject::AddUS(c, 0, 0x0900, (uint16)status);
  DICOMObject::AddUI(c, 0, 0x1000, "1.2.3.4");
  return DataPDU(c);
}

static Bytes IdentifierPDU() {
  Instance * d = DICOMObject::Make(false, false);
  DICOMObject::AddString(d, 0x0008, 0x0020, "DA", "20240315");
  DICOMObject::AddString(d, 0x0008, 0x0030, "TM", "101010.5");
  DICOMObject::AddPN(d, 0x0010, 0x0010, "DOE^JOHN");
  DICOMObject::AddUI(d, 0x0020, 0x000D, "1.2.3");
  return DataPDU(d);
}

TEST_F(DicomServicesFuzzTest, HandlersTakeAnyStream) {
  const char * implicit = "1.2.840.10008.1.2";
  const char * sc = "1.2.840.10008.5.1.4.1.1.7";
  const char * find = "1.2.840.10008.5.1.4.1.2.2.1";
  const char * echo = "1.2.840.10008.1.1";
  const std::vector<fuzz::Bytes> corpus = {
      Join({AssociateRQ("SHEETRELAY", {{1, sc, {"1.2.840.10008.1.2.4.50", implicit}}, {3, echo, {implicit}}}),
            CommandPDU(sc, 0x0001, 0x0001, -1), IdentifierPDU(), PduOf(6, {0, 0, 0, 0})}),
      Join({AssociateRQ("SHEETRELAY", {{1, find, {implicit}}}, 0), CommandPDU(find, 0x0020, 0x0001, -1),
            IdentifierPDU(), PduOf(5, {0, 0, 0, 0})}),
      Join({AssociateRQ("SHEETRELAY", {{1, echo, {implicit}}}), CommandPDU(echo, 0x0030, 0x0101, -1),
            PduOf(7, {0, 0, 2, 1})}),
      Join({AssociateAC({{1, 0, implicit}}), CommandPDU(find, 0x8020, 0x0001, 0xFF00), IdentifierPDU(),
            CommandPDU(find, 0x8020, 0x0101, 0), PduOf(6, {0, 0, 0, 0})}),
      Join({AssociateAC({{1, 3, implicit}, {3, 0, "1.2.840.10008.1.2.1"}}), CommandPDU(echo, 0x8030, 0x0101, 0),
            CommandPDU(sc, 0x8001, 0x0101, 0xA700), PduOf(3, {0, 1, 1, 7})}),
  };
  /* The template classes the handlers use are made before counting blocks. */
  ASSERT_NE(eSystem_FindClass(app, "zovra::com::Array<PDUSubObject>"), nullptr);
  ASSERT_NE(eSystem_FindClass(app, "zovra::com::Array<PresentationContext>"), nullptr);
  Instance * first = MyDICOMSocket::New();
  eInstance_IncRef(first);
  MyDICOMSocket::ownAETitle.Set(first, "SHEETRELAY");
  eInstance_DecRef(first);
  const int baseline = LivePooledBlocks();
  fuzz::Run(2000, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, corpus, 128);
    seam = RecordingSeam();
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    const bool acceptor = rng.OneIn(2);
    MyDICOMSocket::acceptor.Set(s, acceptor);
    MyDICOMSocket::ownAETitle.Set(s, "SHEETRELAY");
    MyDICOMSocket::Of(s)->whatToDo = (int)rng.Below(4);
    uint at = 0;
    for (uint used;
         at < input.size() && (used = DICOMSocket::OnReceive(s, input.data() + at, (uint)input.size() - at));)
      at = used > input.size() - at ? (uint)input.size() : at + used;
    if (acceptor) {
      ASSERT_TRUE(seam.rows.empty()) << fuzz::Hex(input);
    }
    ASSERT_LE(seam.rows.size(), input.size());
    eInstance_DecRef(s);
    ASSERT_EQ(LivePooledBlocks(), baseline) << fuzz::Hex(input);
  });
}
