/* Class, unichar and Platform as values: their text forms and conversions.
 *
 * Generic code handles a value of any type through the type's standard methods, so these three
 * classes of the object-system module override the ones that make sense for them:
 *   - a class record converts to its name and back by a lookup in the runtime's own module (the
 *     module that registered zovra::com::Class), then in that module's application, and is
 *     serialised as its full name;
 *   - a unichar (a code point held as a uint) is written as its UTF-8 character;
 *   - a Platform value is written "win32", "linux" or "apple" and read back ignoring case.
 * Values arrive as the category says (dataTypes.h): the record pointer for Class, the address of
 * the value for the unit and enumeration classes.
 */
#include <cstring>

#include "object/types/dataTypes.h"
#include "object/registry/objectSystemInternal.h"
#include "object/modules/objectSystemModule.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/serialization/serialization.h"
#include "object/text/textConversion.h"

namespace zovra::com {

namespace {

/* ---- Class ---- */

/* The runtime's own module: the one that registered zovra::com::Class. */
Module * RuntimeModule() {
  Class * classClass = objectSystemClasses.classRecord;
  return classClass ? classClass->module : nullptr;
}

/* The class named `name` as the runtime's module sees it, else as its application does. */
Class * FindClassByName(const char * name) {
  Module * module = RuntimeModule();
  if (!module || !name) return nullptr;
  Class * found = eSystem_FindClass(module, name);
  if (!found && module->module.application) found = eSystem_FindClass(module->module.application, name);
  return found;
}

/* A name read from a channel, looked up as FindClassByName does, except that it never registers
   a class for a name that names none (see Class_FindOutsideName). */
Class * FindOutsideClassByName(const char * name) {
  Module * module = RuntimeModule();
  if (!module || !name) return nullptr;
  Class * found = Class_FindOutsideName(module, name);
  if (!found && module->module.application) found = Class_FindOutsideName(module->module.application, name);
  return found;
}

void Class_OnFree(Class *, void *) {}

char * Class_OnGetString(Class *, const Class * data, char *, void *, bool *) { return data ? data->name : nullptr; }

bool Class_OnGetDataFromString(Class *, Class ** data, const char * string) {
  Class * found = FindClassByName(string);
  *data = found;
  return found != nullptr;
}

/* The full name, written as a "char *" value. */
void Class_OnSerialize(Class *, const Class * data, Instance * channel) {
  Module * module = RuntimeModule();
  Class * text = module ? eSystem_FindClass(module, "char *") : nullptr;
  CallOnSerialize(text, data ? data->fullName : nullptr, channel);
}

void Class_OnUnserialize(Class *, Class ** data, Instance * channel) {
  Module * module = RuntimeModule();
  Class * text = module ? eSystem_FindClass(module, "char *") : nullptr;
  char * name = nullptr;
  CallOnUnserialize(text, &name, channel);
  *data = FindOutsideClassByName(name);
  eSystem_Delete(name);
}

/* The "char *" conversion: text to class, class to name. */
Class * Class_FromText(const char * name) { return FindClassByName(name); }
const char * Class_ToText(const Class * _class) { return _class ? _class->name : nullptr; }

/* ---- unichar ---- */

/* The UTF-8 character of the code point; tempString has room for it (5 bytes). */
char * Unichar_OnGetString(Class *, const unichar * data, char * tempString, void *, bool *) {
  zovra::sys::UTF32toUTF8Len(data, 1, reinterpret_cast<byte *>(tempString), 5);
  return tempString;
}

/* The first character of the text; 0 for an empty or invalid one. Always succeeds. */
bool Unichar_OnGetDataFromString(Class *, unichar * data, const char * string) {
  *data = string ? zovra::sys::UTF8GetChar(string, nullptr) : 0;
  return true;
}

/* ---- Platform ---- */

/* ORDER Platform: the text of each value from win32 on. */
const char * const platformNames[] = {"win32", "linux", "apple"};
constexpr int platformCount = 3;

char * Platform_OnGetString(Class *, const int32_t * data, char * tempString, void *, bool *) {
  const int value = data ? *data : 0;
  if (value >= 1 && value <= platformCount) {
    const char * name = platformNames[value - 1];
    if (!tempString) return const_cast<char *>(name);
    strcpy(tempString, name);
    return tempString;
  }
  if (tempString && tempString[0]) tempString[0] = 0;
  return nullptr;
}

Platform PlatformOfText(const char * string) {
  if (string)
    for (int i = 0; i < platformCount; i++)
      if (!_stricmp(string, platformNames[i])) return (Platform)(i + 1);
  return Platform::unknown;
}

bool Platform_OnGetDataFromString(Class *, int32_t * data, const char * string) {
  const Platform value = PlatformOfText(string);
  *data = (int32_t)value;
  return value != Platform::unknown;
}

/* The "char *" conversion: the same two conversions, the getter through the class's own
   OnGetString (so an override of it answers too). */
Platform Platform_FromText(const char * string) { return PlatformOfText(string); }
const char * Platform_ToText(Platform value) {
  const int32_t data = (int32_t)value;
  return CallOnGetString(objectSystemClasses.platform, &data, nullptr, nullptr, nullptr);
}

/* ---- Declarations ---- */

struct UnicharClass : RuntimeClass<UnicharClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::unichar", "uint", unitClass};
  static void Describe(ClassBuilder<UnicharClass> & c) {
    c.OnGetString(Unichar_OnGetString);
    c.OnGetDataFromString(Unichar_OnGetDataFromString);
  }
};

struct PlatformClass : RuntimeClass<PlatformClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::Platform", "", enumClass};
  static constexpr EnumEntry values[] = {{"unknown", (int)Platform::unknown},
                                         {"win32", (int)Platform::win32},
                                         {"tux", (int)Platform::tux},
                                         {"apple", (int)Platform::apple}};
  static void Describe(ClassBuilder<PlatformClass> & c) {
    c.OnGetString(Platform_OnGetString);
    c.OnGetDataFromString(Platform_OnGetDataFromString);
    c.Conversion("char *", Platform_FromText, Platform_ToText);
  }
};

}  // namespace

void AddClassValueMethods(ClassBuilder<ClassRecordClass> & c) {
  c.OnFree(Class_OnFree);
  c.OnGetString(Class_OnGetString);
  c.OnGetDataFromString(Class_OnGetDataFromString);
  c.OnSerialize(Class_OnSerialize);
  c.OnUnserialize(Class_OnUnserialize);
  c.Conversion("char *", Class_FromText, Class_ToText);
}

Class * RegisterUnicharClass(Module * module) { return RegisterRuntimeClass<UnicharClass>(module); }

Class * RegisterPlatformClass(Module * module) {
  Class * platform = RegisterRuntimeClass<PlatformClass>(module);
  if (!PublishFunction("zovra::com::GetRuntimePlatform", "zovra::com::Platform zovra::com::GetRuntimePlatform(void)",
                       AsEntry(GetRuntimePlatform), module, baseSystemAccess))
    return nullptr;
  return platform;
}

Platform GetRuntimePlatform() { return Platform::win32; }

}  // namespace zovra::com
