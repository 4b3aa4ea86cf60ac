/* The table editor's listing: a timer lists a slice of records per tick, the slice adapting so
 * that a tick takes about as long as the pause between ticks. It lists the ids a word search
 * found, the records of an SQL search over one or more tables (each record once), or every record.
 *
 * A listing that cannot make progress (no id field, or no name field without list fields, or no
 * usable search table left) ends at once: no timer runs without listing anything.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "data/dataAccess.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/library.h"
#include "data/ui/tableEditor.h"
#include "data/ui/wordIndex.h"
#include "gui/controls/listBox.h"
#include "gui/core/timer.h"
#include "gui/core/window.h"
#include "object/containers/array.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"
#include "system/clock.h"

namespace zda {

using zovra::gui::Timer;
using zovra::gui::Window;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;

/* The ids met by an SQL search: an open-addressed set in the allocator's memory (0 is no id and
   is kept apart). */
struct IdSet {
  uint * slots;
  uint capacity; /* a power of two, or 0 */
  uint count;
  bool32 hasZero;
};

// Multiplies the id by a fixed constant, wrapping in 32 bits, and drops the three lowest bits.
// Callers mask the result with capacity - 1, so the low bits of the shifted product pick the slot.
static uint Hash(uint id) { return (id * 2654435761u) >> 3; }

// Doubles the table, or starts it at 256 slots, and reinserts every nonzero id by linear probing
// into a zeroed block. If allocation fails it returns false and the old slots stay as they were.
static bool IdSet_Grow(IdSet & set) {
  const uint capacity = set.capacity ? set.capacity * 2 : 256;
  auto * slots = static_cast<uint *>(eSystem_New0(capacity * (uint)sizeof(uint)));
  if (!slots) return false;
  for (uint i = 0; i < set.capacity; i++) {
    const uint id = set.slots[i];
    if (!id) continue;
    uint at = Hash(id) & (capacity - 1);
    while (slots[at]) at = (at + 1) & (capacity - 1);
    slots[at] = id;
  }
  eSystem_Delete(set.slots);
  set.slots = slots;
  set.capacity = capacity;
  return true;
}

/* True when the id was not there (it is now). */
static bool IdSet_Add(IdSet & set, uint id) {
  // Id 0 cannot go in a slot, because a 0 slot means empty, so it is tracked by hasZero alone.
  if (!id) {
    const bool fresh = !set.hasZero;
    set.hasZero = true;
    return fresh;
  }
  // Keeps the table at most half full. For example, with 128 ids in 256 slots, adding one more
  // gives (128 + 1) * 2 = 258 > 256, so the table grows to 512. If growing fails, the id is
  // reported as fresh but is not stored.
  if ((set.count + 1) * 2 > set.capacity && !IdSet_Grow(set)) return true;
  uint at = Hash(id) & (set.capacity - 1);
  // Probing stops at the first empty slot. Meeting the same id first means it is already in the
  // set.
  while (set.slots[at]) {
    if (set.slots[at] == id) return false;
    at = (at + 1) & (set.capacity - 1);
  }
  set.slots[at] = id;
  set.count++;
  return true;
}

// Resets every field, hasZero included, so the next Add starts again from 256 slots.
static void IdSet_Free(IdSet & set) {
  eSystem_Delete(set.slots);
  set = IdSet{};
}

namespace {

constexpr int minimumSlice = 32;
constexpr int maximumSlice = 1 << 20;
// Shared by every editor's listing and kept between listings, so each listing starts from the
// slice the last tick adapted.
int listingSlice = 128;
// Counts ticks across all editors, used for the progress line printed every tenth tick.
int ticks;

}  // namespace

