/* Tests of the string utilities (object/text/stringUtilities.h).
 *
 * The tokenisers by tables of command lines and lists, the command-line escapes character by
 * character; the searches against std::string's find and rfind on random texts and by a table of
 * whole-word cases; the copying functions against their size limit with guard bytes behind the
 * buffer; the value readers and the size printer by tables.
 */
#include "object/text/stringUtilities.h"

#include <gtest/gtest.h>

#include "tests/object/guardedBuffer.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "object/memory/memory.h"

using namespace zovra::sys;

namespace {

// Tokenize writes into the text and leaves the tokens pointing into it, so the text is copied into
// a writable, zero-terminated buffer. The token array gets at least one slot so that data() is
// valid when maxTokens is zero or less. The first count tokens are copied into strings before the
// buffer is freed.
std::vector<std::string> RunTokenize(std::string text, int maxTokens, BackSlashEscaping esc) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  std::vector<char *> tokens(maxTokens > 0 ? maxTokens : 1);
  int count = Tokenize(buffer.data(), maxTokens, tokens.data(), esc);
  return std::vector<std::string>(tokens.begin(), tokens.begin() + count);
}

// Works like RunTokenize but passes a separator set and an on/off backslash flag to TokenizeWith.
std::vector<std::string> RunTokenizeWith(std::string text, int maxTokens, const char * tokenizers,
                                         bool escapeBackSlashes) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  std::vector<char *> tokens(maxTokens > 0 ? maxTokens : 1);
  int count = TokenizeWith(buffer.data(), maxTokens, tokens.data(), tokenizers, escapeBackSlashes);
  return std::vector<std::string>(tokens.begin(), tokens.begin() + count);
}

typedef std::vector<std::string> Tokens;

}  // namespace

// In forArgsPassing mode, a backslash before a space or a quote drops out, while one before d or f
// stays, as in C:\dir\file.txt. Tabs do not separate. Quotes inside a token join its parts, so
// ab"c d"e gives "abc de". In "C:\dir\" x the escaped quote does not close the string, so the
// token runs to the end. With none, backslashes stay and quotes still group. With all, every
// backslash escapes except a trailing one.
TEST(StringUtilitiesTokenize, SplitsByTable) {
  const auto none = BackSlashEscaping::none, all = BackSlashEscaping::all, args = BackSlashEscaping::forArgsPassing;
  struct Case {
    const char * text;
    BackSlashEscaping esc;
    Tokens expected;
  } cases[] = {
      {R"(prog.exe "a b" c\ d "e\"f")", args, {"prog.exe", "a b", "c d", "e\"f"}},
      {R"(a "" b)", args, {"a", "", "b"}},
      {"  a  b  ", args, {"a", "b"}},
      {"a\tb", args, {"a\tb"}},
      {R"(ab"c d"e f)", args, {"abc de", "f"}},
      {R"("unclosed quote)", args, {"unclosed quote"}},
      {R"(C:\dir\file.txt)", args, {R"(C:\dir\file.txt)"}},
      {R"("C:\dir\" x)", args, {R"(C:\dir" x)"}},
      {R"("a\ b")", args, {R"(a\ b)"}},
      {R"(a\\ b)", args, {R"(a\ b)"}},
      {R"(a\ b "c\"d")", none, {R"(a\)", "b", R"(c\d)"}},
      {R"(a\ b\"c\\d)", all, {R"(a b"c\d)"}},
      {R"(a\)", all, {R"(a\)"}},
      {"", args, {}},
      {"   ", args, {}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RunTokenize(c.text, 16, c.esc), c.expected);
  }
}

