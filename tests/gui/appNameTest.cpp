/* The application's name, a text people give: kept as a copy of fewer than 1024 bytes, cut only
   between characters, and passed to the desktop's caption and the log. A table of the cut's
   edges, and a seeded fuzz of any bytes at any length. */
#include <gtest/gtest.h>

#include <string>

#include "gui/core/window.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::gui;

namespace {

class AppNameTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
  }
  std::string Named(const std::string & name) {
    GuiApplication::appName.Set(app, name.c_str());
    return GuiApplication::appName.Get(app);
  }
};

TEST_F(AppNameTest, AcceptedUpTo1023BytesAndCutBetweenCharacters) {
  const std::string e = "\xC3\xA9";        /* é, two bytes */
  const std::string euro = "\xE2\x82\xAC"; /* €, three bytes */
  const struct {
    std::string given, kept;
  } cases[] = {
      {"", ""},
      {"Sheetrelay", "Sheetrelay"},
      {std::string(1023, 'a'), std::string(1023, 'a')},
      {std::string(1024, 'a'), std::string(1023, 'a')},
      {std::string(5000, 'a'), std::string(1023, 'a')},
      {std::string(1022, 'a') + e, std::string(1022, 'a')}, /* é would end at byte 1024 */
      {std::string(1021, 'a') + e + "b", std::string(1021, 'a') + e},
      {std::string(1021, 'a') + euro, std::string(1021, 'a')},
      {std::string(1020, 'a') + euro + "b", std::string(1020, 'a') + euro},
  };
  for (const auto & c : cases) EXPECT_EQ(Named(c.given), c.kept) << c.given.size();
}

TEST_F(AppNameTest, TheDesktopTakesTheNameAsItsCaption) {
  Instance * window = Window::New(); /* starts the GUI: the desktop exists */
  eInstance_IncRef(window);
  Instance * desktop = Gui()->desktop;
  ASSERT_NE(desktop, nullptr);
  EXPECT_STREQ(Window::caption.Get(desktop), "ZOVRA Application");
  Named("Scanner");
  EXPECT_STREQ(Window::caption.Get(desktop), "Scanner");
  eInstance_DecRef(window);
}

/* A valid UTF-8 text of `count` characters of one to four bytes. */
std::string RandomText(fuzz::Rng & rng, size_t count) {
  static const char * const characters[] = {
      "a", "Z", " ", "\xC3\xA9", "\xC5\x81", "\xE2\x82\xAC", "\xE4\xB8\xAD", "\xF0\x9F\x93\x84"};
  std::string text;
  for (size_t i = 0; i < count; i++) text += characters[rng.Below(8)];
  return text;
}

TEST_F(AppNameTest, AnyTextGivesAPrefixUnder1024BytesEndingOnACharacter) {
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const bool valid = rng.OneIn(2);
    std::string given;
    if (valid) {
      given = RandomText(rng, rng.OneIn(3) ? 250 + rng.Below(30) : rng.Below(1200));
    } else {
      const size_t length = rng.OneIn(4) ? 1000 + rng.Below(60) : rng.Below(3000);
      for (size_t i = 0; i < length; i++) {
        const uint8_t b = rng.Byte();
        given.push_back(b ? (char)b : 'x');
      }
    }
    const std::string kept = Named(given);
    ASSERT_LT(kept.size(), 1024u);
    ASSERT_EQ(given.compare(0, kept.size(), kept), 0);
    if (kept.size() == given.size()) return;
    /* Cut: at most three bytes short of the bound; a valid text between two characters. */
    ASSERT_GE(kept.size(), 1020u);
    if (valid) {
      ASSERT_NE((uint8_t)given[kept.size()] & 0xC0, 0x80) << kept.size();
    }
  });
}

}  // namespace
