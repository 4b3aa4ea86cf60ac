/* TabControl, Tab and TabButton: adding and removing pages, switching, the arrow keys on the
 * row, the hit test that lets the row's empty part through, the page frame, the framed mode's
 * strip and zones, and the tab buttons' drawing.
 */
#include "gui/controls/tabControl.h"

#include <cstring>

#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"

namespace zovra::gui::controls {

using namespace zovra::gfx;

namespace {

// Step along a row between neighbouring button places. PlaceButton multiplies it by the page's
// index, and IsMouseResizing multiplies it by NextIndex to find where the row's used part ends.
constexpr int tabWidth = 70;   /* the step between buttons of a row */
constexpr int tabHeight = 22;  /* the step between buttons of a column */
// Depth by which PageFrame insets the page frame on the side that holds a row. AnchorPage leaves
// 32 there, this band plus its 2-pixel margin.
constexpr int rowBand = 30;    /* the band of a row of tabs above or below the page */
constexpr int columnBand = 80; /* the band of a column of tabs beside the page */

// IsTabControl and IsTab accept derived classes. IsTabButton needs the exact class, so PageOf
// ignores any other child of the row. Each test fails while the class is not yet registered.
bool IsTabControl(Instance * w) { return w && TabControl::_class && eClass_IsDerived(w->_class, TabControl::_class); }
bool IsTab(Instance * w) { return w && Tab::_class && eClass_IsDerived(w->_class, Tab::_class); }
bool IsTabButton(Instance * w) { return w && TabButton::_class && w->_class == TabButton::_class; }

// Builds an offset-type anchor value. Distance reads one back and gives 0 for any other type, so
// sides left zero-initialised compare as 0 in Neighbour.
AnchorValue Offset(int distance) {
  AnchorValue value{};
  value.type = AnchorValueType::offset;
  value.distance = distance;
  return value;
}
int Distance(const AnchorValue & value) { return value.type == AnchorValueType::offset ? value.distance : 0; }

// Skips null and destroyed windows; the null area argument is passed straight to Window_Update.
void Redraw(Instance * w) {
  if (w && !Destroyed(w)) Window_Update(w, nullptr);
}

// The page of a row button, from the TabButton's own link; null for anything that is not exactly a
// TabButton.
Instance * PageOf(Instance * button) { return IsTabButton(button) ? TabButton::Of(button)->tab : nullptr; }

/* The index a page's button is placed by: the page's id, held to a sane range. */
int IndexOf(Instance * page) {
  // Clamps the id to 0..1000000. For example, id -5 gives 0 and id 2000000 gives 1000000, which
  // keeps i * tabWidth (at most 70000000) inside int.
  const int64 id = Window::Of(page)->id;
  return id < 0 ? 0 : id > 1000000 ? 1000000 : (int)id;
}

/* Size and anchor of a tab button: selected ones are larger and reach the page. */
void PlaceButton(Instance * button, TabsPlacement placement, bool selected, int offset) {
  Instance * page = PageOf(button);
  if (!page) return;
  // Unselected buttons sit 2 pixels further along than a selected one at the same index. With
  // offset 10 and index 1, the selected left is 80 and the unselected left is 82.
  const int i = IndexOf(page), b = selected ? 0 : 2;
  Anchor anchor{};
  Size size{};
  switch (placement) {
    case TabsPlacement::bottom:
    case TabsPlacement::top:
      // A selected button in a row is 74 by 25, so it is 3 pixels taller than the 22 of an
      // unselected one.
      size = selected ? Size{74, 25} : Size{70, 22};
      anchor.left = Offset(offset + i * tabWidth + b);
      // A top row anchors its buttons to the row window's bottom edge, next to the page. A bottom
      // row anchors them to its top edge.
      if (placement == TabsPlacement::top)
        anchor.bottom = Offset(0);
      else
        anchor.top = Offset(0);
      break;
    case TabsPlacement::left:
    case TabsPlacement::right:
    default:
      // Any placement value not handled above is laid out as a column, with 22-pixel steps.
      size = selected ? Size{73, 26} : Size{70, 22};
      anchor.top = Offset(offset + i * tabHeight + b);
      if (placement == TabsPlacement::left)
        anchor.right = Offset(0);
      else
        anchor.left = Offset(0);
      break;
  }
  Window::size.Set(button, size);
  Window::anchor.Set(button, anchor);
}

// Keeps a 2-pixel margin on every side. The side with the tabs gets 32 for a row or 82 for a
// column, that is the band plus the margin.
void AnchorPage(Instance * page, TabsPlacement placement) {
  Anchor anchor{};
  anchor.left = Offset(2);
  anchor.top = Offset(2);
  anchor.right = Offset(2);
  anchor.bottom = Offset(2);
  switch (placement) {
    case TabsPlacement::top: anchor.top = Offset(32); break;
    case TabsPlacement::bottom: anchor.bottom = Offset(32); break;
    case TabsPlacement::left: anchor.left = Offset(82); break;
    case TabsPlacement::right: anchor.right = Offset(82); break;
  }
  Window::anchor.Set(page, anchor);
}

/* The next free index: one past the highest a page of the row holds, so that a page added after
   a removal never shares a place with another. */
int NextIndex(Instance * self) {
  // Gives 0 when there is no row or no page button in it. If the remaining pages hold indices 0
  // and 2, the result is 3.
  int next = 0;
  Instance * row = TabControl::Of(self)->buttons;
  if (!row) return 0;
  for (auto * b = static_cast<Instance *>(Window::Of(row)->children.first); b; b = Window::Of(b)->next)
    if (Instance * page = PageOf(b))
      if (IndexOf(page) + 1 > next) next = IndexOf(page) + 1;
  return next;
}

/* The tab buttons' press: the switch to the pressed button's page. */
bool SwitchTo(Instance * self, Instance * button, int, int, uint32) {
  auto * d = TabControl::Of(self);
  Instance * page = PageOf(button);
  if (!page) return true;
  if (page == d->curTab) return true;
  // Holding the instances keeps them alive while destroying the old page runs other windows' code.
  HeldInstance heldSelf(self), heldButton(button), heldPage(page);
  Instance * oldButton = d->curButton;
  HeldInstance heldOld(oldButton);
  // Activating the old button first moves activation onto the row before the old page is
  // destroyed.
  if (Live(oldButton)) Window_Activate(oldButton);
  if (Instance * oldPage = d->curTab)
    if (!Window::Destroy(oldPage, 0)) return false;
  // The control itself may have been destroyed while the old page went down; then nothing more is
  // touched.
  if (Destroyed(self)) return true;
  if (oldButton) Button::checked.Set(oldButton, false);
  Button::checked.Set(button, true);
  d->curTab = page;
  // The old button goes back to its smaller unselected place and the new one takes the larger
  // selected place, so their sizes change along with curTab.
  if (oldButton) PlaceButton(oldButton, d->placement, false, d->buttonsOffset);
  d->curButton = button;
  if (Live(button)) Window_Activate(button);
  PlaceButton(button, d->placement, true, d->buttonsOffset);
  // Both a redraw and a decoration update are requested, so PageFrame draws its joint under the
  // new button.
  Redraw(self);
  Window_UpdateDecorations(self);
  /* A control not created yet shows the page when it is. */
  Window::autoCreate.Set(page, true);
  if (Live(self)) {
    // The page is created only now if the control already exists; otherwise its autoCreate flag
    // creates it along with the control.
    Window::Create(page);
    /* A page created in an active window takes the focus; the tab keeps it, so that the arrows
       go on along the row. */
    if (Live(button) && Live(page) && Window::State(self, StateFlags::active)) Window_Activate(button);
  }
  return true;
}

// Fires the button's NotifyClicked through the master with zero coordinates and modifiers.
// SetCurTab and Tab::SelectTab use it, so a switch by code runs SwitchTo just as a press does.
void Click(Instance * button, Instance * master) {
  Button::NotifyClicked.Through(button, master, button, 0, 0, 0u);
}

/* Takes a page out of its control's row; the page keeps its parent. The row's order is the
   z-order, which activation changes, so neighbours are found by their places. */
void Forget(Instance * self, Instance * page) {
  // The page's button is found by its id, which AddTab sets to the page's address. The walk stops
  // at the first match.
  auto * d = TabControl::Of(self);
  HeldInstance heldPage(page);
  Instance * removed = nullptr;
  if (Instance * row = d->buttons)
    for (auto * b = static_cast<Instance *>(Window::Of(row)->children.first); b && !removed; b = Window::Of(b)->next)
      if (IsTabButton(b) && (Instance *)(intptr_t)Window::Of(b)->id == page) removed = b;
  if (removed) {
    HeldInstance heldRemoved(removed);
    if (Live(removed)) Window::DestroyTree(removed, 0);
    /* Out of the row, so that no walk meets it again once its page is gone. */
    Window::parent.Set(removed, nullptr);
    // With its tab link and id cleared, the button is no longer seen by PageOf and no longer
    // matches the page by id.
    TabButton::Of(removed)->tab = nullptr;
    Window::id.Set(removed, 0);
    // Only the reference that AddTab gave the page is released, and only if the page still points
    // to this button.
    if (Tab::Of(page)->button == removed) {
      Tab::Of(page)->button = nullptr;
      eInstance_DecRef(removed);
    }
    if (d->curButton == removed) d->curButton = nullptr;
  }
  // The count never goes below zero.
  if (d->numTabs > 0) d->numTabs--;
  if (d->curTab != page) return;
  d->curTab = nullptr;
  /* The page shown leaves: the one before it in place, else the first left, is shown. */
  const int index = IndexOf(page);
  Instance *before = nullptr, *first = nullptr;
  if (Instance * row = d->buttons)
    for (auto * b = static_cast<Instance *>(Window::Of(row)->children.first); b; b = Window::Of(b)->next) {
      Instance * other = PageOf(b);
      if (!other) continue;
      const int i = IndexOf(other);
      if (i < index && (!before || i > IndexOf(before))) before = other;
      if (!first || i < IndexOf(first)) first = other;
    }
  // The page's own button is already out of the row, so it cannot be picked. SwitchTo then finds
  // no current page to destroy.
  if (Instance * next = before ? before : first) Tab::SelectTab(next);
}

/* The row's children other than the current button, by their anchored left and top. */
Instance * Neighbour(Instance * self, bool toLeft) {
  auto * d = TabControl::Of(self);
  Instance * row = d->buttons;
  if (!row || !d->curButton) return nullptr;
  const Anchor & cur = Window::Of(d->curButton)->anchor;
  const int curLeft = Distance(cur.left), curTop = Distance(cur.top);
  Instance * candidate = nullptr;
  auto left = [](Instance * b) { return Distance(Window::Of(b)->anchor.left); };
  auto top = [](Instance * b) { return Distance(Window::Of(b)->anchor.top); };
  for (auto * b = static_cast<Instance *>(Window::Of(row)->children.first); b; b = Window::Of(b)->next) {
    if (b == d->curButton || !PageOf(b)) continue;
    if (toLeft) {
      if ((top(b) < curTop || left(b) < curLeft) &&
          (!candidate || left(b) > left(candidate) || top(b) > top(candidate)))
        candidate = b;
    } else {
      if ((top(b) > curTop || left(b) > curLeft) &&
          (!candidate || left(b) < left(candidate) || top(b) < top(candidate)))
        candidate = b;
    }
  }
  if (candidate) return candidate;
  /* Round the end: the last button for Left, the first for Right. */
  for (auto * b = static_cast<Instance *>(Window::Of(row)->children.first); b; b = Window::Of(b)->next) {
    if (b == d->curButton || !PageOf(b)) continue;
    if (!candidate) {
      candidate = b;
      continue;
    }
    const bool after = top(b) != top(candidate) ? top(b) > top(candidate) : left(b) > left(candidate);
    const bool before = top(b) != top(candidate) ? top(b) < top(candidate) : left(b) < left(candidate);
    if (toLeft ? after : before) candidate = b;
  }
  return candidate;
}

// Acts only while the row window is active, that is while the focus is on a tab button, whose
// handler passes every key up. Returning false ends the key's handling for Left and Right, even
// when no candidate exists. Other keys return true and go on.
bool TabControl_OnKeyHit(Instance * self, uint32 key, uint32) {
  auto * d = TabControl::Of(self);
  if (!d->buttons || !Window::State(d->buttons, StateFlags::active)) return true;
  if (key != KeyCode::left && key != KeyCode::right) return true;
  HeldInstance held(self);
  if (Instance * candidate = Neighbour(self, key == KeyCode::left)) {
    // Setting curTab goes through SetCurTab and Click to SwitchTo. The row is then activated again
    // so that the next arrow still arrives here.
    TabControl::curTab.Set(self, PageOf(candidate));
    if (d->buttons) Window_Activate(d->buttons);
  }
  return false;
}

// Lays out the row for the placement. A row is a 25-high band with a 5-pixel margin on the right.
// A column is 75 wide with a 5-pixel margin below. The other dimension keeps the row window's
// current size.
bool TabControl_OnCreate(Instance * self) {
  auto * d = TabControl::Of(self);
  Instance * row = d->buttons;
  if (row) {
    Anchor anchor{};
    Size size = Window::Of(row)->size;
    switch (d->placement) {
      case TabsPlacement::top:
        anchor.left = Offset(0), anchor.top = Offset(5), anchor.right = Offset(5), size.h = 25;
        break;
      case TabsPlacement::bottom:
        anchor.left = Offset(0), anchor.right = Offset(5), anchor.bottom = Offset(5), size.h = 25;
        break;
      case TabsPlacement::left:
        anchor.left = Offset(5), anchor.top = Offset(0), anchor.bottom = Offset(5), size.w = 75;
        break;
      case TabsPlacement::right:
        anchor.top = Offset(0), anchor.right = Offset(5), anchor.bottom = Offset(5), size.w = 75;
        break;
    }
    Window::size.Set(row, size);
    Window::anchor.Set(row, anchor);
  }
  return true;
}

bool TabControl_OnPostCreate(Instance * self) {
  // Activating the current button once the control exists puts the focus on the row, so the arrow
  // keys work from the start.
  if (Instance * button = TabControl::Of(self)->curButton) Window_Activate(button);
  return true;
}

// The framed mode needs bottom placement and the bit with value 2 in the border style. Only then
// do the overrides below replace Window's own decorations.
bool Framed(Instance * self) {
  return TabControl::Of(self)->placement == TabsPlacement::bottom &&
         ((uint32)Window::borderStyle.Get(self) & 2u) != 0;
}
// The framed mode allows resizing only when the border style has the bit with value 4.
bool Sizable(Instance * self) { return ((uint32)Window::borderStyle.Get(self) & 4u) != 0; }
bool Minimized(Instance * self) { return Window::Of(self)->state == WindowState::minimized; }
bool HasMenuBar(Instance * w) { return w && Window::hasMenuBar.Get(w); }
/* The title strip, unless the window is maximized inside a parent that shows a menu bar. */
bool TitleStrip(Instance * self) {
  return !(Window::Of(self)->state == WindowState::maximized && HasMenuBar(Window::Of(self)->parent));
}

// Outside the framed mode the call goes to Window's own body. The framed mode adds only to *h: 14
// for the title strip, and 25 for a menu bar and 18 for a status bar unless minimized. With all
// three, *h grows by 57.
void TabControl_GetDecorationsSize(Instance * self, int * w, int * h) {
  if (!Framed(self)) {
    if (auto body = Window::GetDecorationsSize.Of(Window::_class)) body(self, w, h);
    return;
  }
  if (TitleStrip(self)) *h += 14;
  if (HasMenuBar(self) && !Minimized(self)) *h += 25;
  if (Window::Of(self)->statusBar && !Minimized(self)) *h += 18;
}

// Outside the framed mode the call goes to Window's own body. The framed client area starts at x
// 0. Its y is 25 below a menu bar, plus 14 for the title strip, so 39 with both.
void TabControl_SetWindowArea(Instance * self, int * x, int * y, int * w, int * h, int * cw, int * ch) {
  if (!Framed(self)) {
    if (const auto body = Window::SetWindowArea.Of(Window::_class)) body(self, x, y, w, h, cw, ch);
    return;
  }
  *x = 0;
  *y = HasMenuBar(self) ? 25 : 0;
  if (TitleStrip(self)) *y += 14;
  // Starting from zero makes dw and dh only the decorations. The client size is the outer size
  // less these, held at 0: h 100 with dh 57 gives 43, while h 40 gives 0.
  int dw = 0, dh = 0;
  Window::GetDecorationsSize(self, &dw, &dh);
  *cw = *w - dw > 0 ? *w - dw : 0;
  *ch = *h - dh > 0 ? *h - dh : 0;
}

// The three helpers below set the surface colour with OpaqueColor and then draw. They leave the
// surface's foreground or background changed.
void Line(Instance * surface, Color color, int x1, int y1, int x2, int y2) {
  Surface_SetForeground(surface, OpaqueColor(color));
  Surface_DrawLine(surface, x1, y1, x2, y2);
}
void Fill(Instance * surface, Color color, int x1, int y1, int x2, int y2) {
  Surface_SetBackground(surface, OpaqueColor(color));
  Surface_Area(surface, x1, y1, x2, y2);
}
void Frame(Instance * surface, Color color, int x1, int y1, int x2, int y2) {
  Surface_SetForeground(surface, OpaqueColor(color));
  Surface_Rectangle(surface, x1, y1, x2, y2);
}

// Draws two rectangles and a filled band across the top 16 pixels. The caption is clipped with
// dots to W - r - 4, where r is 52 when a maximize or minimize button is present and 18 otherwise;
// W 300 with buttons gives 244. The caption colour depends on whether the window is active.
void TitleStripDrawing(Instance * self, Instance * captionFont, Instance * surface, const char * caption, bool active) {
  auto * w = Window::Of(self);
  const int W = w->size.w;
  Frame(surface, 0x808080, 0, 1, W - 1, 15);
  Frame(surface, 0xFFFFFF, 1, 1, w->clientSize.w - 2, 13);
  Fill(surface, 0xFFFFFF, 2, 2, W - 3, 15);
  if (caption) {
    const bool hasButtons = Window::hasMaximize.Get(self) || Window::hasMinimize.Get(self);
    const int r = hasButtons ? 52 : 18;
    Surface_TextFont(surface, reinterpret_cast<Font>(captionFont));
    Surface_TextOpacity(surface, false);
    Surface_SetForeground(surface, OpaqueColor(active ? 0x004780 : 0x000000));
    Surface_WriteTextDots(surface, Alignment::left, 4, 2, W - r - 4, caption, (int)strlen(caption));
  }
}

// Draws an outer and an inner rectangle around the page area, in window coordinates, inset by the
// band on the tab side. For a top row with client start 0,0 and client size 200 by 150, the outer
// rectangle runs from (0,30) to (199,149).
void PageFrame(Instance * self, Instance * surface) {
  auto * d = TabControl::Of(self);
  auto * w = Window::Of(self);
  const int cx = w->clientStart.x, cy = w->clientStart.y, cw = w->clientSize.w, ch = w->clientSize.h;
  const TabsPlacement p = d->placement;
  const int tTop = p == TabsPlacement::top ? rowBand : 0, tBottom = p == TabsPlacement::bottom ? rowBand : 0;
  const int lLeft = p == TabsPlacement::left ? columnBand : 0, lRight = p == TabsPlacement::right ? columnBand : 0;
  Frame(surface, 0xFFFFFF, cx + lLeft + 1, cy + tTop + 1, cx + cw - lRight - 2, cy + ch - tBottom - 2);
  Frame(surface, 0x808080, cx + lLeft, cy + tTop, cx + cw - lRight - 1, cy + ch - tBottom - 1);
  Instance * button = d->curButton;
  // Without a live current button the frame stays closed.
  if (!Live(button)) return;
  const Point at = Window::Of(button)->position;
  const Size size = Window::Of(button)->size;
  const int bx = at.x, by = at.y, bw = size.w, bh = size.h;
  // The joint is painted in the control's background colour. This is the colour AddTab gives each
  // button, so the frame opens where the selected tab meets the page.
  const Color joint = w->background & 0xFFFFFF;
  switch (p) {
    case TabsPlacement::top:
      Fill(surface, joint, cx + bx + 1, cy + 30, cx + bx + bw - 2, cy + 31);
      Line(surface, 0xFFFFFF, cx + bx + 1, cy + 30, cx + bx + 1, cy + 31);
      break;
    case TabsPlacement::bottom:
      Fill(surface, joint, cx + bx + 1, cy + ch - 31, cx + bx + bw - 2, cy + ch - 27);
      Line(surface, 0xFFFFFF, cx + bx + 1, cy + ch - 31, cx + bx + 1, cy + ch - 27);
      break;
    case TabsPlacement::left:
      Fill(surface, joint, cx + 78, cy + by + 1, cx + 81, cy + by + bh - 2);
      Line(surface, 0xFFFFFF, cx + 78, cy + by + 1, cx + 81, cy + by + 1);
      break;
    case TabsPlacement::right:
      Fill(surface, joint, cx + cw - 80, cy + by + 1, cx + cw - 77, cy + by + bh - 2);
      Line(surface, 0xFFFFFF, cx + cw - 80, cy + by + 1, cx + cw - 77, cy + by + 1);
      break;
  }
}

// Nothing is drawn without a surface. The page frame is drawn in both modes, after the
// decorations.
void TabControl_ShowDecorations(Instance * self, Instance * captionFont, Instance * surface, const char * caption,
                                bool active, bool moving) {
  if (!surface) return;
  if (Framed(self)) {
    auto * w = Window::Of(self);
    if (TitleStrip(self)) TitleStripDrawing(self, captionFont, surface, caption, active);
    // When both scrollbars are visible, the 15-pixel square where they meet is filled.
    if (!Minimized(self) && w->sbh && w->sbv && Window::visible.Get(w->sbh) && Window::visible.Get(w->sbv)) {
      const int x = w->clientStart.x + w->clientSize.w, y = w->clientStart.y + w->clientSize.h;
      Fill(surface, 0xE5EAF5, x, y, x + 15, y + 15);
    }
  } else {
    if (const auto body = Window::ShowDecorations.Of(Window::_class))
      body(self, captionFont, surface, caption, active, moving);
  }
  PageFrame(self, surface);
}

// Outside the framed mode the call goes to Window's own body. The framed mode first clears all
// four flags, and then allows resizing only for a sizable window in the normal state.
bool TabControl_IsMouseResizing(Instance * self, int x, int y, int w, int h, bool * resizeX, bool * resizeY,
                                bool * resizeEndX, bool * resizeEndY) {
  if (!Framed(self)) {
    const auto body = Window::IsMouseResizing.Of(Window::_class);
    return body ? body(self, x, y, w, h, resizeX, resizeY, resizeEndX, resizeEndY) : false;
  }
  *resizeX = *resizeY = *resizeEndX = *resizeEndY = false;
  if (!Sizable(self) || Window::Of(self)->state != WindowState::normal) return false;
  // The bottom edge zone starts where the used part of the row ends. With 3 pages in places 0 to 2
  // it starts at 210, so a press on a tab never resizes.
  const int tabsEnd = NextIndex(self) * tabWidth;
  struct Zone {
    int x0, y0, x1, y1;
    bool *a, *b;
  };
  const Zone zones[] = {
      {0, 0, 2, 2, resizeX, resizeY},                          /* top-left corner */
      {w - 2, 0, w - 1, 2, resizeY, resizeEndX},               /* top-right corner */
      {0, h - 2, 1, h - 1, resizeEndY, resizeX},               /* bottom-left corner */
      {w - 2, h - 32, w - 1, h - 25, resizeEndY, resizeEndX},  /* bottom-right corner, above the tabs */
      {0, 0, 1, h - 1, resizeX, nullptr},                      /* left edge */
      {w - 2, 0, w - 1, h - 1, resizeEndX, nullptr},           /* right edge */
      {0, 0, w - 1, 2, resizeY, nullptr},                      /* top edge */
      {tabsEnd, h - 32, w - 2, h - 25, resizeEndY, nullptr},   /* bottom edge, beside the tabs */
  };
  bool any = false;
  // Zone bounds are inclusive. Every zone is tested, so a corner point also sets the flags of the
  // edges it lies on.
  for (const Zone & zone : zones) {
    if (x < zone.x0 || x > zone.x1 || y < zone.y0 || y > zone.y1) continue;
    *zone.a = true;
    if (zone.b) *zone.b = true;
    any = true;
  }
  return any;
}

/* (x, y) in the control's window coordinates. The row's empty part is not the control's. */
bool TabControl_IsInside(Instance * self, int x, int y) {
  // A point is tested by Window's own body first. A point outside the row's rectangle belongs to
  // the control. Inside that rectangle it belongs to the control only when it lies on a live
  // button. For example, with 3 unselected buttons reaching 212, a point at row x 300 returns
  // false.
  auto body = Window::IsInside.Of(Window::_class);
  if (body && !body(self, x, y)) return false;
  Instance * row = TabControl::Of(self)->buttons;
  if (!Live(row)) return true;
  const Point start = Window::Of(self)->clientStart;
  const Point rowAt = Window::Of(row)->position;
  const Size rowSize = Window::Of(row)->size;
  const int rx = x - start.x - rowAt.x, ry = y - start.y - rowAt.y;
  if (rx < 0 || ry < 0 || rx >= rowSize.w || ry >= rowSize.h) return true;
  for (auto * b = static_cast<Instance *>(Window::Of(row)->children.first); b; b = Window::Of(b)->next) {
    if (!Live(b)) continue;
    const Point at = Window::Of(b)->position;
    const Size size = Window::Of(b)->size;
    if (rx >= at.x && ry >= at.y && rx < at.x + size.w && ry < at.y + size.h) return true;
  }
  return false;
}

void SetPlacement(Instance * self, TabsPlacement value) { TabControl::Of(self)->placement = value; }
TabsPlacement GetPlacement(Instance * self) { return TabControl::Of(self)->placement; }
void SetButtonsOffset(Instance * self, int value) { TabControl::Of(self)->buttonsOffset = value; }
int GetButtonsOffset(Instance * self) { return TabControl::Of(self)->buttonsOffset; }

// Ignores anything that is not a page of this control, and any page without a button. The button
// is held because Click may destroy windows.
void SetCurTab(Instance * self, Instance * page) {
  if (!IsTab(page) || Tab::Of(page)->tabControl != self) return;
  Instance * button = Tab::Of(page)->button;
  if (!button) return;
  HeldInstance held(button);
  if (Live(button)) Window_Activate(button);
  Click(button, self);
}
Instance * GetCurTab(Instance * self) { return TabControl::Of(self)->curTab; }

// Adapters for the methods registered in Describe.
void AddTabEntry(Instance * self, Instance * tab) { TabControl::AddTab(self, tab); }
void RemoveTabEntry(Instance * self, Instance * tab) { TabControl::RemoveTab(self, tab); }

/* ---- Tab ---- */

/* A page given a tab control as parent joins it; one that leaves it (for no parent, the desktop
   or another window) is taken out of its row. */
void Tab_ParentSet(Instance * self) {
  auto * t = Tab::Of(self);
  Instance * parent = Window::Of(self)->parent;
  if (parent == t->tabControl) return;
  if (Instance * old = t->tabControl) TabControl::RemoveTab(old, self);
  if (IsTabControl(Window::Of(self)->parent)) TabControl::AddTab(Window::Of(self)->parent, self);
}

void Tab_CaptionSet(Instance * self) {
  // Keeps the button's caption the same as the page's.
  if (Instance * button = Tab::Of(self)->button) Window::caption.Set(button, Window::Of(self)->caption);
}

// The tabControl property is the parent, so setting it joins or leaves a control through
// Tab_ParentSet.
void SetTabControl(Instance * self, Instance * value) { Window::parent.Set(self, value); }
Instance * GetTabControl(Instance * self) { return Window::Of(self)->parent; }
void SelectTabEntry(Instance * self) { Tab::SelectTab(self); }

/* ---- TabButton ---- */

/* A tab is chosen on the press. */
bool TabButton_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  // Runs Button's down and then its up handler at once, so the click, and with it SwitchTo, fires
  // on the press. Self is held, and the up handler is skipped if the down handler destroyed the
  // button.
  HeldInstance held(self);
  auto down = Window::OnLeftButtonDown.Of(Button::_class);
  auto up = Window::OnLeftButtonUp.Of(Button::_class);
  if (down) down(self, x, y, mods);
  if (up && !Destroyed(self)) up(self, x, y, mods);
  return true;
}

/* Every key goes on, so that the arrows reach the tab control. */
bool TabButton_OnKeyHit(Instance *, uint32, uint32) { return true; }

// Without a page or a control, the button is drawn as in a top row. Checked buttons extend one
// pixel further, through e and f, and s is the low two bits of the button state.
void TabButton_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  auto * w = Window::Of(self);
  auto * b = Button::Of(self);
  Instance * page = PageOf(self);
  Instance * control = page ? Tab::Of(page)->tabControl : nullptr;
  const TabsPlacement p = control ? TabControl::Of(control)->placement : TabsPlacement::top;
  const bool c = Button::checked.Get(self);
  const int s = (int)b->state & 3;
  const bool hot = s == (int)ButtonState::over || s == (int)ButtonState::down;
  const int W = w->clientSize.w, H = w->clientSize.h;
  const int e = W + (c ? 1 : 0), f = H + (c ? 1 : 0);
  const bool rows = p == TabsPlacement::top || p == TabsPlacement::bottom;
  /* 1. Sides. */
  switch (p) {
    case TabsPlacement::top:
      Line(surface, 0x808080, 0, 2, 0, H - 1), Line(surface, 0x808080, e - 2, 2, e - 2, H - 1);
      break;
    case TabsPlacement::bottom:
      Line(surface, 0x808080, 0, 0, 0, H - 3), Line(surface, 0x808080, e - 2, 0, e - 2, H - 3);
      break;
    case TabsPlacement::left:
      Line(surface, 0x808080, 2, 0, W - 1, 0), Line(surface, 0x808080, 2, f - 2, W - 1, f - 2);
      break;
    case TabsPlacement::right:
      Line(surface, 0x808080, 0, 0, W - 3, 0), Line(surface, 0x808080, 0, f - 2, W - 3, f - 2);
      break;
  }
  /* 2. Face. */
  if (c) {
    // A checked button's face uses its background, the control's colour set in AddTab, so it
    // matches the joint PageFrame paints.
    const Color face = w->background & 0xFFFFFF;
    switch (p) {
      case TabsPlacement::top:
        Fill(surface, face, 1, 2, e - 3, H - 1);
        Line(surface, 0xFFFFFF, 1, 2, 1, H - 1);
        break;
      case TabsPlacement::bottom: Fill(surface, face, 1, 0, e - 3, H - 3); break;
      case TabsPlacement::left: Fill(surface, face, 2, 1, W - 1, f - 3); break;
      case TabsPlacement::right: Fill(surface, face, 0, 1, W - 3, f - 3); break;
    }
  } else {
    const ColorAlpha grey = OpaqueColor(hot ? 0xD3D3D3 : 0xC0C0C0), white = OpaqueColor(0xFFFFFF);
    // For top and left the gradient starts with the key named white at the outer edge and ends
    // with grey next to the page; bottom and right reverse it.
    const bool whiteFirst = p == TabsPlacement::top || p == TabsPlacement::left;
    const ColorKey keys[] = {{whiteFirst ? white : grey, 0.0f}, {whiteFirst ? grey : white, 1.0f}};
    const GradientDirection direction = rows ? GradientDirection::vertical : GradientDirection::horizontal;
    switch (p) {
      case TabsPlacement::top: Surface_Gradient(surface, keys, 2, 1.0f, direction, 1, 2, e - 3, H - 1); break;
      case TabsPlacement::bottom: Surface_Gradient(surface, keys, 2, 1.0f, direction, 1, 0, e - 3, H - 3); break;
      case TabsPlacement::left: Surface_Gradient(surface, keys, 2, 1.0f, direction, 2, 1, W - 1, f - 3); break;
      case TabsPlacement::right: Surface_Gradient(surface, keys, 2, 1.0f, direction, 0, 1, W - 3, f - 3); break;
    }
  }
  /* 3. Light edge; 4. outer edge. */
  const Color light = c || hot ? 0xADD8E6 : 0xFFFFFF, outer = c || hot ? 0x6A5ACD : 0x808080;
  // A one-pixel line in the outer colour, used for the cut corners.
  auto pixel = [&](int x, int y) { Line(surface, outer, x, y, x, y); };
  switch (p) {
    case TabsPlacement::top:
      Line(surface, light, 2, 1, e - 4, 1), Line(surface, light, 1, 2, e - 3, 2);
      Line(surface, outer, 2, 0, e - 4, 0);
      pixel(0, 2), pixel(1, 1), pixel(e - 2, 2), pixel(e - 3, 1);
      break;
    case TabsPlacement::bottom:
      Line(surface, light, 2, H - 2, e - 4, H - 2), Line(surface, light, 1, H - 3, e - 3, H - 3);
      Line(surface, outer, 2, H - 1, e - 4, H - 1);
      pixel(0, H - 3), pixel(1, H - 2), pixel(e - 2, H - 3), pixel(e - 3, H - 2);
      break;
    case TabsPlacement::left:
      Line(surface, light, 1, 2, 1, f - 4), Line(surface, light, 2, 1, 2, f - 3);
      Line(surface, outer, 0, 2, 0, f - 4);
      pixel(2, 0), pixel(1, 1), pixel(2, f - 2), pixel(1, f - 3);
      break;
    case TabsPlacement::right:
      Line(surface, light, W - 2, 2, W - 2, f - 4), Line(surface, light, W - 3, 1, W - 3, f - 3);
      Line(surface, outer, W - 1, 2, W - 1, f - 4);
      pixel(W - 3, 0), pixel(W - 2, 1), pixel(W - 3, f - 2), pixel(W - 2, f - 3);
      break;
  }
  /* 5. The caption. */
  const char * text = w->caption;
  if (text && text[0]) {
    Surface_TextFont(surface, reinterpret_cast<Font>(b->font));
    Surface_TextOpacity(surface, false);
    int tw = 0, th = 0;
    Surface_TextExtent(surface, text, (int)strlen(text), &tw, &th);
    // The text is centred vertically and raised 2 pixels when unchecked. For example, H 22 with th
    // 13 gives y 2, and a checked button with H 25 gives y 5.
    const int y = (H - th - 1) / 2 - (c ? 0 : 2);
    const int room = W - 12;
    Surface_SetForeground(surface, OpaqueColor(w->foreground & 0xFFFFFF));
    if (Button::Bit(self, ButtonBits::ellipsis)) {
      Surface_WriteTextDots(surface, b->alignment, 6, y, room, text, (int)strlen(text));
    } else {
      // The text gets 6-pixel margins inside room = W - 12, and text wider than room stays at x 6.
      // Take W 70 and tw 30: room is 58, so centring gives x 20 and right alignment gives x 33.
      int x = 6;
      if (tw < room) {
        if (b->alignment == Alignment::right)
          x = room - tw + 5;
        else if (b->alignment == Alignment::center)
          x = (room - tw) / 2 + 6;
      }
      Window::WriteCaption(self, surface, x, y);
    }
  }
  /* 6. The focus outline. */
  if (Window::State(self, StateFlags::active)) {
    Surface_SetForeground(surface, OpaqueColor(0x000000));
    Surface_LineStipple(surface, 0x5555);
    Surface_Rectangle(surface, 5, 4, W - 5 - (W % 2), H - 4 - (H % 2));
    Surface_LineStipple(surface, 0);
  }
}

}  // namespace

