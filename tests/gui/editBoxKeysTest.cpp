/* The edit box's keys on boxes made in-process: the bindings as a table of cases (read-only boxes
   passing keys on, word steps and deletions, Tab and block indentation, Enter's indentation, the
   closing brace), a character beyond U+FFFF taken whole by every key, and word steps over letters
   beyond ASCII with and without the Unicode database. */
#include <string>
#include <vector>

#include "gui/core/key.h"
#include "system/unicode.h"
#include "tests/gui/editBoxFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

// Adds nothing to EditBoxFixture; it only gives these tests their own suite name.
class EditBoxKeysTest : public EditBoxFixture {};

using LineList = std::vector<std::string>;

// One key event in the form Window::OnKeyHit takes: the key code with any modifier bits OR-ed in,
// and the character it produced, 0 when it produced none.
struct Press {
  Key key;
  unichar ch;
};

// Modifier bits that are OR-ed onto a key code, as in ctrl | KeyCode::z.
constexpr Key shift = KeyModifier::shift, ctrl = KeyModifier::ctrl;
// A press with no character, used for moves and commands.
Press K(Key key) { return {key, 0}; }
// A typed character with no modifier. The key code is always KeyCode::a, so the box must go by the
// character; Ctrl+A differs only by its ctrl bit and a zero character.
Press C(unichar ch) { return {KeyCode::a, ch}; }

// Each flag is a distinct bit so a row can OR several together. The loop turns each one into a
// config field or property; single clears multiLine, and stuck sets the stuckCaret bit.
enum Flag : unsigned { readOnly = 1, tabKey = 2, tabSel = 4, smartHome = 8, single = 16, useTab = 32, noSelect = 64,
                       freeCaret = 128, stuck = 256 };

// One table row: the text and selection before, the keys pressed in order, then the expected
// answer of the last key and the text and selection after.
struct KeyCase {
  const char * what;
  unsigned flags;
  LineList text;
  // Offsets count bytes, as the four-byte character in the test below shows; for rows with no
  // selection, anchor and caret are equal.
  std::pair<int, int> anchor, caret; /* (line, offset) before the keys */
  std::vector<Press> keys;
  // Only the last key's answer is checked, because the loop overwrites the answer on every press.
  bool lastAnswer; /* true: the last key travelled on */
  LineList lines;
  std::pair<int, int> wantAnchor, wantCaret;
};

// Joins the lines with '\n' between them and none at the end: {"a", "b"} gives "a\nb", and both
// {""} and an empty list give "".
std::string Join(const LineList & lines) {
  std::string text;
  for (const std::string & l : lines) text += l + "\n";
  // Drops the break added after the last line. The guard keeps an empty list from popping an empty
  // string.
  if (!text.empty()) text.pop_back();
  return text;
}

