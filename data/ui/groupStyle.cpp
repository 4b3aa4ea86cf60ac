/* Group, the titled frame with a drop shadow that holds the sections' editors; ButtonStyle, the
 * sections' buttons; CheckBool, a bool edited with a check box.
 */
#include "data/dataTypes.h"
#include "data/ui/fieldWidgets.h"
#include "data/ui/fieldWidgetsInternal.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/label.h"
#include "gui/core/control.h"

namespace zda {

using zovra::gfx::FontResource;
using zovra::gui::BorderStyle;
using zovra::gui::CreationActivationOption;
using zovra::gui::Size;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::Label;
using namespace widgets;

namespace {

/* Arial 10 pt bold, held by the window it is given to. */
void SetSectionFont(Instance * window) {
  // Without a registered font resource class the window keeps the font it already has, and nothing
  // is allocated.
  if (!FontResource::_class) return;
  Instance * font = FontResource::New();
  if (!font) return;
  FontResource::faceName.Set(font, "Arial");
  FontResource::size.Set(font, 10);
  FontResource::bold.Set(font, true);
  Window::font.Set(window, font);
}

/* ---- Group ---- */

bool Group_OnCreate(Instance * self) {
  // Once the group is created, its title label is tied to the group as the window it labels; a
  // group whose label could not be made skips this.
  if (Instance * title = Group::Of(self)->title) Label::labeledWindow.Set(title, self);
  return true;
}

void Group_OnRedraw(Instance * self, Instance * surface) {
  using namespace zovra::gfx;
  // Draws a frame whose top edge is 10 px down and whose right and bottom edges stop 5 px short,
  // with strips along the bottom and right as the shadow. For the default 84x31 client this gives
  // a frame of (0,10)-(79,26) and strips of (2,27)-(83,30) and (80,12)-(83,30).
  if (!surface) return;
  const Size client = Window::Of(self)->clientSize;
  const int w = client.w, h = client.h;
  Surface_SetBackground(surface, 0xFF808080u);
  Surface_Rectangle(surface, 0, 10, w - 5, h - 5);
  Surface_Area(surface, 2, h - 4, w - 1, h - 1);
  Surface_Area(surface, w - 4, 12, w - 1, h - 1);
  Surface_SetBackground(surface, 0xFFFFFFFFu);
  Size title{};
  if (Instance * label = Group::Of(self)->title) title = Window::Of(label)->size;
  // The label sits at x 16 (see Construct), so a box from 10 to title.w+22 leaves 6 px on each
  // side of it; with no label the box is 12x4.
  Surface_Rectangle(surface, 10, 0, title.w + 22, title.h + 4);
  Surface_Area(surface, 11, 1, title.w + 21, title.h + 3);
}

/* ---- CheckBool ---- */

bool CheckBool_NotifyClicked(Instance * dataBox, Instance * button, int, int, uint32) {
  const bool state = Button::checked.Get(button);
  // A read-only box sets the check to the opposite of the state it just read and stores nothing.
  if (DataBox::Of(dataBox)->readOnly) {
    Button::checked.Set(button, !state);
    return true;
  }
  // The bool is stored as an int (0 or 1), which is the form CheckBool_OnEdit reads through its
  // const int pointer.
  int value = state;
  DataBox::SetData(dataBox, &value, false);
  return true;
}

Instance * CheckBool_OnEdit(Class *, const int * data, Instance * dataBox, Instance *, int, int, int, int, void *) {
  if (!dataBox || !Button::_class) return nullptr;
  auto * box = DataBox::Of(dataBox);
  // With keepEditor set, the existing button is reused and only its checked state and Create are
  // applied again.
  Instance * editor = box->keepEditor ? box->editor : nullptr;
  if (!editor) {
    editor = Button::New();
    if (!editor) return nullptr;
    Window::parent.Set(editor, dataBox);
    Window::borderStyle.Set(editor, BorderStyle::none);
    Window::caption.Set(editor, Window::caption.Get(dataBox));
    Window::anchor.Set(editor, Offsets(0, 0, 0, 0));
    Window::modifyVirtualArea.Set(editor, false);
    Button::isCheckbox.Set(editor, true);
    Button::NotifyClicked.SetOn(editor, CheckBool_NotifyClicked);
  }
  // Null data shows the box unchecked.
  Button::checked.Set(editor, data && *data);
  Window::Create(editor);
  return editor;
}

}  // namespace

/* ---- Declarations ---- */

bool ButtonStyle::Construct(Instance * self) {
  SetSectionFont(self);
  Window::creationActivation.Set(self, CreationActivationOption::doNothing);
  return true;
}

void ButtonStyle::Describe(ClassBuilder<ButtonStyle> &) {}

bool Group::Construct(Instance * self) {
  if (Label::_class)
    if (Instance * title = Label::New()) {
      // The group holds one reference to the label, and Destruct gives it back.
      eInstance_IncRef(title);
      Of(self)->title = title;
      Window::parent.Set(title, self);
      SetSectionFont(title);
      Window::position.Set(title, zovra::gui::Point{16, 2});
    }
  Window::size.Set(self, Size{84, 31});
  Window::tabCycle.Set(self, true);
  return true;
}

void Group::Destruct(Instance * self) {
  if (Instance * title = Of(self)->title) {
    // The member is cleared before the reference is dropped, so the group never points at a
    // released label.
    Of(self)->title = nullptr;
    eInstance_DecRef(title);
  }
}

void Group::Describe(ClassBuilder<Group> & c) {
  c.Member("title", "zovra::gui::controls::Label", &Data::title);
  c.Override(Window::OnCreate, Group_OnCreate);
  c.Override(Window::OnRedraw, Group_OnRedraw);
}

// Every DataBox whose type is CheckBool edits through CheckBool_OnEdit, which means a check box
// button.
void CheckBool::Describe(ClassBuilder<CheckBool> & c) { c.OnEdit(CheckBool_OnEdit); }

}  // namespace zda
