/* What the JSON writer and reader share: how a type's values are numbers, and the classes of
 * members and container elements. Internal to jsonTypes.cpp, jsonWriter.cpp and jsonParser.cpp.
 */
#pragma once

#include <cstring>

#include "object/form/runtime.h"

namespace zovra::sys {

/* The shape of a number: its width and kind. */
enum class NumberKind { none, real64, real32, int64, int32, int16, int8 };

struct NumberType {
  NumberKind kind = NumberKind::none;
  bool isUnsigned = false;
};

/* The number a value of `type` is stored as, by its value type text (the C type, or the base of
   an enumeration, bit or unit class) or else by its size. Only system classes (the C scalar
   types), enumerations, bit classes and unit classes are numbers; objects, texts and structures
   are not. */
NumberType NumberTypeOf(const Class * type);

/* Bytes a number of that kind takes (0 for none). */
int NumberSize(NumberKind kind);

/* The class named by `name` as `from` sees it: in its module, then in its application. Null when
   either is null or no class has the name. */
Class * JSONFindType(Class * from, const char * name);

/* The class of a data member's or property's value, kept on the record once found. */
Class * JSONMemberType(DataMember * member, Class * owner);

/* The class of `type`'s last name component, compared with `name`: "String", "bool", "SetBool". */
inline bool IsNamed(const Class * type, const char * name) { return type && type->name && !strcmp(type->name, name); }

/* Texts: the class String, or any class whose values are "char *". */
inline bool IsText(const Class * type) {
  return type && (IsNamed(type, "String") || (type->dataTypeString && !strcmp(type->dataTypeString, "char *")));
}

inline bool IsObjectType(const Class * type) {
  return type && (type->type == zovra::com::normalClass || type->type == zovra::com::noHeadClass);
}

/* Whether `type` derives from Container (class or instantiation). */
bool IsContainerType(Class * type);

/* The element class of a container class: its first template argument. */
Class * ContainerElementType(Class * containerType);

/* A 64-bit container slot made from a value of `elementType`, and back. */
uint64 SlotFromValue(const Class * elementType, const DataValue & value);
DataValue ValueFromSlot(const Class * elementType, uint64 slot);

}  // namespace zovra::sys
