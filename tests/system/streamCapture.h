/* Captures what the process writes to standard output or standard error: the C runtime's file
   descriptor is pointed at a scratch file for the capture's life, and Finish answers the bytes
   written. The C streams are flushed at both ends. */
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include <windows.h>

class StreamCapture {
 public:
  /* fd 1 (standard output) or 2 (standard error). */
  explicit StreamCapture(int fd) : fd(fd) {
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, folder);
    GetTempFileNameW(folder, L"cap", 0, name);
    path = name;
    fflush(stdout);
    fflush(stderr);
    saved = _dup(fd);
    int target = _wopen(path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    _dup2(target, fd);
    _close(target);
  }
  ~StreamCapture() { Finish(); }

  /* Ends the capture (once) and answers what was written. */
  std::string Finish() {
    if (saved >= 0) {
      fflush(stdout);
      fflush(stderr);
      _dup2(saved, fd);
      _close(saved);
      saved = -1;
      FILE * file = _wfopen(path.c_str(), L"rb");
      if (file) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) captured.append(chunk, n);
        fclose(file);
      }
      DeleteFileW(path.c_str());
    }
    return captured;
  }

 private:
  int fd;
  int saved = -1;
  std::wstring path;
  std::string captured;
};
