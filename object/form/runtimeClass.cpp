/* The life cycle of the handles of C++ class declarations (object/form/runtimeClass.h).
 *
 * A declaration's handles - its class reference, the slot numbers of its virtual methods and the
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
  std::vector<int> slotValues;
  std::vector<Property *> propertyValues;

  void Remember() {
    slotValues.clear();
    propertyValues.clear();
    for (int * vid : handles.slots) slotValues.push_back(*vid);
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

bool ChainComplete(const Class * cls) {
  for (const Class * c = cls; c; c = c->base)
    if (c->internalDecl) return false;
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
  for (int * vid : slots) *vid = -1;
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
