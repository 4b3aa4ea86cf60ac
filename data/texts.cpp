/* The library's texts: untranslated for now, console lines on standard output, status lines in
 * the system's error log.
 */
#include "data/texts.h"

#include <cstdarg>
#include <cstdio>

#include "system/errorLog.h"

namespace zda {

const char * DataText(const char * text) { return text; }

void PrintDataText(const char * format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(DataText(format), args);
  va_end(args);
  fflush(stdout);
}

void LogDataText(const char * text) { zovra::sys::Log(DataText(text)); }

void LogDataTextf(const char * format, ...) {
  char text[1025];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, DataText(format), args);
  va_end(args);
  zovra::sys::Log(text);
}

}  // namespace zda
