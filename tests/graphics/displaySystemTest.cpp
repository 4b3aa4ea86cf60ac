/* Display systems and displays through a recording test driver: drivers by name, creation and
   the driver's displaySystem property, both locks, fonts by face list, shared resources,
   surfaces and grabs, and create/destroy loops that must leave no block behind. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/display.h"
#include "system/mutex.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace {

/* What the recording driver saw, and how it answers. */
struct Recording {
  // Counts of each driver call the test watches; SetUp resets the whole record before every test.
  int createSystem = 0, destroySystem = 0, lockSystem = 0, unlockSystem = 0, lock = 0, unlock = 0;
  int createDisplay = 0, destroyDisplay = 0, grab = 0, releaseSurface = 0;
  std::vector<std::string> faces;
  // The box last passed to GetSurface, so tests can check the coordinates the driver was given.
  Box surfaceBox{};
  bool failCreate = false, failSurface = false;
  // LoadFont succeeds only for this face; every other face is recorded and refused.
  const char * loadableFace = "Second";
} rec;

// A failing create returns before driverData is set, so that system's destructor does not call
// DestroyDisplaySystem.
bool Rec_CreateDisplaySystem(Instance * system) {
  rec.createSystem++;
  if (rec.failCreate) return false;
  DisplaySystem::Of(system)->driverData = &rec; /* the destructor asks the driver only then */
  return true;
}
void Rec_DestroyDisplaySystem(Instance *) { rec.destroySystem++; }
// The pre-increment counts the call and always yields true, as the counter starts at 0.
bool Rec_LockSystem(Instance *) { return ++rec.lockSystem > 0; }
void Rec_UnlockSystem(Instance *) { rec.unlockSystem++; }
bool Rec_Lock(Instance *) { return ++rec.lock > 0; }
void Rec_Unlock(Instance *) { rec.unlock++; }
bool Rec_CreateDisplay(Instance *) { return ++rec.createDisplay > 0; }
void Rec_DestroyDisplay(Instance *) { rec.destroyDisplay++; }
// Records each face in the order it was tried, and returns the record's address as the font for
// the one face it accepts.
Font Rec_LoadFont(Instance *, const char * face, float, FontFlags) {
  rec.faces.push_back(face);
  return rec.faces.back() == rec.loadableFace ? (Font)&rec : nullptr;
}
// Copies the box before deciding to fail, so a refused surface still shows what it was asked for.
bool Rec_GetSurface(Instance *, Instance *, int, int, Box * box) {
  rec.surfaceBox = *box;
  return !rec.failSurface;
}
void Rec_ReleaseSurface(Instance *, Instance *) { rec.releaseSurface++; }
bool Rec_GrabScreen(Instance *, Instance *, int, int, uint, uint) { return ++rec.grab > 0; }

// Overrides only the slots the tests count, and takes the name "Recorder" that the tests create
// systems with.
struct RecordingDriver : RuntimeClass<RecordingDriver> {
  static constexpr ClassDeclaration declaration{"test::RecordingDisplayDriver", "zovra::gfx::DisplayDriver",
                                                zovra::com::normalClass, zovra::com::publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<RecordingDriver> & c) {
    c.ClassLevelValue(DisplayDriver::name, "Recorder");
    c.Override(DisplayDriver::CreateDisplaySystem, Rec_CreateDisplaySystem);
    c.Override(DisplayDriver::DestroyDisplaySystem, Rec_DestroyDisplaySystem);
    c.Override(DisplayDriver::LockSystem, Rec_LockSystem);
    c.Override(DisplayDriver::UnlockSystem, Rec_UnlockSystem);
    c.Override(DisplayDriver::Lock, Rec_Lock);
    c.Override(DisplayDriver::Unlock, Rec_Unlock);
    c.Override(DisplayDriver::CreateDisplay, Rec_CreateDisplay);
    c.Override(DisplayDriver::DestroyDisplay, Rec_DestroyDisplay);
    c.Override(DisplayDriver::LoadFont, Rec_LoadFont);
    c.Override(DisplayDriver::GetSurface, Rec_GetSurface);
    c.Override(DisplayDriver::ReleaseSurface, Rec_ReleaseSurface);
    c.Override(DisplayDriver::GrabScreen, Rec_GrabScreen);
  }
};

