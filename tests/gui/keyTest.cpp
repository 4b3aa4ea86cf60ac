/* Keys: the key-code and predefined-key names against the tables they were taken from, the text
   forms both ways, SmartKey, the scan-code tables, and a seeded fuzz of Key's reader. */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/key.h"
#include "gui/core/scanCodes.h"
#include "object/registry/registry.h"
#include "object/types/dataTypes.h"
#include "tests/common/textFuzz.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::gui;
using zovra::com::Class;

namespace {

class KeyTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    ASSERT_NE(KeyClass::_class, nullptr);
  }
  void TearDown() override {
    StopRuntime();
    RegistryFixture::TearDown();
  }

  /* The registered values of an enumeration, in registration order. */
  static std::vector<std::pair<std::string, int>> Names(Class * enumeration) {
    std::vector<std::pair<std::string, int>> names;
    const auto * data = static_cast<const zovra::com::EnumClassData *>(enumeration->data);
    for (auto * v = static_cast<zovra::com::EnumValue *>(data->values.first); v; v = v->next)
      names.emplace_back(v->name, (int)v->data);
    return names;
  }
  /* Key's text of `key`, as a caller asking for the class's naming does. */
  static std::string Text(Key key, bool * needClass = nullptr) {
    char buffer[zovra::sys::MAX_F_STRING] = "";
    bool asked = true;
    const char * text =
        zovra::com::CallOnGetString(KeyClass::_class, &key, buffer, nullptr, needClass ? needClass : &asked);
    return text ? text : "<null>";
  }
  static bool Read(const std::string & text, Key & key) {
    return zovra::com::CallOnGetDataFromString(KeyClass::_class, &key, text.c_str());
  }
};

/* The key-code table as the Part lists it: runs of consecutive codes, then the aliases. */
std::vector<std::pair<std::string, int>> KeyCodeTable() {
  std::vector<std::pair<std::string, int>> table;
  auto run = [&](int first, const char * names) {
    std::istringstream words(names);
    std::string name;
    for (int code = first; words >> name; code++) table.emplace_back(name, code);
  };
  auto one = [&](const char * name, int code) { table.emplace_back(name, code); };
  one("escape", 1);
  run(2, "k1 k2 k3 k4 k5 k6 k7 k8 k9 k0");
  run(2, "bang commercial pound dollar percent circumflex ampersand star leftParanthesis rightParanthesis");
  one("minus", 12), one("underscore", 12), one("equal", 13), one("plus", 13);
  run(14, "backSpace tab q w e r t y u i o p leftBracket rightBracket enter leftControl a s d f g h j k l");
  one("semicolon", 39), one("colon", 39), one("quote", 40), one("doubleQuote", 40), one("tilde", 41);
  one("backQuote", 41), one("leftShift", 42), one("backSlash", 43), one("pipe", 43);
  run(44, "z x c v b n m");
  one("comma", 51), one("smallerThan", 51), one("period", 52), one("greaterThan", 52), one("slash", 53);
  one("questionMark", 53);
  run(54, "rightShift keyPadStar leftAlt space capsLock f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 numLock scrollLock");
  one("keyPadHome", 71), one("keyPad7", 71), one("keyPadUp", 72), one("keyPad8", 72), one("keyPadPageUp", 73);
  one("keyPad9", 73), one("keyPadMinus", 74), one("keyPadLeft", 75), one("keyPad4", 75), one("keyPad5", 76);
  one("keyPadRight", 77), one("keyPad6", 77), one("keyPadPlus", 78), one("keyPadEnd", 79), one("keyPad1", 79);
  one("keyPadDown", 80), one("keyPad2", 80), one("keyPadPageDown", 81), one("keyPad3", 81);
  one("keyPadInsert", 82), one("keyPad0", 82), one("keyPadDelete", 83), one("f11", 87), one("f12", 88);
  run(96,
      "keyPadEnter rightControl keyPadSlash printScreen rightAlt pauseBreak home up pageUp left right end "
      "down pageDown insert del");
  run(256, "shift alt control wheelUp wheelDown hotKey defaultKey capsState numState scrollState");
  run(513, "play record pause rewind fastForward previousTrack nextTrack stop eject volumeUp volumeDown mute");
  one("remoteHome", 531);
  one("back", 59), one("menu1", 60), one("menu2", 61), one("menu3", 62), one("menu4", 63), one("select", 28);
  return table;
}

