/* A fresh Application per test, and modules to register into.
 *
 * Every registry test starts from its own Application made by __zovra_COM_Initialize, so tests
 * share no classes. NewModule makes a further module the way a static load does (an instance of
 * zovra::com::Module, named, listed in the application's modules and imported by the application),
 * so tests can check what one module sees of another. The Application is released at the end of
 * each test, which releases the modules it imported with it.
 */
#pragma once

#include <gtest/gtest.h>

#include "object/memory/memory.h"
#include "object/modules/module.h"
#include "object/registry/registry.h"
#include "object/modules/startup.h"
#include "object/text/stringUtilities.h"

/* `importer` imports `module`, holding one reference to it. */
inline void ImportModule(zovra::com::Module * importer, zovra::com::Module * module,
                         zovra::com::AccessMode importMode) {
  using namespace zovra::com;
  SubModule * sub = static_cast<SubModule *>(eSystem_New0(sizeof(SubModule)));
  sub->module = module;
  sub->importMode = importMode;
  importer->module.modules.Add(sub);
  eInstance_IncRef(module);
}

/* A module of `app` named `name`, loaded the way a library linked into the program is
   (eModule_LoadStatic with a load function that registers nothing) and imported by `importer`
   (the application itself by default) with `importMode`. A name loaded already gives that module
   again, with one more import. Null when no module can be made. */
inline zovra::com::Module * NewModule(zovra::com::Application * app, const char * name,
                                      zovra::com::AccessMode importMode = zovra::com::publicAccess,
                                      zovra::com::Module * importer = nullptr) {
  using namespace zovra::com;
  return eModule_LoadStatic(
      importer ? importer : app, name, importMode, [](Module *) { return true; }, nullptr);
}

/* Blocks handed out by the allocator's pools and not freed yet: a leak check for code whose
   records are all small. */
inline int LivePooledBlocks() {
  int live = 0;
  for (int i = 0; i < zovra::com::NUM_MEMORY_POOLS; i++)
    if (const zovra::com::BlockPool * pool = eSystem_GetPool(i)) live += pool->numBlocks;
  return live;
}

/* Releases the application and, through its destructor, every module it imported. */
inline void ReleaseApplication(zovra::com::Application * app) {
  if (app) zovra::com::eInstance_DecRef(app);
}

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = zovra::com::__zovra_COM_Initialize(1, 0, nullptr);
    ASSERT_NE(app, nullptr);
  }
  void TearDown() override {
    ReleaseApplication(app);
    app = nullptr;
  }

  zovra::com::Application * app = nullptr;
};
