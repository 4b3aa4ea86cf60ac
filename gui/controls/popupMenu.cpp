/* PopupMenu: measuring, placing and drawing a menu, its keys and mouse, opening and closing the
 * chain of pop-ups and choosing an entry.
 *
 * A choice may destroy the pop-up, its menu and the window that shows it (Exit destroys the
 * frame): the chosen item, its target and the window that chose are held across the notice, and
 * a handler touches nothing of its own after it.
 */
#include "gui/controls/popupMenu.h"

#include <algorithm>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/controls/menu.h"
#include "gui/core/control.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyedText.h"
#include "gui/core/skin.h"
#include "object/registry/heldReference.h"
#include "system/clock.h"

namespace zovra::gui::controls {

namespace {

using zovra::gfx::Bitmap;
using zovra::gfx::BitmapResource;
using zovra::gfx::FontResource;

// Bounds each walk up a chain of masters and the depth of the accelerator search, so that a loop
// of masters or of sub-menus ends after 64 steps.
constexpr int maxDepth = 64; /* longest chain of pop-ups or sub-menus followed */
// `lines` is the dark line of dividers and of the margin and `highlight` the light line drawn one
// pixel after it. `popupColor` is the default pop-up background, the bottom of the bar's gradient
// and the text colour of a greyed row under the selection. `barColor` is the menu bar's
// background.
constexpr uint32 lines = 0x555555, highlight = 0xFFFFFF, popupColor = 0xE5EAF5, barColor = 0xD3DAED;

// In text mode every row and every divider is 16 high, and drawing uses characters instead of
// lines and bitmaps.
bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }

PopupMenu::Data * D(Instance * self) { return PopupMenu::Of(self); }
// The selection is kept untyped in Data and is cast back to its link here.
ItemPtr * Selected(Instance * self) { return static_cast<ItemPtr *>(D(self)->selected); }
ItemPtr * FirstOf(Instance * menu) { return menu ? static_cast<ItemPtr *>(Menu::Of(menu)->items.first) : nullptr; }
ItemPtr * LastOf(Instance * menu) { return menu ? static_cast<ItemPtr *>(Menu::Of(menu)->items.last) : nullptr; }

MenuItem::Data * ItemOf(ItemPtr * link) { return MenuItem::Of(link->item); }
// A link with no item, or whose item has a placement, is not an entry: measuring, hit testing,
// stepping and drawing all pass over it.
bool IsEntry(ItemPtr * link) { return link->item && !ItemOf(link)->placement; }
bool IsDivider(ItemPtr * link) { return ItemOf(link)->isDivider; }
// An entry that opens a sub-menu shows that menu's text and hot key, not its own.
const char * LabelOf(ItemPtr * link) {
  auto * d = ItemOf(link);
  return d->subMenu ? Menu::Of(d->subMenu)->text : d->text;
}
Key HotKeyOf(ItemPtr * link) {
  auto * d = ItemOf(link);
  return d->subMenu ? Menu::Of(d->subMenu)->hotKey : d->hotKey;
}
// A sub-menu with no items cannot be opened, so its entry reads as greyed, just like a disabled
// one.
bool Greyed(ItemPtr * link) {
  auto * d = ItemOf(link);
  return d->disabled || (d->subMenu && !Menu::Of(d->subMenu)->items.first);
}
bool Selectable(ItemPtr * link) { return IsEntry(link) && !IsDivider(link) && !Greyed(link); }

// `_class` may still be null before the module is registered. The check keeps a null class away
// from eClass_IsDerived.
bool IsPopup(Instance * w) { return w && PopupMenu::_class && eClass_IsDerived(w->_class, PopupMenu::_class); }
bool IsBar(Instance * w) { return IsPopup(w) && D(w)->isMenuBar; }
bool Interim(Instance * w) { return Window::Flag(w, WindowBits::interim); }
Instance * MasterOf(Instance * w) { return w ? Window::MasterOf(w) : nullptr; }

/* The open sub-pop-up: the first slave that is a pop-up menu. */
Instance * OpenSlave(Instance * self) {
  // Only the first slave that is a pop-up and not destroyed counts. A destroyed slave that is
  // still linked is passed over.
  for (Instance * s = Window::firstSlave.Get(self); s; s = Window::nextSlave.Get(s))
    if (IsPopup(s) && !Destroyed(s)) return s;
  return nullptr;
}
void DestroySlave(Instance * self) {
  if (Instance * slave = OpenSlave(self)) Window::Destroy(slave, 0);
}

void Repaint(Instance * self) {
  if (self && !Destroyed(self)) Window_Update(self, nullptr);
}

// Has the application's caret owner update its caret whenever a menu opens or closes. With no
// application or no owner it does nothing.
void RestoreCaret() {
  if (guiApp)
    if (Instance * owner = GuiApplication::Of(guiApp)->caretOwner) Window_UpdateCaret(owner);
}

void * DriverFont(Instance * fontResource) { return fontResource ? FontResource::Of(fontResource)->font : nullptr; }

// Gives 0 by 0 when there is no text or the window has no display yet, so measuring before a
// display exists yields nothing.
void Extent(Instance * self, const char * text, int * w, int * h) {
  *w = *h = 0;
  Instance * display = Window::DisplayOf(self);
  if (!text || !display) return;
  zovra::gfx::Display_FontExtent(display, DriverFont(Window::Of(self)->usedFont), text, (int)strlen(text), w, h);
}
int LabelWidth(Instance * self, ItemPtr * link) {
  int w, h;
  Extent(self, LabelOf(link), &w, &h);
  return w;
}

/* The maximized active client of the bar's window, found through active clients. */
bool ActiveClientMaximized(Instance * bar) {
  // Looks only at the active client of the bar's parent, one level down.
  Instance * parent = Window::Of(bar)->parent;
  Instance * client = parent ? Window::Of(parent)->activeClient : nullptr;
  return client && Window::Of(client)->state == WindowState::maximized;
}

/* Where the titles after the first divider start: right-aligned in `width`. */
int RightAligned(Instance * self, ItemPtr * divider, int width) {
  // Keeps 48 pixels at the right while the active client is maximized. Each titled entry after the
  // divider then takes its label width plus 16. Example: width 400, not maximized, titles 40 and
  // 30 wide: 400 - 56 - 46 = 298, where the first of them starts.
  int r = width - (ActiveClientMaximized(self) ? 48 : 0);
  for (ItemPtr * l = divider->next; l; l = l->next)
    if (l->item && !IsDivider(l) && LabelOf(l)) r -= LabelWidth(self, l) + 16;
  return r;
}

struct Hit {
  ItemPtr * link;
  int x, y; /* where its sub-menu opens */
};

// Finds the selectable entry under a point. A pop-up is searched row by row, a bar title by title.
// The returned x, y is where that entry's sub-menu opens. A divider, a greyed entry or empty space
// gives a null link.
Hit HitTest(Instance * self, int x, int y) {
  auto * d = D(self);
  Hit hit{nullptr, 0, 0};
  if (!d->menu) return hit;
  const auto * w = Window::Of(self);
  if (!d->isMenuBar) {
    int y0 = 0;
    for (ItemPtr * l = FirstOf(d->menu); l; l = l->next) {
      if (!IsEntry(l)) continue;
      // The first two columns (x < 2) never hit. The search stops at the first row containing y,
      // even when that row is greyed.
      if (!IsDivider(l) && y >= y0 && y < y0 + d->rowHeight && x >= 2) {
        if (Selectable(l)) hit = {l, w->position.x + w->size.w, y0};
        return hit;
      }
      // This row advance (16 in text mode, 8 for a divider, else rowHeight) must match RowOf, the
      // height sum in PopupMenu_OnLoadGraphics, PopupMenu_OnLeftButtonUp and drawing. Change them
      // all together.
      y0 += TextMode() ? 16 : IsDivider(l) ? 8 : d->rowHeight;
    }
    return hit;
  }
  int x0 = 0;
  bool aligned = false;
  for (ItemPtr * l = FirstOf(d->menu); l; l = l->next) {
    if (!IsEntry(l)) continue;
    if (IsDivider(l)) {
      // Only the first divider counts. It moves the following titles to their right-aligned start,
      // but never left of where the earlier titles ended.
      if (!aligned) x0 = std::max(RightAligned(self, l, w->clientSize.w), x0);
      aligned = true;
      continue;
    }
    const int width = LabelOf(l) ? LabelWidth(self, l) : 0;
    // A title's span runs from 16 before it to 15 past its label. The earlier title is tested
    // first, so it owns the gap after it. Example: titles 30 and 40 wide: the first covers
    // -16..45; the second starts at 46 and wins only 46..101.
    if (x >= x0 - 16 && x <= x0 + width + 15) {
      // The y of -position.y makes the caller's `position.y + hit.y` come out as 0, the bar's own
      // top, for every title.
      if (Selectable(l)) hit = {l, x0 + (TextMode() ? 0 : 2), -w->position.y};
      return hit;
    }
    x0 += width + 16;
  }
  return hit;
}

/* The y of an entry's row in a pop-up. */
int RowOf(Instance * self, ItemPtr * link) {
  // Adds up the heights of the entries before `link`, with the same advance as HitTest. It places
  // a sub-pop-up opened from the keyboard.
  int y0 = 0;
  for (ItemPtr * l = FirstOf(D(self)->menu); l && l != link; l = l->next)
    if (IsEntry(l)) y0 += TextMode() ? 16 : IsDivider(l) ? 8 : D(self)->rowHeight;
  return y0;
}

/* Steps the selection to the next (or previous) selectable entry, wrapping around. */
bool Step(Instance * self, bool forward) {
  // Walks from the entry after the current one, or from the first or last link when nothing is
  // selected, wrapping at either end until it meets a selectable entry. It returns true only when
  // the selection moved to a selectable entry. A menu whose only selectable entry is already
  // selected returns false.
  auto * d = D(self);
  if (!d->menu) return false;
  ItemPtr * current = Selected(self);
  auto after = [&](ItemPtr * l) {
    ItemPtr * n = forward ? l->next : l->prev;
    return n ? n : forward ? FirstOf(d->menu) : LastOf(d->menu);
  };
  ItemPtr * start = current ? after(current) : forward ? FirstOf(d->menu) : LastOf(d->menu);
  if (!start) return false;
  ItemPtr * l = start;
  // The walk ends when it comes back to where it began: the current entry, or with no selection
  // the start itself.
  ItemPtr * stop = current ? current : start;
  int guard = 0;
  do {
    if (Selectable(l)) break;
    l = after(l);
  } while (l != stop && ++guard < 100000);
  // The guard ran out before a selectable entry turned up: the selection is left as it was.
  if (!Selectable(l) && l != stop) return false;
  if (l == current) return false;
  d->selected = l;
  return Selectable(l);
}

/* From no selection: the first (forward) or last selectable entry. */
bool SelectFromEnd(Instance * self, bool forward) {
  // Clearing the selection first makes Step begin at the first link (forward) or the last one.
  D(self)->selected = nullptr;
  return Step(self, forward);
}

// Opens `subMenu` in a new pop-up mastered by this one. A non-interim, non-bar pop-up gets a
// sibling in its own parent that stays on top and stays open, at x, y unchanged. Any other gets an
// interim pop-up on the desktop, with x, y moved from the parent's client coordinates to the
// desktop's. Example: parent at absolute (100,50), client start (4,20), desktop at (0,0): x 30, y
// 0 become (134,70).
void OpenSubMenu(Instance * self, int x, int y, Instance * subMenu) {
  RestoreCaret();
  // The caret is restored even when nothing opens: no menu, an empty one, or a destroyed opener.
  if (!subMenu || Menu::Of(subMenu)->itemCount == 0 || Destroyed(self)) return;
  Instance * popup = PopupMenu::New();
  if (!popup) return;
  // Holds the new pop-up while its properties are set and it is created.
  HeldInstance hold(popup);
  // The master link is what CloseChain, Choose, key forwarding and activation follow back to the
  // opener.
  Window::master.Set(popup, self);
  PopupMenu::menu.Set(popup, subMenu);
  if (!Interim(self) && !D(self)->isMenuBar) {
    Window::stayOnTop.Set(popup, true);
    Window::interim.Set(popup, false);
    Window::parent.Set(popup, Window::Of(self)->parent);
  } else {
    Instance * desktop = DesktopWindow();
    Instance * parent = Window::Of(self)->parent;
    if (parent) {
      const auto * p = Window::Of(parent);
      x += p->absPosition.x + p->clientStart.x;
      y += p->absPosition.y + p->clientStart.y;
    }
    if (desktop) {
      x -= Window::Of(desktop)->position.x;
      y -= Window::Of(desktop)->position.y;
    }
    Window::parent.Set(popup, desktop);
  }
  Window::position.Set(popup, Point{x, y});
  Window::Create(popup);
}

/* Destroys the chain of pop-ups this one belongs to, up to the menu bar or the window that opened
   it; with `deselect` the menu bar lets go of its title and the keyboard. */
void CloseChain(Instance * self, bool deselect) {
  // Climbs from this pop-up through masters that are pop-ups but not the bar. `top` ends as the
  // outermost pop-up of the chain.
  Instance * top = self;
  for (int i = 0; i < maxDepth; i++) {
    Instance * m = MasterOf(top);
    if (!IsPopup(m) || IsBar(m)) break;
    top = m;
  }
  Instance * next = MasterOf(top);
  // The bar always loses `pressed`. It also loses focus and its selected title only with
  // `deselect`, so a click outside can leave the bar still holding the keyboard.
  if (IsBar(next)) {
    D(next)->pressed = false;
    if (deselect) {
      D(next)->focus = false;
      D(next)->selected = nullptr;
    }
    Repaint(next);
  }
  // The bar itself is never destroyed here, even when CloseChain is called on it.
  if (!IsBar(top)) Window::Destroy(top, 0);
  RestoreCaret();
}

bool Choose(Instance * self, ItemPtr * link, Key key) {
  // A greyed or empty link is refused before anything changes.
  if (!link || !link->item || Greyed(link)) return false;
  Instance * item = link->item;
  Instance * target = link->window;
  if (!target) {
    // With no window of its own on the link, the notice goes up the masters from the bar or the
    // pop-up's master. The climb stops at the first window that is not a pop-up or has no master:
    // for a bar, the window that owns it.
    target = IsBar(self) ? self : MasterOf(self);
    for (int i = 0; i < maxDepth && IsPopup(target) && MasterOf(target); i++) target = MasterOf(target);
  }
  if (!target) return false;
  // The references are taken before the check is toggled and the chain is closed, because closing
  // may destroy this pop-up before the notice is sent.
  HeldInstance holdItem(item), holdTarget(target), holdSelf(self);
  auto * d = MenuItem::Of(item);
  if (d->checkable) {
    MenuItem::checked.Set(item, !d->checked);
  } else if (d->isRadio) {
    // Choosing a radio entry that is already checked changes nothing and sends no notice. The
    // false result lets the caller treat the key as unhandled.
    if (d->checked) return false;
    MenuItem::checked.Set(item, true);
  }
  // Pop-ups close before the notice, so the handler runs with none of the chain left open. The bar
  // stays.
  if (!IsBar(self)) CloseChain(self, true);
  // The chosen key's modifiers go with the notice. A mouse choice passes a key made from zero and
  // the mouse modifiers.
  MenuItem::NotifySelect.Through(item, target, item, ModifiersOf(key));
  return true;
}

// Searches depth first: the items of a sub-menu are tried before the later items of the menu that
// holds it. The first item whose accelerator equals `key` and is chosen wins. A zero key matches
// nothing.
bool ChooseAccelerator(Instance * self, Instance * menu, Key key, int depth) {
  if (!menu || depth >= maxDepth) return false;
  for (ItemPtr * l = FirstOf(menu); l; l = l->next) {
    if (!IsEntry(l) || IsDivider(l)) continue;
    if (Instance * sub = ItemOf(l)->subMenu) {
      if (ChooseAccelerator(self, sub, key, depth + 1)) return true;
    } else if (key && ItemOf(l)->accelerator == key && Choose(self, l, key)) {
      return true;
    }
  }
  return false;
}

/* Opens the selected entry from the keyboard; see the pop-up and menu-bar forms. */
bool OpenSelected(Instance * self) {
  auto * d = D(self);
  ItemPtr * selected = Selected(self);
  // Pop-up form: returns true only when a different sub-menu was opened. When the same sub-menu is
  // already open, nothing happens and it returns false.
  if (!d->isMenuBar) {
    if (!selected || !ItemOf(selected)->subMenu) return false;
    Instance * slave = OpenSlave(self);
    if (slave && D(slave)->menu == ItemOf(selected)->subMenu) return false;
    if (slave) Window::Destroy(slave, 0);
    const auto * w = Window::Of(self);
    // The sub-pop-up opens at this pop-up's right edge, level with the selected row, in its
    // parent's coordinates. OpenSubMenu converts them for the desktop.
    OpenSubMenu(self, w->position.x + w->size.w, w->position.y + RowOf(self, selected), ItemOf(selected)->subMenu);
    Repaint(self);
    return true;
  }
  if (!selected) return false;
  // Bar form: takes focus and the pressed look, then replaces any open menu. It returns false even
  // after opening one.
  d->focus = d->pressed = true;
  DestroySlave(self);
  int x = TextMode() ? 0 : 2;
  bool aligned = false;
  for (ItemPtr * l = FirstOf(d->menu); l && l != selected; l = l->next) {
    if (!IsEntry(l)) continue;
    if (IsDivider(l)) {
      // Starting at 2 and aligning in a width 2 larger gives the same x as HitTest's x0 + 2
      // (outside text mode). Keyboard and mouse therefore open a title's menu at the same place.
      if (!aligned) x = std::max(RightAligned(self, l, Window::Of(self)->clientSize.w + 2), x);
      aligned = true;
      continue;
    }
    x += (LabelOf(l) ? LabelWidth(self, l) : 0) + 16;
  }
  // y 0 matches the y the mouse path passes for a bar title.
  OpenSubMenu(self, x, 0, ItemOf(selected)->subMenu);
  Repaint(self);
  return false;
}

/* ---- Measuring, sizes and placement ---- */

void AddIconsOnce(Instance * self, MenuItem::Data * d) {
  /* The window keeps what it was given: added once, loaded with its graphics. */
  for (Instance * icon : {d->bitmap, d->bitmapSelected, d->bitmapDisabled}) {
    // Each of the three icons of an item is added to the window's resources at most once, however
    // often graphics are loaded again.
    if (!icon) continue;
    bool known = false;
    for (auto * r = static_cast<ResPtr *>(Window::Of(self)->resources.first); r && !known; r = r->next)
      known = r->resource == icon;
    if (!known) Window_AddResource(self, icon);
  }
}

/* The window's font in bold, made once its font is known. */
void MakeBoldFont(Instance * self) {
  auto * d = D(self);
  Instance * font = Window::Of(self)->usedFont;
  // Made only once: a later change of the window's font does not change it. Nothing is made
  // without a font, a registered FontResource class or a successful New. Destruct releases the
  // reference taken here.
  if (d->boldFont || !font || !FontResource::_class || !(d->boldFont = FontResource::New())) return;
  eInstance_IncRef(d->boldFont);
  FontResource::faceName.Set(d->boldFont, FontResource::Of(font)->faceName);
  FontResource::size.Set(d->boldFont, FontResource::Of(font)->size);
  FontResource::bold.Set(d->boldFont, true);
  Window_AddResource(self, d->boldFont);
}

bool PopupMenu_OnLoadGraphics(Instance * self) {
  auto * d = D(self);
  MakeBoldFont(self);
  // The bar gets its own colour and a pop-up its menu's colour. Only a pop-up without a menu gets
  // the default.
  Window::background.Set(self, d->isMenuBar ? barColor : d->menu ? Menu::Of(d->menu)->color : popupColor);
  // Reset before measuring, because SetMenu loads graphics again on a live window.
  d->totalHeight = 0;
  if (!d->menu) return true;
  const bool text = TextMode();
  int maxW = 0, maxH = 0;
  if (d->isMenuBar) {
    Extent(self, "W", &maxW, &maxH);
    // The height of "W" sets a least row height, so a bar with low labels, or none, still has a
    // usable row.
    if (!text) maxH += 6;
  }
  for (ItemPtr * l = FirstOf(d->menu); l; l = l->next) {
    if (!IsEntry(l)) continue;
    int w = 0, h = 0;
    if (IsDivider(l)) {
      h = text ? 16 : 8;
    } else {
      const char * label = LabelOf(l);
      Extent(self, label, &w, &h);
      // A label holding a tab gets 8 more pixels, and an entry opening a sub-menu 20 more for its
      // arrow.
      if (label && strchr(label, '\t')) w += 8;
      if (ItemOf(l)->subMenu) w += 20;
      if (!text) h += 6;
    }
    maxW = std::max(maxW, w);
    maxH = std::max(maxH, h);
    d->totalHeight += h;
    AddIconsOnce(self, ItemOf(l));
  }
  // Example: widest entry 60 with a sub-menu arrow (80), with a margin: 80 + 32 = 112, so
  // totalWidth = 122.
  maxW += Menu::Of(d->menu)->hasMargin ? 32 : 24;
  if (const char * caption = Menu::Of(d->menu)->text) {
    int w, h;
    Extent(self, caption, &w, &h);
    maxW = std::max(maxW, w);
    maxH = std::max(maxH, h);
  }
  d->totalWidth = maxW + 10;
  d->rowHeight = maxH;
  /* Every row is drawn and hit rowHeight high (the tallest entry): the height counts them so,
     or a menu whose labels measure lower than its tallest entry would end above its last row,
     and a press on that row would fall outside and close the pop-up. */
  d->totalHeight = 0;
  for (ItemPtr * l = FirstOf(d->menu); l; l = l->next)
    if (IsEntry(l)) d->totalHeight += text ? 16 : IsDivider(l) ? 8 : d->rowHeight;
  return true;
}

// True when this pop-up is its master's menu bar. Such a bar keeps the width its frame gives it
// and gets no default size.
bool IsOwnMenuBar(Instance * self) {
  Instance * master = MasterOf(self);
  return master && Window::Of(master)->menuBar == self;
}

bool PopupMenu_OnResizing(Instance * self, int * width, int * height) {
  auto * d = D(self);
  const bool bar = IsOwnMenuBar(self);
  if (!bar) *width = std::max(*width, d->totalWidth);
  // Example: three rows of 20 and one divider: totalHeight 68, so the height becomes at least 70.
  if (d->isMenuBar)
    *height = std::max(*height, d->rowHeight + 2);
  else if (d->menu)
    *height = std::max(*height, d->totalHeight + 2);
  if (!bar) {
    // Nothing measured yet: a free pop-up falls back to 80 by 20.
    if (*width == 0) *width = 80;
    if (*height == 0) *height = 20;
  }
  return true;
}

bool PopupMenu_OnMoving(Instance * self, int * x, int * y, int w, int h) {
  // The bar is never moved, and neither is a pop-up without a parent.
  if (D(self)->isMenuBar) return true;
  Instance * parent = Window::Of(self)->parent;
  if (!parent) return true;
  const auto * p = Window::Of(parent);
  const bool desktop = parent == DesktopWindow();
  const Size room = Window::Flag(self, WindowBits::nonClient) ? p->size : p->clientSize;
  // A non-interim pop-up is only pushed back inside its parent: its whole size when non-client,
  // else its client area.
  if (!Interim(self)) {
    *x = std::min(*x, room.w - w);
    *y = std::min(*y, room.h - h);
  } else {
    // An interim pop-up that would cross the bottom is moved up by its own height. Under the bar
    // it also moves up by the bar's height. Under a pop-up it moves down again by h minus its
    // client height plus one row. Example: y 500, h 102, client 100, row 20, room 560: y becomes
    // 398, then 420.
    if (*y + h > room.h) {
      *y -= h;
      Instance * master = MasterOf(self);
      if (IsBar(master))
        *y -= Window::Of(master)->size.h;
      else if (IsPopup(master))
        *y += h - Window::Of(self)->clientSize.h + D(self)->rowHeight;
    }
    *y = std::max(*y, 0);
    // On the desktop the right limit is the virtual screen's width. A zero width falls back to the
    // parent's room.
    const int screen = desktop && guiApp ? GuiApplication::Of(guiApp)->virtualScreen.w : 0;
    *x = std::min(*x, (screen ? screen : room.w) - w);
  }
  // No pop-up starts left of or above the virtual screen's origin on the desktop, or 0 elsewhere.
  const Point least = desktop && guiApp ? GuiApplication::Of(guiApp)->virtualScreenPos : Point{0, 0};
  *x = std::max(*x, least.x);
  *y = std::max(*y, least.y);
  return true;
}

/* ---- Drawing ---- */

void Line(Instance * surface, uint32 color, int x1, int y1, int x2, int y2) {
  // Every colour here is given as 24 bits with 0xFF000000 added above them, as the surface calls
  // take it.
  zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | color);
  zovra::gfx::Surface_DrawLine(surface, x1, y1, x2, y2);
}