TEST_F(KeyTest, KeyCodesAreTheTablesNamesInItsOrder) {
  EXPECT_EQ(Names(KeyCodeClass::_class), KeyCodeTable());
  EXPECT_EQ(KeyCodeClass::_class->base, KeyClass::_class);
}

/* The predefined names in the Part's order; each value follows from its name: the prefix's bit
   plus the code of the label (digits k0-k9, letters and F-keys by their codes, the rest by the
   key-code name the label spells). */
TEST_F(KeyTest, PredefinedKeysAreTheirModifierPlusTheirKey) {
  std::vector<std::string> names;
  auto add = [&](const std::string & prefix, const std::vector<std::string> & labels) {
    for (const std::string & label : labels) names.push_back(prefix + label);
  };
  std::vector<std::string> digitsLettersF;
  for (char c = '0'; c <= '9'; c++) digitsLettersF.push_back(std::string(1, c));
  for (char c = 'A'; c <= 'Z'; c++) digitsLettersF.push_back(std::string(1, c));
  for (int f = 1; f <= 12; f++) digitsLettersF.push_back("F" + std::to_string(f));
  add("alt", digitsLettersF);
  add("alt", {"Left", "Right", "Up", "Down", "Enter", "KeyPadEnter", "Home", "End", "Minus", "Space"});
  add("ctrl", digitsLettersF);
  add("ctrl", {"Left", "Right", "Up", "Down", "Enter", "Home", "End", "PageUp", "PageDown", "Insert", "Space"});
  add("shift", {"Tab"});
  for (int f = 1; f <= 12; f++) add("shift", {"F" + std::to_string(f)});
  add("shift", {"Insert", "Del"});

  std::vector<std::pair<std::string, int>> codes = KeyCodeTable(), expected;
  auto codeOf = [&](std::string label) {
    if (label.size() == 1 && isdigit((unsigned char)label[0])) label = "k" + label;
    label[0] = (char)tolower((unsigned char)label[0]);
    for (const auto & [name, code] : codes)
      if (name == label) return code;
    ADD_FAILURE() << "no key code " << label;
    return 0;
  };
  const std::pair<const char *, int> prefixes[] = {{"alt", 0x40000}, {"ctrl", 0x20000}, {"shift", 0x10000}};
  for (const std::string & name : names)
    for (const auto & [prefix, bit] : prefixes)
      if (name.rfind(prefix, 0) == 0) {
        expected.emplace_back(name, bit + codeOf(name.substr(strlen(prefix))));
        break;
      }
  EXPECT_EQ(Names(PredefinedKeyClass::_class), expected);

  const std::pair<Key, int> spots[] = {{PredefinedKey::altF4, 262206},
                                       {PredefinedKey::ctrlS, 131103},
                                       {PredefinedKey::shiftTab, 65551},
                                       {PredefinedKey::altKeyPadEnter, 262240}};
  for (const auto & [key, value] : spots) EXPECT_EQ(key, (Key)value);
}

TEST_F(KeyTest, TextFormsReadBack) {
  struct Case {
    Key key;
    std::string text;
  };
  const Case cases[] = {
      {PredefinedKey::ctrlS, "ctrlS"},
      {KeyCode::a, "a"},
      {10, "k9"}, /* the value's first name, never the alias "star"... */
      {9, "k8"},
      {KeyCode::f1, "f1"},
      {KeyCode::remoteHome, "remoteHome"},
      {KeyModifier::ctrl | KeyModifier::shift | KeyCode::s, "s, shift = true, ctrl = true"},
      {KeyModifier::alt | KeyModifier::cmd | KeyCode::escape, "escape, alt = true, cmd = true"},
      {KeyModifier::shift | 200, "200, shift = true"}, /* a code without a name stays a number */
  };
  for (const Case & c : cases) {
    EXPECT_EQ(Text(c.key), c.text) << c.key;
    Key back = 0;
    EXPECT_TRUE(Read(c.text, back)) << c.text;
    EXPECT_EQ(back, c.key) << c.text;
    /* Shown without the class's naming, a name starts upper-case, and reads back as well. */
    bool needClass = false;
    const std::string shown = Text(c.key, &needClass);
    EXPECT_EQ(shown.substr(1), c.text.substr(1)) << c.text;
    back = 0;
    EXPECT_TRUE(Read(shown, back)) << shown;
    EXPECT_EQ(back, c.key) << shown;
  }
}

