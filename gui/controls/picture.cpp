/* Picture's images (a resource, a bitmap handed over, the placeholder), its graphics load and
 * unload, its drawing (unscaled, scaled to the client area, or scrolled at full size) and its
 * automatic size.
 */
#include "gui/controls/picture.h"

#include <algorithm>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/core/control.h"

namespace zovra::gui::controls {

using zovra::gfx::Bitmap;
using zovra::gfx::BitmapResource;

namespace {

bool HasHorzBar(Instance * self) { return Window::Flag(self, WindowBits::hasHorzScroll); }
bool HasVertBar(Instance * self) { return Window::Flag(self, WindowBits::hasVertScroll); }

/* While a bitmap is handed over, what is drawn is the picture's own copy of it (one reference);
   otherwise it is the image's loaded bitmap, which the display system owns. */
bool OwnsDrawn(Instance * self) {
  auto * d = Picture::Of(self);
  return d->drawnBitmap && d->bitmapImage;
}

/* Releases the drawn bitmap when it is the picture's own and forgets it either way (an image's
   bitmap goes with the graphics). */
void ForgetDrawn(Instance * self) {
  auto * d = Picture::Of(self);
  const bool owned = OwnsDrawn(self);
  Instance * drawn = d->drawnBitmap;
  d->drawnBitmap = nullptr;
  if (owned) eInstance_DecRef(drawn);
}

void Redraw(Instance * self) {
  if (!Destroyed(self)) Window_Update(self, nullptr);
}

/* The picture's own copy of `source`: at full size for scrolling, else drawn once, filtered, at the
   client size. Null when it cannot be made. */
Instance * CopyOf(Instance * self, Instance * source) {
  Instance * copy = Bitmap::New();
  if (!copy) return nullptr;
  auto * s = Bitmap::Of(source);
  bool made;
  const Size client = Window::Of(self)->clientSize;
  if (HasHorzBar(self) || HasVertBar(self) || (client.w == s->width && client.h == s->height)) {
    /* Full size; at the client's own size too, where filtering would only blur the copy. */
    made = zovra::gfx::Bitmap_Copy(copy, source);
  } else {
    made = client.w > 0 && client.h > 0 && s->width > 0 && s->height > 0 &&
           zovra::gfx::Bitmap_Allocate(copy, nullptr, client.w, client.h, 0, s->pixelFormat, false);
    if (made) {
      Instance * surface = zovra::gfx::Bitmap_GetSurface(copy, 0, 0, nullptr);
      if (surface) {
        zovra::gfx::Surface_Filter(surface, source, 0, 0, 0, 0, client.w, client.h, s->width, s->height);
        eInstance_DecRef(surface);
      }
      made = surface != nullptr;
    }
  }
  if (!made) {
    eInstance_Delete(copy);
    return nullptr;
  }
  eInstance_IncRef(copy);
  return copy;
}

bool Picture_OnLoadGraphics(Instance * self) {
  auto * d = Picture::Of(self);
  Instance * system = Window::displaySystem.Get(self);
  if (d->bitmapImage) {
    if (!d->drawnBitmap) d->drawnBitmap = CopyOf(self, d->bitmapImage);
    if (d->drawnBitmap && system) zovra::gfx::Bitmap_MakeDD(d->drawnBitmap, system);
  } else if (d->image) {
    d->drawnBitmap = BitmapResource::Of(d->image)->bitmap;
  } else if (Instance * placeholder = BitmapResource::New()) {
    BitmapResource::fileName.Set(placeholder, picturePlaceholderName);
    BitmapResource::alphaBlend.Set(placeholder, true);
    eInstance_IncRef(placeholder);
    Window_AddResource(self, placeholder);
    d->image = placeholder;
    d->defaultImage = true;
  }
  Window_ApplySize(self);
  if (!d->drawnBitmap) return !Window::isDocument.Get(self);
  if (HasHorzBar(self) || HasVertBar(self)) {
    auto * b = Bitmap::Of(d->drawnBitmap);
    Window::scrollArea.Set(self, Size{b->width, b->height});
  }
  return true;
}

void Picture_OnUnloadGraphics(Instance * self) { ForgetDrawn(self); }

void Picture_OnRedraw(Instance * self, Instance * surface) {
  auto * d = Picture::Of(self);
  if (!surface || !d->drawnBitmap) return;
  auto * b = Bitmap::Of(d->drawnBitmap);
  auto * w = Window::Of(self);
  const int bw = b->width, bh = b->height;
  if (bw <= 0 || bh <= 0 || !b->picture) return; /* an empty bitmap handed over: nothing to scale */
  const int cw = w->clientSize.w, ch = w->clientSize.h;
  const int sx = w->scroll.x, sy = w->scroll.y;
  const bool horz = HasHorzBar(self), vert = HasVertBar(self);
  const uint32 tint = d->tint & 0xFFFFFF;
  zovra::gfx::Surface_SetBlitTint(surface, 0xFF000000u | (tint ? tint : 0xFFFFFF)); /* 0: not set */
  const int sw = horz ? cw : bw, sh = vert ? ch : bh;
  if (cw == bw && ch == bh) {
    zovra::gfx::Surface_Blit(surface, d->drawnBitmap, std::max(0, (cw - bw) / 2), std::max(0, (ch - bh) / 2), sx, sy,
                             sw, sh);
    return;
  }
  const int dx = horz ? std::max(0, (cw - bw) / 2) : 0;
  const int dy = vert ? std::max(0, (ch - bh) / 2) : 0;
  if (d->filter)
    zovra::gfx::Surface_Filter(surface, d->drawnBitmap, dx, dy, sx, sy, cw, ch, sw, sh);
  else
    zovra::gfx::Surface_Stretch(surface, d->drawnBitmap, dx, dy, sx, sy, cw, ch, sw, sh);
}

bool Picture_OnResizing(Instance * self, int * width, int * height) {
  auto * d = Picture::Of(self);
  const Anchor & anchor = Window::Of(self)->anchor;
  auto * b = d->drawnBitmap ? Bitmap::Of(d->drawnBitmap) : nullptr;
  const bool bothH = anchor.left.type != AnchorValueType::none && anchor.right.type != AnchorValueType::none;
  const bool bothV = anchor.top.type != AnchorValueType::none && anchor.bottom.type != AnchorValueType::none;
  if (!*width && !bothH) *width = b ? b->width : 80;
  if (!*height && !bothV) *height = b ? b->height : 80;
  return true;
}

/* The picture handles no keys. */
bool Picture_OnKeyHit(Instance *, uint32, uint32) { return true; }

/* Scrolling only repaints: the drawing reads the scroll position. */
void RedrawOnScroll(Instance * self, int, int, uint32) { Redraw(self); }

void SetImage(Instance * self, Instance * value) {
  auto * d = Picture::Of(self);
  Instance * old = d->image;
  if (value) {
    eInstance_IncRef(value);
    Window_AddResource(self, value);
  }
  if (!d->bitmapImage) d->drawnBitmap = nullptr; /* the old image's, gone with it */
  if (old) {
    Window_RemoveResource(self, old);
    eInstance_DecRef(old);
  }
  d->defaultImage = !value;
  d->image = value;
  Window::OnLoadGraphics(self);
  Redraw(self);
}
Instance * GetImage(Instance * self) {
  auto * d = Picture::Of(self);
  return d->defaultImage ? nullptr : d->image;
}

void SetBitmapImage(Instance * self, Instance * value) {
  auto * d = Picture::Of(self);
  Window::OnUnloadGraphics(self);
  ForgetDrawn(self);
  d->bitmapImage = value;
  Window::OnLoadGraphics(self);
  Redraw(self);
}

void SetFilter(Instance * self, bool value) { Picture::Of(self)->filter = value; }
bool GetFilter(Instance * self) { return Picture::Of(self)->filter; }

void SetTint(Instance * self, uint32 value) { Picture::Of(self)->tint = value; }

}  // namespace

bool Picture::Construct(Instance * self) {
  Window::background.Set(self, 0x000000);
  Window::opacity.Set(self, 0.0f);
  Window::drawBehind.Set(self, true);
  Window::inactive.Set(self, true);
  Window::OnHScroll.SetOn(self, RedrawOnScroll);
  Window::OnVScroll.SetOn(self, RedrawOnScroll);
  Of(self)->tint = 0xFFFFFF;
  return true;
}

void Picture::Destruct(Instance * self) {
  auto * d = Of(self);
  ForgetDrawn(self);
  if (Instance * image = d->image) {
    d->image = nullptr;
    eInstance_DecRef(image);
  }
}

void Picture::Describe(ClassBuilder<Picture> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>mimeTypes/image.png");
  c.Member("image", "zovra::gfx::BitmapResource", &Data::image, privateAccess);
  c.Member("tint", "zovra::gfx::Color", &Data::tint, privateAccess);
  c.Member("filter", "bool", &Data::filter, privateAccess);
  c.Member("defaultImage", "bool", &Data::defaultImage, privateAccess);
  c.Member("bitmapImage", "zovra::gfx::Bitmap", &Data::bitmapImage, privateAccess);
  c.Member("drawnBitmap", "zovra::gfx::Bitmap", &Data::drawnBitmap, privateAccess);
  c.Override(Window::OnRedraw, Picture_OnRedraw);
  c.Override(Window::OnResizing, Picture_OnResizing);
  c.Override(Window::OnLoadGraphics, Picture_OnLoadGraphics);
  c.Override(Window::OnUnloadGraphics, Picture_OnUnloadGraphics);
  c.Override(Window::OnKeyHit, Picture_OnKeyHit);
  c.Property<SetImage, GetImage>(image).Category("Appearance");
  c.Property<SetBitmapImage, nullptr>(bitmapImage);
  c.Property<SetFilter, GetFilter>(filter).Category("Appearance");
  c.Property<SetTint, nullptr>(tint);
}

bool RegisterPictureModule(Module * module) { return RegisterRuntimeClasses<Picture>(module); }

}  // namespace zovra::gui::controls
