/* Reading JSON into typed objects: the JSONParser.
 *
 * The parser reads its File one character at a time and keeps one character of look-ahead. Each
 * key of an object is looked up among the class's data members (base classes and anonymous groups
 * included) and then its properties, with the key's first letter made lower case; the value is
 * read as the member's type and stored. The text comes from outside, so:
 *   - a key naming no member, and a value of the wrong type or out of its member's range, print a
 *     warning line and are skipped; the member keeps its value, and a skipped value's member is
 *     named in the parser's `skipped` list;
 *   - a broken structure (a missing colon, comma or closing bracket, a string cut by the end of
 *     the file, a value that starts with a character no value starts with) ends the object or
 *     array with syntaxError, keeping what was read so far; an object in which any value had a
 *     syntax error answers syntaxError too;
 *   - objects and arrays nest at most MAX_TEXT_NESTING deep, numbers and bare words are at most
 *     255 characters, and strings grow only with the characters actually read.
 * A value replacing another in an object member frees the one it replaces.
 */
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "system/file.h"
#include "system/json.h"
#include "system/jsonInternal.h"

namespace zovra::sys {

using zovra::com::Container;
using zovra::com::TextNesting;

namespace {

/* Longest number or bare word read; what follows stays for the caller to find. */
constexpr int MAX_WORD = 255;

/* The lines printed for what is skipped, written once each. */
const char * Text(const char * text) { return text ? text : "(null)"; }
void WarnMemberNotFound(const char * key, const char * className) {
  printf("Warning: member %s not found in class %s\n", Text(key), Text(className));
  fflush(stdout);
}
void WarnUnresolvedType(const char * typeText) {
  printf("warning: Unresolved data type %s\n", Text(typeText));
  fflush(stdout);
}
void WarnIncompatibleValue(const char * memberName, const char * typeText) {
  printf("Warning: Incompatible value for %s, expected %s\n", Text(memberName), Text(typeText));
  fflush(stdout);
}
void WarnIncompatibleElement(const char * className) {
  printf("Warning: Incompatible value for array value, expected %s\n", Text(className));
  fflush(stdout);
}

JSONParser::Data * Of(Instance * self) { return JSONParser::Of(self); }

/* Adds a skipped member's name to the parser's list, which a reader may name to its user. */
void NoteSkipped(Instance * self, const char * name) {
  JSONParser::Data * d = Of(self);
  const size_t had = d->skipped ? strlen(d->skipped) : 0;
  const size_t length = strlen(Text(name));
  const size_t size = had + (had ? 2 : 0) + length + 1;
  if (size > (size_t)MAX_SKIPPED_TEXT) return;
  char * grown = static_cast<char *>(eSystem_Renew(d->skipped, (uint)size));
  if (!grown) return;
  if (had) memcpy(grown + had, ", ", 2);
  memcpy(grown + size - 1 - length, Text(name), length + 1);
  d->skipped = grown;
}

/* Reads the next character into ch; at the end (or without a file) ch becomes 0 and false. */
bool Next(Instance * self) {
  JSONParser::Data * d = Of(self);
  char c = 0;
  if (d->f && File::Getc(d->f, &c)) {
    d->ch = c;
    return true;
  }
  d->ch = 0;
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(char c) { return IsDigit(c) || c == '-' || c == '.' || c == '+' || c == 'e' || c == 'E'; }

/* A text growing as characters are read: it never holds more than what the file gave. */
class TextBuffer {
 public:
  ~TextBuffer() { eSystem_Delete(text); }
  bool Append(char c) {
    if (length + 1 >= size) {
      const size_t grown = size ? size * 2 : 256;
      char * more = static_cast<char *>(eSystem_Renew(text, (uint)grown));
      if (!more) return false;
      text = more;
      size = grown;
    }
    text[length++] = c;
    text[length] = '\0';
    return true;
  }
  /* A code point in UTF-8; a surrogate alone is written in its own three-byte form. */
  bool AppendCodePoint(unichar c) {
    if (c < 0x80) return Append((char)c);
    if (c < 0x800) return Append((char)(0xC0 | (c >> 6))) && Append((char)(0x80 | (c & 0x3F)));
    if (c < 0x10000)
      return Append((char)(0xE0 | (c >> 12))) && Append((char)(0x80 | ((c >> 6) & 0x3F))) &&
             Append((char)(0x80 | (c & 0x3F)));
    return Append((char)(0xF0 | (c >> 18))) && Append((char)(0x80 | ((c >> 12) & 0x3F))) &&
           Append((char)(0x80 | ((c >> 6) & 0x3F))) && Append((char)(0x80 | (c & 0x3F)));
  }
  /* The text, handed over to the caller (an empty text when nothing was read). */
  char * Take() {
    if (!text && !Append('\0')) return nullptr;
    char * taken = text;
    text = nullptr;
    return taken;
  }

 private:
  char * text = nullptr;
  size_t length = 0, size = 0;
};

/* The four hexadecimal digits of a \u escape; false when one is missing. */
bool ReadHexUnit(Instance * self, unichar * unit) {
  *unit = 0;
  for (int i = 0; i < 4; i++) {
    if (!Next(self)) return false;
    const char c = Of(self)->ch;
    const int digit = IsDigit(c)               ? c - '0'
                      : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                               : -1;
    if (digit < 0) return false;
    *unit = *unit * 16 + (unichar)digit;
  }
  return true;
}

/* Reads a run of letters (at most MAX_WORD) starting at ch into `word`. */
void ReadWord(Instance * self, char * word) {
  int length = 0;
  while (length < MAX_WORD && IsLetter(Of(self)->ch)) {
    word[length++] = Of(self)->ch;
    if (!Next(self)) break;
  }
  word[length] = '\0';
}

bool SameWord(const char * word, const char * expected) { return !zovra::com::CompareNoCase(word, expected); }

bool IsStruct(const Class * type) { return type && type->type == structClass; }

/* A text read for a value of `type`: into *value when the type takes texts, else typeMismatch.
   The text is released unless *value keeps it. */
JSONResult ValueFromText(Class * type, char * text, DataValue * value) {
  JSONResult result = JSONResult::typeMismatch;
  if (IsText(type)) {
    value->p = text;
    return JSONResult::success;
  }
  if (type->type == enumClass) {
    int number = 0;
    if (zovra::com::CallOnGetDataFromString(type, &number, text)) {
      value->ui64 = 0;
      value->i = number;
      result = JSONResult::success;
    }
  } else if (IsStruct(type)) {
    if (value->p && zovra::com::CallOnGetDataFromString(type, value->p, text)) result = JSONResult::success;
  } else if (IsObjectType(type)) {
    /* An object made from its text: through a conversion from texts, or its own text reader. */
    Property * conversion = zovra::com::eClass_FindProperty(type, "String", zovra::com::Class_LookupModule(type));
    if (!conversion || !conversion->conversion || !conversion->Set) conversion = nullptr;
    if (conversion && type->type == normalClass) {
      Instance * made = zovra::com::eInstance_New(type);
      if (made) {
        reinterpret_cast<void (*)(Instance *, const char *)>(conversion->Set)(made, text);
        value->p = made;
        result = JSONResult::success;
      }
    } else {
      void * made = nullptr;
      if (zovra::com::CallOnGetDataFromString(type, &made, text)) {
        value->p = made;
        result = JSONResult::success;
      } else if (made) {
        zovra::com::CallOnFree(type, made);
      }
    }
  }
  eSystem_Delete(text);
  return result;
}

/* A bare word (true, false, null in any case) for a value of `type`. */
JSONResult ValueFromWord(Class * type, const char * word, DataValue * value) {
  if (!type) return JSONResult::typeMismatch;
  const bool isTrue = SameWord(word, "true"), isFalse = SameWord(word, "false"), isNull = SameWord(word, "null");
  if (IsNamed(type, "bool")) {
    if (!isTrue && !isFalse) return JSONResult::typeMismatch;
    value->ui64 = isTrue ? 1 : 0;
    return JSONResult::success;
  }
  if (IsNamed(type, "SetBool")) {
    if (!isTrue && !isFalse && !isNull) return JSONResult::typeMismatch;
    value->ui64 = (uint64)(isTrue ? SetBool::isTrue : isFalse ? SetBool::isFalse : SetBool::unset);
    return JSONResult::success;
  }
  if (!isNull) return JSONResult::typeMismatch;
  /* A structure keeps its storage (and its value); anything else becomes null or 0. */
  if (!IsStruct(type)) value->ui64 = 0;
  return JSONResult::success;
}

/* Where one key of an object goes. */
struct Target {
  DataMember * member = nullptr; /* a data member, or (isProperty) a property */
  Class * owner = nullptr;       /* the class it belongs to */
  Class * type = nullptr;        /* the class of its value; null when not registered */
  byte * storage = nullptr;      /* a data member's bytes inside the object */
};

Target FindTarget(Class * objectType, void * object, char * key) {
  Target target;
  key[0] = (char)tolower((unsigned char)key[0]);
  /* Asked as the class's own module: members it keeps private are read too. */
  Module * module = zovra::com::Class_LookupModule(objectType);
  uint offset = 0;
  DataMember * member = zovra::com::eClass_FindDataMemberAndOffset(objectType, key, &offset, module, nullptr, nullptr);
  if (member && member->type == zovra::com::normalMember && objectType->type != bitClass) {
    target.member = member;
    target.owner = member->_class;
    target.storage = static_cast<byte *>(object) + zovra::com::Class_MemberBase(member->_class) + offset;
  } else if (Property * property = zovra::com::eClass_FindProperty(objectType, key, module);
             property && !property->conversion) {
    target.member = reinterpret_cast<DataMember *>(property);
    target.owner = property->_class;
  }
  if (target.member) target.type = JSONMemberType(target.member, target.owner);
  return target;
}

/* Hands a value read for a property to its setter, typed as the property's class. Texts are
   released after (setters copy them). */
void SetProperty(Property * property, Class * type, void * object, const DataValue & value) {
  if (!property->Set) {
    if (IsText(type)) eSystem_Delete(value.p);
    return;
  }
  if (IsText(type)) {
    reinterpret_cast<void (*)(void *, const char *)>(property->Set)(object, static_cast<const char *>(value.p));
    eSystem_Delete(value.p);
  } else if (IsObjectType(type) || IsStruct(type)) {
    reinterpret_cast<void (*)(void *, void *)>(property->Set)(object, value.p);
  } else {
    const NumberType number = NumberTypeOf(type);
    switch (number.kind) {
    case NumberKind::real64: reinterpret_cast<void (*)(void *, double)>(property->Set)(object, value.d); break;
    case NumberKind::real32: reinterpret_cast<void (*)(void *, float)>(property->Set)(object, value.f); break;
    case NumberKind::int64: reinterpret_cast<void (*)(void *, int64)>(property->Set)(object, value.i64); break;
    case NumberKind::int16:
      reinterpret_cast<void (*)(void *, int)>(property->Set)(object, number.isUnsigned ? (int)value.us : value.s);
      break;
    case NumberKind::int8:
      reinterpret_cast<void (*)(void *, int)>(property->Set)(
          object, number.isUnsigned ? (int)value.uc : (int)(signed char)value.c);
      break;
    default: reinterpret_cast<void (*)(void *, int)>(property->Set)(object, value.i); break;
    }
  }
}

/* Stores a value read for a data member: an object or text replaces (and frees) the one held; a
   structure was filled in place; a number goes in the member's width. */
void StoreMember(const Target & target, const DataValue & value) {
  Class * type = target.type;
  if (IsObjectType(type)) {
    void * old = nullptr;
    memcpy(&old, target.storage, sizeof old);
    if (old && old != value.p) zovra::com::CallOnFree(type, old);
    memcpy(target.storage, &value.p, sizeof value.p);
    return;
  }
  if (IsStruct(type)) return;
  int width = NumberSize(NumberTypeOf(type).kind);
  if (!width) width = 4;
  if (target.member->memberOffset > 0 && target.member->memberOffset < width) width = target.member->memberOffset;
  memcpy(target.storage, &value, (size_t)width);
}

/* The members of one object, the opening brace being in ch, into `object` of `objectType` (both
   null to read and drop them). */
JSONResult ReadMembers(Instance * self, Class * objectType, void * object) {
  JSONParser::Data * d = Of(self);
  TextNesting nesting;
  if (!nesting.allowed) {
    d->ch = 0;
    return JSONResult::syntaxError;
  }
  bool broken = false; /* a value had a syntax error: the object is not whole */
  for (;;) {
    d->ch = 0;
    char * key = nullptr;
    if (JSONParser_GetString(self, &key) != JSONResult::success) {
      /* No key: an empty object, or a comma before the closing brace. */
      const bool closed = d->ch == '}';
      d->ch = 0;
      return closed && !broken ? JSONResult::success : JSONResult::syntaxError;
    }
    Target target;
    if (objectType && key[0]) {
      target = FindTarget(objectType, object, key);
      if (!target.member) WarnMemberNotFound(key, objectType->name);
    }
    DataValue value{};
    void * scratch = nullptr; /* a struct property's value, read through its getter and setter */
    auto * property =
        target.member && target.member->isProperty ? reinterpret_cast<Property *>(target.member) : nullptr;
    if (IsStruct(target.type)) {
      if (!property) {
        value.p = target.storage;
      } else if (property->Get && property->Set) {
        scratch = eSystem_New0((uint)(target.type->structSize > 0 ? target.type->structSize : 1));
        if (scratch) reinterpret_cast<void (*)(void *, void *)>(property->Get)(object, scratch);
        value.p = scratch;
      }
    }
    d->ch = 0;
    JSONParser_SkipEmpty(self);
    if (d->ch != ':') {
      eSystem_Delete(key);
      eSystem_Delete(scratch);
      d->ch = 0;
      return JSONResult::syntaxError;
    }
    const JSONResult result = JSONParser_GetValue(self, target.type, &value);
    /* A member with no value (`"a":}`) is as broken as a malformed one. */
    if (result == JSONResult::syntaxError || result == JSONResult::noItem) {
      broken = true;
    } else if (target.member) {
      const char * typeText = target.member->dataTypeString;
      if (!target.type) WarnUnresolvedType(typeText);
      if (result != JSONResult::success) {
        WarnIncompatibleValue(target.member->name, typeText);
        NoteSkipped(self, target.member->name);
      } else if (property)
        SetProperty(property, target.type, object, value);
      else
        StoreMember(target, value);
    }
    eSystem_Delete(key);
    eSystem_Delete(scratch);
    JSONParser_SkipEmpty(self);
    if (d->ch == '}') {
      d->ch = 0;
      return broken ? JSONResult::syntaxError : JSONResult::success;
    }
    if (d->ch != ',') {
      d->ch = 0;
      return JSONResult::syntaxError;
    }
  }
}

/* A new object of `type` to read into: an instance, or a zero-filled structure. */
void * NewObject(Class * type) {
  if (IsObjectType(type)) return zovra::com::eInstance_New(type);
  if (IsStruct(type)) return eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1));
  return nullptr;
}

/* Frees an object GetObject made. */
void FreeObject(Class * type, void * object) {
  if (!object) return;
  if (IsObjectType(type))
    zovra::com::CallOnFree(type, object);
  else
    eSystem_Delete(object);
}

}  // namespace

