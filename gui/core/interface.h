/* Interface: what the GUI asks of the operating system, as one class-level interface.
 *
 * An interface driver is a class derived from zovra::gui::Interface; it has no instances. The
 * application's `interfaceDriver` holds the driver class itself, and every operation is a
 * class-level slot called through that class's table (ClassVirtual): window-system input and the
 * GUI thread's sleep, root windows (windows made directly under the desktop), the pointer, the
 * keyboard state, the clipboard, icons, screen modes and the screen's usable area. The base gives
 * no operation a body, so an operation a driver leaves out does nothing and one with a bool
 * result answers true. The class property `name` names the driver ("Win32", "Win32Console").
 *
 * Windows, bitmap resources and clipboards are handled as opaque handles here; keys and mouse
 * buttons as the bit values their classes register.
 */
#pragma once

#include "graphics/pixelFormat.h"
#include "object/form/runtime.h"
#include "object/types/geometry.h"

namespace zovra::gui {

using zovra::gfx::PixelFormat;
using zovra::gfx::Resolution;
using zovra::sys::Box;

typedef uint32 KeyValue;          /* a zovra::gui::Key: code and modifier bits */
typedef uint32 MouseButtons;      /* a zovra::gui::MouseButtons: one bit per button */
typedef int32_t WindowStateValue; /* a zovra::gui::WindowState */

/* A joystick's state (GetJoystickState). */
struct Joystick {
  int32_t x, y, z;
  int32_t rx, ry, rz;
  uint32 buttons;
};

struct JoystickClass : RuntimeClass<JoystickClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Joystick", "", structClass, publicAccess};
  using Data = Joystick;
  static void Describe(ClassBuilder<JoystickClass> & c);
};

