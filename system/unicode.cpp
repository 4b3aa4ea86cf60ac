/* The Unicode module: general categories of code points, their database, the run of letters and
 * digits, lower case by the system's mapping, and the module's registration (the conversions are
 * in unicodeConversions.cpp).
 *
 * The database is a tree of ranges read from the data file once, when the module's instances are
 * made, and only read afterwards (from any thread, without a lock). The file comes from outside
 * the program's code, so each line is checked: a line that does not fit the form, names no known
 * category or overlaps a range read before is skipped.
 */
#include <array>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/textConversion.h"
#include "system/date.h"
#include "system/file.h"
#include "system/fileOpen.h"
#include "system/unicode.h"

namespace zovra::sys {

namespace {

/* ORDER CharCategory: the two-letter abbreviations by value. */
constexpr const char * abbreviations[CHAR_CATEGORY_COUNT] = {
    "none", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn", "Lu",
    "Ll",   "Lt", "Lm", "Lo", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So"};

/* The categories of U+0000 to U+007F, as the Unicode Character Database gives them. */
constexpr std::array<CharCategory, 128> AsciiCategories() {
  // The table starts zeroed, which is CharCategory none; the calls below give each of the 128 code
  // points a category, none stays none.
  std::array<CharCategory, 128> table{};
  // Sets every code point from `from` to `to` inclusive; a single code point is passed as equal
  // bounds.
  auto set = [&](int from, int to, CharCategory category) {
    for (int c = from; c <= to; c++) table[(size_t)c] = category;
  };
  using enum CharCategory;
  set(0x00, 0x1F, Cc);
  set(0x7F, 0x7F, Cc);
  set(0x20, 0x20, Zs);
  // These are the lone ASCII Po marks; the list skips 0x24, 0x28, 0x29, 0x2B and 0x2D, which are
  // set as Sc, Ps, Pe, Sm and Pd below.
  for (int c : {0x21, 0x22, 0x23, 0x25, 0x26, 0x27, 0x2A, 0x2C, 0x2E, 0x2F, 0x3A, 0x3B, 0x3F, 0x40, 0x5C})
    set(c, c, Po);
  set(0x24, 0x24, Sc);
  for (int c : {0x28, 0x5B, 0x7B}) set(c, c, Ps);
  for (int c : {0x29, 0x5D, 0x7D}) set(c, c, Pe);
  for (int c : {0x2B, 0x3C, 0x3D, 0x3E, 0x7C, 0x7E}) set(c, c, Sm);
  set(0x2D, 0x2D, Pd);
  set(0x30, 0x39, Nd);
  set(0x41, 0x5A, Lu);
  for (int c : {0x5E, 0x60}) set(c, c, Sk);
  set(0x5F, 0x5F, Pc);
  set(0x61, 0x7A, Ll);
  return table;
}
// Built at compile time, so GetCharCategory answers U+0000 to U+007F without the database, even
// before it is made or when its file failed to load.
constexpr std::array<CharCategory, 128> asciiCategories = AsciiCategories();

/* The one database of the process. */
Instance * globalDatabase = nullptr;

/* Bytes of one line of the data file read at a time (longer lines are read in pieces, which do
   not fit the form). */
constexpr int LINE_SIZE = 1024;

/* Overlapping ranges are equal: a single code point finds the range holding it. */
int CompareRanges(BinaryTree *, uintptr_t a, uintptr_t b) {
  // Both keys are UnicodeRange pointers stored as integers, the form the tree keeps in
  // BTNode::key.
  const auto * x = reinterpret_cast<const UnicodeRange *>(a);
  const auto * y = reinterpret_cast<const UnicodeRange *>(b);
  // For example, key {0x41, 0x41} against range {0x41, 0x5A}: neither test holds, so 0 is returned
  // and Find stops on that range.
  if (x->start > y->end) return 1;
  if (x->end < y->start) return -1;
  return 0;
}

// Installed as the tree's FreeKey, so each range allocated in UnicodeDatabase_Load goes with its
// node when the tree is freed.
void FreeRange(void * range) { eSystem_Delete(range); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

/* A hexadecimal code point at `text` (at most 8 digits); false when none starts there. */
bool ReadCodePoint(const char * text, uint * value, const char ** end) {
  // strtoul would accept leading spaces or a sign; checking the first character first keeps those
  // lines out.
  if (!IsHexDigit(*text)) return false;
  char * stop = nullptr;
  // The value is taken before the length check below, so a run of more than 8 digits is refused
  // whatever strtoul gave for it.
  const unsigned long read = strtoul(text, &stop, 16);
  if (stop - text > 8) return false;
  *value = (uint)read;
  *end = stop;
  return true;
}

/* The range of one line, or false when the line is not one. */
bool ParseLine(const char * line, UnicodeRange * range) {
  // Empty lines and '#' comment lines carry no range.
  if (!line[0] || line[0] == '#') return false;
  const char * at = nullptr;
  if (!ReadCodePoint(line, &range->start, &at)) return false;
  range->end = range->start;
  // "0041..005A" reads a second code point as the end; without ".." the range is the single start
  // code point.
  if (at[0] == '.' && at[1] == '.' && !ReadCodePoint(at + 2, &range->end, &at)) return false;
  // A reversed range such as "005A..0041" is refused, so CompareRanges can rely on start <= end.
  if (range->end < range->start) return false;
  const char * semicolon = strchr(at, ';');
  // The semicolon and the three bytes after it must be non-NUL, so reading the two category
  // letters never runs past the line's end.
  if (!semicolon || !semicolon[1] || !semicolon[2] || !semicolon[3]) return false;
  // The category is the two bytes after the semicolon and one byte more; for "00C0..00D6 ; Lu"
  // that is "Lu", giving start 0xC0, end 0xD6, category Lu.
  const char name[3] = {semicolon[2], semicolon[3], '\0'};
  // The search starts at 1, so "none" never names a category; an unknown pair leaves the line
  // refused.
  for (int c = 1; c < CHAR_CATEGORY_COUNT; c++) {
    if (!strcmp(name, abbreviations[c])) {
      range->category = (CharCategory)c;
      return true;
    }
  }
  return false;
}

bool IsLetterOrDigit(unichar ch) { return CharMatchCategories(ch, letters | numbers); }

/* The date texts' word splitter asks for letters and digits. */
DateCharKind DateCharKindOf(unichar ch) {
  // Category n becomes bit n, the layout of CharCategories; none (0) is bit 0, outside both
  // letters and numbers, so it gives other.
  const CharCategories category = 1u << (int)GetCharCategory(ch);
  if (category & letters) return DateCharKind::letter;
  if (category & numbers) return DateCharKind::digit;
  return DateCharKind::other;
}

}  // namespace

bool UnicodeDatabase_Load(Instance * database, const char * fileName) {
  // Returns false only when the file cannot be opened; a file whose lines all fail still returns
  // true with the tree unchanged.
  Instance * file = FileOpen(fileName, FileOpenMode::read);
  if (!file) return false;
  // This reference is dropped after the last line is read, which ends the file's life there.
  eInstance_IncRef(file);
  BinaryTree & tree = UnicodeDatabase::Of(database)->ranges;
  char line[LINE_SIZE];
  // Each call fills at most LINE_SIZE bytes; a longer line arrives in pieces, and a piece that
  // does not begin with a code point fails ParseLine.
  while (File_GetLine(file, line, sizeof line)) {
    UnicodeRange parsed;
    if (!ParseLine(line, &parsed)) continue;
    auto * range = static_cast<UnicodeRange *>(eSystem_New(sizeof(UnicodeRange)));
    // Zeroed so the node enters the tree with no links set.
    auto * node = static_cast<BTNode *>(eSystem_New0(sizeof(BTNode)));
    if (range && node) {
      *range = parsed;
      node->key = reinterpret_cast<uintptr_t>(range);
      /* An overlapping range is refused: the earlier one wins. */
      if (tree.Add(node)) continue;
    }
    // Reached when an allocation failed or Add refused an overlapping range; what was allocated
    // for this line is freed.
    eSystem_Delete(range);
    eSystem_Delete(node);
  }
  eInstance_DecRef(file);
  // Always true after the open succeeded, whatever number of ranges were kept.
  return true;
}

bool UnicodeDatabase::Construct(Instance * self) {
  BinaryTree & tree = Of(self)->ranges;
  // CompareKey and FreeKey must be set before the load below, which adds nodes through them.
  tree.CompareKey = CompareRanges;
  tree.FreeKey = FreeRange;
  // The result is ignored: a database whose file is missing is still made, with no ranges, so
  // non-ASCII code points then get none.
  UnicodeDatabase_Load(self, UNICODE_DATA_FILE);
  return true;
}

// Frees every node and, through FreeRange, every range.
void UnicodeDatabase::Destruct(Instance * self) { Of(self)->ranges.Free(); }

CharCategory GetCharCategory(unichar ch) {
  // ASCII comes from the compiled table; the database is asked only above U+007F.
  if (ch <= 0x7F) return asciiCategories[ch];
  // Before CreateUnicodeModuleInstances or after DestroyUnicodeModuleInstances, every non-ASCII
  // code point is none.
  if (!globalDatabase) return CharCategory::none;
  // A one-code-point range compares equal to whichever stored range holds ch, so Find returns that
  // range's node.
  const UnicodeRange key = {ch, ch, CharCategory::none};
  const BTNode * node = UnicodeDatabase::Of(globalDatabase)->ranges.Find(reinterpret_cast<uintptr_t>(&key));
  return node ? reinterpret_cast<const UnicodeRange *>(node->key)->category : CharCategory::none;
}

// Shifts the mask right by the category's value and tests bit 0; for 'A' (Lu, 15) the result is
// bit 15 of `categories`.
bool CharMatchCategories(unichar ch, CharCategories categories) { return (categories >> (int)GetCharCategory(ch)) & 1; }

unichar FoldCase(unichar ch) {
  // ASCII is folded here without a system call: 'A' (0x41) gives 'a' (0x61).
  if (ch < 0x80) return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch;
  // Values beyond U+10FFFF and lone surrogates have no UTF-16 form to map, so they come back
  // unchanged.
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return ch;
  wchar_t units[2], lower[2];
  // Code points above U+FFFF take a surrogate pair, using LEAD_OFFSET for the first unit and
  // 0xDC00 plus the low 10 bits for the second.
  const int n = ch > 0xFFFF ? 2 : 1;
  if (n == 2) {
    units[0] = (wchar_t)((ch >> 10) + LEAD_OFFSET);
    units[1] = (wchar_t)(0xDC00 + (ch & 0x3FF));
  } else {
    units[0] = (wchar_t)ch;
  }
  /* Simple case mapping keeps the number of UTF-16 units; anything else is left alone. */
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, units, n, lower, 2, nullptr, nullptr, 0) != n) return ch;
  // A pair is joined back with SURROGATE_OFFSET; a single unit is the result as it stands, e.g.
  // U+00C9 gives U+00E9.
  return n == 2 ? ((unichar)lower[0] << 10) + lower[1] + SURROGATE_OFFSET : (unichar)lower[0];
}

bool GetAlNum(const char ** input, char * string, int max) {
  // Null pointers or no room for even the terminator leave everything untouched.
  if (!input || !*input || !string || max < 1) return false;
  const char * p = *input;
  // An empty input gives an empty string and false, with the input pointer unmoved.
  if (!*p) {
    string[0] = '\0';
    return false;
  }
  int length = 0;
  // Skips characters that are neither letters nor digits, keeping `length` as the byte count of
  // the character found.
  for (;;) {
    const unichar ch = UTF8GetChar(p, &length);
    // Input with no letter or digit ends here: the input is moved to its end and false returned.
    if (!ch) {
      *input = p;
      return false;
    }
    if (IsLetterOrDigit(ch)) break;
    p += length;
  }
  // Start of the run, the base for moving the input past what was copied.
  const char * run = p;
  int copied = 0;
  for (;;) {
    /* The current character's bytes, as many as fit (a character may be cut). */
    int i = 0;
    // Copies at most max - 1 bytes in all, keeping one for the terminator.
    for (; i < length && copied < max - 1; i++) string[copied++] = p[i];
    // The buffer filled inside this character: the run stops with the bytes copied so far.
    if (i < length) break;
    p += length;
    const unichar next = UTF8GetChar(p, &length);
    // The run ends at the first character that is not a letter or digit, or at the end of input.
    if (!next || !IsLetterOrDigit(next)) break;
  }
  // Input resumes right after the last copied byte: for "  ab1-c" and max 10 the string is "ab1"
  // and the input points at "-c"; with max 3 it is "ab" and the input points at "1-c".
  string[copied] = '\0';
  *input = run + copied;
  return true;
}

/* ---- Registration ---- */

namespace {

/* ORDER LineBreakClass */
struct LineBreakClassClass : RuntimeClass<LineBreakClassClass> {
  // Private to the module, unlike the category classes below.
  static constexpr ClassDeclaration declaration{"zovra::sys::LineBreakClass", "", enumClass, privateAccess};
  static constexpr EnumEntry values[] = {
      {"OP", 0},  {"CL", 1},  {"QU", 2},  {"GL", 3},  {"NS", 4},  {"EX", 5},  {"SY", 6},  {"IS", 7},
      {"PR", 8},  {"PO", 9},  {"NU", 10}, {"AL", 11}, {"ID", 12}, {"IN", 13}, {"HY", 14}, {"BA", 15},
      {"BB", 16}, {"B2", 17}, {"ZW", 18}, {"CM", 19}, {"WJ", 20}, {"H2", 21}, {"H3", 22}, {"JL", 23},
      {"JV", 24}, {"JT", 25}, {"SA", 26}, {"SG", 27}, {"SP", 28}, {"CR", 29}, {"LF", 30}, {"BK", 31}};
};

/* ORDER CharCategory: each value under its abbreviation, then under its long name. */
struct CharCategoryClass : RuntimeClass<CharCategoryClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::CharCategory", "", enumClass, publicAccess};
  // Each value appears under its two-letter abbreviation and under its long name, so either
  // spelling gives the same value.
  static constexpr EnumEntry values[] = {{"none", 0},
                                         {"Mn", 1},
                                         {"markNonSpacing", 1},
                                         {"Mc", 2},
                                         {"markSpacing", 2},
                                         {"Me", 3},
                                         {"markEnclosing", 3},
                                         {"Nd", 4},
                                         {"numberDecimalDigit", 4},
                                         {"Nl", 5},
                                         {"numberLetter", 5},
                                         {"No", 6},
                                         {"numberOther", 6},
                                         {"Zs", 7},
                                         {"separatorSpace", 7},
                                         {"Zl", 8},
                                         {"separatorLine", 8},
                                         {"Zp", 9},
                                         {"separatorParagraph", 9},
                                         {"Cc", 10},
                                         {"otherControl", 10},
                                         {"Cf", 11},
                                         {"otherFormat", 11},
                                         {"Cs", 12},
                                         {"otherSurrogate", 12},
                                         {"Co", 13},
                                         {"otherPrivateUse", 13},
                                         {"Cn", 14},
                                         {"otherNotAssigned", 14},
                                         {"Lu", 15},
                                         {"letterUpperCase", 15},
                                         {"Ll", 16},
                                         {"letterLowerCase", 16},
                                         {"Lt", 17},
                                         {"letterTitleCase", 17},
                                         {"Lm", 18},
                                         {"letterModifier", 18},
                                         {"Lo", 19},
                                         {"letterOther", 19},
                                         {"Pc", 20},
                                         {"punctuationConnector", 20},
                                         {"Pd", 21},
                                         {"punctuationDash", 21},
                                         {"Ps", 22},
                                         {"punctuationOpen", 22},
                                         {"Pe", 23},
                                         {"punctuationClose", 23},
                                         {"Pi", 24},
                                         {"punctuationInitial", 24},
                                         {"Pf", 25},
                                         {"punctuationFinal", 25},
                                         {"Po", 26},
                                         {"punctuationOther", 26},
                                         {"Sm", 27},
                                         {"symbolMath", 27},
                                         {"Sc", 28},
                                         {"symbolCurrency", 28},
                                         {"Sk", 29},
                                         {"symbolModifier", 29},
                                         {"So", 30},
                                         {"symbolOther", 30}};
};

/* ORDER CharCategory: bit n is category n, named by the long names. */
struct CharCategoriesClass : RuntimeClass<CharCategoriesClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::CharCategories", "uint", bitClass, publicAccess};
  // Each entry is a one-bit bool at position n, the same bit GetCharCategory's value n selects in
  // CharMatchCategories and DateCharKindOf.
  static constexpr BitField bits[] = {{"none", "bool", 1, 0},
                                      {"markNonSpacing", "bool", 1, 1},
                                      {"markSpacing", "bool", 1, 2},
                                      {"markEnclosing", "bool", 1, 3},
                                      {"numberDecimalDigit", "bool", 1, 4},
                                      {"numberLetter", "bool", 1, 5},
                                      {"numberOther", "bool", 1, 6},
                                      {"separatorSpace", "bool", 1, 7},
                                      {"separatorLine", "bool", 1, 8},
                                      {"separatorParagraph", "bool", 1, 9},
                                      {"otherControl", "bool", 1, 10},
                                      {"otherFormat", "bool", 1, 11},
                                      {"otherSurrogate", "bool", 1, 12},
                                      {"otherPrivateUse", "bool", 1, 13},
                                      {"otherNotAssigned", "bool", 1, 14},
                                      {"letterUpperCase", "bool", 1, 15},
                                      {"letterLowerCase", "bool", 1, 16},
                                      {"letterTitleCase", "bool", 1, 17},
                                      {"letterModifier", "bool", 1, 18},
                                      {"letterOther", "bool", 1, 19},
                                      {"punctuationConnector", "bool", 1, 20},
                                      {"punctuationDash", "bool", 1, 21},
                                      {"punctuationOpen", "bool", 1, 22},
                                      {"punctuationClose", "bool", 1, 23},
                                      {"punctuationInitial", "bool", 1, 24},
                                      {"punctuationFinal", "bool", 1, 25},
                                      {"punctuationOther", "bool", 1, 26},
                                      {"symbolMath", "bool", 1, 27},
                                      {"symbolCurrency", "bool", 1, 28},
                                      {"symbolModifier", "bool", 1, 29},
                                      {"symbolOther", "bool", 1, 30}};
};

