/* Start-up: the Application and the root types it registers. */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

class StartupTest : public RegistryFixture {
 protected:
  // Find resolves names through eSystem_FindClass on the fixture's application, so a short name
  // such as "Module" and a qualified one such as "zovra::com::Module" are expected to reach the
  // same class.
  Class * Find(const char * name) { return eSystem_FindClass(app, name); }
};

// Each lookup, short or qualified, must give a class whose fullName is the qualified one, which
// app owns, and which sits in or under app's system name space.
TEST_F(StartupTest, RootTypesAreFoundByName) {
  const struct {
    const char * lookup;
    const char * fullName;
  } roots[] = {
      {"Application", "zovra::com::Application"},
      {"zovra::com::Module", "zovra::com::Module"},
      {"Module", "zovra::com::Module"},
      {"class", "class"},
      {"struct", "struct"},
      {"enum", "enum"},
      {"bool", "bool"},
      {"zovra::com::Instance", "zovra::com::Instance"},
  };
  for (const auto & root : roots) {
    Class * c = Find(root.lookup);
    ASSERT_NE(c, nullptr) << root.lookup;
    EXPECT_STREQ(c->fullName, root.fullName);
    // A class without a parent name space must lie in the system name space itself, as "class"
    // does. Otherwise its name space's grandparent must be the system name space. For
    // "zovra::com::Module" the name space is com, its parent is zovra, and zovra's parent is the
    // system name space.
    EXPECT_EQ(c->module, app);
    EXPECT_EQ(c->nameSpace->parent ? c->nameSpace->parent->parent : c->nameSpace, &app->app.systemNameSpace)
        << root.lookup;
  }
  EXPECT_EQ(app->_class, Find("zovra::com::Application"));
  EXPECT_EQ(app->module.application, app);
  EXPECT_EQ(app->app.isGUIApp, 1u);
  EXPECT_EQ(app->_refCount, 0);
  EXPECT_EQ(app->module.classes.count, 25); /* 7 root types and 18 basic types */
  // The three root kinds are registered as systemClass, and enum's underlying data type is int.
  for (const char * system : {"class", "struct", "enum"}) EXPECT_EQ(Find(system)->type, systemClass) << system;
  EXPECT_STREQ(Find("enum")->dataTypeString, "int");
}

// The three header members are read by walking membersAndProperties from first through next. This
// checks their order as well as their presence: _vTbl, _class and _refCount take ids -3, -2 and
// -1. Their offsets must match the C++ Instance struct, and the class's memberID stays 0.
TEST_F(StartupTest, InstanceHeaderMembersHaveNegativeIds) {
  Class * instance = Find("zovra::com::Instance");
  EXPECT_EQ(instance->isInstanceClass, 1u);
  EXPECT_EQ(instance->offset, 0);
  EXPECT_EQ(instance->structSize, INSTANCE_HEADER_SIZE);
  const struct {
    const char * name;
    const char * type;
    int id;
    size_t offset;
  } members[] = {{"_vTbl", "int (**)()", -3, offsetof(Instance, _vTbl)},
                 {"_class", "zovra::com::Class", -2, offsetof(Instance, _class)},
                 {"_refCount", "int", -1, offsetof(Instance, _refCount)}};
  DataMember * member = static_cast<DataMember *>(instance->membersAndProperties.first);
  for (const auto & m : members) {
    ASSERT_NE(member, nullptr);
    EXPECT_STREQ(member->name, m.name);
    EXPECT_STREQ(member->dataTypeString, m.type);
    EXPECT_EQ(member->id, m.id);
    EXPECT_EQ((size_t)member->offset, m.offset);
    member = member->next;
  }
  EXPECT_EQ(instance->memberID, 0);
}

TEST_F(StartupTest, StandardMethodsFillTheFirstTenSlots) {
  const char * names[] = {"OnDisplay",           "OnCompare", "OnGetString", "OnCopy",        "OnFree",
                          "OnGetDataFromString", "OnEdit",    "OnSerialize", "OnUnserialize", "OnSaveEdit"};
  // The slots line up with names index by index. OnGetString takes slot 4 although it is listed
  // third, and OnCopy and OnFree take 2 and 3.
  const int slots[] = {0, 1, 4, 2, 3, 5, 6, 7, 8, 9};
  Class * root = Find("class");
  EXPECT_EQ(root->vTblSize, 10);
  for (int i = 0; i < 10; i++) {
    Method * method = eClass_FindMethod(root, names[i], app);
    ASSERT_NE(method, nullptr) << names[i];
    EXPECT_EQ(method->vid, slots[i]) << names[i];
    EXPECT_EQ(method->type, virtualMethod);
  }
  EXPECT_STREQ(eClass_FindMethod(root, "OnGetString", app)->dataTypeString,
               "char * typed_object::OnGetString(char * tempString, void * fieldData, bool * needClass)");
  // Instance has the same table size as the root class, 10.
  EXPECT_EQ(Find("zovra::com::Instance")->vTblSize, 10);
}

