/* Window controllers: the controller's `window` property, which swaps and restores a window's
 * table, and the forwarders of WindowControllerInterface.
 */
#include "gui/core/windowController.h"

#include <cstring>

#include "gui/core/windowInternal.h"

namespace zovra::gui {

using Controller = WindowController;

namespace {

// The controller keeps the controlled object as an integer; it is turned back into a pointer here
// and handed to every controller event.
Instance * ControlledObject(Instance * controller) {
  return reinterpret_cast<Instance *>((intptr_t)Controller::Of(controller)->controlled);
}

/* The window's own function for `slot`, as saved when the controller took it over. */
template <typename Body>
Body SavedBody(Instance * controller, const com::SlotHandle & slot) {
  // Returns null when no table was saved, the slot has no number or the window had no function
  // there; Forward then skips the window's part.
  com::Function * saved = Controller::Of(controller)->windowVTable;
  int vid = slot.Slot();
  if (!saved || vid < 0) return nullptr;
  com::Function body = saved[vid];
  return body == com::EmptySlot() ? nullptr : (Body)body;
}

/* The event for the controller first: a false answer of a bool event ends it; then the window's
   own function, whose answer is the event's. */
template <auto & WindowSlot, auto & ControllerSlot, typename R, typename... A>
R Forward(Instance * self, A... args) {
  Instance * controller = Window::Of(self)->controller;
  // Without a controller, neither the controller's nor the window's function runs; a bool event
  // answers true.
  if (!controller) return R(true);
  if constexpr (std::is_same_v<R, bool>) {
    if (!ControllerSlot.Through(controller, ControlledObject(controller), controller, args...)) return false;
  } else {
    ControllerSlot.Through(controller, ControlledObject(controller), controller, args...);
  }
  // The window's own function comes from the saved copy, not from window->_vTbl: that live table
  // now holds Forward itself in this slot, so calling through it would enter Forward again.
  auto body = SavedBody<R (*)(Instance *, A...)>(controller, WindowSlot);
  if constexpr (std::is_same_v<R, bool>)
    return body ? body(self, args...) : true;
  else if (body)
    body(self, args...);
}

// Only the entries go back; the window keeps the private table it was given, and the saved copy
// stays for the caller to free.
void RestoreWindow(Instance * controller) {
  auto * c = Controller::Of(controller);
  Instance * window = c->window;
  if (!window || !c->windowVTable) return;
  int count = Window::_class->vTblSize;
  memcpy(window->_vTbl, c->windowVTable, sizeof(com::Function) * count);
  c->window = nullptr;
}

void Controller_SetWindow(Instance * self, Instance * window) {
  auto * c = Controller::Of(self);
  // Setting the same window again must do nothing: saving its table now would save the forwarders
  // as the window's own, and each event would loop through Forward.
  if (window == c->window) return;
  // Any previous window gets its entries back, and its saved copy is freed before the new window's
  // table is saved.
  RestoreWindow(self);
  eSystem_Delete(c->windowVTable);
  c->windowVTable = nullptr;
  if (!window) return;
  int count = Window::_class->vTblSize;
  c->windowVTable = static_cast<com::Function *>(eSystem_New(sizeof(com::Function) * count));
  memcpy(c->windowVTable, window->_vTbl, sizeof(com::Function) * count);
  Class * cls = window->_class;
  // A window still sharing its class's table gets a private copy first, so writing the forwarders
  // does not reach every window of that class.
  if (window->_vTbl == cls->_vTbl) {
    auto * own = static_cast<com::Function *>(eSystem_New(sizeof(com::Function) * cls->vTblSize));
    memcpy(own, cls->_vTbl, sizeof(com::Function) * cls->vTblSize);
    window->_vTbl = own;
  }
  com::Function * forwarders = WindowControllerInterface::_class->_vTbl;
  /* The root type's slots stay the window's own; the event slots take the forwarders the
     interface class has. */
  for (int slot = Window::OnCreate.Slot(); slot < count; slot++)
    if (forwarders[slot] != com::EmptySlot() && forwarders[slot] != Window::_class->_vTbl[slot])
      window->_vTbl[slot] = forwarders[slot];
  // Recorded only once both tables are in place; RestoreWindow needs both the window and the saved
  // copy.
  c->window = window;
}
Instance * Controller_GetWindow(Instance * self) { return Controller::Of(self)->window; }

void Controller_SetControlled(Instance * self, int64 value) { Controller::Of(self)->controlled = value; }
int64 Controller_GetControlled(Instance * self) { return Controller::Of(self)->controlled; }

}  // namespace

void SetWindowController(Instance * self, Instance * controller) {
  auto * w = Window::Of(self);
  // The new controller is held before the old one is released, so passing the current controller
  // again keeps it alive: its count goes up by one, then down by one.
  if (controller) eInstance_IncRef(controller);
  Instance * old = w->controller;
  w->controller = controller;
  if (old) {
    // The old controller lets go of this window only if it still controls it; it restores the
    // window's table and frees its saved copy.
    if (Controller::Of(old)->window == self) Controller::window.Set(old, nullptr);
    eInstance_DecRef(old);
  }
  // Setting the property runs Controller_SetWindow, which saves this window's table and puts in
  // the forwarders.
  if (controller) Controller::window.Set(controller, self);
}

void Controller::Destruct(Instance * self) {
  // The table goes back to the window before the saved copy is freed, because the forwarders still
  // in that table read the copy.
  RestoreWindow(self);
  eSystem_Delete(Of(self)->windowVTable);
}

void Controller::Describe(ClassBuilder<Controller> & c) {
  c.Member("windowVTable", "void *", &Data::windowVTable, privateAccess);
  c.Member("controlled", "V", &Data::controlled, privateAccess);
  c.Member("window", "zovra::gui::Window", &Data::window, privateAccess);
  c.Virtual(OnKeyDown);
  c.Virtual(OnKeyUp);
  c.Virtual(OnKeyHit);
  c.Virtual(OnMouseMove);
  c.Virtual(OnLeftButtonDown);
  c.Virtual(OnLeftButtonUp);
  c.Virtual(OnLeftDoubleClick);
  c.Virtual(OnRightButtonDown);
  c.Virtual(OnRightButtonUp);
  c.Virtual(OnRightDoubleClick);
  c.Virtual(OnMiddleButtonDown);
  c.Virtual(OnMiddleButtonUp);
  c.Virtual(OnMiddleDoubleClick);
  c.Virtual(OnResize);
  c.Virtual(OnRedraw);
  c.Virtual(OnCreate);
  c.Virtual(OnLoadGraphics);
  c.Virtual(OnUnloadGraphics);
  // Both properties go through the setters above, so assigning `window` swaps the window's table
  // rather than only storing the pointer.
  c.Property<Controller_SetWindow, Controller_GetWindow>(window);
  c.Property<Controller_SetControlled, Controller_GetControlled>(controlled);
  c.TypeParameter("V");
}

// Each override is a forwarder that Controller_SetWindow copies into a controlled window's table.
// Its template types must match the window event's, because SavedBody casts the saved function to
// that signature.
void WindowControllerInterface::Describe(ClassBuilder<WindowControllerInterface> & c) {
  using W = Window;
  using C = Controller;
  c.Override(W::OnCreate, Forward<W::OnCreate, C::OnCreate, bool>);
  c.Override(W::OnResize, Forward<W::OnResize, C::OnResize, void, int, int>);
  c.Override(W::OnLoadGraphics, Forward<W::OnLoadGraphics, C::OnLoadGraphics, bool>);
  c.Override(W::OnUnloadGraphics, Forward<W::OnUnloadGraphics, C::OnUnloadGraphics, void>);
  c.Override(W::OnRedraw, Forward<W::OnRedraw, C::OnRedraw, void, Instance *>);
  c.Override(W::OnKeyDown, Forward<W::OnKeyDown, C::OnKeyDown, bool, uint32, uint32>);
  c.Override(W::OnKeyUp, Forward<W::OnKeyUp, C::OnKeyUp, bool, uint32, uint32>);
  c.Override(W::OnKeyHit, Forward<W::OnKeyHit, C::OnKeyHit, bool, uint32, uint32>);
  c.Override(W::OnMouseMove, Forward<W::OnMouseMove, C::OnMouseMove, bool, int, int, uint32>);
  c.Override(W::OnLeftButtonDown, Forward<W::OnLeftButtonDown, C::OnLeftButtonDown, bool, int, int, uint32>);
  c.Override(W::OnLeftButtonUp, Forward<W::OnLeftButtonUp, C::OnLeftButtonUp, bool, int, int, uint32>);
  c.Override(W::OnLeftDoubleClick, Forward<W::OnLeftDoubleClick, C::OnLeftDoubleClick, bool, int, int, uint32>);
  c.Override(W::OnRightButtonDown, Forward<W::OnRightButtonDown, C::OnRightButtonDown, bool, int, int, uint32>);
  c.Override(W::OnRightButtonUp, Forward<W::OnRightButtonUp, C::OnRightButtonUp, bool, int, int, uint32>);
  c.Override(W::OnRightDoubleClick, Forward<W::OnRightDoubleClick, C::OnRightDoubleClick, bool, int, int, uint32>);
  c.Override(W::OnMiddleButtonDown, Forward<W::OnMiddleButtonDown, C::OnMiddleButtonDown, bool, int, int, uint32>);
  c.Override(W::OnMiddleButtonUp, Forward<W::OnMiddleButtonUp, C::OnMiddleButtonUp, bool, int, int, uint32>);
  c.Override(W::OnMiddleDoubleClick, Forward<W::OnMiddleDoubleClick, C::OnMiddleDoubleClick, bool, int, int, uint32>);
}

}  // namespace zovra::gui
