/* LinkList: the runtime's intrusive doubly linked list, a Container of objects that carry their
 * own links.
 *
 * An element holds a link pair (a LinkElement member, named by the list class's `link` template
 * argument), so adding one allocates nothing and the element is its own position. The list can be
 * circular (template argument `circ`): its last element's `next` is the first and the first's
 * `prev` the last. List (object/containers/list.h) is the list of plain values built on it.
 *
 * Template arguments of a LinkList class, after Container's T, I and D: 3 LT (the element type, a
 * pointer type; default ListItem), 4 circ (bool, default false), 5 link (the data member of LT
 * holding the links; default LT::link).
 *
 * The list owns nothing until Free or Delete hand removed elements to LT's OnFree; Remove,
 * RemoveAll and destroying the list leave elements alive with cleared links.
 */
#pragma once

#include "object/containers/container.h"

namespace zovra::com {

/* The link pair inside an element; both point to elements (not to their link pairs). */
struct LinkElement {
  void * prev; /* previous element, null at the front of a non-circular list */
  void * next; /* next element, null at the end of a non-circular list */
};

/* The struct class LinkElement<T>, T a pointer type. */
struct LinkElementClass : RuntimeClass<LinkElementClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::LinkElement", "", structClass};
  using Data = LinkElement;
  static void Describe(ClassBuilder<LinkElementClass> & c);
};

/* The default element of a LinkList: a noHead block that is nothing but its links, reachable both
   as the member `link` and as `prev` and `next` (a union). */
struct ListItem {
  union {
    LinkElement link; /* the pair as a LinkElement<thisclass> */
    struct {
      ListItem * prev; /* as LinkElement::prev */
      ListItem * next; /* as LinkElement::next */
    };
  };
};

struct ListItemClass : RuntimeClass<ListItemClass> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::ListItem", "zovra::com::IteratorPointer", noHeadClass, baseSystemAccess, publicAccess,
      ClassFlags::fixed};
  using Data = ListItem;
  static void Describe(ClassBuilder<ListItemClass> & c);
};

/* Where a LinkList class keeps its template arguments. */
enum LinkListArgument : int {
  linkListLT = 3,   /* the element type */
  linkListCirc = 4, /* bool expression: circular */
  linkListLink = 5, /* identifier: the data member of LT holding the links */
};

struct LinkList : RuntimeClass<LinkList> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::LinkList", "zovra::com::Container<LT>", normalClass, baseSystemAccess, publicAccess,
      ClassFlags::fixed};
  struct Data {
    void * first;  /* first element, null when empty */
    void * last;   /* last element, null when empty */
    int32_t count; /* number of elements linked */
  };
  static void Describe(ClassBuilder<LinkList> & c);
};

/* LinkList's operations, published for List, which builds on them. Positions are elements. */
IteratorPointer * LinkList_Insert(Instance * self, IteratorPointer * after, ElementSlot value);
/* Unlinks an element of this list; false (nothing changed) for null or an element linked nowhere. */
bool LinkList_Unlink(Instance * self, IteratorPointer * element);

/* Registers LinkElement, ListItem and LinkList into `module` (Container must be registered). */
bool RegisterLinkListModule(Module * module);

}  // namespace zovra::com
