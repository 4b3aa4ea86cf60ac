/* A report grouping: its cursor over a table, the links that tie its records to the enclosing
 * group, its filters, and Advance, which moves it to the next record it accepts.
 */
#include "data/dataAccess.h"
#include "data/dataTypes.h"
#include "data/ui/dataWidgets.h"
#include "data/ui/reports.h"
#include "data/ui/tableEditor.h"
#include "object/containers/array.h"
#include "object/containers/container.h"
#include "object/types/dataTypes.h"

namespace zda {

namespace {

// Returns 0 both when the field is null and when the read fails, so a record whose id is 0 looks
// the same as one that could not be read.
uint ReadRecordId(Instance * row, Instance * field) {
  uint id = 0;
  TypedObject out{Id::_class, &id};
  if (!field || !Row_GetData(row, field, &out)) return 0;
  return id;
}

Class * ListTypeOf(Instance * field) {
  // A field with no type of its own is read as an IdList.
  Class * type = Field::GetType(field);
  return type ? type : IdList::_class;
}

/* The IdList value of `field` in the row's record, or null; release it with ReleaseIdList. */
Instance * ReadIdList(Instance * row, Instance * field, Class * type) {
  Instance * list = nullptr;
  TypedObject out{type, &list};
  if (!row || !field || !Row_GetData(row, field, &out)) {
    if (list) CallOnFree(type, list);
    return nullptr;
  }
  return list;
}
// Takes null, so callers can release without checking whether the read succeeded.
void ReleaseIdList(Class * type, Instance * list) {
  if (list) CallOnFree(type, list);
}

/* True when the record's value of `field`, read as bool, is set; a value that cannot be read
   counts as set. */
bool ReadActive(Instance * row, Instance * field) {
  int on = 1;
  // The bool class is looked up in the module on every call.
  Class * boolClass = eSystem_FindClass(Grouping::_class->module, "bool");
  TypedObject out{boolClass, &on};
  if (!field || !Row_GetData(row, field, &out)) return true;
  return on != 0;
}

bool PassesFilters(Instance * self, Instance * row) {
  // Null entries are skipped, and an empty array passes every row; every filter before the first
  // field-less one must match.
  auto * g = Grouping::Of(self);
  const int count = ArrayCount(g->filters);
  for (int i = 0; i < count; i++) {
    void * filter = ArrayInstance(g->filters, i);
    if (!filter) continue;
    /* A filter without a field ends the list. */
    if (!IdFilter::Of(filter)->field) break;
    if (!IdFilter_RowMatch(filter, row)) return false;
  }
  return true;
}

// The default accepts every record; a subclass's ShouldSkip can reject records after the link,
// active and filter tests have passed.
bool Grouping_DefaultShouldSkip(Instance *) { return false; }

}  // namespace

bool Grouping_Advance(Instance * self, uint linkId, bool * dontAdvance) {
  auto * g = Grouping::Of(self);
  Instance * row = g->row;
  if (!row) return false;
  // Leaves the row where it is and clears the flag, so only this call is held back; it reports the
  // current record unless the row is nil.
  if (dontAdvance && *dontAdvance) {
    *dontAdvance = false;
    return !Row::nil.Get(row);
  }
  bool moved;
  // A nil row under a plain field link seeks the first record whose link equals linkId (for linkId
  // 7, the key is 7); any other case steps with Row_Next.
  if (!g->reverseLink && g->fieldLink && Row::nil.Get(row)) {
    uint key = linkId;
    moved = Row_Find(row, g->fieldLink, MoveOptions::middle, MatchOptions::nil, TypedObject{Id::_class, &key});
  } else
    moved = Row_Next(row);
  if (!moved) return false;

  Instance * reverseList = nullptr;
  Class * reverseType = nullptr;
  // The enclosing grouping's list is read once per call, from its current record, and released at
  // the end.
  if (g->reverseLink) {
    Instance * enclosing = Grouping::Of(g->reverseLink)->row;
    reverseType = ListTypeOf(g->reverseListFieldLink);
    reverseList = ReadIdList(enclosing, g->reverseListFieldLink, reverseType);
  }
  // The "Active" field is looked up once and cached; if the table has none it stays null, so the
  // lookup repeats on each call and ReadActive accepts every record.
  if (g->activeOnly && !g->activeField) {
    Instance * table = Row::Of(row)->tbl;
    g->activeField = table ? Table::FindField(table, "Active") : nullptr;
  }

  bool found = false;
  // Each `continue` goes to the while test, so a rejected record moves the row on with Row_Next;
  // the loop ends when a record is accepted or Row_Next fails.
  do {
    ZRSProgressAdvanceLevelCheck();
    if (g->reverseLink) {
      // With a reverse link, a record is kept only when its link id is in the enclosing record's
      // list; with no list, every record is rejected.
      if (!reverseList || !IdList_Includes(reverseList, ReadRecordId(row, g->fieldLink))) continue;
    } else if (g->listFieldLink) {
      Class * type = ListTypeOf(g->listFieldLink);
      Instance * list = ReadIdList(row, g->listFieldLink, type);
      // A record whose list cannot be read is rejected, the same as one whose list lacks linkId.
      const bool listed = list && IdList_Includes(list, linkId);
      ReleaseIdList(type, list);
      if (!listed) continue;
    } else if (g->fieldLink && ReadRecordId(row, g->fieldLink) != linkId) {
      /* The linked records come one after the other: the first other one ends the group. */
      Row_Last(row);
      Row_Next(row);
      // found stays false, so this grouping's Advance returns false at the first record of another
      // link.
      break;
    }
    if (g->activeOnly && !ReadActive(row, g->activeField)) continue;
    if (g->filtered && !PassesFilters(self, row)) continue;
    if (Grouping::ShouldSkip(self)) continue;
    // groupId changes only on an accepted record; with no field it keeps its last value.
    if (g->field) g->groupId = ReadRecordId(row, g->field);
    found = true;
    break;
  } while (Row_Next(row));

  ReleaseIdList(reverseType, reverseList);
  return found;
}

bool Grouping::Construct(Instance * self) {
  // Construct fails when the filter array class is not registered or the array cannot be made; the
  // grouping holds one reference to the array.
  Class * arrayClass = eSystem_FindClass(_class->module, "zovra::com::Array<zda::IdFilter>");
  Instance * filters = arrayClass ? eInstance_New(arrayClass) : nullptr;
  if (!filters) return false;
  eInstance_IncRef(filters);
  Of(self)->filters = filters;
  return true;
}

void Grouping::Destruct(Instance * self) {
  auto * g = Of(self);
  // Each member is cleared before it is released, so the grouping never points at a freed object;
  // the filters are emptied first and then their reference is dropped.
  if (Instance * filters = g->filters) {
    g->filters = nullptr;
    zovra::com::Container::Free(filters);
    eInstance_DecRef(filters);
  }
  if (Instance * row = g->row) {
    g->row = nullptr;
    eInstance_DecRef(row);
  }
}

void Grouping::Describe(ClassBuilder<Grouping> & c) {
  c.Member("groupId", "zda::Id", &Data::groupId);
  c.Member("row", "zda::Row", &Data::row);
  c.Member("field", "zda::Field", &Data::field);
  c.Member("fieldLink", "zda::Field", &Data::fieldLink);
  c.Member("filtered", "bool", &Data::filtered);
  c.Member("filters", "zovra::com::Array<zda::IdFilter>", &Data::filters);
  c.Member("listFieldLink", "zda::Field", &Data::listFieldLink);
  c.Member("reverseListFieldLink", "zda::Field", &Data::reverseListFieldLink);
  c.Member("reverseLink", "zda::Grouping", &Data::reverseLink);
  c.Member("activeOnly", "bool", &Data::activeOnly);
  c.Member("activeField", "zda::Field", &Data::activeField);
  c.Member("rowsCount", "uint", &Data::rowsCount);
  c.Member("header", "subclass(zda::Detail)", &Data::header);
  c.Member("continuation", "subclass(zda::Detail)", &Data::continuation);
  c.Member("footer", "subclass(zda::Detail)", &Data::footer);
  // ShouldSkip and Advance are registered as virtuals with the defaults above, so a subclass can
  // replace either one.
  c.Virtual(ShouldSkip, Grouping_DefaultShouldSkip);
  c.Virtual(Advance, Grouping_Advance);
}

}  // namespace zda
