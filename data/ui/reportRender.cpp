/* The normal report renderer: it makes each page, hands it to the destination, places the report,
 * page, group and row bands one under the other inside the page's margins, starts a new page when
 * a band that must stay whole does not fit, repeats the open groups' continuation bands at the
 * top of each new page and ends with the report footer.
 *
 * Every page places at least one row or group footer band, even one that does not fit, so that a
 * band taller than a page cannot make pages for ever. The bands belong to their page, which the
 * destination may destroy in EndPage: nothing of a page is remembered past it.
 */
#include "data/dataAccess.h"
#include "data/ui/reports.h"
#include "gui/core/window.h"

namespace zda {

using zovra::gui::Anchor;
using zovra::gui::AnchorValueType;
using zovra::gui::Window;

namespace {

constexpr int pageMargin = 75;

using R = ReportRenderNormal;

zovra::gui::AnchorValue Offset(int distance) { return {AnchorValueType::offset, {distance}}; }

int HeightOf(Instance * window) { return Window::size.Get(window).h; }

/* A band that was never created: its construction's reference is the only one. */
void ReleaseUncreated(Instance * band) {
  eInstance_IncRef(band);
  eInstance_DecRef(band);
}

void DestroyBand(Instance * band) {
  if (band) Window::DestroyTree(band, 0);
}

/* Creates the window, or releases it when it cannot be created (a page the destination did not
   create): null then. */
Instance * CreateOrRelease(Instance * band) {
  if (!band) return nullptr;
  if (Window::Create(band)) return band;
  ReleaseUncreated(band);
  return nullptr;
}

/* A new band of `cls` for `level`, its master the destination and its parent the page's inside;
   null when `cls` is no band class. */
Instance * NewBand(Instance * self, Instance * destination, Class * cls, int level) {
  if (!cls || !Detail::_class || !eClass_IsDerived(cls, Detail::_class)) return nullptr;
  Instance * band = eInstance_New(cls);
  if (!band) return nullptr;
  Detail::Of(band)->level = level;
  Window::master.Set(band, destination);
  Window::parent.Set(band, R::Of(self)->inside);
  return band;
}

enum class Placing { refused, placed };

/* Places a new band of `cls` at `y`. A band with keepTogether that does not fit is refused
   (released, the space left 0), unless `force`: the band then runs past the bottom, as any band
   without keepTogether does. `*placed` gets the created band (null when it could not be made or
   created). */
Placing PlaceBand(Instance * self, Instance * destination, Class * cls, int level, bool force, Instance ** placed) {
  auto * d = R::Of(self);
  *placed = nullptr;
  Instance * band = NewBand(self, destination, cls, level);
  if (!band) return Placing::placed;
  const int height = HeightOf(band);
  d->spaceLeft = d->innerHeight - d->y - d->footerHeight - height;
  if (d->spaceLeft < 0 && Detail::Of(band)->keepTogether && !force) {
    ReleaseUncreated(band);
    d->spaceLeft = 0;
    return Placing::refused;
  }
  Anchor anchor{};
  anchor.left = Offset(0);
  anchor.top = Offset(d->y);
  anchor.right = Offset(0);
  Window::anchor.Set(band, anchor);
  d->y += height;
  *placed = CreateOrRelease(band);
  return Placing::placed;
}

Instance * GroupingAt(Instance * report, int level) { return level >= 0 ? Report_Grouping(report, level) : nullptr; }

Class * HeaderOf(Instance * report, int level) {
  Instance * g = GroupingAt(report, level);
  return g ? Grouping::Of(g)->header : nullptr;
}
Class * FooterOf(Instance * report, int level) {
  Instance * g = GroupingAt(report, level);
  return g ? Grouping::Of(g)->footer : nullptr;
}

/* The grouping at `level` stays on its record the next time it is advanced. */
void Stay(Instance * self, int level) {
  auto * d = R::Of(self);
  d->stayFrom = level;
  d->stayTo = level;
}

/* Advances the grouping at the current level through the report, with the enclosing grouping's
   group id, telling it to stay when its band went to the next page. */
bool AdvanceLevel(Instance * self, Instance * report) {
  auto * d = R::Of(self);
  const int level = d->level;
  Instance * grouping = GroupingAt(report, level);
  if (!grouping) return false;
  Instance * enclosing = GroupingAt(report, level - 1);
  const uint linkId = enclosing ? Grouping::Of(enclosing)->groupId : 0;
  bool dontAdvance = d->stayTo >= 0 && level >= d->stayFrom && level <= d->stayTo;
  if (dontAdvance) {
    if (level >= d->stayTo)
      d->stayFrom = d->stayTo = -1;
    else
      d->stayFrom = level + 1;
  }
  return Report::Advance(report, grouping, linkId, &dontAdvance);
}

void PlaceContinuations(Instance * self, Instance * destination, Instance * report) {
  auto * d = R::Of(self);
  const int last = d->state == RenderAction::groupStart ? d->level - 1 : d->level;
  for (int i = 0; i <= last; i++) {
    Instance * g = GroupingAt(report, i);
    if (!g || !Grouping::Of(g)->continuation) continue;
    Instance * band;
    PlaceBand(self, destination, Grouping::Of(g)->continuation, i, false, &band);
  }
}

/* A group is still open although its level's records ran out: a group footer or the end of an
   inner level is pending. */
bool InsideOpenGroups(Instance * self) {
  auto * d = R::Of(self);
  return d->state == RenderAction::groupFinish || (d->state == RenderAction::levelFinish && d->level > 0);
}

/* One step of the walk; true when the page ends. */
bool Step(Instance * self, Instance * destination, Instance * report) {
  auto * d = R::Of(self);
  const bool force = !d->progress;
  Instance * band = nullptr;
  switch (d->state) {
    case RenderAction::levelStart:
      d->state = d->level == Report_GroupingsCount(report) - 1 ? RenderAction::actualRows : RenderAction::groupStart;
      return false;
    case RenderAction::groupStart: {
      if (!AdvanceLevel(self, report)) {
        d->state = RenderAction::levelFinish;
        d->lastRowBand = nullptr;
        return false;
      }
      Report::ExecuteRowData(report, d->level);
      if (Class * header = HeaderOf(report, d->level)) {
        const Placing placing = PlaceBand(self, destination, header, d->level, force, &band);
        /* A header needs room for a line after it, but one that opens the page stays. */
        const bool noRoom = placing == Placing::placed && band && d->spaceLeft < HeightOf(band);
        if (placing == Placing::refused || (noRoom && !force)) {
          DestroyBand(band);
          d->spaceLeft = 0;
          Stay(self, d->level);
          d->lastRowBand = nullptr;
          return true;
        }
        /* The previous group's last row is marked already; a page that ends on this header
           must not see it as its last row band, or the header would stay behind alone. */
        d->lastRowBand = nullptr;
      }
      d->level++;
      d->state = RenderAction::levelStart;
      return false;
    }
    case RenderAction::actualRows: {
      if (!AdvanceLevel(self, report)) {
        d->state = RenderAction::levelFinish;
        return false;
      }
      if (PlaceBand(self, destination, Report::Of(report)->rowDetail, d->level, force, &band) == Placing::refused) {
        Stay(self, d->level);
        return true;
      }
      Report::ExecuteRowData(report, d->level);
      d->lastRowBand = band;
      d->progress = true;
      return false;
    }
    case RenderAction::levelFinish:
      if (d->level == 0) {
        Class * footer = FooterOf(report, 0);
        if (Report_GroupingsCount(report) == 1 && footer) PlaceBand(self, destination, footer, 0, true, &band);
        d->done = true;
        return true;
      }
      d->level--;
      d->state = RenderAction::groupFinish;
      return false;
    case RenderAction::groupFinish: {
      if (d->lastRowBand) Detail::Of(d->lastRowBand)->isLast = true;
      if (Class * footer = FooterOf(report, d->level)) {
        if (PlaceBand(self, destination, footer, d->level, force, &band) == Placing::refused) return true;
        if (d->spaceLeft < 0 && !force) {
          d->spaceLeft = 0;
          DestroyBand(band);
          return true;
        }
        d->progress = true;
      }
      d->state = RenderAction::groupStart;
      return false;
    }
    default:
      /* addPage and closePage are never entered. */
      d->done = true;
      return true;
  }
}

bool IsBandOf(Instance * window, Class * cls) { return cls && window && window->_class == cls; }

/* The last band of a page is marked; a group header may not end a page: it goes, with its group,
   to the next one, and so do the groupings inside it that had moved already. */
void MarkPageEnd(Instance * self, Instance * report) {
  auto * d = R::Of(self);
  if (d->lastRowBand) {
    Detail::Of(d->lastRowBand)->isLast = true;
    return;
  }
  Instance * child = d->inside ? Window::lastChild.Get(d->inside) : nullptr;
  while (child) {
    if (d->level >= 1 && IsBandOf(child, HeaderOf(report, d->level - 1))) {
      Instance * previous = Window::Of(child)->previous;
      DestroyBand(child);
      d->level--;
      d->state = RenderAction::groupStart;
      d->stayFrom = d->level;
      if (d->stayTo < d->level) d->stayTo = d->level;
      child = previous;
      continue;
    }
    if (Detail::_class && eClass_IsDerived(child->_class, Detail::_class) &&
        !IsBandOf(child, FooterOf(report, d->level)))
      Detail::Of(child)->isLast = true;
    break;
  }
}

/* Steps 4 to 13 of a page: true when the report is finished. */
bool RenderPage(Instance * self, Instance * destination, Instance * report) {
  auto * d = R::Of(self);
  auto * r = Report::Of(report);
  Instance * page = Page::New();
  if (!page) return true;
  /* Held while the page is built: the destination may destroy it in EndPage. */
  eInstance_IncRef(page);
  Page::report.Set(page, report);
  d->page = page;
  ReportDestination::AddPage(destination, page);
  d->inside = Page::Of(page)->inside;
  d->progress = false;
  d->y = 0;
  d->innerHeight = 0;
  if (d->inside) {
    Anchor margins{};
    margins.left = margins.top = margins.right = margins.bottom = Offset(pageMargin);
    Window::anchor.Set(d->inside, margins);
    d->innerHeight = HeightOf(d->inside);
  }

  Instance * band = nullptr;
  if (d->pageNumber == 1 && r->reportHeader && (band = NewBand(self, destination, r->reportHeader, 0))) {
    Anchor anchor{};
    anchor.left = Offset(0);
    anchor.top = Offset(0);
    anchor.right = Offset(0);
    Window::anchor.Set(band, anchor);
    d->y += HeightOf(band);
    d->reportHeader = CreateOrRelease(band);
  }
  if (r->pageHeader && (band = NewBand(self, destination, r->pageHeader, 0))) {
    Anchor anchor{};
    anchor.left = Offset(0);
    anchor.top = Offset(d->y);
    anchor.right = Offset(0);
    Window::anchor.Set(band, anchor);
    d->y += HeightOf(band);
    d->pageHeader = CreateOrRelease(band);
  }
  d->pageFooter = r->pageFooter ? NewBand(self, destination, r->pageFooter, 0) : nullptr;
  d->footerHeight = d->pageFooter ? HeightOf(d->pageFooter) : 0;

  bool finished = true;
  if (r->rowDetail || InsideOpenGroups(self)) {
    d->y += d->spaceLeft;
    const bool opening = d->state == RenderAction::groupStart || d->state == RenderAction::levelStart;
    if (!(d->level < 1 && opening)) PlaceContinuations(self, destination, report);
    if (r->rowDetail)
      while (!Step(self, destination, report)) {
      }
    /* The end of the walk finishes the report even when the outermost grouping's row is left on
       a record (a report's own Advance may answer false there). */
    finished = d->done || (Report_Nil(report) && !InsideOpenGroups(self));
  }
  MarkPageEnd(self, report);

  Instance * reportFooter = nullptr;
  int reportFooterHeight = 0;
  if (finished && r->reportFooter && (reportFooter = NewBand(self, destination, r->reportFooter, 0))) {
    reportFooterHeight = HeightOf(reportFooter);
    if (d->inside) {
      /* The size the margins gave, read before the anchor no longer holds the right and bottom. */
      zovra::sys::Size size = Window::size.Get(d->inside);
      size.h += reportFooterHeight;
      Anchor anchor{};
      anchor.left = Offset(pageMargin);
      anchor.top = Offset(pageMargin);
      Window::anchor.Set(d->inside, anchor);
      Window::size.Set(d->inside, size);
    }
    Anchor anchor{};
    anchor.left = Offset(0);
    anchor.right = Offset(0);
    anchor.bottom = Offset(0);
    Window::anchor.Set(reportFooter, anchor);
  }
  if (d->pageFooter) {
    Anchor anchor{};
    anchor.left = Offset(0);
    anchor.right = Offset(0);
    anchor.bottom = Offset(reportFooterHeight);
    Window::anchor.Set(d->pageFooter, anchor);
    d->pageFooter = CreateOrRelease(d->pageFooter);
  }
  d->reportFooter = CreateOrRelease(reportFooter);
  ReportDestination::EndPage(destination, page);

  /* The page and its bands are the destination's now. */
  d->page = d->inside = nullptr;
  d->reportHeader = d->reportFooter = d->pageHeader = d->pageFooter = nullptr;
  d->lastRowBand = nullptr;
  eInstance_DecRef(page);
  return finished;
}

void ShowProgressWindow(Instance * destination, Instance * report) {
  Instance * first = Report_Grouping(report, 0);
  Instance * window = ReportProgressWindow();
  if (!first || Grouping::Of(first)->filtered || !window) {
    ResetReportProgress(0);
    return;
  }
  auto * g = Grouping::Of(first);
  uint32 range = g->rowsCount;
  if (!range && g->row) range = Row::rowsCount.Get(g->row);
  Window::master.Set(window, Window::master.Get(destination));
  Window::Create(window);
  ResetReportProgress(range);
  ProcessProgressInput();
}

void HideProgressWindow() {
  Instance * window = ReportProgressWindow();
  if (!window) return;
  if (Window::created.Get(window)) Window::DestroyTree(window, 0);
  /* The destination's master may go before the next report. */
  Window::master.Set(window, nullptr);
}

void Render(Instance * self, Instance * destination, Instance * report) {
  if (!destination || !report) return;
  auto * d = R::Of(self);
  d->level = 0;
  d->spaceLeft = 0;
  d->state = RenderAction::levelStart;
  d->stayFrom = d->stayTo = -1;
  d->lastRowBand = nullptr;
  d->done = false;
  Instance * previous = WorkingRenderer();
  SetWorkingRenderer(self);
  ShowProgressWindow(destination, report);
  d->pageNumber = 1;
  while (!RenderPage(self, destination, report)) d->pageNumber++;
  HideProgressWindow();
  SetWorkingRenderer(previous);
}

int GetPageNumber(Instance * self) { return R::Of(self)->pageNumber; }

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
  c.Member("lastRowBand", "zda::Detail", &Data::lastRowBand, privateAccess);
  c.Member("stayFrom", "int", &Data::stayFrom, privateAccess);
  c.Member("stayTo", "int", &Data::stayTo, privateAccess);
  c.Member("progress", "bool", &Data::progress, privateAccess);
  c.Member("done", "bool", &Data::done, privateAccess);
  c.Override(ReportRender::Render, Render);
  c.Override(ReportRender::GetPageNumber, GetPageNumber);
}

}  // namespace zda
