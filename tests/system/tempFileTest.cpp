/* TempFile: reads, writes, Eof and the two seek behaviours (growing in readWrite, failing at the
   end otherwise). */
#include <gtest/gtest.h>

#include <string>

#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

// Fixture that makes TempFile instances holding some content; each test releases its file with one
// eInstance_DecRef, which balances the IncRef in Make.
class TempFileTest : public FileFixture {
 protected:
  // Sets the open mode before writing the content, so the mode already applies to that write; the
  // position is left at the end of the content, so tests that read first must Seek back.
  Instance * Make(FileOpenMode mode, const std::string & content) {
    Instance * file = TempFile::New();
    eInstance_IncRef(file);
    TempFile::openMode.Set(file, mode);
    if (!content.empty()) File::Write(file, content.data(), 1, (uint)content.size());
    return file;
  }
  // Reads GetSize bytes straight from the backing buffer without moving the file position, so
  // these checks do not disturb later reads or writes.
  static std::string Content(Instance * file) {
    return std::string((const char *)TempFile::buffer.Get(file), File::GetSize(file));
  }
};

TEST_F(TempFileTest, ANewFileIsEmpty) {
  Instance * file = Make(FileOpenMode::writeRead, "");
  // A fresh TempFile starts in writeRead mode.
  EXPECT_EQ(TempFile::openMode.Get(TempFile::New()), FileOpenMode::writeRead);
  EXPECT_EQ(File::GetSize(file), 0u);
  char ch;
  EXPECT_EQ(File::Read(file, &ch, 1, 1), 0);
  EXPECT_TRUE(File::Eof(file));
  EXPECT_FALSE(File::Getc(file, &ch));
  EXPECT_TRUE(File::Lock(file, FileLock::exclusive, 0, 0, false));
  eInstance_DecRef(file);
}

TEST_F(TempFileTest, ShortReadThenEof) {
  Instance * file = Make(FileOpenMode::writeRead, "12345");
  ASSERT_TRUE(File::Seek(file, 0, FileSeekMode::start));
  char buffer[10];
  EXPECT_EQ(File::Read(file, buffer, 1, 10), 5);
  // A short read (5 of 10 items) does not set Eof; only the next read, which gets nothing, sets
  // it.
  EXPECT_FALSE(File::Eof(file));
  EXPECT_EQ(File::Read(file, buffer, 1, 10), 0);
  EXPECT_TRUE(File::Eof(file));
  /* Writing appends, but Getc keeps answering false until a Seek clears Eof. */
  EXPECT_TRUE(File::Puts(file, "67"));
  ASSERT_TRUE(File::Seek(file, 5, FileSeekMode::start));
  char ch;
  EXPECT_TRUE(File::Getc(file, &ch));
  EXPECT_EQ(ch, '6');
  // The position is 6 of 7 bytes, and Read counts only whole items, so a 2-byte item cannot be
  // filled and the answer is 0.
  EXPECT_EQ(File::Read(file, buffer, 2, 1), 0) << "one byte left of a two-byte item";
  eInstance_DecRef(file);
}

TEST_F(TempFileTest, EofIsStickyUntilASeek) {
  Instance * file = Make(FileOpenMode::writeRead, "ab");
  // Make left the position at 2, the end, so this read gets nothing and sets Eof.
  File::Read(file, nullptr, 1, 1); /* at the end: Eof */
  File::Seek(file, 0, FileSeekMode::start);
  // As the seek table below shows, a failed seek past the end in writeRead puts the position at
  // the size, here 2, so Putc appends 'c' at 2 and the later seek back by one lands on it.
  File::Seek(file, 5, FileSeekMode::start); /* fails: Eof stays clear, position at the end */
  EXPECT_FALSE(File::Eof(file));
  EXPECT_EQ(File::Read(file, nullptr, 1, 1), 0);
  EXPECT_TRUE(File::Putc(file, 'c'));
  char ch;
  File::Seek(file, -1, FileSeekMode::current);
  EXPECT_TRUE(File::Getc(file, &ch));
  EXPECT_EQ(ch, 'c');
  eInstance_DecRef(file);
}

// mode is a FileSeekMode as an int; the cases show 0 as start, 1 as current and 2 as end, while 3
// and 9 answer true and leave the position at 4.
struct SeekCase {
  FileOpenMode openMode;
  int offset;
  int mode;
  bool result;
  uint position;
  uint size;
};

