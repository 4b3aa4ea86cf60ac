/* Choosing the interface driver, the graphics driver and the skin: SwitchMode and ApplySkinByName.
 *
 * Interface drivers and skins are found by name, never from a list compiled in: the classes
 * derived from Interface in their registration order, each listing the graphics drivers it can
 * host (GraphicsDrivers), and the classes derived from Skin. A graphics driver serves a skin only
 * when both draw in character cells or neither does.
 *
 * A switch never leaves `modeSwitching` set, and a failed one leaves no driver or skin half set:
 * the driver that failed is terminated and forgotten, the skin taken off, and with fall-back the
 * previous mode is tried again.
 */
#include <cstring>

#include "graphics/displaySystem.h"
#include "gui/core/guiApplication.h"
#include "gui/core/guiLoopInternal.h"
#include "gui/core/interface.h"
#include "gui/core/skin.h"
#include "object/containers/oldList.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/translations.h"

namespace zovra::gui {

/* Logged when the previous mode cannot be had back either. */
static const char fallBackFailed[] = "Error falling back to previous video mode.\n";

static bool SameName(const char * a, const char * b) { return a && b && !strcmp(a, b); }

/* The first interface (in registration order) hosting a graphics driver named `wanted` (any name
   for null) whose text mode is the skin's, when a skin is given. `*found` gets the driver name. */
static Class * SearchInterface(const char * wanted, Class * skin, const char ** found) {
  if (!Interface::_class) return nullptr;
  for (auto * link = static_cast<zovra::sys::OldLink *>(Interface::_class->derivatives.first); link;
       link = link->next) {
    Class * candidate = static_cast<Class *>(link->data);
    int count = 0;
    const char ** names = Interface::GraphicsDrivers(candidate, &count);
    for (int i = 0; names && i < count; i++) {
      if (!names[i] || (wanted && strcmp(names[i], wanted))) continue;
      if (skin && zovra::gfx::IsDriverTextMode(names[i]) != SkinTextMode(skin)) continue;
      *found = names[i];
      return candidate;
    }
  }
  return nullptr;
}

/* The first skin whose text mode is `textMode`. */
static Class * FirstSkinOfMode(bool textMode) {
  if (!Skin::_class) return nullptr;
  for (auto * link = static_cast<zovra::sys::OldLink *>(Skin::_class->derivatives.first); link; link = link->next) {
    Class * skin = static_cast<Class *>(link->data);
    if (SkinName(skin) && SkinTextMode(skin) == textMode) return skin;
  }
  return nullptr;
}

/* Makes `skin` current on the Window class (ApplySkinByName's work once the skin is chosen). */
static bool MakeSkinCurrent(Instance * self, Class * skin) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  if (skin == g->currentSkin) return true;
  if (SkinTextMode(skin) != (bool)g->textMode) return false;
  const bool reload = !g->modeSwitching && g->currentSkin;
  if (reload) {
    g->modeSwitching = true;
    UnloadDesktopGraphics(self);
  }
  UnapplyWindowSkin();
  g->currentSkin = skin;
  ApplyWindowSkin(SkinName(skin));
  if (!reload) return true;
  const bool ok = SetupDesktopDisplay(self) && LoadDesktopGraphics(self, true);
  g->modeSwitching = false;
  return ok;
}

bool GuiApplication::ApplySkinByName(Instance * self, const char * name) {
  Class * skin = FindSkin(name);
  return skin && MakeSkinCurrent(self, skin);
}

void UnapplyCurrentSkin(Instance * app) {
  GuiApplication::Data * g = GuiApplication::Of(app);
  if (g->currentSkin) UnapplyWindowSkin();
  g->currentSkin = nullptr;
}

/* Step 8: the requested skin, else the current one when its mode fits, else the first that fits. */
static bool ChooseSkin(Instance * self, const char * skinName, Class * previousSkin) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  if (skinName && GuiApplication::ApplySkinByName(self, skinName)) return true;
  if (previousSkin && SkinTextMode(previousSkin) == (bool)g->textMode && MakeSkinCurrent(self, previousSkin))
    return true;
  Class * first = FirstSkinOfMode(g->textMode);
  return first && MakeSkinCurrent(self, first);
}

