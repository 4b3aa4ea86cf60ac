/* The report model: the page formats and the report's page set-up, its groupings and title, the
 * band base class and the id filter of a grouping.
 */
#include "data/dataAccess.h"
#include "data/dataTypes.h"
#include "data/ui/reports.h"
#include "data/ui/tableEditor.h"
#include "object/containers/array.h"
#include "object/containers/container.h"
#include "object/text/stringUtilities.h"

namespace zda {

// Any format without its own case, custom included, gives {0, 0}; RecomputePageSize never asks for
// custom, so that zero size is never stored by it.
zovra::sys::Size PageFormatSize(PageFormat format) {
  switch (format) {
    case PageFormat::letter: return {850, 1100};
    case PageFormat::legal: return {850, 1400};
    case PageFormat::ledger: return {1100, 1700};
    default: return {0, 0};
  }
}

namespace {

/* A custom format leaves the size as the user set it. */
void RecomputePageSize(Instance * self) {
  auto * r = Report::Of(self);
  if (r->pageFormat == PageFormat::custom) return;
  zovra::sys::Size size = PageFormatSize(r->pageFormat);
  // Landscape swaps the portrait width and height: letter {850, 1100} becomes {1100, 850}.
  if (r->orientation == Orientation::landscape) size = {size.h, size.w};
  r->pageSize = size;
}

void SetOrientation(Instance * self, Orientation value) {
  Report::Of(self)->orientation = value;
  // The stored size follows each orientation change, except on a custom page, whose size
  // RecomputePageSize leaves alone.
  RecomputePageSize(self);
}
Orientation GetOrientation(Instance * self) { return Report::Of(self)->orientation; }

void SetPageFormat(Instance * self, PageFormat value) {
  Report::Of(self)->pageFormat = value;
  // Setting a standard format overwrites pageSize; switching to custom keeps whatever size was
  // last computed or set.
  RecomputePageSize(self);
}
PageFormat GetPageFormat(Instance * self) { return Report::Of(self)->pageFormat; }

void SetTitle(Instance * self, const char * value) {
  auto * r = Report::Of(self);
  // The copy is made before the old title is deleted, so a value that points into the current
  // title is still read intact; a null value clears the title.
  char * copy = value ? zovra::sys::CopyString(value) : nullptr;
  eSystem_Delete(r->title);
  r->title = copy;
}

bool GetNil(Instance * self) { return Report_Nil(self); }

bool Report_DefaultAdvance(Instance *, Instance * grouping, uint linkId, bool * dontAdvance) {
  // With no grouping there is nothing to step and the default reports false; otherwise the
  // grouping's own Advance decides.
  return grouping && Grouping::Advance(grouping, linkId, dontAdvance);
}
bool Report_DefaultExecuteData(Instance *, Instance *) { return false; }

}  // namespace

/* ---- Report ---- */

bool Report::Construct(Instance * self) {
  auto * r = Of(self);
  // The array class is found by name in the report class's module; if it is missing or cannot be
  // made, construction fails.
  Class * arrayClass = eSystem_FindClass(_class->module, "zovra::com::Array<zda::Grouping>");
  r->groupings = arrayClass ? eInstance_New(arrayClass) : nullptr;
  if (!r->groupings) return false;
  // The report keeps this reference until Destruct.
  eInstance_IncRef(r->groupings);
  // Goes through the setter so pageSize is filled from the letter format and the current
  // orientation.
  SetPageFormat(self, PageFormat::letter);
  return true;
}

void Report::Destruct(Instance * self) {
  auto * r = Of(self);
  if (Instance * groupings = r->groupings) {
    r->groupings = nullptr;
    // Each grouping holds one reference taken by Report_AddGrouping; these are dropped before the
    // array is emptied and its own reference released.
    const int count = ArrayCount(groupings);
    for (int i = 0; i < count; i++)
      if (Instance * g = ArrayInstance(groupings, i)) eInstance_DecRef(g);
    zovra::com::Container::RemoveAll(groupings);
    eInstance_DecRef(groupings);
  }
  eSystem_Delete(r->title);
  r->title = nullptr;
  // The renderer is referenced, so it is cleared and released like the groupings.
  if (Instance * render = r->render) {
    r->render = nullptr;
    eInstance_DecRef(render);
  }
}

void Report::Describe(ClassBuilder<Report> & c) {
  c.Member("pageSize", "zovra::sys::Size", &Data::pageSize);
  c.Member("insideMarginAnchor", "zovra::gui::Anchor", &Data::insideMarginAnchor);
  c.Member("groupings", "zovra::com::Array<zda::Grouping>", &Data::groupings);
  c.Member("_title", "String", &Data::title, privateAccess);
  c.Member("render", "zda::ReportRender", &Data::render);
  c.Member("reportHeader", "subclass(zda::Detail)", &Data::reportHeader);
  c.Member("reportFooter", "subclass(zda::Detail)", &Data::reportFooter);
  c.Member("pageHeader", "subclass(zda::Detail)", &Data::pageHeader);
  c.Member("pageFooter", "subclass(zda::Detail)", &Data::pageFooter);
  c.Member("rowDetail", "subclass(zda::Detail)", &Data::rowDetail);
  c.Member("_orientation", "zda::Orientation", &Data::orientation, privateAccess);
  c.Member("_pageFormat", "zda::PageFormat", &Data::pageFormat, privateAccess);
  // Advance and ExecuteData get the defaults above; ExecuteRowData and OnReset are declared
  // without one.
  c.Virtual(Advance, Report_DefaultAdvance);
  c.Virtual(ExecuteData, Report_DefaultExecuteData);
  c.Virtual(ExecuteRowData);
  c.Virtual(OnReset);
  c.Property<SetOrientation, GetOrientation>(orientation);
  c.Property<SetPageFormat, GetPageFormat>(pageFormat);
  // The title can only be set through the property, and nil can only be read.
  c.Property<SetTitle, nullptr>(title);
  c.Property<nullptr, GetNil>(nil);
}

void Report_AddGrouping(Instance * self, Instance * grouping) {
  auto * r = Report::Of(self);
  // A null grouping, or a report whose array could not be made, is ignored and no reference is
  // taken.
  if (!grouping || !r->groupings) return;
  eInstance_IncRef(grouping);
  // The array stores the grouping's pointer itself as the element slot.
  zovra::com::Container::Add(r->groupings, (zovra::com::ElementSlot)(uintptr)grouping);
}

Instance * Report_Grouping(Instance * self, int index) {
  return self ? ArrayInstance(Report::Of(self)->groupings, index) : nullptr;
}

int Report_GroupingsCount(Instance * self) { return self ? ArrayCount(Report::Of(self)->groupings) : 0; }

bool Report_Nil(Instance * self) {
  Instance * first = Report_Grouping(self, 0);
  Instance * row = first ? Grouping::Of(first)->row : nullptr;
  // A report counts as nil when it has no first grouping, that grouping has no row, or the row
  // itself is nil.
  return !row || Row::nil.Get(row);
}

/* ---- Detail ---- */

void Detail::Describe(ClassBuilder<Detail> & c) {
  c.Member("keepTogether", "bool", &Data::keepTogether);
  c.Member("isLast", "bool", &Data::isLast);
  c.Member("level", "int", &Data::level);
  c.Member("rowDetail", "subclass(zda::Detail)", &Data::rowDetail);
}

/* ---- IdFilter ---- */

void IdFilter::Describe(ClassBuilder<IdFilter> & c) {
  c.Member("id", "zda::Id", &Data::id);
  c.Member("field", "zda::Field", &Data::field);
}

bool IdFilter_RowMatch(void * filter, Instance * row) {
  if (!filter || !row) return false;
  auto * f = IdFilter::Of(filter);
  // Without a field no row matches, whatever the id.
  if (!f->field) return false;
  /* A value that cannot be read counts as no id. */
  uint id = 0;
  // The value is read into a local through a typed object of the Id class, so the row converts the
  // field's value to an id.
  TypedObject out{Id::_class, &id};
  // Since a failed read leaves 0, a filter whose id is 0 also accepts rows whose field cannot be
  // read.
  if (!Row_GetData(row, f->field, &out)) id = 0;
  return id == f->id;
}

}  // namespace zda
