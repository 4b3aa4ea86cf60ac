/* List: the list of plain values, a LinkList of nodes that the list allocates and frees.
 *
 * Each value sits in a Link node: the link pair, then the value in a 64-bit slot, or, for a struct
 * value type, the structure's bytes inline. Positions are the nodes. The list owns its nodes (its
 * Remove, and so RemoveAll and destruction, frees them) but not the values in them, which only
 * Free and Delete release with the value class's OnFree. A List is never circular.
 *
 * Template arguments of a List class: Container's T, I, D; LinkList's LT (Link), circ, link; then
 * 6 LLT, the value type (also given as T and D).
 */
#pragma once

#include "object/containers/linkList.h"

namespace zovra::com {

/* A node of a List: ListItem's links, then the value. */
struct Link {
  Link * prev;            /* as ListItem */
  Link * next;            /* as ListItem */
  alignas(8) uint64 data; /* the value; a struct value stands inline here with its own size */
};

struct LinkClass : RuntimeClass<LinkClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::Link", "zovra::com::ListItem", noHeadClass,
                                                baseSystemAccess,   publicAccess,           ClassFlags::fixed};
  struct Data {
    alignas(8) uint64 data; /* Link::data */
  };
  static void Describe(ClassBuilder<LinkClass> & c);
};

/* Where a List class keeps its value type. */
constexpr int listLLT = 6;

struct List : RuntimeClass<List> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::List", "zovra::com::LinkList<zovra::com::Link, T = LLT, D = LLT>",
      normalClass,        baseSystemAccess,
      publicAccess,       ClassFlags::fixed};
  struct Data {};
  static void Describe(ClassBuilder<List> & c);
};

/* Registers Link and List into `module` (after RegisterLinkListModule). */
bool RegisterListModule(Module * module);

}  // namespace zovra::com
