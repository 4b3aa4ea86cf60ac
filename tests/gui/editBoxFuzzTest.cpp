/* Seeded fuzzing of the edit box's readers of outside data: typed and pasted text (random bytes,
   invalid UTF-8, pieces of characters, 4-byte characters, CR and LF) under random edits, keys,
   clicks, drags, double clicks, undos and redos in boxes of random configuration; files of random
   bytes loaded and saved back; a stream's reads, writes, seeks and deletions against a byte model. */
#include <cstring>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "object/text/textConversion.h"
#include "system/fileOpen.h"
#include "tests/common/fuzz.h"
#include "gui/core/key.h"
#include "tests/gui/editBoxFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::sys::File;
using zovra::sys::FileOpenMode;

namespace {

// An empty subclass of the fixture, so these tests share its setup and leak check under their own
// name.
class EditBoxFuzzTest : public EditBoxFixture {};

/* Character starts of a line as the box steps: a valid sequence whole, any other byte alone. */
std::vector<int> Boundaries(const EditLine * line) {
  std::vector<int> starts;
  for (int pos = 0; pos < line->count;) {
    starts.push_back(pos);
    int n = 0;
    // A byte UTF8GetChar does not accept, or a reported length below 1, counts as one byte, so the
    // walk always moves forward.
    if (!zovra::sys::UTF8GetChar(line->buffer + pos, &n) || n < 1) n = 1;
    // The step is cut at the line's end, so a sequence reaching past count cannot move pos beyond
    // it and the loop ends on count.
    pos += std::min(n, line->count - pos);
  }
  // The end of the line counts as a start too, so a caret after the last character is on a
  // boundary.
  starts.push_back(line->count);
  return starts;
}

bool OnBoundary(const EditLine * line, int x) {
  // Offsets at or past the end pass without building the list, which lets a free caret sit beyond
  // the text.
  if (x >= line->count) return true;
  for (int start : Boundaries(line))
    if (start == x) return true;
  return false;
}

/* Lines well formed, carets on their lines and characters, the selection's size as read. */
void CheckInvariants(Instance * box, bool freeCaret) {
  auto * d = EditBoxFixture::D(box);
  int count = 0;
  for (auto * line = (EditLine *)d->lines.first; line; line = line->next, count++) {
    // Each line must own a buffer with room for its terminator, hold the terminator at count,
    // contain no NUL before it and point back to this box.
    ASSERT_NE(line->buffer, nullptr);
    ASSERT_GE(line->count, 0);
    ASSERT_GE(line->size, line->count + 1);
    ASSERT_EQ(line->buffer[line->count], 0);
    ASSERT_EQ((int)strlen(line->buffer), line->count) << "a NUL inside a line";
    ASSERT_EQ(line->editBox, box);
  }
  // The list may never be empty, even for an empty box, and the cached line count must match it.
  ASSERT_GE(count, 1);
  ASSERT_EQ(count, d->lineCount);
  // The cached caret and anchor lines must be the ones found by walking to y and selY.
  ASSERT_EQ(d->line, EditBoxFixture::Line(box, d->y));
  ASSERT_EQ(d->selLine, EditBoxFixture::Line(box, d->selY));
  ASSERT_GE(d->x, 0);
  ASSERT_GE(d->selX, 0);
  // With a free caret both offsets may lie past their line's end, so the bounds are checked only
  // without it.
  if (!freeCaret) {
    ASSERT_LE(d->x, d->line->count);
    ASSERT_LE(d->selX, d->selLine->count);
  }
  ASSERT_TRUE(OnBoundary(d->line, d->x)) << "caret inside a character";
  ASSERT_TRUE(OnBoundary(d->selLine, d->selX)) << "anchor inside a character";
  uint size = EditBox_SelSize(box);
  // Prefilled with '?' so strlen equals size only when GetSel writes exactly size bytes and a NUL
  // after them; an earlier NUL gives less, none at all gives size + 1.
  std::string selected(size + 1, '?');
  EditBox_GetSel(box, selected.data(), true);
  ASSERT_EQ(strlen(selected.c_str()), size);
}

// Builds text from whole fragments, or, when validOnly is false, also from random nonzero bytes
// (about one in five) and pieces of multi-byte characters (one in six of the rest).
std::string RandomText(fuzz::Rng & rng, bool validOnly) {
  static const char * fragments[] = {"a",
                                     "Z",
                                     " ",
                                     "\t",
                                     "\n",
                                     "\r\n",
                                     "\r",
                                     "\xC3\xBC",
                                     "\xC5\x81",
                                     "\xCE\xA9",
                                     "\xE4\xB8\xAD",
                                     "\xF0\x9F\x98\x80",
                                     "M\xC3\xBCller^\xC5\x81ukasz"};
  /* Pieces of characters: edits put them next to their other pieces. */
  static const char * pieces[] = {"\xC2", "\xC3", "\x80", "\xBC", "\xE4", "\xE4\xB8", "\xB8\xAD", "\xAD", "\xF0\x9F",
                                  "\x98\x80"};
  std::string text;
  size_t n = rng.Below(12);
  for (size_t i = 0; i < n; i++) {
    if (!validOnly && rng.OneIn(5)) {
      char byte = (char)rng.Byte();
      // A zero byte is left out: the text reaches the box as a C string, where it would end the
      // text early.
      if (byte) text += byte;
    } else if (!validOnly && rng.OneIn(6)) {
      text += pieces[rng.Below(sizeof pieces / sizeof pieces[0])];
    } else {
      text += fragments[rng.Below(sizeof fragments / sizeof fragments[0])];
    }
  }
  return text;
}

// Marker for history positions whose text was never observed; comparisons skip those positions.
const std::string unknown = "\x01 not seen";

TEST_F(EditBoxFuzzTest, EditsUndosAndRedosKeepTheText) {
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    Config config;
    // Each run draws a fresh configuration: mostly multi-line, with a free caret, tabs, small line
    // and line-count limits and auto-empty each switched on at random.
    config.multiLine = !rng.OneIn(4);
    config.freeCaret = rng.OneIn(3);
    config.useTab = rng.OneIn(2);
    config.tabSize = (int)rng.Below(9);
    // One run in three limits line length to a small size; otherwise the largest int leaves it
    // unlimited in practice.
    config.maxLineSize = rng.OneIn(3) ? 1 + (int)rng.Below(30) : 2147483647;
    config.maxLines = rng.OneIn(3) ? 1 + (int)rng.Below(5) : 2147483647;
    config.autoEmpty = rng.OneIn(2);
    Instance * box = NewBox(config);
    /* Not on a screen: a character is a pixel wide and a row a pixel high, so the pointer's
       points of a small client area reach every line and offset the steps make. */
    Window::Of(box)->clientSize = {40, 20};
    D(box)->overwrite = rng.OneIn(4);
    EditBox::SetBit(box, EditBoxBits::stuckCaret, rng.OneIn(8));
    EditBox::allCaps.Set(box, rng.OneIn(8));
    bool validOnly = rng.OneIn(2);
    std::vector<std::string> seen{Text(box)}; /* the text at each position of the history */
    // The reset count shows when the history was cleared, since positions then start over and seen
    // must restart from the current text.
    int resets = History(box)->resets;
    // Plain letters, tab and line feed, 2-, 3- and 4-byte characters, a lone high surrogate 0xD83D
    // and the last code point 0x10FFFF.
    const unichar typed[] = {'a', 'Z', '\t', '\n', 0xFC, 0x141, 0x3A9, 0x4E2D, 0x1F600, 0xD83D, 0x10FFFF};
    int steps = 10 + (int)rng.Below(60);
    std::string trace; /* the steps taken, shown with a failure */
    auto note = [&](const std::string & what) {
      trace += what + " -> \"" + Text(box) + "\" caret " + std::to_string(D(box)->y) + "," + std::to_string(D(box)->x) +
               " history " + std::to_string(History(box)->curAction) + "/" + std::to_string(History(box)->count) + "\n";
    };
    // Stopping at the first failure leaves the trace ending on the step that broke something.
    for (int step = 0; step < steps && !::testing::Test::HasFailure(); step++) {
      // The line count before the step bounds the random line numbers below, so they name existing
      // lines.
      int lines = D(box)->lineCount;
      bool replay = false;
      // History position before the step; a key that records several actions has the positions
      // after it marked unknown.
      int before = History(box)->curAction;
      bool keyed = false;
      // Twenty choices with some cases under several labels: Undo is drawn twice as often as Redo,
      // and keys and pointer steps three times as often as Clear.
      switch (rng.Below(20)) {
      case 0:
      case 1: {
        unichar ch = typed[rng.Below(sizeof typed / sizeof typed[0])];
        EditBox_PutCh(box, ch);
        note("PutCh " + std::to_string(ch));
        break;
      }
      case 2: {
        std::string text = RandomText(rng, validOnly);
        EditBox_PutS(box, text.c_str());
        note("PutS \"" + text + "\"");
        break;
      }
      case 3: {
        std::string text = RandomText(rng, validOnly);
        EditBox_AddS(box, text.c_str());
        note("AddS \"" + text + "\"");
        break;
      }
      case 4: {
        unichar ch = typed[rng.Below(sizeof typed / sizeof typed[0])];
        EditBox_AddCh(box, ch);
        note("AddCh " + std::to_string(ch));
        break;
      }
      case 5:
        EditBox_BackSpace(box);
        note("BackSpace");
        break;
      case 6:
        EditBox_DeleteSelection(box);
        note("DeleteSelection");
        break;
      case 7: {
        int y1 = (int)rng.Below(lines), y2 = (int)rng.Below(lines);
        // Random offsets often lie past a line's end or inside a multi-byte character, so the
        // selection must place them on boundaries for the invariants to hold.
        int x1 = (int)rng.Below(12), x2 = (int)rng.Below(12);
        SelectRange(box, y1, x1, y2, x2);
        note("Select " + std::to_string(y1) + "," + std::to_string(x1) + " " + std::to_string(y2) + "," +
             std::to_string(x2));
        break;
      }
      case 8: {
        int y = (int)rng.Below(lines), x = (int)rng.Below(12);
        GoTo(box, y, x);
        note("GoTo " + std::to_string(y) + "," + std::to_string(x));
        break;
      }
      case 9:
      case 10:
        EditBox_Undo(box);
        note("Undo");
        replay = true;
        break;
      case 11:
        EditBox_Redo(box);
        note("Redo");
        replay = true;
        break;
      case 12: {
        int y1 = (int)rng.Below(lines), x1 = (int)rng.Below(12), y2 = (int)rng.Below(lines), x2 = (int)rng.Below(12);
        // Null line pointers with random positions; the start may come after the end or lie inside
        // a character.
        EditBox_Delete(box, nullptr, y1, x1, nullptr, y2, x2);
        note("Delete " + std::to_string(y1) + "," + std::to_string(x1) + " " + std::to_string(y2) + "," +
             std::to_string(x2));
        break;
      }
      case 14:
      case 15:
      case 16: {
        /* A key of the box's table with random modifiers, or a typed character. */
        static const Key codes[] = {KeyCode::backSpace, KeyCode::tab,   KeyCode::enter,    KeyCode::keyPadEnter,
                                    KeyCode::home,      KeyCode::end,   KeyCode::left,     KeyCode::right,
                                    KeyCode::up,        KeyCode::down,  KeyCode::pageUp,   KeyCode::pageDown,
                                    KeyCode::insert,    KeyCode::del,   KeyCode::z,        KeyCode::y,
                                    KeyCode::x,         KeyCode::a,     KeyCode::l,        KeyCode::rightBracket,
                                    KeyCode::keyPadLeft, KeyCode::hotKey};
        // One of eight mixes of the three bits from bit 16 upward is or'ed onto the code, so each
        // key is tried with random modifier bits.
        Key key = codes[rng.Below(sizeof codes / sizeof codes[0])] | (Key)(rng.Below(8) << 16);
        // A third of the time a typed character, a third '}', otherwise none.
        unichar ch = rng.OneIn(3) ? typed[rng.Below(sizeof typed / sizeof typed[0])] : rng.OneIn(2) ? '}' : 0;
        // The options that change how keys act are drawn again before each key.
        EditBox::tabKey.Set(box, rng.OneIn(2));
        EditBox::tabSelection.Set(box, rng.OneIn(3));
        EditBox::smartHome.Set(box, rng.OneIn(2));
        Window::OnKeyHit(box, key, ch);
        note("key " + std::to_string(key) + " ch " + std::to_string(ch));
        // Marks a step that may record more than one history action.
        keyed = true;
        break;
      }
      case 17:
      case 18:
      case 19: {
        /* The pointer: a click (Shift or not), a drag from it, a double click; points fall inside
           and around the client area. A drag that starts on the selection moves its text. */
        auto point = [&] { return std::make_pair((int)rng.Below(52) - 6, (int)rng.Below(30) - 5); };
        auto [x, y] = point();
        const uint32 mods = rng.OneIn(4) ? ModifierFlag::shift : 0;
        std::string what;
        if (rng.OneIn(3)) {
          Window::OnLeftDoubleClick(box, x, y, mods);
          what = "double click";
        } else {
          Window::OnLeftButtonDown(box, x, y, mods);
          what = "press";
          for (int moves = (int)rng.Below(4); moves > 0; moves--) {
            std::tie(x, y) = point();
            Window::OnMouseMove(box, x, y, 0);
            what += " move " + std::to_string(x) + "," + std::to_string(y);
          }
        }
        // One press in six gets no release, so the next steps run with the button still down.
        if (!rng.OneIn(6)) {
          Window::OnLeftButtonUp(box, x, y, 0);
          what += " release";
        }
        note(what + " at " + std::to_string(x) + "," + std::to_string(y) + " mods " + std::to_string(mods));
        keyed = true;
        break;
      }
      case 13:
        if (rng.OneIn(2)) {
          EditBox_ClearLine(box);
          note("ClearLine");
        } else {
          EditBox_Clear(box);
          note("Clear");
        }
        break;
      }
      SCOPED_TRACE("free caret " + std::to_string(config.freeCaret) + ", tabs " + std::to_string(config.useTab) +
                   " of " + std::to_string(config.tabSize) + ", overwrite " + std::to_string(D(box)->overwrite) +
                   ", steps:\n" + trace);
      // Checked after every step, whatever it did.
      CheckInvariants(box, config.freeCaret);
      auto * history = History(box);
      // A cleared history restarts the record: the current text becomes position 0, where the
      // history must now be.
      if (history->resets != resets) {
        resets = history->resets;
        seen.assign(1, Text(box));
        ASSERT_EQ(history->curAction, 0);
        continue;
      }
      ASSERT_LE(history->curAction, history->count);
      // After Undo or Redo, or an edit that left redo entries in place and so recorded nothing,
      // the text must match the one recorded for that position unless it is unknown.
      if (replay || history->curAction < history->count) {
        /* Replayed, or an edit that recorded nothing: the text is the one seen at this position. */
        ASSERT_LT((size_t)history->curAction, seen.size());
        if (seen[history->curAction] != unknown) {
          ASSERT_EQ(Text(box), seen[history->curAction]) << "at history position " << history->curAction;
        }
      } else {
        /* A key may record several steps (block indentation, the closing brace): the texts between
           were not seen. */
        seen.resize((size_t)history->curAction + 1, unknown);
        // Only keyed steps may add several actions at once; for them the positions between before
        // and the last one are marked unknown.
        for (int i = before + 1; keyed && i < history->curAction; i++) seen[(size_t)i] = unknown;
        seen[history->curAction] = Text(box);
      }
    }
    // After a failure the replay is skipped; otherwise undoing every action must restore the first
    // text seen and redoing all must restore the last one, when known.
    if (::testing::Test::HasFailure()) return;
    while (History(box)->curAction > 0) EditBox_Undo(box);
    EXPECT_EQ(Text(box), seen[0]);
    while (History(box)->curAction < History(box)->count) EditBox_Redo(box);
    if (seen[(size_t)History(box)->curAction] != unknown) {
      EXPECT_EQ(Text(box), seen[(size_t)History(box)->curAction]);
    }
    // Released here and popped from held so TearDown does not release it again; it is the last box
    // pushed.
    eInstance_DecRef(box);
    held.pop_back();
  });
}

