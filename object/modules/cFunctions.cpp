/* The C runtime functions and defines registered at start-up, in their fixed order.
 *
 * Each entry is a plain name, its prototype text and the address it is bound to. Math, string,
 * character and formatting functions are the C runtime's own; the names the C runtime spells
 * differently are bound to its equivalents: strcasecmp/strncasecmp to _stricmp/_strnicmp,
 * strlwr/strupr to _strlwr/_strupr, and snprintf/vsnprintf to Snprintf/Vsnprintf, which keep the
 * runtime's bounded-formatting answers. Prototype texts are the system's own and are kept as
 * they are, irregular spacing included.
 */
#include "object/modules/cFunctions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "object/text/cUtilities.h"
#include "object/registry/registry.h"

namespace zovra::com {

namespace {

/* One registered name with its text: a function's prototype or a define's value. */
struct CRuntimeEntry {
  const char * name;
  const char * text;
  void * address; /* the bound function; null for a define */
};

template <typename F>
void * Address(F * function) {
  return reinterpret_cast<void *>(function);
}

/* The C++ library overloads some of these names; the casts pick the C runtime's double or
   char forms. */
using Math1 = double(double);
using Math2 = double(double, double);
using FindChar = char *(const char *, int);
using FindText = char *(const char *, const char *);

/* ORDER registration: functions 1 to 36, the three defines, functions 37 to 60. */
const CRuntimeEntry cRuntimeEntries[] = {
    {"sin", "double sin(Angle number)", Address<Math1>(sin)},
    {"sinh", "double sinh(Angle number)", Address<Math1>(sinh)},
    {"cosh", "double cosh(Angle number)", Address<Math1>(cosh)},
    {"tanh", "double tanh(Angle number)", Address<Math1>(tanh)},
    {"sqrt", "double sqrt(double number)", Address<Math1>(sqrt)},
    {"cos", "double cos(Angle number)", Address<Math1>(cos)},
    {"tan", "double tan(Angle number)", Address<Math1>(tan)},
    {"atan2", "Angle atan2(double y, double x)", Address<Math2>(atan2)},
    {"asin", "Angle asin(double number)", Address<Math1>(asin)},
    {"acos", "Angle acos(double number)", Address<Math1>(acos)},
    {"atan", "Angle atan(double number)", Address<Math1>(atan)},
    {"pow", "double pow(double number, double number2)", Address<Math2>(pow)},
    {"fmod", "double fmod(double x, double y)", Address<Math2>(fmod)},
    {"fabs", "double fabs(double number)", Address<Math1>(fabs)},
    {"log", "double log(double number)", Address<Math1>(log)},
    {"log10", "double log10(double number)", Address<Math1>(log10)},
    {"ceil", "double ceil(double number)", Address<Math1>(ceil)},
    {"floor", "double floor(double number)", Address<Math1>(floor)},
    {"exp", "double exp(double number)", Address<Math1>(exp)},
    {"qsort", "void qsort(void *, uintsize, uintsize, int (*)(void *, void *))", Address(qsort)},
    {"strtod", "double strtod(char*, char**)", Address(strtod)},
    {"strtol", "int strtol(char*, char**, int base)", Address(strtol)},
    {"system", "int system(const char*)", Address(system)},
    {"atoi", "int atoi(const char*)", Address(atoi)},
    {"atof", "double atof(const char*)", Address(atof)},
    {"tolower", "int tolower(int)", Address(tolower)},
    {"toupper", "int toupper(int)", Address(toupper)},
    {"isdigit", "bool isdigit(int)", Address(isdigit)},
    {"memset", "void * memset(void * area, int value, uintsize count)", Address(memset)},
    {"getenv", "char * getenv(const char * name)", Address(getenv)},
    {"rename", "int rename(const char *oldpath, const char *newpath)", Address(rename)},
    {"strlen", "uintsize strlen(const char *)", Address(strlen)},
    {"strcat", "char * strcat(char *, const char *)", Address(strcat)},
    {"strncat", "char * strncat(char *, const char *, uintsize n)", Address(strncat)},
    {"strchr", "char * strchr(const char *, int)", Address<FindChar>(strchr)},
    {"strstr", "char * strstr(const char *, const char *)", Address<FindText>(strstr)},

    {"fstrcmp", "(GetRuntimePlatform() == win32) ? strcmpi : strcmp", nullptr},
    {"strcmpi", "strcasecmp", nullptr},
    {"strnicmp", "strncasecmp", nullptr},

    {"strcasecmp", "int strcasecmp(const char *, const char *)", Address(_stricmp)},
    {"strncasecmp", "int strncasecmp(const char *, const char *, uintsize n)", Address(_strnicmp)},
    {"strcmp", "int strcmp(const char *, const char *)", Address(strcmp)},
    {"strncmp", "int strncmp(const char *, const char *, uintsize n)", Address(strncmp)},
    {"strlwr", "char * strlwr(char *)", Address(_strlwr)},
    {"strupr", "char * strupr(char *)", Address(_strupr)},
    {"strcpy", "char * strcpy(char *, const char *)", Address(strcpy)},
    {"strncpy", "char * strncpy(char *, const char *, uintsize n)", Address(strncpy)},
    {"memcpy", "void * memcpy(void *, const void *, uintsize size)", Address(memcpy)},
    {"memmove", "void * memmove(void *, const void *, uintsize size)", Address(memmove)},
    {"sprintf", "int sprintf(char *, char *, ...)", Address(sprintf)},
    {"snprintf", "int snprintf(char *, uintsize, char *, ...)", Address(Snprintf)},
    {"printf", "int printf(char *, ...)", Address(printf)},
    {"vsprintf", "int vsprintf(char*, const char*, __builtin_va_list)", Address(vsprintf)},
    {"vsnprintf", "int vsnprintf(char*, uintsize, const char*, __builtin_va_list)", Address(Vsnprintf)},
    {"puts", "int puts(char *)", Address(puts)},
    {"fputs", "int fputs(char *, void * stream)", Address(fputs)},
    {"isalnum", "int isalnum(int c)", Address(isalnum)},
    {"isspace", "int isspace(int c)", Address(isspace)},
    {"isalpha", "int isalpha(int c)", Address(isalpha)},
    {"islower", "int islower(int c)", Address(islower)},
    {"isupper", "int isupper(int c)", Address(isupper)},
    {"isprint", "int isprint(int c)", Address(isprint)},
    {"strtoul", "unsigned long strtoul(const char * nptr, char ** endptr, int base)", Address(strtoul)},
};

static_assert(sizeof(cRuntimeEntries) / sizeof(cRuntimeEntries[0]) == 63, "sixty functions and three defines");

}  // namespace

bool RegisterCRuntimeFunctions(Application * app) {
  bool ok = true;
  for (const CRuntimeEntry & entry : cRuntimeEntries) {
    if (entry.address)
      ok &= eSystem_RegisterFunction(entry.name, entry.text, entry.address, app, baseSystemAccess) != nullptr;
    else
      ok &= eSystem_RegisterDefine(entry.name, entry.text, app, baseSystemAccess) != nullptr;
  }
  return ok;
}

}  // namespace zovra::com
