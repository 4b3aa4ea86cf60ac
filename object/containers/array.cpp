/* Array: the container operations over one contiguous block of elements.
 *
 * Positions are element addresses inside `array`. The element size E is read from the element
 * class (template argument 0 of the instance's class) on every call, so one body serves every
 * instantiation. Growth renews the block to exactly the needed count; elements added by growing
 * are zero (by `size` and by GetAtPosition with create alike).
 */
#include "object/containers/array.h"

#include <cstring>

#include "object/containers/builtInContainer.h"
#include "object/memory/memory.h"

namespace zovra::com {

namespace {

/* The largest block an array asks for: sizes are 32-bit in the allocator. */
constexpr uint64 MAX_ARRAY_BYTES = 0x7FFFFFFF;

struct View {
  Array::Data * d;
  Class * type; /* T */
  uint size;    /* E */
};

View ViewOf(Instance * self) {
  Class * type = Container_ElementClass(self, containerT);
  const int size = Element_Size(type);
  return {Array::Of(self), type, (uint)(size > 0 ? size : 1)};
}

byte * At(const View & v, uint index) { return v.d->array + (size_t)index * v.size; }

/* Renews the storage to `elements` elements (0 frees it). False, with the storage untouched, when
   the block cannot be had. */
bool Renew(const View & v, uint64 elements) {
  const uint64 bytes = elements * v.size;
  if (bytes > MAX_ARRAY_BYTES) return false;
  if (!bytes) {
    eSystem_Delete(v.d->array);
    v.d->array = nullptr;
    return true;
  }
  byte * renewed = static_cast<byte *>(eSystem_Renew(v.d->array, (uint)bytes));
  if (!renewed) return false;
  v.d->array = renewed;
  return true;
}

/* Room for `count` elements under the growth rule: renewed only beyond minAllocSize. */
bool Grow(const View & v, uint64 count) { return count <= v.d->minAllocSize || Renew(v, count); }

void ZeroElements(const View & v, uint from, uint to) {
  if (to > from) memset(At(v, from), 0, (size_t)(to - from) * v.size);
}

/* The index of a position, or -1 when it is not an element's address of the array. */
int64 IndexOf(const View & v, IteratorPointer * pointer) {
  const byte * p = reinterpret_cast<const byte *>(pointer);
  if (!p || !v.d->array || p < v.d->array) return -1;
  const size_t offset = (size_t)(p - v.d->array);
  if (offset % v.size || offset / v.size >= v.d->count) return -1;
  return (int64)(offset / v.size);
}

IteratorPointer * AsPosition(byte * p) { return reinterpret_cast<IteratorPointer *>(p); }

}  // namespace

IteratorPointer * Array_GetFirst(Instance * self) {
  const View v = ViewOf(self);
  return v.d->count ? AsPosition(v.d->array) : nullptr;
}

IteratorPointer * Array_GetLast(Instance * self) {
  const View v = ViewOf(self);
  return v.d->count && v.d->array ? AsPosition(At(v, v.d->count - 1)) : nullptr;
}

IteratorPointer * Array_GetPrev(Instance * self, IteratorPointer * pointer) {
  const View v = ViewOf(self);
  byte * p = reinterpret_cast<byte *>(pointer);
  if (!p || !v.d->array || p <= v.d->array) return nullptr;
  return AsPosition(p - v.size);
}

IteratorPointer * Array_GetNext(Instance * self, IteratorPointer * pointer) {
  const View v = ViewOf(self);
  byte * p = reinterpret_cast<byte *>(pointer);
  if (!p || !v.d->count || !v.d->array || p >= At(v, v.d->count - 1)) return nullptr;
  return AsPosition(p + v.size);
}

ElementSlot Array_GetData(Instance * self, IteratorPointer * pointer) {
  return pointer ? Element_Read(ViewOf(self).type, pointer) : 0;
}

bool Array_SetData(Instance * self, IteratorPointer * pointer, ElementSlot value) {
  if (!pointer) return false;
  Element_Write(ViewOf(self).type, pointer, value);
  return true;
}

IteratorPointer * Array_GetAtPosition(Instance * self, ElementSlot pos, bool create) {
  const View v = ViewOf(self);
  const uint index = (uint)pos; /* an unsigned 32-bit index */
  if (create && index >= v.d->count) {
    const uint64 count = (uint64)index + 1;
    if (!Grow(v, count)) return nullptr;
    /* Not left to chance: the added elements are zero, as when setting `size`. */
    ZeroElements(v, v.d->count, (uint)count);
    v.d->count = (uint)count;
  }
  return index < v.d->count && v.d->array ? AsPosition(At(v, index)) : nullptr;
}

IteratorPointer * Array_Insert(Instance * self, IteratorPointer * after, ElementSlot value) {
  const View v = ViewOf(self);
  if (after && IndexOf(v, after) < 0) return nullptr;
  /* The offset survives a renewal that moves the block. */
  const size_t offset = after ? (size_t)(reinterpret_cast<byte *>(after) - v.d->array) + v.size : 0;
  if (!Grow(v, (uint64)v.d->count + 1)) return nullptr;
  byte * at = v.d->array + offset;
  const size_t used = (size_t)v.d->count * v.size;
  if (used > offset) memmove(at + v.size, at, used - offset);
  Element_Write(v.type, at, value);
  v.d->count++;
  return AsPosition(at);
}

IteratorPointer * Array_Add(Instance * self, ElementSlot value) {
  const View v = ViewOf(self);
  if (!Grow(v, (uint64)v.d->count + 1)) return nullptr;
  byte * at = At(v, v.d->count);
  Element_Write(v.type, at, value);
  v.d->count++;
  return AsPosition(at);
}

void Array_Remove(Instance * self, IteratorPointer * pointer) {
  const View v = ViewOf(self);
  const int64 index = IndexOf(v, pointer);
  if (index < 0) return;
  const uint oldCount = v.d->count;
  byte * at = At(v, (uint)index);
  memmove(at, at + v.size, (size_t)(oldCount - 1 - (uint)index) * v.size);
  v.d->count = oldCount - 1;
  /* Shrinking to a smaller block cannot fail in a way that matters: the old one stays. */
  if (oldCount > v.d->minAllocSize) Renew(v, v.d->count);
}

void Array_Move(Instance *, IteratorPointer *, IteratorPointer *) {}

void Array_RemoveAll(Instance * self) {
  const View v = ViewOf(self);
  if (v.d->minAllocSize && v.d->array) {
    const uint64 bytes = (uint64)v.d->minAllocSize * v.size;
    if (bytes <= MAX_ARRAY_BYTES)
      if (byte * renewed = static_cast<byte *>(eSystem_Renew0(v.d->array, (uint)bytes))) v.d->array = renewed;
  } else {
    Renew(v, 0);
  }
  v.d->count = 0;
}

/* The storage of a source that can be copied in one block into elements of `type`, or null when
   the source must be walked: an Array or a BuiltInContainer of a non-struct class, whose elements
   have the same size and kind (a copy from another element type walks). */
static const void * BlockSource(Instance * source, Class * type) {
  const void * storage = nullptr;
  Class * sourceType = nullptr;
  if (BuiltInContainerClass::_class && source->_class == BuiltInContainerClass::_class) {
    const BuiltInContainer * view = reinterpret_cast<const BuiltInContainer *>(source);
    if (Element_IsStruct(view->type)) return nullptr;
    storage = view->data;
    sourceType = view->type;
  } else if (eClass_IsDerived(source->_class, Array::_class)) {
    storage = Array::Of(source)->array;
    sourceType = Container_ElementClass(source, containerT);
  } else {
    return nullptr;
  }
  const bool sameKind = sourceType == type || (Element_Size(sourceType) == Element_Size(type) &&
                                               Element_IsStruct(sourceType) == Element_IsStruct(type));
  return sameKind ? storage : nullptr;
}

void Array_Copy(Instance * self, Instance * source) {
  /* A null source, or the array itself, copies nothing. */
  if (!source || source == self) return;
  const View v = ViewOf(self);
  const int sourceCount = Container::GetCount(source);
  const uint count = sourceCount > 0 ? (uint)sourceCount : 0;
  if (!Grow(v, count)) return;
  v.d->count = count;
  if (!count) return;

  if (const void * block = BlockSource(source, v.type)) {
    memcpy(v.d->array, block, (size_t)count * v.size);
    return;
  }
  uint k = 0;
  for (IteratorPointer * i = Container::GetFirst(source); i && k < count; i = Container::GetNext(source, i))
    Element_Write(v.type, At(v, k++), Container::GetData(source, i));
}

int Array_GetCount(Instance * self) { return (int)Array::Of(self)->count; }

void Array_Free(Instance * self) {
  const View v = ViewOf(self);
  for (uint i = 0; i < v.d->count; i++) Element_Free(v.type, Element_Read(v.type, At(v, i)));
  Renew(v, 0);
  v.d->count = 0;
  v.d->minAllocSize = 0;
}

void Array_Delete(Instance * self, IteratorPointer * pointer) {
  if (!pointer) return;
  const View v = ViewOf(self);
  Element_Free(v.type, Element_Read(v.type, pointer));
  Container::Remove(self, pointer);
}

void Array_SetSize(Instance * self, uint size) {
  const View v = ViewOf(self);
  if (size != v.d->count) {
    const bool room = size <= v.d->minAllocSize || Renew(v, size);
    if (room) {
      ZeroElements(v, v.d->count, size);
      v.d->count = size;
    }
  }
}

uint Array_GetSize(Instance * self) { return Array::Of(self)->count; }

void Array_SetMinAllocSize(Instance * self, uint size) {
  const View v = ViewOf(self);
  if (size != v.d->minAllocSize) {
    const bool room = size <= v.d->count || Renew(v, size);
    if (room) v.d->minAllocSize = size;
  }
}

uint Array_GetMinAllocSize(Instance * self) { return Array::Of(self)->minAllocSize; }

void Array::Destruct(Instance * self) {
  Data * d = Of(self);
  eSystem_Delete(d->array);
  d->array = nullptr;
}

void Array::Describe(ClassBuilder<Array> & c) {
  c.Member("array", "T *", &Data::array);
  c.Member("count", "uint", &Data::count);
  c.Member("minAllocSize", "uint", &Data::minAllocSize, privateAccess);

  /* ORDER container operations */
  c.Override(Container::GetFirst, Array_GetFirst);
  c.Override(Container::GetLast, Array_GetLast);
  c.Override(Container::GetPrev, Array_GetPrev);
  c.Override(Container::GetNext, Array_GetNext);
  c.Override(Container::GetData, Array_GetData);
  c.Override(Container::SetData, Array_SetData);
  c.Override(Container::GetAtPosition, Array_GetAtPosition);
  c.Override(Container::Insert, Array_Insert);
  c.Override(Container::Add, Array_Add);
  c.Override(Container::Remove, Array_Remove);
  c.Override(Container::Move, Array_Move);
  c.Override(Container::RemoveAll, Array_RemoveAll);
  c.Override(Container::Copy, Array_Copy);
  c.Override(Container::GetCount, Array_GetCount);
  c.Override(Container::Free, Array_Free);
  c.Override(Container::Delete, Array_Delete);

  c.Property<Array_SetSize, Array_GetSize>(size);
  c.Property<Array_SetMinAllocSize, Array_GetMinAllocSize>(minAllocSize);
  c.TypeParameter("T");
}

bool RegisterArrayModule(Module * module) { return RegisterRuntimeClass<Array>(module) != nullptr; }

bool ResolveArrayModule(Module * module) { return ResolveRuntimeClass<Array>(module) != nullptr; }

}  // namespace zovra::com
