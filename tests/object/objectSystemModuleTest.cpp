/* The object-system module: the registry's records, enumerations, value classes and interface as
   another module sees them after the module's register function ran. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "object/types/dataTypes.h"
#include "object/registry/objectSystemInternal.h"
#include "object/modules/objectSystemModule.h"
#include "object/serialization/serialization.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

class ObjectSystemModuleTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    // Every test starts with the object-system module loaded statically as "zovra". Its load entry
    // registers the module and always succeeds; no unload entry is given.
    runtime = eModule_LoadStatic(
        app, "zovra", publicAccess,
        [](Module * module) {
          RegisterObjectSystemModule(module);
          return true;
        },
        nullptr);
    ASSERT_NE(runtime, nullptr);
  }

  /* As the program sees it. */
  Class * Find(const char * name) {
    Class * c = eSystem_FindClass(app, name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  Module * runtime = nullptr;
};

TEST_F(ObjectSystemModuleTest, RecordClassesHaveTheirCategoryFlagsAndMembers) {
  const struct {
    const char * name;
    ClassType type;
    int members; /* top-level entries: an anonymous union counts once */
    bool fixed;
    bool noExpansion;
  } records[] = {
      {"zovra::com::Property", noHeadClass, 22, true, true},
      {"zovra::com::BTNamedLink", noHeadClass, 6, true, false},
      {"zovra::com::SubModule", noHeadClass, 4, false, false},
      {"zovra::com::Class", noHeadClass, 54, true, true},
      {"zovra::com::ClassTemplateArgument", structClass, 1, false, false},
      {"zovra::com::ClassTemplateParameter", noHeadClass, 7, true, false},
      {"zovra::com::Method", noHeadClass, 13, true, false},
      {"zovra::com::NameSpace", structClass, 10, false, false},
      {"zovra::com::DataValue", structClass, 1, false, false},
      {"zovra::com::DataMember", noHeadClass, 17, true, false},
      {"zovra::com::BitMember", noHeadClass, 14, true, false},
      {"zovra::com::ClassProperty", noHeadClass, 10, true, false},
      {"zovra::com::DefinedExpression", noHeadClass, 5, true, false},
      {"zovra::com::GlobalFunction", noHeadClass, 9, true, false},
      {"zovra::com::EnumClassData", noHeadClass, 2, true, false},
      {"zovra::com::ObjectInfo", noHeadClass, 10, false, false},
  };
  // Checks the class type, owning module, top-level member count and the fixed and noExpansion
  // flags of each record.
  for (const auto & r : records) {
    Class * c = Find(r.name);
    if (!c) continue;
    EXPECT_EQ(c->type, r.type) << r.name;
    EXPECT_EQ(c->module, runtime) << r.name;
    EXPECT_EQ(c->membersAndProperties.count, r.members) << r.name;
    EXPECT_EQ(c->fixed != 0, r.fixed) << r.name;
    EXPECT_EQ(c->noExpansion != 0, r.noExpansion) << r.name;
  }
}

/* Each class is kept in its module-level reference; a record class only when every member landed
   on its C++ field (a mismatch would leave its reference empty). */
TEST_F(ObjectSystemModuleTest, ModuleReferencesHoldTheRegisteredClasses) {
  // Holds the class references the module's register function fills. Each must be set and equal
  // what a lookup from the runtime module finds.
  const ObjectSystemClasses & k = objectSystemClasses;
  const struct {
    Class * reference;
    const char * name;
  } references[] = {
      {k.unichar, "zovra::com::unichar"},
      {k.property, "zovra::com::Property"},
      {k.btNamedLink, "zovra::com::BTNamedLink"},
      {k.selfWatcher, "zovra::com::SelfWatcher"},
      {k.accessMode, "zovra::com::AccessMode"},
      {k.subModule, "zovra::com::SubModule"},
      {k.dataMemberType, "zovra::com::DataMemberType"},
      {k.classType, "zovra::com::ClassType"},
      {k.classRecord, "zovra::com::Class"},
      {k.templateParameterType, "zovra::com::TemplateParameterType"},
      {k.templateMemberType, "zovra::com::TemplateMemberType"},
      {k.classTemplateArgument, "zovra::com::ClassTemplateArgument"},
      {k.classTemplateParameter, "zovra::com::ClassTemplateParameter"},
      {k.methodType, "zovra::com::MethodType"},
      {k.method, "zovra::com::Method"},
      {k.importType, "zovra::com::ImportType"},
      {k.nameSpace, "zovra::com::NameSpace"},
      {k.dataValue, "zovra::com::DataValue"},
      {k.dataMember, "zovra::com::DataMember"},
      {k.bitMember, "zovra::com::BitMember"},
      {k.classProperty, "zovra::com::ClassProperty"},
      {k.definedExpression, "zovra::com::DefinedExpression"},
      {k.globalFunction, "zovra::com::GlobalFunction"},
      {k.enumClassData, "zovra::com::EnumClassData"},
      {k.watcher, "zovra::com::Watcher"},
      {k.memBlock, "zovra::com::MemBlock"},
      {k.memPart, "zovra::com::MemPart"},
      {k.blockPool, "zovra::com::BlockPool"},
      {k.platform, "zovra::com::Platform"},
      {k.objectInfo, "zovra::com::ObjectInfo"},
      {DesignerBase::_class, "zovra::com::DesignerBase"},
      {ClassDesignerBase::_class, "zovra::com::ClassDesignerBase"},
  };
  for (const auto & r : references) {
    ASSERT_NE(r.reference, nullptr) << r.name;
    EXPECT_EQ(r.reference, eSystem_FindClass(runtime, r.name)) << r.name;
  }
}

/* A record description that does not match its struct is refused, naming the member. */
struct SampleRecord {
  int32_t a;
  // b and c share storage in an anonymous union, so both sit at the same offset, right after a.
  union {
    int32_t b;
    double c;
  };
};

struct GoodSample : RuntimeClass<GoodSample> {
  static constexpr ClassDeclaration declaration{"test::Good", "", structClass, publicAccess};
  using Data = SampleRecord;
  // Describing the union with Union matches the struct. The class ends with two top-level entries
  // because the union counts once.
  static void Describe(ClassBuilder<GoodSample> & c) {
    c.Member("a", "int", &Data::a);
    c.Union([&] {
      c.Member("b", "int", &Data::b);
      c.Member("c", "double", &Data::c);
    });
  }
};

struct BadSample : RuntimeClass<BadSample> {
  static constexpr ClassDeclaration declaration{"test::Bad", "", structClass, publicAccess};
  using Data = SampleRecord;
  static void Describe(ClassBuilder<BadSample> & c) {
    c.Member("a", "int", &Data::a);
    c.Struct([&] { /* c would follow b instead of sharing its place */
                   c.Member("b", "int", &Data::b);
                   c.Member("c", "double", &Data::c);
    });
  }
};

TEST_F(ObjectSystemModuleTest, RecordDescriptionsAreCheckedAgainstTheirStructs) {
  Class * registered = RegisterRuntimeClass<GoodSample>(runtime);
  ASSERT_NE(registered, nullptr);
  // a and the union.
  EXPECT_EQ(registered->membersAndProperties.count, 2);
  // Registration errors are printed to standard output. Capturing it lets the test look for the
  // message that names member c.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RegisterRuntimeClass<BadSample>(runtime), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("error: member c of class test::Bad is at offset"),
            std::string::npos);
}

