/* DataBox and SavingDataBox: building the editor from the value's type, writing the value back,
 * drawing a value that has no editor, the keys, the box's size and its registration.
 */
#include "gui/controls/dataBox.h"

#include <cstring>

#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/memory/memory.h"
#include "object/types/dataTypes.h"

namespace zovra::gui::controls {

using zovra::com::CallOnCopy;
using zovra::com::CallOnFree;
using zovra::com::CallOnGetString;
using zovra::com::MAX_F_STRING;

namespace {

// Decides how `data` is read: for these two kinds it is the address of a slot holding an object
// pointer, and for every other kind it is the address of the value itself.
bool HoldsPointer(Class * type) { return type->type == normalClass || type->type == noHeadClass; }

/* The value as the type's hooks take it: the object for normal and noHead types (null without
   `data`), else the address of the value. */
void * ValueOf(DataBox::Data * d) {
  if (!d->type) return nullptr;
  if (HoldsPointer(d->type)) return d->data ? *(void **)d->data : nullptr;
  return d->data;
}

void NotifyChanged(Instance * self, bool closingDropDown) {
  NotifyMaster(DataBox::NotifyChanged, self, closingDropDown);
}

// Stores a new value into the user's storage, freeing what it replaces, and marks the drawn text
// stale so the next redraw rebuilds it.
void DataBox_SetData(Instance * self, void * newData, bool closingDropDown) {
  auto * d = DataBox::Of(self);
  d->needUpdate = true;
  if (Class * type = d->type) {
    if (!d->data) {
      /* Nowhere to put it: an object handed over is not kept, so it goes. */
      if (HoldsPointer(type) && newData) CallOnFree(type, newData);
      return;
    }
    if (HoldsPointer(type)) {
      void * old = *(void **)d->data;
      // Passing in the object already held must not free it before storing it back, so the old
      // object is freed only when it differs from the new one.
      if (old && old != newData) CallOnFree(type, old);
      *(void **)d->data = newData;
    } else {
      // A value type is replaced in place: the old value is freed first, then the new one is
      // copied over it. A null newData instead zeroes typeSize bytes, for example 8 zero bytes for
      // a type of size 8.
      CallOnFree(type, d->data);
      if (newData)
        CallOnCopy(type, d->data, newData);
      else if (type->typeSize > 0)
        memset(d->data, 0, (size_t)type->typeSize);
    }
  }
  // The master hears of the change only while the box is still live.
  if (Live(self)) NotifyChanged(self, closingDropDown);
}

/* Builds the editor (after creation, and again from Refresh); false when the box destroyed
   itself because its type offers none. */
bool DataBox_OnPostCreate(Instance * self) {
  auto * d = DataBox::Of(self);
  Class * type = d->type;
  if (!type) return true;
  // A read-only box draws its value instead of editing it. The exception is a box that sizes
  // itself and whose type uses the default OnEdit; its edit box is then made read-only below.
  if (d->readOnly && !(d->autoSize && UsesDefaultOnEdit(type))) return true;
  // A value type needs storage to edit. A pointer type may still edit when it holds no object.
  if (!HoldsPointer(type) && !d->data) return true;
  Instance * obsolete = self;
  // With keepEditor set and an editor present, the existing editor's master is passed to OnEdit as
  // the obsolete window, not the box itself.
  if (d->keepEditor && d->editor) obsolete = Window::Of(d->editor)->master;
  const Size client = Window::Of(self)->clientSize;
  // The editor covers the client area: it starts at (0,0) with the client's width and height, so a
  // 120x20 client gives a 120x20 editor.
  Instance * editor = CallOnEdit(type, ValueOf(d), self, obsolete, 0, 0, client.w, client.h, d->fieldData);
  d->editor = editor;
  if (!editor) {
    // If the type offers no editor, the box destroys itself. Returning false tells callers that it
    // is gone.
    Window::Destroy(self, 0);
    return false;
  }
  Window::background.Set(editor, Window::background.Get(self));
  Window::foreground.Set(editor, Window::foreground.Get(self));
  Window::opacity.Set(editor, Window::opacity.Get(self));
  // Edit boxes follow the box's readOnly and autoSize and let clicks pass through. An auto-sizing
  // box over a button takes the button's size instead.
  if (EditBox::_class && eClass_IsDerived(editor->_class, EditBox::_class)) {
    EditBox::readOnly.Set(editor, d->readOnly);
    EditBox::autoSize.Set(editor, d->autoSize);
    Window::clickThrough.Set(editor, true);
  } else if (Button::_class && eClass_IsDerived(editor->_class, Button::_class) && d->autoSize) {
    Window::size.Set(self, Window::size.Get(editor));
  }
  return true;
}

void DataBox_OnDestroy(Instance * self) {
  // The editor pointer is cleared before the base destroy runs, so nothing reached from there
  // finds a dangling editor.
  DataBox::Of(self)->editor = nullptr;
  if (const auto base = Window::OnDestroy.Of(CommonControl::_class)) base(self);
}

void DataBox_OnPosition(Instance * self, int x, int y, int w, int h) {
  if (const auto base = Window::OnPosition.Of(CommonControl::_class)) base(self, x, y, w, h);
  if (Instance * editor = DataBox::Of(self)->editor) {
    const auto * e = Window::Of(editor);
    // After the box is positioned, the editor is re-positioned with its own current position and
    // size.
    Window::OnPosition(editor, e->position.x, e->position.y, e->size.w, e->size.h);
  }
}

void DataBox_OnRedraw(Instance * self, Instance * surface) {
  auto * d = DataBox::Of(self);
  Class * type = d->type;
  if (!type || !surface) return;
  if (Instance * editor = d->editor)
    if (Live(editor) && Window::anchor.Get(editor).left.distance == 0) return;
  if (!HoldsPointer(type) && !d->data) return;
  const int width = Window::Of(self)->clientSize.w;
  const auto alignment = (zovra::gfx::Alignment)type->defaultAlignment;
  if (UsesDefaultOnDisplay(type)) {
    // The text is fetched only when it is stale, then cached in stringValue; the previous copy is
    // deleted first.
    if (d->needUpdate) {
      char buffer[MAX_F_STRING] = {};
      const char * text = CallOnGetString(type, ValueOf(d), buffer, d->fieldData, nullptr);
      eSystem_Delete(d->stringValue);
      d->stringValue = text ? zovra::sys::CopyString(text) : nullptr;
      d->needUpdate = false;
    }
    /* Drawn as a String of the box's own module: a class found once would outlive its module. */
    Module * module = self->_class ? self->_class->module : nullptr;
    if (Class * stringClass = module ? eSystem_FindClass(module, "String") : nullptr)
      CallOnDisplay(stringClass, d->stringValue, surface, 3, 1, width, d->fieldData, alignment, 0);
  } else {
    CallOnDisplay(type, ValueOf(d), surface, 3, 1, width, d->fieldData, alignment, 0);
  }
}

bool IsEnter(uint32 key) {
  const Key code = KeyCodeOf(key);
  // Enter counts only without modifiers, so Shift+Enter still reaches the editor.
  return (code == KeyCode::enter || code == KeyCode::keyPadEnter) && !ModifiersOf(key);
}

bool DataBox_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  if (IsEnter(key)) {
    DataBox_SaveData(self);
    // Enter saves and reports the key as handled, returning false. Escape discards edits by
    // rebuilding the editor from the value.
    return false;
  }
  if (KeyCodeOf(key) == KeyCode::escape) {
    DataBox_Refresh(self);
    return true;
  }
  Instance * editor = DataBox::Of(self)->editor;
  // All other keys go to the editor. With no editor the key is reported as unhandled.
  return editor ? Window::OnKeyDown(editor, key, ch) : true;
}

bool DataBox_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  Instance * editor = DataBox::Of(self)->editor;
  return editor ? Window::OnKeyHit(editor, key, ch) : true;
}