void Blit(Instance * surface, Instance * resource, int x, int y, int rowHeight, int baseY, bool centre) {
  // Draws nothing when there is no resource or its bitmap is not loaded.
  Instance * picture = resource ? BitmapResource::Of(resource)->bitmap : nullptr;
  if (!picture) return;
  const auto * b = Bitmap::Of(picture);
  // When centring, `y` is ignored and the icon is centred in the row starting at baseY. Example:
  // row 22, icon 16, baseY 44: top 47.
  const int top = centre ? (rowHeight - b->height) / 2 + baseY : y;
  zovra::gfx::Surface_Blit(surface, picture, x, top, 0, 0, b->width, b->height);
}

// Decides the 18-pixel text offset for pop-ups that have icons but no margin.
bool AnyIcon(Instance * menu) {
  for (ItemPtr * l = FirstOf(menu); l; l = l->next)
    if (IsEntry(l) && ItemOf(l)->bitmap) return true;
  return false;
}

void PopupMenu_OnRedraw(Instance * self, Instance * surface) {
  using namespace zovra::gfx;
  auto * d = D(self);
  const auto * w = Window::Of(self);
  const bool text = TextMode();
  Surface_TextFont(surface, DriverFont(w->usedFont));
  int spaceW = 0, s = 0;
  // `s`, the height of a space, centres every label in its row.
  Surface_TextExtent(surface, " ", 1, &spaceW, &s);
  const uint32 selectionColor = CurrentSkinColor(Skin::selectionColor, 0x0A246A);
  const uint32 selectionText = CurrentSkinColor(Skin::selectionText, 0xFFFFFF);
  Surface_SetBackground(surface, 0xFF000000u | selectionColor);
  const int width = w->clientSize.w, height = w->clientSize.h;
  // `m` is where labels start: 16 in text mode, 27 with a margin, 18 with icons, 12 otherwise. The
  // bar gets 8 in text mode and 0 elsewhere.
  int m = 0;
  if (!d->isMenuBar) {
    m = text ? 16 : d->menu && Menu::Of(d->menu)->hasMargin ? 27 : d->menu && AnyIcon(d->menu) ? 18 : 12;
  } else if (text) {
    m = 8;
  } else {
    const ColorKey keys[] = {{0xFFFFFFFFu, 0.0f}, {0xFF000000u | popupColor, 1.0f}};
    // A bar outside text mode gets an 8-pixel-high gradient along its top.
    Surface_Gradient(surface, keys, 2, 1.0f, GradientDirection::vertical, 0, 0, width - 1, 7);
  }
  if (!d->menu) return;
  const bool margin = Menu::Of(d->menu)->hasMargin;
  int x = 0, y = 0;
  bool aligned = false;
  for (ItemPtr * l = FirstOf(d->menu); l; l = l->next) {
    if (!IsEntry(l)) continue;
    auto * item = ItemOf(l);
    const bool selected = l == Selected(self);
    const bool greyed = Greyed(l);
    // A pop-up's selected row is filled from x 2 to width - 3 and one row high. In text mode the
    // fill spans the full width instead.
    if (!d->isMenuBar && selected) {
      Surface_SetForeground(surface, 0xFF000000u | selectionText);
      if (!text) {
        Surface_SetForeground(surface, 0xFF000000u | selectionColor);
        Surface_Area(surface, 2, y, width - 3, y + d->rowHeight);
        Surface_SetForeground(surface, 0xFF000000u | selectionText);
      } else {
        Surface_TextOpacity(surface, true);
        Surface_SetForeground(surface, 0xFF000000u | selectionColor);
        Surface_Area(surface, 0, y, width - 1, y + d->rowHeight - 1);
        Surface_SetForeground(surface, 0xFF000000u | selectionText);
      }
    } else {
      Surface_SetForeground(surface, 0xFF000000u | w->foreground);
      if (text) Surface_TextOpacity(surface, false);
    }
    if (item->isDivider) {
      if (d->isMenuBar) {
        // On the bar a divider draws nothing. Only the first one moves the following titles to the
        // right-aligned start, as in HitTest.
        if (!aligned) x = std::max(RightAligned(self, l, width), x);
        aligned = true;
      } else if (!text) {
        // The groove runs from the margin line, or from 2, to 13 or 5 short of the menu's measured
        // width.
        const int x1 = margin ? m : 2, x2 = d->totalWidth - (margin ? 13 : 5);
        Line(surface, lines, x1, y + 4, x2, y + 4);
        Line(surface, highlight, x1, y + 5, x2, y + 5);
      } else {
        Surface_SetForeground(surface, 0xFF000000u | lines);
        Surface_DrawingChar(surface, 0xC4);
        Surface_HLine(surface, 2, d->totalWidth - 5, y + d->rowHeight / 2);
        Surface_DrawingChar(surface, ' ');
      }
      // Dividers on the bar take no room; in a pop-up they take 8 rows, or a full row in text
      // mode.
      if (!d->isMenuBar) y += text ? d->rowHeight : 8;
      continue;
    }
    const char * label = LabelOf(l);
    const Key hotKey = HotKeyOf(l);
    if (text) {
      if (selected) {
        Surface_SetBackground(surface, 0xFF000000u | selectionColor);
        Surface_SetForeground(surface, 0xFF000000u | selectionText);
        Surface_TextOpacity(surface, true);
      }
      if (label) WriteKeyedTextDisabled(surface, x + m, (d->rowHeight - s) / 2 + y, label, hotKey, greyed);
      // In text mode the check mark is a character in the first column.
      if (item->checked) Surface_WriteText(surface, x, y, "\xFB", 1);
    } else {
      const int ty = (d->rowHeight - s) / 2 + y;
      if (!d->isMenuBar) {
        // A disabled icon wins over a selected one. An item with no bitmap for its state draws no
        // icon.
        Instance * icon = item->disabled ? item->bitmapDisabled : selected ? item->bitmapSelected : item->bitmap;
        Blit(surface, icon, margin ? 5 : 3, 0, d->rowHeight, y, true);
      }
      // An item asks for bold only when the bold font was made. The font goes back to the window's
      // own right after the label.
      Surface_TextFont(surface, DriverFont(item->bold && d->boldFont ? d->boldFont : w->usedFont));
      if (label) {
        // A greyed label on the selection band is drawn in the pop-up colour instead of the
        // disabled style, to keep it readable.
        if (greyed && selected) Surface_SetForeground(surface, 0xFF000000u | popupColor);
        WriteKeyedTextDisabled(surface, x + 5 + m, ty, label, hotKey, greyed && !selected);
      }
      Surface_TextFont(surface, DriverFont(w->usedFont));
      if (!d->isMenuBar && margin) {
        Line(surface, lines, x + m - 2, 0, x + m - 2, height - 1);
        Line(surface, highlight, x + m - 1, 0, x + m - 1, height - 1);
      }
      if (item->checked) {
        const uint32 mark = w->foreground;
        // The tick is two pixels thick: from (5,9) down to (8,12), then up to (12,4), counted from
        // the row's top-left.
        Line(surface, mark, x + 5, y + 9, x + 8, y + 12);
        Line(surface, mark, x + 5, y + 10, x + 8, y + 13);
        Line(surface, mark, x + 8, y + 12, x + 12, y + 4);
        Line(surface, mark, x + 8, y + 13, x + 12, y + 5);
      }
    }
    if (!d->isMenuBar) {
      if (item->subMenu) {
        if (!text) {
          // The arrow bitmap is 8 high and centred in the row, 14 pixels in from the right edge.
          Blit(surface,
               greyed     ? d->arrowDisabled
               : selected ? d->arrowSelected
                          : d->arrow,
               width - 14, (d->rowHeight - 8) / 2 + y, 0, 0, false);
        } else {
          Surface_SetForeground(surface, 0xFF000000u | (selected ? w->background : w->foreground));
          Surface_WriteText(surface, width - 8, y + (d->rowHeight - 8) / 2, "\x10", 1);
        }
      }
      y += d->rowHeight;
    } else if (label) {
      int lw = 0, lh = 0;
      Surface_TextExtent(surface, label, (int)strlen(label), &lw, &lh);
      // The bevel frames the selected title, 10 wider than its label and 6 taller than a space.
      // `pressed` is passed along with it.
      if (!text && selected) Surface_Bevel(surface, d->pressed, x, y, lw + 10, s + 6);
      // Titles advance by label width plus 16, the same step HitTest uses.
      x += lw + 16;
    }
  }
}

