/* Label's caption source, drawing (plain, or a group box with or without a caption), automatic
 * size, click and the release of the window it names.
 */
#include "gui/controls/label.h"

#include <algorithm>
#include <cstring>

#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/core/control.h"

namespace zovra::gui::controls {

using zovra::gfx::ColorAlpha;

namespace {

// Counts as text only a non-null caption whose first character is not the terminator, so an empty
// caption makes CaptionSource fall through to the named window.
bool HasText(Instance * window) {
  const char * caption = Window::Of(window)->caption;
  return caption && caption[0];
}

/* The label itself when it has a text, else the window it names (possibly none). */
Instance * CaptionSource(Instance * self) { return HasText(self) ? self : Label::Of(self)->labeledWindow; }

// Only a label that is not yet destroyed is asked to update, so a watcher that fires late does
// nothing.
void Redraw(Instance * self) {
  if (!Destroyed(self)) Window_Update(self, nullptr);
}

/* The two-pixel frame of Surface_Bevel with a gap in its top edges for a caption tw wide. */
void GappedFrame(Instance * surface, bool inner, int x, int y, int w, int h, int tw) {
  // The frame changes the foreground colour four times, so the caller's colour is saved here and
  // put back at the end.
  const zovra::gfx::Color before = zovra::gfx::Surface_GetForeground(surface);
  // e is where the top edges resume after the caption gap. For example, with x 0 and a caption 40
  // wide, e is 48: the top line runs from 0 to 6 and again from 48, and the caption written at x 8
  // fills the space between.
  const int e = x + tw + 8;
  // Each colour is given an opaque alpha before it is set.
  auto colour = [&](uint32 rgb) { zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | rgb); };
  // The inner and outer frames use the same four colours in reverse order. That is the only
  // difference between the two calls.
  colour(inner ? 0x808080 : 0xE5EAF5);
  zovra::gfx::Surface_HLine(surface, x, x + 6, y);
  zovra::gfx::Surface_HLine(surface, e, x + w - 2, y);
  zovra::gfx::Surface_VLine(surface, y + 1, y + h - 2, x);
  colour(inner ? 0x404040 : 0xFFFFFF);
  // The second top-left row sits one pixel inside the first, from x+1 to x+5 and then from e+1, so
  // its gap lines up with the outer row's gap.
  zovra::gfx::Surface_HLine(surface, x + 1, x + 5, y + 1);
  zovra::gfx::Surface_HLine(surface, e + 1, x + w - 3, y + 1);
  zovra::gfx::Surface_VLine(surface, y + 2, y + h - 3, x + 1);
  colour(inner ? 0xE5EAF5 : 0x808080);
  // The bottom and right edges run the full length, because only the top edge holds the caption.
  zovra::gfx::Surface_HLine(surface, x + 1, x + w - 2, y + h - 2);
  zovra::gfx::Surface_VLine(surface, y + 1, y + h - 3, x + w - 2);
  colour(inner ? 0xFFFFFF : 0x404040);
  zovra::gfx::Surface_HLine(surface, x, x + w - 1, y + h - 1);
  zovra::gfx::Surface_VLine(surface, y, y + h - 2, x + w - 1);
  zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | before);
}

// A plain label only writes its source's caption at the origin. A group box draws two nested
// frames starting 6 and 7 pixels down, so the caption written at y 0 sits across the top edge. For
// example, a client area of 100 x 50 gets the inner frame at (1,7) sized 98 x 42 and the outer
// frame at (0,6) sized 100 x 44.
void Label_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  Instance * source = CaptionSource(self);
  if (!Label::Of(self)->isGroupBox) {
    // With no source (no own text and no named window), a plain label draws nothing.
    if (source) Window::WriteCaption(source, surface, 0, 0);
    return;
  }
  auto * w = Window::Of(self);
  const int cw = w->clientSize.w, ch = w->clientSize.h;
  if (source) {
    const char * caption = Window::Of(source)->caption;
    int tw = 0;
    // If the caption is null, tw stays 0 and the gap shrinks to the fixed 8-pixel offset.
    if (caption) zovra::gfx::Surface_TextExtent(surface, caption, (int)strlen(caption), &tw, nullptr);
    GappedFrame(surface, true, 1, 7, cw - 2, ch - 8, tw);
    GappedFrame(surface, false, 0, 6, cw, ch - 6, tw);
    // The caption goes at x 8, the same offset GappedFrame adds to the text width when it places
    // the end of the gap.
    Window::WriteCaption(source, surface, 8, 0);
  } else {
    // With nothing to caption, both frames are drawn whole, without a gap.
    zovra::gfx::Surface_Bevel(surface, true, 1, 7, cw - 2, ch - 8);
    zovra::gfx::Surface_Bevel(surface, false, 0, 6, cw, ch - 6);
  }
}

// Only a dimension given as 0 is computed. If both are non-zero, the size passes through
// unchanged.
bool Label_OnResizing(Instance * self, int * width, int * height) {
  if (*width && *height) return true;
  Instance * source = CaptionSource(self);
  const char * caption = source ? Window::Of(source)->caption : nullptr;
  const bool hasText = caption && caption[0];
  // A missing or empty caption is measured as a single space, so the label still gets one line of
  // height.
  const char * text = hasText ? caption : " ";
  int tw = 0, th = 0;
  Instance * display = Window::DisplayOf(self);
  Instance * font = Window::Of(self)->usedFont;
  if (display && font)
    zovra::gfx::Display_FontExtent(display, zovra::gfx::FontResource::Of(font)->font, text, (int)strlen(text), &tw,
                                   &th);
  // A label without text is at least 80 wide. For example, if the space measures 4 x 13, the label
  // becomes 80 x 13. Without a display or font both extents stay 0, which gives 80 x 0 with no
  // text and 0 x 0 with text.
  if (!*width) *width = hasText ? tw : std::max(tw, 80);
  if (!*height) *height = std::max(th, 0);
  return true;
}

