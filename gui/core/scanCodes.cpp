/* The extended-key and character tables, transcribed as the key codes' table lists them. */
#include "gui/core/scanCodes.h"

#include <array>

namespace zovra::gui {

namespace {

// Inclusive bounds of the scan codes that can be extended; the table holds 83 - 28 + 1 = 56
// entries, indexed by scan code minus 28.
constexpr Key firstExtended = 28, lastExtended = 83;

/* Scan code (28 to 83) with the extended flag -> key code; 0: no such key. */
constexpr std::array<Key, lastExtended - firstExtended + 1> MakeExtendedKeys() {
  // Value-initialized, so every scan code in the range that is not listed below maps to 0.
  std::array<Key, lastExtended - firstExtended + 1> table{};
  struct Entry {
    Key scanCode, code;
  };
  constexpr Entry entries[] = {{28, KeyCode::keyPadEnter}, {29, KeyCode::rightControl}, {53, KeyCode::keyPadSlash},
                               {55, KeyCode::printScreen}, {56, KeyCode::rightAlt},     {69, KeyCode::numLock},
                               {70, KeyCode::pauseBreak},  {71, KeyCode::home},         {72, KeyCode::up},
                               {73, KeyCode::pageUp},      {75, KeyCode::left},         {77, KeyCode::right},
                               {79, KeyCode::end},         {80, KeyCode::down},         {81, KeyCode::pageDown},
                               {82, KeyCode::insert},      {83, KeyCode::del}};
  // Each entry lands at its scan code minus the first; for example, 72 goes to index 44 and holds
  // KeyCode::up.
  for (const Entry & e : entries) table[e.scanCode - firstExtended] = e.code;
  return table;
}
constexpr auto extendedKeys = MakeExtendedKeys();

/* The characters of scan codes 0 to 127 without Shift and with it; keys not set type none. */
struct CharacterTable {
  std::array<unsigned char, 128> rows[2];
};
constexpr CharacterTable MakeCharacters() {
  CharacterTable t{};
  // Both rows start as noCharacter, so the runs below overwrite only keys that type something.
  for (auto & row : t.rows) row.fill(noCharacter);
  struct Run {
    int first;
    const char * plain;
    const char * shifted;
  };
  // Each run fills consecutive scan codes from `first`, one per character; for example,
  // "qwertyuiop[]" puts 'q' at 16 and ']' at 27. The plain and shifted strings need equal lengths
  // because the loop stops on the plain string's end.
  constexpr Run runs[] = {{2, "1234567890-=", "!@#$%^&*()_+"},
                          {16, "qwertyuiop[]", "QWERTYUIOP{}"},
                          {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
                          {43, "\\", "|"},
                          {44, "zxcvbnm,./", "ZXCVBNM<>?"},
                          {55, "*", "*"},
                          {57, " ", " "},
                          {71, "789-456+1230.", "789-456+1230."},
                          {98, "/", "/"}};
  for (const Run & run : runs)
    for (int i = 0; run.plain[i]; i++) {
      t.rows[0][run.first + i] = (unsigned char)run.plain[i];
      t.rows[1][run.first + i] = (unsigned char)run.shifted[i];
    }
  return t;
}
// Built once at compile time, like extendedKeys.
constexpr CharacterTable characters = MakeCharacters();

}  // namespace

Key GetExtendedKey(Key key) {
  // Scan codes outside 28 to 83 answer 0, the same value as an unlisted code inside the range; for
  // example, 84 gives 0 and 72 gives extendedKeys[44].
  return key >= firstExtended && key <= lastExtended ? extendedKeys[key - firstExtended] : 0;
}

// A code above 127 answers 0, which differs from noCharacter (128) for a key in the table that
// types nothing.
unsigned char TranslateKey(Key key, bool shift) { return key > 127 ? 0 : characters.rows[shift ? 1 : 0][key]; }

bool RegisterScanCodeFunctions(Module * module) {
  using zovra::com::PublishFunction;
  // The second publish is evaluated before `ok` is combined, so both functions are always
  // attempted even when the first one fails.
  bool ok =
      PublishFunction("zovra::gui::GetExtendedKey", "zovra::gui::Key zovra::gui::GetExtendedKey(zovra::gui::Key key)",
                      zovra::com::AsEntry(GetExtendedKey), module, publicAccess);
  return PublishFunction("zovra::gui::TranslateKey", "char zovra::gui::TranslateKey(zovra::gui::Key key, bool shift)",
                         zovra::com::AsEntry(TranslateKey), module, publicAccess) &&
         ok;
}

}  // namespace zovra::gui
