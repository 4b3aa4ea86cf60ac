/* BufferedFile: the window's edge cases on a real file. */
#include <gtest/gtest.h>

#include <string>

#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

class BufferedFileTest : public FileFixture {
 protected:
  // Writes the content to b.bin under the fixture's path and opens it buffered. When the open
  // succeeds it takes a reference, so every test must end with eInstance_DecRef; a failed open
  // returns null with no reference taken.
  Instance * Open(const std::string & content, FileOpenMode mode = FileOpenMode::readWrite) {
    WriteFileBytes(Path("b.bin"), content);
    Instance * file = FileOpenBuffered(Path("b.bin").c_str(), mode);
    if (file) eInstance_IncRef(file);
    return file;
  }
};

TEST_F(BufferedFileTest, GetcReadsToTheEnd) {
  Instance * file = Open("0123456789");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(File::GetSize(file), 10u);
  std::string read;
  char ch;
  while (File::Getc(file, &ch)) read += ch;
  EXPECT_EQ(read, "0123456789");
  EXPECT_TRUE(File::Eof(file));
  eInstance_DecRef(file);
  // The file named "none" is never written, so opening it for reading is expected to give null
  // rather than an empty file.
  EXPECT_EQ(FileOpenBuffered(Path("none").c_str(), FileOpenMode::read), nullptr);
}

TEST_F(BufferedFileTest, SeekToTheEndAndPast) {
  Instance * file = Open("0123456789");
  // Seeking to the end puts the position at 10 without setting Eof; only the seek to 11, past the
  // last byte, is expected to set it.
  EXPECT_TRUE(File::Seek(file, 0, FileSeekMode::end));
  EXPECT_EQ(File::Tell(file), 10u);
  EXPECT_FALSE(File::Eof(file));
  EXPECT_TRUE(File::Seek(file, 11, FileSeekMode::start));
  EXPECT_TRUE(File::Eof(file));
  // A mode value of 3 matches none of the named seek modes; the test expects the call to succeed
  // with the position left at 11.
  EXPECT_TRUE(File::Seek(file, 3, (FileSeekMode)3));
  EXPECT_EQ(File::Tell(file), 11u);
  eInstance_DecRef(file);
}

TEST_F(BufferedFileTest, WritesAreSeenByLaterReads) {
  Instance * file = Open("0123456789");
  char all[10];
  // Reading all ten bytes first loads them into the window, so the write at offset 5 lands in
  // bytes already buffered, and the read back must return the new "abc" rather than the old bytes.
  EXPECT_EQ(File::Read(file, all, 1, 10), 10);
  EXPECT_TRUE(File::Seek(file, 5, FileSeekMode::start));
  EXPECT_EQ(File::Write(file, "abc", 1, 3), 3);
  EXPECT_TRUE(File::Seek(file, 5, FileSeekMode::start));
  char back[6] = {};
  EXPECT_EQ(File::Read(file, back, 1, 5), 5);
  EXPECT_EQ(std::string(back, 5), "abc89");
  eInstance_DecRef(file);
  // Checked only after the last reference is dropped, when the buffered write is expected to be on
  // disk.
  EXPECT_EQ(ReadFileBytes(Path("b.bin")), "01234abc89");
}

TEST_F(BufferedFileTest, LargeReadsPassThroughTheWindow) {
  std::string content(2 * 1024 * 1024 + 17, '\0');
  // Each byte mixes its offset with its 4096-byte block number, so a chunk copied to the wrong
  // place shows up as a mismatch.
  for (size_t i = 0; i < content.size(); i++) content[i] = (char)(i * 13 + i / 4096);
  Instance * file = Open(content, FileOpenMode::read);
  std::string read(content.size(), '\0');
  // A single call asks for all 2 MiB + 17 bytes, far more than one window holds.
  EXPECT_EQ(File::Read(file, read.data(), 1, (uint)read.size()), (int)read.size());
  EXPECT_TRUE(read == content);
  eInstance_DecRef(file);
}

TEST_F(BufferedFileTest, TruncateFollowsTheHandle) {
  Instance * file = Open("0123456789");
  EXPECT_TRUE(File::Truncate(file, 4));
  EXPECT_EQ(File::GetSize(file), 4u);
  // Growing the file to 20 bytes must be reported by GetSize as well, not only shrinking it.
  EXPECT_TRUE(File::Truncate(file, 20));
  EXPECT_EQ(File::GetSize(file), 20u) << "the handle's new length";
  File::CloseOutput(file);
  // After CloseOutput the call goes to the handle, and the test expects it to fail.
  EXPECT_FALSE(File::Truncate(file, 2)) << "the handle's real answer";
  eInstance_DecRef(file);
  // The file kept the four bytes left by the first truncate, and the growth to 20 was filled with
  // zero bytes.
  EXPECT_EQ(ReadFileBytes(Path("b.bin")), std::string("0123") + std::string(16, '\0'));
}

/* Cutting the file below the position leaves a gap between the window's valid bytes and the
   position; a write there must not make the gap's old bytes valid again. */
TEST_F(BufferedFileTest, AWriteAfterAGapKeepsTheGapsZeros) {
  Instance * file = Open("0123456789ABCDEF");
  // A 32-byte window holds the whole 16-byte file, so all of it is buffered when the truncate
  // happens.
  BufferedFile::bufferSize.Set(file, 32);
  char all[16];
  ASSERT_EQ(File::Read(file, all, 1, 16), 16);
  // The position stays at 16 after the file is cut to 8. The "x" is then written at offset 16,
  // leaving bytes 8 to 15 as the gap, which must read as zeros.
  ASSERT_TRUE(File::Truncate(file, 8));
  ASSERT_EQ(File::Write(file, "x", 1, 1), 1);
  ASSERT_TRUE(File::Seek(file, 8, FileSeekMode::start));
  char back[9];
  EXPECT_EQ(File::Read(file, back, 1, 9), 9);
  EXPECT_EQ(std::string(back, 9), std::string(8, '\0') + "x");
  eInstance_DecRef(file);
}

TEST_F(BufferedFileTest, WithoutAHandleNothingMoves) {
  // A file made by New has no handle; each call below is expected to return 0 or false.
  Instance * file = BufferedFile::New();
  eInstance_IncRef(file);
  char ch;
  EXPECT_EQ(File::Read(file, &ch, 1, 1), 0);
  EXPECT_FALSE(File::Getc(file, &ch));
  EXPECT_EQ(File::Write(file, "x", 1, 1), 0);
  EXPECT_FALSE(File::Lock(file, FileLock::shared, 0, 0, false));
  eInstance_DecRef(file);
}

}  // namespace
