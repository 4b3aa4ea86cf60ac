/* Reading resource archives through the file functions: archives the Python implementation made
   (raw, compressed, appended to other bytes, damaged), the archive appended to this program
   (":name" and a module's folder), entry files, queries, case fixing and folder listing. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/archiveFile.h"
#include "tests/system/archiveFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

// Adds two helpers on top of ArchiveFixture: Listing, which turns a whole folder listing into
// strings, and In, which builds the "<archive>path" names every test here reads through.
class ArchiveReadTest : public ArchiveFixture {
 protected:
  /* The names and attributes a whole listing of `folder` reports, as "name:d" or "name:f". */
  static std::vector<std::string> Listing(const std::string & folder) {
    // The listing borrows folder's buffer, so the string must outlive the loop; the loop runs
    // until FileListing_Find returns false, so no FileListing_Stop is needed.
    FileListingData listing{folder.c_str(), nullptr, nullptr};
    std::vector<std::string> names;
    while (FileListing_Find(&listing)) {
      FileStatsData stats{};
      FileListing_GetStats(&listing, &stats);
      // The directory bit alone picks the suffix: for example, the folder Docs gives "Docs:d", and
      // every other entry gives ":f".
      names.push_back(std::string(FileListing_GetName(&listing)) +
                      (stats.attribs & FileAttrib::isDirectory ? ":d" : ":f"));
    }
    return names;
  }
  // For example, In("a.zar", "hello.txt") gives "<a.zar>hello.txt"; an empty path names the
  // archive's root, which the tests query as a folder.
  static std::string In(const std::string & archive, const std::string & path) { return "<" + archive + ">" + path; }
};

/* The sound archives hold the same tree raw, compressed and behind 1,000 other bytes. */
TEST_F(ArchiveReadTest, ReadsTheArchivesPythonMade) {
  // Each path is read from all three archives; "<null>" is what Content reports when the entry
  // cannot be opened, and "" is a real empty entry.
  const struct {
    const char * path;
    std::string content;
  } entries[] = {
      {"hello.txt", "Hello, archive\n"},
      {"HELLO.TXT", "Hello, archive\n"},
      {"docs/readme.txt", "Read me first.\n"},
      {"Docs\\Deep\\pattern.bin", Pattern(100000, 7)},
      {"/Docs//Deep/empty", "<null>"}, /* a leading separator names an entry "\", which is missing */
      {"Docs/Deep/empty", ""},
      {"x", "!"}, /* its stream is larger than its data */
      {"Docs/Deep/missing", "<null>"},
      {"hello.txt/below", "<null>"},
      {"Docs", "<null>"},
  };
  // One table against the raw, compressed and offset copies means any difference between the
  // readers shows up as a failure naming the archive.
  for (const char * archive : {"plain.zar", "packed.zar", "appended.bin"}) {
    const std::string name = Made(archive);
    for (const auto & e : entries) EXPECT_EQ(Content(In(name, e.path)), e.content) << archive << " " << e.path;
    EXPECT_EQ(FileExists(In(name, "docs/DEEP").c_str()), FileAttrib::isDirectory) << archive;
    EXPECT_EQ(FileExists(In(name, "Docs/Deep/pattern.bin").c_str()), FileAttrib::isFile) << archive;
    EXPECT_EQ(FileExists(In(name, "").c_str()), FileAttrib::isDirectory) << archive;
    EXPECT_EQ(FileExists(In(name, "nothing").c_str()), 0u) << archive;
    FileSize size = 1;
    EXPECT_TRUE(FileGetSize(In(name, "Docs/Deep/pattern.bin").c_str(), &size));
    EXPECT_EQ(size, 100000u);
    // The call returns true for a missing entry once the archive itself is found, and it still
    // writes 0 into size, which was 100000 before.
    EXPECT_TRUE(FileGetSize(In(name, "nothing").c_str(), &size)) << "the archive is there";
    EXPECT_EQ(size, 0u);
    FileStatsData stats{};
    // Both fields are preset so the checks below show which ones FileGetStats writes: accessed
    // comes back 0, while attribs keeps 77.
    stats.attribs = 77;
    stats.accessed = 5;
    EXPECT_TRUE(FileGetStats(In(name, "Docs/ReadMe.TXT").c_str(), &stats));
    EXPECT_EQ(stats.size, 15u);
    EXPECT_EQ(stats.created, 5000);
    EXPECT_EQ(stats.modified, 6000);
    EXPECT_EQ(stats.accessed, 0);
    EXPECT_EQ(stats.attribs, 77u) << "left as passed";
    EXPECT_FALSE(FileGetStats(In(name, "nothing").c_str(), &stats));
    FileSize total = 0;
    EXPECT_TRUE(ArchiveQuerySize(name.c_str(), &total));
    // The total sums the sizes of the four files that have data: 15 (hello.txt) + 15 (ReadMe.TXT)
    // + 100000 (pattern.bin) + 1 (x) = 100031; the empty entry and the folders add nothing.
    EXPECT_EQ(total, 15u + 15u + 100000u + 1u);
  }
}

