/* LinkList: linking, unlinking and moving elements that carry their own links, and the container
 * operations over them.
 *
 * Each operation reads the list's shape from the object's own class (circular or not, where the
 * links sit inside an element, the element class), so one body serves every instantiation.
 *
 * A circular list's links go round, but its walk does not: GetNext of the last element and GetPrev
 * of the first answer null, so every walking operation (Container's GetCount, Copy, RemoveAll,
 * Find, text form and serialisation, iterators, GetAtPosition) stops after one lap.
 */
#include "object/containers/linkList.h"

#include "object/types/dataTypesInternal.h"
#include "object/serialization/serialization.h"

namespace zovra::com {

namespace {

/* A list object with what its class says about its elements. */
struct ListShape {
  LinkList::Data * list; /* the list's data */
  bool circular;         /* the `circ` argument */
  int linkOffset;        /* where an element's link pair starts, from the element's address */
  Class * elementClass;  /* LT; null when its class is unknown */

  LinkElement * L(void * element) const {
    return reinterpret_cast<LinkElement *>(static_cast<byte *>(element) + linkOffset);
  }
};

ClassTemplateArgument * ArgumentAt(Class * c, int position) {
  return c && c->templateArgs && position < c->numParams ? &c->templateArgs[position] : nullptr;
}

/* The links sit at the offset of the member's class (its instance header and base data; 0 for a
   noHead class) plus the member's own offset. Without a resolved member they come first. */
int LinkOffsetOf(Class * c) {
  ClassTemplateArgument * link = ArgumentAt(c, linkListLink);
  DataMember * member = link ? link->member : nullptr;
  if (!member) return 0;
  return (member->_class ? Class_MemberBase(member->_class) : 0) + member->offset;
}

ListShape ShapeOf(Instance * self) {
  ClassTemplateArgument * circ = ArgumentAt(self->_class, linkListCirc);
  return {LinkList::Of(self), circ && circ->expression.ui64 != 0, LinkOffsetOf(self->_class),
          Container_ElementClass(self, static_cast<ContainerArgument>(linkListLT))};
}

void * Element(IteratorPointer * position) { return position; }
IteratorPointer * Position(void * element) { return static_cast<IteratorPointer *>(element); }

/* ---- The container operations ---- */

IteratorPointer * LinkList_GetFirst(Instance * self) { return Position(LinkList::Of(self)->first); }
IteratorPointer * LinkList_GetLast(Instance * self) { return Position(LinkList::Of(self)->last); }

IteratorPointer * LinkList_GetNext(Instance * self, IteratorPointer * position) {
  if (!position) return nullptr;
  ListShape s = ShapeOf(self);
  void * next = s.L(position)->next;
  return s.circular && next == s.list->first ? nullptr : Position(next);
}

IteratorPointer * LinkList_GetPrev(Instance * self, IteratorPointer * position) {
  if (!position) return nullptr;
  ListShape s = ShapeOf(self);
  void * prev = s.L(position)->prev;
  return s.circular && prev == s.list->last ? nullptr : Position(prev);
}

ElementSlot LinkList_GetData(Instance *, IteratorPointer * position) { return Element_FromPointer(position); }

bool LinkList_SetData(Instance *, IteratorPointer *, ElementSlot) { return false; }

/* `create` is ignored: a list cannot make an element of its own. */
IteratorPointer * LinkList_GetAtPosition(Instance * self, ElementSlot index, bool) {
  const int32_t steps = static_cast<int32_t>(index); /* I is int */
  if (steps < 0) return nullptr;
  IteratorPointer * position = LinkList_GetFirst(self);
  for (int32_t i = 0; i < steps && position; i++) position = LinkList_GetNext(self, position);
  return position;
}

IteratorPointer * LinkList_Add(Instance * self, ElementSlot value) {
  void * e = Element_Pointer(value);
  if (!value) return nullptr;
  ListShape s = ShapeOf(self);
  LinkList::Data * d = s.list;
  s.L(e)->prev = d->last;
  if (d->last) s.L(d->last)->next = e;
  if (!d->first) d->first = e;
  d->last = e;
  s.L(e)->next = s.circular ? d->first : nullptr;
  if (s.circular) s.L(d->first)->prev = e;
  d->count++;
  return Position(e);
}

/* Links `e` after `after` (at the front when null), fixing `first` but neither `last` nor the
   count: the part Insert and Move share. */
void LinkAfter(const ListShape & s, void * e, void * after) {
  LinkList::Data * d = s.list;
  s.L(e)->prev = after;
  if (s.circular && !after) s.L(e)->prev = d->last;
  if (after) {
    s.L(e)->next = s.L(after)->next;
    s.L(after)->next = e;
  } else {
    s.L(e)->next = d->first;
    d->first = e;
    if (s.circular) {
      if (void * prev = s.L(e)->prev)
        s.L(prev)->next = e;
      else
        s.L(e)->next = e; /* the list was empty */
    }
  }
}

void LinkNext(const ListShape & s, void * e) {
  if (void * next = s.L(e)->next) s.L(next)->prev = e;
}

void LinkList_Remove(Instance * self, IteratorPointer * position) { LinkList_Unlink(self, position); }

void LinkList_Move(Instance * self, IteratorPointer * position, IteratorPointer * afterPosition) {
  void * e = Element(position);
  void * after = Element(afterPosition);
  ListShape s = ShapeOf(self);
  LinkList::Data * d = s.list;
  if (!e || after == e || (e == d->first && !after)) return;

  LinkElement * links = s.L(e);
  if (links->prev) s.L(links->prev)->next = links->next;
  if (links->next) s.L(links->next)->prev = links->prev;
  if (e == d->first) d->first = links->next;
  if (e == d->last) d->last = links->prev;
  if (after == d->last) d->last = e;

  LinkAfter(s, e, after);
  LinkNext(s, e);
}

IteratorPointer * LinkList_Find(Instance *, ElementSlot value) { return Position(Element_Pointer(value)); }

void LinkList_Free(Instance * self) {
  ListShape s = ShapeOf(self);
  while (void * e = s.list->first) {
    LinkList_Unlink(self, Position(e));
    Element_Free(s.elementClass, Element_FromPointer(e));
  }
}

void LinkList_Delete(Instance * self, IteratorPointer * position) {
  if (!LinkList_Unlink(self, position)) return;
  Element_Free(ShapeOf(self).elementClass, Element_FromPointer(position));
}

}  // namespace

IteratorPointer * LinkList_Insert(Instance * self, IteratorPointer * afterPosition, ElementSlot value) {
  void * e = Element_Pointer(value);
  void * after = Element(afterPosition);
  if (!value || e == after) return nullptr;
  ListShape s = ShapeOf(self);
  LinkAfter(s, e, after);
  if (after == s.list->last) s.list->last = e;
  LinkNext(s, e);
  s.list->count++;
  return Position(e);
}

bool LinkList_Unlink(Instance * self, IteratorPointer * position) {
  void * e = Element(position);
  if (!e) return false;
  ListShape s = ShapeOf(self);
  LinkList::Data * d = s.list;
  LinkElement * links = s.L(e);
  /* An element with no links is in a list only as the single element of a non-circular one. */
  if (!links->prev && !links->next && d->first != e) return false;

  if (links->prev) s.L(links->prev)->next = links->next;
  if (links->next) s.L(links->next)->prev = links->prev;
  if (s.circular && d->first == d->last) {
    d->first = d->last = nullptr;
  } else {
    if (e == d->last) d->last = links->prev;
    if (e == d->first) d->first = links->next;
  }
  links->prev = links->next = nullptr;
  d->count--;
  return true;
}

/* ---- Wire form of list items ---- */

namespace {

/* An item is written as the members of the classes derived from ListItem: its links are the
   list's, not the item's value. Read, it is a new item in no list. */
void ListItem_OnSerialize(Class * _class, const void * item, Instance * channel) {
  Record_WriteMembersBelow(_class, ListItemClass::_class, item, channel);
}

void ListItem_OnUnserialize(Class * _class, void ** destination, Instance * channel) {
  if (!destination) return;
  *destination = eInstance_New(_class);
  Record_ReadMembersBelow(_class, ListItemClass::_class, *destination, channel);
}

}  // namespace

/* ---- Registration ---- */

void LinkElementClass::Describe(ClassBuilder<LinkElementClass> & c) {
  c.Member("prev", "T", &LinkElement::prev);
  c.Member("next", "T", &LinkElement::next);
  c.TypeParameter("T", nullptr, "void *");
}

/* The pair is reachable both as the member `link` and as `prev` and `next`. */
void ListItemClass::Describe(ClassBuilder<ListItemClass> & c) {
  c.Union([&] {
    c.Member("link", "zovra::com::LinkElement<thisclass>", &ListItem::link);
    c.Struct([&] {
      c.Member("prev", "thisclass", &ListItem::prev);
      c.Member("next", "thisclass", &ListItem::next);
    });
  });
  c.OnSerialize(ListItem_OnSerialize);
  c.OnUnserialize(ListItem_OnUnserialize);
}

void LinkList::Describe(ClassBuilder<LinkList> & c) {
  c.Member("first", "LT", &Data::first);
  c.Member("last", "LT", &Data::last);
  c.Member("count", "int", &Data::count);
  c.Override(Container::GetFirst, LinkList_GetFirst);
  c.Override(Container::GetLast, LinkList_GetLast);
  c.Override(Container::GetPrev, LinkList_GetPrev);
  c.Override(Container::GetNext, LinkList_GetNext);
  c.Override(Container::GetData, LinkList_GetData);
  c.Override(Container::SetData, LinkList_SetData);
  c.Override(Container::GetAtPosition, LinkList_GetAtPosition);
  c.Override(Container::Insert, LinkList_Insert);
  c.Override(Container::Add, LinkList_Add);
  c.Override(Container::Remove, LinkList_Remove);
  c.Override(Container::Move, LinkList_Move);
  c.Override(Container::Find, LinkList_Find);
  c.Override(Container::Free, LinkList_Free);
  c.Override(Container::Delete, LinkList_Delete);
  c.TypeParameter("LT", "zovra::com::ListItem", "void *");
  c.ExpressionParameter("circ", "bool", DataValue{.ui64 = 0});
  c.IdentifierParameter("link", TemplateMemberType::dataMember, "LT::link");
}

bool RegisterLinkListModule(Module * module) {
  return RegisterRuntimeClass<LinkElementClass>(module) && RegisterRuntimeClass<ListItemClass>(module) &&
         RegisterRuntimeClass<LinkList>(module);
}

}  // namespace zovra::com
