/* The caption a window shows: its text, its document's name and marker, a frame showing its
   maximized document, the text its root's system window gets, and a caption too long for the
   buffer cut on a whole UTF-8 character, also for random texts and file names. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/core/windowInternal.h"
#include "tests/common/fuzz.h"
#include "tests/common/utf8.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;

namespace {

class WindowCaptionTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui();
  }
  Instance * NewWindow(const char * caption, const char * fileName = nullptr) {
    Instance * w = Window::New();
    if (caption) Window::caption.Set(w, caption);
    if (fileName) Window::fileName.Set(w, fileName);
    return w;
  }
  std::string CaptionOf(Instance * w) {
    char buffer[captionBufferSize];
    memset(buffer, 'x', sizeof buffer);
    Window_GetCaptionText(w, buffer);
    return buffer;
  }
};

TEST_F(WindowCaptionTest, DocumentNamesAndMarkers) {
  Instance * editor = NewWindow("Editor", "a.txt");
  Window::SetState(editor, StateFlags::modifiedDocument, true);
  EXPECT_EQ(CaptionOf(editor), "Editor - a.txt *");

  Instance * untitled = NewWindow(nullptr);
  Window::SetFlag(untitled, WindowBits::isDocument, true);
  Window::Of(untitled)->documentID = 3;
  EXPECT_EQ(CaptionOf(untitled), "Untitled 3");

  Instance * plain = NewWindow("Plain");
  EXPECT_EQ(CaptionOf(plain), "Plain");
  Instance * none = NewWindow(nullptr);
  EXPECT_EQ(CaptionOf(none), "");
  for (Instance * w : {editor, untitled, plain, none}) eInstance_Delete(w);
}

/* A frame with a menu bar shows the first fixed-border window down its active clients, when
   that one is maximized; windows without a fixed border are passed over. */
TEST_F(WindowCaptionTest, FrameShowsItsMaximizedDocument) {
  struct Row {
    const char * name;
    bool maximized, passThrough, document, modified;
    const char * expected;
  } rows[] = {
      {"maximized document", true, false, true, false, "Frame - Doc - [b.txt]"},
      {"through a pane", true, true, true, true, "Frame - Doc - [b.txt *]"},
      {"not maximized", false, false, true, false, "Frame"},
      {"maximized, no document", true, false, false, false, "Frame - Doc"},
  };
  for (const Row & row : rows) {
    SCOPED_TRACE(row.name);
    Instance * frame = NewWindow("Frame");
    Instance * pane = NewWindow("Pane");
    Instance * doc = NewWindow("Doc", row.document ? "b.txt" : nullptr);
    Window::borderStyle.Set(doc, BorderStyle::sizable);
    Window::Of(doc)->state = row.maximized ? WindowState::maximized : WindowState::normal;
    Window::SetState(doc, StateFlags::modifiedDocument, row.modified);
    Window::Of(frame)->menuBar = pane; /* any object stands for the bar */
    Window::Of(frame)->activeClient = row.passThrough ? pane : doc;
    Window::Of(pane)->activeClient = doc;
    EXPECT_EQ(CaptionOf(frame), row.expected);
    Window::Of(frame)->menuBar = Window::Of(frame)->activeClient = Window::Of(pane)->activeClient = nullptr;
    for (Instance * w : {frame, pane, doc}) eInstance_Delete(w);
  }
}