// Module adds OnLoad at 10 and OnUnload at 11, so its table has 12 slots. Application inherits
// OnLoad at 10 and adds Main at 12, giving 13. OnSaveEdit is still found at 9 through the base
// chain. Load is a normalMethod and takes no slot.
TEST_F(StartupTest, ModuleAndApplicationSlotsFollowTheStandardOnes) {
  Class * module = Find("zovra::com::Module");
  Class * application = Find("Application");
  const struct {
    Class * c;
    const char * name;
    int vid;
  } cases[] = {{module, "OnLoad", 10},
               {module, "OnUnload", 11},
               {application, "OnLoad", 10},
               {application, "Main", 12},
               {application, "OnSaveEdit", 9}};
  for (const auto & k : cases) {
    Method * method = eClass_FindMethod(k.c, k.name, app);
    ASSERT_NE(method, nullptr) << k.name;
    EXPECT_EQ(method->vid, k.vid) << k.name;
  }
  EXPECT_EQ(module->vTblSize, 12);
  EXPECT_EQ(application->vTblSize, 13);
  Method * load = eClass_FindMethod(module, "Load", app);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->type, normalMethod);
  EXPECT_EQ(application->base, module);
  EXPECT_EQ(module->count, 1);
  EXPECT_EQ(application->count, 1);
  EXPECT_TRUE(module->fixed && application->fixed);
}

/* The registered layout of Module and Application is the C++ structs' layout. */
TEST_F(StartupTest, ModuleDataMatchesItsStruct) {
  // The layouts chain end to end. Module's data starts right after the instance header, and
  // Application's data starts where sizeof(Module) ends.
  Class * module = Find("zovra::com::Module");
  Class * application = Find("Application");
  EXPECT_EQ(module->offset, INSTANCE_HEADER_SIZE);
  EXPECT_EQ(module->structSize, (int)sizeof(Module));
  EXPECT_EQ(application->offset, (int)sizeof(Module));
  EXPECT_EQ(application->structSize, (int)sizeof(Application));
  const struct {
    Class * c;
    const char * name;
    size_t offset;
  } members[] = {
      {module, "application", offsetof(ModuleData, application)},
      {module, "modules", offsetof(ModuleData, modules)},
      {module, "name", offsetof(ModuleData, name)},
      {module, "importType", offsetof(ModuleData, importType)},
      {module, "origImportType", offsetof(ModuleData, origImportType)},
      {module, "publicNameSpace", offsetof(ModuleData, publicNameSpace)},
      {application, "argv", offsetof(ApplicationData, argv)},
      {application, "isGUIApp", offsetof(ApplicationData, isGUIApp)},
      {application, "allModules", offsetof(ApplicationData, allModules)},
      {application, "systemNameSpace", offsetof(ApplicationData, systemNameSpace)},
  };
  for (const auto & m : members) {
    unsigned offset = 0;
    // The offset written back is compared with offsetof inside ModuleData or ApplicationData. It
    // must therefore be relative to the class's own data block, not to the start of the whole
    // object.
    DataMember * member = eClass_FindDataMemberAndOffset(m.c, m.name, &offset, app, nullptr, nullptr);
    ASSERT_NE(member, nullptr) << m.name;
    EXPECT_EQ(offset, m.offset) << m.name;
  }
  // These counts cover every member and property of each class, not only the six and four entries
  // checked above, so registering one more changes them.
  EXPECT_EQ(module->membersAndProperties.count, 14);
  EXPECT_EQ(application->membersAndProperties.count, 7);
}

// bool is an enum class with base "enum" and data type uint. Its values are listed true (1) first,
// then false (0). Its enumSize of 2 is one past the largest value, 1.
TEST_F(StartupTest, BoolHasTrueThenFalse) {
  Class * boolClass = Find("bool");
  EXPECT_EQ(boolClass->type, enumClass);
  EXPECT_STREQ(boolClass->dataTypeString, "uint");
  EXPECT_EQ(boolClass->base, Find("enum"));
  EnumClassData * data = static_cast<EnumClassData *>(boolClass->data);
  ASSERT_EQ(data->values.count, 2);
  EnumValue * first = static_cast<EnumValue *>(data->values.first);
  EXPECT_STREQ(first->name, "true");
  EXPECT_EQ(first->data, 1);
  EXPECT_STREQ(first->next->name, "false");
  EXPECT_EQ(first->next->data, 0);
  EXPECT_EQ(eClass_GetProperty(boolClass, "enumSize"), 2);
}

