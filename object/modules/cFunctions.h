/* Functions of the C runtime published by the object system.
 *
 * Start-up registers sixty C runtime functions and three defines into the Application's system
 * name space, so that code looking functions up by name finds the C library next to the
 * registry's own interface. Most entries are the C runtime's functions themselves; the
 * case-insensitive comparisons and case conversions use the runtime's underscore names, and the
 * bounded formatting uses this system's Snprintf/Vsnprintf (object/text/cUtilities.h).
 */
#pragma once

#include "object/registry/records.h"

namespace zovra::com {

/* Registers the C runtime functions and their three defines into `app` with base-system access,
   in their fixed order; false when the registry refused one. Part of __zovra_COM_Initialize. */
bool RegisterCRuntimeFunctions(Application * app);

}  // namespace zovra::com