TEST_F(TempFileTest, SeeksInBothModes) {
  const FileOpenMode rw = FileOpenMode::readWrite, wr = FileOpenMode::writeRead;
  // Each file holds 10 bytes with its position at 4. Seeking to or past the end fails in writeRead
  // and leaves the position at 10, while readWrite grows the file (100 from start gives size 100).
  // A target before 0 fails in both modes, landing at 0 when counted from the end but at 10 from
  // start or current.
  const SeekCase cases[] = {
      {wr, 3, 0, true, 3, 10},    {rw, 3, 0, true, 3, 10},    {wr, 10, 0, false, 10, 10},  {rw, 10, 0, true, 10, 10},
      {wr, 0, 2, false, 10, 10},  {rw, 0, 2, true, 10, 10},   {wr, 100, 0, false, 10, 10}, {rw, 100, 0, true, 100, 100},
      {wr, 5, 2, false, 10, 10},  {rw, 5, 2, true, 15, 15},   {wr, -4, 2, true, 6, 10},    {rw, -4, 2, true, 6, 10},
      {wr, -11, 2, false, 0, 10}, {rw, -11, 2, false, 0, 10}, {wr, -1, 0, false, 10, 10},  {rw, -1, 0, false, 10, 10},
      {wr, 2, 1, true, 6, 10},    {rw, 7, 1, true, 11, 11},   {wr, -5, 1, false, 10, 10},  {rw, -5, 1, false, 10, 10},
      {wr, 1, 3, true, 4, 10},    {rw, 77, 9, true, 4, 10},
  };
  for (const SeekCase & c : cases) {
    Instance * file = Make(c.openMode, "0123456789");
    File::Seek(file, 4, FileSeekMode::start);
    EXPECT_EQ(File::Seek(file, c.offset, (FileSeekMode)c.mode), c.result)
        << (int)c.openMode << " " << c.offset << " " << c.mode;
    EXPECT_EQ(File::Tell(file), c.position) << (int)c.openMode << " " << c.offset << " " << c.mode;
    EXPECT_EQ(File::GetSize(file), c.size) << (int)c.openMode << " " << c.offset << " " << c.mode;
    std::string content = Content(file);
    EXPECT_EQ(content.substr(0, 10), "0123456789");
    // When the size is 10 the tail is empty; a grown file holds only zeros past byte 10.
    EXPECT_EQ(content.substr(10), std::string(c.size - 10, '\0')) << "grown with zeros";
    eInstance_DecRef(file);
  }
}

TEST_F(TempFileTest, TruncateCutsAndGrowsWithZeros) {
  Instance * file = Make(FileOpenMode::writeRead, "0123456789");
  File::Seek(file, 8, FileSeekMode::start);
  // Cutting below the position moves the position to the new end, so 8 becomes 3.
  EXPECT_TRUE(File::Truncate(file, 3));
  EXPECT_EQ(File::GetSize(file), 3u);
  EXPECT_EQ(File::Tell(file), 3u);
  EXPECT_TRUE(File::Truncate(file, 6));
  // Growing the file appends zero bytes.
  EXPECT_EQ(Content(file), std::string("012\0\0\0", 6));
  EXPECT_TRUE(File::Truncate(file, 0));
  EXPECT_EQ(File::GetSize(file), 0u);
  // After truncating to 0 the position is 0, so Puts writes at the start.
  EXPECT_TRUE(File::Puts(file, "x"));
  EXPECT_EQ(Content(file), "x");
  eInstance_DecRef(file);
}

/* Growth that would pass 4 GiB writes nothing and fails; the content is unchanged. */
TEST_F(TempFileTest, GrowthPastFourGigabytesFails) {
  Instance * file = Make(FileOpenMode::readWrite, "abc");
  // 0x10000 items of 0x10001 bytes come to 0x100010000 bytes, more than 32 bits hold; a 32-bit
  // product would wrap to 0x10000.
  EXPECT_EQ(File::Write(file, "x", 0x10000, 0x10001), 0);
  EXPECT_EQ(Content(file), "abc");
  eInstance_DecRef(file);
  Instance * small = Make(FileOpenMode::writeRead, "abc");
  // Two items of 0xFFFFFFFF bytes also overflow, this time in writeRead mode, and nothing is
  // written.
  EXPECT_EQ(File::Write(small, "x", 0xFFFFFFFF, 2), 0);
  EXPECT_EQ(Content(small), "abc");
  eInstance_DecRef(small);
}

}  // namespace
