/* DisplaySystem: one working instance of a display driver.
 *
 * A system holds the driver's per-system data, the screen's pixel format, the capability flags,
 * the resources loaded for it (one shared copy per distinct description, counted by the copy's
 * reference count) and its lock, a recursive mutex taken before any display's rendering lock.
 * The driver's `displaySystem` class property remembers the first system made with it while that
 * system lives.
 */
#pragma once

#include "graphics/displayDriver.h"
#include "object/containers/oldList.h"

namespace zovra::gfx {

/* One resource copy shared through a display system; its reference count counts the users. */
struct DisplaySystemResPtr {
  DisplaySystemResPtr *prev, *next;
  Instance * resource; /* the system's copy, a Resource */
};

struct DisplaySystem : RuntimeClass<DisplaySystem> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::DisplaySystem", "", normalClass, publicAccess};
  struct Data {
    PixelFormat pixelFormat; /* of the screen; set by the driver's CreateDisplaySystem */
    uint flags;              /* DisplayFlags: fullScreen from Create, the rest from the driver */
    /* private */
    Class * driver;                /* set by Create */
    void * window;                 /* the system window given to Create */
    int displayCount;              /* Displays created on the system and not destroyed */
    zovra::sys::OldList resources; /* DisplaySystemResPtr entries */
    void * driverData;             /* the driver's per-system record, owned by the driver */
    int lockCount;                 /* nesting of Lock; changed under `mutex` */
    Instance * mutex;              /* the system lock */
  };
  static bool Construct(Instance * self);
  /* The driver's DestroyDisplaySystem when it left driver data; the driver's displaySystem
     property is cleared when it is this system. Displays and resources go before the system. */
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DisplaySystem> & c);
};
using DisplaySystemData = DisplaySystem::Data;

/* DisplayFlags bits. */
enum : uint {
  displayFullScreen = 1u << 0,
  displayFlipping = 1u << 1,
  displayAlpha = 1u << 2,
  displayMemBackBuffer = 1u << 3,
  displayText = 1u << 4,
  displayScrolling = 1u << 5,
  displayPrinter = 1u << 6,
};

/* False for a driver name no driver has (nothing changed). Otherwise records the driver, window
   and fullScreen, and answers the driver's CreateDisplaySystem; a failure clears the driver's
   displaySystem property, a success fills it when it is empty. */
bool DisplaySystem_Create(Instance * self, const char * driverName, void * window, bool fullScreen);
/* The system lock; the driver's LockSystem (UnlockSystem) runs at the outermost level only. */
bool DisplaySystem_Lock(Instance * self);
void DisplaySystem_Unlock(Instance * self);
/* The first face of the comma-separated list (at most 32 names, trimmed of spaces) the driver
   loads; null when none loads. A null system uses the frame-buffer driver. */
Font DisplaySystem_LoadFont(Instance * self, const char * faceName, float size, FontFlags flags);
void DisplaySystem_UnloadFont(Instance * self, Font font);
/* The driver's FontExtent; outputs 0 for a null system or text. */
void DisplaySystem_FontExtent(Instance * self, Font font, const char * text, int len, int * width, int * height);
/* The entry through which `resource` shares the system's copy of an equal resource (made and
   loaded on first use); the resource is given the copy (Reference). */
DisplaySystemResPtr * DisplaySystem_LoadResource(Instance * self, Instance * resource);
/* The resource lets go of the copy (Dereference); the last user's release deletes the copy and
   its entry. */
void DisplaySystem_UnloadResource(Instance * self, Instance * resource, DisplaySystemResPtr * res);

/* The system of the driver named `driverName`, its printer flag, its text-mode flag; null or
   false when no driver has that name. */
Instance * GetDisplaySystem(const char * driverName);
bool IsDriverPrinter(const char * driverName);
bool IsDriverTextMode(const char * driverName);

/* Registers DisplaySystemResPtr and DisplaySystem. */
bool RegisterDisplaySystemModule(Module * module);

}  // namespace zovra::gfx
