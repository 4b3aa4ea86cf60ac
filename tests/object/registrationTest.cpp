/* Class registration: categories and layout, forward declarations, redefinitions, functions,
   defines, enumeration values, derivation tests and unregistering. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/registry/registryInternal.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

// The typeSize expected for classes held through a pointer, such as the normal and no-head rows
// below: 8 on a 64-bit build and 4 on a 32-bit one.
constexpr int PTR = (int)sizeof(void *);
// The dataTypeString every normal class is expected to report, whatever its own name: both Shape
// and Circle expect it.
const char INSTANCE_TEXT[] = "struct __zovraNameSpace__zovra__com__Instance";

/* Number classes take their typeSize from the basic types, which start-up registers. */
class RegistrationTest : public RegistryFixture {
 protected:
  // Passes 0 and two nulls for the arguments between size and module, falls back to the fixture's
  // application when no module is given, and always passes publicAccess last, so only declMode
  // varies between tests.
  Class * Register(ClassType type, const char * name, const char * base, int size, Module * module = nullptr,
                   AccessMode declMode = publicAccess) {
    return eSystem_RegisterClass(type, name, base, size, 0, nullptr, nullptr, module ? module : app, declMode,
                                 publicAccess);
  }
  // Looks a name up as the application sees it; null means nothing by that name is visible from
  // app.
  Class * Find(const char * name) { return eSystem_FindClass(app, name); }
};

/* The layout each category gets, registered in table order (later rows derive from earlier). */
TEST_F(RegistrationTest, CategoriesLayOutAsTheirKind) {
  // One row per registration: what is asked (type, name, base, size) and the layout expected back.
  // A null dataTypeString means the class must report none.
  struct Case {
    ClassType type;
    const char * name;
    const char * base;
    int size;
    ClassType expectedType;
    int offset, structSize, typeSize;
    const char * dataTypeString;
    const char * expectedBase;
  } cases[] = {
      {normalClass, "Shape", "", 8, normalClass, INSTANCE_HEADER_SIZE, INSTANCE_HEADER_SIZE + 8, PTR, INSTANCE_TEXT,
       "Instance"},
      {normalClass, "Circle", "Shape", 4, normalClass, INSTANCE_HEADER_SIZE + 8, INSTANCE_HEADER_SIZE + 12, PTR,
       INSTANCE_TEXT, "Shape"},
      {structClass, "Point", nullptr, 8, structClass, 0, 8, 8, "Point", "struct"},
      {structClass, "Point3", "Point", 4, structClass, 0, 12, 12, "Point", "Point"},
      {bitClass, "Flags", "uint", 0, bitClass, 0, 0, 4, "uint", "class"},
      {bitClass, "Bits", nullptr, 0, bitClass, 0, 0, 4, "unsigned int", "class"},
      {unitClass, "Meters", nullptr, 0, unitClass, 0, 0, 4, "int", "class"},
      {enumClass, "Color", nullptr, 0, enumClass, 0, 0, 4, "int", "enum"},
      {enumClass, "Small", "uint", 0, enumClass, 0, 0, 4, "uint", "enum"},
      {noHeadClass, "Block", nullptr, 16, noHeadClass, 0, 16, PTR, "void *", "class"},
      {noHeadClass, "Block2", "Block", 8, noHeadClass, 16, 24, PTR, "void *", "Block"},
      {systemClass, "MySys", nullptr, 0, systemClass, 0, 0, 0, nullptr, "class"},
  };
  // Worked numbers. Shape gets offset INSTANCE_HEADER_SIZE and structSize header+8. Circle starts
  // where Shape ends, so its offset is header+8 and its structSize header+12. Point3 keeps offset
  // 0, and its structSize and typeSize are 8+4 = 12.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    // Rows are registered in table order, so each base is complete before its derived row. Moving
    // a row above its base would make that base a forward declaration instead.
    Class * _class = Register(c.type, c.name, c.base, c.size);
    ASSERT_NE(_class, nullptr);
    EXPECT_EQ(_class->type, c.expectedType);
    EXPECT_EQ(_class->offset, c.offset);
    EXPECT_EQ(_class->structSize, c.structSize);
    EXPECT_EQ(_class->typeSize, c.typeSize);
    if (c.dataTypeString)
      EXPECT_STREQ(_class->dataTypeString, c.dataTypeString);
    else
      EXPECT_EQ(_class->dataTypeString, nullptr);
    // Every category is expected to get a base, even with a null or empty one given. Those get a
    // default named by the category: "Instance", "struct", "class" or "enum".
    ASSERT_NE(_class->base, nullptr);
    EXPECT_STREQ(_class->base->name, c.expectedBase);
    EXPECT_STREQ(_class->name, c.name);
    EXPECT_EQ(_class->module, app);
    EXPECT_EQ(Find(c.name), _class);
  }
  // Point3's own members start after Point's 8 bytes, although its offset stays 0.
  EXPECT_EQ(Find("Point3")->memberOffset, 8);
  // An enum with no values starts with largest at -1, so its first plain value comes out as 0.
  EXPECT_EQ(static_cast<EnumClassData *>(Find("Color")->data)->largest, -1);
  EXPECT_TRUE(Find("Block")->computeSize == 0 && Find("Flags")->computeSize == 1);
}

