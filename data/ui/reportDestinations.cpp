/* The report destinations and their pages: the preview area, the printed report, the CSV export,
 * the page windows, the preview sheet and the ready-made title band element.
 */
#include "data/ui/reports.h"

#include "gui/core/window.h"

namespace zda {

using zovra::gui::Window;

namespace {

/* ---- ReportDestination ---- */

void ReportDestination_EndPage(Instance *, Instance *) {}
void ReportDestination_AddPage(Instance *, Instance *) {}
Instance * ReportDestination_GetReport(Instance *) { return nullptr; }
void SetDestinationReport(Instance * self, Instance * value) { ReportDestination::Of(self)->report = value; }
Instance * GetDestinationReport(Instance * self) { return ReportDestination::Of(self)->report; }

/* ---- Page ---- */

/* The page and its inside take the report's page size. */
void SetPageReport(Instance * self, Instance * value) {
  auto * p = Page::Of(self);
  p->report = value;
  if (!value) return;
  const zovra::sys::Size size = Report::Of(value)->pageSize;
  Window::size.Set(self, size);
  if (p->inside) Window::size.Set(p->inside, size);
}
Instance * GetPageReport(Instance * self) { return Page::Of(self)->report; }

/* ---- PreviewPage ---- */

void SetPreviewPagePage(Instance * self, Instance * value) { PreviewPage::Of(self)->page = value; }
void PreviewPage_OnRedraw(Instance *, Instance *) {}

/* ---- ReportPreviewArea ---- */

void ReportPreviewArea_OnResize(Instance *, int, int) {}
void ReportPreviewArea_AddPage(Instance *, Instance *) {}
Instance * ReportPreviewArea_GetReport(Instance * self) { return ReportDestination::Of(self)->report; }

/* ---- PrintedReport ---- */

bool PrintedReport_OnCreate(Instance *) { return true; }
void PrintedReport_EndPage(Instance *, Instance *) {}
void PrintedReport_AddPage(Instance *, Instance *) {}
Instance * PrintedReport_GetReport(Instance * self) { return ReportDestination::Of(self)->report; }

/* ---- CSVReport ---- */

void CSVReport_EndPage(Instance *, Instance *) {}
void CSVReport_AddPage(Instance *, Instance *) {}
Instance * CSVReport_GetReport(Instance * self) { return ReportDestination::Of(self)->report; }

}  // namespace

bool ReportDestination::Construct(Instance *) { return true; }
void ReportDestination::Destruct(Instance *) {}
void ReportDestination::Describe(ClassBuilder<ReportDestination> & c) {
  c.Member("_report", "zda::Report", &Data::report, privateAccess);
  c.Member("pageCount", "int", &Data::pageCount, privateAccess);
  c.Member("previewPages", "zovra::com::List<zda::PreviewPage>", &Data::previewPages, privateAccess);
  c.Virtual(EndPage, ReportDestination_EndPage);
  c.Virtual(AddPage, ReportDestination_AddPage);
  c.Virtual(GetReport, ReportDestination_GetReport);
  c.Property<SetDestinationReport, GetDestinationReport>(report);
}

bool Page::Construct(Instance * self) {
  Window::background.Set(self, 0xFFFFFF);
  Instance * inside = Window::New();
  if (!inside) return false;
  eInstance_IncRef(inside);
  Window::parent.Set(inside, self);
  Of(self)->inside = inside;
  return true;
}
void Page::Destruct(Instance * self) {
  if (Instance * inside = Of(self)->inside) {
    Of(self)->inside = nullptr;
    eInstance_DecRef(inside);
  }
}
void Page::Describe(ClassBuilder<Page> & c) {
  c.Member("inside", "zovra::gui::Window", &Data::inside);
  c.Member("headerHeight", "int", &Data::headerHeight);
  c.Member("_report", "zda::Report", &Data::report, privateAccess);
  c.Property<SetPageReport, GetPageReport>(report);
}

bool PreviewPage::Construct(Instance *) { return true; }
void PreviewPage::Describe(ClassBuilder<PreviewPage> & c) {
  c.Member("_page", "zda::Page", &Data::page, privateAccess);
  c.Property<SetPreviewPagePage, nullptr>(page);
  c.Override(Window::OnRedraw, PreviewPage_OnRedraw);
}

bool ReportPreviewArea::Construct(Instance *) { return true; }
void ReportPreviewArea::Describe(ClassBuilder<ReportPreviewArea> & c) {
  c.Override(Window::OnResize, ReportPreviewArea_OnResize);
  c.Override(ReportDestination::AddPage, ReportPreviewArea_AddPage);
  c.Override(ReportDestination::GetReport, ReportPreviewArea_GetReport);
}

bool PrintedReport::Construct(Instance *) { return true; }
void PrintedReport::Describe(ClassBuilder<PrintedReport> & c) {
  c.Member("page", "zda::Page", &Data::page, privateAccess);
  c.Override(Window::OnCreate, PrintedReport_OnCreate);
  c.Override(ReportDestination::EndPage, PrintedReport_EndPage);
  c.Override(ReportDestination::AddPage, PrintedReport_AddPage);
  c.Override(ReportDestination::GetReport, PrintedReport_GetReport);
}

bool CSVReport::Construct(Instance *) { return true; }
void CSVReport::Destruct(Instance *) {}
void CSVReport::Describe(ClassBuilder<CSVReport> & c) {
  c.Member("page", "zda::Page", &Data::page, privateAccess);
  c.Member("fileDialog", "zovra::gui::dialogs::FileDialog", &Data::fileDialog, privateAccess);
  c.Override(ReportDestination::EndPage, CSVReport_EndPage);
  c.Override(ReportDestination::AddPage, CSVReport_AddPage);
  c.Override(ReportDestination::GetReport, CSVReport_GetReport);
}

bool ReportTitle::Construct(Instance *) { return true; }
void ReportTitle::Describe(ClassBuilder<ReportTitle> &) {}

bool LoadReportDestinations(Module *) { return true; }
void UnloadReportDestinations() {}

}  // namespace zda
