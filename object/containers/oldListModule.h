/* The registered classes of the intrusive list: OldList and its item records Item, NamedItem,
 * OldLink, NamedLink and NamedLink64.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

bool RegisterOldListModule(Module * module);

}  // namespace zovra::sys