void JSONParser_SkipEmpty(Instance * self) {
  JSONParser::Data * d = Of(self);
  while (!d->ch || IsBlank(d->ch))
    if (!Next(self)) return;
}

JSONResult JSONParser_GetString(Instance * self, char ** string) {
  JSONParser::Data * d = Of(self);
  *string = nullptr;
  JSONParser_SkipEmpty(self);
  if (d->ch != '"') return JSONResult::syntaxError;
  TextBuffer text;
  unichar lead = 0; /* a lead surrogate waiting for its trail */
  for (;;) {
    /* The end of the file inside a string is a syntax error: the text was cut. */
    if (!Next(self)) return JSONResult::syntaxError;
    char c = d->ch;
    if (c == '\\') {
      if (!Next(self)) return JSONResult::syntaxError;
      c = d->ch;
      if (c == 'u') {
        unichar unit = 0;
        if (!ReadHexUnit(self, &unit)) {
          d->ch = 0;
          return JSONResult::syntaxError;
        }
        if (lead && unit >= 0xDC00 && unit <= 0xDFFF) {
          if (!text.AppendCodePoint(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00)))
            return JSONResult::syntaxError;
          lead = 0;
          continue;
        }
        if (lead && !text.AppendCodePoint(lead)) return JSONResult::syntaxError;
        lead = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF)
          lead = unit;
        else if (!text.AppendCodePoint(unit))
          return JSONResult::syntaxError;
        continue;
      }
      c = c == 'b' ? '\b' : c == 'f' ? '\f' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else if (c == '"') {
      if (lead && !text.AppendCodePoint(lead)) return JSONResult::syntaxError;
      break;
    }
    if (lead && !text.AppendCodePoint(lead)) return JSONResult::syntaxError;
    lead = 0;
    if (!text.Append(c)) return JSONResult::syntaxError;
  }
  *string = text.Take();
  d->ch = 0;
  return *string ? JSONResult::success : JSONResult::syntaxError;
}

