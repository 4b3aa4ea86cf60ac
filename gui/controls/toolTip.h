/* ToolTip: the pop-up hint of a control, made by CommonControl from the control's `toolTip` text.
 *
 * Given the control as parent, the tip takes itself off the window tree, becomes the control's
 * slave and hooks the control's mouse handlers (saved, and put back when it detaches): resting
 * the pointer half a second over the control shows the tip 20 pixels below the pointer; leaving
 * hides it 0.3 s later unless the pointer entered the tip; a press on the control or the tip
 * hides it at once. No tip shows while the control's root window is inactive. While attached the
 * tip holds one reference on its control; the control's destruction detaches it.
 *
 * ToolBar, ToolButton and ToolSeparator (toolBar.h) are registered with it, in one module.
 */
#pragma once

#include "gui/core/commonControl.h"

namespace zovra {

/* One line of a tip's text. */
struct ToolTipTextLine {
  const char * string; /* into the tip's text */
  int len;             /* bytes */
  int width;           /* pixels */
};

struct ToolTipTextLineClass : RuntimeClass<ToolTipTextLineClass> {
  static constexpr ClassDeclaration declaration{"zovra::ToolTipTextLine", "", structClass, privateAccess};
  using Data = ToolTipTextLine;
  static void Describe(ClassBuilder<ToolTipTextLineClass> & c);
};

struct ToolTip : RuntimeClass<ToolTip> {
  static constexpr ClassDeclaration declaration{"zovra::ToolTip", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    Instance * control; /* one reference while attached; also the tip's master */
    int mouseX, mouseY; /* last pointer over the control, in its client coordinates */
    void * savedOnMouseOver;
    void * savedOnMouseLeave;
    void * savedOnMouseMove;
    void * savedOnLeftButtonDown;
    int lineHeight;
    int maxWidth;
    ToolTipTextLine * lines; /* lineCount of them, one block */
    int lineCount;
    char * text; /* own copy */
    int margin;
    int xOffset, yOffset;
    Instance * showTimer; /* one reference each */
    Instance * hideTimer;
  };

  static inline PropertyRef<const char *> tip{"tip", "String"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ToolTip> & c);
};

}  // namespace zovra
