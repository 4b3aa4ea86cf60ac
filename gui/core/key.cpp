/* Keys: SmartKey folding, Key's text form and the registration of the key module.
 *
 * KeyCode and PredefinedKey are enumerations based on Key, so they inherit Key's text form: a
 * code written as a member of the Key bit class ("code") goes through Key_OnGetString with the
 * KeyCode class. Called for an enumeration, the text form keeps to names and plain numbers and
 * never turns to the member form, which would write the code member through itself again.
 */
#include "gui/core/key.h"

#include <cstdio>

#include "gui/core/keyedText.h"
#include "gui/core/scanCodes.h"
#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"

namespace zovra::gui {

SmartKey SmartKeyOf(Key key) {
  Key code = KeyCodeOf(key);
  switch (code) {
  case KeyCode::leftControl:
  case KeyCode::rightControl: code = KeyCode::control; break;
  case KeyCode::leftShift:
  case KeyCode::rightShift: code = KeyCode::shift; break;
  case KeyCode::leftAlt:
  case KeyCode::rightAlt: code = KeyCode::alt; break;
  case KeyCode::keyPadStar: code = KeyCode::k8; break; /* the star's key */
  case KeyCode::keyPadHome: code = KeyCode::home; break;
  case KeyCode::keyPadUp: code = KeyCode::up; break;
  case KeyCode::keyPadPageUp: code = KeyCode::pageUp; break;
  case KeyCode::keyPadMinus: code = KeyCode::minus; break;
  case KeyCode::keyPadLeft: code = KeyCode::left; break;
  case KeyCode::keyPadRight: code = KeyCode::right; break;
  case KeyCode::keyPadPlus: code = KeyCode::equal; break;
  case KeyCode::keyPadEnd: code = KeyCode::end; break;
  case KeyCode::keyPadDown: code = KeyCode::down; break;
  case KeyCode::keyPadPageDown: code = KeyCode::pageDown; break;
  case KeyCode::keyPadInsert: code = KeyCode::insert; break;
  case KeyCode::keyPadDelete: code = KeyCode::del; break;
  case KeyCode::keyPadEnter: code = KeyCode::enter; break;
  case KeyCode::keyPadSlash: code = KeyCode::slash; break;
  default: break;
  }
  return (key & 0xFFFF0000u) | code;
}

static SmartKey Key_GetSmartKey(Key * key) { return SmartKeyOf(*key); }

/* The value registered under `name` (any letter case) in the enumeration `names`. */
static bool FindName(Class * names, const char * name, Key * key) {
  const auto * data = names ? static_cast<const zovra::com::EnumClassData *>(names->data) : nullptr;
  if (!data) return false;
  for (auto * v = static_cast<zovra::com::EnumValue *>(data->values.first); v; v = v->next) {
    if (zovra::com::CompareNoCase(v->name, name)) continue;
    *key = (Key)v->data;
    return true;
  }
  return false;
}

char * Key_OnGetString(Class * _class, const Key * key, char * tempString, void * fieldData, bool * needClass) {
  if (!key) return nullptr;
  const int value = (int)*key;
  for (Class * names : {PredefinedKeyClass::_class, KeyCodeClass::_class}) {
    if (!names) continue;
    if (char * name = zovra::com::Enum_OnGetString(names, &value, tempString, fieldData, needClass)) {
      if (needClass) *needClass = false;
      return name;
    }
  }
  if (_class && _class->type == bitClass)
    return zovra::com::Generic_OnGetString(_class, key, tempString, fieldData, needClass);
  /* A code without a name, as a member of the bit class: its number reads back. */
  snprintf(tempString, zovra::sys::MAX_F_STRING, "%u", *key);
  return tempString;
}

bool Key_OnGetDataFromString(Class * _class, Key * key, const char * string) {
  if (!string || !key) return false;
  if (FindName(PredefinedKeyClass::_class, string, key) || FindName(KeyCodeClass::_class, string, key)) return true;
  /* The bit class's member form; for the enumerations over Key, a number read as an int is. */
  return _class && zovra::com::Generic_OnGetDataFromString(_class, key, string);
}

/* Modifiers show no text; a value of them is read as a bit class's is. */
static char * Modifiers_OnGetString(Class *, const Modifiers *, char * tempString, void *, bool * needClass) {
  if (needClass) *needClass = false;
  tempString[0] = '\0';
  return tempString;
}

void ModifiersClass::Describe(ClassBuilder<ModifiersClass> & c) { c.OnGetString(Modifiers_OnGetString); }

void KeyClass::Describe(ClassBuilder<KeyClass> & c) {
  c.Bits(modifiers);
  c.Property<nullptr, Key_GetSmartKey>(smartKey);
  c.OnGetString(Key_OnGetString);
  c.OnGetDataFromString(Key_OnGetDataFromString);
}

void SmartKeyClass::Describe(ClassBuilder<SmartKeyClass> & c) { c.Bits(modifiers); }

bool RegisterKeyModule(Module * module) {
  /* ORDER key module: the bit classes before the enumerations over Key. */
  bool ok =
      zovra::com::RegisterRuntimeClasses<ModifiersClass, KeyClass, SmartKeyClass, KeyCodeClass, PredefinedKeyClass>(
          module);
  ok = RegisterScanCodeFunctions(module) && ok;
  return RegisterKeyedTextFunctions(module) && ok;
}

}  // namespace zovra::gui
