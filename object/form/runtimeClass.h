/* Declaring a run-time class in C++.
 *
 * A run-time class is declared once, as a C++ struct deriving from RuntimeClass<Self>:
 *   - its `Data` struct is the class's own data, found inside an instance at the class's
 *     registered `offset` (which may move at run time, so it is read on every access);
 *   - its static `VirtualMethod` and `PropertyRef` objects name the virtual methods and properties
 *     (with their registered prototype texts) and carry the Method or Property record that was
 *     resolved for them; calls read the method's slot from its record each time (it moves when a
 *     base registered after the class is completed) and go through the instance's virtual table;
 *   - its static `Describe(ClassBuilder &)` lists members, methods, virtual methods and properties
 *     in registration order. The same description either registers the class
 *     (RegisterRuntimeClass) or, in a module that uses a class registered elsewhere, resolves it
 *     by name (ResolveRuntimeClass).
 * Data members are registered from pointers to the Data struct's fields: their size and alignment
 * come from the C++ type, and the offset the registry computes is checked against the C++ layout,
 * so the struct and the registration cannot drift apart.
 *
 * The handles (`_class`, method records, property records) live as long as the class they were
 * filled from, the first one: the same code registered into a further module while that class
 * lives leaves them the first module's, and so does that module's unload. A registration or
 * resolution that fails leaves them unset (or bound as they were), and they are unset again when
 * the class is unregistered (its module released), so a declaration can be registered, unloaded
 * and registered again. Debug builds stop with a message on a call through an unset handle
 * instead of jumping through garbage.
 *
 * The same form says everything else a class can be: class-level settings and class data
 * (classDeclaration.h), enumeration values and bit fields as tables, properties generated from a
 * field or a flag bit, struct-valued properties, properties of a unit's value (UnitValue),
 * member groups, derived structures, template parameters, class-level operations (ClassVirtual)
 * and typed overrides of the standard methods (classEntries.h). docs/architecture.md shows each
 * with a class of the tree.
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
 *       c.Property<Counter_SetValue, Counter_GetValue>(value);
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
#include <cstring>
#include <type_traits>
#include <vector>

#include "object/core/diagnostics.h"
#include "object/form/accessors.h"
#include "object/form/bindings.h"
#include "object/form/classDeclaration.h"
#include "object/form/classEntries.h"
#include "object/form/handles.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"

namespace zovra::com {

/* `size` bytes at `offset` in `cls`'s own class data are its own: a class derived from it gets
   them zeroed (runtimeClass.cpp). */
void KeepOwnClassData(Class * cls, int offset, int size);

/* Walks a class description, either registering each entry into the class or resolving it by
   name from a module that uses the class. The entries that only exist at registration (standard
   methods, enumeration values, bit fields, template parameters) do nothing while resolving. */
template <typename Self>
class ClassBuilder : public ClassEntries {
 public:
  using Data = typename DataOfDeclaration<Self>::Type;

  ClassBuilder(Class * cls, Module * module, bool registering)
      : ClassEntries(cls, module, registering),
        layoutWaits(registering && cls && cls->type == structClass && ForwardBaseOf(cls)) {}

  /* A data member from a field of Data, with the C++ size and alignment of the field. Inside a
     Union or Struct group it joins the group. */
  template <typename Field, typename Owner>
  void Member(const char * name, const char * type, Field Owner::*field, AccessMode access = publicAccess) {
    static_assert(std::is_same_v<Owner, Data> || std::is_base_of_v<Owner, Data>, "a field of the class's Data");
    AddMember(name, type, sizeof(Field), alignof(Field), OffsetOf(static_cast<Field Data::*>(field)), access);
  }

  /* A data member from a field of a struct kept in a field of Data (`&Data::links`,
     `&ListLinks::next`), where the class lists the struct's fields as members of its own. */
  template <typename Outer, typename Owner, typename Field, typename Inner>
  void Member(const char * name, const char * type, Outer Owner::*outer, Field Inner::*field,
              AccessMode access = publicAccess) {
    static_assert(std::is_same_v<Owner, Data> || std::is_base_of_v<Owner, Data>, "a field of the class's Data");
    static_assert(std::is_same_v<Outer, Inner>, "a field of the struct that field holds");
    const int cppOffset = OffsetOf(static_cast<Outer Data::*>(outer)) + OffsetOf(field);
    AddMember(name, type, sizeof(Field), alignof(Field), cppOffset, access);
  }

