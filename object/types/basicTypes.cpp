/* The basic types: the numbers and texts of the language as registered classes.
 *
 * InitializeDataTypes registers int, int64, uint, unsigned int, uint16, short, uint32, uint64,
 * byte, char, intsize, uintsize, uintptr, intptr, float, double, char * and String at start-up,
 * each with its text form, parser and order (and, for the texts, copy and free), so that generic
 * code handles their values like those of any class. The numbers are system classes; char * and
 * String are normal classes whose value is the text pointer. The numbers keep the root's copy (of
 * their type size) and free (nothing).
 *
 * Texts are the C library's in its default locale, written as the Windows C runtime writes them
 * whatever runtime the program is linked with: 64-bit integers as "%I64d" prints them, and a
 * double's exponent with at least three digits ("1.5e+020"). The pointer-sized types (intsize,
 * uintsize, intptr, uintptr) have the size of a pointer and are written and parsed whole; the
 * unsigned ones are written in hexadecimal with "0x", a char inside an object's text between
 * apostrophes, and both forms are read back.
 *
 * RegisterDataTypesModule is the data-types module's register function: the numeric-limit and
 * 64-bit format defines and the methods published by name.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "object/text/cUtilities.h"
#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"
#include "object/memory/memory.h"
#include "object/text/printing.h"
#include "object/registry/registry.h"
#include "object/form/runtimeClass.h"
#include "object/serialization/serialization.h"
#include "object/text/stringUtilities.h"

namespace zovra::com {

using zovra::sys::CopyString;

namespace {

/* ---- Order ---- */

