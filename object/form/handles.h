/* The handles C++ code calls a run-time class through.
 *
 * A declaration's static VirtualMethod, ClassVirtual, PropertyRef and StructPropertyRef objects
 * name its virtual methods and properties and, once the class is registered or resolved, keep the
 * registry's records: a call reads the method's current slot and the property's setter or getter
 * from them, so it follows whatever the registry did to the class since (runtimeClass.h).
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

namespace zovra::com {

/* What a debug build stops on: a call through a handle that was never filled, or was unset when
   its class went. Stops with the message (Diagnose) naming the method or property and, when the
   handle knows it, its class. */
enum class UnresolvedCall { slot, setter, getter };
[[noreturn]] void StopUnresolvedCall(UnresolvedCall kind, const char * name, const Class * cls = nullptr);

/* What an empty slot holds (registry.h): the default function, which answers true. */
inline Function EmptySlot() { return reinterpret_cast<Function>(&DefaultFunction); }

/* What a typed call answers for an empty slot: true when the result is a bool, as the default
   function does, and a zero value of any other result type (not the default function's true read
   as a number or a pointer). */
template <typename Result>
Result EmptySlotResult() {
  if constexpr (std::is_same_v<Result, bool>)
    return true;
  else if constexpr (!std::is_void_v<Result>)
    return Result();
}

/* What every slot handle keeps: the name, the prototype text and, once registered or resolved,
   the method record. The slot is read from the record at each call, as a class's data is read
   from its `offset`: the registry moves a class's slots (and its records' `vid`) when a base
   registered after it is completed, so a number copied at registration would go stale. */
struct SlotHandle {
  const char * name;
  const char * prototype;
  Method * method = nullptr;        /* the record; null until registered or resolved */
  const char * className = nullptr; /* the declaring class's name, once described */
  char ownName[64] = {};            /* the name taken from the prototype, when not given apart */

  SlotHandle(const char * name, const char * prototype) : name(name), prototype(prototype) {}
  /* The name is the one the prototype text declares: "int Add(int amount)" is Add. */
  explicit SlotHandle(const char * prototype) : name(ownName), prototype(prototype) {
    PrototypeName found = FindPrototypeName(prototype);
    if (found.length < sizeof ownName) memcpy(ownName, found.start, found.length);
  }
  SlotHandle(const SlotHandle &) = delete;
  SlotHandle & operator=(const SlotHandle &) = delete;

  /* The slot, -1 while unset. */
  int Slot() const { return method ? method->vid : -1; }

 protected:
  /* The function `cls`'s `table` holds at the slot, or null when the handle is unset or the
     class has no such slot; debug builds stop on that instead. */
  Function BodyIn(const Class * cls, Function * table) const {
    const int vid = Slot();
    if (vid < 0 || !table || !cls || vid >= cls->vTblSize) {
#ifndef NDEBUG
      StopUnresolvedCall(UnresolvedCall::slot, name);
#endif
      return nullptr;
    }
    return table[vid];
  }

  /* The body `cls`'s own table holds at the slot; null when the handle is unset, the class has
     no such slot or the slot is empty. No stop here: asking a class that lacks the slot is an
     answer, not a fault. */
  Function BodyOfClass(const Class * cls) const {
    const int vid = Slot();
    if (!cls || !cls->_vTbl || vid < 0 || vid >= cls->vTblSize || cls->_vTbl[vid] == EmptySlot()) return nullptr;
    return cls->_vTbl[vid];
  }
};

template <typename Signature>
struct VirtualMethod;

/* A virtual method of a run-time class. Calling it calls the function in the instance's table
   at the method's slot (the static class's table for a null instance), so per-instance overrides
   and evolved instances are honoured. An empty slot answers as EmptySlotResult says. */
template <typename Result, typename... Args>
struct VirtualMethod<Result(Instance *, Args...)> : SlotHandle {
  using Body = Result (*)(Instance *, Args...);

  static constexpr int parameterCount = (int)sizeof...(Args);

