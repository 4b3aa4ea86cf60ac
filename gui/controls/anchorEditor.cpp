/* The anchor editor: Anchor's OnEdit and OnSaveEdit, the drop box, its pull-down and buttons. */
#include "gui/controls/anchorEditor.h"

#include <cstring>

#include "graphics/surface.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBoxInternal.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "gui/core/keyCodes.h"
#include "object/types/dataTypes.h"

namespace zovra::gui {

using controls::Button;
using controls::DataBox;
using controls::DropBox;

namespace {

// Shorthand for the drop box data of `self`; every handler below reaches the anchor, the buttons
// and the editor through it.
auto * A(Instance * self) { return AnchorDropBox::Of(self); }

// Maps an edge index in AnchorEdge order to its field of `anchor`; any index other than left, top
// or right gives bottom. With that order, i % 2 names the axis's first edge and i % 2 + 2 its far
// edge, e.g. bottom (3) gives first 1 (top) and second 3.
AnchorValue & Edge(Anchor & anchor, int edge) {
  switch (edge) {
    case anchorLeft: return anchor.left;
    case anchorTop: return anchor.top;
    case anchorRight: return anchor.right;
    default: return anchor.bottom;
  }
}

// Buttons may be null when their creation failed, so both helpers accept null: Checked reads it as
// unchecked and Check does nothing.
bool Checked(Instance * button) { return button && Button::checked.Get(button); }
void Check(Instance * button, bool value) {
  if (button) Button::checked.Set(button, value);
}

// All four buttons of a kind share one click handler, so the slot a button sits in tells which
// edge it stands for; -1 when it is in none.
int IndexIn(Instance * const (&buttons)[4], Instance * button) {
  for (int i = 0; i < 4; i++)
    if (buttons[i] == button) return i;
  return -1;
}

// Formats the kept anchor into a zero-filled buffer and shows it as the box's text.
void ShowText(Instance * self) {
  char text[zovra::com::MAX_F_STRING] = {};
  Anchor_OnGetString(nullptr, &A(self)->anchor, text, nullptr, nullptr);
  DropBox::contents.Set(self, text);
  /* Written by the editor, not typed. */
  if (Instance * edit = DropBox::Of(self)->editBox) Window::modifiedDocument.Set(edit, false);
}

// Writes the anchor into the box's master only when that master is a DataBox or derives from one;
// any other master gets nothing. A local copy is passed, not the box's own field.
void Deliver(Instance * self) {
  Instance * master = Window::Of(self)->master;
  if (master && DataBox::_class && eClass_IsDerived(master->_class, DataBox::_class)) {
    Anchor copy = A(self)->anchor;
    DataBox::SetData(master, &copy, false);
  }
}

// Runs as NotifyClicked of an AnchorButton: NewButton made the box the button's master, so `self`
// is the box and `button` the one clicked. A checked edge becomes offset and an unchecked one
// none, its "%" button goes off, and Recompute then fills the distance from where the control
// sits.
bool AnchorButton_Clicked(Instance * self, Instance * button, int, int, uint32) {
  auto * d = A(self);
  const int i = IndexIn(d->buttons, button);
  // A button not in the array is ignored, but the click still reports true.
  if (i < 0) return true;
  const int first = i % 2, second = first + 2;
  // AnchorButton is a toggle, and Button_OnLeftButtonDown flips a toggle's state before notifying,
  // so this is the state after the click.
  const bool checked = Checked(button);
  AnchorValue & edge = Edge(d->anchor, i);
  // Clicking a far edge (right or bottom) while its axis is centred turns off both "%" buttons of
  // that axis.
  if (i >= 2 && Edge(d->anchor, first).type == AnchorValueType::middleRelative) {
    Check(d->relButtons[first], false);
    Check(d->relButtons[second], false);
  }
  /* The first edge leaves its centring: the axis's other "%" button goes off with its own. */
  if (i < 2 && edge.type == AnchorValueType::middleRelative) Check(d->relButtons[second], false);
  edge.type = checked ? AnchorValueType::offset : AnchorValueType::none;
  // A plain edge click never leaves the edge relative, so its own "%" button is unchecked.
  Check(d->relButtons[i], false);
  AnchorDropBox::Recompute(self);
  return true;
}

// Two modes per axis. While the axis is centred, or both its edges are free, a "%" click turns
// centring on or off for the whole axis, stored in its first edge. Otherwise it switches only its
// own edge between relative and offset. Example: left offset, right none, right "%" checked: not
// centred or free, so right becomes relative and the right anchor button is checked.
bool AnchorRelButton_Clicked(Instance * self, Instance * button, int, int, uint32) {
  auto * d = A(self);
  const int i = IndexIn(d->relButtons, button);
  if (i < 0) return true;
  const int first = i % 2, second = first + 2;
  const bool checked = Checked(button);
  AnchorValue & a = Edge(d->anchor, first);
  const AnchorValue & b = Edge(d->anchor, second);
  const bool centredOrFree =
      a.type == AnchorValueType::middleRelative || (a.type == AnchorValueType::none && b.type == AnchorValueType::none);
  if (centredOrFree) {
    a.type = checked ? AnchorValueType::middleRelative : AnchorValueType::none;
    // The axis's other "%" button follows, so both show the centring.
    Check(d->relButtons[i == first ? second : first], checked);
  } else {
    AnchorValue & edge = Edge(d->anchor, i);
    if (checked)
      edge.type = AnchorValueType::relative;
    else if (edge.type != AnchorValueType::none)
      edge.type = AnchorValueType::offset;
    // An edge that ends up relative or offset shows its anchor button checked.
    if (edge.type != AnchorValueType::none) Check(d->buttons[i], true);
    if (a.type == AnchorValueType::middleRelative) a.type = AnchorValueType::none;
  }
  // Recompute turns the chosen types into distances or fractions that keep the control where it
  // is.
  AnchorDropBox::Recompute(self);
  return true;
}

// Drops the one reference OnDropDown took on each button. Each slot is nulled before its release,
// so a later call (reopen, close or destruct) finds nothing and releases nothing twice.
void ReleaseButtons(Instance * self) {
  auto * d = A(self);
  for (int i = 0; i < 4; i++)
    for (Instance ** held : {&d->buttons[i], &d->relButtons[i]})
      if (Instance * b = *held) {
        *held = nullptr;
        eInstance_DecRef(b);
      }
}

/* The editor's buttons, made anew for each opening. */
Instance * NewButton(Class * cls, Instance * parent, Instance * box, Size size, const Anchor & anchor) {
  // The button's master is the box, so its notices reach the box's handlers; null when allocation
  // fails, which every caller checks.
  Instance * b = eInstance_New(cls);
  if (!b) return nullptr;
  Window::parent.Set(b, parent);
  Window::master.Set(b, box);
  Window::size.Set(b, size);
  Window::anchor.Set(b, anchor);
  return b;
}

// A zero-initialised value whose type is offset, with the given distance.
AnchorValue Offset(int distance) {
  AnchorValue v{};
  v.type = AnchorValueType::offset;
  v.distance = distance;
  return v;
}

// Builds a fresh editor at every opening: the previous buttons are released and the previous
// editor, including the one Construct made, is destroyed if still live and let go. Then a
// placeholder, four edge buttons and four "%" buttons are placed, their checks set from the
// current anchor, and the editor is created.
Instance * AnchorDropBox_OnDropDown(Instance * self) {
  auto * d = A(self);
  ReleaseButtons(self);
  if (Instance * old = d->dropDown) {
    d->dropDown = nullptr;
    if (Live(old)) Window::Destroy(old, 0);
    eInstance_DecRef(old);
  }
  Instance * editor = AnchorEditor::New();
  // On failure dropDown stays null and no buttons are held.
  if (!editor) return nullptr;
  eInstance_IncRef(editor);
  d->dropDown = editor;
  // The box is the editor's master, which AnchorEditor_OnKeyDown uses to pass Escape on.
  Window::master.Set(editor, self);

  // A disabled, inactive button anchored 28 pixels in from every side fills the editor's middle,
  // inside the 28-pixel band the edge buttons take.
  Anchor inset{};
  inset.left = inset.top = inset.right = inset.bottom = Offset(28);
  if (Instance * placeholder = NewButton(Button::_class, editor, self, Size{0, 0}, inset)) {
    Window::disabled.Set(placeholder, true);
    Window::inactive.Set(placeholder, true);
  }
  const Anchor & a = d->anchor;
  // Centring is stored in each axis's first edge, so left and top alone tell whether an axis is
  // centred.
  const bool horzCentred = a.left.type == AnchorValueType::middleRelative;
  const bool vertCentred = a.top.type == AnchorValueType::middleRelative;
  for (int i = 0; i < 4; i++) {
    const bool sides = i == anchorLeft || i == anchorRight;
    Anchor at{}, rel{};
    /* Centred on the other axis: a free edge pair with no offset; the "%" button 16 past it. */
    if (sides) {
      at.top = {AnchorValueType::none, {0}};
      rel.vert.type = AnchorValueType::none;
      rel.vert.distance = 16;
    } else {
      at.left = {AnchorValueType::none, {0}};
      rel.horz.type = AnchorValueType::none;
      rel.horz.distance = 16;
    }
    // Each edge button lies flush against its own edge; its "%" button sits 5 pixels in from that
    // edge.
    Edge(at, i) = Offset(0);
    Edge(rel, i) = Offset(5);
    // Side buttons are 28 wide and 10 tall, top and bottom ones 10 wide and 28 tall; every "%"
    // button is 20 by 18.
    d->buttons[i] = NewButton(AnchorButton::_class, editor, self, sides ? Size{28, 10} : Size{10, 28}, at);
    d->relButtons[i] = NewButton(AnchorRelButton::_class, editor, self, Size{20, 18}, rel);
    /* Held while the editor is open: a click holds and lets go of its button. */
    if (d->buttons[i]) eInstance_IncRef(d->buttons[i]);
    if (d->relButtons[i]) eInstance_IncRef(d->relButtons[i]);
    // An edge's button is checked when the edge is offset or relative. Its "%" button is checked
    // when the edge is relative or its axis is centred; i % 2 == 0 picks left and right, so both
    // "%" buttons of a centred axis show checked.
    const AnchorValueType type = Edge(d->anchor, i).type;
    Check(d->buttons[i], type != AnchorValueType::none && type != AnchorValueType::middleRelative);
    Check(d->relButtons[i], type == AnchorValueType::relative || (i % 2 == 0 && horzCentred) ||
                                (i % 2 == 1 && vertCentred));
    if (d->buttons[i]) Button::NotifyClicked.SetOn(d->buttons[i], AnchorButton_Clicked);
    if (d->relButtons[i]) Button::NotifyClicked.SetOn(d->relButtons[i], AnchorRelButton_Clicked);
  }
  // A failed Create returns null while dropDown still holds the editor, which the next opening or
  // Destruct lets go.
  if (!Window::Create(editor)) return nullptr;
  return editor;
}

// Refreshes the box's master unless it was destroyed, destroys the pull-down if it still lives and
// drops the button references; dropDown keeps its reference until the next opening or Destruct.
void AnchorDropBox_OnCloseDropDown(Instance * self, Instance * pullDown) {
  if (Instance * master = Window::Of(self)->master)
    if (!Destroyed(master)) Window_Update(master, nullptr);
  if (pullDown && Live(pullDown)) Window::Destroy(pullDown, 0);
  ReleaseButtons(self);
}

/* Typed text: saved when it reads as an anchor, else the box shows the kept anchor again. */
bool AnchorDropBox_NotifyTextEntry(Instance *, Instance * self, const char * string, bool confirmed) {
  // `read` is a separate local, so a text that fails to parse leaves the kept anchor as it was.
  Anchor read{};
  if (confirmed && string && Anchor_OnGetDataFromString(AnchorClass::_class, &read, string)) {
    A(self)->anchor = read;
    // A typed anchor is delivered as read; Recompute does not run, so it is not fitted to the
    // control's position.
    Deliver(self);
  } else {
    ShowText(self);
  }
  return true;
}

// Only Escape is acted on: it goes to the box's own OnKeyDown. Every other key returns true here.
bool AnchorEditor_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  if (KeyCodeOf(key) != KeyCode::escape) return true;
  Instance * box = Window::Of(self)->master;
  return box ? Window::OnKeyDown(box, key, ch) : true;
}

// Sets the colour's top byte to 0xFF, e.g. 0xAAAAAA becomes 0xFFAAAAAA.
void SetOpaque(Instance * surface, uint32 color) { zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | color); }

