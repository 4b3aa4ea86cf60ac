/* The container interface: Container, its positions (IteratorPointer) and the Iterator cursor.
 *
 * Every container of the runtime (Array, BuiltInContainer, LinkList, List, the AVL trees, Map) is
 * used through the 18 virtual operations declared here, which walk, read, write, add and remove
 * elements at opaque positions. Container itself gives defaults built on walking (GetFirst, then
 * GetNext until null), and the root type's standard methods of a container (text form, copy,
 * release, serialisation), so a container can be a property, a member or an element of another
 * container.
 *
 * Element values cross the operations in 64-bit slots (ElementSlot): a pointer (instance, noHead
 * block, text, or the address of a struct element) is the pointer's value - on x86_64 it fills the
 * slot, on i686 it sits in the low 32 bits, sign-extended; scalars of 1, 2 or 4 bytes are
 * zero-extended; 8-byte scalars fill the slot. The element classes are read from the container
 * object's own class: template argument 0 is T (the type given to Add and Insert), 1 is I (the
 * position type of GetAtPosition), 2 is D (the type of GetData, SetData, Find and TakeOut).
 *
 * Destroying a container never frees its elements; Free (and OnFree) does, with the element class's
 * OnFree. A call on a null container goes to Container's own table and answers its defaults.
 */
#pragma once

#include "object/registry/registry.h"
#include "object/form/runtimeClass.h"

namespace zovra::com {

/* An opaque position inside a container (an element's address, a list or tree node). Registered
   as a noHead class without data; null means no position. */
struct IteratorPointer;

/* A 64-bit element value as it crosses the container operations. */
typedef uint64 ElementSlot;

/* ORDER container template arguments: where each element class sits in a container class's
   templateArgs. */
enum ContainerArgument : int {
  containerT = 0, /* the type given to Add and Insert */
  containerI = 1, /* the position type of GetAtPosition */
  containerD = 2, /* the type of GetData, SetData, Find, TakeOut */
};

/* ---- Element-slot helpers, shared by every container ---- */

/* The element class at `argument` of a container object's class; null when the container is null
   or its class has no class there (an uninstantiated template). */
Class * Container_ElementClass(const Instance * container, ContainerArgument argument);

/* Bytes an element of `type` takes when stored inline: a pointer for normal and noHead classes,
   else the class's typeSize. A null class counts as a pointer-sized opaque value. */
int Element_Size(const Class * type);

/* Whether elements of `type` are stored by value as structures (the slot then carries their
   address). */
inline bool Element_IsStruct(const Class * type) { return type && type->type == structClass; }

/* A pointer carried by a slot, and the slot carrying a pointer. */
inline void * Element_Pointer(ElementSlot slot) { return reinterpret_cast<void *>((uintptr)slot); }
inline ElementSlot Element_FromPointer(const void * pointer) {
  return (ElementSlot)(int64)(intptr)pointer; /* sign-extended on i686 */
}

/* The value of the element stored at `storage` (GetData's rule): a struct element's own address;
   the pointer stored there for normal and noHead classes; 1, 2 and 4 bytes zero-extended; 8 bytes
   whole. */
ElementSlot Element_Read(const Class * type, const void * storage);

/* Stores `value` into the element at `storage` (SetData's rule): Element_Size bytes copied from
   the structure `value` points to for a struct class (zeros for a null address), else from the
   value's low-order bytes. */
void Element_Write(const Class * type, void * storage, ElementSlot value);

/* The `data` argument handing a slot's value to OnCompare, OnGetString or OnSerialize of `type`:
   the value itself (the pointer) for normal, struct and noHead classes and by-value system classes;
   else the address of `slot`, which must outlive the call. */
const void * Element_Argument(const Class * type, const ElementSlot & slot);

/* `type`'s OnCompare of two values (searched value first): 0 when equal. A null class compares
   the slots as numbers. */
int Element_Compare(Class * type, ElementSlot searched, ElementSlot element);

/* `type`'s OnFree with the value itself. A null class frees nothing. */
void Element_Free(Class * type, ElementSlot value);

/* ---- Container ---- */

struct Iterator;

/* The bodies of Container's defaults (published so that derived containers may call them). */
IteratorPointer * Container_GetFirst(Instance * self);
IteratorPointer * Container_GetLast(Instance * self);
IteratorPointer * Container_GetPrev(Instance * self, IteratorPointer * pointer);
IteratorPointer * Container_GetNext(Instance * self, IteratorPointer * pointer);
ElementSlot Container_GetData(Instance * self, IteratorPointer * pointer);
IteratorPointer * Container_GetAtPosition(Instance * self, ElementSlot pos, bool create);
void Container_RemoveAll(Instance * self);
void Container_Copy(Instance * self, Instance * source);
IteratorPointer * Container_Find(Instance * self, ElementSlot value);
int Container_GetCount(Instance * self);
void Container_Free(Instance * self);
void Container_Delete(Instance * self, IteratorPointer * pointer);
void Container_SetCopySrc(Instance * self, Instance * source);

/* Abstract interface of every container. Normal class, no data of its own, `fixed`; template
   parameters T, I = int, D = T. Its destructor calls RemoveAll. */
struct Container : RuntimeClass<Container> {
  static constexpr ClassDeclaration declaration{"zovra::com::Container", "",           normalClass,
                                                baseSystemAccess,        publicAccess, ClassFlags::fixed};
  struct Data {};

