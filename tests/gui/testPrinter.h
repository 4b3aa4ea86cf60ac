/* The display driver "Win32Printer" for tests: a printer that prints into memory.
 *
 * The system has no printer driver; a printed window needs one of this name. This one draws as
 * the frame-buffer driver does, into a back buffer per printed display, and keeps a job per
 * display: the document name the display was made with, and its sheets. Each Update puts what
 * the back buffer holds on the current sheet, NextPage starts a new sheet, and the display's end
 * ends the job. The document name is the one set (SetPrintingDocumentName) when the job first
 * prints. It is a direct subclass of DisplayDriver, as drivers are found by name among
 * those only, and its class property `printer` is set, so that a printed root gets no system
 * window.
 *
 * A test registers it into its own module (RegisterTestPrinterDriver); the jobs are one list per
 * process, emptied by ClearTestPrinterJobs.
 */
#pragma once

#include <string>
#include <vector>

#include "graphics/displayDriver.h"

namespace zovra::gui::testing {

constexpr const char * testPrinterName = "Win32Printer";

/* One printed sheet: w x h pixels, 0xAARRGGBB, row after row. */
struct PrintedSheet {
  int w = 0, h = 0;
  std::vector<uint> pixels;
};

struct PrintJob {
  Instance * display = nullptr; /* while the job runs */
  std::string documentName;     /* GetPrintingDocumentName at the first Update or NextPage */
  bool named = false;
  int nextPages = 0;            /* NextPage calls */
  std::vector<PrintedSheet> sheets;
  bool sheetStarted = false;    /* something was put on the last sheet */
  bool ended = false;           /* the display is gone */
};

std::vector<PrintJob> & TestPrinterJobs();
void ClearTestPrinterJobs();

struct TestPrinterDriver : RuntimeClass<TestPrinterDriver> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::TestPrinterDriver", "zovra::gfx::DisplayDriver",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<TestPrinterDriver> & c);
};

bool RegisterTestPrinterDriver(Module * module);

}  // namespace zovra::gui::testing