// Every ASCII code from 1 to 127 is tried in x\<ch>y. Outside quotes the backslash drops only
// before the listed characters. Inside quotes it drops only before a double quote.
TEST(StringUtilitiesTokenize, ArgsPassingEscapesExactlyTheListedCharacters) {
  const std::string escaped = " !\"%&'()+,;=[]^`{}~";
  for (int ch = 1; ch < 128; ch++) {
    SCOPED_TRACE(ch);
    std::string text = std::string("x\\") + (char)ch + "y";
    bool listed = escaped.find((char)ch) != std::string::npos;
    Tokens tokens = RunTokenize(text, 4, BackSlashEscaping::forArgsPassing);
    if (listed)
      EXPECT_EQ(tokens, Tokens{std::string("x") + (char)ch + "y"});
    else
      EXPECT_EQ(tokens, Tokens{text});
    // Inside quotes only the double quote is escaped.
    std::string quoted = "\"" + text + "\"";
    Tokens inside = RunTokenize(quoted, 4, BackSlashEscaping::forArgsPassing);
    if (ch == '"')
      EXPECT_EQ(inside, Tokens{"x\"y"});
    else
      EXPECT_EQ(inside, Tokens{text});
  }
}

TEST(StringUtilitiesTokenize, StopsAfterMaxTokensLeavingTheRest) {
  char text[] = "a \"b c\" d e";
  char * tokens[2];
  // With room for two tokens Tokenize stops after "b c", leaving the rest untouched. Index 8 is
  // the d after the closing quote and space, so text + 8 still reads "d e".
  ASSERT_EQ(Tokenize(text, 2, tokens, BackSlashEscaping::forArgsPassing), 2);
  EXPECT_STREQ(tokens[0], "a");
  EXPECT_STREQ(tokens[1], "b c");
  EXPECT_STREQ(text + 8, "d e");
  EXPECT_EQ(Tokenize(text, 0, tokens, BackSlashEscaping::none), 0);
}

// Runs of separators are skipped, and only an empty quoted pair yields an empty token. A quote
// that opens a token groups up to the closing quote and ends the token there: "ab"cd,e gives ab
// and cd. A quote in the middle of a token is kept literally but still shields the separators it
// encloses. With escaping on, backslash-comma keeps the comma and a trailing backslash stays.
TEST(StringUtilitiesTokenizeWith, SplitsByTable) {
  struct Case {
    const char * text;
    bool escape;
    Tokens expected;
  } cases[] = {
      {"a, b,,c", false, {"a", "b", "c"}},
      {",, a ,", false, {"a"}},
      {R"("x, y",z)", false, {"x, y", "z"}},
      {R"("",z)", false, {"", "z"}},
      {R"(ab"c, d"e,f)", false, {R"(ab"c, d"e)", "f"}},
      {R"("ab"cd,e)", false, {"ab", "cd", "e"}},
      {R"("a,b)", false, {"a,b"}},
      {R"(a\,b,c)", true, {"a,b", "c"}},
      {R"("a\"b",c)", true, {"a\"b", "c"}},
      {R"(a\,b)", false, {R"(a\)", "b"}},
      {R"(a\)", true, {R"(a\)"}},
      {"", false, {}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RunTokenizeWith(c.text, 16, ", ", c.escape), c.expected);
  }
  // A limit of two tokens stops before c.
  EXPECT_EQ(RunTokenizeWith("a;b;c", 2, ";", false), (Tokens{"a", "b"}));
}

