/* PaneSplitter: a thin bar between two sibling panes that the user drags to move the border
 * between them.
 *
 * It works through anchors alone: the bar anchors itself at the split and the facing sides of
 * the two panes `toolGap` pixels away from itself; the window core lays the three out. The split
 * is kept in pixels or, while `scaled`, as a fraction of the parent's client size that a resize
 * applies again. A drag stays 20 pixels inside the parent and tells the master after each step
 * through NotifyResized. The bar draws nothing of its own: the core paints its background and
 * bevel.
 */
#pragma once

#include "gui/controls/scrollBar.h"
#include "gui/core/window.h"

namespace zovra {

struct PaneSplitter : RuntimeClass<PaneSplitter> {
  static constexpr ClassDeclaration declaration{"zovra::PaneSplitter", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    bool32 dragging;
    int dragScreenStart; /* the pointer's screen coordinate along the axis when the drag began */
    int dragBarStart;    /* the bar's offset in the parent when the drag began */
    Instance * firstPane;  /* left or top; not held */
    Instance * secondPane; /* right or bottom; not held */
    double scaleSplit;
    int split;
    bool32 scaled; /* a resize recomputes split from scaleSplit */
    gui::controls::ScrollDirection orientation; /* -1: not set yet */
    int toolSize;
    int toolGap;
  };

  /* ORDER PaneSplitter slots: run on the master. */
  static inline VirtualMethod<bool(Instance *, Instance *)> NotifyResized{
      "bool zovra::gui::Window::NotifyResized(zovra::PaneSplitter splitter)"};

  /* ORDER PaneSplitter properties */
  static inline PropertyRef<int> toolSize{"toolSize", "int"};
  static inline PropertyRef<int> toolGap{"toolGap", "int"};
  static inline PropertyRef<Instance *> leftPane{"leftPane", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> rightPane{"rightPane", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> topPane{"topPane", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> bottomPane{"bottomPane", "zovra::gui::Window"};
  static inline PropertyRef<double> scaleSplit{"scaleSplit", "double"};
  static inline PropertyRef<gui::controls::ScrollDirection> orientation{"orientation",
                                                                         "zovra::gui::controls::ScrollDirection"};
  static inline PropertyRef<int> split{"split", "int"};

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<PaneSplitter> & c);
};

bool RegisterPaneSplitterModule(Module * module);

}  // namespace zovra
