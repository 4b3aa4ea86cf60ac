/* Steps in the least form the window's lifecycle needs until their full versions are written.
 *
 * What is left here: merging a document's menu into its frame's (nothing yet) and the root's icon.
 * Each full version replaces its body here.
 */
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

void MergeMenus(Instance *, Instance *) {}

void SetRootIcon(Instance * self) {
  if (InterfaceDriver()) Interface::SetIcon(InterfaceDriver(), self, Window::Of(self)->icon);
}

}  // namespace zovra::gui