/* ---- TabControl ---- */

void TabControl::AddTab(Instance * self, Instance * tab) {
  // Does nothing for a null control, a non-page, or a page already in this control with a button.
  // A page in another control is removed from it first.
  if (!self || !IsTab(tab)) return;
  auto * d = Of(self);
  auto * t = Tab::Of(tab);
  if (t->tabControl == self && t->button) return;
  if (t->tabControl && t->tabControl != self) RemoveTab(t->tabControl, tab);
  HeldInstance held(tab);
  // The link is set before the parent, so that Tab_ParentSet, running on the parent change, sees
  // them equal and does not add the page again.
  t->tabControl = self;
  if (Window::Of(tab)->parent != self) Window::parent.Set(tab, self);
  if (Window::Of(tab)->parent != self) { /* the core refused the move */
    t->tabControl = nullptr;
    return;
  }
  // The page is not created until it is selected, and its id becomes its place in the row through
  // NextIndex.
  Window::autoCreate.Set(tab, false);
  Window::id.Set(tab, NextIndex(self));
  Instance * button = TabButton::New();
  if (!button) return;
  // The page holds one reference to its button; an older button is released.
  eInstance_IncRef(button);
  if (Instance * old = t->button) {
    t->button = nullptr;
    eInstance_DecRef(old);
  }
  t->button = button;
  TabButton::Of(button)->tab = tab;
  Window::parent.Set(button, d->buttons);
  Window::master.Set(button, self);
  // With stayDown set, the button stays pressed for as long as it is checked.
  Button::stayDown.Set(button, true);
  Window::caption.Set(button, Window::Of(tab)->caption);
  // The button's id holds the page's address, which is how Forget finds it. Its place comes from
  // the page's own id instead.
  Window::id.Set(button, (int64)(intptr_t)tab);
  Button::NotifyClicked.SetOn(button, SwitchTo);
  Window::background.Set(button, Window::Of(self)->background & 0xFFFFFF);
  d->numTabs++;
  // The first page added becomes current, is checked, and is created along with the control.
  const bool first = !d->curTab;
  if (first) {
    d->curTab = tab;
    d->curButton = button;
    Button::checked.Set(button, true);
    Window::autoCreate.Set(tab, true);
  }
  PlaceButton(button, d->placement, first, d->buttonsOffset);
  AnchorPage(tab, d->placement);
  // If the control already exists, the button, and the page if it is the first, are created now.
  if (Live(self)) {
    Window::Create(button);
    if (first) Window::Create(tab);
  }
}

