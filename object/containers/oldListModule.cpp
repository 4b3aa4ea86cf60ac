/* Registration of the intrusive list: OldList with its methods and the item records Item,
 * NamedItem, OldLink, NamedLink and NamedLink64 (noHead records whose links open them).
 *
 * The C++ records are object/containers/oldList.h; the functions here adapt their member functions to the
 * object-first calls of registered methods. A list passed by value in a registered prototype
 * arrives as the address of the caller's header.
 */
#include "object/containers/oldListModule.h"

#include "object/containers/oldList.h"

namespace zovra::sys {

namespace {

/* ---- OldList ---- */

void OldList_Add(OldList * list, void * item) { list->Add(item); }
bool OldList_Insert(OldList * list, void * prevItem, void * item) { return list->Insert(prevItem, item); }
void OldList_Remove(OldList * list, void * item) { list->Remove(item); }
void OldList_Move(OldList * list, void * item, void * prevItem) { list->Move(item, prevItem); }
void OldList_Delete(OldList * list, void * item) { list->Delete(item); }
void OldList_RemoveAll(OldList * list, void (*freeFn)(void *)) { list->RemoveAll(freeFn); }
void OldList_Free(OldList * list, void (*freeFn)(void *)) { list->Free(freeFn); }
void OldList_Clear(OldList * list) { list->Clear(); }
/* A null source copies as an empty list: this list is cleared. */
void OldList_Copy(OldList * list, const OldList * src, int size, void (*copy)(void * dest, void * src)) {
  // Copy takes its source by reference, so the empty header has to be a named local; it lives
  // until Copy returns, and a null source then goes through the same Copy path as any other list.
  const OldList empty{};
  list->Copy(src ? *src : empty, size, copy);
}
OldLink * OldList_FindLink(OldList * list, void * data) { return list->FindLink(data); }
// The registered prototype says bool, but the value arrives as a 4-byte bool32, so any nonzero
// value counts as true before it reaches FindName.
void * OldList_FindName(OldList * list, const char * name, bool32 warn) { return list->FindName(name, warn != 0); }
void * OldList_FindNamedLink(OldList * list, const char * name, bool32 warn) {
  return list->FindNamedLink(name, warn != 0);
}
// found starts out null, so a caller may pass a null place and get back only the flag; when place
// is given, it receives whatever PlaceName stored, or null if it stored nothing.
bool OldList_PlaceName(OldList * list, const char * name, void ** place) {
  void * found = nullptr;
  const bool placed = list->PlaceName(name, &found);
  if (place) *place = found;
  return placed;
}
// A null item is answered with true and the list is left untouched, so AddName is never given a
// null item.
bool OldList_AddName(OldList * list, void * item) { return item ? list->AddName(item) : true; }
// Without a compare function the list keeps its order; Sort passes data through to the comparison
// as its third argument.
void OldList_Sort(OldList * list, int (*compare)(void *, void *, void *), void * data) {
  if (compare) list->Sort(compare, data);
}
void OldList_Swap(OldList * list, void * item1, void * item2) { list->Swap(item1, item2); }

// OldList is registered as a struct class, so scripts hold the header itself: its five members are
// bound to the C++ fields through member pointers, and each method prototype is bound to the
// object-first adapter above.
struct OldListClass : RuntimeClass<OldListClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::OldList", "", structClass, baseSystemAccess};
  using Data = OldList;
  static void Describe(ClassBuilder<OldListClass> & c) {
    c.Member("first", "void *", &OldList::first);
    c.Member("last", "void *", &OldList::last);
    c.Member("count", "int", &OldList::count);
    c.Member("offset", "uint", &OldList::offset);
    c.Member("circ", "bool", &OldList::circ);
    c.Method("void Add(void * item)", OldList_Add);
    c.Method("bool Insert(void * prevItem, void * item)", OldList_Insert);
    c.Method("void Remove(void * item)", OldList_Remove);
    c.Method("void Move(void * item, void * prevItem)", OldList_Move);
    c.Method("void Delete(void * item)", OldList_Delete);
    c.Method("void RemoveAll(void (* freeFn)(void *))", OldList_RemoveAll);
    c.Method("void Free(void (* freeFn)(void *))", OldList_Free);
    c.Method("void Clear(void)", OldList_Clear);
    // The source is declared by value but arrives as the address of the caller's header, which is
    // why OldList_Copy takes a const OldList pointer that may be null.
    c.Method("void Copy(zovra::sys::OldList src, int size, void (* copy)(void * dest, void * src))", OldList_Copy);
    // OldLink is a noHead class, and the adapter returns an OldLink pointer, so the record's name
    // in this prototype stands for a pointer to it.
    c.Method("zovra::sys::OldLink FindLink(void * data)", OldList_FindLink);
    c.Method("void * FindName(char * name, bool warn)", OldList_FindName);
    c.Method("void * FindNamedLink(char * name, bool warn)", OldList_FindNamedLink);
    c.Method("bool PlaceName(char * name, void ** place)", OldList_PlaceName);
    c.Method("bool AddName(void * item)", OldList_AddName);
    c.Method("void Sort(int (* compare)(void *, void *, void *), void * data)", OldList_Sort);
    c.Method("void Swap(void * item1, void * item2)", OldList_Swap);
  }
};

/* ---- Item records ---- */

void Item_Copy(Item * item, const Item * src, int size) {
  if (src) item->Copy(src, size);
}
void OldLink_Free(OldLink * link) { link->Free(); }

// Item, like the four records below it, is a fixed noHead class, so prev and next, typed by the
// record's own name, are pointers to neighbouring records.
struct ItemClass : RuntimeClass<ItemClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Item", "",           noHeadClass,
                                                baseSystemAccess,   publicAccess, ClassFlags::fixed};
  using Data = Item;
  static void Describe(ClassBuilder<ItemClass> & c) {
    c.Member("prev", "zovra::sys::Item", &Item::prev);
    c.Member("next", "zovra::sys::Item", &Item::next);
    c.Method("void Copy(zovra::sys::Item src, int size)", Item_Copy);
  }
};