// Draws only while the button is active: a stippled rectangle `inset` pixels inside the client
// area, e.g. a 28 by 10 button with inset 2 gets (2, 2)-(25, 7). The stipple is set back to 0
// afterwards, so later drawing does not inherit it.
void FocusFrame(Instance * self, Instance * surface, int inset) {
  if (!Window::State(self, StateFlags::active)) return;
  const Size s = Window::Of(self)->clientSize;
  SetOpaque(surface, 0);
  zovra::gfx::Surface_LineStipple(surface, 0xAAAA);
  zovra::gfx::Surface_Rectangle(surface, inset, inset, s.w - 1 - inset, s.h - 1 - inset);
  zovra::gfx::Surface_LineStipple(surface, 0);
}

// Checked: filled and outlined. Unchecked: a stippled outline only. Both then get the focus frame
// 2 pixels in.
void AnchorButton_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  const Size s = Window::Of(self)->clientSize;
  if (Checked(self)) {
    zovra::gfx::Surface_SetBackground(surface, 0xFF555555u);
    zovra::gfx::Surface_Area(surface, 0, 0, s.w - 1, s.h - 1);
    SetOpaque(surface, 0);
    zovra::gfx::Surface_Rectangle(surface, 0, 0, s.w - 1, s.h - 1);
  } else {
    SetOpaque(surface, 0);
    zovra::gfx::Surface_LineStipple(surface, 0xAAAA);
    zovra::gfx::Surface_Rectangle(surface, 0, 0, s.w - 1, s.h - 1);
    zovra::gfx::Surface_LineStipple(surface, 0);
  }
  FocusFrame(self, surface, 2);
}

