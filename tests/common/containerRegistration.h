/* The serialisation types and the container classes, registered into a test's module: what a
 * fixture needs before it can hold values in arrays or serialise them.
 *
 * Start-up may have registered the serialisation types already (they belong to the object system's
 * own module then); they are registered only when missing.
 */
#pragma once

#include "object/containers/array.h"
#include "object/containers/builtInContainer.h"
#include "object/containers/container.h"
#include "object/serialization/serialization.h"

inline bool RegisterSerializationAndContainers(zovra::com::Module * module) {
  using namespace zovra::com;
  if (!eSystem_FindClass(module, "zovra::com::SerialBuffer")) {
    if (!RegisterSerializationTypes(module)) return false;
    InstallGenericSerialization(eSystem_FindClass(module, "class"));
    InstallBasicSerialization(module);
  }
  return RegisterContainerModule(module) && RegisterBuiltInContainerModule(module) && RegisterArrayModule(module);
}
