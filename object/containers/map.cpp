/* Map: nodes addressed by key, their key copies and values, copying between maps, and the map's
 * own serialised form.
 *
 * Every operation reads the key class (MT) and the value class (V) from the map object's own
 * class, and from them the node layout (object/containers/map.h), so one body serves every instantiation.
 * Linking, unlinking and searching are CustomAVLTree's.
 */
#include "object/containers/map.h"

#include <cstring>

#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"
#include "object/serialization/serialization.h"

namespace zovra::com {

namespace {

/* The key and value classes of a map and where their parts sit in its nodes. */
struct MapShape {
  Class * keyClass;   /* MT; null when unknown (keys are then bare 64-bit slots) */
  Class * valueClass; /* V; likewise */
  int valueOffset;    /* where the value starts inside a node */
  int nodeSize;       /* bytes of a node */
};

int RoundUp8(int size) { return (size + 7) & ~7; }

/* Bytes a key or value takes in a node: the structure for a struct class (at least a slot's
   worth), else a 64-bit slot. */
int PartSize(const Class * type) {
  const int size = Element_IsStruct(type) ? RoundUp8(type->typeSize) : 8;
  return size < 8 ? 8 : size;
}

MapShape ShapeOf(Instance * self) {
  MapShape shape{};
  shape.keyClass = Container_ElementClass(self, static_cast<ContainerArgument>(mapMT));
  shape.valueClass = Container_ElementClass(self, static_cast<ContainerArgument>(mapV));
  shape.valueOffset = avlKeyOffset + PartSize(shape.keyClass);
  shape.nodeSize = shape.valueOffset + PartSize(shape.valueClass);
  return shape;
}

AVLNode * Node(IteratorPointer * position) { return reinterpret_cast<AVLNode *>(position); }
IteratorPointer * Position(AVLNode * node) { return reinterpret_cast<IteratorPointer *>(node); }

void * ValueStorage(const MapShape & shape, AVLNode * node) {
  return reinterpret_cast<byte *>(node) + shape.valueOffset;
}

/* A key or value as it crosses the container operations; without a class, the bare slot. */
ElementSlot ReadPart(const Class * type, const void * storage) {
  if (type) return Element_Read(type, storage);
  ElementSlot slot;
  memcpy(&slot, storage, sizeof slot);
  return slot;
}

void WritePart(const Class * type, void * storage, ElementSlot value) {
  if (type)
    Element_Write(type, storage, value);
  else
    memcpy(storage, &value, sizeof value);
}

/* Texts ("char *" and classes derived from it, such as String) are objects without an instance
   header. */
bool IsTextClass(const Class * type) {
  for (const Class * c = type; c; c = c->base)
    if (c->fullName && !strcmp(c->fullName, "char *")) return true;
  return false;
}

bool IsObjectClass(const Class * type) { return type && type->type == normalClass && !IsTextClass(type); }

bool InTree(Instance * self, AVLNode * node) { return node && (node->parent || CustomAVLTree::Of(self)->root == node); }

/* Instances of an instantiation (Map<String, int>) count as Maps too. */
bool IsMap(Instance * object) { return object && Map::_class && eClass_IsDerived(object->_class, Map::_class); }

/* The node's key slot takes the key class's copy of `key` (a duplicate for texts). */
void CopyKeyInto(const MapShape & shape, AVLNode * node, ElementSlot key) {
  if (shape.keyClass)
    CallOnCopy(shape.keyClass, &node->key, Element_Argument(shape.keyClass, key));
  else
    node->key = key;
}

/* MT's OnFree on the node's key copy; the key slot is cleared. */
void FreeKey(const MapShape & shape, AVLNode * node) {
  Element_Free(shape.keyClass, ReadPart(shape.keyClass, &node->key));
  if (!Element_IsStruct(shape.keyClass)) node->key = 0;
}

/* V's OnFree on the node's value; its first 8 bytes are cleared. */
void FreeValue(const MapShape & shape, AVLNode * node) {
  void * storage = ValueStorage(shape, node);
  Element_Free(shape.valueClass, ReadPart(shape.valueClass, storage));
  memset(storage, 0, sizeof(uint64));
}

/* ---- The container operations ---- */

IteratorPointer * Map_GetAtPosition(Instance * self, ElementSlot key, bool create) {
  MapShape shape = ShapeOf(self);
  if (AVLNode * found = AVLNode_Find(CustomAVLTree::Of(self)->root, shape.keyClass, key)) return Position(found);
  if (!create) return nullptr;
  AVLNode * node = static_cast<AVLNode *>(eSystem_New0((unsigned)shape.nodeSize));
  if (!node) return nullptr;
  CopyKeyInto(shape, node, key);
  if (IteratorPointer * added = CustomAVLTree_Add(self, Element_FromPointer(node))) return added;
  FreeKey(shape, node); /* not reached: the key was searched for above */
  AVLNode_FreeBlock(CustomAVLTree_NodeClass(self), node);
  return nullptr;
}

ElementSlot Map_GetData(Instance * self, IteratorPointer * position) {
  if (!position) return 0;
  MapShape shape = ShapeOf(self);
  return ReadPart(shape.valueClass, ValueStorage(shape, Node(position)));
}

/* The ownership rule of values. A map owns the texts (char *, String) it holds and nothing else:
   texts handed to a map are its own by the runtime's convention (a map of texts is released with
   Free, as the translation catalogues are), and Copy and mapSrc duplicate a Map's texts so that no
   two maps hold the same one. So replacing a text releases the old one, unless the same text is
   stored again. Instances, blocks, numbers and inline structures stay their holder's: the map took
   no reference or copy of them, so it does not release one it replaces. Free and Delete release
   values of every class, as always; Remove and RemoveAll (so also the start of Copy and mapSrc)
   release none, so a holder of owned texts calls Free before reusing the map. */
bool Map_SetData(Instance * self, IteratorPointer * position, ElementSlot value) {
  if (!position) return false;
  MapShape shape = ShapeOf(self);
  void * storage = ValueStorage(shape, Node(position));
  if (IsTextClass(shape.valueClass)) {
    ElementSlot old = ReadPart(shape.valueClass, storage);
    if (old && old != value) Element_Free(shape.valueClass, old);
  }
  WritePart(shape.valueClass, storage, value);
  return true;
}

void Map_Remove(Instance * self, IteratorPointer * position) {
  AVLNode * node = Node(position);
  if (!CustomAVLTree_Unlink(self, position)) return;
  FreeKey(ShapeOf(self), node);
  AVLNode_FreeBlock(CustomAVLTree_NodeClass(self), node);
}

void Map_Delete(Instance * self, IteratorPointer * position) {
  if (!InTree(self, Node(position))) return;
  FreeValue(ShapeOf(self), Node(position));
  Map_Remove(self, position);
}

void Map_Free(Instance * self) {
  while (AVLNode * root = CustomAVLTree::Of(self)->root) Map_Delete(self, Position(root));
}

/* A node made by the caller with this map's layout. With a struct key or value the entry is set
   through GetAtPosition and SetData and the caller keeps the node; otherwise the node itself is
   linked, holding a copy of its key (and freed when its key is present). */
IteratorPointer * Map_Add(Instance * self, ElementSlot value) {
  AVLNode * node = static_cast<AVLNode *>(Element_Pointer(value));
  if (!node) return nullptr;
  MapShape shape = ShapeOf(self);
  if (Element_IsStruct(shape.keyClass) || Element_IsStruct(shape.valueClass)) {
    const ElementSlot key = ReadPart(shape.keyClass, &node->key);
    if (IteratorPointer * entry = Map_GetAtPosition(self, key, true))
      Map_SetData(self, entry, ReadPart(shape.valueClass, ValueStorage(shape, node)));
    return Position(node);
  }
  if (AVLNode_Find(CustomAVLTree::Of(self)->root, shape.keyClass, node->key)) {
    AVLNode_FreeBlock(CustomAVLTree_NodeClass(self), node);
    return nullptr;
  }
  const ElementSlot key = node->key;
  node->key = 0;
  CopyKeyInto(shape, node, key);
  return CustomAVLTree_Add(self, Element_FromPointer(node));
}

/* Every entry of the map `source`, in key order: the node for its key, given its value. Texts
   are duplicated (see Map_SetData); other values are shared. */
void CopyEntries(Instance * self, Instance * source) {
  MapShape shape = ShapeOf(self);
  const bool texts = IsTextClass(shape.valueClass);
  for (IteratorPointer * i = Container::GetFirst(source); i; i = Container::GetNext(source, i)) {
    IteratorPointer * entry = Map_GetAtPosition(self, Map_GetKey(source, i), true);
    if (!entry) continue;
    ElementSlot value = Container::GetData(source, i);
    if (texts && value) {
      void * copy = nullptr;
      CallOnCopy(shape.valueClass, &copy, Element_Pointer(value));
      value = Element_FromPointer(copy);
    }
    Map_SetData(self, entry, value);
  }
}

/* From a Map: its entries. From any other container: each element is read as a map node record
   (the key in the key slot, the value in the 8 bytes after it); a BuiltInContainer source is then
   freed. */
void Map_Copy(Instance * self, Instance * source) {
  if (!source || source == self) return;
  Container::RemoveAll(self);
  if (IsMap(source)) {
    CopyEntries(self, source);
    return;
  }
  for (IteratorPointer * i = Container::GetFirst(source); i; i = Container::GetNext(source, i)) {
    const byte * record = static_cast<const byte *>(Element_Pointer(Container::GetData(source, i)));
    if (!record) continue;
    ElementSlot key, value;
    memcpy(&key, record + avlKeyOffset, sizeof key);
    memcpy(&value, record + avlKeyOffset + sizeof key, sizeof value);
    if (IteratorPointer * entry = Map_GetAtPosition(self, key, true)) Map_SetData(self, entry, value);
  }
  Module * module = Class_LookupModule(self->_class);
  Class * builtIn = module ? eSystem_FindClass(module, "zovra::com::BuiltInContainer") : nullptr;
  if (builtIn && source->_class == builtIn) Container::Free(source);
}

void Map_SetMapSrc(Instance * self, Instance * source) {
  if (source != self) {
    Container::RemoveAll(self);
    if (IsMap(source)) CopyEntries(self, source);
  }
}

/* ---- Serialisation ---- */

void WriteCount(Instance * channel, uint n) {
  const byte bytes[4] = {(byte)(n >> 24), (byte)(n >> 16), (byte)(n >> 8), (byte)n};
  WriteChannel(channel, bytes, 4);
}

uint ReadCount(Instance * channel) {
  byte bytes[4] = {0, 0, 0, 0};
  if (ReadChannel(channel, bytes, 4) != 4) return 0;
  return (uint)bytes[0] << 24 | (uint)bytes[1] << 16 | (uint)bytes[2] << 8 | bytes[3];
}

/* A key or value written by the class in its instance header when `byHeader` and it has one,
   else by its element class (texts in their text form, a null object by the class with no data).
   Nothing is written without a class. */
void WritePart(Class * type, ElementSlot value, bool byHeader, Instance * channel) {
  Instance * object = byHeader && IsObjectClass(type) ? static_cast<Instance *>(Element_Pointer(value)) : nullptr;
  if (object && object->_class)
    CallOnSerialize(object->_class, object, channel);
  else if (type)
    CallOnSerialize(type, Element_Argument(type, value), channel);
}

/* The walking count as a uint, then key and value of each entry in key order. When V is an
   object class, keys and values are written by the classes in their instance headers; texts,
   numbers, structures and null objects by MT and V. */
void Map_OnSerialize(Class *, Instance * self, Instance * channel) {
  const int count = self ? Container::GetCount(self) : 0;
  WriteCount(channel, count > 0 ? (uint)count : 0);
  if (!self) return;
  MapShape shape = ShapeOf(self);
  const bool byHeader = IsObjectClass(shape.valueClass);
  for (IteratorPointer * i = Container::GetFirst(self); i; i = Container::GetNext(self, i)) {
    WritePart(shape.keyClass, Map_GetKey(self, i), byHeader, channel);
    WritePart(shape.valueClass, Container::GetData(self, i), byHeader, channel);
  }
}

/* A 64-bit slot, or a scratch structure for a struct class, that OnUnserialize reads into. */
struct ReadTarget {
  Class * type;
  void * structure; /* null unless `type` is a struct class */
  ElementSlot slot;

