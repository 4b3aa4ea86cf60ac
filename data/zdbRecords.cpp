/* The ZDB engine's private records as the registry knows them: a table's shared state, an index
 * and the index's tree. Only the engine reads and writes them; registering them lets generic code
 * (printing, the registry's own checks) see their layout.
 */
#include "data/zdbInternal.h"

namespace zda {

// Exposes DBTable's layout under its declared name as a noHeadClass with private access. Each
// member is described with the type name the registry should see, so links to other engine records
// carry those records' declared names.
struct DBTableClass : RuntimeClass<DBTableClass> {
  static constexpr ClassDeclaration declaration{"ZDB_zc}zda::DBTable", "", noHeadClass, privateAccess};
  using Data = DBTable;
  static void Describe(ClassBuilder<DBTableClass> & c) {
    c.Member("prev", "ZDB_zc}zda::DBTable", &DBTable::prev);
    c.Member("next", "ZDB_zc}zda::DBTable", &DBTable::next);
    c.Member("path", "String", &DBTable::path);
    c.Member("fieldsPath", "String", &DBTable::fieldsPath);
    c.Member("firstIndex", "ZDB_zc}zda::DBIndex", &DBTable::firstIndex);
    c.Member("lastIndex", "ZDB_zc}zda::DBIndex", &DBTable::lastIndex);
    c.Member("firstField", "zda::Field", &DBTable::firstField);
    c.Member("lastField", "zda::Field", &DBTable::lastField);
    c.Member("rowsCountPosition", "uint", &DBTable::rowsCountPosition);
    // The positions array is described as a bare pointer; its length lives in rowPositionsSize,
    // the next member.
    c.Member("rowPositions", "uint *", &DBTable::rowPositions);
    c.Member("rowPositionsSize", "uint", &DBTable::rowPositionsSize);
    c.Member("rowsCount", "int", &DBTable::rowsCount);
    c.Member("allocatedRows", "int", &DBTable::allocatedRows);
    c.Member("deletedRows", "int", &DBTable::deletedRows);
    c.Member("fieldsCount", "int", &DBTable::fieldsCount);
    // The same record name as prev and next, because a table's fieldsTable is itself a DBTable
    // state opened on the table's "fields" folder.
    c.Member("fieldsTable", "ZDB_zc}zda::DBTable", &DBTable::fieldsTable);
    c.Member("storedIndexesDropped", "bool", &DBTable::storedIndexesDropped);
    c.Member("nodesFreed", "uint", &DBTable::nodesFreed);
    c.Member("db", "zda::ZDBDatabase", &DBTable::db);
  }
};

/* A BinaryTree of row numbers whose comparison reaches its index through `index`. */
struct IndexBinaryTreeClass : RuntimeClass<IndexBinaryTreeClass> {
  // A structClass on top of the registered BinaryTree, so this description adds only the one
  // member the subclass brings.
  static constexpr ClassDeclaration declaration{"ZDB_zc}zda::IndexBinaryTree", "zovra::sys::BinaryTree", structClass,
                                                privateAccess};
  using Data = IndexBinaryTree;
  static void Describe(ClassBuilder<IndexBinaryTreeClass> & c) {
    c.Member("index", "ZDB_zc}zda::DBIndex", &IndexBinaryTree::index);
  }
};

struct DBIndexClass : RuntimeClass<DBIndexClass> {
  static constexpr ClassDeclaration declaration{"ZDB_zc}zda::DBIndex", "", noHeadClass, privateAccess};
  using Data = DBIndex;
  static void Describe(ClassBuilder<DBIndexClass> & c) {
    c.Member("prev", "ZDB_zc}zda::DBIndex", &DBIndex::prev);
    c.Member("next", "ZDB_zc}zda::DBIndex", &DBIndex::next);
    c.Member("tbl", "ZDB_zc}zda::DBTable", &DBIndex::tbl);
    c.Member("numFields", "int", &DBIndex::numFields);
    c.Member("fieldIndexes", "zda::FieldIndex *", &DBIndex::fieldIndexes);
    // tree is described with the tree record's name and is used as an embedded object, reached as
    // index->tree.
    c.Member("tree", "ZDB_zc}zda::IndexBinaryTree", &DBIndex::tree);
    c.Member("persistent", "bool", &DBIndex::persistent);
  }
};

// All three descriptions are registered in a single call, and its result is returned as is.
bool RegisterZDBRecords(Module * module) {
  return zovra::com::RegisterRuntimeClasses<DBTableClass, IndexBinaryTreeClass, DBIndexClass>(module);
}

}  // namespace zda
