/* Container: the defaults of the 18 container operations, the element-slot helpers, the standard
 * methods every container shares (text form, copy, release, serialisation) and the Iterator.
 *
 * Everything here works through the operations' slots of the container's own table, so each
 * concrete container (Array, the lists, the trees, Map) gets walking, searching, copying, text and
 * serialisation from its GetFirst, GetNext, GetData and Add alone, and overrides what it can do
 * better. A container reads its text form back as its own list of elements: no member of it (its
 * storage pointer, its count) is ever set from a text. See container.h for the value slots and the
 * element classes.
 */
#include "object/containers/container.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"
#include "object/memory/memory.h"
#include "object/serialization/serialization.h"

namespace zovra::com {

/* ---- Element-slot helpers ---- */

Class * Container_ElementClass(const Instance * container, ContainerArgument argument) {
  Class * c = container ? container->_class : nullptr;
  if (!c || !c->templateArgs || argument >= c->numParams) return nullptr;
  ClassTemplateArgument & arg = c->templateArgs[argument];
  /* An argument named before its class was registered is looked up once it is needed. */
  if (!arg.dataTypeClass && arg.dataTypeString) arg.dataTypeClass = FindTypeClass(c, arg.dataTypeString);
  return arg.dataTypeClass;
}

static bool IsPointerCategory(const Class * type) {
  return !type || type->type == normalClass || type->type == noHeadClass;
}

int Element_Size(const Class * type) {
  if (IsPointerCategory(type)) return (int)sizeof(void *);
  return type->typeSize;
}

ElementSlot Element_Read(const Class * type, const void * storage) {
  if (Element_IsStruct(type)) return Element_FromPointer(storage);
  if (IsPointerCategory(type)) return Element_FromPointer(*static_cast<void * const *>(storage));
  switch (type->typeSize) {
  case 1: return *static_cast<const uint8_t *>(storage);
  case 2: {
    uint16 v;
    memcpy(&v, storage, 2);
    return v;
  }
  case 4: {
    uint32 v;
    memcpy(&v, storage, 4);
    return v;
  }
  case 8: {
    uint64 v;
    memcpy(&v, storage, 8);
    return v;
  }
  default: return 0;
  }
}

void Element_Write(const Class * type, void * storage, ElementSlot value) {
  const int size = Element_Size(type);
  if (size <= 0) return;
  if (Element_IsStruct(type)) {
    if (const void * from = Element_Pointer(value))
      memmove(storage, from, (size_t)size);
    else
      memset(storage, 0, (size_t)size);
    return;
  }
  /* The low-order bytes of the value, little-endian on both targets. */
  memcpy(storage, &value, (size_t)(size < 8 ? size : 8));
}

const void * Element_Argument(const Class * type, const ElementSlot & slot) {
  if (!type) return &slot;
  switch (type->type) {
  case normalClass:
  case structClass:
  case noHeadClass: return Element_Pointer(slot);
  case systemClass: return type->byValueSystemClass ? Element_Pointer(slot) : &slot;
  default: return &slot;
  }
}

int Element_Compare(Class * type, ElementSlot searched, ElementSlot element) {
  if (!type) return searched < element ? -1 : searched > element ? 1 : 0;
  return CallOnCompare(type, Element_Argument(type, searched), Element_Argument(type, element));
}

void Element_Free(Class * type, ElementSlot value) {
  if (type) CallOnFree(type, Element_Pointer(value));
}

/* ---- Defaults of the operations ---- */

IteratorPointer * Container_GetFirst(Instance *) { return nullptr; }
IteratorPointer * Container_GetLast(Instance *) { return nullptr; }
IteratorPointer * Container_GetPrev(Instance *, IteratorPointer *) { return nullptr; }
IteratorPointer * Container_GetNext(Instance *, IteratorPointer *) { return nullptr; }
ElementSlot Container_GetData(Instance *, IteratorPointer *) { return 0; }
IteratorPointer * Container_GetAtPosition(Instance *, ElementSlot, bool) { return nullptr; }

void Container_RemoveAll(Instance * self) {
  IteratorPointer * next;
  for (IteratorPointer * i = Container::GetFirst(self); i; i = next) {
    next = Container::GetNext(self, i);
    Container::Remove(self, i);
  }
}

void Container_Copy(Instance * self, Instance * source) {
  /* A null source, or the container itself (RemoveAll would empty the source first), copies
     nothing. */
  if (!source || source == self) return;
  Container::RemoveAll(self);
  for (IteratorPointer * i = Container::GetFirst(source); i; i = Container::GetNext(source, i))
    Container::Add(self, Container::GetData(source, i));
}

IteratorPointer * Container_Find(Instance * self, ElementSlot value) {
  Class * type = Container_ElementClass(self, containerD);
  for (IteratorPointer * i = Container::GetFirst(self); i; i = Container::GetNext(self, i))
    if (!Element_Compare(type, value, Container::GetData(self, i))) return i;
  return nullptr;
}

int Container_GetCount(Instance * self) {
  int count = 0;
  for (IteratorPointer * i = Container::GetFirst(self); i; i = Container::GetNext(self, i)) count++;
  return count;
}

void Container_Free(Instance * self) {
  while (IteratorPointer * i = Container::GetFirst(self)) Container::Delete(self, i);
}

void Container_Delete(Instance * self, IteratorPointer * pointer) {
  Element_Free(Container_ElementClass(self, containerD), Container::GetData(self, pointer));
  Container::Remove(self, pointer);
}

void Container_SetCopySrc(Instance * self, Instance * source) { Container::Copy(self, source); }

void Container::TakeOut(Instance * self, ElementSlot value) {
  if (IteratorPointer * i = Find(self, value)) Remove(self, i);
}

Iterator Container::FirstIterator(Instance * self) { return Iterator{self, GetFirst(self)}; }
Iterator Container::LastIterator(Instance * self) { return Iterator{self, GetLast(self)}; }

/* Struct-valued property getters write into the caller's structure. */
static void Container_GetFirstIterator(Instance * self, Iterator * value) {
  if (value) *value = Container::FirstIterator(self);
}

static void Container_GetLastIterator(Instance * self, Iterator * value) {
  if (value) *value = Container::LastIterator(self);
}

/* ---- Standard methods of a container ---- */

/* Whether `type` is a text class ("char *" or a class derived from it, such as String): its values
   are texts without an instance header. */
static bool IsTextClass(const Class * type) {
  for (const Class * c = type; c; c = c->base)
    if (c->fullName && !strcmp(c->fullName, "char *")) return true;
  return false;
}

/* The text form: each element's text, separated by ", ", cut to what the caller's buffer of
   MAX_F_STRING bytes holds. Asked for the form that stands inside an object's text (needClass
   set), it is the form the container reads back: texts quoted, and a structure's or an object's
   members between braces, so that their own commas stay inside one element. */
static char * Container_OnGetString(Class *, Instance * self, char * tempString, void *, bool * needClass) {
  tempString[0] = '\0';
  if (!self) return tempString;
  TextNesting nesting;
  if (!nesting.allowed) return tempString;
  Class * type = Container_ElementClass(self, containerD);
  const bool nested = needClass && *needClass;
  const bool quoted = nested && IsTextClass(type);
  TextWriter out(tempString, MAX_F_STRING);
  bool first = true;
  for (IteratorPointer * i = Container::GetFirst(self); i; i = Container::GetNext(self, i)) {
    const ElementSlot value = Container::GetData(self, i);
    char scratch[4096];
    scratch[0] = '\0';
    bool elementNeedsClass = true;
    const char * text = type ? CallOnGetString(type, Element_Argument(type, value), scratch, nullptr,
                                               nested ? &elementNeedsClass : nullptr)
                             : nullptr;
    if (!first) out.Append(", ");
    first = false;
    if (quoted) {
      out.AppendChar('"');
      for (const char * c = text; c && *c; c++) {
        if (*c == '"' || *c == '\\') out.AppendChar('\\');
        out.AppendChar(*c);
      }
      out.AppendChar('"');
    } else if (nested && elementNeedsClass && type && (IsObjectCategory(type->type) || type->type == structClass)) {
      out.Append("{ ");
      out.Append(text);
      out.Append(" }");
    } else {
      out.Append(text);
    }
  }
  return tempString;
}

/* Reads the element list the text form writes ("1, 2, 3"; texts quoted, structures and objects
   between braces) into a new container of `_class`, one reference held by the destination, as
   for any object read from text. The empty text gives null. A container refuses (false, null
   stored, nothing made) what it cannot hold as a list of its values: an element that does not
   parse, a class without an element class, one whose elements are not the values it is given
   (a map), or one that takes no elements. */
static bool Container_OnGetDataFromString(Class * _class, Instance ** data, const char * string) {
  if (!data || !string) return false;
  *data = nullptr;
  if (!*string) return true;
  TextNesting nesting;
  if (!nesting.allowed) return false;
  Instance * self = eInstance_New(_class);
  if (!self) return false;
  Class * type = Container_ElementClass(self, containerD);
  char * item = static_cast<char *>(eSystem_New((uint)MAX_TEXT_ITEM));
  void * structure =
      type && Element_IsStruct(type) ? eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1)) : nullptr;
  bool ok = type && type == Container_ElementClass(self, containerT) && item && (structure || !Element_IsStruct(type));
  for (const char * p = string; ok && *p;) {
    p = ScanListElement(p, item);
    ElementSlot slot = 0;
    if (structure) memset(structure, 0, (size_t)(type->structSize > 0 ? type->structSize : 1));
    const bool parsed = CallOnGetDataFromString(type, structure ? structure : &slot, item);
    if (parsed && Container::Add(self, structure ? Element_FromPointer(structure) : slot)) continue;
    /* What the element's reader made is freed; a structure's contents are its own to free. */
    if (!structure) Element_Free(type, slot);
    ok = false;
  }
  eSystem_Delete(structure);
  eSystem_Delete(item);
  if (!ok) {
    Container::Free(self);
    eInstance_Delete(self);
    return false;
  }
  eInstance_IncRef(self);
  *data = self;
  return true;
}