void TabControl::RemoveTab(Instance * self, Instance * tab) {
  // Ignores pages of other controls. The link is cleared first, so the parent change below finds a
  // null parent equal to a null link in Tab_ParentSet and returns early.
  if (!self || !IsTab(tab) || Tab::Of(tab)->tabControl != self) return;
  HeldInstance held(tab);
  Tab::Of(tab)->tabControl = nullptr;
  /* A page shown leaves as a page: it is taken down, not turned into a window of its own. */
  if (Live(tab)) Window::DestroyTree(tab, 0);
  Window::autoCreate.Set(tab, false);
  if (Window::Of(tab)->parent == self) Window::parent.Set(tab, nullptr);
  Forget(self, tab);
}

bool TabControl::Construct(Instance * self) {
  auto * d = Of(self);
  // The row window is kept with one reference in buttons. It is transparent and drawn behind, so
  // only its buttons show. If it cannot be made, construction fails.
  Instance * row = Window::New();
  if (!row) return false;
  eInstance_IncRef(row);
  d->buttons = row;
  Window::parent.Set(row, self);
  Window::opacity.Set(row, 0.0f);
  Window::drawBehind.Set(row, true);
  Window::tabCycle.Set(self, true);
  Window::background.Set(self, 0xFFFFFF);
  d->placement = TabsPlacement::top;
  d->buttonsOffset = 0;
  return true;
}

