/* The command line of the test tools as UTF-8: the narrow argv comes in the ANSI code page, which
 * turns names such as "Łukasz^Ωμέγα" into question marks.
 */
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "system/win32.h"
#include <shellapi.h>

inline std::vector<std::string> UTF8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR * wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; wide && i < count; i++) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? (size_t)n : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), n, nullptr, nullptr);
    text.resize(strlen(text.c_str()));
    arguments.push_back(text);
  }
  LocalFree(wide);
  return arguments;
}
