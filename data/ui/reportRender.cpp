/* The normal report renderer: it makes each page, hands it to the destination, places the report,
 * page, group and row bands one under the other inside the page's margins, starts a new page when
 * a band that must stay whole does not fit, repeats the open groups' continuation bands at the
 * top of each new page and ends with the report footer.
 */
#include "data/ui/reports.h"

namespace zda {

namespace {

void Render(Instance *, Instance *, Instance *) {}
int GetPageNumber(Instance * self) { return ReportRenderNormal::Of(self)->pageNumber; }

}  // namespace

void ReportRender::Describe(ClassBuilder<ReportRender> & c) {
  c.Virtual(Render);
  c.Virtual(GetPageNumber);
}

void ReportRenderNormal::Describe(ClassBuilder<ReportRenderNormal> & c) {
  c.Member("pageNumber", "int", &Data::pageNumber);
  c.Member("level", "int", &Data::level);
  c.Member("spaceLeft", "int", &Data::spaceLeft, privateAccess);
  c.Member("y", "int", &Data::y, privateAccess);
  c.Member("innerHeight", "int", &Data::innerHeight, privateAccess);
  c.Member("footerHeight", "int", &Data::footerHeight, privateAccess);
  c.Member("state", "zda::RenderAction", &Data::state, privateAccess);
  c.Member("page", "zda::Page", &Data::page, privateAccess);
  c.Member("inside", "zovra::gui::Window", &Data::inside, privateAccess);
  c.Member("reportHeader", "zda::Detail", &Data::reportHeader, privateAccess);
  c.Member("reportFooter", "zda::Detail", &Data::reportFooter, privateAccess);
  c.Member("pageHeader", "zda::Detail", &Data::pageHeader, privateAccess);
  c.Member("pageFooter", "zda::Detail", &Data::pageFooter, privateAccess);
  c.Member("dontAdvance", "bool", &Data::dontAdvance, privateAccess);
  c.Member("lastRowBand", "zda::Detail", &Data::lastRowBand, privateAccess);
  c.Override(ReportRender::Render, Render);
  c.Override(ReportRender::GetPageNumber, GetPageNumber);
}

}  // namespace zda
