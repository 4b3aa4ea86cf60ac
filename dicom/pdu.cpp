/* DICOM upper-layer PDUs and their items: building them field by field and reading them back.
 *
 * Writers append through AddData, which keeps the object's own length field equal to what
 * follows its header. Readers never trust a length field beyond the bytes the object holds: a
 * received PDU is outside data, and every offset read here is checked against the object's size.
 * Objects that view borrowed bytes are never written to.
 */
#include "dicom/pdu.h"

#include <cstring>

#include "object/containers/array.h"
#include "object/containers/container.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"

namespace zovra::dicom {

using zovra::com::Container;
using zovra::com::ElementSlot;
using zovra::com::Element_FromPointer;
using zovra::com::Element_Pointer;
using zovra::com::IteratorPointer;
using zovra::com::SerialBuffer;

/* ---- Bytes of an object ---- */

const byte * PDUObject::Bytes(Instance * self) { return self ? SerialBuffer::Of(self)->_buffer : nullptr; }

uint PDUObject::Size(Instance * self) { return self ? SerialBuffer::Of(self)->count : 0; }

/* Whether the object's storage may be written: its own, not viewed bytes. */
static bool Writable(Instance * self) { return !PDUObject::Of(self)->borrowedBuffer && !SerialBuffer::Of(self)->_lent; }

Instance * PDUObject::View(Class * cls, const byte * bytes, uint size) {
  Instance * object = zovra::com::eInstance_New(cls);
  if (!object) return nullptr;
  /* A constructor may have written a header of its own: that storage goes before the view. */
  zovra::com::SerialBuffer_Free(object);
  // Marking the object borrowed makes Writable refuse every setter on it and makes Destruct detach
  // the bytes, so the lender's storage is never written or freed through this object.
  Of(object)->borrowedBuffer = true;
  // The const_cast only satisfies the buffer's type: nothing writes through a borrowed object,
  // because every writer checks Writable first.
  SerialBuffer::buffer.Set(object, const_cast<byte *>(bytes));
  SerialBuffer::size.Set(object, size);
  return object;
}

void PDUObject::Destruct(Instance * self) {
  /* The viewed bytes are their lender's: detach them before the buffer frees its storage. */
  if (Of(self)->borrowedBuffer) SerialBuffer::buffer.Set(self, nullptr);
}

// The length property goes through the virtual GetLength, so a PDU answers its 32-bit field and an
// item its 16-bit field.
static uint PDUObject_GetLengthProperty(Instance * self) { return PDUObject::GetLength(self); }

void PDUObject::Describe(ClassBuilder<PDUObject> & c) {
  c.Member("borrowedBuffer", "bool", &Data::borrowedBuffer);
  // These two slots follow SerialBuffer's in this order, GetLength first; the subclasses below
  // override them by reference.
  c.Virtual(GetLength);
  c.Virtual(AddData);
  // The property has no setter: the length field changes only as AddData appends.
  c.Property<nullptr, PDUObject_GetLengthProperty>(length);
}

/* Appends raw bytes to an object's own storage. */
static void Append(Instance * self, const void * data, uint size) {
  // A zero-size append writes nothing, so empty texts and empty arrays leave the storage
  // untouched.
  if (size) zovra::com::SerialBuffer_WriteData(self, data, size);
}

/* Appends a child's whole byte image (header included) through the parent's AddData, then
   releases the child. */
static void AppendItem(Instance * parent, Instance * child) {
  // A null child, as when New or NewStringItem failed, appends nothing, so a chained setter
  // quietly does nothing.
  if (!child) return;
  // The parent's length grows by the child's full size, header included: an item with a 17-byte
  // value adds 21.
  PDUObject::AddData(parent, PDUObject::Bytes(child), PDUObject::Size(child));
  // The child is consumed: after its bytes are copied into the parent, the caller's reference is
  // released here.
  zovra::com::eInstance_DecRef(child);
}

/* A new copy of `size` bytes as a text; null when no memory. */
static char * CopyBytes(const byte * bytes, uint size) {
  // One more byte than the value holds, for the terminator, so callers get a C string even from a
  // 16-byte AE title with no terminator of its own.
  char * text = static_cast<char *>(eSystem_New(size + 1));
  if (!text) return nullptr;
  if (size) memcpy(text, bytes, size);
  text[size] = '\0';
  return text;
}

/* ---- PDUMainObject ---- */

static uint PDUMainObject_GetLength(Instance * self) {
  // The 32-bit length sits after the type and reserved bytes; an object shorter than a header
  // reads as length 0.
  return PDUObject::Size(self) >= PDU_HEADER_SIZE ? GetBigEndian32(PDUObject::Bytes(self) + 2) : 0;
}

static void PDUMainObject_AddData(Instance * self, const void * data, uint size) {
  // Viewed objects and objects without a header yet are refused, so SetType must run before any
  // other setter.
  if (!Writable(self) || PDUObject::Size(self) < PDU_HEADER_SIZE) return;
  const uint32 length = PDUMainObject_GetLength(self);
  // The sum is taken in 64 bits so that an append which would wrap the 32-bit field is refused
  // whole.
  if ((uint64)length + size > UINT32_MAX) return;
  // The length is raised first, then the bytes follow: from a fresh header (length 0), appending 4
  // bytes leaves length 4 and 10 bytes held.
  PutBigEndian32(SerialBuffer::Of(self)->_buffer + 2, length + size);
  Append(self, data, size);
}

static void PDUMainObject_SetType(Instance * self, int type) {
  if (!Writable(self)) return;
  // The first SetType writes the whole header with length 0; a later call replaces only the type
  // byte and keeps the length and contents.
  if (PDUObject::Size(self) == 0) {
    const byte header[PDU_HEADER_SIZE] = {(byte)type, 0, 0, 0, 0, 0};
    Append(self, header, sizeof header);
  } else {
    SerialBuffer::Of(self)->_buffer[0] = (byte)type;
  }
}

// An empty object reads as type 0, which no PDUType or PDUSubType value uses.
static int PDUObject_GetType(Instance * self) { return PDUObject::Size(self) ? PDUObject::Bytes(self)[0] : 0; }

// The pad goes through AddData, so its four bytes count into the PDU's length like any other
// field.
static void PDUMainObject_SetReleasePad(Instance * self, uint32 value) {
  byte bytes[4];
  PutBigEndian32(bytes, value);
  PDUObject::AddData(self, bytes, 4);
}

void PDUMainObject::Describe(ClassBuilder<PDUMainObject> & c) {
  c.Override(PDUObject::GetLength, PDUMainObject_GetLength);
  c.Override(PDUObject::AddData, PDUMainObject_AddData);
  c.Property<PDUMainObject_SetType, PDUObject_GetType>(type);
  c.Property<PDUMainObject_SetReleasePad, nullptr>(releasePad);
}

/* ---- PDUSubObject ---- */

static uint PDUSubObject_GetLength(Instance * self) {
  // An item's length is the 16 bits at bytes 2 and 3; anything shorter than the 4-byte header
  // reads as 0.
  return PDUObject::Size(self) >= PDU_ITEM_HEADER_SIZE ? GetBigEndian16(PDUObject::Bytes(self) + 2) : 0;
}

static void PDUSubObject_AddData(Instance * self, const void * data, uint size) {
  if (!Writable(self) || PDUObject::Size(self) < PDU_ITEM_HEADER_SIZE) return;
  /* An item's length has 16 bits: a value that would not fit is refused whole rather than
     written under a wrong length. */
  const uint length = PDUSubObject_GetLength(self);
  // Example: a value already 0xFFF0 long plus 0x20 more bytes would exceed 0xFFFF, so nothing is
  // appended.
  if (length + (uint64)size > 0xFFFF) return;
  // The check above guarantees the cast loses nothing.
  PutBigEndian16(SerialBuffer::Of(self)->_buffer + 2, (uint16)(length + size));
  Append(self, data, size);
}

static void PDUSubObject_SetType(Instance * self, int type) {
  if (!Writable(self)) return;
  if (PDUObject::Size(self) == 0) {
    const byte header[PDU_ITEM_HEADER_SIZE] = {(byte)type, 0, 0, 0};
    Append(self, header, sizeof header);
  } else {
    SerialBuffer::Of(self)->_buffer[0] = (byte)type;
  }
}

static void PDUSubObject_SetString(Instance * self, const char * text) {
  // A null text appends nothing; a text's terminator is never appended, only its characters.
  if (text) PDUObject::AddData(self, text, (uint)strlen(text));
}

/* The item's value as a new text; the length comes from the header but never passes the bytes
   held. */
static const char * PDUSubObject_GetString(Instance * self) {
  const uint size = PDUObject::Size(self);
  if (size < PDU_ITEM_HEADER_SIZE) return nullptr;
  uint length = PDUSubObject_GetLength(self);
  // Example: a header claiming 40 bytes in an object of 14 bytes copies only the 10 held after the
  // header.
  if (length > size - PDU_ITEM_HEADER_SIZE) length = size - PDU_ITEM_HEADER_SIZE;
  return CopyBytes(PDUObject::Bytes(self) + PDU_ITEM_HEADER_SIZE, length);
}

static void PDUSubObject_SetUL(Instance * self, uint32 value) {
  byte bytes[4];
  PutBigEndian32(bytes, value);
  PDUObject::AddData(self, bytes, 4);
}

static uint32 PDUSubObject_GetUL(Instance * self) {
  // The value's first four bytes, right after the header, so at least 8 bytes must be held.
  return PDUObject::Size(self) >= 8 ? GetBigEndian32(PDUObject::Bytes(self) + 4) : 0;
}

void PDUSubObject::Describe(ClassBuilder<PDUSubObject> & c) {
  c.Override(PDUObject::GetLength, PDUSubObject_GetLength);
  c.Override(PDUObject::AddData, PDUSubObject_AddData);
  c.Property<PDUSubObject_SetType, PDUObject_GetType>(type);
  c.Property<PDUSubObject_SetString, PDUSubObject_GetString>(string);
  c.Property<PDUSubObject_SetUL, PDUSubObject_GetUL>(ul);
}

/* A new sub-item of `type` holding `text`. */
static Instance * NewStringItem(byte type, const char * text) {
  Instance * item = PDUSubObject::New();
  if (!item) return nullptr;
  // The type comes first because AddData refuses an object that has no header yet.
  PDUSubObject::type.Set(item, type);
  PDUSubObject::string.Set(item, text);
  return item;
}

/* The text of the first item of `type` inside `object`, as a new copy; null when absent. */
static const char * FindItemString(Instance * object, byte type) {
  Instance * item = FindPDUItem(object, type, PDUSubObject::_class, nullptr);
  if (!item) return nullptr;
  // The string getter returns a new copy, so the text stays valid after the item is released
  // below.
  const char * text = PDUSubObject::string.Get(item);
  zovra::com::eInstance_DecRef(item);
  return text;
}

/* ---- Finding items ---- */

Instance * FindPDUItem(Instance * object, byte type, Class * cls, Instance * container) {
  const uint size = PDUObject::Size(object);
  if (!size) return nullptr;
  const byte * bytes = PDUObject::Bytes(object);
  // Type bytes below 0x10 are PDU types with a 6-byte header; item types start at 0x10 and have a
  // 4-byte header.
  const uint header = bytes[0] < 0x10 ? PDU_HEADER_SIZE : PDU_ITEM_HEADER_SIZE;
  // The end comes from the object's own length field but is clamped to the bytes actually held.
  uint64 end = (uint64)header + PDUObject::GetLength(object);
  if (end > size) end = size;
  uint64 at = header;
  // An association PDU's items start after 68 fixed bytes: version 2, reserved 2, two 16-byte AE
  // titles and 32 reserved, so the first item is at offset 74.
  if (bytes[0] == request || bytes[0] == acknowledgement) at += ASSOCIATION_FIXED_SIZE;
  // A presentation context item holds id, reserved, reason and reserved bytes before its
  // sub-items.
  if (bytes[0] == presentationContext || bytes[0] == presentationContextAC) at += 4;
  // Each step reads the 16-bit length at at+2, so the walk continues only while an item header
  // fits before the end.
  while (at + PDU_ITEM_HEADER_SIZE < end) {
    const uint length = GetBigEndian16(bytes + at + 2);
    const uint64 next = at + PDU_ITEM_HEADER_SIZE + length;
    // An item claiming more bytes than remain ends the search: nothing after it is trusted.
    if (next > end) break;
    if (bytes[at] == type) {
      Instance * item = PDUObject::View(cls, bytes + at, (uint)(next - at));
      // Without a container the first match is answered; with one, the walk goes on and collects
      // every match.
      if (!container) return item;
      if (item) Container::Add(container, Element_FromPointer(item));
    }
    at = next;
  }
  return nullptr;
}

/* ---- AssociationRequest ---- */

bool AssociationRequest::Construct(Instance * self) {
  // Every AssociationRequest starts with a request header; an acknowledgement sets the type
  // property afterwards, which replaces only the type byte.
  PDUMainObject::type.Set(self, request);
  return true;
}

static void AssociationRequest_SetProtocolVersion(Instance * self, uint16 version) {
  // The version fills the first two bytes and two zero reserved bytes follow, which is why the
  // getter reads offset 6.
  byte bytes[4] = {0, 0, 0, 0};
  PutBigEndian16(bytes, version);
  PDUObject::AddData(self, bytes, 4);
}

static uint16 AssociationRequest_GetProtocolVersion(Instance * self) {
  return PDUObject::Size(self) >= 8 ? GetBigEndian16(PDUObject::Bytes(self) + 6) : 0;
}

/* The 16-byte AE title field: the title's first 16 bytes, then spaces. */
static void AppendAETitle(Instance * self, const char * title) {
  // Example: "STORESCP" gives its 8 letters and 8 spaces; a title longer than 16 bytes is cut to
  // its first 16.
  char field[AE_TITLE_SIZE];
  memset(field, ' ', sizeof field);
  const size_t length = title ? strlen(title) : 0;
  if (length) memcpy(field, title, length < sizeof field ? length : sizeof field);
  PDUObject::AddData(self, field, sizeof field);
}

static const char * AETitleAt(Instance * self, uint offset) {
  // A PDU too short to hold the field answers null rather than reading past its bytes.
  if (PDUObject::Size(self) < offset + AE_TITLE_SIZE) return nullptr;
  return CopyBytes(PDUObject::Bytes(self) + offset, AE_TITLE_SIZE);
}

static void AssociationRequest_SetCalledAETitle(Instance * self, const char * title) { AppendAETitle(self, title); }
// Offset 10 is the 6-byte header plus the 2-byte version and 2 reserved bytes; the calling title
// follows at 26.
static const char * AssociationRequest_GetCalledAETitle(Instance * self) { return AETitleAt(self, 10); }

static void AssociationRequest_SetCallingAETitle(Instance * self, const char * title) { AppendAETitle(self, title); }
static const char * AssociationRequest_GetCallingAETitle(Instance * self) { return AETitleAt(self, 26); }

static void AssociationRequest_SetApplicationContext(Instance * self, const char * uid) {
  // The 32 reserved bytes complete the 68 fixed bytes, so this setter must follow the version and
  // both titles.
  static const byte reserved[32] = {};
  PDUObject::AddData(self, reserved, sizeof reserved);
  AppendItem(self, NewStringItem(applicationContext, uid));
}

static const char * AssociationRequest_GetApplicationContext(Instance * self) {
  return FindItemString(self, applicationContext);
}

/* Appends every item of `array` in order, then releases the items and the array. */
static void AppendContexts(Instance * self, Instance * array) {
  if (!array) return;
  // Each item's whole image, header included, is appended in the array's order.
  for (IteratorPointer * i = Container::GetFirst(array); i; i = Container::GetNext(array, i)) {
    Instance * item = static_cast<Instance *>(Element_Pointer(Container::GetData(array, i)));
    PDUObject::AddData(self, PDUObject::Bytes(item), PDUObject::Size(item));
  }
  // Free releases the items the array holds; the array itself is then released.
  Container::Free(array);
  zovra::com::eInstance_DecRef(array);
}

/* A new array of the items of `type`, each viewing the PDU's bytes. */
static Instance * FindContexts(Instance * self, byte type) {
  // The array class is looked up by name in PresentationContext's module; if it is not found the
  // getter answers null.
  Class * arrayClass =
      zovra::com::eSystem_FindClass(PresentationContext::_class->module, "zovra::com::Array<PresentationContext>");
  Instance * array = arrayClass ? zovra::com::eInstance_New(arrayClass) : nullptr;
  // With a container FindPDUItem answers null, so only the filled array matters.
  if (array) FindPDUItem(self, type, PresentationContext::_class, array);
  return array;
}

static void AssociationRequest_SetPresentationContexts(Instance * self, Instance * array) {
  AppendContexts(self, array);
}
static Instance * AssociationRequest_GetPresentationContexts(Instance * self) {
  return FindContexts(self, presentationContext);
}

static void AssociationRequest_SetPresentationContextsAC(Instance * self, Instance * array) {
  AppendContexts(self, array);
}
static Instance * AssociationRequest_GetPresentationContextsAC(Instance * self) {
  // The AC list holds only items of type 0x21, and the request list only those of type 0x20, so
  // one PDU's two lists never share an item.
  return FindContexts(self, presentationContextAC);
}

static void AssociationRequest_SetUserInformation(Instance * self, Instance * item) { AppendItem(self, item); }
static Instance * AssociationRequest_GetUserInformation(Instance * self) {
  return FindPDUItem(self, userInformation, UserInformation::_class, nullptr);
}

void AssociationRequest::Describe(ClassBuilder<AssociationRequest> & c) {
  c.Property<AssociationRequest_SetProtocolVersion, AssociationRequest_GetProtocolVersion>(protocolVersion);
  c.Property<AssociationRequest_SetCalledAETitle, AssociationRequest_GetCalledAETitle>(calledAETitle);
  c.Property<AssociationRequest_SetCallingAETitle, AssociationRequest_GetCallingAETitle>(callingAETitle);
  c.Property<AssociationRequest_SetApplicationContext, AssociationRequest_GetApplicationContext>(applicationContext);
  c.Property<AssociationRequest_SetPresentationContexts, AssociationRequest_GetPresentationContexts>(
      presentationContexts);
  c.Property<AssociationRequest_SetPresentationContextsAC, AssociationRequest_GetPresentationContextsAC>(
      presentationContextsAC);
  c.Property<AssociationRequest_SetUserInformation, AssociationRequest_GetUserInformation>(userInformation);
}

/* ---- PresentationContext ---- */

bool PresentationContext::Construct(Instance * self) {
  // The request form is the default; the acknowledgement form replaces the type byte with 0x21
  // through the type property.
  PDUSubObject::type.Set(self, presentationContext);
  return true;
}

static void PresentationContext_SetID(Instance * self, byte id) {
  // Id, reserved, reason and reserved: the reason byte is written later in place by SetReason.
  const byte bytes[4] = {id, 0, 0, 0};
  PDUObject::AddData(self, bytes, 4);
}
static byte PresentationContext_GetID(Instance * self) {
  return PDUObject::Size(self) > 4 ? PDUObject::Bytes(self)[4] : 0;
}

static void PresentationContext_SetReason(Instance * self, byte reason) {
  // The reason overwrites byte 6 without changing the length, so the id's four bytes must already
  // be appended.
  if (Writable(self) && PDUObject::Size(self) > 6) SerialBuffer::Of(self)->_buffer[6] = reason;
}
static byte PresentationContext_GetReason(Instance * self) {
  return PDUObject::Size(self) > 6 ? PDUObject::Bytes(self)[6] : 0;
}

static void PresentationContext_SetAbstractSyntax(Instance * self, const char * uid) {
  AppendItem(self, NewStringItem(abstractSyntax, uid));
}
static const char * PresentationContext_GetAbstractSyntax(Instance * self) {
  return FindItemString(self, abstractSyntax);
}

static void PresentationContext_SetTransferSyntax(Instance * self, const char * uid) {
  AppendItem(self, NewStringItem(transferSyntax, uid));
}
static const char * PresentationContext_GetTransferSyntax(Instance * self) {
  return FindItemString(self, transferSyntax);
}

void PresentationContext::Describe(ClassBuilder<PresentationContext> & c) {
  c.Property<PresentationContext_SetID, PresentationContext_GetID>(id);
  c.Property<PresentationContext_SetReason, PresentationContext_GetReason>(reason);
  c.Property<PresentationContext_SetAbstractSyntax, PresentationContext_GetAbstractSyntax>(abstractSyntax);
  c.Property<PresentationContext_SetTransferSyntax, PresentationContext_GetTransferSyntax>(transferSyntax);
}

/* ---- UserInformation ---- */

bool UserInformation::Construct(Instance * self) {
  PDUSubObject::type.Set(self, userInformation);
  return true;
}

static void UserInformation_SetMaxLength(Instance * self, uint32 length) {
  // The sub-item is 8 bytes: a 4-byte header and the 32-bit value, so the user information grows
  // by 8.
  Instance * item = PDUSubObject::New();
  if (item) {
    PDUSubObject::type.Set(item, maxLength);
    PDUSubObject::ul.Set(item, length);
  }
  // If New failed, AppendItem receives null and appends nothing.
  AppendItem(self, item);
}
static uint32 UserInformation_GetMaxLength(Instance * self) {
  Instance * item = FindPDUItem(self, maxLength, PDUSubObject::_class, nullptr);
  if (!item) return 0;
  // The value is read from the view before that view is released.
  const uint32 length = PDUSubObject::ul.Get(item);
  zovra::com::eInstance_DecRef(item);
  return length;
}

static void UserInformation_SetClassUID(Instance * self, const char * uid) {
  AppendItem(self, NewStringItem(classUID, uid));
}
static const char * UserInformation_GetClassUID(Instance * self) { return FindItemString(self, classUID); }

static void UserInformation_SetVersionName(Instance * self, const char * name) {
  AppendItem(self, NewStringItem(versionName, name));
}
static const char * UserInformation_GetVersionName(Instance * self) { return FindItemString(self, versionName); }

void UserInformation::Describe(ClassBuilder<UserInformation> & c) {
  c.Property<UserInformation_SetMaxLength, UserInformation_GetMaxLength>(maxLength);
  c.Property<UserInformation_SetClassUID, UserInformation_GetClassUID>(classUID);
  c.Property<UserInformation_SetVersionName, UserInformation_GetVersionName>(versionName);
}

/* ---- Layouts ---- */

void PDUHeader::Describe(ClassBuilder<PDUHeader> & c) {
  c.Member("type", "byte", &Data::type);
  c.Member("reserved", "byte", &Data::reserved);
  c.Member("length", "byte[4]", &Data::length);
}

void PDUSubHeader::Describe(ClassBuilder<PDUSubHeader> & c) {
  c.Member("type", "byte", &Data::type);
  c.Member("reserved", "byte", &Data::reserved);
  c.Member("length", "byte[2]", &Data::length);
}

void PDVItem::Describe(ClassBuilder<PDVItem> & c) {
  c.Member("length", "byte[4]", &Data::length);
  c.Member("presentationContextID", "byte", &Data::presentationContextID);
  c.Member("messageControlHeader", "dicom_zc}MsgCtrlHeader", &Data::messageControlHeader);
}

/* ---- Registration ---- */

/* ORDER the module's defines. */
static const struct {
  const char * name;
  // Each value carries its own quotation marks, so the define publishes a string literal rather
  // than a bare token.
  const char * value;
} defines[] = {
    {"cEchoUID", "\"1.2.840.10008.1.1\""},
    {"cStoreCTImage", "\"1.2.840.10008.5.1.4.1.1.2\""},
    {"cFindPatientRoot", "\"1.2.840.10008.5.1.4.1.2.1.1\""},
    {"cFindStudyRoot", "\"1.2.840.10008.5.1.4.1.2.2.1\""},
    {"cSecondaryCaptureStorage", "\"1.2.840.10008.5.1.4.1.1.7\""},
    {"cModalityWorklist", "\"1.2.840.10008.5.1.4.31\""},
    {"jpegBaseline", "\"1.2.840.10008.1.2.4.50\""},
    {"littleEndianUID", "\"1.2.840.10008.1.2\""},
    {"explicitLittleEndianUID", "\"1.2.840.10008.1.2.1\""},
    {"bigEndianUID", "\"1.2.840.10008.1.2.2\""},
    {"defaultApplicationContext", "\"1.2.840.10008.3.1.1.1\""},
    {"uidClass", "\"1.2.276.0.723001\""},
    {"versionName", "\"ZOVRA_DICOM_101\""},
};

bool RegisterPDUModule(Module * module) {
  using zovra::com::RegisterRuntimeClasses;
  bool ok =
      RegisterRuntimeClasses<PDUTypeClass, PDUSubTypeClass, MsgCtrlHeader, PDUHeader, PDUSubHeader, PDVItem>(module);
  // The call comes before `&& ok`, so every define is still attempted after one has failed.
  for (const auto & d : defines) ok = zovra::com::PublishDefine(d.name, d.value, module, publicAccess) && ok;
  // The PDU classes are listed base first, each after the class it derives from; the earlier
  // result is combined last, so these are registered even when something above failed.
  return RegisterRuntimeClasses<PDUObject, PDUMainObject, PDUSubObject, PresentationContext, UserInformation,
                                AssociationRequest>(module) &&
         ok;
}

}  // namespace zovra::dicom
