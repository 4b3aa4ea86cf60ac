/* The edit box's text model and editing: insertion and its limits, line breaks and joins,
   deletion, free caret gaps, invalid and 4-byte UTF-8, selection and reading text back. */
#include <functional>
#include <string>
#include <vector>

#include "tests/gui/editBoxFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

// Uses the shared fixture as is, with no setup of its own.
class EditBoxTest : public EditBoxFixture {};

using LineList = std::vector<std::string>;

// A new box holds one empty line with the caret at 0,0 and an empty history.
TEST_F(EditBoxTest, NewBoxHoldsOneEmptyLine) {
  Instance * box = NewBox();
  EXPECT_EQ(EditBox::numLines.Get(box), 1);
  EXPECT_STREQ(EditBox::contents.Get(box), "");
  EXPECT_EQ(EditBox::lineNumber.Get(box), 0);
  EXPECT_EQ(EditBox::charPos.Get(box), 0);
  EXPECT_EQ(History(box)->count, 0);
}

// One row of the edit table: the configuration for NewBox, an edit, its expected result, the
// expected lines, and the caret as (line, byte offset).
struct EditCase {
  const char * what;
  EditBoxFixture::Config config;
  std::function<bool(Instance *)> edit; /* answers the last operation's result */
  bool result;
  LineList lines;
  // The x in the caret is counted in bytes: "A\xC3\xBCZ" leaves it at 1+2+1=4.
  std::pair<int, int> caret;
};

const std::string aUmlaut = "\xC3\xBC";      /* ü */
const std::string grin = "\xF0\x9F\x98\x80"; /* U+1F600 */
// Turns off multiLine; every other field keeps the fixture's defaults.
EditBoxFixture::Config Single() { return {.multiLine = false}; }

