/* Messages of the object system: printing them, and stopping on a broken invariant.
 *
 * The texts are in diagnostics.h. Messages go to standard output because that is where the
 * registry has always reported (tests and tools read it there); it is flushed after each message
 * so that a stop right after it loses nothing.
 */
#include "object/core/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace zovra::com {

static void Print(const char * format, va_list arguments) {
  std::vfprintf(stdout, format, arguments);
  std::fflush(stdout);
}

void Diagnose(const char * format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(format, arguments);
  va_end(arguments);
}

void DiagnoseAndStop(const char * format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(format, arguments);
  va_end(arguments);
  std::abort();
}

}  // namespace zovra::com
