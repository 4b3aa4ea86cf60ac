/* FileListing: disk folders with and without an extension filter, the drive list against Win32's
   own answers, the network without a provider, and restarting. */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "system/fileListing.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

class FileListingTest : public FileFixture {
 protected:
  /* The names a whole listing reports, in order. */
  static std::vector<std::string> Names(const char * directory, const char * extensions) {
    FileListingData listing{directory, extensions, nullptr};
    std::vector<std::string> names;
    while (FileListing_Find(&listing)) names.push_back(FileListing_GetName(&listing));
    // Once Find answers false the listing must have cleared its current entry, so a listing read
    // to its end holds no entry.
    EXPECT_EQ(listing.current, nullptr);
    return names;
  }
};

// A folder made empty and a folder that never existed both list nothing; the missing one gives no
// error, only no entries.
TEST_F(FileListingTest, AnEmptyFolderHasNoEntries) {
  ASSERT_TRUE(MakeDir(Path("empty").c_str()));
  EXPECT_TRUE(Names(Path("empty").c_str(), nullptr).empty());
  EXPECT_TRUE(Names(Path("missing").c_str(), nullptr).empty());
}

// Extensions match regardless of case and may be separated by a comma and a space or by a bar,
// while the folder "e" passes every filter. With no filter, the count of five is the four files
// plus "e", so "." and ".." are not reported.
TEST_F(FileListingTest, ExtensionsFilterFilesButNotFolders) {
  for (const char * name : {"a.PNG", "b.jpg", "c.txt", "d"}) WriteFileBytes(Path(name), "x");
  ASSERT_TRUE(MakeDir(Path("e").c_str()));
  std::vector<std::string> names = Names(scratch.c_str(), "png, JPG");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"a.PNG", "b.jpg", "e"}));
  names = Names(scratch.c_str(), "txt|bmp");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"c.txt", "e"}));
  names = Names(scratch.c_str(), nullptr);
  EXPECT_EQ(names.size(), 5u);
}

// "pn" is only a prefix of "png", so it fails. "x b_c" shows that a space also separates
// extensions and that an underscore belongs to one. The 17-letter extension does not match even
// when it is listed exactly. ".", ".." and "" never match, even with no filter.
TEST_F(FileListingTest, ExtensionMatching) {
  const struct {
    const char * name;
    const char * extensions;
    bool matches;
  } cases[] = {
      {"a.png", "PNG", true},   {"a.png", "jpg,png", true},
      {"a.png", "pn", false},   {"a.tar.gz", "gz", true},
      {"a", "png", false},      {".", nullptr, false},
      {"..", nullptr, false},   {"", nullptr, false},
      {"a.b_c", "x b_c", true}, {"a.abcdefghijklmnopq", "abcdefghijklmnopq", false},
  };
  // A null filter is printed as "(all)" so the failure message still names the case.
  for (const auto & c : cases)
    EXPECT_EQ(ExtensionMatches(c.name, c.extensions), c.matches)
        << c.name << " / " << (c.extensions ? c.extensions : "(all)");
}

// Before the first Find, the stats carry no attributes and the name is null. The "bin" filter
// makes five.bin the only entry, which is why the second Find answers false. After that, the size
// and modified time read back as zero.
TEST_F(FileListingTest, EntriesCarryPathsAndStats) {
  WriteFileBytes(Path("five.bin"), "12345");
  FileListingData listing{scratch.c_str(), "bin", nullptr};
  FileStatsData stats{};
  FileListing_GetStats(&listing, &stats);
  EXPECT_EQ(stats.attribs, 0u);
  EXPECT_EQ(FileListing_GetName(&listing), nullptr);
  ASSERT_TRUE(FileListing_Find(&listing));
  EXPECT_STREQ(FileListing_GetName(&listing), "five.bin");
  EXPECT_EQ(std::string(FileListing_GetPath(&listing)), Path("five.bin"));
  FileListing_GetStats(&listing, &stats);
  EXPECT_EQ(stats.size, 5u);
  EXPECT_TRUE(stats.attribs & FileAttrib::isFile);
  EXPECT_FALSE(stats.attribs & FileAttrib::isDirectory);
  EXPECT_NE(stats.modified, 0);
  EXPECT_FALSE(FileListing_Find(&listing));
  FileListing_GetStats(&listing, &stats);
  EXPECT_EQ(stats.size, 0u);
  EXPECT_EQ(stats.modified, 0);
}

