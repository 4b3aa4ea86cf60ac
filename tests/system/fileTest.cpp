/* File: the plain stdio operations, the text readers and writers built on the virtual operations,
   byte-range locks between handles, and the console File. */
#include <gtest/gtest.h>

#include <io.h>
#include <string>
#include <vector>

#include "object/text/printing.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

// FileTest needs nothing beyond FileFixture's scratch folder and running runtime.
class FileTest : public FileFixture {};

// Piece is what one reader call must answer and the text it must leave in the buffer.
struct Piece {
  bool result;
  const char * text;
};

// max is passed to the reader as the buffer size including the terminator: with max 4, a call
// yields at most three characters.
struct ReaderCase {
  const char * stream;
  int max;
  std::vector<Piece> pieces; /* the calls in order, until the last one */
};

/* The readers answer the same on a disk file and on an in-memory one. */
std::vector<Instance *> FilesHolding(FileFixture & fixture, const std::string & bytes) {
  // Both files come back holding one reference each and positioned at the start. The memory file
  // needs the explicit Seek because writing leaves it at its end. The caller drops each reference.
  Instance * disk = fixture.OpenWith("reader.txt", bytes, FileOpenMode::read);
  Instance * memory = TempFile::New();
  eInstance_IncRef(memory);
  File::Write(memory, bytes.data(), 1, (uint)bytes.size());
  File::Seek(memory, 0, FileSeekMode::start);
  return {disk, memory};
}

TEST_F(FileTest, GetLineReadsEveryLineIncludingAShortLastOne) {
  const ReaderCase cases[] = {
      {"ab\r\ncd", 80, {{true, "ab"}, {true, "cd"}, {false, ""}}},
      /* A last line of one character without a line feed is a line too. */
      {"x", 80, {{true, "x"}, {false, ""}}},
      {"ab\n", 80, {{true, "ab"}, {false, ""}}},
      {"\n\nz", 80, {{true, ""}, {true, ""}, {true, "z"}, {false, ""}}},
      /* A full buffer ends the line before its line feed, which then ends an empty one. */
      {"abcdef\n", 4, {{true, "abc"}, {true, "def"}, {true, ""}, {false, ""}}},
      {"", 80, {{false, ""}}},
  };
  for (const ReaderCase & c : cases)
    for (Instance * file : FilesHolding(*this, c.stream)) {
      ASSERT_NE(file, nullptr);
      for (const Piece & piece : c.pieces) {
        // The buffer starts as "junk", so the STREQ shows the reader wrote a terminator on every
        // call, even on the final false one expecting "".
        char line[80] = "junk";
        // The class name in the message tells the disk case from the in-memory case.
        EXPECT_EQ(File_GetLine(file, line, c.max), piece.result) << c.stream << " " << file->_class->name;
        EXPECT_STREQ(line, piece.text) << c.stream << " " << file->_class->name;
      }
      eInstance_DecRef(file);
    }
}

// The return value is the length read without the line ending, so "ab\r\n" gives 2. newLine tells
// whether a line feed ended the line, and "cd" at the end of the stream has none.
TEST_F(FileTest, GetLineExCountsAndTellsTheLineFeed) {
  Instance * file = OpenWith("lines.txt", "ab\r\ncd", FileOpenMode::read);
  char line[80];
  bool newLine = false;
  EXPECT_EQ(File_GetLineEx(file, line, 80, &newLine), 2);
  EXPECT_TRUE(newLine);
  EXPECT_EQ(File_GetLineEx(file, line, 80, &newLine), 2);
  EXPECT_FALSE(newLine);
  EXPECT_STREQ(line, "cd");
  // newLine is set beforehand so the check shows the call leaves it untouched once the end is
  // reached.
  newLine = true;
  EXPECT_EQ(File_GetLineEx(file, line, 80, &newLine), 0);
  EXPECT_TRUE(newLine) << "untouched once Eof is set";
  eInstance_DecRef(file);
}

