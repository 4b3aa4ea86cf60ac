/* Banded reports over database records: the report with its page set-up, the nested groupings
 * that walk the records (outermost first, the last one giving the detail rows), the bands
 * (Detail windows) printed for the report, each page, each group and each row, the renderer
 * that lays the bands out on pages, and the destinations that preview, print or export the pages.
 *
 * The model and the grouping walk are in reportModel.cpp and grouping.cpp, the renderer and its
 * progress window in reportRender.cpp and reportProgress.cpp, the destinations and pages in
 * reportDestinations.cpp; reportsModule.cpp registers them all.
 */
#pragma once

#include "gui/core/anchor.h"
#include "object/form/runtime.h"
#include "object/types/geometry.h"

namespace zda {

/* ---- Enumerations ---- */

#define ZDA_ORIENTATIONS(X) \
  X(portrait, 0)            \
  X(landscape, 1)
enum class Orientation : int { ZDA_ORIENTATIONS(ZOVRA_ENUMERATOR) };
struct OrientationClass : RuntimeClass<OrientationClass> {
  static constexpr ClassDeclaration declaration{"zda::Orientation", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZDA_ORIENTATIONS(ZOVRA_ENUM_ENTRY)};
};

#define ZDA_PAGE_FORMATS(X) \
  X(custom, 0)              \
  X(letter, 1)              \
  X(legal, 2)               \
  X(ledger, 3)
enum class PageFormat : int { ZDA_PAGE_FORMATS(ZOVRA_ENUMERATOR) };
struct PageFormatClass : RuntimeClass<PageFormatClass> {
  static constexpr ClassDeclaration declaration{"zda::PageFormat", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZDA_PAGE_FORMATS(ZOVRA_ENUM_ENTRY)};
};

/* The renderer's states. */
#define ZDA_RENDER_ACTIONS(X) \
  X(addPage, 0)               \
  X(closePage, 1)             \
  X(levelStart, 2)            \
  X(levelFinish, 3)           \
  X(groupStart, 4)            \
  X(groupFinish, 5)           \
  X(actualRows, 6)
enum class RenderAction : int { ZDA_RENDER_ACTIONS(ZOVRA_ENUMERATOR) };
struct RenderActionClass : RuntimeClass<RenderActionClass> {
  static constexpr ClassDeclaration declaration{"zda::RenderAction", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZDA_RENDER_ACTIONS(ZOVRA_ENUM_ENTRY)};
};

/* The portrait size of a page format in pixels at 100 per inch; {0, 0} for custom. */
zovra::sys::Size PageFormatSize(PageFormat format);

/* ---- The model ---- */

/* One band: a window whose contents read the report's current records when they are made and
   drawn. */
struct Detail : RuntimeClass<Detail> {
  static constexpr ClassDeclaration declaration{"zda::Detail", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    bool32 keepTogether; /* must fit on the page, or go to the next one */
    bool32 isLast;       /* the last row band of a group or of a page */
    int level;           /* the grouping level the band belongs to */
    Class * rowDetail;
  };
  static void Describe(ClassBuilder<Detail> & c);
};

/* Accepts a record whose `field`, read as an id, equals `id`. */
struct IdFilter : RuntimeClass<IdFilter> {
  static constexpr ClassDeclaration declaration{"zda::IdFilter", "", noHeadClass, publicAccess};
  struct Data {
    uint id;
    Instance * field;
  };
  static void Describe(ClassBuilder<IdFilter> & c);
};
/* True when the filter has a field and the row's value of it, as an id, is the filter's id. */
bool IdFilter_RowMatch(void * filter, Instance * row);

/* One level of records. The renderer steps it with Advance, passing the enclosing grouping's
   group id. */
struct Grouping : RuntimeClass<Grouping> {
  static constexpr ClassDeclaration declaration{"zda::Grouping", "", normalClass, publicAccess};
  struct Data {
    uint groupId;
    Instance * row; /* referenced */
    Instance * field;
    Instance * fieldLink;
    bool32 filtered;
    Instance * filters; /* Array<zda::IdFilter>, made with the grouping */
    Instance * listFieldLink;
    Instance * reverseListFieldLink;
    Instance * reverseLink;
    bool32 activeOnly;
    Instance * activeField;
    uint rowsCount; /* 0: count the row's records */
    Class * header;
    Class * continuation;
    Class * footer;
  };

