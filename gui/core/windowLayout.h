/* Window layout: resolving an anchor pair to a placement, storing a placement and applying it. */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

struct Placement {
  int x, y, width, height;
};

/* The place and size the anchor pair gives the window against its parent (the desktop when it
   has none); consults OnResizing and OnMoving in the normal state, changes nothing else but
   clearing the anchored flag of a framed client. */
Placement ResolveAnchorsOf(Instance * self, const Anchor & anchor, const SizeAnchor & sizeAnchor);

/* Stores a placement and what follows from it, the children's absolute places included. */
void StoreGeometry(Instance * self, int x, int y, int width, int height, bool updateParentArea, bool updateScrollBars,
                   int depth = 0);

/* Applies a placement with its consequences; false for a destroyed window, a nested positioning
   of the same window, or a root window's display that was not resized. */
bool RepositionTo(Instance * self, int x, int y, int width, int height, bool force, bool processAnchors,
                  bool updateScrollBars, bool thisOnly, bool changeRootWindow);

/* The virtual area computed from the children, while automatic and the window has a bar. */
void ComputeVirtualArea(Instance * self);

}  // namespace zovra::gui
