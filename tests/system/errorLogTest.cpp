/* The error log: exact texts on the standard streams, the collected buffer and its bound, the
   message box and debugger output through the test seams, the log file, and eight threads logging
   at once. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "system/errorLog.h"
#include "system/systemModule.h"
#include "system/systemRecord.h"
#include "tests/system/fileFixture.h"
#include "tests/system/streamCapture.h"

using namespace zovra::sys;

namespace {

// These record what the two seams receive, in call order; SetUp clears them for each test.
std::vector<std::wstring> boxTexts, boxCaptions, debugTexts;

void RecordBox(const wchar_t * text, const wchar_t * caption) {
  boxTexts.push_back(text);
  boxCaptions.push_back(caption);
}
void RecordDebug(const wchar_t * text) { debugTexts.push_back(text); }

class ErrorLogTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    boxTexts.clear();
    boxCaptions.clear();
    debugTexts.clear();
    // Routing the message box and debugger output to the recorders keeps the tests from showing
    // windows and lets them compare the texts.
    SetLogOutputs(RecordBox, RecordDebug);
  }
  void TearDown() override {
    // Restoring no logging, the veryFatal level, a reset error and the default outputs keeps one
    // test's settings from reaching the next.
    SetLoggingMode(LoggingMode::noLogging, nullptr);
    SetErrorLevel(ErrorLevel::veryFatal);
    ResetError();
    SetLogOutputs(nullptr, nullptr);
    FileFixture::TearDown();
  }
};

TEST_F(ErrorLogTest, DefaultsLogNothingButRecordTheCode) {
  StreamCapture out(1), err(2);
  Log("lost\n");
  // With the defaults, nothing is written to either stream.
  LogErrorCode(MakeErrorCode(fileNotFound, ErrorLevel::veryFatal), "a.txt");
  EXPECT_EQ(out.Finish(), "");
  EXPECT_EQ(err.Finish(), "");
  // The code made with the veryFatal level compares equal to the bare fileNotFound value.
  EXPECT_EQ(GetLastErrorCode(), (uint)fileNotFound);
  ResetError();
  EXPECT_EQ(GetLastErrorCode(), 0u);
}

TEST_F(ErrorLogTest, ErrorCodesGoToStandardErrorExactly) {
  // minor is the loosest level used, so every case below gets logged.
  SetErrorLevel(ErrorLevel::minor);
  SetLoggingMode(LoggingMode::stdErr, nullptr);
  // The bracket shows the level: veryFatal 0, fatal 1, major 2, minor 3. Details appear in
  // parentheses only when given. Code 0 reads "No error" and unknown codes read "Unknown error".
  // The "%s%n" details come out literally, so they are never used as a format.
  const struct {
    ErrorCode code;
    const char * details;
    const char * expected;
  } cases[] = {
      {MakeErrorCode(fileNotFound, ErrorLevel::veryFatal), "a.txt", "System Error [0]: File not found (a.txt).\n"},
      {MakeErrorCode(writeFailed, ErrorLevel::major), nullptr, "System Error [2]: Couldn't write to file.\n"},
      {MakeErrorCode(0, ErrorLevel::minor), "x", "System Error [3]: No error (x).\n"},
      {MakeErrorCode(7, ErrorLevel::fatal), nullptr, "System Error [1]: Unknown error.\n"},
      {MakeErrorCode(0xFFF, ErrorLevel::veryFatal), "%s%n", "System Error [0]: Unknown error (%s%n).\n"},
  };
  for (const auto & c : cases) {
    StreamCapture err(2);
    LogErrorCode(c.code, c.details);
    EXPECT_EQ(err.Finish(), c.expected);
    // Every logged code becomes the last error, with its level still in it.
    EXPECT_EQ(GetLastErrorCode(), c.code);
  }
}

TEST_F(ErrorLogTest, CodesAboveTheLevelAreNotLogged) {
  SetErrorLevel(ErrorLevel::fatal);
  SetLoggingMode(LoggingMode::stdOut, nullptr);
  StreamCapture out(1);
  LogErrorCode(MakeErrorCode(fileNotFound, ErrorLevel::major), "quiet");
  LogErrorCode(MakeErrorCode(fileNotFound, ErrorLevel::fatal), "loud");
  EXPECT_EQ(out.Finish(), "System Error [1]: File not found (loud).\n");
}

TEST_F(ErrorLogTest, MessageBoxShowsTheCollectedTextOnce) {
  SetLoggingMode(LoggingMode::msgBox, nullptr);
  Log("first\n");
  Logf("second %d\n", 2);
  // Leaving msgBox mode shows everything collected so far as one box, then frees the buffer (null
  // pointer, size 0).
  SetLoggingMode(LoggingMode::noLogging, nullptr);
  ASSERT_EQ(boxTexts.size(), 1u);
  EXPECT_EQ(boxTexts[0], L"first\nsecond 2\n");
  EXPECT_EQ(boxCaptions[0], L"ZOVRA Application - Error Log");
  EXPECT_EQ(systemRecord.errorBuffer, nullptr);
  EXPECT_EQ(systemRecord.errorBufferSize, 0);
  // After the buffer is gone, DumpErrors has nothing left to show, so the box count stays at 1.
  DumpErrors(true);
  EXPECT_EQ(boxTexts.size(), 1u);
}

TEST_F(ErrorLogTest, BufferModeWritesTheTextVerbatim) {
  SetLoggingMode(LoggingMode::buffer, nullptr);
  // Log takes its text as is, so %s, %n and %d are stored and later printed unformatted.
  Log("%s %n %d\n");
  StreamCapture out(1);
  // DumpErrors(true) writes the collected text to standard output, shows no box, and empties the
  // buffer.
  DumpErrors(true);
  EXPECT_EQ(out.Finish(), "%s %n %d\n");
  EXPECT_TRUE(boxTexts.empty());
  EXPECT_STREQ(systemRecord.errorBuffer, "");
}

TEST_F(ErrorLogTest, TextPastTheBufferIsCut) {
  SetLoggingMode(LoggingMode::buffer, nullptr);
  ASSERT_EQ(systemRecord.errorBufferSize, ERROR_BUFFER_SIZE);
  std::string chunk(1000, 'x');
  // 200 chunks of 1000 bytes give 200000 bytes. What does not fit is dropped, leaving the buffer
  // full up to its terminator.
  for (int i = 0; i < 200; i++) Log(chunk.c_str());
  EXPECT_EQ(strlen(systemRecord.errorBuffer), (size_t)ERROR_BUFFER_SIZE - 1);
  // DumpErrors(false) also empties the buffer.
  DumpErrors(false);
  EXPECT_STREQ(systemRecord.errorBuffer, "");
}

TEST_F(ErrorLogTest, LogfCutsAtItsBuffer) {
  SetLoggingMode(LoggingMode::buffer, nullptr);
  std::string long_(3000, 'y');
  // Logf formats into its own MAX_F_STRING buffer first, so only MAX_F_STRING - 1 of the 3000
  // characters reach the log.
  Logf("%s", long_.c_str());
  EXPECT_EQ(strlen(systemRecord.errorBuffer), (size_t)MAX_F_STRING - 1);
}

TEST_F(ErrorLogTest, DebugModeAnnouncesItselfThenSendsText) {
  SetLoggingMode(LoggingMode::debug, nullptr);
  Log("käse\n");
  // The first Log in debug mode sends three announcement pieces, then the text itself converted to
  // UTF-16. Each piece reaches the seam as one call.
  const std::vector<std::wstring> expected = {L"\n", L"ZOVRA Application", L" - Logging Errors...\n", L"k\u00e4se\n"};
  EXPECT_EQ(debugTexts, expected);
}

TEST_F(ErrorLogTest, LogFileIsEmptiedThenAppended) {
  std::string name = Path("log.txt");
  ASSERT_TRUE(WriteFileBytes(name, "old contents"));
  // Choosing the log file empties whatever it held before.
  SetLoggingMode(LoggingMode::logFile, name.c_str());
  EXPECT_EQ(ReadFileBytes(name), "");
  Log("one\n");
  LogErrorCode(MakeErrorCode(nameExists, ErrorLevel::veryFatal), "k");
  // Plain text and error lines are appended in the order logged.
  EXPECT_EQ(ReadFileBytes(name), "one\nSystem Error [0]: Identic string identifier already exists (k).\n");
}

TEST_F(ErrorLogTest, AnUnopenableLogFileSendsTextToStandardError) {
  std::string name = Path("missing-folder\\log.txt");
  // The folder does not exist, so the file cannot be opened, and the text falls back to standard
  // error.
  SetLoggingMode(LoggingMode::logFile, name.c_str());
  StreamCapture err(2);
  Log("not lost\n");
  EXPECT_EQ(err.Finish(), "not lost\n");
}

TEST_F(ErrorLogTest, ALogFileNameTooLongIsRefused) {
  SetLoggingMode(LoggingMode::stdOut, nullptr);
  std::string longName(MAX_LOCATION, 'n');
  // MAX_LOCATION characters leave no room for a terminator, so the mode stays stdOut.
  SetLoggingMode(LoggingMode::logFile, longName.c_str());
  EXPECT_EQ(systemRecord.errorLoggingMode, (int)LoggingMode::stdOut);
  std::string fits = Path(std::string(MAX_LOCATION - 2 - scratch.size(), 'f'));
  ASSERT_EQ(fits.size(), (size_t)MAX_LOCATION - 1);
  SetLoggingMode(LoggingMode::logFile, fits.c_str());
  EXPECT_EQ(systemRecord.errorLoggingMode, (int)LoggingMode::logFile);
  // An accepted name is copied into systemRecord.logFile.
  EXPECT_EQ(std::string(systemRecord.logFile), fits);
}

TEST_F(ErrorLogTest, EightThreadsKeepTheirLinesWhole) {
  SetLoggingMode(LoggingMode::buffer, nullptr);
  constexpr int threads = 8, lines = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; t++)
    workers.emplace_back([t] {
      for (int i = 0; i < lines; i++) Logf("thread %d line %03d of the log\n", t, i);
    });
  for (auto & w : workers) w.join();
  std::string text = systemRecord.errorBuffer;
  std::vector<int> next(threads, 0);
  size_t start = 0;
  int count = 0;
  // The collected text is split at each newline, and every line must still parse as one whole line
  // from one thread.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    int t = -1, i = -1;
    char tail[32] = {};
    std::string line = text.substr(start, end - start);
    // The scan must fill all three fields. A line cut or mixed with another thread's text fails
    // here. %d reads the zero-padded number as decimal, so "007" gives 7.
    ASSERT_EQ(sscanf(line.c_str(), "thread %d line %d %31[a-z ]", &t, &i, tail), 3) << line;
    ASSERT_TRUE(t >= 0 && t < threads) << line;
    // Per thread, the numbers must come 0, 1, 2 and so on with none missing or repeated. This
    // shows each thread's lines were kept in order.
    EXPECT_EQ(i, next[t]++) << line;
    EXPECT_STREQ(tail, "of the log");
    count++;
    start = end + 1;
  }
  // 8 threads of 200 lines make 1600, so no line was lost.
  EXPECT_EQ(count, threads * lines);
}

}  // namespace