  /* An anonymous union or struct of members, as C++ declares `union { ... };` inside Data: the
     members listed by `body` join it. Groups nest. */
  template <typename Body>
  void Union(Body body) {
    Group(unionMember, body);
  }
  template <typename Body>
  void Struct(Body body) {
    Group(structMember, body);
  }

  /* A new virtual method of this class, with its body (null: the default that answers true). */
  template <typename Signature>
  void Virtual(VirtualMethod<Signature> & method, typename VirtualMethod<Signature>::Body body = nullptr,
               AccessMode access = publicAccess) {
    CheckPrototype(method.name, method.prototype, VirtualMethod<Signature>::parameterCount);
    AddVirtual(method, AsEntry(body), access);
    method.owner = &Self::_class;
  }

  /* A new standard-call virtual method of this class, with its body. */
  template <typename Signature>
  void Virtual(StdCallMethod<Signature> & method, typename StdCallMethod<Signature>::Body body = nullptr,
               AccessMode access = publicAccess) {
    CheckPrototype(method.name, method.prototype, StdCallMethod<Signature>::parameterCount);
    AddVirtual(method, AsEntry(body), access);
    method.owner = &Self::_class;
  }

  /* A class-level virtual operation of this class, with its body (null: the default). */
  template <typename Signature>
  void Virtual(ClassVirtual<Signature> & method, typename ClassVirtual<Signature>::Body body = nullptr,
               AccessMode access = publicAccess) {
    CheckPrototype(method.name, method.prototype, ClassVirtual<Signature>::parameterCount);
    AddVirtual(method, AsEntry(body), access);
  }

  /* A virtual method of this class's own with the name, prototype and slot of `method` of
     another class: a structure that acts as that class (BuiltInContainer as a Container) fills
     the same slots. The slot must come out where `method` has it, checked at once when that
     class has described it and once it has otherwise; `method` is left as it is. */
  template <typename Signature>
  void VirtualAt(const VirtualMethod<Signature> & method, typename VirtualMethod<Signature>::Body body = nullptr) {
    if (!registering) return;
    zovra::com::Method * record =
        eClass_AddVirtualMethod(cls, method.name, method.prototype, AsEntry(body), publicAccess);
    Check(record && record->type == virtualMethod, method.name);
    if (!record) return;
    if (!method.method) {
      AwaitSharedSlot(cls, &method);
      return;
    }
    if (record->vid == method.Slot()) return;
    Diagnose(message::sharedSlotMismatch, method.name, cls->fullName, record->vid,
             method.className ? method.className : "its model", method.Slot());
    ok = false;
  }

  /* This class's own body for a virtual method inherited from a base. */
  template <typename Signature>
  void Override(const VirtualMethod<Signature> & method, typename VirtualMethod<Signature>::Body body) {
    AddOverride(method, AsEntry(body));
  }

  /* This class's own standard-call body for a method inherited from a base. */
  template <typename Signature>
  void Override(const StdCallMethod<Signature> & method, typename StdCallMethod<Signature>::Body body) {
    AddOverride(method, AsEntry(body));
  }

  /* This class's own body for a class-level operation inherited from a base. */
  template <typename Signature>
  void Override(const ClassVirtual<Signature> & method, typename ClassVirtual<Signature>::Body body) {
    AddOverride(method, AsEntry(body));
  }

  /* A property with a setter and a getter of its own, either of them null for none:
     Property<Window_SetCaption, Window_GetCaption>(caption). The setter is registered wrapped, so
     that the watchers hear of every set (NotifyingSetter). A property without a name converts its
     objects to or from its type. */
  template <auto Set, auto Get, typename Ref>
  requires AccessorEntry<Set> && AccessorEntry<Get> PropertyOptions<typename Ref::ObjectType> Property(
      Ref & property, AccessMode access = publicAccess) {
    static_assert(std::is_null_pointer_v<decltype(Set)> || std::is_convertible_v<decltype(Set), typename Ref::Setter>,
                  "the setter's shape is not the property's");
    static_assert(std::is_null_pointer_v<decltype(Get)> || std::is_convertible_v<decltype(Get), typename Ref::Getter>,
                  "the getter's shape is not the property's");
    return AddProperty(property, SetterEntry<Set>(property), AsEntry(Get), access);
  }

