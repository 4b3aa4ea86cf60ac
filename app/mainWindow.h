/* Sheetrelay: the program's main window, "Sheet Relay".
 *
 * Its creation loads the settings, starts the listener, runs the configuration dialog on a first
 * run and starts the image queue; its destruction stops the queue and writes the settings. The
 * menu bar carries the configuration, Exit and About commands.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

/* The window's client size and its place: centred on the desktop, 3 pixels right, 30 up. */
constexpr int MAIN_CLIENT_WIDTH = 780;
constexpr int MAIN_CLIENT_HEIGHT = 424;

struct Sheetrelay : RuntimeClass<Sheetrelay> {
  static constexpr ClassDeclaration declaration{"Sheetrelay", "zovra::gui::Window", normalClass, privateAccess};
  struct Data {
    Instance * fileMenu;
    Instance * dicomConfigItem;
    Instance * exitItem;
    Instance * helpMenu;
    Instance * aboutItem;
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Sheetrelay> & c);
};

/* AboutSheetrelay: the About box, with the product's name and version, its logo and the way to
   the licence texts. */
struct AboutSheetrelay : RuntimeClass<AboutSheetrelay> {
  static constexpr ClassDeclaration declaration{"AboutSheetrelay", "zovra::gui::Window", normalClass, privateAccess};
  struct Data {
    Instance * title;
    Instance * logo;
    Instance * webLink;
    Instance * licensesButton;
    Instance * okButton;
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<AboutSheetrelay> & c);
};

/* The product's web address: none, so the logo and the link open nothing. */
constexpr const char * PRODUCT_WEB_ADDRESS = "";

/* The menu commands, as their items run them on the main window. */
bool Sheetrelay_DICOMConfigSelected(Instance * self, Instance * item, uint32 mods);
bool Sheetrelay_AboutSelected(Instance * self, Instance * item, uint32 mods);
/* The licence texts' window over `master`, when the program has it. */
void OpenLicenses(Instance * master);

}  // namespace zovra::app
