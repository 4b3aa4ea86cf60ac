/* Declaring a run-time class in C++.
 *
 * A run-time class is declared once, as a C++ struct deriving from RuntimeClass<Self>:
 *   - its `Data` struct is the class's own data, found inside an instance at the class's
 *     registered `offset` (which may move at run time, so it is read on every access);
 *   - its static `VirtualMethod` and `PropertyRef` objects name the virtual methods and properties
 *     (with their registered prototype texts) and carry the slot number or Property record that was
 *     resolved for them, so that C++ calls go through the instance's virtual table;
 *   - its static `Describe(ClassBuilder &)` lists members, methods, virtual methods and properties
 *     in registration order. The same description either registers the class
 *     (RegisterRuntimeClass) or, in a module that uses a class registered elsewhere, resolves it
 *     by name (ResolveRuntimeClass).
 * Data members are registered from pointers to the Data struct's fields: their size and alignment
 * come from the C++ type, and the offset the registry computes is checked against the C++ layout,
 * so the struct and the registration cannot drift apart.
 *
 * Example (the test class of tests/object/runtimeClassTest.cpp):
 *
 *   struct Counter : RuntimeClass<Counter> {
 *     static constexpr ClassDeclaration declaration{"demo::Counter", "", normalClass};
 *     struct Data { int value; char * label; };
 *     static inline VirtualMethod<int(Instance *, int)> Add{"Add", "int Add(int amount)"};
 *     static inline PropertyRef<int> value{"value", "int"};
 *     static void Describe(ClassBuilder<Counter> & c) {
 *       c.Member("value", "int", &Data::value);
 *       c.Member("label", "char *", &Data::label);
 *       c.Virtual(Add, Counter_Add);
 *       c.Property(value, Counter_SetValue, Counter_GetValue);
 *     }
 *   };
 *   RegisterRuntimeClass<Counter>(module);  // or ResolveRuntimeClass<Counter>(module) elsewhere
 *   Instance * c = Counter::New();
 *   Counter::Add(c, 5);                      // through c's table, at Add's slot
 *   Counter::Of(c)->label;                   // the data at the class's offset
 */
#pragma once

#include <cstddef>
#include <cstdio>
#include <type_traits>

#include "object/memory.h"
#include "object/registry.h"

namespace zovra::com {

/* Name, base and category of a run-time class, as handed to eSystem_RegisterClass. */
struct ClassDeclaration {
  const char * name;               /* full name, with its name-space prefix */
  const char * baseName;           /* "" for the category's default base */
  ClassType type;
  AccessMode declMode = baseSystemAccess;
  AccessMode inheritanceAccess = publicAccess;
};

template<typename Signature> struct VirtualMethod;

/* A virtual method of a run-time class: its name, its prototype text and, once registered or
   resolved, its slot. Calling it calls the function in the instance's table at that slot (the
   static class's table for a null instance), so per-instance overrides and evolved instances are
   honoured. */
template<typename Result, typename... Args>
struct VirtualMethod<Result(Instance *, Args...)> {
  using Body = Result (*)(Instance *, Args...);

  const char * name;
  const char * prototype;
  int vid = -1;                      /* the slot; -1 until registered or resolved */
  Class ** owner = nullptr;          /* the declaring class's reference, for null instances */

  Result operator()(Instance * self, Args... args) const
  {
    Function * table = self ? self->_vTbl : (*owner)->_vTbl;
    return ((Body)table[vid])(self, args...);
  }
};

/* A property of a run-time class: name, type text and, once registered or resolved, its record.
   Set and Get call the registered setter and getter. */
template<typename T>
struct PropertyRef {
  using Setter = void (*)(Instance *, T);
  using Getter = T (*)(Instance *);

  const char * name;
  const char * type;
  Property * property = nullptr;     /* null until registered or resolved */

  void Set(Instance * self, T value) const { ((Setter)property->Set)(self, value); }
  T Get(Instance * self) const { return ((Getter)property->Get)(self); }
};

/* Every setter ends by telling the property's watchers. */
inline void NotifyWatchers(Instance * self, Property * property)
{
  eInstance_FireSelfWatchers(self, property);
  eInstance_FireWatchers(self, property);
}

template<typename T>
inline void * AsEntry(T function) { return reinterpret_cast<void *>(function); }

/* Walks a class description, either registering each entry into the class or resolving it by
   name from a module that uses the class. */
template<typename Self>
class ClassBuilder {
public:
  using Data = typename Self::Data;

  ClassBuilder(Class * cls, Module * module, bool registering)
    : cls(cls), module(module), registering(registering) {}

  /* A data member from a field of Data, with the C++ size and alignment of the field. */
  template<typename Field>
  void Member(const char * name, const char * type, Field Data::*field,
              AccessMode access = publicAccess)
  {
    int cppOffset = OffsetOf(field);
    if(registering) {
      DataMember * member = eClass_AddDataMember(cls, name, type, sizeof(Field), alignof(Field),
                                                 access);
      Check(member && member->offset == cppOffset, name);
    } else {
      unsigned int offset = 0;
      /* Asked as the class's own module: private members are part of the layout too. */
      DataMember * member = eClass_FindDataMemberAndOffset(cls, name, &offset, cls->module,
                                                           nullptr, nullptr);
      Check(member && (int)offset == cppOffset, name);
    }
  }