// NamedItem adds name to the two links and registers no methods, so scripts only read and write
// its fields.
struct NamedItemClass : RuntimeClass<NamedItemClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::NamedItem", "",           noHeadClass,
                                                baseSystemAccess,        publicAccess, ClassFlags::fixed};
  using Data = NamedItem;
  static void Describe(ClassBuilder<NamedItemClass> & c) {
    c.Member("prev", "zovra::sys::NamedItem", &NamedItem::prev);
    c.Member("next", "zovra::sys::NamedItem", &NamedItem::next);
    c.Member("name", "char *", &NamedItem::name);
  }
};

// OldLink carries its payload in data; Free is the only method registered for any of the link
// records.
struct OldLinkClass : RuntimeClass<OldLinkClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::OldLink", "",           noHeadClass,
                                                baseSystemAccess,      publicAccess, ClassFlags::fixed};
  using Data = OldLink;
  static void Describe(ClassBuilder<OldLinkClass> & c) {
    c.Member("prev", "zovra::sys::OldLink", &OldLink::prev);
    c.Member("next", "zovra::sys::OldLink", &OldLink::next);
    c.Member("data", "void *", &OldLink::data);
    c.Method("void Free()", OldLink_Free);
  }
};

struct NamedLinkClass : RuntimeClass<NamedLinkClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::NamedLink", "",           noHeadClass,
                                                baseSystemAccess,        publicAccess, ClassFlags::fixed};
  using Data = NamedLink;
  static void Describe(ClassBuilder<NamedLinkClass> & c) {
    c.Member("prev", "zovra::sys::NamedLink", &NamedLink::prev);
    c.Member("next", "zovra::sys::NamedLink", &NamedLink::next);
    c.Member("name", "char *", &NamedLink::name);
    c.Member("data", "void *", &NamedLink::data);
  }
};

// Same shape as NamedLink, except that data is registered as an int64 value rather than a pointer.
struct NamedLink64Class : RuntimeClass<NamedLink64Class> {
  static constexpr ClassDeclaration declaration{"zovra::sys::NamedLink64", "",           noHeadClass,
                                                baseSystemAccess,          publicAccess, ClassFlags::fixed};
  using Data = NamedLink64;
  static void Describe(ClassBuilder<NamedLink64Class> & c) {
    c.Member("prev", "zovra::sys::NamedLink64", &NamedLink64::prev);
    c.Member("next", "zovra::sys::NamedLink64", &NamedLink64::next);
    c.Member("name", "char *", &NamedLink64::name);
    c.Member("data", "int64", &NamedLink64::data);
  }
};

}  // namespace

// Registers the six classes in the order listed and returns the answer of RegisterRuntimeClasses
// for them as one flag.
bool RegisterOldListModule(Module * module) {
  return com::RegisterRuntimeClasses<OldListClass, ItemClass, NamedItemClass, OldLinkClass, NamedLinkClass,
                                     NamedLink64Class>(module);
}

}  // namespace zovra::sys
