/* The allocator lock of the object-system module: absent after start-up, a Mutex that every
   allocation takes between CreateObjectSystemModuleInstances and
   DestroyObjectSystemModuleInstances, absent again afterwards.

   Whether an allocation takes the lock is seen from a second thread: while this thread holds the
   Mutex, the other one allocates. Either its allocation finishes (the lock was not taken) or it
   shows up as a waiter in the critical section's own count; the test waits for whichever comes
   first, so it needs no time-out. */
#include <gtest/gtest.h>

#include <atomic>

#include "object/memory/memory.h"
#include "system/mutex.h"
#include "system/objectSystemInstances.h"
#include "tests/object/registryFixture.h"

#include <windows.h>

using namespace zovra::com;
using zovra::sys::CreateObjectSystemModuleInstances;
using zovra::sys::DestroyObjectSystemModuleInstances;
using zovra::sys::Mutex;
using zovra::sys::ObjectSystemAllocatorLock;

namespace {

class AllocatorLockTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_EQ(ObjectSystemAllocatorLock(), nullptr);
    ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
  }
  void TearDown() override {
    DestroyObjectSystemModuleInstances();
    RegistryFixture::TearDown();
  }
};

std::atomic<bool> allocated;

DWORD WINAPI Allocate(void *) {
  eSystem_Delete(eSystem_New(24));
  allocated = true;
  return 0;
}

/* Whether an allocation on another thread waits for the lock this thread holds. */
bool AllocationWaitsFor(void * mutex) {
  CRITICAL_SECTION * section = reinterpret_cast<CRITICAL_SECTION *>(Mutex::CriticalSection(mutex));
  allocated = false;
  Mutex::Wait(mutex);
  const LONG held = *reinterpret_cast<volatile LONG *>(&section->LockCount);
  HANDLE thread = CreateThread(nullptr, 0, Allocate, nullptr, 0, nullptr);
  if (!thread) {
    Mutex::Release(mutex);
    ADD_FAILURE() << "no thread";
    return false;
  }
  while (!allocated && *reinterpret_cast<volatile LONG *>(&section->LockCount) == held) SwitchToThread();
  const bool waited = !allocated;
  Mutex::Release(mutex);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_TRUE(allocated);
  return waited;
}

TEST_F(AllocatorLockTest, NoLockAfterStartUp) {
  EXPECT_EQ(ObjectSystemAllocatorLock(), nullptr);
  /* An unrelated Mutex is not the allocator's: allocations go past it. */
  void * other = Mutex::New();
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(AllocationWaitsFor(other));
  Mutex::DeleteBlock(other);
}

TEST_F(AllocatorLockTest, AllocationsTakeTheLockUntilItIsDestroyed) {
  const int liveMutexes = Mutex::_class->count;
  CreateObjectSystemModuleInstances();
  void * lock = ObjectSystemAllocatorLock();
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(eSystem_GetBlock(lock)->size, (unsigned)Mutex::_class->structSize); /* a Mutex block of the allocator */
  EXPECT_EQ(Mutex::Of(lock)->lockCount, 0);
  EXPECT_TRUE(AllocationWaitsFor(lock));
  EXPECT_EQ(Mutex::Of(lock)->lockCount, 0); /* the allocator takes the section, not the count */

  DestroyObjectSystemModuleInstances();
  EXPECT_EQ(ObjectSystemAllocatorLock(), nullptr);
  EXPECT_EQ(Mutex::_class->count, liveMutexes);
  void * other = Mutex::New();
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(AllocationWaitsFor(other));
  Mutex::DeleteBlock(other);
  DestroyObjectSystemModuleInstances(); /* harmless again */
  EXPECT_EQ(ObjectSystemAllocatorLock(), nullptr);
}

TEST_F(AllocatorLockTest, WithoutTheMutexClassNoLockIsMade) {
  Class * mutexClass = Mutex::_class;
  Mutex::_class = nullptr;
  CreateObjectSystemModuleInstances();
  Mutex::_class = mutexClass;
  EXPECT_EQ(ObjectSystemAllocatorLock(), nullptr);
  eSystem_Delete(eSystem_New(8));
}

}  // namespace
