/* DualPipe against the probe program: output only, output and error mixed, error alone, a filter
   fed through the pipe, exit codes, Terminate, Peek, the environment block, and a thousand runs
   leaving no handle or block behind. */
#include <gtest/gtest.h>

#include <string>

#include "system/dualPipe.h"
#include "system/systemModule.h"
#include "tests/system/fileFixture.h"
#include "tests/system/probe.h"

using namespace zovra::sys;
using zovra::com::Instance;

namespace {

class DualPipeTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    // Quoting the probe's path keeps a path with spaces as one argument on the command line that
    // Open builds.
    probe = "\"" + ProbePath() + "\"";
  }

  /* The probe started with `arguments`, held with one reference. */
  Instance * Open(PipeOpenMode mode, const std::string & arguments) {
    // The command line is the quoted probe, a space, then the probe's own arguments.
    Instance * pipe = DualPipeOpen(mode, (probe + " " + arguments).c_str());
    // The extra reference is what each test's eInstance_DecRef releases. A failed start returns
    // null without touching any count.
    if (pipe) eInstance_IncRef(pipe);
    return pipe;
  }

  /* Everything the child writes until it closes its end. */
  static std::string ReadAll(Instance * pipe) {
    std::string text;
    char chunk[256];
    int n;
    while ((n = File::Read(pipe, chunk, 1, sizeof chunk)) > 0) text.append(chunk, (size_t)n);
    return text;
  }

  std::string probe;
};

TEST_F(DualPipeTest, OutputOnlyReadsTheLineThenEnds) {
  Instance * pipe = Open(PipeOpen::output, "out hello");
  ASSERT_NE(pipe, nullptr);
  EXPECT_GT(DualPipe::GetProcessID(pipe), 0);
  EXPECT_EQ(WithoutCR(ReadAll(pipe)), "hello\n");
  char c;
  // After the end, a further read gives 0, Eof turns true and Getc fails. All three report the
  // same end.
  EXPECT_EQ(File::Read(pipe, &c, 1, 1), 0);
  EXPECT_TRUE(File::Eof(pipe));
  EXPECT_FALSE(File::Getc(pipe, &c));
  EXPECT_EQ(DualPipe::GetExitCode(pipe), 0);
  eInstance_DecRef(pipe);
}

TEST_F(DualPipeTest, OutputAndErrorArriveMixed) {
  Instance * pipe = Open(PipeOpen::output | PipeOpen::error, "mixed");
  ASSERT_NE(pipe, nullptr);
  // With both streams on one pipe, the lines arrive in the order the probe wrote them, the error
  // line between the two output lines.
  EXPECT_EQ(WithoutCR(ReadAll(pipe)), "out1\nerr1\nout2\n");
  eInstance_DecRef(pipe);
}

TEST_F(DualPipeTest, ErrorAloneReadsOnlyTheErrorStream) {
  Instance * pipe = Open(PipeOpen::error, "mixed");
  ASSERT_NE(pipe, nullptr);
  // With only the error stream opened, the probe's output lines never reach the pipe.
  EXPECT_EQ(WithoutCR(ReadAll(pipe)), "err1\n");
  eInstance_DecRef(pipe);
}

TEST_F(DualPipeTest, AFilterGetsItsInputAndEndsAfterCloseOutput) {
  Instance * pipe = Open(PipeOpen::input | PipeOpen::output, "filter");
  ASSERT_NE(pipe, nullptr);
  // Write, Puts and Putc all feed the child's input; Write answers the count of 1-byte items sent.
  EXPECT_EQ(File::Write(pipe, "abc", 1, 3), 3);
  EXPECT_TRUE(File::Puts(pipe, " def"));
  EXPECT_TRUE(File::Putc(pipe, '!'));
  // Closing our output end gives the filter end of input, so it finishes and closes its output.
  // Without it, ReadAll would wait forever.
  File::CloseOutput(pipe);
  // Once the output end is closed, writes send nothing and answer 0.
  EXPECT_EQ(File::Write(pipe, "x", 1, 1), 0);
  // The expected text is the input upper-cased.
  EXPECT_EQ(ReadAll(pipe), "ABC DEF!");
  eInstance_DecRef(pipe);
}

TEST_F(DualPipeTest, ExitCodesComeBack) {
  // Includes 0 and the one-byte maximum 255, so neither a zero nor a high code is lost or changed.
  for (int code : {0, 1, 42, 255}) {
    Instance * pipe = Open(PipeOpen::output, "exit " + std::to_string(code));
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(DualPipe::GetExitCode(pipe), code);
    eInstance_DecRef(pipe);
  }
}

