/* The data-access library's user-visible texts and where they go.
 *
 * Every text the library shows is looked up in the program's catalogue (the application module's,
 * like every other text of the system). A console line with blanks to fill is never handed to a
 * printf-style function as its format: the blanks of the translation are filled here, and only
 * when the translation carries the same blanks as the original; otherwise the original is used.
 * Console lines go to standard output, status lines to the system's error log.
 */
#pragma once

#include <string>

namespace zda {

/* The text as the user reads it: its translation in the program's catalogue, or the text. */
const char * DataText(const char * text) __attribute__((format_arg(1)));

/* `text` with its blanks filled from `values` (`count` of them). The blanks are "%s", taken in
   order, and "%N$s", the Nth value; "%%" is a percent sign. The translation is used only when it
   has the blanks of `original` (the same values, each as often) and nothing else after a "%";
   otherwise `original` is filled. */
std::string FillDataText(const char * original, const char * translation, const char * const * values, int count);

/* Writes the translated line, its blanks filled with the texts given, on standard output
   (flushed at once). The original's only conversions are "%s" (checked by the compiler). */
void PrintDataText(const char * text, ...) __attribute__((format(printf, 1, 2)));

/* Writes the translated text to the system log. */
void LogDataText(const char * text);
/* Writes the translated line, its blanks filled as PrintDataText fills them, to the system log. */
void LogDataTextf(const char * text, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zda
