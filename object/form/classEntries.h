/* The entries of a class description that need nothing of its C++ declaration.
 *
 * ClassEntries adds to one registered class what is written the same for every class: typed
 * overrides of the ten standard methods, conversions, the properties of unit classes, enumeration
 * values, bit fields and template parameters. ClassBuilder (runtimeClass.h) derives from it for
 * the description of a declared class; a module that gives behaviour to a class registered
 * elsewhere (the serialisers of the basic types) makes one over that class. While a class is
 * only resolved from another module, these entries do nothing.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "object/form/classDeclaration.h"
#include "object/core/diagnostics.h"
#include "object/registry/registry.h"

namespace zovra::com {

/* A function's address as the registry stores it. */
template <typename T>
inline void * AsEntry(T function) {
  if constexpr (std::is_null_pointer_v<T>)
    return nullptr;
  else
    return reinterpret_cast<void *>(function);
}

/* A class property: one value per class (a driver's name, an image format's extensions), declared
   by the class that registers it and given a value by its derived classes. `T` is the value's C++
   type; the registry keeps every class-property value in an int64, pointers as pointer-sized
   integers. The handle names the property, so that a value is given to the property it names
   and as its type. */
template <typename T>
struct ClassPropertyRef {
  static_assert(std::is_pointer_v<T> || std::is_integral_v<T> || std::is_enum_v<T>,
                "a class property's value travels in an int64: a pointer, an integer or an enumeration");
  using Value = T;

  const char * name;
  const char * type; /* registered type text */

  static int64 ToStored(T value) {
    if constexpr (std::is_pointer_v<T>)
      return (int64)(intptr_t)value;
    else
      return (int64)value;
  }
  static T FromStored(int64 stored) {
    if constexpr (std::is_pointer_v<T>)
      return reinterpret_cast<T>((intptr_t)stored);
    else
      return (T)stored;
  }

  /* The value `cls` has, or sets it (as a derived class's declaration would). */
  T Get(Class * cls) const { return FromStored(eClass_GetProperty(cls, name)); }
  void Set(Class * cls, T value) const { eClass_SetProperty(cls, name, ToStored(value)); }
};

/* Whether every class of `cls`'s chain is registered: none is still a forward declaration made
   when its name was used as a base. */
bool ChainComplete(const Class * cls);

/* A class-level value `cls` gave before the base that declares its property registered: the
   check that the property exists waits until the chain is complete (runtimeClass.cpp). */
void WaitForClassValue(Class * cls, const char * name);

class ClassEntries {
 public:
  /* Entries for `cls`, registered when `registering`, else only checked by name where they can
     be. A null class refuses every entry. */
  explicit ClassEntries(Class * cls, Module * module = nullptr, bool registering = true)
      : cls(cls), module(module), registering(registering) {}

  /* A conversion between this class and `type` kept as functions of the value alone: `from`
     makes this class's value of a `type` value, `to` gives the `type` value of one (a class and
     its name). Either may be null. Conversions in the object-first form are Property entries
     with a PropertyRef whose name is null. */
  template <typename From, typename To>
  requires(std::is_pointer_v<From> || std::is_null_pointer_v<From>) &&
      (std::is_pointer_v<To> || std::is_null_pointer_v<To>)void Conversion(const char * type, From from, To to) {
    if (registering)
      Check(eClass_AddProperty(cls, nullptr, type, AsEntry(from), AsEntry(to), publicAccess) != nullptr, type);
  }

  /* A named property of a unit class, whose values are the objects themselves: the setter
     answers the unit made from a value of the property, the getter the property's value of a
     unit (a time read as universal or as local time). */
  template <typename T>
  void UnitProperty(const char * name, const char * type, T (*set)(T), T (*get)(T)) {
    if (registering)
      Check(eClass_AddProperty(cls, name, type, AsEntry(set), AsEntry(get), publicAccess) != nullptr, name);
  }

  /* A property of the class itself (one value per class, such as a driver's name), read and
     written through the registry's class-property look-up (eClass_GetProperty/SetProperty), with
     a setter and a getter of its own (either may be null) that work on the class data of the
     class they are asked of. Resolving checks that the class has it. */
  template <typename T>
  void ClassDataProperty(const ClassPropertyRef<T> & property, void (*set)(Class *, int64), int64 (*get)(Class *)) {
    AddClassProperty(property.name, property.type, AsEntry(set), AsEntry(get));
  }

  /* The standard methods this class overrides, typed by the shape generic code calls them with
     (standard slots of dataTypes.h); `D` is how the class's values are passed. */
  template <typename D>
  void OnCompare(int (*f)(Class *, D, D)) {
    Standard("OnCompare", f);
  }
  template <typename D, typename S>
  void OnCopy(void (*f)(Class *, D, S)) {
    Standard("OnCopy", f);
  }
  template <typename D>
  void OnFree(void (*f)(Class *, D)) {
    Standard("OnFree", f);
  }
  template <typename R, typename D>
  requires std::is_same_v<R, char *> || std::is_same_v<R, const char *>
  void OnGetString(R (*f)(Class *, D, char *, void *, bool *)) { Standard("OnGetString", f); }
  template <typename D>
  void OnGetDataFromString(bool (*f)(Class *, D, const char *)) {
    Standard("OnGetDataFromString", f);
  }
  template <typename D>
  void OnSerialize(void (*f)(Class *, D, Instance *)) {
    Standard("OnSerialize", f);
  }
  template <typename D>
  void OnUnserialize(void (*f)(Class *, D, Instance *)) {
    Standard("OnUnserialize", f);
  }
  /* Display and editing belong to the GUI, whose types are not known here: the class and the
     value come first. */
  template <typename R, typename... A>
  void OnDisplay(R (*f)(Class *, A...)) {
    Standard("OnDisplay", f);
  }
  template <typename R, typename... A>
  void OnEdit(R (*f)(Class *, A...)) {
    Standard("OnEdit", f);
  }
  template <typename R, typename... A>
  void OnSaveEdit(R (*f)(Class *, A...)) {
    Standard("OnSaveEdit", f);
  }

