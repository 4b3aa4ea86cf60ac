/* Methods and virtual tables: slot insertion into classes already derived, override propagation,
   the default function, the overriding failure, and the visibility rules of eClass_FindMethod. */
#include <gtest/gtest.h>

#include <string>

#include "object/registry/registry.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* Distinct bodies to tell slots apart. */
bool BodyA() { return true; }
bool BodyB() { return true; }
bool BodyC() { return true; }
bool Refuses() { return false; }

void * Body(bool (*f)()) { return reinterpret_cast<void *>(f); }
void * Slot(Class * c, int vid) { return reinterpret_cast<void *>(c->_vTbl[vid]); }

class MethodsTest : public RegistryFixture {
 protected:
  Class * Register(const char * name, const char * base, Module * module = nullptr,
                   AccessMode inheritance = publicAccess) {
    Class * c = eSystem_RegisterClass(normalClass, name, base, 8, 0, nullptr, nullptr, module ? module : app,
                                      publicAccess, inheritance);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
};

TEST_F(MethodsTest, NewVirtualSlotIsInsertedIntoExistingDerivatives) {
  Class * base = Register("Base", "");
  Class * derived = Register("Derived", "Base");
  Class * leaf = Register("Leaf", "Derived");
  const int standard = base->vTblSize;

  Method * own = eClass_AddVirtualMethod(derived, "Own", "void Own()", Body(BodyB), publicAccess);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->vid, standard);
  // Registered before the base declares it: a plain method without a prototype (an override).
  ASSERT_NE(eClass_AddMethod(derived, "Late", nullptr, Body(BodyC), publicAccess), nullptr);
  ASSERT_EQ(leaf->vTblSize, standard + 1);

  Method * late = eClass_AddVirtualMethod(base, "Late", "bool Late()", Body(BodyA), publicAccess);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->vid, standard);
  EXPECT_EQ(base->vTblSize, standard + 1);
  EXPECT_EQ(Slot(base, standard), Body(BodyA));

  // The derivative's table grew at the new slot; its own virtual moved up; its earlier method of
  // that name supplies the slot and its record is gone.
  EXPECT_EQ(derived->vTblSize, standard + 2);
  EXPECT_EQ(own->vid, standard + 1);
  EXPECT_EQ(Slot(derived, standard), Body(BodyC));
  EXPECT_EQ(Slot(derived, standard + 1), Body(BodyB));
  EXPECT_EQ(derived->methods.FindString("Late"), nullptr);
  EXPECT_EQ(eClass_FindMethod(derived, "Late", app), late);

  // Its own derivative follows with the function placed in it.
  EXPECT_EQ(leaf->vTblSize, standard + 2);
  EXPECT_EQ(Slot(leaf, standard), Body(BodyC));
  EXPECT_EQ(Slot(leaf, standard + 1), Body(BodyB));
  // The standard slots did not move.
  for (int vid = 0; vid < standard; vid++) EXPECT_EQ(Slot(leaf, vid), Slot(base, vid)) << vid;
}

TEST_F(MethodsTest, OverrideReachesDerivativesThatHadNotOverridden) {
  Class * root = Register("Root", "");
  Class * follows = Register("Follows", "Root");
  Class * overrides = Register("Overrides", "Root");
  Class * followsLeaf = Register("FollowsLeaf", "Follows");
  Class * overridesLeaf = Register("OverridesLeaf", "Overrides");
  Method * act = eClass_AddVirtualMethod(root, "Act", "bool Act()", Body(BodyA), publicAccess);
  ASSERT_NE(act, nullptr);
  ASSERT_EQ(eClass_AddMethod(overrides, "Act", nullptr, Body(BodyB), publicAccess), act);

  // The declaring class overrides its own virtual: the answer is still the declared record.
  EXPECT_EQ(eClass_AddMethod(root, "Act", nullptr, Body(BodyC), publicAccess), act);

  struct Case {
    Class * c;
    bool (*expected)();
  };
  const Case cases[] = {
      {root, BodyC}, {follows, BodyC}, {followsLeaf, BodyC}, {overrides, BodyB}, {overridesLeaf, BodyB}};
  for (const Case & k : cases) EXPECT_EQ(Slot(k.c, act->vid), Body(k.expected)) << k.c->name;
  // Overriding makes no new record.
  EXPECT_EQ(follows->methods.FindString("Act"), nullptr);
  EXPECT_EQ(overrides->methods.FindString("Act"), nullptr);
}

TEST_F(MethodsTest, NullFunctionMeansDefaultFunction) {
  Class * c = Register("Plain", "");
  Method * virt = eClass_AddVirtualMethod(c, "Check", "bool Check()", nullptr, publicAccess);
  ASSERT_NE(virt, nullptr);
  EXPECT_EQ(Slot(c, virt->vid), Body(DefaultFunction));
  EXPECT_TRUE(reinterpret_cast<bool (*)()>(c->_vTbl[virt->vid])());

  Method * plain = eClass_AddMethod(c, "Helper", "bool Helper()", nullptr, publicAccess);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->type, normalMethod);
  EXPECT_EQ(reinterpret_cast<void *>(plain->function), Body(DefaultFunction));

  // An override without a function also falls back to the default.
  Class * d = Register("PlainDerived", "Plain");
  eClass_AddMethod(c, "Check", nullptr, Body(Refuses), publicAccess);
  EXPECT_FALSE(reinterpret_cast<bool (*)()>(d->_vTbl[virt->vid])());
  eClass_AddMethod(d, "Check", nullptr, nullptr, publicAccess);
  EXPECT_TRUE(reinterpret_cast<bool (*)()>(d->_vTbl[virt->vid])());
}

