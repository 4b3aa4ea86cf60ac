/* Keys: the key-code and predefined-key names against the tables they were taken from, the text
   forms both ways, SmartKey, the scan-code and virtual-key tables against a keyboard reference,
   and a seeded fuzz of Key's reader. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/key.h"
#include "gui/core/scanCodes.h"
#include "gui/drivers/win32Interface.h"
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

/* The keyboard as its references publish it, written out here apart from the code's tables: the
   PC/AT scan code set 1 make codes (an extended key's code follows the E0 prefix; Windows marks
   those keys, and NumLock, with the extended-key flag), the Windows virtual-key codes a key
   message carries, and the characters the US layout types (the keypad's with NumLock on; Escape,
   Backspace, Tab and Enter type control characters, which the character table leaves to the
   system). Each row names the key code that stands for the key. */
struct ReferenceKey {
  const char * name;   /* the key code's name */
  int scanCode;        /* the set 1 make code, without the E0 prefix */
  bool extended;       /* sent after E0: with the extended-key flag */
  int virtualKey;      /* what a key message carries */
  int otherKey;        /* another virtual key Windows gives it (a modifier's side, the keypad's with NumLock
                          off, Pause beside Break), 0 for none */
  char plain, shifted; /* typed on the US layout; 0 for none */
};
const ReferenceKey referenceKeys[] = {
    {"escape", 0x01, false, 0x1B, 0x00, 0, 0},
    {"k1", 0x02, false, 0x31, 0x00, '1', '!'},
    {"k2", 0x03, false, 0x32, 0x00, '2', '@'},
    {"k3", 0x04, false, 0x33, 0x00, '3', '#'},
    {"k4", 0x05, false, 0x34, 0x00, '4', '$'},
    {"k5", 0x06, false, 0x35, 0x00, '5', '%'},
    {"k6", 0x07, false, 0x36, 0x00, '6', '^'},
    {"k7", 0x08, false, 0x37, 0x00, '7', '&'},
    {"k8", 0x09, false, 0x38, 0x00, '8', '*'},
    {"k9", 0x0A, false, 0x39, 0x00, '9', '('},
    {"k0", 0x0B, false, 0x30, 0x00, '0', ')'},
    {"minus", 0x0C, false, 0xBD, 0x00, '-', '_'},
    {"equal", 0x0D, false, 0xBB, 0x00, '=', '+'},
    {"backSpace", 0x0E, false, 0x08, 0x00, 0, 0},
    {"tab", 0x0F, false, 0x09, 0x00, 0, 0},
    {"q", 0x10, false, 0x51, 0x00, 'q', 'Q'},
    {"w", 0x11, false, 0x57, 0x00, 'w', 'W'},
    {"e", 0x12, false, 0x45, 0x00, 'e', 'E'},
    {"r", 0x13, false, 0x52, 0x00, 'r', 'R'},
    {"t", 0x14, false, 0x54, 0x00, 't', 'T'},
    {"y", 0x15, false, 0x59, 0x00, 'y', 'Y'},
    {"u", 0x16, false, 0x55, 0x00, 'u', 'U'},
    {"i", 0x17, false, 0x49, 0x00, 'i', 'I'},
    {"o", 0x18, false, 0x4F, 0x00, 'o', 'O'},
    {"p", 0x19, false, 0x50, 0x00, 'p', 'P'},
    {"leftBracket", 0x1A, false, 0xDB, 0x00, '[', '{'},
    {"rightBracket", 0x1B, false, 0xDD, 0x00, ']', '}'},
    {"enter", 0x1C, false, 0x0D, 0x00, 0, 0},
    {"leftControl", 0x1D, false, 0x11, 0xA2, 0, 0},
    {"a", 0x1E, false, 0x41, 0x00, 'a', 'A'},
    {"s", 0x1F, false, 0x53, 0x00, 's', 'S'},
    {"d", 0x20, false, 0x44, 0x00, 'd', 'D'},
    {"f", 0x21, false, 0x46, 0x00, 'f', 'F'},
    {"g", 0x22, false, 0x47, 0x00, 'g', 'G'},
    {"h", 0x23, false, 0x48, 0x00, 'h', 'H'},
    {"j", 0x24, false, 0x4A, 0x00, 'j', 'J'},
    {"k", 0x25, false, 0x4B, 0x00, 'k', 'K'},
    {"l", 0x26, false, 0x4C, 0x00, 'l', 'L'},
    {"semicolon", 0x27, false, 0xBA, 0x00, ';', ':'},
    {"quote", 0x28, false, 0xDE, 0x00, '\'', '"'},
    {"backQuote", 0x29, false, 0xC0, 0x00, '`', '~'},
    {"leftShift", 0x2A, false, 0x10, 0xA0, 0, 0},
    {"backSlash", 0x2B, false, 0xDC, 0x00, '\\', '|'},
    {"z", 0x2C, false, 0x5A, 0x00, 'z', 'Z'},
    {"x", 0x2D, false, 0x58, 0x00, 'x', 'X'},
    {"c", 0x2E, false, 0x43, 0x00, 'c', 'C'},
    {"v", 0x2F, false, 0x56, 0x00, 'v', 'V'},
    {"b", 0x30, false, 0x42, 0x00, 'b', 'B'},
    {"n", 0x31, false, 0x4E, 0x00, 'n', 'N'},
    {"m", 0x32, false, 0x4D, 0x00, 'm', 'M'},
    {"comma", 0x33, false, 0xBC, 0x00, ',', '<'},
    {"period", 0x34, false, 0xBE, 0x00, '.', '>'},
    {"slash", 0x35, false, 0xBF, 0x00, '/', '?'},
    {"rightShift", 0x36, false, 0x10, 0xA1, 0, 0},
    {"keyPadStar", 0x37, false, 0x6A, 0x00, '*', '*'},
    {"leftAlt", 0x38, false, 0x12, 0xA4, 0, 0},
    {"space", 0x39, false, 0x20, 0x00, ' ', ' '},
    {"capsLock", 0x3A, false, 0x14, 0x00, 0, 0},
    {"f1", 0x3B, false, 0x70, 0x00, 0, 0},
    {"f2", 0x3C, false, 0x71, 0x00, 0, 0},
    {"f3", 0x3D, false, 0x72, 0x00, 0, 0},
    {"f4", 0x3E, false, 0x73, 0x00, 0, 0},
    {"f5", 0x3F, false, 0x74, 0x00, 0, 0},
    {"f6", 0x40, false, 0x75, 0x00, 0, 0},
    {"f7", 0x41, false, 0x76, 0x00, 0, 0},
    {"f8", 0x42, false, 0x77, 0x00, 0, 0},
    {"f9", 0x43, false, 0x78, 0x00, 0, 0},
    {"f10", 0x44, false, 0x79, 0x00, 0, 0},
    {"numLock", 0x45, false, 0x90, 0x00, 0, 0},
    {"scrollLock", 0x46, false, 0x91, 0x00, 0, 0},
    {"keyPad7", 0x47, false, 0x67, 0x24, '7', '7'},
    {"keyPad8", 0x48, false, 0x68, 0x26, '8', '8'},
    {"keyPad9", 0x49, false, 0x69, 0x21, '9', '9'},
    {"keyPadMinus", 0x4A, false, 0x6D, 0x00, '-', '-'},
    {"keyPad4", 0x4B, false, 0x64, 0x25, '4', '4'},
    {"keyPad5", 0x4C, false, 0x65, 0x0C, '5', '5'},
    {"keyPad6", 0x4D, false, 0x66, 0x27, '6', '6'},
    {"keyPadPlus", 0x4E, false, 0x6B, 0x00, '+', '+'},
    {"keyPad1", 0x4F, false, 0x61, 0x23, '1', '1'},
    {"keyPad2", 0x50, false, 0x62, 0x28, '2', '2'},
    {"keyPad3", 0x51, false, 0x63, 0x22, '3', '3'},
    {"keyPad0", 0x52, false, 0x60, 0x2D, '0', '0'},
    {"keyPadDelete", 0x53, false, 0x6E, 0x2E, '.', '.'},
    {"f11", 0x57, false, 0x7A, 0x00, 0, 0},
    {"f12", 0x58, false, 0x7B, 0x00, 0, 0},
    {"keyPadEnter", 0x1C, true, 0x0D, 0x00, 0, 0},
    {"rightControl", 0x1D, true, 0x11, 0xA3, 0, 0},
    {"keyPadSlash", 0x35, true, 0x6F, 0x00, '/', '/'},
    {"printScreen", 0x37, true, 0x2C, 0x00, 0, 0},
    {"rightAlt", 0x38, true, 0x12, 0xA5, 0, 0},
    {"numLock", 0x45, true, 0x90, 0x00, 0, 0},
    {"pauseBreak", 0x46, true, 0x03, 0x13, 0, 0},
    {"home", 0x47, true, 0x24, 0x00, 0, 0},
    {"up", 0x48, true, 0x26, 0x00, 0, 0},
    {"pageUp", 0x49, true, 0x21, 0x00, 0, 0},
    {"left", 0x4B, true, 0x25, 0x00, 0, 0},
    {"right", 0x4D, true, 0x27, 0x00, 0, 0},
    {"end", 0x4F, true, 0x23, 0x00, 0, 0},
    {"down", 0x50, true, 0x28, 0x00, 0, 0},
    {"pageDown", 0x51, true, 0x22, 0x00, 0, 0},
    {"insert", 0x52, true, 0x2D, 0x00, 0, 0},
    {"del", 0x53, true, 0x2E, 0x00, 0, 0},
};