/* Steps 7 and 8: the switch itself once the interface class is known. */
static bool Switch(Instance * self, Class * chosen, const char * name, const char * previous, bool fullScreen,
                   Resolution resolution, PixelFormat colorDepth, int refreshRate, const char * skinName) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  Class * previousSkin = g->currentSkin;
  g->textMode = false;
  if (g->interfaceDriver) UnloadDesktopGraphics(self);
  if (chosen != g->interfaceDriver) {
    if (g->interfaceDriver) Interface::Terminate(g->interfaceDriver);
    g->interfaceDriver = chosen;
    if (!Interface::Initialize(chosen)) return false;
  }
  Interface::SetTimerResolution(chosen, g->timerResolution);
  bool full = fullScreen;
  Interface::EnsureFullScreen(chosen, &full);
  const bool wasFull = g->fullScreenMode;
  g->fullScreenMode = full;
  if (wasFull || full) {
    bool textMode = g->textMode;
    if (!Interface::ScreenMode(chosen, full, resolution, colorDepth, refreshRate, &textMode)) return false;
    g->textMode = textMode;
  }
  if (name && !SameName(name, previous)) {
    eSystem_Delete(g->driver);
    g->driver = zovra::sys::CopyString(name);
  }
  if (!ChooseSkin(self, skinName, previousSkin) || !g->currentSkin) return false;
  if (!SetupDesktopDisplay(self)) return false;
  ActivateDesktop(self, g->fullScreenMode);
  if (!LoadDesktopGraphics(self, g->currentSkin != previousSkin)) return false;
  if (previous) RepaintDesktop(self);
  g->fullScreen = full;
  return true;
}

bool GuiApplication::SwitchMode(Instance * self, bool fullScreen, const char * driverName, Resolution resolution,
                                PixelFormat colorDepth, int refreshRate, const char * skinName, bool fallBack) {
  Data * g = Of(self);
  Class * skinClass = skinName ? FindSkin(skinName) : nullptr;
  Initialize(self, false);

  /* The mode now, to compare with and to fall back to. */
  char * previous = g->driver ? zovra::sys::CopyString(g->driver) : nullptr;
  bool currentFull = false;
  Resolution currentResolution = (Resolution)0;
  PixelFormat currentDepth = (PixelFormat)0;
  int currentRate = 0;
  if (g->interfaceDriver)
    Interface::GetCurrentMode(g->interfaceDriver, &currentFull, &currentResolution, &currentDepth, &currentRate);

  Class * chosen = nullptr;
  const char * name = driverName;
  if (driverName)
    chosen = SearchInterface(driverName, skinClass, &name);
  else if (!g->interfaceDriver && previous)
    chosen = SearchInterface(previous, skinClass, &name), name = name ? name : previous;
  else if (!skinClass || SkinTextMode(skinClass) == (bool)g->textMode)
    chosen = g->interfaceDriver;
  else
    chosen = SearchInterface(nullptr, skinClass, &name);

  bool answer = false, switched = false;
  if (g->interfaceDriver && (!name || SameName(name, previous)) && fullScreen == currentFull &&
      (!(int)resolution || resolution == currentResolution) && (!(int)colorDepth || colorDepth == currentDepth) &&
      (!refreshRate || refreshRate == currentRate) && g->currentSkin &&
      (!skinName || SameName(skinName, SkinName(g->currentSkin)))) {
    answer = true; /* nothing to do */
  } else if (!chosen) {
    LogGuiError(driverNotSupported, name ? name : previous);
  } else {
    g->modeSwitching = true;
    answer = Switch(self, chosen, name, previous, fullScreen, resolution, colorDepth, refreshRate, skinName);
    g->modeSwitching = false;
    switched = true;
  }
  if (switched && !answer) {
    /* Nothing half set: the driver that failed is undone and forgotten, the skin taken off. */
    if (g->interfaceDriver) Interface::Terminate(g->interfaceDriver);
    g->interfaceDriver = nullptr;
    UnapplyCurrentSkin(self);
    LogGuiError(modeSwitchFailed, name ? name : g->driver);
  }
  if (!answer && fallBack && previous &&
      !SwitchMode(self, currentFull, previous, currentResolution, currentDepth, currentRate, nullptr, false))
    zovra::sys::Log(GetTranslatedString(reinterpret_cast<Module *>(self), fallBackFailed, nullptr));
  eSystem_Delete(previous);
  return answer;
}

}  // namespace zovra::gui