/* A missing value sorts first. */
template <typename T>
int CompareByAddress(const void * a, const void * b) {
  if (!a && !b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  T x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  return x > y ? 1 : x < y ? -1 : 0; /* a NaN compares equal to everything */
}

template <typename T>
int OnCompareOf(Class *, const void * a, const void * b) {
  return CompareByAddress<T>(a, b);
}

/* The by-value types compare the values handed over. */
template <typename T>
int CompareValues(Class *, const void * a, const void * b) {
  const T x = (T)(uintptr_t)a, y = (T)(uintptr_t)b;
  return x > y ? 1 : x < y ? -1 : 0;
}

/* ---- Text ---- */

template <typename T>
T ValueAt(const void * data) {
  T value;
  memcpy(&value, data, sizeof value);
  return value;
}

char * WriteSigned(char * tempString, long long value) {
  snprintf(tempString, MAX_F_STRING, "%lld", value);
  return tempString;
}

char * WriteUnsigned(char * tempString, unsigned long long value) {
  snprintf(tempString, MAX_F_STRING, "%llu", value);
  return tempString;
}

/* Hexadecimal with its "0x", so that the parsers (base from the prefix) read back the value
   written rather than its digits taken as decimal. */
char * WriteHex(char * tempString, unsigned long long value) {
  snprintf(tempString, MAX_F_STRING, "0x%llx", value);
  return tempString;
}

/* Drops the zeros ending the fraction of a number's text, and the decimal point with them when
   nothing else is left of the fraction. An exponent stays whole. */
void TrimFractionZeros(char * text) {
  char * point = strchr(text, '.');
  if (!point) return;
  char * exponent = point + 1 + strcspn(point + 1, "eE");
  char * end = exponent;
  while (end > point + 1 && end[-1] == '0') end--;
  if (end == point + 1) end = point;
  memmove(end, exponent, strlen(exponent) + 1);
}

/* Writes the exponent of a number's text with at least three digits, as the Windows C runtime
   does, whichever runtime formatted it. */
void WidenExponent(char * text) {
  char * exponent = strpbrk(text, "eE");
  if (!exponent) return;
  char * digits = exponent + 1;
  if (*digits == '+' || *digits == '-') digits++;
  const size_t count = strlen(digits);
  if (count >= 3 || strlen(text) + (3 - count) >= (size_t)MAX_F_STRING) return;
  memmove(digits + (3 - count), digits, count + 1);
  memset(digits, '0', 3 - count);
}

char * Float_OnGetString(Class *, const float * data, char * tempString, void *, bool *) {
  if (!data) return nullptr;
  const float value = *data;
  int decimals = 7;
  for (float threshold = 1; threshold <= 1000000 && value > threshold; threshold *= 10) decimals--;
  snprintf(tempString, MAX_F_STRING, "%.*f", decimals, (double)value);
  TrimFractionZeros(tempString);
  return tempString;
}

char * Double_OnGetString(Class *, const double * data, char * tempString, void *, bool *) {
  if (!data) return nullptr;
  snprintf(tempString, MAX_F_STRING, "%.15g", *data);
  TrimFractionZeros(tempString);
  WidenExponent(tempString);
  return tempString;
}

char * Char_OnGetString(Class *, const char * data, char * tempString, void *, bool * needClass) {
  if (!data) return nullptr;
  const unsigned char c = (unsigned char)*data;
  if (!needClass || !*needClass) {
    tempString[0] = (char)c;
    tempString[1] = '\0';
    return tempString;
  }
  const bool shownAsItself = c == '\t' || c == '\n' || c == '\r' || c == 7 || c == '\\' || (c >= 32 && c <= 126);
  tempString[0] = '\'';
  tempString[1] = shownAsItself ? (char)c : 'o';
  tempString[2] = '\'';
  tempString[3] = '\0';
  return tempString;
}

char * UInteger_OnGetString(Class *, const uint * data, char * tempString, void *, bool *) {
  return data ? WriteUnsigned(tempString, *data) : nullptr;
}
char * UInt16_OnGetString(Class *, const uint16 * data, char * tempString, void *, bool *) {
  return data ? WriteUnsigned(tempString, *data) : nullptr;
}
char * Short_OnGetString(Class *, const int16_t * data, char * tempString, void *, bool *) {
  return data ? WriteSigned(tempString, *data) : nullptr;
}
char * Byte_OnGetString(Class *, const byte * data, char * tempString, void *, bool *) {
  return data ? WriteUnsigned(tempString, *data) : nullptr;
}
char * Int64_OnGetString(Class *, const int64 * data, char * tempString, void *, bool *) {
  return data ? WriteSigned(tempString, *data) : nullptr;
}
char * UInt64_OnGetString(Class *, const uint64 * data, char * tempString, void *, bool *) {
  return data ? WriteUnsigned(tempString, *data) : nullptr;
}
char * IntSize_OnGetString(Class *, const intptr_t * data, char * tempString, void *, bool *) {
  return data ? WriteSigned(tempString, *data) : nullptr;
}
char * UIntSize_OnGetString(Class *, const uintptr_t * data, char * tempString, void *, bool *) {
  return data ? WriteHex(tempString, *data) : nullptr;
}
char * IntPtr_OnGetString(Class *, intptr_t value, char * tempString, void *, bool *) {
  return WriteSigned(tempString, value);
}
char * UIntPtr_OnGetString(Class *, uintptr_t value, char * tempString, void *, bool *) {
  return WriteHex(tempString, value);
}

/* ---- Parsing ---- */

/* Stores the value when the C-library parser took at least one character. */
template <typename Stored, typename Parsed>
bool StoreParsed(void * data, const char * string, Parsed (*parse)(const char *, char **, int)) {
  if (!data || !string) return false;
  char * end = nullptr;
  const Parsed value = parse(string, &end, 0);
  if (end <= string) return false;
  const Stored stored = (Stored)value;
  memcpy(data, &stored, sizeof stored);
  return true;
}

/* The pointer-sized types parse with the C library's parser of their width. */
#if UINTPTR_MAX > 0xFFFFFFFFu
const auto ParsePointerSigned = strtoll;
const auto ParsePointerUnsigned = strtoull;
#else
const auto ParsePointerSigned = strtol;
const auto ParsePointerUnsigned = strtoul;
#endif

bool Integer_OnGetDataFromString(Class *, void * data, const char * string) {
  return StoreParsed<int32_t>(data, string, strtol);
}
bool UInteger_OnGetDataFromString(Class *, void * data, const char * string) {
  return StoreParsed<uint32_t>(data, string, strtoul);
}
bool Short_OnGetDataFromString(Class *, void * data, const char * string) {
  return StoreParsed<int16_t>(data, string, strtol);
}
bool UInt16_OnGetDataFromString(Class *, void * data, const char * string) {
  return StoreParsed<uint16>(data, string, strtoul);
}
bool Byte_OnGetDataFromString(Class *, void * data, const char * string) {
  return StoreParsed<byte>(data, string, strtoul);
}

/* A character is parsed from its number, or from the quoted form it is written in inside an
   object's text ('A'). */
bool Char_OnGetDataFromString(Class * _class, void * data, const char * string) {
  if (data && string && string[0] == '\'' && string[1] && string[2] == '\'') {
    *static_cast<char *>(data) = string[1];
    return true;
  }
  return Byte_OnGetDataFromString(_class, data, string);
}

bool IntPtr_OnGetDataFromString(Class *, void * data, const char * string) {
  return StoreParsed<intptr_t>(data, string, ParsePointerSigned);
}
bool UIntPtr_OnGetDataFromString(Class *, void * data, const char * string) {
  return StoreParsed<uintptr_t>(data, string, ParsePointerUnsigned);
}

/* The system's own 64-bit parsers move past blanks and a sign even without a digit: a parse
   counts only when a digit was taken. */
bool TookDigit(const char * string, const char * end) {
  for (const char * p = string; p < end; p++)
    if (*p >= '0' && *p <= '9') return true;
  return false;
}

bool Int64_OnGetDataFromString(Class *, void * data, const char * string) {
  if (!data || !string) return false;
  char * end = nullptr;
  const int64 value = _strtoi64(string, &end, 0);
  if (!end || !TookDigit(string, end)) return false;
  memcpy(data, &value, sizeof value);
  return true;
}

bool UInt64_OnGetDataFromString(Class *, void * data, const char * string) {
  if (!data || !string) return false;
  char * end = nullptr;
  const uint64 value = _strtoui64(string, &end, 0);
  if (!end || !TookDigit(string, end)) return false;
  memcpy(data, &value, sizeof value);
  return true;
}

bool Float_OnGetDataFromString(Class *, void * data, const char * string) {
  if (!data || !string) return false;
  char * end = nullptr;
  const float value = (float)strtod(string, &end);
  if (end <= string) return false;
  memcpy(data, &value, sizeof value);
  return true;
}

bool Double_OnGetDataFromString(Class *, void * data, const char * string) {
  if (!data || !string) return false;
  char * end = nullptr;
  const double value = strtod(string, &end);
  if (end <= string) return false;
  memcpy(data, &value, sizeof value);
  return true;
}

/* ---- Texts ---- */

char * String_OnGetString(Class *, const char * string, char *, void *, bool *) { return const_cast<char *>(string); }

/* A null text stores nothing; an empty one stores null; the value held before is not released. */
bool String_OnGetDataFromString(Class *, char ** data, const char * string) {
  if (!string) return true;
  *data = *string ? CopyString(string) : nullptr;
  return true;
}

void String_OnCopy(Class *, char ** data, const char * newData) {
  *data = newData && *newData ? CopyString(newData) : nullptr;
}

void String_OnFree(Class *, char * string) {
  if (string) eSystem_Delete(string);
}

/* ---- Registration ---- */

/* ---- Declarations ---- */

/* A basic type: a system class whose values are T, written in C as `cType`. */
template <typename Self, typename T>
struct BasicType : RuntimeClass<Self> {
  using Data = T;
};

constexpr ClassDeclaration SystemType(const char * name, const char * cType, unsigned flags = 0) {
  return {.name = name, .baseName = "", .type = systemClass, .flags = flags, .dataType = cType};
}

/* The text methods every number type has. */
template <typename Self, typename Compare, typename ToText, typename FromText>
void TextForms(ClassBuilder<Self> & c, Compare compare, ToText toText, FromText fromText) {
  c.OnCompare(compare);
  c.OnGetString(toText);
  c.OnGetDataFromString(fromText);
}

/* ORDER basic types: the registration order of the numbers (uint32 and the texts follow apart). */
struct IntType : BasicType<IntType, int32_t> {
  static constexpr ClassDeclaration declaration = SystemType("int", "int");
  static void Describe(ClassBuilder<IntType> & c) {
    TextForms(c, OnCompareOf<int32_t>, Integer_OnGetString, Integer_OnGetDataFromString);
  }
};
struct Int64Type : BasicType<Int64Type, int64> {
  static constexpr ClassDeclaration declaration = SystemType("int64", "int64");
  static void Describe(ClassBuilder<Int64Type> & c) {
    TextForms(c, OnCompareOf<int64>, Int64_OnGetString, Int64_OnGetDataFromString);
  }
};
struct UIntType : BasicType<UIntType, uint32_t> {
  static constexpr ClassDeclaration declaration = SystemType("uint", "unsigned int");
  static void Describe(ClassBuilder<UIntType> & c) {
    TextForms(c, OnCompareOf<uint32_t>, UInteger_OnGetString, UInteger_OnGetDataFromString);
  }
};
struct UnsignedIntType : BasicType<UnsignedIntType, uint32_t> {
  static constexpr ClassDeclaration declaration = SystemType("unsigned int", "unsigned int");
  static void Describe(ClassBuilder<UnsignedIntType> & c) {
    TextForms(c, OnCompareOf<uint32_t>, UInteger_OnGetString, UInteger_OnGetDataFromString);
  }
};
struct UInt16Type : BasicType<UInt16Type, uint16> {
  static constexpr ClassDeclaration declaration = SystemType("uint16", "unsigned short");
  static void Describe(ClassBuilder<UInt16Type> & c) {
    TextForms(c, OnCompareOf<uint16>, UInt16_OnGetString, UInt16_OnGetDataFromString);
  }
};
struct ShortType : BasicType<ShortType, int16_t> {
  static constexpr ClassDeclaration declaration = SystemType("short", "short");
  static void Describe(ClassBuilder<ShortType> & c) {
    TextForms(c, OnCompareOf<int16_t>, Short_OnGetString, Short_OnGetDataFromString);
  }
};
/* Derived from uint once registered (Rebase): it has no methods of its own. */
struct UInt32Type : BasicType<UInt32Type, uint32_t> {
  static constexpr ClassDeclaration declaration = SystemType("uint32", "unsigned int");
};
struct UInt64Type : BasicType<UInt64Type, uint64> {
  static constexpr ClassDeclaration declaration = SystemType("uint64", "uint64");
  static void Describe(ClassBuilder<UInt64Type> & c) {
    TextForms(c, OnCompareOf<uint64>, UInt64_OnGetString, UInt64_OnGetDataFromString);
  }
};
struct ByteType : BasicType<ByteType, byte> {
  static constexpr ClassDeclaration declaration = SystemType("byte", "unsigned char");
  static void Describe(ClassBuilder<ByteType> & c) {
    TextForms(c, OnCompareOf<byte>, Byte_OnGetString, Byte_OnGetDataFromString);
  }
};
struct CharType : BasicType<CharType, char> {
  static constexpr ClassDeclaration declaration = SystemType("char", "char");
  static void Describe(ClassBuilder<CharType> & c) {
    TextForms(c, OnCompareOf<byte>, Char_OnGetString, Char_OnGetDataFromString);
  }
};
struct IntSizeType : BasicType<IntSizeType, intptr_t> {
  static constexpr ClassDeclaration declaration = SystemType("intsize", "ssize_t");
  static void Describe(ClassBuilder<IntSizeType> & c) {
    TextForms(c, OnCompareOf<intptr_t>, IntSize_OnGetString, IntPtr_OnGetDataFromString);
  }
};
struct UIntSizeType : BasicType<UIntSizeType, uintptr_t> {
  static constexpr ClassDeclaration declaration = SystemType("uintsize", "size_t");
  static void Describe(ClassBuilder<UIntSizeType> & c) {
    TextForms(c, OnCompareOf<uintptr_t>, UIntSize_OnGetString, UIntPtr_OnGetDataFromString);
  }
};
struct UIntPtrType : BasicType<UIntPtrType, uintptr_t> {
  static constexpr ClassDeclaration declaration = SystemType("uintptr", "uintptr_t", ClassFlags::byValue);
  static void Describe(ClassBuilder<UIntPtrType> & c) {
    TextForms(c, CompareValues<uintptr_t>, UIntPtr_OnGetString, UIntPtr_OnGetDataFromString);
  }
};
struct IntPtrType : BasicType<IntPtrType, intptr_t> {
  static constexpr ClassDeclaration declaration = SystemType("intptr", "intptr_t", ClassFlags::byValue);
  static void Describe(ClassBuilder<IntPtrType> & c) {
    TextForms(c, CompareValues<intptr_t>, IntPtr_OnGetString, IntPtr_OnGetDataFromString);
  }
};
struct FloatType : BasicType<FloatType, float> {
  static constexpr ClassDeclaration declaration = SystemType("float", "float");
  static void Describe(ClassBuilder<FloatType> & c) {
    TextForms(c, OnCompareOf<float>, Float_OnGetString, Float_OnGetDataFromString);
  }
};
struct DoubleType : BasicType<DoubleType, double> {
  static constexpr ClassDeclaration declaration = SystemType("double", "double");
  static void Describe(ClassBuilder<DoubleType> & c) {
    TextForms(c, OnCompareOf<double>, Double_OnGetString, Double_OnGetDataFromString);
  }
};

/* The texts: normal classes without data whose value is the text pointer itself. */
struct TextType : RuntimeClass<TextType> {
  static constexpr ClassDeclaration declaration{
      .name = "char *", .baseName = "", .type = normalClass, .dataType = "char *"};
  static void Describe(ClassBuilder<TextType> & c) {
    c.OnCompare(String_OnCompare);
    c.OnCopy(String_OnCopy);
    c.OnFree(String_OnFree);
    c.OnGetString(String_OnGetString);
    c.OnGetDataFromString(String_OnGetDataFromString);
  }
};

struct StringType : RuntimeClass<StringType> {
  static constexpr ClassDeclaration declaration{
      .name = "String", .baseName = "char *", .type = normalClass, .dataType = "char *"};
  static void Describe(ClassBuilder<StringType> & c) { c.Conversion("char *", nullptr, nullptr); }
};

/* Makes `base` the base of `_class`, which the registry based on the root (a system class is never
   taken as a base by name): `_class` then takes every method of `base` and follows its changes. */
void Rebase(Class * _class, Class * base) {
  if (!_class || !base || _class->base == base) return;
  if (_class->base)
    if (zovra::sys::OldLink * link = _class->base->derivatives.FindLink(_class)) _class->base->derivatives.Delete(link);
  auto * link = static_cast<zovra::sys::OldLink *>(eSystem_New0(sizeof(zovra::sys::OldLink)));
  if (!link) return;
  link->data = _class;
  base->derivatives.Add(link);
  _class->base = base;
  for (int slot = 0; slot < base->vTblSize && slot < _class->vTblSize; slot++) _class->_vTbl[slot] = base->_vTbl[slot];
}

}  // namespace