/* A resource whose descriptions are equal when their keys are; it counts what it is told. */
struct KeyedResource : RuntimeClass<KeyedResource> {
  static constexpr ClassDeclaration declaration{"test::KeyedResource", "zovra::gfx::Resource", zovra::com::normalClass,
                                                zovra::com::publicAccess};
  // The key decides equality; loads and copy are what the tests read back.
  struct Data {
    int key;
    int loads;       /* Load calls on this copy */
    Instance * copy; /* what Reference gave; null after Dereference */
  };
  // Counts destructions of every instance, so tests reset it before the part they measure.
  static inline int deleted = 0;
  static void Destruct(Instance *) { deleted++; }
  // A difference of zero means equal, which is what lets two descriptions with key 7 share one
  // copy.
  static int Compare(zovra::com::Class *, Instance * a, Instance * b) { return Of(a)->key - Of(b)->key; }
  // Gives the shared copy the description's key and counts the call on the copy.
  static void Load(Instance * self, Instance * from, Instance *) {
    Of(self)->key = Of(from)->key;
    Of(self)->loads++;
  }
  // Each description records the copy it was given, and Dereference clears that, so the tests can
  // see each hand-out and its release.
  static void Reference(Instance * self, Instance * copy) { Of(self)->copy = copy; }
  static void Dereference(Instance * self) { Of(self)->copy = nullptr; }
  static void Describe(ClassBuilder<KeyedResource> & c) {
    c.Member("key", "int", &Data::key);
    c.Member("loads", "int", &Data::loads);
    c.Member("copy", "void *", &Data::copy);
    c.OnCompare(Compare);
    c.Override(Resource::Load, Load);
    c.Override(Resource::Reference, Reference);
    c.Override(Resource::Dereference, Dereference);
  }
};

class DisplaySystemTest : public GraphicsFixture {
 protected:
  // rec is global, so it is reset before the classes are registered.
  void SetUp() override {
    GraphicsFixture::SetUp();
    rec = Recording{};
    /* Systems and displays make their locks; the runtime registers Mutex long before. */
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
    ASSERT_NE(zovra::com::RegisterRuntimeClass<RecordingDriver>(app), nullptr);
    ASSERT_NE(zovra::com::RegisterRuntimeClass<KeyedResource>(app), nullptr);
  }
  // Drops every reference Held took before the fixture tears down the runtime.
  void TearDown() override {
    for (Instance * i : held) zovra::com::eInstance_DecRef(i);
    held.clear();
    GraphicsFixture::TearDown();
  }
  // Takes a reference and records the instance so that TearDown releases it even when an assertion
  // ends the test early.
  Instance * Held(Instance * i) {
    zovra::com::eInstance_IncRef(i);
    held.push_back(i);
    return i;
  }
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value.
  Instance * NewSystem(const char * driver = "Recorder") {
    Instance * system = Held(DisplaySystem::New());
    EXPECT_TRUE(DisplaySystem_Create(system, driver, nullptr, false));
    return system;
  }
  std::vector<Instance *> held;
};

// Names match exactly and case matters; an empty name, a null name, or an unknown one all find
// nothing.
TEST_F(DisplaySystemTest, DriversAreFoundByTheirExactName) {
  EXPECT_EQ(GetDisplayDriver("LFB"), GetLFBDriver());
  EXPECT_EQ(GetDisplayDriver("Recorder"), RecordingDriver::_class);
  EXPECT_EQ(GetDisplayDriver("lfb"), nullptr);
  EXPECT_EQ(GetDisplayDriver(""), nullptr);
  EXPECT_EQ(GetDisplayDriver(nullptr), nullptr);
  EXPECT_FALSE(IsDriverPrinter("Recorder"));
  EXPECT_FALSE(IsDriverTextMode("nothing"));
  EXPECT_EQ(GetDisplaySystem("nothing"), nullptr);
}

