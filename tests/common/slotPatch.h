/* A virtual method given another body for a scope, and its own body back at the end of it.
 *
 * A test that records or fakes what a class does (a display driver's screen updates, its text
 * drawing) patches the slot through the method's typed handle, so the body must have the slot's
 * signature; the patch puts the original back when it goes out of scope, whatever way the test
 * leaves. A class's patch reaches every instance that shares its table; an instance's reaches
 * that instance alone (it is given a table of its own, as a per-instance method does) and must end
 * before the instance goes.
 *
 *   testkit::SlotPatch update(driver, DisplayDriver::Update, RecordingUpdate);
 *   ... update.Original()(display, box);   // from inside RecordingUpdate, to pass the call on
 */
#pragma once

#include <gtest/gtest.h>

#include "object/form/handles.h"
#include "object/registry/registry.h"

namespace testkit {

template <typename Handle>
class SlotPatch {
 public:
  using Body = typename Handle::Body;

  /* The slot of `cls`'s table: the class and every instance sharing its table. */
  SlotPatch(zovra::com::Class * cls, const Handle & handle, Body body) {
    if (!Usable(cls, handle)) return;
    Install(cls->_vTbl, handle.Slot(), body);
  }
  /* The slot of `instance`'s table alone. */
  SlotPatch(zovra::com::Instance * instance, const Handle & handle, Body body) {
    if (!instance || !instance->_vTbl || !Usable(instance->_class, handle)) return;
    const zovra::com::Function before = instance->_vTbl[handle.Slot()];
    /* The registry gives the instance a private copy of its class's table on the first change. */
    zovra::com::eInstance_SetMethod(instance, handle.name, reinterpret_cast<void *>(body));
    Install(instance->_vTbl, handle.Slot(), body);
    original = before;
  }
  ~SlotPatch() {
    if (table) table[slot] = original;
  }
  SlotPatch(const SlotPatch &) = delete;
  SlotPatch & operator=(const SlotPatch &) = delete;

  /* The body the slot held before the patch, for a patch that passes calls on. */
  Body Original() const { return reinterpret_cast<Body>(original); }

 private:
  static bool Usable(zovra::com::Class * cls, const Handle & handle) {
    const int vid = handle.Slot();
    if (cls && vid >= 0 && vid < cls->vTblSize) return true;
    ADD_FAILURE() << "no slot " << handle.name << " to patch";
    return false;
  }
  void Install(zovra::com::Function * into, int vid, Body body) {
    table = into;
    slot = vid;
    original = table[slot];
    table[slot] = reinterpret_cast<zovra::com::Function>(body);
  }

  zovra::com::Function * table = nullptr;
  int slot = -1;
  zovra::com::Function original = nullptr;
};

}  // namespace testkit