JSONResult JSONParser_GetNumber(Instance * self, Class * type, DataValue * value) {
  JSONParser::Data * d = Of(self);
  char text[MAX_WORD + 1];
  int length = 0;
  while (length < MAX_WORD && IsNumberChar(d->ch)) {
    text[length++] = d->ch;
    if (!Next(self)) break;
  }
  text[length] = '\0';
  const NumberType number = NumberTypeOf(type);
  if (number.kind == NumberKind::none || !length) return JSONResult::typeMismatch;

  char * end = nullptr;
  errno = 0;
  DataValue read{};
  switch (number.kind) {
  case NumberKind::real64:
    read.d = strtod(text, &end);
    if (std::isinf(read.d)) return JSONResult::typeMismatch;
    break;
  case NumberKind::real32:
    read.f = strtof(text, &end);
    if (std::isinf(read.f)) return JSONResult::typeMismatch;
    break;
  default: {
    /* Integers: digits only, and within the member's range. */
    const bool negative = text[0] == '-';
    const char * digits = text + (negative ? 1 : 0);
    if (!IsDigit(digits[0])) return JSONResult::typeMismatch;
    const int bits = NumberSize(number.kind) * 8;
    if (number.isUnsigned) {
      const unsigned long long n = strtoull(digits, &end, 10);
      const unsigned long long max = bits == 64 ? ~0ull : (1ull << bits) - 1;
      if (errno || n > max || (negative && n != 0)) return JSONResult::typeMismatch;
      read.ui64 = n;
    } else {
      const long long n = strtoll(text, &end, 10);
      const long long max = bits == 64 ? 0x7FFFFFFFFFFFFFFFll : (1ll << (bits - 1)) - 1;
      if (errno || n > max || n < -max - 1) return JSONResult::typeMismatch;
      read.i64 = n;
    }
    break;
  }
  }
  if (!end || *end) return JSONResult::typeMismatch;
  /* The low bytes carry the number in its size (the machine is little-endian); the rest is 0. */
  const int size = NumberSize(number.kind);
  value->ui64 = 0;
  memcpy(value, &read, (size_t)size);
  return JSONResult::success;
}

