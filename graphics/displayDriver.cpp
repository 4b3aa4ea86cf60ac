/* DisplayDriver's registration, its class properties and finding a driver by name. */
#include "graphics/displayDriver.h"

#include "graphics/display.h"

#include <cstring>

#include "object/containers/oldList.h"
#include "object/registry/registry.h"

namespace zovra::gfx {

void DisplayDriver::Describe(ClassBuilder<DisplayDriver> & c) {
  /* ORDER DisplayDriver slots */
  c.Virtual(CreateDisplaySystem);
  c.Virtual(DestroyDisplaySystem);
  c.Virtual(CreateDisplay);
  c.Virtual(DestroyDisplay);
  c.Virtual(DisplaySize);
  c.Virtual(DisplayPosition);
  c.Virtual(SetPalette);
  c.Virtual(RestorePalette);
  c.Virtual(StartUpdate);
  c.Virtual(Scroll);
  c.Virtual(Update);
  c.Virtual(EndUpdate);
  c.Virtual(AllocateBitmap);
  c.Virtual(FreeBitmap);
  c.Virtual(LockSystem);
  c.Virtual(UnlockSystem);
  c.Virtual(Lock);
  c.Virtual(Unlock);
  c.Virtual(GetSurface);
  c.Virtual(GetBitmapSurface);
  c.Virtual(ReleaseSurface);
  c.Virtual(Clip);
  c.Virtual(GrabScreen);
  c.Virtual(ConvertBitmap);
  c.Virtual(MakeDDBitmap);
  c.Virtual(LoadFont);
  c.Virtual(UnloadFont);
  c.Virtual(SetForeground);
  c.Virtual(SetBackground);
  c.Virtual(LineStipple);
  c.Virtual(GetPixel);
  c.Virtual(PutPixel);
  c.Virtual(DrawLine);
  c.Virtual(Rectangle);
  c.Virtual(Area);
  c.Virtual(Clear);
  c.Virtual(Blit);
  c.Virtual(Stretch);
  c.Virtual(Filter);
  c.Virtual(BlitDI);
  c.Virtual(StretchDI);
  c.Virtual(FilterDI);
  c.Virtual(TextFont);
  c.Virtual(TextOpacity);
  c.Virtual(WriteText);
  c.Virtual(TextExtent);
  c.Virtual(FontExtent);
  c.Virtual(DrawingChar);
  c.Virtual(NextPage);
  c.Virtual(SetBlitTint);
  /* textMode has no property: IsDriverTextMode reads the class data. */
  c.ClassDataProperty<&ClassData::name>(name);
  c.ClassDataProperty<&ClassData::printer>(printer);
  c.ClassDataProperty<&ClassData::displaySystem>(displaySystem);
}

const char * DisplayDriverName(Class * driver) {
  // The answer is null for a null class, before DisplayDriver is registered, or for a class not
  // derived from DisplayDriver.
  if (!driver || !DisplayDriver::_class || !zovra::com::eClass_IsDerived(driver, DisplayDriver::_class)) return nullptr;
  return DisplayDriver::ClassDataOf(driver)->name;
}

Class * GetDisplayDriver(const char * driverName) {
  if (!driverName || !DisplayDriver::_class) return nullptr;
  // The scan follows the order of DisplayDriver's derivatives list and compares names
  // case-sensitively with strcmp. The first match wins, so a later driver with the same name is
  // never returned.
  for (auto * link = static_cast<zovra::sys::OldLink *>(DisplayDriver::_class->derivatives.first); link;
       link = link->next) {
    Class * driver = static_cast<Class *>(link->data);
    const char * name = DisplayDriverName(driver);
    if (name && !strcmp(name, driverName)) return driver;
  }
  return nullptr;
}

bool RegisterDisplayModule(Module * module) {
  bool ok = RegisterPixelFormatTypes(module);
  ok = zovra::com::RegisterRuntimeClass<DisplayDriver>(module) != nullptr && ok;
  ok =
      zovra::com::PublishFunction("zovra::gfx::GetDisplayDriver",
                                  "subclass(zovra::gfx::DisplayDriver) zovra::gfx::GetDisplayDriver(char * driverName)",
                                  zovra::com::AsEntry(GetDisplayDriver), module, publicAccess) &&
      ok;
  // RegisterDisplayClasses runs even if an earlier step failed. Pixel format types, DisplayDriver
  // and GetDisplayDriver are all registered before the display classes.
  return RegisterDisplayClasses(module) && ok;
}

}  // namespace zovra::gfx