TEST_F(ArchiveReadTest, AnEmptyArchiveAndAFileWithoutOne) {
  // 28 bytes is the size of an empty archive; its root still answers as a folder and lists
  // nothing.
  EXPECT_EQ(ReadFileBytes(Made("empty.zar")).size(), 28u);
  EXPECT_EQ(FileExists(In(Made("empty.zar"), "").c_str()), FileAttrib::isDirectory);
  EXPECT_EQ(FileExists(In(Made("empty.zar"), "a").c_str()), 0u);
  EXPECT_TRUE(Listing(In(Made("empty.zar"), "")).empty());
  // A file with no archive and a file that is missing must give the same answers.
  for (const std::string & name : {Made("noArchive.bin"), Path("missing.zar")}) {
    EXPECT_EQ(FileExists(In(name, "").c_str()), 0u);
    FileSize size = 3;
    EXPECT_FALSE(FileGetSize(In(name, "a").c_str(), &size));
    EXPECT_FALSE(ArchiveQuerySize(name.c_str(), &size));
    EXPECT_EQ(size, 0u) << "FileGetSize clears it; ArchiveQuerySize leaves it";
    EXPECT_EQ(Content(In(name, "a")), "<null>");
  }
}

/* Damage answers "not found" at once; what the damage does not reach is still read. */
TEST_F(ArchiveReadTest, DamagedArchivesAnswerNotFound) {
  // The damaged archives are files the fixture provides; each case pairs a path that must now fail
  // with an entry the damage should not reach.
  const struct {
    const char * archive;
    const char * path;
    const char * stillRead; /* an entry the damage leaves readable, or null */
  } cases[] = {
      {"loop.zar", "missing", nullptr},
      {"loop.zar", "Docs/Deep/missing", nullptr},
      {"selfLoop.zar", "Docs/missing", "hello.txt"},
      {"pastEnd.zar", "x", "hello.txt"},
      {"longName.zar", "Docs", nullptr},
      {"badStream.zar", "Docs/Deep/pattern.bin", "Docs/ReadMe.TXT"},
      {"wrongSize.zar", "Docs/Deep/pattern.bin", "Docs/ReadMe.TXT"},
      {"hugeSize.zar", "hello.txt", "Docs/ReadMe.TXT"},
      {"shortStream.zar", "Docs/Deep/pattern.bin", "Docs/ReadMe.TXT"},
  };
  for (const auto & c : cases) {
    const std::string name = Made(c.archive);
    EXPECT_EQ(Content(In(name, c.path)), "<null>") << c.archive << " " << c.path;
    if (c.stillRead) {
      EXPECT_NE(Content(In(name, c.stillRead)), "<null>") << c.archive;
    }
    /* A listing of a looping chain ends too. */
    EXPECT_LT(Listing(In(name, "")).size(), 10u) << c.archive;
    // Docs is listed too, so a chain that loops below the root also has to end.
    EXPECT_LT(Listing(In(name, "Docs")).size(), 10u) << c.archive;
  }
  EXPECT_EQ(FileExists(In(Made("longName.zar"), "hello.txt").c_str()), 0u) << "the name ends the chain";
}

TEST_F(ArchiveReadTest, OnlyReadingOpensAnEntry) {
  const std::string name = In(Made("plain.zar"), "hello.txt");
  // Every mode value from 0 to 7 is tried; only FileOpenMode::read may return an object, so any
  // write or append request on an entry must give null.
  for (int mode = 0; mode <= 7; mode++) {
    Instance * file = FileOpen(name.c_str(), (FileOpenMode)mode);
    EXPECT_EQ(file != nullptr, mode == (int)FileOpenMode::read) << mode;
    // No reference was taken on the file, so it is deleted directly instead of through DecRef.
    if (file) eInstance_Delete(file);
  }
}

