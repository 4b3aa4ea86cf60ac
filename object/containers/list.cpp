/* List: value nodes over LinkList's linking.
 *
 * A node is allocated zero-filled by Insert (and Add), holds the value written by the value class's
 * rule (object/containers/container.h: a struct value copied inline, anything else in the 64-bit slot), and
 * is freed by Remove. Searching compares values with the value class's OnCompare (Container's
 * walking Find) instead of LinkList's identity.
 */
#include "object/containers/list.h"

#include <cstddef>

namespace zovra::com {

namespace {

constexpr size_t dataOffset = offsetof(Link, data);

Class * ValueClass(Instance * self) { return Container_ElementClass(self, static_cast<ContainerArgument>(listLLT)); }

Link * Node(IteratorPointer * position) { return reinterpret_cast<Link *>(position); }

/* A node holds 8 bytes of value, or the whole structure of a struct value type. */
size_t NodeSize(const Class * valueClass) {
  return dataOffset + (Element_IsStruct(valueClass) ? (size_t)valueClass->typeSize : sizeof(uint64));
}

/* Link, ListItem and IteratorPointer have no destructors today; a node runs whatever they get. */
void FreeNode(Link * node) {
  for (Class * c = LinkClass::_class; c && c->type == noHeadClass; c = c->base)
    if (c->Destructor) c->Destructor(node);
  eSystem_Delete(node);
}

ElementSlot List_GetData(Instance * self, IteratorPointer * position) {
  return position ? Element_Read(ValueClass(self), &Node(position)->data) : 0;
}

bool List_SetData(Instance * self, IteratorPointer * position, ElementSlot value) {
  if (!position) return false;
  Element_Write(ValueClass(self), &Node(position)->data, value);
  return true;
}

IteratorPointer * List_Insert(Instance * self, IteratorPointer * after, ElementSlot value) {
  Class * valueClass = ValueClass(self);
  Link * node = static_cast<Link *>(eSystem_New0((unsigned)NodeSize(valueClass)));
  if (!node) return nullptr;
  Element_Write(valueClass, &node->data, value);
  return LinkList_Insert(self, after, Element_FromPointer(node));
}

IteratorPointer * List_Add(Instance * self, ElementSlot value) {
  return Container::Insert(self, static_cast<IteratorPointer *>(LinkList::Of(self)->last), value);
}

/* A node that is in no list (a stale position) is left alone rather than freed twice. */
void List_Remove(Instance * self, IteratorPointer * position) {
  if (LinkList_Unlink(self, position)) FreeNode(Node(position));
}

void List_Delete(Instance * self, IteratorPointer * position) {
  if (!position) return;
  Element_Free(ValueClass(self), List_GetData(self, position));
  List_Remove(self, position);
}

void List_Free(Instance * self) {
  while (IteratorPointer * first = static_cast<IteratorPointer *>(LinkList::Of(self)->first)) List_Delete(self, first);
}

}  // namespace

void LinkClass::Describe(ClassBuilder<LinkClass> & c) { c.Member("data", "uint64", &Data::data); }

void List::Describe(ClassBuilder<List> & c) {
  c.Override(Container::GetData, List_GetData);
  c.Override(Container::SetData, List_SetData);
  c.Override(Container::Insert, List_Insert);
  c.Override(Container::Add, List_Add);
  c.Override(Container::Remove, List_Remove);
  c.Override(Container::Find, Container_Find);
  c.Override(Container::Free, List_Free);
  c.Override(Container::Delete, List_Delete);
  c.TypeParameter("LLT");
}

bool RegisterListModule(Module * module) {
  return RegisterRuntimeClass<LinkClass>(module) && RegisterRuntimeClass<List>(module);
}

}  // namespace zovra::com