/* Registered offsets and sizes are the C++ layout of this build (pointers at their real size). */
TEST_F(ObjectSystemModuleTest, RecordMembersLieWhereTheCxxFieldsAre) {
  // Entries at offset 0 are union members that share the first bytes of their record; the table
  // expects bool members to be 4 bytes wide.
  const struct {
    const char * className;
    const char * member;
    size_t offset;
    int size;
    const char * type;
  } members[] = {
      {"zovra::com::Class", "prev", offsetof(Class, prev), (int)sizeof(void *), "zovra::com::Class"},
      {"zovra::com::Class", "methods", offsetof(Class, methods), (int)sizeof(BinaryTree), "zovra::sys::BinaryTree"},
      {"zovra::com::Class", "fullName", offsetof(Class, fullName), (int)sizeof(char *), "char *"},
      {"zovra::com::Class", "byValueSystemClass", offsetof(Class, byValueSystemClass), 4, "bool"},
      {"zovra::com::Property", "isWatchable", offsetof(Property, isWatchable), 4, "bool"},
      {"zovra::com::BitMember", "mask", offsetof(BitMember, mask), 8, "uint64"},
      {"zovra::com::ClassTemplateParameter", "memberType", offsetof(ClassTemplateParameter, memberType), 4,
       "zovra::com::TemplateMemberType"},
      {"zovra::com::ClassTemplateParameter", "defaultArg", offsetof(ClassTemplateParameter, defaultArg),
       (int)sizeof(ClassTemplateArgument), "zovra::com::ClassTemplateArgument"},
      {"zovra::com::ClassTemplateArgument", "dataTypeClass", offsetof(ClassTemplateArgument, dataTypeClass),
       (int)sizeof(void *), "zovra::com::Class"},
      {"zovra::com::ClassTemplateArgument", "expression", 0, 8, "zovra::com::DataValue"},
      {"zovra::com::ClassTemplateArgument", "method", offsetof(ClassTemplateArgument, method), (int)sizeof(void *),
       "zovra::com::Method"},
      {"zovra::com::DataValue", "d", 0, 8, "double"},
      {"zovra::com::DataValue", "us", 0, 2, "uint16"},
      {"zovra::com::NameSpace", "functions", offsetof(NameSpace, functions), (int)sizeof(BinaryTree),
       "zovra::sys::BinaryTree"},
      {"zovra::com::ObjectInfo", "modified", offsetof(ObjectInfo, modified), 4, "bool"},
  };
  for (const auto & m : members) {
    Class * c = Find(m.className);
    if (!c) continue;
    unsigned offset = 0;
    // Returns the member and writes its offset within the record. The member's memberOffset field
    // is compared with the expected size.
    DataMember * member = eClass_FindDataMemberAndOffset(c, m.member, &offset, app, nullptr, nullptr);
    ASSERT_NE(member, nullptr) << m.className << "::" << m.member;
    EXPECT_EQ(offset, m.offset) << m.className << "::" << m.member;
    EXPECT_EQ(member->memberOffset, m.size) << m.className << "::" << m.member;
    EXPECT_STREQ(member->dataTypeString, m.type) << m.className << "::" << m.member;
  }
  // Struct sizes must equal sizeof of the C++ types, and DataValue must be 8 bytes.
  EXPECT_EQ(Find("zovra::com::NameSpace")->structSize, (int)sizeof(NameSpace));
  EXPECT_EQ(Find("zovra::com::ClassTemplateArgument")->structSize, (int)sizeof(ClassTemplateArgument));
  EXPECT_EQ(Find("zovra::com::DataValue")->structSize, 8);
  EXPECT_EQ(Find("zovra::com::Class")->structSize, (int)sizeof(Class));
}

