/* Name spaces of the class registry: creating them, splitting names, searching them.
 *
 * A registered name such as "zovra::gui::Window" or "a.b.C" carries a prefix of name-space
 * components; each component is a child NameSpace of the one before, created on first use. The
 * record is linked under the last component (its short name) in one of the three name trees of the
 * innermost name space. Separators ("::" and ".") count only outside angle brackets, so that
 * "Map<a::K, V>" is one component.
 *
 * Lookups search a name space (and, for a bare name, its children depth first), then a module's
 * own name spaces and its imports. These functions are internal to the registry; modules use
 * eSystem_FindClass, eSystem_FindFunction and eSystem_FindDefine.
 */
#pragma once

#include "object/registry/records.h"

namespace zovra::com {

/* Which of a name space's three name trees a search or registration uses. */
enum class NameTree { classes, defines, functions };

/* The tree of that kind inside a name space. */
BinaryTree & NameSpace_Tree(NameSpace & nameSpace, NameTree which);

/* Makes the four trees of a name space compare string keys; the rest is left as it is. */
void NameSpace_Init(NameSpace & nameSpace);

/* The last component of `name` (what follows its last top-level separator); `name` itself when it
   has no prefix. An empty result means the name ends in a separator. */
const char * NameSpace_ShortName(const char * name);

/* Walks the prefix of `name` from `start`, creating every missing child name space, and answers
   the innermost one; null when memory runs out. */
NameSpace * NameSpace_Make(NameSpace * start, const char * name);

/* The name-space search: follows the prefix of `name` from `start` (null when a component does
   not exist) and looks the last component up in the chosen tree, then in the same tree of each
   child name space, depth first in name order. Answers the linked record, or null. */
void * NameSpace_Search(NameSpace * start, const char * name, NameTree which);

/* The module search: the module's private name space (when searchPrivate), its public one, then
   its imports in order (below the first level only those imported with publicAccess). */
void * Module_Search(Module * module, const char * name, NameTree which, bool searchPrivate);

/* The name space chosen by a declaration access: the module's public one for publicAccess, the
   application's system name space for baseSystemAccess, the module's private one otherwise.
   Null when baseSystemAccess is asked of a module without an application. */
NameSpace * Module_DeclNameSpace(Module * module, AccessMode declMode);

/* True when a name space holds nothing: no child name spaces, classes, defines or functions. */
bool NameSpace_IsEmpty(const NameSpace * nameSpace);

/* From `nameSpace` upward, frees and unlinks from its parent every name space that has a parent
   and holds nothing. */
void NameSpace_PruneEmpty(NameSpace * nameSpace);

/* Releases what a name space holds: its child name spaces (recursively, names and records) and the
   links left in its three name trees (not the records they point at). The NameSpace itself, which
   a module holds inside its own data, is left empty but not freed. */
void NameSpace_Free(NameSpace * nameSpace);

}  // namespace zovra::com