  /* A property kept in a data field, with a generated setter and getter: Property<&Data::id>(id);
     ReadOnly<&Data::id>(id) and WriteOnly<&Data::id>(id) generate one of them. The field holds
     the property's value, or its structure for a StructPropertyRef (a Size, a Box). */
  template <auto Field, typename Ref>
  requires std::is_member_object_pointer_v<decltype(Field)> PropertyOptions<typename Ref::ObjectType> Property(
      Ref & property, AccessMode access = publicAccess) {
    return Generated<FieldAccessors<Self, Field, Ref>, Access::readWrite>(property, access);
  }
  template <auto Field, typename Ref>
  requires std::is_member_object_pointer_v<decltype(Field)> PropertyOptions<typename Ref::ObjectType> ReadOnly(
      Ref & property, AccessMode access = publicAccess) {
    return Generated<FieldAccessors<Self, Field, Ref>, Access::readOnly>(property, access);
  }
  template <auto Field, typename Ref>
  requires std::is_member_object_pointer_v<decltype(Field)> PropertyOptions<typename Ref::ObjectType> WriteOnly(
      Ref & property, AccessMode access = publicAccess) {
    return Generated<FieldAccessors<Self, Field, Ref>, Access::writeOnly>(property, access);
  }

  /* A property kept in a flag of a data field: Property<&Data::flags, WindowBits::modal>(isModal),
     and its read-only and write-only forms. */
  template <auto Field, const BitField & Bit, typename T, typename Object>
  requires std::is_member_object_pointer_v<decltype(Field)> PropertyOptions<Object> Property(
      PropertyRef<T, Object> & property, AccessMode access = publicAccess) {
    return Generated<FlagAccessors<Self, Field, Bit, T, Object>, Access::readWrite>(property, access);
  }
  template <auto Field, const BitField & Bit, typename T, typename Object>
  requires std::is_member_object_pointer_v<decltype(Field)> PropertyOptions<Object> ReadOnly(
      PropertyRef<T, Object> & property, AccessMode access = publicAccess) {
    return Generated<FlagAccessors<Self, Field, Bit, T, Object>, Access::readOnly>(property, access);
  }
  template <auto Field, const BitField & Bit, typename T, typename Object>
  requires std::is_member_object_pointer_v<decltype(Field)> PropertyOptions<Object> WriteOnly(
      PropertyRef<T, Object> & property, AccessMode access = publicAccess) {
    return Generated<FlagAccessors<Self, Field, Bit, T, Object>, Access::writeOnly>(property, access);
  }

  /* A watcher of this class's own on a property, its own or a base's, run after every set of it
     on an instance of this class or of a derived one: Watch(Window::caption, Button_CaptionSet).
     Registered with the class; a derived class's watchers run beside its bases'. */
  template <typename Ref>
  void Watch(const Ref & property, void (*watcher)(Instance * self)) {
    if (registering) eProperty_SelfWatch(cls, property.name, reinterpret_cast<void (*)(void *)>(watcher));
  }

  /* The form with a setter and a getter of its own (classEntries.h) stays in view beside the one
     generated from a field. */
  using ClassEntries::ClassDataProperty;

  /* A class property kept in a field of ClassData: ClassDataProperty<&ClassData::name>(name). The
     generated setter and getter work on the class data of the class they are asked of, so every
     derived class keeps a value of its own. The field must hold the handle's kind of value. */
  template <auto Field, typename T>
  void ClassDataProperty(const ClassPropertyRef<T> & property) {
    using Stored = std::remove_cvref_t<decltype(std::declval<typename Self::ClassData &>().*Field)>;
    static_assert(
        (std::is_pointer_v<Stored> && std::is_pointer_v<T>) || (!std::is_pointer_v<Stored> && !std::is_pointer_v<T>),
        "the class data field does not hold the class property's kind of value");
    using Accessors = ClassFieldAccessors<Self, Field>;
    AddClassProperty(property.name, property.type, AsEntry(&Accessors::Set), AsEntry(&Accessors::Get));
  }