TEST_F(KeyTest, ReadingTriesPredefinedThenCodeNamesThenMembers) {
  struct Case {
    std::string text;
    bool accepted;
    Key key;
  };
  const Case cases[] = {
      {"CTRLs", true, PredefinedKey::ctrlS},
      {"altF4", true, PredefinedKey::altF4},
      {"star", true, 9}, /* an alias reads as its code */
      {"K9", true, 10},
      {"code = escape, alt = true", true, KeyModifier::alt | KeyCode::escape},
      {"ctrl = true", true, KeyModifier::ctrl},
      {"nonsense", false, 0},
  };
  for (const Case & c : cases) {
    Key key = 0;
    EXPECT_EQ(Read(c.text, key), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(key, c.key) << c.text;
    }
  }
}

TEST_F(KeyTest, NamedTextsClearTheNeedClassFlag) {
  for (Key key : {PredefinedKey::ctrlS, KeyCode::a}) {
    bool needClass = true;
    Text(key, &needClass);
    EXPECT_FALSE(needClass) << key;
  }
  /* Modifiers show nothing, and say so. */
  char buffer[zovra::sys::MAX_F_STRING] = "x";
  bool needClass = true;
  Modifiers modifiers = ModifierFlag::shift | ModifierFlag::left;
  const char * text = zovra::com::CallOnGetString(ModifiersClass::_class, &modifiers, buffer, nullptr, &needClass);
  EXPECT_STREQ(text ? text : "", "");
  EXPECT_FALSE(needClass);
}

TEST_F(KeyTest, SmartKeyFoldsTwinsAndKeepsModifiers) {
  const std::pair<Key, Key> folds[] = {
      {KeyCode::leftControl, KeyCode::control},
      {KeyCode::rightControl, KeyCode::control},
      {KeyCode::leftShift, KeyCode::shift},
      {KeyCode::rightShift, KeyCode::shift},
      {KeyCode::leftAlt, KeyCode::alt},
      {KeyCode::rightAlt, KeyCode::alt},
      {KeyCode::keyPadStar, 9},
      {KeyCode::keyPadHome, KeyCode::home},
      {KeyCode::keyPadUp, KeyCode::up},
      {KeyCode::keyPadPageUp, KeyCode::pageUp},
      {KeyCode::keyPadMinus, KeyCode::minus},
      {KeyCode::keyPadLeft, KeyCode::left},
      {KeyCode::keyPadRight, KeyCode::right},
      {KeyCode::keyPadPlus, KeyCode::equal},
      {KeyCode::keyPadEnd, KeyCode::end},
      {KeyCode::keyPadDown, KeyCode::down},
      {KeyCode::keyPadPageDown, KeyCode::pageDown},
      {KeyCode::keyPadInsert, KeyCode::insert},
      {KeyCode::keyPadDelete, KeyCode::del},
      {KeyCode::keyPadEnter, KeyCode::enter},
      {KeyCode::keyPadSlash, KeyCode::slash},
      {KeyCode::keyPad5, KeyCode::keyPad5},
      {KeyCode::a, KeyCode::a},
      {KeyCode::home, KeyCode::home},
  };
  /* Through the registered conversion, as generic code converts. */
  zovra::com::Property * conversion = zovra::com::eClass_FindProperty(KeyClass::_class, "zovra::gui::SmartKey", app);
  ASSERT_NE(conversion, nullptr);
  ASSERT_NE(conversion->Get, nullptr);
  auto convert = reinterpret_cast<SmartKey (*)(Key *)>(conversion->Get);
  for (const auto & [from, to] : folds)
    for (Key modifiers : {0u, KeyModifier::shift, KeyModifier::ctrl | KeyModifier::alt | KeyModifier::cmd}) {
      Key key = from | modifiers;
      EXPECT_EQ(convert(&key), to | modifiers) << from << " with " << modifiers;
    }
}