void AnchorRelButton_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  // Text colour 0 when checked, 0xAAAAAA when not; the "%" is drawn at (5, 2) and its frame 3
  // pixels in.
  SetOpaque(surface, Checked(self) ? 0 : 0xAAAAAA);
  zovra::gfx::Surface_TextOpacity(surface, false);
  zovra::gfx::Surface_WriteText(surface, 5, 2, "%", 1);
  FocusFrame(self, surface, 3);
}

}  // namespace

// Measures the control against a reference size (the parent's outer size for a non-client control,
// else its client size) and refits each edge holding an offset or relative value. Example:
// reference width 200, x 30, width 50: left offset 30, right 200 - 30 - 50 = 120; as relative,
// 0.15 and 0.6. The centre offset 30 + 25 - 100 = -45 is stored as -45 on a free axis or -0.225 on
// a centred one.
void AnchorDropBox::Recompute(Instance * self) {
  auto * d = Of(self);
  Instance * control = d->control;
  if (control) {
    Instance * parent = Window::Of(control)->parent;
    Size ref{};
    // With no parent the reference stays 0 by 0, and every fraction becomes 0 through the zero
    // guard.
    if (parent) {
      ref = Window::nonClient.Get(control) ? Window::Of(parent)->size : Window::Of(parent)->clientSize;
      // When borderStyle has bit 2u set, a non-zero scroll area replaces the reference on each
      // axis the control scrolls with.
      if (((uint32)Window::borderStyle.Get(control) & 2u) != 0) {
        const Size area = Window::Of(parent)->scrollArea;
        if (area.w && !Window::dontScrollHorz.Get(control)) ref.w = area.w;
        if (area.h && !Window::dontScrollVert.Get(control)) ref.h = area.h;
      }
    }
    const Point p = Window::Of(control)->position;
    const Size s = Window::Of(control)->size;
    Anchor & a = d->anchor;
    // Edges that are none or middleRelative keep their values; a zero whole gives 0 instead of
    // dividing by zero.
    auto set = [](AnchorValue & v, int pixels, int whole) {
      if (v.type == AnchorValueType::offset)
        v.distance = pixels;
      else if (v.type == AnchorValueType::relative)
        v.percent = whole ? (float)pixels / (float)whole : 0.0f;
    };
    const bool horzCentred = a.left.type == AnchorValueType::middleRelative;
    const bool vertCentred = a.top.type == AnchorValueType::middleRelative;
    // A centred axis keeps its centring in its first edge, so that edge is not overwritten with a
    // pixel distance.
    if (!horzCentred) set(a.left, p.x, ref.w);
    if (!vertCentred) set(a.top, p.y, ref.h);
    set(a.right, ref.w - p.x - s.w, ref.w);
    set(a.bottom, ref.h - p.y - s.h, ref.h);
    const int cx = p.x + s.w / 2 - ref.w / 2, cy = p.y + s.h / 2 - ref.h / 2;
    if (horzCentred)
      a.horz.percent = ref.w ? (float)cx / (float)ref.w : 0.0f;
    else if (a.left.type == AnchorValueType::none && a.right.type == AnchorValueType::none)
      a.horz.distance = cx;
    if (vertCentred)
      a.vert.percent = ref.h ? (float)cy / (float)ref.h : 0.0f;
    else if (a.top.type == AnchorValueType::none && a.bottom.type == AnchorValueType::none)
      a.vert.distance = cy;
  }
  // Runs with or without a control, so the text and the data box always get the anchor as it
  // stands.
  ShowText(self);
  Deliver(self);
}

