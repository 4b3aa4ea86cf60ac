/* JSON of typed objects: writing any registered object as JSON text, and reading it back.
 *
 * No class needs code of its own to be stored as JSON. The writer walks the class's registered
 * data members and properties (its own, in registration order) and writes each value by its type:
 * texts as strings, bool and SetBool as true, false or null, enumerations as the name of their
 * value, containers as arrays, objects and structures as nested objects, everything else as a
 * number of its data type. The reader parses one JSON object, finds each key among the members and
 * properties of the class (the key's first letter is written upper-case and read in either case),
 * converts the value to the member's type and stores it. Text goes through a File, one character
 * at a time on reading.
 *
 * The text read comes from outside (settings files people and tools edit): a key that names no
 * member, or a value of the wrong type or out of the member's range, prints a warning line on
 * standard output and is skipped; only a broken structure ends an object or array with
 * syntaxError, keeping what was read so far. Values nest at most MAX_TEXT_NESTING deep (deeper
 * text is a syntax error, and the writer writes null there), and nothing read is trusted for a
 * length or a count.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

using zovra::com::DataMember;
using zovra::com::DataValue;

/* ORDER JSONResult: the registered values. */
enum class JSONResult : int32_t { syntaxError = 0, success = 1, typeMismatch = 2, noItem = 3 };

/* A bool that may also be unset. ORDER SetBool: registered as "unset", "false" and "true" (names
   C++ keeps for itself, hence isFalse and isTrue here). */
enum class SetBool : uint32_t { unset = 0, isFalse = 1, isTrue = 2 };

struct JSONResultClass : RuntimeClass<JSONResultClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::JSONResult", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"syntaxError", (int)JSONResult::syntaxError},
                                         {"success", (int)JSONResult::success},
                                         {"typeMismatch", (int)JSONResult::typeMismatch},
                                         {"noItem", (int)JSONResult::noItem}};
};

struct SetBoolClass : RuntimeClass<SetBoolClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::SetBool", "uint", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {
      {"unset", (int)SetBool::unset}, {"false", (int)SetBool::isFalse}, {"true", (int)SetBool::isTrue}};
};

/* ---- Writing ---- */

/* Writes `object` of `objectType` at indent level `indent` (three spaces a level) and a line feed.
   A null object writes nothing and answers false; otherwise true. */
bool WriteJSONObject(Instance * f, Class * objectType, void * object, int indent);
/* One value of `type` (see the file's comment); a type without a JSON form is written as null. */
bool WriteValue(Instance * f, Class * type, DataValue value, int indent);
/* One number of `type`'s data type, written so that reading it gives the same value back; null for
   a type that is no number, or a double or float that is not finite. */
bool WriteNumber(Instance * f, Class * type, DataValue value, int indent);
/* A container of a class derived from Container as an array of its elements; null for none. */
bool WriteArray(Instance * f, Class * type, Instance * array, int indent);

/* ---- Reading ---- */

/* The longest list of skipped members a parser keeps; names past it are left out. */
constexpr int MAX_SKIPPED_TEXT = 1024;

/* A reader of one JSON text from its File `f` (not owned), with one character of look-ahead in
   `ch` (0 when none is held). A parser is made, given its file, asked for one object and
   released. */
struct JSONParser : RuntimeClass<JSONParser> {
  static constexpr ClassDeclaration declaration{"zovra::sys::JSONParser", "", normalClass, publicAccess};
  struct Data {
    Instance * f;   /* the text to read; not owned */
    char ch;        /* the character looked at; 0 when none is held */
    char * skipped; /* the members whose values were skipped as of the wrong type or out of range,
                       joined by ", " (at most MAX_SKIPPED_TEXT bytes); owned, null when none */
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<JSONParser> & c);
};

/* Reads one object into a new instance (normal and noHead classes, reference count 0) or a new
   zero-filled structure of `objectType` at *object; the caller owns it. Without a type the object
   is read and dropped. On a syntax error the object read so far stays in *object. */
JSONResult JSONParser_GetObject(Instance * self, Class * objectType, void ** object);
/* Reads any value of `type` into *value: a text (owned by the caller), an object or container
   (reference count 0), a number in its size. For a struct type, *value must point to the
   structure to fill, and keeps pointing there. */
JSONResult JSONParser_GetValue(Instance * self, Class * type, DataValue * value);
/* A number starting at the current character, for a number type; typeMismatch when it is not a
   number of that type or does not fit it. */
JSONResult JSONParser_GetNumber(Instance * self, Class * type, DataValue * value);
/* A string: *string receives a new text (released with eSystem_Delete), null on failure. */
JSONResult JSONParser_GetString(Instance * self, char ** string);
/* An array into a new container of `type` (derived from Container) at *array; without such a
   type the array is read and dropped. */
JSONResult JSONParser_GetArray(Instance * self, Class * type, Instance ** array);
/* Moves past blanks (space, tab, line feed, carriage return) to the next character. */
void JSONParser_SkipEmpty(Instance * self);

/* Registers JSONResult, SetBool, JSONParser and the writing functions into `module`. File and
   Container must be registered. */
bool RegisterJSONModule(Module * module);

}  // namespace zovra::sys
