/* Helpers shared by the standard methods' source files; not part of the programming interface.
 *
 * The generic defaults (dataTypes.cpp, objectText.cpp) and the basic types (basicTypes.cpp) meet
 * on a few things: where a member's storage is, which class a member's value has, the conversion
 * a unit class is shown through, case-insensitive text order, and writing into a bounded buffer.
 */
#pragma once

#include <cstddef>
#include <cstring>

#include "object/registry/records.h"

namespace zovra::com {

/* Objects are handed over as pointers: normal and noHead classes. */
inline bool IsObjectCategory(ClassType type) { return type == normalClass || type == noHeadClass; }

/* True when the class's values have the type text `text` ("char *", "float", ...). */
inline bool HasTypeText(const Class * _class, const char * text) {
  return _class->dataTypeString && !strcmp(_class->dataTypeString, text);
}

/* The module a class looks its member classes up in: its template's module for a class made from
   a template, else its own. */
Module * Class_LookupModule(Class * _class);

/* Where a class's own members start inside an object of it: the class's offset for normal and
   noHead classes (their members are counted from it), 0 for structures and bit classes. */
int Class_MemberBase(const Class * _class);

/* The class of a data member's or property's value, found by its type text in `module` and kept
   on the record (its dataTypeClass) for later calls. Null when no class has that name. */
Class * Member_Class(DataMember * member, Module * module);

/* The conversion through which a unit class shows its value: its conversion property to its base
   class, or to an alias of the base (a class converting to the base without functions). Null when
   the unit has none; `baseType` then stays untouched, else it receives the base class. */
Property * Unit_FindBaseConversion(Class * unit, Class ** baseType);

/* The number type a unit's conversion works in, chosen by its base class's type text. */
enum class UnitNumber { intNumber, int64Number, floatNumber, doubleNumber };
UnitNumber Unit_NumberOf(const Class * base);

/* Order of two texts ignoring the case of ASCII letters: negative, 0 or positive. */
int CompareNoCase(const char * a, const char * b);

/* A text written into a caller's buffer of `size` bytes; appends beyond it are cut, and the text
   always stays NUL-terminated. */
struct TextWriter {
  char * text;   /* the buffer */
  size_t size;   /* its size in bytes, NUL included (at least 1) */
  size_t length; /* characters written so far */

  TextWriter(char * buffer, size_t bufferSize) : text(buffer), size(bufferSize), length(0) { text[0] = '\0'; }
  void Append(const char * string);
  void AppendChar(char c);
};

/* The class named `name` as `from` sees it (in its lookup module); null when none, or either is
   null. */
Class * FindTypeClass(Class * from, const char * name);

/* The value of a property read through its getter from `object`, in a 64-bit slot: a float or
   double in its own bytes, an 8-byte type whole, a pointer or by-value class's value as a pointer,
   anything else as a 32-bit result cut to the class's type size. */
uint64 Property_GetValue(Property * property, Class * valueClass, void * object);

/* The `data` argument for a value of `valueClass` held in a 64-bit slot: the value itself for
   normal and noHead classes and by-value system classes, else the slot's address. */
const void * SlotArgument(Class * valueClass, const uint64 & slot);

/* How deep values nest in a text form: objects, structures and containers inside each other.
   Texts read from outside nest no deeper (the readers refuse), and a cycle of references being
   written ends there. */
constexpr int MAX_TEXT_NESTING = 32;

/* One level of nesting of the text writers and readers on this thread, for as long as it lives;
   `allowed` is false past MAX_TEXT_NESTING, where the caller goes no deeper. */
class TextNesting {
 public:
  TextNesting() : allowed(depth < MAX_TEXT_NESTING) { depth++; }
  ~TextNesting() { depth--; }
  TextNesting(const TextNesting &) = delete;
  TextNesting & operator=(const TextNesting &) = delete;
  const bool allowed;

 private:
  static thread_local int depth;
};

/* Largest text of one item of an object's or a container's text form (one member's or element's
   value), NUL included. */
constexpr size_t MAX_TEXT_ITEM = 10240;

/* Scans one element of a list such as 1, { 2, 3 }, "a, b", 'c' from `p` into `value`
   (MAX_TEXT_ITEM bytes): up to a comma outside braces, quotes and apostrophes; leading and trailing
   spaces dropped, one level of braces and the quotes of a text taken off (and a text's escapes
   resolved), anything nested kept as written for its own reader. Answers where the next element
   starts. */
const char * ScanListElement(const char * p, char * value);

/* The generic to-text and from-text defaults of the root type (objectText.cpp). */
char * Generic_OnGetString(Class * _class, const void * data, char * tempString, void * fieldData, bool * needClass);
bool Generic_OnGetDataFromString(Class * _class, void * data, const char * string);

/* A 64-bit slot holding a value copied out of `storage`: `size` bytes (at most 8), the rest zero. */
uint64 CopyOutValue(const void * storage, int size);

}  // namespace zovra::com