/* A raw entry is read in place, a compressed one from its buffer: the same answers. */
TEST_F(ArchiveReadTest, EntryFilesSeekAndRead) {
  for (const char * archive : {"plain.zar", "packed.zar"}) {
    Instance * file = FileOpen(In(Made(archive), "hello.txt").c_str(), FileOpenMode::read);
    ASSERT_NE(file, nullptr) << archive;
    // The reference taken here is the one the DecRef at the end of the loop gives back.
    eInstance_IncRef(file);
    EXPECT_EQ(File::GetSize(file), 15u);
    // The trace on the 15-byte entry: seeking -1 from the end lands on 14, Getc reads '\n' and
    // leaves 15, so Eof holds; offsets that resolve to -1 or 16 fail.
    EXPECT_FALSE(File::Seek(file, 0, FileSeekMode::end)) << "the end itself is not a byte";
    EXPECT_TRUE(File::Seek(file, -1, FileSeekMode::end));
    char ch = 0;
    EXPECT_TRUE(File::Getc(file, &ch));
    EXPECT_EQ(ch, '\n');
    EXPECT_TRUE(File::Eof(file));
    EXPECT_FALSE(File::Getc(file, &ch));
    EXPECT_FALSE(File::Seek(file, -16, FileSeekMode::end));
    EXPECT_FALSE(File::Seek(file, 16, FileSeekMode::start));
    EXPECT_FALSE(File::Seek(file, -1, FileSeekMode::start));
    // The three failed seeks leave the position at 15. Then 7 - 2 = 5, and 5 + 11 = 16 is refused,
    // so the position stays 5.
    EXPECT_EQ(File::Tell(file), 15u) << "a failed seek stays";
    EXPECT_TRUE(File::Seek(file, 7, FileSeekMode::start));
    EXPECT_TRUE(File::Seek(file, -2, FileSeekMode::current));
    EXPECT_FALSE(File::Seek(file, 11, FileSeekMode::current));
    EXPECT_EQ(File::Tell(file), 5u);
    char ten[12] = {};
    // From 5, ten bytes remain, so only three whole 3-byte elements fit: 9 bytes, ", archive", and
    // the position moves to 14.
    EXPECT_EQ(File::Read(file, ten, 3, 6), 3) << "whole elements only";
    EXPECT_EQ(std::string(ten), ", archive");
    EXPECT_EQ(File::Tell(file), 14u);
    EXPECT_EQ(File::Read(file, ten, 0, 1), 0);
    File::Seek(file, 0, FileSeekMode::start);
    // The write calls fail on an entry opened for reading, and the content read back afterwards is
    // unchanged.
    EXPECT_EQ(File::Write(file, "ab", 1, 2), 0);
    EXPECT_FALSE(File::Putc(file, 'a'));
    EXPECT_FALSE(File::Puts(file, "a"));
    EXPECT_EQ(ReadAll(file), "Hello, archive\n");
    eInstance_DecRef(file);
  }
}

/* Two raw entries share nothing but the host: each read seeks it again. */
TEST_F(ArchiveReadTest, TwoRawEntriesReadAlternately) {
  // Both entries come from the same host file, so each read must reposition the host itself.
  Instance * a = FileOpen(In(Made("plain.zar"), "hello.txt").c_str(), FileOpenMode::read);
  Instance * b = FileOpen(In(Made("plain.zar"), "Docs/ReadMe.TXT").c_str(), FileOpenMode::read);
  ASSERT_TRUE(a && b);
  eInstance_IncRef(a);
  eInstance_IncRef(b);
  std::string fromA, fromB;
  char ch;
  while (File::Getc(a, &ch) && (fromA += ch, File::Getc(b, &ch))) fromB += ch;
  EXPECT_EQ(fromA, "Hello, archive\n");
  EXPECT_EQ(fromB, "Read me first.\n");
  eInstance_DecRef(a);
  eInstance_DecRef(b);
}

/* This program carries resources/ and archiveResources/ as its archive; "<:zovra>..." finds the
   folder zovra there when no module of that name is loaded. */
