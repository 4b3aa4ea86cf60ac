/* Bitmap and font resources shared through display systems, and the device step of bitmaps. */
#include <gtest/gtest.h>

#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "system/mutex.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;
using P = PixelFormat;

namespace {

class ResourceTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // Registration is skipped when the mutex class already exists, so every test after the first
    // in the same program reuses it instead of registering it twice.
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
    // The fixture takes its own reference to the system here and drops it in TearDown; the system
    // is created on the "LFB" driver.
    system = DisplaySystem::New();
    zovra::com::eInstance_IncRef(system);
    ASSERT_TRUE(DisplaySystem_Create(system, "LFB", nullptr, false));
    /* A picture with a transparent corner, saved as PNG and as BMP. */
    std::vector<uint> pixels(16 * 8, 0xFF3366CC);
    // Pixel 0 is fully transparent and pixel 1 is red at alpha 0x80; the 16-bit test reads pixel 1
    // back to see that the alpha survived the load.
    pixels[0] = 0x00000000;
    pixels[1] = 0x80FF0000;
    Instance * b = MakeBitmap<uint>(16, 8, P::pixelFormat888, pixels);
    ASSERT_TRUE(Bitmap_Save(b, Path("picture.png").c_str(), nullptr, nullptr));
    ASSERT_TRUE(Bitmap_Save(b, Path("picture.bmp").c_str(), nullptr, nullptr));
  }
  void TearDown() override {
    zovra::com::eInstance_DecRef(system);
    GraphicsFixture::TearDown();
  }
  // Returns a resource holding one reference, which the caller must drop with eInstance_DecRef;
  // the file name is stored as the full path that Path builds.
  Instance * NewResource(const std::string & file) {
    Instance * r = BitmapResource::New();
    zovra::com::eInstance_IncRef(r);
    BitmapResource::fileName.Set(r, Path(file).c_str());
    return r;
  }
  Instance * system = nullptr;
};

// The cases show that NamesPng ignores case and that ".png" counts only at the end of the name or
// before another dot: "picture.png.bak" counts, "pngx", "a.png_1" and a bare "png" do not, and
// null gives false.
TEST_F(ResourceTest, PngNamesTurnBlendingOn) {
  const struct {
    const char * name;
    bool png;
  } cases[] = {{"icons/Arrow.PNG", true},
               {"picture.png.bak", true},
               {"picture.pngx", false},
               {"a.png_1", false},
               {"png", false},
               {"x.bmp", false},
               {".png", true},
               {nullptr, false}};
  for (const auto & c : cases) EXPECT_EQ(NamesPng(c.name), c.png) << (c.name ? c.name : "null");
  Instance * r = BitmapResource::New();
  zovra::com::eInstance_IncRef(r);
  // A new resource starts transparent; naming a PNG file then turns alpha blending on as well.
  EXPECT_TRUE(BitmapResource::transparent.Get(r));
  BitmapResource::fileName.Set(r, "icons/Arrow.PNG");
  EXPECT_TRUE(BitmapResource::alphaBlend.Get(r));
  zovra::com::eInstance_DecRef(r);
}

TEST_F(ResourceTest, EqualDescriptionsShareOneCopy) {
  // The pooled-block count is taken before anything is loaded, so the final check shows that the
  // copies, bitmaps and entries were all released.
  const int before = LivePooledBlocks();
  Instance * a = NewResource("picture.bmp");
  Instance * b = NewResource("picture.bmp");
  Instance * grey = NewResource("picture.bmp");
  // Only the grayed flag differs, yet that is enough to give this resource its own entry rather
  // than the shared one.
  BitmapResource::grayed.Set(grey, true);
  DisplaySystemResPtr * ea = DisplaySystem_LoadResource(system, a);
  DisplaySystemResPtr * eb = DisplaySystem_LoadResource(system, b);
  DisplaySystemResPtr * eg = DisplaySystem_LoadResource(system, grey);
  ASSERT_NE(ea, nullptr);
  EXPECT_EQ(ea, eb);
  EXPECT_NE(ea, eg);
  Instance * copy = ea->resource;
  ASSERT_NE(BitmapResource::bitmap.Get(copy), nullptr);
  // The loading resource gets the same bitmap as the shared copy, not a bitmap of its own.
  EXPECT_EQ(BitmapResource::bitmap.Get(a), BitmapResource::bitmap.Get(copy));
  EXPECT_EQ(Bitmap::Of(BitmapResource::bitmap.Get(copy))->displaySystem, system);
  EXPECT_EQ(Bitmap::Of(BitmapResource::bitmap.Get(copy))->pixelFormat, P::pixelFormat888);
  DisplaySystem_UnloadResource(system, a, ea);
  // Unloading clears the loader's bitmap field, but the shared entry stays because b still holds
  // it; with grey's entry that makes two.
  EXPECT_EQ(BitmapResource::bitmap.Get(a), nullptr);
  EXPECT_EQ(DisplaySystem::Of(system)->resources.count, 2);
  DisplaySystem_UnloadResource(system, b, eb);
  DisplaySystem_UnloadResource(system, grey, eg);
  EXPECT_EQ(DisplaySystem::Of(system)->resources.count, 0);
  for (Instance * r : {a, b, grey}) zovra::com::eInstance_DecRef(r);
  EXPECT_EQ(LivePooledBlocks(), before); /* copies, bitmaps and entries all gone */
}