  Class ** owner = nullptr; /* the declaring class's reference, for null instances */

  using SlotHandle::SlotHandle;

  Result operator()(Instance * self, Args... args) const {
    Function body = SlotBody(self);
    if (!body || body == EmptySlot()) return EmptySlotResult<Result>();
    return ((Body)body)(self, args...);
  }

  /* Gives `instance` its own body for this slot (its table becomes a private copy, as
     eInstance_SetMethod makes); null puts the empty slot back. The body's type is the slot's, so
     a body with other parameters or another result does not compile, where a cast to void *
     would. */
  void SetOn(Instance * instance, Body body) const {
    eInstance_SetMethod(instance, name, body ? reinterpret_cast<void *>(body) : nullptr);
  }

  /* The body `instance`'s table holds at this slot (its own or its class's), null for an empty
     slot: what a hook that stands in front of the slot for a while keeps, to put back later with
     SetOn. */
  Body BodyOn(Instance * instance) const {
    Function body = SlotBody(instance);
    return body == EmptySlot() ? nullptr : (Body)body;
  }

  /* The body `cls` itself has in this slot, typed; null when it has none (no such slot, or an
     empty one). What an override calls to run its base class's body, whatever the instance's
     own table holds: `if (auto body = Window::OnCreate.Of(Window::_class)) body(self, ...)`. */
  Body Of(const Class * cls) const { return (Body)BodyOfClass(cls); }

  /* Calls the body in `tableOwner`'s table with `object` as the object it runs on: for methods
     whose object is not the instance that holds them (a file monitor's notifications run on the
     monitor's userData). An empty slot answers as above. */
  Result Through(Instance * tableOwner, Instance * object, Args... args) const {
    Function body = SlotBody(tableOwner);
    if (!body || body == EmptySlot()) return EmptySlotResult<Result>();
    return ((Body)body)(object, args...);
  }

 private:
  Function SlotBody(Instance * self) const {
    if (self) return BodyIn(self->_class, self->_vTbl);
    Class * cls = owner ? *owner : nullptr;
    return BodyIn(cls, cls ? cls->_vTbl : nullptr);
  }
};

/* The calling convention of slots that code outside the process calls, as COM calls an
   interface's methods: standard-call on i686, the one convention on x86_64. */
#if defined(__i386__)
#define ZOVRA_STDCALL __attribute__((stdcall))
#else
#define ZOVRA_STDCALL
#endif

template <typename Signature>
struct StdCallMethod;

/* A virtual method whose bodies are standard-call functions: the slots of a class laid out as a
   COM interface (a root declared with ClassFlags::emptyVirtualTable puts its descendants' first
   slot at 0, so the instance's table is the interface's). Called like a VirtualMethod. */
template <typename Result, typename... Args>
struct StdCallMethod<Result(Instance *, Args...)> : SlotHandle {
  using Body = Result(ZOVRA_STDCALL *)(Instance *, Args...);

  static constexpr int parameterCount = (int)sizeof...(Args);

  Class ** owner = nullptr;

  using SlotHandle::SlotHandle;

  Result operator()(Instance * self, Args... args) const {
    Function body = self ? BodyIn(self->_class, self->_vTbl) : nullptr;
    if (!body || body == EmptySlot()) return EmptySlotResult<Result>();
    return ((Body)body)(self, args...);
  }
};

/* A virtual method called without an object: a class-level operation (the file system's Open).
   Its body takes the arguments alone; a call goes through the table of the class it is asked of,
   so that a derived class's body answers. An empty slot answers as VirtualMethod's does; debug
   builds stop on an unset handle or a class without the slot, release builds answer as for an
   empty slot. */
template <typename Signature>
struct ClassVirtual;

template <typename Result, typename... Args>
struct ClassVirtual<Result(Args...)> : SlotHandle {
  using Body = Result (*)(Args...);
  static constexpr int parameterCount = (int)sizeof...(Args);

