/* The menu model: Menu (an ordered list of entries with a caption and a hot key), MenuItem (one
 * entry, or the entry that opens a sub-menu), MenuDivider (a separator line) and MenuPlacement (a
 * named slot an item of the same label fills later).
 *
 * A menu holds one reference on each item it lists and each entry sits in an ItemPtr link. A
 * frame shows its active document's menu by merging it into its own (Merge) and lists its
 * documents with dynamic entries (AddDynamic); every such change is marked in the link's
 * `inserted` flags, so that Clean gives back exactly the own entries. Items placed by Merge are
 * not referenced: the window core cleans before the merged menu can go.
 */
#pragma once

#include "gui/core/key.h"
#include "object/containers/oldList.h"
#include "object/form/runtime.h"

namespace zovra::gui::controls {

#define ZOVRA_INSERTED_FLAGS(X) \
  X(deleteLink, "bool", 1, 0)   \
  X(deleteItem, "bool", 1, 1)   \
  X(cleanItem, "bool", 1, 2)    \
  X(placed, "bool", 1, 3)

struct InsertedFlags : RuntimeClass<InsertedFlags> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::InsertedFlags", "", bitClass, publicAccess};
  ZOVRA_INSERTED_FLAGS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_INSERTED_FLAGS(ZOVRA_BIT_FIELD_NAME)};
};

/* One entry of a Menu's list. */
struct ItemPtr {
  ItemPtr *prev, *next;
  Instance * item;    /* the MenuItem shown; one reference held by the menu */
  Instance * oldItem; /* set aside by a merge or a placement; null otherwise */
  uint32 inserted;    /* InsertedFlags */
  Instance * window;  /* where NotifySelect runs; null: the pop-up's master */
};

struct ItemPtrClass : RuntimeClass<ItemPtrClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ItemPtr", "", noHeadClass, publicAccess};
  using Data = ItemPtr;
  static void Describe(ClassBuilder<ItemPtrClass> & c);
};

struct MenuItem : RuntimeClass<MenuItem> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::MenuItem", "", normalClass, publicAccess};
  struct Data {
    bool32 isDivider;
    bool32 placement;
    uint64 id;
    Key hotKey;                                         /* the underlined letter while the menu is shown */
    Key accelerator;                                    /* chooses the entry from anywhere in the window */
    char * text;                                        /* owned with copyText, else borrowed */
    Instance *bitmap, *bitmapSelected, *bitmapDisabled; /* one reference each */
    bool32 checkable, isRadio, checked, disabled;
    Instance * menu;    /* the menu listing the item; not counted */
    Instance * subMenu; /* one reference held */
    bool32 copyText;
    bool32 textHasTab;
    bool32 bold;
  };

  /* Its only slot: declared as a window's method, run on the target window. */
  static inline VirtualMethod<bool(Instance *, Instance *, uint32)> NotifySelect{
      "bool zovra::gui::Window::NotifySelect(zovra::gui::controls::MenuItem selection, zovra::gui::Modifiers mods)"};

  /* ORDER MenuItem properties */
  static inline PropertyRef<Instance *> parent{"parent", "zovra::gui::controls::Menu"};
  static inline PropertyRef<const char *> text{"text", "char *"};
  static inline PropertyRef<Key> hotKey{"hotKey", "zovra::gui::Key"};
  static inline PropertyRef<Key> accelerator{"accelerator", "zovra::gui::Key"};
  static inline PropertyRef<bool> checked{"checked", "bool"};
  static inline PropertyRef<bool> disabled{"disabled", "bool"};
  static inline PropertyRef<bool> checkable{"checkable", "bool"};
  static inline PropertyRef<bool> isRadio{"isRadio", "bool"};
  static inline PropertyRef<uint64> id{"id", "uint64"};
  static inline PropertyRef<Instance *> bitmap{"bitmap", "zovra::gfx::BitmapResource"};
  static inline PropertyRef<bool> copyText{"copyText", "bool"};
  static inline PropertyRef<bool> bold{"bold", "bool"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<MenuItem> & c);
};

struct MenuDivider : RuntimeClass<MenuDivider> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::MenuDivider", "zovra::gui::controls::MenuItem",
                                                normalClass, publicAccess};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<MenuDivider> &) {}
};

/* A named slot: never shown, not counted; an item of the same label added or merged later takes
   its place. */
struct MenuPlacement : RuntimeClass<MenuPlacement> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::MenuPlacement", "zovra::gui::controls::MenuItem",
                                                normalClass, publicAccess};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<MenuPlacement> &) {}
};

struct Menu : RuntimeClass<Menu> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::Menu", "", normalClass, publicAccess};
  struct Data {
    zovra::sys::OldList items; /* ItemPtr links in display order */
    const char * text;         /* stored, not copied */
    Key hotKey;
    uint32 color;  /* a pop-up's background */
    int itemCount; /* entries that are not placements */
    bool32 hasMargin;
  };
  using NotifySelectBody = bool (*)(Instance *, Instance *, uint32);

  /* ORDER Menu properties */
  static inline PropertyRef<Instance *> parent{"parent", "zovra::gui::controls::Menu"};
  static inline PropertyRef<const char *> text{"text", "char *"};
  static inline PropertyRef<Key> hotKey{"hotKey", "zovra::gui::Key"};
  static inline PropertyRef<bool> hasMargin{"hasMargin", "bool"};

  /* Adds an entry for this window's own use (a document list): an item whose label names a
     sub-menu entry merges its sub-menu there; a non-persistent one goes at the next Clean. */
  static void AddDynamic(Instance * self, Instance * addedItem, Instance * master, bool persistent);
  /* Places another menu's entries in this one for `window`, marked so that Clean takes them out. */
  static void Merge(Instance * self, Instance * menuBeingMerged, bool menuBar, Instance * window);
  /* Undoes every merge and non-persistent dynamic entry; the links left notify `window`. */
  static void Clean(Instance * self, Instance * window);
  static void AddItem(Instance * self, Instance * item);
  static void AddSubMenu(Instance * self, Instance * subMenu);
  static void RemoveItem(Instance * self, Instance * item);
  static void Clear(Instance * self);
  /* The first plain item, depth first, whose NotifySelect is `handler` and whose id is `id`. */
  static Instance * FindItem(Instance * self, NotifySelectBody handler, uint64 id);
  /* The first listed sub-menu whose label is `name` (not recursive). */
  static Instance * FindMenu(Instance * self, const char * name);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Menu> & c);
};

/* Registers the menu model and PopupMenu, in their order. */
bool RegisterMenuModule(Module * module);

}  // namespace zovra::gui::controls
