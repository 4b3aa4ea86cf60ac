/* The directory-of-files driver base over a real scratch folder: database paths, the listing,
 * deleting and renaming database files.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data/dataAccessInternal.h"
#include "data/dirFilesDriver.h"
#include "tests/data/dataFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

/* A driver of database files "*.sqlite", with no opening of its own. */
struct TestFilesDriver : RuntimeClass<TestFilesDriver> {
  // A driver class with no methods of its own, so the base's path, listing, delete and rename are
  // what runs.
  static constexpr ClassDeclaration declaration{"TestFilesDriver", "zda::DirFilesDataSourceDriver", normalClass,
                                                publicAccess};
};

class DirFilesDriverTest : public DataFixture {
 public:
  void SetUp() override {
    DataFixture::SetUp();
    ASSERT_TRUE(RegisterRuntimeClass<TestFilesDriver>(app));
    eClass_SetProperty(TestFilesDriver::_class, "name", (int64)(uintptr) "TestFiles");
    // This extension is what MakeDatabasePath appends and what the listing keeps, as the tests
    // below expect.
    eClass_SetProperty(TestFilesDriver::_class, "databaseFileExtension", (int64)(uintptr) "sqlite");
    // The fixture holds one reference, given up in TearDown.
    driver = TestFilesDriver::New();
    eInstance_IncRef(driver);
  }
  void TearDown() override {
    eInstance_DecRef(driver);
    DataFixture::TearDown();
  }
  // The returned path is copied and then freed; a null path shows as "(null)".
  std::string PathOf(const char * name) {
    char * path = DirFiles_MakeDatabasePath(driver, name);
    std::string made = path ? path : "(null)";
    eSystem_Delete(path);
    return made;
  }
  std::vector<std::string> Listed() {
    Instance * array = DataSourceDriver::GetDatabases(driver);
    std::vector<std::string> names;
    for (int i = 0; i < StringArray_Count(array); i++) names.push_back(StringArray_At(array, i));
    // Sorted so the test does not depend on the order files are listed in.
    std::sort(names.begin(), names.end());
    return names;
  }
  Instance * driver = nullptr;
};

TEST_F(DirFilesDriverTest, TheDatabasePathAddsTheExtensionUnlessTheNameEndsInExactlyIt) {
  ASSERT_TRUE(DataSourceDriver::Connect(driver, scratch.c_str()));
  struct Case {
    const char * name;
    std::string path;
  } cases[] = {{"queue", Path("queue.sqlite")},
               {"queue.sqlite", Path("queue.sqlite")},
               {"queue.SQLITE", Path("queue.SQLITE.sqlite")},
               {"queue.db", Path("queue.db.sqlite")}};
  // The extension check is case-sensitive, so "queue.SQLITE" gains another ".sqlite".
  for (const Case & c : cases) EXPECT_EQ(PathOf(c.name), c.path) << c.name;
  EXPECT_EQ(DirFiles_MakeDatabasePath(driver, nullptr), nullptr);
  // A name too long for a path gives no path rather than a cut one.
  EXPECT_EQ(PathOf(std::string(900, 'x').c_str()), "(null)"); /* never cut */
}

TEST_F(DirFilesDriverTest, ConnectNeedsAnExistingPlaceAndListsIt) {
  EXPECT_EQ(DataSourceDriver::GetDatabasesCount(driver), 0u);
  // Connect fails for null or a missing folder, yet keeps the missing path.
  EXPECT_FALSE(DataSourceDriver::Connect(driver, nullptr));
  EXPECT_FALSE(DataSourceDriver::Connect(driver, Path("absent").c_str()));
  EXPECT_STREQ(DirFilesDataSourceDriver::Of(driver)->path, Path("absent").c_str());
  ASSERT_TRUE(WriteFileBytes(Path("queue.sqlite"), "x"));
  ASSERT_TRUE(WriteFileBytes(Path("other.sqlite"), "x"));
  ASSERT_TRUE(WriteFileBytes(Path("notes.txt"), "x"));
  // A directory named like a database must not be listed.
  ASSERT_TRUE(CreateDirectoryW(Wide(Path("folder.sqlite")).c_str(), nullptr));
  ASSERT_TRUE(DataSourceDriver::Connect(driver, scratch.c_str()));
  EXPECT_EQ(DataSourceDriver::GetDatabasesCount(driver), 2u);
  // Names are listed without their extension; notes.txt is left out.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"other", "queue"}));
}

TEST_F(DirFilesDriverTest, OnlyListedDatabasesAreDeletedOrRenamed) {
  ASSERT_TRUE(WriteFileBytes(Path("queue.sqlite"), "x"));
  ASSERT_TRUE(DataSourceDriver::Connect(driver, scratch.c_str()));
  // The listing is taken at Connect, so a file made later is unknown: delete and rename refuse it
  // and the file stays.
  ASSERT_TRUE(WriteFileBytes(Path("late.sqlite"), "x"));
  EXPECT_FALSE(DataSourceDriver::DeleteDatabase(driver, "late"));
  EXPECT_FALSE(DataSourceDriver::RenameDatabase(driver, "late", "later"));
  EXPECT_EQ(ReadFileBytes(Path("late.sqlite")), "x");

  // Rename changes both the file and the listing.
  EXPECT_TRUE(DataSourceDriver::RenameDatabase(driver, "queue", "renamed"));
  EXPECT_EQ(ReadFileBytes(Path("renamed.sqlite")), "x");
  EXPECT_EQ(ReadFileBytes(Path("queue.sqlite")), "<missing>");
  EXPECT_EQ(DataSourceDriver::GetDatabasesCount(driver), 1u);
  EXPECT_NE(StringArray_Find(DirFilesDataSourceDriver::Of(driver)->databases, "renamed"), nullptr);

  EXPECT_TRUE(DataSourceDriver::DeleteDatabase(driver, "renamed"));
  EXPECT_EQ(ReadFileBytes(Path("renamed.sqlite")), "<missing>");
  EXPECT_EQ(DataSourceDriver::GetDatabasesCount(driver), 0u);
}

TEST_F(DirFilesDriverTest, ARefusedRenameLeavesTheListAsTheFolderIs) {
  ASSERT_TRUE(WriteFileBytes(Path("queue.sqlite"), "x"));
  ASSERT_TRUE(WriteFileBytes(Path("taken.sqlite"), "y"));
  ASSERT_TRUE(DataSourceDriver::Connect(driver, scratch.c_str()));
  // Renaming onto a database that exists fails, leaving the file and the listing unchanged.
  EXPECT_FALSE(DataSourceDriver::RenameDatabase(driver, "queue", "taken"));
  EXPECT_EQ(ReadFileBytes(Path("queue.sqlite")), "x");
  EXPECT_NE(StringArray_Find(DirFilesDataSourceDriver::Of(driver)->databases, "queue"), nullptr);
  EXPECT_EQ(DataSourceDriver::GetDatabasesCount(driver), 2u);
}

}  // namespace
