/* ZDB indexes: trees of row numbers ordered by the values of their key fields, kept in memory by
 * the table's state from GenerateIndex until the database closes, and stored in the table's
 * folder as "index_<keys>" files.
 *
 * A stored tree is read only when it proves sound: every node a live row, each row once, the count
 * the table's, the depth bounded, the balance an AVL tree's and the order the comparison's;
 * anything else is built again from the records. A table's first change deletes its stored trees
 * (zdbTable.cpp), so that a database that is not closed cleanly leaves none that could be stale.
 */
#include <algorithm>
#include <cstring>

#include "data/dataAccessInternal.h"
#include "data/zdbInternal.h"
#include "object/types/dataTypes.h"

namespace zda {

/* No sound tree of ZDB_MAX_ROWS rows is deeper than this. */
constexpr int MAX_INDEX_DEPTH = 48;

// Yields the field's data only for a ZDBField; anything else gives null, and CompareRows then
// skips that key.
static ZDBField::Data * KeyField(Instance * field) {
  return field && field->_class && eClass_IsDerived(field->_class, ZDBField::_class) ? ZDBField::Of(field) : nullptr;
}

/* The record of the member table whose id field equals `id` (the value of a key), its value of
   `memberField` read into `holder`. */
static bool ReadMemberValue(const FieldIndex & key, ValueHolder & id, ValueHolder & holder) {
  // Only a ZDBTable member table is searched; a fresh row of it does the lookup and is dropped
  // afterwards.
  Instance * table = key.memberTable;
  if (!table || !table->_class || !eClass_IsDerived(table->_class, ZDBTable::_class)) return false;
  Instance * row = ZDBTable_CreateRow(table);
  if (!row) return false;
  eInstance_IncRef(row);
  Class * int64Class = eSystem_FindClass(LibraryModule(), "int64");
  // The key's value is handed to the id field's lookup as an int64 in `id`'s storage; the member
  // value is read only when that row is found.
  bool read = DriverRow::Find(row, key.memberIdField, MoveOptions::middle, MatchOptions::nil,
                              TypedObject{int64Class, id.storage}) &&
              ReadFieldValue(ZDBTable::Of(table)->state, ZDBRow::Of(row)->num, key.memberField, holder);
  eInstance_DecRef(row);
  return read;
}

int CompareRows(DBIndex * index, int a, int b) {
  for (int i = 0; i < index->numFields; i++) {
    const FieldIndex & key = index->fieldIndexes[i];
    ZDBField::Data * f = KeyField(key.field);
    if (!f || !f->type) continue;
    // Descending keys flip the sign: values 3 and 5 compare negative ascending, so the row with 3
    // comes first, and positive descending.
    const int sign = key.order == IndexOrder::descending ? -1 : 1;
    ValueHolder va(f->type), vb(f->type);
    ReadFieldValue(index->tbl, a, key.field, va);
    ReadFieldValue(index->tbl, b, key.field, vb);
    int c = sign * zovra::com::CallOnCompare(f->type, va.passed(), vb.passed());
    // Only differing key values are settled through the member table, by the member field's values
    // instead; equal values go on to the next key.
    if (c && key.memberField) {
      ZDBField::Data * m = KeyField(key.memberField);
      if (!m || !m->type) continue;
      ValueHolder ma(m->type), mb(m->type);
      ReadMemberValue(key, va, ma);
      ReadMemberValue(key, vb, mb);
      c = sign * zovra::com::CallOnCompare(m->type, ma.passed(), mb.passed());
    }
    if (c) return c;
  }
  // The row number breaks ties, so two different rows never compare equal: rows 4 and 9 with equal
  // keys give -1. Within one tree only the same row number compares equal.
  return a > b ? 1 : a < b ? -1 : 0;
}

static int CompareKeys(zovra::sys::BinaryTree * tree, uintptr a, uintptr b) {
  return CompareRows(static_cast<IndexBinaryTree *>(tree)->index, (int)a, (int)b);
}

std::string IndexFileName(const DBIndex * index) {
  // Keys name ascending and owner with member field title descending give
  // "index_name+owner.title-"; a field without a name adds nothing before its sign.
  std::string name = "index_";
  for (int i = 0; i < index->numFields; i++) {
    const FieldIndex & key = index->fieldIndexes[i];
    const char * field = key.field ? Field::GetName(key.field) : nullptr;
    name += field ? field : "";
    if (key.memberField) {
      const char * member = Field::GetName(key.memberField);
      name += ".";
      name += member ? member : "";
    }
    name += key.order == IndexOrder::descending ? "-" : "+";
  }
  return name;
}

/* ---- Keeping the trees in step ---- */

static BTNode * NewNode(int n) {
  BTNode * node = static_cast<BTNode *>(eSystem_New0(sizeof(BTNode)));
  if (node) node->key = (uintptr)n;
  return node;
}

void IndexesAddRow(DBTable * t, int n, DBIndex * own, BTNode ** ownNode) {
  for (DBIndex * index = t->firstIndex; index; index = index->next) {
    BTNode * node = NewNode(n);
    // Add fails when the row already has a node; the new one is freed and the existing node used.
    if (node && !index->tree.Add(node)) {
      eSystem_Delete(node);
      node = index->tree.FindAll((uintptr)n);
    }
    if (index == own && ownNode) *ownNode = node;
  }
}

void IndexesRemoveRow(DBTable * t, int n, DBIndex * own, BTNode * ownNode) {
  for (DBIndex * index = t->firstIndex; index; index = index->next) {
    BTNode * node = index == own && ownNode ? ownNode : index->tree.FindAll((uintptr)n);
    if (node) index->tree.Delete(node);
  }
  // Counted once per call, so a row whose saved count differs knows its node may be gone.
  t->nodesFreed++;
}

static bool UsesField(const DBIndex * index, Instance * field) {
  for (int i = 0; i < index->numFields; i++) {
    const FieldIndex & key = index->fieldIndexes[i];
    // Member and member id fields count too, since they change what the key compares.
    if (key.field == field || key.memberField == field || key.memberIdField == field) return true;
  }
  return false;
}

void IndexesMoveRow(DBTable * t, int n, Instance * field, DBIndex * own, BTNode ** ownNode) {
  for (DBIndex * index = t->firstIndex; index; index = index->next) {
    // Indexes that do not use the field keep their order and are left alone.
    if (!UsesField(index, field)) continue;
    BTNode * node = index == own && ownNode && *ownNode ? *ownNode : index->tree.FindAll((uintptr)n);
    if (!node) continue;
    // The node is unlinked, cleared and added again, which places the row by its new values.
    index->tree.Remove(node);
    node->parent = node->left = node->right = nullptr;
    node->depth = 0;
    // Add fails only when a node of the same row is already present; this one is then freed and
    // counted as freed.
    if (!index->tree.Add(node)) {
      eSystem_Delete(node);
      node = nullptr;
      t->nodesFreed++;
    }
    if (index == own && ownNode) *ownNode = node;
  }
}

/* ---- Stored trees ---- */

static void PutBigEndian32(std::string & bytes, uint value) {
  const char b[4] = {(char)(value >> 24), (char)(value >> 16), (char)(value >> 8), (char)value};
  bytes.append(b, 4);
}

void StoreIndex(DBIndex * index) {
  std::string bytes;
  // Pre-order with an explicit stack: each node as 1 then its row number, each empty child as 0,
  // big-endian. The right child is pushed first so the left is written first. A root 5 with only a
  // left child 3 gives 1 5 1 3 0 0 0; an empty tree a single 0.
  std::vector<BTNode *> pending{index->tree.root};
  while (!pending.empty()) {
    BTNode * node = pending.back();
    pending.pop_back();
    if (!node) {
      PutBigEndian32(bytes, 0);
      continue;
    }
    PutBigEndian32(bytes, 1);
    PutBigEndian32(bytes, (uint)node->key);
    pending.push_back(node->right);
    pending.push_back(node->left);
  }
  // Stored by name in the table's folder, replacing an earlier file of that name.
  StoreFile(ArchiveOf(index->tbl), index->tbl->path, IndexFileName(index).c_str(), 0, bytes);
}

static void FreeNodes(BTNode * root) {
  std::vector<BTNode *> pending{root};
  while (!pending.empty()) {
    BTNode * node = pending.back();
    pending.pop_back();
    if (!node) continue;
    pending.push_back(node->left);
    pending.push_back(node->right);
    eSystem_Delete(node);
  }
}

/* Reads a stored tree into the index when it is sound. */
static bool LoadStoredTree(DBIndex * index) {
  DBTable * t = index->tbl;
  const std::string name = IndexFileName(index);
  char * path = JoinPath(t->path, name.c_str());
  std::string bytes;
  // No file means no stored tree, and the caller builds the index from the records.
  const bool read = path && ReadArchiveFile(ArchiveOf(t), path, &bytes);
  eSystem_Delete(path);
  if (!read) return false;
  // With deleteIndex set the file goes as soon as it is read, sound or not.
  if (ZDBIndexOptionsValue() & ZDBIndexOption::deleteIndex) DeleteArchiveFile(ArchiveOf(t), t->path, name.c_str());

  const byte * p = reinterpret_cast<const byte *>(bytes.data());
  size_t at = 0;
  auto next = [&](uint * value) {
    // `at` never passes the size, so the subtraction cannot wrap; fewer than 4 bytes left ends the
    // read as unsound.
    if (bytes.size() - at < 4) return false;
    *value = (uint)p[at] << 24 | (uint)p[at + 1] << 16 | (uint)p[at + 2] << 8 | (uint)p[at + 3];
    at += 4;
    return true;
  };
  struct Pending {
    BTNode ** slot;
    BTNode * parent;
    int level;
  };
  BTNode * root = nullptr;
  std::vector<Pending> pending{{&root, nullptr, 0}};
  std::vector<BTNode *> preOrder;
  // One flag per row number from 0 up, so a key listed twice is caught.
  std::vector<bool> seen((size_t)t->allocatedRows + 1, false);
  bool sound = true;
  while (sound && !pending.empty()) {
    Pending slot = pending.back();
    pending.pop_back();
    uint flag, key;
    // A flag other than 0 or 1, or bytes running out, makes the tree unsound.
    if (!next(&flag) || flag > 1) {
      sound = false;
      break;
    }
    if (!flag) continue;
    // The checks before seen[key] run first, so it is read only for a key HoldsRow accepted; more
    // nodes than rowsCount stop the read before any further allocation.
    if (!next(&key) || slot.level >= MAX_INDEX_DEPTH || key > (uint)ZDB_MAX_ROWS || !HoldsRow(t, (int)key) ||
        seen[key] || (int)preOrder.size() >= t->rowsCount) {
      sound = false;
      break;
    }
    seen[key] = true;
    BTNode * node = NewNode((int)key);
    if (!node) {
      sound = false;
      break;
    }
    node->parent = slot.parent;
    *slot.slot = node;
    preOrder.push_back(node);
    // Left is pushed last so it is taken first, the order StoreIndex wrote.
    pending.push_back({&node->right, node, slot.level + 1});
    pending.push_back({&node->left, node, slot.level + 1});
  }
  // Every byte must be used and the nodes must number exactly rowsCount.
  sound = sound && at == bytes.size() && (int)preOrder.size() == t->rowsCount;
  /* Children follow their parent in pre-order: backwards, every child's depth is known. */
  for (size_t i = preOrder.size(); sound && i-- > 0;) {
    BTNode * node = preOrder[i];
    // An empty child counts -1 and a leaf 0: a left child of depth 1 beside no right child differs
    // by 2 and fails.
    const int left = node->left ? node->left->depth : -1, right = node->right ? node->right->depth : -1;
    if (left - right > 1 || right - left > 1) sound = false;
    node->depth = std::max(left, right) + 1;
  }
  // The tree is set before the in-order walk, which goes through it; each row must compare
  // strictly below the next.
  index->tree.root = root;
  index->tree.count = (int32_t)preOrder.size();
  for (BTNode * node = sound ? index->tree.first() : nullptr; node && node->next(); node = node->next())
    if (CompareRows(index, (int)node->key, (int)node->next()->key) >= 0) sound = false;
  if (!sound) {
    // An unsound tree is freed and the index left empty, ready to be built again.
    FreeNodes(root);
    index->tree.root = nullptr;
    index->tree.count = 0;
  }
  return sound;
}

void FreeIndex(DBIndex * index) {
  index->tree.Free();
  eSystem_Delete(index->fieldIndexes);
  eSystem_Delete(index);
}

static bool SameKeys(const DBIndex * index, int count, const FieldIndex * keys) {
  // Keys match on field, order and member field; member table and member id field are not
  // compared.
  if (index->numFields != count) return false;
  for (int i = 0; i < count; i++) {
    const FieldIndex & a = index->fieldIndexes[i];
    if (a.field != keys[i].field || a.order != keys[i].order || a.memberField != keys[i].memberField) return false;
  }
  return true;
}

bool ZDBTable_GenerateIndex(Instance * self, int count, FieldIndex * keys, bool init) {
  ZDBTable::Data * table = ZDBTable::Of(self);
  DBTable * t = table->state;
  if (!t) return false;
  if (count == 0) {
    table->index = nullptr;
    return true;
  }
  if (count < 0 || !keys) return false;
  // An index of the same keys is shared by every table object of the state and reused; `init` then
  // changes nothing.
  for (DBIndex * index = t->firstIndex; index; index = index->next)
    if (SameKeys(index, count, keys)) {
      table->index = index;
      return true;
    }
  for (int i = 0; i < count; i++) {
    // Every key field must be a ZDBField of this very state.
    ZDBField::Data * f = KeyField(keys[i].field);
    if (!f || f->tbl != t) return false;
  }
  DBIndex * index = static_cast<DBIndex *>(eSystem_New0(sizeof(DBIndex)));
  FieldIndex * copy = static_cast<FieldIndex *>(eSystem_New((uint)(count * sizeof(FieldIndex))));
  if (!index || !copy) {
    eSystem_Delete(index);
    eSystem_Delete(copy);
    return false;
  }
  memcpy(copy, keys, count * sizeof(FieldIndex));
  index->tbl = t;
  index->numFields = count;
  index->fieldIndexes = copy;
  index->tree.CompareKey = CompareKeys;
  index->tree.index = index;
  // `init` marks the index persistent, the kind StoreDBTableIndexes writes at close when saveIndex
  // is set.
  index->persistent = init;
  index->prev = t->lastIndex;
  if (t->lastIndex)
    t->lastIndex->next = index;
  else
    t->firstIndex = index;
  t->lastIndex = index;

  // Without init, or when the stored tree is missing or unsound, every held row from 1 to
  // allocatedRows gets a node.
  if (!init || !LoadStoredTree(index))
    for (int n = 1; n <= t->allocatedRows; n++) {
      if (!HoldsRow(t, n)) continue;
      BTNode * node = NewNode(n);
      if (node && !index->tree.Add(node)) eSystem_Delete(node);
    }
  table->index = index;
  return true;
}

}  // namespace zda