/* The category a class ends up with, given the one asked for and its base's. */
TEST_F(RegistrationTest, CategoryFollowsTheBase) {
  // One base of each category, registered before the cases derive from them.
  Register(structClass, "S", nullptr, 4);
  Register(noHeadClass, "H", nullptr, 4);
  Register(normalClass, "N", nullptr, 4);
  Register(enumClass, "E", nullptr, 0);
  Register(bitClass, "B", nullptr, 0);
  // The rows show the base's category mostly winning. A struct over a normal base becomes normal.
  // Anything over a no-head, enum or bit base takes that category. A normal class asked over a
  // struct base becomes no-head.
  struct Case {
    ClassType asked;
    const char * base;
    ClassType expected;
  } cases[] = {
      {normalClass, "S", noHeadClass}, {structClass, "S", structClass}, {structClass, "H", noHeadClass},
      {normalClass, "H", noHeadClass}, {structClass, "N", normalClass}, {normalClass, "E", enumClass},
      {noHeadClass, "B", bitClass},    {unitClass, "N", normalClass},   {enumClass, "E", enumClass},
  };
  // Each case gets a fresh name, Derived0 to Derived8, because a reused name would be refused as a
  // redefinition.
  int n = 0;
  for (const Case & c : cases) {
    const std::string name = "Derived" + std::to_string(n++);
    SCOPED_TRACE(name + " over " + c.base);
    Class * _class = Register(c.asked, name.c_str(), c.base, 4);
    ASSERT_NE(_class, nullptr);
    EXPECT_EQ(_class->type, c.expected);
  }
}

/* A derived class registered before its base: the base is declared, then completed in place. */
TEST_F(RegistrationTest, ForwardDeclaredBaseIsCompletedInPlace) {
  // Base is not registered yet, so registering Derived creates a placeholder for it, marked with
  // internalDecl 1.
  Class * derived = Register(normalClass, "Derived", "Base", 8);
  ASSERT_NE(derived, nullptr);
  Class * declared = derived->base;
  ASSERT_NE(declared, nullptr);
  EXPECT_STREQ(declared->name, "Base");
  EXPECT_EQ(declared->internalDecl, 1u);
  EXPECT_EQ(derived->internalDecl, 0u);
  // Derived's offset is taken from the placeholder's structSize as it stands now.
  EXPECT_EQ(derived->offset, declared->structSize);

  // Registering Base is expected to fill in the same placeholder object. That keeps derived->base
  // valid, and Derived's layout is recomputed: offset header+40, structSize header+48.
  Class * base = Register(normalClass, "Base", nullptr, 40);
  EXPECT_EQ(base, declared);
  EXPECT_EQ(base->internalDecl, 0u);
  EXPECT_EQ(Find("Base"), base);
  EXPECT_EQ(base->derivatives.count, 1);
  EXPECT_EQ(derived->base, base);
  EXPECT_EQ(derived->offset, base->structSize);
  EXPECT_EQ(derived->offset, INSTANCE_HEADER_SIZE + 40);
  EXPECT_EQ(derived->structSize, derived->offset + 8);
}