struct Interface : RuntimeClass<Interface> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Interface", "", normalClass, publicAccess};
  struct Data {};
  struct ClassData {
    const char * name; /* the driver's name, as SwitchMode and "ZOVRA_DRIVER" give it; null: none */
  };
  static inline ClassPropertyRef<const char *> name{"name", "char *"};

  using W = Instance *; /* a zovra::gui::Window */
  using C = void *;     /* a zovra::gui::ClipBoard block */

  /* ORDER Interface slots: the 41 operations in their registered order, after the ten of the root
     class. */
  static inline ClassVirtual<bool()> Initialize{"bool ::Initialize(void)"};
  static inline ClassVirtual<void()> Terminate{"void ::Terminate(void)"};
  static inline ClassVirtual<bool(bool)> ProcessInput{"bool ::ProcessInput(bool processAll)"};
  static inline ClassVirtual<void()> Wait{"void ::Wait(void)"};
  static inline ClassVirtual<void(W)> Lock{"void ::Lock(zovra::gui::Window window)"};
  static inline ClassVirtual<void(W)> Unlock{"void ::Unlock(zovra::gui::Window window)"};
  static inline ClassVirtual<void(uint)> SetTimerResolution{"void ::SetTimerResolution(uint hertz)"};
  static inline ClassVirtual<const char **(int *)> GraphicsDrivers{"char ** ::GraphicsDrivers(int * numDrivers)"};
  static inline ClassVirtual<void(bool *)> EnsureFullScreen{"void ::EnsureFullScreen(bool * fullScreen)"};
  static inline ClassVirtual<void(bool *, Resolution *, PixelFormat *, int *)> GetCurrentMode{
      "void ::GetCurrentMode(bool * fullScreen, zovra::gfx::Resolution * resolution, "
      "zovra::gfx::PixelFormat * colorDepth, int * refreshRate)"};
  static inline ClassVirtual<bool(bool, Resolution, PixelFormat, int, bool *)> ScreenMode{
      "bool ::ScreenMode(bool fullScreen, zovra::gfx::Resolution resolution, zovra::gfx::PixelFormat colorDepth, "
      "int refreshRate, bool * textMode)"};
  static inline ClassVirtual<void *(W)> CreateRootWindow{"void * ::CreateRootWindow(zovra::gui::Window window)"};
  static inline ClassVirtual<void(W)> DestroyRootWindow{"void ::DestroyRootWindow(zovra::gui::Window window)"};
  static inline ClassVirtual<void(W, const char *)> SetRootWindowCaption{
      "void ::SetRootWindowCaption(zovra::gui::Window window, char * name)"};
  static inline ClassVirtual<void(W, int, int, int, int, bool, bool)> PositionRootWindow{
      "void ::PositionRootWindow(zovra::gui::Window window, int x, int y, int w, int h, bool move, bool resize)"};
  static inline ClassVirtual<void(W, int *, int *)> OffsetWindow{
      "void ::OffsetWindow(zovra::gui::Window window, int * x, int * y)"};
  static inline ClassVirtual<void(W)> UpdateRootWindow{"void ::UpdateRootWindow(zovra::gui::Window window)"};
  static inline ClassVirtual<void(W, WindowStateValue, bool)> SetRootWindowState{
      "void ::SetRootWindowState(zovra::gui::Window window, zovra::gui::WindowState state, bool visible)"};
  static inline ClassVirtual<void(W)> ActivateRootWindow{"void ::ActivateRootWindow(zovra::gui::Window window)"};
  static inline ClassVirtual<void(W, bool)> OrderRootWindow{
      "void ::OrderRootWindow(zovra::gui::Window window, bool topMost)"};
  static inline ClassVirtual<void(W)> SetRootWindowColor{"void ::SetRootWindowColor(zovra::gui::Window window)"};
  static inline ClassVirtual<void(W)> FlashRootWindow{"void ::FlashRootWindow(zovra::gui::Window window)"};
  static inline ClassVirtual<void(W, int, int, bool)> StartMoving{
      "void ::StartMoving(zovra::gui::Window window, int x, int y, bool fromKeyBoard)"};
  static inline ClassVirtual<void(W)> StopMoving{"void ::StopMoving(zovra::gui::Window window)"};
  static inline ClassVirtual<void(int *, int *)> GetMousePosition{"void ::GetMousePosition(int * x, int * y)"};
  static inline ClassVirtual<void(int, int)> SetMousePosition{"void ::SetMousePosition(int x, int y)"};
  static inline ClassVirtual<void(W, Box *)> SetMouseRange{
      "void ::SetMouseRange(zovra::gui::Window window, zovra::sys::Box box)"};
  static inline ClassVirtual<void(W)> SetMouseCapture{"void ::SetMouseCapture(zovra::gui::Window window)"};
  static inline ClassVirtual<void(int)> SetMouseCursor{"void ::SetMouseCursor(zovra::gui::SystemCursor cursor)"};
  static inline ClassVirtual<void(int, int, int)> SetCaret{"void ::SetCaret(int caretX, int caretY, int size)"};
  static inline ClassVirtual<void()> ClearClipboard{"void ::ClearClipboard(void)"};
  static inline ClassVirtual<bool(C, uint)> AllocateClipboard{
      "bool ::AllocateClipboard(zovra::gui::ClipBoard clipBoard, uint size)"};
  static inline ClassVirtual<bool(C)> SaveClipboard{"bool ::SaveClipboard(zovra::gui::ClipBoard clipBoard)"};
  static inline ClassVirtual<bool(C)> LoadClipboard{"bool ::LoadClipboard(zovra::gui::ClipBoard clipBoard)"};
  static inline ClassVirtual<void(C)> UnloadClipboard{"void ::UnloadClipboard(zovra::gui::ClipBoard clipBoard)"};
  static inline ClassVirtual<bool(W, bool)> AcquireInput{"bool ::AcquireInput(zovra::gui::Window window, bool state)"};
  static inline ClassVirtual<bool(MouseButtons *, int *, int *)> GetMouseState{
      "bool ::GetMouseState(zovra::gui::MouseButtons * buttons, int * x, int * y)"};
  static inline ClassVirtual<bool(int, Joystick *)> GetJoystickState{
      "bool ::GetJoystickState(int device, zovra::gui::Joystick joystick)"};
  static inline ClassVirtual<bool(KeyValue)> GetKeyState{"bool ::GetKeyState(zovra::gui::Key key)"};
  static inline ClassVirtual<bool(W, Instance *)> SetIcon{
      "bool ::SetIcon(zovra::gui::Window window, zovra::gfx::BitmapResource icon)"};
  static inline ClassVirtual<void(W, Box *)> GetScreenArea{
      "void ::GetScreenArea(zovra::gui::Window window, zovra::sys::Box box)"};

  static void Describe(ClassBuilder<Interface> & c);
};

/* A driver's name, or null (a null class, or one that is no interface driver). */
const char * InterfaceDriverName(Class * driver);

/* Registers Interface and Joystick into `module`. */
bool RegisterInterfaceModule(Module * module);

}  // namespace zovra::gui
