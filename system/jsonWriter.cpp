/* Writing typed objects as JSON.
 *
 * An object is written as the members and properties of its own class, in registration order, one
 * per line, each key its name with the first letter upper-cased:
 *
 *     {
 *        "Name" : "Ann",
 *        "Count" : 3
 *     }
 *
 * A data member that holds nothing is left out (a null object or text, a false bool, an
 * enumeration or SetBool at 0); a property is left out when its IsSet test says so. What is written
 * is always JSON that other readers take: texts escape the quote, the backslash and every character
 * below 0x20; numbers are written as the shortest text that reads back to the same value; anything
 * without a JSON form (no type, a double that is not finite, an unnamed type) is null. A class with
 * a text form of its own (a date) is written as that text.
 */
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"
#include "object/memory/memory.h"
#include "object/registry/registryInternal.h"
#include "system/file.h"
#include "system/json.h"
#include "system/jsonInternal.h"

namespace zovra::sys {

using zovra::com::CallOnGetString;
using zovra::com::Container;
using zovra::com::IteratorPointer;
using zovra::com::TextNesting;

namespace {

constexpr const char * INDENT_TEXT = "   "; /* one indent level */

void PutIndent(Instance * f, int indent) {
  for (int i = 0; i < indent; i++) File::Puts(f, INDENT_TEXT);
}

/* A text between double quotes, escaped for JSON. The text goes out in chunks of up to 1023
   bytes. */
void PutString(Instance * f, const char * text) {
  char chunk[1024];
  size_t length = 0;
  auto flush = [&] {
    chunk[length] = '\0';
    File::Puts(f, chunk);
    length = 0;
  };
  File::Putc(f, '"');
  for (const unsigned char * p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
    /* Room for the longest escape (\u00XX) and the NUL. */
    if (length + 7 > sizeof chunk) flush();
    const char * escape = nullptr;
    switch (*p) {
    case '"': escape = "\\\""; break;
    case '\\': escape = "\\\\"; break;
    case '\b': escape = "\\b"; break;
    case '\f': escape = "\\f"; break;
    case '\n': escape = "\\n"; break;
    case '\r': escape = "\\r"; break;
    case '\t': escape = "\\t"; break;
    default: break;
    }
    if (escape) {
      for (; *escape; escape++) chunk[length++] = *escape;
    } else if (*p < 0x20) {
      length += (size_t)snprintf(chunk + length, sizeof chunk - length, "\\u%04x", *p);
    } else {
      chunk[length++] = (char)*p;
    }
  }
  flush();
  File::Putc(f, '"');
}

/* The shortest text of `value` that reads back to it. */
template <typename T>
bool PutNumberText(Instance * f, T value) {
  char text[64];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text - 1, value);
  if (result.ec != std::errc()) return File::Puts(f, "null");
  *result.ptr = '\0';
  return File::Puts(f, text);
}

bool PutNumber(Instance * f, NumberType number, const DataValue & value) {
  switch (number.kind) {
  case NumberKind::real64: return std::isfinite(value.d) ? PutNumberText(f, value.d) : File::Puts(f, "null");
  case NumberKind::real32: return std::isfinite(value.f) ? PutNumberText(f, value.f) : File::Puts(f, "null");
  case NumberKind::int64: return number.isUnsigned ? PutNumberText(f, value.ui64) : PutNumberText(f, value.i64);
  case NumberKind::int32: return number.isUnsigned ? PutNumberText(f, value.ui) : PutNumberText(f, value.i);
  case NumberKind::int16: return number.isUnsigned ? PutNumberText(f, value.us) : PutNumberText(f, value.s);
  case NumberKind::int8:
    return number.isUnsigned ? PutNumberText(f, value.uc) : PutNumberText(f, (int)(signed char)value.c);
  case NumberKind::none: break;
  }
  return File::Puts(f, "null");
}

/* Whether `type` has a text form of its own: its OnGetString is not the one its base has. */
bool HasOwnTextForm(const Class * type) {
  using zovra::com::onGetStringSlot;
  using zovra::com::StandardBody;
  return type->base && StandardBody(type, onGetStringSlot) && StandardBody(type->base, onGetStringSlot) &&
         StandardBody(type, onGetStringSlot) != StandardBody(type->base, onGetStringSlot);
}

bool IsPublic(const DataMember * member) {
  return member->memberAccess == zovra::com::publicAccess || member->memberAccess == zovra::com::defaultAccess;
}

/* The value of a number-like data member, read in its own width only (a C++ bool member is one
   byte even where its class's values are four). */
DataValue ReadNumberMember(const DataMember * member, Class * memberType, const byte * storage) {
  DataValue value{};
  int width = NumberSize(NumberTypeOf(memberType).kind);
  if (!width) width = 4;
  if (member->memberOffset > 0 && member->memberOffset < width) width = member->memberOffset;
  memcpy(&value, storage, (size_t)width);
  return value;
}

/* One entry of an object: its value and class, or false when it is left out. `scratch` receives a
   structure the caller frees after writing (a struct property's value). */
bool EntryValue(DataMember * member, Class * owner, void * object, Class ** valueType, DataValue * value,
                void ** scratch) {
  Class * type = JSONMemberType(member, owner);
  if (!type) return false;
  *valueType = type;
  if (member->isProperty) {
    auto * property = reinterpret_cast<Property *>(member);
    if (property->conversion || !property->Get || !property->Set) return false;
    if (property->IsSet && !reinterpret_cast<bool (*)(void *)>(property->IsSet)(object)) return false;
    if (type->type == zovra::com::structClass) {
      /* A struct property's getter fills a structure the caller gives. */
      *scratch = eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1));
      if (!*scratch) return false;
      reinterpret_cast<void (*)(void *, void *)>(property->Get)(object, *scratch);
      value->p = *scratch;
      return true;
    }
    const uint64 slot = zovra::com::Property_GetValue(property, type, object);
    *value = ValueFromSlot(type, slot);
    return true;
  }
  if (member->type != zovra::com::normalMember) return false; /* anonymous groups have no key */
  const byte * storage = static_cast<const byte *>(object) + zovra::com::Class_MemberBase(owner) + member->offset;
  if (IsObjectType(type)) {
    memcpy(&value->p, storage, sizeof value->p);
    return value->p != nullptr;
  }
  if (type->type == zovra::com::structClass) {
    value->p = const_cast<byte *>(storage);
    return true;
  }
  *value = ReadNumberMember(member, type, storage);
  const bool flag = IsNamed(type, "bool") || type->type == zovra::com::enumClass;
  return !(flag && value->ui64 == 0);
}