  /* ORDER Grouping slots */
  static inline VirtualMethod<bool(Instance *)> ShouldSkip{"bool ShouldSkip(void)"};
  static inline VirtualMethod<bool(Instance *, uint, bool *)> Advance{"bool Advance(zda::Id linkId, bool * dontAdvance)"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Grouping> & c);
};
bool Grouping_Advance(Instance * self, uint linkId, bool * dontAdvance);

struct Report : RuntimeClass<Report> {
  static constexpr ClassDeclaration declaration{"zda::Report", "", normalClass, publicAccess};
  struct Data {
    zovra::sys::Size pageSize;
    zovra::gui::Anchor insideMarginAnchor;
    Instance * groupings; /* Array<zda::Grouping>, made with the report, each grouping referenced */
    char * title;         /* own copy */
    Instance * render;    /* referenced */
    Class * reportHeader;
    Class * reportFooter;
    Class * pageHeader;
    Class * pageFooter;
    Class * rowDetail;
    Orientation orientation;
    PageFormat pageFormat;
  };

  /* ORDER Report slots */
  static inline VirtualMethod<bool(Instance *, Instance *, uint, bool *)> Advance{
      "bool Advance(zda::Grouping grouping, zda::Id linkId, bool * dontAdvance)"};
  static inline VirtualMethod<bool(Instance *, Instance *)> ExecuteData{"bool ExecuteData(zda::Database db)"};
  static inline VirtualMethod<void(Instance *, int)> ExecuteRowData{"void ExecuteRowData(int group)"};
  static inline VirtualMethod<void(Instance *)> OnReset{"void OnReset(void)"};

  /* ORDER Report properties */
  static inline PropertyRef<Orientation> orientation{"orientation", "zda::Orientation"};
  static inline PropertyRef<PageFormat> pageFormat{"pageFormat", "zda::PageFormat"};
  static inline PropertyRef<const char *> title{"title", "String"};
  static inline PropertyRef<bool> nil{"nil", "bool"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Report> & c);
};
/* Adds a grouping to the report (one reference taken), after the ones it has. */
void Report_AddGrouping(Instance * self, Instance * grouping);
/* The report's grouping `index` (0 the outermost), or null. */
Instance * Report_Grouping(Instance * self, int index);
int Report_GroupingsCount(Instance * self);
bool Report_Nil(Instance * self);

/* ---- Rendering ---- */

struct ReportRender : RuntimeClass<ReportRender> {
  static constexpr ClassDeclaration declaration{"zda::ReportRender", "", normalClass, publicAccess};

  /* ORDER ReportRender slots */
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> Render{
      "void Render(zda::ReportDestination destination, zda::Report report)"};
  static inline VirtualMethod<int(Instance *)> GetPageNumber{"int GetPageNumber(void)"};

  static void Describe(ClassBuilder<ReportRender> & c);
};

struct ReportRenderNormal : RuntimeClass<ReportRenderNormal> {
  static constexpr ClassDeclaration declaration{"zda::ReportRenderNormal", "zda::ReportRender", normalClass,
                                                publicAccess};
  struct Data {
    int pageNumber; /* the page being built, from 1 */
    int level;      /* the grouping level being walked */
    int spaceLeft;  /* under the last band placed; may be negative */
    int y;          /* top of the next band inside the inner area */
    int innerHeight;
    int footerHeight; /* the page footer's, reserved at the bottom */
    RenderAction state;
    Instance * page;
    Instance * inside;
    Instance * reportHeader;
    Instance * reportFooter;
    Instance * pageHeader;
    Instance * pageFooter;
    Instance * lastRowBand; /* on the current page only: the page's bands go with it */
    /* The groupings from level stayFrom to stayTo (none while stayTo < 0) stay on their records
       the next time they are advanced: their bands did not fit and go to the next page. */
    int stayFrom;
    int stayTo;
    bool32 progress; /* a row or group footer band was placed on the current page */
    bool32 done;     /* the outermost grouping has no record left */
  };