// Each row starts from a fresh box, so no row depends on another.
TEST_F(EditBoxTest, EditsFollowTheRules) {
  const EditCase cases[] = {
      {"line feed in a single-line box keeps the text before it",
       Single(),
       [](Instance * b) { return EditBox_AddS(b, "a\nb"); },
       false,
       {"a"},
       {0, 1}},
      {"line feed in a multi-line box",
       {},
       [](Instance * b) { return EditBox_AddS(b, "a\nb"); },
       true,
       {"a", "b"},
       {1, 1}},
      {"CR LF is one break", {}, [](Instance * b) { return EditBox_AddS(b, "a\r\nb"); }, true, {"a", "b"}, {1, 1}},
      {"a lone CR is dropped", {}, [](Instance * b) { return EditBox_AddS(b, "a\rb"); }, true, {"ab"}, {0, 2}},
      {"five bytes fit a limit of five",
       {.maxLineSize = 5},
       [](Instance * b) { return EditBox_AddS(b, "abcde"); },
       true,
       {"abcde"},
       {0, 5}},
      {"a sixth byte is refused whole",
       {.maxLineSize = 5},
       [](Instance * b) { return EditBox_AddS(b, "abcde") && EditBox_AddCh(b, 'f'); },
       false,
       {"abcde"},
       {0, 5}},
      {"a two-byte character past the limit is refused whole",
       {.maxLineSize = 5},
       [](Instance * b) { return EditBox_AddS(b, "abcd") && EditBox_AddS(b, "\xC3\xBC"); },
       false,
       {"abcd"},
       {0, 4}},
      {"autoEmpty drops the first line at the line limit",
       {.maxLines = 3, .autoEmpty = true},
       [](Instance * b) { return EditBox_AddS(b, "1\n2\n3") && EditBox_AddCh(b, '\n'); },
       true,
       {"2", "3", ""},
       {2, 0}},
      {"the line limit refuses a break without autoEmpty",
       {.maxLines = 3},
       [](Instance * b) { return EditBox_AddS(b, "1\n2\n3") && EditBox_AddCh(b, '\n'); },
       false,
       {"1", "2", "3"},
       {2, 1}},
      {"Backspace removes a two-byte character whole",
       {},
       [](Instance * b) {
         // "a" plus ü is 3 bytes. Backspace takes both bytes of ü, moving the caret from 3 to 1.
         EditBox_AddS(b, "a\xC3\xBC");
         EditBox_BackSpace(b);
         return true;
       },
       true,
       {"a"},
       {0, 1}},
      {"Backspace at a line's start joins it to the previous one",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "ab\ncd");
         GoTo(b, 1, 0);
         EditBox_BackSpace(b);
         return true;
       },
       true,
       {"abcd"},
       {0, 2}},
      {"Clear keeps one empty line",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "ab\ncd\nef");
         EditBox_Clear(b);
         return true;
       },
       true,
       {""},
       {0, 0}},
      {"ClearLine on the last line empties it",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "ab\ncd");
         // AddS left the caret on the last line. Clearing that line empties it, but the line
         // itself stays.
         EditBox_ClearLine(b);
         return true;
       },
       true,
       {"ab", ""},
       {1, 0}},
      {"ClearLine on an inner line removes it",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "ab\ncd\nef");
         // The caret moves to column 0 of the line that takes the removed line's place, here "ef".
         GoTo(b, 1, 1);
         EditBox_ClearLine(b);
         return true;
       },
       true,
       {"ab", "ef"},
       {1, 0}},
      {"free caret fills the gap with spaces",
       {.freeCaret = true},
       [](Instance * b) {
         EditBox_AddS(b, "abc");
         // The caret sits 3 columns past "abc", so three spaces fill the gap: "x" lands at byte 6
         // and the caret at byte 7.
         GoTo(b, 0, 6);
         return EditBox_AddCh(b, 'x');
       },
       true,
       {"abc   x"},
       {0, 7}},
      {"free caret with tabs: one tab reaches column 6",
       {.freeCaret = true, .useTab = true, .tabSize = 3},
       [](Instance * b) {
         EditBox_AddS(b, "abc");
         // With a tab size of 3, one tab goes from column 3 to column 6. The line is then 5 bytes
         // long, so the caret reads 5 rather than 7.
         GoTo(b, 0, 6);
         return EditBox_AddCh(b, 'x');
       },
       true,
       {"abc\tx"},
       {0, 5}},
      {"free caret with tabs: a tab then spaces",
       {.freeCaret = true, .useTab = true, .tabSize = 3},
       [](Instance * b) {
         EditBox_AddS(b, "abc");
         // Column 8: one tab to column 6, then two spaces. That is 3+1+2 bytes before "x", and the
         // caret ends at 7.
         GoTo(b, 0, 8);
         return EditBox_AddCh(b, 'x');
       },
       true,
       {"abc\t  x"},
       {0, 7}},
      {"a tab size below 1 counts as 1",
       {.freeCaret = true, .useTab = true, .tabSize = 0},
       [](Instance * b) {
         EditBox_AddS(b, "ab");
         // Each tab moves one column, from 2 to 3 and then to 4. The line ends up as 2+2+1=5
         // bytes.
         GoTo(b, 0, 4);
         return EditBox_AddCh(b, 'x');
       },
       true,
       {"ab\t\tx"},
       {0, 5}},
      {"a character beyond U+FFFF is four bytes",
       {},
       [](Instance * b) {
         // 0x1F600 is above U+FFFF, so it is encoded in four bytes and the caret ends at 4.
         EditBox_PutCh(b, 0x1F600);
         return true;
       },
       true,
       {grin},
       {0, 4}},
      {"Backspace takes a 4-byte character whole",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "a");
         EditBox_PutCh(b, 0x1F600);
         // Backspace takes all four bytes, leaving the caret at 1.
         EditBox_BackSpace(b);
         return true;
       },
       true,
       {"a"},
       {0, 1}},
      {"a lone lead byte at a line's end is one step",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "ab\xF0\ncd");
         // The caret stands just after the lone \xF0. Backspace removes that one byte and does not
         // join the lines.
         GoTo(b, 0, 3);
         EditBox_BackSpace(b);
         return true;
       },
       true,
       {"ab", "cd"},
       {0, 2}},
      {"deleting forward over a lead byte at a line's end keeps the next line",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "ab\xE4\ncd");
         EditBox_Delete(b, nullptr, 0, 2, nullptr, 0, 3);
         return true;
       },
       true,
       {"ab", "cd"},
       {1, 2}},
      {"a surrogate half is refused", {}, [](Instance * b) { return EditBox_AddCh(b, 0xD83D); }, false, {""}, {0, 0}},
      {"NUL is refused", {}, [](Instance * b) { return EditBox_AddCh(b, 0); }, false, {""}, {0, 0}},
      {"typing over a selection replaces it",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "hello\nworld");
         // The selection "llo\nwor" goes, and X takes its place between "he" and "ld", with the
         // caret after X at 3.
         SelectRange(b, 0, 2, 1, 3);
         EditBox_PutCh(b, 'X');
         return true;
       },
       true,
       {"heXld"},
       {0, 3}},
      {"a caret left past its line's end is brought back before typing",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "abc");
         D(b)->x = 40; /* as a restored stream or stripped blanks leave it */
         D(b)->selX = 40;
         // The caret is clamped to 3, the end of "abc", before the insertion, so "x" is appended
         // and the caret ends at 4.
         return EditBox_AddCh(b, 'x');
       },
       true,
       {"abcx"},
       {0, 4}},
      {"Backspace from a caret past its line's end",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "abc\nd");
         GoTo(b, 0, 3);
         // The caret is clamped to the end of "abc" before Backspace, so it is "c" that goes.
         D(b)->x = 99;
         D(b)->selX = 99;
         EditBox_BackSpace(b);
         return true;
       },
       true,
       {"ab", "d"},
       {0, 2}},
      {"a stuck caret inserts at the end of the text",
       {},
       [](Instance * b) {
         EditBox_AddS(b, "ab\ncd");
         GoTo(b, 0, 0);
         // With stuckCaret set, the text goes at the end of the last line, whatever the caret
         // position.
         EditBox::SetBit(b, EditBoxBits::stuckCaret, true);
         return EditBox_AddS(b, "X");
       },
       true,
       {"ab", "cdX"},
       {1, 3}},
      {"typing drops control characters but the line feed",
       {},
       [](Instance * b) {
         // Tab, CR and ESC are all dropped. Only "\n" of the control characters has an effect,
         // here a line break.
         for (unichar ch : {(unichar)'a', (unichar)'\t', (unichar)'\r', (unichar)27, (unichar)'\n', (unichar)'b'})
           EditBox_PutCh(b, ch);
         return true;
       },
       true,
       {"a", "b"},
       {1, 1}},
      {"allCaps raises typed ASCII letters only",
       {},
       [](Instance * b) {
         EditBox::allCaps.Set(b, true);
         // 0xFC is no ASCII letter, so it goes in as is, two bytes long, between "A" and "Z".
         for (unichar ch : {(unichar)'a', (unichar)0xFC, (unichar)'z'}) EditBox_PutCh(b, ch);
         return true;
       },
       true,
       {"A\xC3\xBCZ"},
       {0, 4}},
  };
  // The line count reported by the box must also agree with the expected lines.
  for (const EditCase & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox(c.config);
    EXPECT_EQ(c.edit(box), c.result);
    EXPECT_EQ(Lines(box), c.lines);
    EXPECT_EQ(Caret(box), c.caret);
    EXPECT_EQ(EditBox::numLines.Get(box), (int)c.lines.size());
  }
}

