/* Writing resource archives: creating them (alone, in memory, appended to a program that still
   runs), the add rules, deleting, new names, moves, the free space of buffered and unbuffered
   opens, compaction, and the exclusive lock. Every closed archive is also left for the Python
   implementation to check (ArchiveWriterOracle). */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "system/archiveFile.h"
#include "tests/common/slotPatch.h"
#include "tests/common/waitFor.h"
#include "tests/system/archiveFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

constexpr ArchiveOpenFlags writable = ArchiveOpenFlag::writeAccess;

class ArchiveWriteTest : public ArchiveWriterFixture {
 protected:
  std::string In(const std::string & path) const { return "<" + Path("a.zar") + ">" + path; }
  /* The names a listing of `folder` in a.zar reports, in chain order. */
  std::vector<std::string> Names(const std::string & folder) const {
    const std::string place = In(folder);
    FileListingData listing{place.c_str(), nullptr, nullptr};
    std::vector<std::string> names;
    while (FileListing_Find(&listing)) names.push_back(FileListing_GetName(&listing));
    return names;
  }
  /* The 32-bit value at `offset` of a file. */
  static uint At(const std::string & bytes, size_t offset) {
    uint value = 0;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
};

TEST_F(ArchiveWriteTest, ANewEmptyArchiveIs28Bytes) {
  Instance * archive = Open(Path("a.zar"), writable);
  ASSERT_NE(archive, nullptr);
  Drop(Folder(archive, ""));
  Drop(archive);
  const unsigned char expected[28] = {0x7A, 0x41, 0x52, 0xE4, 0x0B, 0x0C, 0x03, 0x00, 0, 0, 1,    0, 0, 0,
                                      0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0x1C, 0, 0, 0};
  EXPECT_EQ(ReadFileBytes(Path("a.zar")), std::string(reinterpret_cast<const char *>(expected), 28));
  Keep(Path("a.zar"));

  /* Without a root opened nothing closes the archive: header and root block, no footer. */
  Drop(Open(Path("b.zar"), writable));
  EXPECT_EQ(ReadFileBytes(Path("b.zar")), std::string(reinterpret_cast<const char *>(expected), 24));

  EXPECT_EQ(Open(Path("missing.zar"), 0), nullptr);
  EXPECT_EQ(ReadFileBytes(Path("missing.zar")), "<missing>");
  EXPECT_EQ(ArchiveOpen(nullptr, 0), nullptr);
}

TEST_F(ArchiveWriteTest, AnArchiveInMemory) {
  Instance * archive = ArchiveOpen(nullptr, writable);
  ASSERT_NE(archive, nullptr);
  eInstance_IncRef(archive);
  Instance * root = Folder(archive, "");
  EXPECT_TRUE(Add(root, "m.txt", "in memory", 9));
  Drop(root);
  Instance * file = Archive::FileOpen(archive, "M.TXT");
  ASSERT_NE(file, nullptr);
  eInstance_IncRef(file);
  EXPECT_EQ(ReadAll(file), "in memory");
  Drop(file);
  EXPECT_EQ(Archive::FileExists(archive, "m.txt"), FileAttrib::isFile);
  EXPECT_EQ(Total(archive), 9u);
  Drop(archive);
}

/* Raw and compressed files in nested folders come back through every reader. */
TEST_F(ArchiveWriteTest, WrittenFilesReadBack) {
  Instance * archive = Open(Path("a.zar"), writable);
  ASSERT_NE(archive, nullptr);
  FileStatsData times{};
  times.created = 111;
  times.modified = 222;
  Instance * deep = Archive::OpenDirectory(archive, "One/Two", &times, ArchiveAddMode::replace);
  ASSERT_NE(deep, nullptr);
  eInstance_IncRef(deep);
  EXPECT_TRUE(Add(deep, "raw.bin", Pattern(30000, 7), 0));
  EXPECT_TRUE(Add(deep, "packed.bin", Pattern(30000, 3), 9));
  EXPECT_TRUE(Add(deep, "tiny", "!", 9)) << "a stream larger than its data is stored all the same";
  EXPECT_EQ(ArchiveDir::FileExists(deep, "raw.bin"), FileAttrib::isFile);
  Drop(deep);
  Instance * root = Folder(archive, "");
  EXPECT_TRUE(Add(root, "top.txt", "top", 0));
  Drop(root);
  EXPECT_EQ(Total(archive), 60004u);
  Drop(archive);
  Keep(Path("a.zar"));

  EXPECT_EQ(Content(In("one/two/RAW.bin")), Pattern(30000, 7));
  EXPECT_EQ(Content(In("One/Two/packed.bin")), Pattern(30000, 3));
  EXPECT_EQ(Content(In("One/Two/tiny")), "!");
  EXPECT_EQ(Content(In("top.txt")), "top");
  FileStatsData stats{};
  EXPECT_TRUE(FileGetStats(In("One/Two").c_str(), &stats));
  EXPECT_EQ(stats.created, 111);
  EXPECT_EQ(stats.modified, 222);
  FileSize total = 0;
  EXPECT_TRUE(ArchiveQuerySize(Path("a.zar").c_str(), &total));
  EXPECT_EQ(total, 60004u);
  EXPECT_LT(ReadFileBytes(Path("a.zar")).size(), 31000u);
}

TEST_F(ArchiveWriteTest, AddModes) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  uint position = 1;
  /* Replace twice: one entry, the second content, counted once. */
  EXPECT_TRUE(Add(root, "r", "first", 0, ArchiveAddMode::replace, 10));
  EXPECT_TRUE(Add(root, "R", "second!", 0, ArchiveAddMode::replace, 10, nullptr, &position));
  EXPECT_NE(position, 0u);
  EXPECT_EQ(Total(archive), 7u);
  /* Update with equal size and times writes nothing; a newer time replaces. */
  EXPECT_TRUE(Add(root, "r", "second?", 0, ArchiveAddMode::update, 10, nullptr, &position));
  EXPECT_EQ(position, 0u);
  EXPECT_TRUE(Add(root, "r", "third!!", 0, ArchiveAddMode::update, 11, nullptr, &position));
  EXPECT_NE(position, 0u);
  /* Refresh of a missing entry adds nothing, and says so with true. */
  EXPECT_TRUE(Add(root, "missing", "x", 0, ArchiveAddMode::refresh, 0, nullptr, &position));
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(ArchiveDir::FileExists(root, "missing"), 0u);
  EXPECT_TRUE(Add(root, "r", "fourth!", 0, ArchiveAddMode::refresh, 12));
  EXPECT_EQ(Total(archive), 7u);
  /* Without stats: the size comes from the input, the times from the entry replaced. */
  Instance * input = Input("fifth");
  EXPECT_TRUE(ArchiveDir::AddFromFile(root, "r", input, nullptr, ArchiveAddMode::update, 0, nullptr, &position));
  EXPECT_NE(position, 0u);
  Drop(input);
  /* An input shorter than its stats fails and keeps the entry it would have replaced. */
  input = Input("short");
  FileStatsData stats{};
  stats.size = 100;
  EXPECT_FALSE(ArchiveDir::AddFromFile(root, "r", input, &stats, ArchiveAddMode::replace, 0, nullptr, &position));
  EXPECT_EQ(position, 0u);
  Drop(input);
  Drop(root);
  EXPECT_EQ(Total(archive), 5u);
  Drop(archive);
  Keep(Path("a.zar"));
  EXPECT_EQ(Names(""), (std::vector<std::string>{"r"}));
  EXPECT_EQ(Content(In("r")), "fifth");
  FileStatsData read{};
  EXPECT_TRUE(FileGetStats(In("r").c_str(), &read));
  EXPECT_EQ(read.modified, 12);
}

