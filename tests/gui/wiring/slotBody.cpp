/* A per-instance body wired through a slot's typed handle. Built as written with the GUI library,
 * so the right body is known to compile; built again with SLOT_BODY_CASE naming a wrong body
 * (slotBodyRefused.sh), which the compiler must refuse at SetOn.
 */
#include "gui/controls/button.h"

namespace {

using zovra::com::Instance;
using zovra::com::uint32;

#if !defined(SLOT_BODY_CASE)
bool Clicked(Instance *, Instance *, int, int, uint32) { return true; }
#elif SLOT_BODY_CASE == 1 /* a parameter short */
bool Clicked(Instance *, Instance *, int, int) { return true; }
#elif SLOT_BODY_CASE == 2 /* no result where the slot answers one */
void Clicked(Instance *, Instance *, int, int, uint32) {}
#elif SLOT_BODY_CASE == 3 /* a parameter of another type */
bool Clicked(Instance *, Instance *, int, int, const char *) { return true; }
#endif

}  // namespace

void WireClickedForCheck(Instance * button) { zovra::gui::controls::Button::NotifyClicked.SetOn(button, &Clicked); }
