/* The text of a comma-separated file as the report export writes it.
 *
 * A field is quoted, with each double quote inside it doubled. A file is Latin-1 while every
 * character of its fields has a Latin-1 form; one holding any other character (or a byte that is
 * no UTF-8) is written as UTF-8 after a byte-order mark, so that no character is lost. Texts come
 * from databases and are not trusted to be UTF-8: an invalid byte stands for U+FFFD.
 */
#pragma once

#include <string>
#include <vector>

namespace zda {

/* The most bytes a field holds between its quotes; a longer text is cut before the first
   character (a doubled quote counting as one) that would pass it. */
constexpr size_t maxCsvFieldBytes = 4094;

/* The byte-order mark that starts a UTF-8 file. */
constexpr const char csvUtf8Mark[] = "\xEF\xBB\xBF";

/* Whether every character of `text` (UTF-8; null is empty) has a Latin-1 form. */
bool CsvFitsLatin1(const char * text);

/* Appends `text` (UTF-8; null is empty) to `out` as a quoted field, each character as its Latin-1
   byte, or as UTF-8 when `utf8`. Latin-1 is asked for texts that fit it (CsvFitsLatin1): a
   character without a Latin-1 form is left out there. */
void CsvAppendField(std::string & out, const char * text, bool utf8);

/* One field of a line: its text (null for a field without text, which writes nothing but its
   comma) and whether a comma comes before it. */
struct CsvField {
  bool afterComma;
  const char * text;
};
/* A line of fields; an empty line is a line without fields. */
using CsvLine = std::vector<CsvField>;

/* The whole file: the byte-order mark when some text does not fit Latin-1, then each line's
   fields ended by "\n". */
std::string CsvFileBytes(const std::vector<CsvLine> & lines);

}  // namespace zda
