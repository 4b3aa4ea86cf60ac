/* String utilities: copies, tokenising, searching, trimming, reading values out of texts and
 * printing byte sizes.
 *
 * Free functions of zovra::sys that every other module uses on plain NUL-terminated texts. They keep
 * no state between calls. Functions that write into a caller's buffer never write past the size the
 * buffer is documented to have (an explicit size, or MAX_F_STRING for a general text buffer); a text
 * too long for it is cut, always with its terminating NUL.
 */
#pragma once

#include <cstdint>

#include "object/core/types.h"

namespace zovra::sys {

using zovra::com::uint;

/* Size of a general text buffer, NUL included. */
constexpr int MAX_F_STRING = 1025;

/* How a backslash is read by Tokenize. The values are those of the registered enumeration, whose
   base is bool: 0 and 1 are false and true. */
enum class BackSlashEscaping : int32_t {
  none = 0,          /* a backslash is an ordinary character */
  all = 1,           /* a backslash is dropped and the next character taken literally */
  forArgsPassing = 2 /* only the escapes a command line needs (see Tokenize) */
};

/* A new copy of `string` from the pooled allocator, released with eSystem_Delete; null for null
   or when the memory cannot be had. */
char * CopyString(const char * string);

/* Splits `string` in place into at most `maxTokens` tokens separated by spaces (tabs do not
   separate) and stores pointers to them in `tokens`; answers their number. A double quote toggles
   quoting and is removed; a space inside quotes belongs to the token. Backslashes follow `esc`:
   with forArgsPassing a backslash is dropped only before one of the characters
   space ! " % & ' ( ) + , ; = [ ] ^ ` { } ~ outside quotes, or before a double quote inside them.
   The text after the last token taken is left untouched. */
int Tokenize(char * string, int maxTokens, char * tokens[], BackSlashEscaping esc);

/* Splits `string` in place on any character of `tokenizers`, at most `maxTokens` tokens stored in
   `tokens`; answers their number. See the definition for the exact quoting rules. */
int TokenizeWith(char * string, int maxTokens, char * tokens[], const char * tokenizers, bool escapeBackSlashes);

/* The first occurrence of `subStr` at or after buffer + start, or null (also for null arguments or a
   start outside the text). matchCase compares exactly, otherwise ignoring ASCII case; matchWord
   rejects an occurrence glued to a word character ("_", letter, digit) at an end where subStr
   itself has a word character. */
char * SearchString(char * buffer, int start, const char * subStr, bool matchCase, bool matchWord);

/* The last occurrence of `subStr` starting at or before buffer + maxLen - strlen(subStr), with the
   same rules; maxLen is cut to the length of the text. */
char * RSearchString(char * buffer, const char * subStr, int maxLen, bool matchCase, bool matchWord);

/* Copies of `string` without its leading spaces, without its trailing spaces, or without one
   leading and then one trailing double quote. Only the space character counts as a space. A copy
   into another buffer is cut to MAX_F_STRING - 1 characters; `output` may be `string` itself, in
   which case nothing is cut. Each returns `output`. */
char * TrimLSpaces(const char * string, char * output);
char * TrimRSpaces(const char * string, char * output);
char * StripQuotes(const char * string, char * output);

/* Replaces every ch1 of `string` by ch2, in place. */
void ChangeCh(char * string, char ch1, char ch2);
/* Writes `count` copies of `ch` and a NUL (just the NUL for a count of 0 or less): the buffer must
   hold count + 1 bytes. */
void RepeatCh(char * string, int count, char ch);

/* Reads the next value from the text cursor *buffer into `string` (`max` bytes, NUL included):
   separators (CR, LF, ",", space, tab) are skipped, then characters are copied up to an unquoted
   separator, the end of the text or max - 1 characters; double quotes toggle quoting and are
   dropped. The cursor moves past the separator that ended the value. An empty remaining text gives
   an empty value and false; otherwise true. */
bool GetString(char ** buffer, char * string, int max);
/* The next value of the cursor read as a decimal integer (atoi rules), or as hexadecimal. */
int GetValue(char ** buffer);
uint GetHexValue(char ** buffer);

/* A decimal number without exponent: spaces are ignored anywhere, one "-" anywhere makes it
   negative, the first "." starts the fraction; anything else (a second "-" or "." included) ends
   the number. No digits give 0. */
double FloatFromString(const char * string);

/* A byte count as a text such as "512 B", "1.50 KB", "3 MB" with `prec` decimals (cut to
   MAX_F_STRING bytes). PrintBigSize goes on to "TB" above 2^40. */
void PrintSize(char * string, uint size, int prec);
void PrintBigSize(char * string, double size, int prec);

}  // namespace zovra::sys