/* Private records stay in the module's private name space. */
TEST_F(ObjectSystemModuleTest, PrivateRecordsAreSeenOnlyByTheirModule) {
  for (const char * name : {"zovra::com::SelfWatcher", "zovra::com::Watcher", "zovra::com::MemBlock",
                            "zovra::com::MemPart", "zovra::com::BlockPool"}) {
    Class * c = eSystem_FindClass(runtime, name);
    ASSERT_NE(c, nullptr) << name;
    NameSpace * root = c->nameSpace;
    while (root->parent) root = root->parent;
    EXPECT_EQ(root, &runtime->module.privateNameSpace) << name;
    // The same private records cannot be found from the application.
    EXPECT_EQ(eSystem_FindClass(app, name), nullptr) << name;
  }
  Class * pool = eSystem_FindClass(runtime, "zovra::com::BlockPool");
  EXPECT_EQ(pool->type, structClass);
  // BlockPool is described in full, with 9 members and an Expand method of the given signature.
  // Watcher has no members.
  EXPECT_EQ(pool->membersAndProperties.count, 9);
  ASSERT_NE(eClass_FindMethod(pool, "Expand", runtime), nullptr);
  EXPECT_STREQ(eClass_FindMethod(pool, "Expand", runtime)->dataTypeString, "bool Expand(unsigned int numBlocks)");
  EXPECT_EQ(eSystem_FindClass(runtime, "zovra::com::Watcher")->membersAndProperties.count, 0);
}

