/* Raw RGB palette files ("rgb"): 256 entries of three 6-bit levels, red, green and blue. They
 * hold no image: Load and Save always fail.
 */
#pragma once

#include "graphics/bitmapFormat.h"

namespace zovra::gfx {

struct RGBFormat : RuntimeClass<RGBFormat> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::bitmaps::RGBFormat", "zovra::gfx::BitmapFormat",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<RGBFormat> & c);
};

bool RegisterRGBFormatModule(Module * module);

}  // namespace zovra::gfx