TEST_F(ArchiveWriteTest, RatioAndEmptyFiles) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  int ratio = -1;
  uint position = 0;
  const std::string data = Pattern(1000, 7);
  EXPECT_TRUE(Add(root, "thousand", data, 9, ArchiveAddMode::replace, 0, &ratio, &position));
  Instance * entry = Archive::FileOpenAtPosition(archive, position);
  ASSERT_NE(entry, nullptr);
  eInstance_IncRef(entry);
  EXPECT_EQ(ReadAll(entry), data);
  Drop(entry);
  Drop(root);
  Drop(archive);
  Keep(Path("a.zar"));
  const std::string bytes = ReadFileBytes(Path("a.zar"));
  const uint cSize = At(bytes, position + 16);
  ASSERT_NE(cSize, 0u);
  EXPECT_EQ(ratio, (int)(cSize * 1000 / 1000)) << "thousandths of the size";

  archive = Open(Path("a.zar"), writable);
  root = Folder(archive, "");
  EXPECT_TRUE(Add(root, "empty", "", 9, ArchiveAddMode::replace, 0, &ratio, &position));
  EXPECT_EQ(ratio, 0);
  Drop(root);
  Drop(archive);
  EXPECT_EQ(At(ReadFileBytes(Path("a.zar")), position + 16), 0u) << "an empty file is stored raw";
  EXPECT_EQ(Content(In("empty")), "");
  Keep(Path("a.zar"));
}

