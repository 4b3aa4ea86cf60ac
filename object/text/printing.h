/* Printing of typed values: any number of values of any registered types joined into one text.
 *
 * Each value is turned into text by its class's OnGetString and the texts are joined with nothing
 * between them (callers add separators as text values of their own). The text goes to a caller's
 * buffer, to a new heap text or to standard output; the console diagnostics of the whole system
 * and the Print methods of files come through here.
 *
 * Typed argument list: the first value is the pair (class, data) in the named parameters; further
 * values follow in the variable part as pairs (Class *, data), ended by a null class. `data`
 * follows the value-passing rule: the object or text pointer for normal, noHead and struct
 * classes, the address of the value for numbers, enumerations, units and bit classes, the value
 * itself for intptr and uintptr. A further pair with null data is skipped; the first is always
 * rendered. From C++, build such calls with Typed and CallTyped below rather than by hand.
 */
#pragma once

#include <cstdarg>
#include <tuple>
#include <utility>
#include <type_traits>

#include "object/registry/records.h"

namespace zovra::com {

/* The working buffer of Print, PrintLn, PrintString and PrintLnString: their texts hold at most
   PRINT_BUFFER_SIZE - 1 characters. */
constexpr int PRINT_BUFFER_SIZE = 4096;

/* Renders the values into `buffer` of `maxLen` bytes: at most maxLen - 1 characters, longer
   output cut, always NUL-terminated (nothing is written for maxLen < 1). Answers the length. */
int PrintStdArgsToBuffer(char * buffer, int maxLen, Class * _class, const void * object, va_list args);
/* PrintStdArgsToBuffer with the same maxLen; answers its length. */
int PrintBuf(char * buffer, int maxLen, Class * _class, const void * object, ...);
/* Renders with maxLen - 1, then appends a line feed and the NUL; answers the length with the line
   feed. With maxLen < 2 there is no room for a line: the buffer (when maxLen is 1) receives the
   NUL and 0 is answered. */
int PrintLnBuf(char * buffer, int maxLen, Class * _class, const void * object, ...);
/* A new heap text (released with eSystem_Delete) holding the rendered text; with PrintLnString a
   line feed follows. Null when memory fails. */
char * PrintString(Class * _class, const void * object, ...);
char * PrintLnString(Class * _class, const void * object, ...);
/* The rendered text to standard output: Print with fputs (nothing added), PrintLn with puts (a
   line feed added). */
void Print(Class * _class, const void * object, ...);
void PrintLn(Class * _class, const void * object, ...);

/* Registers the printing functions by name into `module`. Part of the data-types module's
   registration. */
bool RegisterPrintingFunctions(Module * module);

/* ---- Building typed calls from C++ ---- */

/* One value of a typed argument list. */
struct TypedValue {
  Class * _class;    /* the value's class */
  const void * data; /* as the value-passing rule says */
};

/* The pair for `value` of `_class`: a pointer (or an array, such as a text literal) is the data
   itself (an object, a text, a structure's or a number's address); an integer of a by-value class
   (intptr, uintptr) is handed over as the value; anything else is passed by its address. That
   address is the caller's: a temporary such as Typed(intClass, 5) lives to the end of the full
   expression, long enough for a call built with CallTyped in that expression. */
template <typename T>
TypedValue Typed(Class * _class, const T & value) {
  if constexpr (std::is_array_v<T> || std::is_pointer_v<T>) {
    return {_class, value};
  } else if constexpr (std::is_integral_v<T>) {
    if (_class && _class->byValueSystemClass) return {_class, (const void *)(intptr_t)value};
  }
  return {_class, &value};
}

namespace printing_detail {
/* A TypedValue as its two arguments; anything else as itself (arrays as pointers). */
template <typename T>
auto Flatten(T && argument) {
  if constexpr (std::is_same_v<std::decay_t<T>, TypedValue>)
    return std::make_tuple(argument._class, argument.data);
  else
    return std::tuple<std::decay_t<T>>(argument);
}
}  // namespace printing_detail

/* Calls a typed variadic function: each TypedValue among `arguments` becomes its (class, data)
   pair, other arguments (a buffer, a length) pass as they are, and the ending null class is
   added. For example CallTyped(PrintBuf, buffer, 64, Typed(textClass, "n = "), Typed(intClass, n)). */
template <typename Function, typename... Arguments>
decltype(auto) CallTyped(Function function, Arguments &&... arguments) {
  return std::apply(function, std::tuple_cat(printing_detail::Flatten(std::forward<Arguments>(arguments))...,
                                             std::make_tuple((Class *)nullptr, (const void *)nullptr)));
}

}  // namespace zovra::com
