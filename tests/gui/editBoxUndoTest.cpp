/* The edit box's undo and redo: steps undone one at a time, the redo tail, the saved position,
   selections given back, free-caret gaps filled again, and the history emptied when the whole text
   is replaced. */
#include <functional>
#include <string>
#include <vector>

#include "tests/gui/editBoxFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

// Uses the shared fixture as is.
class EditBoxUndoTest : public EditBoxFixture {};

using LineList = std::vector<std::string>;

// Each typed character is its own step. After three Undos curAction is 0, a fourth Undo changes
// nothing, and two Redos give back "ab".
TEST_F(EditBoxUndoTest, ThreeTypedCharactersAreThreeSteps) {
  Instance * box = NewBox();
  for (unichar ch : {'a', 'b', 'c'}) EditBox_PutCh(box, ch);
  EXPECT_EQ(History(box)->count, 3);
  for (const char * left : {"ab", "a", ""}) {
    EditBox_Undo(box);
    EXPECT_EQ(Text(box), left);
  }
  EXPECT_EQ(History(box)->curAction, 0);
  EditBox_Undo(box); /* nothing left: no change */
  EXPECT_EQ(Text(box), "");
  EditBox_Redo(box);
  EditBox_Redo(box);
  EXPECT_EQ(Text(box), "ab");
}

// After two Undos only "a" is applied. Typing "x" then drops the steps for b and c, leaving two
// steps with nothing past the cursor to redo.
TEST_F(EditBoxUndoTest, TypingAfterUndoDropsTheRedoTail) {
  Instance * box = NewBox();
  for (unichar ch : {'a', 'b', 'c'}) EditBox_PutCh(box, ch);
  EditBox_Undo(box);
  EditBox_Undo(box);
  EditBox_PutCh(box, 'x');
  EXPECT_EQ(History(box)->count, 2);
  EXPECT_EQ(History(box)->curAction, History(box)->count);
  EditBox_Redo(box);
  EXPECT_EQ(Text(box), "ax");
}

int unsetModified;
// Counts the calls and returns true.
bool NoteUnsetModified(Instance *, Instance *) {
  unsetModified++;
  return true;
}

// Saving marks the current step as the saved one. Undoing back to it reports the text unmodified
// once, and the Redo away from it adds no second report.
TEST_F(EditBoxUndoTest, UndoBackToTheSavedTextClearsTheModifiedMark) {
  Instance * box = NewBox();
  Instance * master = Window::New();
  eInstance_IncRef(master);
  Window::master.Set(box, master);
  EditBox::NotifyUnsetModified.SetOn(box, NoteUnsetModified);
  unsetModified = 0;
  EditBox_PutS(box, "saved");
  Instance * file = OpenWith("saved.txt", "", zovra::sys::FileOpenMode::write);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(EditBox_Save(box, file, false));
  eInstance_DecRef(file);
  EditBox_PutCh(box, '!');
  EXPECT_TRUE(Window::modifiedDocument.Get(box));
  EditBox_Undo(box);
  EXPECT_EQ(unsetModified, 1);
  EXPECT_FALSE(Window::modifiedDocument.Get(box));
  EditBox_Redo(box);
  EXPECT_EQ(unsetModified, 1);
  Window::master.Set(box, nullptr);
  eInstance_DecRef(master);
}

// A row for UndoGivesSelectionsBack: the edit made over the selection, the lines it yields, and
// the selection expected after Undo.
struct SelectionCase {
  const char * what;
  std::function<void(Instance *)> edit;
  LineList after;
  std::pair<int, int> anchor, caret; /* after the Undo */
};

// After a paste, Undo puts the caret at the start of the old text, with the anchor at its end.
// After a typed character or a Backspace, it gives the selection back as it was made.
TEST_F(EditBoxUndoTest, UndoGivesSelectionsBack) {
  /* "hello" / "world", anchor (0, 1), caret (1, 2): "ello\nwo" selected. */
  const SelectionCase cases[] = {
      {"a paste is undone to the old text, caret at its start",
       [](Instance * b) { EditBox_PutS(b, "XY"); },
       {"hXYrld"},
       {1, 2},
       {0, 1}},
      {"a typed character is undone to the old text, caret at its end",
       [](Instance * b) { EditBox_PutCh(b, 'X'); },
       {"hXrld"},
       {0, 1},
       {1, 2}},
      {"Backspace over it is undone with the caret where it stood",
       [](Instance * b) { EditBox_BackSpace(b); },
       {"hrld"},
       {0, 1},
       {1, 2}},
  };
  for (const SelectionCase & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox();
    EditBox_AddS(box, "hello\nworld");
    SelectRange(box, 0, 1, 1, 2);
    c.edit(box);
    EXPECT_EQ(Lines(box), c.after);
    EditBox_Undo(box);
    EXPECT_EQ(Lines(box), (LineList{"hello", "world"}));
    EXPECT_EQ(Anchor(box), c.anchor);
    EXPECT_EQ(Caret(box), c.caret);
    EditBox_Redo(box);
    EXPECT_EQ(Lines(box), c.after);
  }
}

