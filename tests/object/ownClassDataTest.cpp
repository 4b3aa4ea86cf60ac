/* Class data a class keeps for itself: a block each class of a family owns in its class data,
 * made by the module that registered the family's base and freed by that module's unload, while
 * a class derived from the base is registered by the program's own module. The program's
 * module is the Application: it releases the modules it imported before its own classes, so the
 * base's module frees the blocks of the derived class too. A derived class must never start with
 * its base's block.
 */
#include <gtest/gtest.h>

#include "object/form/runtimeClass.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace ownClassDataTest {

/* The base of the family, registered by the module "shelves". */
struct Shelf : RuntimeClass<Shelf> {
  static constexpr ClassDeclaration declaration{"demo::Shelf", "", normalClass};
  struct ClassData {
    const char * label; /* handed down */
    int * cache;        /* each class's own block */
  };
  static void Describe(ClassBuilder<Shelf> & c) { c.OwnClassData<&ClassData::cache>(); }
};

/* Registered by the program's module, from a base of another module. */
struct BookShelf : RuntimeClass<BookShelf> {
  static constexpr ClassDeclaration declaration{"demo::BookShelf", "demo::Shelf", normalClass};
  struct ClassData {
    int shelves;
  };
};

/* Gives `cls` and every class derived from it a block of its own where it has none. */
void MakeCaches(Class * cls) {
  int *& cache = Shelf::ClassDataOf(cls)->cache;
  if (!cache) cache = static_cast<int *>(eSystem_New0(4 * sizeof(int)));
  for (auto * link = static_cast<zovra::sys::OldLink *>(cls->derivatives.first); link; link = link->next)
    MakeCaches(static_cast<Class *>(link->data));
}

/* Frees the blocks of `cls` and of every class derived from it, as the module's unload does. */
void FreeCaches(Class * cls) {
  int *& cache = Shelf::ClassDataOf(cls)->cache;
  eSystem_Delete(cache);
  cache = nullptr;
  for (auto * link = static_cast<zovra::sys::OldLink *>(cls->derivatives.first); link; link = link->next)
    FreeCaches(static_cast<Class *>(link->data));
}

bool LoadShelves(Module * module) {
  if (!RegisterRuntimeClass<Shelf>(module)) return false;
  Shelf::ClassDataOf()->label = "shelf";
  return true;
}

bool UnloadShelves(Module *) {
  if (Shelf::_class) FreeCaches(Shelf::_class);
  return true;
}

TEST(OwnClassData, ADerivedClassOfAnotherModuleKeepsItsOwnBlockThroughTheUnload) {
  const struct {
    const char * name;
    bool cachedBeforeDerived; /* the base's block exists when the derived class is registered */
  } cases[] = {{"derived class registered after the base made its block", true},
               {"derived class registered before the blocks were made", false}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    const int blocks = LivePooledBlocks();
    Application * app = __zovra_COM_Initialize(1, 0, nullptr);
    ASSERT_NE(app, nullptr);
    ASSERT_NE(eModule_LoadStatic(app, "shelves", publicAccess, LoadShelves, UnloadShelves), nullptr);
    if (c.cachedBeforeDerived) MakeCaches(Shelf::_class);
    ASSERT_NE(RegisterRuntimeClass<BookShelf>(app), nullptr);
    Shelf::ClassData * own = Shelf::ClassDataOf(BookShelf::_class);
    EXPECT_STREQ(own->label, "shelf") << "a value is handed down";
    EXPECT_EQ(own->cache, nullptr) << "a block is not";
    MakeCaches(Shelf::_class);
    ASSERT_NE(own->cache, nullptr);
    EXPECT_NE(own->cache, Shelf::ClassDataOf()->cache);
    ReleaseApplication(app);
    EXPECT_EQ(LivePooledBlocks(), blocks) << "each block freed once, nothing left";
  }
}

}  // namespace ownClassDataTest
