/* ClipBoard: a text on its way to or from the system clipboard.
 *
 * A block without an instance header. Every operation forwards to the current interface driver
 * (guiApp's interfaceDriver), which fills `text` and `handle`; the block owns what the driver put
 * in it until Unload, and its destructor is Unload. Without an application or a driver every
 * operation does nothing and answers false.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gui {

struct ClipBoard : RuntimeClass<ClipBoard> {
  static constexpr ClassDeclaration declaration{"zovra::gui::ClipBoard", "", noHeadClass, publicAccess};
  struct Data {
    char * text;   /* the text buffer the driver gave; null: none */
    void * handle; /* the driver's memory handle behind it */
  };
  /* Get only: the text. */
  static inline PropertyRef<char *> memory{"memory", "char *"};

  /* Empties the system clipboard. */
  static void Clear(Instance * self);
  /* A text buffer of `size` bytes in `text`; the driver's answer. */
  static bool Allocate(Instance * self, uint size);
  /* Puts `text` on the system clipboard; the driver's answer. */
  static bool Save(Instance * self);
  /* Reads the system clipboard's text into `text`; false, `text` null, for an empty or non-text
     clipboard. */
  static bool Load(Instance * self);
  /* Releases what Load or Allocate gave; `text` is null afterwards. */
  static void Unload(Instance * self);

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ClipBoard> & c);
};

/* Registers ClipBoard into `module`. */
bool RegisterClipBoardModule(Module * module);

}  // namespace zovra::gui