/* The listing timer of one editor. Its DelayExpired runs on the editor (the timer's userData). */
struct ListEnumerationTimer : RuntimeClass<ListEnumerationTimer> {
  static constexpr ClassDeclaration declaration{"zda::ListEnumerationTimer", "zovra::gui::Timer", normalClass,
                                                privateAccess};
  struct Data {
    bool32 done;
    // Index of the next id in matches to list.
    int position;
    bool32 sqlMode;
    // Index into the editor's sqliteSearchTables of the table being searched. StopListing resets
    // it to 0.
    int tableIndex;
    uint * matches; /* owned copy, or null */
    int matchCount;
    Instance * row;      /* the row being listed (the query's in SQL mode); owned */
    IdSet listed;        /* ids met by the SQL search */
    double queryIssued;  /* when the last SQL query was issued; 0 for none */
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ListEnumerationTimer> & c);
};

namespace {

// Returns null when the editor has no timer. Only ListingTick checks for that; the list helpers it
// calls dereference the result directly.
ListEnumerationTimer::Data * TimerOf(Instance * editor) {
  Instance * timer = TableEditor::Of(editor)->listTimer;
  return timer ? ListEnumerationTimer::Of(timer) : nullptr;
}

/* What every listing needs of the editor: its list, its id field and, without list fields, its
   name field. */
bool CanList(Instance * self) {
  auto * e = TableEditor::Of(self);
  return e->list && e->idField && (ArrayCount(e->listFields) > 0 || e->stringField);
}

/* Adds the list row of record `id`, filled from `source` (the record itself). */
void AddListRow(Instance * self, Instance * source, uint id) {
  auto * e = TableEditor::Of(self);
  // With list fields, the row is tagged with the id and then filled. Otherwise the row is a single
  // string of the name field's text, and that text is freed once the row is added.
  if (ArrayCount(e->listFields) > 0) {
    if (Instance * row = ListBox::AddRow(e->list)) {
      DataRow::tag.Set(row, (int64)id);
      TableEditor_FillListRow(self, source, row, true);
    }
  } else {
    char * text = RecordFieldText(source, e->stringField);
    if (Instance * row = ListBox::AddString(e->list, text)) DataRow::tag.Set(row, (int64)id);
    eSystem_Delete(text);
  }
}

// Sets done before StopListing, which leaves done untouched, so TableEditor_ListingDone answers
// true after a listing ends.
void Finish(Instance * self) {
  TableEditor_SortList(self);
  if (auto * t = TimerOf(self)) t->done = true;
  StopListing(self);
}

/* Lists up to `slice` of the word search's ids; false when none remain. */
bool ListMatches(Instance * self, int slice) {
  auto * e = TableEditor::Of(self);
  auto * t = TimerOf(self);
  // Every id uses up one slot of the slice whether or not Row_Find finds its record. Ids with no
  // record are skipped and never listed.
  for (int n = 0; n < slice && t->position < t->matchCount; n++) {
    const uint id = t->matches[t->position++];
    uint32 value = id;
    if (t->row && Row_Find(t->row, e->idField, MoveOptions::middle, MatchOptions::nil, TypedObject{Id::_class, &value}))
      AddListRow(self, t->row, id);
  }
  return t->position < t->matchCount;
}

/* Lists up to `slice` records; false when the table has no more. */
bool ListRecords(Instance * self, int slice) {
  auto * e = TableEditor::Of(self);
  auto * t = TimerOf(self);
  // With no row there is nothing to list, so the caller finishes the listing.
  if (!t->row) return false;
  for (int n = 0; n < slice; n++) {
    if (!Row_Next(t->row)) return false;
    uint id = 0;
    // If the id cannot be read, the row is still listed, tagged 0.
    ReadRecordId(t->row, e->idField, &id);
    AddListRow(self, t->row, id);
  }
  return true;
}

/* The search table at `index` when it has what the statement needs. */
Instance * UsableSearchTable(Instance * self, int index) {
  Instance * table = ArrayInstance(TableEditor::Of(self)->sqliteSearchTables, index);
  if (!table) return nullptr;
  auto * s = SQLiteSearchTable::Of(table);
  // The statement needs the searched table, its id field, and a first search field that names a
  // field.
  if (!s->table || !s->idField || ArrayCount(s->searchFields) == 0) return nullptr;
  auto * first = static_cast<SQLiteSearchFieldRecord *>(ArrayElement(s->searchFields, 0, sizeof(SQLiteSearchFieldRecord)));
  return first && first->field ? table : nullptr;
}

bool IsPersonName(Instance * field) {
  Class * type = Field::GetType(field);
  // Walks the field type and its bases, matching any class whose full name contains "PersonName".
  for (Class * c = type; c; c = c->base)
    if (c->fullName && strstr(c->fullName, "PersonName")) return true;
  return false;
}

/* Issues the query of search table `table` on a new row; false when it could not be prepared. */
bool IssueQuery(Instance * self, Instance * table) {
  auto * e = TableEditor::Of(self);
  auto * t = TimerOf(self);
  auto * s = SQLiteSearchTable::Of(table);
  const char * typed = e->searchString ? e->searchString : "";
  const uint size = (uint)strlen(typed) + 1;
  // The folded buffer only ever grows. Its size counts the terminating byte.
  if (size > e->foldedSize) {
    char * grown = static_cast<char *>(eSystem_Renew(e->foldedSearch, size));
    if (!grown) return false;
    e->foldedSearch = grown;
    e->foldedSize = size;
  }
  ConvertToASCII(typed, e->foldedSearch, nullptr, true);
  std::vector<SearchColumn> columns;
  for (int i = 0; i < ArrayCount(s->searchFields); i++) {
    auto * f = static_cast<SQLiteSearchFieldRecord *>(ArrayElement(s->searchFields, i, sizeof(SQLiteSearchFieldRecord)));
    if (f && f->field) columns.push_back(SearchColumn{Field::GetName(f->field) ? Field::GetName(f->field) : "", IsPersonName(f->field)});
  }
  const char * tableName = Table::GetName(s->table);
  const SearchStatement statement = BuildSearchStatement(tableName ? tableName : "", columns, typed, e->foldedSearch);
  printf("%s\n", statement.sql.c_str());
  fflush(stdout);
  // Set before the row is made, so the printed time includes preparing the query.
  t->queryIssued = zovra::sys::GetTimeMonotonic();
  t->row = NewBoundRow(s->table);
  // On failure t->row is null, and ListSearchResults moves on to the next table.
  if (!t->row) return false;
  Row::query.Set(t->row, statement.sql.c_str());
  // Query parameters are numbered from 1.
  for (size_t i = 0; i < statement.patterns.size(); i++)
    Row_SetQueryParamText(t->row, (int)i + 1, statement.patterns[i].c_str());
  // Moves onto the first result, so ListSearchResults can test Row::nil straight away.
  Row_Next(t->row);
  return true;
}

/* One tick of the SQL search: false when every search table is done. */
bool ListSearchResults(Instance * self, int slice, bool * fullSlice) {
  auto * e = TableEditor::Of(self);
  auto * t = TimerOf(self);
  *fullSlice = false;
  if (!t->row) {
    /* A table without what its statement needs is passed over. */
    Instance * table = nullptr;
    // Passes over tables that are not usable. If the index runs past the end, table stays null and
    // the SQL search is over.
    while (t->tableIndex < ArrayCount(e->sqliteSearchTables) && !(table = UsableSearchTable(self, t->tableIndex)))
      t->tableIndex++;
    if (!table) return false;
    // A query that could not be prepared ends this tick with true, so the next tick tries the
    // following table.
    if (!IssueQuery(self, table)) {
      ReleaseRow(t->row);
      t->row = nullptr;
      t->tableIndex++;
      return true;
    }
  }
  // Fetched again by index, because a row carried over from an earlier tick skips the block above.
  Instance * table = ArrayInstance(e->sqliteSearchTables, t->tableIndex);
  auto * s = SQLiteSearchTable::Of(table);
  // Results from the editor's own table fill list rows directly. Results from another table are
  // looked up by id in a new row of the editor's table.
  const bool ownTable = s->table == e->table;
  Instance * lookUp = ownTable ? nullptr : NewBoundRow(e->table);
  int n = 0;
  for (; n < slice && t->row && !Row::nil.Get(t->row); n++) {
    uint id = 0;
    // IdSet_Add answers false for an id already met in an earlier table, so each record is listed
    // once.
    if (ReadRecordId(t->row, s->idField, &id) && IdSet_Add(t->listed, id)) {
      if (ownTable) {
        AddListRow(self, t->row, id);
      } else {
        uint32 value = id;
        if (Row_Find(lookUp, e->idField, MoveOptions::middle, MatchOptions::nil, TypedObject{Id::_class, &value})) {
          AddListRow(self, lookUp, id);
        } else {
          printf("no\n");
          fflush(stdout);
        }
      }
    }
    // Advances on every result, including results that were skipped.
    Row_Next(t->row);
  }
  ReleaseRow(lookUp);
  // A slice that stopped with results still pending counts as full, and only then is the slice
  // adapted. A tick that ran out of results early says nothing about speed.
  if (t->row && !Row::nil.Get(t->row)) {
    *fullSlice = true;
    return true;
  }
  ReleaseRow(t->row);
  t->row = nullptr;
  t->tableIndex++;
  return true;
}

bool ListingTick(Instance * self) {
  auto * e = TableEditor::Of(self);
  auto * t = TimerOf(self);
  // Without a timer the tick does nothing, and the timer keeps running.
  if (!t) return true;
  HeldInstance held(self);
  const double start = zovra::sys::GetTimeMonotonic();
  const double delay = Timer::Of(e->listTimer)->delay;
  if (++ticks % 10 == 0) {
    printf("listing... \n");
    fflush(stdout);
  }
  const int slice = listingSlice;
  bool more = false;
  bool adapt = false;
  // An editor that cannot list finishes on its first tick, because more stays false.
  if (!CanList(self)) {
    more = false;
  } else if (t->matches) {
    more = adapt = ListMatches(self, slice);
  } else if (t->sqlMode) {
    more = ListSearchResults(self, slice, &adapt);
  } else if (!e->disabledFullListing) {
    more = adapt = ListRecords(self, slice);
  }
  // For example, a delay of 0.1 s, a tick of 0.05 s and a slice of 128 give a next slice of 256.
  if (adapt) listingSlice = AdaptSlice(delay, zovra::sys::GetTimeMonotonic() - start, slice);
  // Read before Finish, because StopListing sets queryIssued back to 0.
  const double issued = t->queryIssued;
  // The list is sorted after every tick that leaves more to list, and once more by Finish.
  if (more)
    TableEditor_SortList(self);
  else
    Finish(self);
  if (issued > 0) {
    printf("*** Search took %d ms ***\n", (int)((zovra::sys::GetTimeMonotonic() - issued) * 1000));
    fflush(stdout);
  }
  return true;
}

}  // namespace