/* Found by the pointer steps: a line limit falling inside a character (a line longer than
   maxLineSize, as loaded or set) put a free caret's click between the character's bytes. */
TEST_F(EditBoxFuzzTest, AClickBeyondALimitInsideACharacterStaysOnBoundaries) {
  // Per case: one line of text, a line limit that ends inside a character, and a click far right
  // on row 0. With "\xC5\x81" and a limit of 1 the limit splits the two-byte sequence, so the
  // caret must go to 0, its start.
  const struct {
    const char * text;
    int maxLineSize, clickX, wantX;
  } cases[] = {{"\xC5\x81", 1, 32, 0}, {"a\xE4\xB8\xAD", 3, 32, 1}, {"\xC5\x81", 2, 32, 0}};
  for (const auto & c : cases) {
    Config config;
    config.freeCaret = true;
    Instance * box = NewBox(config);
    Window::Of(box)->clientSize = {40, 20};
    // The contents go in before the limit, so the line is already longer than the limit allows.
    EditBox::contents.Set(box, c.text);
    EditBox::maxLineSize.Set(box, c.maxLineSize);
    // At one pixel per character, x 32 lies past the end of every line here.
    Window::OnLeftButtonDown(box, c.clickX, 0, 0);
    Window::OnLeftButtonUp(box, c.clickX, 0, 0);
    EXPECT_EQ(D(box)->x, c.wantX) << c.text;
    CheckInvariants(box, true);
  }
}

