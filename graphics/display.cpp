/* Displays: the operations passed to the system's driver, the rendering lock and surfaces; the
 * flag and option types registered with them.
 */
#include "graphics/display.h"

#include "graphics/bitmap.h"
#include "object/registry/registry.h"
#include "system/mutex.h"

namespace zovra::gfx {

using zovra::sys::Mutex;

namespace {

// Describes the bits of the value the display's flags property reports. That value comes from the
// display system's flags, so these names apply to the system rather than to one display.
struct DisplayFlagsClass : RuntimeClass<DisplayFlagsClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::DisplayFlags", "uint32", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"fullScreen", "bool", 1, 0}, {"flipping", "bool", 1, 1},
                                      {"alpha", "bool", 1, 2},      {"memBackBuffer", "bool", 1, 3},
                                      {"text", "bool", 1, 4},       {"scrolling", "bool", 1, 5},
                                      {"printer", "bool", 1, 6}};
};
struct FontFlagsClass : RuntimeClass<FontFlagsClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::FontFlags", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"bold", "bool", 1, 0}, {"italic", "bool", 1, 1}, {"underline", "bool", 1, 2}};
};
// No RenderState entry has the value 0, so a zero state names no entry.
struct RenderStateClass : RuntimeClass<RenderStateClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::RenderState", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"fillMode", 1},  {"depthTest", 2}, {"depthWrite", 3}, {"fogDensity", 4},
                                         {"fogColor", 5},  {"blend", 6},     {"ambient", 7},    {"alphaWrite", 8},
                                         {"antiAlias", 9}, {"vSync", 10}};
};
struct FillModeValueClass : RuntimeClass<FillModeValueClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::FillModeValue", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"solid", 0}, {"wireframe", 1}};
};
struct AlignmentClass : RuntimeClass<AlignmentClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Alignment", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"left", 0}, {"right", 1}, {"center", 2}};
};
struct ClearTypeClass : RuntimeClass<ClearTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ClearType", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"colorBuffer", 0}, {"depthBuffer", 1}, {"colorAndDepth", 2}};
};

/* Kept for printer drivers, which read it when a printed display is made. */
const char * printingDocumentName = nullptr;

}  // namespace

void SetPrintingDocumentName(const char * name) { printingDocumentName = name; }
const char * GetPrintingDocumentName() { return printingDocumentName; }

/* The driver of the display's system; displays are given a system before they are used. */
static Class * DriverOf(Instance * self) {
  // A display whose system is null gets a null driver here. Each forwarding operation below then
  // does nothing or answers false.
  Instance * system = Display::Of(self)->displaySystem;
  return system ? DisplaySystem::Of(system)->driver : nullptr;
}

// A failed mutex makes construction fail, so a constructed display always has a rendering lock for
// Display_Lock to wait on.
bool Display::Construct(Instance * self) {
  Of(self)->mutex = Mutex::New();
  return Of(self)->mutex != nullptr;
}

void Display::Destruct(Instance * self) {
  DisplayData * d = Of(self);
  if (d->displaySystem) {
    // This undoes the increment in Display_Create, which happens even when the driver's
    // CreateDisplay fails. DestroyDisplay is likewise called whenever a driver is found, whatever
    // CreateDisplay answered.
    DisplaySystem::Of(d->displaySystem)->displayCount--;
    if (Class * driver = DriverOf(self)) DisplayDriver::DestroyDisplay(driver, self);
  }
  if (d->mutex) Mutex::DeleteBlock(d->mutex);
  // Cleared so that nothing later finds a deleted mutex through the display.
  d->mutex = nullptr;
}

bool Display_Create(Instance * self, Instance * displaySystem, void * window) {
  if (!self || !displaySystem) return false;
  DisplayData * d = Display::Of(self);
  d->displaySystem = displaySystem;
  d->window = window;
  // The system counts the display before any driver is looked up. A system with no driver still
  // counts it, and Create then answers false.
  DisplaySystem::Of(displaySystem)->displayCount++;
  Class * driver = DriverOf(self);
  return driver && DisplayDriver::CreateDisplay(driver, self);
}

