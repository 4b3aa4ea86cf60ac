/* Where pipeProbe.exe is: built next to the test program. */
#pragma once

#include <string>

#include "tests/common/runCount.h"
#include "tests/system/fileFixture.h"

/* The probe's full path, UTF-8. */
inline std::string ProbePath() {
  wchar_t own[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"pipeProbe.exe";
  return Narrow(path);
}

/* How many times a leak test repeats: SHEETRELAY_STRESS_RUNS, or `count`. */
inline int StressRuns(int count) { return (int)runCount::Runs("SHEETRELAY_STRESS_RUNS", (uint64_t)count); }

/* Text with the carriage returns of the C runtime's text mode dropped. */
inline std::string WithoutCR(const std::string & text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}
