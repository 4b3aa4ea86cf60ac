/* The menu model's item tree and its searches.
 *
 * Labels compare up to a tab, so "Save\tCtrl+S" and "Save" name the same entry. Searches go
 * depth first and stop at a nesting depth no real menu reaches, so a menu that lists itself as a
 * sub-menu (a mistake of the caller) cannot recurse forever.
 */
#include "gui/controls/menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "graphics/graphicsResources.h"
#include "gui/controls/popupMenu.h"
#include "gui/core/control.h"
#include "gui/core/control.h"
#include "gui/core/windowControls.h"
#include "object/memory/memory.h"
#include "object/registry/heldReference.h"
#include "object/text/stringUtilities.h"
#include "system/translations.h"

namespace zovra::gui::controls {

namespace {

// Keeps each menu as a list of links, each holding one entry and possibly a set-aside entry, with
// sub-menus reached through entries that own one. AddItem, RemoveItem and Clear keep the entry
// count and reference counts in step, and fill or empty placeholder entries by label. Merge and
// AddDynamic overlay entries from elsewhere and mark each touched link with flags; Clean later
// reads those flags to bring back the set-aside entries, drop added links and release added
// entries. Item properties rewrite text with accelerator names, keep radio groups exclusive and
// derive selected and disabled bitmaps. A table of functions gives the window core its menu calls,
// and RegisterMenuModule installs it and registers the classes.
constexpr int maxMenuDepth = 64;

// A label ends at its terminating zero or at its first tab, whichever comes first.
bool Stop(char c) { return c == 0 || c == '\t'; }

/* Labels ordered byte by byte as signed chars up to the end or a tab; null sorts first. */
int CompareLabels(const char * a, const char * b) {
  // Two nulls compare equal, and a null sorts before any non-null label.
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  size_t i = 0;
  // The first differing byte decides, compared as signed char, so bytes above 127 sort before
  // plain ASCII.
  for (; !Stop(a[i]) && !Stop(b[i]); i++)
    if (a[i] != b[i]) return (signed char)a[i] < (signed char)b[i] ? -1 : 1;
  // Both labels stopping at the same index means equal: "Save\tCtrl+S" and "Save" both stop at
  // index 4 and give 0, while "Saves" against "Save" still has 's' there and gives 1.
  if (!Stop(a[i])) return 1;
  return Stop(b[i]) ? 0 : -1;
}
bool SameLabel(const char * a, const char * b) { return CompareLabels(a, b) == 0; }

/* An entry's label: its sub-menu's caption when it opens one, else its own text. */
const char * LabelOf(Instance * item) {
  auto * d = MenuItem::Of(item);
  return d->subMenu ? Menu::Of(d->subMenu)->text : d->text;
}

ItemPtr * FirstLink(Instance * menu) { return static_cast<ItemPtr *>(Menu::Of(menu)->items.first); }

Menu::NotifySelectBody HandlerOf(Instance * item) { return MenuItem::NotifySelect.BodyOn(item); }

// Depth first: an entry that opens a sub-menu is searched inside and is never a match itself, and
// dividers and placements are skipped; a match needs both the id and the select handler to agree.
Instance * FindItemIn(Instance * menu, Menu::NotifySelectBody handler, uint64 id, int depth) {
  // Returns null here rather than recursing, so a menu that contains itself ends its search after
  // this many levels.
  if (depth >= maxMenuDepth) return nullptr;
  for (ItemPtr * link = FirstLink(menu); link; link = link->next) {
    auto * item = MenuItem::Of(link->item);
    if (item->subMenu) {
      if (Instance * found = FindItemIn(item->subMenu, handler, id, depth + 1)) return found;
    } else if (!item->isDivider && !item->placement && item->id == id && HandlerOf(link->item) == handler) {
      return link->item;
    }
  }
  return nullptr;
}

// Moves the item from its current menu to `menu`; a null `menu` only detaches it, and the same
// menu again does nothing.
void MenuItem_SetParent(Instance * self, Instance * menu) {
  Instance * current = MenuItem::Of(self)->menu;
  if (menu == current) return;
  // RemoveItem releases the item's reference before AddItem takes a new one, so this hold keeps
  // the item alive in between.
  HeldInstance held(self); /* the old menu may hold the last reference */
  if (current) Menu::RemoveItem(current, self);
  if (menu) Menu::AddItem(menu, self);
}

/* The accelerator's name after a tab: "Ctrl+", "Alt+", "Shift+" and the key, at most 49 bytes. */
void AcceleratorSuffix(Instance * self, Key key, char * out, size_t size) {
  Module * module = self->_class->module;
  // The suffix starts with a tab, so label comparisons and a later ApplyAccelerator both stop
  // before it.
  std::string suffix = "\t";
  if (key & KeyModifier::ctrl) suffix += GetTranslatedString(module, "Ctrl+", nullptr);
  if (key & KeyModifier::alt) suffix += GetTranslatedString(module, "Alt+", nullptr);
  if (key & KeyModifier::shift) suffix += GetTranslatedString(module, "Shift+", nullptr);
  Key code = KeyCodeOf(key);
  // Digit keys give their digit character directly; any other key takes the name Key_OnGetString
  // returns, and nothing is added when it returns null.
  if (code == KeyCode::k0) {
    suffix += '0';
  } else if (code >= KeyCode::k1 && code <= KeyCode::k9) {
    suffix += (char)(code + 47);
  } else {
    char temp[zovra::sys::MAX_F_STRING] = "";
    if (const char * name = Key_OnGetString(nullptr, &code, temp, nullptr, nullptr)) suffix += name;
  }
  // The cap is the smaller of 49 and size - 1, so the terminating zero always fits; with the
  // 64-byte buffer from ApplyAccelerator it is 49.
  size_t length = CutOnCharacter(suffix.c_str(), suffix.size(), std::min<size_t>(49, size - 1));
  memcpy(out, suffix.c_str(), length);
  out[length] = 0;
}

/* Rewrites the text as its part before a tab followed by the accelerator's name, owned. */
void ApplyAccelerator(Instance * self) {
  // Text the caller gave with its own tab keeps its own suffix; the accelerator is then not added.
  auto * d = MenuItem::Of(self);
  if (d->textHasTab || !d->text) return;
  char suffix[64];
  AcceleratorSuffix(self, d->accelerator, suffix, sizeof(suffix));
  // Only the part before any tab is kept, so setting a new accelerator replaces the suffix added
  // earlier: "Open" with Ctrl and O gives head 4 plus the suffix "\tCtrl+O" of 7 bytes, 12 bytes
  // allocated with the zero.
  size_t head = strcspn(d->text, "\t"), tail = strlen(suffix);
  auto * text = static_cast<char *>(eSystem_New(head + tail + 1));
  // When allocation fails the text is left as it was.
  if (!text) return;
  memcpy(text, d->text, head);
  memcpy(text + head, suffix, tail + 1);
  // The old text is freed only when the item owned it; afterwards the new text is always owned.
  if (d->copyText) eSystem_Delete(d->text);
  d->text = text;
  d->copyText = true;
}

void MenuItem_SetText(Instance * self, const char * text) {
  auto * d = MenuItem::Of(self);
  // The new text is copied before the old one is freed, so passing the item's own current text
  // still works.
  if (d->copyText) {
    char * old = d->text;
    d->text = text ? zovra::sys::CopyString(text) : nullptr;
    eSystem_Delete(old);
  } else {
    // Without copyText the item only borrows the caller's pointer, which must outlive the item or
    // the next text change.
    d->text = const_cast<char *>(text);
  }
  d->textHasTab = text && strchr(text, '\t');
  // Applying the accelerator makes the text owned, so a borrowed text becomes a copy here.
  if (d->accelerator && !d->textHasTab) ApplyAccelerator(self);
}

void MenuItem_SetAccelerator(Instance * self, Key key) {
  MenuItem::Of(self)->accelerator = key;
  ApplyAccelerator(self);
}

// Turning copying on copies the current label (the sub-menu caption when there is one); turning it
// off frees the owned text and leaves none, so text must be set again afterwards.
void MenuItem_SetCopyText(Instance * self, bool value) {
  auto * d = MenuItem::Of(self);
  if (value && !d->copyText) {
    const char * source = d->subMenu ? Menu::Of(d->subMenu)->text : d->text;
    d->text = source ? zovra::sys::CopyString(source) : nullptr;
  } else if (!value && d->copyText) {
    eSystem_Delete(d->text);
    d->text = nullptr;
  }
  d->copyText = value;
}

/* Checking a radio item unchecks the other radio items between the dividers around it. */
void MenuItem_SetChecked(Instance * self, bool value) {
  auto * d = MenuItem::Of(self);
  d->checked = value;
  if (!d->menu || !d->isRadio || !value) return;
  // `start` ends as the link just after the last divider above this item, the first member of its
  // group.
  ItemPtr * start = FirstLink(d->menu);
  ItemPtr * link = start;
  for (; link && link->item != self; link = link->next)
    if (MenuItem::Of(link->item)->isDivider) start = link->next;
  // An item not found in its menu's list unchecks nothing else.
  if (!link) return;
  // Walks the group down to the next divider; unchecking goes through the property, whose setter
  // returns early for false, so this does not recurse further.
  for (ItemPtr * other = start; other; other = other->next) {
    auto * o = MenuItem::Of(other->item);
    if (o->isDivider) break;
    if (other->item != self && !o->placement && o->isRadio) MenuItem::checked.Set(other->item, false);
  }
}
bool MenuItem_GetChecked(Instance * self) { return MenuItem::Of(self)->checked; }

/* A copy of `bitmap`'s file drawn monochrome or greyed. */
Instance * Variant(Instance * bitmap, bool monochrome, bool grayed) {
  Instance * copy = zovra::gfx::BitmapResource::New();
  if (!copy) return nullptr;
  eInstance_IncRef(copy);
  zovra::gfx::BitmapResource::fileName.Set(copy, zovra::gfx::BitmapResource::Of(bitmap)->fileName);
  if (monochrome) zovra::gfx::BitmapResource::monochrome.Set(copy, true);
  if (grayed) zovra::gfx::BitmapResource::grayed.Set(copy, true);
  return copy;
}

void MenuItem_SetBitmap(Instance * self, Instance * bitmap) {
  auto * d = MenuItem::Of(self);
  // The new bitmap is held before the old ones are released, so setting the same bitmap again does
  // not drop it.
  if (bitmap) eInstance_IncRef(bitmap);
  ReleaseHeld(d->bitmap);
  ReleaseHeld(d->bitmapSelected);
  ReleaseHeld(d->bitmapDisabled);
  if (!bitmap) return;
  d->bitmap = bitmap;
  // An alpha-blended bitmap is shown as is when selected and shares a second reference; any other
  // gets a monochrome copy.
  if (zovra::gfx::BitmapResource::Of(bitmap)->alphaBlend) {
    eInstance_IncRef(bitmap);
    d->bitmapSelected = bitmap;
  } else {
    d->bitmapSelected = Variant(bitmap, true, false);
  }
  d->bitmapDisabled = Variant(bitmap, false, true);
}
Instance * MenuItem_GetBitmap(Instance * self) { return MenuItem::Of(self)->bitmap; }

ItemPtr * NewLink() { return static_cast<ItemPtr *>(eSystem_New0(sizeof(ItemPtr))); }

/* The first own link whose entry opens a sub-menu or is a placement, labelled `label`. */
ItemPtr * FindSubMenuOrPlacement(Instance * menu, const char * label) {
  for (ItemPtr * link = FirstLink(menu); link; link = link->next) {
    if (!link->item) continue;
    auto * e = MenuItem::Of(link->item);
    if ((e->subMenu || e->placement) && SameLabel(LabelOf(link->item), label)) return link;
  }
  return nullptr;
}

void MergeInto(Instance * self, Instance * other, bool menuBar, Instance * window, int depth);
void CleanMenu(Instance * self, Instance * window, int depth);

// A parent wraps this menu in a new entry of the parent menu; a null parent does nothing and
// nothing is removed from an earlier parent.
void Menu_SetParent(Instance * self, Instance * parent) {
  if (parent) Menu::AddSubMenu(parent, self);
}

}  // namespace

void ItemPtrClass::Describe(ClassBuilder<ItemPtrClass> & c) {
  c.Member("prev", "zovra::gui::controls::ItemPtr", &Data::prev);
  c.Member("next", "zovra::gui::controls::ItemPtr", &Data::next);
  c.Member("item", "zovra::gui::controls::MenuItem", &Data::item);
  c.Member("oldItem", "zovra::gui::controls::MenuItem", &Data::oldItem);
  c.Member("inserted", "zovra::gui::controls::InsertedFlags", &Data::inserted);
  c.Member("window", "zovra::gui::Window", &Data::window);
}

// An item whose label matches an unoccupied placement takes that placement's link, with the
// placement kept aside and flagged placed so RemoveItem can put it back; otherwise a new link goes
// at the end.
void Menu::AddItem(Instance * self, Instance * item) {
  if (!self || !item) return;
  ItemPtr * link = nullptr;
  const char * label = LabelOf(item);
  for (ItemPtr * l = FirstLink(self); l; l = l->next)
    if (l->item && MenuItem::Of(l->item)->placement && !l->oldItem && SameLabel(LabelOf(l->item), label)) {
      link = l;
      break;
    }
  if (link) {
    link->oldItem = link->item;
    link->inserted = (uint32)InsertedFlags::placed.Set(0, true);
  } else {
    link = NewLink();
    if (!link) return;
    Of(self)->items.Add(link);
  }
  link->item = item;
  eInstance_IncRef(item);
  // Placements are never counted, whether they arrive here or are pushed aside.
  if (!MenuItem::Of(item)->placement) Of(self)->itemCount++;
  MenuItem::Of(item)->menu = self;
}

// Creates a plain entry that owns a reference to `subMenu` and appends it; on any allocation
// failure nothing is added.
void Menu::AddSubMenu(Instance * self, Instance * subMenu) {
  if (!self || !subMenu) return;
  Instance * entry = MenuItem::New();
  auto * link = entry ? static_cast<ItemPtr *>(eSystem_New0(sizeof(ItemPtr))) : nullptr;
  if (!link) {
    if (entry) eInstance_Delete(entry);
    return;
  }
  eInstance_IncRef(entry);
  eInstance_IncRef(subMenu);
  MenuItem::Of(entry)->subMenu = subMenu;
  MenuItem::Of(entry)->menu = self;
  link->item = entry;
  Of(self)->items.Add(link);
  Of(self)->itemCount++;
}

// Only an item this menu holds is removed; a placed item gives its link back to the placement,
// while any other link is deleted.
void Menu::RemoveItem(Instance * self, Instance * item) {
  if (!self || !item || MenuItem::Of(item)->menu != self) return;
  ItemPtr * link = FirstLink(self);
  while (link && link->item != item) link = link->next;
  if (!link) return;
  if (InsertedFlags::placed.Get(link->inserted)) {
    link->item = link->oldItem;
    link->oldItem = nullptr;
    link->inserted = 0;
  } else {
    Of(self)->items.Delete(link);
  }
  if (!MenuItem::Of(item)->placement) Of(self)->itemCount--;
  MenuItem::Of(item)->menu = nullptr;
  // The reference is dropped last, after the item no longer points at this menu.
  eInstance_DecRef(item);
}

// Empties every link and drops each entry's reference; a set-aside entry is released only when its
// link is flagged cleanItem or placed.
void Menu::Clear(Instance * self) {
  auto * d = Of(self);
  while (ItemPtr * link = FirstLink(self)) {
    d->items.Remove(link);
    if (link->item) {
      if (MenuItem::Of(link->item)->menu == self) MenuItem::Of(link->item)->menu = nullptr;
      eInstance_DecRef(link->item);
    }
    if (link->oldItem && (InsertedFlags::cleanItem.Get(link->inserted) || InsertedFlags::placed.Get(link->inserted)))
      eInstance_DecRef(link->oldItem);
    eSystem_Delete(link);
  }
  d->itemCount = 0;
}

Instance * Menu::FindItem(Instance * self, NotifySelectBody handler, uint64 id) {
  return self ? FindItemIn(self, handler, id, 0) : nullptr;
}

// Looks one level deep only, matching sub-menu captions up to a tab.
Instance * Menu::FindMenu(Instance * self, const char * name) {
  if (!self) return nullptr;
  for (ItemPtr * link = FirstLink(self); link; link = link->next) {
    Instance * sub = MenuItem::Of(link->item)->subMenu;
    if (sub && Of(sub)->text && SameLabel(Of(sub)->text, name)) return sub;
  }
  return nullptr;
}

namespace {

// Appends at the end without taking a reference or counting the entry; callers do both as they
// need.
ItemPtr * AppendLink(Instance * menu, Instance * item, uint32 inserted, Instance * window) {
  ItemPtr * link = NewLink();
  if (!link) return nullptr;
  Menu::Of(menu)->items.Add(link);
  link->item = item;
  link->inserted = inserted;
  link->window = window;
  return link;
}

// Packs the link flags as 1, 2 and 4: Flags(true, false, true) is 5, a link Clean deletes after
// putting back its set-aside entry.
constexpr uint32 Flags(bool deleteLink, bool deleteItem, bool cleanItem) {
  return (deleteLink ? 1u : 0u) | (deleteItem ? 2u : 0u) | (cleanItem ? 4u : 0u);
}
bool Has(uint32 inserted, const BitField & bit) { return bit.Get(inserted); }

/* Puts `item` into `link` in place of its own entry, which comes back when cleaned. */
void SetAside(ItemPtr * link, Instance * item) {
  link->inserted = Flags(false, false, true);
  if (!link->oldItem) link->oldItem = link->item;
  link->item = item;
}

// Each source entry either replaces an own entry with the same label, is merged into an own
// sub-menu with the same caption, or is inserted as a new link; every change is flagged so
// CleanMenu can undo it.
void MergeInto(Instance * self, Instance * other, bool menuBar, Instance * window, int depth) {
  if (depth >= maxMenuDepth || !self || !other || self == other) return;
  auto * d = Menu::Of(self);
  bool dividerAdded = false;
  for (ItemPtr * source = FirstLink(other); source; source = source->next) {
    Instance * item = source->item;
    if (!item) continue;
    auto * e = MenuItem::Of(item);
    // A source link that names its own window keeps it; otherwise the merging window is recorded.
    Instance * target = source->window ? source->window : window;
    if (e->subMenu) {
      if (ItemPtr * own = FindSubMenuOrPlacement(self, Menu::Of(e->subMenu)->text)) {
        own->window = window;
        // An own placement, or a link already replaced by an earlier merge, is overlaid; an
        // untouched own sub-menu has the source's entries merged into it one level down instead.
        if (MenuItem::Of(own->item)->placement || Has(own->inserted, InsertedFlags::cleanItem)) {
          SetAside(own, item);
          d->itemCount++;
        } else {
          /* The own entry stays: counting it again would leave one too many after cleaning. */
          MergeInto(MenuItem::Of(own->item)->subMenu, e->subMenu, menuBar, window, depth + 1);
        }
        continue;
      }
    } else if (!e->isDivider) {
      ItemPtr * own = FirstLink(self);
      while (own && !(own->item && SameLabel(LabelOf(own->item), e->text))) own = own->next;
      if (own) {
        SetAside(own, item);
        own->window = target;
        d->itemCount++;
        continue;
      }
    }
    // A placement not yet inserted anywhere is appended at the end and removed again on cleaning.
    if (e->placement && !source->inserted) {
      if (AppendLink(self, item, Flags(true, false, true), target)) d->itemCount++;
      continue;
    }
    ItemPtr * after = nullptr;
    // Pop-up menus get the new entries at the end, after one divider added per merge when the last
    // entry is not already a divider.
    if (!menuBar) {
      after = static_cast<ItemPtr *>(d->items.last);
      if (after && !MenuItem::Of(after->item)->isDivider && !dividerAdded) {
        Instance * divider = MenuDivider::_class ? MenuDivider::New() : nullptr;
        if (divider) {
          eInstance_IncRef(divider);
          MenuItem::Of(divider)->menu = self;
          // The added divider's link is flagged to be deleted and its entry released on cleaning.
          if (ItemPtr * link = AppendLink(self, divider, Flags(true, true, false), nullptr)) {
            after = link;
            d->itemCount++;
            dividerAdded = true;
          } else {
            eInstance_DecRef(divider);
          }
        }
      }
    } else {
      // A menu bar gets the new entries just before its first divider that no merge added; when no
      // such divider exists or it comes first, `after` stays null.
      ItemPtr * first = FirstLink(self);
      ItemPtr * divider = first;
      while (divider && !(MenuItem::Of(divider->item)->isDivider && divider->inserted == 0)) divider = divider->next;
      after = divider && divider != first ? divider->prev : nullptr;
    }
    // A source divider is skipped unless it follows a non-divider entry, so merged dividers never
    // double up or come first.
    if (e->isDivider && !(after && !MenuItem::Of(after->item)->isDivider)) continue;
    ItemPtr * link = NewLink();
    if (!link) continue;
    d->items.Insert(after, link);
    link->item = item;
    link->inserted = Flags(true, false, true);
    link->window = target;
    d->itemCount++;
  }
}

// For each link, CleanMenu restores the set-aside entry if the link was flagged cleanItem, else
// cleans the entry's sub-menu; it then releases added entries, lowers the count for each merged
// link and deletes added links.
void CleanMenu(Instance * self, Instance * window, int depth) {
  if (depth >= maxMenuDepth) return;
  auto * d = Menu::Of(self);
  for (ItemPtr *link = FirstLink(self), *next; link; link = next) {
    // The next link is read before the current one may be deleted.
    next = link->next;
    // The entry held before restoring is the one released when the link is flagged deleteItem.
    Instance * held = link->item;
    if (Has(link->inserted, InsertedFlags::cleanItem)) {
      link->item = link->oldItem;
      link->oldItem = nullptr;
    } else if (held && MenuItem::Of(held)->subMenu) {
      CleanMenu(MenuItem::Of(held)->subMenu, window, depth + 1);
    }
    const bool deleteLink = Has(link->inserted, InsertedFlags::deleteLink);
    // Links flagged deleteLink or cleanItem were counted when added, so each lowers the count
    // once.
    const bool counted = deleteLink || Has(link->inserted, InsertedFlags::cleanItem);
    if (Has(link->inserted, InsertedFlags::deleteItem) && held) {
      if (MenuItem::Of(held)->menu == self) MenuItem::Of(held)->menu = nullptr;
      eInstance_DecRef(held);
    }
    if (counted) d->itemCount--;
    if (deleteLink) {
      d->items.Delete(link);
      continue;
    }
    // Every flag but placed is cleared; keeping placed lets a later RemoveItem still bring the
    // placement back.
    link->inserted = (uint32)InsertedFlags::placed.Set(0, InsertedFlags::placed.Get(link->inserted));
    link->window = window;
  }
}

}  // namespace

void Menu::Merge(Instance * self, Instance * menuBeingMerged, bool menuBar, Instance * window) {
  MergeInto(self, menuBeingMerged, menuBar, window, 0);
}

/* An added entry whose label names an existing sub-menu entry only lends its sub-menu: the link
   keeps its own entry and flags, so that cleaning undoes exactly the merge. */
void Menu::AddDynamic(Instance * self, Instance * addedItem, Instance * master, bool persistent) {
  if (!self || !addedItem) return;
  auto * d = Of(self);
  ItemPtr * link = FindSubMenuOrPlacement(self, LabelOf(addedItem));
  // The added entry is not kept here; only its sub-menu's entries are merged, and an entry without
  // a sub-menu adds nothing.
  if (link && !MenuItem::Of(link->item)->placement) {
    if (Instance * sub = MenuItem::Of(addedItem)->subMenu)
      MergeInto(MenuItem::Of(link->item)->subMenu, sub, true, master, 0);
    return;
  }
  if (link) {
    SetAside(link, addedItem);
    // A persistent entry in a placement only gets set aside; otherwise cleaning also releases it.
    if (!persistent) link->inserted = Flags(false, true, true);
  } else {
    // A persistent new link carries no flags and stays through Clean; any other is deleted and its
    // entry released.
    link = AppendLink(self, addedItem, persistent ? 0 : Flags(true, true, false), nullptr);
    if (!link) return;
  }
  link->window = master;
  eInstance_IncRef(addedItem);
  d->itemCount++;
  MenuItem::Of(addedItem)->menu = self;
}

void Menu::Clean(Instance * self, Instance * window) {
  if (self) CleanMenu(self, window, 0);
}

bool Menu::Construct(Instance * self) {
  // Tells the list where the link's prev and next fields sit inside each ItemPtr.
  Of(self)->items.offset = (uint32)offsetof(ItemPtr, prev);
  Of(self)->color = 0xE5EAF5;
  return true;
}

void Menu::Destruct(Instance * self) {
  // Cleaning first undoes merges and releases added entries, so Clear then sees only the menu's
  // own links.
  Clean(self, nullptr);
  Clear(self);
}

namespace {
// Only null-ness is compared: two menus are equal unless exactly one is null, and -1 is never
// returned.
int Menu_OnCompare(Class *, Instance * a, Instance * b) { return (a == nullptr) == (b == nullptr) ? 0 : 1; }
}  // namespace

void Menu::Describe(ClassBuilder<Menu> & c) {
  c.Member("items", "zovra::sys::OldList", &Data::items, privateAccess);
  c.Member("text", "char *", &Data::text, privateAccess);
  c.Member("hotKey", "zovra::gui::Key", &Data::hotKey, privateAccess);
  c.Member("color", "zovra::gfx::Color", &Data::color, privateAccess);
  c.Member("itemCount", "int", &Data::itemCount, privateAccess);
  c.Member("hasMargin", "bool", &Data::hasMargin, privateAccess);
  c.OnCompare(Menu_OnCompare);
  c.Method("void AddDynamic(zovra::gui::controls::MenuItem addedItem, zovra::gui::Window master, bool persistent)",
           AddDynamic);
  c.Method("void AddItem(zovra::gui::controls::MenuItem item)", AddItem);
  c.Method("void AddSubMenu(zovra::gui::controls::Menu subMenu)", AddSubMenu);
  c.Method("void Clean(zovra::gui::Window window)", Clean);
  c.Method("void Clear(void)", Clear);
  c.Method(
      "zovra::gui::controls::MenuItem FindItem(bool (* zovra::gui::Window::notifySelect)"
      "(zovra::gui::controls::MenuItem selection, zovra::gui::Modifiers mods), uint64 id)",
      FindItem);
  c.Method("zovra::gui::controls::Menu FindMenu(char * name)", FindMenu);
  c.Method("void Merge(zovra::gui::controls::Menu menuBeingMerged, bool menuBar, zovra::gui::Window window)", Merge);
  c.Method("void RemoveItem(zovra::gui::controls::MenuItem item)", RemoveItem);
  c.Property<Menu_SetParent, nullptr>(parent);
  c.Property<&Data::text>(text);
  c.Property<&Data::hotKey>(hotKey);
  c.Property<&Data::hasMargin>(hasMargin);
}

// Text is freed only when owned; the sub-menu and the three bitmaps are released.
void MenuItem::Destruct(Instance * self) {
  auto * d = Of(self);
  if (d->copyText) eSystem_Delete(d->text);
  d->text = nullptr;
  ReleaseHeld(d->subMenu);
  ReleaseHeld(d->bitmap);
  ReleaseHeld(d->bitmapSelected);
  ReleaseHeld(d->bitmapDisabled);
}

void MenuItem::Describe(ClassBuilder<MenuItem> & c) {
  c.Virtual(NotifySelect);
  c.Property<MenuItem_SetParent, nullptr>(parent);
  c.Property<MenuItem_SetText, nullptr>(text);
  c.Property<&Data::hotKey>(hotKey);
  c.Property<MenuItem_SetAccelerator, nullptr>(accelerator);
  c.Property<MenuItem_SetChecked, MenuItem_GetChecked>(checked);
  c.Property<&Data::disabled>(disabled);
  c.Property<&Data::checkable>(checkable);
  c.Property<&Data::isRadio>(isRadio);
  c.Property<&Data::id>(id);
  c.Property<MenuItem_SetBitmap, MenuItem_GetBitmap>(bitmap);
  c.Property<MenuItem_SetCopyText, nullptr>(copyText);
  c.Property<&Data::bold>(bold);
}

bool MenuDivider::Construct(Instance * self) {
  MenuItem::Of(self)->isDivider = true;
  return true;
}

bool MenuPlacement::Construct(Instance * self) {
  MenuItem::Of(self)->placement = true;
  return true;
}

namespace {

/* What the window core asks of menus (gui/core/windowControls.h). */
Instance * NewMenu() { return Menu::_class ? Menu::New() : nullptr; }

void AddEntry(Instance * menu, const MenuEntry & e) {
  if (!e.text) {
    // An entry without text becomes a divider, added through the parent property.
    if (Instance * divider = MenuDivider::_class ? MenuDivider::New() : nullptr) MenuItem::parent.Set(divider, menu);
    return;
  }
  Instance * item = MenuItem::_class ? MenuItem::New() : nullptr;
  if (!item) return;
  // Text is set before the accelerator so the suffix lands on it, and the parent is set last so
  // AddItem matches placements by the final label.
  MenuItem::text.Set(item, e.text);
  MenuItem::hotKey.Set(item, e.hotKey);
  MenuItem::disabled.Set(item, e.disabled);
  if (e.accelerator) MenuItem::accelerator.Set(item, e.accelerator);
  if (e.checkable) {
    MenuItem::checkable.Set(item, true);
    MenuItem::checked.Set(item, e.checked);
  }
  if (e.bold) MenuItem::bold.Set(item, true);
  if (e.bitmap) MenuItem::bitmap.Set(item, e.bitmap);
  MenuItem::NotifySelect.SetOn(item, e.handler);
  MenuItem::parent.Set(item, menu);
}

Instance * FindItemWith(Instance * menu, MenuEntry::NotifySelectBody handler, uint64 id) {
  return Menu::FindItem(menu, handler, id);
}
void SetItemDisabled(Instance * item, bool disabled) { MenuItem::disabled.Set(item, disabled); }
uint64 ItemId(Instance * item) { return MenuItem::Of(item)->id; }

// Creates the window's menu bar, stores it in `slot` before configuring it, and gives it `menu`;
// it is a non-client, inactive, non-interim child of `window`.
Instance * MakeMenuBar(Instance ** slot, Instance * window, Instance * menu) {
  if (!PopupMenu::_class) return nullptr;
  Instance * bar = PopupMenu::New();
  if (!bar) return nullptr;
  *slot = bar;
  Window::parent.Set(bar, window);
  PopupMenu::menu.Set(bar, menu);
  PopupMenu::isMenuBar.Set(bar, true);
  Window::interim.Set(bar, false);
  Window::inactive.Set(bar, true);
  Window::nonClient.Set(bar, true);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {1}};
  anchor.top = {AnchorValueType::offset, {23}};
  anchor.right = {AnchorValueType::offset, {1}};
  Window::anchor.Set(bar, anchor);
  Window::size.Set(bar, Size{0, 24});
  return bar;
}

void SetShownMenu(Instance * popup, Instance * menu) { PopupMenu::menu.Set(popup, menu); }

bool IsPopupMenu(Instance * window) { return PopupMenu::_class && eClass_IsDerived(window->_class, PopupMenu::_class); }

bool MenuBarHasFocus(Instance * menuBar) { return IsPopupMenu(menuBar) && PopupMenu::Of(menuBar)->focus; }

void PopUp(Instance * window, Instance * menu, Point position) {
  Instance * popup = PopupMenu::_class ? PopupMenu::New() : nullptr;
  if (!popup) return;
  // The extra reference keeps the pop-up alive while Window::Create runs and is released once it
  // returns.
  eInstance_IncRef(popup);
  Window::master.Set(popup, window);
  Window::interim.Set(popup, true);
  Window::position.Set(popup, position);
  PopupMenu::menu.Set(popup, menu);
  Window::Create(popup);
  eInstance_DecRef(popup);
}

void CleanMenu(Instance * menu, Instance * window) { Menu::Clean(menu, window); }
void MergeMenu(Instance * menu, Instance * other, Instance * window) { Menu::Merge(menu, other, true, window); }
Instance * FindMenuNamed(Instance * menu, const char * name) { return Menu::FindMenu(menu, name); }

void AddDynamicEntry(Instance * menu, const MenuEntry & e, uint64 id, Instance * master) {
  Instance * item = MenuItem::_class ? MenuItem::New() : nullptr;
  if (!item) return;
  eInstance_IncRef(item);
  // Copying is turned on before the text is set, so the caller's text is copied rather than
  // borrowed.
  MenuItem::copyText.Set(item, true);
  MenuItem::text.Set(item, e.text);
  MenuItem::hotKey.Set(item, e.hotKey);
  MenuItem::id.Set(item, id);
  MenuItem::NotifySelect.SetOn(item, e.handler);
  // Added as non-persistent, so the next Clean releases it; AddDynamic takes its own reference
  // before this temporary one is dropped.
  Menu::AddDynamic(menu, item, master, false);
  eInstance_DecRef(item);
}

// The order has to follow the fields of MenuCalls, since the table is filled by position.
constexpr MenuCalls menuCalls{NewMenu,     AddEntry,     FindItemWith,  SetItemDisabled, ItemId,
                              MakeMenuBar, SetShownMenu, IsPopupMenu,   MenuBarHasFocus, PopUp,
                              CleanMenu,   MergeMenu,    FindMenuNamed, AddDynamicEntry};

}  // namespace

bool RegisterMenuModule(Module * module) {
  // The call table is installed before the classes are registered, and failures only clear `ok`,
  // so every define is still published after one fails.
  windowControls.menus = &menuCalls;
  bool ok = RegisterRuntimeClasses<InsertedFlags, ItemPtrClass, MenuItem, MenuDivider, MenuPlacement, Menu, PopupMenu>(
      module);
  const std::pair<const char *, const char *> defines[] = {
      {"zovra::gui::controls::SELECTION_COLOR", "guiApp.currentSkin.selectionColor"},
      {"zovra::gui::controls::SELECTION_TEXT", "guiApp.currentSkin.selectionText"},
      {"zovra::gui::controls::menuBarColor", "zovra::gfx::Color { 211, 218, 237 }"},
      {"zovra::gui::controls::popupMenuColor", "zovra::gfx::Color { 229, 234, 245 }"}};
  for (const auto & [name, value] : defines) ok &= PublishDefine(name, value, module, publicAccess);
  return ok;
}

}  // namespace zovra::gui::controls