/* A new container of the source's own class holding the source's values (shared, not
   duplicated), with a reference count of 0; null for a null source. */
static void Container_OnCopy(Class *, Instance ** copy, Instance * source) {
  if (!copy) return;
  *copy = nullptr;
  if (!source) return;
  Instance * made = eInstance_New(source->_class);
  if (!made) return;
  Container::Copy(made, source);
  *copy = made;
}

/* Frees every value with its class, then releases one reference of the container. */
static void Container_OnFree(Class *, Instance * self) {
  if (!self) return;
  Container::Free(self);
  eInstance_DecRef(self);
}

/* The count as a uint, then each element in walking order. An element of an object class is
   written by its own class (a derived element by the derived class); texts, null elements and
   values of other classes by the element class, so texts take their text form and a null object
   the form of an object without data. A null container writes the form of an empty one, so that
   the stream stays readable. */
static void Container_OnSerialize(Class *, Instance * self, Instance * channel) {
  const int count = self ? Container::GetCount(self) : 0;
  const uint n = count > 0 ? (uint)count : 0;
  const byte bytes[4] = {(byte)(n >> 24), (byte)(n >> 16), (byte)(n >> 8), (byte)n};
  WriteChannel(channel, bytes, 4);
  if (!self) return;

  Class * type = Container_ElementClass(self, containerD);
  if (!type) return;
  const bool objects = type->type == normalClass && !IsTextClass(type);
  for (IteratorPointer * i = Container::GetFirst(self); i; i = Container::GetNext(self, i)) {
    const ElementSlot value = Container::GetData(self, i);
    Instance * object = objects ? static_cast<Instance *>(Element_Pointer(value)) : nullptr;
    if (object && object->_class)
      CallOnSerialize(object->_class, object, channel);
    else
      CallOnSerialize(type, Element_Argument(type, value), channel);
  }
}

