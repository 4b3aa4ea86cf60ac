/* A fresh Application with the data-access library loaded as the module "ZDA" the way start-up
 * loads it (the runtime with it, resource archives included, which the archive-based engine keeps
 * its databases in), and a scratch folder of its own.
 */
#pragma once

#include <string>

#include "data/dataAccess.h"
#include "data/library.h"
#include "object/containers/array.h"
#include "object/containers/avlTree.h"
#include "object/containers/builtInContainer.h"
#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/containers/map.h"
#include "object/modules/module.h"
#include "object/modules/objectSystemModule.h"
#include "runtime/runtimeLibrary.h"
#include "system/date.h"
#include "system/fileListing.h"
#include "system/mutex.h"
#include "system/pathForms.h"
#include "tests/system/fileFixture.h"

/* Start-up's order: the data-access library (whose load brings the runtime up first), then the
   program's own import of the runtime. Nothing is registered into the Application by hand, so
   every runtime class is the runtime library's own, as in the program. */
class DataFixture : public ScratchFolderFixture {
 public:
  void SetUp() override {
    ScratchFolderFixture::SetUp();
    testing::internal::CaptureStdout();
    zda = zovra::com::eModule_LoadStatic(app, "ZDA", zovra::com::publicAccess, zda::LoadZDALibrary,
                                         zda::UnloadZDALibrary);
    runtime = zovra::com::eModule_LoadStatic(app, "zovra", zovra::com::publicAccess, zovra::LoadZovraModule,
                                             zovra::UnloadZovraModule);
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(zda, nullptr);
    ASSERT_NE(runtime, nullptr);
  }

  void TearDown() override {
    ScratchFolderFixture::TearDown();
    /* A custom function still held keeps its class and its bases alive past the library, with
       zda::SQLCustomFunction's declaration bound to them: the next test's functions, derived from
       that library's own class, would be refused as no custom functions. */
    EXPECT_EQ(zda::SQLCustomFunction::_class, nullptr) << "a custom function outlived the test";
  }

  zovra::com::Module * zda = nullptr;
  zovra::com::Module * runtime = nullptr;
};

/* Standard output of `body`, and what it answered. */
template <typename Body>
std::string OutputOf(Body body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}
