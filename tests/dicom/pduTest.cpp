/* Upper-layer PDUs: the association PDUs' sizes and bytes, reading them back, the release PDUs,
 * and the item search's bounds. */
#include "tests/dicom/dicomFixture.h"

using namespace zovra::com;
using namespace zovra::dicom;

/* What the application offers in every association it requests. */
static const char * const ourClassUID = "1.2.276.0.7230010.3.0.3.5.4";

// Test fixture whose Request helper builds the A-ASSOCIATE-RQ that most of the tests below write
// out or read back.
class PduTest : public DicomFixture {
 protected:
  /* An A-ASSOCIATE-RQ proposing `abstractSyntax` with `syntaxes` on context 1, with the
     application's user information. Held once. */
  Instance * Request(const char * abstractSyntax, std::vector<const char *> syntaxes) {
    Instance * contexts = NewPresentationContextArray();
    // Always proposes presentation context id 1. The transfer-syntax count comes from the vector,
    // and syntaxes.data() stays valid because the vector lives until Request returns.
    Container::Add(contexts, Element_FromPointer(
                                 NewPresentationContext(1, abstractSyntax, syntaxes.data(), (int)syntaxes.size())));
    return Held(NewAssociationPDU(request, "PACS", "SHEETRELAY", "1.2.840.10008.3.1.1.1", contexts, 65536, ourClassUID,
                                  "ZOVRA_DICOM_101"));
  }
};