TEST_F(DisplaySystemTest, CreateRecordsTheFirstSystemOfItsDriver) {
  Instance * unknown = Held(DisplaySystem::New());
  // With an unknown driver, Create fails before it stores either the driver or the full-screen
  // flag.
  EXPECT_FALSE(DisplaySystem_Create(unknown, "GDI?", nullptr, true));
  EXPECT_EQ(DisplaySystem::Of(unknown)->driver, nullptr);
  EXPECT_EQ(DisplaySystem::Of(unknown)->flags, 0u);

  Instance * first = NewSystem();
  Instance * second = NewSystem();
  // The property keeps the first live system of the driver; the second does not replace it.
  EXPECT_EQ(GetDisplaySystem("Recorder"), first);
  /* A failed Create clears the property even while the first system lives. */
  rec.failCreate = true;
  Instance * failed = Held(DisplaySystem::New());
  EXPECT_FALSE(DisplaySystem_Create(failed, "Recorder", nullptr, true));
  EXPECT_EQ(DisplaySystem::Of(failed)->driver, RecordingDriver::_class);
  EXPECT_EQ(DisplaySystem::Of(failed)->flags & displayFullScreen, displayFullScreen);
  EXPECT_EQ(GetDisplaySystem("Recorder"), nullptr);
  rec.failCreate = false;
  Instance * third = Held(DisplaySystem::New());
  ASSERT_TRUE(DisplaySystem_Create(third, "Recorder", nullptr, false));
  // After the failure, the next successful Create is recorded even though first and second are
  // still alive.
  EXPECT_EQ(GetDisplaySystem("Recorder"), third);
  (void)second;
  /* Destroying the recorded system clears the property. */
  held.erase(std::find(held.begin(), held.end(), third));
  zovra::com::eInstance_DecRef(third);
  EXPECT_EQ(GetDisplaySystem("Recorder"), nullptr);
}

TEST_F(DisplaySystemTest, LocksCallTheDriverAtTheOutermostLevel) {
  Instance * system = NewSystem();
  // The second lock only nests: the driver sees one LockSystem and, after both unlocks, one
  // UnlockSystem.
  EXPECT_TRUE(DisplaySystem_Lock(system));
  EXPECT_TRUE(DisplaySystem_Lock(system));
  DisplaySystem_Unlock(system);
  DisplaySystem_Unlock(system);
  EXPECT_EQ(rec.lockSystem, 1);
  EXPECT_EQ(rec.unlockSystem, 1);

  Instance * display = Held(Display::New());
  // Without a system the display cannot lock, and no driver call is made.
  EXPECT_FALSE(Display_Lock(display, true)); /* no system: nothing taken */
  ASSERT_TRUE(Display_Create(display, system, nullptr));
  EXPECT_EQ(DisplaySystem::Of(system)->displayCount, 1);
  // A display lock with true also takes the system lock; lockCount shows the nesting depth, which
  // is 2 here.
  EXPECT_TRUE(Display_Lock(display, true));
  EXPECT_TRUE(Display_Lock(display, true));
  EXPECT_EQ(DisplaySystem::Of(system)->lockCount, 2);
  Display_Unlock(display);
  Display_Unlock(display);
  EXPECT_EQ(rec.lock, 1);
  EXPECT_EQ(rec.unlock, 1);
  EXPECT_EQ(rec.lockSystem, 2);
  EXPECT_EQ(rec.unlockSystem, 2);
  EXPECT_EQ(DisplaySystem::Of(system)->lockCount, 0);
  // A lock with false calls neither the driver's Lock nor changes lockCount.
  EXPECT_TRUE(Display_Lock(display, false));
  Display_Unlock(display);
  EXPECT_EQ(rec.lock, 1);
  EXPECT_EQ(DisplaySystem::Of(system)->lockCount, 0);
}

