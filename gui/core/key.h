/* Keys and modifiers: Key, SmartKey, Modifiers and the KeyCode and PredefinedKey names.
 *
 * Every keyboard event of the toolkit is a Key: a key code in the low 16 bits, the modifier
 * flags above it. Codes below 96 are the keyboard's scan codes (PC set 1), 96 to 111 the extended
 * keys the drivers tell apart, codes from 256 up logical and media keys. PredefinedKey names the
 * combinations used as hot keys and shortcuts ("altF4", "ctrlS"); SmartKey folds the left and
 * right modifier keys and the keypad's twins onto one code, so that handlers compare keys without
 * caring which physical key was pressed. Modifiers carries the modifier and mouse-button state of
 * mouse events.
 *
 * A Key's text is its predefined name, else its code's own name (the first name of the value:
 * 10 is "k9", never "star"), else the bit class's member form ("s, shift = true, ctrl = true").
 * Reading takes a predefined name, then a code's name (so that every text written reads back),
 * then the member form.
 */
#pragma once

#include "gui/core/keyCodes.h"
#include "object/form/runtime.h"

namespace zovra::gui {

typedef uint32 Key;       /* code in bits 0-15, the Modifiers in bits 16-31 */
typedef uint32 SmartKey;  /* a Key with its code folded (SmartKeyOf) */
typedef uint32 Modifiers; /* the modifier and mouse-button flags below */

/* The key codes as constants: KeyCode::escape, KeyCode::f1, ... (keyCodes.h lists them). */
struct KeyCode {
#define ZOVRA_KEY_CODE(name, value) static constexpr Key name = value;
  ZOVRA_KEY_CODES(ZOVRA_KEY_CODE)
#undef ZOVRA_KEY_CODE
};

/* A Key's modifier bits: Modifiers' shift, ctrl, alt and cmd moved above the code. */
struct KeyModifier {
  static constexpr Key shift = 1u << 16;
  static constexpr Key ctrl = 1u << 17;
  static constexpr Key alt = 1u << 18;
  static constexpr Key cmd = 1u << 19;
};

/* The named combinations: PredefinedKey::altF4, PredefinedKey::ctrlS, ... */
struct PredefinedKey {
#define ZOVRA_PREDEFINED_KEY(name, modifier, code) static constexpr Key name = KeyModifier::modifier | KeyCode::code;
  ZOVRA_PREDEFINED_KEYS(ZOVRA_PREDEFINED_KEY)
#undef ZOVRA_PREDEFINED_KEY
};

/* The flags of Modifiers, as its bit class lays them out. ORDER Modifiers. */
struct ModifierFlag {
  static constexpr Modifiers shift = 1u << 0;
  static constexpr Modifiers ctrl = 1u << 1;
  static constexpr Modifiers alt = 1u << 2;
  static constexpr Modifiers cmd = 1u << 3;
  static constexpr Modifiers left = 1u << 4; /* mouse buttons */
  static constexpr Modifiers middle = 1u << 5;
  static constexpr Modifiers right = 1u << 6;
  static constexpr Modifiers isActivate = 1u << 7;   /* the click activates a window */
  static constexpr Modifiers isSideEffect = 1u << 8; /* the event follows from another one */
  static constexpr Modifiers closingDropDown = 1u << 9;
};

/* The parts of a Key. */
constexpr Key KeyCodeOf(Key key) { return key & 0xFFFF; }
constexpr Modifiers ModifiersOf(Key key) { return key >> 16; }
constexpr Key MakeKey(Key code, Modifiers modifiers) { return (code & 0xFFFF) | (modifiers << 16); }

/* The SmartKey of a key: the modifier bits stay, left and right modifier keys become shift,
   control and alt, and each keypad key becomes its main-keyboard twin (keyPad5 has none). */
SmartKey SmartKeyOf(Key key);

/* ---- The run-time classes ---- */

struct ModifiersClass : RuntimeClass<ModifiersClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Modifiers", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"shift", "bool", 1, 0},        {"ctrl", "bool", 1, 1},
                                      {"alt", "bool", 1, 2},          {"cmd", "bool", 1, 3},
                                      {"left", "bool", 1, 4},         {"middle", "bool", 1, 5},
                                      {"right", "bool", 1, 6},        {"isActivate", "bool", 1, 7},
                                      {"isSideEffect", "bool", 1, 8}, {"closingDropDown", "bool", 1, 9}};
  static_assert(ModifierFlag::closingDropDown == 1u << 9, "ORDER Modifiers");
  static void Describe(ClassBuilder<ModifiersClass> & c); /* no text of its own */
};

struct KeyClass : RuntimeClass<KeyClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Key", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"code", "zovra::gui::KeyCode", 16, 0},
                                      {"shift", "bool", 1, 16},
                                      {"ctrl", "bool", 1, 17},
                                      {"alt", "bool", 1, 18},
                                      {"cmd", "bool", 1, 19}};
  /* The same bits 16-31 seen as one Modifiers value; it overlaps the flags above on purpose, so
     it is added by Describe, after them, rather than listed with the disjoint fields. */
  static constexpr BitField modifiers{"modifiers", "zovra::gui::Modifiers", 16, 16};
  /* Conversion to SmartKey (get only). */
  static inline PropertyRef<SmartKey, Key> smartKey{nullptr, "zovra::gui::SmartKey"};
  static void Describe(ClassBuilder<KeyClass> & c);
};

struct SmartKeyClass : RuntimeClass<SmartKeyClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::SmartKey", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"code", "zovra::gui::KeyCode", 16, 0},
                                      {"shift", "bool", 1, 16},
                                      {"ctrl", "bool", 1, 17},
                                      {"alt", "bool", 1, 18}};
  static constexpr BitField modifiers{"modifiers", "zovra::gui::Modifiers", 16, 16}; /* as Key's */
  static void Describe(ClassBuilder<SmartKeyClass> & c);
};

/* Enumerations over Key: the first name registered for a value is the one shown. */
struct KeyCodeClass : RuntimeClass<KeyCodeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::KeyCode", "zovra::gui::Key", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {
#define ZOVRA_KEY_CODE(name, value) {#name, value},
      ZOVRA_KEY_CODES(ZOVRA_KEY_CODE)
#undef ZOVRA_KEY_CODE
  };
};

struct PredefinedKeyClass : RuntimeClass<PredefinedKeyClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::PredefinedKey", "zovra::gui::Key", enumClass,
                                                publicAccess};
  static constexpr EnumEntry values[] = {
#define ZOVRA_PREDEFINED_KEY(name, modifier, code) {#name, (int)PredefinedKey::name},
      ZOVRA_PREDEFINED_KEYS(ZOVRA_PREDEFINED_KEY)
#undef ZOVRA_PREDEFINED_KEY
  };
};

/* Key's text form (its OnGetString and OnGetDataFromString). */
char * Key_OnGetString(Class * _class, const Key * key, char * tempString, void * fieldData, bool * needClass);
bool Key_OnGetDataFromString(Class * _class, Key * key, const char * string);

/* Registers Modifiers, Key, SmartKey, KeyCode and PredefinedKey, and the scan-code and keyed-text
   functions (gui/core/scanCodes.h, gui/core/keyedText.h). */
bool RegisterKeyModule(Module * module);

}  // namespace zovra::gui
