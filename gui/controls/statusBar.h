/* StatusBar: the strip along the bottom of a window that has `hasStatusBar`, made by the window
 * core as a non-client child. Built so far: the record and its construction; its fields, measuring
 * and drawing are not built yet.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::controls {

struct StatusBar : RuntimeClass<StatusBar> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::StatusBar", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    char * captionText;         /* borrowed from the window's caption */
    zovra::sys::OldList fields; /* StatusFields, one reference each */
    int totalWidth;             /* the fields' widths and gaps */
  };

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<StatusBar> &) {}
};

bool RegisterStatusBarModule(Module * module);

}  // namespace zovra::gui::controls
