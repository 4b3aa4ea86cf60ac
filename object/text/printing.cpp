/* Printing of typed values: rendering a typed argument list into one text.
 *
 * Every value is rendered by its class's OnGetString into a scratch buffer of its own, then copied
 * into the caller's buffer, cut to what is left of it: a type's OnGetString is never told how much
 * room its tempString has, so it is never handed the (possibly nearly full) rest of the caller's
 * buffer. Text values answer their own text instead of writing, and are copied the same way.
 */
#include "object/text/printing.h"

#include <cstdio>
#include <cstring>

#include "object/form/classEntries.h"
#include "object/types/dataTypes.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/form/runtimeClass.h"

namespace zovra::com {

/* Room a type may use in tempString: at least the MAX_F_STRING every type method respects. */
static_assert(PRINT_BUFFER_SIZE >= MAX_F_STRING, "a value's scratch buffer holds any type's text");

/* Appends the text of one value at `buffer` + `length`, cut so that at most maxLen - 1
   characters stand in the buffer; answers the new length. */
static int AppendValue(char * buffer, int maxLen, int length, Class * _class, const void * data) {
  char scratch[PRINT_BUFFER_SIZE];
  scratch[0] = '\0';
  const char * text = CallOnGetString(_class, data, scratch, nullptr, nullptr);
  if (!text) return length;
  const size_t room = (size_t)(maxLen - 1 - length);
  const size_t textLength = strnlen(text, room);
  memmove(buffer + length, text, textLength); /* a text value may be the buffer itself */
  return length + (int)textLength;
}

int PrintStdArgsToBuffer(char * buffer, int maxLen, Class * _class, const void * object, va_list args) {
  if (!buffer || maxLen < 1) return 0;
  int length = AppendValue(buffer, maxLen, 0, _class, object);
  for (;;) {
    Class * next = va_arg(args, Class *);
    if (!next) break;
    const void * data = va_arg(args, const void *);
    if (data) length = AppendValue(buffer, maxLen, length, next, data);
  }
  buffer[length] = '\0';
  return length;
}

int PrintBuf(char * buffer, int maxLen, Class * _class, const void * object, ...) {
  va_list args;
  va_start(args, object);
  const int length = PrintStdArgsToBuffer(buffer, maxLen, _class, object, args);
  va_end(args);
  return length;
}

int PrintLnBuf(char * buffer, int maxLen, Class * _class, const void * object, ...) {
  if (!buffer || maxLen < 1) return 0;
  if (maxLen < 2) {
    buffer[0] = '\0';
    return 0;
  }
  va_list args;
  va_start(args, object);
  const int length = PrintStdArgsToBuffer(buffer, maxLen - 1, _class, object, args);
  va_end(args);
  buffer[length] = '\n';
  buffer[length + 1] = '\0';
  return length + 1;
}

/* A new heap text of the rendered text, followed by a line feed when `line` is set. */
static char * RenderToHeap(bool line, Class * _class, const void * object, va_list args) {
  char buffer[PRINT_BUFFER_SIZE];
  const int length = PrintStdArgsToBuffer(buffer, PRINT_BUFFER_SIZE, _class, object, args);
  const int total = length + (line ? 1 : 0);
  char * text = static_cast<char *>(eSystem_New((unsigned int)total + 1));
  if (!text) return nullptr;
  memcpy(text, buffer, (size_t)length);
  if (line) text[length] = '\n';
  text[total] = '\0';
  return text;
}

char * PrintString(Class * _class, const void * object, ...) {
  va_list args;
  va_start(args, object);
  char * text = RenderToHeap(false, _class, object, args);
  va_end(args);
  return text;
}

char * PrintLnString(Class * _class, const void * object, ...) {
  va_list args;
  va_start(args, object);
  char * text = RenderToHeap(true, _class, object, args);
  va_end(args);
  return text;
}

void Print(Class * _class, const void * object, ...) {
  char buffer[PRINT_BUFFER_SIZE];
  va_list args;
  va_start(args, object);
  PrintStdArgsToBuffer(buffer, PRINT_BUFFER_SIZE, _class, object, args);
  va_end(args);
  fputs(buffer, stdout);
}

void PrintLn(Class * _class, const void * object, ...) {
  char buffer[PRINT_BUFFER_SIZE];
  va_list args;
  va_start(args, object);
  PrintStdArgsToBuffer(buffer, PRINT_BUFFER_SIZE, _class, object, args);
  va_end(args);
  puts(buffer);
}

/* ORDER printing functions as published by name. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} printingFunctions[] = {
    {"zovra::com::PrintStdArgsToBuffer",
     "int zovra::com::PrintStdArgsToBuffer(char * buffer, int maxLen, typed_object object, __builtin_va_list args)",
     AsEntry(PrintStdArgsToBuffer)},
    {"zovra::com::PrintBuf", "int zovra::com::PrintBuf(char * buffer, int maxLen, typed_object object, ...)",
     AsEntry(PrintBuf)},
    {"zovra::com::PrintLnBuf", "int zovra::com::PrintLnBuf(char * buffer, int maxLen, typed_object object, ...)",
     AsEntry(PrintLnBuf)},
    {"zovra::com::PrintString", "char * zovra::com::PrintString(typed_object object, ...)", AsEntry(PrintString)},
    {"zovra::com::PrintLnString", "char * zovra::com::PrintLnString(typed_object object, ...)", AsEntry(PrintLnString)},
    {"zovra::com::Print", "void zovra::com::Print(typed_object object, ...)", AsEntry(Print)},
    {"zovra::com::PrintLn", "void zovra::com::PrintLn(typed_object object, ...)", AsEntry(PrintLn)},
};

bool RegisterPrintingFunctions(Module * module) {
  bool ok = true;
  for (const auto & f : printingFunctions)
    ok &= PublishFunction(f.name, f.prototype, f.function, module, baseSystemAccess);
  return ok;
}

}  // namespace zovra::com