void TabControl::Destruct(Instance * self) {
  auto * d = Of(self);
  d->curTab = d->curButton = nullptr;
  // Setting a page's parent changes the children list, so the walk starts again after each page,
  // until a full pass finds none. Clearing tabControl first makes Tab_ParentSet return early.
  for (bool again = true; again;) {
    again = false;
    for (auto * c = static_cast<Instance *>(Window::Of(self)->children.first); c; c = Window::Of(c)->next)
      if (IsTab(c) && Tab::Of(c)->tabControl == self) {
        HeldInstance held(c);
        Tab::Of(c)->tabControl = nullptr;
        if (Instance * button = Tab::Of(c)->button) {
          Tab::Of(c)->button = nullptr;
          TabButton::Of(button)->tab = nullptr;
          eInstance_DecRef(button);
        }
        Window::parent.Set(c, nullptr);
        again = true;
        break;
      }
  }
  // The row's reference is released last, after every page has given up its button.
  if (Instance * row = d->buttons) {
    d->buttons = nullptr;
    eInstance_DecRef(row);
  }
}

// Registers the data members, the Window overrides, the AddTab and RemoveTab methods and the three
// properties.
void TabControl::Describe(ClassBuilder<TabControl> & c) {
  c.Member("placement", "zovra::gui::controls::TabsPlacement", &Data::placement, privateAccess);
  c.Member("numTabs", "int", &Data::numTabs, privateAccess);
  c.Member("buttons", "zovra::gui::Window", &Data::buttons, privateAccess);
  c.Member("curTab", "zovra::gui::controls::Tab", &Data::curTab, privateAccess);
  c.Member("curButton", "zovra::gui::controls::TabButton", &Data::curButton, privateAccess);
  c.Member("buttonsOffset", "int", &Data::buttonsOffset, privateAccess);
  c.Override(Window::OnCreate, TabControl_OnCreate);
  c.Override(Window::OnPostCreate, TabControl_OnPostCreate);
  c.Override(Window::OnKeyHit, TabControl_OnKeyHit);
  c.Override(Window::IsInside, TabControl_IsInside);
  c.Override(Window::GetDecorationsSize, TabControl_GetDecorationsSize);
  c.Override(Window::SetWindowArea, TabControl_SetWindowArea);
  c.Override(Window::ShowDecorations, TabControl_ShowDecorations);
  c.Override(Window::IsMouseResizing, TabControl_IsMouseResizing);
  c.Method("void AddTab(zovra::gui::controls::Tab tab)", AddTabEntry);
  c.Method("void RemoveTab(zovra::gui::controls::Tab tab)", RemoveTabEntry);
  c.Property<SetPlacement, GetPlacement>(placement);
  c.Property<SetButtonsOffset, GetButtonsOffset>(buttonsOffset);
  c.Property<SetCurTab, GetCurTab>(curTab);
}