  explicit ClassVirtual(const char * prototype) : SlotHandle(prototype) {}

  /* The body `cls` has in this slot; null when it has none (no such slot, or an empty one). */
  Body Of(const Class * cls) const { return (Body)BodyOfClass(cls); }
  Result operator()(const Class * cls, Args... args) const {
    Function body = BodyIn(cls, cls ? cls->_vTbl : nullptr);
    if (!body || body == EmptySlot()) return EmptySlotResult<Result>();
    return ((Body)body)(args...);
  }
};

/* The object of a unit class's property: the unit's value, of C++ type V. */
template <typename V>
struct UnitValue {
  using Type = V;
};

template <typename Object>
inline constexpr bool isUnitValue = false;
template <typename V>
inline constexpr bool isUnitValue<UnitValue<V>> = true;

template <typename Object>
struct ObjectArgumentOf {
  using Type = Object *;
};
template <typename V>
struct ObjectArgumentOf<UnitValue<V>> {
  static_assert(sizeof(V) <= sizeof(void *),
                "a unit value is passed where reflection passes an object's address: it must fit a pointer");
  using Type = V;
};

/* How a property's functions are given its object: instances, structures, headerless blocks and
   the values of bit classes by address; a unit's value by value, as the registry hands unit values
   to their properties (a unit has no object apart from its value: the getter is called with the
   value, the setter with the value and the property's new one). Reflection passes the object in
   a pointer-sized argument, so a unit value must fit one to arrive the same on both targets. */
template <typename Object>
using ObjectArgument = typename ObjectArgumentOf<Object>::Type;

/* A property of a run-time class: name, type text and, once registered or resolved, its record.
   Set and Get call the registered setter and getter. `Object` is Instance, a structure's or a
   headerless block's C++ type, a bit class's value type, or a unit's value (`PropertyRef<const
   char *, UnitValue<uint>>` for a property of a record id). */
template <typename T, typename Object = Instance>
struct PropertyRef {
  using Value = T;
  using ObjectType = Object;
  using ObjectArg = ObjectArgument<Object>;
  using Setter = void (*)(ObjectArg, T);
  using Getter = T (*)(ObjectArg);

  const char * name;
  const char * type;
  Property * property = nullptr; /* null until registered or resolved */

  void Set(ObjectArg self, T value) const {
#ifndef NDEBUG
    if (!property || !property->Set)
      StopUnresolvedCall(UnresolvedCall::setter, name, property ? property->_class : nullptr);
#endif
    ((Setter)property->Set)(self, value);
  }
  T Get(ObjectArg self) const {
#ifndef NDEBUG
    if (!property || !property->Get)
      StopUnresolvedCall(UnresolvedCall::getter, name, property ? property->_class : nullptr);
#endif
    return ((Getter)property->Get)(self);
  }
};

/* A property whose value is a structure: the setter takes the value's address and the getter
   fills a structure the caller provides, as the registry's struct-valued properties do. Its
   object is given as a PropertyRef's is. */
template <typename T, typename Object = Instance>
struct StructPropertyRef {
  using Value = T;
  using ObjectType = Object;
  using ObjectArg = ObjectArgument<Object>;
  using Setter = void (*)(ObjectArg, const T *);
  using Getter = void (*)(ObjectArg, T *);

  const char * name;
  const char * type;
  Property * property = nullptr; /* null until registered or resolved */

  void Set(ObjectArg self, const T & value) const {
#ifndef NDEBUG
    if (!property || !property->Set)
      StopUnresolvedCall(UnresolvedCall::setter, name, property ? property->_class : nullptr);
#endif
    ((Setter)property->Set)(self, &value);
  }
  T Get(ObjectArg self) const {
#ifndef NDEBUG
    if (!property || !property->Get)
      StopUnresolvedCall(UnresolvedCall::getter, name, property ? property->_class : nullptr);
#endif
    T value{};
    ((Getter)property->Get)(self, &value);
    return value;
  }
};

}  // namespace zovra::com