/* Found by the edits: inserted bytes that joined the line's bytes across the insertion's edge into
   one character left caret and anchor inside it. Such bytes stay out, in insert and overwrite mode
   alike; invalid bytes that join nothing are kept. A line break made after the text moves the
   line's rest away from it; a refused one leaves the rest after it. */
TEST_F(EditBoxFuzzTest, InsertedBytesNeverJoinTheLineAcrossTheirEdges) {
  const struct {
    const char * what;
    std::string text;
    int caretX;
    std::string added;
    std::vector<std::string> lines;
    std::pair<int, int> caret;
    // Defaults unless a case sets one of its fields.
    Config config = {};
  } cases[] = {
      {"a lead byte before a continuation byte in the middle", "a\x80" "b", 1, "x\xC2", {"ax\x80" "b"}, {0, 2}},
      {"a lead byte and a dropped CR before it", "a\x80" "b", 1, "\xC2\r", {"a\x80" "b"}, {0, 1}},
      {"two bytes of three before the last", "a\xAD", 1, "x\xE4\xB8", {"ax\xAD"}, {0, 2}},
      {"the middle byte of three between its neighbours", "\xE4\xAD", 1, "\xB8", {"\xE4\xAD"}, {0, 1}},
      {"a lead byte at a line's end is kept", "ab", 2, "x\xC2\ny", {"abx\xC2", "y"}, {1, 1}},
      {"a lead byte before a line break", "a\x80" "b", 1, "x\xC2\ny", {"ax\xC2", "y\x80" "b"}, {1, 1}},
      {"a lead byte before a carriage return and a line break", "a\x80" "b", 1, "x\xC2\r\ny", {"ax\xC2", "y\x80" "b"},
       {1, 1}},
      {"a lead byte before a break a single-line box refuses", "a\x80" "b", 1, "x\xC2\ny", {"ax\x80" "b"}, {0, 2},
       {.multiLine = false}},
      {"a lead byte before a break the line limit refuses", "a\x80" "b", 1, "x\xC2\ny", {"ax\x80" "b"}, {0, 2},
       {.maxLines = 1}},
      {"a continuation byte alone before a line break", "x\xE4\xAD", 2, "\xB8\nz", {"x\xE4\xB8", "z\xAD"}, {1, 1}},
      {"a lead byte that joins nothing is kept", "ab", 1, "\xC2", {"a\xC2" "b"}, {0, 2}},
      {"a whole character before a continuation byte", "a\x80", 1, "\xC3\xBC", {"a\xC3\xBC\x80"}, {0, 3}},
  };
  // Each case runs in insert and in overwrite mode against the same expected lines and caret.
  // Example: "a\x80b" with the caret at 1 and "x\xC2" added gives "ax\x80b" with the caret at 2,
  // since the lead byte would join the continuation byte after it and is left out.
  for (bool overwrite : {false, true}) {
    for (const auto & c : cases) {
      SCOPED_TRACE(std::string(c.what) + (overwrite ? ", overwrite" : ", insert"));
      Instance * box = NewBox(c.config);
      // The starting text goes in before overwrite is set, so it is always inserted.
      EditBox_AddS(box, c.text.c_str());
      D(box)->overwrite = overwrite;
      GoTo(box, 0, c.caretX);
      std::vector<std::string> before = Lines(box);
      // History position before the addition; if it is unchanged afterwards, nothing was recorded.
      int steps = History(box)->curAction;
      EditBox_AddS(box, c.added.c_str());
      EXPECT_EQ(Lines(box), c.lines);
      EXPECT_EQ(Caret(box), c.caret);
      // Anchor equal to caret: the addition leaves no selection.
      EXPECT_EQ(Anchor(box), c.caret);
      CheckInvariants(box, false);
      if (History(box)->curAction == steps) continue; /* nothing went in */
      EditBox_Undo(box);
      // Undo must give back the lines exactly as they were, and Redo the edited lines.
      EXPECT_EQ(Lines(box), before);
      CheckInvariants(box, false);
      EditBox_Redo(box);
      EXPECT_EQ(Lines(box), c.lines);
      CheckInvariants(box, false);
    }
  }
}