/* ORDER PredefinedCharCategories */
struct PredefinedCharCategoriesClass : RuntimeClass<PredefinedCharCategoriesClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::PredefinedCharCategories", "zovra::sys::CharCategories",
                                                enumClass, publicAccess};
  // Its base is CharCategories, so each value is a mask of category bits, not a single category.
  static constexpr EnumEntry values[] = {
      {"none", (int)noneCategories},     {"marks", (int)marks},     {"numbers", (int)numbers},
      {"separators", (int)separators},   {"others", (int)others},   {"letters", (int)letters},
      {"punctuation", (int)punctuation}, {"symbols", (int)symbols}, {"connector", (int)connector}};
};

struct RangeClass : RuntimeClass<RangeClass> {
  static constexpr ClassDeclaration declaration{"unicode_zc}zovra::sys::Range", "", structClass, privateAccess};
  using Data = UnicodeRange;
  // Describes UnicodeRange's three fields so the run-time type matches the ranges the database
  // tree holds.
  static void Describe(ClassBuilder<RangeClass> & c) {
    c.Member("start", "uint", &Data::start);
    c.Member("end", "uint", &Data::end);
    c.Member("category", "zovra::sys::CharCategory", &Data::category);
  }
};

// One published global function: its run-time name, its prototype text and its entry point.
struct Function {
  const char * name;
  const char * prototype;
  void * function;
};

