/* Seeded fuzz of the picture: bitmaps of random sizes (an empty one among them) set and cleared,
   images set and cleared, scroll bars switched, resizes and scrolls to any place, repaints between;
   then the picture, its parent and every bitmap go and the live blocks are back. Progress bars get
   progress and range from the whole uint range at random widths. */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/picture.h"
#include "gui/controls/progressBar.h"
#include "tests/gui/paintFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace paint_test;
using zovra::gfx::Bitmap;

namespace {

class DisplayControlsFuzzTest : public PaintFixture {
 protected:
  Instance * Root() {
    Instance * root = eInstance_New(Window::_class);
    Window::displayDriver.Set(root, zovra::gui::testing::testDisplayName);
    Window::nativeDecorations.Set(root, false);
    Window::size.Set(root, {300, 220});
    EXPECT_TRUE(Window::Create(root));
    return root;
  }
};

Instance * RandomBitmap(fuzz::Rng & rng) {
  Instance * b = Bitmap::New();
  eInstance_IncRef(b);
  if (rng.OneIn(8)) return b; /* never allocated */
  const int w = 1 + (int)rng.Below(rng.OneIn(4) ? 600 : 120), h = 1 + (int)rng.Below(rng.OneIn(4) ? 400 : 90);
  if (zovra::gfx::Bitmap_Allocate(b, nullptr, w, h, 0, zovra::gfx::PixelFormat::pixelFormat888, false)) {
    auto * d = Bitmap::Of(b);
    for (uint i = 0; i < d->size; i++) reinterpret_cast<uint *>(d->picture)[i] = 0xFF000000u | (uint)rng.Next();
  }
  return b;
}

TEST_F(DisplayControlsFuzzTest, PicturesSetClearedResizedAndScrolled) {
  Instance * warm = Root(); /* the first root's one-time records are not the fuzz's */
  Window::Destroy(warm, 0);
  const int before = LivePooledBlocks();
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    Instance * root = Root();
    Instance * picture = eInstance_New(Picture::_class);
    Window::parent.Set(picture, root);
    if (rng.OneIn(2)) Window::size.Set(picture, {1 + (int)rng.Below(250), 1 + (int)rng.Below(180)});
    Window::hasHorzScroll.Set(picture, rng.OneIn(2));
    Window::hasVertScroll.Set(picture, rng.OneIn(2));
    std::vector<Instance *> bitmaps;
    EXPECT_TRUE(Window::Create(picture));
    for (int step = 0, steps = 1 + (int)rng.Below(25); step < steps; step++) {
      switch (rng.Below(8)) {
      case 0:
        bitmaps.push_back(RandomBitmap(rng));
        Picture::bitmapImage.Set(picture, bitmaps.back());
        break;
      case 1: Picture::bitmapImage.Set(picture, nullptr); break;
      case 2: {
        Instance * image = zovra::gfx::BitmapResource::New();
        zovra::gfx::BitmapResource::fileName.Set(image, rng.OneIn(2) ? picturePlaceholderName : ":no/such.png");
        Picture::image.Set(picture, image);
        break;
      }
      case 3: Picture::image.Set(picture, nullptr); break;
      case 4: Window::size.Set(picture, {(int)rng.Below(400) - 20, (int)rng.Below(300) - 20}); break;
      case 5: Window::scroll.Set(picture, {(int)rng.Below(2000) - 500, (int)rng.Below(2000) - 500}); break;
      case 6:
        Picture::filter.Set(picture, rng.OneIn(2));
        Picture::tint.Set(picture, (uint32)rng.Next() & 0xFFFFFF);
        break;
      default:
        if (!bitmaps.empty()) { /* the caller overwrites its bitmap: nothing of it is read now */
          auto * d = Bitmap::Of(bitmaps.back());
          for (uint i = 0; i < d->size; i++) reinterpret_cast<uint *>(d->picture)[i] = (uint)rng.Next();
        }
      }
      if (rng.OneIn(2)) FullRepaint(root);
    }
    FullRepaint(root);
    Window::Destroy(root, 0);
    for (Instance * b : bitmaps) eInstance_DecRef(b);
  });
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(DisplayControlsFuzzTest, ProgressBarsOverTheWholeUintRange) {
  Instance * root = Root();
  Instance * bar = eInstance_New(ProgressBar::_class);
  Window::parent.Set(bar, root);
  ASSERT_TRUE(Window::Create(bar));
  const uint32 edges[] = {0, 1, 100, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    auto value = [&] { return rng.OneIn(3) ? edges[rng.Below(7)] : (uint32)rng.Next(); };
    ProgressBar::range.Set(bar, value());
    ProgressBar::progress.Set(bar, value());
    if (rng.OneIn(4)) Window::size.Set(bar, {(int)rng.Below(3000), 1 + (int)rng.Below(40)});
    FullRepaint(root);
  });
  Window::Destroy(root, 0);
}

}  // namespace
