/* The colour names and Color's text form. */
#include "graphics/colorNames.h"

#include <cstdio>
#include <cstdlib>

#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"

namespace zovra::gfx {

/* The value registered under `name` (any letter case) in the enumeration `names`. */
static bool FindNamedValue(Class * names, const char * name, Color * value) {
  // A null class, or one without enumeration data, finds nothing. Values are scanned in
  // registration order and the first name that compares equal in any letter case wins.
  const auto * data = names ? static_cast<const zovra::com::EnumClassData *>(names->data) : nullptr;
  if (!data) return false;
  for (auto * v = static_cast<zovra::com::EnumValue *>(data->values.first); v; v = v->next) {
    if (zovra::com::CompareNoCase(v->name, name)) continue;
    *value = (Color)v->data;
    return true;
  }
  return false;
}

// Tries DefinedColor, then SystemColor, skipping either if unregistered. With no name it writes
// the channels in decimal: 0x123456 gives "r = 18, g = 52, b = 86".
char * Color_OnGetString(Class *, const Color * color, char * tempString, void * fieldData, bool * needClass) {
  if (!color) return nullptr;
  // The enumeration lookup compares the whole value, so any bits above the 24 colour bits keep a
  // colour from matching its name.
  const int value = (int)*color;
  for (Class * names : {DefinedColorClass::_class, SystemColorClass::_class}) {
    if (!names) continue;
    if (char * name = zovra::com::Enum_OnGetString(names, &value, tempString, fieldData, needClass)) return name;
  }
  snprintf(tempString, zovra::sys::MAX_F_STRING, "r = %d, g = %d, b = %d", RedOf(*color), GreenOf(*color),
           BlueOf(*color));
  return tempString;
}

// Names are tried only when strtol reads nothing or reads zero. "Red" becomes 0xFF0000; "0" finds
// no name and goes to the generic reader; "0x10" goes straight there.
bool Color_OnGetDataFromString(Class * _class, Color * color, const char * string) {
  if (!string || !color) return false;
  char * end = nullptr;
  const long number = strtol(string, &end, 0);
  if (end == string || number == 0) {
    for (Class * names : {DefinedColorClass::_class, SystemColorClass::_class})
      if (FindNamedValue(names, string, color)) return true;
  }
  return zovra::com::Generic_OnGetDataFromString(_class, color, string);
}

// Each of the three is attempted even after a failure, with the same `&& ok` pattern as the colour
// module.
bool RegisterColorNames(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  bool ok = RegisterRuntimeClass<DefinedColorClass>(module) != nullptr;
  ok = RegisterRuntimeClass<SystemColorClass>(module) != nullptr && ok;
  return RegisterRuntimeClass<ColorValueClass>(module) != nullptr && ok;
}

}  // namespace zovra::gfx