TEST_F(DisplaySystemTest, FontsAreTriedByFaceList) {
  Instance * system = NewSystem();
  // The list is split at commas; spaces around each face are trimmed but the tab is not, and
  // trying stops at the first face that loads, so Fourth is never asked for.
  EXPECT_EQ(DisplaySystem_LoadFont(system, " First ,\tThird, Second ,Fourth", 10, 0), (Font)&rec);
  EXPECT_EQ(rec.faces, (std::vector<std::string>{"First", "\tThird", "Second"}));

  rec.faces.clear();
  std::string many;
  for (int i = 0; i < 40; i++) many += "Face" + std::to_string(i) + ",";
  // Forty faces are listed, but only the first 32 are tried before giving up.
  EXPECT_EQ(DisplaySystem_LoadFont(system, many.c_str(), 10, 0), nullptr);
  EXPECT_EQ(rec.faces.size(), 32u);
  EXPECT_EQ(DisplaySystem_LoadFont(system, nullptr, 10, 0), nullptr);
  /* The frame-buffer driver loads no font; a null system uses it. */
  EXPECT_EQ(DisplaySystem_LoadFont(nullptr, "Second", 10, 0), nullptr);
  int w = 5, h = 5;
  DisplaySystem_FontExtent(nullptr, nullptr, "text", 4, &w, &h);
  // With no font, the extent is reported as zero in both directions, replacing the 5s.
  EXPECT_EQ(w + h, 0);
}

TEST_F(DisplaySystemTest, EqualResourcesShareOneCopy) {
  Instance * system = NewSystem();
  Instance * a = Held(KeyedResource::New());
  Instance * b = Held(KeyedResource::New());
  Instance * other = Held(KeyedResource::New());
  KeyedResource::Of(a)->key = KeyedResource::Of(b)->key = 7;
  KeyedResource::Of(other)->key = 8;
  // Reset after the three instances are made, so only deletions caused by unloading are counted.
  KeyedResource::deleted = 0;

  DisplaySystemResPtr * ea = DisplaySystem_LoadResource(system, a);
  DisplaySystemResPtr * eb = DisplaySystem_LoadResource(system, b);
  DisplaySystemResPtr * eo = DisplaySystem_LoadResource(system, other);
  ASSERT_NE(ea, nullptr);
  // Keys 7 and 7 compare equal, so both loads return the same entry; key 8 gets its own.
  EXPECT_EQ(ea, eb);
  EXPECT_NE(ea, eo);
  // One reference per description that loaded it, but the copy was loaded only once.
  EXPECT_EQ(ea->resource->_refCount, 2);
  EXPECT_EQ(KeyedResource::Of(ea->resource)->loads, 1);
  EXPECT_EQ(KeyedResource::Of(a)->copy, ea->resource);
  EXPECT_EQ(KeyedResource::Of(b)->copy, ea->resource);

  // The first unload releases a's reference; the copy survives while b still holds it.
  DisplaySystem_UnloadResource(system, a, ea);
  EXPECT_EQ(KeyedResource::Of(a)->copy, nullptr);
  EXPECT_EQ(KeyedResource::deleted, 0);
  DisplaySystem_UnloadResource(system, b, eb);
  EXPECT_EQ(KeyedResource::deleted, 1);
  DisplaySystem_UnloadResource(system, other, eo);
  EXPECT_EQ(KeyedResource::deleted, 2);
  // Each entry is removed once its last holder unloads it.
  EXPECT_EQ(DisplaySystem::Of(system)->resources.count, 0);
}