  explicit ReadTarget(Class * c)
      : type(c),
        structure(Element_IsStruct(c) ? eSystem_New0((uint)(c->typeSize > 0 ? c->typeSize : 1)) : nullptr),
        slot(0) {}
  ~ReadTarget() { eSystem_Delete(structure); }
  ElementSlot Read(Instance * channel) {
    slot = 0;
    if (type) CallOnUnserialize(type, structure ? structure : static_cast<void *>(&slot), channel);
    return structure ? Element_FromPointer(structure) : slot;
  }
};

/* A new map of `_class` (found again by its full name), reference count 0, holding the entries
   read. The count read only bounds the entries: reading stops at the first entry the channel
   could not deliver whole (it is dropped), at an entry that took no byte, and when the map takes
   no more. A key read again replaces the value of its entry, which is released. The key read is
   released once the node holds its own copy. A null destination reads the map and drops it. */
void Map_OnUnserialize(Class * _class, Instance ** destination, Instance * channel) {
  Module * module = Class_LookupModule(_class);
  Class * made = module ? eSystem_FindClass(module, _class->fullName) : nullptr;
  Instance * self = eInstance_New(made ? made : _class);
  if (destination) *destination = self;
  if (!self) return;

  const uint count = ReadCount(channel);
  MapShape shape = ShapeOf(self);
  ReadTarget key(shape.keyClass), value(shape.valueClass);
  ChannelElementReads reads;
  for (uint k = 0; k < count; k++) {
    const ElementSlot keyRead = key.Read(channel);
    const ElementSlot valueRead = value.Read(channel);
    reads.Next();
    IteratorPointer * entry = nullptr;
    if (!reads.Dry()) {
      entry = Map_GetAtPosition(self, keyRead, false);
      if (entry)
        FreeValue(shape, Node(entry));
      else
        entry = Map_GetAtPosition(self, keyRead, true);
    }
    if (!key.structure && (!entry || ReadPart(shape.keyClass, &Node(entry)->key) != keyRead))
      Element_Free(shape.keyClass, keyRead);
    if (!entry) {
      if (!value.structure) Element_Free(shape.valueClass, valueRead);
      break;
    }
    Map_SetData(self, entry, valueRead);
    if (reads.Empty()) break;
  }
  if (!destination) {
    Container::Free(self);
    eInstance_Delete(self);
  }
}

/* ---- Properties ---- */

AVLNode * AsNode(Instance * self) { return reinterpret_cast<AVLNode *>(self); }
uint64 * ValueAfterKey(AVLNode * node) {
  return reinterpret_cast<uint64 *>(reinterpret_cast<byte *>(node) + avlKeyOffset + sizeof(uint64));
}

void MapNode_SetKey(Instance * self, ElementSlot key) {
  if (self) AsNode(self)->key = key;
}
ElementSlot MapNode_GetKey(Instance * self) { return self ? AsNode(self)->key : 0; }
void MapNode_SetValue(Instance * self, ElementSlot value) {
  if (self) *ValueAfterKey(AsNode(self)) = value;
}
ElementSlot MapNode_GetValue(Instance * self) { return self ? *ValueAfterKey(AsNode(self)) : 0; }

Iterator * AsIterator(Instance * self) { return reinterpret_cast<Iterator *>(self); }
void MapIterator_SetMap(Instance * self, Instance * map) { AsIterator(self)->container = map; }
Instance * MapIterator_GetMap(Instance * self) { return AsIterator(self)->container; }
ElementSlot MapIterator_GetKey(Instance * self) {
  Iterator * it = AsIterator(self);
  return it->container ? Map_GetKey(it->container, it->pointer) : 0;
}
void MapIterator_SetValue(Instance * self, ElementSlot value) { AsIterator(self)->SetData(value); }
ElementSlot MapIterator_GetValue(Instance * self) { return AsIterator(self)->GetData(); }

}  // namespace

ElementSlot Map_GetKey(Instance * map, IteratorPointer * node) {
  if (!map || !node) return 0;
  return ReadPart(ShapeOf(map).keyClass, &Node(node)->key);
}

/* ---- Registration ---- */

void MapNodeClass::Describe(ClassBuilder<MapNodeClass> & c) {
  c.Member("value", "V", &Data::value, privateAccess);
  c.Property<MapNode_SetKey, MapNode_GetKey>(key);
  c.Property<MapNode_SetValue, MapNode_GetValue>(value);
  c.TypeParameter("KT");
  c.TypeParameter("V");
}

void Map::Describe(ClassBuilder<Map> & c) {
  c.Override(Container::GetData, Map_GetData);
  c.Override(Container::SetData, Map_SetData);
  c.Override(Container::GetAtPosition, Map_GetAtPosition);
  c.Override(Container::Add, Map_Add);
  c.Override(Container::Remove, Map_Remove);
  c.Override(Container::Copy, Map_Copy);
  c.Override(Container::Find, Container_Find);
  c.Override(Container::Free, Map_Free);
  c.Override(Container::Delete, Map_Delete);
  c.OnSerialize(Map_OnSerialize);
  c.OnUnserialize(Map_OnUnserialize);
  c.Property<Map_SetMapSrc, nullptr>(mapSrc);
  c.TypeParameter("MT");
  c.TypeParameter("V");
}

void MapIteratorClass::Describe(ClassBuilder<MapIteratorClass> & c) {
  c.Property<MapIterator_SetMap, MapIterator_GetMap>(map);
  c.Property<nullptr, MapIterator_GetKey>(key);
  c.Property<MapIterator_SetValue, MapIterator_GetValue>(value);
  c.TypeParameter("KT");
  c.TypeParameter("V");
}

bool RegisterMapModule(Module * module) {
  return RegisterRuntimeClass<MapNodeClass>(module) && RegisterRuntimeClass<Map>(module) &&
         RegisterRuntimeClass<MapIteratorClass>(module);
}

}  // namespace zovra::com