bool Display_Resize(Instance * self, int width, int height) {
  Class * driver = DriverOf(self);
  return driver && DisplayDriver::DisplaySize(driver, self, width, height);
}
void Display_Position(Instance * self, int x, int y) {
  if (Class * driver = DriverOf(self)) DisplayDriver::DisplayPosition(driver, self, x, y);
}
void Display_StartUpdate(Instance * self) {
  if (Class * driver = DriverOf(self)) DisplayDriver::StartUpdate(driver, self);
}
void Display_EndUpdate(Instance * self) {
  if (Class * driver = DriverOf(self)) DisplayDriver::EndUpdate(driver, self);
}
void Display_NextPage(Instance * self) {
  if (Class * driver = DriverOf(self)) DisplayDriver::NextPage(driver, self);
}
void Display_RestorePalette(Instance * self) {
  if (Class * driver = DriverOf(self)) DisplayDriver::RestorePalette(driver, self);
}
void Display_Scroll(Instance * self, const Box * scroll, int x, int y, Instance * dirty) {
  // The scroll box is copied before the driver is checked, so `scroll` must not be null even when
  // there is no driver. The driver may change its copy without touching the caller's box.
  Box box = *scroll;
  if (Class * driver = DriverOf(self)) DisplayDriver::Scroll(driver, self, &box, x, y, dirty);
}
void Display_Update(Instance * self, const Box * updateBox) {
  // The same copy rule as Scroll: `updateBox` is read before the driver check and must not be
  // null.
  Box box = *updateBox;
  if (Class * driver = DriverOf(self)) DisplayDriver::Update(driver, self, &box);
}
void Display_SetPalette(Instance * self, ColorAlpha * palette, bool colorMatch) {
  if (Class * driver = DriverOf(self)) DisplayDriver::SetPalette(driver, self, palette, colorMatch);
}

bool Display_Lock(Instance * self, bool render) {
  DisplayData * d = self ? Display::Of(self) : nullptr;
  if (!d || !d->displaySystem) return false;
  if (!DisplaySystem_Lock(d->displaySystem)) return false; /* the level stays taken: Unlock gives it back */
  if (!render) return true;
  // The rendering lock is taken before lockCount is read or changed. lockCount is only changed
  // while the mutex is held.
  Mutex::Wait(d->mutex);
  bool result = true;
  // Only the outermost rendering lock reaches the driver. For example, two nested Lock(true) calls
  // take the count from 0 to 1 (calling driver Lock) and then to 2 (not calling it). Two Unlocks
  // take it back to 1 without the driver and then to 0 with driver Unlock.
  if (d->lockCount == 0) {
    Class * driver = DriverOf(self);
    result = driver && DisplayDriver::Lock(driver, self);
  }
  // The count and the mutex stay taken even when the driver's Lock fails. A false answer from a
  // render lock therefore still needs its Unlock to give both back.
  d->lockCount++;
  return result;
}

void Display_Unlock(Instance * self) {
  if (!self) return;
  DisplayData * d = Display::Of(self);
  // One rendering level and the mutex are given back only while a level is held. A display locked
  // without `render` skips this and only gives back the system level.
  if (d->lockCount > 0) {
    if (--d->lockCount == 0)
      if (Class * driver = DriverOf(self)) DisplayDriver::Unlock(driver, self);
    Mutex::Release(d->mutex);
  }
  // One system level is given back for each Unlock, matching the level Display_Lock takes and
  // keeps even when a later step fails.
  if (d->displaySystem) DisplaySystem_Unlock(d->displaySystem);
}

void Display_FontExtent(Instance * self, Font font, const char * text, int len, int * width, int * height) {
  DisplaySystem_FontExtent(self ? Display::Of(self)->displaySystem : nullptr, font, text, len, width, height);
}

bool Display_Grab(Instance * self, Instance * bitmap, int x, int y, int w, int h) {
  Class * driver = self ? DriverOf(self) : nullptr;
  // An empty area never reaches the driver. Every path that does not answer true frees the
  // bitmap's storage.
  if (w > 0 && h > 0 && bitmap && driver && DisplayDriver::GrabScreen(driver, self, bitmap, x, y, w, h)) return true;
  if (bitmap) Bitmap_Free(bitmap);
  return false;
}

Instance * Display_GetSurface(Instance * self, int x, int y, const Box * clip) {
  Class * driver = self ? DriverOf(self) : nullptr;
  Instance * surface = driver ? Surface::New() : nullptr;
  if (!surface) return nullptr;
  // This reference is the one the caller releases. When the driver refuses the surface, it is
  // dropped again below.
  zovra::com::eInstance_IncRef(surface);
  DisplayData * d = Display::Of(self);
  /* The display's whole area in the surface's coordinates, whose origin is (x, y). */
  Box box{-x, -y, (int)((int64)d->width - 1 - x), (int)((int64)d->height - 1 - y)};
  box.Clip(clip);
  SurfaceData * s = Surface::Of(surface);
  // The size runs from (x, y) to the display's right and bottom edges. A negative x therefore
  // gives more than the display's width, for example 650 for x -10 on a 640-wide display.
  s->width = (int)((int64)d->width - x);
  s->height = (int)((int64)d->height - y);
  s->driver = driver;
  s->displaySystem = d->displaySystem;
  s->display = self;
  // The driver receives the box after clipping to both `clip` and the display's area.
  if (DisplayDriver::GetSurface(driver, self, surface, x, y, &box)) return surface;
  zovra::com::eInstance_DecRef(surface);
  return nullptr;
}

/* ---- Registration ---- */

