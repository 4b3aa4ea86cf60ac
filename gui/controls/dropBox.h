/* DropBox: a one-line box showing the chosen row of an internal list, with an arrow button on its
 * right; the button, a click on the box or Space opens the list as a pull-down below (or above)
 * the box, and choosing a row there closes it and tells the box's master.
 *
 * Every closing sends NotifyClose, every choice NotifySelect (after the close that it caused),
 * and typed text (editText) reaches the master only through NotifyTextEntry: confirmed by Enter,
 * leaving the box or Save, abandoned by Escape or by opening and closing by key. The box's
 * chosen row and the list's current row are kept the same: what the box shows is what it says
 * is chosen. The list's own type-ahead and mouse serve the open pull-down; a closed box moves
 * through the rows with the arrows, Home, End and the page keys.
 */
#pragma once

#include "graphics/surface.h"
#include "gui/core/commonControl.h"
#include "system/dateTime.h"

namespace zovra::gui::controls {

#define ZOVRA_DROP_BOX_BITS(X)  \
  X(noHighlight, "bool", 1, 0)  \
  X(noStipple, "bool", 1, 1)    \
  X(editText, "bool", 1, 2)     \
  X(activeColor, "bool", 1, 3)  \
  X(showNone, "bool", 1, 4)     \
  X(changeContents, "bool", 1, 5)

struct DropBoxBits : RuntimeClass<DropBoxBits> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::DropBoxBits", "", bitClass, publicAccess};
  ZOVRA_DROP_BOX_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_DROP_BOX_BITS(ZOVRA_BIT_FIELD_NAME)};
};

struct DropBox : RuntimeClass<DropBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::DropBox", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    Instance * button;  /* Button, one reference; the only public member */
    Instance * listBox; /* ListBox, one reference: the rows, and the pull-down */
    uint32 dropBits;    /* DropBoxBits */
    Instance * pullDown;   /* the open pull-down, null while closed */
    Instance * currentRow; /* the chosen row, null for none */
    int maxShown;
    Class * dataType;  /* of the default field */
    Instance * field;  /* the list's first field */
    Instance * editBox; /* EditBox, one reference, while editText is on */
    zovra::gfx::Alignment alignment;
    Instance * noneRow; /* the "(none)" row while showNone is on */
    uint32 selectionColor, selectionText; /* ColorAlpha */
  };

  /* ORDER DropBox slots: the four notices are declared as a window's methods and run on the
     box's master; the last two run on the box. */
  static inline VirtualMethod<bool(Instance *, Instance *, Instance *, uint32)> NotifySelect{
      "bool zovra::gui::Window::NotifySelect(zovra::gui::controls::DropBox dropBox, zovra::gui::controls::DataRow row, "
      "zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *)> NotifyClose{
      "bool zovra::gui::Window::NotifyClose(zovra::gui::controls::DropBox dropBox)"};
  static inline VirtualMethod<bool(Instance *, Instance *, Instance *, uint32)> NotifyHighlight{
      "bool zovra::gui::Window::NotifyHighlight(zovra::gui::controls::DropBox dropBox, zovra::gui::controls::DataRow "
      "row, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *, const char *, bool)> NotifyTextEntry{
      "bool zovra::gui::Window::NotifyTextEntry(zovra::gui::controls::DropBox dropBox, char * string, bool "
      "confirmed)"};
  static inline VirtualMethod<Instance *(Instance *)> OnDropDown{"zovra::gui::Window OnDropDown(void)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnCloseDropDown{
      "void OnCloseDropDown(zovra::gui::Window pullDown)"};

  /* ORDER DropBox properties */
  static inline PropertyRef<bool> activeStipple{"activeStipple", "bool"};
  static inline PropertyRef<bool> showButton{"showButton", "bool"};
  static inline PropertyRef<zovra::gfx::Alignment> alignment{"alignment", "zovra::gfx::Alignment"};
  static inline PropertyRef<bool> noHighlight{"noHighlight", "bool"};
  static inline PropertyRef<bool> activeColor{"activeColor", "bool"};
  static inline PropertyRef<Instance *> currentRow{"currentRow", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<Instance *> firstRow{"firstRow", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<const char *> contents{"contents", "char *"};
  static inline PropertyRef<bool> editText{"editText", "bool"};
  static inline PropertyRef<Instance *> editBox{"editBox", "zovra::gui::controls::EditBox"};
  static inline PropertyRef<zovra::sys::Seconds> typingTimeout{"typingTimeout", "zovra::sys::Seconds"};
  static inline PropertyRef<int> rowHeight{"rowHeight", "int"};
  static inline PropertyRef<int> maxShown{"maxShown", "int"};
  static inline PropertyRef<Instance *> pullDown{"pullDown", "zovra::gui::Window"};
  static inline PropertyRef<bool> showNone{"showNone", "bool"};
  static inline PropertyRef<uint32> selectionColor{"selectionColor", "zovra::gfx::Color"};
  static inline PropertyRef<uint32> selectionText{"selectionText", "zovra::gfx::Color"};
  static inline PropertyRef<bool> changeContents{"changeContents", "bool"};
  static inline PropertyRef<Instance *> listBox{"listBox", "zovra::gui::controls::ListBox"};
  static inline PropertyRef<int> rowCount{"rowCount", "int"};

  static bool Bit(Instance * self, const BitField & bit) { return bit.Get(Of(self)->dropBits); }
  static void SetBit(Instance * self, const BitField & bit, bool on) {
    Of(self)->dropBits = (uint32)bit.Set(Of(self)->dropBits, on);
  }

  static void SelectRow(Instance * self, Instance * row);
  static void Clear(Instance * self);
  static Instance * AddRow(Instance * self);
  static Instance * AddRowAfter(Instance * self, Instance * after);
  static Instance * AddString(Instance * self, const char * string);
  static Instance * AddStringf(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));
  static void AddField(Instance * self, Instance * field);
  static void DeleteRow(Instance * self, Instance * row);
  static Instance * FindRow(Instance * self, int64 tag);
  static Instance * FindSubRow(Instance * self, int64 tag);
  static void Sort(Instance * self, Instance * field, int order);
  static void * GetData(Instance * self, Instance * field);
  static void * SetData(Instance * self, Instance * field, const void * data);
  static int64 GetTag(Instance * self);
  static int GetRowCount(Instance * self);
  static bool Save(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DropBox> & c);
};

/* The box's own handlers, which derived editors fall back to. */
bool DropBox_OnKeyDown(Instance * self, uint32 key, uint32 ch);
Instance * DropBox_OnDropDown(Instance * self);
void DropBox_OnCloseDropDown(Instance * self, Instance * pullDown);

bool RegisterDropBoxModule(Module * module);

}  // namespace zovra::gui::controls
