/* The library's texts: blanks filled from a translation only when it has the original's blanks,
 * never through a translated printf format, and the program's catalogue reaching the console
 * lines of the data source and the SQLite driver (a German one, and a hostile one whose blanks
 * are wrong). Also a fuzz test of the filling, whose translations come from catalogue files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/texts.h"
#include "system/translations.h"
#include "system/environment.h"
#include "tests/common/fuzz.h"
#include "tests/data/sqliteFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

TEST(DataTextFill, ATranslationIsFilledOnlyWhenItHasTheOriginalsBlanks) {
  struct Case {
    const char * original;
    const char * translation;
    std::vector<const char *> values;
    const char * expected;
  } cases[] = {
      {"a %s b\n", "x %s y\n", {"V"}, "x V y\n"},
      {"(%s): %s", "%2$s / %1$s", {"p", "m"}, "m / p"},
      {"(%s): %s", "%1$s, %2$s", {"p", "m"}, "p, m"},
      {"(%s): %s", nullptr, {"p", "m"}, "(p): m"},
      {"x", "100%% y", {}, "100% y"},
      {"50%% of %s", "%s: 50%%", {"v"}, "v: 50%"},
      {"%s", "[%s]", {nullptr}, "[(null)]"},
      {"(Invalid %s entry: %u)", "(%2$u: %1$s ist kein Eintrag)", {"Studies", "7"}, "(7: Studies ist kein Eintrag)"},
      {"%d left", "noch %d", {"-3"}, "noch -3"},
      /* Not the original's blanks: the original, filled. */
      {"(%s): %s", "%1$s %1$s", {"p", "m"}, "(p): m"},
      {"(%s): %s", "%s", {"p", "m"}, "(p): m"},
      {"(%s): %s", "%2$s %s", {"p", "m"}, "(p): m"},
      {"<%s>", "%s %s", {"v"}, "<v>"},
      {"<%s>", "%2$s", {"v"}, "<v>"},
      {"<%s>", "%0$s", {"v"}, "<v>"},
      {"<%u>", "%s", {"7"}, "<7>"},
      {"<%s>", "%10$s", {"v"}, "<v>"},
      {"<%s>", "", {"v"}, "<v>"},
      {"done", "%s", {}, "done"},
      /* Every other conversion is refused, whatever it would read or write. */
      {"<%s>", "%d", {"v"}, "<v>"},
      {"<%s>", "%n%s", {"v"}, "<v>"},
      {"<%s>", "%p %s", {"v"}, "<v>"},
      {"<%s>", "%5s", {"v"}, "<v>"},
      {"<%s>", "%.999s", {"v"}, "<v>"},
      {"<%s>", "%ls", {"v"}, "<v>"},
      {"<%s>", "%s %", {"v"}, "<v>"},
      /* An original that is no text of blanks is shown unfilled. */
      {"%d items", "%s", {}, "%d items"},
  };
  for (const Case & c : cases)
    EXPECT_EQ(FillDataText(c.original, c.translation, c.values.data(), (int)c.values.size()), c.expected)
        << c.original << " / " << (c.translation ? c.translation : "null");
}

TEST(DataTextFill, NumbersAreMadeTextsByTheOriginalsConversions) {
  EXPECT_EQ(DataTextf("(Invalid %s entry: %u)", "Studies", 4294967295u), "(Invalid Studies entry: 4294967295)");
  EXPECT_EQ(DataTextf("%d and %s", -5, "x"), "-5 and x");
  EXPECT_EQ(DataTextf("%2$s then %1$u", 3u, "first"), "first then 3");
}

TEST(DataTextFuzz, AnyTranslationGivesTheOriginalOrATextOfItsOwnTextAndTheValues) {
  const std::vector<fuzz::Bytes> corpus = {
      {'Z', ':', ' ', '%', 's', '\n'},
      {'%', '2', '$', 's', ',', ' ', '%', '1', '$', 's'},
      {'1', '0', '0', '%', '%', ' ', '%', 's', ' ', '%', 'd', '%', 'n'},
  };
  const char * const values[] = {"first", "second"};
  fuzz::Run(5000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    std::string translation(input.begin(), input.end());
    translation = translation.c_str(); /* a catalogue's text ends at its first NUL */
    const std::string filled = FillDataText("(%s): %s", translation.c_str(), values, 2);
    if (filled == "(first): second") return;
    /* A used translation loses only its blanks' characters and gains the two values, once each. */
    ASSERT_LE(filled.size(), translation.size() + 11) << translation;
    ASSERT_NE(filled.find("first"), std::string::npos) << translation;
    ASSERT_NE(filled.find("second"), std::string::npos) << translation;
  });
}

/* The catalogues of the build's fixtures, found from the test program's folder. */
class DataTextCatalogueTest : public SQLiteFixture {
 public:
  void SetUp() override {
    SQLiteFixture::SetUp();
    zovra::sys::GetWorkingDir(saved, sizeof saved);
    char program[zovra::sys::MAX_LOCATION];
    ASSERT_TRUE(LocateModule(nullptr, program));
    std::string folder = program;
    folder = folder.substr(0, folder.find_last_of("\\/") + 1) + "translationFixtures";
    ASSERT_TRUE(zovra::sys::ChangeWorkingDir(folder.c_str()));
  }
  void TearDown() override {
    zovra::UnloadTranslatedStrings(app);
    zovra::sys::UnsetEnvironment("LANGUAGE");
    zovra::sys::ChangeWorkingDir(saved);
    SQLiteFixture::TearDown();
  }
  char saved[zovra::sys::MAX_LOCATION] = "";
};

TEST_F(DataTextCatalogueTest, ConsoleLinesSpeakTheProgramsCatalogueButNeverThroughItsFormats) {
  ASSERT_TRUE(WriteFileBytes(Path("garbage.sqlite"), std::string(4096, 'g')));
  const std::string path = Path("garbage.sqlite");
  struct Case {
    const char * language;
    std::string driver, open, begin, commit;
  } cases[] = {
      {"de", "ZDA: Kein Treiber namens Nowhere\n",
       "ZDASQLite: file is not a database, Datenbank " + path + " bleibt zu\n", "BEGIN FEHLGESCHLAGEN!\n",
       "COMMIT FAILED!\n"},
      {"xx", "ZDA: Unable to find a driver named Nowhere\n",
       "ZDASQLite: Can't open database (" + path + "): file is not a database\n", "BEGIN FAILED!\n",
       "COMMIT 100% KAPUTT\n"},
  };
  for (const Case & c : cases) {
    zovra::sys::SetEnvironment("LANGUAGE", c.language);
    zovra::LoadTranslatedStrings(app, "Sheetrelay");
    Instance * other = DataSource::New();
    eInstance_IncRef(other);
    EXPECT_EQ(OutputOf([&] { DataSource::driver.Set(other, "Nowhere"); }), c.driver) << c.language;
    eInstance_DecRef(other);
    EXPECT_EQ(OutputOf([&] { EXPECT_EQ(DataSource_OpenDatabase(ds, "garbage", CreateOptions::no), nullptr); }), c.open)
        << c.language;
    Instance * db = nullptr;
    OutputOf([&] { db = InitSchema(c.language); });
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(OutputOf([&] { EXPECT_FALSE(Database::Commit(db)); }), c.commit) << c.language;
    EXPECT_TRUE(Database::Begin(db));
    EXPECT_EQ(OutputOf([&] { EXPECT_FALSE(Database::Begin(db)); }), c.begin) << c.language;
    EXPECT_TRUE(Database::Commit(db));
  }
}

}  // namespace
