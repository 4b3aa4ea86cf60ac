/* DICOM upper-layer PDUs and their items.
 *
 * A PDU or an item is a SerialBuffer holding its wire bytes. Building one means calling property
 * setters in wire order: each appends its field and adds what it appended to the object's own
 * length field (32-bit big-endian for a PDU, 16-bit for an item). Reading one means property
 * getters that look at fixed offsets or search the items inside (FindPDUItem). A received PDU,
 * and every item a getter finds inside one, views the received bytes instead of copying them
 * (`borrowedBuffer`), so such an object lives no longer than the handler that was given it.
 *
 * Every number of the upper layer is big-endian. What travels inside P-DATA-TF items is the
 * business of dicomObject.h.
 */
#pragma once

#include "object/form/runtime.h"
#include "object/serialization/serialization.h"

namespace zovra::dicom {

/* ORDER PDUType: the PDU type byte. */
enum PDUType : byte {
  request = 1,         /* A-ASSOCIATE-RQ */
  acknowledgement = 2, /* A-ASSOCIATE-AC */
  rejected = 3,        /* A-ASSOCIATE-RJ */
  dataTransfer = 4,    /* P-DATA-TF */
  releaseRequest = 5,  /* A-RELEASE-RQ */
  releaseReply = 6,    /* A-RELEASE-RP */
  abort = 7,           /* A-ABORT */
};

/* ORDER PDUSubType: the item type byte. */
enum PDUSubType : byte {
  applicationContext = 0x10,
  presentationContext = 0x20,   /* request form */
  presentationContextAC = 0x21, /* acknowledgement form */
  abstractSyntax = 0x30,
  transferSyntax = 0x40,
  userInformation = 0x50,
  maxLength = 0x51,
  classUID = 0x52,
  versionName = 0x55,
};

/* Sizes of the fixed parts. */
constexpr uint PDU_HEADER_SIZE = 6;      /* type, reserved, 32-bit length */
constexpr uint PDU_ITEM_HEADER_SIZE = 4; /* type, reserved, 16-bit length */
constexpr uint PDV_HEADER_SIZE = 6;      /* 32-bit item length, context id, control byte */
/* Bytes of an A-ASSOCIATE-RQ/AC between its header and its first item. */
constexpr uint ASSOCIATION_FIXED_SIZE = 68;
constexpr uint AE_TITLE_SIZE = 16;

/* Big-endian helpers shared by the module. */
inline uint16 GetBigEndian16(const byte * b) { return (uint16)(b[0] << 8 | b[1]); }
inline uint32 GetBigEndian32(const byte * b) {
  return (uint32)b[0] << 24 | (uint32)b[1] << 16 | (uint32)b[2] << 8 | (uint32)b[3];
}
inline void PutBigEndian16(byte * b, uint16 v) {
  b[0] = (byte)(v >> 8);
  b[1] = (byte)v;
}
inline void PutBigEndian32(byte * b, uint32 v) {
  b[0] = (byte)(v >> 24);
  b[1] = (byte)(v >> 16);
  b[2] = (byte)(v >> 8);
  b[3] = (byte)v;
}

struct PDUTypeClass : RuntimeClass<PDUTypeClass> {
  static constexpr ClassDeclaration declaration{"PDUType", "byte", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"request", request},
                                         {"acknowledgement", acknowledgement},
                                         {"rejected", rejected},
                                         {"dataTransfer", dataTransfer},
                                         {"releaseRequest", releaseRequest},
                                         {"releaseReply", releaseReply},
                                         {"abort", abort}};
};

struct PDUSubTypeClass : RuntimeClass<PDUSubTypeClass> {
  static constexpr ClassDeclaration declaration{"PDUSubType", "byte", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"applicationContext", applicationContext},
                                         {"presentationContext", presentationContext},
                                         {"presentationContextAC", presentationContextAC},
                                         {"abstractSyntax", abstractSyntax},
                                         {"transferSyntax", transferSyntax},
                                         {"userInformation", userInformation},
                                         {"maxLength", maxLength},
                                         {"classUID", classUID},
                                         {"versionName", versionName}};
};

/* The module's private layouts of the headers, as they stand on the wire (numbers big-endian,
   so they are read with the helpers above, never through these fields). */
struct PDUHeader : RuntimeClass<PDUHeader> {
  static constexpr ClassDeclaration declaration{"dicom_zc}PDUHeader", "", structClass, privateAccess};
  struct Data {
    byte type;
    byte reserved;
    byte length[4];
  };
  static void Describe(ClassBuilder<PDUHeader> & c);
};
struct PDUSubHeader : RuntimeClass<PDUSubHeader> {
  static constexpr ClassDeclaration declaration{"dicom_zc}PDUSubHeader", "", structClass, privateAccess};
  struct Data {
    byte type;
    byte reserved;
    byte length[2];
  };
  static void Describe(ClassBuilder<PDUSubHeader> & c);
};
struct PDVItem : RuntimeClass<PDVItem> {
  static constexpr ClassDeclaration declaration{"dicom_zc}PDVItem", "", structClass, privateAccess};
  struct Data {
    byte length[4];
    byte presentationContextID;
    byte messageControlHeader; /* MsgCtrlHeader */
  };
  static void Describe(ClassBuilder<PDVItem> & c);
};
/* The message control header of a presentation data value. */
constexpr byte MSG_COMMAND = 1;       /* the fragment belongs to a command set */
constexpr byte MSG_LAST_FRAGMENT = 2; /* the fragment ends its command or data set */
struct MsgCtrlHeader : RuntimeClass<MsgCtrlHeader> {
  static constexpr ClassDeclaration declaration{"dicom_zc}MsgCtrlHeader", "byte", bitClass, privateAccess};
  static constexpr BitField bits[] = {{"isCommandObject", "bool", 1, 0}, {"isLastFragment", "bool", 1, 1}};
};