// In these cases, leading blanks and commas are skipped, and double quotes keep spaces and commas
// inside one token. A token ending at the end of the stream answers false. With max 4, "abcde"
// gives "abc" (true) then "de" (false). For "abcdef", the full buffers "abc" and "def" both answer
// true, and a third call gets "" (false). The empty quotes before c give no token of their own.
TEST_F(FileTest, GetStringReadsTokens) {
  const ReaderCase cases[] = {
      {"  12, \"a b\",x", 80, {{true, "12"}, {true, "a b"}, {false, "x"}}},
      {"abcde", 4, {{true, "abc"}, {false, "de"}}},
      {"abcdef", 4, {{true, "abc"}, {true, "def"}, {false, ""}}},
      {" \t,\r\n", 80, {{false, ""}}},
      {"\"a,b\"\t\"\"c", 80, {{true, "a,b"}, {false, "c"}}},
  };
  for (const ReaderCase & c : cases)
    for (Instance * file : FilesHolding(*this, c.stream)) {
      ASSERT_NE(file, nullptr);
      for (const Piece & piece : c.pieces) {
        char token[80] = "junk";
        EXPECT_EQ(File_GetString(file, token, c.max), piece.result) << c.stream;
        EXPECT_STREQ(token, piece.text) << c.stream;
      }
      eInstance_DecRef(file);
    }
}

TEST_F(FileTest, NumberReadersConvertTokens) {
  // Each reader takes one token in turn: "ff" read as hex is 255, and the comma after it only
  // separates.
  Instance * file = OpenWith("numbers.txt", "-12 ff, 2.5 1.25", FileOpenMode::read);
  EXPECT_EQ(File_GetValue(file), -12);
  EXPECT_EQ(File_GetHexValue(file), 0xFFu);
  EXPECT_EQ(File_GetDouble(file), 2.5);
  EXPECT_EQ(File_GetFloat(file), 1.25f);
  eInstance_DecRef(file);
}

// Formatting is cut at 1024 characters, so 2000 q's write and return 1024. "<42>" then adds 4, and
// a null format writes nothing and returns 0. The bytes are read by hand only after the last
// reference is dropped.
TEST_F(FileTest, PrintfCutsAt1024Characters) {
  Instance * file = OpenWith("printf.txt", "", FileOpenMode::write);
  std::string long2000(2000, 'q');
  EXPECT_EQ(File_Printf(file, "%s", long2000.c_str()), 1024);
  EXPECT_EQ(File_Printf(file, "<%d>", 42), 4);
  EXPECT_EQ(File_Printf(file, nullptr), 0);
  eInstance_DecRef(file);
  std::string written(1024, 'q');
  written.append("<42>");
  EXPECT_EQ(ReadFileBytes(Path("printf.txt")), written);
}

// Print writes its typed values one after another with nothing added between them, and PrintLn
// appends "\n". The int and text classes are looked up by name in the running Application.
TEST_F(FileTest, PrintRendersTypedValues) {
  Instance * file = OpenWith("print.txt", "", FileOpenMode::write);
  Class * intClass = eSystem_FindClass(app, "int");
  Class * textClass = eSystem_FindClass(app, "char *");
  CallTyped(File_Print, file, Typed(intClass, 7), Typed(textClass, " apples"));
  CallTyped(File_PrintLn, file, Typed(textClass, "!"));
  eInstance_DecRef(file);
  EXPECT_EQ(ReadFileBytes(Path("print.txt")), "7 apples!\n");
}

// The mode 7 is not a named FileSeekMode value and is treated as from the start: offset 10 in
// "0123456789abcdef" is 'a'. From the end, -2 is offset 14, 'e'. Reading it leaves 15, and -3 from
// the current position gives 12, 'c'.
TEST_F(FileTest, SeekWithAnUnknownModeCountsFromTheStart) {
  Instance * file = OpenWith("seek.bin", "0123456789abcdef", FileOpenMode::read);
  char ch = 0;
  ASSERT_TRUE(File::Seek(file, 4, FileSeekMode::start));
  EXPECT_TRUE(File::Seek(file, 10, (FileSeekMode)7));
  EXPECT_EQ(File::Tell(file), 10u);
  EXPECT_TRUE(File::Getc(file, &ch));
  EXPECT_EQ(ch, 'a');
  EXPECT_TRUE(File::Seek(file, -2, FileSeekMode::end));
  EXPECT_TRUE(File::Getc(file, &ch));
  EXPECT_EQ(ch, 'e');
  EXPECT_TRUE(File::Seek(file, -3, FileSeekMode::current));
  EXPECT_TRUE(File::Getc(file, &ch));
  EXPECT_EQ(ch, 'c');
  eInstance_DecRef(file);
}