TEST_F(EditBoxKeysTest, BindingsFollowTheTable) {
  // Worked rows: Tab from offset 1 in "a" adds two spaces to reach 3, and Tab from 3 adds three
  // more, so stops fall every three columns. Shift+Tab removes at most one such step per line, so
  // "    d" keeps one space. The tab in "\tb" and " \tc" ends the count and is removed with the
  // spaces before it. Enter after "if {" opens a line of three spaces, and after "\tif {" with
  // useTab it opens a line of two tabs.
  const KeyCase cases[] = {
      {"read-only: typing travels on", readOnly, {"ab"}, {0, 1}, {0, 1}, {C('x')}, true, {"ab"}, {0, 1}, {0, 1}},
      {"read-only: Backspace", readOnly, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::backSpace)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"read-only: Del", readOnly, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::del)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"read-only: Enter", readOnly, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::enter)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"read-only: Ctrl+X", readOnly, {"ab"}, {0, 0}, {0, 2}, {K(ctrl | KeyCode::x)}, true, {"ab"}, {0, 0}, {0, 2}},
      {"read-only: Ctrl+V", readOnly, {"ab"}, {0, 1}, {0, 1}, {K(ctrl | KeyCode::v)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"read-only: Ctrl+Z", readOnly, {"ab"}, {0, 1}, {0, 1}, {K(ctrl | KeyCode::z)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"read-only: Tab travels on (it would edit the text)", readOnly | tabKey, {"ab"}, {0, 1}, {0, 1},
       {K(KeyCode::tab)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"read-only: arrows still move", readOnly, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::left)}, false, {"ab"}, {0, 0},
       {0, 0}},
      {"read-only: Insert toggles and travels on", readOnly, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::insert)}, true,
       {"ab"}, {0, 1}, {0, 1}},
      {"Ctrl+Backspace at the end of a one-word line takes the word and the line break", 0, {"x", "abc"}, {1, 3},
       {1, 3}, {K(ctrl | KeyCode::backSpace)}, false, {"x"}, {0, 1}, {0, 1}},
      {"Ctrl+Backspace stops at the word's start", 0, {"ab cd"}, {0, 5}, {0, 5}, {K(ctrl | KeyCode::backSpace)}, false,
       {"ab "}, {0, 3}, {0, 3}},
      {"Ctrl+Backspace on the first line goes to offset 0", 0, {"abc"}, {0, 3}, {0, 3},
       {K(ctrl | KeyCode::backSpace)}, false, {""}, {0, 0}, {0, 0}},
      {"Right with a selection collapses it at the caret", 0, {"abcd"}, {0, 1}, {0, 3}, {K(KeyCode::right)}, false,
       {"abcd"}, {0, 3}, {0, 3}},
      {"Left with a selection moves one left of the caret", 0, {"abcd"}, {0, 1}, {0, 3}, {K(KeyCode::left)}, false,
       {"abcd"}, {0, 2}, {0, 2}},
      {"Shift+Left extends", 0, {"abcd"}, {0, 3}, {0, 3}, {K(shift | KeyCode::left), K(shift | KeyCode::left)}, false,
       {"abcd"}, {0, 3}, {0, 1}},
      {"Left at offset 0 goes to the previous line's end", 0, {"ab", "c"}, {1, 0}, {1, 0}, {K(KeyCode::left)}, false,
       {"ab", "c"}, {0, 2}, {0, 2}},
      {"Right at a line's end goes to the next line", 0, {"ab", "c"}, {0, 2}, {0, 2}, {K(KeyCode::right)}, false,
       {"ab", "c"}, {1, 0}, {1, 0}},
      {"Right past the end with a free caret", freeCaret, {"ab"}, {0, 2}, {0, 2}, {K(KeyCode::right)}, false, {"ab"},
       {0, 3}, {0, 3}},
      {"Up in a single-line box travels on", single, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::up)}, true, {"ab"}, {0, 1},
       {0, 1}},
      {"Down in a single-line box travels on", single, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::down)}, true, {"ab"}, {0, 1},
       {0, 1}},
      {"Page Down in a single-line box travels on", single, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::pageDown)}, true,
       {"ab"}, {0, 1}, {0, 1}},
      {"Ctrl+Right to the next word's start", 0, {"foo bar"}, {0, 0}, {0, 0}, {K(ctrl | KeyCode::right)}, false,
       {"foo bar"}, {0, 4}, {0, 4}},
      {"Ctrl+Right at the end goes to the next line's first word", 0, {"foo", "  bar"}, {0, 3}, {0, 3},
       {K(ctrl | KeyCode::right)}, false, {"foo", "  bar"}, {1, 2}, {1, 2}},
      {"Ctrl+Right with no further word goes to the end", 0, {"foo  "}, {0, 1}, {0, 1}, {K(ctrl | KeyCode::right)},
       false, {"foo  "}, {0, 5}, {0, 5}},
      {"Shift+Ctrl+Right extending forward stops at the word's end", 0, {"foo bar"}, {0, 0}, {0, 0},
       {K(shift | ctrl | KeyCode::right)}, false, {"foo bar"}, {0, 0}, {0, 3}},
      {"Ctrl+Left to the previous word's start", 0, {"foo bar"}, {0, 7}, {0, 7}, {K(ctrl | KeyCode::left)}, false,
       {"foo bar"}, {0, 4}, {0, 4}},
      {"Home with smartHome to the first non-blank, then to 0", smartHome, {"   abc"}, {0, 5}, {0, 5},
       {K(KeyCode::home)}, false, {"   abc"}, {0, 3}, {0, 3}},
      {"Home with smartHome from the first non-blank", smartHome, {"   abc"}, {0, 3}, {0, 3}, {K(KeyCode::home)}, false,
       {"   abc"}, {0, 0}, {0, 0}},
      {"Ctrl+Home to the text's start", 0, {"ab", "cd"}, {1, 1}, {1, 1}, {K(ctrl | KeyCode::home)}, false,
       {"ab", "cd"}, {0, 0}, {0, 0}},
      {"Ctrl+End in a single-line box travels on", single, {"ab"}, {0, 0}, {0, 0}, {K(ctrl | KeyCode::end)}, true,
       {"ab"}, {0, 0}, {0, 0}},
      {"Shift+End selects to the end", 0, {"abc"}, {0, 1}, {0, 1}, {K(shift | KeyCode::end)}, false, {"abc"}, {0, 1},
       {0, 3}},
      {"Home with stuckCaret travels on", stuck, {"abc"}, {0, 1}, {0, 1}, {K(KeyCode::home)}, true, {"abc"}, {0, 1},
       {0, 1}},
      {"Del at a line's end joins the next", 0, {"ab", "cd"}, {0, 2}, {0, 2}, {K(KeyCode::del)}, false, {"abcd"}, {0, 2},
       {0, 2}},
      {"Ctrl+Del takes the word and the blanks after it", 0, {"foo  bar"}, {0, 0}, {0, 0}, {K(ctrl | KeyCode::del)},
       false, {"bar"}, {0, 0}, {0, 0}},
      {"Ctrl+Del at the end joins the next line", 0, {"ab", "cd"}, {0, 2}, {0, 2}, {K(ctrl | KeyCode::del)}, false,
       {"abcd"}, {0, 2}, {0, 2}},
      {"Del with a selection deletes it", 0, {"abcd"}, {0, 1}, {0, 3}, {K(KeyCode::del)}, false, {"ad"}, {0, 1}, {0, 1}},
      {"Del with stuckCaret travels on", stuck, {"abc"}, {0, 1}, {0, 1}, {K(KeyCode::del)}, true, {"abc"}, {0, 1},
       {0, 1}},
      {"Tab without tabKey travels on", 0, {"a"}, {0, 1}, {0, 1}, {K(KeyCode::tab)}, true, {"a"}, {0, 1}, {0, 1}},
      {"Tab fills spaces to the next stop", tabKey, {"a"}, {0, 1}, {0, 1}, {K(KeyCode::tab)}, false, {"a  "}, {0, 3},
       {0, 3}},
      {"Tab at a stop fills a whole step", tabKey, {"abc"}, {0, 3}, {0, 3}, {K(KeyCode::tab)}, false, {"abc   "},
       {0, 6}, {0, 6}},
      {"Tab with useTab inserts a tab", tabKey | useTab, {"a"}, {0, 1}, {0, 1}, {K(KeyCode::tab)}, false, {"a\t"},
       {0, 2}, {0, 2}},
      {"Ctrl+Tab travels on", tabKey, {"a"}, {0, 1}, {0, 1}, {K(ctrl | KeyCode::tab)}, true, {"a"}, {0, 1}, {0, 1}},
      {"Tab over lines indents each non-empty one but a last one selected at 0", tabKey | tabSel, {"a", "", "b", "c"},
       {0, 0}, {3, 0}, {K(KeyCode::tab)}, false, {"   a", "", "   b", "c"}, {0, 3}, {3, 0}},
      {"Shift+Tab over lines unindents: spaces up to a step, a tab ends the count", tabKey | tabSel,
       {"   a", "\tb", " \tc", "    d", "x"}, {0, 0}, {4, 1}, {K(shift | KeyCode::tab)}, false,
       {"a", "b", "c", " d", "x"}, {0, 0}, {4, 1}},
      {"Enter keeps the indentation", 0, {"  ab"}, {0, 4}, {0, 4}, {K(KeyCode::enter)}, false, {"  ab", "  "}, {1, 2},
       {1, 2}},
      {"Enter after '{' indents one more step", useTab, {"\tif {"}, {0, 5}, {0, 5}, {K(KeyCode::enter)}, false,
       {"\tif {", "\t\t"}, {1, 2}, {1, 2}},
      {"Enter after '{' with spaces", 0, {"if {"}, {0, 4}, {0, 4}, {K(KeyCode::enter)}, false, {"if {", "   "}, {1, 3},
       {1, 3}},
      {"Enter between '{' and '}' adds no step", 0, {"{}"}, {0, 1}, {0, 1}, {K(KeyCode::enter)}, false, {"{", "}"},
       {1, 0}, {1, 0}},
      {"keypad Enter breaks the line too", 0, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::keyPadEnter)}, false, {"a", "b"},
       {1, 0}, {1, 0}},
      {"Enter in a single-line box travels on", single, {"ab"}, {0, 1}, {0, 1}, {K(KeyCode::enter)}, true, {"ab"},
       {0, 1}, {0, 1}},
      {"Ctrl+Enter travels on", 0, {"ab"}, {0, 1}, {0, 1}, {K(ctrl | KeyCode::enter)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"'}' on a blank line takes the indentation of its '{'", 0, {"  {", "     x", "     "}, {2, 5}, {2, 5},
       {{shift | KeyCode::rightBracket, '}'}}, false, {"  {", "     x", "  }"}, {2, 3}, {2, 3}},
      {"'}' after text is typed as it is", 0, {"  {", "  x"}, {1, 3}, {1, 3}, {{shift | KeyCode::rightBracket, '}'}},
       false, {"  {", "  x}"}, {1, 4}, {1, 4}},
      {"Ctrl+A selects everything", 0, {"ab", "cde"}, {0, 1}, {0, 1}, {K(ctrl | KeyCode::a)}, false, {"ab", "cde"},
       {0, 0}, {1, 3}},
      {"Ctrl+A with noSelect travels on", noSelect, {"ab"}, {0, 1}, {0, 1}, {K(ctrl | KeyCode::a)}, true, {"ab"},
       {0, 1}, {0, 1}},
      {"Ctrl+L clears the line", 0, {"ab", "cd"}, {0, 1}, {0, 1}, {K(ctrl | KeyCode::l)}, false, {"cd"}, {0, 0},
       {0, 0}},
      {"control characters travel on", 0, {"ab"}, {0, 1}, {0, 1}, {C(7)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"character 128 travels on", 0, {"ab"}, {0, 1}, {0, 1}, {C(128)}, true, {"ab"}, {0, 1}, {0, 1}},
      {"Alt with a character travels on", 0, {"ab"}, {0, 1}, {0, 1}, {{KeyModifier::alt | KeyCode::x, 'x'}}, true,
       {"ab"}, {0, 1}, {0, 1}},
      {"typing replaces the selection", 0, {"abcd"}, {0, 1}, {0, 3}, {C('X')}, false, {"aXd"}, {0, 2}, {0, 2}},
      {"Ctrl+Z and Ctrl+Y undo and redo typing", 0, {""}, {0, 0}, {0, 0},
       {C('a'), C('b'), K(ctrl | KeyCode::z), K(ctrl | KeyCode::z), K(ctrl | KeyCode::y)}, false, {"a"}, {0, 1}, {0, 1}},
      {"keypad arrows without a character move as arrows", 0, {"ab"}, {0, 2}, {0, 2}, {K(KeyCode::keyPadLeft)}, false,
       {"ab"}, {0, 1}, {0, 1}},
  };
  // Each row gets a fresh box, so no text, undo history or setting carries over from the row
  // before.
  for (const KeyCase & c : cases) {
    SCOPED_TRACE(c.what);
    Config config;
    // Boxes are multi-line unless the row has single. That is why Up, Down, Page Down, Ctrl+End
    // and Enter travel on in the single rows.
    config.multiLine = !(c.flags & single);
    config.freeCaret = c.flags & freeCaret;
    config.useTab = c.flags & useTab;
    Instance * box = NewBox(config);
    // The text goes in before any of the properties below are set, readOnly among them.
    EditBox_AddS(box, Join(c.text).c_str());
    // Each property gets only its own masked bit, so a flag a row leaves out is set to false
    // rather than left as it was.
    EditBox::tabKey.Set(box, c.flags & tabKey);
    EditBox::tabSelection.Set(box, c.flags & tabSel);
    EditBox::smartHome.Set(box, c.flags & smartHome);
    EditBox::noSelect.Set(box, c.flags & noSelect);
    EditBox::readOnly.Set(box, c.flags & readOnly);
    EditBox::SetBit(box, EditBoxBits::stuckCaret, c.flags & stuck);
    // Sets the selection as anchor (line, offset) and then caret (line, offset), after the text
    // and settings are in place.
    SelectRange(box, c.anchor.first, c.anchor.second, c.caret.first, c.caret.second);
    bool answer = false;
    // The key and its character go straight to the box's key handler. A true answer means the box
    // passed the key on, so a handled key returns false.
    for (const Press & p : c.keys) answer = Window::OnKeyHit(box, p.key, p.ch);
    EXPECT_EQ(answer, c.lastAnswer);
    EXPECT_EQ(Lines(box), c.lines);
    EXPECT_EQ(Anchor(box), c.wantAnchor);
    EXPECT_EQ(Caret(box), c.wantCaret);
  }
}