/* ---- Tab ---- */

void Tab::SelectTab(Instance * self) {
  // Acts only for a page that has both a button and a control, and switches through Click and
  // SwitchTo.
  auto * t = Of(self);
  if (t->button && t->tabControl) Click(t->button, t->tabControl);
}

bool Tab::Construct(Instance * self) {
  Window::tabCycle.Set(self, true);
  return true;
}

void Tab::Destruct(Instance * self) {
  // Releases the page's reference to its button and clears the button's link back, so that PageOf
  // no longer returns this page.
  if (Instance * button = Of(self)->button) {
    Of(self)->button = nullptr;
    TabButton::Of(button)->tab = nullptr;
    eInstance_DecRef(button);
  }
}

void Tab::Describe(ClassBuilder<Tab> & c) {
  c.Member("button", "zovra::gui::controls::TabButton", &Data::button, privateAccess);
  c.Member("tabControl", "zovra::gui::controls::TabControl", &Data::tabControl, privateAccess);
  c.Method("void SelectTab(void)", SelectTabEntry);
  c.Property<SetTabControl, GetTabControl>(tabControl);
  c.Watch(Window::parent, Tab_ParentSet);
  c.Watch(Window::caption, Tab_CaptionSet);
}

/* ---- TabButton ---- */

bool TabButton::Construct(Instance * self) {
  // With no border, no opacity and drawing behind, everything visible comes from
  // TabButton_OnRedraw.
  Window::borderStyle.Set(self, BorderStyle::none);
  Window::opacity.Set(self, 0.0f);
  Window::drawBehind.Set(self, true);
  return true;
}

void TabButton::Describe(ClassBuilder<TabButton> & c) {
  c.Member("tab", "zovra::gui::controls::Tab", &Data::tab, privateAccess);
  c.Override(Window::OnRedraw, TabButton_OnRedraw);
  c.Override(Window::OnKeyHit, TabButton_OnKeyHit);
  c.Override(Window::OnLeftButtonDown, TabButton_OnLeftButtonDown);
}

bool RegisterTabControlModule(Module * module) {
  // Registers the placement type with the three classes.
  return RegisterRuntimeClasses<TabsPlacementClass, TabControl, Tab, TabButton>(module);
}

}  // namespace zovra::gui::controls
