/* The edit box's undo and redo history: the buffer of steps, recording, and each step replayed
 * through the box's editing operations with recording suspended.
 *
 * An insertion into the gap before a free caret keeps both where the caret stood (Redo fills the
 * same gap from there) and where its text landed after the filling (Undo deletes the text from
 * there, then the filling). An overwritten character is recorded whole.
 */
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::gui::controls {

bool UndoBuffer::Construct(Instance * self) {
  Data * d = Of(self);
  d->actions = (UndoStep **)eSystem_New0(8 * sizeof(UndoStep *));
  if (!d->actions) return false;
  d->slots = 8;
  return true;
}

void UndoBuffer::Destruct(Instance * self) {
  Data * d = Of(self);
  for (int i = 0; i < d->count; i++) edit::FreeStep(d->actions[i]);
  eSystem_Delete(d->actions);
  d->actions = nullptr;
  d->count = d->curAction = d->slots = 0;
}

void UndoBuffer::Describe(ClassBuilder<UndoBuffer> & c) {
  c.Member("count", "int", &Data::count);
  c.Member("curAction", "int", &Data::curAction);
  c.Member("data", "void *", &Data::data);
  c.Member("dontRecord", "int", &Data::dontRecord);
  c.Member("insideRedo", "bool", &Data::insideRedo);
}

}  // namespace zovra::gui::controls