  /* A field of ClassData that each class keeps for itself, such as a block the class owns and
     frees: a class derived from this one starts with it zeroed instead of a copy of the value
     this class holds when the derived class is registered. */
  template <auto Field>
  requires std::is_member_object_pointer_v<decltype(Field)>
  void OwnClassData() {
    using Stored = std::remove_cvref_t<decltype(std::declval<typename Self::ClassData &>().*Field)>;
    if (registering) KeepOwnClassData(cls, OffsetOf(Field), (int)sizeof(Stored));
  }

  /* After the description: closes the template parameters and applies the class-level settings
     of the declaration. */
  void Finish(const ClassDeclaration & d) {
    if (!registering) return;
    if (templateParameters) eClass_DoneAddingTemplateParameters(cls);
    if (d.flags & ClassFlags::fixed) cls->fixed = true;
    if (d.flags & ClassFlags::noExpansion) cls->noExpansion = true;
    if (d.flags & ClassFlags::isRemote) cls->isRemote = true;
    /* Declaration texts live as long as the program; the record does not own them. */
    if (d.designer) cls->designerClass = const_cast<char *>(d.designer);
    if (d.defaultProperty) cls->defaultProperty = const_cast<char *>(d.defaultProperty);
    /* A system class, or a normal class whose value is a plain C pointer (char *), is written
       in C as its own type text and has no instances. */
    if (d.type == systemClass || d.dataType) {
      eSystem_Delete(cls->dataTypeString);
      cls->dataTypeString = zovra::sys::CopyString(d.dataType ? d.dataType : d.name);
      cls->structSize = 0;
    }
    if (d.type == systemClass) {
      if constexpr (!std::is_same_v<Data, NoData>) cls->typeSize = (int)sizeof(Data);
      cls->byValueSystemClass = (d.flags & ClassFlags::byValue) != 0;
    }
    if constexpr (!std::is_empty_v<Data>)
      if (d.type == structClass && !layoutWaits && cls->structSize != (int)sizeof(Data)) {
        Diagnose(message::structureSizeMismatch, ClassName(), cls->structSize, (int)sizeof(Data));
        Fail();
      }
  }

  /* The handles the walk filled (also those of entries that failed). */
  DeclarationHandles & Handles() { return handles; }

  /* A structure registered before a base of its chain: its members are placed behind the base
     only when the base comes, so their offsets and its size are checked then (AwaitLayout). */
  bool LayoutWaits() const { return layoutWaits; }
  std::vector<MemberPlace> & AwaitedMembers() { return awaitedMembers; }

 private:
  template <typename Field, typename Owner>
  static int OffsetOf(Field Owner::*field) {
    alignas(Owner) static unsigned char storage[sizeof(Owner)];
    Owner * data = reinterpret_cast<Owner *>(storage);
    return (int)(reinterpret_cast<unsigned char *>(&(data->*field)) - storage);
  }

  /* Rounds `offset` up to a multiple of `alignment`, as the compiler places a nested group. */
  static int AlignUp(int offset, int alignment) {
    return alignment > 1 ? (offset + alignment - 1) / alignment * alignment : offset;
  }

  template <typename Body>
  void Group(DataMemberType type, Body body) {
    if (!registering) {
      body();
      return;
    }
    DataMember * outer = openGroup;
    DataMember * group = eMember_New(type, publicAccess);
    Check(group != nullptr, "a member group");
    if (!group) return;
    openGroup = group;
    body();
    openGroup = outer;
    if (outer) {
      if (outer->type == structMember) outer->memberOffset = AlignUp(outer->memberOffset, group->structAlignment);
      Check(eMember_AddMember(outer, group), "a member group");
      return;
    }
    cls->memberOffset = AlignUp(cls->memberOffset, group->structAlignment);
    Check(eClass_AddMember(cls, group), "a member group");
    /* The offsets of grouped members are known once the outermost group is placed. */
    for (int i = 0; i < pendingCount; i++) {
      if (layoutWaits)
        awaitedMembers.push_back({pending[i].name, pending[i].offset});
      else
        CheckOffset(pending[i].name, pending[i].offset);
    }
    pendingCount = 0;
  }

