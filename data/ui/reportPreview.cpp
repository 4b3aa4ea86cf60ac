/* The report preview: ReportPreviewArea lays each page on a sheet of paper (PreviewPage), the
 * sheets one under the other in a scrolling grey area, centred across it.
 */
#include "data/ui/reports.h"

#include "graphics/surface.h"
#include "gui/core/window.h"

namespace zda {

using zovra::gui::Anchor;
using zovra::gui::AnchorValueType;
using zovra::gui::Window;
using zovra::sys::Point;
using zovra::sys::Size;

namespace {

constexpr uint32 previewGrey = 0x696969;
constexpr int sheetGap = 14;     /* between two sheets, and the sheet's paper to its bottom and right */
constexpr int sheetBorder = 24;  /* a custom page's sheet is larger by this each way */

/* ---- PreviewPage ---- */

/* The sheet's size for the page's report: its format's sheet, turned for landscape; a custom
   page's own size plus the border. */
Size SheetSize(Instance * report) {
  const auto * r = Report::Of(report);
  Size size;
  switch (r->pageFormat) {
    case PageFormat::letter: size = {874, 1124}; break;
    case PageFormat::legal: size = {874, 1424}; break;
    case PageFormat::ledger: size = {1124, 1724}; break;
    default: return {r->pageSize.w + sheetBorder, r->pageSize.h + sheetBorder};
  }
  if (r->orientation == Orientation::landscape) return {size.h, size.w};
  return size;
}

void SetPreviewPagePage(Instance * self, Instance * value) {
  PreviewPage::Of(self)->page = value;
  Instance * report = value ? Page::Of(value)->report : nullptr;
  if (report) Window::size.Set(self, SheetSize(report));
}

/* Paper with its black outline and a shadow along the bottom and right, on the area's grey. */
void PreviewPage_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  using namespace zovra::gfx;
  const Size client = Window::Of(self)->clientSize;
  const int W = client.w, H = client.h;
  Surface_SetBackground(surface, 0xFF000000u);
  Surface_Rectangle(surface, 10, 10, W - 15, H - 15);
  Surface_Area(surface, 12, H - 14, W - 11, H - 11);
  Surface_Area(surface, W - 14, 12, W - 11, H - 11);
  Surface_SetBackground(surface, 0xFFFFFFFFu);
  Surface_Area(surface, 11, 11, W - 16, H - 16);
}

/* ---- ReportPreviewArea ---- */

/* The page goes on a new sheet under the ones before, inside the sheet's margins. */
void ReportPreviewArea_AddPage(Instance * self, Instance * page) {
  if (!page) return;
  auto * d = ReportDestination::Of(self);
  Instance * sheet = PreviewPage::New();
  if (!sheet) return;
  Window::parent.Set(sheet, self);
  Window::master.Set(sheet, self);
  PreviewPage::page.Set(sheet, page);
  Anchor top{};
  top.top = {AnchorValueType::offset, {d->pageCount * (Window::Of(page)->size.h + sheetGap)}};
  Window::anchor.Set(sheet, top);
  Window::Create(sheet);

  Anchor inside{};
  inside.left = {AnchorValueType::offset, {10}};
  inside.top = {AnchorValueType::offset, {10}};
  inside.right = {AnchorValueType::offset, {sheetGap}};
  inside.bottom = {AnchorValueType::offset, {sheetGap}};
  Window::anchor.Set(page, inside);
  Window::master.Set(page, sheet);
  Window::parent.Set(page, sheet);
  Window::Create(page);
  d->pageCount++;
}

/* The sheets stay centred across the area; the vertical position is kept. */
void ReportPreviewArea_OnResize(Instance * self, int width, int) {
  const auto * w = Window::Of(self);
  Window::scroll.Set(self, Point{(w->scrollArea.w - width) / 2, w->scroll.y});
}

Instance * ReportPreviewArea_GetReport(Instance * self) { return ReportDestination::Of(self)->report; }

}  // namespace

bool PreviewPage::Construct(Instance * self) {
  Window::background.Set(self, previewGrey);
  return true;
}

void PreviewPage::Describe(ClassBuilder<PreviewPage> & c) {
  c.Member("_page", "zda::Page", &Data::page, privateAccess);
  c.Property<SetPreviewPagePage, nullptr>(page);
  c.Override(Window::OnRedraw, PreviewPage_OnRedraw);
}

bool ReportPreviewArea::Construct(Instance * self) {
  Window::hasHorzScroll.Set(self, true);
  Window::hasVertScroll.Set(self, true);
  Window::dontHideScroll.Set(self, true);
  Window::background.Set(self, previewGrey);
  return true;
}

void ReportPreviewArea::Describe(ClassBuilder<ReportPreviewArea> & c) {
  c.Override(Window::OnResize, ReportPreviewArea_OnResize);
  c.Override(ReportDestination::AddPage, ReportPreviewArea_AddPage);
  c.Override(ReportDestination::GetReport, ReportPreviewArea_GetReport);
}

}  // namespace zda