/* A new container of `_class` (found again by its full name) holding the elements read with the
   element class, reference count 0. The count read only bounds the elements: reading stops at the
   first element the channel could not deliver whole (it is dropped), at an element that took no
   byte, and when the container takes no more. A null destination reads the container and drops
   it. */
static void Container_OnUnserialize(Class * _class, Instance ** destination, Instance * channel) {
  Module * module = Class_LookupModule(_class);
  Class * made = module ? eSystem_FindClass(module, _class->fullName) : nullptr;
  Instance * self = eInstance_New(made ? made : _class);
  if (destination) *destination = self;
  if (!self) return;

  byte bytes[4] = {0, 0, 0, 0};
  const uint count = ReadChannel(channel, bytes, 4) == 4
                         ? ((uint)bytes[0] << 24 | (uint)bytes[1] << 16 | (uint)bytes[2] << 8 | bytes[3])
                         : 0;

  Class * type = Container_ElementClass(self, containerD);
  if (type && count) {
    /* One scratch structure for every struct element (the container copies it); a slot else. */
    void * structure =
        Element_IsStruct(type) ? eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1)) : nullptr;
    ChannelElementReads reads;
    for (uint k = 0; k < count; k++) {
      ElementSlot slot = 0;
      CallOnUnserialize(type, structure ? structure : &slot, channel);
      const ElementSlot element = structure ? Element_FromPointer(structure) : slot;
      reads.Next();
      if (reads.Dry() || !Container::Add(self, element)) {
        if (!structure) Element_Free(type, slot);
        break;
      }
      if (reads.Empty()) break;
    }
    /* Its contents belong to the container's copy of the last element now. */
    eSystem_Delete(structure);
  }
  if (!destination) {
    Container::Free(self);
    eInstance_Delete(self);
  }
}