void DataBox_OnChildResized(Instance * self, Instance *, int, int, int w, int h) {
  auto * d = DataBox::Of(self);
  // Setting the client size can resize the editor again and call back here. The inAutoSize flag
  // stops that recursion.
  if (!d->autoSize || d->inAutoSize) return;
  d->inAutoSize = true;
  Window::clientSize.Set(self, Size{w, h});
  d->inAutoSize = false;
}

/* The editor follows the box's own colours and opacity. */
void FollowBackground(Instance * self) {
  if (Instance * editor = DataBox::Of(self)->editor) Window::background.Set(editor, Window::background.Get(self));
}
void FollowForeground(Instance * self) {
  if (Instance * editor = DataBox::Of(self)->editor) Window::foreground.Set(editor, Window::foreground.Get(self));
}
void FollowOpacity(Instance * self) {
  if (Instance * editor = DataBox::Of(self)->editor) Window::opacity.Set(editor, Window::opacity.Get(self));
}

/* Saving, or on failure putting the editor back to the value. */
void SaveOrRefresh(Instance * self) {
  if (!DataBox_SaveData(self)) DataBox_Refresh(self);
}

bool SavingDataBox_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  if (IsEnter(key)) {
    SaveOrRefresh(self);
    // Unlike DataBox, a failed save here resets the editor, and the key returns true.
    return true;
  }
  return DataBox_OnKeyDown(self, key, ch);
}

