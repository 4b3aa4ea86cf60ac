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

void ApplySkin(Class * cls, const char * skinName, com::Function * parentTable) {
  if (!cls || !skinName) return;
  char skinClassName[1024];
  snprintf(skinClassName, sizeof skinClassName, "%sSkin_%s", skinName, cls->name);
  int size = cls->vTblSize;
  /* Skinned again without being unskinned: start over from the table it had without a skin. */
  if (com::Function * before = *UnskinnedTable(cls); before && before != cls->_vTbl) {
    eSystem_Delete(cls->_vTbl);
    cls->_vTbl = before;
  }
  com::Function * unskinned = cls->_vTbl;
  auto * table = static_cast<com::Function *>(eSystem_New(sizeof(com::Function) * size));
  memcpy(table, unskinned, sizeof(com::Function) * size);
  *UnskinnedTable(cls) = unskinned;
  cls->_vTbl = table;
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
  if (*unskinned && *unskinned != cls->_vTbl) {
    eSystem_Delete(cls->_vTbl);
    cls->_vTbl = *unskinned;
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
