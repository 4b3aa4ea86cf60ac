/* ColorDropBox: the editor of a Color in a form. Its text is the colour's text form, typed colours
 * are read back as names or numbers; its pull-down lists the defined and the system colours
 * (one shown at a time, chosen by the "Defined" and "System" toggles) and "Custom" opens the
 * colour picker. A chosen colour goes to the data box at once.
 */
#pragma once

#include "graphics/color.h"
#include "gui/controls/dropBox.h"

namespace zovra::gui::controls {

struct ColorDropBox : RuntimeClass<ColorDropBox> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorDropBox", "zovra::gui::controls::DropBox",
                                                normalClass, privateAccess};
  struct Data {
    Instance * listBox;   /* the list shown now: definedList or systemList */
    zovra::gfx::Color color;
    void * dataField;     /* the data box's field data, as OnEdit got it */
    Instance * definedValueField, * definedNameField, * systemValueField, * systemNameField; /* DataFields */
    Instance * pullDownWindow;
    Instance * definedList, * systemList; /* ListBoxes */
    Instance * picker;                    /* ColorPicker */
    Instance * customButton, * definedButton, * systemButton;
  };

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ColorDropBox> & c);
};

/* Color's editing hooks. */
Instance * Color_OnEdit(Class * _class, zovra::gfx::Color * color, Instance * dataBox, Instance * master, int x, int y,
                        int w, int h, void * userData);
bool Color_OnSaveEdit(Class * _class, zovra::gfx::Color * color, Instance * editor, void * object);

/* Registers ColorDropBox and gives Color its editor. */
bool RegisterColorEditor(Module * module);

}  // namespace zovra::gui::controls