bool SavingDataBox_OnActivate(Instance * self, bool active, Instance * previous, bool * goOn, bool direct) {
  if (const auto base = Window::OnActivate.Of(DataBox::_class)) base(self, active, previous, goOn, direct);
  Instance * editor = DataBox::Of(self)->editor;
  /* A dialog the editor opened (a picker) takes the focus without ending the edit. */
  if (!active && editor && !Window::Of(editor)->modalSlave && Live(self)) SaveOrRefresh(self);
  return true;
}

bool SavingDataBox_OnResizing(Instance * self, int * width, int * height) {
  // A size already given in both dimensions is kept as it is. A zero in either dimension is filled
  // from the height of a space in the box's font.
  if (*width && *height) return true;
  int textWidth = 0, textHeight = 0;
  Instance * display = Window::DisplayOf(self);
  Instance * font = Window::Of(self)->usedFont;
  if (display && font)
    zovra::gfx::Display_FontExtent(display, zovra::gfx::FontResource::Of(font)->font, " ", 1, &textWidth, &textHeight);
  if (!*height) *height = textHeight + 2;
  // For example, a text height of 14 gives 16 for the height and 80 for the width. With no display
  // or font the text height is 0, giving a height of 2 and a width of 0.
  if (!*width) *width = textHeight * 80 / 14;
  return true;
}

}  // namespace

void DataBox_Modified(Instance * self) {
  if (!self) return;
  NotifyMaster(DataBox::NotifyModified, self);
}

void DataBox_Refresh(Instance * self) {
  if (!self) return;
  auto * d = DataBox::Of(self);
  // The text is marked stale even when the box is no longer live, so a later redraw still
  // refetches it.
  d->needUpdate = true;
  if (!Live(self)) return;
  // The box is held because destroying the editor and rebuilding through OnPostCreate can destroy
  // it.
  HeldInstance held(self);
  if (!d->keepEditor && d->editor) {
    Instance * editor = d->editor;
    // The editor is unlinked before it is destroyed, so DataBox_OnDestroy and redraws never see a
    // half-destroyed editor.
    d->editor = nullptr;
    Window::Destroy(editor, 0);
  }
  Window::OnPostCreate(self);
  // OnPostCreate may have destroyed the box when the type gave no editor, so the update runs only
  // while the box is live.
  if (Live(self)) Window_Update(self, nullptr);
}

