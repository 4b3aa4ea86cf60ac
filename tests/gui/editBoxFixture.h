/* Edit boxes made in-process on the whole runtime (not created on a screen), read back as lines,
 * with the pooled blocks counted so that a box leaves nothing behind.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/editBox.h"
#include "object/memory/memory.h"
#include "tests/system/fileFixture.h"

/* Each box from NewBox gets an extra reference and goes into held; TearDown releases them and then
   requires the live pooled block count to equal the one taken in SetUp, so a box that leaves
   blocks behind fails the test. */
class EditBoxFixture : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    zovra::com::eInstance_Delete(zovra::gui::Window::New()); /* shared locks made once live on */
    /* so does the class of the colour scheme's array, made by the first scheme */
    zovra::com::eInstance_Delete(zovra::gui::controls::SyntaxColorScheme::New());
    /* Read only after the objects above have made their lasting blocks, so those count in the
       baseline and not as leftovers of a box. */
    liveBefore = LivePooledBlocks();
  }
  void TearDown() override {
    /* Released newest first. A test that releases a box itself must pop it from held, or it is
       released a second time here. */
    for (auto it = held.rbegin(); it != held.rend(); ++it) zovra::com::eInstance_DecRef(*it);
    held.clear();
    EXPECT_EQ(LivePooledBlocks(), liveBefore) << "blocks left by the edit boxes";
    FileFixture::TearDown();
  }

 public:
  /* Defaults: a multi-line box with the caret held to the text, no tab characters, tab size 3, and
     both limits at the largest int. */
  struct Config {
    bool multiLine = true;
    bool freeCaret = false;
    bool useTab = false;
    int tabSize = 3;
    int maxLineSize = 2147483647;
    int maxLines = 2147483647;
    bool autoEmpty = false;
  };

  zovra::com::Instance * NewBox(const Config & config) {
    using zovra::gui::controls::EditBox;
    zovra::com::Instance * box = EditBox::New();
    /* A failure is recorded but the test goes on, so a caller given nullptr has to stop by itself. */
    EXPECT_NE(box, nullptr);
    if (!box) return nullptr;
    zovra::com::eInstance_IncRef(box);
    held.push_back(box);
    EditBox::multiLine.Set(box, config.multiLine);
    EditBox::freeCaret.Set(box, config.freeCaret);
    EditBox::useTab.Set(box, config.useTab);
    EditBox::tabSize.Set(box, config.tabSize);
    EditBox::maxLineSize.Set(box, config.maxLineSize);
    EditBox::maxNumLines.Set(box, config.maxLines);
    EditBox::autoEmpty.Set(box, config.autoEmpty);
    return box;
  }
  zovra::com::Instance * NewBox() { return NewBox(Config{}); }

  static std::vector<std::string> Lines(zovra::com::Instance * box) {
    std::vector<std::string> lines;
    for (auto * line = zovra::gui::controls::EditBox::Of(box)->lines.first; line;
         line = static_cast<zovra::gui::controls::EditLine *>(line)->next) {
      auto * l = static_cast<zovra::gui::controls::EditLine *>(line);
      /* Built from buffer and count, so bytes of any value are kept; a line without a buffer reads
         as empty. */
      lines.emplace_back(l->buffer ? std::string(l->buffer, (size_t)l->count) : std::string());
    }
    return lines;
  }
  static std::string Text(zovra::com::Instance * box) {
    std::string text;
    for (const std::string & line : Lines(box)) text += line + "\n";
    /* Drops the separator added after the last line: lines "ab" and "cd" give "ab\ncd", and a
       single empty line gives an empty string. */
    if (!text.empty()) text.pop_back();
    return text;
  }
  static zovra::gui::controls::EditBox::Data * D(zovra::com::Instance * box) {
    return zovra::gui::controls::EditBox::Of(box);
  }
  static zovra::gui::controls::UndoBuffer::Data * History(zovra::com::Instance * box) {
    return zovra::gui::controls::UndoBuffer::Of(D(box)->undoBuffer);
  }
  /* Caret as (line number, offset). */
  static std::pair<int, int> Caret(zovra::com::Instance * box) { return {D(box)->y, D(box)->x}; }
  static std::pair<int, int> Anchor(zovra::com::Instance * box) { return {D(box)->selY, D(box)->selX}; }
  static void GoTo(zovra::com::Instance * box, int y, int x) {
    zovra::gui::controls::EditBox_GoToPosition(box, nullptr, y, x);
  }
  static zovra::gui::controls::EditLine * Line(zovra::com::Instance * box, int y) {
    auto * line = static_cast<zovra::gui::controls::EditLine *>(D(box)->lines.first);
    /* Stops at the end of the list, so a y past the last line gives nullptr. */
    for (int i = 0; line && i < y; i++) line = line->next;
    return line;
  }
  /* Anchor at (y1, x1), caret at (y2, x2). */
  static void SelectRange(zovra::com::Instance * box, int y1, int x1, int y2, int x2) {
    zovra::gui::controls::EditBox_Select(box, Line(box, y1), y1, x1, Line(box, y2), y2, x2);
  }

  std::vector<zovra::com::Instance *> held;
  int liveBefore = 0;
};
