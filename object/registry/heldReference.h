/* Members that hold one reference to an instance (a control's child windows, a dialog's parts):
 * made and let go in one step each.
 */
#pragma once

#include "object/registry/registry.h"

namespace zovra::com {

/* A new instance of `cls` whose one reference the caller keeps; null for a null class or when the
   instance cannot be made. */
inline Instance * NewHeld(Class * cls) {
  Instance * object = cls ? eInstance_New(cls) : nullptr;
  if (object) eInstance_IncRef(object);
  return object;
}

/* Empties a member that holds one reference, then lets the reference go: whatever the release
   runs (a destructor reaching back into the owner) finds the member already empty. */
inline void ReleaseHeld(Instance *& held) {
  Instance * object = held;
  held = nullptr;
  if (object) eInstance_DecRef(object);
}

}  // namespace zovra::com

/* Among the runtime's common names (object/form/runtime.h) for the code that includes this. */
namespace zovra::common {
using com::NewHeld;
using com::ReleaseHeld;
}  // namespace zovra::common