  /* Registers a member of the C++ size and alignment given and checks that it lands at
     `cppOffset`; resolving only checks the offset. */
  void AddMember(const char * name, const char * type, unsigned int size, unsigned int alignment, int cppOffset,
                 AccessMode access) {
    if (registering && openGroup) {
      DataMember * member = eMember_AddDataMember(openGroup, name, type, size, alignment, access);
      if (!member || pendingCount == maxPending) {
        Diagnose(message::memberRefused, name, ClassName());
        Fail();
      } else {
        pending[pendingCount++] = {name, cppOffset};
      }
    } else if (registering) {
      DataMember * member = eClass_AddDataMember(cls, name, type, size, alignment, access);
      if (!member) {
        Diagnose(message::memberRefused, name, ClassName());
        Fail();
      } else if (layoutWaits) {
        awaitedMembers.push_back({name, cppOffset});
      } else if (member->offset != cppOffset) {
        Diagnose(message::memberMisplaced, name, ClassName(), member->offset, cppOffset);
        Fail();
      }
    } else {
      CheckOffset(name, cppOffset);
    }
  }

  void CheckOffset(const char * name, int cppOffset) {
    unsigned int offset = 0;
    /* Asked as the class's own module: private members are part of the layout too. */
    DataMember * member = eClass_FindDataMemberAndOffset(cls, name, &offset, cls->module, nullptr, nullptr);
    if (!member) {
      Diagnose(message::memberNotFound, name, ClassName());
      Fail();
    } else if ((int)offset != cppOffset) {
      Diagnose(message::memberMisplaced, name, ClassName(), (int)offset, cppOffset);
      Fail();
    }
  }

  /* A prototype that names the method must name it as declared, and list as many parameters as
     the C++ signature takes after the object. */
  void CheckPrototype(const char * name, const char * prototype, int parameterCount) {
    if (!registering || !prototype) return;
    PrototypeName found = FindPrototypeName(prototype);
    bool named = !found.length || (name && strlen(name) == found.length && !strncmp(name, found.start, found.length));
    int count = PrototypeParameterCount(prototype);
    Check(named && (count < 0 || count == parameterCount), name ? name : prototype);
  }

  template <typename Ref>
  PropertyOptions<typename Ref::ObjectType> AddProperty(Ref & property, void * set, void * get, AccessMode access) {
    const char * key = property.name ? property.name : property.type;
    /* Only a unit has a value for its object: any other class's objects are passed by address. */
    if constexpr (isUnitValue<typename Ref::ObjectType>)
      if (registering && cls && cls->type != unitClass) {
        Diagnose(message::unitPropertyOutsideUnit, key, ClassName());
        Fail();
        handles.properties.push_back(&property.property);
        return PropertyOptions<typename Ref::ObjectType>(nullptr, this);
      }
    if (registering) {
      property.property = eClass_AddProperty(cls, property.name, property.type, set, get, access);
      if (!property.property) {
        Diagnose(message::propertyRefused, key, ClassName());
        Fail();
      }
    } else {
      /* A conversion property is kept under its type text. */
      property.property = eClass_FindProperty(cls, key, module);
      if (!property.property) {
        Diagnose(message::propertyNotFound, key, ClassName());
        Fail();
      }
    }
    handles.properties.push_back(&property.property);
    return PropertyOptions<typename Ref::ObjectType>(registering ? property.property : nullptr, this);
  }

