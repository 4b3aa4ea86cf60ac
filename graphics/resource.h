/* Resource: a description of something drawn with (a picture, a font) that a display system
 * loads once and shares among every equal description.
 *
 * The display system keeps one copy per distinct description (the class's OnCompare decides):
 * the copy `Load`s the device data from the description it was made from, every user's resource
 * is told of the copy by `Reference` and lets go of it with `Dereference`. The base class only
 * declares the three operations; its empty slots do nothing.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gfx {

struct Resource : RuntimeClass<Resource> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Resource", "", normalClass, publicAccess};
  struct Data {};
  /* ORDER Resource slots */
  static inline VirtualMethod<void(Instance *, Instance *)> Reference{"void Reference(zovra::gfx::Resource resource)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> Load{
      "void Load(zovra::gfx::Resource copy, zovra::gfx::DisplaySystem displaySystem)"};
  static inline VirtualMethod<void(Instance *)> Dereference{"void Dereference(void)"};
  static void Describe(ClassBuilder<Resource> & c) {
    c.Virtual(Reference);
    c.Virtual(Load);
    c.Virtual(Dereference);
  }
};

/* Registers Resource. */
bool RegisterResourceModule(Module * module);

}  // namespace zovra::gfx
