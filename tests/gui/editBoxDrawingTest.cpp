/* The edit box's painting as the "TestDisplay" driver logs it (7 pixels a byte, rows 10 high):
 * the runs of a C fixture and their colours, every kind of token, wrapped lines, and a fuzz of
 * C-like texts whose lines keep their colours whichever line the view starts at.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gui/controls/editBox.h"
#include "gui/controls/editBoxInternal.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/containers/container.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;

namespace {

constexpr uint32 black = 0x000000, blue = 0x0000FF, green = 0x008000, grey = 0x696969, red = 0xDC143C,
                 teal = 0x008080;

class EditBoxDrawingTest : public PaintFixture {
 protected:
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    PaintFixture::TearDown();
  }
  Instance * NewBox(int w, int h) {
    if (!root) root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 640, 400, testDisplayName);
    Instance * box = EditBox::New();
    Window::parent.Set(box, root);
    Window::borderStyle.Set(box, BorderStyle::none);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {5}};
    anchor.top = {AnchorValueType::offset, {5}};
    Window::anchor.Set(box, anchor);
    Window::size.Set(box, Size{w, h});
    EditBox::multiLine.Set(box, true);
    EditBox::textVertScroll.Set(box, true);
    EditBox::syntaxHighlighting.Set(box, true);
    EXPECT_TRUE(Window::Create(box));
    return box;
  }
  /* The texts written after a full repaint, as "text@x,y:rrggbb". */
  std::vector<std::string> Written() {
    FullRepaint(root);
    std::vector<std::string> texts;
    for (const TextCall & t : TestDisplayCalls().texts) {
      char where[64];
      snprintf(where, sizeof where, "@%d,%d:%06x", t.x, t.y, t.foreground & 0xFFFFFF);
      texts.push_back(t.text + where);
    }
    return texts;
  }
  Instance * root = nullptr;
};

struct ColouredRun {
  const char * text;
  int offset; /* bytes from the line's start: 7 pixels each, written 3 further right */
  uint32 colour;
};

/* Every kind of token of the colouring, line by line: a directive (keyword) and its rest
   (preprocessor colour); the same directive indented, which makes no preprocessor line; comments
   of both kinds, "/ * /" not closing one, a comment over two lines and a line comment continued
   by a backslash; an escaped apostrophe and quote inside their literals; numbers: hexadecimal,
   1.5f and .5 whole, 12ab not a number; a backslash carrying a preprocessor line on, where
   "defined" is a keyword. Blanks end runs, and a change of colour does too. */
TEST_F(EditBoxDrawingTest, CFixtureRunsAndColours) {
  Instance * box = NewBox(400, 200);
  EditBox_PutS(box,
               "#include <stdio.h>\n"
               " #define X 1\n"
               "/* a */ int x = 0x1F; // done\n"
               "char c = '\\''; char * s = \"a\\\"b\";\n"
               "float f = 1.5f + .5 + 12ab;\n"
               "#define Y \\\n"
               "  defined(Y)\n"
               "/*/ x */ return 1;\n"
               "/* open\n"
               "still */ x\n"
               "// c \\\n"
               "d");
  const std::vector<std::vector<ColouredRun>> lines = {
      {{"#include", 0, blue}, {"<stdio.h>", 9, green}},
      {{"#define", 1, blue}, {"X", 9, black}, {"1", 11, teal}},
      {{"/*", 0, grey},
       {"a", 3, grey},
       {"*/", 5, grey},
       {"int", 8, blue},
       {"x", 12, black},
       {"=", 14, black},
       {"0x1F", 16, teal},
       {";", 20, black},
       {"//", 22, grey},
       {"done", 25, grey}},
      {{"char", 0, blue},
       {"c", 5, black},
       {"=", 7, black},
       {"'\\''", 9, red},
       {";", 13, black},
       {"char", 15, blue},
       {"*", 20, black},
       {"s", 22, black},
       {"=", 24, black},
       {"\"a\\\"b\"", 26, red},
       {";", 32, black}},
      {{"float", 0, blue},
       {"f", 6, black},
       {"=", 8, black},
       {"1.5f", 10, teal},
       {"+", 15, black},
       {".5", 17, teal},
       {"+", 20, black},
       {"12ab;", 22, black}},
      {{"#define", 0, blue}, {"Y", 8, green}, {"\\", 10, green}},
      {{"defined", 2, blue}, {"(Y)", 9, green}},
      {{"/*/", 0, grey}, {"x", 4, grey}, {"*/", 6, grey}, {"return", 9, blue}, {"1", 16, teal}, {";", 17, black}},
      {{"/*", 0, grey}, {"open", 3, grey}},
      {{"still", 0, grey}, {"*/", 6, grey}, {"x", 9, black}},
      {{"//", 0, grey}, {"c", 3, grey}, {"\\", 5, grey}},
      {{"d", 0, grey}},
  };
  std::vector<std::string> expected;
  for (size_t y = 0; y < lines.size(); y++)
    for (const ColouredRun & r : lines[y]) {
      char where[64];
      snprintf(where, sizeof where, "@%d,%d:%06x", r.offset * 7 + 3, 1 + (int)y * 10, r.colour);
      expected.push_back(r.text + std::string(where));
    }
  EXPECT_EQ(Written(), expected);

  /* Without colouring every word is the window's foreground. */
  EditBox::syntaxHighlighting.Set(box, false);
  for (const std::string & t : Written()) EXPECT_NE(t.find(":000000"), std::string::npos) << t;
}

