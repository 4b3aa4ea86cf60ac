/* Name spaces and the lookups of classes, functions and defines by name.
 *
 * Names are split at "::" and "." outside angle brackets; each prefix component is a child name
 * space, made on first registration and found again by lookups. A lookup tries the application's
 * system name space first, then the asking module's own name spaces and its imports, so that a
 * module sees what the system published, what it registered itself and what the modules it
 * imported made public. A bare name is also found in any child name space (depth first, in name
 * order), which is why "Window" finds "zovra::gui::Window".
 */
#include "object/registry/nameSpace.h"

#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"

namespace zovra::com {

using zovra::sys::BTNode;

static BTNode * AsNode(NameSpace * nameSpace) { return reinterpret_cast<BTNode *>(nameSpace); }
static NameSpace * AsNameSpace(BTNode * node) { return reinterpret_cast<NameSpace *>(node); }

BinaryTree & NameSpace_Tree(NameSpace & nameSpace, NameTree which) {
  switch (which) {
  case NameTree::defines: return nameSpace.defines;
  case NameTree::functions: return nameSpace.functions;
  case NameTree::classes: break;
  }
  return nameSpace.classes;
}

void NameSpace_Init(NameSpace & nameSpace) {
  NameTree_Init(nameSpace.nameSpaces);
  NameTree_Init(nameSpace.classes);
  NameTree_Init(nameSpace.defines);
  NameTree_Init(nameSpace.functions);
}

/* Bytes of the separator at `p`: 2 for "::", 1 for ".", 0 when there is none. */
static size_t SeparatorAt(const char * p) {
  if (p[0] == '.') return 1;
  if (p[0] == ':' && p[1] == ':') return 2;
  return 0;
}

/* The end of the component starting at `p`: its top-level separator or the terminating zero.
   Angle brackets nest, so separators inside template arguments stay in the component. */
static const char * ComponentEnd(const char * p) {
  int level = 0;
  for (; *p; p++) {
    if (*p == '<')
      level++;
    else if (*p == '>')
      level--;
    else if (level == 0 && SeparatorAt(p))
      break;
  }
  return p;
}

const char * NameSpace_ShortName(const char * name) {
  const char * component = name;
  for (;;) {
    const char * end = ComponentEnd(component);
    if (!*end) return component;
    component = end + SeparatorAt(end);
  }
}

/* Orders the component [text, text + length) against a node's name, as strcmp would order the
   component as a text of its own. Nameless nodes sort first. */
static int CompareComponent(const char * text, size_t length, const char * name) {
  if (!name) return 1;
  const int result = strncmp(text, name, length);
  if (result) return result;
  return name[length] ? -1 : 0;
}

/* The child of `parent` named exactly by the component, or null. */
static NameSpace * FindChild(NameSpace * parent, const char * text, size_t length) {
  BTNode * node = parent->nameSpaces.root;
  while (node) {
    const int order = CompareComponent(text, length, reinterpret_cast<const char *>(node->key));
    if (!order) return AsNameSpace(node);
    node = order < 0 ? node->left : node->right;
  }
  return nullptr;
}

/* A new empty child of `parent` named by the component; null when memory runs out. */
static NameSpace * AddChild(NameSpace * parent, const char * text, size_t length) {
  NameSpace * child = static_cast<NameSpace *>(eSystem_New0(sizeof(NameSpace)));
  char * name = static_cast<char *>(eSystem_New((unsigned)length + 1));
  if (!child || !name) {
    eSystem_Delete(child);
    eSystem_Delete(name);
    return nullptr;
  }
  memcpy(name, text, length);
  name[length] = '\0';
  child->name = name;
  child->parent = parent;
  NameSpace_Init(*child);
  if (!parent->nameSpaces.CompareKey) parent->nameSpaces.CompareKey = BinaryTree::CompareString;
  parent->nameSpaces.Add(AsNode(child));
  return child;
}

NameSpace * NameSpace_Make(NameSpace * start, const char * name) {
  NameSpace * current = start;
  const char * component = name;
  for (;;) {
    const char * end = ComponentEnd(component);
    if (!*end) return current;
    const size_t length = (size_t)(end - component);
    NameSpace * child = FindChild(current, component, length);
    if (!child) child = AddChild(current, component, length);
    if (!child) return nullptr;
    current = child;
    component = end + SeparatorAt(end);
  }
}

static void * SearchDeep(NameSpace * nameSpace, const char * key, NameTree which);

/* Searches the children of a name space, in name order (an in-order walk of its tree). */
static void * SearchChildren(BTNode * node, const char * key, NameTree which) {
  if (!node) return nullptr;
  if (void * found = SearchChildren(node->left, key, which)) return found;
  if (void * found = SearchDeep(AsNameSpace(node), key, which)) return found;
  return SearchChildren(node->right, key, which);
}

/* The name space's own tree first, then its children, depth first. */
static void * SearchDeep(NameSpace * nameSpace, const char * key, NameTree which) {
  if (void * found = NamedLink_Find(NameSpace_Tree(*nameSpace, which), key)) return found;
  return SearchChildren(nameSpace->nameSpaces.root, key, which);
}

void * NameSpace_Search(NameSpace * start, const char * name, NameTree which) {
  if (!start || !name) return nullptr;
  NameSpace * current = start;
  const char * component = name;
  for (;;) {
    const char * end = ComponentEnd(component);
    if (!*end) break;
    current = FindChild(current, component, (size_t)(end - component));
    if (!current) return nullptr;
    component = end + SeparatorAt(end);
  }
  if (!*component) return nullptr;
  return SearchDeep(current, component, which);
}

void * Module_Search(Module * module, const char * name, NameTree which, bool searchPrivate) {
  if (!module) return nullptr;
  ModuleData & data = module->module;
  if (searchPrivate)
    if (void * found = NameSpace_Search(&data.privateNameSpace, name, which)) return found;
  if (void * found = NameSpace_Search(&data.publicNameSpace, name, which)) return found;
  /* The asking module sees all its imports; through them, only what they import publicly. */
  for (SubModule * sub = static_cast<SubModule *>(data.modules.first); sub; sub = sub->next) {
    if (!searchPrivate && sub->importMode != publicAccess) continue;
    if (void * found = Module_Search(sub->module, name, which, false)) return found;
  }
  return nullptr;
}

NameSpace * Module_DeclNameSpace(Module * module, AccessMode declMode) {
  if (!module) return nullptr;
  switch (declMode) {
  case publicAccess: return &module->module.publicNameSpace;
  case baseSystemAccess: {
    Application * app = module->module.application;
    return app ? &app->app.systemNameSpace : nullptr;
  }
  default: return &module->module.privateNameSpace;
  }
}

bool NameSpace_IsEmpty(const NameSpace * nameSpace) {
  return !nameSpace->nameSpaces.root && !nameSpace->classes.root && !nameSpace->defines.root &&
         !nameSpace->functions.root;
}

void NameSpace_PruneEmpty(NameSpace * nameSpace) {
  while (nameSpace && nameSpace->parent && NameSpace_IsEmpty(nameSpace)) {
    NameSpace * parent = nameSpace->parent;
    parent->nameSpaces.Remove(AsNode(nameSpace));
    eSystem_Delete(nameSpace->name);
    eSystem_Delete(nameSpace);
    nameSpace = parent;
  }
}

void NameSpace_Free(NameSpace * nameSpace) {
  if (!nameSpace) return;
  while (BTNode * node = nameSpace->nameSpaces.root) {
    NameSpace * child = AsNameSpace(node);
    nameSpace->nameSpaces.Remove(node);
    NameSpace_Free(child);
    eSystem_Delete(child->name);
    eSystem_Delete(child);
  }
  NamedLink_FreeAll(nameSpace->classes);
  NamedLink_FreeAll(nameSpace->defines);
  NamedLink_FreeAll(nameSpace->functions);
}

/* The two searches every lookup makes: the system name space, then the module's own. */
static void * FindName(Module * module, const char * name, NameTree which) {
  if (!module || !name) return nullptr;
  Application * app = module->module.application;
  void * found = app ? NameSpace_Search(&app->app.systemNameSpace, name, which) : nullptr;
  if (!found) found = Module_Search(module, name, which, true);
  return found;
}

Class * eSystem_FindClass(Module * module, const char * name) {
  Class * found = static_cast<Class *>(FindName(module, name, NameTree::classes));
  /* A name of the form Name<args> not registered yet is made from its template (templates.cpp). */
  if (!found && module && name && strchr(name, '<')) found = Class_Instantiate(module, name);
  return found;
}

GlobalFunction * eSystem_FindFunction(Module * module, const char * name) {
  return static_cast<GlobalFunction *>(FindName(module, name, NameTree::functions));
}

DefinedExpression * eSystem_FindDefine(Module * module, const char * name) {
  return static_cast<DefinedExpression *>(FindName(module, name, NameTree::defines));
}

}  // namespace zovra::com
