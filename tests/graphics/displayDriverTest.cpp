/* DisplayDriver's slots and class properties, and finding drivers by name. */
#include <gtest/gtest.h>

#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Class;

namespace {

// No state beyond the shared graphics fixture.
class DisplayDriverTest : public GraphicsFixture {};

// Pins each of the fifty driver slots to its method id, so reordering the slots breaks this test.
TEST_F(DisplayDriverTest, FiftySlotsInOrderAfterTheRootTen) {
  static const char * const order[] = {"CreateDisplaySystem",
                                       "DestroyDisplaySystem",
                                       "CreateDisplay",
                                       "DestroyDisplay",
                                       "DisplaySize",
                                       "DisplayPosition",
                                       "SetPalette",
                                       "RestorePalette",
                                       "StartUpdate",
                                       "Scroll",
                                       "Update",
                                       "EndUpdate",
                                       "AllocateBitmap",
                                       "FreeBitmap",
                                       "LockSystem",
                                       "UnlockSystem",
                                       "Lock",
                                       "Unlock",
                                       "GetSurface",
                                       "GetBitmapSurface",
                                       "ReleaseSurface",
                                       "Clip",
                                       "GrabScreen",
                                       "ConvertBitmap",
                                       "MakeDDBitmap",
                                       "LoadFont",
                                       "UnloadFont",
                                       "SetForeground",
                                       "SetBackground",
                                       "LineStipple",
                                       "GetPixel",
                                       "PutPixel",
                                       "DrawLine",
                                       "Rectangle",
                                       "Area",
                                       "Clear",
                                       "Blit",
                                       "Stretch",
                                       "Filter",
                                       "BlitDI",
                                       "StretchDI",
                                       "FilterDI",
                                       "TextFont",
                                       "TextOpacity",
                                       "WriteText",
                                       "TextExtent",
                                       "FontExtent",
                                       "DrawingChar",
                                       "NextPage",
                                       "SetBlitTint"};
  // Keeps the list and the loop bound of 50 in step.
  static_assert(sizeof order / sizeof order[0] == 50);
  Class * driver = zovra::com::eSystem_FindClass(app, "zovra::gfx::DisplayDriver");
  ASSERT_NE(driver, nullptr);
  // 60 entries: the ten root slots before the fifty listed here.
  EXPECT_EQ(driver->vTblSize, 60);
  for (int i = 0; i < 50; i++) {
    zovra::com::Method * method = zovra::com::eClass_FindMethod(driver, order[i], app);
    ASSERT_NE(method, nullptr) << order[i];
    // Slot i of the list must have id 10 + i, directly after the root slots.
    EXPECT_EQ(method->vid, 10 + i) << order[i];
  }
}

// Lookup is by the class-level name property, compared case-sensitively.
TEST_F(DisplayDriverTest, FindsTheFrameBufferDriverByItsExactName) {
  Class * lfb = GetDisplayDriver("LFB");
  ASSERT_NE(lfb, nullptr);
  EXPECT_EQ(lfb, zovra::com::eSystem_FindClass(app, "zovra::gfx::drivers::LFBDisplayDriver"));
  EXPECT_EQ(GetDisplayDriver("lfb"), nullptr);
  /* The GDI driver, a direct subclass too, is found by its own name, in its own case. */
  ASSERT_NE(GetDisplayDriver("GDI"), nullptr);
  EXPECT_EQ(GetDisplayDriver("GDI"), zovra::com::eSystem_FindClass(app, "zovra::gfx::drivers::GDIDisplayDriver"));
  EXPECT_EQ(GetDisplayDriver("gdi"), nullptr);
  // A null name finds nothing; it must not be compared.
  EXPECT_EQ(GetDisplayDriver(nullptr), nullptr);
  // The name property holds a string pointer stored as an integer, so it is read back through
  // intptr.
  EXPECT_STREQ(reinterpret_cast<const char *>((intptr)zovra::com::eClass_GetProperty(lfb, "name")), "LFB");
  // The printer and displaySystem properties of the frame-buffer driver both read 0 here.
  EXPECT_EQ(zovra::com::eClass_GetProperty(lfb, "printer"), 0);
  EXPECT_EQ(zovra::com::eClass_GetProperty(lfb, "displaySystem"), 0);
  // GetDisplayDriver is also registered as a runtime function that can be found by its qualified
  // name.
  EXPECT_NE(zovra::com::eSystem_FindFunction(app, "zovra::gfx::GetDisplayDriver"), nullptr);
}

/* Each driver keeps its own class data: a second driver's name does not rename the first. */
struct OtherDriver : zovra::com::RuntimeClass<OtherDriver> {
  // Derives directly from DisplayDriver but declares no name, so lookup cannot find it until a
  // name is set.
  static constexpr zovra::com::ClassDeclaration declaration{"demo::OtherDriver", "zovra::gfx::DisplayDriver",
                                                            zovra::com::normalClass};
  struct Data {};
};

// Class properties set on one driver must stay on that driver: the frame-buffer driver keeps its
// name and a printer value of 0.
TEST_F(DisplayDriverTest, DriversOwnTheirClassProperties) {
  Class * other = zovra::com::RegisterRuntimeClass<OtherDriver>(app);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(GetDisplayDriver("Other"), nullptr); /* a driver without a name is skipped */
  // The name is stored as a pointer cast to int64; a string literal lives for the whole program,
  // so the pointer stays valid.
  zovra::com::eClass_SetProperty(other, "name", (int64)(intptr) "Other");
  zovra::com::eClass_SetProperty(other, "printer", 1);
  EXPECT_EQ(GetDisplayDriver("Other"), other);
  EXPECT_EQ(GetDisplayDriver("LFB"), GetLFBDriver());
  EXPECT_EQ(zovra::com::eClass_GetProperty(other, "printer"), 1);
  EXPECT_EQ(zovra::com::eClass_GetProperty(GetLFBDriver(), "printer"), 0);
}

}  // namespace