TEST_F(MethodsTest, SlotOutsideTheTableReportsAndAnswersNull) {
  Class * base = Register("Wide", "");
  Class * narrow = Register("Narrow", "Wide");
  Method * virt = eClass_AddVirtualMethod(base, "Go", "void Go()", Body(BodyA), publicAccess);
  ASSERT_NE(virt, nullptr);
  // A table that does not reach the slot (as a derivative not yet laid out would have).
  const int size = narrow->vTblSize;
  narrow->vTblSize = virt->vid;

  for (bool virtualCall : {false, true}) {
    testing::internal::CaptureStdout();
    Method * answer = virtualCall ? eClass_AddVirtualMethod(narrow, "Go", "void Go()", Body(BodyB), publicAccess)
                                  : eClass_AddMethod(narrow, "Go", nullptr, Body(BodyB), publicAccess);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: virtual methods overriding failure\n");
    EXPECT_EQ(answer, nullptr);
  }
  narrow->vTblSize = size;
  EXPECT_EQ(Slot(narrow, virt->vid), Body(BodyA));
}

TEST_F(MethodsTest, DuplicatesAndPlainMethods) {
  Class * base = Register("Owner", "");
  Class * derived = Register("OwnerDerived", "Owner");
  Method * helper = eClass_AddMethod(base, "Helper", "int Helper()", Body(BodyA), publicAccess);
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(eClass_AddMethod(base, "Helper", "int Helper()", Body(BodyB), publicAccess), nullptr);
  // A base's plain method of the name: the derived class gets its own.
  Method * own = eClass_AddMethod(derived, "Helper", "int Helper()", Body(BodyB), publicAccess);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, helper);
  EXPECT_EQ(own->_class, derived);
  // A virtual of a plain method's name answers the plain method, unchanged.
  const int size = base->vTblSize;
  EXPECT_EQ(eClass_AddVirtualMethod(base, "Helper", "int Helper()", Body(BodyC), publicAccess), helper);
  EXPECT_EQ(base->vTblSize, size);
  EXPECT_EQ(reinterpret_cast<void *>(helper->function), Body(BodyA));

  EXPECT_EQ(eClass_AddMethod(nullptr, "X", nullptr, nullptr, publicAccess), nullptr);
  EXPECT_EQ(eClass_AddMethod(base, nullptr, nullptr, nullptr, publicAccess), nullptr);
  EXPECT_EQ(eClass_AddVirtualMethod(base, nullptr, nullptr, nullptr, publicAccess), nullptr);
  base->comRedefinition = 1;
  EXPECT_EQ(eClass_AddMethod(base, "Fresh", "void Fresh()", nullptr, publicAccess), nullptr);
  EXPECT_EQ(eClass_AddVirtualMethod(base, "Fresh", "void Fresh()", nullptr, publicAccess), nullptr);
  base->comRedefinition = 0;
}

TEST_F(MethodsTest, FindMethodVisibility) {
  // `other` sees the classes of `lib`; `third` only asks.
  Module * lib = NewModule(app, "lib");
  Module * other = NewModule(app, "other");
  Module * third = NewModule(app, "third");
  ImportModule(other, lib, publicAccess);
  Class * root = Register("VisRoot", "", lib);
  Class * mid = Register("VisMid", "VisRoot", other);
  Class * hidden = Register("VisHidden", "VisRoot", other, privateAccess);
  ASSERT_EQ(mid->base, root);
  Method * rootRun = eClass_AddMethod(root, "Run", "void Run()", Body(BodyA), publicAccess);
  Method * midRun = eClass_AddMethod(mid, "Run", "void Run()", Body(BodyB), privateAccess);
  Method * secret = eClass_AddMethod(root, "Secret", "void Secret()", Body(BodyA), privateAccess);
  // Override entries (no prototype), public and private.
  eClass_AddMethod(mid, "Secret", nullptr, Body(BodyB), publicAccess);
  Method * rootStep = eClass_AddMethod(root, "Step", "void Step()", Body(BodyA), publicAccess);
  eClass_AddMethod(mid, "Step", nullptr, Body(BodyB), privateAccess);

  struct Case {
    Class * c;
    const char * name;
    Module * from;
    Method * expected;
  };
  const Case cases[] = {
      {mid, "Run", other, midRun},                                        // private, but asked from its own module
      {mid, "Run", third, rootRun},                                       // hidden: passed over, the base's answers
      {root, "Secret", third, nullptr},                                   // private in another module
      {root, "Secret", lib, secret},    {mid, "Secret", third, nullptr},  // public override entry: goes on as from
                                                                          // `other`, still hidden
      {mid, "Step", third, nullptr},    // private override entry from another module ends the search
      {mid, "Step", other, rootStep},   // from its own module the override entry leads to the base
      {hidden, "Run", third, nullptr},  // private inheritance hides the base from other modules
      {hidden, "Run", other, rootRun},  {mid, "Missing", other, nullptr}, {mid, nullptr, other, nullptr},
  };
  for (const Case & k : cases)
    EXPECT_EQ(eClass_FindMethod(k.c, k.name, k.from), k.expected) << k.c->name << " " << (k.name ? k.name : "(null)");
}

}  // namespace
