/* What the find, replace and go-to dialogs share. */
#include "gui/dialogs/dialogControls.h"

#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"
#include "system/translations.h"

namespace zovra::gui::dialogs::parts {

// The module passed is the one that declares the dialog's class, so each dialog's texts are looked
// up among its own module's translations; with no dialog the lookup gets a null module.
const char * Tr(Instance * dialog, const char * text) {
  return GetTranslatedString(dialog ? dialog->_class->module : nullptr, text, nullptr);
}

Instance * MakeControl(Instance * dialog, Class * cls, const char * text, Key hotKey, Point position, Edges edges,
                       Size size) {
  // A null class and a failed creation both return null before any property is set; the reference
  // taken next is the caller's, to be let go with ReleaseHeld.
  Instance * control = cls ? eInstance_New(cls) : nullptr;
  if (!control) return nullptr;
  eInstance_IncRef(control);
  Window::parent.Set(control, dialog);
  Window::master.Set(control, dialog);
  if (text) Window::text.Set(control, Tr(dialog, text));
  if (hotKey) Window::hotKey.Set(control, hotKey);
  // Only the default Edges, all four at -1, places by `position`; any edge of 0 or more switches
  // to anchors, and edges left at -1 stay unset. For example, {96, -1, 104, 16} anchors left 96,
  // right 104 and bottom 16, with the top free.
  if (edges.left < 0 && edges.top < 0 && edges.right < 0 && edges.bottom < 0) {
    Window::position.Set(control, position);
  } else {
    Anchor anchor{};
    auto edge = [](AnchorValue & value, int distance) {
      if (distance >= 0) value = {AnchorValueType::offset, {distance}};
    };
    edge(anchor.left, edges.left);
    edge(anchor.top, edges.top);
    edge(anchor.right, edges.right);
    edge(anchor.bottom, edges.bottom);
    Window::anchor.Set(control, anchor);
  }
  // The size anchor is set when either axis is non-zero, so {80, 0} fixes the width at 80 and
  // passes 0 for the height.
  if (size.w || size.h) Window::sizeAnchor.Set(control, SizeAnchor{size, false, false});
  /* a typed or given text of any length is kept whole, scrolled within the box */
  if (controls::EditBox::_class && eClass_IsDerived(cls, controls::EditBox::_class))
    controls::EditBox::textHorzScroll.Set(control, true);
  return control;
}

void Report(Instance * dialog, const char * title, const char * contents) {
  // The box holds its own reference through the modal run and drops it once Window_Modal returns;
  // the title is translated here, but `contents` is shown as given.
  Instance * box = MessageBox::_class ? MessageBox::New() : nullptr;
  if (!box) return;
  eInstance_IncRef(box);
  Window::master.Set(box, dialog);
  Window::isModal.Set(box, true);
  MessageBox::type.Set(box, MessageBoxType::ok);
  Window::text.Set(box, Tr(dialog, title));
  MessageBox::contents.Set(box, contents);
  Window_Modal(box);
  eInstance_DecRef(box);
}

// The contents are copied into the string, so the result stays valid after the box's text changes.
std::string BoxText(Instance * box) {
  const char * text = box ? controls::EditBox::contents.Get(box) : nullptr;
  return text ? text : "";
}

bool Checked(Instance * button) { return button && controls::Button::checked.Get(button); }

void SetChecked(Instance * button, bool value) {
  if (button) controls::Button::checked.Set(button, value);
}

// The property is set only when the state differs, so a repeated call does nothing.
void SetDisabled(Instance * window, bool value) {
  if (window && Window::disabled.Get(window) != value) Window::disabled.Set(window, value);
}

}  // namespace zovra::gui::dialogs::parts