// Makes an initial editor, held by one reference and not created with the box; OnDropDown replaces
// it at the first opening.
bool AnchorDropBox::Construct(Instance * self) {
  Instance * editor = AnchorEditor::New();
  if (!editor) return false;
  eInstance_IncRef(editor);
  Of(self)->dropDown = editor;
  Window::master.Set(editor, self);
  Window::autoCreate.Set(editor, false);
  DropBox::NotifyTextEntry.SetOn(self, AnchorDropBox_NotifyTextEntry);
  return true;
}

// Releases the buttons, then the editor and the control, nulling each slot before its reference
// goes.
void AnchorDropBox::Destruct(Instance * self) {
  auto * d = Of(self);
  ReleaseButtons(self);
  for (Instance ** held : {&d->dropDown, &d->control})
    if (Instance * owned = *held) {
      *held = nullptr;
      eInstance_DecRef(owned);
    }
}

void AnchorDropBox::Describe(ClassBuilder<AnchorDropBox> & c) {
  c.Member("anchor", "zovra::gui::Anchor", &Data::anchor);
  c.Member("control", "zovra::gui::Window", &Data::control);
  c.Member("relButtons", "zovra::gui::AnchorRelButton[4]", &Data::relButtons);
  c.Member("buttons", "zovra::gui::AnchorButton[4]", &Data::buttons);
  c.Member("dropDown", "zovra::gui::AnchorEditor", &Data::dropDown);
  c.Override(DropBox::OnDropDown, AnchorDropBox_OnDropDown);
  c.Override(DropBox::OnCloseDropDown, AnchorDropBox_OnCloseDropDown);
}

