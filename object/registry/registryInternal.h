/* Helpers shared by the registry's own source files; not part of the programming interface.
 *
 * Registration, methods, properties, members and instances live in separate files but meet on a
 * few operations: the name trees of records (BTNamedLink nodes keyed by the record's own name),
 * the release of member, property and method records, and the layout fix-up that runs through a
 * class's derivatives whenever a base changes.
 */
#pragma once

#include "object/registry/records.h"

namespace zovra::com {

/* Named links (registryInternal.cpp). `name` is not copied: it must be the named record's own
   name, which outlives the link. Add answers null when the name is already linked. */
BTNamedLink * NamedLink_Add(BinaryTree & tree, const char * name, void * data);
void * NamedLink_Find(BinaryTree & tree, const char * name); /* the record, or null */
BTNamedLink * NamedLink_FindLink(BinaryTree & tree, const char * name);
void NamedLink_Remove(BinaryTree & tree, const char * name); /* unlinks and frees the link */
void NamedLink_FreeAll(BinaryTree & tree);                   /* frees the links, not the data */
/* A string-keyed tree, as every name tree of the registry is. */
void NameTree_Init(BinaryTree & tree);

/* Record release (dataMembers.cpp, properties.cpp, methods.cpp): names, type texts and nested
   members are freed with the record. */
void DataMember_Free(DataMember * member); /* DataMember or BitMember (by isProperty/type) */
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
   registration, completion, size or parameters changed) changed. `oldStructSize` is `base`'s
   structSize before the change: a derived structure keeps its own size behind the new one, and
   its own members take their places behind it. */
void Class_FixDerivatives(Class * base, Class * changed, int oldStructSize);
/* Offset, structSize, typeSize (and a structure's memberOffset) of a class of `category` over
   `base` with `size` bytes of its own: the layout rules registration and the fix-up share
   (fixup.cpp). */
void Class_LayOut(Class * _class, ClassType category, const Class * base, int size);

/* The alignment the class's own data starts at: its structAlignment, at least 1 (fixup.cpp). */
int Class_DataAlignment(const Class * _class);
/* Raises the class's structAlignment to `alignment` (fixup.cpp). A normal or noHead class whose
   data offset is no multiple of it any more moves its data up to the next one, and everything laid
   out behind it follows (Class_MoveDerivatives). */
void Class_RaiseAlignment(Class * _class, int alignment);
/* The structSize of `base` changed (fixup.cpp): each derivative's data moves to the next multiple
   of its own alignment behind it, keeping its own size, and the instantiations of `base` take its
   new layout; recursively. Nothing else of the derivatives is laid out again. */
void Class_MoveDerivatives(Class * base);

/* Debug builds stop with a message when the class's layout breaks an invariant the registry keeps
   (fixup.cpp): a normal or noHead class's data starts at a multiple of its alignment, behind its
   base's data, and before its own end; every virtual method of its own has a slot inside its
   table. Release builds do nothing. */
void Class_CheckLayout(Class * _class);

/* The class's data moved from `oldOffset` to its current `offset` (fixup.cpp): the watcher lists
   reserved for its own properties and its destruction-watcher list, which sit in its own part of
   the instance, move with it. */
void Class_MoveOwnWatcherLists(Class * _class, int oldOffset);

/* Class data a class keeps for itself (registration.cpp): `size` bytes at `offset` inside the
   class's own part of the class data (a block the class owns, say). A class derived from it
   starts with them zeroed instead of copied: two classes holding one block would both free it.
   Forgotten when the class is unregistered. */
void Class_KeepOwnClassData(Class * _class, int offset, int size);
/* Zeroes, in `_class`'s class data, the fields kept own by `dataBase` and its bases that lie
   wholly inside the first `inherited` bytes: those just copied from `dataBase`. */
void Class_ClearInheritedOwnData(Class * _class, Class * dataBase, int inherited);

/* The C++ declarations whose handles were filled from `_class` unset them (runtimeClass.cpp);
   called as the class is unregistered. */
void Class_ReleaseDeclarations(Class * _class);

/* Category of a class after deriving from `base` (registryInternal.cpp). */
ClassType Class_DeriveType(ClassType type, Class * base);

/* The class whose records serve `_class`: its methods, members, properties, constructor,
   destructor and instance count. A template instantiation shares its template's; every other class
   answers itself. The one place that decides it. */
inline Class * Class_LookupClass(Class * _class) { return _class->templateClass ? _class->templateClass : _class; }

/* Template classes (templates.cpp). */
/* The instantiation named `name` (Name<args>), made from its template on first use; null when the
   name has no "<", its template is not registered, or its argument list does not end the name or
   nests too deep. eSystem_FindClass's last step. */
Class * Class_Instantiate(Module * module, const char * name);
/* The class a name read from outside data (a channel, a file) names, as `module` sees it: a
   registered class, or an instantiation, found or made only when its template and every argument
   class exist (type arguments only, nested a bounded depth). Null for any other name; nothing is
   registered for it. */
Class * Class_FindOutsideName(Module * module, const char * name);
/* The class a type word of one of `_class`'s method prototypes names ("int", "NT"): the name of a
   type parameter of the class's chain stands for the class's argument for it, any other word is
   looked up in the class's module, then in its application. Null when no class answers. Every
   reader of prototype words asks it. */
Class * Class_FindPrototypeType(Class * _class, const char * word);
/* Recomputes the class's argument array (from the text after "<" in its name, when there is one). */
void Class_ComputeTemplateArguments(Class * _class);
/* A fresh array for the parameters of the class's bases, holding the bases' arguments. */
void Class_InheritTemplateArguments(Class * _class);
/* Frees the class's argument array and its texts. */
void Class_DropTemplateArguments(Class * _class);
/* Drops the arrays of every derivative and instantiation of the class, recursively. */
void Class_DropDerivedTemplateArguments(Class * _class);
/* Releases every instantiation made from the class and, recursively, from its derivatives, and
   drops their argument arrays. */
void Class_ReleaseTemplates(Class * _class);
/* Whether `_class` has the arguments of `from` at every position of `from`'s chain (texts of
   types, what identifiers name, the bytes of expressions). */
bool Class_SameTemplateArguments(Class * _class, Class * from);
/* Frees the class's template parameters with their names, type texts and default texts. */
void Class_FreeTemplateParameters(Class * _class);

}  // namespace zovra::com
