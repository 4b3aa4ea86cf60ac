/* Picture: shows an image, either a shared BitmapResource (`image`) or a Bitmap handed over
 * directly (`bitmapImage`), stretched or filtered to the control's size, or, when the window has
 * scroll bars, at full size with the client area a window onto it (the page preview is one).
 *
 * A bitmap handed over is read in its setter and when graphics load, never while drawing: the
 * picture draws its own copy, so that the caller may change or free the bitmap afterwards.
 * Without an image the picture installs a placeholder (":mimeTypes/image.png"), which `image`
 * still reads as none.
 */
#pragma once

#include "gui/core/commonControl.h"

namespace zovra::gui::controls {

struct Picture : RuntimeClass<Picture> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::Picture", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    Instance * image;       /* a BitmapResource among the window's resources, one reference held */
    uint32 tint;            /* Color; 0xFFFFFF: none */
    bool32 filter;          /* smooth scaling instead of nearest pixel */
    bool32 defaultImage;    /* `image` is the placeholder the picture made */
    Instance * bitmapImage; /* a Bitmap handed over; not owned, read only when graphics load */
    Instance * drawnBitmap; /* what is drawn: `image`'s loaded bitmap, or the picture's own copy */
  };

  /* ORDER Picture properties */
  static inline PropertyRef<Instance *> image{"image", "zovra::gfx::BitmapResource"};
  static inline PropertyRef<Instance *> bitmapImage{"bitmapImage", "zovra::gfx::Bitmap"};
  static inline PropertyRef<bool> filter{"filter", "bool"};
  static inline PropertyRef<uint32> tint{"tint", "zovra::gfx::Color"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Picture> & c);
};

constexpr const char * picturePlaceholderName = ":mimeTypes/image.png";

bool RegisterPictureModule(Module * module);

}  // namespace zovra::gui::controls
