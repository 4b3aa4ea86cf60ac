/* The test drivers that draw as the frame-buffer driver does: every drawing slot of such a driver
 * passed on to the frame-buffer driver's body of the same name, but those the driver gives its
 * own. One list for every such driver, so a slot added to it reaches them all.
 */
#pragma once

#include <initializer_list>
#include <type_traits>

#include "graphics/displayDriver.h"
#include "graphics/lfbDriver.h"
#include "object/form/runtime.h"

namespace zovra::gui::testing {

namespace frame_buffer_slots {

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
  static Result Call(Args... args) { return slot(zovra::gfx::GetLFBDriver(), args...); }
};

/* `slot` passed on, unless it is one of `own`. */
template <auto & slot, typename Driver>
void Pass(zovra::com::ClassBuilder<Driver> & c, std::initializer_list<const zovra::com::SlotHandle *> own) {
  for (const zovra::com::SlotHandle * kept : own)
    if (kept == &slot) return;
  c.Override(slot, PassOn<slot, typename SignatureOf<std::remove_cvref_t<decltype(slot)>>::Type>::Call);
}

}  // namespace frame_buffer_slots

/* Passes every drawing slot of the display driver on to the frame-buffer driver but the slots in
   `own`, which the caller overrides itself. */
template <typename Driver>
void PassFrameBufferSlots(zovra::com::ClassBuilder<Driver> & c,
                          std::initializer_list<const zovra::com::SlotHandle *> own) {
  using zovra::gfx::DisplayDriver;
  using frame_buffer_slots::Pass;
  Pass<DisplayDriver::CreateDisplaySystem>(c, own);
  Pass<DisplayDriver::DestroyDisplaySystem>(c, own);
  Pass<DisplayDriver::CreateDisplay>(c, own);
  Pass<DisplayDriver::DestroyDisplay>(c, own);
  Pass<DisplayDriver::DisplaySize>(c, own);
  Pass<DisplayDriver::DisplayPosition>(c, own);
  Pass<DisplayDriver::SetPalette>(c, own);
  Pass<DisplayDriver::Scroll>(c, own);
  Pass<DisplayDriver::Update>(c, own);
  Pass<DisplayDriver::AllocateBitmap>(c, own);
  Pass<DisplayDriver::FreeBitmap>(c, own);
  Pass<DisplayDriver::GetSurface>(c, own);
  Pass<DisplayDriver::GetBitmapSurface>(c, own);
  Pass<DisplayDriver::ReleaseSurface>(c, own);
  Pass<DisplayDriver::Clip>(c, own);
  Pass<DisplayDriver::GrabScreen>(c, own);
  Pass<DisplayDriver::ConvertBitmap>(c, own);
  Pass<DisplayDriver::MakeDDBitmap>(c, own);
  Pass<DisplayDriver::LoadFont>(c, own);
  Pass<DisplayDriver::UnloadFont>(c, own);
  Pass<DisplayDriver::SetForeground>(c, own);
  Pass<DisplayDriver::SetBackground>(c, own);
  Pass<DisplayDriver::LineStipple>(c, own);
  Pass<DisplayDriver::GetPixel>(c, own);
  Pass<DisplayDriver::PutPixel>(c, own);
  Pass<DisplayDriver::DrawLine>(c, own);
  Pass<DisplayDriver::Rectangle>(c, own);
  Pass<DisplayDriver::Area>(c, own);
  Pass<DisplayDriver::Clear>(c, own);
  Pass<DisplayDriver::Blit>(c, own);
  Pass<DisplayDriver::Stretch>(c, own);
  Pass<DisplayDriver::Filter>(c, own);
  Pass<DisplayDriver::BlitDI>(c, own);
  Pass<DisplayDriver::StretchDI>(c, own);
  Pass<DisplayDriver::FilterDI>(c, own);
  Pass<DisplayDriver::TextFont>(c, own);
  Pass<DisplayDriver::TextOpacity>(c, own);
  Pass<DisplayDriver::WriteText>(c, own);
  Pass<DisplayDriver::TextExtent>(c, own);
  Pass<DisplayDriver::FontExtent>(c, own);
  Pass<DisplayDriver::DrawingChar>(c, own);
}

}  // namespace zovra::gui::testing
