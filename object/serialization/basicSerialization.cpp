/* The wire form of the basic types and the generic serialisers of the root type.
 *
 * Numbers are written most significant byte first, whatever the machine's order, with one
 * WriteData call of their width, and read with one ReadData call of the same width; a short read
 * stores zero. float and double travel as their bit patterns, so they share the 4- and 8-byte
 * integer forms. The pointer-sized types travel as 4 bytes on every target.
 *
 * The root's generic OnSerialize and OnUnserialize (installed on `class`, so every class inherits
 * them) work from the class's category: a bit, unit or enumeration class is written as the type
 * its data type text names; an object or a structure as its data members, base class first, in
 * registration order, anonymous struct and union members expanded. An object member is one byte,
 * 1 when the object it points to follows (read back into a new object) and 0 when it is missing
 * (read back as null), so a missing object ends the walk there. A null object handed to the
 * generic serialiser itself still writes its members as if from no data.
 */
#include <cstring>

#include "object/types/dataTypesInternal.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/serialization/serialization.h"

namespace zovra::com {

namespace {

/* ---- Numbers ---- */

template <int width>
void WriteNumber(Instance * channel, uint64 value) {
  WriteBigEndian(channel, value, width);
}

/* A short read gives 0. */
template <int width>
uint64 ReadNumber(Instance * channel) {
  uint64 value = 0;
  ReadBigEndian(channel, width, &value);
  return value;
}

/* The value of a T at `data`, or 0 for none. */
template <typename T>
uint64 ValueAt(const void * data) {
  T value = 0;
  if (data) memcpy(&value, data, sizeof value);
  return (uint64)value;
}

template <typename T>
void Store(void * destination, uint64 value) {
  const T stored = (T)value;
  if (destination) memcpy(destination, &stored, sizeof stored);
}

/* ---- Pointer-sized types: 4 bytes on the wire, read back at the pointer's width ---- */

/* intptr and uintptr arrive by value through their slot. */
void IntPtr_OnSerialize(Class * _class, const void * value, Instance * channel) {
  IntPtr32_OnSerialize(_class, (int)(intptr_t)value, channel);
}

void SignedPointerSized_OnUnserialize(Class *, void * data, Instance * channel) {
  Store<intptr_t>(data, (uint64)(int64)(int32_t)(uint32_t)ReadNumber<4>(channel));
}

void UnsignedPointerSized_OnUnserialize(Class *, void * data, Instance * channel) {
  Store<uintptr_t>(data, ReadNumber<4>(channel));
}

/* ---- Generic serialisers ---- */

/* Bounds of one generic walk (a value and everything it holds), so that a class holding objects
   of its own class, or a cycle of objects, is neither written nor read without end. Objects and
   structures nested deeper than maxNesting, or beyond the first maxWalkObjects of the walk, are
   neither written nor read: an object member there is written as missing. Reader and writer
   count alike, so both stop at the same place. */
constexpr int maxNesting = 64;
constexpr uint maxWalkObjects = 1u << 17;

struct Walk {
  int nesting;  /* objects and structures entered and not yet left */
  uint objects; /* objects and structures entered since the walk began */
};
thread_local Walk walk = {0, 0};

/* One object or structure of the walk, entered unless the walk's bounds are reached. */
struct WalkGuard {
  bool entered;
  WalkGuard() {
    if (!walk.nesting) walk.objects = 0; /* a new walk */
    entered = walk.nesting < maxNesting && walk.objects < maxWalkObjects;
    if (entered) {
      walk.nesting++;
      walk.objects++;
    }
  }
  ~WalkGuard() {
    if (entered) walk.nesting--;
  }
};

/* Whether the walk may still enter another object. */
bool WalkHasRoom() { return walk.nesting < maxNesting && walk.objects < maxWalkObjects; }

/* An object member is preceded by one byte: 1 when the object follows, 0 when it is missing. */
constexpr byte objectPresent = 1;
constexpr byte objectMissing = 0;

ClassType CategoryOf(const Class * _class) { return (_class->templateClass ? _class->templateClass : _class)->type; }

/* The class named by a bit, unit or enumeration class's data type text, unless that is itself. */
Class * DataTypeClass(Class * _class) {
  Class * dataType = FindTypeClass(_class, _class->dataTypeString);
  return dataType != _class ? dataType : nullptr;
}

/* Whether `type` is a text class ("char *" or a class derived from it, such as String). */
bool IsTextClass(const Class * type) {
  for (const Class * c = type; c; c = c->base)
    if (c->fullName && !strcmp(c->fullName, "char *")) return true;
  return false;
}

/* Whether a member of `memberClass` holds a pointer to an object (texts are not objects here). */
bool IsObjectMember(const Class * memberClass) {
  return IsObjectCategory(CategoryOf(memberClass)) && !IsTextClass(memberClass);
}

/* `at` is the start of the level holding the member inside the object; null for a missing
   object, whose members are written as if from no data. */
void WriteMember(DataMember * member, Module * module, const byte * at, Instance * channel) {
  const byte * storage = at ? at + member->offset : nullptr;
  if (member->type == unionMember || member->type == structMember) {
    for (DataMember * nested = static_cast<DataMember *>(member->members.first); nested; nested = nested->next)
      WriteMember(nested, module, storage, channel);
    return;
  }
  Class * memberClass = Member_Class(member, module);
  if (!memberClass) return;
  const void * data = storage;
  if (IsObjectMember(memberClass)) {
    /* A missing object ends the walk here: its members are not written. */
    const void * object = storage ? *reinterpret_cast<void * const *>(storage) : nullptr;
    const byte marker = object && WalkHasRoom() ? objectPresent : objectMissing;
    WriteChannel(channel, &marker, 1);
    if (marker == objectPresent) CallOnSerialize(memberClass, object, channel);
    return;
  }
  if (IsTextClass(memberClass) || memberClass->byValueSystemClass)
    data = storage ? *reinterpret_cast<void * const *>(storage) : nullptr; /* the text; the value itself */
  CallOnSerialize(memberClass, data, channel);
}

void ReadMember(DataMember * member, Module * module, byte * at, Instance * channel) {
  byte * storage = at + member->offset;
  if (member->type == unionMember || member->type == structMember) {
    for (DataMember * nested = static_cast<DataMember *>(member->members.first); nested; nested = nested->next)
      ReadMember(nested, module, storage, channel);
    return;
  }
  Class * memberClass = Member_Class(member, module);
  if (!memberClass) return;
  if (IsObjectMember(memberClass)) {
    *reinterpret_cast<void **>(storage) = nullptr;
    byte marker = objectMissing;
    ReadChannel(channel, &marker, 1);
    if (marker == objectPresent && WalkHasRoom()) CallOnUnserialize(memberClass, storage, channel);
    return;
  }
  CallOnUnserialize(memberClass, storage, channel);
}

/* Data members of `c` and its bases below the system roots, base first; properties and the
   instance header's members (negative ids) take no part. With `above` (a template class or a
   class of its own), the members of that class of the chain and of its bases are left out. */
template <typename Object, typename Visit>
void WalkMembers(Class * c, Object * object, Visit visit, Class * above = nullptr) {
  if (above && Class_LookupClass(c) == above) return;
  if (c->base && c->base->type != systemClass) WalkMembers(c->base, object, visit, above);
  Module * module = Class_LookupModule(c);
  Object * at = object ? object + Class_MemberBase(c) : nullptr;
  OldList & members = Class_LookupClass(c)->membersAndProperties;
  for (DataMember * member = static_cast<DataMember *>(members.first); member; member = member->next)
    if (!member->isProperty && member->id >= 0) visit(member, module, at);
}

void Generic_OnSerialize(Class * _class, const void * data, Instance * channel) {
  WalkGuard guard;
  if (!guard.entered) return;
  const ClassType type = CategoryOf(_class);
  if (type == bitClass || type == unitClass || type == enumClass) {
    if (Class * dataType = DataTypeClass(_class)) CallOnSerialize(dataType, data, channel);
  } else if (IsObjectCategory(type) || type == structClass) {
    WalkMembers(
        _class, static_cast<const byte *>(data),
        [channel](DataMember * member, Module * module, const byte * at) { WriteMember(member, module, at, channel); });
  }
}

void Generic_OnUnserialize(Class * _class, void * destination, Instance * channel) {
  WalkGuard guard;
  const ClassType type = CategoryOf(_class);
  if (type == bitClass || type == unitClass || type == enumClass) {
    if (!guard.entered) return;
    if (Class * dataType = DataTypeClass(_class)) CallOnUnserialize(dataType, destination, channel);
    return;
  }
  if (!destination || !(IsObjectCategory(type) || type == structClass)) return;
  byte * object;
  if (type == structClass) {
    object = static_cast<byte *>(destination);
    if (_class->structSize > 0) memset(object, 0, (size_t)_class->structSize);
    if (!guard.entered) return;
  } else {
    Instance ** holder = static_cast<Instance **>(destination);
    *holder = nullptr;
    if (!guard.entered) return;
    *holder = eInstance_New(_class);
    if (!*holder) return;
    /* The destination holds the one reference of a new object. */
    if (type == normalClass) eInstance_IncRef(*holder);
    object = reinterpret_cast<byte *>(*holder);
  }
  WalkMembers(_class, object,
              [channel](DataMember * member, Module * module, byte * at) { ReadMember(member, module, at, channel); });
}

}  // namespace

void Record_WriteMembersBelow(Class * _class, Class * links, const void * data, Instance * channel) {
  WalkGuard guard;
  if (!guard.entered || !_class || !links) return;
  WalkMembers(
      _class, static_cast<const byte *>(data),
      [channel](DataMember * member, Module * module, const byte * at) { WriteMember(member, module, at, channel); },
      Class_LookupClass(links));
}

void Record_ReadMembersBelow(Class * _class, Class * links, void * object, Instance * channel) {
  WalkGuard guard;
  if (!guard.entered || !_class || !links || !object) return;
  WalkMembers(
      _class, static_cast<byte *>(object),
      [channel](DataMember * member, Module * module, byte * at) { ReadMember(member, module, at, channel); },
      Class_LookupClass(links));
}

namespace {

/* The class's wire forms, through the typed standard-method entries. */
template <typename Save, typename Load>
void Install(Module * module, const char * typeName, Save onSerialize, Load onUnserialize) {
  ClassEntries entries(eSystem_FindClass(module, typeName));
  entries.OnSerialize(onSerialize);
  entries.OnUnserialize(onUnserialize);
}

}  // namespace

/* ---- The basic types' serialisers ---- */

void Byte_OnSerialize(Class *, const byte * data, Instance * channel) { WriteNumber<1>(channel, ValueAt<byte>(data)); }
void Byte_OnUnserialize(Class *, byte * data, Instance * channel) { Store<byte>(data, ReadNumber<1>(channel)); }

void Word_OnSerialize(Class *, const uint16 * data, Instance * channel) {
  WriteNumber<2>(channel, ValueAt<uint16>(data));
}
void Word_OnUnserialize(Class *, uint16 * data, Instance * channel) { Store<uint16>(data, ReadNumber<2>(channel)); }

void Int_OnSerialize(Class *, const int * data, Instance * channel) {
  WriteNumber<4>(channel, ValueAt<uint32_t>(data));
}
void Int_OnUnserialize(Class *, int * data, Instance * channel) { Store<uint32_t>(data, ReadNumber<4>(channel)); }

void IntPtr32_OnSerialize(Class *, int data, Instance * channel) { WriteNumber<4>(channel, (uint32_t)data); }

void Int64_OnSerialize(Class *, const int64 * data, Instance * channel) {
  WriteNumber<8>(channel, ValueAt<uint64>(data));
}
void Int64_OnUnserialize(Class *, int64 * data, Instance * channel) { Store<uint64>(data, ReadNumber<8>(channel)); }

/* The type an enumeration is written as, when it is not plain int. */
static Class * EnumDataType(Class * _class) {
  if (!_class || !_class->dataTypeString || HasTypeText(_class, "int")) return nullptr;
  return DataTypeClass(_class);
}

void Enum_OnSerialize(Class * _class, const int * data, Instance * channel) {
  if (Class * dataType = EnumDataType(_class))
    CallOnSerialize(dataType, data, channel);
  else
    Int_OnSerialize(_class, data, channel);
}

void Enum_OnUnserialize(Class * _class, int * data, Instance * channel) {
  if (Class * dataType = EnumDataType(_class))
    CallOnUnserialize(dataType, data, channel);
  else
    Int_OnUnserialize(_class, data, channel);
}

/* ---- Installation ---- */

void InstallGenericSerialization(Class * root) {
  if (!root) return;
  ClassEntries entries(root);
  entries.OnSerialize(Generic_OnSerialize);
  entries.OnUnserialize(Generic_OnUnserialize);
}

void InstallBasicSerialization(Module * module) {
  /* ORDER the wire-form table: byte and char, the 16-bit, 32-bit, pointer-sized and 64-bit
     numbers, float and double as bit patterns, the texts, the enumerations. uint32 takes uint's. */
  Install(module, "byte", Byte_OnSerialize, Byte_OnUnserialize);
  Install(module, "char", Byte_OnSerialize, Byte_OnUnserialize);
  Install(module, "uint16", Word_OnSerialize, Word_OnUnserialize);
  Install(module, "short", Word_OnSerialize, Word_OnUnserialize);
  Install(module, "int", Int_OnSerialize, Int_OnUnserialize);
  Install(module, "uint", Int_OnSerialize, Int_OnUnserialize);
  Install(module, "unsigned int", Int_OnSerialize, Int_OnUnserialize);
  Install(module, "intsize", Int_OnSerialize, SignedPointerSized_OnUnserialize);
  Install(module, "uintsize", Int_OnSerialize, UnsignedPointerSized_OnUnserialize);
  Install(module, "intptr", IntPtr_OnSerialize, SignedPointerSized_OnUnserialize);
  Install(module, "uintptr", IntPtr_OnSerialize, UnsignedPointerSized_OnUnserialize);
  Install(module, "int64", Int64_OnSerialize, Int64_OnUnserialize);
  Install(module, "uint64", Int64_OnSerialize, Int64_OnUnserialize);
  Install(module, "float", Int_OnSerialize, Int_OnUnserialize);
  Install(module, "double", Int64_OnSerialize, Int64_OnUnserialize);
  Install(module, "char *", String_OnSerialize, String_OnUnserialize);
  Install(module, "enum", Enum_OnSerialize, Enum_OnUnserialize);
}

}  // namespace zovra::com