/* The pool methods are the allocator's own operations. */
TEST_F(ObjectSystemModuleTest, BlockPoolMethodsWorkOnAPool) {
  Class * pool = eSystem_FindClass(runtime, "zovra::com::BlockPool");
  ASSERT_NE(pool, nullptr);
  // The method pointers are cast to the signatures the test assumes, then called on a pool that
  // the test owns.
  auto expand = reinterpret_cast<bool (*)(BlockPool *, unsigned)>(eClass_FindMethod(pool, "Expand", runtime)->function);
  auto add = reinterpret_cast<MemBlock * (*)(BlockPool *)>(eClass_FindMethod(pool, "Add", runtime)->function);
  auto remove =
      reinterpret_cast<void (*)(BlockPool *, MemBlock *)>(eClass_FindMethod(pool, "Remove", runtime)->function);
  // A zeroed pool with only the block size and block space set; space is the block plus its
  // header.
  BlockPool own{};
  own.blockSize = 32;
  own.blockSpace = 32 + MEMBLOCK_HEADER_SIZE;
  // One part with room for two blocks, so totalSize is 2.
  ASSERT_TRUE(expand(&own, 2));
  EXPECT_EQ(own.totalSize, 2u);
  MemBlock * first[2] = {add(&own), add(&own)};
  MemBlock * later = add(&own); /* the pool grows by a second part */
  ASSERT_TRUE(first[0] && first[1] && later);
  EXPECT_EQ(own.numParts, 2);
  EXPECT_EQ(own.numBlocks, 3);
  remove(&own, first[0]);
  remove(&own, first[1]); /* the first part is empty and mostly unused: it goes back */
  EXPECT_EQ(own.numParts, 1);
  EXPECT_EQ(own.numBlocks, 1);
  // With the last block gone, no blocks remain, but one part is kept.
  remove(&own, later);
  EXPECT_EQ(own.numBlocks, 0);
  /* A pool keeps its last part; it came from the C heap. */
  ASSERT_EQ(own.numParts, 1);
  // The remaining part is reached through own.free, whose block records its part. Its memory and
  // the part record are released separately.
  MemPart * part = own.free->part;
  std::free(part->memory);
  std::free(part);
}

/* The registry's enumerations carry the values of records.h. */
TEST_F(ObjectSystemModuleTest, EnumerationsHaveTheirValues) {
  const struct {
    const char * enumeration;
    const char * value;
    intptr_t data;
  } values[] = {
      {"zovra::com::AccessMode", "defaultAccess", defaultAccess},
      {"zovra::com::AccessMode", "baseSystemAccess", baseSystemAccess},
      {"zovra::com::DataMemberType", "structMember", structMember},
      {"zovra::com::ClassType", "noHeadClass", noHeadClass},
      {"zovra::com::ClassType", "systemClass", systemClass},
      {"zovra::com::TemplateParameterType", "expression", 2},
      {"zovra::com::TemplateMemberType", "prop", 2},
      {"zovra::com::MethodType", "virtualMethod", virtualMethod},
      {"zovra::com::ImportType", "comCheckImport", comCheckImport},
      {"zovra::com::Platform", "unknown", 0},
      {"zovra::com::Platform", "tux", 2},
      {"zovra::com::Platform", "apple", 3},
  };
  for (const auto & v : values) {
    Class * c = Find(v.enumeration);
    if (!c) continue;
    EXPECT_EQ(c->type, enumClass);
    // Scans the enum's value list; if a name occurred twice, the last match would win.
    const EnumValue * found = nullptr;
    for (auto * e = static_cast<EnumValue *>(static_cast<EnumClassData *>(c->data)->values.first); e; e = e->next)
      if (!strcmp(e->name, v.value)) found = e;
    ASSERT_NE(found, nullptr) << v.enumeration << " " << v.value;
    EXPECT_EQ(found->data, v.data) << v.value;
  }
  // count is the number of listed values and enumSize the value of the enumSize property. The two
  // differ for ClassType.
  const struct {
    const char * enumeration;
    int count;
    int64 enumSize;
  } sizes[] = {
      {"zovra::com::AccessMode", 5, 5}, {"zovra::com::ClassType", 8, 1001},          {"zovra::com::ImportType", 5, 5},
      {"zovra::com::Platform", 4, 4},   {"zovra::com::TemplateParameterType", 3, 3}, {"zovra::com::MethodType", 2, 2}};
  for (const auto & s : sizes) {
    Class * c = Find(s.enumeration);
    EXPECT_EQ(static_cast<EnumClassData *>(c->data)->values.count, s.count) << s.enumeration;
    EXPECT_EQ(eClass_GetProperty(c, "enumSize"), s.enumSize) << s.enumeration;
  }
}

