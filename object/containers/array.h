/* Array: the contiguous, growable container of the runtime.
 *
 * Elements of the element type T (template argument 0 of the array's class) are stored inline one
 * after another in one block of the pooled allocator; a position is an element's address. An
 * element takes a pointer's size for normal and noHead classes (instances, noHead blocks, texts)
 * and T's typeSize otherwise (structures by value, scalars in their own bytes). The storage grows
 * to exactly the count it needs (the allocator keeps a renewed block in place while it stays in
 * its pool size); `minAllocSize` reserves room in one step. Destroying an array frees the storage,
 * never the values; Free does.
 */
#pragma once

#include "object/containers/container.h"

namespace zovra::com {

/* The class's own bodies of the container operations (Find and FreeIterator stay Container's). */
IteratorPointer * Array_GetFirst(Instance * self);
IteratorPointer * Array_GetLast(Instance * self);
IteratorPointer * Array_GetPrev(Instance * self, IteratorPointer * pointer);
IteratorPointer * Array_GetNext(Instance * self, IteratorPointer * pointer);
ElementSlot Array_GetData(Instance * self, IteratorPointer * pointer);
bool Array_SetData(Instance * self, IteratorPointer * pointer, ElementSlot value);
IteratorPointer * Array_GetAtPosition(Instance * self, ElementSlot pos, bool create);
IteratorPointer * Array_Insert(Instance * self, IteratorPointer * after, ElementSlot value);
IteratorPointer * Array_Add(Instance * self, ElementSlot value);
void Array_Remove(Instance * self, IteratorPointer * pointer);
void Array_Move(Instance * self, IteratorPointer * pointer, IteratorPointer * after);
void Array_RemoveAll(Instance * self);
void Array_Copy(Instance * self, Instance * source);
int Array_GetCount(Instance * self);
void Array_Free(Instance * self);
void Array_Delete(Instance * self, IteratorPointer * pointer);

void Array_SetSize(Instance * self, uint size);
uint Array_GetSize(Instance * self);
void Array_SetMinAllocSize(Instance * self, uint size);
uint Array_GetMinAllocSize(Instance * self);

/* zovra::com::Array<T>: base Container<T> (I = int, D = T), `fixed`. */
struct Array : RuntimeClass<Array> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::Array", "zovra::com::Container<T>", normalClass, baseSystemAccess, publicAccess, ClassFlags::fixed};
  struct Data {
    byte * array;      /* the elements; null when nothing is allocated */
    uint count;        /* number of elements */
    uint minAllocSize; /* elements the storage holds at least, also while there are fewer */
  };
  /* Invariant: the storage holds at least max(count, minAllocSize) elements; with both 0 it may
     be null. */

  /* Get gives `count`; set resizes (new elements are zero). */
  static inline PropertyRef<uint> size{"size", "uint"};
  /* Set reserves (or gives back) room for that many elements. */
  static inline PropertyRef<uint> minAllocSize{"minAllocSize", "uint"};

  /* Frees the storage; the values are not freed. */
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Array> & c);
};

/* Registers zovra::com::Array into `module`; Container must be registered already. */
bool RegisterArrayModule(Module * module);

/* Resolves Array's class and properties by name in a module that uses it. */
bool ResolveArrayModule(Module * module);

}  // namespace zovra::com
