/* Data members, bit members and anonymous struct and union members: adding them and their layout.
 *
 * A class lays its data members out one after the other from its `memberOffset` (counted from the
 * class's `offset` in a normal class, from the start of the structure in a struct class), each
 * aligned as asked; a bit class counts bits instead and gives each bit member a mask. Anonymous
 * struct and union members are built apart (eMember_New, eMember_AddDataMember, eMember_AddMember)
 * with offsets and ids relative to themselves, then added to the class as one member. Adding a
 * member never changes the class's own size, fixed at registration; but a member aligned more than
 * the class's data so far raises the class's `structAlignment`, which moves its data (and what
 * follows it) up to the next multiple of that alignment. Finding members again is
 * object/registry/memberLookup.cpp.
 */
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/text/stringUtilities.h"

namespace zovra::com {

using zovra::sys::CopyString;

static_assert(offsetof(BitMember, type) == offsetof(DataMember, type),
              "bit members and data members share their first fields");

static bool HoldsMembers(const DataMember * member) {
  return member->type == unionMember || member->type == structMember;
}

void DataMember_Free(DataMember * member) {
  if (!member) return;
  if (member->isProperty) {
    Property_Free(reinterpret_cast<Property *>(member));
    return;
  }
  /* Bit members are always normalMember, so only real data members reach the nested fields. */
  if (HoldsMembers(member)) {
    NamedLink_FreeAll(member->membersAlpha);
    DataMember * nested = static_cast<DataMember *>(member->members.first);
    while (nested) {
      DataMember * next = nested->next;
      DataMember_Free(nested);
      nested = next;
    }
    member->members.Clear();
  }
  eSystem_Delete(member->name);
  eSystem_Delete(member->dataTypeString);
  eSystem_Delete(member);
}

/* Rounds `offset` up to a multiple of `alignment` (not 0). */
static int32_t AlignUp(int32_t offset, unsigned int alignment) {
  const int32_t a = (int32_t)alignment;
  const int32_t rest = offset % a;
  return rest ? offset + (a - rest) : offset;
}

/* `size` one-bits shifted left by `pos`, as a 64-bit value; widths and positions outside the 64
   bits are clipped rather than shifted past the value's width. */
static uint64 BitMask(int size, int pos) {
  if (size <= 0 || pos < 0 || pos >= 64) return 0;
  const uint64 ones = size >= 64 ? ~uint64(0) : (uint64(1) << size) - 1;
  return ones << pos;
}

/* A new record with copies of the name and type text; null when memory runs out. */
static DataMember * DataMember_New(const char * name, const char * type, DataMemberType memberType,
                                   AccessMode declMode) {
  DataMember * member = static_cast<DataMember *>(eSystem_New0(sizeof(DataMember)));
  if (!member) return nullptr;
  member->name = CopyString(name);
  member->dataTypeString = CopyString(type);
  if ((name && !member->name) || (type && !member->dataTypeString)) {
    DataMember_Free(member);
    return nullptr;
  }
  member->type = memberType;
  member->memberAccess = declMode;
  NameTree_Init(member->membersAlpha);
  return member;
}

DataMember * eClass_AddDataMember(Class * _class, const char * name, const char * type, unsigned int size,
                                  unsigned int alignment, AccessMode declMode) {
  if (!_class || !name || _class->comRedefinition || NamedLink_Find(_class->members, name)) return nullptr;
  DataMember * member = DataMember_New(name, type, normalMember, declMode);
  if (!member) return nullptr;

  if (alignment) {
    Class_RaiseAlignment(_class, (int32_t)alignment);
    _class->memberOffset = AlignUp(_class->memberOffset, alignment);
  }
  member->id = _class->memberID++;
  member->_class = _class;
  member->offset = _class->memberOffset;
  member->memberOffset = (int32_t)size;
  /* Kept so that a structure's members can take their places again behind a base that changed. */
  member->structAlignment = (int32_t)alignment;
  _class->membersAndProperties.Add(member);
  NamedLink_Add(_class->members, member->name, member);
  _class->memberOffset += (int32_t)size;
  return member;
}

BitMember * eClass_AddBitMember(Class * _class, const char * name, const char * type, int bitSize, int bitPos,
                                AccessMode declMode) {
  if (!_class || !name || _class->comRedefinition || NamedLink_Find(_class->members, name)) return nullptr;
  BitMember * member = static_cast<BitMember *>(eSystem_New0(sizeof(BitMember)));
  if (!member) return nullptr;
  member->name = CopyString(name);
  member->dataTypeString = CopyString(type);
  if (!member->name || (type && !member->dataTypeString)) {
    DataMember_Free(reinterpret_cast<DataMember *>(member));
    return nullptr;
  }
  member->_class = _class;
  member->id = _class->memberID++;
  member->memberAccess = declMode;
  member->type = normalMember;
  _class->membersAndProperties.Add(member);
  NamedLink_Add(_class->members, member->name, member);

  if (bitSize) {
    if (bitPos == -1) bitPos = _class->memberOffset; /* the next free bit */
    member->pos = bitPos;
    member->size = bitSize;
    _class->memberOffset = bitPos + bitSize;
    member->mask = BitMask(bitSize, bitPos);
  }
  return member;
}

DataMember * eMember_New(DataMemberType type, AccessMode declMode) {
  return DataMember_New(nullptr, nullptr, type, declMode);
}

DataMember * eMember_AddDataMember(DataMember * member, const char * name, const char * type, unsigned int size,
                                   unsigned int alignment, AccessMode declMode) {
  if (!member || !name || NamedLink_Find(member->membersAlpha, name)) return nullptr;
  DataMember * nested = DataMember_New(name, type, normalMember, declMode);
  if (!nested) return nullptr;

  if (alignment) {
    if ((int32_t)alignment > member->structAlignment) member->structAlignment = (int32_t)alignment;
    member->memberOffset = AlignUp(member->memberOffset, alignment);
  }
  nested->_class = member->_class;
  nested->id = member->memberID++;
  nested->offset = member->type == unionMember ? 0 : member->memberOffset;
  nested->memberOffset = (int32_t)size;
  member->members.Add(nested);
  NamedLink_Add(member->membersAlpha, nested->name, nested);

  if (member->type == unionMember) {
    if ((int32_t)size > member->memberOffset) member->memberOffset = (int32_t)size;
  } else {
    member->memberOffset += (int32_t)size;
  }
  return nested;
}

/* `member` and every member nested in it belong to `_class`. */
static void SetClassDeep(DataMember * member, Class * _class) {
  member->_class = _class;
  if (!HoldsMembers(member)) return;
  for (DataMember * nested = static_cast<DataMember *>(member->members.first); nested; nested = nested->next)
    SetClassDeep(nested, _class);
}

/* How many ids a member takes in its container: a union one, a struct as many as it gave out. */
static int32_t IdsTaken(const DataMember * member) { return member->type == unionMember ? 1 : member->memberID; }

bool eMember_AddMember(DataMember * addTo, DataMember * dataMember) {
  if (!dataMember) return false;
  if (!addTo || (dataMember->name && NamedLink_Find(addTo->membersAlpha, dataMember->name))) {
    DataMember_Free(dataMember);
    return false;
  }
  addTo->members.Add(dataMember);
  if (dataMember->name) NamedLink_Add(addTo->membersAlpha, dataMember->name, dataMember);
  SetClassDeep(dataMember, addTo->_class);
  dataMember->id = addTo->memberID;
  addTo->memberID += IdsTaken(dataMember);
  if (dataMember->structAlignment > addTo->structAlignment) addTo->structAlignment = dataMember->structAlignment;

  if (addTo->type == unionMember) {
    dataMember->offset = 0;
    if (dataMember->memberOffset > addTo->memberOffset) addTo->memberOffset = dataMember->memberOffset;
  } else {
    dataMember->offset = addTo->memberOffset;
    addTo->memberOffset += dataMember->memberOffset;
  }
  return true;
}

bool eClass_AddMember(Class * _class, DataMember * dataMember) {
  if (!dataMember) return false;
  if (!_class || _class->comRedefinition || (dataMember->name && NamedLink_Find(_class->members, dataMember->name))) {
    DataMember_Free(dataMember);
    return false;
  }
  _class->membersAndProperties.Add(dataMember);
  if (dataMember->name) NamedLink_Add(_class->members, dataMember->name, dataMember);
  SetClassDeep(dataMember, _class);
  dataMember->id = _class->memberID;
  _class->memberID += IdsTaken(dataMember);
  Class_RaiseAlignment(_class, dataMember->structAlignment);
  /* Struct and union members are not aligned here: the caller laid their contents out. */
  dataMember->offset = _class->memberOffset;
  _class->memberOffset += dataMember->memberOffset;
  return true;
}

void eClass_AlignData(Class * _class, unsigned int alignment) {
  if (_class && alignment && alignment <= INT32_MAX) Class_RaiseAlignment(_class, (int32_t)alignment);
}

}  // namespace zovra::com
