/* Execute and ShellOpen with the probe program: a started program does its work, a missing one is
   reported, and ShellOpen starts a program whose folder name has spaces, in that folder. Children
   inherit no handle (Execute) or their own pipes only (DualPipe), also when two threads start
   them at once. Waits for the probe's marks and for children are bounded. */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "object/memory/memory.h"
#include "system/dualPipe.h"
#include "system/mutex.h"
#include "system/processes.h"
#include "system/systemModule.h"
#include "tests/system/fileFixture.h"
#include "tests/system/probe.h"

using namespace zovra::sys;
using zovra::com::Instance;

namespace {

class ProcessesTest : public FileFixture {
 protected:
  /* Waits (at most 20 s) for `path` to hold something; answers what it holds. */
  static std::string WaitForFile(const std::string & path) {
    for (int i = 0; i < 400; i++) {
      std::string bytes = ReadFileBytes(path);
      if (bytes != "<missing>" && !bytes.empty()) return bytes;
      ::Sleep(50);
    }
    return "<missing>";
  }
};

TEST_F(ProcessesTest, ExecuteStartsAProgramAndReportsAMissingOne) {
  std::string mark = Path("executed.txt");
  EXPECT_TRUE(Execute("\"%s\" mark \"%s\" %s", ProbePath().c_str(), mark.c_str(), "done"));
  EXPECT_EQ(WaitForFile(mark), "done");
  EXPECT_FALSE(Execute("\"%s\"", Path("absent.exe").c_str()));
  const char env[] = "SR_EXEC=1\0";
  std::string envMark = Path("executedEnv.txt");
  EXPECT_TRUE(ExecuteEnv(env, "\"%s\" mark \"%s\" %s", ProbePath().c_str(), envMark.c_str(), "env"));
  EXPECT_EQ(WaitForFile(envMark), "env");
  EXPECT_FALSE(ExecuteEnv(env, "\"%s\"", Path("absent.exe").c_str()));
}

/* Whether a child started by `start` while this process holds an inheritable, unshared handle to a
   file keeps that file open after the handle is closed here: an exclusive open then fails. */
template <typename Start>
bool ChildKeepsTheFileOpen(const std::string & path, Start start) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE held = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr);
  EXPECT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(start());
  CloseHandle(held);
  HANDLE again = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (again == INVALID_HANDLE_VALUE) return true;
  CloseHandle(again);
  return false;
}

/* The probe sleeping, started as a start without a handle list does: inheriting every inheritable
   handle of this process. */
bool StartInheritingEverything(PROCESS_INFORMATION & info) {
  std::wstring line = L"\"" + Wide(ProbePath()) + L"\" sleep 3000";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
}

TEST_F(ProcessesTest, ExecutePassesNoHandles) {
  EXPECT_FALSE(
      ChildKeepsTheFileOpen(Path("held.txt"), [] { return Execute("\"%s\" sleep 3000", ProbePath().c_str()); }));
  /* The same check sees a child that does inherit. */
  PROCESS_INFORMATION info{};
  EXPECT_TRUE(ChildKeepsTheFileOpen(Path("held2.txt"), [&] { return StartInheritingEverything(info); }));
  if (info.hProcess) {
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
}

TEST_F(ProcessesTest, ADualPipeChildInheritsOnlyItsPipes) {
  Instance * pipe = nullptr;
  EXPECT_FALSE(ChildKeepsTheFileOpen(Path("held.txt"), [&] {
    pipe = DualPipeOpenf(PipeOpen::output, "\"%s\" sleep 3000", ProbePath().c_str());
    return pipe != nullptr;
  }));
  if (pipe) {
    eInstance_IncRef(pipe);
    DualPipe::Terminate(pipe);
    DualPipe::Wait(pipe);
    eInstance_DecRef(pipe);
  }
}

/* Everything a child writes until its end of the pipe is closed everywhere. */
std::string ReadAll(Instance * pipe) {
  std::string text;
  char chunk[256];
  int n;
  while ((n = File::Read(pipe, chunk, 1, sizeof chunk)) > 0) text.append(chunk, (size_t)n);
  return text;
}

/* Two threads open pipes to a filter each at the same moment. The first feeds its child and reads
   its answer while the second child still waits for its own input: had the second child inherited
   the first one's pipe, the first read would not end until the second child did. */
TEST_F(ProcessesTest, PipesOpenedAtOnceReachOnlyTheirOwnChild) {
  const std::string command = "\"" + ProbePath() + "\" filter";
  /* Two threads allocate: the allocator takes a lock, as the runtime's load installs one. */
  void * allocatorLock = Mutex::New();
  ASSERT_NE(allocatorLock, nullptr);
  eSystem_SetAllocatorLock(Mutex::CriticalSection(allocatorLock));
  for (int round = 0; round < 8 && !HasFailure(); round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE firstDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(start && firstDone);
    std::string outputs[2];
    bool opened[2] = {false, false};
    bool firstEndedAlone = false;
    auto feed = [&](int which) {
      WaitForSingleObject(start, 60000);
      Instance * pipe = DualPipeOpen(PipeOpen::input | PipeOpen::output, command.c_str());
      opened[which] = pipe != nullptr;
      if (pipe) {
        eInstance_IncRef(pipe);
        /* The second child waits for its input until the first exchange is over (or 60 s). */
        if (which == 1) firstEndedAlone = WaitForSingleObject(firstDone, 60000) == WAIT_OBJECT_0;
        const std::string text = which ? "second" : "first";
        File::Write(pipe, text.data(), 1, (uint)text.size());
        File::CloseOutput(pipe);
        outputs[which] = ReadAll(pipe);
        DualPipe::Wait(pipe);
        eInstance_DecRef(pipe);
      }
      if (which == 0) SetEvent(firstDone);
    };
    std::thread first(feed, 0), second(feed, 1);
    SetEvent(start); /* both open at once */
    first.join();
    second.join();
    CloseHandle(start);
    CloseHandle(firstDone);
    EXPECT_TRUE(opened[0] && opened[1]);
    EXPECT_TRUE(firstEndedAlone) << "the first child's pipe stayed open while the second child waited";
    EXPECT_EQ(outputs[0], "FIRST");
    EXPECT_EQ(outputs[1], "SECOND");
  }
  eSystem_SetAllocatorLock(nullptr);
  Mutex::DeleteBlock(allocatorLock);
}

TEST_F(ProcessesTest, ShellOpenStartsAProgramInItsFolder) {
  std::string folder = Path("folder with spaces");
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  std::string program = folder + "\\probe copy.exe";
  ASSERT_TRUE(CopyFileW(Wide(ProbePath()).c_str(), Wide(program).c_str(), FALSE));
  EXPECT_TRUE(ShellOpen("%s", program.c_str()));
  std::string ranIn = WaitForFile(folder + "\\probe-ran.txt");
  EXPECT_EQ(Wide(ranIn).size(), Wide(folder).size());
  EXPECT_EQ(CompareStringOrdinal(Wide(ranIn).c_str(), -1, Wide(folder).c_str(), -1, TRUE), CSTR_EQUAL) << ranIn;
  EXPECT_FALSE(ShellOpen("%s", Path("absent file.xyz").c_str()));
}

}  // namespace
