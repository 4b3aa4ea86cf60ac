/* Execute and ShellOpen with the probe program: a started program does its work, a missing one is
   reported, and ShellOpen starts a program whose folder name has spaces, in that folder. Waits for
   the probe's marks are bounded. */
#include <gtest/gtest.h>

#include <string>

#include "system/processes.h"
#include "system/systemModule.h"
#include "tests/system/fileFixture.h"
#include "tests/system/probe.h"

using namespace zovra::sys;

namespace {

class ProcessesTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(RegisterSystemModule(app));
  }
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