/* Completing a declared base with a base of its own renumbers the derived class's members and
   opens the new base's virtual slots before the derived class's own. */
TEST_F(RegistrationTest, CompletedBaseShiftsIdsAndSlots) {
  // Parent's two members take ids 0 and 1. Its one virtual method takes slot 10, the first after
  // the slots a new normal class starts with.
  Class * parent = Register(normalClass, "Parent", nullptr, 8);
  eClass_AddDataMember(parent, "p1", "int", 4, 4, publicAccess);
  eClass_AddDataMember(parent, "p2", "int", 4, 4, publicAccess);
  Method * extra = eClass_AddVirtualMethod(parent, "Extra", "void Extra()", nullptr, publicAccess);
  ASSERT_NE(extra, nullptr);
  ASSERT_EQ(extra->vid, 10);

  // Middle is only a placeholder here, with no members and no virtuals. So Child's own member gets
  // id 0 and its own virtual gets slot 10.
  Class * derived = Register(normalClass, "Child", "Middle", 8);
  DataMember * own = eClass_AddDataMember(derived, "c", "int", 4, 4, publicAccess);
  // Unary + turns the captureless lambda into a plain function pointer. Its address is then
  // recognisable in the table later.
  auto ownFunction = reinterpret_cast<void *>(+[]() {});
  Method * ownVirtual = eClass_AddVirtualMethod(derived, "Own", "void Own()", ownFunction, publicAccess);
  ASSERT_NE(ownVirtual, nullptr);
  ASSERT_EQ(ownVirtual->vid, 10);
  ASSERT_EQ(own->id, 0);

  // Completing Middle over Parent shifts Child. Parent's two members move Child's member from id 0
  // to 2, so startMemberID is 2 and memberID 3. Parent's Extra takes slot 10, pushing Own to 11
  // and the table to 12. Slot 10 is copied from Parent's table.
  Class * middle = Register(normalClass, "Middle", "Parent", 4);
  ASSERT_EQ(derived->base, middle);
  EXPECT_EQ(own->id, 2);
  EXPECT_EQ(derived->startMemberID, 2);
  EXPECT_EQ(derived->memberID, 3);
  EXPECT_EQ(derived->vTblSize, 12);
  EXPECT_EQ(ownVirtual->vid, 11);
  EXPECT_EQ(derived->_vTbl[11], reinterpret_cast<Function>(ownFunction));
  EXPECT_EQ(derived->_vTbl[10], parent->_vTbl[10]);
  EXPECT_EQ(derived->offset, middle->structSize);
}

TEST_F(RegistrationTest, QualifiedNamesAreFoundByEveryForm) {
  // Both "::" and "." separate name components here. The class's name is the last component, while
  // fullName keeps the string as given.
  Class * c = Register(normalClass, "a::b.C", nullptr, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "C");
  EXPECT_STREQ(c->fullName, "a::b.C");
  struct Case {
    const char * name;
    bool found;
  } cases[] = {{"a::b::C", true}, {"a.b.C", true},    {"C", true},       {"a::C", true},
               {"x::C", false},   {"a::x::C", false}, {"a::b::", false}, {"b::C", false}};
  for (const Case & k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Find(k.name), k.found ? c : nullptr);
  }
  // C sits in namespace b inside a, which sits in the application's public namespace, so two
  // parent steps reach it.
  EXPECT_EQ(c->nameSpace->parent->parent, &app->module.publicNameSpace);
  // A name ending in a separator has no class component and is refused.
  EXPECT_EQ(Register(normalClass, "a::", nullptr, 0), nullptr);
}