TEST_F(ResourceTest, BlendedPicturesKeepTheirAlphaOnA16BitSystem) {
  // The system format is set directly, without a new display system, so that the same LFB system
  // acts as a 16-bit one.
  DisplaySystem::Of(system)->pixelFormat = P::pixelFormat555;
  Instance * png = NewResource("picture.png");
  DisplaySystemResPtr * e = DisplaySystem_LoadResource(system, png);
  ASSERT_NE(e, nullptr);
  Instance * bitmap = BitmapResource::bitmap.Get(e->resource);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(Bitmap::Of(bitmap)->pixelFormat, P::pixelFormat888);
  EXPECT_TRUE(Bitmap::Of(bitmap)->alphaBlend);
  EXPECT_EQ(Bitmap::Of(bitmap)->displaySystem, system);
  EXPECT_EQ(AlphaOf(Pixel<uint>(bitmap, 1, 0)), 0x80);
  DisplaySystem_UnloadResource(system, png, e);

  /* Without blending the picture takes the system's format. */
  Instance * bmp = NewResource("picture.bmp");
  // A BMP name does not turn blending on, and with transparency off as well the picture is
  // converted to the system's 555 format.
  BitmapResource::transparent.Set(bmp, false);
  e = DisplaySystem_LoadResource(system, bmp);
  ASSERT_NE(BitmapResource::bitmap.Get(e->resource), nullptr);
  EXPECT_EQ(Bitmap::Of(BitmapResource::bitmap.Get(e->resource))->pixelFormat, P::pixelFormat555);
  DisplaySystem_UnloadResource(system, bmp, e);

  /* On an 8-bit system nothing is blended. */
  DisplaySystem::Of(system)->pixelFormat = P::pixelFormat8;
  // The same PNG resource is loaded again; on an 8-bit system it loses blending and takes the
  // 8-bit format.
  e = DisplaySystem_LoadResource(system, png);
  ASSERT_NE(BitmapResource::bitmap.Get(e->resource), nullptr);
  EXPECT_FALSE(Bitmap::Of(BitmapResource::bitmap.Get(e->resource))->alphaBlend);
  EXPECT_EQ(Bitmap::Of(BitmapResource::bitmap.Get(e->resource))->pixelFormat, P::pixelFormat8);
  DisplaySystem_UnloadResource(system, png, e);
  zovra::com::eInstance_DecRef(png);
  zovra::com::eInstance_DecRef(bmp);
}

