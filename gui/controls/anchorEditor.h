/* The anchor editor: a drop box whose text is the anchor's text form and whose pull-down shows a
 * box with one button per edge (anchored to it or not) and one "%" button per edge (relative to
 * the parent's size, or centred at a fraction when the axis is free). Each click recomputes the
 * anchor from where the edited control sits now, so that choosing an anchor never moves it, and
 * writes it into the data box at once; typed text is saved when it reads as an anchor.
 */
#pragma once

#include "gui/controls/dropBox.h"
#include "gui/core/anchor.h"

namespace zovra::gui {

/* The edges' order in the editor's arrays. */
enum AnchorEdge : int { anchorLeft = 0, anchorTop = 1, anchorRight = 2, anchorBottom = 3 };

struct AnchorDropBox : RuntimeClass<AnchorDropBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::AnchorDropBox", "zovra::gui::controls::DropBox",
                                                normalClass, privateAccess};
  struct Data {
    Anchor anchor;
    Instance * control;       /* the window whose anchor is edited; one reference */
    Instance * relButtons[4]; /* AnchorRelButtons, by AnchorEdge */
    Instance * buttons[4];    /* AnchorButtons, by AnchorEdge */
    Instance * dropDown;      /* the AnchorEditor; one reference */
  };

  /* The anchor that keeps the control where it is, for the edge types the buttons chose. */
  static void Recompute(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<AnchorDropBox> & c);
};

struct AnchorEditor : RuntimeClass<AnchorEditor> {
  static constexpr ClassDeclaration declaration{"zovra::gui::AnchorEditor", "zovra::gui::Window", normalClass,
                                                privateAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<AnchorEditor> & c);
};

struct AnchorButton : RuntimeClass<AnchorButton> {
  static constexpr ClassDeclaration declaration{"zovra::gui::AnchorButton", "zovra::gui::controls::Button",
                                                normalClass, privateAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<AnchorButton> & c);
};

struct AnchorRelButton : RuntimeClass<AnchorRelButton> {
  static constexpr ClassDeclaration declaration{"zovra::gui::AnchorRelButton", "zovra::gui::controls::Button",
                                                normalClass, privateAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<AnchorRelButton> & c);
};

}  // namespace zovra::gui
