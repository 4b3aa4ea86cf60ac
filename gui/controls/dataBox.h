/* DataBox: shows and edits one value of any registered type. The type makes the editor (its
 * OnEdit hook, an edit box by default), the box lays it over itself and reads it back through the
 * type's OnSaveEdit; without an editor the box draws the value through the type's OnDisplay.
 * SavingDataBox saves on Enter and whenever it loses activation.
 *
 * The value lives with the box's user: `data` is its address (for normal and noHead types the
 * address of the slot holding the object). SetData and saving replace it in place, freeing the
 * value they replace.
 */
#pragma once

#include "gui/core/commonControl.h"

namespace zovra::gui::controls {

struct DataBox : RuntimeClass<DataBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::DataBox", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    Class * type;       /* null: nothing to show or edit */
    void * data;        /* the value's address */
    void * fieldData;   /* handed to the type's hooks */
    Instance * editor;  /* a child made by the type's OnEdit, or null */
    bool32 readOnly;
    bool32 keepEditor;  /* Refresh keeps the editor it has */
    bool32 autoSize;    /* the box takes its editor's size */
    bool32 needUpdate;  /* stringValue is stale */
    char * stringValue; /* the value's text as last drawn; owned */
    bool32 inAutoSize;  /* the box is sizing itself to its editor */
  };

  /* ORDER DataBox slots */
  static inline VirtualMethod<void(Instance *, void *, bool)> SetData{
      "void SetData(any_object newData, bool closingDropDown)"};
  static inline VirtualMethod<bool(Instance *)> NotifyModified{"bool zovra::gui::Window::NotifyModified(void)"};
  static inline VirtualMethod<bool(Instance *, Instance *, bool)> NotifyChanged{
      "bool zovra::gui::Window::NotifyChanged(zovra::gui::controls::DataBox dataBox, bool closingDropDown)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnConfigure{"void OnConfigure(zovra::gui::Window editor)"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DataBox> & c);
};

struct SavingDataBox : RuntimeClass<SavingDataBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::SavingDataBox", "zovra::gui::controls::DataBox",
                                                normalClass, publicAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<SavingDataBox> & c);
};

/* The box's registered methods. Modified tells the master the editor changed; Refresh rebuilds
   the editor from the value; SaveData reads the editor back into the value (true when replaced). */
void DataBox_Modified(Instance * self);
void DataBox_Refresh(Instance * self);
bool DataBox_SaveData(Instance * self);

bool RegisterDataBoxModule(Module * module);

}  // namespace zovra::gui::controls