/* Found by the edits: bytes an edit brings together into one character. Text put at a line's end
   may finish the unfinished character the line ends with (as a load's blocks do); a deletion may
   join a lead byte before it to continuation bytes after it. Caret and anchor land on the
   joined character's bounds, Undo gives back the bytes as they were and Redo joins them again. */
TEST_F(EditBoxFuzzTest, BytesAnEditJoinsComeApartOnUndo) {
  using Edit = void (*)(Instance *);
  // Each case sets text, anchor and caret, runs one edit, and expects the joined lines with caret
  // and anchor both at after.
  const struct {
    const char * what;
    std::string text;
    std::pair<int, int> anchor, caret; /* before the edit */
    bool overwrite;
    Edit edit;
    std::vector<std::string> lines;
    std::pair<int, int> after; /* caret and anchor */
  } cases[] = {
      {"a continuation byte finishing the line's last character", "a\xC3", {0, 2}, {0, 2}, false,
       [](Instance * box) { EditBox_AddS(box, "\xBC"); }, {"a\xC3\xBC"}, {0, 3}},
      {"one byte finishing three", "a\xE4\xB8", {0, 3}, {0, 3}, false,
       [](Instance * box) { EditBox_PutS(box, "\xAD!"); }, {"a\xE4\xB8\xAD!"}, {0, 5}},
      {"two bytes finishing three, then a line", "a\xE4", {0, 2}, {0, 2}, false,
       [](Instance * box) { EditBox_AddS(box, "\xB8\xAD\nz"); }, {"a\xE4\xB8\xAD", "z"}, {1, 1}},
      {"a selection to the line's end replaced", "a\xC3xyz", {0, 2}, {0, 5}, false,
       [](Instance * box) { EditBox_AddS(box, "\xBC"); }, {"a\xC3\xBC"}, {0, 3}},
      {"Backspace between a lead and a continuation byte", "\xC2" "a\x80", {0, 2}, {0, 2}, false,
       [](Instance * box) { EditBox_BackSpace(box); }, {"\xC2\x80"}, {0, 0}},
      {"Delete between two of three bytes and the third", "\xE4\xB8" "a\xAD", {0, 2}, {0, 2}, false,
       [](Instance * box) { Window::OnKeyHit(box, KeyCode::del, 0); }, {"\xE4\xB8\xAD"}, {0, 0}},
      {"a line break between a lead and a continuation byte", "x\xC2\n\x80y", {0, 2}, {0, 2}, false,
       [](Instance * box) { Window::OnKeyHit(box, KeyCode::del, 0); }, {"x\xC2\x80y"}, {0, 1}},
      {"a joined pair after another lead byte", "\xE4\xC2" "a\x80\x80\x80", {0, 3}, {0, 3}, false,
       [](Instance * box) { EditBox_BackSpace(box); }, {"\xE4\xC2\x80\x80\x80"}, {0, 1}},
      {"a selection cut", "\xC2" "ab\x80", {0, 1}, {0, 3}, false, [](Instance * box) { EditBox_Cut(box); },
       {"\xC2\x80"}, {0, 0}},
      {"lines ending in a lead byte taken from between a pair", "\xC2" "a\xCC\nb\x80", {0, 1},
       {1, 1}, false, [](Instance * box) { Window::OnKeyHit(box, KeyCode::del, 0); }, {"\xC2\x80"}, {0, 0}},
      {"a selection replaced by bytes that go nowhere", "\xC2" "a\x80", {0, 1}, {0, 2}, false,
       [](Instance * box) { EditBox_AddS(box, "\xBF"); }, {"\xC2\x80"}, {0, 0}},
      {"a selection replaced by a typed letter", "\xC2" "a\x80", {0, 1}, {0, 2}, false,
       [](Instance * box) { EditBox_PutCh(box, 'b'); }, {"\xC2" "b\x80"}, {0, 2}},
      {"a letter overwritten", "\xC2" "a\x80", {0, 1}, {0, 1}, true, [](Instance * box) { EditBox_PutCh(box, 'b'); },
       {"\xC2" "b\x80"}, {0, 2}},
  };
  // Trace: "\xC2a\x80" with the caret at 2 and Backspace removes 'a', the two remaining bytes form
  // one character, and caret and anchor land on its start, offset 0.
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox();
    // The contents are set rather than typed, so the assertion below can require the edit to be
    // the history's only action.
    EditBox::contents.Set(box, c.text.c_str());
    D(box)->overwrite = c.overwrite;
    SelectRange(box, c.anchor.first, c.anchor.second, c.caret.first, c.caret.second);
    const std::vector<std::string> before = Lines(box);
    c.edit(box);
    EXPECT_EQ(Lines(box), c.lines);
    EXPECT_EQ(Caret(box), c.after);
    EXPECT_EQ(Anchor(box), c.after);
    CheckInvariants(box, false);
    // Each edit must record exactly one action, however many bytes it joined.
    ASSERT_EQ(History(box)->curAction, 1);
    EditBox_Undo(box);
    EXPECT_EQ(Lines(box), before);
    CheckInvariants(box, false);
    EditBox_Redo(box);
    EXPECT_EQ(Lines(box), c.lines);
    CheckInvariants(box, false);
    // A second Undo after Redo checks that the redone action splits the bytes apart again.
    EditBox_Undo(box);
    EXPECT_EQ(Lines(box), before);
    CheckInvariants(box, false);
  }
}