TEST_F(ResourceTest, MissingFilesAndFontsLoadNothing) {
  Instance * missing = NewResource("nothing.png");
  // A missing file still yields an entry, only with no bitmap, so the entry must still be
  // unloaded.
  DisplaySystemResPtr * e = DisplaySystem_LoadResource(system, missing);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(BitmapResource::bitmap.Get(e->resource), nullptr);
  DisplaySystem_UnloadResource(system, missing, e);
  zovra::com::eInstance_DecRef(missing);

  Instance * f1 = FontResource::New();
  Instance * f2 = FontResource::New();
  Instance * none = FontResource::New();
  for (Instance * f : {f1, f2, none}) zovra::com::eInstance_IncRef(f);
  // f1 and f2 get the same face, size and bold flag and so share one entry; none is left without a
  // face name and gets no font.
  for (Instance * f : {f1, f2}) {
    FontResource::faceName.Set(f, "Tahoma, Arial");
    FontResource::size.Set(f, 8.25f);
    FontResource::bold.Set(f, true);
  }
  DisplaySystemResPtr * e1 = DisplaySystem_LoadResource(system, f1);
  DisplaySystemResPtr * e2 = DisplaySystem_LoadResource(system, f2);
  DisplaySystemResPtr * en = DisplaySystem_LoadResource(system, none);
  EXPECT_EQ(e1, e2);
  EXPECT_NE(e1, en);
  // After two loads of equal descriptions the shared copy's reference count is 2.
  EXPECT_EQ(e1->resource->_refCount, 2);
  EXPECT_EQ(FontResource::font.Get(none), nullptr);
  EXPECT_TRUE(FontResource::bold.Get(e1->resource));
  DisplaySystem_UnloadResource(system, f1, e1);
  DisplaySystem_UnloadResource(system, f2, e2);
  DisplaySystem_UnloadResource(system, none, en);
  EXPECT_EQ(DisplaySystem::Of(system)->resources.count, 0);
  for (Instance * f : {f1, f2, none}) zovra::com::eInstance_DecRef(f);
}

TEST_F(ResourceTest, BitmapsBecomeDeviceDependent) {
  // 0xF800 in 565 is a red field of 0x1F and nothing else; shifted left by 3 it gives 0xF8, so the
  // 888 pixel becomes 0xFFF80000 with no low bits filled in.
  Instance * b = MakeBitmap<uint16>(4, 4, P::pixelFormat565, std::vector<uint16>(16, 0xF800));
  EXPECT_FALSE(Bitmap_MakeDD(b, nullptr));
  ASSERT_TRUE(Bitmap_MakeDD(b, system));
  EXPECT_EQ(Bitmap::Of(b)->pixelFormat, P::pixelFormat888);
  EXPECT_EQ(Bitmap::Of(b)->displaySystem, system);
  EXPECT_EQ(Pixel<uint>(b, 2, 2), 0xFFF80000u);
  // A bitmap marked with a different driver is refused; the LFB driver is put back afterwards so
  // the later frees go through it.
  Bitmap::Of(b)->driver = DisplayDriver::_class; /* another driver's picture */
  EXPECT_FALSE(Bitmap_MakeDD(b, system));
  Bitmap::Of(b)->driver = GetLFBDriver();

  /* AllocateDD takes the system's format and lets the old picture go. */
  Bitmap_Free(b);
  const int before = LivePooledBlocks();
  ASSERT_TRUE(Bitmap_AllocateDD(b, system, 8, 8));
  // Allocating a second time on the same bitmap must release the first picture, or the block count
  // after Bitmap_Free would stay above its starting value.
  ASSERT_TRUE(Bitmap_AllocateDD(b, system, 8, 8));
  EXPECT_EQ(Bitmap::Of(b)->pixelFormat, P::pixelFormat888);
  EXPECT_NE(Bitmap::Of(b)->palette, nullptr);
  Bitmap_Free(b);
  EXPECT_EQ(LivePooledBlocks(), before);

  /* Smoothed seams of 2 x 2 cells: corner and edge pixels take the averages. */
  std::vector<uint> cells(16);
  // Four 2 x 2 cells make a checkerboard: black top-left and bottom-right, 0xFEFEFE elsewhere. At
  // (1,3), on the seam between the bottom-left light cell and the black cell, the average is (0xFE
  // + 0) / 2 = 0x7F.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) cells[y * 4 + x] = (x < 2) == (y < 2) ? 0xFF000000 : 0xFFFEFEFE;
  Instance * grid = MakeBitmap<uint>(4, 4, P::pixelFormat888, cells);
  Bitmap_SmoothEdges(grid, 2);
  EXPECT_EQ(Pixel<uint>(grid, 0, 0), 0xFF000000u); /* no seam */
  EXPECT_EQ(Pixel<uint>(grid, 1, 3), 0xFF7F7F7Fu); /* a left seam's average */
  EXPECT_EQ(Pixel<uint>(grid, 3, 1), 0xFF7F7F7Fu); /* a top seam's */
}

}  // namespace
