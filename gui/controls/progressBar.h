/* ProgressBar: a bar filled from the left in proportion to `progress` over `range`, with the
 * percentage written in white at the bar's end (the scanner's transfer shows one).
 *
 * Progress and range come from a driver: any two values of the whole uint range are drawn; past
 * the range the bar is full and the text shows the true percentage.
 */
#pragma once

#include "gui/core/commonControl.h"

namespace zovra::gui::controls {

struct ProgressBar : RuntimeClass<ProgressBar> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ProgressBar", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    uint32 progress;
    uint32 range; /* the value of a full bar; 0 draws nothing */
  };

  /* ORDER ProgressBar properties */
  static inline PropertyRef<uint32> progress{"progress", "uint"};
  static inline PropertyRef<uint32> range{"range", "uint"};

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ProgressBar> & c);
};

/* Where the fill of a bar `width` pixels wide ends (its last column) and the percentage it
   shows, in double and saturated to int: a progress past the range fills the whole width. */
int ProgressBarEnd(int width, uint32 progress, uint32 range);
int ProgressBarPercent(uint32 progress, uint32 range);

bool RegisterProgressBarModule(Module * module);

}  // namespace zovra::gui::controls