/* The lines a load gives: up to the first NUL, split at line feeds, carriage returns dropped. */
std::vector<std::string> ModelLines(const std::string & bytes) {
  // find gives npos when there is no NUL, and substr then keeps the whole string.
  std::string text = bytes.substr(0, bytes.find('\0'));
  // Starts with one empty line, so empty input gives a single empty line and a trailing line feed
  // gives an empty last line.
  std::vector<std::string> lines{""};
  // Every CR is dropped, not only one before a line feed, so a lone CR joins the text on both
  // sides.
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back() += c;
  }
  return lines;
}

TEST_F(EditBoxFuzzTest, LoadedFilesSplitAndSaveBack) {
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    // The fragments include pieces of multi-byte characters and bytes that begin no valid
    // sequence.
    static const char * fragments[] = {"ab",   "\n",           "\r\n", "\r",   "\xC3\xBC", "\xC3",
                                       "\xBC", "\xF0\x9F\x98", "\x80", "\xFF", "\t",       " "};
    std::string bytes;
    size_t n = rng.Below(200);
    for (size_t i = 0; i < n; i++) {
      // One element in forty is a long run of 'L', and one in sixty of the rest a NUL, so most
      // files have no NUL.
      if (rng.OneIn(40))
        bytes += std::string(rng.OneIn(4) ? 100000 : 16383 - rng.Below(3), 'L'); /* block edges, long lines */
      else if (rng.OneIn(60))
        bytes += '\0';
      else
        bytes += fragments[rng.Below(sizeof fragments / sizeof fragments[0])];
    }
    Instance * box = NewBox();
    // The file is opened on the generated bytes and released right after the load.
    Instance * file = OpenWith("fuzz.txt", bytes, FileOpenMode::read);
    ASSERT_NE(file, nullptr);
    EditBox_Load(box, file);
    eInstance_DecRef(file);
    CheckInvariants(box, false);
    std::vector<std::string> lines = ModelLines(bytes);
    // The loaded lines must match the model exactly, including empty lines and invalid bytes.
    ASSERT_EQ(Lines(box), lines);
    std::string lf, crlf;
    // Expected saves: lines joined by LF or by CR LF, with nothing after the last line.
    for (size_t i = 0; i < lines.size(); i++) {
      lf += (i ? "\n" : "") + lines[i];
      crlf += (i ? "\r\n" : "") + lines[i];
    }
    bool cr = rng.OneIn(2);
    Instance * out = OpenWith("saved.txt", "", FileOpenMode::write);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(EditBox_Save(box, out, cr));
    eInstance_DecRef(out);
    std::string saved = ReadFileBytes(Path("saved.txt"));
    EXPECT_EQ(saved, cr ? crlf : lf);
    // Only without CR and NUL does loading lose nothing, so only then must an LF save equal the
    // input.
    if (bytes.find('\r') == std::string::npos && bytes.find('\0') == std::string::npos && !cr) {
      EXPECT_EQ(saved, bytes) << "line-feed text saved back byte for byte";
    }
    eInstance_DecRef(box);
    held.pop_back();
  });
}

