/* The library's texts: untranslated for now, console lines on standard output, log lines on
 * standard error until the system log takes them.
 */
#include "data/texts.h"

#include <cstdarg>
#include <cstdio>

namespace zda {

const char * DataText(const char * text) { return text; }

void PrintDataText(const char * format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(DataText(format), args);
  va_end(args);
  fflush(stdout);
}

void LogDataText(const char * text) {
  fputs(DataText(text), stderr);
  fflush(stderr);
}

}  // namespace zda
