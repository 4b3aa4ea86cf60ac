/* Helpers shared by the registry's own source files; not part of the programming interface.
 *
 * Registration, methods, properties, members and instances live in separate files but meet on a
 * few operations: the name trees of records (BTNamedLink nodes keyed by the record's own name),
 * the release of member, property and method records, and the layout fix-up that runs through a
 * class's derivatives whenever a base changes.
 */
#pragma once

#include "object/records.h"

namespace zovra::com {

/* Named links (registryInternal.cpp). `name` is not copied: it must be the named record's own
   name, which outlives the link. Add answers null when the name is already linked. */
BTNamedLink * NamedLink_Add(BinaryTree & tree, const char * name, void * data);
void * NamedLink_Find(BinaryTree & tree, const char * name);      /* the record, or null */
BTNamedLink * NamedLink_FindLink(BinaryTree & tree, const char * name);
void NamedLink_Remove(BinaryTree & tree, const char * name);      /* unlinks and frees the link */
void NamedLink_FreeAll(BinaryTree & tree);                        /* frees the links, not the data */
/* A string-keyed tree, as every name tree of the registry is. */
void NameTree_Init(BinaryTree & tree);

/* Record release (dataMembers.cpp, properties.cpp, methods.cpp): names, type texts and nested
   members are freed with the record. */
void DataMember_Free(DataMember * member);   /* DataMember or BitMember (by isProperty/type) */
void Property_Free(Property * property);
void Method_Free(Method * method);
void ClassProperty_Free(ClassProperty * classProperty);

/* Properties (properties.cpp): when `derived` holds a placeholder property (made by
   eProperty_SelfWatch) named like `property`, its self-watchers are pointed at `property`, which
   becomes self-watchable, and the placeholder is removed. */
void Property_ReplacePlaceholder(Class * derived, Property * property);
/* Hands `derived`'s waiting values for `classProperty` to its setter and deletes them. */
void ClassProperty_ApplyDelayed(Class * derived, ClassProperty * classProperty);

/* The fix-up of derived classes (fixup.cpp): recomputes layout, category, class data, virtual
   table and member ids of every class derived from `base` after `changed` (the class whose
   registration, completion, size or parameters changed) changed. */
void Class_FixDerivatives(Class * base, Class * changed);
/* Offset, structSize, typeSize (and a structure's memberOffset) of a class of `category` over
   `base` with `size` bytes of its own: the layout rules registration and the fix-up share
   (fixup.cpp). */
void Class_LayOut(Class * _class, ClassType category, const Class * base, int size);

/* The class's data moved from `oldOffset` to its current `offset` (fixup.cpp): the watcher lists
   reserved for its own properties and its destruction-watcher list, which sit in its own part of
   the instance, move with it. */
void Class_MoveOwnWatcherLists(Class * _class, int oldOffset);

/* Category of a class after deriving from `base` (registryInternal.cpp). */
ClassType Class_DeriveType(ClassType type, Class * base);

}  // namespace zovra::com