TEST_F(StartupTest, EnumSizeIsOnePastTheLargestValue) {
  // Five is registered with no values and no base name, so its enumSize starts at 0.
  Class * five =
      eSystem_RegisterClass(enumClass, "Five", nullptr, 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(eClass_GetProperty(five, "enumSize"), 0);
  // The values are added without explicit numbers. For the size to reach 5, the largest value
  // added must be 4.
  for (const char * name : {"zero", "one", "two", "three", "four"}) eEnum_AddValue(five, name);
  EXPECT_EQ(eClass_GetProperty(five, "enumSize"), 5);
  ClassProperty * enumSize = eClass_FindClassProperty(five, "enumSize");
  ASSERT_NE(enumSize, nullptr);
  // enumSize is a constant class property with no setter, so it can only change through the values
  // added.
  EXPECT_EQ(enumSize->constant, 1u);
  EXPECT_EQ(enumSize->Set, nullptr);
}

TEST_F(StartupTest, ModulesAreMadeThroughTheModuleClass) {
  // NewModule creates the module as an instance of the Module class, holding one reference. It is
  // put at the head of app's allModules list, and its public class tree compares keys as strings.
  Module * module = NewModule(app, "extra");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->_class, Find("zovra::com::Module"));
  EXPECT_EQ(module->_refCount, 1);
  EXPECT_EQ(module->module.publicNameSpace.classes.CompareKey, BinaryTree::CompareString);
  EXPECT_EQ(app->app.allModules.first, module);
  // The class is registered in the new module under "extra::Thing", yet the application finds it
  // by the short name "Thing".
  Class * c = eSystem_RegisterClass(normalClass, "extra::Thing", nullptr, 4, 0, nullptr, nullptr, module, publicAccess,
                                    publicAccess);
  EXPECT_EQ(eSystem_FindClass(app, "Thing"), c);
}

/* ORDER registration of the C runtime functions (the defines come after strstr). */
const char * const cRuntimeNames[] = {
    "sin",        "sinh",        "cosh",     "tanh",    "sqrt",     "cos",       "tan",     "atan2",   "asin",
    "acos",       "atan",        "pow",      "fmod",    "fabs",     "log",       "log10",   "ceil",    "floor",
    "exp",        "qsort",       "strtod",   "strtol",  "system",   "atoi",      "atof",    "tolower", "toupper",
    "isdigit",    "memset",      "getenv",   "rename",  "strlen",   "strcat",    "strncat", "strchr",  "strstr",
    "strcasecmp", "strncasecmp", "strcmp",   "strncmp", "strlwr",   "strupr",    "strcpy",  "strncpy", "memcpy",
    "memmove",    "sprintf",     "snprintf", "printf",  "vsprintf", "vsnprintf", "puts",    "fputs",   "isalnum",
    "isspace",    "isalpha",     "islower",  "isupper", "isprint",  "strtoul",
};

// Starting from "sin", each name must be the next of the previous function, so the table has to
// follow registration order exactly. The size assertion makes any added or dropped name fail here
// first.
TEST_F(StartupTest, CRuntimeFunctionsAreFoundByPlainNameInOrder) {
  ASSERT_EQ(sizeof(cRuntimeNames) / sizeof(cRuntimeNames[0]), 60u);
  GlobalFunction * expected = eSystem_FindFunction(app, "sin");
  ASSERT_NE(expected, nullptr);
  for (const char * name : cRuntimeNames) {
    GlobalFunction * function = eSystem_FindFunction(app, name);
    ASSERT_NE(function, nullptr) << name;
    EXPECT_EQ(function, expected) << name << " out of order";
    EXPECT_NE(function->function, nullptr) << name;
    EXPECT_EQ(function->module, app);
    EXPECT_EQ(function->nameSpace, &app->app.systemNameSpace) << name;
    expected = function->next;
  }
  const struct {
    const char * name;
    const char * prototype;
  } prototypes[] = {
      {"sin", "double sin(Angle number)"},
      {"qsort", "void qsort(void *, uintsize, uintsize, int (*)(void *, void *))"},
      {"strtod", "double strtod(char*, char**)"},
      {"rename", "int rename(const char *oldpath, const char *newpath)"},
      {"vsnprintf", "int vsnprintf(char*, uintsize, const char*, __builtin_va_list)"},
      {"strtoul", "unsigned long strtoul(const char * nptr, char ** endptr, int base)"},
  };
  // Prototypes are compared as exact strings, including parameter names and spacing.
  for (const auto & p : prototypes) EXPECT_STREQ(eSystem_FindFunction(app, p.name)->dataTypeString, p.prototype);
}