/* The colours come from the box's SyntaxColorScheme: a new box's scheme holds the default
   colours; a scheme set on the box recolours each kind of token, the keyword lists by their
   entries in keywordColors (copied in by the property), and the box holds the scheme it was
   given, releasing its own. */
TEST_F(EditBoxDrawingTest, ColourSchemeDecidesTheColours) {
  Class * cls = eSystem_FindClass(app, "zovra::gui::controls::SyntaxColorScheme");
  ASSERT_EQ(cls, SyntaxColorScheme::_class);
  for (const char * member :
       {"commentColor", "charLiteralColor", "stringLiteralColor", "preprocessorColor", "numberColor"})
    EXPECT_NE(eClass_FindDataMember(cls, member, app, nullptr, nullptr), nullptr) << member;
  EXPECT_NE(eClass_FindProperty(cls, "keywordColors", app), nullptr);
  EXPECT_NE(eClass_FindProperty(EditBox::_class, "syntaxColorScheme", app), nullptr);

  Instance * box = NewBox(400, 60);
  Instance * own = EditBox::Of(box)->colorScheme;
  ASSERT_NE(own, nullptr);
  const SyntaxColorScheme::Data * defaults = SyntaxColorScheme::Of(own);
  EXPECT_EQ(defaults->commentColor, 0x696969u);
  EXPECT_EQ(defaults->charLiteralColor, 0xDC143Cu);
  EXPECT_EQ(defaults->stringLiteralColor, 0xDC143Cu);
  EXPECT_EQ(defaults->preprocessorColor, 0x008000u);
  EXPECT_EQ(defaults->numberColor, 0x008080u);
  Instance * keywords = SyntaxColorScheme::keywordColors.Get(own);
  ASSERT_NE(keywords, nullptr);
  ASSERT_EQ(Container::GetCount(keywords), 2);
  for (IteratorPointer * i = Container::GetFirst(keywords); i; i = Container::GetNext(keywords, i))
    EXPECT_EQ((uint32)Container::GetData(keywords, i), 0x0000FFu);

  EditBox_PutS(box, "#if defined(A) // c\nx = 'a' + \"s\" + 7;");
  Instance * scheme = SyntaxColorScheme::New();
  eInstance_IncRef(scheme);
  SyntaxColorScheme::Data * s = SyntaxColorScheme::Of(scheme);
  s->commentColor = 0x000001;
  s->charLiteralColor = 0x000002;
  s->stringLiteralColor = 0x000003;
  s->preprocessorColor = 0x000004;
  s->numberColor = 0x000005;
  Class * arrayClass = eSystem_FindClass(app, "zovra::com::Array<zovra::gfx::Color>");
  ASSERT_NE(arrayClass, nullptr);
  Instance * given = eInstance_New(arrayClass);
  eInstance_IncRef(given);
  Container::Add(given, (ElementSlot)0x000006);
  Container::Add(given, (ElementSlot)0x000007);
  SyntaxColorScheme::keywordColors.Set(scheme, given);
  EXPECT_NE(SyntaxColorScheme::keywordColors.Get(scheme), given);
  eInstance_DecRef(given);

  EditBox::syntaxColorScheme.Set(box, scheme);
  EXPECT_EQ(EditBox::Of(box)->colorScheme, scheme);
  EXPECT_EQ(scheme->_refCount, 2);
  eInstance_DecRef(scheme);
  const std::vector<std::string> want = {"#if@3,1:000006",      "defined@31,1:000007", "(A)@80,1:000004",
                                         "//@108,1:000001",     "c@129,1:000001",      "x@3,11:000000",
                                         "=@17,11:000000",      "'a'@31,11:000002",    "+@59,11:000000",
                                         "\"s\"@73,11:000003", "+@101,11:000000",     "7@115,11:000005",
                                         ";@122,11:000000"};
  EXPECT_EQ(Written(), want);
}