bool DataBox_SaveData(Instance * self) {
  if (!self) return false;
  auto * d = DataBox::Of(self);
  // Saving needs an editor, a type and storage. A pointer type with no slot therefore cannot save.
  if (!d->editor || !d->type || !d->data) return false;
  HeldInstance held(self);
  // When the type's OnSaveEdit refuses the editor's content, the value and the editor stay as they
  // are, and the function returns false.
  if (!CallOnSaveEdit(d->type, d->data, d->editor, nullptr)) return false;
  // The value is saved first, then the editor is rebuilt from it, and only then is the master
  // notified.
  DataBox_Refresh(self);
  NotifyChanged(self, false);
  return true;
}

bool DataBox::Construct(Instance * self) {
  // The first redraw must fetch the text, so a new box starts stale.
  Of(self)->needUpdate = true;
  return true;
}

void DataBox::Destruct(Instance * self) {
  // stringValue is the box's own copy and is released here.
  eSystem_Delete(Of(self)->stringValue);
  Of(self)->stringValue = nullptr;
}

void DataBox::Describe(ClassBuilder<DataBox> & c) {
  c.Member("type", "zovra::com::Class", &Data::type);
  c.Member("data", "void *", &Data::data);
  c.Member("fieldData", "void *", &Data::fieldData);
  c.Member("editor", "zovra::gui::Window", &Data::editor);
  c.Member("readOnly", "bool", &Data::readOnly);
  c.Member("keepEditor", "bool", &Data::keepEditor);
  c.Member("autoSize", "bool", &Data::autoSize);
  c.Member("needUpdate", "bool", &Data::needUpdate);
  c.Member("stringValue", "String", &Data::stringValue);
  c.Member("inAutoSize", "bool", &Data::inAutoSize, privateAccess);
  // SetData is virtual, so subclasses can replace how a value is stored. The default is
  // DataBox_SetData.
  c.Virtual(SetData, DataBox_SetData);
  c.Virtual(NotifyModified);
  c.Virtual(NotifyChanged);
  c.Virtual(OnConfigure);
  c.Override(Window::OnDestroy, DataBox_OnDestroy);
  c.Override(Window::OnPostCreate, DataBox_OnPostCreate);
  c.Override(Window::OnPosition, DataBox_OnPosition);
  c.Override(Window::OnRedraw, DataBox_OnRedraw);
  c.Override(Window::OnKeyDown, DataBox_OnKeyDown);
  c.Override(Window::OnKeyHit, DataBox_OnKeyHit);
  c.Override(Window::OnChildResized, DataBox_OnChildResized);
  c.Method("void Modified(void)", DataBox_Modified);
  c.Method("void Refresh(void)", DataBox_Refresh);
  c.Method("bool SaveData(void)", DataBox_SaveData);
  // These watches keep the editor's background, foreground and opacity in step whenever the box's
  // own change.
  c.Watch(Window::background, FollowBackground);
  c.Watch(Window::foreground, FollowForeground);
  c.Watch(Window::opacity, FollowOpacity);
}

bool SavingDataBox::Construct(Instance * self) {
  // A saving box is drawn with a deep border.
  Window::borderStyle.Set(self, BorderStyle::deep);
  return true;
}

void SavingDataBox::Describe(ClassBuilder<SavingDataBox> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/dataBox.png");
  c.Override(Window::OnResizing, SavingDataBox_OnResizing);
  c.Override(Window::OnActivate, SavingDataBox_OnActivate);
  c.Override(Window::OnKeyDown, SavingDataBox_OnKeyDown);
}

bool RegisterDataBoxModule(Module * module) {
  // Registers both classes in the given module. The result is false when registration fails.
  return RegisterRuntimeClasses<DataBox, SavingDataBox>(module);
}

}  // namespace zovra::gui::controls