TEST_F(ObjectSystemModuleTest, PlatformConvertsToAndFromItsNames) {
  Class * platform = Find("zovra::com::Platform");
  ASSERT_NE(platform, nullptr);
  const struct {
    int32_t value;
    const char * text; /* null: no text, buffer emptied */
  } toText[] = {{1, "win32"}, {2, "linux"}, {3, "apple"}, {0, nullptr}, {4, nullptr}, {-1, nullptr}};
  for (const auto & t : toText) {
    // The buffer starts non-empty so the test can see it being cleared.
    char buffer[MAX_F_STRING] = "previous";
    const char * text = CallOnGetString(platform, &t.value, buffer, nullptr, nullptr);
    if (t.text) {
      EXPECT_STREQ(text, t.text);
      EXPECT_STREQ(buffer, t.text);
    } else {
      EXPECT_EQ(text, nullptr) << t.value;
      EXPECT_STREQ(buffer, "") << t.value;
    }
  }
  const struct {
    const char * text;
    int32_t value;
  } fromText[] = {{"LINUX", 2}, {"Win32", 1}, {"apple", 3}, {"unix", 0}, {"", 0}, {"linux ", 0}};
  for (const auto & f : fromText) {
    // Starts at 99 so a failed parse must visibly write 0.
    int32_t value = 99;
    EXPECT_EQ(CallOnGetDataFromString(platform, &value, f.text), f.value != 0) << f.text;
    EXPECT_EQ(value, f.value) << f.text;
  }

  // The char * conversion property: Set parses text into a Platform and Get returns its name.
  Property * conversion = eClass_FindProperty(platform, "char *", app);
  ASSERT_NE(conversion, nullptr);
  EXPECT_EQ(conversion->conversion, 1u);
  EXPECT_EQ(reinterpret_cast<Platform (*)(const char *)>(conversion->Set)("APPLE"), Platform::apple);
  // Null text gives unknown, and unknown gives null text.
  EXPECT_EQ(reinterpret_cast<Platform (*)(const char *)>(conversion->Set)(nullptr), Platform::unknown);
  EXPECT_STREQ(reinterpret_cast<const char * (*)(Platform)>(conversion->Get)(Platform::tux), "linux");
  EXPECT_EQ(reinterpret_cast<const char * (*)(Platform)>(conversion->Get)(Platform::unknown), nullptr);

  GlobalFunction * runtimePlatform = eSystem_FindFunction(app, "zovra::com::GetRuntimePlatform");
  ASSERT_NE(runtimePlatform, nullptr);
  EXPECT_EQ(reinterpret_cast<Platform (*)()>(runtimePlatform->function)(), Platform::win32);
}

