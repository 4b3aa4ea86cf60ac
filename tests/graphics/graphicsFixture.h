/* A fresh Application with the whole runtime registered (FileFixture), a scratch folder, and
 * helpers that make bitmaps and read the reference images ImageMagick made for the run.
 *
 * The runtime registers in its load's order: the formats and the frame-buffer driver come before
 * BitmapFormat, Bitmap and DisplayDriver, their bases and the classes they use, so that order
 * itself is under test.
 */
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bitmapFormat.h"
#include "graphics/bmpFormat.h"
#include "graphics/color.h"
#include "graphics/convertKernels.h"
#include "graphics/displayDriver.h"
#include "graphics/displaySystem.h"
#include "graphics/graphicsResources.h"
#include "graphics/jpegFormat.h"
#include "graphics/lfbDriver.h"
#include "graphics/pngFormat.h"
#include "graphics/resource.h"
#include "graphics/rgbFormat.h"
#include "graphics/surface.h"
#include "tests/system/fileFixture.h"

class GraphicsFixture : public FileFixture {
 public:
  void SetUp() override { FileFixture::SetUp(); }
  void TearDown() override {
    for (zovra::com::Instance * b : bitmaps) zovra::com::eInstance_DecRef(b);
    bitmaps.clear();
    FileFixture::TearDown();
  }

  /* A new bitmap held until the test ends. */
  zovra::com::Instance * NewBitmap() {
    zovra::com::Instance * b = zovra::gfx::Bitmap::New();
    zovra::com::eInstance_IncRef(b);
    bitmaps.push_back(b);
    return b;
  }
  /* A bitmap of `format` with the pixels given row by row (stride = width for 4-byte pixels). */
  template <typename T>
  zovra::com::Instance * MakeBitmap(int width, int height, zovra::gfx::PixelFormat format,
                                    const std::vector<T> & pixels) {
    zovra::com::Instance * b = NewBitmap();
    EXPECT_TRUE(zovra::gfx::Bitmap_Allocate(b, nullptr, width, height, 0, format, false));
    zovra::gfx::BitmapData * d = zovra::gfx::Bitmap::Of(b);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width && (size_t)(y * width + x) < pixels.size(); x++)
        reinterpret_cast<T *>(d->picture)[(size_t)y * d->stride + x] = pixels[(size_t)y * width + x];
    return b;
  }
  template <typename T>
  static T Pixel(zovra::com::Instance * b, int x, int y) {
    const zovra::gfx::BitmapData * d = zovra::gfx::Bitmap::Of(b);
    return reinterpret_cast<const T *>(d->picture)[(size_t)y * d->stride + x];
  }

  /* The folder ImageMagick wrote the references into (beside the test program). */
  static std::string References() { return "references"; }
  /* The path of a reference file. Built by appending: GCC 12 at -O2 warns wrongly about the bounds
     of a short string joined to a literal with operator+. */
  static std::string Reference(const std::string & name) {
    std::string path = "references\\";
    path += name;
    return path;
  }
  static bool HaveReferences() { return ReadFileBytes("references\\ready") != "<missing>"; }

  std::vector<zovra::com::Instance *> bitmaps;
};
