/* The edit box's undo and redo history: the buffer of steps, recording, and each step replayed
 * through the box's editing operations with recording suspended.
 *
 * The editing operations gather a change in a draft (UndoStep); Record makes it one of the four
 * step classes, whose Undo and Redo slots replay it. An insertion into the gap before a free caret
 * keeps both where the caret stood (Redo fills the same gap from there) and where its text landed
 * after the filling (Undo deletes the text from there, then the filling). An overwritten
 * character is recorded whole.
 */
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::gui::controls {

/* ---- UndoAction: dispatch through the step's own class ---- */

void UndoAction::Describe(ClassBuilder<UndoAction> & c) {
  c.Member("type", "subclass(zovra::gui::controls::UndoAction)", &Data::type);
  c.Virtual(Undo);
  c.Virtual(Redo);
}

void UndoAction_Undo(void * action, void * data) {
  if (!action) return;
  if (auto body = UndoAction::Undo.Of(UndoAction::Of(action)->type)) body(static_cast<Instance *>(action), data);
}

void UndoAction_Redo(void * action, void * data) {
  if (!action) return;
  if (auto body = UndoAction::Redo.Of(UndoAction::Of(action)->type)) body(static_cast<Instance *>(action), data);
}

void UndoAction_Delete(void * action) {
  if (action) DeleteBlockOf(UndoAction::Of(action)->type, action);
}

/* ---- UndoBuffer ---- */

bool UndoBuffer::Construct(Instance * self) {
  Data * d = Of(self);
  d->actions = (void **)eSystem_New0(8 * sizeof(void *));
  if (!d->actions) return false;
  d->slots = 8;
  return true;
}

void UndoBuffer::Destruct(Instance * self) {
  Data * d = Of(self);
  for (int i = 0; i < d->count; i++) UndoAction_Delete(d->actions[i]);
  eSystem_Delete(d->actions);
  d->actions = nullptr;
  d->count = d->curAction = d->slots = 0;
}

namespace {

bool ResizeActions(UndoBuffer::Data * h, int slots) {
  auto * actions = (void **)eSystem_Renew(h->actions, (size_t)slots * sizeof(void *));
  if (!actions) return false;
  h->actions = actions;
  h->slots = slots;
  return true;
}

}  // namespace

/* Keeps a step: the redo tail goes, the array grows by half when full and shrinks when a half of
   it would be spare. While recording is suspended or a step is replayed the step is destroyed:
   what a master edits in answer to a replay is not history, and the tail it would drop holds the
   step being replayed. */
void UndoBuffer_Record(Instance * self, void * action) {
  if (!self || !action) return;
  UndoBuffer::Data * h = UndoBuffer::Of(self);
  if (h->dontRecord || h->insideRedo || h->replaying) {
    UndoAction_Delete(action);
    return;
  }
  for (int i = h->curAction; i < h->count; i++) UndoAction_Delete(h->actions[i]);
  h->count = h->curAction;
  if (h->count >= h->slots && !ResizeActions(h, h->slots + h->slots / 2)) {
    UndoAction_Delete(action);
    return;
  }
  h->actions[h->count] = action;
  h->curAction = ++h->count;
  int fitting = h->count + h->count / 2;
  if (fitting < h->slots && fitting > 7) ResizeActions(h, fitting);
}

void UndoBuffer_Undo(Instance * self) {
  if (!self) return;
  UndoBuffer::Data * h = UndoBuffer::Of(self);
  h->dontRecord++;
  if (h->curAction > 0) {
    h->replaying = true;
    UndoAction_Undo(h->actions[--h->curAction], h->data);
    h->replaying = false;
  }
  h->dontRecord--;
}

void UndoBuffer_Redo(Instance * self) {
  if (!self) return;
  UndoBuffer::Data * h = UndoBuffer::Of(self);
  h->dontRecord++;
  h->insideRedo = true;
  if (h->curAction < h->count) {
    h->replaying = true;
    UndoAction_Redo(h->actions[h->curAction++], h->data);
    h->replaying = false;
  }
  h->insideRedo = false;
  h->dontRecord--;
}

void UndoBuffer::Describe(ClassBuilder<UndoBuffer> & c) {
  c.Member("count", "int", &Data::count);
  c.Member("curAction", "int", &Data::curAction);
  c.Member("data", "void *", &Data::data);
  c.Member("dontRecord", "int", &Data::dontRecord);
  c.Member("insideRedo", "bool", &Data::insideRedo);
  c.Method("void Record(zovra::gui::controls::UndoAction action)", UndoBuffer_Record);
  c.Method("void Undo(void)", UndoBuffer_Undo);
  c.Method("void Redo(void)", UndoBuffer_Redo);
}

}  // namespace zovra::gui::controls

