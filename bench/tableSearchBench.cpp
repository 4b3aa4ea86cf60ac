/* Benchmark program: a table of 100,000 records (an id and a name) in an SQLite database in the
 * folder given as the first argument, made once; then the table editor's SQL search of the name
 * for the pattern given as the second argument, timed from the search's start to the end of its
 * listing, `runs` times (third argument, 3 by default). Prints "search <ms>" (the median) and
 * "listed <rows>". Run by bench/tableSearch.sh, which times the sqlite3 shell on the same
 * statement and pattern beside it.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/dataAccess.h"
#include "data/library.h"
#include "data/sqlite/sqliteDriver.h"
#include "data/ui/tableEditor.h"
#include "gui/controls/listBox.h"
#include "gui/core/guiApplication.h"
#include "gui/core/timer.h"
#include "object/containers/array.h"
#include "object/containers/container.h"
#include "object/modules/module.h"
#include "object/modules/startup.h"
#include "runtime/runtimeLibrary.h"
#include "system/win32.h"

using namespace zovra::com;
using namespace zda;
using zovra::gui::controls::ListBox;

namespace {

constexpr int recordCount = 100000;

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * (double)counter.QuadPart / (double)frequency.QuadPart;
}

/* The same names on every run. */
std::string NameOf(int i) {
  static const char * const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "ba", "de"};
  uint32 state = (uint32)i * 2654435761u + 12345u;
  std::string name;
  for (int s = 0; s < 4; s++) {
    state = state * 1103515245u + 12345u;
    name += syllables[(state >> 16) % 10];
  }
  return name + " " + std::to_string(i);
}

}  // namespace

int main(int argc, char ** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: table_search_bench <folder> <pattern text> [runs]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(atoi(argv[3]), 1) : 3;
  Application * app = __zovra_COM_Initialize(1, 0, nullptr);
  if (!app) return 1;
  Module * library = eModule_LoadStatic(app, "ZDA", publicAccess, LoadZDALibrary, UnloadZDALibrary);
  if (!library || !RegisterSQLiteModule(library)) return 1;
  if (!eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule)) return 1;
  /* The editor's listing runs on timers of the GUI application; no window is shown. */
  Instance * instance = app;
  eInstance_Evolve(&instance, zovra::gui::GuiApplication::_class);
  app = static_cast<Application *>(instance);
  Class * text = eSystem_FindClass(app, "String");
  Class * idClass = eSystem_FindClass(app, "zda::Id");
  Class * uintClass = eSystem_FindClass(app, "uint");
  if (!text || !idClass || !uintClass) return 1;

  Instance * ds = DataSource::New();
  eInstance_IncRef(ds);
  DataSource::driver.Set(ds, "SQLite");
  DataSource::locator.Set(ds, argv[1]);
  if (!DataSource_Connect(ds)) return 1;
  Instance * db = DataSource_OpenDatabase(ds, "records", CreateOptions::create);
  if (!db) return 1;
  Instance * table = Database::OpenTable(db, "Records", MakeOpenOptions(OpenType::tableRows, CreateOptions::create));
  Instance * id = Table::FindField(table, "Id");
  if (!id) id = Table::AddField(table, "Id", uintClass, 0);
  Instance * name = Table::FindField(table, "Name");
  if (!name) name = Table::AddField(table, "Name", text, 0);
  if (!id || !name) return 1;
  if (Table::GetRowsCount(table) != (uint)recordCount) {
    Instance * row = Row::New();
    eInstance_IncRef(row);
    Row::tbl.Set(row, table);
    Database::Begin(db);
    for (int i = 0; i < recordCount; i++) {
      uint number = (uint)i + 1;
      const std::string n = NameOf(i);
      Row_Add(row);
      Row_SetData(row, id, {uintClass, &number});
      Row_SetData(row, name, {text, (void *)n.c_str()});
    }
    Database::Commit(db);
    Row::tbl.Set(row, nullptr);
    eInstance_DecRef(row);
  }

  Instance * fields = eInstance_New(eSystem_FindClass(app, "zovra::com::Array<zda::SQLiteSearchField>"));
  SQLiteSearchFieldRecord searched{name};
  Container::Add(fields, Element_FromPointer(&searched));
  Instance * searchTable = SQLiteSearchTable::New();
  eInstance_IncRef(searchTable);
  SQLiteSearchTable::table.Set(searchTable, table);
  SQLiteSearchTable::idField.Set(searchTable, id);
  SQLiteSearchTable::searchFields.Set(searchTable, fields);
  Instance * tables = eInstance_New(eSystem_FindClass(app, "zovra::com::Array<zda::SQLiteSearchTable>"));
  Container::Add(tables, Element_FromPointer(searchTable));

  std::vector<double> times;
  int listed = 0;
  double clock = 0;
  for (int run = 0; run < runs; run++) {
    Instance * list = ListBox::New();
    eInstance_IncRef(list);
    Instance * editor = TableEditor::New();
    eInstance_IncRef(editor);
    TableEditor::table.Set(editor, table);
    TableEditor::idField.Set(editor, id);
    TableEditor::stringField.Set(editor, name);
    TableEditor::list.Set(editor, list);
    TableEditor::sqliteSearchTables.Set(editor, tables);
    TableEditor::searchString.Set(editor, argv[2]);
    /* The search's statement is printed once per run: kept off the timings' lines. */
    const double start = Now();
    TableEditor_Enumerate(editor);
    while (TableEditor_Listing(editor)) zovra::gui::ProcessTimers(app, clock += 1);
    times.push_back(Now() - start);
    listed = ListBox::rowCount.Get(list);
    TableEditor::sqliteSearchTables.Set(editor, nullptr);
    eInstance_DecRef(editor);
    ListBox::Clear(list);
    eInstance_DecRef(list);
    if (run + 1 < runs) {
      /* The array went with the editor: a new one for the next run. */
      tables = eInstance_New(eSystem_FindClass(app, "zovra::com::Array<zda::SQLiteSearchTable>"));
      Container::Add(tables, Element_FromPointer(searchTable));
    }
  }
  std::sort(times.begin(), times.end());
  printf("search %.1f\nlisted %d\n", times[times.size() / 2], listed);
  eInstance_DecRef(ds);
  return 0;
}