namespace zovra::gui::controls::edit {

namespace {

UndoBuffer::Data * History(Instance * self) { return UndoBuffer::Of(D(self)->undoBuffer); }

bool Resize(UndoBuffer::Data * h, int slots) {
  auto * actions = (UndoStep **)eSystem_Renew(h->actions, (size_t)slots * sizeof(UndoStep *));
  if (!actions) return false;
  h->actions = actions;
  h->slots = slots;
  return true;
}

bool Store(UndoBuffer::Data * h, UndoStep * step) {
  if (h->dontRecord || h->insideRedo) {
    FreeStep(step);
    return false;
  }
  for (int i = h->curAction; i < h->count; i++) FreeStep(h->actions[i]);
  h->count = h->curAction;
  if (h->count >= h->slots && !Resize(h, h->slots + h->slots / 2)) {
    FreeStep(step);
    return false;
  }
  h->actions[h->count] = step;
  h->curAction = ++h->count;
  int fitting = h->count + h->count / 2;
  if (fitting < h->slots && fitting > 7) Resize(h, fitting);
  return true;
}

void GoTo(Instance * self, int y, int x) { EditBox_GoToPosition(self, nullptr, y, x); }

void DeleteRange(Instance * self, int y1, int x1, int y2, int x2, bool placeAfter) {
  EditLine *l1 = LineAt(self, y1), *l2 = LineAt(self, y2);
  if (l1 && l2) DelCh(self, l1, y1, x1, l2, y2, x2, placeAfter, nullptr);
}

void DeleteFilling(Instance * self, int y, int x, int filling) {
  if (filling > 0) DeleteRange(self, y, x - filling, y, x, true);
}

/* `text` put in at (y, x) as recorded, even inside a character: a step is replayed on the text it
   was recorded on, but a deletion may have brought bytes together that the text stood between (a
   lead byte before it, continuation bytes after it), and a caret placed there would move to the
   character's start first. */
void InsertAt(Instance * self, int y, int x, const char * text) {
  Model * d = D(self);
  EditLine * line = LineAt(self, y);
  if (!line) return;
  if (!Has(self, Bits::freeCaret) && x > line->count) x = line->count;
  if (x < 0) x = 0;
  if (y != d->y) DirtyAll(self);
  d->line = d->selLine = line;
  d->y = d->selY = y;
  d->x = d->selX = x;
  ComputeColumn(self);
  InsertString(self, text ? text : "");
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

/* An insertion's text taken out again, from where it landed to (y2, x2). When it finished the
   unfinished character its line ended with, that character's first bytes go with it and come
   back alone. */
void DeleteInserted(Instance * self, const UndoStep * step, int landX, int y2, int x2) {
  DeleteRange(self, step->y1, landX - step->joined, y2, x2, true);
  if (step->joined > 0) InsertAt(self, step->y1, landX - step->joined, step->joinedBytes);
}

void SetSelection(Instance * self, int anchorY, int anchorX, int caretY, int caretX) {
  Model * d = D(self);
  EditLine *anchor = LineAt(self, anchorY), *caret = LineAt(self, caretY);
  if (!anchor || !caret) return;
  d->selLine = anchor, d->selY = anchorY, d->selX = anchorX;
  d->line = caret, d->y = caretY, d->x = caretX;
  ComputeColumn(self);
}

/* Puts back removed text at (y1, x1): selected, the caret at its end with `placeAfter`, else at
   its start; the spaces that filled the line up to x1 go again. */
void Restore(Instance * self, const UndoStep * step) {
  Model * d = D(self);
  InsertAt(self, step->y1, step->x1, step->string);
  int endY = d->y, endX = d->x;
  DeleteFilling(self, step->y1, step->x1, step->addedSpaces);
  if (endY == step->y1) endX -= step->addedSpaces;
  if (step->placeAfter)
    SetSelection(self, step->y1, step->x1, endY, endX);
  else
    SetSelection(self, step->y2, step->x2, step->y1, step->x1);
  EditBox_SetViewToCursor(self, true);
}

int CharacterBytes(unichar ch) {
  byte bytes[5];
  return zovra::sys::UTF32toUTF8Len(&ch, 1, bytes, 5);
}

void UndoStepUndo(Instance * self, UndoStep * step) {
  switch (step->kind) {
  case StepKind::addChar:
    if (step->ch == '\n')
      DeleteRange(self, step->y1, step->landX, step->y1 + 1, 0, true);
    else
      DeleteRange(self, step->y1, step->landX, step->y1, step->landX + CharacterBytes(step->ch), true);
    DeleteFilling(self, step->y1, step->landX, step->addedSpaces + step->addedTabs);
    GoTo(self, step->y1, step->x1);
    EditBox_Modified(self);
    UpdateDirty(self);
    break;
  case StepKind::addText:
    DeleteInserted(self, step, step->landX, step->y2, step->x2);
    DeleteFilling(self, step->y1, step->landX, step->addedSpaces + step->addedTabs);
    GoTo(self, step->y1, step->x1);
    EditBox_Modified(self);
    break;
  case StepKind::delText:
    GoTo(self, step->y1, step->x1);
    Restore(self, step);
    break;
  case StepKind::replaceText:
    GoTo(self, step->y1, step->x1);
    DeleteInserted(self, step, step->x1, step->y3, step->x3);
    GoTo(self, step->y1, step->x1);
    Restore(self, step);
    break;
  }
}

void UndoStepRedo(Instance * self, UndoStep * step) {
  switch (step->kind) {
  case StepKind::addChar:
    GoTo(self, step->y1, step->x1);
    EditBox_AddCh(self, step->ch);
    EditBox_Modified(self);
    EditBox_SetViewToCursor(self, true);
    UpdateDirty(self);
    break;
  case StepKind::addText:
    GoTo(self, step->y1, step->x1);
    EditBox_PutS(self, step->string ? step->string : "");
    break;
  case StepKind::delText:
    GoTo(self, step->y1, step->x1);
    DeleteRange(self, step->y1, step->x1, step->y2, step->x2, step->placeAfter);
    GoTo(self, step->y1, step->x1);
    EditBox_Modified(self);
    break;
  case StepKind::replaceText:
    GoTo(self, step->y1, step->x1);
    DeleteRange(self, step->y1, step->x1, step->y2, step->x2, step->placeAfter);
    InsertAt(self, step->y1, step->x1, step->newString);
    break;
  }
}

/* A replayed step goes where it was recorded, whatever the box's stuck caret says. */
struct Replay {
  Instance * self;
  bool stuck;
  explicit Replay(Instance * box) : self(box), stuck(Has(box, Bits::stuckCaret)) {
    EditBox::SetBit(self, Bits::stuckCaret, false);
  }
  ~Replay() { EditBox::SetBit(self, Bits::stuckCaret, stuck); }
  Replay(const Replay &) = delete;
  Replay & operator=(const Replay &) = delete;
};

void AfterStep(Instance * self) {
  UndoBuffer::Data * h = History(self);
  h->replaying = false;
  if (h->resetPending) {
    h->resetPending = false;
    ForgetHistory(self, h->pendingSaved);
  }
  UpdateHistoryItems(self);
  Model * d = D(self);
  if (History(self)->curAction != d->savedAction) return;
  Window::modifiedDocument.Set(self, false);
  EditBox_SetModified(self, false);
  NotifyMaster(EditBox::NotifyUnsetModified, self);
}

}  // namespace

UndoStep * NewStep(StepKind kind) {
  auto * step = (UndoStep *)eSystem_New0(sizeof(UndoStep));
  if (step) step->kind = kind;
  return step;
}

void FreeStep(UndoStep * step) {
  if (!step) return;
  eSystem_Delete(step->string);
  eSystem_Delete(step->newString);
  eSystem_Delete(step);
}

bool Record(Instance * self, UndoStep * step) {
  if (!step) return false;
  UndoBuffer::Data * h = History(self);
  if (h->dontRecord) {
    FreeStep(step);
    return false;
  }
  bool kept = Store(h, step);
  UpdateHistoryItems(self);
  return kept;
}

bool Recording(Instance * self) {
  UndoBuffer::Data * h = History(self);
  return !h->dontRecord && !h->insideRedo;
}
void SuspendRecording(Instance * self) { History(self)->dontRecord++; }
void ResumeRecording(Instance * self) { History(self)->dontRecord--; }
bool InsideRedo(Instance * self) { return History(self)->insideRedo; }
bool Replaying(Instance * self) { return History(self)->replaying; }

void ForgetHistory(Instance * self, int saved) {
  UndoBuffer::Data * h = History(self);
  if (h->replaying) {
    /* The step being replayed is still running: the history goes once it has returned. */
    h->resetPending = true;
    h->pendingSaved = saved;
    h->resets++;
    return;
  }
  for (int i = 0; i < h->count; i++) FreeStep(h->actions[i]);
  h->count = h->curAction = 0;
  h->resets++;
  D(self)->savedAction = saved;
  UpdateHistoryItems(self);
}

}  // namespace zovra::gui::controls::edit

namespace zovra::gui::controls {

using namespace edit;

void EditBox_Undo(Instance * self) {
  if (!self) return;
  UndoBuffer::Data * h = History(self);
  h->dontRecord++;
  if (h->curAction > 0) {
    h->replaying = true;
    Replay replay(self);
    UndoStepUndo(self, h->actions[--h->curAction]);
  }
  h->dontRecord--;
  AfterStep(self);
}

void EditBox_Redo(Instance * self) {
  if (!self) return;
  UndoBuffer::Data * h = History(self);
  h->dontRecord++;
  h->insideRedo = true;
  if (h->curAction < h->count) {
    h->replaying = true;
    Replay replay(self);
    UndoStepRedo(self, h->actions[h->curAction++]);
  }
  h->insideRedo = false;
  h->dontRecord--;
  AfterStep(self);
}

}  // namespace zovra::gui::controls
