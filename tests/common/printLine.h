/* Printing for the test tools: each call formats its whole text first and hands it to the
 * system in one write.
 *
 * The tools' stdout is unbuffered, and the C library's printf then writes it a byte at a time:
 * a line printed on one thread while another thread prints (the image queue's sender logs its
 * statuses with one fputs each) could be cut into pieces, and a script reading the log would
 * miss the line. fputs of an unbuffered stream writes its text at once.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

inline void PrintLine(const char * format, ...) __attribute__((format(gnu_printf, 1, 2)));

inline void PrintLine(const char * format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    std::string text((size_t)length + 1, '\0');
    vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
    fputs(text.c_str(), stdout);
    fflush(stdout);
  }
  va_end(again);
}
