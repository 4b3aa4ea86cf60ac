/* ReplaceDialog: the Replace command's dialog over an edit box. A run of presses of "Find Next"
 * and "Replace" walks the matches from the caret to a stop position taken when the run begins
 * (the selection's start, or in Selection mode its end), wrapping around the text once in Whole
 * File mode; "Replace All" replaces every match up to it. A run ends with a report of what was
 * found and replaced. Its opener (the box's Replace command) copies the texts and options back
 * into the shared search settings when it goes.
 */
#pragma once

#include "gui/controls/editBox.h"
#include "gui/core/window.h"

namespace zovra::gui::dialogs {

struct ReplaceDialog : RuntimeClass<ReplaceDialog> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::ReplaceDialog", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    Instance * editBox;            /* the box searched; not held */
    int stopX;                     /* byte offset of the stop position */
    int stopY;                     /* its line number */
    controls::EditLine * stopLine; /* its line, in Selection mode */
    int wrapCount;                 /* wraps around the text in this run */
    bool32 continued;              /* a run of presses is going on */
    int foundCount;                /* matches passed in this run */
    int replacedCount;             /* matches replaced in this run */
    /* Member controls, each made by the constructor and held until the destructor. */
    Instance * replaceWith;
    Instance * replaceWithLabel;
    Instance * wholeWordBox;
    Instance * matchCaseBox;
    Instance * selectionButton;
    Instance * wholeFileButton;
    Instance * replaceInLabel;
    Instance * findNextButton;
    Instance * replaceButton;
    Instance * replaceAllButton;
    Instance * cancelButton;
    Instance * findWhat;
    Instance * findWhatLabel;
  };

  /* ORDER ReplaceDialog properties */
  static inline PropertyRef<Instance *> editBox{"editBox", "zovra::gui::controls::EditBox"};
  static inline PropertyRef<const char *> searchString{"searchString", "char *"};
  static inline PropertyRef<const char *> replaceString{"replaceString", "char *"};
  static inline PropertyRef<bool> wholeWord{"wholeWord", "bool"};
  static inline PropertyRef<bool> matchCase{"matchCase", "bool"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ReplaceDialog> & c);
};

bool RegisterReplaceDialogModule(Module * module);

}  // namespace zovra::gui::dialogs
