/* The surface record's life and registration. */
#include "graphics/surface.h"

namespace zovra::gfx {

namespace {
struct AlphaWriteModeClass : RuntimeClass<AlphaWriteModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::AlphaWriteMode", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"dontWrite", (int)AlphaWriteMode::dontWrite},
                                         {"write", (int)AlphaWriteMode::write},
                                         {"blend", (int)AlphaWriteMode::blend}};
};
}  // namespace

bool Surface::Construct(Instance * self) {
  SurfaceData * s = Of(self);
  s->blend = true;
  s->alphaWrite = AlphaWriteMode::blend;
  s->blitTint = 0xFFFFFFFF;
  return true;
}

void Surface::Destruct(Instance * self) {
  SurfaceData * s = Of(self);
  if (s->driver) DisplayDriver::ReleaseSurface(s->driver, s->display, self);
}

void Surface::Describe(ClassBuilder<Surface> & c) {
  c.Member("width", "int", &Data::width);
  c.Member("height", "int", &Data::height);
  c.Member("offset", "zovra::sys::Point", &Data::offset);
  c.Member("box", "zovra::sys::Box", &Data::box);
  c.Member("unclippedBox", "zovra::sys::Box", &Data::unclippedBox);
  c.Member("driverData", "void *", &Data::driverData);
}

bool RegisterSurfaceModule(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  const bool ok = RegisterRuntimeClass<AlphaWriteModeClass>(module) != nullptr;
  return RegisterRuntimeClass<Surface>(module) != nullptr && ok;
}

}  // namespace zovra::gfx