  static void Describe(ClassBuilder<ReportRenderNormal> & c);
};

/* One progress step of the working renderer (the counter starts at 2), clamped to the bar's
   range; input is processed and the window redrawn at the range and every 100 steps. */
void ZRSProgressAdvance();
/* One step, with input processed and the window redrawn, when the working renderer walks level 0. */
void ZRSProgressAdvanceLevelCheck();
/* The progress window, made when the library loads (null before and after). */
Instance * ReportProgressWindow();
/* The renderer that is working, or null; Render sets it. */
Instance * WorkingRenderer();
void SetWorkingRenderer(Instance * renderer);
/* Registers the progress window's class; makes the window (once) and lets it go. */
bool RegisterReportProgressClass(Module * module);
bool CreateReportProgressWindow(Module * module);
void ReleaseReportProgressWindow();
/* The counter at 0 and the bar at 0 of `range`. */
void ResetReportProgress(uint32 range);
/* The application processes its pending input once and the progress window is redrawn. */
void ProcessProgressInput();
uint32 ReportProgressCounter();

/* ---- Destinations and pages ---- */

/* What becomes of the pages: the renderer adds each page, fills it, then ends it. */
struct ReportDestination : RuntimeClass<ReportDestination> {
  static constexpr ClassDeclaration declaration{"zda::ReportDestination", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    Instance * report;
    int pageCount;            /* pages added so far */
    Instance * previewPages;  /* List<zda::PreviewPage>, made with the destination */
  };

  /* ORDER ReportDestination slots */
  static inline VirtualMethod<void(Instance *, Instance *)> EndPage{"void EndPage(zda::Page page)"};
  static inline VirtualMethod<void(Instance *, Instance *)> AddPage{"void AddPage(zda::Page page)"};
  static inline VirtualMethod<Instance *(Instance *)> GetReport{"zda::Report GetReport(void)"};

  /* ORDER ReportDestination properties */
  static inline PropertyRef<Instance *> report{"report", "zda::Report"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ReportDestination> & c);
};

/* A page: `inside` is the area within the margins that holds the bands. */
struct Page : RuntimeClass<Page> {
  static constexpr ClassDeclaration declaration{"zda::Page", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    Instance * inside; /* made with the page as its child */
    int headerHeight;
    Instance * report;
  };

  /* ORDER Page properties */
  static inline PropertyRef<Instance *> report{"report", "zda::Report"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Page> & c);
};

/* The sheet a page lies on in a preview. */
struct PreviewPage : RuntimeClass<PreviewPage> {
  static constexpr ClassDeclaration declaration{"zda::PreviewPage", "zovra::gui::Window", normalClass,
                                                privateAccess};
  struct Data {
    Instance * page; /* not referenced */
  };

  /* ORDER PreviewPage properties */
  static inline PropertyRef<Instance *> page{"page", "zda::Page"};

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<PreviewPage> & c);
};

struct ReportPreviewArea : RuntimeClass<ReportPreviewArea> {
  static constexpr ClassDeclaration declaration{"zda::ReportPreviewArea", "zda::ReportDestination", normalClass,
                                                publicAccess};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ReportPreviewArea> & c);
};

struct PrintedReport : RuntimeClass<PrintedReport> {
  static constexpr ClassDeclaration declaration{"zda::PrintedReport", "zda::ReportDestination", normalClass,
                                                publicAccess};
  struct Data {
    Instance * page;
  };
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<PrintedReport> & c);
};

struct CSVReport : RuntimeClass<CSVReport> {
  static constexpr ClassDeclaration declaration{"zda::CSVReport", "zda::ReportDestination", normalClass, publicAccess};
  struct Data {
    Instance * page;
    Instance * fileDialog; /* made with the destination */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<CSVReport> & c);
};

/* A framed title for report bands, its text shown by a label. */
struct ReportTitle : RuntimeClass<ReportTitle> {
  static constexpr ClassDeclaration declaration{"zda::ReportTitle", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    Instance * label; /* one reference, let go with the title */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ReportTitle> & c);
};

/* The destinations' module-wide resources (reportDestinations.cpp): made once the classes are
   registered into the library's module, let go when the library unloads. */
bool LoadReportDestinations(Module * module);
void UnloadReportDestinations();

/* Lets go of what the reports module made at load (the progress window and the destinations'
   resources); called when the library unloads. */
void UnregisterReportsModule();

}  // namespace zda
