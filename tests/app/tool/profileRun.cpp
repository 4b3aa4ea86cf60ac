/* profilerun: starts a program with USERPROFILE naming a given folder, for the scripts that drive
 * the real program under Wine (not part of the product).
 *
 *   profilerun PROFILE PROGRAM [ARGUMENTS...]
 *   profilerun --foreground
 *
 * The second form prints the title of the window that has the keyboard (the foreground window,
 * an empty line when none has), in UTF-8: X input reaches that window, not the one under the
 * pointer, so the scripts wait for it before they type.
 *
 * Wine builds a program's environment from the prefix's registry, whose USERPROFILE wins over the
 * one of the shell that starts it; a child inherits its parent's environment as it is. The program
 * runs in a job that ends with profilerun, so a script that kills profilerun also ends the program.
 * The program shares profilerun's standard handles; the exit code is the program's, 125 when it
 * could not be started. Once the program has ended, profilerun prints "profilerun: exit code N",
 * N the whole code as Windows reports it, as the last line: a script sees that the program ended
 * and how, and that profilerun was not cut short. With a crash debugger registered a crash ends
 * with exit code 0, so profilerun then refuses to start.
 */
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

/* One argument of a command line as the C runtime reads it back. */
std::wstring Quoted(const wchar_t * argument) {
  std::wstring text = L"\"";
  int slashes = 0;
  for (const wchar_t * c = argument; *c; c++) {
    if (*c == L'\\') {
      slashes++;
      continue;
    }
    text.append(*c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    text += *c;
  }
  text.append(2 * slashes, L'\\');
  return text + L"\"";
}

/* The foreground window's title on standard output. */
int PrintForeground() {
  wchar_t title[512] = L"";
  if (HWND window = GetForegroundWindow()) GetWindowTextW(window, title, 512);
  char text[2048] = "";
  WideCharToMultiByte(CP_UTF8, 0, title, -1, text, sizeof text, nullptr, nullptr);
  printf("%s\n", text);
  return 0;
}

/* Whether Wine would start a crash debugger for an unhandled exception. */
bool CrashDebuggerRegistered() {
  wchar_t debugger[512] = L"";
  DWORD size = sizeof debugger;
  const LSTATUS read =
      RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", L"Debugger",
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, debugger, &size);
  return read == ERROR_MORE_DATA || (read == ERROR_SUCCESS && debugger[0]);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t ** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments && count == 2 && wcscmp(arguments[1], L"--foreground") == 0) return PrintForeground();
  if (!arguments || count < 3) {
    fputs("usage: profilerun PROFILE PROGRAM [ARGUMENTS...]\n", stderr);
    return 125;
  }
  if (CrashDebuggerRegistered()) {
    fputs("profilerun: a crash debugger is registered, with which a crash ends with exit code 0\n", stderr);
    return 125;
  }
  if (!SetEnvironmentVariableW(L"USERPROFILE", arguments[1])) return 125;
  std::wstring commandLine = Quoted(arguments[2]);
  for (int i = 3; i < count; i++) commandLine += L" " + Quoted(arguments[i]);

  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return 125;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) return 125;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  /* Suspended until it is in the job: nothing it starts can escape. */
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &process)) {
    fprintf(stderr, "profilerun: cannot start %ls (error %lu)\n", arguments[2], GetLastError());
    return 125;
  }
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    TerminateProcess(process.hProcess, 125);
    return 125;
  }
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 125;
  GetExitCodeProcess(process.hProcess, &code);
  fprintf(stderr, "profilerun: exit code %lu\n", code);
  LocalFree(arguments);
  return (int)code;
}
