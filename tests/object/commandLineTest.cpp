/* Tests of the command-line split into the Application's argc and argv.
 *
 * The end-to-end test starts argvProbe.exe (built next to this program) with a command line of its
 * own through CreateProcessW and reads the arguments it prints back through a pipe, so the whole
 * way from GetCommandLineW to argv is covered in a real process. The other tests split given texts
 * in this process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/modules/module.h"
#include "object/text/pathUtilities.h"
#include "object/text/textConversion.h"
#include "registryFixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace zovra::com;

namespace {

std::vector<std::string> Arguments(Application * app) {
  return std::vector<std::string>(app->app.argv, app->app.argv + app->app.argc);
}

class CommandLineTest : public RegistryFixture {};

TEST_F(CommandLineTest, SplitsByTheCommandLineRules) {
  const struct {
    const char * line;
    std::vector<std::string> arguments;
  } cases[] = {
      {R"(prog.exe "a b" c\ d "e\"f")", {"prog.exe", "a b", "c d", "e\"f"}},
      {R"(prog.exe  ""  x)", {"prog.exe", "", "x"}},
      {"prog.exe\tx  y", {"prog.exe\tx", "y"}},
      {R"(C:\dir\prog.exe a\b "c\d")", {R"(C:\dir\prog.exe)", R"(a\b)", R"(c\d)"}},
      {"", {}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(Application_SetCommandLine(app, c.line));
    EXPECT_EQ(Arguments(app), c.arguments);
  }
}

TEST_F(CommandLineTest, ArgumentsPastTheLastEntryAreIgnored) {
  std::string line = "prog.exe";
  for (int i = 1; i < MAX_COMMAND_ARGUMENTS + 20; i++) line += " a" + std::to_string(i);
  ASSERT_TRUE(Application_SetCommandLine(app, line.c_str()));
  ASSERT_EQ(app->app.argc, MAX_COMMAND_ARGUMENTS);
  EXPECT_STREQ(app->app.argv[MAX_COMMAND_ARGUMENTS - 1], ("a" + std::to_string(MAX_COMMAND_ARGUMENTS - 1)).c_str());
}

TEST_F(CommandLineTest, ReplacingTheCommandLineFreesTheOldOne) {
  ASSERT_TRUE(Application_SetCommandLine(app, "one two"));
  const int blocks = LivePooledBlocks();
  ASSERT_TRUE(Application_SetCommandLine(app, "three four"));
  EXPECT_EQ(LivePooledBlocks(), blocks);
  EXPECT_EQ(Arguments(app), (std::vector<std::string>{"three", "four"}));
}

TEST_F(CommandLineTest, StartUpSplitsTheProcessCommandLine) {
  // This program was started with at least its own path.
  ASSERT_GE(app->app.argc, 1);
  EXPECT_NE(app->app.parsedCommand, nullptr);
  EXPECT_NE(std::string(app->app.argv[0]).find("object_tests"), std::string::npos);
}

#ifdef _WIN32

/* Runs argvProbe.exe with `commandLine` and answers what it printed, carriage returns dropped. */
std::string RunProbe(const std::wstring & commandLine) {
  char located[zovra::sys::MAX_LOCATION];
  if (!LocateModule(nullptr, located)) return "(no program path)";
  std::string folder = located;
  folder = folder.substr(0, folder.find_last_of("\\/") + 1);
  uint16 * probe = zovra::sys::UTF8toUTF16((folder + "argvProbe.exe").c_str(), nullptr);
  std::wstring probePath = reinterpret_cast<wchar_t *>(probe);
  eSystem_Delete(probe);

  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "(no pipe)";
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  std::wstring mutableLine = commandLine;  // CreateProcessW may write into it
  const BOOL started = CreateProcessW(probePath.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return "(not started)";
  }
  std::string output;
  char buffer[512];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got)
    for (DWORD i = 0; i < got; i++)
      if (buffer[i] != '\r') output += buffer[i];
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return output;
}

TEST(CommandLineProcess, ChildSplitsItsOwnCommandLine) {
  const std::wstring line = LR"(prog.exe  "a b"  c\ d "e\"f"  "")";
  EXPECT_EQ(RunProbe(line), "5\n<prog.exe>\n<a b>\n<c d>\n<e\"f>\n<>\n");
}

TEST(CommandLineProcess, ChildSplitsUnicodeArguments) {
  // "Zoë" and "日本" in UTF-8 once split.
  const std::wstring line = L"prog.exe Zo\u00eb \"\u65e5 \u672c\"";
  EXPECT_EQ(RunProbe(line), "3\n<prog.exe>\n<Zo\xc3\xab>\n<\xe6\x97\xa5 \xe6\x9c\xac>\n");
}

#endif  // _WIN32

}  // namespace
