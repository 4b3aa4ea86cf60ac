/* The register functions of the object system and the system services: each answers true when
   everything it registers was accepted, and again when the same code is registered into a second
   module - its base-system classes then resolve to the first registration, and its functions and
   defines are found published already - so that loading the runtime twice does not stop start-up.
   Refusals answer false. */
#include <gtest/gtest.h>

#include <string>

#include "object/containers/array.h"
#include "object/containers/avlTree.h"
#include "object/containers/binaryTreeModule.h"
#include "object/containers/builtInContainer.h"
#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/containers/map.h"
#include "object/modules/objectSystemModule.h"
#include "object/containers/oldListModule.h"
#include "object/form/runtimeClass.h"
#include "system/clock.h"
#include "system/condition.h"
#include "system/date.h"
#include "system/dateTime.h"
#include "system/directories.h"
#include "system/file.h"
#include "system/fileListing.h"
#include "system/fileOpen.h"
#include "system/fileValues.h"
#include "system/bufferedFile.h"
#include "system/pathForms.h"
#include "system/tempFile.h"
#include "system/mutex.h"
#include "system/semaphore.h"
#include "system/thread.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* In an order that registers every base before the classes over it. */
const struct {
  const char * name;
  bool (*Register)(Module * module);
} registerFunctions[] = {
    {"RegisterDataTypesModule", RegisterDataTypesModule},
    {"RegisterObjectSystemModule", RegisterObjectSystemModule},
    {"RegisterContainerModule", RegisterContainerModule},
    {"RegisterBuiltInContainerModule", RegisterBuiltInContainerModule},
    {"RegisterArrayModule", RegisterArrayModule},
    {"RegisterLinkListModule", RegisterLinkListModule},
    {"RegisterListModule", RegisterListModule},
    {"RegisterAVLTreeModule", RegisterAVLTreeModule},
    {"RegisterMapModule", RegisterMapModule},
    {"RegisterBinaryTreeModule", zovra::sys::RegisterBinaryTreeModule},
    {"RegisterBTNodeModule", zovra::sys::RegisterBTNodeModule},
    {"RegisterOldListModule", zovra::sys::RegisterOldListModule},
    {"RegisterMutexModule", zovra::sys::RegisterMutexModule},
    {"RegisterSemaphoreModule", zovra::sys::RegisterSemaphoreModule},
    {"RegisterThreadModule", zovra::sys::RegisterThreadModule},
    {"RegisterConditionModule", zovra::RegisterConditionModule},
    {"RegisterDateModule", zovra::sys::RegisterDateModule},
    {"RegisterDateTimeModule", zovra::sys::RegisterDateTimeModule},
    {"RegisterClockModule", zovra::sys::RegisterClockModule},
    {"RegisterFileModule", zovra::sys::RegisterFileModule},
    {"RegisterFileValuesModule", zovra::sys::RegisterFileValuesModule},
    {"RegisterFileOpenModule", zovra::sys::RegisterFileOpenModule},
    {"RegisterDirectoriesModule", zovra::sys::RegisterDirectoriesModule},
    {"RegisterTempFileModule", zovra::sys::RegisterTempFileModule},
    {"RegisterBufferedFileModule", zovra::sys::RegisterBufferedFileModule},
    {"RegisterFileListingModule", zovra::sys::RegisterFileListingModule},
    {"RegisterPathFormsModule", zovra::sys::RegisterPathFormsModule},
};

class RegisterFunctionsTest : public RegistryFixture {};

TEST_F(RegisterFunctionsTest, AnswerTrueInOneModuleAndAgainInASecond) {
  Module * first = NewModule(app, "first");
  Module * second = NewModule(app, "second");
  for (Module * module : {first, second}) {
    testing::internal::CaptureStdout();
    for (const auto & f : registerFunctions) EXPECT_TRUE(f.Register(module)) << f.name << " in " << module->module.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << module->module.name;
  }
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
