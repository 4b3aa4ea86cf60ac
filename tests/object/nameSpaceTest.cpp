/* Name spaces: splitting names, making and pruning name spaces, and what a module sees of the
   modules it imports. */
#include <gtest/gtest.h>

#include <cstring>

#include "object/registry/nameSpace.h"
#include "object/registry/registryInternal.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

class NameSpaceTest : public RegistryFixture {
 protected:
  // Registers an empty class with the given declaration access and public member access. The
  // declaration access picks the root name space the class lands in, which
  // ModuleSearchFollowsImports relies on.
  Class * Register(const char * name, Module * module, AccessMode declMode) {
    return eSystem_RegisterClass(normalClass, name, nullptr, 0, 0, nullptr, nullptr, module, declMode, publicAccess);
  }
  // Finds a direct child name space by one component name; null when there is none.
  static NameSpace * Child(NameSpace * parent, const char * name) {
    return reinterpret_cast<NameSpace *>(parent->nameSpaces.FindString(name));
  }
};

// Only "::" and "." outside angle brackets split a name. A trailing separator gives an empty short
// name, and a single colon does not split.
TEST(NameSpaceShortName, SplitsOnlyAtTopLevelSeparators) {
  const struct {
    const char * name;
    const char * shortName;
  } cases[] = {
      {"C", "C"},
      {"a::b.C", "C"},
      {"a.b.c.D", "D"},
      {"a::", ""},
      {"a::b.", ""},
      {"Map<a::K, V>", "Map<a::K, V>"},
      {"x::Map<a.K, b::V>", "Map<a.K, b::V>"},
      {"List<Map<a::K, V>>", "List<Map<a::K, V>>"},
      {"a:b", "a:b"},
  };
  for (const auto & c : cases) EXPECT_STREQ(NameSpace_ShortName(c.name), c.shortName) << c.name;
}

TEST_F(NameSpaceTest, MakeCreatesEachComponentOnce) {
  NameSpace * root = &app->module.privateNameSpace;
  // Makes a, then b, and returns the name space that holds the last component, here b.
  NameSpace * b = NameSpace_Make(root, "a::b.C");
  ASSERT_NE(b, nullptr);
  NameSpace * a = Child(root, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Child(a, "b"), b);
  EXPECT_STREQ(b->name, "b");
  EXPECT_EQ(b->parent, a);
  EXPECT_EQ(a->parent, root);
  // Mixed separators reach the same b, and root still has one child, so a was not made twice.
  EXPECT_EQ(NameSpace_Make(root, "a.b::D"), b);
  EXPECT_EQ(root->nameSpaces.count, 1);
  // Names with no top-level separator return the root itself.
  EXPECT_EQ(NameSpace_Make(root, "Plain"), root);
  EXPECT_EQ(NameSpace_Make(root, "Map<x::K>"), root);
}

TEST_F(NameSpaceTest, BareNamesAreFoundDepthFirstInNameOrder) {
  Class * inB = Register("b::X", app, privateAccess);
  Class * inA = Register("a::deep::X", app, privateAccess);
  ASSERT_NE(inB, nullptr);
  ASSERT_NE(inA, nullptr);
  NameSpace * root = &app->module.privateNameSpace;
  // Both classes are short-named X. The bare search is expected to find a::deep::X first, since a
  // comes before b; the qualified name reaches the other.
  EXPECT_EQ(NameSpace_Search(root, "X", NameTree::classes), inA);
  EXPECT_EQ(NameSpace_Search(root, "b::X", NameTree::classes), inB);
  // Searching the wrong tree, or a name ending in a separator, finds nothing.
  EXPECT_EQ(NameSpace_Search(root, "X", NameTree::functions), nullptr);
  EXPECT_EQ(NameSpace_Search(root, "a::", NameTree::classes), nullptr);
}

