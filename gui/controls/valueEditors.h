/* The editors of values kept in files and texts: a File (an edit box with an import and an export
 * button that copy the value from and to a file on disk), a BitmapResource (an edit box with a
 * "..." button that picks a picture) and the two multi-line texts (an edit box over the whole
 * data box, saved as its lines joined by line feeds).
 *
 * The types are registered below the GUI; each module line that registers one hands it its
 * editor here, so the lower layers never know the controls. The "Select File" and "Select Image"
 * dialogs are module instances made and released with the runtime's others.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::controls {

/* The pixels an editor leaves free on each side of its edit box, and the width of its buttons. */
constexpr int editorSideRoom = 24;

/* The shared dialogs (null while the runtime's module instances are not made). */
Instance * FileEditorDialog();
Instance * ImageEditorDialog();

/* The File editor's button handlers: import reads the chosen file into a new in-memory File and
   hands it to the data box; export copies the data box's File into the chosen file. Both answer
   true; failures are silent. */
bool File_Import(Instance * dataBox);
bool File_Export(Instance * dataBox);

/* Give the types their editors; each answers false when the type is not registered. */
bool HookFileEditor(Module * module);
bool HookBitmapResourceEditor(Module * module);
bool HookMultiLineEditors(Module * module);

/* The hooks themselves, as the types' tables hold them. */
Instance * File_OnEdit(Class * _class, Instance * file, Instance * dataBox, Instance * obsolete, int x, int y, int w,
                       int h, void * userData);
Instance * BitmapResource_OnEdit(Class * _class, Instance * resource, Instance * dataBox, Instance * obsolete, int x,
                                 int y, int w, int h, void * userData);
Instance * MultiLineString_OnEdit(Class * _class, const char * text, Instance * dataBox, Instance * obsolete, int x,
                                  int y, int w, int h, void * userData);
Instance * FixedMultiLineString_OnEdit(Class * _class, const char * text, Instance * dataBox, Instance * obsolete,
                                       int x, int y, int w, int h, void * userData);
bool MultiLineString_OnSaveEdit(Class * _class, char ** value, Instance * editor, void * object);

void CreateFileModuleInstances();
void DestroyFileModuleInstances();
void CreateBitmapResourceModuleInstances();
void DestroyBitmapResourceModuleInstances();

}  // namespace zovra::gui::controls
