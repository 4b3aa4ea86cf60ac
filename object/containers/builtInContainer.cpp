/* BuiltInContainer: the container operations of a read-only view of a plain array.
 *
 * Positions are element addresses inside `data`; elements take Element_Size(type) bytes. The
 * operations that would change the array do nothing (Insert and Add answer null, SetData false).
 * The class is a struct class whose table carries the 18 operations in Container's slots; the
 * registration checks each slot against Container's, since callers reach the view through
 * Container's slot numbers.
 */
#include "object/containers/builtInContainer.h"

#include <cstdio>

namespace zovra::com {

namespace {

BuiltInContainer * ViewOf(Instance * self) { return reinterpret_cast<BuiltInContainer *>(self); }

uint ElementBytes(const BuiltInContainer * v) {
  const int size = Element_Size(v->type);
  return (uint)(size > 0 ? size : 1);
}

byte * At(const BuiltInContainer * v, uint index) {
  return static_cast<byte *>(v->data) + (size_t)index * ElementBytes(v);
}

IteratorPointer * AsPosition(byte * p) { return reinterpret_cast<IteratorPointer *>(p); }

IteratorPointer * BuiltIn_GetFirst(Instance * self) {
  const BuiltInContainer * v = ViewOf(self);
  return v->count > 0 ? AsPosition(static_cast<byte *>(v->data)) : nullptr;
}

IteratorPointer * BuiltIn_GetLast(Instance * self) {
  const BuiltInContainer * v = ViewOf(self);
  return v->data && v->count > 0 ? AsPosition(At(v, (uint)v->count - 1)) : nullptr;
}

IteratorPointer * BuiltIn_GetPrev(Instance * self, IteratorPointer * pointer) {
  const BuiltInContainer * v = ViewOf(self);
  byte * p = reinterpret_cast<byte *>(pointer);
  if (!p || !v->data || p <= static_cast<byte *>(v->data)) return nullptr;
  return AsPosition(p - ElementBytes(v));
}

IteratorPointer * BuiltIn_GetNext(Instance * self, IteratorPointer * pointer) {
  const BuiltInContainer * v = ViewOf(self);
  byte * p = reinterpret_cast<byte *>(pointer);
  if (!p || !v->data || v->count <= 0 || p >= At(v, (uint)v->count - 1)) return nullptr;
  return AsPosition(p + ElementBytes(v));
}

ElementSlot BuiltIn_GetData(Instance * self, IteratorPointer * pointer) {
  return pointer ? Element_Read(ViewOf(self)->type, pointer) : 0;
}

bool BuiltIn_SetData(Instance *, IteratorPointer *, ElementSlot) { return false; }

IteratorPointer * BuiltIn_GetAtPosition(Instance * self, ElementSlot pos, bool) {
  const BuiltInContainer * v = ViewOf(self);
  const uint index = (uint)pos;
  return v->data && v->count > 0 && index < (uint)v->count ? AsPosition(At(v, index)) : nullptr;
}

IteratorPointer * BuiltIn_Insert(Instance *, IteratorPointer *, ElementSlot) { return nullptr; }
IteratorPointer * BuiltIn_Add(Instance *, ElementSlot) { return nullptr; }
void BuiltIn_Remove(Instance *, IteratorPointer *) {}
void BuiltIn_Move(Instance *, IteratorPointer *, IteratorPointer *) {}
void BuiltIn_Copy(Instance *, Instance *) {}
void BuiltIn_Delete(Instance *, IteratorPointer *) {}

/* Walks and removes each position through the view's own table, which leaves it unchanged. */
void BuiltIn_RemoveAll(Instance * self) {
  IteratorPointer * next;
  for (IteratorPointer * i = Container::GetFirst(self); i; i = next) {
    next = Container::GetNext(self, i);
    Container::Remove(self, i);
  }
}

IteratorPointer * BuiltIn_Find(Instance * self, ElementSlot value) {
  Class * type = ViewOf(self)->type;
  for (IteratorPointer * i = Container::GetFirst(self); i; i = Container::GetNext(self, i))
    if (!Element_Compare(type, value, Container::GetData(self, i))) return i;
  return nullptr;
}

int BuiltIn_GetCount(Instance * self) { return ViewOf(self)->count; }

/* Frees every value with the element class; the plain array itself is its owner's. */
void BuiltIn_Free(Instance * self) {
  Class * type = ViewOf(self)->type;
  for (IteratorPointer * i = Container::GetFirst(self); i; i = Container::GetNext(self, i))
    Element_Free(type, Container::GetData(self, i));
}

/* The conversion to Container: the view itself. */
Instance * BuiltIn_ToContainer(BuiltInContainer * self) { return reinterpret_cast<Instance *>(self); }

}  // namespace

BuiltInContainer BuiltInContainer::Of(void * data, int count, Class * type) {
  Class * c = BuiltInContainerClass::_class;
  return {c ? c->_vTbl : nullptr, c, 0, data, count, type};
}

/* A view holds no elements of its own, only a look at an array in this process, so it has no wire
   form: it writes nothing, and reads back as an empty view of its class (never a pointer or a
   class taken from a channel). */
static void BuiltIn_OnSerialize(Class *, const BuiltInContainer *, Instance *) {}

static void BuiltIn_OnUnserialize(Class * _class, BuiltInContainer * view, Instance *) {
  if (view) *view = {_class->_vTbl, _class, 0, nullptr, 0, nullptr};
}

void BuiltInContainerClass::Describe(ClassBuilder<BuiltInContainerClass> & c) {
  c.Member("_vTbl", "void *", &Data::_vTbl);
  c.Member("_class", "Class", &Data::_class);
  c.Member("_refCount", "int", &Data::_refCount);
  c.Member("data", "void *", &Data::data);
  c.Member("count", "int", &Data::count);
  c.Member("type", "Class", &Data::type);
  /* ORDER container operations */
  c.VirtualAt(Container::GetFirst, BuiltIn_GetFirst);
  c.VirtualAt(Container::GetLast, BuiltIn_GetLast);
  c.VirtualAt(Container::GetPrev, BuiltIn_GetPrev);
  c.VirtualAt(Container::GetNext, BuiltIn_GetNext);
  c.VirtualAt(Container::GetData, BuiltIn_GetData);
  c.VirtualAt(Container::SetData, BuiltIn_SetData);
  c.VirtualAt(Container::GetAtPosition, BuiltIn_GetAtPosition);
  c.VirtualAt(Container::Insert, BuiltIn_Insert);
  c.VirtualAt(Container::Add, BuiltIn_Add);
  c.VirtualAt(Container::Remove, BuiltIn_Remove);
  c.VirtualAt(Container::Move, BuiltIn_Move);
  c.VirtualAt(Container::RemoveAll, BuiltIn_RemoveAll);
  c.VirtualAt(Container::Copy, BuiltIn_Copy);
  c.VirtualAt(Container::Find, BuiltIn_Find);
  c.VirtualAt(Container::FreeIterator);
  c.VirtualAt(Container::GetCount, BuiltIn_GetCount);
  c.VirtualAt(Container::Free, BuiltIn_Free);
  c.VirtualAt(Container::Delete, BuiltIn_Delete);
  c.Conversion("zovra::com::Container", nullptr, BuiltIn_ToContainer);
  c.OnSerialize(BuiltIn_OnSerialize);
  c.OnUnserialize(BuiltIn_OnUnserialize);
}

bool RegisterBuiltInContainerModule(Module * module) {
  return RegisterRuntimeClass<BuiltInContainerClass>(module) != nullptr;
}

bool ResolveBuiltInContainerModule(Module * module) {
  return ResolveRuntimeClass<BuiltInContainerClass>(module) != nullptr;
}

}  // namespace zovra::com
