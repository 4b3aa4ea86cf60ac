/* MessageBox: a dialog that shows a message and answers the DialogResult of the button pressed.
 *
 * `type` chooses the buttons made when the box is created (the table in messageBox.cpp); each
 * closes the box through Window_ButtonCloseDialog (windowModal.h) with its id as the result, and the close box
 * ends it with `cancel`. Built: the record, `type`, `contents` split into lines, the buttons,
 * measuring (the box is at least wide and high enough for its lines and buttons) and drawing.
 */
#pragma once

#include "gui/core/window.h"

/* The Win32 headers name their own message box function with a macro of this name. */
#ifdef MessageBox
#undef MessageBox
#endif

namespace zovra::gui::dialogs {

#define ZOVRA_MESSAGE_BOX_TYPES(X) \
  X(ok, 0)                         \
  X(yesNo, 1)                      \
  X(okCancel, 2)                   \
  X(yesNoCancel, 3)
enum class MessageBoxType : int { ZOVRA_MESSAGE_BOX_TYPES(ZOVRA_ENUMERATOR) };

struct MessageBoxTypeClass : RuntimeClass<MessageBoxTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::MessageBoxType", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_MESSAGE_BOX_TYPES(ZOVRA_ENUM_ENTRY)};
};

/* One line of the message: an owned copy without its line feed. */
struct MsgLine {
  MsgLine *prev, *next;
  char * text;
  int len; /* bytes */
};

struct MsgLineClass : RuntimeClass<MsgLineClass> {
  static constexpr ClassDeclaration declaration{"MessageBox_zc}zovra::gui::dialogs::MsgLine", "", noHeadClass,
                                                privateAccess};
  using Data = MsgLine;
  static void Describe(ClassBuilder<MsgLineClass> & c);
};

struct MessageBox : RuntimeClass<MessageBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::MessageBox", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    MessageBoxType type;
    zovra::sys::OldList lines; /* MsgLines, owned */
    int textWidth;             /* the widest line, pixels */
    int textHeight;            /* the lines' heights summed */
    int lineHeight;
  };

  /* ORDER MessageBox properties */
  static inline PropertyRef<MessageBoxType> type{"type", "zovra::gui::dialogs::MessageBoxType"};
  static inline PropertyRef<const char *> contents{"contents", "char *"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<MessageBox> & c);
};

bool RegisterMessageBoxModule(Module * module);

}  // namespace zovra::gui::dialogs
