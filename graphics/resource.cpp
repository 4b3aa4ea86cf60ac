/* Registration of the abstract resource. */
#include "graphics/resource.h"

namespace zovra::gfx {

bool RegisterResourceModule(Module * module) { return zovra::com::RegisterRuntimeClass<Resource>(module) != nullptr; }

}  // namespace zovra::gfx