// An interim window with a deep contour border, width 0 and height 92.
bool AnchorEditor::Construct(Instance * self) {
  Window::interim.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::deepContour);
  Window::size.Set(self, Size{0, 92});
  return true;
}

void AnchorEditor::Describe(ClassBuilder<AnchorEditor> & c) { c.Override(Window::OnKeyDown, AnchorEditor_OnKeyDown); }

// As a toggle, a click flips its state before NotifyClicked; with bevel off, the bevel setter also
// makes it see-through and drawn behind, and AnchorButton_OnRedraw does all the drawing.
bool AnchorButton::Construct(Instance * self) {
  Button::toggle.Set(self, true);
  Button::bevel.Set(self, false);
  return true;
}

void AnchorButton::Describe(ClassBuilder<AnchorButton> & c) { c.Override(Window::OnRedraw, AnchorButton_OnRedraw); }

// The same switches as AnchorButton, with "%" as its caption too.
bool AnchorRelButton::Construct(Instance * self) {
  Button::toggle.Set(self, true);
  Button::bevel.Set(self, false);
  Window::caption.Set(self, "%");
  return true;
}

void AnchorRelButton::Describe(ClassBuilder<AnchorRelButton> & c) {
  c.Override(Window::OnRedraw, AnchorRelButton_OnRedraw);
}

/* ---- Anchor's editing hooks ---- */

Instance * Anchor_OnEdit(Class *, Anchor * data, Instance * dataBox, Instance * master, int x, int y, int w, int h,
                         void * control) {
  // Null when the class is not registered or allocation fails.
  if (!AnchorDropBox::_class) return nullptr;
  Instance * box = AnchorDropBox::New();
  if (!box) return nullptr;
  DropBox::editText.Set(box, true);
  // Parented to the data box; its master, when a DataBox, is where Deliver writes.
  Window::parent.Set(box, dataBox);
  Window::master.Set(box, master);
  Window::position.Set(box, Point{x, y});
  Window::size.Set(box, Size{w, h});
  Window::borderStyle.Set(box, BorderStyle::none);
  auto * d = AnchorDropBox::Of(box);
  // Without data the anchor keeps its constructed value and the text is set empty below.
  if (data) d->anchor = *data;
  // The box takes one reference on the control, dropped in Destruct.
  if (control) {
    d->control = static_cast<Instance *>(control);
    eInstance_IncRef(d->control);
  }
  Window::Create(box);
  if (data)
    ShowText(box);
  else
    DropBox::contents.Set(box, "");
  return box;
}

// Only an AnchorDropBox, or a class derived from it, can save; any other window, or null, gives
// false. The Anchor pointer is not used.
bool Anchor_OnSaveEdit(Class *, Anchor *, Instance * window, void *) {
  if (!window || !AnchorDropBox::_class || !eClass_IsDerived(window->_class, AnchorDropBox::_class)) return false;
  return DropBox::Save(window);
}

}  // namespace zovra::gui

namespace zovra::gui::controls {

// Registers the four classes of this file in the module.
bool RegisterAnchorEditorClasses(Module * module) {
  return RegisterRuntimeClasses<AnchorEditor, AnchorButton, AnchorRelButton, AnchorDropBox>(module);
}

}  // namespace zovra::gui::controls
