/* The registry's own records, published as classes of the object-system module.
 *
 * Each record type of records.h (and the allocator's of memory.h) is described by a table of its
 * C++ fields in declaration order: name, registered type text, and the field's size, alignment and
 * offset taken from the compiler. Registering a table adds the members one by one (anonymous
 * unions and structs as nested members) and then checks that every field lands at its C++ offset,
 * so the published layout cannot drift from the structs the registry really uses. Pointer-sized
 * fields are registered with their real size.
 */
#include <cstdio>

#include "object/memory.h"
#include "object/objectSystemInternal.h"
#include "object/registry.h"

namespace zovra::com {

namespace {

// Builds a field entry from the compiler: sizeof and alignof of the member and its offsetof in the
// record, so a field whose C++ type changes updates its entry by itself; only the type text is
// written by hand. offsetof is only guaranteed for standard-layout records. On a 64-bit target a
// pointer field yields size 8 and alignment 8.
#define FIELD(Record, member, type)                                                                 \
  RecordMember {                                                                                    \
    MemberKind::field, #member, type, (unsigned)sizeof(Record::member),                             \
        (unsigned)alignof(decltype(Record::member)), offsetof(Record, member)                       \
  }
// Group markers carry no name, size or offset; BuildGroup derives the group's layout from the
// fields between a begin marker and its GROUP_END, and MembersMatch skips the markers.
#define UNION_BEGIN RecordMember{MemberKind::unionBegin, nullptr, nullptr, 0, 0, 0}
#define STRUCT_BEGIN RecordMember{MemberKind::structBegin, nullptr, nullptr, 0, 0, 0}
#define GROUP_END RecordMember{MemberKind::groupEnd, nullptr, nullptr, 0, 0, 0}

// memberCount is computed with sizeof, so `members` must be the array itself; a pointer in its
// place would give a wrong count.
#define RECORD(variable, name, type, access, Record, members, fixed, noExpansion, decorate)         \
  const RecordClass variable{name, type, access, (int)sizeof(Record), members,                      \
                             sizeof(members) / sizeof(members[0]), fixed, noExpansion, decorate}

/* Registered type texts of the registry's own types. */
#define CLASS "zovra::com::Class"
// This text is pasted into the table rows; changing it changes the registered type of every field
// using it, not its size, which still comes from sizeof.
#define LIST "zovra::sys::OldList"
#define TREE "zovra::sys::BinaryTree"

/* ORDER Property */
const RecordMember propertyMembers[] = {
    FIELD(Property, prev, "zovra::com::Property"), FIELD(Property, next, "zovra::com::Property"),
    FIELD(Property, name, "char *"),               FIELD(Property, isProperty, "bool"),
    FIELD(Property, memberAccess, "zovra::com::AccessMode"), FIELD(Property, id, "int"),
    FIELD(Property, _class, CLASS),                FIELD(Property, dataTypeString, "char *"),
    FIELD(Property, dataTypeClass, CLASS),         FIELD(Property, dataType, "void *"),
    FIELD(Property, Set, "void *"),                FIELD(Property, Get, "void *"),
    FIELD(Property, IsSet, "void *"),              FIELD(Property, data, "void *"),
    FIELD(Property, symbol, "void *"),             FIELD(Property, vid, "int"),
    FIELD(Property, conversion, "bool"),           FIELD(Property, watcherOffset, "uint"),
    FIELD(Property, category, "char *"),           FIELD(Property, compiled, "bool"),
    FIELD(Property, selfWatchable, "bool"),        FIELD(Property, isWatchable, "bool"),
};

/* ORDER BTNamedLink */
const RecordMember btNamedLinkMembers[] = {
    FIELD(BTNamedLink, name, "char *"),
    FIELD(BTNamedLink, parent, "zovra::com::BTNamedLink"),
    FIELD(BTNamedLink, left, "zovra::com::BTNamedLink"),
    FIELD(BTNamedLink, right, "zovra::com::BTNamedLink"),
    FIELD(BTNamedLink, depth, "int"),
    FIELD(BTNamedLink, data, "void *"),
};

/* ORDER SubModule */
const RecordMember subModuleMembers[] = {
    FIELD(SubModule, prev, "zovra::com::SubModule"),
    FIELD(SubModule, next, "zovra::com::SubModule"),
    FIELD(SubModule, module, "zovra::com::Module"),
    FIELD(SubModule, importMode, "zovra::com::AccessMode"),
};

/* ORDER Class */
const RecordMember classMembers[] = {
    FIELD(Class, prev, CLASS),
    FIELD(Class, next, CLASS),
    FIELD(Class, name, "char *"),
    FIELD(Class, offset, "int"),
    FIELD(Class, structSize, "int"),
    FIELD(Class, _vTbl, "void * *"),
    FIELD(Class, vTblSize, "int"),
    FIELD(Class, Constructor, "bool (*)(void *)"),
    FIELD(Class, Destructor, "void (*)(void *)"),
    FIELD(Class, offsetClass, "int"),
    FIELD(Class, sizeClass, "int"),
    FIELD(Class, base, CLASS),
    FIELD(Class, methods, TREE),
    FIELD(Class, members, TREE),
    FIELD(Class, prop, TREE),
    FIELD(Class, membersAndProperties, LIST),
    FIELD(Class, classProperties, TREE),
    FIELD(Class, derivatives, LIST),
    FIELD(Class, memberID, "int"),
    FIELD(Class, startMemberID, "int"),
    FIELD(Class, type, "zovra::com::ClassType"),
    FIELD(Class, module, "zovra::com::Module"),
    FIELD(Class, nameSpace, "zovra::com::NameSpace *"),
    FIELD(Class, dataTypeString, "char *"),
    FIELD(Class, dataType, "void *"),
    FIELD(Class, typeSize, "int"),
    FIELD(Class, defaultAlignment, "int"),
    FIELD(Class, Initialize, "void (*)(zovra::com::Module)"),
    FIELD(Class, memberOffset, "int"),
    FIELD(Class, selfWatchers, LIST),
    FIELD(Class, designerClass, "char *"),
    FIELD(Class, noExpansion, "bool"),
    FIELD(Class, defaultProperty, "char *"),
    FIELD(Class, comRedefinition, "bool"),
    FIELD(Class, count, "int"),
    FIELD(Class, isRemote, "bool"),
    FIELD(Class, internalDecl, "bool"),
    FIELD(Class, data, "void *"),
    FIELD(Class, computeSize, "bool"),
    FIELD(Class, structAlignment, "int"),
    FIELD(Class, destructionWatchOffset, "int"),
    FIELD(Class, fixed, "bool"),
    FIELD(Class, delayedCPValues, LIST),
    FIELD(Class, inheritanceAccess, "zovra::com::AccessMode"),
    FIELD(Class, fullName, "char *"),
    FIELD(Class, symbol, "void *"),
    FIELD(Class, conversions, LIST),
    FIELD(Class, templateParams, LIST),
    FIELD(Class, templateArgs, "zovra::com::ClassTemplateArgument *"),
    FIELD(Class, templateClass, CLASS),
    FIELD(Class, templatized, LIST),
    FIELD(Class, numParams, "int"),
    FIELD(Class, isInstanceClass, "bool"),
    FIELD(Class, byValueSystemClass, "bool"),
};

/* ORDER ClassTemplateArgument: a type, an expression value, or a named member. */
const RecordMember classTemplateArgumentMembers[] = {
    UNION_BEGIN,
      STRUCT_BEGIN,
        FIELD(ClassTemplateArgument, dataTypeString, "char *"),
        FIELD(ClassTemplateArgument, dataTypeClass, CLASS),
      GROUP_END,
      FIELD(ClassTemplateArgument, expression, "zovra::com::DataValue"),
      STRUCT_BEGIN,
        FIELD(ClassTemplateArgument, memberString, "char *"),
        UNION_BEGIN,
          FIELD(ClassTemplateArgument, member, "zovra::com::DataMember"),
          FIELD(ClassTemplateArgument, prop, "zovra::com::Property"),
          FIELD(ClassTemplateArgument, method, "zovra::com::Method"),
        GROUP_END,
      GROUP_END,
    GROUP_END,
};

/* ORDER ClassTemplateParameter */
const RecordMember classTemplateParameterMembers[] = {
    FIELD(ClassTemplateParameter, prev, "zovra::com::ClassTemplateParameter"),
    FIELD(ClassTemplateParameter, next, "zovra::com::ClassTemplateParameter"),
    FIELD(ClassTemplateParameter, name, "char *"),
    FIELD(ClassTemplateParameter, type, "zovra::com::TemplateParameterType"),
    UNION_BEGIN,
      FIELD(ClassTemplateParameter, dataTypeString, "char *"),
      FIELD(ClassTemplateParameter, memberType, "zovra::com::TemplateMemberType"),
    GROUP_END,
    FIELD(ClassTemplateParameter, defaultArg, "zovra::com::ClassTemplateArgument"),
    FIELD(ClassTemplateParameter, param, "void *"),
};

/* ORDER Method */
const RecordMember methodMembers[] = {
    FIELD(Method, name, "char *"),
    FIELD(Method, parent, "zovra::com::Method"),
    FIELD(Method, left, "zovra::com::Method"),
    FIELD(Method, right, "zovra::com::Method"),
    FIELD(Method, depth, "int"),
    FIELD(Method, function, "void (*)()"),
    FIELD(Method, vid, "int"),
    FIELD(Method, type, "zovra::com::MethodType"),
    FIELD(Method, _class, CLASS),
    FIELD(Method, symbol, "void *"),
    FIELD(Method, dataTypeString, "char *"),
    FIELD(Method, dataType, "void *"),
    FIELD(Method, memberAccess, "zovra::com::AccessMode"),
};

/* ORDER NameSpace */
const RecordMember nameSpaceMembers[] = {
    FIELD(NameSpace, name, "char *"),
    FIELD(NameSpace, btParent, "zovra::com::NameSpace *"),
    FIELD(NameSpace, left, "zovra::com::NameSpace *"),
    FIELD(NameSpace, right, "zovra::com::NameSpace *"),
    FIELD(NameSpace, depth, "int"),
    FIELD(NameSpace, parent, "zovra::com::NameSpace *"),
    FIELD(NameSpace, nameSpaces, TREE),
    FIELD(NameSpace, classes, TREE),
    FIELD(NameSpace, defines, TREE),
    FIELD(NameSpace, functions, TREE),
};

/* ORDER DataValue */
const RecordMember dataValueMembers[] = {
    UNION_BEGIN,
      FIELD(DataValue, c, "char"),
      FIELD(DataValue, uc, "byte"),
      FIELD(DataValue, s, "short"),
      FIELD(DataValue, us, "uint16"),
      FIELD(DataValue, i, "int"),
      FIELD(DataValue, ui, "uint"),
      FIELD(DataValue, p, "void *"),
      FIELD(DataValue, f, "float"),
      FIELD(DataValue, d, "double"),
      FIELD(DataValue, i64, "int64"),
      FIELD(DataValue, ui64, "uint64"),
    GROUP_END,
};

/* ORDER DataMember */
const RecordMember dataMemberMembers[] = {
    FIELD(DataMember, prev, "zovra::com::DataMember"),
    FIELD(DataMember, next, "zovra::com::DataMember"),
    FIELD(DataMember, name, "char *"),
    FIELD(DataMember, isProperty, "bool"),
    FIELD(DataMember, memberAccess, "zovra::com::AccessMode"),
    FIELD(DataMember, id, "int"),
    FIELD(DataMember, _class, CLASS),
    FIELD(DataMember, dataTypeString, "char *"),
    FIELD(DataMember, dataTypeClass, CLASS),
    FIELD(DataMember, dataType, "void *"),
    FIELD(DataMember, type, "zovra::com::DataMemberType"),
    FIELD(DataMember, offset, "int"),
    FIELD(DataMember, memberID, "int"),
    FIELD(DataMember, members, LIST),
    FIELD(DataMember, membersAlpha, TREE),
    FIELD(DataMember, memberOffset, "int"),
    FIELD(DataMember, structAlignment, "int"),
};

/* ORDER BitMember */
const RecordMember bitMemberMembers[] = {
    FIELD(BitMember, prev, "zovra::com::BitMember"),
    FIELD(BitMember, next, "zovra::com::BitMember"),
    FIELD(BitMember, name, "char *"),
    FIELD(BitMember, isProperty, "bool"),
    FIELD(BitMember, memberAccess, "zovra::com::AccessMode"),
    FIELD(BitMember, id, "int"),
    FIELD(BitMember, _class, CLASS),
    FIELD(BitMember, dataTypeString, "char *"),
    FIELD(BitMember, dataTypeClass, CLASS),
    FIELD(BitMember, dataType, "void *"),
    FIELD(BitMember, type, "zovra::com::DataMemberType"),
    FIELD(BitMember, size, "int"),
    FIELD(BitMember, pos, "int"),
    FIELD(BitMember, mask, "uint64"),
};

/* ORDER ClassProperty */
const RecordMember classPropertyMembers[] = {
    FIELD(ClassProperty, name, "char *"),
    FIELD(ClassProperty, parent, "zovra::com::ClassProperty"),
    FIELD(ClassProperty, left, "zovra::com::ClassProperty"),
    FIELD(ClassProperty, right, "zovra::com::ClassProperty"),
    FIELD(ClassProperty, depth, "int"),
    FIELD(ClassProperty, Set, "void (*)(zovra::com::Class, int64)"),
    FIELD(ClassProperty, Get, "int64 (*)(zovra::com::Class)"),
    FIELD(ClassProperty, dataTypeString, "char *"),
    FIELD(ClassProperty, dataType, "void *"),
    FIELD(ClassProperty, constant, "bool"),
};

/* ORDER DefinedExpression */
const RecordMember definedExpressionMembers[] = {
    FIELD(DefinedExpression, prev, "zovra::com::DefinedExpression"),
    FIELD(DefinedExpression, next, "zovra::com::DefinedExpression"),
    FIELD(DefinedExpression, name, "char *"),
    FIELD(DefinedExpression, value, "char *"),
    FIELD(DefinedExpression, nameSpace, "zovra::com::NameSpace *"),
};

/* ORDER GlobalFunction */
const RecordMember globalFunctionMembers[] = {
    FIELD(GlobalFunction, prev, "zovra::com::GlobalFunction"),
    FIELD(GlobalFunction, next, "zovra::com::GlobalFunction"),
    FIELD(GlobalFunction, name, "char *"),
    FIELD(GlobalFunction, function, "void *"),
    FIELD(GlobalFunction, module, "zovra::com::Module"),
    FIELD(GlobalFunction, nameSpace, "zovra::com::NameSpace *"),
    FIELD(GlobalFunction, dataTypeString, "char *"),
    FIELD(GlobalFunction, dataType, "void *"),
    FIELD(GlobalFunction, symbol, "void *"),
};

/* ORDER EnumClassData */
const RecordMember enumClassDataMembers[] = {
    FIELD(EnumClassData, values, LIST),
    FIELD(EnumClassData, largest, "int"),
};

/* ORDER BlockPool */
const RecordMember blockPoolMembers[] = {
    FIELD(BlockPool, first, "zovra::com::MemBlock"),
    FIELD(BlockPool, last, "zovra::com::MemBlock"),
    FIELD(BlockPool, free, "zovra::com::MemBlock"),
    FIELD(BlockPool, blockSize, "uint"),
    FIELD(BlockPool, blockSpace, "uint"),
    FIELD(BlockPool, numParts, "int"),
    FIELD(BlockPool, numBlocks, "int"),
    FIELD(BlockPool, totalSize, "uint"),
    FIELD(BlockPool, usedSpace, "uint"),
};

/* ORDER ObjectInfo */
const RecordMember objectInfoMembers[] = {
    FIELD(ObjectInfo, prev, "zovra::com::ObjectInfo"),
    FIELD(ObjectInfo, next, "zovra::com::ObjectInfo"),
    FIELD(ObjectInfo, instance, "zovra::com::Instance"),
    FIELD(ObjectInfo, name, "char *"),
    FIELD(ObjectInfo, instCode, "Instantiation"),
    FIELD(ObjectInfo, deleted, "bool"),
    FIELD(ObjectInfo, oClass, "zovra::com::ObjectInfo"),
    FIELD(ObjectInfo, instances, LIST),
    FIELD(ObjectInfo, classDefinition, "ClassDefinition"),
    FIELD(ObjectInfo, modified, "bool"),
};

/* Records published without members. */
const RecordMember noMembers[] = {GROUP_END};

/* The allocator's pool operations as methods of a BlockPool structure. */
MemBlock * BlockPool_Add(BlockPool * pool) { return pool->Add(); }
// These forwarding functions take the BlockPool pointer first so that, registered as methods of
// the structure, they receive the pool as their object; each only calls the C++ member of the same
// name.
bool BlockPool_Expand(BlockPool * pool, unsigned int numBlocks) { return pool->Expand(numBlocks); }
void BlockPool_Remove(BlockPool * pool, MemBlock * block) { pool->Remove(block); }

// Runs as the decorate step of blockPoolRecord, so the three methods are registered before the
// pool's members; the prototype texts name the pool's types by their registered names.
void AddBlockPoolMethods(Class * blockPool) {
  // The address is stored as an untyped pointer; the prototype text is what describes its return
  // type and parameters.
  eClass_AddMethod(blockPool, "Add", "zovra::com::MemBlock Add()", reinterpret_cast<void *>(BlockPool_Add),
                   publicAccess);
  eClass_AddMethod(blockPool, "Expand", "bool Expand(unsigned int numBlocks)",
                   reinterpret_cast<void *>(BlockPool_Expand), publicAccess);
  eClass_AddMethod(blockPool, "Remove", "void Remove(zovra::com::MemBlock block)",
                   reinterpret_cast<void *>(BlockPool_Remove), publicAccess);
}

/* Rounds `offset` up to a multiple of `alignment` (0 or 1: unchanged). */
int32_t AlignUp(int32_t offset, int32_t alignment) {
  // Alignments of 0 or 1 need no padding, and returning early also keeps the modulo below away
  // from a zero divisor.
  if (alignment <= 1) return offset;
  // Example: offset 13 and alignment 8 give rest 5, so the result is 13 + 3 = 16; offset 16 gives
  // rest 0 and stays 16.
  const int32_t rest = offset % alignment;
  return rest ? offset + (alignment - rest) : offset;
}

/* The anonymous member whose entries start at `entry`, up to its groupEnd; `entry` is left on
   that groupEnd. Nested groups are laid out like the compiler does: a group inside a struct
   group starts at the next offset its alignment allows. */
DataMember * BuildGroup(DataMemberType type, const RecordMember *& entry, const RecordMember * end) {
  // eMember_New makes an empty union or struct member not yet attached to anything; the entries
  // below are added into it, and the caller attaches the finished group.
  DataMember * group = eMember_New(type, publicAccess);
  if (!group) return nullptr;
  // The loop ends on this group's GROUP_END with entry left on it, so the caller's own ++entry
  // steps past it; reaching `end` first also ends it.
  for (; entry < end && entry->kind != MemberKind::groupEnd; ++entry) {
    if (entry->kind == MemberKind::field) {
      // Fields take the table's size and alignment, the same values the compiler used for the C++
      // record.
      eMember_AddDataMember(group, entry->name, entry->type, entry->size, entry->alignment, publicAccess);
      continue;
    }
    // Any entry other than a field is a nested begin here, since GROUP_END ends the loop;
    // unionBegin gives a union and structBegin a struct.
    const DataMemberType innerType = entry->kind == MemberKind::unionBegin ? unionMember : structMember;
    // ++entry moves past the begin marker so the nested call starts on its first entry; on return
    // entry is on the nested GROUP_END and the loop's ++entry resumes after it. In
    // ClassTemplateArgument this happens twice inside the outer union and once more inside its
    // second struct.
    DataMember * inner = BuildGroup(innerType, ++entry, end);
    if (!inner) continue;
    // Only a struct group advances through its members, so only there is the running offset padded
    // to the nested group's alignment; a union's members all start at its beginning. Example:
    // memberOffset 4 with a nested alignment of 8 becomes 8.
    if (type == structMember) group->memberOffset = AlignUp(group->memberOffset, inner->structAlignment);
    // The nested group is added after the padding so it lands where the compiler placed it.
    eMember_AddMember(group, inner);
  }
  return group;
}

/* Adds the table's members in order. */
void AddRecordMembers(Class * _class, const RecordMember * entry, const RecordMember * end) {
  // Walks the table once, in order; a GROUP_END met at the top level is passed over without
  // effect.
  for (; entry < end; ++entry) {
    if (entry->kind == MemberKind::field) {
      // Top-level fields go straight onto the class with the compiler's size and alignment.
      eClass_AddDataMember(_class, entry->name, entry->type, entry->size, entry->alignment, publicAccess);
    } else if (entry->kind != MemberKind::groupEnd) {
      const DataMemberType type = entry->kind == MemberKind::unionBegin ? unionMember : structMember;
      // BuildGroup leaves entry on the group's GROUP_END, so this loop's ++entry continues with
      // the row after the whole group.
      DataMember * group = BuildGroup(type, ++entry, end);
      if (!group) continue;
      // The class's running offset is padded to the group's alignment before the group is added,
      // as the compiler pads before an anonymous union or struct; for example a running offset of
      // 20 with alignment 8 becomes 24.
      _class->memberOffset = AlignUp(_class->memberOffset, group->structAlignment);
      eClass_AddMember(_class, group);
    }
  }
}

/* Every field of the table is found at its C++ offset. */
bool MembersMatch(Class * _class, const RecordMember * entry, const RecordMember * end) {
  // Starts true and only turns false; the loop goes on after a mismatch so every wrong field gets
  // its own message.
  bool match = true;
  for (; entry < end; ++entry) {
    // Markers carry no name, so only fields are looked up.
    if (entry->kind != MemberKind::field) continue;
    unsigned int offset = 0;
    // Looked up by name in the class's own module; `offset` receives the offset found for the
    // member.
    DataMember * member = eClass_FindDataMemberAndOffset(_class, entry->name, &offset, _class->module, nullptr,
                                                         nullptr);
    // A field passes only when the offset found equals its offsetof and the member's memberOffset
    // equals its sizeof. Example: a pointer field at offsetof 16 passes on a 64-bit target with
    // offset 16 and memberOffset 8; a member not found fails at once.
    if (member && offset == entry->offset && member->memberOffset == (int32_t)entry->size) continue;
    // Each mismatch is printed to standard output with the field's name and the class's full name.
    printf("error: %s of class %s does not match its declaration\n", entry->name, _class->fullName);
    match = false;
  }
  // False if any field failed; a table with no fields gives true.
  return match;
}

}  // namespace

// Property is both fixed and noExpansion; RegisterRecordClass sets the two flags only after all
// members are added.
RECORD(propertyRecord, "zovra::com::Property", noHeadClass, baseSystemAccess, Property, propertyMembers, true,
       true, nullptr);
RECORD(btNamedLinkRecord, "zovra::com::BTNamedLink", noHeadClass, baseSystemAccess, BTNamedLink,
       btNamedLinkMembers, true, false, nullptr);
// Written out without RECORD because memberCount is 0: AddRecordMembers and MembersMatch read no
// entry of noMembers, so only the size of SelfWatcher and its private access are published.
const RecordClass selfWatcherRecord{"zovra::com::SelfWatcher", noHeadClass, privateAccess, (int)sizeof(SelfWatcher),
                                    noMembers, 0, true, false, nullptr};
RECORD(subModuleRecord, "zovra::com::SubModule", noHeadClass, baseSystemAccess, SubModule, subModuleMembers, false,
       false, nullptr);
// Class is decorated with AddClassValueMethods, which runs before its long member table is added;
// like Property it is fixed and noExpansion.
RECORD(classRecord, "zovra::com::Class", noHeadClass, baseSystemAccess, Class, classMembers, true, true,
       AddClassValueMethods);
// A structClass whose whole table is one anonymous union, so all three of its alternatives start
// at the record's beginning.
RECORD(classTemplateArgumentRecord, "zovra::com::ClassTemplateArgument", structClass, baseSystemAccess,
       ClassTemplateArgument, classTemplateArgumentMembers, false, false, nullptr);
RECORD(classTemplateParameterRecord, "zovra::com::ClassTemplateParameter", noHeadClass, baseSystemAccess,
       ClassTemplateParameter, classTemplateParameterMembers, true, false, nullptr);
RECORD(methodRecord, "zovra::com::Method", noHeadClass, baseSystemAccess, Method, methodMembers, true, false,
       nullptr);
// NameSpace, like DataValue below, is registered as a structClass, unlike the noHeadClass records
// around it.
RECORD(nameSpaceRecord, "zovra::com::NameSpace", structClass, baseSystemAccess, NameSpace, nameSpaceMembers, false,
       false, nullptr);
RECORD(dataValueRecord, "zovra::com::DataValue", structClass, baseSystemAccess, DataValue, dataValueMembers, false,
       false, nullptr);
RECORD(dataMemberRecord, "zovra::com::DataMember", noHeadClass, baseSystemAccess, DataMember, dataMemberMembers,
       true, false, nullptr);
RECORD(bitMemberRecord, "zovra::com::BitMember", noHeadClass, baseSystemAccess, BitMember, bitMemberMembers, true,
       false, nullptr);
RECORD(classPropertyRecord, "zovra::com::ClassProperty", noHeadClass, baseSystemAccess, ClassProperty,
       classPropertyMembers, true, false, nullptr);
RECORD(definedExpressionRecord, "zovra::com::DefinedExpression", noHeadClass, baseSystemAccess, DefinedExpression,
       definedExpressionMembers, true, false, nullptr);
RECORD(globalFunctionRecord, "zovra::com::GlobalFunction", noHeadClass, baseSystemAccess, GlobalFunction,
       globalFunctionMembers, true, false, nullptr);
RECORD(enumClassDataRecord, "zovra::com::EnumClassData", noHeadClass, baseSystemAccess, EnumClassData,
       enumClassDataMembers, true, false, nullptr);
// Like SelfWatcher: private, fixed, and published with no members.
const RecordClass watcherRecord{"zovra::com::Watcher", noHeadClass, privateAccess, (int)sizeof(Watcher), noMembers,
                                0, true, false, nullptr};
// MemBlock and MemPart are private, memberless and not fixed.
const RecordClass memBlockRecord{"zovra::com::MemBlock", noHeadClass, privateAccess, (int)sizeof(MemBlock), noMembers,
                                 0, false, false, nullptr};
const RecordClass memPartRecord{"zovra::com::MemPart", noHeadClass, privateAccess, (int)sizeof(MemPart), noMembers,
                                0, false, false, nullptr};
// BlockPool is the only private record published with members, and besides Class the only one with
// a decorate step.
RECORD(blockPoolRecord, "zovra::com::BlockPool", structClass, privateAccess, BlockPool, blockPoolMembers, false, false,
       AddBlockPoolMethods);
RECORD(objectInfoRecord, "zovra::com::ObjectInfo", noHeadClass, baseSystemAccess, ObjectInfo, objectInfoMembers,
       false, false, nullptr);

// Registered with no base name, no class data size and no constructor or destructor; `record.size`
// is the sizeof the C++ record and `record.declMode` its declaration access.
Class * RegisterRecordClass(Module * module, const RecordClass & record) {
  Class * _class = eSystem_RegisterClass(record.type, record.name, nullptr, record.size, 0, nullptr, nullptr, module,
                                         record.declMode, publicAccess);
  // A refused class returns before decorate runs or any member is added.
  if (!_class) return nullptr;
  // decorate runs before the members, so its methods are registered first.
  if (record.decorate) record.decorate(_class);
  const RecordMember * end = record.members + record.memberCount;
  AddRecordMembers(_class, record.members, end);
  // The two flags are set only after every member has been added.
  if (record.fixed) _class->fixed = 1;
  if (record.noExpansion) _class->noExpansion = 1;
  // On a mismatch the class stays registered in the module and only the returned pointer is null;
  // the printed messages say which fields differ.
  return MembersMatch(_class, record.members, end) ? _class : nullptr;
}

}  // namespace zovra::com