  /* This class's value of a class property of its own or of a base, given as the property's
     type: ClassLevelValue(GlobalSettingsDriver::name, "JSON"). A class whose chain is complete
     must have the property; a class registered before a base waits for it, and the check with
     it (CheckWaitingClassValues, runtimeClass.cpp). */
  template <typename T>
  void ClassLevelValue(const ClassPropertyRef<T> & property, std::type_identity_t<T> value) {
    if (!registering) return;
    if (!eClass_FindClassProperty(cls, property.name) && ChainComplete(cls)) {
      Diagnose(message::classValueWithoutProperty, property.name, ClassName(), property.name);
      Fail();
      return;
    }
    eClass_SetProperty(cls, property.name, ClassPropertyRef<T>::ToStored(value));
    if (!ChainComplete(cls)) WaitForClassValue(cls, property.name);
  }

  /* A named value of an enumeration (the `values` table of a declaration lists them too). */
  void Value(const char * name, int value) {
    if (registering) eEnum_AddFixedValue(cls, name, value);
  }

  /* A field of a bit class (the `bits` table of a declaration lists them too). */
  void Bits(const BitField & field, AccessMode access = publicAccess) {
    if (!registering) return;
    BitMember * member = eClass_AddBitMember(cls, field.name, field.type, field.width, field.position, access);
    if (!member) {
      Diagnose(message::bitFieldRefused, field.name, ClassName());
      Fail();
    } else if (member->mask != field.Mask()) {
      Diagnose(message::bitFieldMisplaced, field.name, ClassName(), (unsigned long long)member->mask,
               (unsigned long long)field.Mask());
      Fail();
    }
  }

  /* Template parameters, in order; a null default means the argument must be given. */
  void TypeParameter(const char * name, const char * defaultType = nullptr, const char * baseType = nullptr) {
    ClassTemplateArgument fallback{};
    fallback.dataTypeString = const_cast<char *>(defaultType);
    AddTemplateParameter(name, TemplateParameterType::type, baseType, defaultType ? &fallback : nullptr);
  }
  void ExpressionParameter(const char * name, const char * dataType) {
    AddTemplateParameter(name, TemplateParameterType::expression, dataType, nullptr);
  }
  void ExpressionParameter(const char * name, const char * dataType, DataValue defaultValue) {
    ClassTemplateArgument fallback{};
    fallback.expression = defaultValue;
    AddTemplateParameter(name, TemplateParameterType::expression, dataType, &fallback);
  }
  void IdentifierParameter(const char * name, TemplateMemberType memberType, const char * defaultMember = nullptr) {
    ClassTemplateArgument fallback{};
    fallback.memberString = const_cast<char *>(defaultMember);
    AddTemplateParameter(name, TemplateParameterType::identifier,
                         reinterpret_cast<const void *>(static_cast<intptr_t>(memberType)),
                         defaultMember ? &fallback : nullptr);
  }

  /* A method called directly from C++ and published for reflection (also on a class registered
     elsewhere: the data widgets' list-box methods of the data-access rows and tables). */
  template <typename Entry>
  requires std::is_pointer_v<Entry>
  void Method(const char * name, const char * prototype, Entry function, AccessMode access = publicAccess) {
    if (registering) Check(eClass_AddMethod(cls, name, prototype, AsEntry(function), access) != nullptr, name);
  }

  /* The same, named by its prototype: Method("bool Next()", Iterator_Next). */
  template <typename Entry>
  requires std::is_pointer_v<Entry>
  void Method(const char * prototype, Entry function, AccessMode access = publicAccess) {
    PrototypeName found = FindPrototypeName(prototype);
    char name[64] = {};
    if (found.length < sizeof name) memcpy(name, found.start, found.length);
    Check(name[0] != '\0', prototype);
    Method(name, prototype, function, access);
  }

  /* False when an entry could not be registered or resolved, or a member's registered offset
     differs from the C++ layout. */
  bool Succeeded() const { return ok; }

  /* Marks the walk failed; the caller has said why (Diagnose). */
  void Fail() { ok = false; }

  /* The class's name for messages. */
  const char * ClassName() const { return cls && cls->fullName ? cls->fullName : "(none)"; }

 protected:
  template <typename F>
  void Standard(const char * name, F function) {
    if (registering) Check(eClass_AddMethod(cls, name, nullptr, AsEntry(function), publicAccess) != nullptr, name);
  }

  void AddClassProperty(const char * name, const char * type, void * set, void * get) {
    if (registering) {
      if (!eClass_AddClassProperty(cls, name, type, set, get)) {
        Diagnose(message::classPropertyRefused, name, ClassName());
        Fail();
      }
    } else if (!eClass_FindClassProperty(cls, name)) {
      Diagnose(message::classPropertyNotFound, name, ClassName());
      Fail();
    }
  }

  void AddTemplateParameter(const char * name, TemplateParameterType type, const void * info,
                            const ClassTemplateArgument * fallback) {
    if (!registering) return;
    Check(eClass_AddTemplateParameter(cls, name, type, info, fallback) != nullptr, name);
    templateParameters = true;
  }

  void Check(bool passed, const char * entry) {
    if (passed) return;
    ok = false;
    Diagnose(message::declarationMismatch, entry, cls ? cls->fullName : "(none)");
  }

  Class * cls;
  Module * module;
  bool registering;
  bool ok = true;
  bool templateParameters = false;
};

}  // namespace zovra::com