/* ---- Keys ---- */

bool IsAlt(Key key) { return KeyCodeOf(key) == KeyCode::leftAlt || KeyCodeOf(key) == KeyCode::rightAlt; }
bool Visible(Instance * self) { return Window::visible.Get(self); }
bool Active(Instance * self) { return Window::State(self, StateFlags::active); }

bool PopupMenu_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  // An invisible menu leaves every key unhandled (true).
  if (!Visible(self)) return true;
  HeldInstance hold(self);
  auto * d = D(self);
  bool result = true;
  // A non-interim pop-up that is not active hands the key to its open sub-pop-up.
  if (!d->isMenuBar && !Interim(self) && !Active(self))
    if (Instance * slave = OpenSlave(self)) return Window::OnKeyDown(slave, key, ch);
  // Alt closes a pop-up's whole chain. On the bar it only arms `altDown`, for the release in
  // PopupMenu_OnKeyUp.
  if (IsAlt(key)) {
    if (!d->isMenuBar) {
      d->altDown = false;
      CloseChain(self, true);
    } else {
      d->altDown = true;
    }
    return false;
  }
  // Any other key disarms Alt, so Alt released after another key does not toggle the bar.
  d->altDown = false;
  if (key && d->menu) {
    for (ItemPtr * l = FirstOf(d->menu); l; l = l->next) {
      // Placed items count here only once inserted. Disabled entries and empty sub-menus are
      // skipped.
      if (!l->item || (ItemOf(l)->placement && !l->inserted) || ItemOf(l)->disabled) continue;
      if (ItemOf(l)->subMenu && !Menu::Of(ItemOf(l)->subMenu)->items.first) continue;
      const Key hot = HotKeyOf(l);
      if (!hot) continue;
      // A bar without focus takes only Alt with the hot key; otherwise the hot key is taken with
      // or without Alt.
      const bool match =
          d->isMenuBar && !d->focus ? key == (hot | KeyModifier::alt) : key == hot || key == (hot | KeyModifier::alt);
      if (!match) continue;
      if (!ItemOf(l)->subMenu) {
        if (Choose(self, l, key)) return false;
        break;
      }
      d->selected = l;
      OpenSelected(self);
      result = false;
      break;
    }
    // Choosing may have destroyed this pop-up; the hold keeps it readable, and no more is done.
    if (Destroyed(self)) return false;
    // A printable character in a pop-up is taken even when no hot key matched, so it never reaches
    // the window below.
    if (!d->isMenuBar && ch > 31 && ch != 128) return false;
  }
  // A key the bar or an interim pop-up left unhandled goes on to its master pop-up.
  if (result && (d->isMenuBar || Interim(self)) && IsPopup(MasterOf(self)))
    return Window::OnKeyDown(MasterOf(self), key, ch);
  return result;
}

