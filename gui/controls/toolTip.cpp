/* ToolTip's text lines, its attachment to a control (the hooks on the control's mouse handlers),
 * its two timers, size and drawing.
 */
#include "gui/controls/toolTip.h"

#include <algorithm>
#include <cstring>

#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"

namespace zovra {

using gui::Created;
using gui::Destroyed;
using gui::Live;
using gui::StateFlags;
using gui::Timer;
using gui::Window;
using gui::Anchor;
using gui::AnchorValue;
using sys::Point;
using sys::Size;

namespace {

/* ---- Text ---- */

void FreeLines(Instance * self) {
  auto * d = ToolTip::Of(self);
  // Only the line table is freed; its lines point into text, which is left alone.
  eSystem_Delete(d->lines);
  d->lines = nullptr;
  d->lineCount = 0;
}

/* A line ends at a line feed (not part of it) or at the end; a line feed that is the last byte
   stays in the last line, and no empty line follows it. */
void SplitLines(Instance * self) {
  auto * d = ToolTip::Of(self);
  // Freeing first means that null text or a failed allocation leaves lineCount at 0.
  FreeLines(self);
  const char * text = d->text;
  if (!text) return;
  const size_t length = strlen(text);
  // Counts line feeds before the last byte, plus one. Example: "ab\ncd" (5 bytes) gives {"ab", 2}
  // and {"cd", 2}. "ab\n" gives one 3-byte line holding the feed. "" gives one empty line.
  size_t count = 1;
  for (size_t i = 0; i + 1 < length; i++)
    if (text[i] == '\n') count++;
  d->lines = static_cast<ToolTipTextLine *>(eSystem_New0(sizeof(ToolTipTextLine) * count));
  if (!d->lines) return;
  size_t start = 0;
  int n = 0;
  // The check n < count keeps the writes inside the table that was just allocated.
  for (size_t i = 0; i < length && n < (int)count; i++) {
    if (text[i] != '\n' || i + 1 == length) continue;
    d->lines[n++] = {text + start, (int)(i - start), 0};
    start = i + 1;
  }
  // The tail after the last split becomes the final line, even when it is empty.
  if (n < (int)count) d->lines[n++] = {text + start, (int)(length - start), 0};
  d->lineCount = n;
}

void SetTip(Instance * self, const char * text) {
  auto * d = ToolTip::Of(self);
  FreeLines(self);
  eSystem_Delete(d->text);
  // The tip keeps its own copy, so the caller's string may go away. Null leaves neither text nor
  // lines.
  d->text = text ? sys::CopyString(text) : nullptr;
  SplitLines(self);
}
const char * GetTip(Instance * self) { return ToolTip::Of(self)->text; }

/* ---- Hooks on the control ---- */

Instance * TipOf(Instance * control) {
  // The tip is found among the control's slaves by class rather than through a field on the
  // control. The walk is bounded by gui::maxChainSteps.
  if (!ToolTip::_class) return nullptr;
  int steps = 0;
  for (Instance * s = Window::firstSlave.Get(control); s && steps < gui::maxChainSteps;
       s = Window::nextSlave.Get(s), steps++)
    if (eClass_IsDerived(s->_class, ToolTip::_class)) return s;
  return nullptr;
}

void Hide(Instance * tip) {
  // Hiding destroys the tip's window tree. The tip instance, its text and its timers remain, and
  // ShowExpired creates the window again.
  if (Live(tip)) Window::DestroyTree(tip, 0);
}

bool RootActive(Instance * control) {
  Instance * root = Window::Of(control)->rootWindow;
  return root && Window::State(root, StateFlags::active);
}

void Pointed(Instance * control, Instance * tip, int x, int y, uint32 mods, bool restart) {
  auto * d = ToolTip::Of(tip);
  d->mouseX = x;
  d->mouseY = y;
  Timer::Stop(d->hideTimer);
  // The hide timer is always cancelled. The show timer is armed only for pointer events not
  // flagged isSideEffect, while the tip is not created and the control's root window is active.
  if (!(mods & gui::ModifierFlag::isSideEffect) && !Created(tip) && RootActive(control)) {
    // On a move the show timer is stopped and started again, so the delay counts from the latest
    // movement.
    if (restart) Timer::Stop(d->showTimer);
    Timer::Start(d->showTimer);
  }
}

/* The control's own body the tip keeps for the handle's slot, typed as the slot is. */
template <typename Handle>
typename Handle::Body Saved(Instance * tip, const Handle &, void * ToolTip::Data::*field) {
  // Turns the void * kept by OnParentSet back into the slot's function type; the handle argument
  // only selects that type.
  return reinterpret_cast<typename Handle::Body>(ToolTip::Of(tip)->*field);
}

bool Hook_OnMouseOver(Instance * control, int x, int y, uint32 mods) {
  Instance * tip = TipOf(control);
  if (!tip) return true;
  // Held so the tip stays alive through the hook's own work and the forwarded call.
  HeldInstance hold(tip);
  Pointed(control, tip, x, y, mods, false);
  auto body = Saved(tip, Window::OnMouseOver, &ToolTip::Data::savedOnMouseOver);
  // Each hook does the tip's work first, then calls the control's previous body. When there was
  // none, it returns true.
  return body ? body(control, x, y, mods) : true;
}

bool Hook_OnMouseMove(Instance * control, int x, int y, uint32 mods) {
  Instance * tip = TipOf(control);
  if (!tip) return true;
  HeldInstance hold(tip);
  Pointed(control, tip, x, y, mods, true);
  auto body = Saved(tip, Window::OnMouseMove, &ToolTip::Data::savedOnMouseMove);
  return body ? body(control, x, y, mods) : true;
}

bool Hook_OnMouseLeave(Instance * control, uint32 mods) {
  Instance * tip = TipOf(control);
  if (!tip) return true;
  HeldInstance hold(tip);
  Timer::Stop(ToolTip::Of(tip)->showTimer);
  Timer::Start(ToolTip::Of(tip)->hideTimer);
  auto body = Saved(tip, Window::OnMouseLeave, &ToolTip::Data::savedOnMouseLeave);
  return body ? body(control, mods) : true;
}

bool Hook_OnLeftButtonDown(Instance * control, int x, int y, uint32 mods) {
  Instance * tip = TipOf(control);
  if (!tip) return true;
  HeldInstance hold(tip);
  // A press cancels a pending show and takes a shown tip down at once.
  Timer::Stop(ToolTip::Of(tip)->showTimer);
  Hide(tip);
  auto body = Saved(tip, Window::OnLeftButtonDown, &ToolTip::Data::savedOnLeftButtonDown);
  return body ? body(control, x, y, mods) : true;
}

/* Puts a body kept by Keep back into the control's own table (null: the empty slot). */
template <typename Handle>
void Restore(Instance * control, const Handle & handle, void * saved) {
  handle.SetOn(control, reinterpret_cast<typename Handle::Body>(saved));
}

/* The body the control's own table holds at the handle's slot: a per-instance one or its
   class's. */
template <typename Handle>
void * Keep(Instance * control, const Handle & handle) {
  return reinterpret_cast<void *>(handle.BodyOn(control));
}

void Detach(Instance * self) {
  auto * d = ToolTip::Of(self);
  Instance * control = d->control;
  if (!control) return;
  // Held so the tip stays alive through the steps below, which change its master.
  HeldInstance hold(self);
  // The control gets back exactly the bodies it had before the tip attached, including null.
  Restore(control, Window::OnMouseOver, d->savedOnMouseOver);
  Restore(control, Window::OnMouseLeave, d->savedOnMouseLeave);
  Restore(control, Window::OnMouseMove, d->savedOnMouseMove);
  Restore(control, Window::OnLeftButtonDown, d->savedOnLeftButtonDown);
  d->savedOnMouseOver = d->savedOnMouseLeave = d->savedOnMouseMove = d->savedOnLeftButtonDown = nullptr;
  Timer::Stop(d->showTimer);
  Timer::Stop(d->hideTimer);
  Hide(self);
  // The master is cleared only while it is still this control, so a master set meanwhile is kept.
  if (Window::Of(self)->master == control) Window::master.Set(self, nullptr);
  d->control = nullptr;
  // The reference taken in OnParentSet is dropped last, after the control's slots no longer point
  // at the hooks.
  eInstance_DecRef(control);
}

/* The tip's own watcher of its parent: the control's creation gives it the control, its
   destruction fires it again. */
void OnParentSet(Instance * self) {
  auto * d = ToolTip::Of(self);
  // A tip still attached and still mastered by its control detaches first, whatever the new parent
  // is.
  if (d->control && Window::Of(self)->master == d->control) Detach(self);
  Instance * parent = Window::Of(self)->parent;
  // A null parent, or a parent that has no parent of its own, is not taken as a control.
  if (!parent || !Window::Of(parent)->parent) return;
  if (d->control) Detach(self); /* attached to another: one control at a time */
  HeldInstance hold(self);
  Instance * control = parent;
  eInstance_IncRef(control);
  // The tip leaves the tree before d->control is set. Clearing the parent fires this watcher
  // again, and that nested call sees a null parent and returns.
  Window::parent.Set(self, nullptr);
  d->control = control;
  Window::master.Set(self, control);
  // Old bodies are saved before the hooks go in, so each hook can forward to what the control had.
  d->savedOnMouseOver = Keep(control, Window::OnMouseOver);
  d->savedOnMouseLeave = Keep(control, Window::OnMouseLeave);
  d->savedOnMouseMove = Keep(control, Window::OnMouseMove);
  d->savedOnLeftButtonDown = Keep(control, Window::OnLeftButtonDown);
  Window::OnMouseOver.SetOn(control, Hook_OnMouseOver);
  Window::OnMouseLeave.SetOn(control, Hook_OnMouseLeave);
  Window::OnMouseMove.SetOn(control, Hook_OnMouseMove);
  Window::OnLeftButtonDown.SetOn(control, Hook_OnLeftButtonDown);
}

/* ---- Timers ---- */

bool ShowExpired(Instance * self) {
  auto * d = ToolTip::Of(self);
  HeldInstance hold(self);
  // Stopped so the tip is shown once per arming, not repeatedly.
  Timer::Stop(d->showTimer);
  Instance * control = d->control;
  // Nothing happens if the control is gone or destroyed, or if the tip is already created.
  if (!control || Destroyed(control) || Created(self)) return true;
  auto * c = Window::Of(control);
  // The position adds the control's absolute position, its client origin, the last pointer and the
  // offset. Example: control at (100, 50), client start (2, 2), pointer (10, 5) and offsets (0,
  // 20) give (112, 77).
  int x = c->absPosition.x + c->clientStart.x + d->mouseX + d->xOffset;
  int y = c->absPosition.y + c->clientStart.y + d->mouseY + d->yOffset;
  // When the tip has a parent, the position is made relative to that parent's position.
  if (Instance * parent = Window::Of(self)->parent) {
    x -= Window::Of(parent)->position.x;
    y -= Window::Of(parent)->position.y;
  }
  Window::position.Set(self, Point{x, y});
  Window::Create(self);
  return true;
}

bool HideExpired(Instance * self) {
  HeldInstance hold(self);
  Timer::Stop(ToolTip::Of(self)->hideTimer);
  Hide(self);
  return true;
}

Instance * NewTimer(Instance * tip, zovra::sys::Seconds delay, bool (*expired)(Instance *)) {
  // Null when the timer class is unavailable, which makes ToolTip::Construct fail.
  Instance * timer = Timer::_class ? Timer::New() : nullptr;
  if (!timer) return nullptr;
  // The tip holds this reference until ReleaseTimer drops it.
  eInstance_IncRef(timer);
  Timer::userData.Set(timer, tip);
  Timer::delay.Set(timer, delay);
  Timer::DelayExpired.SetOn(timer, expired);
  return timer;
}

void ReleaseTimer(Instance *& timer) {
  if (!timer) return;
  Instance * held = timer;
  // The field is cleared before Stop and DecRef, so the tip never keeps a pointer to a released
  // timer.
  timer = nullptr;
  Timer::Stop(held);
  eInstance_DecRef(held);
}

/* ---- The tip's own window ---- */

bool ToolTip_OnLoadGraphics(Instance * self) {
  auto * d = ToolTip::Of(self);
  auto * w = Window::Of(self);
  Instance * display = Window::DisplayOf(self);
  void * font = w->usedFont ? gfx::FontResource::Of(w->usedFont)->font : nullptr;
  d->maxWidth = 0;
  d->lineHeight = 0;
  if (display) {
    int spaceWidth = 0;
    // Line height comes from the extent of a space, so empty lines get the same height as others.
    gfx::Display_FontExtent(display, font, " ", 1, &spaceWidth, &d->lineHeight);
    for (int i = 0; i < d->lineCount; i++) {
      ToolTipTextLine & line = d->lines[i];
      int height = 0;
      gfx::Display_FontExtent(display, font, line.string, line.len, &line.width, &height);
      d->maxWidth = std::max(d->maxWidth, line.width);
    }
  }
  // Example: widths 40 and 60, margin 2, line height 13 and 2 lines give a client size of 64 x 30.
  // Without a display, both sides are 2 * margin.
  Window::clientSize.Set(self, Size{d->maxWidth + 2 * d->margin, 2 * d->margin + d->lineHeight * d->lineCount});
  return true;
}

void ToolTip_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  auto * d = ToolTip::Of(self);
  // Lines are drawn with the same margin and line height used for the size in
  // ToolTip_OnLoadGraphics.
  for (int i = 0; i < d->lineCount; i++)
    gfx::Surface_WriteText(surface, d->margin, d->margin + i * d->lineHeight, d->lines[i].string, d->lines[i].len);
}

bool ToolTip_OnMouseOver(Instance * self, int, int, uint32) {
  // The pointer entering the tip cancels the hide armed by Hook_OnMouseLeave, so the tip stays
  // while pointed at; leaving the tip arms it again.
  Timer::Stop(ToolTip::Of(self)->hideTimer);
  return true;
}

bool ToolTip_OnMouseLeave(Instance * self, uint32) {
  Timer::Start(ToolTip::Of(self)->hideTimer);
  return true;
}

bool ToolTip_OnLeftButtonDown(Instance * self, int, int, uint32) {
  HeldInstance hold(self);
  // A press on the tip hides it at once and returns false.
  Hide(self);
  return false;
}

}  // namespace