// The three defines must be chained by next in this order, each with its exact value text and
// placed in the system name space.
TEST_F(StartupTest, CRuntimeDefinesFollowStrstr) {
  const struct {
    const char * name;
    const char * value;
  } defines[] = {{"fstrcmp", "(GetRuntimePlatform() == win32) ? strcmpi : strcmp"},
                 {"strcmpi", "strcasecmp"},
                 {"strnicmp", "strncasecmp"}};
  DefinedExpression * expected = eSystem_FindDefine(app, "fstrcmp");
  ASSERT_NE(expected, nullptr);
  for (const auto & d : defines) {
    DefinedExpression * define = eSystem_FindDefine(app, d.name);
    ASSERT_NE(define, nullptr) << d.name;
    EXPECT_EQ(define, expected) << d.name << " out of order";
    EXPECT_STREQ(define->value, d.value);
    EXPECT_EQ(define->nameSpace, &app->app.systemNameSpace);
    expected = define->next;
  }
}

/* The renamed bindings behave as their registered names promise. */
TEST_F(StartupTest, CRuntimeFunctionsAreBoundToWorkingBodies) {
  // Each binding is cast to its C signature and called, so a function registered under one name
  // but bound to another body shows up as a wrong result.
  auto find = [this](const char * name) { return eSystem_FindFunction(app, name)->function; };
  auto strcasecmpFn = reinterpret_cast<int (*)(const char *, const char *)>(find("strcasecmp"));
  auto strncasecmpFn = reinterpret_cast<int (*)(const char *, const char *, size_t)>(find("strncasecmp"));
  auto strlwrFn = reinterpret_cast<char * (*)(char *)>(find("strlwr"));
  auto struprFn = reinterpret_cast<char * (*)(char *)>(find("strupr"));
  auto snprintfFn = reinterpret_cast<int (*)(char *, size_t, const char *, ...)>(find("snprintf"));
  auto sqrtFn = reinterpret_cast<double (*)(double)>(find("sqrt"));
  auto strchrFn = reinterpret_cast<char * (*)(const char *, int)>(find("strchr"));

  EXPECT_EQ(strcasecmpFn("Hello", "hELLO"), 0);
  EXPECT_LT(strcasecmpFn("apple", "Banana"), 0);
  EXPECT_EQ(strncasecmpFn("ABCdef", "abcXYZ", 3), 0);
  EXPECT_NE(strncasecmpFn("ABCdef", "abcXYZ", 4), 0);
  char text[] = "MiXeD 1";
  // strlwr and strupr rewrite text in place and return it, so the second call sees the lowered
  // text.
  EXPECT_STREQ(strlwrFn(text), "mixed 1");
  EXPECT_STREQ(struprFn(text), "MIXED 1");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(snprintfFn(buffer, sizeof buffer, "%d", 123456), -1); /* cut, without its zero */
  // memcmp checks all four bytes because the cut output has no terminator to stop a string
  // compare.
  EXPECT_EQ(memcmp(buffer, "1234", 4), 0);
  // The square root of 2.25 is exactly 1.5, so an exact double comparison is sound here.
  EXPECT_EQ(sqrtFn(2.25), 1.5);
  const char * found = "a=b";
  EXPECT_EQ(strchrFn(found, '='), found + 1);
}

/* Releasing the Application releases its modules, classes, names and name spaces. */
TEST(StartupRelease, ReleasingTheApplicationFreesTheRegistry) {
  // This test builds and releases its own application, outside the fixture, so the pooled block
  // count is compared against the count taken before start-up.
  const int before = LivePooledBlocks();
  Application * app = __zovra_COM_Initialize(1, 0, nullptr);
  ASSERT_NE(app, nullptr);
  Module * module = NewModule(app, "extra");
  ASSERT_NE(module, nullptr);
  // The registrations use an unregistered base name, a function with no body and a define with
  // baseSystemAccess. All of their storage must be returned by ReleaseApplication for the count to
  // match.
  Class * c = eSystem_RegisterClass(normalClass, "extra::Thing", "Missing", 4, 0, nullptr, nullptr, module,
                                    publicAccess, publicAccess);
  ASSERT_NE(c, nullptr);
  eSystem_RegisterFunction("extra::f", "void f()", nullptr, module, publicAccess);
  eSystem_RegisterDefine("extra::d", "1", app, baseSystemAccess);
  ReleaseApplication(app);
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