bool PopupMenu_OnKeyUp(Instance * self, uint32 key, uint32) {
  auto * d = D(self);
  // Alt released with nothing pressed between: a bar with no title selects its first selectable
  // title and takes focus. A bar with a title lets it go, closing its open menu.
  if (IsAlt(key) && d->isMenuBar && d->altDown) {
    if (!d->selected) {
      if (Step(self, true) || Selected(self)) d->focus = Selected(self) != nullptr;
    } else {
      d->selected = nullptr;
      DestroySlave(self);
      d->pressed = d->focus = false;
    }
    RestoreCaret();
    Repaint(self);
    d->altDown = false;
    return false;
  }
  d->altDown = false;
  return true;
}

bool Forward(Instance * self, uint32 key, uint32 ch, bool r) {
  auto * d = D(self);
  // A pressed bar takes the key. A non-interim pop-up keeps its own result. Otherwise the master
  // pop-up is asked, and its taking the key makes this false too.
  if (d->isMenuBar && d->pressed) return false;
  if (!d->isMenuBar && !Interim(self)) return r;
  Instance * master = MasterOf(self);
  if (IsPopup(master)) return Window::OnKeyHit(master, key, ch) ? r : false;
  return r;
}

bool PopupMenu_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  HeldInstance hold(self);
  auto * d = D(self);
  bool r = true;
  // Alt alone is left to PopupMenu_OnKeyDown and PopupMenu_OnKeyUp.
  if (IsAlt(key)) return true;
  if (d->isMenuBar && !d->focus) {
    // A bar without focus first tries accelerators through every menu. Other keys pass through
    // unless they carry Alt or are Escape.
    if (ChooseAccelerator(self, d->menu, key, 0)) return false;
    if (!(key & KeyModifier::alt) && KeyCodeOf(key) != KeyCode::escape) return true;
  }
  if (Destroyed(self) || !Visible(self)) return r;
  if (!d->isMenuBar && !Interim(self) && !Active(self))
    if (Instance * slave = OpenSlave(self))
      if (!Window::OnKeyHit(slave, key, ch)) return false;
  Instance * master = MasterOf(self);
  const Key plain = key & ~KeyModifier::alt;
  switch (KeyCodeOf(key)) {
  case KeyCode::left:
    // Left counts only without modifiers. On the bar it moves to the previous title and opens it.
    if (key != KeyCode::left) break;
    if (d->isMenuBar) {
      if (Step(self, false)) OpenSelected(self);
      return false;
    }
    // In a sub-pop-up Left closes just this pop-up. A non-interim master is activated again.
    if (IsPopup(master) && !IsBar(master)) {
      const bool interim = Interim(self);
      Window::Destroy(self, 0);
      if (!interim) Window_Activate(master);
      return false;
    }
    return Forward(self, key, ch, r);
  case KeyCode::right:
    if (key != KeyCode::right) break;
    if (d->isMenuBar) {
      if (Step(self, true)) OpenSelected(self);
      // A pop-up under the bar forwards Right unhandled; the bar's own Right then steps to the
      // next title and opens it.
      return Forward(self, key, ch, r);
    }
    // Right opens the selected entry's sub-menu. With no sub-menu, or the same one already open,
    // it is forwarded instead.
    if (ItemPtr * s = Selected(self); s && !Greyed(s)) {
      if (OpenSelected(self)) return false;
      return Forward(self, key, ch, r);
    }
    if (IsBar(master)) return Forward(self, key, ch, r);
    if (Step(self, true)) Repaint(self);
    return false;
  case KeyCode::down:
    // Down and Up allow Alt. Down on the bar opens the selected title's menu.
    if (plain != KeyCode::down) break;
    if (d->isMenuBar) {
      OpenSelected(self);
      return false;
    }
    if (Step(self, true)) Repaint(self);
    return false;
  case KeyCode::up:
    if (plain != KeyCode::up) break;
    if (d->isMenuBar) return Forward(self, key, ch, r);
    if (Step(self, false)) Repaint(self);
    return false;
  case KeyCode::home:
  case KeyCode::end:
    if (key != KeyCode::home && key != KeyCode::end) break;
    if (d->isMenuBar) return Forward(self, key, ch, r);
    // Home selects the first selectable entry, End the last.
    if (SelectFromEnd(self, key == KeyCode::home)) Repaint(self);
    return false;
  case KeyCode::space:
    if (key != KeyCode::space || !d->isMenuBar) break;
    // Space toggles the bar: it opens the selected title when not pressed, otherwise closes the
    // open menu and forwards.
    if (!d->pressed) {
      OpenSelected(self);
      return false;
    }
    d->pressed = false;
    DestroySlave(self);
    Repaint(self);
    return Forward(self, key, ch, r);
  case KeyCode::enter:
  case KeyCode::keyPadEnter:
    if (plain != KeyCode::enter && plain != KeyCode::keyPadEnter) break;
    // Enter chooses a plain selected entry. Sub-menu entries, dividers and refused choices are
    // forwarded.
    if (ItemPtr * s = Selected(self); s && !IsDivider(s) && !ItemOf(s)->subMenu)
      if (Choose(self, s, key)) return false;
    return Forward(self, key, ch, r);
  case KeyCode::escape:
    if (key != KeyCode::escape) break;
    if (d->isMenuBar) {
      const bool wasSelected = d->selected != nullptr;
      d->pressed = false;
      d->selected = nullptr;
      d->focus = false;
      RestoreCaret();
      Repaint(self);
      // Escape on the bar clears everything. It reports itself unhandled when nothing was
      // selected, so the window still gets Escape.
      return !wasSelected;
    }
    // Escape in a pop-up under the bar closes only that pop-up and leaves the bar pressed and
    // focused, with its title still selected.
    if (IsBar(master)) {
      D(master)->pressed = true;
      D(master)->focus = true;
      Repaint(master);
    }
    Window::Destroy(self, 0);
    return false;
  default: break;
  }
  // Printable characters a pop-up did not use are taken, not forwarded.
  if (!d->isMenuBar && key && d->menu && ch > 31) return false;
  return Forward(self, key, ch, r);
}

