// SQLite link test: the cross-built amalgamation opens an in-memory database, runs statements and
// was compiled thread-safe (the queue is shared between the network and the GUI threads).
#include <sqlite3.h>

#include <gtest/gtest.h>

TEST(Sqlite3Link, BuiltThreadSafe) {
  EXPECT_EQ(sqlite3_threadsafe(), 1);
  EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);
}

TEST(Sqlite3Link, InMemoryRoundTrip) {
  sqlite3 * db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(v TEXT); INSERT INTO t VALUES('page 1');", nullptr, nullptr, nullptr),
            SQLITE_OK);

  sqlite3_stmt * stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT v FROM t", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "page 1");
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}
