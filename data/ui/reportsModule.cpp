/* The reports module: its defines, the model, the renderer, the destinations and pages, and the
 * progress window, made when the classes are registered into the library's module and let go
 * when the library unloads.
 */
#include "data/dataAccessInternal.h"
#include "data/library.h"
#include "data/ui/reports.h"

namespace zda {

/* ORDER reports module: the defines and enumerations, then each class before the ones that use
   or derive from it. */
bool RegisterReportsModule(Module * module) {
  bool ok = zovra::com::PublishDefine("zda::pgs", "10", module, publicAccess);
  ok &= zovra::com::PublishDefine("zda::margin", "36", module, publicAccess);
  ok &= zovra::com::RegisterRuntimeClasses<OrientationClass, PageFormatClass, RenderActionClass>(module);
  ok &= zovra::com::RegisterRuntimeClasses<Detail, IdFilter, Grouping, ReportRender, Report, ReportRenderNormal>(module);
  ok &= zovra::com::RegisterRuntimeClasses<Page, PreviewPage, ReportDestination, ReportPreviewArea, PrintedReport,
                                           CSVReport, ReportTitle>(module);
  ok &= RegisterReportProgressClass(module);
  ok &= zovra::com::PublishFunction("zda::ZRSProgressAdvance", "void zda::ZRSProgressAdvance(void)",
                                    zovra::com::AsEntry(ZRSProgressAdvance), module, publicAccess);
  ok &= zovra::com::PublishFunction("zda::ZRSProgressAdvanceLevelCheck", "void zda::ZRSProgressAdvanceLevelCheck(void)",
                                    zovra::com::AsEntry(ZRSProgressAdvanceLevelCheck), module, publicAccess);
  if (ok && module == LibraryModule()) {
    ok &= CreateReportProgressWindow(module);
    ok &= LoadReportDestinations(module);
  }
  return ok;
}

void UnregisterReportsModule() {
  UnloadReportDestinations();
  ReleaseReportProgressWindow();
}

}  // namespace zda