/* ---- Mouse ---- */

bool Inside(Instance * self, int x, int y) {
  const Size size = Window::Of(self)->clientSize;
  return x >= 0 && y >= 0 && x < size.w && y < size.h;
}

bool PopupMenu_OnMouseMove(Instance * self, int x, int y, uint32 mods) {
  HeldInstance hold(self);
  auto * d = D(self);
  const Hit hit = HitTest(self, x, y);
  // A side-effect move never changes an existing selection.
  if (hit.link != Selected(self) && !((mods & ModifierFlag::isSideEffect) && d->selected)) {
    if (!hit.link) {
      // Leaving the entries clears the selection unless the menu has focus.
      if (!d->focus) d->selected = nullptr;
    } else if (!Greyed(hit.link)) {
      // In a pop-up, or on a pressed bar, reaching a new entry replaces the open sub-pop-up with
      // the entry's own. A bar that is not pressed only highlights.
      if (!d->isMenuBar || d->pressed) {
        const bool wasPressed = d->pressed;
        DestroySlave(self);
        d->selected = hit.link;
        if (Instance * sub = ItemOf(hit.link)->subMenu)
          OpenSubMenu(self, hit.x, Window::Of(self)->position.y + hit.y, sub);
        // Pressed and focus are set again after the old sub-pop-up is destroyed, so the bar stays
        // open while the pointer moves between titles.
        if (d->isMenuBar && wasPressed) d->pressed = d->focus = true;
      } else {
        d->selected = hit.link;
      }
    }
    Repaint(self);
  }
  return true;
}

