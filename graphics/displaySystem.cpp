/* Display systems: creation with a driver found by name, the system lock, fonts by face list
 * and the sharing of resources.
 */
#include "graphics/displaySystem.h"

#include <cstring>

#include "graphics/lfbDriver.h"
#include "graphics/resource.h"
#include "object/types/dataTypes.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/mutex.h"

namespace zovra::gfx {

using zovra::sys::Mutex;

namespace {
struct DisplaySystemResPtrClass : RuntimeClass<DisplaySystemResPtrClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::DisplaySystemResPtr", "", noHeadClass, publicAccess};
  using Data = DisplaySystemResPtr;
};
constexpr int maxFaces = 32; /* faces tried from one list; the rest are ignored */
}  // namespace

// Answers false when Mutex::New gives no mutex; every Lock and Unlock later waits on or releases
// this mutex.
bool DisplaySystem::Construct(Instance * self) {
  Of(self)->mutex = Mutex::New();
  return Of(self)->mutex != nullptr;
}

// DestroyDisplaySystem runs only when the driver left a per-system record, so a system whose
// driver never filled driverData is not torn down by it. The driver's displaySystem is cleared
// only when it points at this system, so another system's entry survives. The mutex is deleted
// last, after the driver is done.
void DisplaySystem::Destruct(Instance * self) {
  DisplaySystemData * d = Of(self);
  if (d->driver) {
    if (d->driverData) DisplayDriver::DestroyDisplaySystem(d->driver, self);
    DisplayDriver::ClassData * driver = DisplayDriver::ClassDataOf(d->driver);
    if (driver && driver->displaySystem == self) driver->displaySystem = nullptr;
  }
  if (d->mutex) Mutex::DeleteBlock(d->mutex);
  d->mutex = nullptr;
}

// The driver is looked up before self is checked, and a failed lookup returns before anything in
// the record changes. Only the fullScreen bit of flags is set or cleared; the other bits are kept.
bool DisplaySystem_Create(Instance * self, const char * driverName, void * window, bool fullScreen) {
  Class * driver = GetDisplayDriver(driverName);
  if (!self || !driver) return false;
  DisplaySystemData * d = DisplaySystem::Of(self);
  d->flags = fullScreen ? d->flags | displayFullScreen : d->flags & ~displayFullScreen;
  d->window = window;
  d->driver = driver;
  DisplayDriver::ClassData * driverData = DisplayDriver::ClassDataOf(driver);
  // driver, window and flags are stored first, so the driver's CreateDisplaySystem can read them
  // from the record. The driver stays recorded even when this fails, so Destruct still reaches it.
  if (!DisplayDriver::CreateDisplaySystem(driver, self)) {
    driverData->displaySystem = nullptr;
    return false;
  }
  // Only the first successful system is remembered; a later system made with the same driver
  // leaves the property as it is.
  if (!driverData->displaySystem) driverData->displaySystem = self;
  return true;
}

// Calls nest. For Lock, Lock, Unlock, Unlock, LockSystem runs on the first call and UnlockSystem
// on the last. The mutex is held even when false is answered, so every Lock needs its Unlock.
bool DisplaySystem_Lock(Instance * self) {
  if (!self) return false;
  DisplaySystemData * d = DisplaySystem::Of(self);
  Mutex::Wait(d->mutex);
  bool result = true;
  if (d->lockCount == 0 && d->driver) result = DisplayDriver::LockSystem(d->driver, self);
  d->lockCount++; /* also when the driver refused: Unlock undoes it */
  return result;
}

void DisplaySystem_Unlock(Instance * self) {
  if (!self) return;
  DisplaySystemData * d = DisplaySystem::Of(self);
  // lockCount is changed while the mutex is still held, and UnlockSystem runs before Release.
  // Another thread's Lock therefore cannot start LockSystem until the driver has unlocked.
  if (--d->lockCount == 0 && d->driver) DisplayDriver::UnlockSystem(d->driver, self);
  Mutex::Release(d->mutex);
}

/* The driver a system draws with; the frame-buffer driver for none. */
static Class * DriverOf(Instance * self) {
  // A null system, or one whose Create never set a driver, falls back to the frame-buffer driver.
  Class * driver = self ? DisplaySystem::Of(self)->driver : nullptr;
  return driver ? driver : GetLFBDriver();
}