// The selection was made from 4 back to 1, and Undo gives back that same direction.
TEST_F(EditBoxUndoTest, DeletionWithTheCaretFirstIsUndoneWithTheCaretAtTheStart) {
  Instance * box = NewBox();
  EditBox_AddS(box, "hello");
  SelectRange(box, 0, 4, 0, 1);
  EditBox_DeleteSelection(box);
  EXPECT_EQ(Text(box), "ho");
  EditBox_Undo(box);
  EXPECT_EQ(Text(box), "hello");
  EXPECT_EQ(Caret(box), std::make_pair(0, 1));
  EXPECT_EQ(Anchor(box), std::make_pair(0, 4));
}

// Undo also removes the gap fill that the insertion brought with it, and Redo fills the gap again
// in the same way.
TEST_F(EditBoxUndoTest, FreeCaretGapsAreFilledAgainByRedo) {
  struct Case {
    const char * what;
    bool useTab;
    int x;
    std::function<void(Instance *)> insert;
    std::string after;
  };
  const Case cases[] = {
      {"a character after spaces", false, 6, [](Instance * b) { EditBox_PutCh(b, 'x'); }, "abc   x"},
      {"a character after one tab", true, 6, [](Instance * b) { EditBox_PutCh(b, 'x'); }, "abc\tx"},
      {"a character after a tab and spaces", true, 8, [](Instance * b) { EditBox_PutCh(b, 'x'); }, "abc\t  x"},
      {"a string after a tab and spaces", true, 8, [](Instance * b) { EditBox_PutS(b, "xy"); }, "abc\t  xy"},
      {"a string with a break after two tabs", true, 9, [](Instance * b) { EditBox_PutS(b, "x\ny"); }, "abc\t\tx\ny"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox({.freeCaret = true, .useTab = c.useTab, .tabSize = 3});
    EditBox_SetContents(box, "abc"); /* no history: only the insertion below is undone */
    GoTo(box, 0, c.x);
    c.insert(box);
    EXPECT_EQ(Text(box), c.after);
    EditBox_Undo(box);
    EXPECT_EQ(Text(box), "abc");
    EditBox_Redo(box);
    EXPECT_EQ(Text(box), c.after);
    EditBox_Undo(box);
    EXPECT_EQ(Text(box), "abc");
  }
}

TEST_F(EditBoxUndoTest, ReplacingTheWholeTextEmptiesTheHistory) {
  struct Case {
    const char * what;
    std::function<void(Instance *)> replace;
  };
  const Case cases[] = {
      {"SetContents", [](Instance * b) { EditBox_SetContents(b, "next patient"); }},
      {"the contents property", [](Instance * b) { EditBox::contents.Set(b, "next patient"); }},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox();
    EditBox_PutS(box, "previous");
    // An arbitrary saved step. Replacing the text resets it to 0, matching the empty history.
    D(box)->savedAction = 1;
    c.replace(box);
    EXPECT_EQ(History(box)->count, 0);
    EXPECT_EQ(D(box)->savedAction, 0);
    EditBox_Undo(box);
    EXPECT_EQ(Text(box), "next patient");
  }
}

// At two lines, the break drops "a". The history is emptied and the saved mark becomes -1, since
// the saved text can no longer be reached; Undo then does nothing.
TEST_F(EditBoxUndoTest, AutoEmptyDroppingALineEmptiesTheHistory) {
  Instance * box = NewBox({.maxLines = 2, .autoEmpty = true});
  EditBox_PutS(box, "a\nb");
  D(box)->savedAction = History(box)->curAction;
  EditBox_PutCh(box, '\n');
  EXPECT_EQ(Lines(box), (LineList{"b", ""}));
  EXPECT_EQ(History(box)->count, 0);
  EXPECT_EQ(D(box)->savedAction, -1);
  EditBox_Undo(box);
  EXPECT_EQ(Lines(box), (LineList{"b", ""}));
}

// The table starts at 8 slots and grows to 12, 8 plus half, on the ninth step. Recording at
// curAction 5 drops 4 steps, leaving a count of 6 and 9 slots, 6 plus half.
TEST_F(EditBoxUndoTest, TheHistoryGrowsAndShrinksByHalf) {
  Instance * box = NewBox();
  EXPECT_EQ(History(box)->slots, 8);
  for (int i = 0; i < 9; i++) EditBox_PutCh(box, 'a');
  EXPECT_EQ(History(box)->slots, 12);
  for (int i = 0; i < 4; i++) EditBox_Undo(box);
  EXPECT_EQ(History(box)->curAction, 5);
  EditBox_PutCh(box, 'b');
  EXPECT_EQ(History(box)->slots, 9);
  EXPECT_EQ(History(box)->count, 6);
}

// Backspace and both Undos move the 4-byte character as one unit. The two Redos insert it and then
// take it out again, ending at "ab".
TEST_F(EditBoxUndoTest, FourByteCharactersAreUndoneWhole) {
  Instance * box = NewBox();
  EditBox_AddS(box, "ab");
  GoTo(box, 0, 1);
  EditBox_PutCh(box, 0x1F600);
  EXPECT_EQ(Text(box),
            "a\xF0\x9F\x98\x80"
            "b");
  EditBox_BackSpace(box);
  EXPECT_EQ(Text(box), "ab");
  EditBox_Undo(box);
  EXPECT_EQ(Text(box),
            "a\xF0\x9F\x98\x80"
            "b");
  EditBox_Undo(box);
  EXPECT_EQ(Text(box), "ab");
  EditBox_Redo(box);
  EditBox_Redo(box);
  EXPECT_EQ(Text(box), "ab");
}

/* A master that takes out again every "\" the box reports added, as a form refusing a character
   after the fact would. */
bool TakeOutBackslashes(Instance *, Instance * box, BufferLocation before, BufferLocation after, bool) {
  const EditLine * line = before.line;
  // Only additions within one line are scanned; a change that crosses a line break is passed over.
  if (!line || before.y != after.y) return true;
  // Scans from right to left, so removing one byte does not shift the positions that are still to
  // be checked.
  for (int x = after.x - 1; x >= before.x; x--)
    if (line->buffer[x] == '\\') EditBox_Delete(box, before.line, before.y, x, before.line, before.y, x + 1);
  return true;
}

/* What a master edits in answer to a replayed step is no step of its own: the redo tail, which
   holds the step being replayed, stays whole, and every Undo and Redo moves one step. */
TEST_F(EditBoxUndoTest, AMasterEditingDuringAReplayLeavesTheHistoryWhole) {
  // Each backslash typed or pasted is taken out again by the master, which is why the history
  // holds more than the three edits made here.
  Instance * box = NewBox();
  Instance * master = Window::New();
  eInstance_IncRef(master);
  Window::master.Set(box, master);
  EditBox::NotifyCharsAdded.SetOn(box, TakeOutBackslashes);
  EditBox_PutCh(box, 'a');
  EditBox_PutCh(box, '\\');
  EditBox_PutS(box, "b\\c");
  EXPECT_EQ(Text(box), "abc");
  const int steps = History(box)->count;
  ASSERT_GT(steps, 3) << "the master's deletions are steps of their own";
  // Every Undo lowers curAction by exactly one, and the count stays the same, even while the
  // master's handler runs during the replay.
  for (int applied = steps - 1; applied >= 0; applied--) {
    EditBox_Undo(box);
    EXPECT_EQ(History(box)->count, steps);
    EXPECT_EQ(History(box)->curAction, applied);
  }
  EXPECT_EQ(Text(box), "");
  for (int applied = 1; applied <= steps; applied++) {
    EditBox_Redo(box);
    EXPECT_EQ(History(box)->count, steps);
    EXPECT_EQ(History(box)->curAction, applied);
  }
  // The box is detached before the master's reference is dropped.
  Window::master.Set(box, nullptr);
  eInstance_DecRef(master);
}

}  // namespace