/* ---- Registration ---- */

/* Get only: iterators on the first and the last position. */
static StructPropertyRef<Iterator> firstIterator{"firstIterator", "zovra::com::Iterator<T>"};
static StructPropertyRef<Iterator> lastIterator{"lastIterator", "zovra::com::Iterator<T>"};

void Container::Describe(ClassBuilder<Container> & c) {
  /* ORDER container operations */
  c.Virtual(GetFirst, Container_GetFirst);
  c.Virtual(GetLast, Container_GetLast);
  c.Virtual(GetPrev, Container_GetPrev);
  c.Virtual(GetNext, Container_GetNext);
  c.Virtual(GetData, Container_GetData);
  c.Virtual(SetData);
  c.Virtual(GetAtPosition, Container_GetAtPosition);
  c.Virtual(Insert);
  c.Virtual(Add);
  c.Virtual(Remove);
  c.Virtual(Move);
  c.Virtual(RemoveAll, Container_RemoveAll);
  c.Virtual(Copy, Container_Copy);
  c.Virtual(Find, Container_Find);
  c.Virtual(FreeIterator);
  c.Virtual(GetCount, Container_GetCount);
  c.Virtual(Free, Container_Free);
  c.Virtual(Delete, Container_Delete);

  c.Method("TakeOut", "void TakeOut(D d)", TakeOut);
  c.OnCopy(Container_OnCopy);
  c.OnFree(Container_OnFree);
  c.OnGetString(Container_OnGetString);
  c.OnGetDataFromString(Container_OnGetDataFromString);
  c.OnSerialize(Container_OnSerialize);
  c.OnUnserialize(Container_OnUnserialize);
  c.Property<Container_SetCopySrc, nullptr>(copySrc);
  c.Property<nullptr, Container_GetFirstIterator>(firstIterator);
  c.Property<nullptr, Container_GetLastIterator>(lastIterator);
  c.TypeParameter("T");
  c.TypeParameter("I", "int");
  c.TypeParameter("D", "T");
}