JSONResult JSONParser_GetValue(Instance * self, Class * type, DataValue * value) {
  JSONParser::Data * d = Of(self);
  d->ch = 0;
  JSONParser_SkipEmpty(self);
  const char c = d->ch;
  if (c == '"') {
    char * text = nullptr;
    if (JSONParser_GetString(self, &text) != JSONResult::success) return JSONResult::syntaxError;
    if (!type) {
      eSystem_Delete(text);
      return JSONResult::typeMismatch;
    }
    return ValueFromText(type, text, value);
  }
  if (c == '-' || IsDigit(c)) return JSONParser_GetNumber(self, type, value);
  if (c == '[') {
    Class * containerType = type && IsContainerType(type) ? type : nullptr;
    Instance * array = nullptr;
    const JSONResult result = JSONParser_GetArray(self, containerType, &array);
    if (!containerType) return result == JSONResult::syntaxError ? result : JSONResult::typeMismatch;
    if (result != JSONResult::success) {
      zovra::com::CallOnFree(containerType, array);
      return result;
    }
    value->p = array;
    return result;
  }
  if (c == '{') {
    if (IsStruct(type) && value->p) return ReadMembers(self, type, value->p);
    if (IsObjectType(type) && !IsText(type) && !IsContainerType(type)) {
      void * object = nullptr;
      if (JSONParser_GetObject(self, type, &object) != JSONResult::success) {
        FreeObject(type, object);
        return JSONResult::syntaxError;
      }
      value->p = object;
      return JSONResult::success;
    }
    const JSONResult result = ReadMembers(self, nullptr, nullptr);
    return result == JSONResult::syntaxError ? result : JSONResult::typeMismatch;
  }
  if (c == ']' || c == '}') return JSONResult::noItem;
  if (!IsLetter(c)) return JSONResult::syntaxError;
  char word[MAX_WORD + 1];
  ReadWord(self, word);
  return ValueFromWord(type, word, value);
}