bool ReadRecordId(Instance * row, Instance * field, uint * id) {
  // Leaves *id unchanged when it answers false here. Otherwise *id is zeroed first, so a failed
  // read leaves it at 0.
  if (!row || !field || !Id::_class) return false;
  *id = 0;
  TypedObject out{Id::_class, id};
  return Row_GetData(row, field, &out);
}

char * RecordFieldText(Instance * row, Instance * field) {
  // Always returns a new string that the caller deletes, as AddListRow does. A missing type gives
  // an empty copy.
  Class * type = field ? HoldingClassOf(Field::GetType(field)) : nullptr;
  if (!type) return zovra::sys::CopyString("");
  if (IsStringType(type)) {
    char * text = nullptr;
    TypedObject out{type, &text};
    if (Row_GetData(row, field, &out) && text) return text;
    eSystem_Delete(text);
    return zovra::sys::CopyString("");
  }
  // A struct is read into a zeroed block of structSize bytes, at least 1, whose pointer is put in
  // slot. Any other type is read straight into the 8-byte slot.
  void * block = type->type == structClass ? eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1)) : nullptr;
  uint64 slot = 0;
  if (block) PutPointer(slot, block);
  TypedObject out{type, block ? block : static_cast<void *>(&slot)};
  char buffer[zovra::sys::MAX_F_STRING] = {};
  const char * text = nullptr;
  if (Row_GetData(row, field, &out)) text = zovra::com::CallOnGetString(type, HeldArgument(type, (void * const *)&slot), buffer, nullptr, nullptr);
  // Copied before the value is freed, because the text may point into buffer or into the value
  // itself.
  char * copy = zovra::sys::CopyString(text ? text : "");
  if (block) {
    zovra::com::CallOnFree(type, block);
    eSystem_Delete(block);
  } else if ((type->type == normalClass || type->type == noHeadClass) && PointerIn(slot)) {
    zovra::com::CallOnFree(type, PointerIn(slot));
  }
  return copy;
}

