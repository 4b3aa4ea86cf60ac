/* Loads each image file named on the command line into a Bitmap and brings it to
 * pixelFormat888, `rounds` times (the first argument, at least 2), and prints per file the time
 * of the first round, and the median time of the later ones, in milliseconds: "<file> <first>
 * <later>". The first load of the process meets fresh memory; the later ones find the picture a
 * page left behind (graphics/pixelStore.h), as every page after the first does in the program.
 * Run by bench/imageLoad.sh under Wine.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bmpFormat.h"
#include "graphics/jpegFormat.h"
#include "graphics/lfbDriver.h"
#include "graphics/pixelStore.h"
#include "graphics/pngFormat.h"
#include "object/serialization/serialization.h"
#include "object/modules/startup.h"
#include "system/dateTime.h"
#include "system/file.h"
#include "system/fileOpen.h"
#include "system/tempFile.h"

using namespace zovra::gfx;

static double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

int main(int argc, char ** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: image_load_bench <rounds> <file>...\n");
    return 2;
  }
  zovra::com::Application * app = zovra::com::__zovra_COM_Initialize(1, 0, nullptr);
  zovra::com::RegisterSerializationTypes(app);
  zovra::sys::RegisterDateTimeModule(app);
  bool ok = zovra::sys::RegisterFileModule(app) && zovra::sys::RegisterFileOpenModule(app) &&
            zovra::sys::RegisterTempFileModule(app);
  ok = RegisterBMPFormatModule(app) && RegisterJPGFormatModule(app) && RegisterPNGFormatModule(app) &&
       RegisterLFBDisplayDriverModule(app) && RegisterBitmapModule(app) && RegisterDisplayModule(app) && ok;
  if (!ok) {
    std::fprintf(stderr, "registration failed\n");
    return 1;
  }
  const int rounds = std::atoi(argv[1]);
  if (rounds < 2) {
    std::fprintf(stderr, "at least two rounds\n");
    return 2;
  }
  for (int f = 2; f < argc; f++) {
    /* Each file starts as the process's first load did. */
    ReleaseSparePixels();
    std::vector<double> times;
    for (int r = 0; r < rounds; r++) {
      zovra::com::Instance * b = Bitmap::New();
      zovra::com::eInstance_IncRef(b);
      const double start = Now();
      const bool loaded =
          Bitmap_Load(b, argv[f], nullptr, nullptr) && Bitmap_Convert(b, nullptr, PixelFormat::pixelFormat888, nullptr);
      times.push_back(Now() - start);
      zovra::com::eInstance_DecRef(b);
      if (!loaded) {
        std::fprintf(stderr, "%s: not loaded\n", argv[f]);
        return 1;
      }
    }
    const double first = times[0];
    std::sort(times.begin() + 1, times.end());
    std::printf("%s %.1f %.1f\n", argv[f], first, times[1 + (times.size() - 1) / 2]);
  }
  zovra::com::eInstance_DecRef(app);
  return 0;
}