/* Block indentation records one step per line: undoing them gives the lines back one by one. */
TEST_F(EditBoxKeysTest, BlockIndentUndoesLineByLine) {
  Instance * box = NewBox();
  EditBox_AddS(box, "a\nb\nc");
  EditBox::tabSelection.Set(box, true);
  SelectRange(box, 0, 0, 2, 1);
  // Tab with a selection over lines is handled here with only tabSelection set.
  ASSERT_FALSE(Window::OnKeyHit(box, KeyCode::tab, 0));
  EXPECT_EQ(Lines(box), (LineList{"   a", "   b", "   c"}));
  ASSERT_FALSE(Window::OnKeyHit(box, shift | KeyCode::tab, 0));
  EXPECT_EQ(Lines(box), (LineList{"a", "b", "c"}));
  // Undo goes back line by line from the last line: the first undo puts back only the unindent of
  // "c".
  EditBox_Undo(box);
  EXPECT_EQ(Lines(box), (LineList{"a", "b", "   c"}));
  EditBox_Undo(box);
  // The two further undos put back the unindents of "b" and "a", which leaves the Tab's
  // indentation whole again.
  EditBox_Undo(box);
  EXPECT_EQ(Lines(box), (LineList{"   a", "   b", "   c"}));
  // Three more undos take back the Tab's three indentation steps, one per line, so there were six
  // records in all.
  EditBox_Undo(box);
  EditBox_Undo(box);
  EditBox_Undo(box);
  EXPECT_EQ(Lines(box), (LineList{"a", "b", "c"}));
}

