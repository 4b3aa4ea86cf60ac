/* Fuzzing template names: eSystem_FindClass of a text Name<arguments>, which makes an
 * instantiation on first use.
 *
 * The names are made of the containers' templates, a template of our own with type, expression
 * (number and text) and identifier parameters, argument names, classes, separators and literals,
 * nested at random, and from valid names mutated. Nothing may crash; a name makes at most a
 * bounded number of blocks per level of nesting; a class found is found again by its own full
 * name; and every block goes when the application is released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "object/containers/avlTree.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/containers/map.h"
#include "tests/common/textFuzz.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;

namespace {

const std::vector<std::string> corpus = {
    "zovra::com::Array<int>",
    "zovra::com::List<String>",
    "zovra::com::Map<String, zovra::com::Array<int>>",
    "zovra::com::AVLTree<zovra::com::Array<String> >",
    "zovra::com::Array<zovra::com::List<zovra::com::Map<int, String>>>",
    "demo::Shape<int, 5, \"label\", x>",
    "demo::Shape<T = demo::Word, n = 0x10, label = \"a, b\">",
    "demo::Shape<demo::Shape<int>, n = 'z', member = demo::Word::length>",
    "zovra::com::Array<T = int>",
    "zovra::com::Iterator<int, IT = String>",
};

const std::vector<std::string> pieces = {"zovra::com::Array",
                                         "zovra::com::List",
                                         "zovra::com::Map",
                                         "zovra::com::AVLTree",
                                         "demo::Shape",
                                         "demo::Word",
                                         "Array",
                                         "<",
                                         ">",
                                         "<<",
                                         ">>",
                                         ", ",
                                         ",",
                                         " ",
                                         "=",
                                         "T = ",
                                         "n = ",
                                         "label = ",
                                         "member = ",
                                         "int",
                                         "String",
                                         "char *",
                                         "uint64",
                                         "double",
                                         "\"",
                                         "\"text\"",
                                         "'",
                                         "'x'",
                                         "5",
                                         "-1",
                                         "0x10",
                                         "1e400",
                                         "::",
                                         "length",
                                         "demo::Word::length",
                                         "thisclass",
                                         "V",
                                         "MT"};

class TemplateTextFuzz : public ContainerFixture {
 protected:
  void SetUp() override {
    ContainerFixture::SetUp();
    Class * word = eSystem_RegisterClass(normalClass, "demo::Word", nullptr, 4, 0, nullptr, nullptr, app, publicAccess,
                                         publicAccess);
    ASSERT_NE(eClass_AddDataMember(word, "length", "int", 4, 4, publicAccess), nullptr);
    Class * shape = eSystem_RegisterClass(normalClass, "demo::Shape", nullptr, 4, 0, nullptr, nullptr, app,
                                          publicAccess, publicAccess);
    ASSERT_NE(shape, nullptr);
    eClass_AddTemplateParameter(shape, "T", TemplateParameterType::type, nullptr, nullptr);
    eClass_AddTemplateParameter(shape, "n", TemplateParameterType::expression, "int", nullptr);
    eClass_AddTemplateParameter(shape, "label", TemplateParameterType::expression, "char *", nullptr);
    eClass_AddTemplateParameter(shape, "member", TemplateParameterType::identifier,
                                reinterpret_cast<const void *>((intptr_t)TemplateMemberType::dataMember), nullptr);
    eClass_DoneAddingTemplateParameters(shape);
  }

  static int Count(const std::string & text, char c) { return (int)std::count(text.begin(), text.end(), c); }
};

TEST_F(TemplateTextFuzz, NamesMakeBoundedClassesFoundAgainByTheirNames) {
  const int baseline = LivePooledBlocks();
  fuzz::Run(20000, [&](fuzz::Rng & rng, uint64_t index) {
    std::string name = fuzz::TextInput(rng, corpus, pieces, 100);
    if (rng.OneIn(16)) {
      /* Deep nesting, wide or not. */
      const int depth = 1 + (int)rng.Below(40);
      const std::string open = pieces[rng.Below(5)] + "<";
      std::string nested = pieces[5 + rng.Below(pieces.size() - 5)];
      for (int level = 0; level < depth; level++) nested = open + nested + (rng.OneIn(4) ? ", int>" : ">");
      name = nested;
    }

    const int before = LivePooledBlocks();
    Class * found = eSystem_FindClass(app, name.c_str());
    /* Each level of a name makes one class with a few records, names and argument texts. */
    EXPECT_LE(LivePooledBlocks() - before, 64 * (1 + Count(name, '<'))) << name;
    if (found) {
      EXPECT_EQ(eSystem_FindClass(app, found->fullName), found) << name << " as " << found->fullName;
    }

    /* Now and then everything the names made goes with the application. */
    if (index % 500 == 499) {
      TearDown();
      SetUp();
      EXPECT_EQ(LivePooledBlocks(), baseline) << "after " << name;
    }
  });
}

}  // namespace
