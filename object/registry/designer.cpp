/* Design-time hooks: the active form designer, and the designer class of a class or instance.
 *
 * Form designers are tools outside the program; these calls are kept so that the registry offers
 * them the same interface. A class names its designer class by text (`designerClass`), looked up
 * in the module of the class that names it, so a derived class inherits its base's designer.
 */
#include "object/registry/designer.h"

#include "object/registry/registry.h"

namespace zovra::com {

/* Touched only by the GUI thread, where designers live. */
static Instance * activeDesigner;

void SetActiveDesigner(Instance * designer) { activeDesigner = designer; }

Instance * GetActiveDesigner() { return activeDesigner; }

Class * eClass_GetDesigner(Class * _class) {
  for (Class * c = _class; c; c = c->base) {
    if (c->designerClass) return eSystem_FindClass(c->module, c->designerClass);
  }
  return nullptr;
}

Class * eInstance_GetDesigner(Instance * instance) { return instance ? eClass_GetDesigner(instance->_class) : nullptr; }

}  // namespace zovra::com