int ListingSlice() { return listingSlice; }
// Clamps to the range 32 to 1,048,576. For example, 10 becomes 32 and 2,000,000 becomes 1,048,576.
void SetListingSlice(int rows) { listingSlice = rows < minimumSlice ? minimumSlice : rows > maximumSlice ? maximumSlice : rows; }

int AdaptSlice(double delay, double spent, int slice) {
  /* A tick measured at zero time (the clock's step is coarse) counts as 1 ms. */
  if (!(spent > 0.001)) spent = 0.001;
  // Scales the slice so that a tick lasts about one timer delay. For example, a delay of 0.1 s,
  // 0.025 s spent and a slice of 128 give 512. The negated comparison below also sends a NaN to
  // the minimum.
  const double next = delay / spent * (double)slice;
  if (!(next >= minimumSlice)) return minimumSlice;
  if (next >= maximumSlice) return maximumSlice;
  return (int)next;
}

void ListEnumerationTimer::Destruct(Instance * self) {
  auto * t = Of(self);
  eSystem_Delete(t->matches);
  t->matches = nullptr;
  ReleaseRow(t->row);
  t->row = nullptr;
  IdSet_Free(t->listed);
}

void ListEnumerationTimer::Describe(ClassBuilder<ListEnumerationTimer> & c) {
  c.Member("done", "bool", &Data::done, privateAccess);
  c.Member("position", "int", &Data::position, privateAccess);
  c.Member("sqlMode", "bool", &Data::sqlMode, privateAccess);
  c.Member("tableIndex", "int", &Data::tableIndex, privateAccess);
  c.Member("matches", "uint *", &Data::matches, privateAccess);
  c.Member("matchCount", "int", &Data::matchCount, privateAccess);
  c.Member("row", "zda::Row", &Data::row, privateAccess);
  c.Member("listedSlots", "uint *", &Data::listed, &IdSet::slots, privateAccess);
  c.Member("listedCapacity", "uint", &Data::listed, &IdSet::capacity, privateAccess);
  c.Member("listedCount", "uint", &Data::listed, &IdSet::count, privateAccess);
  c.Member("listedZero", "bool", &Data::listed, &IdSet::hasZero, privateAccess);
  c.Member("queryIssued", "double", &Data::queryIssued, privateAccess);
  // ListingTick always returns true.
  c.Override(Timer::DelayExpired, ListingTick);
}

