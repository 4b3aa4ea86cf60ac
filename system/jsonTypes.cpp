/* The JSON module's types and registration, and what its writer and reader share: which values
 * are numbers and of what width, where a member's class is found, and how container elements
 * travel.
 */
#include <cstring>
#include <initializer_list>

#include "object/types/dataTypesInternal.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "system/file.h"
#include "system/json.h"
#include "system/jsonInternal.h"

namespace zovra::sys {

using zovra::com::Class_LookupClass;

namespace {

// Compares only the first strlen(start) bytes, so "uint64" starts with "uint", and an empty
// `start` matches any text.
bool StartsWith(const char * text, const char * start) { return !strncmp(text, start, strlen(start)); }

// True only on an exact match with one of `names`; an empty list gives false.
bool OneOf(const char * text, std::initializer_list<const char *> names) {
  for (const char * name : names)
    if (!strcmp(text, name)) return true;
  return false;
}

}  // namespace

// Only system, enumeration, bit and unit classes can be numbers; any other class, or null, gets
// the default NumberType. The data type's text decides the kind first, and the class's name is
// also checked for double and float. For example, "unsigned short" matches the int16 list and is
// unsigned by its prefix, so it becomes an unsigned int16.
NumberType NumberTypeOf(const Class * type) {
  NumberType number;
  if (!type) return number;
  const ClassType category = type->type;
  if (category != zovra::com::systemClass && category != zovra::com::enumClass && category != zovra::com::bitClass &&
      category != zovra::com::unitClass)
    return number;
  // A missing data type text is read as empty, so no string comparison below sees null; then no
  // list matches and the size decides.
  const char * text = type->dataTypeString ? type->dataTypeString : "";
  if (!strcmp(text, "double") || IsNamed(type, "double")) {
    number.kind = NumberKind::real64;
  } else if (!strcmp(text, "float") || IsNamed(type, "float")) {
    number.kind = NumberKind::real32;
  } else if (OneOf(text, {"int64", "unsigned int64", "uint64"})) {
    number.kind = NumberKind::int64;
  } else if (OneOf(text, {"int", "unsigned int", "uint"})) {
    number.kind = NumberKind::int32;
  } else if (OneOf(text, {"short", "unsigned short", "int16", "uint16"})) {
    number.kind = NumberKind::int16;
  } else if (OneOf(text, {"char", "unsigned char", "byte"})) {
    number.kind = NumberKind::int8;
  } else {
    /* Other C types (ssize_t, uintptr_t, ...) by their size; 4 bytes when nothing tells. */
    const int size = type->byValueSystemClass ? (int)sizeof(void *) : type->typeSize;
    number.kind = size == 8   ? NumberKind::int64
                  : size == 2 ? NumberKind::int16
                  : size == 1 ? NumberKind::int8
                              : NumberKind::int32;
  }
  // Signedness comes from the text alone: "char" stays signed, while "byte", "size_t" and anything
  // starting with "unsigned" or "uint" are unsigned.
  number.isUnsigned =
      StartsWith(text, "unsigned") || StartsWith(text, "uint") || !strcmp(text, "byte") || !strcmp(text, "size_t");
  return number;
}

// Bytes per kind. `none` gives 0, which the slot conversions below handle through their default
// case.
int NumberSize(NumberKind kind) {
  switch (kind) {
  case NumberKind::real64:
  case NumberKind::int64: return 8;
  case NumberKind::real32:
  case NumberKind::int32: return 4;
  case NumberKind::int16: return 2;
  case NumberKind::int8: return 1;
  case NumberKind::none: break;
  }
  return 0;
}

// Looks in the module that `from` belongs to, then in that module's application. It returns null
// when either argument is null or neither place has the name.
Class * JSONFindType(Class * from, const char * name) {
  if (!from || !name) return nullptr;
  Module * module = zovra::com::Class_LookupModule(from);
  Class * found = module ? zovra::com::eSystem_FindClass(module, name) : nullptr;
  if (!found && module && module->module.application)
    found = zovra::com::eSystem_FindClass(module->module.application, name);
  return found;
}

// Stores the resolved class in the member, so later calls skip the lookup. A lookup that fails
// leaves it null and is tried again on the next call.
Class * JSONMemberType(DataMember * member, Class * owner) {
  if (!member) return nullptr;
  if (!member->dataTypeClass && member->dataTypeString)
    member->dataTypeClass = JSONFindType(owner, member->dataTypeString);
  return member->dataTypeClass;
}

// Walks `type` and each of its bases, and matches on the looked-up class's full name. A class
// derived from a container therefore counts as one.
bool IsContainerType(Class * type) {
  for (Class * c = type; c; c = c->base) {
    const Class * lookup = Class_LookupClass(c);
    if (lookup->fullName && !strcmp(lookup->fullName, "zovra::com::Container")) return true;
  }
  return false;
}

// The elements' class is the first template argument; a class without template arguments gives
// null.
Class * ContainerElementType(Class * containerType) {
  if (!containerType || !containerType->templateArgs || containerType->numParams < 1) return nullptr;
  zovra::com::ClassTemplateArgument & arg = containerType->templateArgs[0];
  /* An argument named before its class was registered is looked up once it is needed. */
  if (!arg.dataTypeClass && arg.dataTypeString) arg.dataTypeClass = JSONFindType(containerType, arg.dataTypeString);
  return arg.dataTypeClass;
}

// Objects, structures and unknown element types travel as pointers, sign-extended through int64.
// Numbers travel at their own width. For example, a double element has size 8 and goes as its raw
// 64 bits in ui64. Sizes 4 and 0 use the 32-bit field.
uint64 SlotFromValue(const Class * elementType, const DataValue & value) {
  if (!elementType || IsObjectType(elementType) || elementType->type == zovra::com::structClass)
    return (uint64)(int64)(intptr)value.p; /* as the container module carries pointers */
  switch (NumberSize(NumberTypeOf(elementType).kind)) {
  case 8: return value.ui64;
  case 2: return value.us;
  case 1: return value.uc;
  default: return value.ui;
  }
}

// The reverse of SlotFromValue: the slot is cut to the element's width. For example, 0x1FF becomes
// 0xFF for a one-byte element.
DataValue ValueFromSlot(const Class * elementType, uint64 slot) {
  DataValue value{};
  if (!elementType || IsObjectType(elementType) || elementType->type == zovra::com::structClass) {
    value.p = reinterpret_cast<void *>((uintptr)slot);
    return value;
  }
  switch (NumberSize(NumberTypeOf(elementType).kind)) {
  case 8: value.ui64 = slot; break;
  case 2: value.us = (uint16)slot; break;
  case 1: value.uc = (byte)slot; break;
  default: value.ui = (uint)slot; break;
  }
  return value;
}

/* ---- Registration ---- */

void JSONParser::Destruct(Instance * self) {
  // Clearing `skipped` after deleting it keeps a second Destruct from deleting the same block
  // again.
  eSystem_Delete(Of(self)->skipped);
  Of(self)->skipped = nullptr;
}

// The prototypes given here are the signatures the registry publishes for each native function.
void JSONParser::Describe(ClassBuilder<JSONParser> & c) {
  c.Member("f", "zovra::sys::File", &Data::f);
  c.Member("ch", "char", &Data::ch);
  c.Member("skipped", "char *", &Data::skipped);
  c.Method("void SkipEmpty(void)", JSONParser_SkipEmpty);
  c.Method("zovra::sys::JSONResult GetValue(zovra::com::Class type, zovra::com::DataValue value)", JSONParser_GetValue);
  c.Method("zovra::sys::JSONResult GetNumber(zovra::com::Class type, zovra::com::DataValue value)",
           JSONParser_GetNumber);
  c.Method("zovra::sys::JSONResult GetString(String * string)", JSONParser_GetString);
  c.Method("zovra::sys::JSONResult GetObject(zovra::com::Class objectType, void * * object)", JSONParser_GetObject);
  c.Method("zovra::sys::JSONResult GetArray(zovra::com::Class type, zovra::com::Container * array)",
           JSONParser_GetArray);
}

namespace {

/* ORDER JSON functions: the public writer first, then the three the runtime keeps to itself. */
const struct {
  const char * name;
  const char * prototype;
  void * function;
  // baseSystemAccess makes the writer visible to applications; privateAccess keeps the other three
  // inside the runtime.
  AccessMode access;
} jsonFunctions[] = {
    {"zovra::sys::WriteJSONObject",
     "bool zovra::sys::WriteJSONObject(zovra::sys::File f, zovra::com::Class objectType, void * object, int indent)",
     zovra::com::AsEntry(WriteJSONObject), zovra::com::baseSystemAccess},
    {"zovra::sys::WriteValue",
     "bool zovra::sys::WriteValue(zovra::sys::File f, zovra::com::Class type, zovra::com::DataValue value, int indent)",
     zovra::com::AsEntry(WriteValue), zovra::com::privateAccess},
    {"zovra::sys::WriteNumber",
     "bool zovra::sys::WriteNumber(zovra::sys::File f, zovra::com::Class type, zovra::com::DataValue value, "
     "int indent)",
     zovra::com::AsEntry(WriteNumber), zovra::com::privateAccess},
    {"zovra::sys::WriteArray",
     "bool zovra::sys::WriteArray(zovra::sys::File f, zovra::com::Class type, zovra::com::Container array, "
     "int indent)",
     zovra::com::AsEntry(WriteArray), zovra::com::privateAccess},
};

}  // namespace

// Every registration is attempted even after one fails, because `ok` is tested last in each step.
// The result is false when any class or function was refused.
bool RegisterJSONModule(Module * module) {
  bool ok = zovra::com::RegisterRuntimeClass<JSONResultClass>(module) != nullptr;
  ok = zovra::com::RegisterRuntimeClass<SetBoolClass>(module) != nullptr && ok;
  ok = zovra::com::RegisterRuntimeClass<JSONParser>(module) != nullptr && ok;
  for (const auto & f : jsonFunctions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, f.access) && ok;
  return ok;
}

}  // namespace zovra::sys
