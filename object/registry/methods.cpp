/* Methods and virtual tables.
 *
 * A class's virtual table holds its base's slots followed by the slots of its own virtual methods,
 * in the order they were added; slots 0 to 9 are the root type's standard methods. Registering a
 * virtual method appends a slot to the class and inserts it, at the same place, into every class
 * already derived from it (their own later slots move up). Overriding a virtual method changes the
 * class's slot and the slot of every derivative that still held the old function. Plain methods
 * are only named records in the class's `methods` tree. Modules look methods up by name once, at
 * load time, through eClass_FindMethod and its visibility rules (object/registry/memberLookup.h).
 */
#include <cstring>

#include "object/core/diagnostics.h"
#include "object/registry/memberLookup.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/text/stringUtilities.h"

namespace zovra::com {

using zovra::sys::CopyString;
using zovra::sys::OldLink;

bool DefaultFunction() { return true; }

/* What a slot or method holds for a registered function: DefaultFunction stands for none. */
static Function SlotFunction(void * function) {
  return function ? reinterpret_cast<Function>(function) : reinterpret_cast<Function>(&DefaultFunction);
}

static Method * FindOwnMethod(Class * _class, const char * name) {
  return reinterpret_cast<Method *>(_class->methods.FindString(name));
}

static void ReportOverridingFailure() { Diagnose(message::overridingFailure); }

void Method_Free(Method * method) {
  if (!method) return;
  eSystem_Delete(method->name);
  eSystem_Delete(method->dataTypeString);
  eSystem_Delete(method);
}

/* A new method record of `_class`, not yet in its tree; null when memory runs out. */
static Method * Method_New(Class * _class, const char * name, const char * type, void * function, MethodType methodType,
                           AccessMode declMode) {
  Method * method = static_cast<Method *>(eSystem_New0(sizeof(Method)));
  if (!method) return nullptr;
  method->name = CopyString(name);
  method->dataTypeString = CopyString(type);
  if (!method->name || (type && !method->dataTypeString)) {
    Method_Free(method);
    return nullptr;
  }
  method->function = SlotFunction(function);
  method->type = methodType;
  method->_class = _class;
  method->memberAccess = declMode;
  return method;
}

/* Makes room for a new slot `vid` in the table of `_class`: the table grows by one and the slots
   from `vid` upward move up by one place. The new slot is left for the caller to fill. */
static bool Table_InsertSlot(Class * _class, int vid) {
  const int size = _class->vTblSize;
  Function * table =
      static_cast<Function *>(eSystem_Renew(_class->_vTbl, (unsigned int)sizeof(Function) * (unsigned int)(size + 1)));
  if (!table) return false;
  if (vid < size) memmove(&table[vid + 1], &table[vid], sizeof(Function) * (size_t)(size - vid));
  table[vid] = nullptr;
  _class->_vTbl = table;
  _class->vTblSize = size + 1;
  return true;
}

/* Every virtual method declared by `_class` itself moves one slot up. */
static void RaiseOwnVirtualSlots(BTNode * node) {
  if (!node) return;
  Method * method = reinterpret_cast<Method *>(node);
  if (method->type == virtualMethod) method->vid++;
  RaiseOwnVirtualSlots(node->left);
  RaiseOwnVirtualSlots(node->right);
}

/* Inserts the new slot `vid` (method `name`, function `function`) into every class derived from
   `_class`, recursively. A derivative's own earlier method of that name (an override registered
   before the virtual method existed) supplies the slot's function and is removed: the slot now
   stands for it. */
static void InsertSlotIntoDerivatives(Class * _class, int vid, Function function, const char * name) {
  for (OldLink * link = static_cast<OldLink *>(_class->derivatives.first); link; link = link->next) {
    Class * derived = static_cast<Class *>(link->data);
    /* A derivative without its base's slots yet gets them from the layout fix-up later. */
    if (vid > derived->vTblSize || !Table_InsertSlot(derived, vid)) continue;

    Function placed = function;
    Method * own = FindOwnMethod(derived, name);
    if (own) {
      if (own->function) placed = own->function;
      derived->methods.Remove(reinterpret_cast<BTNode *>(own));
      Method_Free(own);
    }
    RaiseOwnVirtualSlots(derived->methods.root);
    derived->_vTbl[vid] = placed;
    if (derived->derivatives.first || derived->templatized.first) InsertSlotIntoDerivatives(derived, vid, placed, name);
  }
  /* Instantiations share their template's table, which may just have moved. */
  for (OldLink * link = static_cast<OldLink *>(_class->templatized.first); link; link = link->next) {
    Class * instance = static_cast<Class *>(link->data);
    instance->_vTbl = _class->_vTbl;
    instance->vTblSize = _class->vTblSize;
    if (instance->derivatives.first) InsertSlotIntoDerivatives(instance, vid, function, name);
  }
}

/* Every derivative of `_class` whose slot `vid` still holds `old` takes the override too. */
static void OverrideInDerivatives(Class * _class, int vid, Function old, const char * name, const char * type,
                                  void * function, AccessMode declMode) {
  for (OldLink * link = static_cast<OldLink *>(_class->derivatives.first); link; link = link->next) {
    Class * derived = static_cast<Class *>(link->data);
    if (vid < derived->vTblSize && derived->_vTbl[vid] == old)
      eClass_AddMethod(derived, name, type, function, declMode);
  }
}

/* Overrides the inherited or own virtual method `method` in `_class` and in every derivative that
   had not overridden it. Null, nothing changed, when the slot lies outside the class's table. */
static Method * OverrideVirtual(Class * _class, Method * method, const char * name, const char * type, void * function,
                                AccessMode declMode) {
  const int vid = method->vid;
  if (vid < 0 || vid >= _class->vTblSize) {
    ReportOverridingFailure();
    return nullptr;
  }
  const Function old = _class->_vTbl[vid];
  _class->_vTbl[vid] = SlotFunction(function);
  OverrideInDerivatives(_class, vid, old, name, type, function, declMode);
  /* Instantiations share the class's table; classes derived from them have tables of their own. */
  for (OldLink * link = static_cast<OldLink *>(_class->templatized.first); link; link = link->next)
    OverrideInDerivatives(static_cast<Class *>(link->data), vid, old, name, type, function, declMode);
  return method;
}

Method * eClass_AddVirtualMethod(Class * _class, const char * name, const char * type, void * function,
                                 AccessMode declMode) {
  if (!_class || !name || _class->comRedefinition) return nullptr;

  for (Class * c = _class; c; c = c->base) {
    Method * found = FindOwnMethod(Class_LookupClass(c), name);
    if (!found) continue;
    if (found->type != virtualMethod) return found;
    if (found->vid < 0 || found->vid >= _class->vTblSize) {
      ReportOverridingFailure();
      return nullptr;
    }
    _class->_vTbl[found->vid] = SlotFunction(function);
    return found;
  }

  Method * method = Method_New(_class, name, type, function, virtualMethod, declMode);
  if (!method) return nullptr;
  method->vid = _class->vTblSize;
  if (!Table_InsertSlot(_class, method->vid)) {
    Method_Free(method);
    return nullptr;
  }
  _class->_vTbl[method->vid] = method->function;
  _class->methods.Add(reinterpret_cast<BTNode *>(method));
  if (_class->derivatives.first || _class->templatized.first)
    InsertSlotIntoDerivatives(_class, method->vid, method->function, name);
  return method;
}

Method * eClass_AddMethod(Class * _class, const char * name, const char * type, void * function, AccessMode declMode) {
  if (!_class || !name || _class->comRedefinition) return nullptr;

  for (Class * c = _class; c; c = c->base) {
    Method * found = FindOwnMethod(Class_LookupClass(c), name);
    if (!found) continue;
    if (found->type == virtualMethod) return OverrideVirtual(_class, found, name, type, function, declMode);
    if (c == _class) return nullptr;
    break; /* a base's plain method: the class gets its own of that name */
  }

  Method * method = Method_New(_class, name, type, function, normalMethod, declMode);
  if (!method) return nullptr;
  _class->methods.Add(reinterpret_cast<BTNode *>(method));
  return method;
}

Method * eClass_FindMethod(Class * _class, const char * name, Module * module) {
  if (!name) return nullptr;
  return FindVisibleEntry<Method>(_class, module, [name](Class * c, bool) { return FindOwnMethod(c, name); });
}

}  // namespace zovra::com