TEST_F(RegistrationTest, TemplateArgumentsStayInOneComponent) {
  // The "::" inside the angle brackets is not treated as a separator. The whole string stays one
  // name in the public namespace, and no child namespace is created.
  Class * map = Register(normalClass, "Map<a::K, V>", nullptr, 0);
  ASSERT_NE(map, nullptr);
  EXPECT_STREQ(map->name, "Map<a::K, V>");
  EXPECT_EQ(map->nameSpace, &app->module.publicNameSpace);
  EXPECT_EQ(app->module.publicNameSpace.nameSpaces.root, nullptr);
  EXPECT_EQ(Find("Map<a::K, V>"), map);
  /* Not registered, and no instantiation is made from a template yet. */
  EXPECT_EQ(Find("Map<a::K, W>"), nullptr);
}

// With the default public declMode, a second registration under a taken name returns null. The
// first class keeps its type and size.
TEST_F(RegistrationTest, RedefinitionIsReportedOnceAndRefused) {
  Class * first = Register(normalClass, "Twice", nullptr, 8);
  ASSERT_NE(first, nullptr);
  // The output is captured to check that exactly one error line is printed.
  testing::internal::CaptureStdout();
  Class * second = Register(structClass, "Twice", nullptr, 20);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(output, "error: Redefinition of class Twice\n");
  EXPECT_EQ(first->type, normalClass);
  EXPECT_EQ(first->structSize, INSTANCE_HEADER_SIZE + 8);
  EXPECT_EQ(first->comRedefinition, 0u);
  EXPECT_EQ(Find("Twice"), first);
}

TEST_F(RegistrationTest, BaseSystemRedefinitionMarksTheClass) {
  // With baseSystemAccess, registering the name again returns the existing class silently and sets
  // comRedefinition. The first size stays: header+8, not header+16.
  Class * first = Register(normalClass, "Shared", nullptr, 8, nullptr, baseSystemAccess);
  testing::internal::CaptureStdout();
  Class * again = Register(normalClass, "Shared", nullptr, 16, nullptr, baseSystemAccess);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->comRedefinition, 1u);
  EXPECT_EQ(first->structSize, INSTANCE_HEADER_SIZE + 8);
  // Once the class is marked as redefined, adding a method to it gives null.
  EXPECT_EQ(eClass_AddMethod(first, "Later", "void Later()", nullptr, publicAccess), nullptr);
}

// Plain values take largest+1. A fixed value raises largest only when it is bigger: ten makes it
// 10, five leaves it, so next gets 11. A duplicate name returns -1, a duplicate fixed value is
// dropped, and a class that is not an enum gives -1.
TEST_F(RegistrationTest, EnumValuesCountOnFromTheLargest) {
  Class * color = Register(enumClass, "Color", nullptr, 0);
  EXPECT_EQ(eEnum_AddValue(color, "red"), 0);
  EXPECT_EQ(eEnum_AddValue(color, "green"), 1);
  EXPECT_EQ(eEnum_AddValue(color, "blue"), 2);
  eEnum_AddFixedValue(color, "ten", 10);
  eEnum_AddFixedValue(color, "five", 5);
  EXPECT_EQ(eEnum_AddValue(color, "next"), 11);
  EXPECT_EQ(eEnum_AddValue(color, "red"), -1);
  eEnum_AddFixedValue(color, "blue", 50); /* duplicate: ignored */
  EXPECT_EQ(eEnum_AddValue(Register(normalClass, "NotEnum", nullptr, 0), "x"), -1);

  const struct {
    const char * name;
    int value;
  } expected[] = {{"red", 0}, {"green", 1}, {"blue", 2}, {"ten", 10}, {"five", 5}, {"next", 11}};
  EnumClassData * data = static_cast<EnumClassData *>(color->data);
  EXPECT_EQ(data->largest, 11);
  ASSERT_EQ(data->values.count, 6);
  // Values are listed in the order they were added, not by value: five comes after ten.
  EnumValue * value = static_cast<EnumValue *>(data->values.first);
  for (const auto & e : expected) {
    EXPECT_STREQ(value->name, e.name);
    EXPECT_EQ(value->data, e.value);
    value = value->next;
  }

  Class * more = Register(enumClass, "MoreColor", "Color", 0);
  ASSERT_EQ(more->base, color);
  // A derived enum counts on from its base's largest, 11, so extra gets 12.
  EXPECT_EQ(eEnum_AddValue(more, "extra"), 12);
}

