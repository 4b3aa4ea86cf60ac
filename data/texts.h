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
const char * DataText(const char * text);

/* `text` with its blanks filled from `values` (`count` texts). The blanks are "%s", "%u" and "%d",
   taken in order, or "%N$s", "%N$u" and "%N$d", the Nth value; "%%" is a percent sign. The
   translation is used only when it has the blanks of `original` (the same values by the same
   conversions, each as often) and nothing else after a "%"; otherwise `original` is filled. */
std::string FillDataText(const char * original, const char * translation, const char * const * values, int count);

/* The translated text, its blanks filled with the arguments: a text for "%s", an unsigned number
   for "%u", an int for "%d" (checked by the compiler against the original). */
std::string DataTextf(const char * text, ...) __attribute__((format(printf, 1, 2)));

/* Writes the translated line, filled as DataTextf fills it, on standard output (flushed at
   once). */
void PrintDataText(const char * text, ...) __attribute__((format(printf, 1, 2)));

/* Writes the translated text to the system log. */
void LogDataText(const char * text);
/* Writes the translated line, its blanks filled as PrintDataText fills them, to the system log. */
void LogDataTextf(const char * text, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zda
