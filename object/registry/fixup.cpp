/* The layout fix-up of derived classes.
 *
 * Classes may be registered before their bases: a missing base is a forward declaration, and the
 * classes derived from it are laid out over that empty record. When the base is completed (or
 * grows a watcher list, or changes otherwise), everything its derivatives took from it is
 * recomputed, recursively: template arguments, category, offsets and sizes, class data, the
 * inherited virtual slots, placeholder properties, member offsets and ids, and class-property
 * values that waited for a base to declare them; the instantiations made from each class take its
 * new layout and table, and their own derivatives follow. Registration runs the fix-up for every
 * class it registers; a new class has no derivatives, so the fix-up does real work only for
 * completed forward declarations and for classes that grew.
 */
#include <cstring>

#include "object/core/diagnostics.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/text/stringUtilities.h"

namespace zovra::com {

using zovra::sys::BTNode;
using zovra::sys::OldLink;

/* Where the inherited part of a derivative's virtual table grew: slots from `at` on move up by
   `by` places. The same move applies through the whole subtree of derived classes. */
struct TableShift {
  int at;
  int by;
};

/* Calls visit(record) for every node of a record tree, in name order. */
template <class Record, class Visit>
static void ForEachRecord(BTNode * node, Visit visit) {
  if (!node) return;
  ForEachRecord<Record>(node->left, visit);
  BTNode * right = node->right;
  visit(reinterpret_cast<Record *>(node));
  ForEachRecord<Record>(right, visit);
}

static int BaseStructSize(const Class * base) {
  return base && base->structSize && base->type != systemClass ? base->structSize : 0;
}

/* `offset` rounded up to a multiple of `alignment` (at least 1). */
static int AlignedOffset(int offset, int alignment) {
  const int rest = offset % alignment;
  return rest ? offset + (alignment - rest) : offset;
}

int Class_DataAlignment(const Class * _class) { return _class->structAlignment > 1 ? _class->structAlignment : 1; }

/* Whether the class's own data sits at `offset` inside a heap block, behind its bases' data. */
static bool HasDataOffset(const Class * _class) { return _class->type == normalClass || _class->type == noHeadClass; }

void Class_LayOut(Class * _class, ClassType category, const Class * base, int size) {
  const int baseSize = BaseStructSize(base);
  /* The data of the bases ends wherever their sizes add up to; this class's data starts at the
     next multiple of its own alignment, so that its double and int64 fields are aligned in
     instances (whose blocks are aligned at least as much). */
  const int alignment = Class_DataAlignment(_class);
  switch (category) {
  case normalClass:
    _class->offset = AlignedOffset(baseSize ? baseSize : INSTANCE_HEADER_SIZE, alignment);
    _class->structSize = _class->offset + size;
    _class->typeSize = (int)sizeof(void *);
    break;
  case noHeadClass:
    _class->offset = AlignedOffset(baseSize, alignment);
    _class->structSize = _class->offset + size;
    _class->typeSize = (int)sizeof(void *);
    break;
  case structClass:
    _class->offset = 0;
    _class->memberOffset = baseSize;
    _class->structSize = _class->typeSize = baseSize + size;
    break;
  case bitClass:
  case unitClass:
  case enumClass: {
    _class->offset = 0;
    _class->structSize = 0;
    Class * dataType =
        _class->dataTypeString && _class->module ? eSystem_FindClass(_class->module, _class->dataTypeString) : nullptr;
    if (dataType) _class->typeSize = dataType->typeSize;
    break;
  }
  default: break;
  }
}

/* Virtual methods the class declared itself: its own slots, at the end of its table. */
static int OwnVirtualCount(Class * _class) {
  int count = 0;
  ForEachRecord<Method>(_class->methods.root, [&](Method * method) {
    if (method->type == virtualMethod) count++;
  });
  return count;
}

/* How a direct derivative's table must grow: its inherited part (the slots before its own) is
   shorter than its base's table when the base was completed with a base of more slots. */
static TableShift ShiftFor(Class * base, Class * derived) {
  const int inherited = derived->vTblSize - OwnVirtualCount(derived);
  const int growth = base->vTblSize - inherited;
  return {inherited, growth > 0 ? growth : 0};
}

/* Opens the shift's new slots in the derivative's table, filled from its base; its own virtual
   methods move up with their slots. */
static void GrowTable(Class * base, Class * derived, TableShift shift) {
  if (shift.by <= 0 || shift.at > derived->vTblSize) return;
  const int size = derived->vTblSize + shift.by;
  Function * table = static_cast<Function *>(eSystem_Renew(derived->_vTbl, (unsigned)(size * (int)sizeof(Function))));
  if (!table) return;
  memmove(&table[shift.at + shift.by], &table[shift.at], sizeof(Function) * (size_t)(derived->vTblSize - shift.at));
  for (int slot = shift.at; slot < shift.at + shift.by; slot++)
    table[slot] = slot < base->vTblSize ? base->_vTbl[slot] : reinterpret_cast<Function>(DefaultFunction);
  derived->_vTbl = table;
  derived->vTblSize = size;
  ForEachRecord<Method>(derived->methods.root, [&](Method * method) {
    if (method->type == virtualMethod && method->vid >= shift.at) method->vid += shift.by;
  });
}

/* Fills the derivative's slots of the virtual methods of the changed class's bases: a slot the
   derivative never set takes its base's function; an override the derivative registered before
   the virtual method existed (a plain method of that name) moves into the slot. */
static void InheritSlots(Class * base, Class * derived, Class * changed, TableShift shift) {
  for (Class * owner = changed->base; owner; owner = owner->base) {
    ForEachRecord<Method>(Class_LookupClass(owner)->methods.root, [&](Method * virtualOne) {
      const int vid = virtualOne->vid;
      if (virtualOne->type != virtualMethod || vid >= derived->vTblSize) return;
      Method * own = reinterpret_cast<Method *>(derived->methods.FindString(virtualOne->name));
      if (own && own->type != virtualMethod) {
        if (own->function) derived->_vTbl[vid] = own->function;
        derived->methods.Remove(reinterpret_cast<BTNode *>(own));
        Method_Free(own);
        return;
      }
      if (own) return;
      const bool opened = vid >= shift.at && vid < shift.at + shift.by;
      const bool untouched = vid < owner->vTblSize && derived->_vTbl[vid] == owner->_vTbl[vid];
      if ((opened || untouched) && vid < base->vTblSize) derived->_vTbl[vid] = base->_vTbl[vid];
    });
  }
}

/* Renews the class data for a base whose class data may have changed size: the derivative's own
   part moves behind the new inherited part. An enumeration's inherited part is its own list of
   values, so it is kept. Otherwise the values the derivative holds for its bases survive (a
   class-level value it gave an inherited class property must outlive any later registration of
   its chain): the inherited part only grows when a forward declaration at the top of the chain
   is completed, and that declaration held no class data, so what it brings goes in front of the
   kept part, copied from the base. An inherited part that shrank is copied from the base, or
   zeroed for system and enumeration bases. */
static void RebuildClassData(Class * derived, Class * dataBase, bool isEnum) {
  const int own = derived->sizeClass - derived->offsetClass;
  const int inherited = dataBase ? dataBase->sizeClass : 0;
  const int total = inherited + own;
  const int oldInherited = derived->offsetClass;
  byte * old = static_cast<byte *>(derived->data);
  byte * data = total ? static_cast<byte *>(eSystem_New0((unsigned)total)) : nullptr;
  if (total && !data) return;
  if (data && old) {
    memcpy(data + inherited, old + oldInherited, (size_t)own);
    if (isEnum) memcpy(data, old, (size_t)(inherited < oldInherited ? inherited : oldInherited));
  }
  const bool handedDown = dataBase && dataBase->data && dataBase->type != systemClass && dataBase->type != enumClass;
  const int brought = inherited - oldInherited;
  int copied = 0; /* bytes in front copied from the base */
  if (data && !isEnum && old && brought >= 0) {
    if (brought && handedDown) memcpy(data, dataBase->data, (size_t)(copied = brought));
    memcpy(data + brought, old, (size_t)oldInherited);
  } else if (data && !isEnum && handedDown) {
    memcpy(data, dataBase->data, (size_t)(copied = inherited));
  }
  eSystem_Delete(old);
  derived->data = data;
  if (copied) Class_ClearInheritedOwnData(derived, dataBase, copied);
  derived->offsetClass = inherited;
  derived->sizeClass = total;
}

/* A bit member of a class that is no bit class any more becomes a plain data member record, in the
   same place of the member list and under the same name. */
static DataMember * BitMemberToDataMember(Class * derived, DataMember * bit) {
  DataMember * member = static_cast<DataMember *>(eSystem_New0(sizeof(DataMember)));
  if (!member) return bit;
  memcpy(member, bit, offsetof(DataMember, type));
  member->type = normalMember;
  NameTree_Init(member->membersAlpha);
  DataMember * prev = bit->prev;
  derived->membersAndProperties.Remove(bit);
  derived->membersAndProperties.Insert(prev, member);
  if (BTNamedLink * link = NamedLink_FindLink(derived->members, member->name))
    if (link->data == bit) link->data = member;
  eSystem_Delete(bit);
  return member;
}

/* Properties the changed class's bases now provide replace the derivative's placeholders, and member
   ids continue from the base's counter. Member offsets are counted from the class's own offset, so
   they stay where they are when that offset moves. */
static void FixMembers(Class * base, Class * derived, Class * changed, ClassType oldType) {
  for (Class * c = changed->base; c; c = c->base)
    for (Property * p = static_cast<Property *>(Class_LookupClass(c)->membersAndProperties.first); p; p = p->next)
      if (p->isProperty) Property_ReplacePlaceholder(derived, p);

  /* Ids were given from the base's counter at registration; the base (completed, or given more
     members) may count further now. */
  const int idShift = base->memberID - derived->startMemberID;
  for (DataMember * member = static_cast<DataMember *>(derived->membersAndProperties.first); member;) {
    DataMember * next = member->next;
    if (!member->isProperty) {
      if (oldType == bitClass && derived->type != bitClass) member = BitMemberToDataMember(derived, member);
    }
    member->id += idShift;
    member = next;
  }
  derived->memberID += idShift;
  derived->startMemberID += idShift;
}

void Class_MoveOwnWatcherLists(Class * _class, int oldOffset) {
  const int growth = _class->offset - oldOffset;
  if (!growth) return;
  for (Property * p = static_cast<Property *>(_class->membersAndProperties.first); p; p = p->next)
    if (p->isProperty && p->isWatchable && (int)p->watcherOffset >= oldOffset) p->watcherOffset += growth;
  if (_class->destructionWatchOffset >= oldOffset && _class->destructionWatchOffset)
    _class->destructionWatchOffset += growth;
}

void Class_CheckLayout([[maybe_unused]] Class * _class) {
#ifndef NDEBUG
  using namespace message;
  const char * name = _class->fullName;
  if (HasDataOffset(_class)) {
    const int alignment = Class_DataAlignment(_class);
    ZOVRA_CHECK(_class->offset % alignment == 0, dataMisaligned, name, _class->offset, alignment);
    const Class * base = _class->base;
    const int baseEnd = BaseStructSize(base);
    ZOVRA_CHECK(_class->offset >= baseEnd, dataOverlapsBase, name, _class->offset, base ? base->fullName : "", baseEnd);
    ZOVRA_CHECK(_class->structSize >= _class->offset, sizeBeforeData, name, _class->structSize, _class->offset);
  }
  /* An instantiation's methods are its template's, checked with the template. */
  if (_class->templateClass) return;
  ForEachRecord<Method>(_class->methods.root, [&](Method * method) {
    if (method->type != virtualMethod) return;
    ZOVRA_CHECK(method->vid >= 0 && method->vid < _class->vTblSize, slotOutsideTable, method->name, name, method->vid,
                _class->vTblSize);
  });
#endif
}

/* The class's data moves to `offset`, its own size kept; its watcher lists, instantiations and
   derivatives follow. */
static void MoveDataTo(Class * _class, int offset) {
  const int oldOffset = _class->offset;
  _class->structSize += offset - oldOffset;
  _class->offset = offset;
  Class_MoveOwnWatcherLists(_class, oldOffset);
  Class_CheckLayout(_class);
  Class_MoveDerivatives(_class);
}

void Class_MoveDerivatives(Class * base) {
  for (OldLink * link = static_cast<OldLink *>(base->derivatives.first); link; link = link->next) {
    Class * derived = static_cast<Class *>(link->data);
    MoveDataTo(derived, AlignedOffset(base->structSize, Class_DataAlignment(derived)));
  }
  for (OldLink * link = static_cast<OldLink *>(base->templatized.first); link; link = link->next) {
    Class * instance = static_cast<Class *>(link->data);
    instance->offset = base->offset;
    instance->structSize = base->structSize;
    Class_MoveDerivatives(instance);
  }
}

void Class_RaiseAlignment(Class * _class, int alignment) {
  if (alignment <= _class->structAlignment) return;
  _class->structAlignment = alignment;
  if (!HasDataOffset(_class)) return;
  const int offset = AlignedOffset(_class->offset, alignment);
  if (offset != _class->offset) MoveDataTo(_class, offset);
}

static void FixDerivativesOf(Class * base, Class * changed, const TableShift * inheritedShift, int oldBaseSize);

/* A structure's own members take their places again behind a base whose size changed: in their
   order, each at the next multiple of its alignment, as they were placed at registration (and as
   C++ places the fields of a struct derived from the base's). `memberOffset` follows them. */
static void PlaceStructMembers(Class * derived, int inherited) {
  int cursor = inherited;
  for (DataMember * member = static_cast<DataMember *>(derived->membersAndProperties.first); member;
       member = member->next) {
    if (member->isProperty) continue;
    cursor = AlignedOffset(cursor, member->structAlignment > 1 ? member->structAlignment : 1);
    member->offset = cursor;
    cursor += member->memberOffset;
  }
  derived->memberOffset = cursor;
}

/* Lays one derived class out again over its (changed) base, whose structSize was `oldBaseSize`
   before the change. */
static void FixDerivative(Class * base, Class * derived, Class * changed, const TableShift * inheritedShift,
                          int oldBaseSize) {
  const ClassType oldType = derived->type;
  const int oldOffset = derived->offset;
  const int oldSize = derived->structSize;
  const int oldMemberOffset = derived->memberOffset;
  /* A structure's own part starts where its base's data ended, not at its `offset` (always 0). */
  const int oldInherited = oldType == structClass ? (oldBaseSize > 0 ? oldBaseSize : 0) : 0;
  const int ownSize =
      oldType == structClass ? derived->structSize - oldInherited : derived->structSize - derived->offset;

  const ClassType category = Class_DeriveType(derived->type, base);
  Class * dataBase = base;
  if (category == enumClass && base->type != enumClass && derived->module)
    dataBase = eSystem_FindClass(derived->module, "enum");

  if (derived->type != systemClass) derived->type = category;
  eSystem_Delete(derived->dataTypeString);
  derived->dataTypeString = zovra::sys::CopyString(base->dataTypeString);
  Class_LayOut(derived, category, base, ownSize);
  Class_MoveOwnWatcherLists(derived, oldOffset);
  RebuildClassData(derived, dataBase, category == enumClass);

  const TableShift shift = inheritedShift ? *inheritedShift : ShiftFor(base, derived);
  GrowTable(base, derived, shift);
  InheritSlots(base, derived, changed, shift);

  if (category == structClass && oldType == structClass) {
    const int inherited = BaseStructSize(base);
    if (inherited != oldInherited)
      PlaceStructMembers(derived, inherited);
    else
      derived->memberOffset = oldMemberOffset;
  }
  if (category == normalClass || category == noHeadClass || category == structClass)
    FixMembers(base, derived, changed, oldType);

  Class_CheckLayout(derived);
  FixDerivativesOf(derived, changed, &shift, oldSize);

  for (Class * c = changed->base; c; c = c->base)
    ForEachRecord<ClassProperty>(Class_LookupClass(c)->classProperties.root,
                                 [&](ClassProperty * property) { ClassProperty_ApplyDelayed(derived, property); });
}

/* An instantiation takes what it shares with its template. Beyond layout and table, the category,
   value size and member counter follow too: a forward-declared template completed later changes
   them, and classes derived from the instantiation lay out and number their members over it. */
static void TakeTemplateLayout(Class * instance, Class * templateClass) {
  instance->base = templateClass->base;
  instance->_vTbl = templateClass->_vTbl;
  instance->vTblSize = templateClass->vTblSize;
  instance->data = templateClass->data;
  instance->offset = templateClass->offset;
  instance->offsetClass = templateClass->offsetClass;
  instance->sizeClass = templateClass->sizeClass;
  instance->structSize = templateClass->structSize;
  instance->type = templateClass->type;
  instance->typeSize = templateClass->typeSize;
  instance->memberID = templateClass->memberID;
  instance->startMemberID = templateClass->startMemberID;
  instance->module = templateClass->module;
}

static void FixDerivativesOf(Class * base, Class * changed, const TableShift * inheritedShift, int oldBaseSize) {
  Class_ComputeTemplateArguments(base);
  for (OldLink * link = static_cast<OldLink *>(base->derivatives.first); link; link = link->next)
    FixDerivative(base, static_cast<Class *>(link->data), changed, inheritedShift, oldBaseSize);
  for (OldLink * link = static_cast<OldLink *>(base->templatized.first); link; link = link->next) {
    Class * instance = static_cast<Class *>(link->data);
    const int oldInstanceSize = instance->structSize;
    TakeTemplateLayout(instance, base);
    FixDerivativesOf(instance, changed, inheritedShift, oldInstanceSize);
  }
}

void Class_FixDerivatives(Class * base, Class * changed, int oldStructSize) {
  if (!base || !changed) return;
  FixDerivativesOf(base, changed, nullptr, oldStructSize);
}

}  // namespace zovra::com
