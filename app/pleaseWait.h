/* PleaseWait: the small window shown while a study is being queued, its progress bar counting the
 * pages stored. Private to the image queue; no modal loop runs for it.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

struct PleaseWait : RuntimeClass<PleaseWait> {
  static constexpr ClassDeclaration declaration{"imageQueue_zc}PleaseWait", "zovra::gui::Window", normalClass,
                                                privateAccess};
  struct Data {
    Instance * progress; /* ProgressBar; one reference */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<PleaseWait> & c);
};

}  // namespace zovra::app
