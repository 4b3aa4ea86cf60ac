/* An edit box loaded from and saved to real files, and EditBoxStream reading, writing, seeking and
   deleting at the box's caret. */
#include <functional>
#include <string>
#include <vector>

#include "system/fileOpen.h"
#include "tests/gui/editBoxFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::sys::File;
using zovra::sys::FileOpenMode;

namespace {

// Helpers over EditBoxFixture that give a box files made by OpenWith and streams bound to it; each
// helper drops its own reference to the file once it has used it.
class EditBoxFileTest : public EditBoxFixture {
 protected:
  void Load(Instance * box, const std::string & bytes) {
    // A failed open makes ASSERT_NE return from this helper only, so the calling test goes on with
    // its checks.
    Instance * file = OpenWith("load.txt", bytes, FileOpenMode::read);
    ASSERT_NE(file, nullptr);
    EditBox_Load(box, file);
    eInstance_DecRef(file);
  }
  /* What Save writes, with its answer. */
  std::string Save(Instance * box, bool cr, bool * written = nullptr) {
    Instance * file = OpenWith("save.txt", "", FileOpenMode::write);
    // EXPECT_NE rather than ASSERT_NE, because an ASSERT cannot return from a function that yields
    // a std::string; the next line returns an empty text instead.
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    // EditBox_Save's answer is passed back through written, and the bytes come back from reading
    // save.txt.
    bool ok = EditBox_Save(box, file, cr);
    if (written) *written = ok;
    eInstance_DecRef(file);
    return ReadFileBytes(Path("save.txt"));
  }
  Instance * NewStream(Instance * box) {
    Instance * stream = EditBoxStream::New();
    EXPECT_NE(stream, nullptr);
    // The test holds its own reference to the stream, and each test drops it with eInstance_DecRef
    // when it is done.
    eInstance_IncRef(stream);
    EditBoxStream::editBox.Set(stream, box);
    return stream;
  }
};

using LineList = std::vector<std::string>;

TEST_F(EditBoxFileTest, LoadSplitsLinesAsAddSDoes) {
  struct Case {
    const char * what;
    EditBoxFixture::Config config;
    std::string bytes;
    LineList lines;
  };
  // Twenty thousand bytes in one line, so loading it must span several blocks; a box that is not
  // multi-line refuses it and loading stops after "x".
  const std::string longLine(20000, 'y');
  const Case cases[] = {
      {"line feeds", {}, "ab\ncd\n", {"ab", "cd", ""}},
      {"CR LF as line feeds", {}, "ab\r\ncd\r\n", {"ab", "cd", ""}},
      {"a lone CR dropped", {}, "ab\rcd", {"abcd"}},
      {"a CR LF across the block edge", {}, std::string(16382, 'a') + "\r\nb", {std::string(16382, 'a'), "b"}},
      {"a character across the block edge",
       {},
       std::string(16382, 'a') + "\xC3\xBC",
       {std::string(16382, 'a') + "\xC3\xBC"}},
      {"invalid UTF-8 kept", {}, "a\xFF\xC3\n\x80z", {"a\xFF\xC3", "\x80z"}},
      {"stops at a NUL", {}, std::string("ab\ncd\0ef\ngh", 11), {"ab", "cd"}},
      {"stops at a block the box refuses", {.multiLine = false}, "x\n" + longLine, {"x"}},
      {"a long line over several blocks", {}, longLine + "\nz", {longLine, "z"}},
  };
  // Each case gets a fresh box, and after loading the caret is at (0, 0) with nothing in the
  // history.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox(c.config);
    Load(box, c.bytes);
    EXPECT_EQ(Lines(box), c.lines);
    EXPECT_EQ(Caret(box), std::make_pair(0, 0));
    EXPECT_EQ(History(box)->count, 0);
  }
}

TEST_F(EditBoxFileTest, LoadAddsAtTheCaretAndEmptiesTheHistory) {
  Instance * box = NewBox();
  // With "12" and the caret between its digits, the loaded "ab\ncd" splits the line: "1ab" and
  // "cd2".
  EditBox_PutS(box, "12");
  GoTo(box, 0, 1);
  // A non-zero mark, so the later check shows that Load resets it to 0.
  D(box)->savedAction = 5;
  Load(box, "ab\ncd");
  EXPECT_EQ(Lines(box), (LineList{"1ab", "cd2"}));
  EXPECT_EQ(History(box)->count, 0);
  EXPECT_EQ(D(box)->savedAction, 0);
  // Undo changes nothing, because Load emptied the history.
  EditBox_Undo(box);
  EXPECT_EQ(Lines(box), (LineList{"1ab", "cd2"}));
}

TEST_F(EditBoxFileTest, SaveWritesLinesBetweenBreaks) {
  struct Case {
    const char * what;
    bool cr, syntax;
    std::string saved;
    LineList after;
  };
  const Case cases[] = {
      {"line feeds", false, false, "ab  \n\ncd", {"ab  ", "", "cd"}},
      {"CR LF", true, false, "ab  \r\n\r\ncd", {"ab  ", "", "cd"}},
      {"trailing blanks stripped with syntax colouring", false, true, "ab\n\ncd", {"ab", "", "cd"}},
  };
  // With colouring on, Save also strips the trailing blanks from the box's own lines, so "ab  "
  // becomes "ab" both in the file and in Lines.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox();
    EditBox::syntaxHighlighting.Set(box, c.syntax);
    EditBox_AddS(box, "ab  \n\ncd");
    EXPECT_EQ(Save(box, c.cr), c.saved);
    EXPECT_EQ(Lines(box), c.after);
  }
}