/* Writes `object`'s own members and properties as a JSON object. */
bool WriteObject(Instance * f, Class * type, void * object, int indent) {
  TextNesting nesting;
  if (!object || !nesting.allowed) return File::Puts(f, "null");
  if (HasOwnTextForm(type)) {
    char buffer[zovra::com::MAX_F_STRING];
    buffer[0] = '\0';
    if (const char * text = CallOnGetString(type, object, buffer, nullptr, nullptr)) {
      if (text[0] == '"') return File::Puts(f, text); /* the type's own JSON string */
      PutString(f, text);
      return true;
    }
  }
  File::Puts(f, "{\n");
  bool first = true;
  Class * lookup = zovra::com::Class_LookupClass(type);
  for (auto * member = static_cast<DataMember *>(lookup->membersAndProperties.first); member; member = member->next) {
    if (member->id < 0 || !IsPublic(member) || !member->name || !member->name[0]) continue;
    Class * valueType = nullptr;
    DataValue value{};
    void * scratch = nullptr;
    if (!EntryValue(member, type, object, &valueType, &value, &scratch)) continue;
    if (!first) File::Puts(f, ",\n");
    first = false;
    PutIndent(f, indent + 1);
    File::Putc(f, '"');
    File::Putc(f, (char)toupper((unsigned char)member->name[0]));
    File::Puts(f, member->name + 1);
    File::Puts(f, "\" : ");
    WriteValue(f, valueType, value, indent + 1);
    eSystem_Delete(scratch);
  }
  File::Putc(f, '\n');
  PutIndent(f, indent);
  return File::Putc(f, '}');
}

/* An enumeration's value as the name it was registered with, or its number when it has none. */
bool WriteEnumeration(Instance * f, Class * type, const DataValue & value) {
  char buffer[zovra::com::MAX_F_STRING];
  buffer[0] = '\0';
  bool asRegistered = true; /* the identifier as it is, not capitalised */
  int number = value.i;
  const char * name = CallOnGetString(type, &number, buffer, nullptr, &asRegistered);
  if (!name || !name[0]) return PutNumber(f, NumberTypeOf(type), value);
  PutString(f, name);
  return true;
}

}  // namespace

bool WriteJSONObject(Instance * f, Class * objectType, void * object, int indent) {
  if (!object || !objectType) return false;
  WriteObject(f, objectType, object, indent);
  File::Putc(f, '\n');
  return true;
}

bool WriteValue(Instance * f, Class * type, DataValue value, int indent) {
  if (!type) return File::Puts(f, "null");
  if (IsText(type)) {
    if (!value.p) return File::Puts(f, "null");
    PutString(f, static_cast<const char *>(value.p));
    return true;
  }
  if (IsNamed(type, "bool")) return File::Puts(f, value.ui ? "true" : "false");
  if (IsNamed(type, "SetBool"))
    return File::Puts(f, value.ui == (uint)SetBool::isTrue    ? "true"
                         : value.ui == (uint)SetBool::isFalse ? "false"
                                                              : "null");
  switch (type->type) {
  case zovra::com::enumClass: return WriteEnumeration(f, type, value);
  /* Bit and unit values are numbers of their data type, as stored. */
  case zovra::com::bitClass:
  case zovra::com::unitClass: return WriteNumber(f, type, value, indent);
  default: break;
  }
  if (IsContainerType(type)) return WriteArray(f, type, static_cast<Instance *>(value.p), indent);
  if (IsObjectType(type) || type->type == zovra::com::structClass) return WriteObject(f, type, value.p, indent);
  return WriteNumber(f, type, value, indent);
}

bool WriteNumber(Instance * f, Class * type, DataValue value, int) {
  PutNumber(f, NumberTypeOf(type), value);
  return true;
}

bool WriteArray(Instance * f, Class *, Instance * array, int indent) {
  TextNesting nesting;
  if (!array || !nesting.allowed) return File::Puts(f, "null");
  /* The elements' class comes from the container's own class (a derived container's arguments). */
  Class * elementType = ContainerElementType(array->_class);
  File::Puts(f, "[\n");
  bool first = true;
  for (IteratorPointer * i = Container::GetFirst(array); i; i = Container::GetNext(array, i)) {
    if (!first) File::Puts(f, ",\n");
    first = false;
    PutIndent(f, indent + 1);
    WriteValue(f, elementType, ValueFromSlot(elementType, Container::GetData(array, i)), indent + 1);
  }
  File::Putc(f, '\n');
  PutIndent(f, indent);
  return File::Putc(f, ']');
}

}  // namespace zovra::sys