char * Integer_OnGetString(Class *, const int * data, char * string, void *, bool *) {
  return data ? WriteSigned(string, *data) : nullptr;
}

int String_OnCompare(Class *, const char * string1, const char * string2) {
  /* A missing text sorts last. */
  if (!string1 && !string2) return 0;
  if (!string1) return 1;
  if (!string2) return -1;
  const int result = CompareNoCase(string1, string2);
  return result > 0 ? 1 : result < 0 ? -1 : 0;
}

bool InitializeDataTypes(Module * module) {
  /* ORDER basic types: uint32 is made after short and then based on uint. */
  bool ok = RegisterRuntimeClasses<IntType, Int64Type, UIntType, UnsignedIntType, UInt16Type, ShortType>(module);
  Class * uint32 = RegisterRuntimeClass<UInt32Type>(module);
  ok &= uint32 != nullptr;
  Rebase(uint32, eSystem_FindClass(module, "uint"));
  ok &= RegisterRuntimeClasses<UInt64Type, ByteType, CharType, IntSizeType, UIntSizeType, UIntPtrType, IntPtrType,
                               FloatType, DoubleType, TextType, StringType>(module);
  InstallBasicSerialization(module);
  return ok;
}

/* ---- The data-types module ---- */

/* The 64-bit format defines choose by the runtime platform when they are used. */
#define FORMAT_BY_PLATFORM(win32, other) "(GetRuntimePlatform() == win32) ? \"" win32 "\" : \"" other "\""