static Instance * Display_GetDisplaySystem(Instance * self) { return Display::Of(self)->displaySystem; }
static void * Display_GetSystemWindow(Instance * self) { return Display::Of(self)->window; }
// alphaBlend is stored as a bool32 and reported as a bool by comparing it with 0. The setter
// stores the bool as given.
static bool Display_GetAlphaBlend(Instance * self) { return Display::Of(self)->alphaBlend != 0; }
static void Display_SetAlphaBlend(Instance * self, bool value) { Display::Of(self)->alphaBlend = value; }
static bool Display_GetUseSharedMemory(Instance * self) { return Display::Of(self)->useSharedMemory != 0; }
static void Display_SetUseSharedMemory(Instance * self, bool value) { Display::Of(self)->useSharedMemory = value; }
static uint Display_GetFlags(Instance * self) {
  Instance * system = Display::Of(self)->displaySystem;
  // Without a system, no flags are set.
  return system ? DisplaySystem::Of(system)->flags : 0;
}
static PixelFormat Display_GetPixelFormat(Instance * self) {
  Instance * system = Display::Of(self)->displaySystem;
  // Without a system, the display reports pixelFormat4.
  return system ? DisplaySystem::Of(system)->pixelFormat : PixelFormat::pixelFormat4;
}
// The registered signatures take boxes by value. These entries receive the value and pass its
// address on to the pointer-taking functions.
static void Display_ScrollEntry(Instance * self, Box scroll, int x, int y, Instance * dirty) {
  Display_Scroll(self, &scroll, x, y, dirty);
}
static void Display_UpdateEntry(Instance * self, Box updateBox) { Display_Update(self, &updateBox); }
static Instance * Display_GetSurfaceEntry(Instance * self, int x, int y, Box clip) {
  return Display_GetSurface(self, x, y, &clip);
}

// The signature strings list parameters in the same order as the C functions they are bound to. A
// property given nullptr as its setter is read-only, so displaySystem, systemWindow, flags and
// pixelFormat cannot be set.
void Display::Describe(ClassBuilder<Display> & c) {
  c.Member("width", "int", &Data::width);
  c.Member("height", "int", &Data::height);
  c.Member("driverData", "void *", &Data::driverData);
  c.Method("bool Create(zovra::gfx::DisplaySystem displaySystem, void * window)", Display_Create);
  c.Method("bool Resize(int width, int height)", Display_Resize);
  c.Method("void Position(int x, int y)", Display_Position);
  c.Method("void StartUpdate(void)", Display_StartUpdate);
  c.Method("void EndUpdate(void)", Display_EndUpdate);
  c.Method("void NextPage(void)", Display_NextPage);
  c.Method("void RestorePalette(void)", Display_RestorePalette);
  c.Method("void Scroll(zovra::sys::Box scroll, int x, int y, zovra::gui::Extent dirty)", Display_ScrollEntry);
  c.Method("void Update(zovra::sys::Box updateBox)", Display_UpdateEntry);
  c.Method("void SetPalette(zovra::gfx::ColorAlpha * palette, bool colorMatch)", Display_SetPalette);
  c.Method("bool Lock(bool render)", Display_Lock);
  c.Method("void Unlock(void)", Display_Unlock);
  c.Method("void FontExtent(zovra::gfx::drivers::Font font, char * text, int len, int * width, int * height)",
           Display_FontExtent);
  c.Method("bool Grab(zovra::gfx::Bitmap bitmap, int x, int y, int w, int h)", Display_Grab);
  c.Method("zovra::gfx::Surface GetSurface(int x, int y, zovra::sys::Box clip)", Display_GetSurfaceEntry);
  c.Property<nullptr, Display_GetDisplaySystem>(displaySystem);
  c.Property<nullptr, Display_GetSystemWindow>(systemWindow);
  c.Property<Display_SetAlphaBlend, Display_GetAlphaBlend>(alphaBlend);
  c.Property<Display_SetUseSharedMemory, Display_GetUseSharedMemory>(useSharedMemory);
  c.Property<nullptr, Display_GetFlags>(flags);
  c.Property<nullptr, Display_GetPixelFormat>(pixelFormat);
}

bool RegisterDisplayClasses(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  // Every registration step runs even after an earlier one fails, because each call comes before
  // `&& ok`. The answer is false if any step failed.
  bool ok = RegisterRuntimeClass<DisplayFlagsClass>(module) != nullptr;
  ok = RegisterRuntimeClass<FontFlagsClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<RenderStateClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<FillModeValueClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<AlignmentClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<ClearTypeClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<Display>(module) != nullptr && ok;
  // The values are published as the text "8" and "16".
  ok = zovra::com::PublishDefine("textCellW", "8", module, publicAccess) && ok;
  ok = zovra::com::PublishDefine("textCellH", "16", module, publicAccess) && ok;
  ok = zovra::com::PublishFunction("zovra::gfx::SetPrintingDocumentName",
                                   "void zovra::gfx::SetPrintingDocumentName(String name)",
                                   zovra::com::AsEntry(SetPrintingDocumentName), module, publicAccess) &&
       ok;
  return ok;
}

}  // namespace zovra::gfx
