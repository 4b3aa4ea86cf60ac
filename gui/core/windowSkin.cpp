/* ApplySkin and UnapplySkin: the tables of Window's classes with a skin's decoration slots. */
#include "gui/core/windowSkin.h"

#include <cstdio>
#include <cstring>

namespace zovra::gui {

namespace {

com::Function ** UnskinnedTable(Class * cls) {
  return reinterpret_cast<com::Function **>(&Window::ClassDataOf(cls)->unskinned);
}

}  // namespace

/* A skin is applied in place: the class keeps its table, whose entries the skin's bodies replace,
   and a copy of the entries without the skin is kept aside. Windows made before the skin (the
   desktop, a window whose constructor started the GUI) share the class's table and so follow it,
   and no instance is left holding a table that its class has let go of. */
void ApplySkin(Class * cls, const char * skinName, com::Function * parentTable) {
  if (!cls || !skinName) return;
  char skinClassName[1024];
  snprintf(skinClassName, sizeof skinClassName, "%sSkin_%s", skinName, cls->name);
  const int size = cls->vTblSize;
  const size_t bytes = sizeof(com::Function) * (size_t)size;
  com::Function ** saved = UnskinnedTable(cls);
  if (*saved) {
    /* Skinned again without being unskinned: start over from the table it had without a skin. */
    memcpy(cls->_vTbl, *saved, bytes);
  } else {
    *saved = static_cast<com::Function *>(eSystem_New(bytes));
    if (!*saved) return;
    memcpy(*saved, cls->_vTbl, bytes);
  }
  const com::Function * unskinned = *saved;
  com::Function * table = cls->_vTbl;
  Module * module = cls->module;
  Class * skin = module ? eSystem_FindClass(module->module.application, skinClassName) : nullptr;
  if (parentTable && cls->base) {
    Class * base = cls->base;
    com::Function * baseUnskinned = *UnskinnedTable(base);
    for (int slot = 0; baseUnskinned && slot < base->vTblSize && slot < size; slot++)
      if (table[slot] == baseUnskinned[slot]) table[slot] = parentTable[slot];
  }
  if (skin)
    for (int slot = 0; slot < size && slot < skin->vTblSize; slot++)
      if (skin->_vTbl[slot] != unskinned[slot]) table[slot] = skin->_vTbl[slot];
  for (auto * link = static_cast<zovra::sys::OldLink *>(cls->derivatives.first); link; link = link->next)
    ApplySkin(static_cast<Class *>(link->data), skinName, table);
}

void UnapplySkin(Class * cls) {
  if (!cls) return;
  com::Function ** unskinned = UnskinnedTable(cls);
  if (*unskinned) {
    memcpy(cls->_vTbl, *unskinned, sizeof(com::Function) * (size_t)cls->vTblSize);
    eSystem_Delete(*unskinned);
    *unskinned = nullptr;
  }
  for (auto * link = static_cast<zovra::sys::OldLink *>(cls->derivatives.first); link; link = link->next)
    UnapplySkin(static_cast<Class *>(link->data));
}

void SkinInstance(Instance * self) {
  Class * cls = self->_class;
  com::Function * unskinned = *UnskinnedTable(cls);
  if (!unskinned || unskinned == cls->_vTbl) return;
  if (self->_vTbl == unskinned) {
    self->_vTbl = cls->_vTbl;
    return;
  }
  if (self->_vTbl == cls->_vTbl) return;
  for (int slot = 0; slot < cls->vTblSize; slot++)
    if (self->_vTbl[slot] == unskinned[slot]) self->_vTbl[slot] = cls->_vTbl[slot];
}

bool PublishSkinFunctions(Module * module) {
  bool ok = PublishFunction("zovra::gui::ApplySkin",
                            "void zovra::gui::ApplySkin(zovra::com::Class c, const char * name, void ** parentTable)",
                            (void *)ApplySkin, module, publicAccess);
  ok &= PublishFunction("zovra::gui::UnapplySkin", "void zovra::gui::UnapplySkin(zovra::com::Class c)",
                        (void *)UnapplySkin, module, publicAccess);
  return ok;
}

}  // namespace zovra::gui