  /* What the form registers for setter `Set` of `property`: the setter wrapped by the watcher
     notification for a named property of a normal class, the setter itself otherwise (a
     structure's, a headerless block's, a unit value's and a conversion's objects have no
     watchers). */
  template <auto Set, typename Ref>
  void * SetterEntry(Ref & property) {
    if constexpr (std::is_null_pointer_v<decltype(Set)>) {
      return nullptr;
    } else if constexpr (std::is_same_v<typename Ref::ObjectType, Instance>) {
      constexpr typename Ref::Setter exact = Set;
      using Wrapper = NotifyingSetter<exact>;
      if (!property.name) return AsEntry(exact);
      /* One setter serves one property: a second one would send its changes to the first one's
         watchers. */
      if (Wrapper::record && Wrapper::record != &property.property) {
        Diagnose(message::setterShared, property.name, ClassName());
        Fail();
      } else
        Wrapper::record = &property.property;
      return cls && cls->type == normalClass ? AsEntry(&Wrapper::Call) : AsEntry(exact);
    } else {
      return AsEntry(Set);
    }
  }

  /* A property whose accessors Accessors generates, with the setter, the getter or both. */
  template <typename Accessors, Access kind, typename Ref>
  PropertyOptions<typename Ref::ObjectType> Generated(Ref & property, AccessMode access) {
    void * set = nullptr;
    void * get = nullptr;
    if constexpr (kind != Access::readOnly) set = SetterEntry<&Accessors::Set>(property);
    if constexpr (kind != Access::writeOnly) get = AsEntry(&Accessors::Get);
    return AddProperty(property, set, get, access);
  }

  /* Registers or resolves the virtual method `handle` names and keeps its record. */
  void AddVirtual(SlotHandle & handle, void * body, AccessMode access) {
    zovra::com::Method * record = registering
                                      ? eClass_AddVirtualMethod(cls, handle.name, handle.prototype, body, access)
                                      : eClass_FindMethod(cls, handle.name, module);
    Check(record && record->type == virtualMethod, handle.name);
    if (record) handle.method = record;
    handle.className = Self::declaration.name;
    handles.slots.push_back(&handle.method);
  }

  /* An override must name a virtual method a base of this class declares. With every base
     registered that is checked here; with a base only declared forward the body is kept as a
     plain method of the class, which the registry moves into the slot when the base comes, and
     the check waits for that. */
  void AddOverride(const SlotHandle & handle, void * body) {
    if (!registering) return;
    const bool complete = !ForwardBaseOf(cls);
    if (complete) {
      char found[160];
      if (!InheritedVirtual(cls, handle.name, handle.className, found, sizeof found)) {
        Diagnose(message::overrideNotInherited, handle.name, cls->fullName, found);
        ok = false;
        return;
      }
    }
    Check(eClass_AddMethod(cls, handle.name, nullptr, body, publicAccess) != nullptr, handle.name);
    if (!complete) AwaitOverride(cls, &handle, reinterpret_cast<Function>(body));
  }

  struct PendingMember {
    const char * name;
    int offset;
  };
  static constexpr int maxPending = 64;

  DataMember * openGroup = nullptr;  /* the innermost group being filled */
  PendingMember pending[maxPending]; /* grouped members whose offsets are checked later */
  int pendingCount = 0;
  DeclarationHandles handles{&Self::_class, {}, {}};
  const bool layoutWaits;                  /* a structure whose base comes later */
  std::vector<MemberPlace> awaitedMembers; /* its members' C++ offsets, checked when the base comes */
};

/* The base of every C++ declaration of a run-time class. Self provides `declaration` and, as it
   needs them, `Data`, `ClassData`, `Describe`, a `values` table (enumerations), a `bits` table
   (bit classes), `static bool Construct(Instance *)` and `static void Destruct(Instance *)`. */
/* Frees a block of the noHead class `cls` (or one derived from it) made by eInstance_New: runs
   each class's destructor, most derived first, takes back the counts its construction gave, then
   frees the memory. Null does nothing. What DeleteBlock does for a block whose class is known
   only at run time (a block that names its own class in a member). */
inline void DeleteBlockOf(Class * cls, void * block) {
  if (!block) return;
  for (Class * c = cls; c; c = c->base) {
    if (c->Destructor) c->Destructor(block);
    __atomic_sub_fetch(&c->count, 1, __ATOMIC_SEQ_CST);
  }
  eSystem_Delete(block);
}

template <typename Self>
struct RuntimeClass {
  /* The registered class, once registered or resolved. */
  static inline Class * _class = nullptr;