TEST_F(RegistrationTest, StaticFunctionsAreNamedWhole) {
  auto body = reinterpret_cast<void *>(+[]() {});
  // A static function keeps its name whole ("a::f") in the private namespace, with no child
  // namespace made. It is still appended to the module's function list.
  GlobalFunction * f = eSystem_RegisterFunction("a::f", "void f()", body, app, staticAccess);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->name, "a::f");
  EXPECT_EQ(f->nameSpace, &app->module.privateNameSpace);
  EXPECT_EQ(app->module.privateNameSpace.nameSpaces.root, nullptr);
  EXPECT_EQ(NamedLink_Find(app->module.privateNameSpace.functions, "a::f"), f);
  EXPECT_EQ(app->module.functions.last, f);

  // A public function is found by its full name and its bare name. "b.g" names the same function
  // and is refused, and "b::" has no name and is refused.
  GlobalFunction * g = eSystem_RegisterFunction("b::g", "int g(int)", body, app, publicAccess);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(eSystem_FindFunction(app, "b::g"), g);
  EXPECT_EQ(eSystem_FindFunction(app, "g"), g);
  EXPECT_STREQ(g->dataTypeString, "int g(int)");
  EXPECT_EQ(g->function, body);
  EXPECT_EQ(g->module, app);
  EXPECT_EQ(eSystem_RegisterFunction("b.g", "int g(int)", body, app, publicAccess), nullptr);
  EXPECT_EQ(eSystem_RegisterFunction("b::", "void ()", body, app, publicAccess), nullptr);
}

TEST_F(RegistrationTest, DefinesAreFoundByName) {
  // Defines are found the same way, by full and short name. A second define under the same name is
  // refused even with another value. Defines are kept apart from functions, as the FindFunction
  // call with "limit" shows.
  DefinedExpression * limit = eSystem_RegisterDefine("zz::limit", "10", app, publicAccess);
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(eSystem_FindDefine(app, "zz::limit"), limit);
  EXPECT_EQ(eSystem_FindDefine(app, "limit"), limit);
  EXPECT_STREQ(limit->value, "10");
  EXPECT_STREQ(limit->name, "zz::limit");
  EXPECT_EQ(eSystem_RegisterDefine("zz::limit", "11", app, publicAccess), nullptr);
  EXPECT_EQ(eSystem_FindDefine(app, "zz::other"), nullptr);
  EXPECT_EQ(eSystem_FindFunction(app, "limit"), nullptr);
}

TEST_F(RegistrationTest, IsDerivedFollowsTheChain) {
  Class * base = Register(normalClass, "Base", nullptr, 4);
  Class * derived = Register(normalClass, "Derived", "Base", 4);
  Class * other = Register(normalClass, "Other", nullptr, 4);
  // A second module, so that a second, distinct Number class can be registered privately.
  Module * module = NewModule(app, "other");
  Class * intHere = Register(systemClass, "Number", nullptr, 0);
  Class * intThere = Register(systemClass, "Number", nullptr, 0, module, privateAccess);
  ASSERT_NE(intThere, nullptr);
  ASSERT_NE(intThere, intHere);
  Class * instance = Find("zovra::com::Instance");
  struct Case {
    Class * c;
    Class * from;
    bool expected;
  } cases[] = {
      {derived, derived, true}, {derived, base, true},     {base, derived, false},
      {nullptr, base, false},   {base, nullptr, false},    {nullptr, nullptr, true},
      {derived, other, false},  {derived, instance, true}, {intThere, intHere, true},
  };
  // A class counts as derived from itself, and null from null gives true. Null paired with a class
  // gives false. Every normal class derives from Instance. The two same-named Number classes from
  // different modules are expected to count as derived.
  for (const Case & k : cases)
    EXPECT_EQ(eClass_IsDerived(k.c, k.from), k.expected)
        << (k.c ? k.c->name : "null") << " from " << (k.from ? k.from->name : "null");

  // The instance form checks the instance's class, and a null instance gives false.
  Instance * object = eInstance_New(derived);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(eInstance_IsDerived(object, base));
  EXPECT_TRUE(eInstance_IsDerived(object, derived));
  EXPECT_FALSE(eInstance_IsDerived(object, other));
  EXPECT_FALSE(eInstance_IsDerived(nullptr, base));
  eInstance_Delete(object);
}