/* An encoded PDU or item. */
struct PDUObject : RuntimeClass<PDUObject> {
  static constexpr ClassDeclaration declaration{"PDUObject", "zovra::com::SerialBuffer", normalClass, publicAccess};
  struct Data {
    bool32 borrowedBuffer; /* the bytes are viewed, not owned: never freed here */
  };

  /* ORDER PDUObject slots, after SerialBuffer's. */
  /* The length field of the object's own header. */
  static inline VirtualMethod<uint(Instance *)> GetLength{"uint GetLength()"};
  /* Appends bytes that count into that length. */
  static inline VirtualMethod<void(Instance *, const void *, uint)> AddData{
      "void AddData(void * data, unsigned int length)"};

  static inline PropertyRef<uint> length{"length", "uint"};

  /* A new object of class `cls` (PDUObject or derived) viewing `size` bytes at `bytes`, with no
     reference held. The bytes must outlive it. */
  static Instance * View(Class * cls, const byte * bytes, uint size);
  /* The object's bytes and their count. */
  static const byte * Bytes(Instance * self);
  static uint Size(Instance * self);

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<PDUObject> & c);
};

/* A whole PDU: the 6-byte header and what follows. */
struct PDUMainObject : RuntimeClass<PDUMainObject> {
  static constexpr ClassDeclaration declaration{"PDUMainObject", "PDUObject", normalClass, publicAccess};
  struct Data {};
  static inline PropertyRef<int> type{"type", "PDUType"};
  static inline PropertyRef<uint32> releasePad{"releasePad", "uint32"};
  static void Describe(ClassBuilder<PDUMainObject> & c);
};

/* An item or sub-item: the 4-byte header and its value. */
struct PDUSubObject : RuntimeClass<PDUSubObject> {
  static constexpr ClassDeclaration declaration{"PDUSubObject", "PDUObject", normalClass, publicAccess};
  struct Data {};
  static inline PropertyRef<int> type{"type", "PDUSubType"};
  /* set: appends the text's bytes; get: a new copy of the value (the caller frees it). */
  static inline PropertyRef<const char *> string{"string", "String"};
  static inline PropertyRef<uint32> ul{"ul", "uint32"};
  static void Describe(ClassBuilder<PDUSubObject> & c);
};

/* The body of an A-ASSOCIATE-RQ or -AC. */
struct AssociationRequest : RuntimeClass<AssociationRequest> {
  static constexpr ClassDeclaration declaration{"AssociationRequest", "PDUMainObject", normalClass, publicAccess};
  struct Data {};
  static inline PropertyRef<uint16> protocolVersion{"protocolVersion", "uint16"};
  static inline PropertyRef<const char *> calledAETitle{"calledAETitle", "String"};
  static inline PropertyRef<const char *> callingAETitle{"callingAETitle", "String"};
  static inline PropertyRef<const char *> applicationContext{"applicationContext", "String"};
  static inline PropertyRef<Instance *> presentationContexts{"presentationContexts",
                                                             "zovra::com::Array<PresentationContext>"};
  static inline PropertyRef<Instance *> presentationContextsAC{"presentationContextsAC",
                                                               "zovra::com::Array<PresentationContext>"};
  static inline PropertyRef<Instance *> userInformation{"userInformation", "UserInformation"};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<AssociationRequest> & c);
};

/* A presentation context item, request (0x20) or acknowledgement (0x21) form. */
struct PresentationContext : RuntimeClass<PresentationContext> {
  static constexpr ClassDeclaration declaration{"PresentationContext", "PDUSubObject", normalClass, publicAccess};
  struct Data {};
  static inline PropertyRef<byte> id{"id", "byte"};
  static inline PropertyRef<byte> reason{"reason", "byte"};
  static inline PropertyRef<const char *> abstractSyntax{"abstractSyntax", "String"};
  static inline PropertyRef<const char *> transferSyntax{"transferSyntax", "String"};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<PresentationContext> & c);
};

/* The user information item. */
struct UserInformation : RuntimeClass<UserInformation> {
  static constexpr ClassDeclaration declaration{"UserInformation", "PDUSubObject", normalClass, publicAccess};
  struct Data {};
  static inline PropertyRef<uint32> maxLength{"maxLength", "uint32"};
  static inline PropertyRef<const char *> classUID{"classUID", "String"};
  static inline PropertyRef<const char *> versionName{"versionName", "String"};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<UserInformation> & c);
};

/* Searches `object`'s items for the first of type `type`, as an object of class `cls` viewing
   its bytes (no reference held); with `container`, adds every one found (the container's Free
   releases them) and answers null. A walk stops at the first item that runs past the object. */
Instance * FindPDUItem(Instance * object, byte type, Class * cls, Instance * container);

/* Registers the enumerations, layouts, defines and PDU classes into `module`. False when the
   registry refused something. */
bool RegisterPDUModule(Module * module);

}  // namespace zovra::dicom
