/* Benchmark program: a queue log of 100,000 rows (name, date and time, status) in a list box:
 * added, sorted by name, sorted by time and scrolled to 200 pages; then the same rows stored in an
 * SQLite table in the folder given as the first argument, listed into the box through the table's
 * GUIListBoxAddRows and sorted again. Each step runs `runs` times (second argument, 3 by default);
 * prints the median of each in milliseconds as "<step> <ms>". Run by bench/listBox.sh, which
 * times the sqlite3 shell's ORDER BY and sort -s on the same rows beside it.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/dataAccess.h"
#include "data/library.h"
#include "data/sqlite/sqliteDriver.h"
#include "data/ui/dataWidgets.h"
#include "gui/controls/listBox.h"
#include "object/modules/module.h"
#include "object/modules/startup.h"
#include "runtime/runtimeLibrary.h"
#include "system/dateTime.h"
#include "system/win32.h"

using namespace zovra::com;
using namespace zda;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;
using zovra::sys::DateTime;

namespace {

constexpr int rowCount = 100000;
const char * const statuses[] = {"QUEUED", "PENDING", "SUCCESS", "FAILED", "3/7"};

struct LogRow {
  std::string name;
  DateTime time;
  const char * status;
};

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * (double)counter.QuadPart / (double)frequency.QuadPart;
}

/* The same rows on every run: names repeat (a patient queued twice), times over a few years. */
std::vector<LogRow> MakeRows() {
  std::vector<LogRow> rows(rowCount);
  uint64 state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32)(state >> 33);
  };
  for (LogRow & r : rows) {
    char name[40];
    snprintf(name, sizeof name, "Patient^%05u^%c", next() % 40000, 'A' + (char)(next() % 26));
    r.name = name;
    r.time = DateTime{};
    r.time.year = 2020 + (int)(next() % 6);
    r.time.month = (zovra::sys::Month)(next() % 12);
    r.time.day = 1 + (int)(next() % 28);
    r.time.hour = (int)(next() % 24);
    r.time.minute = (int)(next() % 60);
    r.time.second = (int)(next() % 60);
    r.status = statuses[next() % 5];
  }
  return rows;
}

struct Timings {
  std::vector<double> add, sortName, sortTime, scroll, tableRows, tableSortName, tableSortTime;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

Instance * NewList(Class * text, Class * time, Instance ** fields) {
  Instance * list = ListBox::New();
  eInstance_IncRef(list);
  Class * types[] = {text, time, text};
  for (int i = 0; i < 3; i++) {
    fields[i] = DataField::New();
    DataField::dataType.Set(fields[i], types[i]);
    ListBox::AddField(list, fields[i]);
  }
  return list;
}

/* 200 pages spread over the list, top to bottom: each scroll walks only the rows between the row
   shown and the one wanted. */
constexpr int scrolledPages = 200;
void ScrollThrough(Instance * list) {
  const int64 height = std::max(ListBox::rowHeight.Get(list), 1);
  for (int page = 0; page < scrolledPages; page++)
    ListBox::ScrollTo(list, (int)((int64)page * rowCount / scrolledPages * height));
}

}  // namespace

int main(int argc, char ** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: list_box_bench <folder> [runs]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(atoi(argv[2]), 1) : 3;
  Application * app = __zovra_COM_Initialize(1, 0, nullptr);
  if (!app) return 1;
  Module * library = eModule_LoadStatic(app, "ZDA", publicAccess, LoadZDALibrary, UnloadZDALibrary);
  if (!library || !RegisterSQLiteModule(library)) return 1;
  if (!eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule)) return 1;
  Class * text = eSystem_FindClass(app, "String");
  Class * time = eSystem_FindClass(app, "zovra::sys::DateTime");
  if (!text || !time) return 1;
  const std::vector<LogRow> rows = MakeRows();
  Timings t;

  for (int run = 0; run < runs; run++) {
    Instance * fields[3];
    Instance * list = NewList(text, time, fields);
    double start = Now();
    for (const LogRow & r : rows) {
      Instance * row = ListBox::AddRow(list);
      DataRow::SetData(row, fields[0], r.name.c_str());
      DataRow::SetData(row, fields[1], &r.time);
      DataRow::SetData(row, fields[2], r.status);
    }
    t.add.push_back(Now() - start);
    start = Now();
    ListBox::Sort(list, fields[0], 1);
    t.sortName.push_back(Now() - start);
    start = Now();
    ListBox::Sort(list, fields[1], -1);
    t.sortTime.push_back(Now() - start);
    start = Now();
    ScrollThrough(list);
    t.scroll.push_back(Now() - start);
    ListBox::Clear(list);
    eInstance_DecRef(list);
  }

  /* The same rows from an SQLite table. */
  Instance * ds = DataSource::New();
  eInstance_IncRef(ds);
  DataSource::driver.Set(ds, "SQLite");
  DataSource::locator.Set(ds, argv[1]);
  if (!DataSource_Connect(ds)) return 1;
  Instance * db = DataSource_OpenDatabase(ds, "queuelog", CreateOptions::create);
  if (!db) return 1;
  Instance * table = Database::OpenTable(db, "QueueLog", MakeOpenOptions(OpenType::tableRows, CreateOptions::create));
  Instance * name = Table::AddField(table, "Name", text, 0);
  Instance * when = Table::AddField(table, "Time", time, 0);
  Instance * status = Table::AddField(table, "Status", text, 0);
  if (!name || !when || !status) return 1;
  Instance * row = Row::New();
  eInstance_IncRef(row);
  Row::tbl.Set(row, table);
  if (Table::GetRowsCount(table) != (uint)rowCount) {
    Database::Begin(db);
    for (const LogRow & r : rows) {
      Row_Add(row);
      Row_SetData(row, name, {text, (void *)r.name.c_str()});
      Row_SetData(row, when, {time, (void *)&r.time});
      Row_SetData(row, status, {text, (void *)r.status});
    }
    Database::Commit(db);
  }
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
  for (int run = 0; run < runs; run++) {
    Instance * list = ListBox::New();
    eInstance_IncRef(list);
    Table_GUIListBoxAddFields(table, list);
    double start = Now();
    Table_GUIListBoxAddRows(table, list);
    t.tableRows.push_back(Now() - start);
    Instance * first = ListBox::firstField.Get(list);
    Instance * second = first ? DataField::Of(first)->next : nullptr;
    start = Now();
    ListBox::Sort(list, first, 1);
    t.tableSortName.push_back(Now() - start);
    start = Now();
    ListBox::Sort(list, second, -1);
    t.tableSortTime.push_back(Now() - start);
    ListBox::Clear(list);
    eInstance_DecRef(list);
  }
  printf("add %.1f\nsortName %.1f\nsortTime %.1f\nscroll %.1f\n", Median(t.add), Median(t.sortName),
         Median(t.sortTime), Median(t.scroll));
  printf("tableRows %.1f\ntableSortName %.1f\ntableSortTime %.1f\n", Median(t.tableRows), Median(t.tableSortName),
         Median(t.tableSortTime));
  eInstance_DecRef(ds);
  return 0;
}