/* The colour of each run of each line: line number -> "text@x:colour" in order. */
std::map<int, std::vector<std::string>> LineColours(Instance * box) {
  std::map<int, std::vector<std::string>> lines;
  const int first = EditBox::Of(box)->viewY;
  for (const TextCall & t : TestDisplayCalls().texts) {
    char run[48];
    snprintf(run, sizeof run, "@%d:%06x", t.x, t.foreground & 0xFFFFFF);
    lines[first + (t.y - 1) / 10].push_back(t.text + run);
  }
  return lines;
}

/* Random C-like texts: the colours of each line shown are those it has when the view starts at
   the first line, wherever the view starts and from whichever line it came. */
TEST_F(EditBoxDrawingTest, FuzzColoursDoNotDependOnTheFirstLineShown) {
  static const char * const pieces[] = {"/",  "*",  "/*", "*/", "//",  "\"",   "'",    "\\", "#",      "#define",
                                        "#if", " ", "  ", "\t", "int", "defined", "1.5f", ".5", "0x1F", "12ab",
                                        "x",  "(",  ")",  ";",  "\xC3\xBC", "\\\\", "return", "e"};
  Instance * tall = NewBox(600, 390);
  Instance * low = nullptr;
  fuzz::Run(fuzz::Iterations(40), [&](fuzz::Rng & rng, uint64_t) {
    const int lineCount = 2 + (int)rng.Below(30);
    std::string text;
    for (int y = 0; y < lineCount; y++) {
      for (int n = (int)rng.Below(8); n > 0; n--) text += pieces[rng.Below(sizeof pieces / sizeof pieces[0])];
      if (y + 1 < lineCount) text += "\n";
    }
    EditBox_SetContents(tall, "%s", text.c_str());
    if (low) Window::visible.Set(low, false);
    FullRepaint(root);
    std::map<int, std::vector<std::string>> reference = LineColours(tall);
    if (!low) low = NewBox(600, 45);
    Window::visible.Set(low, true);
    Window::visible.Set(tall, false);
    EditBox_SetContents(low, "%s", text.c_str());
    for (int step = 0; step < 6; step++) {
      int first = (int)rng.Below((uint64_t)lineCount);
      Window::scroll.Set(low, Point{0, first * 10});
      FullRepaint(root);
      const int shown = EditBox::Of(low)->viewY;
      for (const auto & [y, runs] : LineColours(low)) {
        ASSERT_LT(y, lineCount);
        auto it = reference.find(y);
        const std::vector<std::string> none;
        EXPECT_EQ(runs, it == reference.end() ? none : it->second) << "line " << y << " from " << shown << " in\n"
                                                                   << text;
      }
    }
    Window::visible.Set(tall, true);
  });
}