TEST_F(ArchiveWriteTest, NamesThatCannotBeStoredAreRefused) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  const std::string tooLong(274, 'n'), longest(273, 'n');
  for (const std::string & name : {std::string(""), std::string("a/b"), std::string("a\\b"), tooLong})
    EXPECT_FALSE(Add(root, name.c_str(), "x")) << name;
  EXPECT_EQ(ArchiveDir::OpenDirectory(root, (tooLong + "/x").c_str(), nullptr, ArchiveAddMode::replace), nullptr);
  EXPECT_TRUE(Add(root, longest.c_str(), "x"));
  EXPECT_TRUE(Add(root, "/", "slash"));
  EXPECT_FALSE(ArchiveDir::Rename(root, "/", tooLong.c_str()));
  EXPECT_FALSE(ArchiveDir::Rename(root, "/", "a/b"));
  EXPECT_FALSE(ArchiveDir::Rename(root, "/", ""));
  Drop(root);
  Drop(archive);
  Keep(Path("a.zar"));
  EXPECT_EQ(Names("").size(), 2u);
  Instance * reopened = Open(Path("a.zar"), 0);
  EXPECT_EQ(Archive::FileExists(reopened, "\\"), FileAttrib::isFile) << "\"/\" and \"\\\" name one entry";
  Drop(reopened);
}

/* Deleting a folder frees everything in it; closing moves the later blocks down over the gap. */
TEST_F(ArchiveWriteTest, DeletingAndCompacting) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * nested = Folder(archive, "a/b/c");
  EXPECT_TRUE(Add(nested, "deep", Pattern(500, 3)));
  Drop(nested);
  nested = Folder(archive, "a/b");
  EXPECT_TRUE(Add(nested, "mid", Pattern(300, 5), 9));
  Drop(nested);
  Instance * root = Folder(archive, "");
  EXPECT_TRUE(Add(root, "z", "after"));
  EXPECT_EQ(Total(archive), 805u);
  EXPECT_FALSE(ArchiveDir::Delete(root, "missing"));
  EXPECT_TRUE(ArchiveDir::Delete(root, "A"));
  EXPECT_EQ(Total(archive), 5u);
  Drop(root);
  Drop(archive);
  Keep(Path("a.zar"));
  const std::string bytes = ReadFileBytes(Path("a.zar"));
  EXPECT_EQ(bytes.size(), 28u + 32 + 1 + 5) << "only z is left, packed after the root";
  EXPECT_EQ(At(bytes, 16), 24u);
  EXPECT_EQ(Content(In("z")), "after");
}

TEST_F(ArchiveWriteTest, RenamesKeepTheChainPlace) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  for (const char * name : {"first", "middle", "last"}) EXPECT_TRUE(Add(root, name, std::string(name) + " data", 0));
  /* Folders are made through the root held here: two objects of one folder must not both write. */
  Instance * folder = ArchiveDir::OpenDirectory(root, "folder", nullptr, ArchiveAddMode::replace);
  eInstance_IncRef(folder);
  EXPECT_TRUE(Add(folder, "inside", "kept"));
  Drop(folder);
  const FileSize total = Total(archive);
  EXPECT_TRUE(ArchiveDir::Rename(root, "middle", "a much longer middle name"));
  EXPECT_TRUE(ArchiveDir::Rename(root, "first", "1"));
  EXPECT_TRUE(ArchiveDir::Rename(root, "folder", "a folder with a longer name"));
  EXPECT_TRUE(ArchiveDir::Rename(root, "last", "LAST"));
  EXPECT_FALSE(ArchiveDir::Rename(root, "missing", "x"));
  EXPECT_EQ(Total(archive), total);
  Drop(root);
  Drop(archive);
  Keep(Path("a.zar"));
  EXPECT_EQ(Names(""),
            (std::vector<std::string>{"1", "a much longer middle name", "LAST", "a folder with a longer name"}));
  EXPECT_EQ(Content(In("1")), "first data");
  EXPECT_EQ(Content(In("a much longer middle name")), "middle data");
  EXPECT_EQ(Content(In("last")), "last data");
  EXPECT_EQ(Content(In("a folder with a longer name/inside")), "kept");
}