// On a write-only file, GetSize answers 0 and Eof true, while Tell still counts the 5 bytes
// written. Getc and Read get nothing.
TEST_F(FileTest, AWriteOnlyFileHasNoSizeAndIsAtItsEnd) {
  Instance * file = OpenWith("write.bin", "", FileOpenMode::write);
  EXPECT_EQ(File::Write(file, "hello", 1, 5), 5);
  EXPECT_EQ(File::GetSize(file), 0u);
  EXPECT_TRUE(File::Eof(file));
  EXPECT_EQ(File::Tell(file), 5u);
  EXPECT_FALSE(File::Getc(file, nullptr));
  EXPECT_EQ(File::Read(file, (void *)"", 1, 1), 0);
  eInstance_DecRef(file);
  EXPECT_EQ(ReadFileBytes(Path("write.bin")), "hello");
}

// Reading "ab" leaves the position at 2, and "XY" overwrites "cd". Getc then reads 'e' at 4.
// Writing "1234" from 5 overwrites 'f' and runs to 9, which GetSize reports before any flush.
// Truncating to 3 leaves "abX".
TEST_F(FileTest, ReadWriteFileTurnsBetweenReadingAndWriting) {
  Instance * file = OpenWith("turn.bin", "abcdef", FileOpenMode::readWrite);
  char two[2];
  EXPECT_EQ(File::Read(file, two, 1, 2), 2);
  EXPECT_EQ(File::Write(file, "XY", 1, 2), 2);
  char ch;
  EXPECT_TRUE(File::Getc(file, &ch));
  EXPECT_EQ(ch, 'e');
  EXPECT_EQ(File::GetSize(file), 6u);
  EXPECT_EQ(File::Write(file, "1234", 1, 4), 4);
  EXPECT_EQ(File::GetSize(file), 9u) << "buffered writes count";
  EXPECT_TRUE(File::Truncate(file, 3));
  EXPECT_EQ(File::GetSize(file), 3u);
  eInstance_DecRef(file);
  EXPECT_EQ(ReadFileBytes(Path("turn.bin")), "abX");
}

// After CloseInput on a read-write file, input and output are both gone. Every later call then
// fails or reports nothing: Write 0, Tell 0, Eof true. Close on such a file is still allowed, and
// the file keeps "abc".
TEST_F(FileTest, ClosingOneDirectionOfASharedStreamEndsBoth) {
  Instance * file = OpenWith("shared.bin", "abc", FileOpenMode::readWrite);
  File::CloseInput(file);
  EXPECT_EQ(File::input.Get(file), nullptr);
  EXPECT_EQ(File::output.Get(file), nullptr);
  EXPECT_EQ(File::Write(file, "x", 1, 1), 0);
  EXPECT_FALSE(File::Putc(file, 'x'));
  EXPECT_FALSE(File::Puts(file, "x"));
  EXPECT_FALSE(File::Seek(file, 0, FileSeekMode::start));
  EXPECT_EQ(File::Tell(file), 0u);
  EXPECT_TRUE(File::Eof(file));
  EXPECT_FALSE(File::Truncate(file, 0));
  EXPECT_TRUE(File::Lock(file, FileLock::exclusive, 0, 0, false)) << "no stream, nothing to lock";
  File::Close(file);
  eInstance_DecRef(file);
  EXPECT_EQ(ReadFileBytes(Path("shared.bin")), "abc");
}

/* What was written reached the system: Flush, FlushToDisk and CloseChecked answer true, and a
   file without output has nothing to lose but nothing to put on a disk either. */
TEST_F(FileTest, WrittenBytesAreFlushedAndClosedWhole) {
  // Flush alone makes "page" visible to a separate Win32 read, before any close.
  Instance * file = OpenWith("whole.bin", "", FileOpenMode::write);
  EXPECT_EQ(File::Write(file, "page", 1, 4), 4);
  EXPECT_TRUE(File_Flush(file));
  EXPECT_EQ(ReadFileBytes(Path("whole.bin")), "page");
  EXPECT_TRUE(File::Puts(file, "s"));
  EXPECT_TRUE(File_FlushToDisk(file));
  EXPECT_TRUE(File_CloseChecked(file));
  EXPECT_FALSE(File_FlushToDisk(file)) << "closed: no stream to put on the disk";
  eInstance_DecRef(file);
  EXPECT_EQ(ReadFileBytes(Path("whole.bin")), "pages");
  // A read-only file has nothing pending, so Flush succeeds, but it has no output for FlushToDisk.
  Instance * reader = OpenWith("read.bin", "abc", FileOpenMode::read);
  EXPECT_TRUE(File_Flush(reader));
  EXPECT_FALSE(File_FlushToDisk(reader));
  EXPECT_TRUE(File_CloseChecked(reader));
  eInstance_DecRef(reader);
}

