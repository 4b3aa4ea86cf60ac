/* The setters and getters the form registers for a declaration's properties: the wrapper that
 * tells the watchers after every setter, the accessors generated from a field, a flag or a field of
 * the class data, and the options of a property being registered.
 */
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "object/core/diagnostics.h"
#include "object/form/classDeclaration.h"
#include "object/form/classEntries.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "object/form/handles.h"

namespace zovra::com {

/* Tells the property's watchers, the instance's and its classes' self-watchers, that the
   property of `self` changed. The form calls it after every setter it registers (NotifyingSetter);
   setters never call it themselves. */
inline void NotifyWatchers(Instance * self, Property * property) {
  eInstance_FireSelfWatchers(self, property);
  eInstance_FireWatchers(self, property);
}

/* The setter the form registers for a setter of an instance property: the declaration's own
   setter, then the watcher notification, so that every set - through the handle, or through the
   record as the registry, JSON and settings set properties - tells the watchers once, after the
   value is stored. `record` is the property handle the setter was registered for; one setter
   serves one property.
   A watched instance is held while its setter and its watchers run: a setter may let go of the
   last reference to its own object (a row leaving its table), which then goes after the
   watchers have heard of the change, not before. */
template <auto Set>
struct NotifyingSetter;

template <typename Value, void (*Set)(Instance *, Value)>
struct NotifyingSetter<Set> {
  static inline Property ** record = nullptr;

  static void Call(Instance * self, Value value) {
    Property * property = *record;
    if (!self || !property || (!property->isWatchable && !property->selfWatchable)) {
      Set(self, value); /* nobody to tell */
      return;
    }
    int held = __atomic_fetch_add(&self->_refCount, 1, __ATOMIC_SEQ_CST);
    Set(self, value);
    NotifyWatchers(self, property);
    if (__atomic_sub_fetch(&self->_refCount, 1, __ATOMIC_SEQ_CST) <= 0 && held > 0) eInstance_Delete(self);
  }
};

/* The data struct of a declaration; a declaration without one (an enumeration, a bit class) has
   no data. */
struct NoData {};
template <typename Self>
struct DataOfDeclaration {
  using Type = NoData;
};
template <typename Self>
requires requires { typename Self::Data; }
struct DataOfDeclaration<Self> {
  using Type = typename Self::Data;
};

/* Options of a property being registered: its category, watchability and is-set test. They do
   nothing while a class is only resolved. */
template <typename Object>
class PropertyOptions {
 public:
  PropertyOptions(Property * property, ClassEntries * entries) : property(property), entries(entries) {}

  /* The designer group the property is shown in; the text is the declaration's own and stays
     with it (the record does not own it). */
  PropertyOptions & Category(const char * category) {
    if (property) property->category = const_cast<char *>(category);
    return *this;
  }
  /* Instances reserve a watcher list for the property. A class without data of its own, or one
     with instances already made, cannot give them one: the registry says why, and the
     declaration is refused. */
  PropertyOptions & Watchable() {
    if (!property) return *this;
    eProperty_Watchable(property);
    if (!property->isWatchable) entries->Fail();
    return *this;
  }
  /* Whether the property's value differs from what a designer leaves out. */
  PropertyOptions & IsSet(bool (*isSet)(ObjectArgument<Object>)) {
    if (property) property->IsSet = reinterpret_cast<Function>(isSet);
    return *this;
  }

 private:
  Property * property;
  ClassEntries * entries;
};

/* The generated accessors of a property kept in a data field (a PropertyRef's value, or a
   StructPropertyRef's structure such as a Size or a Box). The form wraps the setter like any
   other (NotifyingSetter). */
template <typename Self, auto Field, typename Ref>
struct FieldAccessors;

template <typename Self, auto Field, typename T, typename Object>
struct FieldAccessors<Self, Field, PropertyRef<T, Object>> {
  static void Set(Object * self, T value) {
    using Stored = std::remove_reference_t<decltype(Self::Of(self)->*Field)>;
    Self::Of(self)->*Field = static_cast<Stored>(value);
  }
  static T Get(Object * self) { return static_cast<T>(Self::Of(self)->*Field); }
};

template <typename Self, auto Field, typename T, typename Object>
struct FieldAccessors<Self, Field, StructPropertyRef<T, Object>> {
  static void Set(Object * self, const T * value) { Self::Of(self)->*Field = *value; }
  static void Get(Object * self, T * value) { *value = Self::Of(self)->*Field; }
};

/* The generated accessors of a property kept in a flag (a BitField) of a data field. */
template <typename Self, auto Field, const BitField & Bit, typename T, typename Object>
struct FlagAccessors {
  static void Set(Object * self, T value) {
    auto & word = Self::Of(self)->*Field;
    using Word = std::remove_reference_t<decltype(word)>;
    word = static_cast<Word>(Bit.Set(static_cast<uint64_t>(word), static_cast<uint64_t>(value)));
  }
  static T Get(Object * self) { return static_cast<T>(Bit.Get(static_cast<uint64_t>(Self::Of(self)->*Field))); }
};

/* Which generated accessors a property has. */
enum class Access { readWrite, readOnly, writeOnly };

/* A setter or getter given to the form as a template argument: a function, or null for none. */
template <auto F>
concept AccessorEntry = std::is_pointer_v<decltype(F)> || std::is_null_pointer_v<decltype(F)>;

/* The generated accessors of a class property kept in a field of the class data (ClassData).
   Both are asked of a class, this one or a derived one, and reach that class's own copy of the
   field; pointers travel through the 64-bit value as pointer-sized integers. */
template <typename Self, auto Field>
struct ClassFieldAccessors {
  static void Set(Class * cls, int64 value) {
    auto & field = Self::ClassDataOf(cls)->*Field;
    using Stored = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_pointer_v<Stored>)
      field = reinterpret_cast<Stored>((intptr_t)value);
    else
      field = static_cast<Stored>(value);
  }
  static int64 Get(Class * cls) {
    auto & field = Self::ClassDataOf(cls)->*Field;
    using Stored = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_pointer_v<Stored>)
      return (int64)(intptr_t)field;
    else
      return (int64)field;
  }
};

}  // namespace zovra::com