/* ---- Iterator ---- */

bool Iterator::Next() {
  if (container) pointer = pointer ? Container::GetNext(container, pointer) : Container::GetFirst(container);
  return pointer != nullptr;
}

bool Iterator::Prev() {
  if (container) pointer = pointer ? Container::GetPrev(container, pointer) : Container::GetLast(container);
  return pointer != nullptr;
}

ElementSlot Iterator::GetData() { return Container::GetData(container, pointer); }

bool Iterator::SetData(ElementSlot value) { return Container::SetData(container, pointer, value); }

void Iterator::Remove() {
  if (container) Container::Remove(container, pointer);
  pointer = nullptr;
}

void Iterator::Free() {
  if (container) Container::FreeIterator(container, pointer);
}

bool Iterator::Find(ElementSlot value) {
  if (container) {
    Free();
    pointer = Container::Find(container, value);
  }
  return pointer != nullptr;
}

bool Iterator::Index(ElementSlot index, bool create) {
  if (!container) return false;
  Free();
  pointer = Container::GetAtPosition(container, index, create);
  return pointer != nullptr;
}

/* The registered entries take the iterator structure first. */
static bool Iterator_Next(Iterator * self) { return self->Next(); }
static bool Iterator_Prev(Iterator * self) { return self->Prev(); }
static ElementSlot Iterator_GetData(Iterator * self) { return self->GetData(); }
static bool Iterator_SetData(Iterator * self, ElementSlot value) { return self->SetData(value); }
static void Iterator_Remove(Iterator * self) { self->Remove(); }
static void Iterator_Free(Iterator * self) { self->Free(); }
static bool Iterator_Find(Iterator * self, ElementSlot value) { return self->Find(value); }
static bool Iterator_Index(Iterator * self, ElementSlot index, bool create) { return self->Index(index, create); }
static void Iterator_SetDataProperty(Instance * self, ElementSlot value) {
  reinterpret_cast<Iterator *>(self)->SetData(value);
}
static ElementSlot Iterator_GetDataProperty(Instance * self) { return reinterpret_cast<Iterator *>(self)->GetData(); }

static PropertyRef<ElementSlot> iteratorData{"data", "T"};

void IteratorClass::Describe(ClassBuilder<IteratorClass> & c) {
  c.Member("container", "zovra::com::Container<T, IT>", &Iterator::container);
  c.Member("pointer", "zovra::com::IteratorPointer", &Iterator::pointer);
  c.Method("Next", "bool Next()", Iterator_Next);
  c.Method("Prev", "bool Prev()", Iterator_Prev);
  c.Method("GetData", "T GetData()", Iterator_GetData);
  c.Method("SetData", "bool SetData(T value)", Iterator_SetData);
  c.Method("Remove", "void Remove()", Iterator_Remove);
  c.Method("Free", "void Free()", Iterator_Free);
  c.Method("Find", "bool Find(T value)", Iterator_Find);
  c.Method("Index", "bool Index(IT index, bool create)", Iterator_Index);
  c.Property<Iterator_SetDataProperty, Iterator_GetDataProperty>(iteratorData);
  c.TypeParameter("T");
  c.TypeParameter("IT", "int");
}

bool RegisterContainerModule(Module * module) {
  return RegisterRuntimeClass<IteratorPointerClass>(module) && RegisterRuntimeClass<Container>(module) &&
         RegisterRuntimeClass<IteratorClass>(module);
}

bool ResolveContainerModule(Module * module) {
  return ResolveRuntimeClass<IteratorPointerClass>(module) && ResolveRuntimeClass<Container>(module) &&
         ResolveRuntimeClass<IteratorClass>(module);
}

}  // namespace zovra::com
