/* The menu model's item tree and its searches.
 *
 * Labels compare up to a tab, so "Save\tCtrl+S" and "Save" name the same entry. Searches go
 * depth first and stop at a nesting depth no real menu reaches, so a menu that lists itself as a
 * sub-menu (a mistake of the caller) cannot recurse forever.
 */
#include "gui/controls/menu.h"

#include <cstring>

#include "gui/controls/popupMenu.h"
#include "gui/core/windowControls.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"

namespace zovra::gui::controls {

namespace {

constexpr int maxMenuDepth = 64;

/* Labels compared up to the end or a tab, case-sensitively. */
bool SameLabel(const char * a, const char * b) {
  if (!a || !b) return a == b;
  size_t la = strcspn(a, "\t"), lb = strcspn(b, "\t");
  return la == lb && memcmp(a, b, la) == 0;
}

ItemPtr * FirstLink(Instance * menu) { return static_cast<ItemPtr *>(Menu::Of(menu)->items.first); }

void ReleaseHeld(Instance *& held) {
  Instance * old = held;
  held = nullptr;
  if (old) eInstance_DecRef(old);
}

Menu::NotifySelectBody HandlerOf(Instance * item) {
  int slot = MenuItem::NotifySelect.Slot();
  if (slot < 0 || slot >= item->_class->vTblSize) return nullptr;
  return reinterpret_cast<Menu::NotifySelectBody>(item->_vTbl[slot]);
}

Instance * FindItemIn(Instance * menu, Menu::NotifySelectBody handler, uint64 id, int depth) {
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

void MenuItem_SetParent(Instance * self, Instance * menu) {
  Instance * current = MenuItem::Of(self)->menu;
  if (menu == current) return;
  eInstance_IncRef(self); /* the old menu may hold the last reference */
  if (current) Menu::RemoveItem(current, self);
  if (menu) Menu::AddItem(menu, self);
  eInstance_DecRef(self);
}

void MenuItem_SetText(Instance * self, const char * text) {
  auto * d = MenuItem::Of(self);
  if (d->copyText) {
    eSystem_Delete(d->text);
    d->text = text ? zovra::sys::CopyString(text) : nullptr;
  } else {
    d->text = const_cast<char *>(text);
  }
  d->textHasTab = text && strchr(text, '\t');
}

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

void MenuItem_SetBitmap(Instance * self, Instance * bitmap) {
  if (bitmap) eInstance_IncRef(bitmap);
  ReleaseHeld(MenuItem::Of(self)->bitmap);
  MenuItem::Of(self)->bitmap = bitmap;
}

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

void Menu::AddItem(Instance * self, Instance * item) {
  if (!self || !item) return;
  auto * link = static_cast<ItemPtr *>(eSystem_New0(sizeof(ItemPtr)));
  if (!link) return;
  Of(self)->items.Add(link);
  link->item = item;
  eInstance_IncRef(item);
  if (!MenuItem::Of(item)->placement) Of(self)->itemCount++;
  MenuItem::Of(item)->menu = self;
}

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
  eInstance_DecRef(item);
}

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

Instance * Menu::FindMenu(Instance * self, const char * name) {
  if (!self) return nullptr;
  for (ItemPtr * link = FirstLink(self); link; link = link->next) {
    Instance * sub = MenuItem::Of(link->item)->subMenu;
    if (sub && Of(sub)->text && SameLabel(Of(sub)->text, name)) return sub;
  }
  return nullptr;
}

bool Menu::Construct(Instance * self) {
  Of(self)->items.offset = (uint32)offsetof(ItemPtr, prev);
  Of(self)->color = 0xE5EAF5;
  return true;
}

void Menu::Destruct(Instance * self) { Clear(self); }

void Menu::Describe(ClassBuilder<Menu> & c) {
  c.Member("items", "zovra::sys::OldList", &Data::items, privateAccess);
  c.Member("text", "char *", &Data::text, privateAccess);
  c.Member("hotKey", "zovra::gui::Key", &Data::hotKey, privateAccess);
  c.Member("color", "zovra::gfx::Color", &Data::color, privateAccess);
  c.Member("itemCount", "int", &Data::itemCount, privateAccess);
  c.Member("hasMargin", "bool", &Data::hasMargin, privateAccess);
  c.Method("void AddItem(zovra::gui::controls::MenuItem item)", AddItem);
  c.Method("void AddSubMenu(zovra::gui::controls::Menu subMenu)", AddSubMenu);
  c.Method("void Clear(void)", Clear);
  c.Method(
      "zovra::gui::controls::MenuItem FindItem(bool (* zovra::gui::Window::notifySelect)"
      "(zovra::gui::controls::MenuItem selection, zovra::gui::Modifiers mods), uint64 id)",
      FindItem);
  c.Method("zovra::gui::controls::Menu FindMenu(char * name)", FindMenu);
  c.Method("void RemoveItem(zovra::gui::controls::MenuItem item)", RemoveItem);
  c.Property<Menu_SetParent, nullptr>(parent);
  c.Property<&Data::text>(text);
  c.Property<&Data::hotKey>(hotKey);
  c.Property<&Data::hasMargin>(hasMargin);
}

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
  c.Property<&Data::accelerator>(accelerator);
  c.Property<&Data::checked>(checked);
  c.Property<&Data::disabled>(disabled);
  c.Property<&Data::checkable>(checkable);
  c.Property<&Data::isRadio>(isRadio);
  c.Property<&Data::id>(id);
  c.Property<MenuItem_SetBitmap, nullptr>(bitmap);
  c.Property<MenuItem_SetCopyText, nullptr>(copyText);
  c.Property<&Data::bold>(bold);
}

bool MenuDivider::Construct(Instance * self) {
  MenuItem::Of(self)->isDivider = true;
  return true;
}

namespace {

/* What the window core asks of menus (gui/core/windowControls.h). */
Instance * NewMenu() { return Menu::_class ? Menu::New() : nullptr; }

void AddEntry(Instance * menu, const MenuEntry & e) {
  if (!e.text) {
    if (Instance * divider = MenuDivider::_class ? MenuDivider::New() : nullptr) MenuItem::parent.Set(divider, menu);
    return;
  }
  Instance * item = MenuItem::_class ? MenuItem::New() : nullptr;
  if (!item) return;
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
  eInstance_IncRef(popup);
  Window::master.Set(popup, window);
  Window::interim.Set(popup, true);
  Window::position.Set(popup, position);
  PopupMenu::menu.Set(popup, menu);
  Window::Create(popup);
  eInstance_DecRef(popup);
}

constexpr MenuCalls menuCalls{NewMenu,     AddEntry,     FindItemWith, SetItemDisabled, ItemId,
                              MakeMenuBar, SetShownMenu, IsPopupMenu,  MenuBarHasFocus, PopUp};

}  // namespace

bool RegisterMenuModule(Module * module) {
  windowControls.menus = &menuCalls;
  return RegisterRuntimeClasses<InsertedFlags, ItemPtrClass, MenuItem, MenuDivider, Menu, PopupMenu>(module);
}

}  // namespace zovra::gui::controls