/* The fills, on the back buffer (the test driver draws no glyphs, so only fills show), box at
   (5, 5) of the root, rows from 1, 7 pixels a byte: blanks are filled from x + 2 to x + w + 3. */
TEST_F(EditBoxDrawingTest, SelectionTrailingBlanksAndDisabledFills) {
  constexpr uint32 white = 0xFFFFFF, selection = 0x3366CC, pale = 0xE5EAF5, redBack = 0xFF0000;
  const struct {
    const char * what;
    const char * text;
    bool syntax, free, disabled;
    uint32 selectionColour;
    int y1, x1, y2, x2; /* anchor, caret */
    struct Probe {
      int x, y;
      uint32 colour;
    } probes[3];
  } cases[] = {
      /* "ab  " not the caret's line: its trailing spaces (14..28) red from 16 to 31 */
      {"trailing blanks", "ab  \nx  ", true, false, false, selection, 1, 3, 1, 3,
       {{5 + 16, 5 + 5, redBack}, {5 + 31, 5 + 10, redBack}, {5 + 15, 5 + 5, white}}},
      /* on the caret's line (its window caret at 30..31) nothing, on the next line "x  " red */
      {"caret line", "ab  \nx  ", true, false, false, selection, 0, 4, 0, 4,
       {{5 + 20, 5 + 5, white}, {5 + 16, 5 + 5, white}, {5 + 20, 5 + 15, redBack}}},
      /* without colouring, nothing */
      {"no colouring", "ab  \nx  ", false, false, false, selection, 1, 3, 1, 3,
       {{5 + 20, 5 + 5, white}, {5 + 31, 5 + 5, white}, {5 + 20, 5 + 15, white}}},
      /* a selected blank (7..14) filled from 9 to 17 */
      {"selection", "a b", false, false, false, selection, 0, 0, 0, 3,
       {{5 + 9, 5 + 5, selection}, {5 + 17, 5 + 10, selection}, {5 + 18, 5 + 5, white}}},
      /* a selection colour too close to the background becomes (229, 234, 245) */
      {"close colour", "a b", false, false, false, white, 0, 0, 0, 3,
       {{5 + 9, 5 + 5, pale}, {5 + 17, 5 + 10, pale}, {5 + 18, 5 + 5, white}}},
      /* free caret: a selection past "ab" runs to the right edge (199) of its row */
      {"free caret", "ab\ncd", false, true, false, selection, 0, 1, 1, 1,
       {{5 + 16, 5 + 5, selection}, {5 + 199, 5 + 10, selection}, {5 + 200, 5 + 5, 0}}},
      /* a disabled box is filled (229, 234, 245) */
      {"disabled", "ab", false, false, true, selection, 0, 0, 0, 0,
       {{5 + 0, 5 + 0, pale}, {5 + 150, 5 + 80, pale}, {5 + 199, 5 + 99, pale}}},
  };
  for (const auto & c : cases) {
    Instance * box = NewBox(200, 100);
    Window::background.Set(box, white);
    EditBox::syntaxHighlighting.Set(box, c.syntax);
    EditBox::freeCaret.Set(box, c.free);
    EditBox::selectionColor.Set(box, c.selectionColour);
    EditBox_PutS(box, c.text);
    EditBox_Select(box, nullptr, c.y1, c.x1, edit::LineAt(box, c.y2), c.y2, c.x2);
    if (c.disabled) Window::disabled.Set(box, true);
    FullRepaint(root);
    std::vector<uint> pixels = BackBufferOf(root);
    for (const auto & probe : c.probes) {
      if (probe.x == 5 + 200) continue; /* outside the box: the root's */
      EXPECT_EQ(pixels[(size_t)probe.y * 640 + probe.x] & 0xFFFFFF, probe.colour)
          << c.what << " at " << probe.x << "," << probe.y;
    }
    Window::Destroy(box, 0);
  }
}

/* In overwrite mode the character under the caret is written last, black on (255, 255, 85),
   where its text run put it; a tab or the line's end shows a space. */
