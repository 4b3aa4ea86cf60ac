/* The edit box's search: Find from the caret in either direction with wrapping, FindInSelection
 * down to a stop position, the search settings all boxes share and the one Go To dialog they
 * reuse.
 *
 * A match is tested on one line at a time (SearchString, RSearchString): a search text never
 * spans lines. The caret's line is visited twice by Find, first from the caret on (or up to just
 * before it), last as a whole, so every line is searched and a search always ends.
 */
#include <algorithm>
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "gui/dialogs/goToDialog.h"
#include "object/text/stringUtilities.h"
#include "system/translations.h"

namespace zovra::gui::controls {

using namespace edit;

EditBoxSearchSettings editBoxSearch;

namespace {

Instance * goToDialog;

char * Text(EditLine * line) {
  static char empty[1] = "";
  return line && line->buffer ? line->buffer : empty;
}

int Length(EditLine * line) { return line && line->buffer ? line->count : 0; }

}  // namespace

EditBoxFindResult EditBox_Find(Instance * self, const char * text, bool matchWord, bool matchCase, bool isSearchDown) {
  if (!self || !D(self)->line || !text || !*text) return EditBoxFindResult::notFound;
  Model * d = D(self);
  const int n = (int)std::min(strlen(text), (size_t)0x7FFFFFFF);
  EditLine * const caretLine = d->line;
  const int caretY = d->y, caretX = std::max(d->x, 0);
  EditLine * line = caretLine;
  int y = caretY;
  EditBoxFindResult answer = EditBoxFindResult::found;
  for (int visit = 0;; visit++) {
    const bool first = visit == 0;
    char * buffer = Text(line);
    char * at;
    if (isSearchDown)
      at = zovra::sys::SearchString(buffer, first ? std::min(caretX, Length(line)) : 0, text, matchCase, matchWord);
    else
      at = zovra::sys::RSearchString(buffer, text, first ? std::min(caretX, Length(line)) - 1 : Length(line), matchCase,
                                     matchWord);
    if (at) {
      const int p = (int)(at - buffer);
      EditBox_Select(self, line, y, p, line, y, p + n);
      return answer;
    }
    if (!first && line == caretLine) return EditBoxFindResult::notFound;
    if (isSearchDown) {
      line = line->next, y++;
      if (!line) line = FirstLine(self), y = 0, answer = EditBoxFindResult::wrapped;
    } else {
      line = line->prev, y--;
      if (!line) line = LastLine(self), y = d->lineCount - 1, answer = EditBoxFindResult::wrapped;
    }
  }
}

EditBoxFindResult EditBox_FindInSelection(Instance * self, const char * text, bool matchWord, bool matchCase,
                                          EditLine *, int y2, int x2) {
  if (!self || !D(self)->line || !text || !*text) return EditBoxFindResult::notFound;
  Model * d = D(self);
  const int n = (int)std::min(strlen(text), (size_t)0x7FFFFFFF);
  int y = d->y;
  for (EditLine * line = d->line; line && y <= y2; line = line->next, y++) {
    char * buffer = Text(line);
    char * at = zovra::sys::SearchString(buffer, line == d->line ? std::min(std::max(d->x, 0), Length(line)) : 0, text,
                                         matchCase, matchWord);
    if (at) {
      const int p = (int)(at - buffer);
      if (y < y2 || (int64)p + n <= x2) {
        EditBox_Select(self, line, y, p, line, y, p + n);
        return EditBoxFindResult::found;
      }
    }
  }
  return EditBoxFindResult::notFound;
}

void CopySearchString(char (&buffer)[searchStringSize], const char * text) {
  if (!text) text = "";
  const size_t n = CutOnCharacter(text, strlen(text), searchStringSize - 1);
  memcpy(buffer, text, n);
  buffer[n] = '\0';
}

Instance * EditBoxGoToDialog() { return goToDialog; }

void CreateEditBoxModuleInstances() {
  if (goToDialog || !dialogs::GoToDialog::_class) return;
  Instance * dialog = dialogs::GoToDialog::New();
  if (!dialog) return;
  eInstance_IncRef(dialog);
  Window::autoCreate.Set(dialog, false);
  Window::isModal.Set(dialog, true);
  Window::text.Set(dialog, GetTranslatedString(dialog->_class->module, "Go To", nullptr));
  goToDialog = dialog;
}

void DestroyEditBoxModuleInstances() {
  Instance * dialog = goToDialog;
  goToDialog = nullptr;
  if (dialog) eInstance_DecRef(dialog);
}

}  // namespace zovra::gui::controls
