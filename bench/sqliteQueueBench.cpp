/* Benchmark program: 10,000 page rows written through the SQLite driver in one transaction, then
 * found again by their study, in the database folder given as the first argument. Prints the two
 * times in milliseconds as "insert <ms>" and "find <ms>". Run by bench/sqlite-queue.sh, which
 * compares them with the sqlite3 shell doing the same.
 */
#include <cstdio>

#include "data/dataAccess.h"
#include "data/library.h"
#include "data/sqlite/sqliteDriver.h"
#include "object/modules/module.h"
#include "runtime/runtimeLibrary.h"
#include "object/modules/startup.h"
#include "system/win32.h"

using namespace zovra::com;
using namespace zda;

static double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * (double)(to.QuadPart - from.QuadPart) / (double)frequency.QuadPart;
}

int main(int argc, char ** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: sqlite_queue_bench <folder>\n");
    return 2;
  }
  Application * app = __zovra_COM_Initialize(1, 0, nullptr);
  if (!app) return 1;
  /* Start-up's order: the library (which brings the runtime up), then the program's own import. */
  Module * library = eModule_LoadStatic(app, "ZDA", publicAccess, LoadZDALibrary, UnloadZDALibrary);
  if (!library || !RegisterSQLiteModule(library)) return 1;
  if (!eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule)) return 1;

  Instance * ds = DataSource::New();
  eInstance_IncRef(ds);
  DataSource::driver.Set(ds, "SQLite");
  DataSource::locator.Set(ds, argv[1]);
  if (!DataSource_Connect(ds)) return 1;
  Instance * db = DataSource_OpenDatabase(ds, "bench", CreateOptions::create);
  if (!db) return 1;
  Instance * pages =
      Database::OpenTable(db, "ImageEntries", MakeOpenOptions(OpenType::tableRows, CreateOptions::create));
  Class * string = eSystem_FindClass(app, "String");
  Class * integer = eSystem_FindClass(app, "int");
  Instance * uid = Table::AddField(pages, "Image UID", string, 0);
  Instance * study = Table::AddField(pages, "Study", integer, 0);
  Instance * row = Row::New();
  eInstance_IncRef(row);
  Row::tbl.Set(row, pages);

  const int rows = 10000, perStudy = 10;
  LARGE_INTEGER start, inserted, found;
  QueryPerformanceCounter(&start);
  Database::Begin(db);
  char text[32];
  for (int i = 0; i < rows; i++) {
    int s = i / perStudy;
    snprintf(text, sizeof text, "1.2.%d.%d", s, i % perStudy + 1);
    Row_Add(row);
    Row_SetData(row, uid, {string, text});
    Row_SetData(row, study, {integer, &s});
  }
  Database::Commit(db);
  QueryPerformanceCounter(&inserted);
  int seen = 0;
  for (int s = 0; s < rows / perStudy; s++)
    for (bool more = Row_Find(row, study, MoveOptions::middle, MatchOptions::nil, {integer, &s}); more;
         more = Row_Next(row))
      seen++;
  QueryPerformanceCounter(&found);
  printf("insert %.1f\nfind %.1f\nfound %d\n", Milliseconds(start, inserted), Milliseconds(inserted, found), seen);
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
  eInstance_DecRef(ds);
  return seen == rows ? 0 : 1;
}
