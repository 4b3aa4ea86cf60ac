/* Painting a root: which boxes of which windows are redrawn, drawing them front to back into the
   root's back buffer, and copying only what was drawn to the screen. */
#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "gui/core/guiApplication.h"
#include "gui/core/skin.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

using zovra::gfx::ColorAlpha;

namespace {

// Paints each root in three phases. ComputeVisibleAreas clips every window to its parent and to
// the opaque siblings above it. ComputeRenderAreas turns invalid areas, see-through damage and
// pending scrolls into paintArea (drawn under children) and overPaintArea (drawn over them).
// RenderWindowTree then draws. Per-window areas are in window coordinates, while seeThrough, over
// and the rendered set are in display coordinates, converted with DisplayOffset. The root's first
// four scratch extents are shared work buffers, each emptied after use. UpdateDisplay brackets the
// phases with Display_StartUpdate and Display_EndUpdate.
Box Moved(Box box, int x, int y) { return {box.left + x, box.top + y, box.right + x, box.bottom + y}; }

// Yields 0 when there is no display or display system, so no feature flag is seen.
uint SystemFlags(Instance * display) {
  Instance * system = display ? zovra::gfx::Display::Of(display)->displaySystem : nullptr;
  return system ? zovra::gfx::DisplaySystem::Of(system)->flags : 0;
}

// Only created, shown, non-3D windows with a root are drawn or take part in area computation.
bool Renderable(Instance * c) {
  return !Window::Flag(c, WindowBits::hidden) && Window::State(c, StateFlags::created) &&
         !Window::State(c, StateFlags::is3D) && Window::Of(c)->rootWindow;
}

Instance * FirstChild(Instance * w) { return static_cast<Instance *>(Window::Of(w)->children.first); }
Instance * LastChild(Instance * w) { return static_cast<Instance *>(Window::Of(w)->children.last); }
Instance * Next(Instance * w) { return Window::Of(w)->next; }
Instance * Previous(Instance * w) { return Window::Of(w)->previous; }

Extent * Scratch(Instance * root) { return Window::Of(root)->scratchExtents; }

bool FullRender(Instance * w) { return Window::State(Window::Of(w)->rootWindow, StateFlags::fullRender); }

// Scales each colour channel by alpha and keeps alpha; e.g. 0x80FF0000 gives a 128 and red
// 255·128/255 = 128, so 0x80800000.
ColorAlpha Premultiplied(ColorAlpha c) {
  const uint a = c >> 24;
  const uint r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255, b = (c & 0xFF) * a / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

void * DriverFont(Instance * fontResource) {
  return fontResource ? zovra::gfx::FontResource::Of(fontResource)->font : nullptr;
}

/* The surface of `box` (window coordinates) whose origin is `origin` (window coordinates). */
Instance * SurfaceAt(Instance * self, Point origin, const Box & clip) {
  auto * w = Window::Of(self);
  auto * g = guiApp ? GuiApplication::Of(guiApp) : nullptr;
  Instance * desktop = g ? g->desktop : nullptr;
  if (!w->display) return nullptr;
  if (g && g->fullScreenMode && desktop && !Window::State(desktop, StateFlags::active)) return nullptr;
  if (clip.right < clip.left || clip.bottom < clip.top) return nullptr;
  const Point offset = DisplayOffset(self);
  return zovra::gfx::Display_GetSurface(w->display, origin.x + offset.x, origin.y + offset.y, &clip);
}

/* Visible areas: each child sees its parent's visible part less the opaque siblings above it. */
void ComputeVisibleAreas(Instance * self, Instance * root) {
  // Children are visited front to back, each starting from the parent's visible area less the
  // opaque siblings already seen. A child recurses before its own box is removed, so it is clipped
  // only by the siblings above it.
  auto * w = Window::Of(self);
  Extent v{};
  v.Copy(w->visibleArea);
  for (Instance * c = LastChild(self); c; c = Previous(c)) {
    if (!Renderable(c)) continue;
    auto * cw = Window::Of(c);
    cw->visibleArea.Empty();
    cw->visibleArea.Copy(v);
    // Moves the parent's visible area into the child's window coordinates before clipping it to
    // the child.
    cw->visibleArea.Offset(w->absPosition.x - cw->absPosition.x, w->absPosition.y - cw->absPosition.y);
    cw->visibleArea.IntersectBox(cw->windowArea);
    const bool opaque = Window::IsOpaque(c);
    ComputeVisibleAreas(c, root);
    // An opaque nonClient child does not hide the siblings beneath it.
    if (opaque && !Window::Flag(c, WindowBits::nonClient))
      v.ExcludeBox(Moved(cw->windowArea, cw->absPosition.x - w->absPosition.x, cw->absPosition.y - w->absPosition.y),
                   Scratch(root)[0]);
  }
  v.Empty();
}

/* Every invalid part of a see-through window, in display coordinates, into `seeThrough`. */
void CollectSeeThroughDamage(Instance * self, Instance * root, Extent & seeThrough) {
  // Gathers, in display coordinates, the invalid and visible part of each non-opaque child, then
  // recurses into every renderable child.
  Extent * s = Scratch(root);
  for (Instance * c = LastChild(self); c; c = Previous(c)) {
    if (!Renderable(c) || Window::IsOpaque(c)) continue;
    auto * cw = Window::Of(c);
    const Point d = DisplayOffset(c);
    s[3].Copy(cw->invalidArea);
    s[3].Intersection(cw->visibleArea, s[0], s[1], s[2]);
    s[3].Offset(d.x, d.y);
    seeThrough.Union(s[3], s[0]);
    s[3].Empty();
  }
  for (Instance * c = LastChild(self); c; c = Previous(c))
    if (Renderable(c)) CollectSeeThroughDamage(c, root, seeThrough);
}

/* What each window draws in this pass. `restrict` (display coordinates), when given, replaces
   the invalid areas and turns scrolling off: an expose of a stale back buffer. */
void ComputeRenderAreas(Instance * self, Instance * root, Extent & seeThrough, Extent & over, const Extent * restrict) {
  // Children are done first, so opaque descendants have already removed their boxes from
  // seeThrough and `over` already holds their over-paint. A window then repaints beneath
  // see-through descendants and redraws its over-children layer wherever a descendant painted.
  auto * w = Window::Of(self);
  Extent * s = Scratch(root);
  for (Instance * c = LastChild(self); c; c = Previous(c))
    if (Renderable(c)) ComputeRenderAreas(c, root, seeThrough, over, restrict);
  const Point d = DisplayOffset(self);
  w->paintArea.Empty();
  w->overPaintArea.Empty();
  if (restrict) {
    w->paintArea.Copy(*restrict);
    w->paintArea.Offset(-d.x, -d.y);
  } else {
    w->paintArea.Copy(w->invalidArea);
  }
  // overPaintArea starts as the window's own damage, before the see-through part is added to
  // paintArea.
  w->overPaintArea.Copy(w->paintArea);
  s[1].Copy(seeThrough);
  s[1].Offset(-d.x, -d.y);
  w->paintArea.Union(s[1], s[0]);
  s[1].Empty();
  w->paintArea.Intersection(w->visibleArea, s[0], s[1], s[2]);
  s[1].Copy(over);
  s[1].Offset(-d.x, -d.y);
  w->overPaintArea.Union(s[1], s[0]);
  s[1].Empty();
  w->overPaintArea.Intersection(w->visibleArea, s[0], s[1], s[2]);
  if (Window::IsOpaque(self)) {
    // The parts of scrollBoxes that will be repainted anyway, or that children cover, are dropped.
    // The rest is moved on the display by pendingScroll, and the area the move uncovers comes back
    // in s[3] to be painted. A restricted pass keeps scrollBoxes for a later pass.
    if (w->scrollBoxes.first) {
      w->scrollBoxes.Exclusion(w->paintArea, s[0]);
      /* Children keep their pixels: what they cover is theirs, not the scrolled content. */
      for (Instance * c = FirstChild(self); c; c = Next(c)) {
        if (!Renderable(c)) continue;
        auto * cw = Window::Of(c);
        w->scrollBoxes.ExcludeBox(
            Moved(cw->windowArea, cw->absPosition.x - w->absPosition.x, cw->absPosition.y - w->absPosition.y), s[0]);
      }
      if (!restrict) {
        w->scrollBoxes.Intersection(w->visibleArea, s[0], s[1], s[2]);
        w->scrollBoxes.Offset(d.x, d.y);
        s[3].Empty();
        for (auto * item = static_cast<BoxItem *>(w->scrollBoxes.first); item;
             item = static_cast<BoxItem *>(item->next))
          zovra::gfx::Display_Scroll(w->display, &item->box, w->pendingScroll.x, w->pendingScroll.y,
                                     reinterpret_cast<Instance *>(&s[3]));
        w->pendingScroll = {0, 0};
        w->scrollBoxes.Empty();
        s[3].Offset(-d.x, -d.y);
        w->paintArea.Union(s[3], s[0]);
        s[3].Empty();
      }
    }
    // An opaque window hides its box from the see-through damage of the windows handled after it.
    seeThrough.ExcludeBox(Moved(w->windowArea, d.x, d.y), s[0]);
  }
  s[1].Copy(w->overPaintArea);
  s[1].Offset(d.x, d.y);
  over.Union(s[1], s[0]);
  s[1].Empty();
  // A restricted pass keeps the invalid parts it did not draw; a normal pass has handled all of
  // them.
  if (restrict) {
    w->invalidArea.Exclusion(w->paintArea, s[0]);
    w->invalidArea.Exclusion(w->overPaintArea, s[0]);
  } else {
    w->invalidArea.Empty();
  }
  // visibleArea is rebuilt in every pass, so it is emptied here.
  w->visibleArea.Empty();
}

bool IsActiveForDecorations(Instance * self) { return Window::State(self, StateFlags::active); }

// Skipped for a root whose frame the system draws, for hidden windows and for the desktop.
// `before` draws the decorations under the client content, otherwise over the children.
void DrawDecorations(Instance * self, const Box & box, bool before) {
  auto * w = Window::Of(self);
  Instance * root = w->rootWindow;
  if (root == self && Window::State(self, StateFlags::nativeDecorations)) return;
  if (!Window::State(self, StateFlags::shown) || self == DesktopWindow()) return;
  Instance * surface = Window_GetWindowSurface(self, &box);
  if (!surface) return;
  char caption[captionBufferSize];
  Window_GetCaptionText(self, caption);
  auto * g = guiApp ? GuiApplication::Of(guiApp) : nullptr;
  const bool moving = g && g->windowMoving == self;
  auto * font = static_cast<Instance *>(DriverFont(w->captionFont));
  if (before)
    Window::PreShowDecorations(self, font, surface, caption, IsActiveForDecorations(self), moving);
  else
    Window::ShowDecorations(self, font, surface, caption, IsActiveForDecorations(self), moving);
  zovra::com::eInstance_DecRef(surface);
}

/* The window pass for one box (window coordinates). */
void PaintBox(Instance * self, const Box & box) {
  // A window that does not manage its display only gets OnRedraw with no surface. Otherwise a root
  // clears when it has drawBehind or a non-zero background alpha, and a child only for non-zero
  // alpha.
  auto * w = Window::Of(self);
  if (!Window::State(self, StateFlags::manageDisplay)) {
    Window::OnRedraw(self, nullptr);
    return;
  }
  DrawDecorations(self, box, true);
  Instance * surface = Window_GetClientSurface(self, &box);
  if (!surface) return;
  using namespace zovra::gfx;
  const ColorAlpha b = w->background;
  const uint alpha = b >> 24;
  Surface_SetBackground(surface, b);
  // The foreground is forced fully opaque.
  Surface_SetForeground(surface, w->foreground | 0xFF000000u);
  Surface_DrawingChar(surface, ' ');
  const bool root = w->rootWindow == self;
  const bool drawBehind = Window::Flag(self, WindowBits::drawBehind);
  if (root ? (drawBehind || alpha != 0) : alpha != 0) {
    // A translucent child on an alpha display fills its client area with the background colour;
    // everything else clears with the premultiplied colour.
    if (!root && (SystemFlags(w->display) & displayAlpha) && alpha < 255) {
      Surface_Area(surface, 0, 0, w->clientSize.w - 1, w->clientSize.h - 1);
    } else {
      Surface_SetBackground(surface, Premultiplied(b));
      Surface_Clear(surface, ClearType::colorBuffer);
      Surface_SetBackground(surface, b);
    }
  }
  Surface_TextFont(surface, DriverFont(w->usedFont));
  Surface_TextOpacity(surface, false);
  Window::OnRedraw(self, surface);
  auto * g = guiApp ? GuiApplication::Of(guiApp) : nullptr;
  if (g && !Window::State(self, StateFlags::disabled) && g->caretOwner == self && g->caretVisible &&
      !SkinTextMode(g->currentSkin)) {
    // The caret uses the inverted background, opaque; e.g. background 0xFF202020 gives 0xFFDFDFDF,
    // drawn 2 pixels wide at the caret position less the scroll.
    Surface_SetBackground(surface, (~b & 0xFFFFFF) | 0xFF000000u);
    const int x = w->caretPosition.x - w->scroll.x, y = w->caretPosition.y - w->scroll.y;
    Surface_Area(surface, x + 1, y, x + 2, y + w->caretSize - 1);
  }
  eInstance_DecRef(surface);
}

// Same surface setup as PaintBox, then OnDrawOverChildren, then the decorations on top.
void PaintOverChildren(Instance * self, const Box & box) {
  auto * w = Window::Of(self);
  using namespace zovra::gfx;
  if (Instance * surface = Window_GetClientSurface(self, &box)) {
    Surface_DrawingChar(surface, ' ');
    Surface_SetBackground(surface, w->background);
    Surface_SetForeground(surface, w->foreground | 0xFF000000u);
    Surface_TextFont(surface, DriverFont(w->usedFont));
    Surface_TextOpacity(surface, false);
    Window::OnDrawOverChildren(self, surface);
    eInstance_DecRef(surface);
  }
  DrawDecorations(self, box, false);
}

// Records a drawn box in display coordinates, only when a rendered set is kept.
void Collect(Extent * rendered, const Box & box, Point d, Extent & temp) {
  if (rendered) rendered->UnionBox(Moved(box, d.x, d.y), temp);
}

}  // namespace

// Inclusive bounds: a 640×480 display gives 0..639, 0..479.
Box WholeDisplay(Instance * display) {
  auto * d = zovra::gfx::Display::Of(display);
  return {0, 0, d->width - 1, d->height - 1};
}

// Where the window's origin lies on its root's display. In full-screen mode a non-3D window keeps
// its desktop position. Otherwise the position is taken relative to the root, and a 3D root adds
// its parent's client offset. A root with native decorations and a system handle removes its own
// client offset.
Point DisplayOffset(Instance * self) {
  auto * w = Window::Of(self);
  Instance * root = w->rootWindow ? w->rootWindow : self;
  auto * r = Window::Of(root);
  Point offset{w->absPosition.x, w->absPosition.y};
  auto * g = guiApp ? GuiApplication::Of(guiApp) : nullptr;
  if (!(g && g->fullScreenMode) || Window::State(self, StateFlags::is3D)) {
    offset.x -= r->absPosition.x;
    offset.y -= r->absPosition.y;
    if (Window::State(root, StateFlags::is3D) && r->parent) {
      offset.x += Window::Of(r->parent)->clientStart.x;
      offset.y += Window::Of(r->parent)->clientStart.y;
    }
  }
  if (Window::State(root, StateFlags::nativeDecorations) && r->systemHandle) {
    offset.x -= r->clientStart.x;
    offset.y -= r->clientStart.y;
    if (Window::Flag(root, WindowBits::hasMenuBar)) offset.y += 25;
  }
  return offset;
}

Instance * Window_GetClientSurface(Instance * self, const Box * box) {
  auto * w = Window::Of(self);
  Box client = w->clientArea;
  Window::SetBox(self, client);
  // The clip moves into client coordinates and is clipped to the client area; the surface origin
  // is the client start.
  Box clip = box ? Moved(*box, -w->clientStart.x, -w->clientStart.y)
                 : Moved(w->windowArea, -w->clientStart.x, -w->clientStart.y);
  clip.Clip(&client);
  return SurfaceAt(self, w->clientStart, clip);
}

Instance * Window_GetWindowSurface(Instance * self, const Box * box) {
  auto * w = Window::Of(self);
  // The clip stays in window coordinates and is bounded to the window area.
  Box clip = box ? *box : w->windowArea;
  clip.Clip(&w->windowArea);
  return SurfaceAt(self, {0, 0}, clip);
}

// Draws in this order: the window's paint boxes, its client children, the over-children layer,
// then nonClient children last so they end up on top. A full render paints the whole window area
// and collects nothing, since UpdateDisplay adds the root's area itself.
void RenderWindowTree(Instance * self, Extent * rendered) {
  auto * w = Window::Of(self);
  Instance * root = w->rootWindow;
  Extent & temp = Scratch(root)[0];
  const Point d = DisplayOffset(self);
  const bool full = FullRender(self);
  if (full) {
    PaintBox(self, w->windowArea);
    w->invalidArea.Empty();
  } else {
    for (auto * item = static_cast<BoxItem *>(w->paintArea.first); item; item = static_cast<BoxItem *>(item->next)) {
      PaintBox(self, item->box);
      Collect(rendered, item->box, d, temp);
    }
  }
  for (Instance * c = FirstChild(self); c; c = Next(c))
    if (Renderable(c) && !Window::Flag(c, WindowBits::nonClient)) RenderWindowTree(c, rendered);
  if (full) {
    PaintOverChildren(self, w->windowArea);
  } else {
    for (auto * item = static_cast<BoxItem *>(w->overPaintArea.first); item;
         item = static_cast<BoxItem *>(item->next)) {
      PaintOverChildren(self, item->box);
      Collect(rendered, item->box, d, temp);
    }
  }
  for (Instance * c = FirstChild(self); c; c = Next(c))
    if (Renderable(c) && Window::Flag(c, WindowBits::nonClient)) RenderWindowTree(c, rendered);
  w->paintArea.Empty();
  w->overPaintArea.Empty();
}

// A full render skips the area computation; only the visible area is emptied.
void ComputePaintAreas(Instance * root, const Extent * restrict) {
  auto * r = Window::Of(root);
  Extent seeThrough{}, over{};
  if (Window::State(root, StateFlags::fullRender)) {
    r->visibleArea.Empty();
  } else {
    ComputeVisibleAreas(root, root);
    if (!restrict) CollectSeeThroughDamage(root, root, seeThrough);
    ComputeRenderAreas(root, root, seeThrough, over, restrict);
  }
  seeThrough.Empty();
  over.Empty();
}

// Always works on the root: a child's request redraws its root, since the areas of the whole tree
// are computed together.
void UpdateDisplay(Instance * self) {
  if (!Window::State(self, StateFlags::manageDisplay)) {
    Window::OnRedraw(self, nullptr);
    return;
  }
  Instance * root = Window::Of(self)->rootWindow;
  if (root && root != self) {
    UpdateDisplay(root);
    return;
  }
  auto * r = Window::Of(self);
  if (!r->display || !r->scratchExtents) return;
  // The root starts as visible over its whole window area; the phases clip the rest from it.
  r->visibleArea.UnionBox(r->windowArea, r->scratchExtents[0]);
  zovra::gfx::Display_StartUpdate(r->display);
  ComputePaintAreas(self, nullptr);
  const Box whole = WholeDisplay(r->display);
  // A flipping display presents the whole display; otherwise only the boxes actually drawn are
  // copied.
  if (SystemFlags(r->display) & zovra::gfx::displayFlipping) {
    RenderWindowTree(self, nullptr);
    zovra::gfx::Display_Update(r->display, &whole);
  } else {
    Extent rendered{};
    RenderWindowTree(self, &rendered);
    if (Window::State(self, StateFlags::fullRender)) rendered.UnionBox(r->windowArea, r->scratchExtents[0]);
    for (auto * item = static_cast<BoxItem *>(rendered.first); item; item = static_cast<BoxItem *>(item->next))
      zovra::gfx::Display_Update(r->display, &item->box);
    rendered.Empty();
  }
  zovra::gfx::Display_EndUpdate(r->display);
  // After a full update the stale back-buffer record and both update flags are cleared.
  r->staleBack.Empty();
  Window::SetState(self, StateFlags::needsUpdate, false);
  Window::SetState(self, StateFlags::backStale, false);
}

}  // namespace zovra::gui