TEST(StringUtilitiesSearch, AgreesWithStdFindOnRandomTexts) {
  // A fixed seed keeps the 2000 rounds the same on every run. The small alphabet with a space, an
  // underscore and both cases makes matches frequent.
  std::mt19937 random(7);
  const char alphabet[] = "ab_ A";
  auto randomText = [&](size_t maxLength) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char & ch : text) ch = alphabet[random() % 5];
    return text;
  };
  for (int round = 0; round < 2000; round++) {
    std::string text = randomText(12), sub = randomText(3);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    char * base = buffer.data();
    int start = (int)(random() % (text.size() + 1));
    int maxLen = (int)(random() % (text.size() + 3));
    SCOPED_TRACE("text '" + text + "' sub '" + sub + "' start " + std::to_string(start) + " maxLen " +
                 std::to_string(maxLen));

    size_t found = text.find(sub, start);
    char * expected = found == std::string::npos ? nullptr : base + found;
    // Without whole-word matching, SearchString must equal std::string::find from start. An empty
    // sub is found at start itself.
    EXPECT_EQ(SearchString(base, start, sub.c_str(), true, false), expected);

    // RSearchString finds the last match lying wholly within the first min(maxLen, length)
    // characters. For "abab", sub "ab" and maxLen 3, the limit is 3 and rfind from 1 gives 0.
    // maxLen can exceed the text by two, to check the clamp.
    size_t limit = std::min((size_t)maxLen, text.size());
    expected = nullptr;
    if (sub.size() <= limit) {
      found = text.rfind(sub, limit - sub.size());
      if (found != std::string::npos) expected = base + found;
    }
    EXPECT_EQ(RSearchString(base, sub.c_str(), maxLen, true, false), expected);
  }
}

// Under whole-word matching, "barfoo" and "foo_x" fail, so underscores and letters both count as
// word characters. "(b)" matches inside a(b)c and ".y" inside x.y, so the table requires a
// boundary check only on a sub end that is a word character. ".y" fails in x.yz because z follows.
// An empty sub is found at 0 forward and at the length, 3, backward.
TEST(StringUtilitiesSearch, MatchesCaseAndWholeWordsByTable) {
  struct Case {
    const char * buffer;
    const char * subStr;
    bool matchCase, matchWord;
    int forward, backward; /* offsets found by SearchString from 0 and RSearchString; -1 none */
  } cases[] = {
      {"Foo foo", "foo", true, false, 4, 4},   {"Foo foo", "FOO", false, false, 0, 4},
      {"foobar foo", "foo", true, true, 7, 7}, {"barfoo", "foo", true, true, -1, -1},
      {"foo_x", "foo", true, true, -1, -1},    {"foo", "foo", true, true, 0, 0},
      {"a(b)c", "(b)", true, true, 1, 1},      {"x.y", ".y", true, true, 1, 1},
      {"x.yz", ".y", true, true, -1, -1},      {"abc", "", true, false, 0, 3},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(std::string(c.buffer) + " / " + c.subStr);
    char * buffer = const_cast<char *>(c.buffer);
    char * forward = SearchString(buffer, 0, c.subStr, c.matchCase, c.matchWord);
    char * backward = RSearchString(buffer, c.subStr, (int)strlen(c.buffer), c.matchCase, c.matchWord);
    EXPECT_EQ(forward ? forward - buffer : -1, c.forward);
    EXPECT_EQ(backward ? backward - buffer : -1, c.backward);
  }
  char text[] = "abc";
  EXPECT_EQ(SearchString(nullptr, 0, "a", true, false), nullptr);
  EXPECT_EQ(SearchString(text, 0, nullptr, true, false), nullptr);
  // Starting past the end of the three-character text finds nothing, even for an empty sub.
  EXPECT_EQ(SearchString(text, 4, "", true, false), nullptr);
  EXPECT_EQ(RSearchString(nullptr, "a", 3, true, false), nullptr);
}

// Each function is run both into a separate buffer and in place, and must give the same text and
// return the output. Only spaces are trimmed, not tabs. StripQuotes removes at most one leading
// and one trailing quote, so three quotes leave one and a lone quote leaves nothing.
TEST(StringUtilitiesTrim, CopiesByTable) {
  struct Case {
    char * (*function)(const char *, char *);
    const char * input;
    const char * expected;
  } cases[] = {
      {TrimLSpaces, "  a b  ", "a b  "}, {TrimLSpaces, "\ta", "\ta"}, {TrimLSpaces, "   ", ""},
      {TrimRSpaces, "  a b  ", "  a b"}, {TrimRSpaces, "a\t", "a\t"}, {TrimRSpaces, "   ", ""},
      {StripQuotes, "\"a b\"", "a b"},   {StripQuotes, "\"a", "a"},   {StripQuotes, "a\"", "a"},
      {StripQuotes, "\"\"\"", "\""},     {StripQuotes, "\"", ""},     {StripQuotes, "", ""},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.input);
    char output[32];
    EXPECT_EQ(c.function(c.input, output), output);
    EXPECT_STREQ(output, c.expected);
    char inPlace[32];
    strcpy(inPlace, c.input);
    EXPECT_STREQ(c.function(inPlace, inPlace), c.expected);
  }
}