TEST_F(ObjectSystemModuleTest, UnicharIsWrittenAsUtf8) {
  Class * unicharClass = Find("zovra::com::unichar");
  ASSERT_NE(unicharClass, nullptr);
  // A unit class over uint.
  EXPECT_EQ(unicharClass->type, unitClass);
  EXPECT_STREQ(unicharClass->dataTypeString, "uint");
  const struct {
    unichar value;
    const char * utf8;
  } cases[] = {{0x20AC, "\xE2\x82\xAC"}, {0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const auto & k : cases) {
    char buffer[MAX_F_STRING];
    EXPECT_EQ(std::string(CallOnGetString(unicharClass, &k.value, buffer, nullptr, nullptr)), k.utf8) << k.value;
    unichar back = 0;
    // Text after the first character is ignored when reading.
    EXPECT_TRUE(CallOnGetDataFromString(unicharClass, &back, (std::string(k.utf8) + "rest").c_str()));
    EXPECT_EQ(back, k.value);
  }
  unichar value = 7;
  // Empty text succeeds and stores 0.
  EXPECT_TRUE(CallOnGetDataFromString(unicharClass, &value, ""));
  EXPECT_EQ(value, 0u);
}

TEST_F(ObjectSystemModuleTest, ClassConvertsToAndFromItsName) {
  Class * classClass = Find("zovra::com::Class");
  Class * method = Find("zovra::com::Method");
  ASSERT_TRUE(classClass && method);
  char buffer[MAX_F_STRING];
  // The string form is the short name, not the full name.
  EXPECT_STREQ(CallOnGetString(classClass, method, buffer, nullptr, nullptr), "Method");

  /* A class of the application's own name space is found through the application. */
  Class * appOnly =
      eSystem_RegisterClass(normalClass, "AppOnly", nullptr, 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  // The runtime module cannot see AppOnly itself, so a successful parse below must come through
  // the application.
  ASSERT_EQ(eSystem_FindClass(runtime, "AppOnly"), nullptr);
  const struct {
    const char * text;
    Class * expected;
  } cases[] = {{"zovra::com::Method", method},
               {"Method", method},
               {"int", Find("int")},
               {"AppOnly", appOnly},
               {"NoSuchClass", nullptr}};
  for (const auto & k : cases) {
    Class * found = classClass; /* overwritten, null included */
    EXPECT_EQ(CallOnGetDataFromString(classClass, &found, k.text), k.expected != nullptr) << k.text;
    EXPECT_EQ(found, k.expected) << k.text;
  }

  Property * conversion = eClass_FindProperty(classClass, "char *", app);
  ASSERT_NE(conversion, nullptr);
  EXPECT_EQ(reinterpret_cast<Class * (*)(const char *)>(conversion->Set)("zovra::com::Method"), method);
  EXPECT_STREQ(reinterpret_cast<const char * (*)(Class *)>(conversion->Get)(method), "Method");

  CallOnFree(classClass, method); /* records are not values to free */
  // Freeing through the class leaves the Method record registered.
  EXPECT_EQ(Find("zovra::com::Method"), method);
}

TEST_F(ObjectSystemModuleTest, ClassIsSerialisedAsItsFullName) {
  RegisterSerializationTypes(app);
  Instance * buffer = SerialBuffer::New();
  ASSERT_NE(buffer, nullptr);
  Class * classClass = Find("zovra::com::Class");
  Class * method = Find("zovra::com::Method");
  CallOnSerialize(classClass, method, buffer);
  CallOnSerialize(classClass, nullptr, buffer);
  SerialBuffer::Data * data = SerialBuffer::Of(buffer);
  const char expected[] = "zovra::com::Method";
  // "zovra::com::Method" has 18 characters, so sizeof expected is 19; with the lone zero written
  // for null, count is 20.
  ASSERT_EQ(data->count, sizeof expected + 1); /* the name and its zero, then a lone zero */
  EXPECT_EQ(memcmp(data->_buffer, expected, sizeof expected), 0);

  Class * read = nullptr;
  // Reads come back in write order: first the name gives Method, then the lone zero gives null,
  // overwriting the non-null starting value.
  CallOnUnserialize(classClass, &read, buffer);
  EXPECT_EQ(read, method);
  read = classClass;
  CallOnUnserialize(classClass, &read, buffer);
  EXPECT_EQ(read, nullptr);
  eInstance_Delete(buffer);
}

/* ORDER registry interface */
const char * const interfaceNames[] = {
    "log2i",
    "pow2i",
    "memswap",
    "CheckMemory",
    "eSystem_RegisterClass",
    "eClass_Unregister",
    "_strtoi64",
    "_strtoui64",
    "eSystem_FindClass",
    "DefaultFunction",
    "eClass_IsDerived",
    "eClass_AddMethod",
    "eClass_AddVirtualMethod",
    "eClass_AddProperty",
    "eClass_AddClassProperty",
    "eClass_FindClassProperty",
    "eClass_GetProperty",
    "eClass_SetProperty",
    "eClass_FindMethod",
    "eInstance_New",
    "eInstance_Evolve",
    "eInstance_Delete",
    "eClass_FindProperty",
    "eClass_FindDataMember",
    "eClass_FindDataMemberAndOffset",
    "eClass_FindDataMemberAndId",
    "eClass_FindNextMember",
    "eInstance_SetMethod",
    "eInstance_IsDerived",
    "eInstance_IncRef",
    "eInstance_DecRef",
    "eClass_Resize",
    "eClass_AddDataMember",
    "eMember_AddDataMember",
    "eMember_New",
    "eMember_AddMember",
    "eClass_AddMember",
    "eClass_AddBitMember",
    "eModule_Load",
    "eModule_LoadStrict",
    "eModule_LoadStatic",
    "eModule_Unload",
    "eEnum_AddFixedValue",
    "eEnum_AddValue",
    "eSystem_RegisterDefine",
    "eSystem_RegisterFunction",
    "eSystem_FindDefine",
    "eSystem_FindFunction",
    "eSystem_Renew",
    "eSystem_Renew0",
    "eSystem_New",
    "eSystem_New0",
    "eSystem_Delete",
    "eInstance_FireSelfWatchers",
    "eInstance_FireWatchers",
    "eProperty_Watchable",
    "eClass_DestructionWatchable",
    "eProperty_SelfWatch",
    "eInstance_Watch",
    "eInstance_WatchDestruction",
    "eInstance_StopWatching",
    "eClass_GetDesigner",
    "eInstance_GetDesigner",
    "LocateModule",
    "__zovra_COM_Initialize",
    "eClass_AddTemplateParameter",
    "eClass_DoneAddingTemplateParameters",
};

TEST_F(ObjectSystemModuleTest, TheRegistryInterfaceIsPublishedInOrder) {
  // The array must hold exactly the 67 names the runtime publishes.
  ASSERT_EQ(sizeof(interfaceNames) / sizeof(interfaceNames[0]), 67u);
  GlobalFunction * expected = eSystem_FindFunction(runtime, "zovra::com::log2i");
  ASSERT_NE(expected, nullptr);
  // The names must be consecutive functions of the runtime in the array's order. Each must be the
  // one reached through next from the previous, starting at log2i.
  for (const char * name : interfaceNames) {
    const std::string full = std::string("zovra::com::") + name;
    GlobalFunction * function = eSystem_FindFunction(runtime, full.c_str());
    ASSERT_NE(function, nullptr) << full;
    EXPECT_EQ(function, expected) << full << " out of order";
    EXPECT_NE(function->function, nullptr) << full;
    // Only DefaultFunction is hidden from the application; every other listed function is public.
    const bool isPrivate = !strcmp(name, "DefaultFunction");
    EXPECT_EQ(eSystem_FindFunction(app, full.c_str()) == nullptr, isPrivate) << full;
    /* The declaration names the function in full. */
    EXPECT_NE(strstr(function->dataTypeString, (full + "(").c_str()), nullptr) << function->dataTypeString;
    expected = function->next;
  }
  const struct {
    const char * name;
    const char * prototype;
  } prototypes[] = {
      {"zovra::com::eSystem_FindClass",
       "zovra::com::Class zovra::com::eSystem_FindClass(zovra::com::Module module, char * name)"},
      {"zovra::com::eSystem_New", "void * zovra::com::eSystem_New(uint size)"},
      {"zovra::com::__zovra_COM_Initialize",
       "zovra::com::Application zovra::com::__zovra_COM_Initialize(bool guiApp, int argc, char * argv[])"},
  };
  // Full prototypes use registry type names for Module and Class, and uint for the size.
  for (const auto & p : prototypes) EXPECT_STREQ(eSystem_FindFunction(app, p.name)->dataTypeString, p.prototype);
  // The published pointer can be called and gives the same result as a direct lookup.
  auto findClass = reinterpret_cast<Class * (*)(Module *, const char *)>(
      eSystem_FindFunction(app, "zovra::com::eSystem_FindClass")->function);
  EXPECT_EQ(findClass(app, "zovra::com::Method"), Find("zovra::com::Method"));
}

TEST_F(ObjectSystemModuleTest, OtherFunctionsAndDefines) {
  for (const char * name :
       {"zovra::com::MemoryGuard_PushLoc", "zovra::com::MemoryGuard_PopLoc", "zovra::com::SetActiveDesigner",
        "zovra::com::GetActiveDesigner", "zovra::com::eSystem_SetPoolingDisabled", "zovra::sys::UTF8Validate",
        "zovra::sys::ISO8859_1toUTF8", "zovra::sys::UTF16toUTF8", "zovra::sys::UTF16toUTF8Buffer",
        "zovra::sys::UTF8GetChar", "zovra::sys::UTF8toUTF16Buffer", "zovra::sys::UTF32toUTF8Len",
        "zovra::sys::UTF8toUTF16"})
    EXPECT_NE(eSystem_FindFunction(app, name), nullptr) << name;
  // Defines of the runtime module are visible from the application.
  DefinedExpression * null = eSystem_FindDefine(app, "zovra::com::null");
  ASSERT_NE(null, nullptr);
  EXPECT_STREQ(null->value, "((void *)0)");
  /* The surrogate offsets are the module's own. */
  DefinedExpression * lead = eSystem_FindDefine(runtime, "zovra::sys::LEAD_OFFSET");
  ASSERT_NE(lead, nullptr);
  EXPECT_STREQ(lead->value, "0xD800 - (0x10000 >> 10)");
  EXPECT_STREQ(eSystem_FindDefine(runtime, "zovra::sys::SURROGATE_OFFSET")->value, "0x10000 - (0xD800 << 10) - 0xDC00");
  // The surrogate offsets are found from the runtime module only; the application sees no
  // LEAD_OFFSET.
  EXPECT_EQ(eSystem_FindDefine(app, "zovra::sys::LEAD_OFFSET"), nullptr);
}

TEST_F(ObjectSystemModuleTest, DesignerClassesStandOnAForwardWindow) {
  Class * window = Find("zovra::gui::Window");
  Class * designer = Find("zovra::com::DesignerBase");
  Class * classDesigner = Find("zovra::com::ClassDesignerBase");
  ASSERT_TRUE(window && designer && classDesigner);
  // Window is only an internal declaration, a forward class that both designer classes take as
  // their base.
  EXPECT_EQ(window->internalDecl, 1u);
  EXPECT_EQ(designer->base, window);
  EXPECT_EQ(classDesigner->base, window);

  const char * designerSlots[] = {"FindObject",         "RenameObject",    "SelectObjectFromDesigner", "CodeAddObject",
                                  "SheetAddObject",     "AddToolBoxClass", "AddDefaultMethod",         "DeleteObject",
                                  "ObjectContainsCode", "ModifyCode",      "UpdateProperties"};
  const char * classDesignerSlots[] = {
      "Reset",        "AddObject",        "SelectObject",  "ListToolBoxClasses", "PrepareTestObject",
      "CreateObject", "PostCreateObject", "DroppedObject", "DestroyObject",      "FixProperty",
      "CreateNew"};
  const struct {
    Class * c;
    const char * const * names;
  } tables[] = {{designer, designerSlots}, {classDesigner, classDesignerSlots}};
  for (const auto & t : tables) {
    Method * first = eClass_FindMethod(t.c, t.names[0], app);
    ASSERT_NE(first, nullptr);
    // Both tables hold 11 names. Their vids must be consecutive from the first name's vid, and
    // each slot must still hold DefaultFunction in the class's _vTbl.
    for (int i = 0; i < 11; i++) {
      Method * method = eClass_FindMethod(t.c, t.names[i], app);
      ASSERT_NE(method, nullptr) << t.names[i];
      EXPECT_EQ(method->type, virtualMethod);
      EXPECT_EQ(method->vid, first->vid + i) << t.names[i];
      EXPECT_EQ(reinterpret_cast<void *>(t.c->_vTbl[method->vid]), reinterpret_cast<void *>(DefaultFunction));
    }
  }
  for (const char * name : {"classDesigner", "objectClass", "isDragging"}) {
    Property * property = eClass_FindProperty(designer, name, app);
    ASSERT_NE(property, nullptr) << name;
    EXPECT_TRUE(property->Set && property->Get) << name;
  }
  // The static property handles point at the registered properties until the module is
  // unregistered.
  EXPECT_EQ(DesignerBase::isDragging.property, eClass_FindProperty(designer, "isDragging", app));
  // Unregistering clears the handles; a second call is expected to leave them null without
  // failing.
  UnregisterObjectSystemModule();
  EXPECT_EQ(DesignerBase::isDragging.property, nullptr);
  UnregisterObjectSystemModule(); /* harmless again */
  EXPECT_EQ(DesignerBase::classDesigner.property, nullptr);
}

/* The module's registrations go away with it. */
TEST(ObjectSystemModuleRelease, ReleasingTheApplicationFreesTheModule) {
  // Counted before the application exists, so ReleaseApplication must free the whole application
  // and the module's registrations.
  const int before = LivePooledBlocks();
  Application * app = __zovra_COM_Initialize(1, 0, nullptr);
  ASSERT_NE(app, nullptr);
  Module * runtime = eModule_LoadStatic(
      app, "zovra", publicAccess,
      [](Module * module) {
        RegisterObjectSystemModule(module);
        return true;
      },
      nullptr);
  ASSERT_NE(runtime, nullptr);
  ReleaseApplication(app);
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
