/* The "TestDisplay" driver: the frame-buffer driver's slots passed on, and its own system flags,
   scroll, update and text. */
#include "tests/gui/testDisplay.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbDriver.h"
#include "graphics/lfbRecords.h"
#include "graphics/extent.h"

namespace zovra::gui::testing {

using namespace zovra::gfx;

namespace {

TestDisplayLog * calls = new TestDisplayLog();

/* A slot of this driver that is the frame-buffer driver's slot of the same name. */
template <typename Handle>
struct SignatureOf;
template <typename Signature>
struct SignatureOf<zovra::com::ClassVirtual<Signature>> {
  using Type = Signature;
};
template <auto & slot, typename Signature>
struct PassOn;
template <auto & slot, typename Result, typename... Args>
struct PassOn<slot, Result(Args...)> {
  static Result Call(Args... args) { return slot(GetLFBDriver(), args...); }
};
template <auto & slot>
void Pass(ClassBuilder<TestDisplayDriver> & c) {
  c.Override(slot, PassOn<slot, typename SignatureOf<std::remove_cvref_t<decltype(slot)>>::Type>::Call);
}

bool TD_CreateDisplaySystem(Instance * system) {
  if (!DisplayDriver::CreateDisplaySystem(GetLFBDriver(), system)) return false;
  DisplaySystem::Of(system)->flags |= displayAlpha | displayScrolling;
  return true;
}

/* The display takes the size its back buffer got, as the GDI driver's do. */
bool TD_DisplaySize(Instance * display, int width, int height) {
  if (!DisplayDriver::DisplaySize(GetLFBDriver(), display, width, height)) return false;
  Display::Of(display)->width = width;
  Display::Of(display)->height = height;
  return true;
}

BitmapData * BackBuffer(Instance * display) {
  auto * d = display ? static_cast<LFBDisplay *>(Display::Of(display)->driverData) : nullptr;
  return d && d->bitmap ? Bitmap::Of(d->bitmap) : nullptr;
}

/* The box's content moves by (-x, -y) inside the box; what it uncovers is added to `dirty`, in
   display coordinates, inclusive. A box at least as wide or high as the distance is all dirty. */
void TD_Scroll(Instance * display, Box * scroll, int x, int y, Instance * dirtyExtent) {
  if (!display || !scroll) return;
  calls->scrolls.push_back({display, *scroll, x, y});
  BitmapData * b = BackBuffer(display);
  if (!b || !b->picture) return;
  Box box = *scroll;
  Box whole{0, 0, b->width - 1, b->height - 1};
  box.Clip(&whole);
  if (box.right < box.left || box.bottom < box.top) return;
  auto * dirty = reinterpret_cast<Extent *>(dirtyExtent);
  Extent temp{};
  auto add = [&](Box d) {
    d.Clip(&box);
    if (dirty && d.right >= d.left && d.bottom >= d.top) dirty->UnionBox(d, temp);
  };
  const int64 w = (int64)box.right - box.left + 1, h = (int64)box.bottom - box.top + 1;
  if ((int64)x >= w || -(int64)x >= w || (int64)y >= h || -(int64)y >= h) {
    add(box);
    temp.Empty();
    return;
  }
  /* The moved block, copied through a buffer so that overlapping rows cannot smear. */
  const int copyW = (int)(w - std::abs(x)), copyH = (int)(h - std::abs(y));
  const int srcX = box.left + std::max(x, 0), srcY = box.top + std::max(y, 0);
  const int dstX = box.left + std::max(-x, 0), dstY = box.top + std::max(-y, 0);
  auto * pixels = reinterpret_cast<uint *>(b->picture);
  std::vector<uint> moved((size_t)copyW * (size_t)copyH);
  for (int row = 0; row < copyH; row++)
    memcpy(&moved[(size_t)row * copyW], &pixels[(size_t)(srcY + row) * b->stride + srcX], (size_t)copyW * 4);
  for (int row = 0; row < copyH; row++)
    memcpy(&pixels[(size_t)(dstY + row) * b->stride + dstX], &moved[(size_t)row * copyW], (size_t)copyW * 4);
  if (x > 0) add({box.right - x + 1, box.top, box.right, box.bottom});
  if (x < 0) add({box.left, box.top, box.left - x - 1, box.bottom});
  if (y > 0) add({box.left, box.bottom - y + 1, box.right, box.bottom});
  if (y < 0) add({box.left, box.top, box.right, box.top - y - 1});
  temp.Empty();
}

void TD_Update(Instance * display, Box * box) {
  if (box) calls->updates.push_back({display, *box});
  DisplayDriver::Update(GetLFBDriver(), display, box);
}

void TD_WriteText(Instance * display, Instance * surface, int x, int y, const char * text, int len) {
  if (!surface) return;
  const SurfaceData * s = Surface::Of(surface);
  calls->texts.push_back({display, x, y, x + s->offset.x, y + s->offset.y,
                          text && len > 0 ? std::string(text, (size_t)len) : std::string(), s->foreground, s->box,
                          s->background, s->textOpacity != 0});
}

void TD_FontExtent(Instance *, Font, const char *, int len, int * width, int * height) {
  if (width) *width = len > 0 ? testGlyphWidth * len : 0;
  if (height) *height = testGlyphHeight;
}
void TD_TextExtent(Instance *, Instance *, const char * text, int len, int * width, int * height) {
  TD_FontExtent(nullptr, nullptr, text, len, width, height);
}

}  // namespace

TestDisplayLog & TestDisplayCalls() { return *calls; }

void ClearTestDisplayLog() {
  calls->texts.clear();
  calls->updates.clear();
  calls->scrolls.clear();
}

void TestDisplayDriver::Describe(ClassBuilder<TestDisplayDriver> & c) {
  c.ClassLevelValue(DisplayDriver::name, testDisplayName);
  c.Override(DisplayDriver::CreateDisplaySystem, TD_CreateDisplaySystem);
  Pass<DisplayDriver::DestroyDisplaySystem>(c);
  Pass<DisplayDriver::CreateDisplay>(c);
  Pass<DisplayDriver::DestroyDisplay>(c);
  c.Override(DisplayDriver::DisplaySize, TD_DisplaySize);
  Pass<DisplayDriver::DisplayPosition>(c);
  Pass<DisplayDriver::SetPalette>(c);
  c.Override(DisplayDriver::Scroll, TD_Scroll);
  c.Override(DisplayDriver::Update, TD_Update);
  Pass<DisplayDriver::AllocateBitmap>(c);
  Pass<DisplayDriver::FreeBitmap>(c);
  Pass<DisplayDriver::GetSurface>(c);
  Pass<DisplayDriver::GetBitmapSurface>(c);
  Pass<DisplayDriver::ReleaseSurface>(c);
  Pass<DisplayDriver::Clip>(c);
  Pass<DisplayDriver::GrabScreen>(c);
  Pass<DisplayDriver::ConvertBitmap>(c);
  Pass<DisplayDriver::MakeDDBitmap>(c);
  Pass<DisplayDriver::LoadFont>(c);
  Pass<DisplayDriver::UnloadFont>(c);
  Pass<DisplayDriver::SetForeground>(c);
  Pass<DisplayDriver::SetBackground>(c);
  Pass<DisplayDriver::LineStipple>(c);
  Pass<DisplayDriver::GetPixel>(c);
  Pass<DisplayDriver::PutPixel>(c);
  Pass<DisplayDriver::DrawLine>(c);
  Pass<DisplayDriver::Rectangle>(c);
  Pass<DisplayDriver::Area>(c);
  Pass<DisplayDriver::Clear>(c);
  Pass<DisplayDriver::Blit>(c);
  Pass<DisplayDriver::Stretch>(c);
  Pass<DisplayDriver::Filter>(c);
  Pass<DisplayDriver::BlitDI>(c);
  Pass<DisplayDriver::StretchDI>(c);
  Pass<DisplayDriver::FilterDI>(c);
  Pass<DisplayDriver::TextFont>(c);
  Pass<DisplayDriver::TextOpacity>(c);
  c.Override(DisplayDriver::WriteText, TD_WriteText);
  c.Override(DisplayDriver::TextExtent, TD_TextExtent);
  c.Override(DisplayDriver::FontExtent, TD_FontExtent);
  Pass<DisplayDriver::DrawingChar>(c);
}

bool RegisterTestDisplayDriver(Module * module) {
  return zovra::com::RegisterRuntimeClass<TestDisplayDriver>(module) != nullptr;
}

}  // namespace zovra::gui::testing
