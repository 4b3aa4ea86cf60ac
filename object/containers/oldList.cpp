/* OldList operations: linking, unlinking, name order, copying and sorting.
 *
 * Every operation works on the link pair found at `offset` inside the items (Links), so the same
 * code serves linear and circular lists and items whose links sit anywhere. Nothing here takes a
 * lock or allocates, except Copy (one block per item) and Delete/Free (which release items).
 */
#include "object/containers/oldList.h"

#include <cstring>
#include <initializer_list>

#include "object/memory/memory.h"

namespace zovra::sys {

void Item::Copy(const Item * src, int size) {
  if (size <= static_cast<int>(linkPairSize)) return;
  std::memcpy(reinterpret_cast<char *>(this) + linkPairSize, reinterpret_cast<const char *>(src) + linkPairSize,
              size - linkPairSize);
}

void OldLink::Free() {
  eSystem_Delete(data);
  data = nullptr;
}

/* The item after `item` on a walk from `first` that makes at most one lap; null at the end. */
void * OldList::NextInLap(void * item) const {
  void * next = Links(item)->next;
  return next == first ? nullptr : next;
}

void OldList::Add(void * item) {
  if (!item) return;
  ListLinks * links = Links(item);
  links->prev = last;
  if (last) Links(last)->next = item;
  if (!first) first = item;
  last = item;
  links->next = circ ? first : nullptr;
  if (circ) Links(first)->prev = item;
  count++;
}

/* Takes an item out of the chain, adjusting first and last; count and the item's links are left
   to the caller. */
void OldList::Unlink(void * item) {
  ListLinks * links = Links(item);
  if (links->prev) Links(links->prev)->next = links->next;
  if (links->next) Links(links->next)->prev = links->prev;
  if (circ && first == last) {
    first = nullptr;
    last = nullptr;
  } else {
    if (item == last) last = links->prev;
    if (item == first) first = links->next;
  }
}

/* Links an item in after prevItem (at the front when null); last and count are left to the caller. */
void OldList::LinkAfter(void * prevItem, void * item) {
  ListLinks * links = Links(item);
  links->prev = prevItem ? prevItem : (circ ? last : nullptr);
  if (prevItem) {
    links->next = Links(prevItem)->next;
    Links(prevItem)->next = item;
  } else {
    links->next = first;
    first = item;
    if (circ) {
      if (links->prev)
        Links(links->prev)->next = item;
      else
        links->next = item; /* the list was empty: a ring of one */
    }
  }
  if (links->next) Links(links->next)->prev = item;
}

bool OldList::Insert(void * prevItem, void * item) {
  if (!item || item == prevItem) return false;
  const bool atEnd = prevItem == last;
  LinkAfter(prevItem, item);
  if (atEnd) last = item;
  count++;
  return true;
}

void OldList::Remove(void * item) {
  if (!item) return;
  Unlink(item);
  Links(item)->prev = nullptr;
  Links(item)->next = nullptr;
  count--;
}

void OldList::Move(void * item, void * prevItem) {
  if (!item || prevItem == item || (item == first && !prevItem)) return;
  Unlink(item);
  if (prevItem && prevItem == last) last = item;
  LinkAfter(prevItem, item);
}

void OldList::Delete(void * item) {
  if (!item) return;
  Remove(item);
  eSystem_Delete(item);
}

void OldList::RemoveAll(void (*freeFn)(void *)) {
  for (void * item = first; item;) {
    void * next = NextInLap(item);
    if (freeFn) freeFn(item);
    item = next;
  }
  first = nullptr;
  last = nullptr;
  count = 0;
}

void OldList::Free(void (*freeFn)(void *)) {
  for (void * item = first; item;) {
    void * next = NextInLap(item);
    if (freeFn) freeFn(item);
    eSystem_Delete(item);
    item = next;
  }
  first = nullptr;
  last = nullptr;
  count = 0;
}

void OldList::Clear() {
  first = nullptr;
  last = nullptr;
  count = 0;
  offset = 0;
  circ = 0;
}

void OldList::Copy(const OldList & src, int size, void (*copy)(void * dest, void * src)) {
  Clear();
  if (size <= 0) return;
  for (Item * item = static_cast<Item *>(src.first); item;) {
    Item * block = static_cast<Item *>(eSystem_New0(static_cast<unsigned int>(size)));
    if (!block) return;
    Add(block);
    block->Copy(item, size);
    if (copy) copy(block, item);
    item = item->next == src.first ? nullptr : item->next;
  }
}

OldLink * OldList::FindLink(void * data) {
  for (void * item = first; item; item = NextInLap(item))
    if (*OldLinkData(Links(item)) == data) return static_cast<OldLink *>(item);
  return nullptr;
}

void * OldList::FindName(const char * name, bool /*warn*/) {
  if (!name) return nullptr;
  for (void * item = first; item; item = NextInLap(item)) {
    const char * itemName = *LinkName(Links(item));
    if (!itemName) continue;
    int order = std::strcmp(itemName, name);
    if (order >= 0) return order == 0 ? item : nullptr;
  }
  return nullptr;
}

void * OldList::FindNamedLink(const char * name, bool warn) {
  void * item = FindName(name, warn);
  return item ? *NamedLinkData(Links(item)) : nullptr;
}

bool OldList::PlaceName(const char * name, void ** place) {
  for (void * item = first; item; item = NextInLap(item)) {
    const char * itemName = *LinkName(Links(item));
    if (!itemName) continue;
    if (!name || std::strcmp(itemName, name) >= 0) {
      /* The first item's prev is the last one in a ring: the front is still "after nothing". */
      *place = item == first ? nullptr : Links(item)->prev;
      return true;
    }
  }
  *place = last;
  return true;
}

bool OldList::AddName(void * item) {
  void * place = nullptr;
  PlaceName(*LinkName(Links(item)), &place);
  Insert(place, item);
  return true;
}

/* Sorts a linear list: split after ceil(n/2) items, sort both halves, merge them back with Add.
   The halves are headers of their own whose counts are not kept. */
void OldList::SortLinear(int (*compare)(void *, void *, void *), void * data) {
  if (!first || !Links(first)->next) return;

  void * slow = first;
  void * fast = Links(first)->next;
  while (fast && Links(fast)->next) {
    slow = Links(slow)->next;
    fast = Links(Links(fast)->next)->next;
  }
  OldList half1 = {first, slow, 0, offset, circ};
  OldList half2 = {Links(slow)->next, last, 0, offset, circ};
  Links(slow)->next = nullptr;
  Links(half2.first)->prev = nullptr;

  half1.SortLinear(compare, data);
  half2.SortLinear(compare, data);

  uint32_t keptOffset = offset;
  Clear();
  offset = keptOffset;
  while (half1.first && half2.first) {
    OldList & from = compare(half1.first, half2.first, data) > 0 ? half2 : half1;
    void * item = from.first;
    from.Remove(item);
    Add(item);
  }
  for (OldList * rest : {&half1, &half2}) {
    while (void * item = rest->first) {
      rest->Remove(item);
      Add(item);
    }
  }
}

void OldList::Sort(int (*compare)(void *, void *, void *), void * data) {
  if (!first || first == last) return;
  /* A ring is opened for the sort (one lap) and closed again afterwards. */
  bool ring = circ != 0;
  if (ring) {
    Links(last)->next = nullptr;
    Links(first)->prev = nullptr;
    circ = 0;
  }
  SortLinear(compare, data);
  if (ring) {
    circ = 1;
    Links(last)->next = first;
    Links(first)->prev = last;
  }
}

/* Built from Move, which already keeps first, last and the ring right: item1 goes where item2 was
   (after item2's predecessor, or to the front), then item2 where item1 was. For adjacent items
   one of the two moves finds the item already in place and does nothing. */
void OldList::Swap(void * item1, void * item2) {
  if (!item1 || !item2 || item1 == item2) return;
  void * before1 = item1 == first ? nullptr : Links(item1)->prev;
  void * before2 = item2 == first ? nullptr : Links(item2)->prev;
  Move(item1, before2);
  Move(item2, before1);
}

}  // namespace zovra::sys