/* ORDER Unicode module: the conversions, then (after the classes) GetAlNum, then (after the
   database classes) the category functions. */
const Function conversions[] = {
    {"zovra::sys::UTF8toISO8859_1", "int zovra::sys::UTF8toISO8859_1(char * source, char * dest, int max)",
     zovra::com::AsEntry(UTF8toISO8859_1)},
    {"zovra::sys::UTF8toUTF16Len", "uint16 * zovra::sys::UTF8toUTF16Len(char * source, int byteCount, int * wordCount)",
     zovra::com::AsEntry(UTF8toUTF16Len)},
    {"zovra::sys::UTF8toUTF16BufferLen",
     "int zovra::sys::UTF8toUTF16BufferLen(char * source, uint16 * dest, int max, int len)",
     zovra::com::AsEntry(UTF8toUTF16BufferLen)},
    {"zovra::sys::UTF16BEtoUTF8Buffer", "int zovra::sys::UTF16BEtoUTF8Buffer(uint16 * source, byte * dest, int max)",
     zovra::com::AsEntry(UTF16BEtoUTF8Buffer)},
};
// Published on its own, between the classes and the database, as the module's order requires.
const Function alNum = {"zovra::sys::GetAlNum", "bool zovra::sys::GetAlNum(char * * input, char * string, int max)",
                        zovra::com::AsEntry(GetAlNum)};