// The range "ab\ncd" holds 5 characters and the size returned is 6. With the CR flag the break
// becomes "\r\n", giving 6 characters and a size of 7.
TEST_F(EditBoxTest, GetTextSizesRanges) {
  Instance * box = NewBox();
  EditBox_AddS(box, "ab\ncd");
  EditLine *first = Line(box, 0), *second = Line(box, 1);
  EXPECT_EQ(EditBox_GetText(box, nullptr, first, 0, 0, second, 1, 2, false, false), 6);
  EXPECT_EQ(EditBox_GetText(box, nullptr, first, 0, 0, second, 1, 2, true, false), 7);
  char text[8];
  // The endpoints are given in reverse order; the text read back is still in document order.
  EditBox_GetText(box, text, second, 1, 1, first, 0, 1, true, false); /* given in reverse */
  EXPECT_STREQ(text, "b\r\nc");
}

// The size from SelSize equals the length of the text that GetSel writes, and the buffer is made
// one byte larger than that.
TEST_F(EditBoxTest, SelectionReadsBackWithItsSize) {
  struct Case {
    const char * what;
    bool freeCaret;
    int y1, x1, y2, x2;
    const char * selected; /* with carriage returns */
  };
  // With a free caret, (1,0)-(1,4) on "de" reads back as the two letters padded with two spaces,
  // up to column 4.
  const Case cases[] = {
      {"within a line", false, 0, 1, 0, 3, "bc"},
      {"across lines, caret first", false, 1, 1, 0, 2, "c\r\nd"},
      {"to a free caret beyond the end", true, 1, 0, 1, 4, "de  "},
      {"nothing", false, 0, 1, 0, 1, ""},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox({.freeCaret = c.freeCaret});
    EditBox_AddS(box, "abc\nde");
    SelectRange(box, c.y1, c.x1, c.y2, c.x2);
    uint size = EditBox_SelSize(box);
    EXPECT_EQ(size, strlen(c.selected));
    std::string text(size + 1, '?');
    EditBox_GetSel(box, text.data(), true);
    EXPECT_STREQ(text.c_str(), c.selected);
  }
}

