/* Scans `pages` A4 pages at 300 dpi (2480 x 3508, 24-bit memory BMPs) from the fake feeder scanner,
 * streamed in 64 KiB bands through the transfer callback, loads each and brings it to
 * pixelFormat888, and prints the median time of a page in milliseconds: "page <ms>". With a
 * folder as its second argument it first writes the same pages there as BMP files (page1.bmp, ...)
 * for another decoder to be timed on. Run by bench/scanPipeline.sh under Wine.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scanner.h"
#include "graphics/bitmap.h"
#include "object/containers/container.h"
#include "object/modules/startup.h"
#include "runtime/runtimeLibrary.h"

/* Last: the system headers it brings define names the tree uses. */
#include "tests/app/fakeScanner.h"

using namespace zovra::com;

static double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

int main(int argc, char ** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_pipeline_bench <pages> [folder for the BMP files]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  if (count < 1) return 2;
  Application * app = __zovra_COM_Initialize(1, 0, nullptr);
  if (!zovra::RegisterRuntimeModules(app) || !zovra::app::RegisterScannerModule(app)) {
    std::fprintf(stderr, "registration failed\n");
    return 1;
  }

  fake::Device device;
  device.onePagePerCall = true;
  fake::ItemSpec item;
  item.memoryPreferred = true;
  for (int p = 0; p < count; p++) item.pages.push_back({2480, 3508, 24, p + 1});
  device.items.push_back(item);
  for (const fake::Page & page : item.pages) device.prepared.push_back(fake::PageBytes(page, true));
  if (argc > 2)
    for (int p = 0; p < count; p++) {
      const std::vector<uint8_t> file = fake::PageBytes(item.pages[(size_t)p], false);
      const std::string name = std::string(argv[2]) + "\\page" + std::to_string(p + 1) + ".bmp";
      FILE * out = std::fopen(name.c_str(), "wb");
      if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size()) return 1;
      std::fclose(out);
    }

  /* A page's time runs from the start of its transfer to the start of the next, which follows
     its load; the last one's to the end of the scan. */
  std::vector<double> starts;
  device.observe = [&](const char * what) {
    if (std::string(what) == "transfer") starts.push_back(Now());
  };
  fake::current = &device;
  zovra::app::SetDeviceManagerCreator(fake::CreateManager);
  Instance * scanner = zovra::app::GetScanner(false);
  if (!scanner) return 1;
  eInstance_IncRef(scanner);
  Instance * list = zovra::app::WiaItem::GetBitmaps(scanner);
  const double end = Now();
  int loaded = 0;
  if (list) {
    eInstance_IncRef(list);
    for (IteratorPointer * i = Container::GetFirst(list); i; i = Container::GetNext(list, i)) {
      Instance * b = static_cast<Instance *>(Element_Pointer(Container::GetData(list, i)));
      if (zovra::gfx::Bitmap::Of(b)->pixelFormat == zovra::gfx::PixelFormat::pixelFormat888) loaded++;
    }
    Container::Free(list);
    eInstance_DecRef(list);
  }
  eInstance_DecRef(scanner);
  if (loaded != count || (int)starts.size() < count) {
    std::fprintf(stderr, "%d of %d pages scanned\n", loaded, count);
    return 1;
  }
  std::vector<double> times;
  for (int p = 0; p < count; p++) times.push_back((p + 1 < (int)starts.size() ? starts[(size_t)p + 1] : end) - starts[(size_t)p]);
  std::sort(times.begin(), times.end());
  std::printf("page %.1f\n", times[times.size() / 2]);
  return 0;
}
