/* Directories and files: the path walk of MakeDir and RemoveDir, renaming and moving without
   replacing, deleting, and free space against Win32's own answer. */
#include <gtest/gtest.h>

#include <string>

#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

class DirectoriesTest : public FileFixture {};

TEST_F(DirectoriesTest, MakeDirCreatesEveryLevelOnce) {
  std::string deep = Path("a/b\\\\c");
  EXPECT_TRUE(MakeDir(deep.c_str()));
  EXPECT_EQ(FileExists(Path("a\\b\\c").c_str()), FileAttrib::isDirectory);
  // Nothing new was created, so the answer is false even though the whole path is now in place.
  EXPECT_FALSE(MakeDir(deep.c_str())) << "everything existed";
  // A trailing separator does not count as a level; only d is new, so the answer is true.
  EXPECT_TRUE(MakeDir((deep + "\\d\\").c_str()));
  EXPECT_FALSE(MakeDir(nullptr));
}

TEST_F(DirectoriesTest, MakeDirOverAFileFails) {
  WriteFileBytes(Path("plain"), "x");
  EXPECT_FALSE(MakeDir(Path("plain\\sub").c_str()));
  EXPECT_EQ(FileExists(Path("plain\\sub").c_str()), 0u);
}

TEST_F(DirectoriesTest, RemoveDirAnswersWhetherTheLastLevelWent) {
  ASSERT_TRUE(MakeDir(Path("r\\s\\t").c_str()));
  WriteFileBytes(Path("r\\keep.txt"), "x");
  // r holds keep.txt and s held t when RemoveDir reached them, so only t goes. The answer is true
  // because the last level was removed.
  EXPECT_TRUE(RemoveDir(Path("r\\s\\t").c_str()));
  EXPECT_EQ(FileExists(Path("r\\s\\t").c_str()), 0u);
  EXPECT_EQ(FileExists(Path("r\\s").c_str()), FileAttrib::isDirectory) << "was not empty when reached";

  /* Levels that exist but whose last one does not: nothing counts as removed. */
  EXPECT_FALSE(RemoveDir(Path("r\\missing").c_str()));
  // The last level exists but holds f.txt, so it stays and RemoveDir answers false.
  ASSERT_TRUE(MakeDir(Path("r\\s\\full").c_str()));
  WriteFileBytes(Path("r\\s\\full\\f.txt"), "x");
  EXPECT_FALSE(RemoveDir(Path("r\\s\\full").c_str())) << "not empty";
  EXPECT_FALSE(RemoveDir(nullptr));
}

TEST_F(DirectoriesTest, RenameAndMoveNeverReplace) {
  WriteFileBytes(Path("one"), "1");
  WriteFileBytes(Path("two"), "2");
  EXPECT_FALSE(RenameFile(Path("one").c_str(), Path("two").c_str()));
  EXPECT_FALSE(MoveFile(Path("one").c_str(), Path("two").c_str()));
  EXPECT_EQ(ReadFileBytes(Path("two")), "2");
  EXPECT_TRUE(RenameFile(Path("one").c_str(), Path("three").c_str()));
  EXPECT_EQ(ReadFileBytes(Path("three")), "1");
  ASSERT_TRUE(MakeDir(Path("sub").c_str()));
  // The move goes into another directory under a two-byte UTF-8 name, so the name must pass
  // through the narrow-to-wide conversion intact.
  EXPECT_TRUE(MoveFile(Path("three").c_str(), Path("sub\\\xc3\xa9").c_str()));
  EXPECT_EQ(ReadFileBytes(Path("sub\\\xc3\xa9")), "1");
  EXPECT_EQ(FileExists(Path("three").c_str()), 0u);
  EXPECT_TRUE(DeleteFile(Path("two").c_str()));
  // The file went on the call before, so a second DeleteFile answers false.
  EXPECT_FALSE(DeleteFile(Path("two").c_str()));
  EXPECT_FALSE(RenameFile(nullptr, Path("x").c_str()));
}

TEST_F(DirectoriesTest, FreeSpaceIsWin32s) {
  FileSize64 size = 1;
  GetFreeSpace(scratch.c_str(), &size);
  ULARGE_INTEGER available;
  ASSERT_TRUE(GetDiskFreeSpaceExW(Wide(scratch).c_str(), &available, nullptr, nullptr));
  /* Other programs write meanwhile: the two answers are close, not equal. */
  const double difference = (double)size - (double)available.QuadPart;
  EXPECT_GT(size, 0u);
  // The tolerance is 1e9 bytes either way. This absorbs writes by other programs between the two
  // calls.
  EXPECT_LT(difference < 0 ? -difference : difference, 1e9);
  GetFreeSpace(Path("no\\such").c_str(), &size);
  EXPECT_EQ(size, 0u);
}

}  // namespace