TEST_F(ArchiveWriteTest, Moves) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  Instance * to = ArchiveDir::OpenDirectory(root, "to", nullptr, ArchiveAddMode::replace);
  eInstance_IncRef(to);
  Instance * sub = ArchiveDir::OpenDirectory(to, "sub", nullptr, ArchiveAddMode::replace);
  eInstance_IncRef(sub);
  EXPECT_TRUE(Add(root, "file", "moved"));
  EXPECT_TRUE(Add(root, "clash", "root's"));
  EXPECT_TRUE(Add(to, "clash", "to's"));
  EXPECT_FALSE(ArchiveDir::Move(root, "file", root)) << "the folder it is in";
  EXPECT_FALSE(ArchiveDir::Move(root, "clash", to)) << "the target holds that name";
  EXPECT_FALSE(ArchiveDir::Move(root, "to", sub)) << "a folder into its own sub-folder";
  EXPECT_FALSE(ArchiveDir::Move(root, "missing", to));
  Instance * other = Open(Path("b.zar"), writable);
  Instance * otherRoot = Folder(other, "");
  EXPECT_FALSE(ArchiveDir::Move(root, "file", otherRoot)) << "a folder of another archive";
  Drop(otherRoot);
  Drop(other);
  EXPECT_TRUE(ArchiveDir::Move(root, "FILE", sub));
  EXPECT_EQ(ArchiveDir::FileExists(root, "file"), 0u);
  Drop(sub);
  Drop(to);
  Drop(root);
  Drop(archive);
  Keep(Path("a.zar"));
  EXPECT_EQ(Content(In("to/sub/file")), "moved");
  EXPECT_EQ(Content(In("clash")), "root's");
  EXPECT_EQ(Names(""), (std::vector<std::string>{"to", "clash"}));
}

/* An archive left with gaps (a copy taken while it was open): a buffered open finds the gap and
   fills it, an unbuffered one writes after the footer. */
TEST_F(ArchiveWriteTest, GapsBufferedAndUnbuffered) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  for (const char * name : {"one", "two", "three"}) EXPECT_TRUE(Add(root, name, Pattern(100, 3)));
  Drop(root);
  Drop(archive);
  archive = Open(Path("a.zar"), writable);
  root = Folder(archive, "");
  EXPECT_TRUE(ArchiveDir::Delete(root, "two"));
  Drop(root); /* the archive on disk is consistent now, with its gap */
  const std::string withGap = ReadFileBytes(Path("a.zar"));
  Drop(archive);
  const uint twoAt = 24 + 32 + 3 + 100; /* two followed one */
  EXPECT_EQ(At(withGap, 24 + 24), twoAt + 32 + 3 + 100) << "one's next is three, behind the gap";
  ASSERT_TRUE(WriteFileBytes(Path("buffered.zar"), withGap));
  ASSERT_TRUE(WriteFileBytes(Path("plain.zar"), withGap));

  for (const bool buffered : {true, false}) {
    const std::string name = Path(buffered ? "buffered.zar" : "plain.zar");
    archive = Open(name, writable | (buffered ? ArchiveOpenFlag::buffered : 0));
    ASSERT_NE(archive, nullptr);
    root = Folder(archive, "");
    uint position = 0;
    EXPECT_TRUE(Add(root, "new", Pattern(50, 7), 0, ArchiveAddMode::replace, 0, nullptr, &position));
    if (buffered)
      EXPECT_EQ(position, twoAt) << "the gap is free space";
    else
      EXPECT_EQ(position, (uint)withGap.size() - 4) << "the gap counts as used";
    Drop(root);
    Drop(archive);
    EXPECT_EQ(Content("<" + name + ">new"), Pattern(50, 7));
    EXPECT_EQ(Content("<" + name + ">three"), Pattern(100, 3));
  }
  Keep(Path("buffered.zar"));
}

TEST_F(ArchiveWriteTest, AProgramGainsAnArchiveAndStillRuns) {
  const std::string copy = Path("probe.exe");
  ASSERT_TRUE(CopyFileW(Wide(ProgramFolder() + "archiveProbe.exe").c_str(), Wide(copy).c_str(), FALSE));
  const std::string program = ReadFileBytes(copy);
  Instance * archive = Open(copy, writable);
  ASSERT_NE(archive, nullptr);
  Instance * root = Folder(archive, "");
  EXPECT_TRUE(Add(root, "probe.txt", "found in my own archive", 9));
  Drop(root);
  Drop(archive);
  const std::string grown = ReadFileBytes(copy);
  EXPECT_EQ(grown.substr(0, program.size()), program) << "the program's own bytes stay";
  EXPECT_EQ(At(grown, grown.size() - 4), grown.size() - program.size());

  std::wstring line = L"probe.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(Wide(copy).c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  ASSERT_TRUE(started);
  std::string output;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got) output.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 99;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(output, "found in my own archive");
}

