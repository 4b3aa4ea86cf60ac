/* The data-access library's user-visible texts and where they go.
 *
 * Every text the library shows passes through DataText, so that it can be pointed at the
 * translations in one place; console lines go to standard output, status lines to the system's
 * error log.
 */
#pragma once

namespace zda {

/* The text as the user reads it (its translation once the catalogues exist). A translated
   format keeps the conversions of the original, which the compiler checks against the arguments. */
const char * DataText(const char * text) __attribute__((format_arg(1)));
/* Writes the translated format, filled in, on standard output (flushed at once). */
void PrintDataText(const char * format, ...) __attribute__((format(printf, 1, 2)));
/* Writes the translated text to the system log. */
void LogDataText(const char * text);
/* Writes the translated format, filled in, to the system log. */
void LogDataTextf(const char * format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zda