void ToolTipTextLineClass::Describe(ClassBuilder<ToolTipTextLineClass> & c) {
  c.Member("string", "char *", &Data::string);
  c.Member("len", "int", &Data::len);
  c.Member("width", "int", &Data::width);
}

bool ToolTip::Construct(Instance * self) {
  auto * d = Of(self);
  d->margin = 2;
  d->xOffset = 0;
  d->yOffset = 20;
  d->showTimer = NewTimer(self, 0.5, ShowExpired);
  d->hideTimer = NewTimer(self, 0.3, HideExpired);
  Window::borderStyle.Set(self, gui::BorderStyle::contour);
  Window::background.Set(self, 0xFFFFE0);
  // With autoCreate off, the tip's window is not created with the tree; only ShowExpired creates
  // it.
  Window::autoCreate.Set(self, false);
  Window::interim.Set(self, true);
  Window::clickThrough.Set(self, true);
  Window::creationActivation.Set(self, gui::CreationActivationOption::doNothing);
  // Construction fails if either timer could not be made.
  return d->showTimer && d->hideTimer;
}

void ToolTip::Destruct(Instance * self) {
  auto * d = Of(self);
  if (d->showTimer) Timer::Stop(d->showTimer);
  if (d->hideTimer) Timer::Stop(d->hideTimer);
  // Puts back the control's handlers and drops its reference as Detach does, but without hiding
  // the tip or touching its master.
  if (Instance * control = d->control) {
    Restore(control, Window::OnMouseOver, d->savedOnMouseOver);
    Restore(control, Window::OnMouseLeave, d->savedOnMouseLeave);
    Restore(control, Window::OnMouseMove, d->savedOnMouseMove);
    Restore(control, Window::OnLeftButtonDown, d->savedOnLeftButtonDown);
    d->control = nullptr;
    eInstance_DecRef(control);
  }
  FreeLines(self);
  eSystem_Delete(d->text);
  d->text = nullptr;
  // The timers are released last, after both were stopped above.
  ReleaseTimer(d->showTimer);
  ReleaseTimer(d->hideTimer);
}

