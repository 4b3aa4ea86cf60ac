/* The report destinations' common part and the page windows: ReportDestination (the report it
 * shows, its page count, the default end of a page that fits the scroll area to the sheets),
 * Page (a report's page with the area inside its margins), ReportTitle (a framed title band
 * element). The preview area and its sheets are in reportPreview.cpp, printing in
 * printedReport.cpp, the CSV export in reportCsv.cpp.
 */
#include "data/ui/reports.h"

#include "graphics/graphicsResources.h"
#include "gui/controls/label.h"
#include "gui/core/window.h"
#include "object/containers/container.h"

namespace zda {

using zovra::gui::Anchor;
using zovra::gui::AnchorValueType;
using zovra::gui::Window;
using zovra::sys::Point;
using zovra::sys::Size;

namespace {

/* ---- ReportDestination ---- */

/* The sheet the page lies on (its master) sets the scroll area; the view is centred across it
   and goes back to the top. */
void ReportDestination_EndPage(Instance * self, Instance * page) {
  Instance * sheet = page ? Window::Of(page)->master : nullptr;
  if (!sheet) return;
  const auto * s = Window::Of(sheet);
  const int width = s->size.w, bottom = s->position.y + s->size.h;
  Window::scrollArea.Set(self, Size{width, bottom});
  Window::scroll.Set(self, Point{(width - Window::Of(self)->clientSize.w) / 2, 0});
}
void ReportDestination_AddPage(Instance *, Instance *) {}
Instance * ReportDestination_GetReport(Instance *) { return nullptr; }
void SetDestinationReport(Instance * self, Instance * value) { ReportDestination::Of(self)->report = value; }
Instance * GetDestinationReport(Instance * self) { return ReportDestination::Of(self)->report; }

/* ---- Page ---- */

void SetPageReport(Instance * self, Instance * value) {
  auto * p = Page::Of(self);
  p->report = value;
  if (!value) return;
  const Size size = Report::Of(value)->pageSize;
  Window::size.Set(self, size);
  if (p->inside) Window::size.Set(p->inside, size);
}
Instance * GetPageReport(Instance * self) { return Page::Of(self)->report; }

/* ---- ReportTitle ---- */

/* The label names the title once it is made, so that it shows the title's own text; not before:
   the label holds what it names, and a title never made would then be held by its own label. */
bool ReportTitle_OnCreate(Instance * self) {
  const auto windowOnCreate = Window::OnCreate.Of(Window::_class);
  if (windowOnCreate && !windowOnCreate(self)) return false;
  if (Instance * label = ReportTitle::Of(self)->label) zovra::gui::controls::Label::labeledWindow.Set(label, self);
  return true;
}

}  // namespace

bool ReportDestination::Construct(Instance * self) {
  Class * listClass = eSystem_FindClass(_class->module, "zovra::com::List<zda::PreviewPage>");
  Instance * list = listClass ? eInstance_New(listClass) : nullptr;
  if (!list) return false;
  eInstance_IncRef(list);
  Of(self)->previewPages = list;
  return true;
}

void ReportDestination::Destruct(Instance * self) {
  if (Instance * list = Of(self)->previewPages) {
    Of(self)->previewPages = nullptr;
    zovra::com::Container::RemoveAll(list);
    eInstance_DecRef(list);
  }
}

void ReportDestination::Describe(ClassBuilder<ReportDestination> & c) {
  c.Member("_report", "zda::Report", &Data::report, privateAccess);
  c.Member("pageCount", "int", &Data::pageCount, privateAccess);
  c.Member("previewPages", "zovra::com::List<zda::PreviewPage>", &Data::previewPages, privateAccess);
  c.Virtual(EndPage, ReportDestination_EndPage);
  c.Virtual(AddPage, ReportDestination_AddPage);
  c.Virtual(GetReport, ReportDestination_GetReport);
  c.Property<SetDestinationReport, GetDestinationReport>(report).Watchable();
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

bool ReportTitle::Construct(Instance * self) {
  Window::size.Set(self, Size{500, 32});
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::contour);
  Window::background.Set(self, 0xFFFFFF);
  Instance * font = zovra::gfx::FontResource::New();
  if (!font) return false;
  zovra::gfx::FontResource::faceName.Set(font, "Arial");
  zovra::gfx::FontResource::size.Set(font, 14);
  zovra::gfx::FontResource::bold.Set(font, true);
  Window::font.Set(self, font);
  Instance * label = zovra::gui::controls::Label::New();
  if (!label) return false;
  eInstance_IncRef(label);
  Of(self)->label = label;
  Window::parent.Set(label, self);
  Window::foreground.Set(label, 0x000000);
  Anchor anchor{};
  anchor.top = {AnchorValueType::offset, {4}};
  Window::anchor.Set(label, anchor);
  return true;
}

void ReportTitle::Destruct(Instance * self) {
  if (Instance * label = Of(self)->label) {
    Of(self)->label = nullptr;
    eInstance_DecRef(label);
  }
}

void ReportTitle::Describe(ClassBuilder<ReportTitle> & c) {
  c.Member("label", "zovra::gui::controls::Label", &Data::label);
  c.Override(Window::OnCreate, ReportTitle_OnCreate);
}

}  // namespace zda
