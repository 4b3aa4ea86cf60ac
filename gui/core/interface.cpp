/* Interface's registration and its class property, and the Joystick structure. */
#include "gui/core/interface.h"

#include "object/registry/registry.h"

namespace zovra::gui {

// Registers each of Joystick's seven fields under its name and type string, bound to its offset in
// the Joystick struct, so the registry can reach each field by name.
void JoystickClass::Describe(ClassBuilder<JoystickClass> & c) {
  c.Member("x", "int", &Data::x);
  c.Member("y", "int", &Data::y);
  c.Member("z", "int", &Data::z);
  c.Member("rx", "int", &Data::rx);
  c.Member("ry", "int", &Data::ry);
  c.Member("rz", "int", &Data::rz);
  c.Member("buttons", "uint", &Data::buttons);
}

// Each Virtual call gives the next class-level slot, so the calls must follow the declaration
// order in interface.h; moving or inserting one shifts every later slot for every driver.
void Interface::Describe(ClassBuilder<Interface> & c) {
  /* ORDER Interface slots */
  c.Virtual(Initialize);
  c.Virtual(Terminate);
  c.Virtual(ProcessInput);
  c.Virtual(Wait);
  c.Virtual(Lock);
  c.Virtual(Unlock);
  c.Virtual(SetTimerResolution);
  c.Virtual(GraphicsDrivers);
  c.Virtual(EnsureFullScreen);
  c.Virtual(GetCurrentMode);
  c.Virtual(ScreenMode);
  c.Virtual(CreateRootWindow);
  c.Virtual(DestroyRootWindow);
  c.Virtual(SetRootWindowCaption);
  c.Virtual(PositionRootWindow);
  c.Virtual(OffsetWindow);
  c.Virtual(UpdateRootWindow);
  c.Virtual(SetRootWindowState);
  c.Virtual(ActivateRootWindow);
  c.Virtual(OrderRootWindow);
  c.Virtual(SetRootWindowColor);
  c.Virtual(FlashRootWindow);
  c.Virtual(StartMoving);
  c.Virtual(StopMoving);
  c.Virtual(GetMousePosition);
  c.Virtual(SetMousePosition);
  c.Virtual(SetMouseRange);
  c.Virtual(SetMouseCapture);
  c.Virtual(SetMouseCursor);
  c.Virtual(SetCaret);
  c.Virtual(ClearClipboard);
  c.Virtual(AllocateClipboard);
  c.Virtual(SaveClipboard);
  c.Virtual(LoadClipboard);
  c.Virtual(UnloadClipboard);
  c.Virtual(AcquireInput);
  c.Virtual(GetMouseState);
  c.Virtual(GetJoystickState);
  c.Virtual(GetKeyState);
  c.Virtual(SetIcon);
  c.Virtual(GetScreenArea);
  // The name lives in each driver class's own ClassData, so each derived class carries its own
  // value, which InterfaceDriverName reads.
  c.ClassDataProperty<&ClassData::name>(name);
}

const char * InterfaceDriverName(Class * driver) {
  // Reading ClassData from a class not derived from Interface would read a block of another
  // layout, and a null _class means Interface is not registered yet; both give null.
  if (!driver || !Interface::_class || !zovra::com::eClass_IsDerived(driver, Interface::_class)) return nullptr;
  return Interface::ClassDataOf(driver)->name;
}

bool RegisterInterfaceModule(Module * module) {
  // Joystick and Interface are registered in one call; the result is that call's success.
  return zovra::com::RegisterRuntimeClasses<JoystickClass, Interface>(module);
}

}  // namespace zovra::gui