// Checks that the PDU's length field counts everything after the 6-byte header (type, reserved
// byte, 4-byte length), which is why Size is length + 6. For the first case, 205 = 68 fixed bytes
// (version, reserved, two 16-byte AE titles, 32 reserved) + 25 application context + 50
// presentation context + 62 user information.
TEST_F(PduTest, AssociationRequestLengths) {
  const char * const both[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"};
  const struct {
    const char * abstractSyntax;
    std::vector<const char *> syntaxes;
    uint length;
  } cases[] = {{"1.2.840.10008.1.1", {both[0]}, 205},
               {"1.2.840.10008.5.1.4.1.1.7", {both[0], both[1]}, 236},
               {"1.2.840.10008.5.1.4.1.2.2.1", {both[0], both[1]}, 238}};
  for (const auto & c : cases) {
    Instance * pdu = Request(c.abstractSyntax, c.syntaxes);
    EXPECT_EQ(PDUObject::length.Get(pdu), c.length) << c.abstractSyntax;
    EXPECT_EQ(PDUObject::Size(pdu), c.length + 6) << c.abstractSyntax;
    eInstance_DecRef(pdu);
  }
}

TEST_F(PduTest, AssociationRequestBytes) {
  Instance * pdu = Request("1.2.840.10008.1.1", {"1.2.840.10008.1.2"});
  const Bytes bytes = BytesOf(pdu);
  // Items are a type byte, a reserved byte and a big-endian 16-bit length, in the standard
  // upper-layer item types: 0x10 application context, 0x20 presentation context, 0x30/0x40
  // abstract and transfer syntax, 0x50 user information, 0x51 maximum length (65536 as 0,1,0,0),
  // 0x52 class UID, 0x55 version name. AE titles are space-padded to 16.
  const Bytes expected = Join({{1, 0, 0, 0, 0, 205, 0, 1, 0, 0},
                               "PACS            ",
                               "SHEETRELAY      ",
                               Bytes(32, 0),
                               {0x10, 0, 0, 21},
                               "1.2.840.10008.3.1.1.1",
                               {0x20, 0, 0, 46, 1, 0, 0, 0},
                               {0x30, 0, 0, 17},
                               "1.2.840.10008.1.1",
                               {0x40, 0, 0, 17},
                               "1.2.840.10008.1.2",
                               {0x50, 0, 0, 58},
                               {0x51, 0, 0, 4, 0, 1, 0, 0},
                               {0x52, 0, 0, 27},
                               ourClassUID,
                               {0x55, 0, 0, 15},
                               "ZOVRA_DICOM_101"});
  EXPECT_EQ(bytes, expected);
  eInstance_DecRef(pdu);
}

/* A received PDU read through the properties: fields, the first transfer syntax only, and the
   user information. */
TEST_F(PduTest, AssociationRequestReadsBack) {
  // The syntaxes are given with 1.2.840.10008.1.2.1 first, so the readback below shows that only
  // the first one proposed is reported.
  Instance * built = Request("1.2.840.10008.5.1.4.1.1.7", {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2"});
  const Bytes wire = BytesOf(built);
  eInstance_DecRef(built);
  Instance * pdu = Held(PDUObject::View(AssociationRequest::_class, wire.data(), (uint)wire.size()));
  EXPECT_EQ(PDUMainObject::type.Get(pdu), (int)request);
  EXPECT_EQ(AssociationRequest::protocolVersion.Get(pdu), 1);
  EXPECT_EQ(Take(AssociationRequest::calledAETitle.Get(pdu)), "PACS            ");
  EXPECT_EQ(Take(AssociationRequest::callingAETitle.Get(pdu)), "SHEETRELAY      ");
  EXPECT_EQ(Take(AssociationRequest::applicationContext.Get(pdu)), "1.2.840.10008.3.1.1.1");
  // The returned container is the caller's to release: its contents with Container::Free, then the
  // container itself with eInstance_DecRef.
  Instance * contexts = AssociationRequest::presentationContexts.Get(pdu);
  ASSERT_EQ(Container::GetCount(contexts), 1);
  Instance * context =
      static_cast<Instance *>(Element_Pointer(Container::GetData(contexts, Container::GetFirst(contexts))));
  EXPECT_EQ(PresentationContext::id.Get(context), 1);
  EXPECT_EQ(Take(PresentationContext::abstractSyntax.Get(context)), "1.2.840.10008.5.1.4.1.1.7");
  EXPECT_EQ(Take(PresentationContext::transferSyntax.Get(context)), "1.2.840.10008.1.2.1");
  Container::Free(contexts);
  eInstance_DecRef(contexts);
  // A request carries only 0x20 context items, so the acknowledgement-form list reads back empty.
  Instance * none = AssociationRequest::presentationContextsAC.Get(pdu);
  EXPECT_EQ(Container::GetCount(none), 0);
  eInstance_DecRef(none);
  Instance * user = AssociationRequest::userInformation.Get(pdu);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(UserInformation::maxLength.Get(user), 65536u);
  EXPECT_EQ(Take(UserInformation::classUID.Get(user)), ourClassUID);
  EXPECT_EQ(Take(UserInformation::versionName.Get(user)), "ZOVRA_DICOM_101");
  eInstance_DecRef(user);
  eInstance_DecRef(pdu);
}

TEST_F(PduTest, TypeReplacesTheFirstByteOnly) {
  Instance * pdu = Request("1.2.840.10008.1.1", {"1.2.840.10008.1.2"});
  // Set twice on purpose: changing the type rewrites byte 0 alone and must not grow the PDU, so
  // the length stays 205.
  PDUMainObject::type.Set(pdu, acknowledgement);
  PDUMainObject::type.Set(pdu, acknowledgement);
  EXPECT_EQ(PDUObject::length.Get(pdu), 205u);
  EXPECT_EQ(BytesOf(pdu)[0], 2);
  eInstance_DecRef(pdu);

  /* A context switched to the acknowledgement form reads back what was given to it. */
  Instance * context = Held(PresentationContext::New());
  PDUSubObject::type.Set(context, presentationContextAC);
  PresentationContext::id.Set(context, 3);
  PresentationContext::reason.Set(context, 3);
  PresentationContext::transferSyntax.Set(context, "1.2.840.10008.1.2");
  // 25 = 4 bytes (id 3, reserved, reason 3, reserved) + 4-byte transfer-syntax item header + 17
  // UID characters.
  EXPECT_EQ(BytesOf(context), Join({{0x21, 0, 0, 25, 3, 0, 3, 0, 0x40, 0, 0, 17}, "1.2.840.10008.1.2"}));
  EXPECT_EQ(PresentationContext::id.Get(context), 3);
  EXPECT_EQ(PresentationContext::reason.Get(context), 3);
  EXPECT_EQ(Take(PresentationContext::transferSyntax.Get(context)), "1.2.840.10008.1.2");
  eInstance_DecRef(context);
}

TEST_F(PduTest, AETitlesArePaddedOrCut) {
  Instance * pdu = Held(AssociationRequest::New());
  AssociationRequest::protocolVersion.Set(pdu, 1);
  // Titles are stored as exactly 16 bytes: "A" gets 15 trailing spaces, and the 19-character title
  // is cut to its first 16.
  AssociationRequest::calledAETitle.Set(pdu, "A");
  AssociationRequest::callingAETitle.Set(pdu, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(Take(AssociationRequest::calledAETitle.Get(pdu)), "A               ");
  EXPECT_EQ(Take(AssociationRequest::callingAETitle.Get(pdu)), "ABCDEFGHIJKLMNOP");
  // 36 = 4 bytes of version and reserved plus the two 16-byte titles; nothing past the calling
  // title has been written on a fresh PDU.
  EXPECT_EQ(PDUObject::length.Get(pdu), 36u);
  eInstance_DecRef(pdu);
}

TEST_F(PduTest, ReleasePDUs) {
  for (PDUType type : {releaseRequest, releaseReply}) {
    Instance * pdu = Held(PDUMainObject::New());
    PDUMainObject::type.Set(pdu, type);
    PDUMainObject::releasePad.Set(pdu, 0);
    // A release PDU is always 10 bytes: the header with length 4, then four zero pad bytes.
    EXPECT_EQ(BytesOf(pdu), Join({{(int)type, 0, 0, 0, 0, 4, 0, 0, 0, 0}}));
    eInstance_DecRef(pdu);
  }
}

/* The item search never passes its object, and needs a byte of room after an item header. */
TEST_F(PduTest, ItemSearchBounds) {
  const struct {
    const char * name;
    Bytes item;
    uint32 maxLength;
    bool classFound;
  } cases[] = {
      {"no maximum length", Join({{0x50, 0, 0, 6, 0x52, 0, 0, 2}, "12"}), 0, true},
      {"zero-length item last", Join({{0x50, 0, 0, 12, 0x51, 0, 0, 4, 0, 0, 0x40, 0, 0x52, 0, 0, 0}}), 16384, false},
      {"item running past", Join({{0x50, 0, 0, 8, 0x51, 0, 0, 4, 0, 0, 0x40, 0, 0x52, 0, 0, 9}, "12"}), 16384, false},
      {"header lying", Join({{0x50, 0, 0xFF, 0xFF, 0x51, 0, 0, 4, 0, 0, 0x40, 0}}), 16384, false},
  };
  for (const auto & c : cases) {
    Instance * user = Held(PDUObject::View(UserInformation::_class, c.item.data(), (uint)c.item.size()));
    EXPECT_EQ(UserInformation::maxLength.Get(user), c.maxLength) << c.name;
    const char * classUID = UserInformation::classUID.Get(user);
    EXPECT_EQ(classUID != nullptr, c.classFound) << c.name;
    // The class UID is a copy owned by the caller and is freed here.
    eSystem_Delete((void *)classUID);
    eInstance_DecRef(user);
  }
}
