/* The caption set from a format: arguments formatted, a null format clearing it, and a text past
   1024 bytes cut on a whole UTF-8 character, also for random names put through "%s". */
#include <gtest/gtest.h>

#include <string>

#include "gui/core/window.h"
#include "tests/common/fuzz.h"
#include "tests/common/utf8.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;

namespace {

class WindowCaptionFormatTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
  }
  static std::string Caption(Instance * w) {
    const char * c = Window::caption.Get(w);
    return c ? c : "";
  }
};

TEST_F(WindowCaptionFormatTest, FormatsAndClears) {
  Instance * w = Window::New();
  Window::SetCaption(w, "Untitled %d", 2);
  EXPECT_EQ(Caption(w), "Untitled 2");
  Window::SetText(w, "%s - %s", "Admission", "page 1");
  EXPECT_EQ(Caption(w), "Admission - page 1");
  Window::SetCaption(w, nullptr);
  EXPECT_EQ(Window::caption.Get(w), nullptr);
  eInstance_Delete(w);
}

/* A 2000-byte text with a character of each width placed across byte 1024: what is kept is at
   most 1024 bytes, whole characters, and a prefix of the text. */
TEST_F(WindowCaptionFormatTest, LongTextCutOnACharacter) {
  const struct {
    const char * character;
    size_t startsAt; /* byte offset of the character in the text */
    size_t kept;
  } cases[] = {
      {"\xC3\xA9", 1023, 1023},         /* 2 bytes across the limit: dropped */
      {"\xE2\x82\xAC", 1022, 1022},     /* 3 bytes, last one past the limit */
      {"\xE2\x82\xAC", 1021, 1024},     /* 3 bytes ending at the limit: kept */
      {"\xF0\x9F\x93\x84", 1021, 1021}, /* 4 bytes across the limit */
      {"a", 1023, 1024},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.startsAt);
    std::string text(c.startsAt, 'x');
    text += c.character;
    text.append(2000 - text.size(), 'y');
    Instance * w = Window::New();
    Window::SetCaption(w, "%s", text.c_str());
    const std::string caption = Caption(w);
    EXPECT_EQ(caption.size(), c.kept);
    EXPECT_TRUE(testutf8::WholeCharacters(caption));
    EXPECT_EQ(text.compare(0, caption.size(), caption), 0);
    eInstance_Delete(w);
  }
}

/* Names from outside (file names, typed texts) put through "%s": never over the limit, always a
   prefix of the formatted text, whole characters when the name was well formed. */
TEST_F(WindowCaptionFormatTest, FuzzedNames) {
  Instance * w = Window::New();
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    std::string name;
    const size_t length = rng.Next() % 1500;
    const bool wellFormed = rng.Next() % 2;
    static const char * pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x93\x84", "%", " "};
    while (name.size() < length) {
      if (wellFormed)
        name += pieces[rng.Next() % 6];
      else
        name += (char)(1 + rng.Next() % 255);
    }
    const std::string full = "Save changes to " + name + "?";
    Window::SetCaption(w, "Save changes to %s?", name.c_str());
    const std::string caption = Caption(w);
    ASSERT_LE(caption.size(), 1024u) << fuzz::Hex(fuzz::Bytes(name.begin(), name.end()));
    EXPECT_EQ(full.compare(0, caption.size(), caption), 0);
    if (wellFormed) {
      EXPECT_TRUE(testutf8::WholeCharacters(caption));
    }
  });
  eInstance_Delete(w);
}

}  // namespace