/* A device that refuses every write (the system's /dev/full behind Wine's Z: drive): a small write
   waits in stdio's buffer and is answered whole, so only the flush or the close can tell; once
   told, the loss stays reported. */
TEST_F(FileTest, FlushAndCloseReportAWriteTheSystemRefused) {
  const struct {
    const char * name;
    FileOpenMode mode;
    bool flushFirst;
  } cases[] = {{"flushed", FileOpenMode::write, true},
               {"closed at once", FileOpenMode::write, false},
               {"read and write", FileOpenMode::readWrite, false}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    // Z:\dev\full opens in each mode, but every write to it is refused.
    Instance * full = FileOpen("Z:\\dev\\full", c.mode);
    ASSERT_NE(full, nullptr) << "Wine's Z: drive shows the system's /dev/full";
    eInstance_IncRef(full);
    // Write answers 4 because the bytes only wait in the buffer.
    EXPECT_EQ(File::Write(full, "page", 1, 4), 4);
    if (c.flushFirst) {
      EXPECT_FALSE(File_Flush(full));
      EXPECT_FALSE(File_Flush(full)) << "nothing is left to flush, but the loss stays";
      EXPECT_FALSE(File_FlushToDisk(full));
    }
    // CloseChecked reports the loss in every case, including the read-write one closed without a
    // flush.
    EXPECT_FALSE(File_CloseChecked(full));
    eInstance_DecRef(full);
  }
}

TEST_F(FileTest, TruncateExtendsWithZeros) {
  // Truncate to 5 on the two-byte file adds three zero bytes. The expected string is built with an
  // explicit length so its NULs are kept.
  Instance * file = OpenWith("grow.bin", "ab", FileOpenMode::append);
  EXPECT_TRUE(File::Truncate(file, 5));
  eInstance_DecRef(file);
  EXPECT_EQ(ReadFileBytes(Path("grow.bin")), std::string("ab\0\0\0", 5));
}

TEST_F(FileTest, CopyToCopiesTheWholeFileAndRewinds) {
  std::string content;
  // (char)(i * 7) runs through every byte value, NUL included.
  for (int i = 0; i < 200000; i++) content += (char)(i * 7);
  Instance * file = OpenWith("source.bin", content, FileOpenMode::read);
  // Starting at offset 100 shows the copy still takes the whole file and leaves the position at 0.
  File::Seek(file, 100, FileSeekMode::start);
  EXPECT_TRUE(File_CopyTo(file, Path("copy.bin").c_str()));
  EXPECT_EQ(File::Tell(file), 0u);
  EXPECT_EQ(ReadFileBytes(Path("copy.bin")), content);
  // A target inside a folder that does not exist makes CopyTo answer false.
  EXPECT_FALSE(File_CopyTo(file, Path("missing\\copy.bin").c_str()));
  eInstance_DecRef(file);
}

TEST_F(FileTest, FilesAreChannelsForSerialisation) {
  // writeRead lets the same file be read back after the Seek.
  Instance * file = OpenWith("channel.bin", "", FileOpenMode::writeRead);
  Class * intClass = eSystem_FindClass(app, "int");
  int value = 0x01020304;
  IOChannel_Serialize(file, intClass, &value);
  File::Seek(file, 0, FileSeekMode::start);
  int back = 0;
  IOChannel_Unserialize(file, intClass, &back);
  EXPECT_EQ(back, value);
  eInstance_DecRef(file);
  // 0x01020304 is written as 01 02 03 04, most significant byte first.
  EXPECT_EQ(ReadFileBytes(Path("channel.bin")), "\x01\x02\x03\x04");
}

/* Locks between two handles of one file: refused at once without wait, granted once released
   with it. */
struct LockWaiter {
  Instance * file;
  bool result;
};

DWORD WINAPI LockAndWait(void * argument) {
  LockWaiter * waiter = static_cast<LockWaiter *>(argument);
  // The last argument true makes Lock wait for the region instead of answering at once.
  waiter->result = File::Lock(waiter->file, FileLock::exclusive, 0, 0, true);
  return 0;
}