const Function categoryFunctions[] = {
    {"zovra::sys::GetCharCategory", "zovra::sys::CharCategory zovra::sys::GetCharCategory(zovra::com::unichar ch)",
     zovra::com::AsEntry(GetCharCategory)},
    {"zovra::sys::CharMatchCategories",
     "bool zovra::sys::CharMatchCategories(zovra::com::unichar ch, zovra::sys::CharCategories categories)",
     zovra::com::AsEntry(CharMatchCategories)},
};

// Every function of this module is published with public access.
bool RegisterFunction(const Function & f, Module * module) {
  return zovra::com::PublishFunction(f.name, f.prototype, f.function, module, publicAccess);
}

}  // namespace

void UnicodeDatabase::Describe(ClassBuilder<UnicodeDatabase> & c) {
  c.Member("ranges", "zovra::sys::BinaryTree", &Data::ranges, privateAccess);
}

bool RegisterUnicodeModule(Module * module) {
  bool ok = true;
  // Each call comes before "&& ok", so a failed registration does not skip the ones after it; the
  // result is false if any failed.
  for (const Function & f : conversions) ok = RegisterFunction(f, module) && ok;
  // Classes are registered in the order the module's ORDER note gives, the enumerations before the
  // Range structure and the database.
  ok = RegisterRuntimeClass<LineBreakClassClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<CharCategoryClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<CharCategoriesClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<PredefinedCharCategoriesClass>(module) != nullptr && ok;
  ok = RegisterFunction(alNum, module) && ok;
  ok = RegisterRuntimeClass<RangeClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<UnicodeDatabase>(module) != nullptr && ok;
  for (const Function & f : categoryFunctions) ok = RegisterFunction(f, module) && ok;
  return ok;
}

void CreateUnicodeModuleInstances() {
  // Does nothing when the database already exists or when UnicodeDatabase was never registered, so
  // it must follow RegisterUnicodeModule and may be called twice.
  if (globalDatabase || !UnicodeDatabase::_class) return;
  globalDatabase = UnicodeDatabase::New();
  if (!globalDatabase) return;
  // The process keeps this reference until DestroyUnicodeModuleInstances drops it.
  eInstance_IncRef(globalDatabase);
  // The date code's classifier is installed only once a database exists, so its answers for
  // non-ASCII come from loaded ranges.
  SetDateCharClassifier(DateCharKindOf);
}

Instance * GetUnicodeDatabase() { return globalDatabase; }

void DestroyUnicodeModuleInstances() {
  // The classifier is removed before the database is released, and the pointer is cleared after,
  // so later lookups give none and a new Create can make a fresh database.
  SetDateCharClassifier(nullptr);
  if (globalDatabase) eInstance_DecRef(globalDatabase);
  globalDatabase = nullptr;
}

}  // namespace zovra::sys