/* Everything a class holds goes with it: the allocator's live blocks return to their count. */
TEST_F(RegistrationTest, UnregisterReleasesEverything) {
  // Keeper is registered before the count is taken, so its own blocks stay out of the leak check.
  Class * base = Register(normalClass, "Keeper", nullptr, 4);
  const int before = LivePooledBlocks();

  // Each addition below creates records, through members, a union group, properties, methods and a
  // class property, that unregistering must release.
  Class * _class = Register(normalClass, "Temporary", "Keeper", 16);
  eClass_AddDataMember(_class, "x", "int", 4, 4, publicAccess);
  DataMember * group = eMember_New(unionMember, publicAccess);
  eMember_AddDataMember(group, "u1", "int", 4, 4, publicAccess);
  eMember_AddDataMember(group, "u2", "double", 8, 8, publicAccess);
  eClass_AddMember(_class, group);
  eClass_AddProperty(_class, "size", "int", reinterpret_cast<void *>(+[]() {}), nullptr, publicAccess);
  eClass_AddProperty(_class, nullptr, "char *", nullptr, nullptr, publicAccess);
  eClass_AddVirtualMethod(_class, "Grow", "void Grow()", nullptr, publicAccess);
  eClass_AddMethod(_class, "Shrink", "void Shrink()", nullptr, publicAccess);
  eClass_AddClassProperty(_class, "limit", "int", reinterpret_cast<void *>(+[](Class *, int64) {}), nullptr);
  eClass_SetProperty(_class, "waiting", 3);
  eProperty_SelfWatch(
      _class, "size", +[](void *) {});
  // Follower derives from Temporary, so unregistering Temporary must also drop it from its base's
  // derivatives.
  Class * derived = Register(normalClass, "Follower", "Temporary", 4);
  ASSERT_GT(LivePooledBlocks(), before);

  // Each class is taken out of the module's class list by hand before eClass_Unregister, and the
  // derived class before its base.
  app->module.classes.Remove(derived);
  eClass_Unregister(derived);
  app->module.classes.Remove(_class);
  eClass_Unregister(_class);
  // Back to the baseline count means nothing those additions made was left behind.
  EXPECT_EQ(LivePooledBlocks(), before);
  EXPECT_EQ(base->derivatives.count, 0);
  EXPECT_EQ(Find("Temporary"), nullptr);
}

TEST_F(RegistrationTest, UnregisterReleasesEnumValuesAndOrphansDerivatives) {
  const int before = LivePooledBlocks();
  // An enum's value records must go with it too.
  Class * color = Register(enumClass, "Hue", nullptr, 0);
  eEnum_AddValue(color, "red");
  eEnum_AddValue(color, "green");
  app->module.classes.Remove(color);
  eClass_Unregister(color);
  EXPECT_EQ(LivePooledBlocks(), before);

  Class * base = Register(normalClass, "Root", nullptr, 4);
  Class * derived = Register(normalClass, "Leaf", "Root", 4);
  // Unregistering a base that still has a derived class leaves that class registered, with a null
  // base.
  app->module.classes.Remove(base);
  eClass_Unregister(base);
  EXPECT_EQ(derived->base, nullptr);
  EXPECT_EQ(Find("Root"), nullptr);
  EXPECT_EQ(Find("Leaf"), derived);
}

}  // namespace