// The 2004-character text is written into a MAX_F_STRING buffer. The result must be cut to
// MAX_F_STRING - 1 characters plus a terminator, and the guard bytes behind the buffer must be
// unchanged.
TEST(StringUtilitiesTrim, CopiesAreCutToAGeneralTextBuffer) {
  std::string text = " \"" + std::string(2000, 'x') + "\" ";
  for (auto function : {TrimLSpaces, TrimRSpaces, StripQuotes}) {
    GuardedBuffer output(MAX_F_STRING);
    function(text.c_str(), output.data());
    EXPECT_EQ(strlen(output.data()), (size_t)MAX_F_STRING - 1);
    EXPECT_TRUE(output.GuardIntact());
  }
  // Rewriting the text itself is never cut: the result is no longer than the text.
  std::vector<char> inPlace(text.begin(), text.end());
  inPlace.push_back('\0');
  // TrimLSpaces drops the one leading space, so 2004 characters become 2003.
  TrimLSpaces(inPlace.data(), inPlace.data());
  EXPECT_EQ(strlen(inPlace.data()), text.size() - 1);
}

TEST(StringUtilitiesEdit, ChangeChAndRepeatCh) {
  char text[] = "a/b/c";
  ChangeCh(text, '/', '\\');
  EXPECT_STREQ(text, "a\\b\\c");

  for (int count : {-1, 0, 1, 5}) {
    SCOPED_TRACE(count);
    // The buffer holds exactly count characters plus the terminator, so any extra write hits the
    // guard. For -1 and 0 only the terminator is written.
    GuardedBuffer output(count > 0 ? count + 1 : 1);
    RepeatCh(output.data(), count, '-');
    EXPECT_EQ(std::string(output.data()), std::string(count > 0 ? count : 0, '-'));
    EXPECT_TRUE(output.GuardIntact());
  }
}

