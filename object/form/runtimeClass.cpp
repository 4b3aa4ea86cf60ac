/* The life cycle of the handles of C++ class declarations (object/form/runtimeClass.h).
 *
 * A declaration's handles - its class reference, the method records of its virtual methods and the
 * records of its properties - are filled when its description is registered or resolved, and are
 * only valid while the class they came from is registered. Each successful walk is kept here as a
 * binding of the handles to that class; when the class is unregistered (its module released, or
 * its last instance gone after that), the registry calls Class_ReleaseDeclarations and the handles
 * are unset, so that a later registration starts from nothing and a call in between is caught
 * instead of reaching freed records.
 *
 * A declaration has one binding at a time, to the first class its handles were filled from. When
 * the same code registers into a second module while that class lives (the runtime's register
 * functions run for every module that loads it), the second module's class is described in full
 * but the handles go back to the first class; so the second module's unload, or a refusal while
 * registering into it, leaves the first module's handles alone.
 *
 * Register functions publish global functions and defines through PublishFunction and
 * PublishDefine, which accept a name the same code published already, as RegisterRuntimeClass
 * accepts a class registered already.
 *
 * Bindings change while classes are registered and unregistered, which the registry does without
 * a lock of its own; so does this list.
 */
#include "object/form/runtimeClass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "object/registry/nameSpace.h"
#include "object/registry/registryInternal.h"

namespace zovra::com {

namespace {

struct DeclarationBinding {
  Class * cls; /* the class the handles were filled from */
  DeclarationHandles handles;
  /* What the handles held when they were bound: a later walk of the same declaration over
     another module's class writes them as it goes, and they are put back from here. */
  std::vector<Method *> slotValues;
  std::vector<Property *> propertyValues;