  /* A new virtual method of this class, with its body (null: the default that answers true). */
  template<typename Signature>
  void Virtual(VirtualMethod<Signature> & method,
               typename VirtualMethod<Signature>::Body body = nullptr,
               AccessMode access = publicAccess)
  {
    zovra::com::Method * record = registering
      ? eClass_AddVirtualMethod(cls, method.name, method.prototype, AsEntry(body), access)
      : eClass_FindMethod(cls, method.name, module);
    Check(record && record->type == virtualMethod, method.name);
    if(record) method.vid = record->vid;
    method.owner = &Self::_class;
  }

  /* This class's own body for a virtual method inherited from a base. */
  template<typename Signature>
  void Override(const VirtualMethod<Signature> & method,
                typename VirtualMethod<Signature>::Body body)
  {
    if(registering)
      Check(eClass_AddMethod(cls, method.name, nullptr, AsEntry(body), publicAccess) != nullptr,
            method.name);
  }

  /* A method called directly from C++ and published for reflection. */
  template<typename Entry>
  void Method(const char * name, const char * prototype, Entry function,
              AccessMode access = publicAccess)
  {
    if(registering)
      Check(eClass_AddMethod(cls, name, prototype, AsEntry(function), access) != nullptr, name);
  }

  template<typename T>
  void Property(PropertyRef<T> & property, typename PropertyRef<T>::Setter set,
                typename PropertyRef<T>::Getter get, AccessMode access = publicAccess)
  {
    property.property = registering
      ? eClass_AddProperty(cls, property.name, property.type, AsEntry(set), AsEntry(get), access)
      : eClass_FindProperty(cls, property.name, module);
    Check(property.property != nullptr, property.name);
  }

  /* False when an entry could not be registered or resolved, or a member's registered offset
     differs from the C++ layout. */
  bool Succeeded() const { return ok; }

private:
  template<typename Field>
  static int OffsetOf(Field Data::*field)
  {
    alignas(Data) static unsigned char storage[sizeof(Data)];
    Data * data = reinterpret_cast<Data *>(storage);
    return (int)(reinterpret_cast<unsigned char *>(&(data->*field)) - storage);
  }

  void Check(bool passed, const char * entry)
  {
    if(passed) return;
    ok = false;
    printf("error: %s of class %s does not match its declaration\n", entry, cls->fullName);
  }

  Class * cls;
  Module * module;
  bool registering;
  bool ok = true;
};

/* The base of every C++ declaration of a run-time class. Self provides `declaration`, `Data` and
   `Describe`, and optionally `static bool Construct(Instance *)` and
   `static void Destruct(Instance *)`. */
template<typename Self>
struct RuntimeClass {
  /* The registered class, once registered or resolved. */
  static inline Class * _class = nullptr;

  /* The class's own data inside an instance (or inside a noHead block). */
  static auto Of(void * instance)  /* deduced: Self is incomplete where this is declared */
  {
    return reinterpret_cast<typename Self::Data *>(static_cast<byte *>(instance) +
                                                   _class->offset);
  }

  static Instance * New() { return eInstance_New(_class); }

  /* Frees a block of a noHead class made by New() (a noHead block has no header, so
     eInstance_Delete cannot be used): runs each class's destructor, most derived first, takes back
     the counts its construction gave, then frees the memory. Null does nothing. */
  static void DeleteBlock(void * block)
  {
    if(!block) return;
    for(Class * c = _class; c; c = c->base) {
      if(c->Destructor) c->Destructor(block);
      c->count--;
    }
    eSystem_Delete(block);
  }
};

template<typename Self>
constexpr bool (*ConstructorOf())(void *)
{
  if constexpr(requires(Instance * i) { Self::Construct(i); })
    return [](void * instance) -> bool { return Self::Construct(static_cast<Instance *>(instance)); };
  else
    return nullptr;
}

template<typename Self>
constexpr void (*DestructorOf())(void *)
{
  if constexpr(requires(Instance * i) { Self::Destruct(i); })
    return [](void * instance) { Self::Destruct(static_cast<Instance *>(instance)); };
  else
    return nullptr;
}

/* Registers the class declared by Self into `module`, with everything its description lists.
   Answers the class, or null when the registry refused it or an entry. */
template<typename Self>
Class * RegisterRuntimeClass(Module * module)
{
  const ClassDeclaration & d = Self::declaration;
  using Data = typename Self::Data;
  int size = std::is_empty_v<Data> ? 0 : (int)sizeof(Data);
  Class * cls = eSystem_RegisterClass(d.type, d.name, d.baseName, size, 0, ConstructorOf<Self>(),
                                      DestructorOf<Self>(), module, d.declMode,
                                      d.inheritanceAccess);
  Self::_class = cls;
  if(!cls) return nullptr;
  /* The data starts where C++ would put a Data: at a multiple of its alignment. */
  eClass_AlignData(cls, alignof(Data));
  ClassBuilder<Self> builder(cls, module, true);
  Self::Describe(builder);
  return builder.Succeeded() ? cls : nullptr;
}

/* Finds the class declared by Self as `module` sees it, and resolves its slots, properties and
   member offsets by name. Answers the class, or null when something is missing. */
template<typename Self>
Class * ResolveRuntimeClass(Module * module)
{
  Class * cls = eSystem_FindClass(module, Self::declaration.name);
  Self::_class = cls;
  if(!cls) return nullptr;
  ClassBuilder<Self> builder(cls, module, false);
  Self::Describe(builder);
  return builder.Succeeded() ? cls : nullptr;
}

}  // namespace zovra::com