/* What the host's Lock saw of the waiter in ExclusiveOpens. */
using LockPatch = testkit::SlotPatch<decltype(File::Lock)>;
LockPatch::Body originalLock = nullptr;
std::atomic<bool> lockEntered = false, lockAskedToWait = false, lockReleased = false, lockReturnedHeld = false;

bool SeenLock(Instance * file, FileLock type, uint64 start, uint64 length, bool wait) {
  lockAskedToWait = wait;
  lockEntered = true;
  const bool locked = originalLock(file, type, start, length, wait);
  if (!lockReleased) lockReturnedHeld = true;
  return locked;
}

/* The exclusive lock: a second open fails at once while the first holds it; waitLock waits. */
TEST_F(ArchiveWriteTest, ExclusiveOpens) {
  constexpr ArchiveOpenFlags exclusive = writable | ArchiveOpenFlag::exclusive;
  Instance * first = Open(Path("a.zar"), exclusive);
  ASSERT_NE(first, nullptr);
  Drop(Folder(first, ""));
  EXPECT_EQ(Open(Path("a.zar"), exclusive), nullptr);
  EXPECT_EQ(Open(Path("a.zar"), exclusive | ArchiveOpenFlag::buffered), nullptr);
  Drop(first);
  first = Open(Path("a.zar"), exclusive);
  EXPECT_NE(first, nullptr) << "closing gave the lock up";
  Drop(first);

  /* A lock held through Win32 alone, so that the waiting thread is the only one in the runtime. */
  HANDLE holder = CreateFileW(Wide(Path("a.zar")).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole));
  EXPECT_EQ(Open(Path("a.zar"), exclusive), nullptr);
  /* The waiter is seen inside the host's Lock, asked to wait, before the lock is let go; its Lock
     must not return before. */
  LockPatch lockSeen(File::_class, File::Lock, SeenLock);
  originalLock = lockSeen.Original();
  Instance * waited = nullptr;
  std::atomic<bool> returned = false;
  std::thread waiter([&] {
    waited = Open(Path("a.zar"), exclusive | ArchiveOpenFlag::waitLock);
    returned = true;
  });
  const bool inside = testkit::WaitFor([] { return lockEntered.load(); });
  EXPECT_TRUE(inside) << "the waiter never reached the lock";
  EXPECT_TRUE(lockAskedToWait) << "waitLock did not ask the lock to wait";
  EXPECT_FALSE(returned) << "the waiter came back while the lock was held";
  lockReleased = true;
  UnlockFileEx(holder, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole);
  waiter.join();
  CloseHandle(holder);
  EXPECT_FALSE(lockReturnedHeld) << "the host's Lock returned while the lock was held";
  EXPECT_NE(waited, nullptr);
  Drop(waited);
  Keep(Path("a.zar"));
}

TEST_F(ArchiveWriteTest, ReadOnlyOpens) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  EXPECT_TRUE(Add(root, "kept", "content"));
  Drop(root);
  Drop(archive);
  const std::string before = ReadFileBytes(Path("a.zar"));
  archive = Open(Path("a.zar"), 0);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(Total(archive), 7u);
  root = Folder(archive, "");
  EXPECT_EQ(ArchiveDir::FileExists(root, "kept"), FileAttrib::isFile);
  EXPECT_FALSE(Add(root, "new", "x"));
  EXPECT_FALSE(ArchiveDir::Delete(root, "kept"));
  Instance * made = Folder(archive, "made");
  ASSERT_NE(made, nullptr) << "a folder object that lists nothing";
  EXPECT_FALSE(Add(made, "x", "x"));
  EXPECT_EQ(ArchiveDir::FileExists(made, ""), 0u);
  Drop(made);
  /* Not buffered: nothing to set, but the watchers hear of it. */
  static int heard;
  heard = 0;
  eInstance_Watch(archive, Archive::bufferSize.property, nullptr, [](void *, void *) { heard++; });
  Archive::bufferSize.Set(archive, 4096);
  EXPECT_EQ(heard, 1);
  Drop(root);
  Drop(archive);
  EXPECT_EQ(ReadFileBytes(Path("a.zar")), before);
}

/* ArchiveDir's Add opens the file itself and takes its stats; a file that cannot be opened
   changes nothing. */
