/* Finding data members by name, and walking all members of a class chain.
 *
 * A data member may sit directly in a class or inside anonymous struct and union members, at any
 * depth; a lookup finds it through them and reports the anonymous members it went through on the
 * caller's stack, adding their offsets and ids to the member's own. eClass_FindNextMember steps
 * through every visible member of an object, root class first, entering anonymous structs and
 * visiting only the first member of a union, so that generic code (serialisation, printing,
 * designers) can visit an object's fields in order.
 */
#include "object/registry/memberLookup.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"

namespace zovra::com {

namespace {

/* Results of one lookup, kept apart from the caller's until the member found answers. */
struct MemberSearch {
  DataMember ** stack; /* the caller's subMemberStack, or null */
  int pos;             /* entries of `stack` in use */
  int32_t offset;      /* offset of the member inside its class's data */
  int32_t id;          /* member id, anonymous members around it included */
};

bool HoldsMembers(const DataMember * member) { return member->type == unionMember || member->type == structMember; }

/* A member of another module's class is hidden when it is not public and has a type text. */
bool IsHidden(const DataMember * member, bool inModule) {
  return member->memberAccess != publicAccess && !inModule && member->dataTypeString;
}

/* Offset of a member found in `tree`: bit members of a bit class have positions, not offsets. */
int32_t MemberOffset(const DataMember * member) {
  return member->_class && member->_class->type == bitClass ? 0 : member->offset;
}

/* The search over one level: the named members of `alpha`, then each anonymous struct or union
   member of `list`, recursively. */
DataMember * FindInMembers(OldList & list, BinaryTree & alpha, const char * name, bool inModule,
                           MemberSearch & search) {
  if (DataMember * member = static_cast<DataMember *>(NamedLink_Find(alpha, name))) {
    if (HoldsMembers(member) || IsHidden(member, inModule)) return nullptr;
    search.offset += MemberOffset(member);
    search.id = member->id;
    return member;
  }
  for (DataMember * anonymous = static_cast<DataMember *>(list.first); anonymous; anonymous = anonymous->next) {
    if (anonymous->isProperty || anonymous->name || !HoldsMembers(anonymous) || IsHidden(anonymous, inModule)) continue;
    if (search.stack) search.stack[search.pos++] = anonymous;
    if (DataMember * member = FindInMembers(anonymous->members, anonymous->membersAlpha, name, inModule, search)) {
      search.offset += anonymous->offset;
      search.id += anonymous->id;
      return member;
    }
    if (search.stack) search.pos--;
  }
  return nullptr;
}

DataMember * FindDataMember(Class * _class, const char * name, Module * module, uint * offset, int * id,
                            DataMember ** subMemberStack, int * subMemberStackPos) {
  if (subMemberStackPos) *subMemberStackPos = 0;
  if (offset) *offset = 0;
  if (!name) return nullptr;

  MemberSearch search{subMemberStackPos ? subMemberStack : nullptr, 0, 0, 0};
  Class * foundIn = nullptr;
  DataMember * member = FindVisibleEntry<DataMember>(
      _class, module,
      [&](Class * c, bool inModule) {
        search.pos = search.offset = search.id = 0; /* each class is searched afresh */
        return FindInMembers(c->membersAndProperties, c->members, name, inModule, search);
      },
      &foundIn);
  if (!member) {
    if (subMemberStackPos) *subMemberStackPos = 0;
    return nullptr;
  }
  member->_class = foundIn;
  if (subMemberStackPos) *subMemberStackPos = search.pos;
  if (offset) *offset = (uint)search.offset;
  if (id) *id = search.id;
  return member;
}

}  // namespace

DataMember * eClass_FindDataMember(Class * _class, const char * name, Module * module, DataMember ** subMemberStack,
                                   int * subMemberStackPos) {
  return FindDataMember(_class, name, module, nullptr, nullptr, subMemberStack, subMemberStackPos);
}

DataMember * eClass_FindDataMemberAndOffset(Class * _class, const char * name, unsigned int * offset, Module * module,
                                            DataMember ** subMemberStack, int * subMemberStackPos) {
  return FindDataMember(_class, name, module, offset, nullptr, subMemberStack, subMemberStackPos);
}

DataMember * eClass_FindDataMemberAndId(Class * _class, const char * name, int * id, Module * module,
                                        DataMember ** subMemberStack, int * subMemberStackPos) {
  return FindDataMember(_class, name, module, nullptr, id, subMemberStack, subMemberStackPos);
}

/* ---- Walking all members ---- */

namespace {

/* The state of one step of eClass_FindNextMember. */
struct MemberWalk {
  Class * _class;      /* the class whose members are walked (its chain, root first) */
  DataMember ** stack; /* anonymous members entered */
  int pos;             /* entries of `stack` in use */
};

/* The class walked after `previous` (null: the first one), or null when `previous` was the last.
   The chain is walked from the root down; it starts below a system base and at a class that
   inherits privately, whose bases are not walked. */
Class * NextClass(Class * _class, Class * previous) {
  if (previous == _class) return nullptr;
  Class * c = _class;
  while (c->base && c->base != previous && c->base->type != systemClass && c->inheritanceAccess != privateAccess)
    c = c->base;
  if (previous && c->base != previous) return nullptr; /* `previous` is not in the walked chain */
  return c;
}

/* Whether a top-level entry of a class's list is visited: the class being walked, asked from no
   module, must see a non-private record of that name. The record seen is answered. */
DataMember * VisibleEntry(MemberWalk & walk, DataMember * entry) {
  if (entry->id < 0) return nullptr; /* the instance header */
  if (!entry->name) return entry;
  DataMember * seen = eClass_FindDataMember(walk._class, entry->name, nullptr, nullptr, nullptr);
  if (!seen) seen = reinterpret_cast<DataMember *>(eClass_FindProperty(walk._class, entry->name, nullptr));
  return seen && seen->memberAccess != privateAccess ? seen : nullptr;
}

/* From `member` on, the first member visited at the current level. */
DataMember * SkipToVisited(MemberWalk & walk, DataMember * member) {
  for (; member; member = member->next) {
    if (walk.pos > 0) {
      if (member->memberAccess != privateAccess) return member;
    } else if (DataMember * seen = VisibleEntry(walk, member)) {
      return seen;
    }
  }
  return nullptr;
}

/* The member after `left`; leaving a member of a union leaves the union, so that only the first
   member of a union is visited. */
DataMember * MemberAfter(MemberWalk & walk, DataMember * left) {
  while (walk.pos > 0 && walk.stack[walk.pos - 1]->type == unionMember) left = walk.stack[--walk.pos];
  return left->next;
}

}  // namespace

void eClass_FindNextMember(Class * _class, Class ** curClass, DataMember ** curMember, DataMember ** subMemberStack,
                           int * subMemberStackPos) {
  if (!curClass || !curMember) return;
  if (!_class) {
    *curMember = nullptr;
    return;
  }
  MemberWalk walk{_class, subMemberStack, subMemberStack && subMemberStackPos ? *subMemberStackPos : 0};
  Class * cls = *curClass;
  DataMember * left = *curMember; /* the member just left; null: start the next class */

  for (;;) {
    DataMember * member;
    if (left) {
      member = SkipToVisited(walk, MemberAfter(walk, left));
    } else {
      walk.pos = 0;
      cls = NextClass(_class, cls);
      if (!cls) break;
      member = SkipToVisited(walk, static_cast<DataMember *>(Class_LookupClass(cls)->membersAndProperties.first));
    }
    /* Enter anonymous members down to a plain one; without a stack they are answered whole. */
    while (member && walk.stack && !member->isProperty && !member->name && HoldsMembers(member)) {
      walk.stack[walk.pos++] = member;
      member = SkipToVisited(walk, static_cast<DataMember *>(member->members.first));
    }
    if (member) {
      *curClass = cls;
      *curMember = member;
      if (subMemberStackPos) *subMemberStackPos = walk.pos;
      return;
    }
    /* Nothing left at this level: go on after the anonymous member around it, or with the next
       class. */
    left = walk.pos > 0 ? walk.stack[--walk.pos] : nullptr;
  }
  *curMember = nullptr;
  if (subMemberStackPos) *subMemberStackPos = 0;
}

}  // namespace zovra::com
