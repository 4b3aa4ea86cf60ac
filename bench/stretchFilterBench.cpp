/* Times Filter and Stretch of a page through a surface, as the preview and the page view draw
 * it: the page file (the second argument, any format the loaders read) is brought to
 * pixelFormat888 and scaled `rounds` times (the first argument) per case; prints the median time
 * of a round in milliseconds per case: "<operation> <w>x<h> <ms>". Run by bench/stretchFilter.sh.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bmpFormat.h"
#include "graphics/display.h"
#include "graphics/jpegFormat.h"
#include "graphics/lfbDriver.h"
#include "graphics/pngFormat.h"
#include "graphics/surface.h"
#include "object/modules/startup.h"
#include "object/serialization/serialization.h"
#include "system/dateTime.h"
#include "system/file.h"
#include "system/fileOpen.h"
#include "system/tempFile.h"

using namespace zovra::gfx;
using zovra::com::Instance;

static double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

struct Case {
  const char * operation; /* "filter" or "stretch" */
  int sx, sy, sw, sh;     /* the source block; 0 width: the whole page */
  int w, h;               /* the destination */
};

int main(int argc, char ** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: stretch_filter_bench <rounds> <page file>\n");
    return 2;
  }
  zovra::com::Application * app = zovra::com::__zovra_COM_Initialize(1, 0, nullptr);
  zovra::com::RegisterSerializationTypes(app);
  zovra::sys::RegisterDateTimeModule(app);
  bool ok = zovra::sys::RegisterFileModule(app) && zovra::sys::RegisterFileOpenModule(app) &&
            zovra::sys::RegisterTempFileModule(app);
  ok = RegisterBMPFormatModule(app) && RegisterJPGFormatModule(app) && RegisterPNGFormatModule(app) &&
       RegisterLFBDisplayDriverModule(app) && RegisterBitmapModule(app) && RegisterDisplayModule(app) &&
       RegisterSurfaceModule(app) && ok;
  if (!ok) {
    std::fprintf(stderr, "registration failed\n");
    return 1;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  Instance * page = Bitmap::New();
  zovra::com::eInstance_IncRef(page);
  if (!Bitmap_Load(page, argv[2], nullptr, nullptr) ||
      !Bitmap_Convert(page, nullptr, PixelFormat::pixelFormat888, nullptr)) {
    std::fprintf(stderr, "cannot load %s\n", argv[2]);
    return 1;
  }
  const int pw = Bitmap::Of(page)->width, ph = Bitmap::Of(page)->height;
  const Case cases[] = {{"filter", 0, 0, 0, 0, 248, 352},       {"stretch", 0, 0, 0, 0, 248, 352},
                        {"filter", 0, 0, 0, 0, 1240, 1754},     {"stretch", 0, 0, 0, 0, 1240, 1754},
                        {"filter", 0, 0, 620, 877, 2480, 3508}, {"stretch", 0, 0, 620, 877, 2480, 3508}};
  for (const Case & c : cases) {
    const int sw = c.sw ? c.sw : pw, sh = c.sh ? c.sh : ph;
    Instance * target = Bitmap::New();
    zovra::com::eInstance_IncRef(target);
    if (!Bitmap_Allocate(target, nullptr, c.w, c.h, 0, PixelFormat::pixelFormat888, false)) return 1;
    Instance * surface = Bitmap_GetSurface(target, 0, 0, nullptr);
    if (!surface) return 1;
    const bool filter = c.operation[0] == 'f';
    std::vector<double> times;
    for (int r = 0; r < rounds; r++) {
      const double start = Now();
      if (filter)
        Surface_Filter(surface, page, 0, 0, c.sx, c.sy, c.w, c.h, sw, sh);
      else
        Surface_Stretch(surface, page, 0, 0, c.sx, c.sy, c.w, c.h, sw, sh);
      times.push_back(Now() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s %dx%d %dx%d %.2f\n", c.operation, sw, sh, c.w, c.h, times[times.size() / 2]);
    zovra::com::eInstance_DecRef(surface);
    zovra::com::eInstance_DecRef(target);
  }
  zovra::com::eInstance_DecRef(page);
  return 0;
}