  /* The class's own data inside an instance (or inside a noHead block, or a structure). */
  static auto Of(void * instance) /* deduced: Self is incomplete where this is declared */
  {
    return reinterpret_cast<typename Self::Data *>(static_cast<byte *>(instance) + _class->offset);
  }

  /* The class data this declaration added, inside `cls`'s class data (this class or one derived
     from it). */
  static auto ClassDataOf(Class * cls = _class) {
    return reinterpret_cast<typename Self::ClassData *>(static_cast<byte *>(cls->data) + _class->offsetClass);
  }

  static Instance * New() { return eInstance_New(_class); }

  /* Frees a block of a noHead class made by New() (a noHead block has no header, so
     eInstance_Delete cannot be used): runs each class's destructor, most derived first, takes back
     the counts its construction gave, then frees the memory. Null does nothing. The counts change
     atomically, as eInstance_Delete changes them: blocks such as Mutexes and Semaphores are made
     and freed on many threads. */
  static void DeleteBlock(void * block) { DeleteBlockOf(_class, block); }
};

template <typename Self>
constexpr bool (*ConstructorOf())(void *) {
  if constexpr (requires(Instance * i) { Self::Construct(i); })
    return [](void * instance) -> bool { return Self::Construct(static_cast<Instance *>(instance)); };
  else
    return nullptr;
}

template <typename Self>
constexpr void (*DestructorOf())(void *) {
  if constexpr (requires(Instance * i) { Self::Destruct(i); })
    return [](void * instance) { Self::Destruct(static_cast<Instance *>(instance)); };
  else
    return nullptr;
}

/* The size a declaration registers for its own data: the C++ size for normal and noHead classes;
   for a structure what it adds to its base structure, so that its size is the C++ size; other
   categories have no data of their own. A structure that names its base's C++ data (`using
   BaseData = OldList;`) adds what its Data adds to that, whether its base is registered yet or
   not; otherwise what it adds to its registered base. */
template <typename Self>
int OwnDataSize(Module * module) {
  using Data = typename DataOfDeclaration<Self>::Type;
  const ClassDeclaration & d = Self::declaration;
  if (std::is_empty_v<Data>) return 0;
  if constexpr (requires { typename Self::BaseData; }) {
    static_assert(std::is_base_of_v<typename Self::BaseData, Data> || std::is_same_v<typename Self::BaseData, Data>,
                  "a structure's Data extends its base's data");
    if (d.type == structClass) return (int)(sizeof(Data) - sizeof(typename Self::BaseData));
  }
  if (d.type == structClass) {
    Class * base = d.baseName && *d.baseName ? eSystem_FindClass(module, d.baseName) : nullptr;
    int inherited = base && base->type == structClass ? base->structSize : 0;
    return (int)sizeof(Data) - inherited;
  }
  if (d.type == normalClass || d.type == noHeadClass) return (int)sizeof(Data);
  return 0;
}

template <typename Self>
constexpr int ClassDataSize() {
  if constexpr (requires { typename Self::ClassData; })
    return (int)sizeof(typename Self::ClassData);
  else
    return 0;
}

/* The declaration's tables and description, in that order. */
template <typename Self>
void DescribeClass(ClassBuilder<Self> & builder) {
  if constexpr (requires { Self::values; })
    for (const EnumEntry & value : Self::values) builder.Value(value.name, value.value);
  if constexpr (requires { Self::bits; }) {
    static_assert(BitFieldsDisjoint(Self::bits, 64), "bit fields overlap or leave the word");
    for (const BitField & field : Self::bits) builder.Bits(field);
  }
  if constexpr (requires { Self::Describe(builder); }) Self::Describe(builder);
  builder.Finish(Self::declaration);
}

/* Checks the class-level values that waited for a base once their class's chain is complete
   (runtimeClass.cpp): false, after a message for each, when one reached no class property. */
bool CheckWaitingClassValues();

/* Drops every slot `cls` inherited (runtimeClass.cpp), before it or a descendant adds one: the
   slots its descendants add then start at 0. */
void EmptyVirtualTable(Class * cls);

/* A class refused after its record was made (runtimeClass.cpp): it leaves its module and name
   space and is unregistered, so that no half-described class stays behind. */