/* Insert toggles overwrite and tells the master; the key still travels on. */
TEST_F(EditBoxKeysTest, InsertTogglesOverwrite) {
  Instance * box = NewBox();
  EditBox_AddS(box, "abc");
  // Puts the caret between 'a' and 'b' with nothing selected.
  GoTo(box, 0, 1);
  // Insert answers true, so it travels on, yet the mode flag is still changed.
  EXPECT_TRUE(Window::OnKeyHit(box, KeyCode::insert, 0));
  EXPECT_TRUE(EditBox::overwrite.Get(box));
  // In overwrite mode the typed 'X' replaces the 'b' after the caret instead of being inserted,
  // giving "aXc".
  EXPECT_FALSE(Window::OnKeyHit(box, KeyCode::a, 'X'));
  EXPECT_EQ(Text(box), "aXc");
  EXPECT_TRUE(Window::OnKeyHit(box, KeyCode::insert, 0));
  EXPECT_FALSE(EditBox::overwrite.Get(box));
}

// Four bytes long, so a caret before it at offset 1 is after it at offset 5.
const std::string grin = "\xF0\x9F\x98\x80"; /* U+1F600 */

struct WholeCase {
  const char * what;
  bool overwrite;
  std::pair<int, int> anchor, caret;
  std::vector<Press> keys;
  std::string text;
  std::pair<int, int> wantAnchor, wantCaret;
};