/* ORDER data-types defines */
static const struct {
  const char * name;
  const char * value;
} dataTypeDefines[] = {
    {"zovra::com::MAXBYTE", "0xff"},
    {"zovra::com::MAXWORD", "0xffff"},
    {"zovra::com::MININT", "((int)0x80000000)"},
    {"zovra::com::MAXINT", "((int)0x7fffffff)"},
    {"zovra::com::MININT64", "((long long)0x8000000000000000LL)"},
    {"zovra::com::MAXINT64", "((long long)0x7fffffffffffffffLL)"},
    {"zovra::com::MAXDWORD", "0xffffffff"},
    {"zovra::com::MAXQWORD", "0xffffffffffffffffLL"},
    {"zovra::com::MINFLOAT", "((float)1.17549435082228750e-38)"},
    {"zovra::com::MAXFLOAT", "((float)3.40282346638528860e+38)"},
    {"zovra::com::MINDOUBLE", "((double)2.2250738585072014e-308)"},
    {"zovra::com::MAXDOUBLE", "((double)1.7976931348623158e+308)"},
    {"zovra::com::FORMAT64HEXLL", FORMAT_BY_PLATFORM("0x%I64XLL", "0x%llXLL")},
    {"zovra::com::FORMAT64HEX", FORMAT_BY_PLATFORM("0x%I64X", "0x%llX")},
    {"zovra::com::FORMAT64DLL", FORMAT_BY_PLATFORM("%I64dLL", "%lldLL")},
    {"zovra::com::FORMAT64D", FORMAT_BY_PLATFORM("%I64d", "%lld")},
    {"zovra::com::FORMAT64U", FORMAT_BY_PLATFORM("%I64u", "%llu")},
};

#undef FORMAT_BY_PLATFORM

bool RegisterDataTypesModule(Module * module) {
  bool ok = RegisterSerializationTypes(module);
  ok &= RegisterPrintingFunctions(module);
  for (const auto & define : dataTypeDefines) ok &= PublishDefine(define.name, define.value, module, baseSystemAccess);
  ok &= PublishFunction("zovra::com::Enum_OnGetString",
                        "char * zovra::com::Enum_OnGetString(zovra::com::Class _class, int * data, char * tempString, "
                        "void * fieldData, bool * needClass)",
                        AsEntry(Enum_OnGetString), module, baseSystemAccess);
  ok &= PublishFunction("zovra::com::Integer_OnGetString",
                        "char * zovra::com::Integer_OnGetString(zovra::com::Class _class, int * data, char * string, "
                        "void * fieldData, bool * needClass)",
                        AsEntry(Integer_OnGetString), module, baseSystemAccess);
  ok &= PublishFunction("zovra::com::String_OnCompare",
                        "int zovra::com::String_OnCompare(zovra::com::Class _class, char * string1, char * string2)",
                        AsEntry(String_OnCompare), module, baseSystemAccess);
  return ok;
}

}  // namespace zovra::com