void DiscardClass(Class * cls);

/* Walks Self's tables and description over `cls`, registering its entries or resolving them as
   `lookup` sees the class. On success the handles stay bound to the class; on failure every
   handle is unset and a class being registered is discarded. */
template <typename Self>
Class * DescribeRuntimeClass(Class * cls, Module * lookup, bool registering) {
  Self::_class = cls;
  ClassBuilder<Self> builder(cls, lookup, registering);
  DescribeClass(builder);
  /* A class that completes the chain of classes registered before it checks their class-level
     values; one that reached no class property refuses this class. */
  if (registering && !CheckWaitingClassValues()) builder.Fail();
  if (builder.Succeeded()) {
    BindDeclaration(cls, std::move(builder.Handles()));
    using Data = typename DataOfDeclaration<Self>::Type;
    if (builder.LayoutWaits())
      AwaitLayout(cls, std::move(builder.AwaitedMembers()), std::is_empty_v<Data> ? -1 : (int)sizeof(Data));
    /* This class may complete the bases other classes' overrides waited for. */
    if (registering) CheckAwaitedSlots();
    return cls;
  }
  builder.Handles().Unset();
  ForgetDeclaration(&Self::_class);
  if (registering) DiscardClass(cls);
  return nullptr;
}

/* A global function or define published by a register function (with eSystem_RegisterFunction or
   eSystem_RegisterDefine): true when registered now, or when the name is already published with
   the same entry or text - the same code registered into a second module, where base-system names
   are shared. False when the registry refused it otherwise. */
bool PublishFunction(const char * name, const char * type, void * function, Module * module, AccessMode declMode);
bool PublishDefine(const char * name, const char * value, Module * module, AccessMode declMode);

/* Registers the class declared by Self into `module`, with everything its description lists.
   A class of that name that another registration already made (a base-system name registered
   twice: the registry answers the existing class, marked as a redefinition) is resolved instead,
   as its own module sees it. Answers the class, or null when the registry refused it or an
   entry; nothing of a refused class stays registered. */
template <typename Self>
Class * RegisterRuntimeClass(Module * module) {
  const ClassDeclaration & d = Self::declaration;
  Class * cls =
      eSystem_RegisterClass(d.type, d.name, d.baseName, OwnDataSize<Self>(module), ClassDataSize<Self>(),
                            ConstructorOf<Self>(), DestructorOf<Self>(), module, d.declMode, d.inheritanceAccess);
  if (!cls) {
    ForgetDeclaration(&Self::_class);
    return nullptr;
  }
  if (cls->comRedefinition) return DescribeRuntimeClass<Self>(cls, cls->module, false);
  if (d.flags & ClassFlags::emptyVirtualTable) EmptyVirtualTable(cls);
  /* The data starts where C++ would put a Data: at a multiple of its alignment. */
  using Data = typename DataOfDeclaration<Self>::Type;
  if (d.type == normalClass || d.type == noHeadClass || d.type == structClass) eClass_AlignData(cls, alignof(Data));
  return DescribeRuntimeClass<Self>(cls, module, true);
}

/* Finds the class declared by Self as `module` sees it, and resolves its slots, properties and
   member offsets by name. Answers the class, or null (every handle unset) when something is
   missing. */
template <typename Self>
Class * ResolveRuntimeClass(Module * module) {
  Class * cls = eSystem_FindClass(module, Self::declaration.name);
  if (!cls) {
    ForgetDeclaration(&Self::_class);
    return nullptr;
  }
  return DescribeRuntimeClass<Self>(cls, module, false);
}

/* Registers each class in the order given, and goes on past a refused one so that the others
   still exist for a diagnosis; true when every one was registered. */
template <typename... Classes>
bool RegisterRuntimeClasses(Module * module) {
  return ((RegisterRuntimeClass<Classes>(module) != nullptr) & ... & true);
}

/* Resolves each class in the order given; true when every one was found. */
template <typename... Classes>
bool ResolveRuntimeClasses(Module * module) {
  return ((ResolveRuntimeClass<Classes>(module) != nullptr) & ... & true);
}

}  // namespace zovra::com
