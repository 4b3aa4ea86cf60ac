/* PrintedReport: the destination that prints a report through the printer display driver
 * "Win32Printer", one printed sheet per page, the report's title naming the printed document.
 *
 * The system itself has no driver of that name. A printed report whose window would get any
 * other display (the screen's, which the window core falls back to for a driver it cannot find)
 * is refused at creation: a report meant for paper is never shown on screen instead, and its
 * Create answers false.
 */
#include "data/ui/reports.h"

#include <cstring>

#include "graphics/display.h"
#include "graphics/displaySystem.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"

namespace zda {

using zovra::gui::Anchor;
using zovra::gui::AnchorValueType;
using zovra::gui::Window;

namespace {

constexpr const char * printerDriver = "Win32Printer";

/* Only a printer's display is accepted; then the title names the document. */
bool PrintedReport_OnCreate(Instance * self) {
  const char * driver = Window::displayDriver.Get(self);
  if (!driver || strcmp(driver, printerDriver) != 0 || !zovra::gfx::IsDriverPrinter(driver)) return false;
  if (Instance * report = ReportDestination::Of(self)->report) zovra::gfx::SetPrintingDocumentName(Report::Of(report)->title);
  const auto windowOnCreate = Window::OnCreate.Of(Window::_class);
  return windowOnCreate ? windowOnCreate(self) : true;
}

/* The printed window is one sheet: the report's page size. */
void PrintedReport_ReportSet(Instance * self) {
  if (Instance * report = ReportDestination::Of(self)->report) Window::size.Set(self, Report::Of(report)->pageSize);
}

/* Every page after the first starts a new sheet; the page fills the window. */
void PrintedReport_AddPage(Instance * self, Instance * page) {
  if (!page) return;
  auto * d = ReportDestination::Of(self);
  Instance * display = Window::Of(self)->display;
  if (d->pageCount > 0 && display) zovra::gfx::Display_NextPage(display);
  PrintedReport::Of(self)->page = page;
  Anchor fill{};
  fill.left = {AnchorValueType::offset, {0}};
  fill.top = {AnchorValueType::offset, {0}};
  fill.right = {AnchorValueType::offset, {0}};
  fill.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(page, fill);
  Window::master.Set(page, self);
  Window::parent.Set(page, self);
  d->pageCount++;
  Window::Create(page);
}

/* The page is drawn onto the sheet, then goes. */
void PrintedReport_EndPage(Instance * self, Instance *) {
  zovra::gui::Window_Update(self, nullptr);
  if (zovra::gui::guiApp) {
    zovra::gui::GuiApplication::ProcessInput(zovra::gui::guiApp, false);
    zovra::gui::GuiApplication::UpdateDisplay(zovra::gui::guiApp);
  }
  auto * d = PrintedReport::Of(self);
  if (Instance * page = d->page) {
    d->page = nullptr;
    Window::Destroy(page, 0);
  }
}

Instance * PrintedReport_GetReport(Instance * self) { return ReportDestination::Of(self)->report; }

}  // namespace

bool PrintedReport::Construct(Instance * self) {
  Window::displayDriver.Set(self, printerDriver);
  Window::fullRender.Set(self, true);
  return true;
}

void PrintedReport::Describe(ClassBuilder<PrintedReport> & c) {
  c.Member("page", "zda::Page", &Data::page, privateAccess);
  c.Override(Window::OnCreate, PrintedReport_OnCreate);
  c.Override(ReportDestination::EndPage, PrintedReport_EndPage);
  c.Override(ReportDestination::AddPage, PrintedReport_AddPage);
  c.Override(ReportDestination::GetReport, PrintedReport_GetReport);
  c.Watch(ReportDestination::report, PrintedReport_ReportSet);
}

}  // namespace zda