Font DisplaySystem_LoadFont(Instance * self, const char * faceName, float size, FontFlags flags) {
  Class * driver = DriverOf(self);
  // The list is copied because the trimming below writes into each face name in place.
  char * list = zovra::sys::CopyString(faceName);
  if (!list || !driver) {
    eSystem_Delete(list);
    return nullptr;
  }
  char * faces[maxFaces];
  // Splits on commas into at most maxFaces names. For "Arial, Tahoma" the names are "Arial" and "
  // Tahoma", and the second is trimmed to "Tahoma" before it is tried.
  const int count = zovra::sys::TokenizeWith(list, maxFaces, faces, ",", true);
  Font font = nullptr;
  // The loop stops at the first face the driver loads; later names are never tried.
  for (int i = 0; i < count && !font; i++) {
    zovra::sys::TrimLSpaces(faces[i], faces[i]);
    zovra::sys::TrimRSpaces(faces[i], faces[i]);
    font = DisplayDriver::LoadFont(driver, self, faces[i], size, flags);
  }
  eSystem_Delete(list);
  return font;
}

void DisplaySystem_UnloadFont(Instance * self, Font font) {
  // Uses the same fallback as LoadFont, so a font loaded through a null system goes back to the
  // frame-buffer driver.
  if (Class * driver = DriverOf(self)) DisplayDriver::UnloadFont(driver, self, font);
}

void DisplaySystem_FontExtent(Instance * self, Font font, const char * text, int len, int * width, int * height) {
  // Unlike LoadFont, there is no frame-buffer fallback here. A null system, null text or a missing
  // driver zeroes the outputs, and either output pointer may be null.
  if (self && text && DisplaySystem::Of(self)->driver) {
    DisplayDriver::FontExtent(DisplaySystem::Of(self)->driver, self, font, text, len, width, height);
    return;
  }
  if (width) *width = 0;
  if (height) *height = 0;
}

/* OnCompare through the resource's class. */
static int CompareResources(Instance * a, Instance * b) { return zovra::com::CallOnCompare(a->_class, a, b); }

DisplaySystemResPtr * DisplaySystem_LoadResource(Instance * self, Instance * resource) {
  if (!self || !resource) return nullptr;
  DisplaySystemData * d = DisplaySystem::Of(self);
  DisplaySystemResPtr * entry = static_cast<DisplaySystemResPtr *>(d->resources.first);
  // Linear search for an entry whose copy has the same class and compares equal. The class test
  // comes first, so OnCompare only sees two instances of one class.
  for (; entry; entry = entry->next)
    if (entry->resource && entry->resource->_class == resource->_class && !CompareResources(resource, entry->resource))
      break;
  if (!entry) {
    // On a miss, a new entry and a fresh instance of the resource's class are made. If either
    // fails, nothing is added to the list.
    entry = reinterpret_cast<DisplaySystemResPtr *>(zovra::com::eInstance_New(DisplaySystemResPtrClass::_class));
    Instance * copy = entry ? zovra::com::eInstance_New(resource->_class) : nullptr;
    if (!copy) {
      eSystem_Delete(entry);
      return nullptr;
    }
    entry->resource = copy;
    d->resources.Add(entry);
    // The entry is listed before Load runs, with the system passed in.
    Resource::Load(copy, resource, self);
  }
  // Every call adds one reference to the copy, the first call too. For two equal resources there
  // is one entry, and the copy gains two references.
  zovra::com::eInstance_IncRef(entry->resource);
  Resource::Reference(resource, entry->resource);
  return entry;
}

void DisplaySystem_UnloadResource(Instance * self, Instance * resource, DisplaySystemResPtr * res) {
  // The caller's resource lets go of the copy first, even when self or res is null.
  if (resource) Resource::Dereference(resource);
  if (!self || !res) return;
  // A count of 1 marks the last user: the copy loses its reference and the entry leaves the
  // system's list. Otherwise only one reference is dropped.
  if (res->resource && res->resource->_refCount == 1) {
    zovra::com::eInstance_DecRef(res->resource);
    res->resource = nullptr;
    DisplaySystem::Of(self)->resources.Delete(res);
  } else if (res->resource) {
    zovra::com::eInstance_DecRef(res->resource);
  }
}