/* 2047 bytes at most, of whole characters, whatever character straddles the cut. */
TEST_F(WindowCaptionTest, ALongCaptionIsCutOnACharacter) {
  for (const char * character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x93\x84"}) {
    for (size_t before = 2040; before <= 2047; before++) {
      std::string text(before, 'a');
      while (text.size() < 3000) text += character;
      Instance * w = NewWindow(text.c_str(), "scan.png");
      const std::string shown = CaptionOf(w);
      EXPECT_LE(shown.size(), 2047u) << before;
      EXPECT_GE(shown.size(), 2044u) << before;
      EXPECT_TRUE(testutf8::WholeCharacters(shown)) << before << " " << strlen(character);
      EXPECT_EQ(shown, text.substr(0, shown.size()));
      eInstance_Delete(w);
    }
  }
  /* The document's name is cut the same way when the caption leaves little room. */
  std::string name(2043, 'n');
  name += "\xE2\x82\xAC";
  Instance * w = NewWindow("C", name.c_str());
  EXPECT_EQ(CaptionOf(w), "C - " + std::string(2043, 'n'));
  eInstance_Delete(w);
}

TEST_F(WindowCaptionTest, ARootsSystemWindowGetsTheCaption) {
  Instance * w = NewWindow("Editor", "a.txt");
  Window::size.Set(w, {200, 100});
  ASSERT_TRUE(Window::Create(w));
  ASSERT_TRUE(TestDriver().roots.count(w));
  EXPECT_EQ(TestDriver().roots[w].caption, "Editor - a.txt");
  Window::caption.Set(w, "Viewer");
  EXPECT_EQ(TestDriver().roots[w].caption, "Viewer - a.txt");
  std::string longText(2100, 'z');
  Window::caption.Set(w, longText.c_str());
  EXPECT_EQ(TestDriver().roots[w].caption, std::string(2047, 'z'));
  Window::Destroy(w, 0);
}

/* Random code points, or raw random bytes, up to 3000 bytes. */
std::string RandomText(fuzz::Rng & rng, bool valid) {
  std::string text;
  const size_t length = rng.Below(3000);
  while (text.size() < length) {
    if (!valid) {
      const char byte = (char)rng.Byte();
      if (byte) text += byte;
      continue;
    }
    const uint32_t ranges[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
    uint32_t cp = 1 + (uint32_t)rng.Below(ranges[rng.Below(4)]);
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 'x';
    if (cp < 0x80) {
      text += (char)cp;
    } else if (cp < 0x800) {
      text += (char)(0xC0 | (cp >> 6)), text += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      text += (char)(0xE0 | (cp >> 12)), text += (char)(0x80 | ((cp >> 6) & 0x3F)), text += (char)(0x80 | (cp & 0x3F));
    } else {
      text += (char)(0xF0 | (cp >> 18)), text += (char)(0x80 | ((cp >> 12) & 0x3F));
      text += (char)(0x80 | ((cp >> 6) & 0x3F)), text += (char)(0x80 | (cp & 0x3F));
    }
  }
  return text;
}

/* Any caption and file name: at most 2047 bytes, the start of the whole text, cut only where
   the buffer ends, and whole characters whenever the pieces were well formed. */
TEST_F(WindowCaptionTest, FuzzRandomCaptionsAndNames) {
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    const bool valid = !rng.OneIn(4);
    const std::string caption = RandomText(rng, valid), name = RandomText(rng, valid);
    const bool modified = rng.OneIn(2), named = !name.empty() && rng.OneIn(2);
    const int documentID = (int)rng.Next();
    Instance * w = NewWindow(caption.empty() ? nullptr : caption.c_str(), named ? name.c_str() : nullptr);
    Window::SetFlag(w, WindowBits::isDocument, true);
    Window::SetState(w, StateFlags::modifiedDocument, modified);
    Window::Of(w)->documentID = documentID;
    std::string whole = caption + (caption.empty() ? "" : " - ") +
                        (named ? name : "Untitled " + std::to_string(documentID)) + (modified ? " *" : "");
    const std::string shown = CaptionOf(w);
    eInstance_Delete(w);
    ASSERT_LE(shown.size(), 2047u);
    ASSERT_EQ(shown, whole.substr(0, shown.size()));
    ASSERT_TRUE(shown.size() == whole.size() || shown.size() >= 2044u);
    ASSERT_TRUE(!valid || testutf8::WholeCharacters(shown));
  });
}

}  // namespace
