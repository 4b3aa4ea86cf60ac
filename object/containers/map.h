/* Map: the ordered key-to-value map of the runtime, an AVL tree (object/containers/avlTree.h) of MapNode
 * records ordered by key with the key class's OnCompare.
 *
 * Through the Container interface a map is addressed by key (GetAtPosition, which inserts when
 * `create` is set), yields values from GetData and walks in key order. Each node owns a private
 * copy of its key, made with the key class's OnCopy (a duplicate for texts) and freed with the node.
 * Values are stored as given (the pointer for instances and texts); RemoveAll and destroying the
 * map leave them alone, Free and Delete release them with the value class's OnFree. See
 * Map_SetData in map.cpp for when replacing a value releases the old one.
 *
 * Node layout: the AVLNode link block, the key slot (8 bytes, or an inline struct key), then the
 * value (8 bytes, or an inline struct value), each part starting 8-aligned.
 *
 * Template arguments of a Map class: Container's T (the node class), I (= MT), D (= V);
 * CustomAVLTree's BT (the node class) and KT (= MT); then 5 MT, the key type, and 6 V, the value
 * type.
 */
#pragma once

#include "object/containers/avlTree.h"

namespace zovra::com {

/* The noHead class MapNode<KT, V>: AVLNode<KT>, then the value. */
struct MapNodeClass : RuntimeClass<MapNodeClass> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::MapNode", "zovra::com::AVLNode<KT>", noHeadClass, baseSystemAccess, publicAccess, ClassFlags::fixed};
  struct Data {
    alignas(8) uint64 value; /* the value after a 64-bit key; moves with a struct key */
  };
  /* The 8 bytes of the key slot as they stand, and the 8 bytes after it (0 for a null node). */
  static inline PropertyRef<ElementSlot> key{"key", "KT"};
  static inline PropertyRef<ElementSlot> value{"value", "V"};
  static void Describe(ClassBuilder<MapNodeClass> & c);
};

/* Where a Map class keeps its key and value types. */
enum MapArgument : int {
  mapMT = 5, /* the key type */
  mapV = 6,  /* the value type */
};

struct Map : RuntimeClass<Map> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::Map", "zovra::com::CustomAVLTree<zovra::com::MapNode<MT, V>, I = MT, D = V, KT = MT>",
      normalClass,       baseSystemAccess,
      publicAccess,      ClassFlags::fixed};
  struct Data {};
  /* Set only: RemoveAll, then every entry of a Map value (none of anything else), then the
     watchers. */
  static inline PropertyRef<Instance *> mapSrc{"mapSrc", "zovra::com::Map"};
  static void Describe(ClassBuilder<Map> & c);
};

/* The key of a map node as MapIterator's `key` gives it: the key, or for a struct key its address
   inside the node. 0 for a null node. */
ElementSlot Map_GetKey(Instance * map, IteratorPointer * node);

/* The struct class MapIterator<KT, V>: an Iterator over a map (IT = KT), with the properties `map`
   (the iterator's container), `key` (get only: Map_GetKey at the current position) and `value`
   (the map's GetData and SetData at the current position). */
struct MapIteratorClass : RuntimeClass<MapIteratorClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::MapIterator", "zovra::com::Iterator<V, IT = KT>",
                                                structClass};
  struct Data {};
  static inline PropertyRef<Instance *> map{"map", "zovra::com::Map"};
  static inline PropertyRef<ElementSlot> key{"key", "KT"};
  static inline PropertyRef<ElementSlot> value{"value", "V"};
  static void Describe(ClassBuilder<MapIteratorClass> & c);
};

/* Registers MapNode, Map and MapIterator into `module` (after RegisterAVLTreeModule). */
bool RegisterMapModule(Module * module);

}  // namespace zovra::com