// Without ordering, the positions come back as selected, anchor then caret. With ordering, the
// earlier position comes first.
TEST_F(EditBoxTest, GetSelPosOrdersOnRequest) {
  Instance * box = NewBox();
  EditBox_AddS(box, "abc\nde");
  SelectRange(box, 1, 1, 0, 2);
  int y1, x1, y2, x2;
  EditBox_GetSelPos(box, nullptr, &y1, &x1, nullptr, &y2, &x2, false);
  EXPECT_EQ((std::vector<int>{y1, x1, y2, x2}), (std::vector<int>{1, 1, 0, 2}));
  EditBox_GetSelPos(box, nullptr, &y1, &x1, nullptr, &y2, &x2, true);
  EXPECT_EQ((std::vector<int>{y1, x1, y2, x2}), (std::vector<int>{0, 2, 1, 1}));
}

TEST_F(EditBoxTest, GoToLineNumBeyondTheTextIsRefused) {
  Instance * box = NewBox();
  EditBox_AddS(box, "ab\ncd");
  GoTo(box, 0, 1);
  EXPECT_FALSE(EditBox_GoToLineNum(box, 2));
  EXPECT_EQ(Caret(box), std::make_pair(0, 1));
  EXPECT_TRUE(EditBox_GoToLineNum(box, 1));
  EXPECT_EQ(Caret(box), std::make_pair(1, 1));
}

TEST_F(EditBoxTest, FormattedTextIsCutOnAWholeCharacter) {
  /* 1023 letters and a two-byte character: 1025 bytes, cut to 1023 rather than leaving a lead byte. */
  const std::string letters(1023, 'a');
  struct Case {
    const char * what;
    std::function<void(Instance *, const char *)> put;
  };
  const Case cases[] = {
      {"Printf", [](Instance * b, const char * s) { EditBox_Printf(b, "%s\xC3\xBC", s); }},
      {"SetContents", [](Instance * b, const char * s) { EditBox_SetContents(b, "%s\xC3\xBC", s); }},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox();
    c.put(box, letters.c_str());
    EXPECT_EQ(Lines(box), LineList{letters});
  }
  // An all-ASCII text of 1024 bytes is kept whole, so the cut to 1023 above comes only from the
  // character that would have been split.
  Instance * box = NewBox();
  EditBox_SetContents(box, "%s", (letters + "b").c_str());
  EXPECT_EQ(Lines(box)[0].size(), 1024u);
}