/* A character beyond U+FFFF comes in one key event and is one character for every key. */
TEST_F(EditBoxKeysTest, ACharacterBeyondTheBasicPlaneIsTakenWhole) {
  const std::string t = "a" + grin + "b"; /* offsets 0, 1, 5, 6 */
  // Worked rows: typing U+1F600 at offset 0 puts four bytes before "a", so the caret ends at 4.
  // Overwriting at 0 replaces the single byte 'a' with four bytes, which gives two of the
  // character before "b". After Backspace and Ctrl+Z the restored character is selected from 1 to
  // 5; after an overwrite and Ctrl+Z the selection runs the other way, from 5 to 1.
  const WholeCase cases[] = {
      {"typed", false, {0, 0}, {0, 0}, {C(0x1F600)}, grin + t, {0, 4}, {0, 4}},
      {"Right steps over it", false, {0, 1}, {0, 1}, {K(KeyCode::right)}, t, {0, 5}, {0, 5}},
      {"Left steps back over it", false, {0, 5}, {0, 5}, {K(KeyCode::left)}, t, {0, 1}, {0, 1}},
      {"Shift+Right selects it", false, {0, 1}, {0, 1}, {K(shift | KeyCode::right)}, t, {0, 1}, {0, 5}},
      {"Shift+Left selects it", false, {0, 5}, {0, 5}, {K(shift | KeyCode::left)}, t, {0, 5}, {0, 1}},
      {"Backspace deletes it", false, {0, 5}, {0, 5}, {K(KeyCode::backSpace)}, "ab", {0, 1}, {0, 1}},
      {"Del deletes it", false, {0, 1}, {0, 1}, {K(KeyCode::del)}, "ab", {0, 1}, {0, 1}},
      {"overwrite replaces it whole", true, {0, 1}, {0, 1}, {C('x')}, "axb", {0, 2}, {0, 2}},
      {"overwriting with it replaces one character", true, {0, 0}, {0, 0}, {C(0x1F600)}, grin + grin + "b", {0, 4},
       {0, 4}},
      {"Undo of an overwrite gives it back", true, {0, 1}, {0, 1}, {C('x'), K(ctrl | KeyCode::z)}, t, {0, 5}, {0, 1}},
      {"Redo of an overwrite", true, {0, 1}, {0, 1}, {C('x'), K(ctrl | KeyCode::z), K(ctrl | KeyCode::y)}, "axb",
       {0, 2}, {0, 2}},
      {"Undo of the deletion gives it back", false, {0, 5}, {0, 5}, {K(KeyCode::backSpace), K(ctrl | KeyCode::z)}, t,
       {0, 1}, {0, 5}},
  };
  for (const WholeCase & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox();
    // Setting contents leaves no undo record, so Ctrl+Z in these rows can only take back the edits
    // made by the keys.
    EditBox::contents.Set(box, t.c_str()); /* no history */
    // Overwrite is set before any key is pressed, so a row starts in that mode without an Insert
    // press that would add its own answer and effect.
    D(box)->overwrite = c.overwrite;
    SelectRange(box, c.anchor.first, c.anchor.second, c.caret.first, c.caret.second);
    // Answers are ignored here; only the text and the selection are checked.
    for (const Press & p : c.keys) Window::OnKeyHit(box, p.key, p.ch);
    EXPECT_EQ(Text(box), c.text);
    EXPECT_EQ(Anchor(box), c.wantAnchor);
    EXPECT_EQ(Caret(box), c.wantCaret);
  }
}

