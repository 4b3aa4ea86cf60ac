/* ClipBoard's operations: each hands the block to the current interface driver. */
#include "gui/core/clipBoard.h"

#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"

namespace zovra::gui {

/* The current interface driver, or null. */
static Class * Driver() { return guiApp ? GuiApplication::Of(guiApp)->interfaceDriver : nullptr; }

void ClipBoard::Clear(Instance *) {
  // With no application or no driver, nothing happens.
  if (Class * driver = Driver()) Interface::ClearClipboard(driver);
}

bool ClipBoard::Allocate(Instance * self, uint size) {
  Class * driver = Driver();
  // The && short-circuits, so without a driver the answer is false and no driver call is made.
  return driver && Interface::AllocateClipboard(driver, self, size);
}

bool ClipBoard::Save(Instance * self) {
  Class * driver = Driver();
  return driver && Interface::SaveClipboard(driver, self);
}

bool ClipBoard::Load(Instance * self) {
  Class * driver = Driver();
  return driver && Interface::LoadClipboard(driver, self);
}

void ClipBoard::Unload(Instance * self) {
  if (Class * driver = Driver()) Interface::UnloadClipboard(driver, self);
  // text is cleared even when there is no driver, so the memory property reads null after every
  // Unload.
  Of(self)->text = nullptr;
}

// Destroying the block releases whatever the driver gave, exactly as Unload does.
void ClipBoard::Destruct(Instance * self) { Unload(self); }

// The memory getter hands back the block's own text pointer as it is.
static char * ClipBoard_GetMemory(Instance * self) { return ClipBoard::Of(self)->text; }

void ClipBoard::Describe(ClassBuilder<ClipBoard> & c) {
  c.Member("text", "char *", &Data::text);
  c.Member("handle", "void *", &Data::handle);
  c.Method("void Clear(void)", Clear);
  c.Method("bool Allocate(uint size)", Allocate);
  c.Method("bool Save(void)", Save);
  c.Method("bool Load(void)", Load);
  c.Method("void Unload(void)", Unload);
  // With no setter, memory is read-only.
  c.Property<nullptr, ClipBoard_GetMemory>(memory);
}

bool RegisterClipBoardModule(Module * module) { return zovra::com::RegisterRuntimeClass<ClipBoard>(module) != nullptr; }

}  // namespace zovra::gui