TEST_F(KeyTest, ExtendedKeysAreTheTablesEntries) {
  const std::pair<Key, Key> entries[] = {
      {28, KeyCode::keyPadEnter}, {29, KeyCode::rightControl}, {53, KeyCode::keyPadSlash}, {56, KeyCode::rightAlt},
      {69, KeyCode::numLock},     {70, KeyCode::pauseBreak},   {71, KeyCode::home},        {72, KeyCode::up},
      {73, KeyCode::pageUp},      {75, KeyCode::left},         {77, KeyCode::right},       {79, KeyCode::end},
      {80, KeyCode::down},        {81, KeyCode::pageDown},     {82, KeyCode::insert},      {83, KeyCode::del}};
  for (Key scanCode = 0; scanCode < 300; scanCode++) {
    Key expected = 0;
    for (const auto & [code, key] : entries)
      if (code == scanCode) expected = key;
    EXPECT_EQ(GetExtendedKey(scanCode), expected) << scanCode;
  }
}

TEST_F(KeyTest, CharactersAreAUSLayout) {
  struct Run {
    Key first;
    std::string plain, shifted;
  };
  const Run runs[] = {{2, "1234567890-=", "!@#$%^&*()_+"},
                      {16, "qwertyuiop[]", "QWERTYUIOP{}"},
                      {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
                      {43, "\\", "|"},
                      {44, "zxcvbnm,./", "ZXCVBNM<>?"},
                      {55, "*", "*"},
                      {57, " ", " "},
                      {71, "789-456+1230", "789-456+1230"},
                      {98, "/", "/"}};
  for (Key code = 0; code < 128; code++) {
    unsigned char plain = noCharacter, shifted = noCharacter;
    for (const Run & run : runs)
      if (code >= run.first && code < run.first + run.plain.size()) {
        plain = (unsigned char)run.plain[code - run.first];
        shifted = (unsigned char)run.shifted[code - run.first];
      }
    EXPECT_EQ(TranslateKey(code, false), plain) << code;
    EXPECT_EQ(TranslateKey(code, true), shifted) << code;
  }
  EXPECT_EQ(TranslateKey(KeyCode::f1, false), 128);
  EXPECT_EQ(TranslateKey(200, false), 0);
  EXPECT_EQ(TranslateKey(KeyCode::shift, true), 0);
}

/* Any text: no crash; an accepted one written and read again gives the value back, in the bits
   the text form carries (the code and the four modifier keys: the other Modifiers show no text),
   and writes the same text again. */
TEST_F(KeyTest, ReaderFuzz) {
  const std::vector<std::string> valid = {"ctrlS",
                                          "a",
                                          "k9",
                                          "star",
                                          "s, shift = true, ctrl = true",
                                          "code = escape, alt = true",
                                          "200, cmd = true",
                                          "modifiers = 5",
                                          "{ code = 3 }",
                                          "altKeyPadEnter",
                                          "0x1F"};
  const std::vector<std::string> pieces = {
      "code", "shift", "ctrl", "alt",   "cmd",        "modifiers", " = ", ", ", "{",    "}", "true",   "false",
      "1",    "-1",    "0x",   "65535", "4294967295", "k",         "f12", "\"", "ctrl", "S", "keyPad", " "};
  constexpr Key carried = 0x000FFFFF;
  int accepted = 0;
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const std::string text = fuzz::TextInput(rng, valid, pieces);
    Key key = 0;
    if (!Read(text, key)) return;
    accepted++;
    const std::string written = Text(key);
    Key again = 0;
    ASSERT_TRUE(Read(written, again)) << "'" << text << "' wrote '" << written << "'";
    ASSERT_EQ(again, key & carried) << "'" << text << "' wrote '" << written << "'";
    ASSERT_EQ(Text(again), written);
  });
  EXPECT_GT(accepted, 0); /* the inputs reach the writer */
}

}  // namespace