TEST_F(DisplaySystemTest, SurfacesStartAtTheirOriginClippedToTheDisplay) {
  Instance * system = NewSystem();
  Instance * display = Held(Display::New());
  ASSERT_TRUE(Display_Create(display, system, nullptr));
  Display::Of(display)->width = 100;
  Display::Of(display)->height = 50;
  const Box clip{0, 0, 99, 49};
  // At offset (10, 20) on a 100 by 50 display, the surface is 90 by 30: the width and height left
  // from the origin to the clip's far edge.
  Instance * surface = Display_GetSurface(display, 10, 20, &clip);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(Surface::Of(surface)->width, 90);
  EXPECT_EQ(Surface::Of(surface)->height, 30);
  EXPECT_EQ(Surface::Of(surface)->display, display);
  EXPECT_EQ(Surface::Of(surface)->blitTint, 0xFFFFFFFFu);
  EXPECT_TRUE(Surface::Of(surface)->blend);
  // The driver gets the box in surface coordinates, running from 0 to the size minus one.
  EXPECT_EQ(rec.surfaceBox.left, 0);
  EXPECT_EQ(rec.surfaceBox.top, 0);
  EXPECT_EQ(rec.surfaceBox.right, 89);
  EXPECT_EQ(rec.surfaceBox.bottom, 29);
  // Dropping the last reference to the surface is what calls ReleaseSurface.
  zovra::com::eInstance_DecRef(surface);
  EXPECT_EQ(rec.releaseSurface, 1);

  rec.failSurface = true;
  // When the driver refuses, no surface is returned, yet ReleaseSurface still runs, which makes
  // the count 2.
  EXPECT_EQ(Display_GetSurface(display, 0, 0, &clip), nullptr);
  EXPECT_EQ(rec.releaseSurface, 2);
}

TEST_F(DisplaySystemTest, GrabOfNothingFreesTheBitmap) {
  Instance * system = NewSystem();
  Instance * display = Held(Display::New());
  ASSERT_TRUE(Display_Create(display, system, nullptr));
  Instance * bitmap = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(bitmap, nullptr, 4, 4, 0, PixelFormat::pixelFormat888, false));
  // A grab of zero width fails without calling the driver and leaves the bitmap without a picture.
  EXPECT_FALSE(Display_Grab(display, bitmap, 0, 0, 0, 4));
  EXPECT_EQ(rec.grab, 0);
  EXPECT_EQ(Bitmap::Of(bitmap)->picture, nullptr);
  EXPECT_TRUE(Display_Grab(display, bitmap, 0, 0, 4, 4));
  EXPECT_EQ(rec.grab, 1);
}

TEST_F(DisplaySystemTest, CreateAndDestroyLeaveNoBlocks) {
  const Box clip{0, 0, 63, 63};
  // One full cycle: a system, a display, a surface and a resource that is loaded and unloaded,
  // each released in reverse order; return values are ignored, since only what is left over is
  // measured.
  auto round = [&] {
    Instance * system = DisplaySystem::New();
    zovra::com::eInstance_IncRef(system);
    DisplaySystem_Create(system, "Recorder", nullptr, false);
    Instance * display = Display::New();
    zovra::com::eInstance_IncRef(display);
    Display_Create(display, system, nullptr);
    Display::Of(display)->width = Display::Of(display)->height = 64;
    zovra::com::eInstance_DecRef(Display_GetSurface(display, 3, 3, &clip));
    Instance * resource = KeyedResource::New();
    zovra::com::eInstance_IncRef(resource);
    DisplaySystem_UnloadResource(system, resource, DisplaySystem_LoadResource(system, resource));
    zovra::com::eInstance_DecRef(resource);
    zovra::com::eInstance_DecRef(display);
    zovra::com::eInstance_DecRef(system);
  };
  round(); /* first use may set up lasting state */
  // The count is taken after the first round, so state set up once on first use is not taken for a
  // leak.
  const int before = LivePooledBlocks();
  for (int i = 0; i < 50; i++) round();
  EXPECT_EQ(LivePooledBlocks(), before);
  // Every created display and system must have been destroyed through the driver.
  EXPECT_EQ(rec.createDisplay, rec.destroyDisplay);
  EXPECT_EQ(rec.createSystem, rec.destroySystem);
}

}  // namespace
