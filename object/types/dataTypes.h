/* Standard methods of data types: the ten slots every type answers, and the basic types.
 *
 * Every registered class inherits ten virtual methods from the root type `class` (display,
 * compare, copy, free, to text, from text, edit, serialise, unserialise, save an edit). Generic
 * code - containers, printing, forms, serialisation, data access - handles a value of any type
 * only through them. The root supplies defaults that work from a class's category and members
 * (dataTypes.cpp, objectText.cpp); the number and text types of the language are registered as
 * system classes with their own methods (basicTypes.cpp). Display, editing and the serialisation
 * bodies belong to other modules, which install them into the same slots.
 *
 * How a value travels to these methods (the pair class, data): the object or structure pointer
 * for normal, struct and noHead classes; the address of the value for bit, unit, enumeration and
 * system classes; the value itself for the by-value system classes (intptr, uintptr). OnFree takes
 * the value itself for every category.
 *
 * Text buffers: every caller of OnGetString hands a `tempString` of at least MAX_F_STRING (1025)
 * bytes, and every method here writes at most MAX_F_STRING - 1 characters and the NUL into it,
 * cutting longer texts. A method may instead answer a text it already holds (a text type's own
 * value), which can be longer; callers copy what they need from the answer.
 */
#pragma once

#include "object/registry/records.h"
#include "object/text/stringUtilities.h"

namespace zovra::com {

using zovra::sys::MAX_F_STRING;

/* ORDER standard slots: the virtual-table slots of the ten standard methods, as InitializeDataTypes1
   registers them on `class`. */
enum StandardSlot : int {
  onDisplaySlot = 0,
  onCompareSlot = 1,
  onCopySlot = 2,
  onFreeSlot = 3,
  onGetStringSlot = 4,
  onGetDataFromStringSlot = 5,
  onEditSlot = 6,
  onSerializeSlot = 7,
  onUnserializeSlot = 8,
  onSaveEditSlot = 9,
  standardSlotCount = 10
};

/* Signatures of the standard methods as generic code calls them. `data` follows the value-passing
   rule above; for OnCopy and OnGetDataFromString it is the address of the destination (for normal
   and noHead classes: of the variable holding the pointer; for struct classes: the structure). */
typedef int (*OnCompareFunction)(Class * _class, const void * data1, const void * data2);
typedef void (*OnCopyFunction)(Class * _class, void * destination, const void * source);
typedef void (*OnFreeFunction)(Class * _class, void * data);
typedef char * (*OnGetStringFunction)(Class * _class, const void * data, char * tempString, void * fieldData,
                                      bool * needClass);
typedef bool (*OnGetDataFromStringFunction)(Class * _class, void * data, const char * string);

/* The body `_class`'s own table holds in a standard slot (the default function for an empty one);
   null for a null class or one without the standard slots. What code that asks which body a type
   has reads, instead of the table itself. */
Function StandardBody(const Class * _class, StandardSlot slot);

/* Calls through the class's own table (so overrides answer). A class without the standard slots
   (none exists once start-up has run) answers 0, does nothing, null and false. */
int CallOnCompare(Class * _class, const void * data1, const void * data2);
void CallOnCopy(Class * _class, void * destination, const void * source);
void CallOnFree(Class * _class, void * data);
/* `tempString` must have room for MAX_F_STRING bytes. */
char * CallOnGetString(Class * _class, const void * data, char * tempString, void * fieldData, bool * needClass);
bool CallOnGetDataFromString(Class * _class, void * data, const char * string);

/* Registers the ten standard virtual methods on the class named "class" of `module`, with the
   generic defaults of compare, copy, free, to-text and from-text; the other five slots stay
   empty (answering true) until their modules install them. */
bool InitializeDataTypes1(Module * module);

/* Registers the basic types into `module` (declared in the application's system name space):
   int, int64, uint, unsigned int, uint16, short, uint32 (derived from uint), uint64, byte, char,
   intsize, uintsize, uintptr, intptr, float, double, char * and String, with their methods. Needs
   the roots `class` and `enum`; must run before any class uses these names as a base. */
bool InitializeDataTypes(Module * module);

/* The register function of the data-types module: the numeric-limit and 64-bit format defines
   and the functions published by name (Enum_OnGetString, Integer_OnGetString, String_OnCompare). */
bool RegisterDataTypesModule(Module * module);

/* The enumeration default of OnGetString: the name of the value `*data` in the class or one of its
   enumeration bases, copied into `tempString`; its first letter is made upper case unless
   `needClass` points to true. Null when no named value matches. */
char * Enum_OnGetString(Class * _class, const int * data, char * tempString, void * fieldData, bool * needClass);

/* The `int` text form ("%d"). */
char * Integer_OnGetString(Class * _class, const int * data, char * string, void * fieldData, bool * needClass);

/* Order of texts: case-insensitive (ASCII letters); a null text sorts after any present one. */
int String_OnCompare(Class * _class, const char * string1, const char * string2);

}  // namespace zovra::com
