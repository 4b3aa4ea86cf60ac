/* ZDBRow: the cursor over a ZDB table. It moves in row-number order, or in the order of the index
 * its table object had when the row was made; it finds rows by one or several field values
 * (through that index when its first keys are the fields sought), adds rows reusing freed
 * numbers, deletes them, and reads and writes one field of the current record.
 *
 * Row numbers are never renumbered; the row's place is its number and, with an index, its tree
 * node. A node another row deleted is noticed through the state's count of freed nodes and found
 * again by the row's number.
 */
#include <algorithm>
#include <cstring>

#include "data/dataAccessInternal.h"
#include "data/zdbInternal.h"
#include "object/types/dataTypes.h"
#include "object/text/stringUtilities.h"

namespace zda {

using RowData = ZDBRow::Data;

static void SetNum(Instance * self, int num) {
  RowData * r = ZDBRow::Of(self);
  r->num = num;
  eSystem_Delete(r->rowName);
  r->rowName = nullptr;
}

static const char * RowName(RowData * r) {
  if (!r->rowName) {
    char name[16];
    snprintf(name, sizeof name, "%d", r->num);
    r->rowName = zovra::sys::CopyString(name);
  }
  return r->rowName;
}

static void SetNode(RowData * r, BTNode * node) {
  r->indexNode = node;
  r->nodesFreed = r->tbl ? r->tbl->nodesFreed : 0;
}

/* The row's node, found again by its number when nodes were freed since it was taken. */
static BTNode * NodeOf(RowData * r) {
  if (r->index && r->nodesFreed != r->tbl->nodesFreed)
    SetNode(r, r->num && HoldsRow(r->tbl, r->num) ? r->index->tree.FindAll((uintptr)r->num) : nullptr);
  return r->index ? r->indexNode : nullptr;
}

/* Lands on the node (or on no row). */
static bool Land(Instance * self, BTNode * node) {
  RowData * r = ZDBRow::Of(self);
  SetNode(r, node);
  SetNum(self, node ? (int)node->key : 0);
  return node != nullptr;
}

/* ---- Moving ---- */

static bool Forward(Instance * self, int from) {
  DBTable * t = ZDBRow::Of(self)->tbl;
  const int end = std::min(t->allocatedRows, (int)std::min<uint>(t->rowPositionsSize, (uint)ZDB_MAX_ROWS));
  for (int n = std::max(from, 0) + 1; n <= end; n++)
    if (HoldsRow(t, n)) {
      SetNum(self, n);
      return true;
    }
  SetNum(self, 0);
  return false;
}

static bool Backward(Instance * self, int from) {
  DBTable * t = ZDBRow::Of(self)->tbl;
  const int end = std::min(t->allocatedRows, (int)std::min<uint>(t->rowPositionsSize, (uint)ZDB_MAX_ROWS));
  for (int n = std::min(from - 1, end); n >= 1; n--)
    if (HoldsRow(t, n)) {
      SetNum(self, n);
      return true;
    }
  SetNum(self, 0);
  return false;
}

static bool ZDBRow_Select(Instance * self, MoveOptions move) {
  RowData * r = ZDBRow::Of(self);
  DBTable * t = r->tbl;
  if (!t || t->rowsCount <= 0) return false;
  if (r->index) {
    IndexBinaryTree & tree = r->index->tree;
    BTNode * node = NodeOf(r);
    switch (move) {
    case MoveOptions::nil: return Land(self, nullptr);
    case MoveOptions::first: return Land(self, tree.first());
    case MoveOptions::last: return Land(self, tree.last());
    case MoveOptions::next: return Land(self, node ? node->next() : tree.first());
    case MoveOptions::previous: return Land(self, node ? node->prev() : tree.last());
    case MoveOptions::middle: return Land(self, tree.root);
    case MoveOptions::here: return false;
    }
    return false;
  }
  switch (move) {
  case MoveOptions::first: return Forward(self, 0);
  case MoveOptions::next: return Forward(self, r->num);
  case MoveOptions::last: return Backward(self, t->allocatedRows + 1);
  case MoveOptions::previous: return Backward(self, r->num);
  case MoveOptions::nil:
  case MoveOptions::middle: SetNum(self, 0); return false;
  case MoveOptions::here: return false;
  }
  return false;
}

static bool ZDBRow_Nil(Instance * self) { return ZDBRow::Of(self)->num == 0; }
static uint ZDBRow_GetSysID(Instance * self) { return (uint)ZDBRow::Of(self)->num; }

static bool ZDBRow_GoToSysID(Instance * self, uint id) {
  RowData * r = ZDBRow::Of(self);
  if (!r->tbl || id > (uint)ZDB_MAX_ROWS || !HoldsRow(r->tbl, (int)id)) return false;
  SetNum(self, (int)id);
  if (r->index) SetNode(r, r->index->tree.FindAll((uintptr)id));
  return true;
}

static bool ZDBRow_Synch(Instance * self, Instance * to) {
  RowData * r = ZDBRow::Of(self);
  if (!to || !eClass_IsDerived(to->_class, ZDBRow::_class)) return false;
  RowData * other = ZDBRow::Of(to);
  if (other->tbl != r->tbl) return false;
  SetNum(self, other->num);
  BTNode * node = NodeOf(other);
  if (r->index) SetNode(r, other->index == r->index ? node : r->index->tree.FindAll((uintptr)other->num));
  return true;
}

/* ---- Finding ---- */

/* Whether node a comes before node b in the tree's order. */
static bool Before(BTNode * a, BTNode * b) {
  if (!a || !b || a == b) return false;
  std::vector<BTNode *> pa, pb;
  for (BTNode * n = a; n; n = n->parent) pa.push_back(n);
  for (BTNode * n = b; n; n = n->parent) pb.push_back(n);
  size_t i = pa.size() - 1, j = pb.size() - 1;
  if (pa[i] != pb[j]) return false;
  while (i > 0 && j > 0 && pa[i - 1] == pb[j - 1]) i--, j--;
  BTNode * common = pa[i];
  if (a == common) return pb[j - 1] == common->right;
  if (b == common) return pa[i - 1] == common->left;
  return pa[i - 1] == common->left;
}

/* The first node of the subtree comparing 0 where all before it compare below 0; null when none. */
template <class Compare>
static BTNode * FirstEqual(BTNode * from, Compare & cmp) {
  BTNode * candidate = nullptr;
  for (BTNode * n = from; n;)
    if (cmp(n) >= 0) {
      candidate = n;
      n = n->left;
    } else
      n = n->right;
  return candidate && cmp(candidate) == 0 ? candidate : nullptr;
}

template <class Compare>
static BTNode * LastEqual(BTNode * from, Compare & cmp) {
  BTNode * candidate = nullptr;
  for (BTNode * n = from; n;)
    if (cmp(n) <= 0) {
      candidate = n;
      n = n->right;
    } else
      n = n->left;
  return candidate && cmp(candidate) == 0 ? candidate : nullptr;
}

/* A search through the row's index; `cmp` orders a node's record against the values sought, as
   the index orders its records. A found node always lies in the move's direction. */
template <class Compare>
static bool IndexSearch(Instance * self, MoveOptions move, Compare cmp, bool hereInSubtree) {
  RowData * r = ZDBRow::Of(self);
  BTNode * root = r->index->tree.root;
  BTNode * at = NodeOf(r);
  BTNode * found = nullptr;
  switch (move) {
  case MoveOptions::nil:
  case MoveOptions::next: {
    BTNode * look = move == MoveOptions::nil ? at : at ? at->next() : nullptr;
    if (!look) break;
    const int c = cmp(look);
    if (c == 0)
      found = look;
    else if (c < 0) {
      found = FirstEqual(root, cmp);
      if (found && found != look && !Before(look, found)) found = nullptr;
    }
    break;
  }
  case MoveOptions::previous: {
    BTNode * look = at ? at->prev() : nullptr;
    if (!look) break;
    const int c = cmp(look);
    if (c == 0)
      found = look;
    else if (c > 0) {
      found = LastEqual(root, cmp);
      if (found && !Before(found, look)) found = nullptr;
    }
    break;
  }
  case MoveOptions::first:
  case MoveOptions::middle: found = FirstEqual(root, cmp); break;
  case MoveOptions::here:
    /* Equal nodes lie side by side: one found below the current node means the first of them all. */
    found = !hereInSubtree || (at && FirstEqual(at, cmp)) ? FirstEqual(root, cmp) : nullptr;
    break;
  case MoveOptions::last: found = LastEqual(root, cmp); break;
  }
  return Land(self, found);
}

/* Visits rows in the row's order from where `move` says until `matches` holds. With `here` the
   current row is looked at once. */
template <class Matches>
static bool Visit(Instance * self, MoveOptions move, Matches matches, bool compareCurrentFirst) {
  RowData * r = ZDBRow::Of(self);
  MoveOptions step = MoveOptions::next;
  bool on = true;
  switch (move) {
  case MoveOptions::here: return r->num && matches();
  case MoveOptions::first:
  case MoveOptions::middle: on = ZDBRow_Select(self, MoveOptions::first); break;
  case MoveOptions::last:
    on = ZDBRow_Select(self, MoveOptions::last);
    step = MoveOptions::previous;
    break;
  case MoveOptions::nil: break;
  case MoveOptions::next:
  case MoveOptions::previous:
    step = move;
    if (compareCurrentFirst) {
      if (!r->num) on = ZDBRow_Select(self, MoveOptions::first);
    } else
      on = ZDBRow_Select(self, move);
    break;
  }
  for (; on; on = ZDBRow_Select(self, step))
    if (r->num && matches()) return true;
  if (r->num) SetNum(self, 0);
  return false;
}

static ZDBField::Data * UsableField(RowData * r, Instance * field) {
  if (!field || !field->_class || !eClass_IsDerived(field->_class, ZDBField::_class)) return nullptr;
  ZDBField::Data * f = ZDBField::Of(field);
  /* A field's number places its value in the record; one below 1 (the `num` property is public)
     places nothing. */
  return f->tbl == r->tbl && f->type && f->num >= 1 ? f : nullptr;
}

/* Row n's value of the field against `value`: -1 for no row or an unreadable file; a missing value
   compares as the zeroed value. A record whose slots stop before the field compares as -1 on a
   visit, but as the zeroed value in an index search: the index placed it so, and a search that
   took it for smaller than everything would step past the rows it looks for. */
static int CompareRowValue(DBTable * t, int n, ZDBField::Data * f, const void * value, bool indexSearch) {
  Record record;
  if (!n || !ReadRow(t, n, &record) || (!indexSearch && record.count < (uint)f->num)) return -1;
  ValueHolder holder(f->type);
  const byte * data;
  uint size;
  if (RecordValue(record, f->num, &data, &size)) {
    UnserializeValue(f->type, data, size, holder.destination());
    holder.filled = true;
  }
  return zovra::com::CallOnCompare(f->type, holder.passed(), value);
}

static bool ZDBRow_Find(Instance * self, Instance * field, MoveOptions move, MatchOptions, TypedObject value) {
  RowData * r = ZDBRow::Of(self);
  ZDBField::Data * f = UsableField(r, field);
  if (!f || r->tbl->rowsCount <= 0) return false;
  DBTable * t = r->tbl;
  DBIndex * index = r->index;
  if (index && index->numFields > 0 && index->fieldIndexes[0].field == field && !index->fieldIndexes[0].memberField) {
    const int sign = index->fieldIndexes[0].order == IndexOrder::descending ? -1 : 1;
    auto cmp = [&](BTNode * node) { return sign * CompareRowValue(t, (int)node->key, f, value.data, true); };
    return IndexSearch(self, move, cmp, false);
  }
  return Visit(
      self, move, [&] { return CompareRowValue(t, r->num, f, value.data, false) == 0; }, false);
}

static const void * FindValue(Class * type, const FieldFindData & data) {
  return PassedByPointer(type) ? data.value.p : &data.value;
}

/* Row n against the find data, field by field; fields past the record's slots are skipped on a
   visit, and compare as the zeroed value in an index search, where the index placed them so. */
static int CompareRowValues(DBTable * t, int n, FieldFindData * findData, int count, DBIndex * index,
                            bool indexSearch) {
  Record record;
  if (!n || !ReadRow(t, n, &record)) return -1;
  for (int i = 0; i < count; i++) {
    ZDBField::Data * f = ZDBField::Of(findData[i].field);
    if (!indexSearch && record.count < (uint)f->num) continue;
    ValueHolder holder(f->type);
    const byte * data;
    uint size;
    if (RecordValue(record, f->num, &data, &size)) {
      UnserializeValue(f->type, data, size, holder.destination());
      holder.filled = true;
    }
    int c = zovra::com::CallOnCompare(f->type, holder.passed(), FindValue(f->type, findData[i]));
    if (index && i < index->numFields && index->fieldIndexes[i].order == IndexOrder::descending) c = -c;
    if (c) return c;
  }
  return 0;
}

static bool ZDBRow_FindMultiple(Instance * self, FieldFindData * findData, MoveOptions move, int count) {
  RowData * r = ZDBRow::Of(self);
  if (count < 0 || (count && !findData) || !r->tbl) return false;
  for (int i = 0; i < count; i++)
    if (!UsableField(r, findData[i].field)) return false;
  if (r->tbl->rowsCount <= 0) return false;
  DBTable * t = r->tbl;
  DBIndex * index = r->index;
  bool throughIndex = index && count > 0 && index->numFields >= count;
  for (int i = 0; throughIndex && i < count; i++)
    throughIndex = index->fieldIndexes[i].field == findData[i].field && !index->fieldIndexes[i].memberField;
  if (throughIndex) {
    auto cmp = [&](BTNode * node) { return CompareRowValues(t, (int)node->key, findData, count, index, true); };
    return IndexSearch(self, move, cmp, true);
  }
  return Visit(
      self, move, [&] { return CompareRowValues(t, r->num, findData, count, index, false) == 0; }, true);
}

/* ---- Adding, deleting ---- */

static bool ZDBRow_Add(Instance * self, uint64) {
  RowData * r = ZDBRow::Of(self);
  DBTable * t = r->tbl;
  Instance * archive = ArchiveOf(t);
  if (!archive) return false;
  DropStoredIndexes(t);
  int n = 0;
  if (t->deletedRows > 0)
    for (int i = 1; i <= t->allocatedRows && !n; i++)
      if (!HoldsRow(t, i)) n = i;
  const bool reuse = n != 0;
  if (!reuse) {
    if (t->allocatedRows >= ZDB_MAX_ROWS) return false;
    n = t->allocatedRows + 1;
  }
  /* The empty record is stored before the counts take it in: a failure on the way leaves the
     counts and the cursor as they were, never a counted row without its file. */
  SetNum(self, n);
  const uint position = StoreFile(archive, t->path, RowName(r), 0, std::string());
  if (!position) {
    SetNum(self, 0);
    return false;
  }
  if (!RowsCountFileEdit(archive, t->path, reuse ? RowsCountFileAction::reuse : RowsCountFileAction::add,
                         &t->allocatedRows, &t->deletedRows, &t->rowsCountPosition)) {
    DeleteArchiveFile(archive, t->path, RowName(r));
    SetNum(self, 0);
    return false;
  }
  t->rowsCount = t->allocatedRows - t->deletedRows;
  SetRowPosition(t, n, position);
  BTNode * node = nullptr;
  IndexesAddRow(t, n, r->index, &node);
  if (r->index) SetNode(r, node);
  return true;
}

static bool ZDBRow_Delete(Instance * self) {
  RowData * r = ZDBRow::Of(self);
  DBTable * t = r->tbl;
  if (!t || !r->num || !HoldsRow(t, r->num)) return false;
  Instance * archive = ArchiveOf(t);
  DropStoredIndexes(t);
  if (!RowsCountFileEdit(archive, t->path, RowsCountFileAction::del, &t->allocatedRows, &t->deletedRows,
                         &t->rowsCountPosition))
    return false;
  t->rowsCount = t->allocatedRows - t->deletedRows;
  const int deleted = r->num;
  SetRowPosition(t, deleted, 0);
  DeleteArchiveFile(archive, t->path, RowName(r));
  if (r->index) {
    /* The node that follows, else the one before: the deleted node leaves the tree first. */
    BTNode * own = NodeOf(r);
    if (!own) own = r->index->tree.FindAll((uintptr)deleted);
    BTNode * target = own ? (own->next() ? own->next() : own->prev()) : nullptr;
    IndexesRemoveRow(t, deleted, r->index, own);
    Land(self, target);
  } else {
    IndexesRemoveRow(t, deleted, nullptr, nullptr);
    if (t->rowsCount <= 0)
      SetNum(self, 0);
    else if (!ZDBRow_Select(self, MoveOptions::next))
      ZDBRow_Select(self, MoveOptions::last);
  }
  return true;
}

/* ---- Values ---- */

static bool ZDBRow_GetData(Instance * self, Instance * field, TypedObject * data) {
  RowData * r = ZDBRow::Of(self);
  ZDBField::Data * f = UsableField(r, field);
  if (!f || !r->num || !data || !data->type || !data->data) return false;
  Record record;
  if (!ReadRow(r->tbl, r->num, &record)) return false;
  const byte * bytes;
  uint size;
  if (!RecordValue(record, f->num, &bytes, &size)) return false;
  UnserializeValue(f->type, bytes, size, data->data);
  return true;
}

static bool ZDBRow_SetData(Instance * self, Instance * field, TypedObject data) {
  RowData * r = ZDBRow::Of(self);
  ZDBField::Data * f = UsableField(r, field);
  DBTable * t = r->tbl;
  if (!f || !r->num || !HoldsRow(t, r->num)) return false;
  Record record;
  if (!ReadRow(t, r->num, &record)) return false;
  DropStoredIndexes(t);
  const std::string bytes = RecordWithValue(record, f->num, FieldsListLength(t), SerializedBytes(f->type, data.data));
  const uint position = StoreFile(ArchiveOf(t), t->path, RowName(r), RowPosition(t, r->num), bytes);
  if (!position) return false;
  SetRowPosition(t, r->num, position);
  BTNode * node = NodeOf(r);
  IndexesMoveRow(t, r->num, field, r->index, &node);
  if (r->index) SetNode(r, node);
  return true;
}

/* ---- Making ---- */

Instance * ZDBTable_CreateRow(Instance * self) {
  if (!ZDBTable::Of(self)->state) return nullptr;
  Instance * row = ZDBRow::New();
  if (!row) return nullptr;
  RowData * r = ZDBRow::Of(row);
  r->tbl = ZDBTable::Of(self)->state;
  r->index = ZDBTable::Of(self)->index;
  SetNode(r, nullptr);
  return row;
}

void ZDBRow::Destruct(Instance * self) { eSystem_Delete(Of(self)->rowName); }

void ZDBRow::Describe(ClassBuilder<ZDBRow> & c) {
  c.Member("tbl", "void *", &Data::tbl);
  c.Member("index", "void *", &Data::index);
  c.Member("indexNode", "void *", &Data::indexNode);
  c.Member("rowName", "String", &Data::rowName);
  c.Member("num", "int", &Data::num);
  c.Member("nodesFreed", "uint", &Data::nodesFreed);
  c.Property<SetNum, nullptr>(num);
  c.Override(DriverRow::Nil, ZDBRow_Nil);
  c.Override(DriverRow::Select, ZDBRow_Select);
  c.Override(DriverRow::Find, ZDBRow_Find);
  c.Override(DriverRow::FindMultiple, ZDBRow_FindMultiple);
  c.Override(DriverRow::Synch, ZDBRow_Synch);
  c.Override(DriverRow::Add, ZDBRow_Add);
  c.Override(DriverRow::Delete, ZDBRow_Delete);
  c.Override(DriverRow::GetData, ZDBRow_GetData);
  c.Override(DriverRow::SetData, ZDBRow_SetData);
  c.Override(DriverRow::GetSysID, ZDBRow_GetSysID);
  c.Override(DriverRow::GoToSysID, ZDBRow_GoToSysID);
}

}  // namespace zda
