/* Window controllers: an object that takes over a window's events without deriving from its class.
 *
 * Setting a WindowController's `window` gives the window a private table whose event slots hold
 * WindowControllerInterface's forwarders; each forwarder calls the controller's method of the same
 * name on the controller's `controlled` value, and then the window's own function, saved in the
 * controller. Setting `window` to null puts the saved table back.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

/* A window class that a controller may take over; no data of its own. */
struct ControllableWindow : RuntimeClass<ControllableWindow> {
  static constexpr ClassDeclaration declaration{"zovra::gui::ControllableWindow", "zovra::gui::Window", normalClass,
                                                publicAccess};
};

/* The forwarders a controlled window's table takes (the 18 events below). */
struct WindowControllerInterface : RuntimeClass<WindowControllerInterface> {
  static constexpr ClassDeclaration declaration{"zovra::gui::WindowControllerInterface",
                                                "zovra::gui::ControllableWindow", normalClass, publicAccess};
  static void Describe(ClassBuilder<WindowControllerInterface> & c);
};

struct WindowController : RuntimeClass<WindowController> {
  static constexpr ClassDeclaration declaration{"zovra::gui::WindowController", "", normalClass, publicAccess};
  struct Data {
    com::Function * windowVTable; /* the controlled window's table as it was; Window's slot count */
    int64 controlled;             /* the V value the controller's methods run on, 64 bits on every target */
    Instance * window;
  };

  /* ORDER controller slots */
  static inline VirtualMethod<bool(Instance *, Instance *, uint32, uint32)> OnKeyDown{
      "bool any_object::OnKeyDown(zovra::gui::WindowController controller, zovra::gui::Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, Instance *, uint32, uint32)> OnKeyUp{
      "bool any_object::OnKeyUp(zovra::gui::WindowController controller, zovra::gui::Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, Instance *, uint32, uint32)> OnKeyHit{
      "bool any_object::OnKeyHit(zovra::gui::WindowController controller, zovra::gui::Key key, unichar ch)"};
#define ZOVRA_CONTROLLER_MOUSE(name)                                                \
  static inline VirtualMethod<bool(Instance *, Instance *, int, int, uint32)> name{ \
      "bool any_object::" #name "(zovra::gui::WindowController controller, int x, int y, zovra::gui::Modifiers mods)"}
  ZOVRA_CONTROLLER_MOUSE(OnMouseMove);
  ZOVRA_CONTROLLER_MOUSE(OnLeftButtonDown);
  ZOVRA_CONTROLLER_MOUSE(OnLeftButtonUp);
  ZOVRA_CONTROLLER_MOUSE(OnLeftDoubleClick);
  ZOVRA_CONTROLLER_MOUSE(OnRightButtonDown);
  ZOVRA_CONTROLLER_MOUSE(OnRightButtonUp);
  ZOVRA_CONTROLLER_MOUSE(OnRightDoubleClick);
  ZOVRA_CONTROLLER_MOUSE(OnMiddleButtonDown);
  ZOVRA_CONTROLLER_MOUSE(OnMiddleButtonUp);
  ZOVRA_CONTROLLER_MOUSE(OnMiddleDoubleClick);
#undef ZOVRA_CONTROLLER_MOUSE
  static inline VirtualMethod<void(Instance *, Instance *, int, int)> OnResize{
      "void any_object::OnResize(zovra::gui::WindowController controller, int width, int height)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> OnRedraw{
      "void any_object::OnRedraw(zovra::gui::WindowController controller, zovra::gfx::Surface surface)"};
  static inline VirtualMethod<bool(Instance *, Instance *)> OnCreate{
      "bool any_object::OnCreate(zovra::gui::WindowController controller)"};
  static inline VirtualMethod<bool(Instance *, Instance *)> OnLoadGraphics{
      "bool any_object::OnLoadGraphics(zovra::gui::WindowController controller)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnUnloadGraphics{
      "void any_object::OnUnloadGraphics(zovra::gui::WindowController controller)"};

  static inline PropertyRef<Instance *> window{"window", "zovra::gui::Window"};
  static inline PropertyRef<int64> controlled{"controlled", "V"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<WindowController> & c);
};

}  // namespace zovra::gui