bool PopupMenu_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  HeldInstance hold(self);
  auto * d = D(self);
  if (!d->isMenuBar) {
    // A press inside a pop-up is left to the button's release. A press outside closes the chain
    // without taking the bar's focus.
    if (Inside(self, x, y)) return true;
    CloseChain(self, false);
    return false;
  }
  // Presses within 0.1 s of closeTime (set when the bar activates or its pop-up closes) are
  // ignored, so the press that closed a menu does not open it again.
  if (zovra::sys::GetTimeMonotonic() - d->closeTime < 0.1) return true;
  if (!d->pressed && !(mods & ModifierFlag::isActivate)) {
    d->pressed = d->focus = true;
    d->selected = nullptr;
    // The side-effect flag is removed so that this move takes the selection.
    PopupMenu_OnMouseMove(self, x, y, mods & ~ModifierFlag::isSideEffect);
  } else {
    DestroySlave(self);
    d->pressed = false;
    d->selected = HitTest(self, x, y).link;
  }
  Repaint(self);
  return true;
}

bool PopupMenu_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods) {
  HeldInstance hold(self);
  auto * d = D(self);
  // The release is also bound to the right button in Construct. Outside the client area or in the
  // first two columns it does nothing.
  if (!Inside(self, x, y) || x < 2) return true;
  if (!d->isMenuBar) {
    int y0 = 0;
    for (ItemPtr * l = FirstOf(d->menu); l; l = l->next) {
      if (!IsEntry(l)) continue;
      // Unlike HitTest this also selects a greyed row; Choose then refuses it.
      if (!IsDivider(l) && y >= y0 && y < y0 + d->rowHeight) {
        d->selected = l;
        break;
      }
      y0 += TextMode() ? 16 : IsDivider(l) ? 8 : d->rowHeight;
    }
    Repaint(self);
  }
  if (d->isMenuBar && !d->pressed) return true;
  ItemPtr * s = Selected(self);
  if (!s) {
    if (d->isMenuBar) {
      d->pressed = d->focus = false;
      DestroySlave(self);
    }
    return true;
  }
  if (IsDivider(s) || ItemOf(s)->subMenu) return true;
  if (d->isMenuBar) {
    d->pressed = d->focus = false;
    Repaint(self);
  }
  // Returns false (handled) only when an entry was chosen.
  return !Choose(self, s, MakeKey(0, mods));
}