/* The value of a key code's name in the registered enumeration. */
int CodeNamed(const std::vector<std::pair<std::string, int>> & names, const char * name) {
  for (const auto & [n, value] : names)
    if (n == name) return value;
  ADD_FAILURE() << "no key code " << name;
  return -1;
}

/* A key that is not extended has its scan code as its key code; an extended one is found by the
   extended-key table, which knows no other code. */
TEST_F(KeyTest, ScanCodesAreTheReferences) {
  const auto names = Names(KeyCodeClass::_class);
  std::vector<Key> extended(300, 0);
  for (const ReferenceKey & k : referenceKeys) {
    SCOPED_TRACE(k.name);
    if (k.extended)
      extended[k.scanCode] = (Key)CodeNamed(names, k.name);
    else
      EXPECT_EQ(CodeNamed(names, k.name), k.scanCode);
  }
  for (Key scanCode = 0; scanCode < extended.size(); scanCode++)
    EXPECT_EQ(GetExtendedKey(scanCode), extended[scanCode]) << scanCode;
}

/* The character table gives what the reference's keys type, by scan code, and for an extended key
   by its key code; every other code types none. */
TEST_F(KeyTest, CharactersAreTheUSLayouts) {
  const auto names = Names(KeyCodeClass::_class);
  unsigned char plain[128], shifted[128];
  std::fill(plain, plain + 128, noCharacter);
  std::fill(shifted, shifted + 128, noCharacter);
  for (const ReferenceKey & k : referenceKeys) {
    if (!k.plain) continue;
    const int code = k.extended ? CodeNamed(names, k.name) : k.scanCode;
    ASSERT_LT(code, 128) << k.name;
    plain[code] = (unsigned char)k.plain;
    shifted[code] = (unsigned char)k.shifted;
  }
  for (Key code = 0; code < 128; code++) {
    EXPECT_EQ(TranslateKey(code, false), plain[code]) << code;
    EXPECT_EQ(TranslateKey(code, true), shifted[code]) << code;
  }
  EXPECT_EQ(TranslateKey(200, false), 0);
  EXPECT_EQ(TranslateKey(KeyCode::shift, true), 0);
}

/* The Win32 driver asks the system about a key by one of the virtual keys the reference gives it;
   the keys without one of their own (the right-hand Control and Alt, the keypad's Enter, Print
   Screen, Pause) by none. */
TEST_F(KeyTest, VirtualKeysAreTheReferences) {
  const auto names = Names(KeyCodeClass::_class);
  const std::vector<std::string> withoutOwn = {"rightControl", "rightAlt", "keyPadEnter", "printScreen", "pauseBreak"};
  for (const ReferenceKey & k : referenceKeys) {
    SCOPED_TRACE(k.name);
    const int virtualKey = drivers::VirtualKeyOfCode((Key)CodeNamed(names, k.name));
    if (std::find(withoutOwn.begin(), withoutOwn.end(), k.name) != withoutOwn.end())
      EXPECT_EQ(virtualKey, 0);
    else
      EXPECT_TRUE(virtualKey == k.virtualKey || (k.otherKey && virtualKey == k.otherKey)) << virtualKey;
  }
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