TEST_F(EditBoxFileTest, AFailingWriteIsReportedAndLeavesTheTextUnsaved) {
  Instance * box = NewBox();
  EditBox_PutS(box, "ab\ncd");
  D(box)->savedAction = 0;
  // A file opened only for reading, so EditBox_Save fails, returns false and leaves savedAction as
  // it was.
  Instance * file = OpenWith("readonly.txt", "", FileOpenMode::read); /* writes fail */
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(EditBox_Save(box, file, false));
  eInstance_DecRef(file);
  EXPECT_EQ(D(box)->savedAction, 0);
  bool written = false;
  Save(box, false, &written);
  EXPECT_TRUE(written);
  // A save that succeeds marks the current action as the saved one.
  EXPECT_EQ(D(box)->savedAction, History(box)->curAction);
}

TEST_F(EditBoxFileTest, AStreamReadsTheTextWithOneByteBreaks) {
  Instance * box = NewBox();
  EditBox_AddS(box, "ab\ncd");
  Instance * stream = NewStream(box);
  char buffer[100];
  // The line break counts as one byte, so "ab\ncd" reads as 5 bytes; a second read at the end
  // gives 0.
  EXPECT_EQ(File::Read(stream, buffer, 1, 100), 5);
  EXPECT_EQ(std::string(buffer, 5), "ab\ncd");
  EXPECT_EQ(File::Read(stream, buffer, 1, 100), 0);
  // Seeking 10 back from 5 fails but still moves to the start, as the caret at (0, 0) shows; from
  // there even 1 back fails.
  EXPECT_FALSE(File::Seek(stream, -10, zovra::sys::FileSeekMode::current)); /* stops at the start */
  EXPECT_EQ(Caret(box), std::make_pair(0, 0));
  EXPECT_FALSE(File::Seek(stream, -1, zovra::sys::FileSeekMode::current));
  // Four bytes forward ("ab\nc") lands on 'd'.
  EXPECT_TRUE(File::Seek(stream, 4, zovra::sys::FileSeekMode::current));
  char ch = 0;
  EXPECT_TRUE(File::Getc(stream, &ch));
  EXPECT_EQ(ch, 'd');
  eInstance_DecRef(stream);
}

TEST_F(EditBoxFileTest, StreamWritesJoinBytesIntoCharacters) {
  Instance * box = NewBox();
  Instance * stream = NewStream(box);
  EXPECT_TRUE(File::Putc(stream, '\xC3'));
  EXPECT_EQ(Text(box), "");
  EXPECT_TRUE(File::Putc(stream, '\xA9'));
  EXPECT_EQ(Text(box), "\xC3\xA9");
  EXPECT_FALSE(File::Putc(stream, '\xFF')); /* starts no character: dropped */
  EXPECT_TRUE(File::Putc(stream, 'a'));     /* and the stream goes on */
  // 'b' cannot follow the 0xF0 lead byte, so it is refused and the lead byte is dropped with it;
  // only 'c' is added after "a".
  EXPECT_TRUE(File::Putc(stream, '\xF0'));
  EXPECT_FALSE(File::Putc(stream, 'b')); /* cannot follow a lead byte */
  EXPECT_TRUE(File::Putc(stream, 'c'));
  EXPECT_EQ(Text(box),
            "\xC3\xA9"
            "ac");
  EXPECT_TRUE(File::Puts(stream, "\nd"));
  EXPECT_EQ(Lines(box), (LineList{"\xC3\xA9"
                                  "ac",
                                  "d"}));
  eInstance_DecRef(stream);
}

TEST_F(EditBoxFileTest, TheUsersCaretStaysOnItsCharacter) {
  struct Case {
    const char * what;
    std::function<void(Instance *)> edit; /* through the stream, before the user's caret */
    std::pair<int, int> caret;
  };
  // The box holds "ab\ncd" with the caret before 'd' at (1, 1). Writing "12\n3" at the start makes
  // the lines "12", "3ab" and "cd", so the caret moves to (2, 1). Deleting 4 bytes removes "ab\nc"
  // and leaves "d" at (0, 0).
  const Case cases[] = {
      {"lines written before it", [](Instance * s) { File::Puts(s, "12\n3"); }, {2, 1}},
      {"a character written on an earlier line", [](Instance * s) { File::Putc(s, 'x'); }, {1, 1}},
      {"text written on its line",
       [](Instance * s) {
         // Offset 3 is just after "ab\n", the start of the caret's line.
         File::Seek(s, 3, zovra::sys::FileSeekMode::start);
         File::Puts(s, "xy");
       },
       {1, 3}},
      {"a break written on its line",
       [](Instance * s) {
         File::Seek(s, 3, zovra::sys::FileSeekMode::start);
         File::Putc(s, '\n');
       },
       {2, 1}},
      {"bytes deleted across lines before it", [](Instance * s) { EditBoxStream_DeleteBytes(s, 4); }, {0, 0}},
      {"a byte deleted on its line",
       [](Instance * s) {
         File::Seek(s, 3, zovra::sys::FileSeekMode::start);
         EditBoxStream_DeleteBytes(s, 1);
       },
       {1, 0}},
      {"a deletion over it", [](Instance * s) { EditBoxStream_DeleteBytes(s, 100); }, {0, 0}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = NewBox();
    EditBox_AddS(box, "ab\ncd");
    GoTo(box, 1, 1); /* before "d" */
    Instance * stream = NewStream(box);
    c.edit(stream);
    eInstance_DecRef(stream);
    EXPECT_EQ(Caret(box), c.caret);
    // The anchor moves with the caret, so the collapsed selection stays collapsed.
    EXPECT_EQ(Anchor(box), c.caret);
  }
}

}  // namespace