void ToolTip::Describe(ClassBuilder<ToolTip> & c) {
  c.Member("control", "zovra::gui::Window", &Data::control, privateAccess);
  c.Member("mouseX", "int", &Data::mouseX, privateAccess);
  c.Member("mouseY", "int", &Data::mouseY, privateAccess);
  c.Member("savedOnMouseOver", "void *", &Data::savedOnMouseOver, privateAccess);
  c.Member("savedOnMouseLeave", "void *", &Data::savedOnMouseLeave, privateAccess);
  c.Member("savedOnMouseMove", "void *", &Data::savedOnMouseMove, privateAccess);
  c.Member("savedOnLeftButtonDown", "void *", &Data::savedOnLeftButtonDown, privateAccess);
  c.Member("lineHeight", "int", &Data::lineHeight, privateAccess);
  c.Member("maxWidth", "int", &Data::maxWidth, privateAccess);
  c.Member("lines", "void *", &Data::lines, privateAccess);
  c.Member("lineCount", "int", &Data::lineCount, privateAccess);
  c.Member("text", "char *", &Data::text, privateAccess);
  c.Member("margin", "int", &Data::margin, privateAccess);
  c.Member("xOffset", "int", &Data::xOffset, privateAccess);
  c.Member("yOffset", "int", &Data::yOffset, privateAccess);
  c.Member("showTimer", "zovra::gui::Timer", &Data::showTimer, privateAccess);
  c.Member("hideTimer", "zovra::gui::Timer", &Data::hideTimer, privateAccess);
  c.Override(Window::OnLoadGraphics, ToolTip_OnLoadGraphics);
  c.Override(Window::OnRedraw, ToolTip_OnRedraw);
  c.Override(Window::OnMouseOver, ToolTip_OnMouseOver);
  c.Override(Window::OnMouseLeave, ToolTip_OnMouseLeave);
  c.Override(Window::OnLeftButtonDown, ToolTip_OnLeftButtonDown);
  c.Property<SetTip, GetTip>(tip);
  // The parent watcher is the only way in: giving the tip a parent is what attaches it to a
  // control.
  c.Watch(Window::parent, OnParentSet);
}

}  // namespace zovra
