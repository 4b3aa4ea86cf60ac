/* Registration details of the window module's small types, and Percentage's text form. */
#include "gui/core/windowTypes.h"

#include <cstdio>
#include <cstring>

namespace zovra::gui {

// Registers the anchor's size and its two client flags with the runtime under the type names given
// here.
void SizeAnchorClass::Describe(ClassBuilder<SizeAnchorClass> & c) {
  c.Member("size", "zovra::sys::Size", &Data::size);
  c.Member("isClientW", "bool", &Data::isClientW);
  c.Member("isClientH", "bool", &Data::isClientH);
}

// Registers the record's links, the held resource and the loaded entry; `loaded` is described with
// the display system's entry type, although the field itself is an untyped pointer.
void ResPtrClass::Describe(ClassBuilder<ResPtrClass> & c) {
  c.Member("prev", "zovra::gui::ResPtr", &Data::prev);
  c.Member("next", "zovra::gui::ResPtr", &Data::next);
  c.Member("resource", "zovra::gfx::Resource", &Data::resource);
  c.Member("loaded", "zovra::gfx::DisplaySystemResPtr", &Data::loaded);
}

void HotKeySlotClass::Describe(ClassBuilder<HotKeySlotClass> & c) {
  c.Member("prev", "zovra::gui::HotKeySlot", &Data::prev);
  c.Member("next", "zovra::gui::HotKeySlot", &Data::next);
  c.Member("window", "zovra::gui::Window", &Data::window);
  c.Member("key", "zovra::gui::Key", &Data::key);
}

void PercentageText(float value, char * text) {
  snprintf(text, 64, "%.2f", value);
  char * point = strchr(text, '.');
  if (!point) return;
  // The trimming runs back from the terminator and stops at the first digit after the point, so
  // "0.50" becomes "0.5" and "2.00" becomes "2.". The next line then removes that bare point. Text
  // with no point, such as that printed for infinity or NaN, has already returned above.
  char * end = point + strlen(point);
  while (end > point + 1 && end[-1] == '0') *--end = '\0';
  if (end == point + 1) *point = '\0';
}

static const char * Percentage_OnGetString(Class *, const float * data, char * tempString, void *, bool *) {
  char text[64];
  PercentageText(*data, text);
  // The text is copied into the caller's buffer and cut at MAX_F_STRING bytes.
  snprintf(tempString, zovra::sys::MAX_F_STRING, "%s", text);
  return tempString;
}

void Percentage::Describe(ClassBuilder<Percentage> & c) { c.OnGetString(Percentage_OnGetString); }

/* ORDER window module defines */
static constexpr struct {
  const char * name;
  const char * value;
} windowDefines[] = {{"zovra::gui::skinMenuHeight", "25"},
                     {"zovra::gui::statusBarHeight", "18"},
                     {"zovra::gui::MAX_DIRTY_BACK", "10"},
                     {"zovra::gui::MINIMIZED_WIDTH", "160"},
                     {"zovra::gui::CASCADE_SPACE", "16"}};

// Every define is tried even after one fails; the result is false when any PublishDefine call
// failed. The texts match the header's numeric constants of the same names.
bool PublishWindowDefines(Module * module) {
  bool ok = true;
  for (const auto & define : windowDefines) ok &= PublishDefine(define.name, define.value, module, publicAccess);
  return ok;
}

}  // namespace zovra::gui