// Activates the named window only when it is visible, created and not disabled. The return value
// is the group-box flag, whatever the activation did.
bool Label_OnLeftButtonDown(Instance * self, int, int, uint32) {
  Instance * named = Label::Of(self)->labeledWindow;
  if (named && Window::visible.Get(named) && Created(named) && !Window::State(named, StateFlags::disabled))
    Window_Activate(named);
  return Label::Of(self)->isGroupBox;
}

// The named window's text may be the caption shown, so a change re-asks the label's size. A change
// to disabled state only needs a redraw.
void OnNamedTextChanged(void * label, void *) { Window_ApplySize(static_cast<Instance *>(label)); }
void OnNamedDisabledChanged(void * label, void *) { Redraw(static_cast<Instance *>(label)); }

// Stops both watches that SetLabeledWindow registers; the two lists must stay paired.
void StopWatching(Instance * self, Instance * named) {
  eInstance_StopWatching(named, Window::text.property, self);
  eInstance_StopWatching(named, Window::disabled.property, self);
}

/* Stops watching the named window and lets it go. */
void ReleaseNamed(Instance * self) {
  auto * d = Label::Of(self);
  Instance * named = d->labeledWindow;
  if (!named) return;
  // The field is cleared before the reference is given back, so the label never points at a window
  // it no longer holds.
  d->labeledWindow = nullptr;
  StopWatching(self, named);
  eInstance_DecRef(named);
}

// The new window is referenced before the old one is released. Setting the same window again
// therefore never drops its count to zero between the release and the store.
void SetLabeledWindow(Instance * self, Instance * value) {
  if (value) eInstance_IncRef(value);
  ReleaseNamed(self);
  Label::Of(self)->labeledWindow = value;
  // The size is applied again because the caption source may have changed.
  Window_ApplySize(self);
  if (value) {
    eInstance_Watch(value, Window::text.property, self, OnNamedTextChanged);
    eInstance_Watch(value, Window::disabled.property, self, OnNamedDisabledChanged);
  }
}
Instance * GetLabeledWindow(Instance * self) { return Label::Of(self)->labeledWindow; }

void SetIsGroupBox(Instance * self, bool value) {
  Label::Of(self)->isGroupBox = value;
  // A group box is made not inactive, while a plain label stays inactive as Construct sets it.
  Window::inactive.Set(self, !value);
}
bool GetIsGroupBox(Instance * self) { return Label::Of(self)->isGroupBox; }

/* The base class's OnDestroy (the control's tool tip hears of it). */
void BaseOnDestroy(Instance * self) {
  // Calls CommonControl's OnDestroy only if that class has one.
  if (const auto body = Window::OnDestroy.Of(CommonControl::_class)) body(self);
}

/* A label never keeps its own parent or master alive: it lets go of it when destroyed. */
void Label_OnDestroy(Instance * self) {
  Instance * named = Label::Of(self)->labeledWindow;
  auto * w = Window::Of(self);
  // Only a named window that is the label's own parent or master is let go here. Any other named
  // window is kept until Destruct.
  if (named && (named == w->master || named == w->parent)) ReleaseNamed(self);
  BaseOnDestroy(self);
}

void OnOwnLooksChanged(Instance * label) { Window_ApplySize(label); }

}  // namespace

// A new label is inactive, click-through, fully transparent and drawn behind.
bool Label::Construct(Instance * self) {
  Window::inactive.Set(self, true);
  Window::clickThrough.Set(self, true);
  Window::opacity.Set(self, 0.0f);
  Window::drawBehind.Set(self, true);
  return true;
}

// If OnDestroy already released the named window, labeledWindow is null and ReleaseNamed returns
// at once.
void Label::Destruct(Instance * self) { ReleaseNamed(self); }

void Label::Describe(ClassBuilder<Label> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/label.png");
  c.Member("labeledWindow", "zovra::gui::Window", &Data::labeledWindow, privateAccess);
  c.Member("isGroupBox", "bool", &Data::isGroupBox, privateAccess);
  c.Override(Window::OnRedraw, Label_OnRedraw);
  c.Override(Window::OnResizing, Label_OnResizing);
  c.Override(Window::OnLeftButtonDown, Label_OnLeftButtonDown);
  c.Override(Window::OnDestroy, Label_OnDestroy);
  // The property goes through SetLabeledWindow, so reference counting and watching happen for
  // every assignment made through it.
  c.Property<SetLabeledWindow, GetLabeledWindow>(labeledWindow).Category("Behavior");
  c.Property<SetIsGroupBox, GetIsGroupBox>(isGroupBox).Category("Appearance");
  // The label's own font and caption both affect the size it asks for.
  c.Watch(Window::font, OnOwnLooksChanged);
  c.Watch(Window::caption, OnOwnLooksChanged);
}

bool RegisterLabelModule(Module * module) { return RegisterRuntimeClasses<Label>(module); }

}  // namespace zovra::gui::controls
