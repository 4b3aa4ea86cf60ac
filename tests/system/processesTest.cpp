/* Execute and ShellOpen with the probe program: a started program does its work, a missing one is
   reported, and ShellOpen starts a program whose folder name has spaces, in that folder. Waits for
   the probe's marks are bounded. */
#include <gtest/gtest.h>

#include <string>

#include "system/dualPipe.h"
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

TEST_F(ProcessesTest, ExecutePassesNoHandles) {
  EXPECT_FALSE(
      ChildKeepsTheFileOpen(Path("held.txt"), [] { return Execute("\"%s\" sleep 3000", ProbePath().c_str()); }));
  /* The same check sees a child that does inherit: a DualPipe's (its pipes must reach it). */
  Instance * pipe = nullptr;
  EXPECT_TRUE(ChildKeepsTheFileOpen(Path("held2.txt"), [&] {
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