bool RegisterListingModule(Module * module) { return RegisterRuntimeClasses<ListEnumerationTimer>(module); }

Instance * NewListingTimer(Instance * editor) {
  Instance * timer = ListEnumerationTimer::New();
  if (!timer) return nullptr;
  // The caller owns this reference. The 0.1 s delay below is also the time each adapted tick aims
  // to take.
  eInstance_IncRef(timer);
  Timer::userData.Set(timer, editor);
  Timer::delay.Set(timer, 0.1);
  return timer;
}

bool ListingTimerDone(Instance * timer) { return timer && ListEnumerationTimer::Of(timer)->done; }
bool TableEditor_ListingDone(Instance * self) { return ListingTimerDone(TableEditor::Of(self)->listTimer); }
bool TableEditor_Listing(Instance * self) {
  Instance * timer = TableEditor::Of(self)->listTimer;
  return timer && Timer::Of(timer)->started;
}

// Stops the timer before releasing its state. Neither done nor sqlMode is reset here.
void StopListing(Instance * self) {
  Instance * timer = TableEditor::Of(self)->listTimer;
  if (!timer) return;
  Timer::Stop(timer);
  auto * t = ListEnumerationTimer::Of(timer);
  t->position = 0;
  t->tableIndex = 0;
  t->queryIssued = 0;
  ReleaseRow(t->row);
  t->row = nullptr;
  eSystem_Delete(t->matches);
  t->matches = nullptr;
  t->matchCount = 0;
  IdSet_Free(t->listed);
}

