/* CommonControl's tool tip: made from the property's text, parented to the control while it is
 * created, released by the destructor.
 */
#include "gui/core/commonControl.h"

namespace zovra::gui {

namespace {

Property * ToolTipProperty(Instance * toolTip, const char * name) {
  return eClass_FindProperty(toolTip->_class, name, toolTip->_class->module);
}

/* A control with a tool tip becomes the tool tip's parent. */
bool CommonControl_OnCreate(Instance * self) {
  Instance * tip = CommonControl::Of(self)->toolTip;
  if (Property * parent = tip ? ToolTipProperty(tip, "parent") : nullptr; parent && parent->Set)
    ((void (*)(Instance *, Instance *))parent->Set)(tip, self);
  return true;
}

/* The tool tip's own watchers of its parent hear that the control goes. */
void CommonControl_OnDestroy(Instance * self) {
  Instance * tip = CommonControl::Of(self)->toolTip;
  if (Property * parent = tip ? ToolTipProperty(tip, "parent") : nullptr) {
    eInstance_FireWatchers(tip, parent);
    eInstance_FireSelfWatchers(tip, parent); /* the tip's class watches its own parent */
  }
}

void CommonControl_SetToolTip(Instance * self, const char * text) {
  auto * c = CommonControl::Of(self);
  bool created = Window::State(self, StateFlags::created);
  if (created) CommonControl_OnDestroy(self);
  Instance * old = c->toolTip;
  c->toolTip = nullptr;
  if (old) eInstance_DecRef(old);
  Class * tipClass = text ? eSystem_FindClass(self->_class->module, "zovra::ToolTip") : nullptr;
  if (Instance * tip = tipClass ? eInstance_New(tipClass) : nullptr) {
    eInstance_IncRef(tip);
    c->toolTip = tip;
    if (Property * tipText = ToolTipProperty(tip, "tip"); tipText && tipText->Set)
      ((void (*)(Instance *, const char *))tipText->Set)(tip, text);
  }
  if (created) CommonControl_OnCreate(self);
}

const char * CommonControl_GetToolTip(Instance * self) {
  Instance * tip = CommonControl::Of(self)->toolTip;
  Property * tipText = tip ? ToolTipProperty(tip, "tip") : nullptr;
  return tipText && tipText->Get ? ((const char * (*)(Instance *))tipText->Get)(tip) : nullptr;
}

}  // namespace

void CommonControl::Destruct(Instance * self) {
  Instance * tip = Of(self)->toolTip;
  Of(self)->toolTip = nullptr;
  if (tip) eInstance_DecRef(tip);
}

void CommonControl::Describe(ClassBuilder<CommonControl> & c) {
  c.Member("toolTip", "zovra::ToolTip", &Data::toolTip, privateAccess);
  c.Override(Window::OnCreate, CommonControl_OnCreate);
  c.Override(Window::OnDestroy, CommonControl_OnDestroy);
  c.Property<CommonControl_SetToolTip, CommonControl_GetToolTip>(toolTip).Category("Appearance");
}

}  // namespace zovra::gui