JSONResult JSONParser_GetObject(Instance * self, Class * objectType, void ** object) {
  JSONParser::Data * d = Of(self);
  *object = nullptr;
  JSONParser_SkipEmpty(self);
  if (d->ch != '{') {
    d->ch = 0;
    return JSONResult::syntaxError;
  }
  void * made = NewObject(objectType);
  *object = made;
  return ReadMembers(self, made ? objectType : nullptr, made);
}

JSONResult JSONParser_GetArray(Instance * self, Class * type, Instance ** array) {
  JSONParser::Data * d = Of(self);
  *array = nullptr;
  TextNesting nesting;
  JSONParser_SkipEmpty(self);
  if (d->ch != '[' || !nesting.allowed) {
    d->ch = 0;
    return JSONResult::syntaxError;
  }
  Instance * made = type && IsContainerType(type) ? zovra::com::eInstance_New(type) : nullptr;
  Class * elementType = made ? ContainerElementType(made->_class) : nullptr;
  *array = made;
  for (;;) {
    DataValue value{};
    void * scratch = nullptr; /* a struct element is read here, then copied in by Add */
    if (IsStruct(elementType)) {
      scratch = eSystem_New0((uint)(elementType->structSize > 0 ? elementType->structSize : 1));
      value.p = scratch;
    }
    const JSONResult result = JSONParser_GetValue(self, elementType, &value);
    if (result == JSONResult::success && made)
      Container::Add(made, SlotFromValue(elementType, value));
    else if (result == JSONResult::typeMismatch && elementType)
      WarnIncompatibleElement(elementType->name);
    eSystem_Delete(scratch);
    if (result == JSONResult::syntaxError) {
      d->ch = 0;
      return result;
    }
    if (d->ch != ',' && d->ch != ']') {
      d->ch = 0;
      JSONParser_SkipEmpty(self);
    }
    if (d->ch == ']') {
      d->ch = 0;
      return JSONResult::success;
    }
    if (d->ch != ',') {
      d->ch = 0;
      return JSONResult::syntaxError;
    }
  }
}

}  // namespace zovra::sys
