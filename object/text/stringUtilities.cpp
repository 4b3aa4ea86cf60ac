/* String utilities: copies, tokenising, searching, trimming, reading values out of texts and
 * printing byte sizes.
 *
 * Everything here works on NUL-terminated texts; the tokenisers rewrite their input in place and
 * hand back pointers into it, so the caller's text must stay alive as long as the tokens.
 */
#include "object/text/stringUtilities.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "object/memory/memory.h"

namespace zovra::sys {

namespace {

/* The characters a backslash escapes outside quotes on a command line: those a shell or the
   argument splitter of the C runtime would otherwise read specially. */
const char argsEscapedChars[] = " !\"%&'()+,;=[]^`{}~";

/* True when a backslash, read with `esc` and the current quoting, makes `next` literal. A
   backslash at the end of the text escapes nothing and stays. */
bool BackSlashEscapes(BackSlashEscaping esc, bool quoted, char next) {
  if (!next) return false;
  switch (esc) {
  case BackSlashEscaping::all: return true;
  case BackSlashEscaping::forArgsPassing: return quoted ? next == '"' : strchr(argsEscapedChars, next) != nullptr;
  default: return false;
  }
}

/* Separators between the values read by GetString. */
const char valueSeparators[] = "\r\n, \t";

bool IsTokenizer(const char * tokenizers, char ch) { return ch && tokenizers && strchr(tokenizers, ch); }

bool IsWordChar(char ch) {
  return ch == '_' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

char AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? (char)(ch - 'A' + 'a') : ch; }

/* True when subStr (of `length` characters) occurs at `at`, a position of the text `buffer`. */
bool OccursAt(const char * buffer, const char * at, const char * subStr, size_t length, bool matchCase,
              bool matchWord) {
  for (size_t i = 0; i < length; i++) {
    char a = at[i], b = subStr[i];
    if (!a) return false;
    if (matchCase ? a != b : AsciiLower(a) != AsciiLower(b)) return false;
  }
  if (matchWord && length) {
    if (IsWordChar(subStr[length - 1]) && IsWordChar(at[length])) return false;
    if (IsWordChar(subStr[0]) && at > buffer && IsWordChar(at[-1])) return false;
  }
  return true;
}

/* The most a trimming copy may write into `output` besides the NUL: unbounded when it rewrites
   `string` itself, since the result is never longer than the text it came from. */
size_t CopyLimit(const char * string, const char * output) {
  return output == string ? SIZE_MAX : (size_t)(MAX_F_STRING - 1);
}

/* Copies `length` characters of `from` (cut to `limit`) into `output` and ends it; the areas may
   overlap. */
char * CopyCut(char * output, const char * from, size_t length, size_t limit) {
  if (length > limit) length = limit;
  memmove(output, from, length);
  output[length] = '\0';
  return output;
}

/* The value with `prec` decimals, followed by `unit` (copied as it is, never read as a format). */
void PrintScaled(char * string, double value, int prec, const char * unit) {
  if (prec < 0) prec = 0;
  snprintf(string, MAX_F_STRING, "%.*f%s", prec, value, unit ? unit : "");
}

}  // namespace

char * CopyString(const char * string) {
  if (!string) return nullptr;
  size_t length = strlen(string);
  char * copy = (char *)eSystem_New((unsigned int)(length + 1));
  if (copy) memcpy(copy, string, length + 1);
  return copy;
}

/* Each token is compacted towards its start as quotes and escaping backslashes are dropped, so the
   write position never passes the read position and the NUL that ends a token lands on a character
   already read (at the latest on the space that ended it). */
int Tokenize(char * string, int maxTokens, char * tokens[], BackSlashEscaping esc) {
  if (!string) return 0;
  int count = 0;
  char * in = string;
  while (count < maxTokens) {
    while (*in == ' ') in++;
    if (!*in) break;
    char * out = in;
    tokens[count++] = out;
    bool quoted = false;
    for (; *in; in++) {
      char ch = *in;
      if (ch == '\\' && BackSlashEscapes(esc, quoted, in[1]))
        *out++ = *++in;
      else if (ch == '"')
        quoted = !quoted;
      else if (ch == ' ' && !quoted)
        break;
      else
        *out++ = ch;
    }
    if (*in) in++;
    *out = '\0';
  }
  return count;
}

/* The rules, in the order they are tried for each character of a token:
   - with escapeBackSlashes, a backslash followed by a character is dropped and that character is
     taken literally (a backslash at the very end stays);
   - a token whose first character is a double quote begins after that quote and runs, tokenizers
     included, to the next double quote, which ends it and is dropped; the text after that quote is
     read afresh (leading tokenizers skipped, then a new token);
   - in any other token a double quote stays in the token and toggles quoting: while quoted,
     tokenizer characters belong to the token;
   - an unquoted tokenizer character ends the token.
   An unclosed quote runs the token to the end of the text. */
int TokenizeWith(char * string, int maxTokens, char * tokens[], const char * tokenizers, bool escapeBackSlashes) {
  if (!string) return 0;
  int count = 0;
  char * in = string;
  while (count < maxTokens) {
    while (IsTokenizer(tokenizers, *in)) in++;
    if (!*in) break;
    bool quotedFromStart = *in == '"';
    if (quotedFromStart) in++;
    char * out = in;
    tokens[count++] = out;
    bool quoted = false;
    for (; *in; in++) {
      char ch = *in;
      if (escapeBackSlashes && ch == '\\' && in[1])
        *out++ = *++in;
      else if (quotedFromStart) {
        if (ch == '"') break;
        *out++ = ch;
      } else if (ch == '"') {
        quoted = !quoted;
        *out++ = ch;
      } else if (!quoted && IsTokenizer(tokenizers, ch))
        break;
      else
        *out++ = ch;
    }
    if (*in) in++;
    *out = '\0';
  }
  return count;
}

char * SearchString(char * buffer, int start, const char * subStr, bool matchCase, bool matchWord) {
  if (!buffer || !subStr || start < 0) return nullptr;
  size_t textLength = strlen(buffer), length = strlen(subStr);
  if ((size_t)start > textLength) return nullptr;
  for (char * at = buffer + start; at + length <= buffer + textLength; at++)
    if (OccursAt(buffer, at, subStr, length, matchCase, matchWord)) return at;
  return nullptr;
}

char * RSearchString(char * buffer, const char * subStr, int maxLen, bool matchCase, bool matchWord) {
  if (!buffer || !subStr || maxLen < 0) return nullptr;
  size_t textLength = 0;
  while (textLength < (size_t)maxLen && buffer[textLength]) textLength++;
  size_t length = strlen(subStr);
  if (length > textLength) return nullptr;
  for (char * at = buffer + (textLength - length);; at--) {
    if (OccursAt(buffer, at, subStr, length, matchCase, matchWord)) return at;
    if (at == buffer) return nullptr;
  }
}

char * TrimLSpaces(const char * string, char * output) {
  const char * from = string;
  while (*from == ' ') from++;
  return CopyCut(output, from, strlen(from), CopyLimit(string, output));
}

char * TrimRSpaces(const char * string, char * output) {
  size_t length = strlen(string);
  while (length && string[length - 1] == ' ') length--;
  return CopyCut(output, string, length, CopyLimit(string, output));
}

char * StripQuotes(const char * string, char * output) {
  const char * from = string[0] == '"' ? string + 1 : string;
  size_t length = strlen(from);
  if (length && from[length - 1] == '"') length--;
  return CopyCut(output, from, length, CopyLimit(string, output));
}

void ChangeCh(char * string, char ch1, char ch2) {
  for (; *string; string++)
    if (*string == ch1) *string = ch2;
}

void RepeatCh(char * string, int count, char ch) {
  int i = 0;
  for (; i < count; i++) string[i] = ch;
  string[i] = '\0';
}

bool GetString(char ** buffer, char * string, int max) {
  char * in = *buffer;
  if (!in || !*in) {
    if (max > 0) string[0] = '\0';
    return false;
  }
  while (*in && strchr(valueSeparators, *in)) in++;
  int length = 0;
  bool quoted = false;
  for (; *in && length < max - 1; in++) {
    if (*in == '"')
      quoted = !quoted;
    else if (!quoted && strchr(valueSeparators, *in)) {
      in++;
      break;
    } else
      string[length++] = *in;
  }
  if (max > 0) string[length] = '\0';
  *buffer = in;
  return true;
}

int GetValue(char ** buffer) {
  char string[20];
  GetString(buffer, string, sizeof(string));
  return atoi(string);
}

uint GetHexValue(char ** buffer) {
  char string[20];
  GetString(buffer, string, sizeof(string));
  return (uint)strtoul(string, nullptr, 16);
}

/* The digits are gathered into one number and divided once at the end, so that a text such as
   "1.2" gives the double nearest to 1.2. */
double FloatFromString(const char * string) {
  double digits = 0, divisor = 1;
  bool negative = false, fraction = false;
  for (const char * in = string; *in; in++) {
    char ch = *in;
    if (ch == ' ') continue;
    if (ch == '-' && !negative)
      negative = true;
    else if (ch == '.' && !fraction)
      fraction = true;
    else if (ch >= '0' && ch <= '9') {
      digits = digits * 10 + (ch - '0');
      if (fraction) divisor *= 10;
    } else
      break;
  }
  double value = digits / divisor;
  return negative ? -value : value;
}

void PrintSize(char * string, uint size, int prec) {
  if (size <= 1024)
    snprintf(string, MAX_F_STRING, "%u B", size);
  else if (size <= 1048576u)
    PrintScaled(string, size / 1024.0, prec, " KB");
  else if (size <= 1073741824u)
    PrintScaled(string, size / 1048576.0, prec, " MB");
  else
    PrintScaled(string, size / 1073741824.0, prec, " GB");
}

void PrintBigSize(char * string, double size, int prec) {
  const double kilo = 1024.0, mega = kilo * kilo, giga = mega * kilo, tera = giga * kilo;
  if (size <= kilo)
    snprintf(string, MAX_F_STRING, "%.0f B", size);
  else if (size <= mega)
    PrintScaled(string, size / kilo, prec, " KB");
  else if (size <= giga)
    PrintScaled(string, size / mega, prec, " MB");
  else if (size <= tera)
    PrintScaled(string, size / giga, prec, " GB");
  else
    PrintScaled(string, size / tera, prec, " TB");
}

}  // namespace zovra::sys
