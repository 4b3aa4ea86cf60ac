/* The data types table fields and forms use: zda::Id, a record id tied to the table it names;
 * zda::IdList, a set of such ids; zda::StringList, a sorted set of texts; zda::DataList, a list of
 * values of one element type; the texts zda::MultiLineString and zda::FixedMultiLineString, which
 * differ from String only in their editors; and zda::CIString, text compared without regard to
 * case (the drivers read it).
 *
 * An Id class carries in its class data the addresses of the variables holding its table and its
 * name field (read at each use, so they may be opened after the property is set), an "add" text
 * and a refill function. Applications derive their record-id types from zda::Id and set these
 * with eClass_SetProperty. Its text form is the record's name-field value, looked up through the
 * table's shared look-up row under the library mutex.
 *
 * Serialised forms read back from a channel are outside data: no count read there drives an
 * allocation or a loop past the bytes that actually arrive.
 */
#pragma once

#include "object/containers/binaryTree.h"
#include "object/containers/oldList.h"
#include "object/form/runtime.h"

namespace zda {

struct Id : RuntimeClass<Id> {
  static constexpr ClassDeclaration declaration{"zda::Id", "uint", unitClass, publicAccess};
  struct ClassData {
    Instance ** table;     /* the variable holding the table whose records the ids name */
    Instance ** nameField; /* the variable holding the field shown for a record */
    const char * addText;
    void (*refill)(Instance * box); /* the Refill given to the editor, a zda::TableDropBox */
  };
  static inline ClassPropertyRef<Instance **> table{"table", "zda::Table *"};
  static inline ClassPropertyRef<Instance **> nameField{"nameField", "zda::Field *"};
  static inline ClassPropertyRef<const char *> addText{"addText", "char *"};
  static inline ClassPropertyRef<void (*)(Instance *)> refill{"Refill", "void (*)(zda::TableDropBox)"};
  static void Describe(ClassBuilder<Id> & c);
};

/* The table an Id class names (through its `table` class property), or null. */
Instance * IdTableOf(Class * idClass);

/* The name of the id field the text form of ids looks up in a table: initially "Id". A copy is
   kept (freed by the next set); null puts the default back. */
void SetDefaultIdField(const char * name);
const char * DefaultIdField();

/* Id's text form: the record's name-field value; "(Click to add a new item...)" for id 0; the
   "(Invalid <table> entry: <id>)" text for an id no record has; the plain number when the class
   names no table. Always written into `tempString` (MAX_F_STRING bytes), cut to fit. */
char * Id_OnGetString(Class * idClass, const uint * data, char * tempString, void * fieldData, bool * needClass);

/* ---- IdList ---- */

struct IdList : RuntimeClass<IdList> {
  static constexpr ClassDeclaration declaration{"zda::IdList", "", normalClass, publicAccess};
  struct Data {
    int count;  /* ids held */
    uint * ids; /* exactly `count` ids on the heap; null when empty */
  };
  struct ClassData {
    Class * type; /* the Id class of the elements, which gives their text form */
  };
  static inline ClassPropertyRef<Class *> type{"type", "zovra::com::Class"};
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<IdList> & c);
};

/* False when the id is present already (or there is no list or no memory); else appended. */
bool IdList_Add(Instance * self, uint id);
/* False when the id is absent; else removed, the array shrunk (freed when empty). */
bool IdList_Delete(Instance * self, uint id);
/* Whether the list holds the id; false for a null list. */
bool IdList_Includes(Instance * self, uint id);
/* Frees the array; the count becomes 0. */
void IdList_Clear(Instance * self);

/* ---- StringList ---- */

struct StringList : RuntimeClass<StringList> {
  static constexpr ClassDeclaration declaration{"zda::StringList", "", normalClass, publicAccess};
  struct Data {
    zovra::sys::BinaryTree tree; /* unique texts in byte order; each key a private heap copy */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<StringList> & c);
};

/* The tree's key release: frees a key's copy. */
void FreeStringListKey(void * key);
/* Frees every node and text. */
void StringList_Clear(Instance * self);
/* Whether an equal text (byte comparison) is held. */
bool StringList_Includes(Instance * self, const char * string);
/* Adds a copy of the text; false when an equal text is held already, or for a null text. */
bool StringList_Add(Instance * self, const char * string);
/* Removes the equal text; false when there is none. */
bool StringList_Remove(Instance * self, const char * string);

/* ---- DataList ---- */

/* A list of OldLink items. An item holds the element's pointer for normal, struct and noHead
   element types (a struct value in its own heap block of the type's size), and the value itself
   for bit, unit, enumeration and system types, inline where the item's data pointer starts (the
   item is made long enough for a value of 8 bytes on every target). */
struct DataList : RuntimeClass<DataList> {
  static constexpr ClassDeclaration declaration{"zda::DataList", "zovra::sys::OldList", structClass, publicAccess};
  using Data = zovra::sys::OldList;
  struct ClassData {
    const char * type; /* the element type's name; the caller's text, not copied */
    Class * dataType;  /* the element class, found from `type` on first use */
  };
  static inline ClassPropertyRef<const char *> type{"type", "char *"};
  static inline ClassPropertyRef<Class *> dataType{"dataType", "zovra::com::Class"};
  static void Describe(ClassBuilder<DataList> & c);
};

/* The element class of a DataList class, found from its `type` in the application the first time
   and kept; null when the name is unset or names no class. */
Class * DataList_ElementClass(Class * listClass);
/* A new zero-filled item for an element of `type`, not yet in a list. */
zovra::sys::OldLink * DataList_NewItem(Class * type);
/* The `data` argument handing an item's value to a standard method of `type`: the stored pointer
   for object and structure types, the value itself for by-value system types, else the address
   of the inline value. */
const void * DataList_ItemArgument(Class * type, zovra::sys::OldLink * item);

/* ---- Texts ---- */

struct MultiLineString : RuntimeClass<MultiLineString> {
  static constexpr ClassDeclaration declaration{"zda::MultiLineString", "String", normalClass, publicAccess};
};

struct FixedMultiLineString : RuntimeClass<FixedMultiLineString> {
  static constexpr ClassDeclaration declaration{"zda::FixedMultiLineString", "String", normalClass, publicAccess};
};

struct CIString : RuntimeClass<CIString> {
  static constexpr ClassDeclaration declaration{"zda::CIString", "String", normalClass, publicAccess};
};

}  // namespace zda