TEST_F(NameSpaceTest, PruneFreesEmptyNameSpacesUpward) {
  NameSpace * root = &app->module.privateNameSpace;
  Class * kept = Register("p::Kept", app, privateAccess);
  ASSERT_NE(kept, nullptr);
  // Makes q and r under p, with nothing registered in them, and returns the name space that holds
  // X.
  NameSpace * q = NameSpace_Make(root, "p::q::r::X");
  // Pruning frees the empty name spaces upward and stops at p, which still holds Kept.
  NameSpace_PruneEmpty(q);
  NameSpace * p = Child(root, "p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Child(p, "q"), nullptr);
  EXPECT_EQ(eSystem_FindClass(app, "p::Kept"), kept);
}

/* Completing a forward declaration frees the name space it leaves empty and links the completed
   class where its own registration puts it. */
TEST_F(NameSpaceTest, CompletedDeclarationMovesToItsOwnNameSpace) {
  // The unknown base "fw::Base" becomes a declaration, which creates fw in the private root.
  Class * derived = eSystem_RegisterClass(normalClass, "Derived", "fw::Base", 0, 0, nullptr, nullptr, app,
                                          privateAccess, publicAccess);
  ASSERT_NE(derived, nullptr);
  NameSpace * privateRoot = &app->module.privateNameSpace;
  ASSERT_NE(Child(privateRoot, "fw"), nullptr);
  Class * completed =
      eSystem_RegisterClass(normalClass, "fw::Base", nullptr, 8, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  EXPECT_EQ(completed, derived->base);
  // Completing the declaration with public access empties fw in the private root, so fw is pruned
  // there.
  EXPECT_EQ(Child(privateRoot, "fw"), nullptr);
  EXPECT_EQ(completed->nameSpace, Child(&app->module.publicNameSpace, "fw"));
  EXPECT_EQ(eSystem_FindClass(app, "fw::Base"), completed);
}

/* A declaration the application holds is also taken by a class of the same short name that lookup
   cannot reach under its full name; it then carries the new full name. */
TEST_F(NameSpaceTest, DeclarationIsReusedByShortName) {
  Class * derived = eSystem_RegisterClass(normalClass, "Derived", "old::Thing", 0, 0, nullptr, nullptr, app,
                                          privateAccess, publicAccess);
  ASSERT_NE(derived, nullptr);
  Class * thing = Register("new::Thing", app, privateAccess);
  EXPECT_EQ(thing, derived->base);
  EXPECT_STREQ(thing->fullName, "new::Thing");
  EXPECT_EQ(eSystem_FindClass(app, "new::Thing"), thing);
  EXPECT_EQ(eSystem_FindClass(app, "old::Thing"), nullptr);
}

/* A module sees its own name spaces and its imports' public ones; through an import, only what
   that import imported publicly. */
TEST_F(NameSpaceTest, ModuleSearchFollowsImports) {
  Module * first = NewModule(app, "first");
  // second is imported publicly by first, hidden privately; first itself is imported by app.
  Module * second = NewModule(app, "second", publicAccess, first);
  Module * hidden = NewModule(app, "hidden", privateAccess, first);
  ASSERT_TRUE(first && second && hidden);
  Class * firstPublic = Register("FirstPublic", first, publicAccess);
  Class * firstPrivate = Register("FirstPrivate", first, privateAccess);
  Class * secondPublic = Register("SecondPublic", second, publicAccess);
  Class * hiddenPublic = Register("HiddenPublic", hidden, publicAccess);
  Class * system = Register("Everywhere", hidden, baseSystemAccess);

  // baseSystemAccess classes are found from any module, even through a private import. second
  // imports nothing, so it cannot see first's classes.
  struct Case {
    Module * from;
    Class * target;
    bool seen;
  } cases[] = {
      {app, firstPublic, true},     {app, firstPrivate, false},  {app, secondPublic, true},
      {app, hiddenPublic, false},   {first, firstPrivate, true}, {first, hiddenPublic, true},
      {second, firstPublic, false}, {second, system, true},      {app, system, true},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.target->name);
    // Looks up each class by its short name from the given module.
    EXPECT_EQ(eSystem_FindClass(c.from, c.target->name), c.seen ? c.target : nullptr);
  }
}

}  // namespace