TEST_F(DualPipeTest, TerminateEndsAWaitingChild) {
  Instance * pipe = Open(PipeOpen::output, "wait");
  ASSERT_NE(pipe, nullptr);
  // The waiting child has written nothing, so Peek sees no bytes.
  EXPECT_FALSE(DualPipe::Peek(pipe));
  DualPipe::Terminate(pipe);
  DualPipe::Wait(pipe);
  EXPECT_EQ(DualPipe::GetExitCode(pipe), 0);
  EXPECT_EQ(ReadAll(pipe), "");
  EXPECT_TRUE(File::Eof(pipe));
  eInstance_DecRef(pipe);
}

TEST_F(DualPipeTest, PeekSeesWaitingBytesAndABrokenPipe) {
  Instance * pipe = Open(PipeOpen::output, "out peek");
  ASSERT_NE(pipe, nullptr);
  // Waiting first makes sure the child's whole line sits in the pipe before Peek looks.
  DualPipe::Wait(pipe);
  EXPECT_TRUE(DualPipe::Peek(pipe));
  EXPECT_EQ(WithoutCR(ReadAll(pipe)), "peek\n");
  // With everything read and the child gone, Peek answers false, and Eof agrees.
  EXPECT_FALSE(DualPipe::Peek(pipe));
  EXPECT_TRUE(File::Eof(pipe));
  eInstance_DecRef(pipe);
}

TEST_F(DualPipeTest, PositionsFailOnAPipe) {
  Instance * pipe = Open(PipeOpen::output, "out x");
  ASSERT_NE(pipe, nullptr);
  // A pipe has no position: Seek fails, and Tell and GetSize both answer 0.
  EXPECT_FALSE(File::Seek(pipe, 0, FileSeekMode::start));
  EXPECT_EQ(File::Tell(pipe), 0u);
  EXPECT_EQ(File::GetSize(pipe), 0u);
  eInstance_DecRef(pipe);
}

TEST_F(DualPipeTest, TheEnvironmentBlockReachesTheChildAsUTF16) {
  // The block holds NUL-separated NAME=value entries. The explicit final \0 plus the literal's own
  // terminator give the double NUL that ends it. The value mixes two- and three-byte UTF-8
  // sequences.
  const char env[] = "SR_PIPE=gr\xC3\xBC\xC3\x9F\x65 \xE6\x97\xA5\0OTHER=1\0";
  Instance * pipe = DualPipeOpenEnvf(PipeOpen::output, env, "%s env SR_PIPE", probe.c_str());
  ASSERT_NE(pipe, nullptr);
  eInstance_IncRef(pipe);
  // The probe echoes the variable back unchanged, so the UTF-8 block survived conversion to the
  // child's UTF-16 environment.
  EXPECT_EQ(WithoutCR(ReadAll(pipe)), "gr\xC3\xBC\xC3\x9F\x65 \xE6\x97\xA5\n");
  eInstance_DecRef(pipe);
}

TEST_F(DualPipeTest, AMissingProgramGivesNull) {
  // A program that does not exist gives null from both the plain and the formatted opener.
  EXPECT_EQ(DualPipeOpen(PipeOpen::output, Path("absent.exe").c_str()), nullptr);
  EXPECT_EQ(DualPipeOpenf(PipeOpen::output, "\"%s\" out x", Path("absent.exe").c_str()), nullptr);
}

TEST_F(DualPipeTest, ManyRunsLeaveNoHandlesOrBlocks) {
  // StressRuns scales the run count, starting from 150.
  const int runs = StressRuns(150); /* under Wine a run takes about 0.25 s */
  auto once = [&] {
    Instance * pipe = Open(PipeOpen::output | PipeOpen::input, "out again");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(WithoutCR(ReadAll(pipe)), "again\n");
    eInstance_DecRef(pipe);
  };
  // One run before counting keeps anything set up once on first use from looking like a leak.
  once();
  DWORD handlesBefore = 0, handlesAfter = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
  // Live pooled blocks are counted along with handles, so a leaked internal allocation fails the
  // test as well as a leaked handle.
  int blocksBefore = LivePooledBlocks();
  for (int i = 0; i < runs; i++) once();
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));
  // Equal handle counts before and after mean every run closed every pipe and process handle it
  // opened.
  EXPECT_EQ(handlesAfter, handlesBefore);
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
}

}  // namespace
