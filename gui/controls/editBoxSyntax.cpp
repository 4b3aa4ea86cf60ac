/* The edit box's C-like colouring: the tokens of a line, the colour of each word and the state
 * carried from line to line. The painter and the scan that brings the state to the first visible
 * line run this one machine, so a line's colours never depend on where the view starts.
 */
#include <cstring>
#include <string_view>

#include "gui/controls/editBoxInternal.h"

namespace zovra::gui::controls::edit {

namespace {

/* The program's vocabulary, matched case-sensitively on whole words. */
constexpr std::string_view keywords0[] = {
    "return", "break", "continue", "default", "switch", "case", "if", "else", "for", "while", "do", "long", "short",
    "void", "char", "int", "float", "double", "unsigned", "static", "extern", "struct", "union", "typedef", "enum",
    "const", "sizeof", "#include", "#define", "#pragma", "#if", "#else", "#elif", "#ifdef", "#ifndef", "#endif",
    "#undef", "#line", "__attribute__", "__stdcall", "_stdcall", "__declspec", "goto", "inline", "__inline__",
    "_inline", "__inline", "__typeof", "__extension__", "asm", "__asm", "_asm", "volatile", "#cpu", "__stdcall__",
    "class", "private", "public", "property", "import", "delete", "new", "new0", "renew", "renew0", "define", "get",
    "set", "remote", "dllexport", "dllimport", "stdcall", "subclass", "__on_register_module", "namespace", "using",
    "typed_object", "any_object", "incref", "register", "watch", "stopwatching", "firewatchers", "watchable",
    "class_designer", "class_fixed", "class_no_expansion", "isset", "class_default_property", "property_category",
    "class_data", "class_property", "virtual", "thisclass", "unichar", "dbtable", "dbindex", "database_open",
    "dbfield", "uint", "uint32", "uint16", "uint64", "bool", "byte", "int64", "uintptr", "intptr", "intsize",
    "uintsize", "this", "true", "false", "null", "value", "protected"};
/* Words coloured only inside preprocessor lines. */
constexpr std::string_view keywords1[] = {"defined", "warning"};
// Pins the list's length, so adding or removing a word means updating the count.
static_assert(sizeof keywords0 / sizeof keywords0[0] == 116);

// '#' counts as a word byte, so "#include" is one token.
bool IsWordByte(byte c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#';
}
bool IsDigit(byte c) { return c >= '0' && c <= '9'; }
bool IsLetter(byte c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(byte c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsHex(byte c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Linear scan, exact and case-sensitive.
bool Listed(const std::string_view * list, size_t n, std::string_view word) {
  for (size_t i = 0; i < n; i++)
    if (list[i] == word) return true;
  return false;
}

/* Where an integer with automatic base starting at `from` stops (`from` when none). */
int ParseInteger(const char * text, int count, int from) {
  // Skips spaces and one sign, then reads hex after 0x when a hex digit follows, octal after a
  // leading 0, else decimal. "0x1F;" stops at 4, "089" at 1, and "+" alone returns from.
  int p = from;
  while (p < count && IsSpace((byte)text[p])) p++;
  if (p < count && (text[p] == '+' || text[p] == '-')) p++;
  if (p < count && text[p] == '0') {
    if (p + 2 < count && (text[p + 1] == 'x' || text[p + 1] == 'X') && IsHex((byte)text[p + 2])) {
      p += 2;
      while (p < count && IsHex((byte)text[p])) p++;
      return p;
    }
    p++;
    while (p < count && text[p] >= '0' && text[p] <= '7') p++;
    return p;
  }
  int digits = p;
  while (p < count && IsDigit((byte)text[p])) p++;
  return p > digits ? p : from;
}

/* Where a decimal floating-point number starting at `from` stops (`from` when none). */
int ParseFloat(const char * text, int count, int from) {
  // Digits on either side of one dot count; an exponent is taken only when digits follow it.
  // "1.5e+3x" stops at 6, "1e" at 1, and "." alone returns from.
  int p = from;
  while (p < count && IsSpace((byte)text[p])) p++;
  if (p < count && (text[p] == '+' || text[p] == '-')) p++;
  int digits = 0;
  while (p < count && IsDigit((byte)text[p])) p++, digits++;
  if (p < count && text[p] == '.') {
    int q = p + 1, fraction = 0;
    while (q < count && IsDigit((byte)text[q])) q++, fraction++;
    if (digits || fraction) p = q, digits += fraction;
  }
  if (!digits) return from;
  if (p < count && (text[p] == 'e' || text[p] == 'E')) {
    int q = p + 1;
    if (q < count && (text[q] == '+' || text[q] == '-')) q++;
    if (q < count && IsDigit((byte)text[q])) {
      while (q < count && IsDigit((byte)text[q])) q++;
      p = q;
    }
  }
  return p;
}

}  // namespace

// Only the fields carried between lines live in the box's bits; StartSyntaxLine resets the rest.
SyntaxState StoredSyntaxState(Instance * self) {
  SyntaxState s{};
  s.inMultiLineComment = Has(self, Bits::inMultiLineComment);
  s.inPrep = Has(self, Bits::inPrep);
  s.escaped = Has(self, Bits::escaped);
  s.continuedSingleLineComment = Has(self, Bits::continuedSingleLineComment);
  s.wasInMultiLine = Has(self, Bits::wasInMultiLine);
  return s;
}

void StoreSyntaxState(Instance * self, const SyntaxState & s) {
  EditBox::SetBit(self, Bits::inMultiLineComment, s.inMultiLineComment);
  EditBox::SetBit(self, Bits::inPrep, s.inPrep);
  EditBox::SetBit(self, Bits::escaped, s.escaped);
  EditBox::SetBit(self, Bits::continuedSingleLineComment, s.continuedSingleLineComment);
  EditBox::SetBit(self, Bits::wasInMultiLine, s.wasInMultiLine);
}

void StartSyntaxLine(SyntaxState & s) {
  // A preprocessor line continues only past a line that ended escaped, and a // comment only when
  // continuedSingleLineComment says so.
  s.inPrep = s.inPrep && s.escaped;
  s.escaped = false;
  s.inSingleLineComment = s.continuedSingleLineComment;
  s.inQuotes = s.inString = s.lastWasStar = false;
  s.firstWord = true;
}

void EndSyntaxLine(SyntaxState & s, const EditLine * line) {
  // A // comment carries on to the next line when its own line ends with a backslash.
  s.continuedSingleLineComment = s.inSingleLineComment && line && line->count > 0 &&
                                 line->buffer[line->count - 1] == '\\';
}

int TokenEnd(const EditLine * line, int pos) {
  // Needs pos inside the line. Blanks and word bytes form runs, and any other byte stands alone:
  // "x+=1" gives x, +, = and 1.
  byte c = (byte)line->buffer[pos];
  int end = pos + 1;
  if (c == ' ' || c == '\t') {
    while (end < line->count && (line->buffer[end] == ' ' || line->buffer[end] == '\t')) end++;
  } else if (IsWordByte(c)) {
    while (end < line->count && IsWordByte((byte)line->buffer[end])) end++;
  }
  return end;
}

WordColor ClassifyWord(const SyntaxState & state, const EditLine * line, int start, int end, bool colouring,
                       SyntaxState & after, int & wordEnd) {
  // Returns the colour and, through after and wordEnd, the state following the token and where the
  // token really ends, which for numbers may be past end. Without colouring, everything is text.
  after = state;
  wordEnd = end;
  const char * text = line->buffer;
  int count = line->count;
  byte c = (byte)text[start];
  bool single = end - start == 1;
  if (!colouring) {
    after.escaped = false;
    after.firstWord = false;
    return WordColor::text;
  }
  bool inComment = state.inSingleLineComment || state.inMultiLineComment;
  bool inLiteral = state.inQuotes || state.inString;
  // The base colour comes from the state before the token.
  WordColor colour = inComment        ? WordColor::comment
                     : state.inQuotes ? WordColor::charLiteral
                     : state.inString ? WordColor::stringLiteral
                     : state.inPrep   ? WordColor::preprocessor
                                      : WordColor::text;
  byte next = start + 1 < count ? (byte)text[start + 1] : 0;
  if (single && c == '/') {
    if (inComment || inLiteral) {
      if (state.lastWasStar) after.inMultiLineComment = false;
    } else if (next == '/') {
      after.inSingleLineComment = true;
      colour = WordColor::comment;
    } else if (next == '*') {
      after.inMultiLineComment = true;
      colour = WordColor::comment;
    }
  } else if (single && c == '*') {
    after.lastWasStar = state.wasInMultiLine;
  } else if (single && c == '"' && !inComment && !state.inQuotes) {
    if (!state.inString) {
      after.inString = true;
      colour = WordColor::stringLiteral;
    } else if (!state.escaped) {
      after.inString = false;
    }
  } else if (single && c == '\'' && !inComment && !state.inString) {
    if (!state.inQuotes) {
      after.inQuotes = true;
      colour = WordColor::charLiteral;
    } else if (!state.escaped) {
      after.inQuotes = false;
    }
  } else if (single && c == '\\') {
    after.escaped = !state.escaped;
  } else if (!inComment && !inLiteral) {
    bool number = false;
    if (IsDigit(c) || (c == '.' && IsDigit(next))) {
      /* The first dot from the word's start, used when inside the word or right after it. */
      const void * found = memchr(text + start, '.', (size_t)(count - start));
      // The first dot from the word's start counts only inside the word or right after it; right
      // after, the float scan starts past it. For "1.5", the token "1" gives s 3 and one number
      // ending at 3; "1.5f" ends at 4 with its suffix.
      int dot = found ? (int)((const char *)found - text) : -1;
      if (dot > end) dot = -1;
      int s = dot < 0 ? ParseInteger(text, count, start) : ParseFloat(text, count, dot == end ? dot + 1 : start);
      if (s != start) {
        byte at = s < count ? (byte)text[s] : 0;
        byte afterF = s + 1 < count ? (byte)text[s + 1] : 0;
        if (dot >= 0 && at == 'f' && !IsLetter(afterF) && !IsDigit(afterF) && afterF != '_') {
          wordEnd = s + 1;
          number = true;
        } else if (!IsLetter(at) && at != '_') {
          if (s > wordEnd) wordEnd = s;
          number = true;
        } else {
          // A number running into a letter or '_' is not one, so "12abc" stays a word.
          byte afterDot = dot >= 0 && dot + 1 < count ? (byte)text[dot + 1] : 0;
          number = dot > start && (IsLetter(afterDot) || afterDot == '_');
        }
      }
      if (number) colour = WordColor::number;
    }
    if (!number) {
      // '#' as a line's first token starts a preprocessor line; leading blanks clear firstWord
      // first, so an indented '#' does not. keywords0 wins over that colour, so "#include" gets
      // keyword0 while inPrep stays set.
      if (c == '#' && state.firstWord) {
        after.inPrep = true;
        colour = WordColor::preprocessor;
      }
      std::string_view word(text + start, (size_t)(end - start));
      if (Listed(keywords0, sizeof keywords0 / sizeof keywords0[0], word))
        colour = WordColor::keyword0;
      else if (after.inPrep && c != '#' && Listed(keywords1, sizeof keywords1 / sizeof keywords1[0], word))
        colour = WordColor::keyword1;
    }
  }
  // Per-token flags: escaped survives only a backslash, lastWasStar only a '*', and wasInMultiLine
  // records whether this token began inside a multi-line comment.
  if (!(single && c == '\\')) after.escaped = false;
  if (!(single && c == '*')) after.lastWasStar = false;
  after.wasInMultiLine = state.inMultiLineComment;
  after.firstWord = false;
  return colour;
}

void RunSyntaxLine(SyntaxState & s, const EditLine * line) {
  StartSyntaxLine(s);
  // Blank runs clear escaped and firstWord without being classified; pos always advances at least
  // one byte.
  for (int pos = 0; line && pos < line->count;) {
    int end = TokenEnd(line, pos);
    byte c = (byte)line->buffer[pos];
    if (c == ' ' || c == '\t') {
      s.escaped = false;
      s.firstWord = false;
      pos = end;
      continue;
    }
    SyntaxState after;
    int wordEnd = end;
    ClassifyWord(s, line, pos, end, true, after, wordEnd);
    s = after;
    pos = wordEnd > pos ? wordEnd : pos + 1;
  }
  EndSyntaxLine(s, line);
}

// Leaves in the box's bits the state at the start of the view line. It runs from the first line on
// reset or without from, otherwise from `from` with the stored bits. Those bits describe the
// previous view line's start, so they only fit when from is that line. A null view line runs to
// the end.
void UpdateSyntaxState(Instance * self, EditLine * from, bool reset) {
  Model * d = D(self);
  if (!Has(self, Bits::syntax)) return;
  SyntaxState s{};
  EditLine * line = FirstLine(self);
  if (!reset && from) {
    s = StoredSyntaxState(self);
    line = from;
  }
  for (; line && line != d->viewLine; line = line->next) RunSyntaxLine(s, line);
  StoreSyntaxState(self, s);
}

}  // namespace zovra::gui::controls::edit