TEST_F(ArchiveWriteTest, AddNamesAFile) {
  ASSERT_TRUE(WriteFileBytes(Path("source.txt"), "from disk"));
  ASSERT_TRUE(FileSetTime(Path("source.txt").c_str(), 86400, 86400, 2 * 86400));
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  int ratio = -1;
  uint position = 1;
  EXPECT_FALSE(
      ArchiveDir_Add(root, "missing", Path("missing.txt").c_str(), ArchiveAddMode::replace, 9, &ratio, &position));
  EXPECT_EQ(Total(archive), 0u);
  EXPECT_TRUE(
      ArchiveDir_Add(root, "source", Path("source.txt").c_str(), ArchiveAddMode::replace, 0, &ratio, &position));
  EXPECT_EQ(ratio, 0);
  EXPECT_NE(position, 0u);
  Drop(root);
  Drop(archive);
  Keep(Path("a.zar"));
  EXPECT_EQ(Names(""), (std::vector<std::string>{"source"}));
  EXPECT_EQ(Content(In("source")), "from disk");
  FileStatsData stats{};
  EXPECT_TRUE(FileGetStats(In("source").c_str(), &stats));
  EXPECT_EQ(stats.modified, 2 * 86400);
}

/* A close that finds the tree damaged does not pack: the gaps stay, and what is whole stays
   readable. */
TEST_F(ArchiveWriteTest, ADamagedTreeIsNotPacked) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  for (const char * name : {"one", "two", "three"}) EXPECT_TRUE(Add(root, name, Pattern(100, 3)));
  Drop(Folder(archive, "folder"));
  EXPECT_TRUE(ArchiveDir::Delete(root, "two"));
  Drop(root);
  std::string bytes = ReadFileBytes(Path("a.zar"));
  Drop(archive);
  /* The folder's block claims a last entry its chain never reaches. */
  const uint folderBlock = (uint)bytes.size() - 4 - 8;
  const uint bogus = 24;
  memcpy(&bytes[folderBlock + 4], &bogus, 4);
  ASSERT_TRUE(WriteFileBytes(Path("a.zar"), bytes));
  archive = Open(Path("a.zar"), writable | ArchiveOpenFlag::buffered);
  ASSERT_NE(archive, nullptr);
  Drop(Folder(archive, ""));
  Drop(archive);
  const std::string after = ReadFileBytes(Path("a.zar"));
  /* Nothing is packed or cut: every byte stays, and the close's footer goes after them. */
  EXPECT_EQ(after.substr(0, bytes.size()), bytes);
  EXPECT_EQ(Content(In("three")), Pattern(100, 3));
  EXPECT_EQ(Content(In("one")), Pattern(100, 3));
}

/* A tree damaged at its first entry leaves no space known to be free: a close keeps every byte
   (its footer goes after them), and an add overwrites none of the entries. */
TEST_F(ArchiveWriteTest, ATreeDamagedAtItsFirstEntryLosesNothing) {
  Instance * archive = Open(Path("a.zar"), writable);
  Instance * root = Folder(archive, "");
  for (const char * name : {"one", "two"}) EXPECT_TRUE(Add(root, name, Pattern(100, 3)));
  Drop(root);
  Drop(archive);
  std::string bytes = ReadFileBytes(Path("a.zar"));
  /* The first entry's `prev` (offset 20 of its header, which ends with its name) names no entry. */
  const size_t name = bytes.find("one");
  ASSERT_NE(name, std::string::npos);
  const uint bogus = 7;
  memcpy(&bytes[name - 32 + 20], &bogus, 4);
  ASSERT_TRUE(WriteFileBytes(Path("a.zar"), bytes));

  archive = Open(Path("a.zar"), writable | ArchiveOpenFlag::buffered);
  ASSERT_NE(archive, nullptr);
  Drop(Folder(archive, ""));
  Drop(archive);
  EXPECT_EQ(ReadFileBytes(Path("a.zar")).substr(0, bytes.size()), bytes);

  archive = Open(Path("a.zar"), writable | ArchiveOpenFlag::buffered);
  ASSERT_NE(archive, nullptr);
  root = Folder(archive, "");
  EXPECT_TRUE(Add(root, "three", Pattern(50, 5)));
  Drop(root);
  Drop(archive);
  EXPECT_EQ(Content(In("one")), Pattern(100, 3));
  EXPECT_EQ(Content(In("two")), Pattern(100, 3));
  EXPECT_EQ(Content(In("three")), Pattern(50, 5));
}

}  // namespace
