/* Quoted fields of the report export in Latin-1 or UTF-8 (see csvText.h). */
#include "data/ui/csvText.h"

#include "object/text/textConversion.h"

namespace zda {

namespace {

constexpr char32_t replacement = 0xFFFD;

/* The character at `p` and its byte count: an invalid sequence is one byte standing for U+FFFD.
   `p` is not at the terminating zero. */
char32_t CharAt(const char * p, int * bytes) {
  int n = 0;
  const char32_t ch = zovra::sys::UTF8GetChar(p, &n);
  if (n > 0) {
    *bytes = n;
    return ch;
  }
  *bytes = 1;
  return replacement;
}

}  // namespace

bool CsvFitsLatin1(const char * text) {
  for (const char * p = text; p && *p;) {
    int n;
    if (CharAt(p, &n) > 0xFF) return false;
    p += n;
  }
  return true;
}

void CsvAppendField(std::string & out, const char * text, bool utf8) {
  out += '"';
  size_t used = 0;
  for (const char * p = text; p && *p;) {
    int n;
    const char32_t ch = CharAt(p, &n);
    std::string piece;
    if (ch == '"')
      piece = "\"\"";
    else if (utf8)
      piece = ch == replacement && n == 1 ? std::string("\xEF\xBF\xBD") : std::string(p, (size_t)n);
    else if (ch <= 0xFF)
      piece = std::string(1, (char)(unsigned char)ch);
    p += n;
    if (used + piece.size() > maxCsvFieldBytes) break;
    out += piece;
    used += piece.size();
  }
  out += '"';
}

std::string CsvFileBytes(const std::vector<CsvLine> & lines) {
  bool utf8 = false;
  for (const CsvLine & line : lines)
    for (const CsvField & field : line) utf8 = utf8 || !CsvFitsLatin1(field.text);
  std::string out = utf8 ? csvUtf8Mark : "";
  for (const CsvLine & line : lines) {
    for (const CsvField & field : line) {
      if (field.afterComma) out += ',';
      if (field.text) CsvAppendField(out, field.text, utf8);
    }
    out += '\n';
  }
  return out;
}

}  // namespace zda