// Stop clears the current entry, and a second Stop on a stopped listing is allowed. The next Find
// starts over, so its first name equals all[0] from a full listing.
TEST_F(FileListingTest, StopAndFindStartOver) {
  for (const char * name : {"1", "2", "3"}) WriteFileBytes(Path(name), "x");
  std::vector<std::string> all = Names(scratch.c_str(), nullptr);
  ASSERT_EQ(all.size(), 3u);
  FileListingData listing{scratch.c_str(), nullptr, nullptr};
  ASSERT_TRUE(FileListing_Find(&listing));
  ASSERT_TRUE(FileListing_Find(&listing));
  FileListing_Stop(&listing);
  EXPECT_EQ(listing.current, nullptr);
  FileListing_Stop(&listing);
  ASSERT_TRUE(FileListing_Find(&listing));
  EXPECT_EQ(FileListing_GetName(&listing), all[0]);
  FileListing_Stop(&listing);
}

/* The drives as Win32 describes them: each present letter once, in order, with its label. */
TEST_F(FileListingTest, TheDriveList) {
  // The expected list comes from Win32 alone: the letters A to Z in order, skipping any letter
  // whose root does not exist.
  std::vector<std::string> expected;
  for (int letter = 0; letter < 26; letter++) {
    wchar_t root[4] = {(wchar_t)(L'A' + letter), L':', L'\\', 0};
    UINT type = GetDriveTypeW(root);
    if (type == DRIVE_NO_ROOT_DIR) continue;
    std::string path = {(char)('A' + letter), ':'};
    wchar_t label[MAX_PATH] = L"";
    // A label is asked for only on drives that are neither remote nor removable, and used only
    // when it is non-empty, giving names such as "C: [Data]". Other drives are bare "C:".
    if (type != DRIVE_REMOTE && type != DRIVE_REMOVABLE &&
        GetVolumeInformationW(root, label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0) && label[0])
      expected.push_back(path + " [" + Narrow(label) + "]");
    else
      expected.push_back(path);
  }
  ASSERT_FALSE(expected.empty());
  // "/" lists the drives; the "txt" filter shows that drives, like folders, are not filtered by
  // extension.
  FileListingData listing{"/", "txt", nullptr};
  std::vector<std::string> names;
  while (FileListing_Find(&listing)) {
    names.push_back(FileListing_GetName(&listing));
    FileStatsData stats;
    FileListing_GetStats(&listing, &stats);
    EXPECT_TRUE(stats.attribs & FileAttrib::isDrive);
    EXPECT_TRUE(stats.attribs & FileAttrib::isDirectory);
    EXPECT_EQ(stats.size, 0u);
    // Each drive path is the letter and colon alone: two characters, with no trailing backslash.
    EXPECT_EQ(strlen(FileListing_GetPath(&listing)), 2u);
  }
  EXPECT_EQ(names, expected);
}

/* Without a network provider the network lists end at once, without a prompt. */
TEST_F(FileListingTest, TheNetworkWithoutAProvider) {
  // The C++ literal "\\\\" is two backslashes, the network root; an unknown server also lists
  // nothing.
  EXPECT_TRUE(Names("\\\\", nullptr).empty());
  EXPECT_TRUE(Names("\\\\noserver-here", nullptr).empty());
}

TEST_F(FileListingTest, ArchiveFoldersWithoutTheArchiveModule) {
  // With the archive module absent, an archive-folder path lists nothing rather than failing.
  EXPECT_TRUE(Names("<archive.zar>folder", nullptr).empty());
}

TEST_F(FileListingTest, ManyListingsLeaveNothingBehind) {
  for (const char * name : {"a.png", "b.txt"}) WriteFileBytes(Path(name), "x");
  // Each round mixes a filtered full listing, a missing folder and a listing stopped after one
  // entry.
  auto round = [&] {
    Names(scratch.c_str(), "png");
    Names(Path("missing").c_str(), nullptr);
    FileListingData listing{scratch.c_str(), nullptr, nullptr};
    FileListing_Find(&listing);
    FileListing_Stop(&listing);
  };
  // One round runs before counting, so anything made once on first use is already in both counts.
  round();
  DWORD handlesBefore = 0, handlesAfter = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
  const int blocksBefore = LivePooledBlocks();
  // A thousand rounds turn even one handle or pooled block kept per listing into a visible
  // difference.
  for (int i = 0; i < 1000; i++) round();
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));
  EXPECT_EQ(handlesAfter, handlesBefore);
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
}

}  // namespace