TEST_F(EditBoxFuzzTest, AStreamMatchesAByteModel) {
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    Instance * box = NewBox();
    std::string model;
    size_t n = rng.Below(40);
    // A model of letters and line feeds, the same text the box holds after AddS.
    for (size_t i = 0; i < n; i++) model += rng.OneIn(6) ? '\n' : (char)('a' + rng.Below(26));
    EditBox_AddS(box, model.c_str());
    int userLine = 0, userX = 0; /* the user's caret, as an offset into the model */
    size_t user = 0;
    {
      int y = (int)rng.Below((uint64_t)D(box)->lineCount);
      // The offset drawn may be clamped by GoTo, so the user's caret is read back from the box.
      GoTo(box, y, (int)rng.Below(8));
      userLine = D(box)->y;
      userX = D(box)->x;
      for (int i = 0, line = 0; line < userLine; i++)
        if (model[(size_t)i] == '\n') line++, user = (size_t)i + 1;
      user += (size_t)userX;
    }
    Instance * stream = EditBoxStream::New();
    eInstance_IncRef(stream);
    EditBoxStream::editBox.Set(stream, box);
    // The test treats the new stream as starting at offset 0 of the model.
    size_t pos = 0;
    int steps = (int)rng.Below(40);
    for (int step = 0; step < steps && !::testing::Test::HasFailure(); step++) {
      switch (rng.Below(6)) {
      case 0: {
        // Distances reach past both ends of the text, so seeks can overshoot either way.
        int64_t distance = (int64_t)rng.Below(2 * model.size() + 4) - (int64_t)model.size() - 2;
        int64_t target = std::clamp<int64_t>((int64_t)pos + distance, 0, (int64_t)model.size());
        // The seek must report true only when no clamping was needed, and the position moves to
        // the clamped target either way: with size 5, pos 1 and distance -3, target is 0 and the
        // seek reports false.
        bool whole = (int64_t)pos + distance == target;
        EXPECT_EQ(File::Seek(stream, (int)distance, zovra::sys::FileSeekMode::current), whole);
        pos = (size_t)target;
        break;
      }
      case 1: {
        char buffer[64];
        uint want = (uint)rng.Below(sizeof buffer);
        // A read of want one-byte items must return min(want, bytes left), and exactly the model's
        // bytes.
        int got = File::Read(stream, buffer, 1, want);
        size_t expected = std::min<size_t>(want, model.size() - pos);
        ASSERT_EQ((size_t)got, expected);
        EXPECT_EQ(std::string(buffer, (size_t)got), model.substr(pos, expected));
        pos += expected;
        break;
      }
      case 2: {
        char ch = rng.OneIn(5) ? '\n' : (char)('a' + rng.Below(26));
        EXPECT_TRUE(File::Putc(stream, ch));
        model.insert(pos, 1, ch);
        // A byte inserted at the user's offset goes before the user's caret, pushing it right.
        if (user >= pos) user++;
        pos++;
        break;
      }
      case 3: {
        std::string text;
        for (size_t i = rng.Below(6); i > 0; i--) text += rng.OneIn(4) ? '\n' : (char)('A' + rng.Below(26));
        EXPECT_TRUE(File::Puts(stream, text.c_str()));
        model.insert(pos, text);
        if (user >= pos && !text.empty()) user += text.size();
        pos += text.size();
        break;
      }
      case 4: {
        size_t count = rng.Below(8);
        // A deletion past the end removes only what is left; the position stays put.
        size_t removed = std::min(count, model.size() - pos);
        EditBoxStream_DeleteBytes(stream, (uint)count);
        model.erase(pos, removed);
        // A caret after the deleted bytes moves back by their number; one inside them goes to the
        // deletion's start.
        if (user >= pos + removed)
          user -= removed;
        else if (user > pos)
          user = pos;
        break;
      }
      case 5: {
        char ch = 0;
        bool got = File::Getc(stream, &ch);
        // Getc must succeed exactly while bytes remain after pos.
        EXPECT_EQ(got, pos < model.size());
        if (got) {
          EXPECT_EQ(ch, model[pos++]);
        }
        break;
      }
      }
      // After every step the box's text must equal the model.
      ASSERT_EQ(Text(box), model);
    }
    // The stream is released first; the box stays held for the caret check.
    eInstance_DecRef(stream);
    if (::testing::Test::HasFailure()) return;
    size_t offset = 0;
    // Turns the box's caret into a model offset by skipping one line feed per line above it; the
    // stream's edits must have kept it on the same character.
    for (int line = 0; line < D(box)->y; line++) offset = model.find('\n', offset) + 1;
    EXPECT_EQ(offset + (size_t)D(box)->x, user) << "the user's caret moved off its character";
    eInstance_DecRef(box);
    held.pop_back();
  });
}

}  // namespace