namespace zovra::gui::controls::edit {

namespace {

UndoBuffer::Data * History(Instance * self) { return UndoBuffer::Of(D(self)->undoBuffer); }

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

/* An insertion's text taken out again, from where it landed on line y1 to (y2, x2). When it
   finished the unfinished character its line ended with, that character's first bytes
   (`joinedBytes`) go with it and come back alone. */
void DeleteInserted(Instance * self, int y1, int landX, int y2, int x2, int joined, const char * joinedBytes) {
  DeleteRange(self, y1, landX - joined, y2, x2, true);
  if (joined > 0) InsertAt(self, y1, landX - joined, joinedBytes);
}

void SetSelection(Instance * self, int anchorY, int anchorX, int caretY, int caretX) {
  Model * d = D(self);
  EditLine *anchor = LineAt(self, anchorY), *caret = LineAt(self, caretY);
  if (!anchor || !caret) return;
  d->selLine = anchor, d->selY = anchorY, d->selX = anchorX;
  d->line = caret, d->y = caretY, d->x = caretX;
  ComputeColumn(self);
}

/* The removed range (y1, x1)-(y2, x2) as a deletion recorded it. */
struct Removed {
  int y1, x1, y2, x2;
  const char * text;
  int addedSpaces;
  bool placeAfter;
};

/* Puts back removed text at (y1, x1): selected, the caret at its end with `placeAfter`, else at
   its start; the spaces that filled the line up to x1 go again. */
void Restore(Instance * self, const Removed & r) {
  Model * d = D(self);
  InsertAt(self, r.y1, r.x1, r.text);
  int endY = d->y, endX = d->x;
  DeleteFilling(self, r.y1, r.x1, r.addedSpaces);
  if (endY == r.y1) endX -= r.addedSpaces;
  if (r.placeAfter)
    SetSelection(self, r.y1, r.x1, endY, endX);
  else
    SetSelection(self, r.y2, r.x2, r.y1, r.x1);
  EditBox_SetViewToCursor(self, true);
}

int CharacterBytes(unichar ch) {
  byte bytes[5];
  return zovra::sys::UTF32toUTF8Len(&ch, 1, bytes, 5);
}

Instance * Box(void * data) { return static_cast<Instance *>(data); }

/* ---- The four steps' Undo and Redo: `self` is the step, `data` the box ---- */

void AddChar_Undo(Instance * self, void * data) {
  const AddCharAction::Data * s = AddCharAction::Of(self);
  Instance * box = Box(data);
  if (s->ch == '\n')
    DeleteRange(box, s->y, s->landX, s->y + 1, 0, true);
  else
    DeleteRange(box, s->y, s->landX, s->y, s->landX + CharacterBytes(s->ch), true);
  DeleteFilling(box, s->y, s->landX, s->addedSpaces + s->addedTabs);
  GoTo(box, s->y, s->x);
  EditBox_Modified(box);
  UpdateDirty(box);
}

void AddChar_Redo(Instance * self, void * data) {
  const AddCharAction::Data * s = AddCharAction::Of(self);
  Instance * box = Box(data);
  GoTo(box, s->y, s->x);
  EditBox_AddCh(box, s->ch);
  EditBox_Modified(box);
  EditBox_SetViewToCursor(box, true);
  UpdateDirty(box);
}

void AddText_Undo(Instance * self, void * data) {
  const AddTextAction::Data * s = AddTextAction::Of(self);
  Instance * box = Box(data);
  DeleteInserted(box, s->y1, s->landX, s->y2, s->x2, s->joined, s->joinedBytes);
  DeleteFilling(box, s->y1, s->landX, s->addedSpaces + s->addedTabs);
  GoTo(box, s->y1, s->x1);
  EditBox_Modified(box);
}

void AddText_Redo(Instance * self, void * data) {
  const AddTextAction::Data * s = AddTextAction::Of(self);
  Instance * box = Box(data);
  GoTo(box, s->y1, s->x1);
  EditBox_PutS(box, s->string ? s->string : "");
}

void DelText_Undo(Instance * self, void * data) {
  const DelTextAction::Data * s = DelTextAction::Of(self);
  Instance * box = Box(data);
  GoTo(box, s->y1, s->x1);
  Restore(box, {s->y1, s->x1, s->y2, s->x2, s->string, s->addedSpaces, (bool)s->placeAfter});
}

void DelText_Redo(Instance * self, void * data) {
  const DelTextAction::Data * s = DelTextAction::Of(self);
  Instance * box = Box(data);
  GoTo(box, s->y1, s->x1);
  DeleteRange(box, s->y1, s->x1, s->y2, s->x2, s->placeAfter);
  GoTo(box, s->y1, s->x1);
  EditBox_Modified(box);
}

void ReplaceText_Undo(Instance * self, void * data) {
  const ReplaceTextAction::Data * s = ReplaceTextAction::Of(self);
  Instance * box = Box(data);
  GoTo(box, s->y1, s->x1);
  DeleteInserted(box, s->y1, s->x1, s->y3, s->x3, s->joined, s->joinedBytes);
  GoTo(box, s->y1, s->x1);
  Restore(box, {s->y1, s->x1, s->y2, s->x2, s->oldString, s->addedSpaces, (bool)s->placeAfter});
}

void ReplaceText_Redo(Instance * self, void * data) {
  const ReplaceTextAction::Data * s = ReplaceTextAction::Of(self);
  Instance * box = Box(data);
  GoTo(box, s->y1, s->x1);
  DeleteRange(box, s->y1, s->x1, s->y2, s->x2, s->placeAfter);
  InsertAt(box, s->y1, s->x1, s->newString);
}

/* A text the draft owned, now the step's. */
char * Take(char *& text) {
  char * taken = text;
  text = nullptr;
  return taken;
}

/* The step of the draft's kind, its strings taken from the draft; null when out of memory. */
void * MakeAction(UndoStep * draft) {
  switch (draft->kind) {
  case StepKind::addChar: {
    Instance * a = AddCharAction::New();
    if (!a) return nullptr;
    *AddCharAction::Of(a) = {draft->y1, draft->x1, draft->ch, draft->addedSpaces, draft->addedTabs, draft->landX};
    return a;
  }
  case StepKind::addText: {
    Instance * a = AddTextAction::New();
    if (!a) return nullptr;
    AddTextAction::Data * s = AddTextAction::Of(a);
    s->y1 = draft->y1, s->x1 = draft->x1, s->y2 = draft->y2, s->x2 = draft->x2;
    s->string = Take(draft->string);
    s->addedSpaces = draft->addedSpaces, s->addedTabs = draft->addedTabs;
    s->landX = draft->landX;
    s->joined = draft->joined;
    memcpy(s->joinedBytes, draft->joinedBytes, sizeof s->joinedBytes);
    return a;
  }
  case StepKind::delText: {
    Instance * a = DelTextAction::New();
    if (!a) return nullptr;
    DelTextAction::Data * s = DelTextAction::Of(a);
    s->y1 = draft->y1, s->x1 = draft->x1, s->y2 = draft->y2, s->x2 = draft->x2;
    s->string = Take(draft->string);
    s->placeAfter = draft->placeAfter;
    s->addedSpaces = draft->addedSpaces;
    return a;
  }
  case StepKind::replaceText: {
    Instance * a = ReplaceTextAction::New();
    if (!a) return nullptr;
    ReplaceTextAction::Data * s = ReplaceTextAction::Of(a);
    s->y1 = draft->y1, s->x1 = draft->x1, s->y2 = draft->y2, s->x2 = draft->x2, s->y3 = draft->y3, s->x3 = draft->x3;
    s->oldString = Take(draft->string);
    s->newString = Take(draft->newString);
    s->placeAfter = draft->placeAfter;
    s->addedSpaces = draft->addedSpaces, s->addedTabs = draft->addedTabs;
    s->joined = draft->joined;
    memcpy(s->joinedBytes, draft->joinedBytes, sizeof s->joinedBytes);
    return a;
  }
  }
  return nullptr;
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

void Record(Instance * self, UndoStep * step) {
  if (!step) return;
  void * action = History(self)->dontRecord ? nullptr : MakeAction(step);
  FreeStep(step);
  if (action) EditBox_Record(self, action);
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
  for (int i = 0; i < h->count; i++) UndoAction_Delete(h->actions[i]);
  h->count = h->curAction = 0;
  h->resets++;
  D(self)->savedAction = saved;
  UpdateHistoryItems(self);
}

}  // namespace zovra::gui::controls::edit

namespace zovra::gui::controls {

using namespace edit;

/* ---- The step classes ---- */

bool AddCharAction::Construct(Instance * self) {
  UndoAction::Of(self)->type = _class;
  return true;
}

void AddCharAction::Describe(ClassBuilder<AddCharAction> & c) {
  c.Member("y", "int", &Data::y);
  c.Member("x", "int", &Data::x);
  c.Member("ch", "unichar", &Data::ch);
  c.Member("addedSpaces", "int", &Data::addedSpaces);
  c.Member("addedTabs", "int", &Data::addedTabs);
  c.Override(UndoAction::Undo, AddChar_Undo);
  c.Override(UndoAction::Redo, AddChar_Redo);
}

bool AddTextAction::Construct(Instance * self) {
  UndoAction::Of(self)->type = _class;
  return true;
}

void AddTextAction::Destruct(Instance * self) { eSystem_Delete(Take(Of(self)->string)); }

void AddTextAction::Describe(ClassBuilder<AddTextAction> & c) {
  c.Member("y1", "int", &Data::y1);
  c.Member("x1", "int", &Data::x1);
  c.Member("y2", "int", &Data::y2);
  c.Member("x2", "int", &Data::x2);
  c.Member("string", "char *", &Data::string);
  c.Member("addedSpaces", "int", &Data::addedSpaces);
  c.Member("addedTabs", "int", &Data::addedTabs);
  c.Override(UndoAction::Undo, AddText_Undo);
  c.Override(UndoAction::Redo, AddText_Redo);
}

bool DelTextAction::Construct(Instance * self) {
  UndoAction::Of(self)->type = _class;
  return true;
}

void DelTextAction::Destruct(Instance * self) { eSystem_Delete(Take(Of(self)->string)); }

void DelTextAction::Describe(ClassBuilder<DelTextAction> & c) {
  c.Member("y1", "int", &Data::y1);
  c.Member("x1", "int", &Data::x1);
  c.Member("y2", "int", &Data::y2);
  c.Member("x2", "int", &Data::x2);
  c.Member("string", "char *", &Data::string);
  c.Member("placeAfter", "bool", &Data::placeAfter);
  c.Member("addedSpaces", "int", &Data::addedSpaces);
  c.Override(UndoAction::Undo, DelText_Undo);
  c.Override(UndoAction::Redo, DelText_Redo);
}

bool ReplaceTextAction::Construct(Instance * self) {
  UndoAction::Of(self)->type = _class;
  return true;
}

void ReplaceTextAction::Destruct(Instance * self) {
  eSystem_Delete(Take(Of(self)->oldString));
  eSystem_Delete(Take(Of(self)->newString));
}

void ReplaceTextAction::Describe(ClassBuilder<ReplaceTextAction> & c) {
  c.Member("y1", "int", &Data::y1);
  c.Member("x1", "int", &Data::x1);
  c.Member("y2", "int", &Data::y2);
  c.Member("x2", "int", &Data::x2);
  c.Member("y3", "int", &Data::y3);
  c.Member("x3", "int", &Data::x3);
  c.Member("oldString", "char *", &Data::oldString);
  c.Member("newString", "char *", &Data::newString);
  c.Member("placeAfter", "bool", &Data::placeAfter);
  c.Member("addedSpaces", "int", &Data::addedSpaces);
  c.Member("addedTabs", "int", &Data::addedTabs);
  c.Override(UndoAction::Undo, ReplaceText_Undo);
  c.Override(UndoAction::Redo, ReplaceText_Redo);
}

/* ---- The box's Record, Undo and Redo ---- */

void EditBox_Record(Instance * self, void * action) {
  if (!self || !action) return;
  Instance * buffer = D(self)->undoBuffer;
  if (UndoBuffer::Of(buffer)->dontRecord) {
    UndoAction_Delete(action);
    return;
  }
  UndoBuffer_Record(buffer, action);
  UpdateHistoryItems(self);
}

void EditBox_Undo(Instance * self) {
  if (!self) return;
  {
    Replay replay(self);
    UndoBuffer_Undo(D(self)->undoBuffer);
  }
  AfterStep(self);
}

void EditBox_Redo(Instance * self) {
  if (!self) return;
  {
    Replay replay(self);
    UndoBuffer_Redo(D(self)->undoBuffer);
  }
  AfterStep(self);
}

}  // namespace zovra::gui::controls
