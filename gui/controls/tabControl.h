/* TabControl: one page at a time out of several, chosen by a row (or column) of tab buttons on
 * one side.
 *
 * A Tab joins the control by being given it as parent; its TabButton (a stayDown Button) then
 * sits in the control's `buttons` row and switches to it on the press. Only the current page is
 * created: switching destroys the old page window (its OnClose may refuse, which stops the
 * switch) and creates the new one, so a page's controls are rebuilt each time it is shown. Left
 * and Right on the row move to the neighbouring tab and wrap round. The control draws the page
 * frame and the joint under the current tab over its decorations; with tabs at the bottom and a
 * fixed border it draws its own narrow title strip and resize zones instead of the skin's frame.
 */
#pragma once

#include "gui/controls/button.h"
#include "gui/core/window.h"

namespace zovra::gui::controls {

#define ZOVRA_TABS_PLACEMENTS(X) \
  X(top, 0)                      \
  X(bottom, 1)                   \
  X(left, 2)                     \
  X(right, 3)
enum class TabsPlacement : int { ZOVRA_TABS_PLACEMENTS(ZOVRA_ENUMERATOR) };

struct TabsPlacementClass : RuntimeClass<TabsPlacementClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::TabsPlacement", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_TABS_PLACEMENTS(ZOVRA_ENUM_ENTRY)};
};

struct TabControl : RuntimeClass<TabControl> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::TabControl", "zovra::gui::Window",
                                                normalClass, publicAccess};
  struct Data {
    TabsPlacement placement;
    int numTabs;
    Instance * buttons;   /* the row of tab buttons, a child; one reference held */
    Instance * curTab;    /* the page shown */
    Instance * curButton; /* its button */
    int buttonsOffset;    /* the first button's distance from the start of the row */
  };

  /* ORDER TabControl properties */
  static inline PropertyRef<TabsPlacement> placement{"placement", "zovra::gui::controls::TabsPlacement"};
  static inline PropertyRef<int> buttonsOffset{"buttonsOffset", "int"};
  static inline PropertyRef<Instance *> curTab{"curTab", "zovra::gui::controls::Tab"};

  static void AddTab(Instance * self, Instance * tab);
  static void RemoveTab(Instance * self, Instance * tab);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<TabControl> & c);
};

struct Tab : RuntimeClass<Tab> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::Tab", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    Instance * button;     /* the page's TabButton; one reference held */
    Instance * tabControl; /* the control the page was added to */
  };

  /* ORDER Tab properties */
  static inline PropertyRef<Instance *> tabControl{"tabControl", "zovra::gui::controls::TabControl"};

  /* Switches the control to this page, as a press on its button does. */
  static void SelectTab(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Tab> & c);
};

struct TabButton : RuntimeClass<TabButton> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::TabButton", "zovra::gui::controls::Button",
                                                normalClass, privateAccess};
  struct Data {
    Instance * tab; /* the page it selects */
  };

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<TabButton> & c);
};

bool RegisterTabControlModule(Module * module);

}  // namespace zovra::gui::controls