// Overwrite replaces one whole character at the caret, whatever its byte length, and Undo and Redo
// restore each side exactly.
TEST_F(EditBoxTest, OverwriteReplacesWholeCharacters) {
  struct Case {
    const char * what;
    std::string text;
    unichar typed;
    std::string after;
  };
  const Case cases[] = {
      {"a two-byte character by a letter", aUmlaut + "b", 'a', "ab"},
      {"a 4-byte character by a letter", grin + "b", 'a', "ab"},
      {"a letter by a 4-byte character", "ab", 0x1F600, grin + "b"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox();
    EditBox_AddS(box, c.text.c_str());
    GoTo(box, 0, 0);
    D(box)->overwrite = true;
    EditBox_PutCh(box, c.typed);
    EXPECT_EQ(Lines(box), LineList{c.after});
    EditBox_Undo(box);
    EXPECT_EQ(Lines(box), LineList{c.text});
    EditBox_Redo(box);
    EXPECT_EQ(Lines(box), LineList{c.after});
  }
}

// Replacing the contents sets the caret back to 0,0.
TEST_F(EditBoxTest, ContentsReplacesTheText) {
  Instance * box = NewBox();
  EditBox_AddS(box, "old\ntext");
  EditBox::contents.Set(box, "new");
  EXPECT_EQ(Lines(box), LineList{"new"});
  EXPECT_EQ(Caret(box), std::make_pair(0, 0));
  // The returned text is a fresh allocation that the caller frees with eSystem_Delete.
  char * all = EditBox::multiLineContents.Get(box);
  EXPECT_STREQ(all, "new");
  eSystem_Delete(all);
}

// One notification: the positions before and after the change, as lines and byte offsets, and the
// paste flag.
struct Notice {
  std::string what;
  int y1, x1, y2, x2;
  bool paste;
};
std::vector<Notice> notices;
// Both handlers return true.
bool NoteAdded(Instance *, Instance *, BufferLocation before, BufferLocation after, bool paste) {
  notices.push_back({"added", before.y, before.x, after.y, after.x, paste});
  return true;
}
bool NoteDeleted(Instance *, Instance *, BufferLocation before, BufferLocation after, bool paste) {
  notices.push_back({"deleted", before.y, before.x, after.y, after.x, paste});
  return true;
}

// A master is attached so that the box has somewhere to send its notifications.
TEST_F(EditBoxTest, InsertionsAndDeletionsAreReportedToTheMaster) {
  Instance * box = NewBox();
  Instance * master = Window::New();
  eInstance_IncRef(master);
  Window::master.Set(box, master);
  EditBox::NotifyCharsAdded.SetOn(box, NoteAdded);
  EditBox::NotifyCharsDeleted.SetOn(box, NoteDeleted);
  struct Step {
    const char * what;
    std::function<void(Instance *)> edit;
    std::vector<std::string> reported; /* "what y1,x1 y2,x2 paste" */
  };
  // A pasted text is reported in pieces: the text before a break, the break itself, and the text
  // after it, each with paste set. A deletion is reported once over its whole range.
  const Step steps[] = {
      {"a typed character", [](Instance * b) { EditBox_PutCh(b, 'a'); }, {"added 0,0 0,1 0"}},
      {"a pasted line break and text",
       [](Instance * b) { EditBox_PutS(b, "b\ncd"); },
       {"added 0,1 0,2 1", "added 0,2 1,0 1", "added 1,0 1,2 1"}},
      {"a deleted selection",
       [](Instance * b) {
         SelectRange(b, 0, 1, 1, 1);
         EditBox_DeleteSelection(b);
       },
       {"deleted 0,1 1,1 0"}},
      {"an undone deletion",
       [](Instance * b) { EditBox_Undo(b); },
       {"added 0,1 0,2 1", "added 0,2 1,0 1", "added 1,0 1,1 1"}},
      {"a redone deletion", [](Instance * b) { EditBox_Redo(b); }, {"deleted 0,1 1,1 0"}},
      {"an undone paste",
       [](Instance * b) {
         // The first Undo restores the deleted text. notices is cleared again so that only the
         // second Undo, the one taking back the paste, is checked.
         EditBox_Undo(b);
         notices.clear();
         EditBox_Undo(b);
       },
       {"deleted 0,1 1,2 0"}},
      {"a redone paste reports only its line break", [](Instance * b) { EditBox_Redo(b); }, {"added 0,2 1,0 1"}},
  };
  for (const Step & step : steps) {
    SCOPED_TRACE(step.what);
    notices.clear();
    step.edit(box);
    std::vector<std::string> reported;
    for (const Notice & n : notices)
      reported.push_back(n.what + " " + std::to_string(n.y1) + "," + std::to_string(n.x1) + " " + std::to_string(n.y2) +
                         "," + std::to_string(n.x2) + " " + std::to_string(n.paste));
    EXPECT_EQ(reported, step.reported);
  }
  // The box is detached before the master's reference is dropped.
  Window::master.Set(box, nullptr);
  eInstance_DecRef(master);
}

/* A master that lets a single line hold five bytes at most and no "\", asked before the text goes
   in: with the range the text replaces and the text the line would get. */
std::vector<std::string> asked;
// Logs "start-end 'text'" with " paste" when set. It then rebuilds the line as it would be after
// the change: text before start, the new text, text from end on.
bool FiveWithoutBackslash(Instance *, Instance * box, BufferLocation start, BufferLocation end, const char * text,
                          bool paste) {
  asked.push_back(std::to_string(start.x) + "-" + std::to_string(end.x) + " '" + text + "'" + (paste ? " paste" : ""));
  // In a single-line box the contents are the one line.
  const std::string line = EditBox::contents.Get(box);
  // Example: "abcd" with 1-3 replaced by "12345" gives "a12345d", 7 bytes, so the change is
  // refused.
  const std::string after = line.substr(0, (size_t)start.x) + text + line.substr((size_t)end.x);
  return after.size() <= 5 && after.find('\\') == std::string::npos;
}

/* What the master refuses never goes in: the text, the selection and the history stay as they
   were. A replayed step and a replaced whole text are not asked about. */
TEST_F(EditBoxTest, AMasterRefusesTextBeforeItGoesIn) {
  // The steps column counts the history after each edit: a refused edit adds no step, and an Undo
  // leaves the count as it was.
  Instance * box = NewBox(Single());
  Instance * master = Window::New();
  eInstance_IncRef(master);
  Window::master.Set(box, master);
  EditBox::NotifyCharsAdding.SetOn(box, FiveWithoutBackslash);
  const struct {
    const char * what;
    std::function<void(Instance *)> edit;
    std::vector<std::string> asked;
    const char * text;
    std::pair<int, int> anchor, caret;
    int steps;
  } steps[] = {
      {"a paste", [](Instance * b) { EditBox_PutS(b, "abc"); }, {"0-0 'abc' paste"}, "abc", {0, 3}, {0, 3}, 1},
      {"a refused character", [](Instance * b) { EditBox_PutCh(b, '\\'); }, {"3-3 '\\'"}, "abc", {0, 3}, {0, 3}, 1},
      {"a paste of lines, as one line takes it",
       [](Instance * b) { EditBox_PutS(b, "d\r\nxyz"); }, {"3-3 'd' paste"}, "abcd", {0, 4}, {0, 4}, 2},
      {"a refused paste over a selection",
       [](Instance * b) {
         SelectRange(b, 0, 1, 0, 3);
         EditBox_PutS(b, "12345");
       },
       {"1-3 '12345' paste"}, "abcd", {0, 1}, {0, 3}, 2},
      {"a character over the selection", [](Instance * b) { EditBox_PutCh(b, 'x'); }, {"1-3 'x'"}, "axd", {0, 2},
       {0, 2}, 3},
      {"a refused character typed over one", [](Instance * b) {
         // In overwrite mode the range asked about is the character that would be replaced, 1-2.
         GoTo(b, 0, 1);
         D(b)->overwrite = true;
         EditBox_PutCh(b, '\\');
         D(b)->overwrite = false;
       },
       {"1-2 '\\'"}, "axd", {0, 1}, {0, 1}, 3},
      {"an undone step", [](Instance * b) { EditBox_Undo(b); }, {}, "abcd", {0, 1}, {0, 3}, 3},
      {"a replaced whole text", [](Instance * b) { EditBox::contents.Set(b, "long \\ text"); }, {}, "long \\ text",
       {0, 0}, {0, 0}, 0},
  };
  // The same box carries through every step, so each expectation builds on the steps before it.
  for (const auto & step : steps) {
    SCOPED_TRACE(step.what);
    asked.clear();
    step.edit(box);
    EXPECT_EQ(asked, step.asked);
    EXPECT_EQ(Text(box), step.text);
    EXPECT_EQ(Anchor(box), step.anchor);
    EXPECT_EQ(Caret(box), step.caret);
    EXPECT_EQ(History(box)->count, step.steps);
  }
  // The box is detached before the master's reference is dropped.
  Window::master.Set(box, nullptr);
  eInstance_DecRef(master);
}

}  // namespace