TEST_F(FileTest, LockedRegionFailsAtOnceOrWaits) {
  Instance * first = OpenWith("lock.bin", "0123456789", FileOpenMode::readWrite);
  Instance * second = FileOpen(Path("lock.bin").c_str(), FileOpenMode::readWrite);
  ASSERT_NE(second, nullptr);
  eInstance_IncRef(second);

  // first holds the three bytes from offset 2, that is bytes 2 to 4.
  ASSERT_TRUE(File::Lock(first, FileLock::exclusive, 2, 3, false));
  EXPECT_FALSE(File::Lock(second, FileLock::exclusive, 0, 0, false)) << "overlaps the held region";
  // Byte 4 lies inside the held bytes 2 to 4, so even a shared lock is refused.
  EXPECT_FALSE(File::Lock(second, FileLock::shared, 4, 1, false));
  // Bytes 5 to 9 start right after the held region, so they lock.
  EXPECT_TRUE(File::Lock(second, FileLock::exclusive, 5, 5, false)) << "beside it";
  EXPECT_TRUE(File::Unlock(second, 5, 5, false));

  LockWaiter waiter{second, false};
  HANDLE thread = CreateThread(nullptr, 0, LockAndWait, &waiter, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Still running after 200 ms means the thread is blocked in Lock; unlocking first lets it finish
  // with success.
  EXPECT_EQ(WaitForSingleObject(thread, 200), (DWORD)WAIT_TIMEOUT) << "waits while the region is held";
  EXPECT_TRUE(File::Unlock(first, 2, 3, false));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_TRUE(waiter.result);
  EXPECT_TRUE(File::Unlock(second, 0, 0, false));
  eInstance_DecRef(second);
  eInstance_DecRef(first);
}

TEST_F(FileTest, ConsoleFileLeavesTheStandardStreamsOpen) {
  // The console File reads from GetStandardInput(), which returns the same stream on every call,
  // and writes to stdout.
  Instance * console = ConsoleFile::New();
  ASSERT_NE(console, nullptr);
  eInstance_IncRef(console);
  EXPECT_EQ(File::input.Get(console), GetStandardInput());
  EXPECT_EQ(File::output.Get(console), stdout);
  EXPECT_EQ(GetStandardInput(), GetStandardInput()) << "made once";
  EXPECT_TRUE(File::Puts(console, ""));
  eInstance_DecRef(console);
  // After the console's last reference is dropped, stdout still writes and flushes, so stdout was
  // not closed.
  EXPECT_NE(fputs("", stdout), EOF);
  EXPECT_EQ(fflush(stdout), 0);
}

/* CloseInput of the console closes the standard-input handle (a reader at the other end of a pipe
   sees its end); the stream object stays. A process started without one is given a pipe's end
   first, so the stream must always stand on the handle: the C runtime's stdin in its place is the
   fault this catches. */
TEST_F(FileTest, ConsoleCloseInputClosesTheStandardInputHandle) {
  HANDLE given = GetStdHandle(STD_INPUT_HANDLE), pipeIn = nullptr, pipeOut = nullptr;
  // With no standard-input handle, the read end of a new pipe is installed so GetStandardInput has
  // a handle to stand on.
  if (!given || given == INVALID_HANDLE_VALUE) {
    ASSERT_TRUE(CreatePipe(&pipeIn, &pipeOut, nullptr, 0));
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, pipeIn));
  }
  FILE * input = GetStandardInput();
  ASSERT_NE(input, stdin) << "the console's input fell back to the C runtime's stdin";
  // _get_osfhandle maps the stream's descriptor to its Win32 handle; GetHandleInformation succeeds
  // only while that handle is open.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(input)));
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(handle, &flags)) << "the console's input stands on no handle";
  Instance * console = ConsoleFile::New();
  eInstance_IncRef(console);
  File::CloseInput(console);
  // After CloseInput the handle is closed, while the console still reports the same stream.
  EXPECT_FALSE(GetHandleInformation(handle, &flags));
  EXPECT_EQ(File::input.Get(console), input);
  File::CloseInput(console); /* once only */
  eInstance_DecRef(console);
  // Only the write end is closed here; the read end was handed over as standard input.
  if (pipeOut) CloseHandle(pipeOut);
}

}  // namespace