bool PopupMenu_OnLeftDoubleClick(Instance * self, int x, int y, uint32) {
  if (!D(self)->isMenuBar || HitTest(self, x, y).link) return true;
  /* The first window with a fixed border down the active clients of the bar's window. */
  Instance * active = MasterOf(self) ? Window::Of(MasterOf(self))->activeClient : nullptr;
  for (int i = 0; active && i < maxDepth; i++) {
    if (BorderBitsClass::fixed.Get(WindowBits::borderBits.Get(Window::Of(active)->windowFlags))) break;
    active = Window::Of(active)->activeClient;
  }
  // A double-click on an empty part of the bar restores that window when it is maximized.
  if (active && Window::Of(active)->state == WindowState::maximized) Window::state.Set(active, WindowState::normal);
  return true;
}

bool PopupMenu_OnRightButtonDown(Instance * self, int x, int y, uint32) {
  // A right press on the bar shows the maximized active client's system menu at the pointer, in
  // absolute coordinates.
  if (!D(self)->isMenuBar || !Inside(self, x, y)) return true;
  Instance * master = MasterOf(self);
  Instance * client = master ? Window::Of(master)->activeClient : nullptr;
  if (client && Window::Of(client)->state == WindowState::maximized) {
    const auto * w = Window::Of(self);
    Window_ShowSysMenu(client, w->absPosition.x + w->clientStart.x + x, w->absPosition.y + w->clientStart.y + y);
  }
  return true;
}

bool PopupMenu_OnMouseLeave(Instance * self, uint32) {
  auto * d = D(self);
  // The selection is kept while the bar is pressed or a sub-pop-up is open; otherwise it is
  // cleared and the capture released.
  if (d->pressed || OpenSlave(self)) return true;
  d->selected = nullptr;
  Repaint(self);
  Window::ReleaseCapture(self);
  return true;
}

/* ---- Activation ---- */

bool Among(Instance * window, Instance * wanted, bool popupsOnly) {
  // Walks masters from `window` for at most maxDepth steps. Finding `wanted` gives true, or with
  // `popupsOnly` true only when it is a pop-up.
  for (int i = 0; window && i < maxDepth; i++, window = MasterOf(window))
    if (window == wanted) return !popupsOnly || IsPopup(window);
  return false;
}