TEST_F(ArchiveReadTest, ThisProgramsOwnResources) {
  EXPECT_EQ(Content(":sample.txt"), "Resource sample\n");
  // "<:>" with an empty name reaches the same archive as ":", and the name is matched regardless
  // of case.
  EXPECT_EQ(Content("<:>SAMPLE.txt"), "Resource sample\n");
  EXPECT_EQ(Content("<:zovra>check/letters.txt"), "abc\n");
  // Without the angle brackets, zovra is just the first folder of the path inside the program's
  // archive.
  EXPECT_EQ(Content(":zovra/check/Letters.txt"), "abc\n");
  EXPECT_EQ(FileExists("<:zovra>check/letters.txt"), FileAttrib::isFile) << "queries fall back as FileOpen does";
  EXPECT_EQ(FileExists("<:zovra>check"), FileAttrib::isDirectory);
  EXPECT_EQ(FileExists("<:zovra>"), FileAttrib::isDirectory);
  EXPECT_EQ(FileExists("<:zovra>nothing"), 0u);
  FileSize size = 0;
  EXPECT_TRUE(FileGetSize("<:zovra>check/letters.txt", &size));
  EXPECT_EQ(size, 4u);
  FileStatsData stats{};
  EXPECT_TRUE(FileGetStats("<:zovra>check/letters.txt", &stats));
  EXPECT_EQ(stats.size, 4u);
  EXPECT_EQ(Listing("<:zovra>check"), (std::vector<std::string>{"Letters.txt:f"}));
  char fixed[MAX_LOCATION] = "<:zovra>CHECK/letters.TXT";
  FileFixCase(fixed);
  // FixCase rewrites the path after the archive part with the stored letters and backslashes, and
  // keeps the "<:zovra>" part as typed.
  EXPECT_STREQ(fixed, "<:zovra>check\\Letters.txt");
  // With no loaded module and no folder of this name, the name resolves to nothing.
  EXPECT_EQ(Content("<:zovraMissing>check/letters.txt"), "<null>");
}

TEST_F(ArchiveReadTest, ListingFolders) {
  const std::string name = Made("packed.zar");
  // Names come in the folder's chain order, not sorted, and "docs" matches the stored "Docs".
  EXPECT_EQ(Listing(In(name, "")), (std::vector<std::string>{"hello.txt:f", "Docs:d", "x:f", "Empty Folder:d"}));
  EXPECT_EQ(Listing(In(name, "docs")), (std::vector<std::string>{"ReadMe.TXT:f", "Deep:d"}));
  EXPECT_TRUE(Listing(In(name, "Empty Folder")).empty());
  // Listing a file or a missing name yields nothing rather than failing.
  EXPECT_TRUE(Listing(In(name, "hello.txt")).empty());
  EXPECT_TRUE(Listing(In(name, "missing")).empty());

  const std::string folder = In(name, "Docs");
  FileListingData listing{folder.c_str(), nullptr, nullptr};
  ASSERT_TRUE(FileListing_Find(&listing));
  FileStatsData stats{};
  FileListing_GetStats(&listing, &stats);
  EXPECT_EQ(stats.size, 15u);
  EXPECT_EQ(stats.created, 5000);
  EXPECT_EQ(stats.modified, 6000);
  // A listing reports accessed equal to modified (6000), whereas FileGetStats on the same entry
  // gave 0.
  EXPECT_EQ(stats.accessed, 6000);
  EXPECT_EQ(std::string(FileListing_GetPath(&listing)), folder + "\\ReadMe.TXT");
  // The listing is left before its end, so it is stopped explicitly.
  FileListing_Stop(&listing);
}

TEST_F(ArchiveReadTest, FixCaseGivesTheStoredNames) {
  const std::string name = Made("plain.zar");
  const struct {
    const char * path;
    const char * fixed;
  } cases[] = {
      {"DOCS/deep/PATTERN.bin", "Docs\\Deep\\pattern.bin"},
      {"docs", "Docs"},
      {"docs/none", "docs/none"}, /* missing: left as it is */
  };
  for (const auto & c : cases) {
    char text[MAX_LOCATION];
    // The name is built with snprintf into a fixed buffer of MAX_LOCATION because FileFixCase
    // rewrites it in place.
    snprintf(text, sizeof text, "<%s>%s", name.c_str(), c.path);
    FileFixCase(text);
    EXPECT_EQ(std::string(text), In(name, c.fixed)) << c.path;
  }
}

/* Many opens, queries and listings leave no handle and no block behind. */
TEST_F(ArchiveReadTest, NothingLeaks) {
  auto round = [&] {
    for (const char * archive : {"plain.zar", "packed.zar", "loop.zar", "badStream.zar"}) {
      const std::string name = Made(archive);
      Content(In(name, "Docs/Deep/pattern.bin"));
      Content(In(name, "missing"));
      Listing(In(name, "Docs"));
      FileExists(In(name, "Docs/Deep").c_str());
    }
    Content("<:zovra>check/letters.txt");
  };
  // One round runs before the counts are taken, so anything the first round sets up and keeps is
  // in both counts; only growth over the 20 rounds that follow counts as a leak.
  round();
  DWORD handlesBefore = 0, handlesAfter = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
  const int blocksBefore = LivePooledBlocks();
  for (int i = 0; i < 20; i++) round();
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));
  EXPECT_EQ(handlesAfter, handlesBefore);
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
}

}  // namespace
