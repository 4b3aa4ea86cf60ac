/* Stretch and Filter on pixelFormat888 against ImageMagick on random pictures (made in the run by
   makeReferences.sh, listed in scaling.txt): Stretch equals nearest-pixel sampling at the end of
   each cell exactly, growing and shrinking; the bilinear growth is within 1 per channel of
   ImageMagick's bilinear interpolation at i*sw/w; the 2 x 2 average at half size within 1 of its
   box filter (ImageMagick rounds where the filters truncate). */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "system/mutex.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace {

class ScalingReferences : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
    if (!HaveReferences()) GTEST_SKIP() << "no reference files (ImageMagick missing)";
  }
  /* An 888 bitmap of the raw RGB bytes. */
  Instance * FromRgb(const std::string & bytes, int w, int h) {
    Instance * b = NewBitmap();
    EXPECT_TRUE(Bitmap_Allocate(b, nullptr, w, h, 0, PixelFormat::pixelFormat888, false));
    EXPECT_EQ(bytes.size(), (size_t)w * h * 3);
    if (bytes.size() != (size_t)w * h * 3) return b;
    uint * p = reinterpret_cast<uint *>(Bitmap::Of(b)->picture);
    for (size_t n = 0; n < (size_t)w * h; n++)
      p[n] = OpaqueColor(MakeColor((byte)bytes[3 * n], (byte)bytes[3 * n + 1], (byte)bytes[3 * n + 2]));
    return b;
  }
};

TEST_F(ScalingReferences, StretchAndFilterMatchImageMagick) {
  std::istringstream list(ReadFileBytes(Reference("scaling.txt")));
  std::string kind, source, result;
  int sw, sh, w, h, lines = 0;
  while (list >> kind >> source >> sw >> sh >> w >> h >> result) {
    lines++;
    Instance * src = FromRgb(ReadFileBytes(Reference(source)), sw, sh);
    const std::string theirs = ReadFileBytes(Reference(result));
    ASSERT_EQ(theirs.size(), (size_t)w * h * 3) << result;
    Instance * dst = NewBitmap();
    ASSERT_TRUE(Bitmap_Allocate(dst, nullptr, w, h, 0, PixelFormat::pixelFormat888, false));
    Instance * s = Bitmap_GetSurface(dst, 0, 0, nullptr);
    ASSERT_NE(s, nullptr);
    if (kind == "sample")
      Surface_Stretch(s, src, 0, 0, 0, 0, w, h, sw, sh);
    else
      Surface_Filter(s, src, 0, 0, 0, 0, w, h, sw, sh);
    zovra::com::eInstance_DecRef(s);
    const int tolerance = kind == "sample" ? 0 : 1;
    int worst = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const uint ours = Pixel<uint>(dst, x, y);
        const byte * t = reinterpret_cast<const byte *>(theirs.data()) + ((size_t)y * w + x) * 3;
        worst = std::max({worst, std::abs((int)RedOf(ours) - t[0]), std::abs((int)GreenOf(ours) - t[1]),
                          std::abs((int)BlueOf(ours) - t[2])});
      }
    EXPECT_LE(worst, tolerance) << kind << " " << source << " " << sw << "x" << sh << " to " << w << "x" << h;
  }
  EXPECT_GT(lines, 0);
}

}  // namespace