bool PopupMenu_OnActivate(Instance * self, bool active, Instance * previous, bool *, bool) {
  HeldInstance hold(self);
  auto * d = D(self);
  // Gaining or losing activation resets the bar and stamps closeTime.
  if (d->isMenuBar) {
    d->selected = nullptr;
    d->pressed = d->altDown = d->focus = false;
    d->closeTime = zovra::sys::GetTimeMonotonic();
    DestroySlave(self);
    Repaint(self);
    return true;
  }
  if (active) return true;
  Instance * master = MasterOf(self);
  // An interim pop-up that loses activation destroys itself. Its bar is reset, and the bar and its
  // parent are repainted.
  if (Interim(self)) {
    if (IsBar(master)) {
      auto * bar = D(master);
      bar->closeTime = zovra::sys::GetTimeMonotonic();
      bar->pressed = bar->focus = false;
      bar->selected = nullptr;
      Repaint(Window::Of(master)->parent);
      Repaint(master);
    }
    Window::Destroy(self, 0);
    return false;
  }
  // A non-interim pop-up stays open when activation went to its own sub-pop-up or to a pop-up
  // among its masters. Anything else closes its chain.
  if (previous && (Among(MasterOf(previous), self, false) || (Among(master, previous, false) && IsPopup(previous))))
    return false;
  CloseChain(self, false);
  return false;
}

/* ---- Properties ---- */

void SetMenu(Instance * self, Instance * menu) {
  auto * d = PopupMenu::Of(self);
  // The new menu is referenced before the old one is released, so setting the same menu again
  // keeps it alive.
  if (menu) eInstance_IncRef(menu);
  Instance * old = d->menu;
  d->menu = menu;
  d->selected = nullptr;
  if (Live(self)) {
    DestroySlave(self);
    PopupMenu_OnLoadGraphics(self);
    // Setting position and size again runs PopupMenu_OnMoving and PopupMenu_OnResizing with the
    // new measurements.
    Window::position.Set(self, Window::Of(self)->position);
    Window::size.Set(self, Window::Of(self)->size);
    if (!Window::Of(self)->caption) {
      // Only when no caption is set: a non-interim pop-up takes its menu's text, an interim one
      // its master's caption.
      const char * caption = !Interim(self)   ? (menu ? Menu::Of(menu)->text : nullptr)
                             : MasterOf(self) ? Window::Of(MasterOf(self))->caption
                                              : nullptr;
      if (caption) Window::caption.Set(self, caption);
    }
    Repaint(self);
  }
  if (old) eInstance_DecRef(old);
}
Instance * GetMenu(Instance * self) { return PopupMenu::Of(self)->menu; }
void SetIsMenuBar(Instance * self, bool value) { PopupMenu::Of(self)->isMenuBar = value; }
bool GetFocus(Instance * self) { return PopupMenu::Of(self)->focus; }

Instance * NewHeldArrow(Instance * self, bool monochrome, bool grayed) {
  // Returns null, holding nothing, when the class is not registered or New fails. Otherwise one
  // reference is held until Destruct.
  Instance * arrow = BitmapResource::_class ? BitmapResource::New() : nullptr;
  if (!arrow) return nullptr;
  eInstance_IncRef(arrow);
  BitmapResource::fileName.Set(arrow, "<:zovra>elements/arrowRight.png");
  if (monochrome) BitmapResource::monochrome.Set(arrow, true);
  if (grayed) BitmapResource::grayed.Set(arrow, true);
  Window_AddResource(self, arrow);
  return arrow;
}

}  // namespace

bool PopupMenu::Construct(Instance * self) {
  auto * d = Of(self);
  d->arrow = NewHeldArrow(self, false, false);
  d->arrowSelected = NewHeldArrow(self, true, false);
  d->arrowDisabled = NewHeldArrow(self, false, true);
  Window::borderStyle.Set(self, BorderStyle::bevel);
  // Pop-ups start interim; OpenSubMenu clears this for sub-menus of a non-interim pop-up.
  Window::interim.Set(self, true);
  // A right-button release chooses just like a left one.
  Window::OnRightButtonUp.SetOn(self, PopupMenu_OnLeftButtonUp);
  return true;
}

void PopupMenu::Destruct(Instance * self) {
  auto * d = Of(self);
  // Setting no menu releases the menu's reference.
  SetMenu(self, nullptr);
  ReleaseHeld(d->boldFont);
  ReleaseHeld(d->arrow);
  ReleaseHeld(d->arrowSelected);
  ReleaseHeld(d->arrowDisabled);
}

void PopupMenu::Describe(ClassBuilder<PopupMenu> & c) {
  c.Member("isMenuBar", "bool", &Data::isMenuBar, privateAccess);
  c.Member("totalWidth", "int", &Data::totalWidth, privateAccess);
  c.Member("rowHeight", "int", &Data::rowHeight, privateAccess);
  c.Member("totalHeight", "int", &Data::totalHeight, privateAccess);
  c.Member("menu", "zovra::gui::controls::Menu", &Data::menu, privateAccess);
  c.Member("selected", "zovra::gui::controls::ItemPtr", &Data::selected, privateAccess);
  c.Member("pressed", "bool", &Data::pressed, privateAccess);
  c.Member("altDown", "bool", &Data::altDown, privateAccess);
  c.Member("focus", "bool", &Data::focus, privateAccess);
  c.Member("closeTime", "double", &Data::closeTime, privateAccess);
  c.Member("boldFont", "zovra::gfx::FontResource", &Data::boldFont, privateAccess);
  c.Member("arrow", "zovra::gfx::BitmapResource", &Data::arrow, privateAccess);
  c.Member("arrowSelected", "zovra::gfx::BitmapResource", &Data::arrowSelected, privateAccess);
  c.Member("arrowDisabled", "zovra::gfx::BitmapResource", &Data::arrowDisabled, privateAccess);
  c.Override(Window::OnMoving, PopupMenu_OnMoving);
  c.Override(Window::OnResizing, PopupMenu_OnResizing);
  c.Override(Window::OnLoadGraphics, PopupMenu_OnLoadGraphics);
  c.Override(Window::OnRedraw, PopupMenu_OnRedraw);
  c.Override(Window::OnActivate, PopupMenu_OnActivate);
  c.Override(Window::OnKeyDown, PopupMenu_OnKeyDown);
  c.Override(Window::OnKeyUp, PopupMenu_OnKeyUp);
  c.Override(Window::OnKeyHit, PopupMenu_OnKeyHit);
  c.Override(Window::OnMouseLeave, PopupMenu_OnMouseLeave);
  c.Override(Window::OnMouseMove, PopupMenu_OnMouseMove);
  c.Override(Window::OnLeftButtonDown, PopupMenu_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, PopupMenu_OnLeftButtonUp);
  c.Override(Window::OnLeftDoubleClick, PopupMenu_OnLeftDoubleClick);
  c.Override(Window::OnRightButtonDown, PopupMenu_OnRightButtonDown);
  c.Property<SetMenu, GetMenu>(menu);
  // `isMenuBar` can only be written and `focus` only read.
  c.Property<SetIsMenuBar, nullptr>(isMenuBar);
  c.Property<nullptr, GetFocus>(focus);
}

}  // namespace zovra::gui::controls