  /* ORDER container operations: slots follow the root type's ten standard slots in this order;
     BuiltInContainer registers the same list in the same order. SetData, Insert, Add, Remove, Move
     and FreeIterator have no body in Container itself (the empty slot answers true), so on a null
     container only the walking, reading and counting operations give meaningful answers. */
  static inline VirtualMethod<IteratorPointer *(Instance *)> GetFirst{"GetFirst", "IteratorPointer GetFirst()"};
  static inline VirtualMethod<IteratorPointer *(Instance *)> GetLast{"GetLast", "IteratorPointer GetLast()"};
  static inline VirtualMethod<IteratorPointer *(Instance *, IteratorPointer *)> GetPrev{
      "GetPrev", "IteratorPointer GetPrev(IteratorPointer pointer)"};
  static inline VirtualMethod<IteratorPointer *(Instance *, IteratorPointer *)> GetNext{
      "GetNext", "IteratorPointer GetNext(IteratorPointer pointer)"};
  static inline VirtualMethod<ElementSlot(Instance *, IteratorPointer *)> GetData{"GetData",
                                                                                  "D GetData(IteratorPointer pointer)"};
  static inline VirtualMethod<bool(Instance *, IteratorPointer *, ElementSlot)> SetData{
      "SetData", "bool SetData(IteratorPointer pointer, D data)"};
  static inline VirtualMethod<IteratorPointer *(Instance *, ElementSlot, bool)> GetAtPosition{
      "GetAtPosition", "IteratorPointer GetAtPosition(I pos, bool create)"};
  static inline VirtualMethod<IteratorPointer *(Instance *, IteratorPointer *, ElementSlot)> Insert{
      "Insert", "IteratorPointer Insert(IteratorPointer after, T value)"};
  static inline VirtualMethod<IteratorPointer *(Instance *, ElementSlot)> Add{"Add", "IteratorPointer Add(T value)"};
  static inline VirtualMethod<void(Instance *, IteratorPointer *)> Remove{"Remove", "void Remove(IteratorPointer it)"};
  static inline VirtualMethod<void(Instance *, IteratorPointer *, IteratorPointer *)> Move{
      "Move", "void Move(IteratorPointer it, IteratorPointer after)"};
  static inline VirtualMethod<void(Instance *)> RemoveAll{"RemoveAll", "void RemoveAll()"};
  static inline VirtualMethod<void(Instance *, Instance *)> Copy{"Copy", "void Copy(Container<T> source)"};
  static inline VirtualMethod<IteratorPointer *(Instance *, ElementSlot)> Find{"Find", "IteratorPointer Find(D value)"};
  static inline VirtualMethod<void(Instance *, IteratorPointer *)> FreeIterator{
      "FreeIterator", "void FreeIterator(IteratorPointer it)"};
  static inline VirtualMethod<int(Instance *)> GetCount{"GetCount", "int GetCount()"};
  static inline VirtualMethod<void(Instance *)> Free{"Free", "void Free()"};
  static inline VirtualMethod<void(Instance *, IteratorPointer *)> Delete{"Delete", "void Delete(IteratorPointer i)"};

  /* Set only: Copy from the value, then the watchers. */
  static inline PropertyRef<Instance *> copySrc{"copySrc", "zovra::com::Container<T>"};

  /* Find of `value`, then Remove of the position found; the value is not freed. */
  static void TakeOut(Instance * self, ElementSlot value);

  /* Iterators on the first and the last position (the firstIterator and lastIterator
     properties). */
  static Iterator FirstIterator(Instance * self);
  static Iterator LastIterator(Instance * self);

  static void Destruct(Instance * self) { RemoveAll(self); }

  static void Describe(ClassBuilder<Container> & c);
};

/* A cursor over any container. A plain value: it holds no reference to the container, and is
   valid while its position is in the container. Registered as a struct class with template
   parameters T and IT = int. With a null container, Next, Prev, Remove, Free, Find and Index
   leave the container alone and GetData and SetData answer Container's defaults. */
struct Iterator {
  Instance * container;      /* Container<T, IT>; not referenced */
  IteratorPointer * pointer; /* the current position; null before the first step and after the last */

  /* Steps forward (from null: to the first position); true when on a position. */
  bool Next();
  /* Steps back (from null: to the last position); true when on a position. */
  bool Prev();
  ElementSlot GetData();
  bool SetData(ElementSlot value);
  /* Removes the current position (not freeing the value); `pointer` becomes null. */
  void Remove();
  /* The container's FreeIterator of the position; `pointer` keeps its value. */
  void Free();
  /* Free, then the position of the first element equal to `value`; true when found. */
  bool Find(ElementSlot value);
  /* Free, then the container's position `index` (created when `create`); false without a
     container or when there is none. */
  bool Index(ElementSlot index, bool create);
};

/* The C++ declaration of the Iterator struct class and of IteratorPointer. */
struct IteratorClass : RuntimeClass<IteratorClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::Iterator", "", structClass};
  using Data = Iterator;
  static void Describe(ClassBuilder<IteratorClass> & c);
};

struct IteratorPointerClass : RuntimeClass<IteratorPointerClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::IteratorPointer", "", noHeadClass};
  struct Data {};
  static void Describe(ClassBuilder<IteratorPointerClass> &) {}
};

/* Registers IteratorPointer, Container (with its template parameters) and Iterator into
   `module`, in the application's system name space. */
bool RegisterContainerModule(Module * module);

/* Resolves the same classes, slots and properties by name in a module that uses them. False when
   one is missing. */
bool ResolveContainerModule(Module * module);

}  // namespace zovra::com