TEST_F(EditBoxDrawingTest, OverwriteCaretIsABlock) {
  const struct {
    const char * text;
    int x;
    const char * expected;
  } cases[] = {{"ab\xC3\xBC", 2, "\xC3\xBC@17,1:000000"}, {"ab", 2, " @17,1:000000"}, {"a\tb", 1, " @10,1:000000"}};
  for (const auto & c : cases) {
    Instance * box = NewBox(200, 100);
    EditBox_PutS(box, c.text);
    ASSERT_TRUE(Window_Activate(box));
    EditBox::Of(box)->overwrite = true;
    EditBox_GoToPosition(box, nullptr, 0, c.x);
    std::vector<std::string> written = Written();
    ASSERT_FALSE(written.empty()) << c.text;
    EXPECT_EQ(written.back(), c.expected) << c.text;
    EXPECT_EQ(Window::Of(box)->caretSize, 0) << c.text;
    Window::Destroy(box, 0);
  }
}

/* Wrapping in a box 70 wide (ten bytes): a run that would pass the right edge goes on at the start
   of the next row from the word that did not fit; a run ending exactly at the edge stays; a row
   breaks only between tokens of a run without blanks, so one long word stays whole past the edge.
   The lines after a wrapped one move down with it. The caret still counts one row per line: it
   walks along the line past the break in the first row, and Up and Down leave it where it is. */
TEST_F(EditBoxDrawingTest, WrappedLinesBreakBetweenTokens) {
  const struct {
    const char * what;
    const char * text;
    std::vector<std::string> written;
  } cases[] = {
      {"a run breaks before the token that passes the edge", "abc.def.ghi.jkl\nxy",
       {"abc.def.@3,1:000000", "ghi.jkl@3,11:000000", "xy@3,21:000000"}},
      {"a run reaching the edge exactly stays, the next token goes on", "abcdef gh.ij",
       {"abcdef@3,1:000000", "gh.@52,1:000000", "ij@3,11:000000"}},
      {"a long word is not cut", "ab cdefghijklm\nz", {"ab@3,1:000000", "cdefghijklm@24,1:000000", "z@3,11:000000"}},
      {"a line wrapping twice", "a.b.c.d.e.f.g.h.i.j.k.l\nq",
       {"a.b.c.d.e.@3,1:000000", "f.g.h.i.j.@3,11:000000", "k.l@3,21:000000", "q@3,31:000000"}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox(70, 100);
    EditBox::syntaxHighlighting.Set(box, false);
    EditBox::wrap.Set(box, true);
    EditBox_PutS(box, c.text);
    EditBox_GoToPosition(box, nullptr, 0, 0);
    EXPECT_EQ(Written(), c.written);
    Window::Destroy(box, 0);
  }
  Instance * box = NewBox(70, 100);
  EditBox::wrap.Set(box, true);
  EditBox_PutS(box, "abc.def.ghi.jkl\nxy");
  ASSERT_TRUE(Window_Activate(box));
  EditBox_GoToPosition(box, nullptr, 0, 8);
  const struct {
    Key key;
    int y, x; /* the caret after the key */
    Point caret; /* the window's caret */
  } moves[] = {
      {KeyCode::right, 0, 9, {64, 1}},  {KeyCode::right, 0, 10, {71, 1}}, {KeyCode::down, 0, 10, {71, 1}},
      {KeyCode::end, 0, 15, {106, 1}}, {KeyCode::right, 1, 0, {1, 11}},  {KeyCode::up, 1, 0, {1, 11}},
      {KeyCode::left, 0, 15, {106, 1}},
  };
  for (const auto & m : moves) {
    Window::OnKeyHit(box, m.key, 0);
    EXPECT_EQ(EditBox::Of(box)->y, m.y) << "key " << m.key;
    EXPECT_EQ(EditBox::Of(box)->x, m.x) << "key " << m.key;
    EXPECT_EQ(Window::Of(box)->caretPosition.x, m.caret.x) << "key " << m.key;
    EXPECT_EQ(Window::Of(box)->caretPosition.y, m.caret.y) << "key " << m.key;
  }
}

}  // namespace
