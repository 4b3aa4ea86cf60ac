/* Building the word index beside the editor's listing: the editor reads its index from the file
 * named after its table, or starts a timer that indexes a slice of records of its search tables
 * per tick (the slice adapting as the listing's does) and writes the file when all are done.
 * A search table without what indexing needs ends the building: no timer runs without progress.
 *
 * Also the editor's word search, which answers the ids the listing shows.
 */
#include <cstdio>
#include <vector>

#include "data/dataAccess.h"
#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/library.h"
#include "data/ui/wordIndex.h"
#include "gui/core/timer.h"
#include "object/containers/array.h"
#include "system/clock.h"

namespace zda {

using zovra::gui::Timer;

namespace {

constexpr int minimumSlice = 32;
constexpr int maximumSlice = 1 << 20;
/* Shared by every editor, with the progress line's counters. */
int indexingSlice = 512;
int indexedRecords;
int rowsToIndex;
int indexingTicks;

}  // namespace

/* The timer that builds one editor's index; DelayExpired runs on the editor (its userData). */
struct WordListPrepTimer : RuntimeClass<WordListPrepTimer> {
  static constexpr ClassDeclaration declaration{"zda::WordListPrepTimer", "zovra::gui::Timer", normalClass,
                                                privateAccess};
  struct Data {
    bool32 done;
    int tableIndex;
    Instance * row; /* owned: the row being read */
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<WordListPrepTimer> & c);
};

/* The registered forms of the index's records. An entry is read only as part of its tree (its
   references name entries anywhere in the tree), so the tree alone reads. */
struct WordEntryClass : RuntimeClass<WordEntryClass> {
  static constexpr ClassDeclaration declaration{"zda::WordEntry", "", noHeadClass, privateAccess};
  using Data = WordEntry;
  static void Describe(ClassBuilder<WordEntryClass> & c);
};
struct WordEntryBinaryTreeClass : RuntimeClass<WordEntryBinaryTreeClass> {
  static constexpr ClassDeclaration declaration{"zda::WordEntryBinaryTree", "zovra::sys::BinaryTree", structClass,
                                                privateAccess};
  using Data = WordEntryBinaryTree;
  static void Describe(ClassBuilder<WordEntryBinaryTreeClass> & c);
};

namespace {

WordIndex * IndexOf(Instance * editor) { return static_cast<WordIndex *>(TableEditor::Of(editor)->wordIndex); }

WordListPrepTimer::Data * PrepOf(Instance * editor) {
  Instance * timer = TableEditor::Of(editor)->prepTimer;
  return timer ? WordListPrepTimer::Of(timer) : nullptr;
}

std::string FileNameOf(Instance * editor) {
  Instance * table = TableEditor::Of(editor)->table;
  return WordIndexFileName(table ? Table::GetName(table) : nullptr);
}

/* The search table at `i` when it has a table, an id field and a search field. */
Instance * IndexableTable(Instance * editor, int i) {
  Instance * table = ArrayInstance(TableEditor::Of(editor)->searchTables, i);
  if (!table) return nullptr;
  auto * s = StringSearchTable::Of(table);
  return s->table && s->idField && ArrayCount(s->searchFields) > 0 ? table : nullptr;
}

void Finish(Instance * editor) {
  WordIndex_Save(IndexOf(editor), FileNameOf(editor));
  if (auto * t = PrepOf(editor)) {
    t->done = true;
    ReleaseRow(t->row);
    t->row = nullptr;
  }
  Timer::Stop(TableEditor::Of(editor)->prepTimer);
}

/* Indexes the search fields of the row's record. */
void IndexRecord(WordIndex * index, Instance * row, StringSearchTable::Data * s) {
  uint id = 0;
  ReadRecordId(row, s->idField, &id);
  indexedRecords++;
  for (int i = 0; i < ArrayCount(s->searchFields); i++) {
    auto * f = static_cast<StringSearchFieldRecord *>(ArrayElement(s->searchFields, i, sizeof(StringSearchFieldRecord)));
    if (!f || !f->field) continue;
    char * text = RecordFieldText(row, f->field);
    if (text && *text) WordIndex_IndexText(index, text, f->method, id);
    eSystem_Delete(text);
  }
}

bool IndexingTick(Instance * editor) {
  auto * e = TableEditor::Of(editor);
  auto * t = PrepOf(editor);
  WordIndex * index = IndexOf(editor);
  if (!t || !index) return true;
  HeldInstance held(editor);
  const double start = zovra::sys::GetTimeMonotonic();
  const double delay = Timer::Of(e->prepTimer)->delay;
  if (!t->row) {
    Instance * table = IndexableTable(editor, t->tableIndex);
    if (!table) {
      Finish(editor);
      return true;
    }
    indexedRecords = 0;
    rowsToIndex = (int)Table::rowsCount.Get(StringSearchTable::Of(table)->table);
    t->row = NewBoundRow(StringSearchTable::Of(table)->table);
    if (!t->row) {
      Finish(editor);
      return true;
    }
  }
  if (++indexingTicks % 10 == 0) {
    printf("indexing %d of %d --- slice is %d\n", indexedRecords, rowsToIndex, indexingSlice);
    fflush(stdout);
  }
  auto * s = StringSearchTable::Of(ArrayInstance(e->searchTables, t->tableIndex));
  const int slice = indexingSlice;
  for (int n = 0; n < slice; n++) {
    if (!Row_Next(t->row)) {
      ReleaseRow(t->row);
      t->row = nullptr;
      if (++t->tableIndex >= ArrayCount(e->searchTables)) Finish(editor);
      return true;
    }
    IndexRecord(index, t->row, s);
  }
  indexingSlice = AdaptSlice(delay, zovra::sys::GetTimeMonotonic() - start, slice);
  return true;
}

void WordEntry_OnSerialize(Class *, const WordEntry * entry, Instance * channel) {
  /* The subtree alone, numbered from its own root. */
  WordIndex lone{};
  lone.tree.root = reinterpret_cast<zovra::sys::BTNode *>(const_cast<WordEntry *>(entry));
  WordIndex_Write(&lone, channel);
}

void WordEntryBinaryTree_OnSerialize(Class *, WordEntryBinaryTree * tree, Instance * channel) {
  WordIndex whole{};
  whole.tree = *tree;
  WordIndex_Write(&whole, channel);
}

/* Reads into an empty tree; an unsound form leaves it empty. */
void WordEntryBinaryTree_OnUnserialize(Class *, WordEntryBinaryTree * tree, Instance * channel) {
  if (!tree) return;
  WordIndex * read = WordIndex_New();
  if (!read) return;
  WordIndex_Read(read, channel);
  *tree = read->tree;
  eSystem_Delete(read);
}

}  // namespace

void WordEntryClass::Describe(ClassBuilder<WordEntryClass> & c) {
  c.Member("key", "String", &WordEntry::key);
  c.Member("parent", "zda::WordEntry", &WordEntry::parent);
  c.Member("left", "zda::WordEntry", &WordEntry::left);
  c.Member("right", "zda::WordEntry", &WordEntry::right);
  c.Member("depth", "int", &WordEntry::depth);
  c.Member("items", "zda::IdList", &WordEntry::items);
  c.Member("words", "void *", &WordEntry::words);
  c.Member("wordCount", "int", &WordEntry::wordCount);
  c.Member("wordCapacity", "int", &WordEntry::wordCapacity);
  c.Member("hasWords", "bool", &WordEntry::hasWords);
  c.Member("number", "uint", &WordEntry::number);
  c.OnSerialize(WordEntry_OnSerialize);
}

void WordEntryBinaryTreeClass::Describe(ClassBuilder<WordEntryBinaryTreeClass> & c) {
  c.Member("entries", "void *", &WordEntryBinaryTree::entries);
  c.OnSerialize(WordEntryBinaryTree_OnSerialize);
  c.OnUnserialize(WordEntryBinaryTree_OnUnserialize);
}

void WordListPrepTimer::Destruct(Instance * self) {
  ReleaseRow(Of(self)->row);
  Of(self)->row = nullptr;
}

void WordListPrepTimer::Describe(ClassBuilder<WordListPrepTimer> & c) {
  c.Member("done", "bool", &Data::done, privateAccess);
  c.Member("tableIndex", "int", &Data::tableIndex, privateAccess);
  c.Member("row", "zda::Row", &Data::row, privateAccess);
  c.Override(Timer::DelayExpired, IndexingTick);
}

bool RegisterWordIndexModule(Module * module) {
  return RegisterRuntimeClasses<WordEntryClass, WordEntryBinaryTreeClass, WordListPrepTimer>(module);
}

int IndexingSlice() { return indexingSlice; }
void SetIndexingSlice(int rows) {
  indexingSlice = rows < minimumSlice ? minimumSlice : rows > maximumSlice ? maximumSlice : rows;
}

Instance * NewWordListPrepTimer(Instance * editor) {
  Instance * timer = WordListPrepTimer::New();
  if (!timer) return nullptr;
  eInstance_IncRef(timer);
  Timer::userData.Set(timer, editor);
  Timer::delay.Set(timer, 0.1);
  return timer;
}

void PrepareWordIndex(Instance * editor) {
  auto * e = TableEditor::Of(editor);
  if (ArrayCount(e->searchTables) == 0 || !e->prepTimer) return;
  if (!e->wordIndex) e->wordIndex = WordIndex_New();
  WordIndex * index = IndexOf(editor);
  if (!index) return;
  if (WordIndex_LettersEmpty(index) && !index->tree.root && WordIndex_Load(index, FileNameOf(editor))) {
    WordIndex_FillLetterTables(index);
    return;
  }
  /* No file, or one not sound (left empty): built from the records. */
  if (WordIndex_LettersEmpty(index)) WordIndex_AddLetterEntries(index);
  auto * t = PrepOf(editor);
  t->done = false;
  t->tableIndex = 0;
  ReleaseRow(t->row);
  t->row = nullptr;
  Timer::Start(e->prepTimer);
}

void StopWordIndexing(Instance * editor) {
  auto * t = PrepOf(editor);
  if (!t) return;
  Timer::Stop(TableEditor::Of(editor)->prepTimer);
  t->tableIndex = 0;
  ReleaseRow(t->row);
  t->row = nullptr;
}

bool TableEditor_Indexing(Instance * editor) {
  Instance * timer = TableEditor::Of(editor)->prepTimer;
  return timer && Timer::Of(timer)->started;
}

bool TableEditor_IndexingDone(Instance * editor) {
  auto * t = PrepOf(editor);
  return t && t->done;
}

Instance * WordSearchMatches(Instance * editor) {
  auto * e = TableEditor::Of(editor);
  if (ArrayCount(e->searchTables) == 0 || !e->searchString || !*e->searchString) return nullptr;
  std::vector<uint> ids;
  if (!WordIndex_Search(IndexOf(editor), e->searchString, &ids)) return nullptr;
  Module * module = LibraryModule();
  Class * arrayClass = module ? eSystem_FindClass(module, "zovra::com::Array<zda::Id>") : nullptr;
  Instance * matches = arrayClass ? eInstance_New(arrayClass) : nullptr;
  if (!matches) return nullptr;
  eInstance_IncRef(matches);
  for (uint id : ids) zovra::com::Container::Add(matches, (zovra::com::ElementSlot)id);
  return matches;
}

}  // namespace zda
