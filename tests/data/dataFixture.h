/* A fresh Application with the runtime's modules registered, the data-access library loaded as
 * the module "ZDA" the way start-up loads it (resource archives included, which the archive-based
 * engine keeps its databases in), and a scratch folder of its own.
 */
#pragma once

#include <string>

#include "data/dataAccess.h"
#include "data/library.h"
#include "object/array.h"
#include "object/avlTree.h"
#include "object/binaryTreeModule.h"
#include "object/builtInContainer.h"
#include "object/container.h"
#include "object/dataTypes.h"
#include "object/linkList.h"
#include "object/list.h"
#include "object/map.h"
#include "object/module.h"
#include "object/objectSystemModule.h"
#include "object/oldListModule.h"
#include "system/archiveFileSystem.h"
#include "system/date.h"
#include "system/fileListing.h"
#include "system/mutex.h"
#include "system/pathForms.h"
#include "tests/system/fileFixture.h"

inline bool RegisterRuntimeForData(zovra::com::Module * module) {
  using namespace zovra::com;
  bool ok = RegisterDataTypesModule(module);
  ok = RegisterObjectSystemModule(module) && ok;
  ok = RegisterContainerModule(module) && ok;
  ok = RegisterBuiltInContainerModule(module) && ok;
  ok = RegisterArrayModule(module) && ok;
  ok = RegisterLinkListModule(module) && ok;
  ok = RegisterListModule(module) && ok;
  ok = RegisterAVLTreeModule(module) && ok;
  ok = RegisterMapModule(module) && ok;
  /* The data types' lists and the engine's index trees are based on these. */
  ok = zovra::sys::RegisterBinaryTreeModule(module) && ok;
  ok = zovra::sys::RegisterBTNodeModule(module) && ok;
  ok = zovra::sys::RegisterOldListModule(module) && ok;
  ok = zovra::sys::RegisterMutexModule(module) && ok;
  ok = zovra::sys::RegisterDateModule(module) && ok;
  ok = zovra::sys::RegisterFileListingModule(module) && ok;
  /* The archive-based engine keeps its databases in resource archives. */
  ok = zovra::sys::RegisterArchiveFileSystemModule(module) && ok;
  return ok;
}

class DataFixture : public FileFixture {
 public:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(RegisterRuntimeForData(app));
    testing::internal::CaptureStdout();
    zda = zovra::com::eModule_LoadStatic(app, "ZDA", zovra::com::publicAccess, zda::LoadZDALibrary,
                                         zda::UnloadZDALibrary);
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(zda, nullptr);
  }
  void TearDown() override {
    zovra::sys::SetArchiveFileSystem(nullptr);
    FileFixture::TearDown();
  }

  zovra::com::Module * zda = nullptr;
};

/* Standard output of `body`, and what it answered. */
template <typename Body>
std::string OutputOf(Body body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}
