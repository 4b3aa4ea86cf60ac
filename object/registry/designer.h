/* Design-time hooks: the form designer in use.
 *
 * A form designer (an instance of a class derived from zovra::com::DesignerBase) registers itself
 * here while it edits; classes name their designer class in `designerClass`
 * (eClass_GetDesigner, registry.h). Nothing in the program itself sets a designer.
 */
#pragma once

#include "object/registry/records.h"

namespace zovra::com {

/* Stores the one process-wide designer (a DesignerBase instance, or null). */
void SetActiveDesigner(Instance * designer);
/* The designer stored last; null until one is set. */
Instance * GetActiveDesigner();

}  // namespace zovra::com