  void Remember() {
    slotValues.clear();
    propertyValues.clear();
    for (Method ** method : handles.slots) slotValues.push_back(*method);
    for (Property ** property : handles.properties) propertyValues.push_back(*property);
  }
  void PutBack() const {
    *handles.classHandle = cls;
    for (size_t i = 0; i < handles.slots.size(); i++) *handles.slots[i] = slotValues[i];
    for (size_t i = 0; i < handles.properties.size(); i++) *handles.properties[i] = propertyValues[i];
  }
};

/* Made on first use and never destroyed: classes may still go while the program exits. */
std::vector<DeclarationBinding> & Bindings() {
  static auto * bindings = new std::vector<DeclarationBinding>();
  return *bindings;
}

/* The binding of the declaration whose class reference is `classHandle`, if it has one. */
DeclarationBinding * BindingOf(Class ** classHandle) {
  for (DeclarationBinding & binding : Bindings())
    if (binding.handles.classHandle == classHandle) return &binding;
  return nullptr;
}

/* A slot check waiting for a class (AwaitOverride, AwaitSharedSlot). */
struct AwaitedSlot {
  Class * cls;               /* the class whose slot is checked */
  const SlotHandle * handle; /* the method's handle: its name, declaring class and record */
  Function body;             /* an override: the body that must be in the slot; null: a shared slot */
  bool failed;               /* reported already */
};

std::vector<AwaitedSlot> & Awaited() {
  static auto * awaited = new std::vector<AwaitedSlot>();
  return *awaited;
}

/* The first base of the class that is only declared forward, or null when every base is
   registered. An instantiation is as complete as its template. */
Class * ForwardBase(Class * cls) {
  for (Class * c = cls->base; c; c = c->base)
    if (Class_LookupClass(c)->internalDecl) return c;
  return nullptr;
}

Method * OwnMethod(Class * cls, const char * name) {
  return reinterpret_cast<Method *>(Class_LookupClass(cls)->methods.FindString(name));
}

/* Runs one waiting check when it can be decided: true when decided (passed or reported). */
bool Decide(AwaitedSlot & check) {
  if (check.failed) return true;
  const SlotHandle & handle = *check.handle;
  if (!check.body) {
    const Method * other = handle.method;
    if (!other) return false;
    const Method * own = OwnMethod(check.cls, handle.name);
    const int vid = own ? own->vid : -1;
    if (vid != other->vid) {
      Diagnose(message::sharedSlotMismatch, handle.name, check.cls->fullName, vid,
               handle.className ? handle.className : other->_class->fullName, other->vid);
      check.failed = true;
    }
    return true;
  }
  if (ForwardBase(check.cls)) return false;
  char found[160];
  const Method * virtualOne = InheritedVirtual(check.cls, handle.name, handle.className, found, sizeof found);
  if (!virtualOne) {
    Diagnose(message::overrideNotInherited, handle.name, check.cls->fullName, found);
    check.failed = true;
  } else if (virtualOne->vid >= check.cls->vTblSize || check.cls->_vTbl[virtualOne->vid] != check.body) {
    Diagnose(message::overrideNotLanded, handle.name, check.cls->fullName, virtualOne->vid);
    check.failed = true;
  }
  return true;
}

/* The layout of a structure registered before a base of its chain (AwaitLayout). */
struct AwaitedLayout {
  Class * cls;
  std::vector<MemberPlace> members; /* C++ offsets of its members */
  int size;                         /* C++ size; -1 when there is no data to compare */
  bool failed;                      /* reported already */
};

std::vector<AwaitedLayout> & AwaitedLayouts() {
  static auto * awaited = new std::vector<AwaitedLayout>();
  return *awaited;
}

/* Unsets the handles bound to `cls`: a class whose layout is not its declaration's is of no use
   to the C++ code. Handles bound to another class (the same code registered first elsewhere)
   stay. */
void UnbindClass(Class * cls) {
  std::vector<DeclarationBinding> & bindings = Bindings();
  for (size_t i = 0; i < bindings.size();) {
    DeclarationBinding & binding = bindings[i];
    if (binding.cls != cls) {
      i++;
      continue;
    }
    if (*binding.handles.classHandle == cls) binding.handles.Unset();
    bindings.erase(bindings.begin() + (std::ptrdiff_t)i);
  }
}

/* Checks a waiting layout once every base of its class is registered: true when decided. */
bool Decide(AwaitedLayout & check) {
  if (check.failed) return true;
  if (ForwardBase(check.cls)) return false;
  Class * cls = check.cls;
  bool placed = true;
  for (const MemberPlace & member : check.members) {
    unsigned int offset = 0;
    /* Asked as the class's own module: private members are part of the layout too. */
    if (!eClass_FindDataMemberAndOffset(cls, member.name, &offset, cls->module, nullptr, nullptr)) {
      Diagnose(message::memberNotFound, member.name, cls->fullName);
      placed = false;
    } else if ((int)offset != member.offset) {
      Diagnose(message::memberMisplaced, member.name, cls->fullName, (int)offset, member.offset);
      placed = false;
    }
  }
  if (check.size >= 0 && (cls->type != structClass || cls->structSize != check.size)) {
    Diagnose(message::structureSizeMismatch, cls->fullName, cls->structSize, check.size);
    placed = false;
  }
  if (!placed) {
    check.failed = true;
    UnbindClass(cls);
  }
  return true;
}

/* Class-level values given by classes registered before a base of theirs: each waits until the
   class's chain is complete, and is then checked to have reached a class property. */
struct WaitingClassValue {
  Class * cls;
  const char * name; /* the handle's text, which outlives the class */
};

std::vector<WaitingClassValue> & WaitingClassValues() {
  static auto * waiting = new std::vector<WaitingClassValue>();
  return *waiting;
}

}  // namespace

Class * ForwardBaseOf(Class * cls) { return ForwardBase(cls); }

Method * InheritedVirtual(Class * cls, const char * name, const char * declaredBy, char * found, size_t size) {
  snprintf(found, size, "no method of that name");
  if (Method * own = OwnMethod(cls, name); own && own->type == virtualMethod) {
    snprintf(found, size, "a virtual method of the class itself");
    return nullptr;
  }
  for (Class * c = cls->base; c; c = c->base) {
    Method * method = OwnMethod(c, name);
    if (!method) continue;
    const char * owner = Class_LookupClass(c)->fullName;
    if (method->type != virtualMethod) {
      snprintf(found, size, "a plain method of %s", owner ? owner : "a base");
      return nullptr;
    }
    if (declaredBy && owner && strcmp(declaredBy, owner) != 0) {
      snprintf(found, size, "a virtual method of %s, not of %s", owner, declaredBy);
      return nullptr;
    }
    return method;
  }
  return nullptr;
}

void AwaitOverride(Class * cls, const SlotHandle * handle, Function body) {
  Awaited().push_back({cls, handle, body, false});
}

void AwaitSharedSlot(Class * cls, const SlotHandle * handle) { Awaited().push_back({cls, handle, nullptr, false}); }

void AwaitLayout(Class * cls, std::vector<MemberPlace> && members, int size) {
  AwaitedLayouts().push_back({cls, std::move(members), size, false});
}

void CheckAwaitedSlots() {
  std::vector<AwaitedLayout> & layouts = AwaitedLayouts();
  for (size_t i = 0; i < layouts.size();) {
    /* A failed layout stays until its class goes, so that the load can answer for it. */
    if (Decide(layouts[i]) && !layouts[i].failed)
      layouts.erase(layouts.begin() + (std::ptrdiff_t)i);
    else
      i++;
  }
  std::vector<AwaitedSlot> & awaited = Awaited();
  for (size_t i = 0; i < awaited.size();) {
    /* A failed check stays until its class goes, so that the load can answer for it. */
    if (Decide(awaited[i]) && !awaited[i].failed)
      awaited.erase(awaited.begin() + (std::ptrdiff_t)i);
    else
      i++;
  }
}

bool AwaitedSlotsLanded(Module * module) {
  CheckAwaitedSlots();
  bool landed = true;
  for (const AwaitedLayout & check : AwaitedLayouts()) {
    if (check.cls->module != module) continue;
    landed = false;
    if (check.failed) continue;
    const Class * base = ForwardBase(check.cls);
    Diagnose(message::layoutWaiting, check.cls->fullName, base ? base->fullName : "");
  }
  for (const AwaitedSlot & check : Awaited()) {
    if (check.cls->module != module) continue;
    landed = false;
    if (check.failed) continue;
    const SlotHandle & handle = *check.handle;
    if (!check.body) {
      Diagnose(message::sharedSlotWaiting, handle.name, check.cls->fullName,
               handle.className ? handle.className : "the class it acts as");
    } else {
      const Class * base = ForwardBase(check.cls);
      Diagnose(message::overrideWaiting, handle.name, check.cls->fullName, base ? base->fullName : "");
    }
  }
  return landed;
}

bool ChainComplete(const Class * cls) {
  for (const Class * c = cls; c; c = c->base)
    if (c->internalDecl || (c->templateClass && c->templateClass->internalDecl)) return false;
  return true;
}

void WaitForClassValue(Class * cls, const char * name) { WaitingClassValues().push_back({cls, name}); }

bool CheckWaitingClassValues() {
  bool allFound = true;
  std::vector<WaitingClassValue> & waiting = WaitingClassValues();
  for (size_t i = 0; i < waiting.size();) {
    const WaitingClassValue value = waiting[i];
    if (!ChainComplete(value.cls)) {
      i++;
      continue;
    }
    waiting.erase(waiting.begin() + (std::ptrdiff_t)i);
    if (eClass_FindClassProperty(value.cls, value.name)) continue;
    Diagnose(message::classValueBaseLacksProperty, value.name, value.cls->fullName,
             value.cls->base && value.cls->base->fullName ? value.cls->base->fullName : "(none)");
    allFound = false;
  }
  return allFound;
}

void DeclarationHandles::Unset() const {
  if (classHandle) *classHandle = nullptr;
  for (Method ** method : slots) *method = nullptr;
  for (Property ** property : properties) *property = nullptr;
}

void BindDeclaration(Class * cls, DeclarationHandles && handles) {
  if (DeclarationBinding * binding = BindingOf(handles.classHandle)) {
    if (binding->cls == cls) {
      /* The same class described again (resolved, or registered again under its base-system
         name): what the walk found now is what counts. */
      binding->handles = std::move(handles);
      binding->Remember();
    } else {
      /* Another module registered the same code: the handles stay the first module's, whose
         class lives until that module goes, whatever becomes of the other one. */
      binding->PutBack();
    }
    return;
  }
  DeclarationBinding binding{cls, std::move(handles), {}, {}};
  binding.Remember();
  Bindings().push_back(std::move(binding));
}

void ForgetDeclaration(Class ** classHandle) {
  if (const DeclarationBinding * binding = BindingOf(classHandle)) {
    /* A later walk failed, but the class the handles are bound to is still registered. */
    binding->PutBack();
    return;
  }
  *classHandle = nullptr;
}

void Class_ReleaseDeclarations(Class * _class) {
  std::vector<AwaitedLayout> & layouts = AwaitedLayouts();
  for (size_t i = 0; i < layouts.size();) {
    if (layouts[i].cls == _class)
      layouts.erase(layouts.begin() + (std::ptrdiff_t)i);
    else
      i++;
  }
  std::vector<AwaitedSlot> & awaited = Awaited();
  for (size_t i = 0; i < awaited.size();) {
    if (awaited[i].cls == _class)
      awaited.erase(awaited.begin() + (std::ptrdiff_t)i);
    else
      i++;
  }
  std::vector<WaitingClassValue> & waiting = WaitingClassValues();
  for (size_t i = 0; i < waiting.size();) {
    if (waiting[i].cls == _class)
      waiting.erase(waiting.begin() + (std::ptrdiff_t)i);
    else
      i++;
  }
  std::vector<DeclarationBinding> & bindings = Bindings();
  for (size_t i = 0; i < bindings.size();) {
    DeclarationBinding & binding = bindings[i];
    if (binding.cls != _class) {
      i++;
      continue;
    }
    if (*binding.handles.classHandle == _class) binding.handles.Unset();
    bindings.erase(bindings.begin() + (std::ptrdiff_t)i);
  }
}

void KeepOwnClassData(Class * cls, int offset, int size) { Class_KeepOwnClassData(cls, offset, size); }

void EmptyVirtualTable(Class * cls) {
  eSystem_Delete(cls->_vTbl);
  cls->_vTbl = nullptr;
  cls->vTblSize = 0;
}

void DiscardClass(Class * cls) {
  if (cls->module) cls->module->module.classes.Remove(cls);
  NameSpace * nameSpace = cls->nameSpace;
  eClass_Unregister(cls);
  NameSpace_PruneEmpty(nameSpace);
}

bool PublishFunction(const char * name, const char * type, void * function, Module * module, AccessMode declMode) {
  if (eSystem_RegisterFunction(name, type, function, module, declMode)) return true;
  GlobalFunction * published = name ? eSystem_FindFunction(module, name) : nullptr;
  return published && published->function == function;
}

bool PublishDefine(const char * name, const char * value, Module * module, AccessMode declMode) {
  if (eSystem_RegisterDefine(name, value, module, declMode)) return true;
  DefinedExpression * published = name ? eSystem_FindDefine(module, name) : nullptr;
  return published && published->value && value && !strcmp(published->value, value);
}

void StopUnresolvedCall(UnresolvedCall kind, const char * name, const Class * cls) {
  const char * entry = name ? name : "";
  const char * owner = cls && cls->fullName ? cls->fullName : "(none)";
  switch (kind) {
  case UnresolvedCall::slot: DiagnoseAndStop(message::unresolvedSlot, entry, owner);
  case UnresolvedCall::setter: DiagnoseAndStop(message::unresolvedSetter, entry, owner);
  case UnresolvedCall::getter: DiagnoseAndStop(message::unresolvedGetter, entry, owner);
  }
  std::abort();
}

}  // namespace zovra::com
