/* Broken invariants of the allocator and the registry stop debug builds with their message: a
   block freed twice, a damaged block header, a class whose data is misplaced, a virtual method
   whose slot lies outside its table, an instance freed with a reference kept from its deletion.
   Each case runs in a death-test child. */
#include <gtest/gtest.h>

#include <io.h>

#include <cstdio>

#include "object/core/diagnostics.h"
#include "object/registry/registryInternal.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* The object system reports on standard output; a death test reads the child's standard error. */
#define EXPECT_STOPS_WITH(statement, pattern)    \
  EXPECT_DEATH(                                  \
      {                                          \
        std::fflush(stdout);                     \
        _dup2(_fileno(stderr), _fileno(stdout)); \
        statement;                               \
      },                                         \
      pattern)

#ifdef NDEBUG
#define SKIP_UNLESS_CHECKED() GTEST_SKIP() << "release builds do not check invariants"
#else
#define SKIP_UNLESS_CHECKED() (void)0
#endif

MemBlock * WritableHeader(void * memory) { return const_cast<MemBlock *>(eSystem_GetBlock(memory)); }

TEST(DiagnosticsAllocator, ABlockFreedTwiceStops) {
  SKIP_UNLESS_CHECKED();
  EXPECT_STOPS_WITH(
      {
        void * memory = eSystem_New(24);
        eSystem_Delete(memory);
        eSystem_Delete(memory);
      },
      "fatal: memory at .* is not a block in use");
  EXPECT_STOPS_WITH(
      {
        void * memory = eSystem_New(24);
        eSystem_Delete(memory);
        eSystem_Renew(memory, 40);
      },
      "is not a block in use");
}

TEST(DiagnosticsAllocator, ADamagedHeaderStops) {
  SKIP_UNLESS_CHECKED();
  /* `other` is a block of another pool, whose header is intact. */
  struct Case {
    const char * what;
    unsigned int size;
    void (*damage)(MemBlock * header, const MemBlock * other);
  };
  const Case cases[] = {
      {"size beyond the pool's blocks", 24, [](MemBlock * b, const MemBlock *) { b->size = 1u << 30; }},
      {"part of another pool", 24, [](MemBlock * b, const MemBlock * other) { b->part = other->part; }},
      {"links on a C-heap block", 1000000, [](MemBlock * b, const MemBlock *) { b->next = b; }},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STOPS_WITH(
        {
          void * memory = eSystem_New(c.size);
          void * other = eSystem_New(2000);
          c.damage(WritableHeader(memory), eSystem_GetBlock(other));
          eSystem_Delete(memory);
        },
        "fatal: the header of the block at .* is damaged");
  }
}

class DiagnosticsRegistry : public RegistryFixture {
 protected:
  Class * Register(const char * name, const char * baseName, int size) {
    return eSystem_RegisterClass(normalClass, name, baseName, size, 0, nullptr, nullptr, app, publicAccess,
                                 publicAccess);
  }
};

TEST_F(DiagnosticsRegistry, AMisplacedClassDataStops) {
  SKIP_UNLESS_CHECKED();
  Class * base = Register("check::Base", "", 4);
  Class * derived = Register("check::Derived", "check::Base", 16);
  ASSERT_NE(eClass_AddDataMember(derived, "ratio", "double", 8, 8, publicAccess), nullptr);
  Class_CheckLayout(derived); /* laid out by the registry: nothing to say */

  EXPECT_STOPS_WITH(
      {
        derived->offset += 4;
        Class_CheckLayout(derived);
      },
      "fatal: the data of class check::Derived at offset \\d* is not aligned to 8");
  EXPECT_STOPS_WITH(
      {
        base->structSize += 16;
        Class_CheckLayout(derived);
      },
      "overlaps its base check::Base");
}

TEST_F(DiagnosticsRegistry, ASlotOutsideTheTableStopsTheFixUp) {
  SKIP_UNLESS_CHECKED();
  Class * base = Register("check::Widget", "", 8);
  Class * derived = Register("check::Button", "check::Widget", 8);
  Method * press = eClass_AddVirtualMethod(derived, "Press", "void Press()", nullptr, publicAccess);
  ASSERT_NE(press, nullptr);
  Property * label = eClass_AddProperty(base, "label", "int", nullptr, nullptr, publicAccess);
  ASSERT_NE(label, nullptr);

  /* A watcher list reserved in the base lays the derived class out again, which checks it. */
  EXPECT_STOPS_WITH(
      {
        press->vid = derived->vTblSize;
        eProperty_Watchable(label);
      },
      "fatal: virtual method Press of class check::Button has slot \\d* outside its table");
}

/* A destructor that takes a reference to its own instance and keeps it (a watcher, a cache...). */
void KeepSelf(void * instance) { eInstance_IncRef(static_cast<Instance *>(instance)); }
/* One that takes a reference and gives it back: the scoped hold a destructor may need. */
void HoldAndRelease(void * instance) { HeldInstance held(static_cast<Instance *>(instance)); }

TEST_F(DiagnosticsRegistry, AReferenceKeptThroughADeletionStops) {
  SKIP_UNLESS_CHECKED();
  Class * keeper = eSystem_RegisterClass(normalClass, "check::Keeper", nullptr, 8, 0, nullptr, KeepSelf, app,
                                         publicAccess, publicAccess);
  Class * holder = eSystem_RegisterClass(normalClass, "check::Holder", nullptr, 8, 0, nullptr, HoldAndRelease, app,
                                         publicAccess, publicAccess);
  Instance * held = eInstance_New(holder);
  eInstance_IncRef(held);
  eInstance_DecRef(held); /* given back during the deletion: nothing to say */

  EXPECT_STOPS_WITH(
      {
        Instance * kept = eInstance_New(keeper);
        eInstance_IncRef(kept);
        eInstance_DecRef(kept);
      },
      "fatal: an instance of class check::Keeper is freed with 1 reference\\(s\\) taken during its deletion");
}

}  // namespace