TEST(StringUtilitiesCopyString, CopiesIntoNewMemory) {
  const char text[] = "copied text";
  char * copy = CopyString(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  // The copy comes from the memory system and is returned with eSystem_Delete.
  eSystem_Delete(copy);
  EXPECT_EQ(CopyString(nullptr), nullptr);
}

TEST(StringUtilitiesGetString, ReadsValuesOneByOne) {
  // Commas, spaces, tabs and CR LF all separate values, and a quoted "d, e" stays one value. An
  // empty quoted pair followed directly by g reads as the single value g.
  char list[] = "a, b  c\r\n\"d, e\",f\t\"\"g";
  char * cursor = list;
  char value[16];
  std::vector<std::string> values;
  while (GetString(&cursor, value, sizeof(value))) values.push_back(value);
  EXPECT_EQ(values, (std::vector<std::string>{"a", "b", "c", "d, e", "f", "g"}));
  // The final failing call leaves value empty and the cursor on the terminator.
  EXPECT_STREQ(value, "");
  EXPECT_EQ(*cursor, '\0');

  char * nothing = nullptr;
  EXPECT_FALSE(GetString(&nothing, value, sizeof(value)));
}

TEST(StringUtilitiesGetString, CutsAtMaxAndResumesThere) {
  char text[] = "abcdefg,h";
  char * cursor = text;
  GuardedBuffer value(4);
  // A four-byte value holds three characters and the terminator. The cursor is left on d, so the
  // next read resumes inside the cut value rather than skipping it.
  EXPECT_TRUE(GetString(&cursor, value.data(), 4));
  EXPECT_STREQ(value.data(), "abc");
  EXPECT_TRUE(value.GuardIntact());
  EXPECT_STREQ(cursor, "defg,h");
}

TEST(StringUtilitiesGetString, ReadsNumbers) {
  char decimals[] = "12, -3 +7 x";
  char * cursor = decimals;
  EXPECT_EQ(GetValue(&cursor), 12);
  EXPECT_EQ(GetValue(&cursor), -3);
  EXPECT_EQ(GetValue(&cursor), 7);
  // The x is not a number, so GetValue returns 0.
  EXPECT_EQ(GetValue(&cursor), 0);

  char hex[] = "1f,FFFFFFFF 0x10";
  cursor = hex;
  // Hex digits are read without a prefix, a 0x prefix is also accepted, and FFFFFFFF fills all 32
  // bits unsigned.
  EXPECT_EQ(GetHexValue(&cursor), 0x1Fu);
  EXPECT_EQ(GetHexValue(&cursor), 0xFFFFFFFFu);
  EXPECT_EQ(GetHexValue(&cursor), 0x10u);
}

// Spaces are skipped and reading stops at a second dot or any letter, so 1e3 gives 1. A minus
// after digits still negates and reading goes on: 1-2 gives -12 and 5- gives -5. A second minus
// ends the number, so -1-2 gives -1.
TEST(StringUtilitiesFloatFromString, ParsesByTable) {
  struct Case {
    const char * text;
    double expected;
  } cases[] = {
      {"3.25", 3.25}, {"-1.5", -1.5}, {"1.2.3", 1.2}, {"12abc", 12}, {" 1 2 . 5 ", 12.5},
      {"5-", -5},     {"1-2", -12},   {"-1-2", -1},   {".5", 0.5},   {"", 0},
      {".", 0},       {"abc", 0},     {"1e3", 1},     {"0.1", 0.1},  {"123456.789", 123456.789},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatFromString(c.text), c.expected);
  }
}

// A size moves to the next unit only above 1024: 1024 stays "1024 B" and 1025 gives "1.00 KB".
// Bytes print without decimals whatever the precision. The largest uint rounds to "4 GB" at
// precision 0. A negative precision prints no decimals: 1.5 KB becomes "2 KB".
TEST(StringUtilitiesPrintSize, PrintsByTable) {
  struct Case {
    uint size;
    int prec;
    const char * expected;
  } cases[] = {
      {0, 2, "0 B"},
      {1024, 2, "1024 B"},
      {1025, 2, "1.00 KB"},
      {1536, 1, "1.5 KB"},
      {1048576, 0, "1024 KB"},
      {1048577, 0, "1 MB"},
      {1073741824u, 1, "1024.0 MB"},
      {3221225472u, 2, "3.00 GB"},
      {4294967295u, 0, "4 GB"},
      {1536, -1, "2 KB"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.size);
    char text[32];
    PrintSize(text, c.size, c.prec);
    EXPECT_STREQ(text, c.expected);
  }
}

TEST(StringUtilitiesPrintSize, PrintsBigSizesByTable) {
  // 1024 to the fourth power. Like PrintSize, PrintBigSize moves up a unit only above 1024, so
  // exactly one tera prints as "1024 GB" and twice that as "2.0 TB".
  const double tera = 1099511627776.0;
  struct Case {
    double size;
    int prec;
    const char * expected;
  } cases[] = {
      {1024, 2, "1024 B"},  {1536, 2, "1.50 KB"},    {5.0 * 1048576, 0, "5 MB"}, {1073741824.0 * 2.5, 1, "2.5 GB"},
      {tera, 0, "1024 GB"}, {tera * 2, 1, "2.0 TB"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.expected);
    char text[32];
    PrintBigSize(text, c.size, c.prec);
    EXPECT_STREQ(text, c.expected);
  }
}
