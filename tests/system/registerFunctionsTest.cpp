/* The register functions of the runtime: each answers true when
   everything it registers was accepted, and again when the same code is registered into a second
   module - its base-system classes then resolve to the first registration, and its functions and
   defines are found published already - so that loading the runtime twice does not stop start-up.
   Refusals answer false. */
#include <gtest/gtest.h>

#include <string>

#include "object/containers/array.h"
#include "object/form/runtimeClass.h"
#include "runtime/runtimeLibrary.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

class RegisterFunctionsTest : public RegistryFixture {};

TEST_F(RegisterFunctionsTest, AnswerTrueInOneModuleAndAgainInASecond) {
  Module * first = NewModule(app, "first");
  Module * second = NewModule(app, "second");
  /* Every register function of the runtime, through the load's table (which names a function
     that refuses). */
  for (Module * module : {first, second}) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(zovra::RegisterRuntimeModules(module)) << module->module.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << module->module.name;
  }
  zovra::UnregisterRuntimeModules();
  /* The second module's base-system classes are the first module's. */
  Class * array = eSystem_FindClass(second, "zovra::com::Array");
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->module, first);
  EXPECT_EQ(Array::_class, array);
}

TEST_F(RegisterFunctionsTest, PublishingAcceptsOnlyTheSameEntryTwice) {
  auto entry = reinterpret_cast<void *>(&DefaultFunction);
  auto other = reinterpret_cast<void *>(&eSystem_FindClass);
  EXPECT_TRUE(PublishFunction("demo::f", "bool demo::f()", entry, app, baseSystemAccess));
  EXPECT_TRUE(PublishFunction("demo::f", "bool demo::f()", entry, NewModule(app, "other"), baseSystemAccess));
  EXPECT_FALSE(PublishFunction("demo::f", "bool demo::f()", other, app, baseSystemAccess));
  EXPECT_TRUE(PublishDefine("demo::D", "1", app, baseSystemAccess));
  EXPECT_TRUE(PublishDefine("demo::D", "1", app, baseSystemAccess));
  EXPECT_FALSE(PublishDefine("demo::D", "2", app, baseSystemAccess));
}

/* Two public classes: registering them again into the same application is refused. */
struct FirstDemo : RuntimeClass<FirstDemo> {
  static constexpr ClassDeclaration declaration{"RegisterDemoFirst", nullptr, normalClass, publicAccess};
};
struct SecondDemo : RuntimeClass<SecondDemo> {
  static constexpr ClassDeclaration declaration{"RegisterDemoSecond", nullptr, normalClass, publicAccess};
};

TEST_F(RegisterFunctionsTest, AListOfClassesAnswersFalseWhenOneIsRefusedAndRegistersTheRest) {
  EXPECT_TRUE(RegisterRuntimeClass<FirstDemo>(app));
  testing::internal::CaptureStdout();
  EXPECT_FALSE((RegisterRuntimeClasses<FirstDemo, SecondDemo>(app)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: Redefinition of class RegisterDemoFirst\n");
  EXPECT_NE(eSystem_FindClass(app, "RegisterDemoSecond"), nullptr);
  EXPECT_TRUE(ResolveRuntimeClasses<SecondDemo>(app));
}

}  // namespace