/* Word steps over letters beyond ASCII. Ctrl+Left and Ctrl+Right test whole characters by their
   category, which for non-ASCII code points comes from the Unicode database the program loads at
   start; without it they are no word characters, and the steps still land on character starts.
   Ctrl+Backspace and Ctrl+Del test bytes (every byte of 128 or above is a non-word byte), so they
   stop only next to ASCII and never cut a character either. */
TEST_F(EditBoxKeysTest, WordStepsOverLettersBeyondAscii) {
  /* M0 ü1 l3 l4 e5 r6 ' '7 Ł8 u10 k11 a12 s13 z14 ','15 ' '16 Ω17 μ19 έ21 γ23 α25 ' '27 中28 文31 '!'34, 35 bytes */
  const std::string t = "M\xC3\xBCller \xC5\x81ukasz, \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE4\xB8\xAD\xE6\x96\x87!";
  struct WordCase {
    const char * what;
    bool database;
    int from;
    Key key;
    std::string text;
    int anchor, caret;
  };
  const Key right = ctrl | KeyCode::right, left = ctrl | KeyCode::left;
  // Worked rows: with the database, Ctrl+Right from 0 passes "Müller" (bytes 0 to 7) and the space
  // and lands on Ł at 8. Without it, ü counts as non-word, so the word "M" ends at 1, its two
  // bytes are passed over, and the step lands on "ller" at 3. Ctrl+Backspace from 34 deletes the
  // non-word bytes back to 15 and then the word "ukasz" back to 10, stopping at Ł's bytes.
  const WordCase cases[] = {
      {"Ctrl+Right over a word with u-umlaut", true, 0, right, t, 8, 8},
      {"Ctrl+Right over a word starting with L-stroke", true, 8, right, t, 17, 17},
      {"Ctrl+Right over a Greek word", true, 17, right, t, 28, 28},
      {"Ctrl+Right over two CJK letters", true, 28, right, t, 35, 35},
      {"Ctrl+Left back over two CJK letters", true, 35, left, t, 28, 28},
      {"Ctrl+Left back over a Greek word", true, 28, left, t, 17, 17},
      {"Ctrl+Left back over a word starting with L-stroke", true, 17, left, t, 8, 8},
      {"Ctrl+Left back over a word with u-umlaut", true, 8, left, t, 0, 0},
      {"Shift+Ctrl+Right to a word's end", true, 0, shift | right, t, 0, 7},
      {"without the database u-umlaut ends the word after it", false, 0, right, t, 3, 3},
      {"without the database Ctrl+Left stops after u-umlaut", false, 7, left, t, 3, 3},
      {"without the database Greek and CJK letters are passed over as non-word", false, 17, right, t, 35, 35},
      {"Ctrl+Backspace stops after u-umlaut", true, 7, ctrl | KeyCode::backSpace, "M\xC3\xBC" + t.substr(7), 3, 3},
      {"Ctrl+Backspace keeps L-stroke", true, 15, ctrl | KeyCode::backSpace, t.substr(0, 10) + t.substr(15), 10, 10},
      {"Ctrl+Backspace takes CJK and Greek letters back to ASCII", true, 34, ctrl | KeyCode::backSpace,
       t.substr(0, 10) + "!", 10, 10},
      {"Ctrl+Del takes L-stroke whole", true, 8, ctrl | KeyCode::del, t.substr(0, 8) + t.substr(10), 8, 8},
      {"Ctrl+Del takes the letters beyond ASCII to the end", true, 17, ctrl | KeyCode::del, t.substr(0, 17), 17, 17},
  };
  for (const WordCase & c : cases) {
    SCOPED_TRACE(c.what);
    if (c.database) zovra::sys::CreateUnicodeModuleInstances();
    // Checks that the load state is what the case expects; the cases without the database depend
    // on it being unloaded at this point.
    ASSERT_EQ(zovra::sys::GetUnicodeDatabase() != nullptr, c.database);
    Instance * box = NewBox();
    EditBox::contents.Set(box, t.c_str());
    SelectRange(box, 0, c.from, 0, c.from);
    // No character is passed with the key, and the answer is not checked.
    Window::OnKeyHit(box, c.key, 0);
    // The database is unloaded right after the key and before the checks, so a case without it
    // never sees one left over from the case before.
    zovra::sys::DestroyUnicodeModuleInstances();
    EXPECT_EQ(Text(box), c.text);
    EXPECT_EQ(Anchor(box), std::make_pair(0, c.anchor));
    EXPECT_EQ(Caret(box), std::make_pair(0, c.caret));
  }
}

}  // namespace