// Ignored while a listing runs. Only a non-SQL listing opens its own row, on the given row's
// table. SQL mode makes a row for each search table later.
void StartListing(Instance * self, Instance * row, const uint * matches, int matchCount, bool sqlMode) {
  Instance * timer = TableEditor::Of(self)->listTimer;
  if (!timer || Timer::Of(timer)->started) return;
  auto * t = ListEnumerationTimer::Of(timer);
  t->done = false;
  t->position = 0;
  t->tableIndex = 0;
  t->sqlMode = sqlMode;
  if (!sqlMode && row) t->row = NewBoundRow(Row::tbl.Get(row));
  if (matches) {
    // Allocates at least one element, so a zero count still gives non-null matches. ListMatches
    // then finds 0 < 0 false and the listing ends on its first tick.
    t->matches = static_cast<uint *>(eSystem_New((uint)sizeof(uint) * (uint)(matchCount > 0 ? matchCount : 1)));
    if (t->matches) {
      memcpy(t->matches, matches, sizeof(uint) * (size_t)matchCount);
      t->matchCount = matchCount;
    }
  }
  Timer::Start(timer);
}

void TableEditor_DefaultOnList(Instance * self, Instance * r, Instance * matches) {
  Instance * timer = TableEditor::Of(self)->listTimer;
  if (!timer || Timer::Of(timer)->started) return;
  // Reads the mode TableEditor_Enumerate set on the timer just before calling OnList.
  const bool sqlMode = ListEnumerationTimer::Of(timer)->sqlMode;
  uint * ids = nullptr;
  const int count = ArrayCount(matches);
  if (matches) {
    ids = static_cast<uint *>(eSystem_New((uint)sizeof(uint) * (uint)(count > 0 ? count : 1)));
    for (int i = 0; ids && i < count; i++) ids[i] = *static_cast<uint *>(ArrayElement(matches, i, sizeof(uint)));
  }
  // When matches was null or could not be copied, the count passed is 0.
  StartListing(self, r, ids, ids ? count : 0, sqlMode);
  eSystem_Delete(ids); /* StartListing copied them */
}

void TableEditor_Enumerate(Instance * self) {
  auto * e = TableEditor::Of(self);
  HeldInstance held(self);
  if (e->list) {
    StopListing(self);
    ListBox::Clear(e->list);
    e->lastSelectedRow = nullptr;
    TableEditor_ClearEditors(self, false);
  } else if (TableEditor::OnList.BodyOn(self) == TableEditor_DefaultOnList) {
    Window::modifiedDocument.Set(self, false);
    return;
  }
  Instance * row = NewBoundRow(e->table);
  // Cleared first, so only the SQL branch below can turn it on.
  if (auto * t = TimerOf(self)) t->sqlMode = false;
  Instance * matches = nullptr;
  // A word search takes precedence. The SQL search runs only with a non-empty search string and a
  // usable first search table.
  if (ArrayCount(e->searchTables) > 0) {
    matches = WordSearchMatches(self);
    if (ArrayCount(matches) > 0) {
      printf("results count: %d\n", ArrayCount(matches));
      fflush(stdout);
    }
  } else if (e->searchString && *e->searchString && UsableSearchTable(self, 0)) {
    if (auto * t = TimerOf(self)) t->sqlMode = true;
  }
  TableEditor::OnList(self, row, matches);
  if (matches) eInstance_DecRef(matches);
  // Released after OnList, because StartListing opens its own row on this row's table and does not
  // keep this one.
  ReleaseRow(row);
  Window::modifiedDocument.Set(self, false);
}

}  // namespace zda