// Answers the system recorded by a successful Create and not yet destroyed; null when none is
// recorded.
Instance * GetDisplaySystem(const char * driverName) {
  Class * driver = GetDisplayDriver(driverName);
  return driver ? DisplayDriver::ClassDataOf(driver)->displaySystem : nullptr;
}
bool IsDriverPrinter(const char * driverName) {
  Class * driver = GetDisplayDriver(driverName);
  return driver && DisplayDriver::ClassDataOf(driver)->printer;
}
bool IsDriverTextMode(const char * driverName) {
  Class * driver = GetDisplayDriver(driverName);
  return driver && DisplayDriver::ClassDataOf(driver)->textMode;
}

/* ---- Registration ---- */

static bool DisplaySystem_CreateEntry(Instance * self, const char * driverName, void * window, bool fullScreen) {
  return DisplaySystem_Create(self, driverName, window, fullScreen);
}
// The registered LoadResource and UnloadResource pass the entry as void *; these wrappers convert
// it both ways.
static void * DisplaySystem_LoadResourceEntry(Instance * self, Instance * resource) {
  return DisplaySystem_LoadResource(self, resource);
}
static void DisplaySystem_UnloadResourceEntry(Instance * self, Instance * resource, void * res) {
  DisplaySystem_UnloadResource(self, resource, static_cast<DisplaySystemResPtr *>(res));
}

void DisplaySystem::Describe(ClassBuilder<DisplaySystem> & c) {
  // Only pixelFormat and flags are exposed as members; the rest of the record is reached through
  // the methods.
  c.Member("pixelFormat", "zovra::gfx::PixelFormat", &Data::pixelFormat);
  c.Member("flags", "zovra::gfx::DisplayFlags", &Data::flags);
  c.Method("bool Create(char * driverName, void * window, bool fullScreen)", DisplaySystem_CreateEntry);
  c.Method("bool Lock(void)", DisplaySystem_Lock);
  c.Method("void Unlock(void)", DisplaySystem_Unlock);
  c.Method("zovra::gfx::drivers::Font LoadFont(char * faceName, float size, zovra::gfx::FontFlags flags)",
           DisplaySystem_LoadFont);
  c.Method("void UnloadFont(zovra::gfx::drivers::Font font)", DisplaySystem_UnloadFont);
  c.Method("void FontExtent(zovra::gfx::drivers::Font font, byte * text, int len, int * width, int * height)",
           DisplaySystem_FontExtent);
  c.Method("void * LoadResource(zovra::gfx::Resource resource)", DisplaySystem_LoadResourceEntry);
  c.Method("void UnloadResource(zovra::gfx::Resource resource, zovra::gfx::DisplaySystemResPtr res)",
           DisplaySystem_UnloadResourceEntry);
}

bool RegisterDisplaySystemModule(Module * module) {
  using zovra::com::PublishFunction;
  using zovra::com::AsEntry;
  // Each registration is attempted even after an earlier one fails, because ok sits on the right
  // of &&. The result is true only when all five succeed.
  bool ok = zovra::com::RegisterRuntimeClass<DisplaySystemResPtrClass>(module) != nullptr;
  ok = zovra::com::RegisterRuntimeClass<DisplaySystem>(module) != nullptr && ok;
  ok = PublishFunction("zovra::gfx::GetDisplaySystem",
                       "zovra::gfx::DisplaySystem zovra::gfx::GetDisplaySystem(char * driverName)",
                       AsEntry(GetDisplaySystem), module, publicAccess) &&
       ok;
  ok = PublishFunction("zovra::gfx::IsDriverPrinter", "bool zovra::gfx::IsDriverPrinter(char * driverName)",
                       AsEntry(IsDriverPrinter), module, publicAccess) &&
       ok;
  ok = PublishFunction("zovra::gfx::IsDriverTextMode", "bool zovra::gfx::IsDriverTextMode(char * driverName)",
                       AsEntry(IsDriverTextMode), module, publicAccess) &&
       ok;
  return ok;
}

}  // namespace zovra::gfx
