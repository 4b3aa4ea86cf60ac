/* OldList: the runtime's plain intrusive doubly linked list, and the common item records.
 *
 * The class registry, windows, sockets, the network thread, the file monitor and the archive code
 * keep their records in OldLists. The list allocates nothing: every item carries a prev/next link
 * pair at the byte `offset` chosen for the list, so one record can sit in several lists at once
 * through different offsets. Links hold item addresses, never link addresses. A list may be
 * circular. The name-ordered operations expect a list kept sorted by name, the name pointer
 * sitting right after the link pair; the data pointer of OldLink and NamedLink items sits after
 * the link pair, or after the name.
 *
 * These are plain structs, registered as classes by oldListModule.cpp: the field order is
 * the registered order and nothing virtual may be added.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "object/core/types.h"

namespace zovra::sys {

using zovra::com::bool32;

/* Bytes taken by a link pair (prev, next): two pointers. What follows it in an item is found
   through the helpers below, never through literal offsets. */
constexpr size_t linkPairSize = 2 * sizeof(void *);

/* The link pair inside an item, as the list sees it. */
struct ListLinks {
  void * prev; /* previous item (its start, not its links); null at the front of a linear list */
  void * next; /* next item; null at the end of a linear list */
};

/* The name pointer of an item: right after its link pair. */
inline char ** LinkName(void * link) { return reinterpret_cast<char **>(static_cast<char *>(link) + linkPairSize); }
/* The data pointer of an OldLink-shaped item: right after the link pair. */
inline void ** OldLinkData(void * link) { return reinterpret_cast<void **>(static_cast<char *>(link) + linkPairSize); }
/* The data pointer of a NamedLink-shaped item: after the link pair and the name. */
inline void ** NamedLinkData(void * link) {
  return reinterpret_cast<void **>(static_cast<char *>(link) + linkPairSize + sizeof(char *));
}

/* The smallest item: a link pair and the item's own bytes after it. */
struct Item {
  Item * prev; /* previous item in its list */
  Item * next; /* next item in its list */

  /* Copies the `size` - linkPairSize bytes that follow src's link pair into this item's bytes
     after its own link pair; nothing when size does not exceed the link pair. */
  void Copy(const Item * src, int size);
};

/* An item with a name, for lists kept in name order. */
struct NamedItem {
  NamedItem * prev;
  NamedItem * next;
  char * name; /* the sort key of name-ordered lists; may be null */
};

/* An item that points at something else. */
struct OldLink {
  OldLink * prev;
  OldLink * next;
  void * data; /* the thing linked; FindLink searches by it */

  /* Releases `data` to the allocator and clears it. */
  void Free();
};

/* A named item pointing at something else. */
struct NamedLink {
  NamedLink * prev;
  NamedLink * next;
  char * name; /* key of name-ordered lists */
  void * data; /* what FindNamedLink gives */
};

/* A named item holding a 64-bit value. */
struct NamedLink64 {
  NamedLink64 * prev;
  NamedLink64 * next;
  char * name;             /* key of name-ordered lists */
  alignas(8) int64_t data; /* the value, 8-aligned on every target */
};

/* The list header. A zeroed header is an empty linear list with its links at offset 0; set
   `offset` and `circ` before the first item goes in. The list owns nothing: items are freed only
   by Delete, Free or the caller. One thread at a time, or under the owner's lock. */
struct OldList {
  void * first;    /* first item; null when empty */
  void * last;     /* last item; null when empty */
  int32_t count;   /* number of items */
  uint32_t offset; /* byte offset of the link pair inside each item */
  bool32 circ;     /* circular: the last item's next is the first, the first's prev the last */

  /* Appends; nothing for a null item. */
  void Add(void * item);
  /* Inserts after prevItem, or at the front when it is null. False, nothing done, when item is
     null or is prevItem. */
  bool Insert(void * prevItem, void * item);
  /* Unlinks (the item is not freed); nothing for a null item. */
  void Remove(void * item);
  /* Moves an item to follow prevItem, or to the front when it is null. */
  void Move(void * item, void * prevItem);
  /* Remove, then eSystem_Delete; nothing for a null item. */
  void Delete(void * item);
  /* Hands every item in order to freeFn (when given) and empties the header; the items' own
     links are left as they were. One lap around a circular list. */
  void RemoveAll(void (*freeFn)(void *));
  /* As RemoveAll, each item then released with eSystem_Delete. */
  void Free(void (*freeFn)(void *));
  /* Zeroes all five fields. */
  void Clear();
  /* Makes this list a copy of src: Clear, then for each item of src (walked by the link pair at
     its start, one lap when src is circular) a zero-filled block of `size` bytes is appended,
     filled by Item::Copy and handed to `copy` (new item, source item) when given. src must be
     another list. Copying stops early when the allocator fails. */
  void Copy(const OldList & src, int size, void (*copy)(void * dest, void * src));
  /* The first item whose OldLink data equals `data`; null if none. */
  OldLink * FindLink(void * data);
  /* In a list sorted by name: the item named `name`, or null. Items without a name are skipped;
     the walk stops at the first name not below `name`. `warn` is not used. */
  void * FindName(const char * name, bool warn);
  /* The NamedLink data of the item FindName finds; null if none. */
  void * FindNamedLink(const char * name, bool warn);
  /* Where `name` goes in a list sorted by name: `*place` receives the item to insert after
     (null for the front). Equal names: in front of them. A null name sorts before every name.
     Always true. */
  bool PlaceName(const char * name, void ** place);
  /* Inserts an item at its place by name (PlaceName then Insert). Always true. */
  bool AddName(void * item);
  /* Stable top-down merge sort; compare (a, b, data) > 0 puts b first. A circular list is sorted
     over one lap and stays circular. */
  void Sort(int (*compare)(void *, void *, void *), void * data);
  /* Exchanges the positions of two items of this list (adjacent ones included); first and last
     follow. Nothing when either is null or they are the same item. */
  void Swap(void * item1, void * item2);

  /* The link pair of an item of this list. */
  ListLinks * Links(void * item) const { return reinterpret_cast<ListLinks *>(static_cast<char *>(item) + offset); }

 private:
  void Unlink(void * item);
  void LinkAfter(void * prevItem, void * item);
  void * NextInLap(void * item) const;
  void SortLinear(int (*compare)(void *, void *, void *), void * data);
};

static_assert(offsetof(OldList, first) == 0 && offsetof(OldList, last) == sizeof(void *) &&
                  offsetof(OldList, count) == 2 * sizeof(void *),
              "OldList fields are laid out in registered order");
static_assert(offsetof(NamedLink, data) == linkPairSize + sizeof(char *), "NamedLink data after the name");
static_assert(offsetof(OldLink, data) == linkPairSize, "OldLink data after the link pair");

}  // namespace zovra::sys
