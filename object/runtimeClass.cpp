/* The life cycle of the handles of C++ class declarations (object/runtimeClass.h).
 *
 * A declaration's handles - its class reference, the slot numbers of its virtual methods and the
 * records of its properties - are filled when its description is registered or resolved, and are
 * only valid while the class they came from is registered. Each successful walk is kept here as a
 * binding of the handles to that class; when the class is unregistered (its module released, or
 * its last instance gone after that), the registry calls Class_ReleaseDeclarations and the handles
 * are unset, so that a later registration starts from nothing and a call in between is caught
 * instead of reaching freed records.
 *
 * Register functions publish global functions and defines through PublishFunction and
 * PublishDefine, which accept a name the same code published already, as RegisterRuntimeClass
 * accepts a class registered already.
 *
 * Bindings change while classes are registered and unregistered, which the registry does without
 * a lock of its own; so does this list.
 */
#include "object/runtimeClass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "object/nameSpace.h"
#include "object/registryInternal.h"

namespace zovra::com {

namespace {

struct DeclarationBinding {
  Class * cls; /* the class the handles were filled from */
  DeclarationHandles handles;
};

/* Made on first use and never destroyed: classes may still go while the program exits. */
std::vector<DeclarationBinding> & Bindings() {
  static auto * bindings = new std::vector<DeclarationBinding>();
  return *bindings;
}

/* ORDER UnresolvedCall */
const char * const unresolvedCallMessages[] = {
    "error: virtual method %s called through an unresolved slot\n",
    "error: property %s set without a resolved setter\n",
    "error: property %s read without a resolved getter\n",
};

}  // namespace

void DeclarationHandles::Unset() const {
  if (classHandle) *classHandle = nullptr;
  for (int * vid : slots) *vid = -1;
  for (Property ** property : properties) *property = nullptr;
}

void BindDeclaration(Class * cls, DeclarationHandles && handles) {
  std::vector<DeclarationBinding> & bindings = Bindings();
  for (DeclarationBinding & binding : bindings) {
    if (binding.cls == cls && binding.handles.classHandle == handles.classHandle) {
      binding.handles = std::move(handles);
      return;
    }
  }
  bindings.push_back({cls, std::move(handles)});
}

void ForgetDeclaration(Class ** classHandle) {
  std::vector<DeclarationBinding> & bindings = Bindings();
  for (size_t i = 0; i < bindings.size();) {
    if (bindings[i].handles.classHandle == classHandle) {
      bindings[i].handles.Unset();
      bindings.erase(bindings.begin() + (std::ptrdiff_t)i);
    } else {
      i++;
    }
  }
  *classHandle = nullptr;
}

void Class_ReleaseDeclarations(Class * _class) {
  std::vector<DeclarationBinding> & bindings = Bindings();
  for (size_t i = 0; i < bindings.size();) {
    DeclarationBinding & binding = bindings[i];
    if (binding.cls != _class) {
      i++;
      continue;
    }
    /* The declaration may have been bound to another class since (the same name registered in
       another module's name space); its handles are that class's then. */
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

void StopUnresolvedCall(UnresolvedCall kind, const char * name) {
  /* The table's texts are this file's own, so the format is fixed text. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  fprintf(stderr, unresolvedCallMessages[(int)kind], name ? name : "");
#pragma GCC diagnostic pop
  fflush(stderr);
  abort();
}

}  // namespace zovra::com
