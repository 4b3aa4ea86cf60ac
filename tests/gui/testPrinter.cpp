/* The "Win32Printer" test driver: the frame-buffer driver's slots passed on, and the printed jobs
   taken from its back buffers. */
#include "tests/gui/testPrinter.h"

#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbDriver.h"
#include "graphics/lfbRecords.h"
#include "tests/gui/frameBufferSlots.h"

namespace zovra::gui::testing {

using namespace zovra::gfx;

/* A namespace of its own: the test sources build in batches with the "TestDisplay" driver's. */
namespace test_printer {

std::vector<PrintJob> * jobs = new std::vector<PrintJob>();

/* The running job of `display`. Its document name is taken when it first prints, as a printer
   starts a document with its first sheet, not when the display is made: the window names its
   document once its display exists. */
PrintJob * JobOf(Instance * display) {
  for (PrintJob & job : *jobs)
    if (job.display == display && !job.ended) return &job;
  return nullptr;
}
void TakeDocumentName(PrintJob * job) {
  if (job->named) return;
  const char * name = GetPrintingDocumentName();
  job->documentName = name ? name : "";
  job->named = true;
}

BitmapData * BackBuffer(Instance * display) {
  auto * d = display ? static_cast<LFBDisplay *>(Display::Of(display)->driverData) : nullptr;
  return d && d->bitmap ? Bitmap::Of(d->bitmap) : nullptr;
}

bool TP_CreateDisplay(Instance * display) {
  if (!DisplayDriver::CreateDisplay(GetLFBDriver(), display)) return false;
  PrintJob job;
  job.display = display;
  job.sheets.emplace_back();
  jobs->push_back(job);
  return true;
}

void TP_DestroyDisplay(Instance * display) {
  if (PrintJob * job = JobOf(display)) {
    if (!job->sheetStarted) job->sheets.pop_back();
    job->ended = true;
    job->display = nullptr;
  }
  DisplayDriver::DestroyDisplay(GetLFBDriver(), display);
}

bool TP_DisplaySize(Instance * display, int width, int height) {
  if (!DisplayDriver::DisplaySize(GetLFBDriver(), display, width, height)) return false;
  Display::Of(display)->width = width;
  Display::Of(display)->height = height;
  return true;
}

/* What the back buffer holds goes on the current sheet. */
void TP_Update(Instance * display, Box * box) {
  DisplayDriver::Update(GetLFBDriver(), display, box);
  PrintJob * job = JobOf(display);
  BitmapData * b = BackBuffer(display);
  if (!job || !b || !b->picture || b->width <= 0 || b->height <= 0) return;
  TakeDocumentName(job);
  PrintedSheet & sheet = job->sheets.back();
  sheet.w = b->width;
  sheet.h = b->height;
  sheet.pixels.resize((size_t)b->width * (size_t)b->height);
  const auto * pixels = reinterpret_cast<const uint *>(b->picture);
  for (int y = 0; y < b->height; y++)
    memcpy(&sheet.pixels[(size_t)y * b->width], &pixels[(size_t)y * b->stride], (size_t)b->width * 4);
  job->sheetStarted = true;
}

void TP_NextPage(Instance * display) {
  PrintJob * job = JobOf(display);
  if (!job) return;
  TakeDocumentName(job);
  job->nextPages++;
  job->sheets.emplace_back();
  job->sheetStarted = false;
}

}  // namespace test_printer

using namespace test_printer;

std::vector<PrintJob> & TestPrinterJobs() { return *jobs; }
void ClearTestPrinterJobs() { jobs->clear(); }

void TestPrinterDriver::Describe(ClassBuilder<TestPrinterDriver> & c) {
  c.ClassLevelValue(DisplayDriver::name, testPrinterName);
  c.ClassLevelValue(DisplayDriver::printer, true);
  PassFrameBufferSlots(c, {&DisplayDriver::CreateDisplay, &DisplayDriver::DestroyDisplay, &DisplayDriver::DisplaySize,
                           &DisplayDriver::Update});
  c.Override(DisplayDriver::CreateDisplay, TP_CreateDisplay);
  c.Override(DisplayDriver::DestroyDisplay, TP_DestroyDisplay);
  c.Override(DisplayDriver::DisplaySize, TP_DisplaySize);
  c.Override(DisplayDriver::Update, TP_Update);
  c.Override(DisplayDriver::NextPage, TP_NextPage);
}

bool RegisterTestPrinterDriver(Module * module) {
  return zovra::com::RegisterRuntimeClass<TestPrinterDriver>(module) != nullptr;
}

}  // namespace zovra::gui::testing
