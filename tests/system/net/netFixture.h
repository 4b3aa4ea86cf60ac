/* A fresh Application with the whole runtime registered through the load's own table, for network
 * tests.
 *
 * Threads allocate here (the network thread, connect threads, peers), so a Mutex is installed as
 * the allocator lock the way the runtime library's load does it. TearDown shuts the network layer
 * down before the Application goes, so every test starts with the layer down.
 *
 * Waits are bounded everywhere: BOUND_MS is the longest a test waits for anything before it calls
 * the attempt a failure.
 */
#pragma once

#include <gtest/gtest.h>

#include <winsock2.h>

#include "object/memory/memory.h"
#include "system/mutex.h"
#include "system/net/network.h"
#include "system/net/service.h"
#include "system/net/socket.h"
#include "system/semaphore.h"
#include "system/thread.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"
#include "tests/system/net/peer.h"

constexpr DWORD BOUND_MS = 20000;

class NetFixture : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    allocatorLock = zovra::sys::Mutex::New();
    ASSERT_NE(allocatorLock, nullptr);
    eSystem_SetAllocatorLock(zovra::sys::Mutex::CriticalSection(allocatorLock));
  }
  void TearDown() override {
    zovra::net::Network_Terminate();
    eSystem_SetAllocatorLock(nullptr);
    zovra::sys::Mutex::DeleteBlock(allocatorLock);
    StopRuntime();
    RegistryFixture::TearDown();
  }

  /* A started service processed alone, listening on a free port, one reference held. */
  static zovra::com::Instance * StartAlone(zovra::com::Instance * service) {
    using zovra::net::Service;
    zovra::com::eInstance_IncRef(service);
    Service::processAlone.Set(service, 1);
    Service::port.Set(service, ClosedPort());
    EXPECT_TRUE(Service::Start(service));
    return service;
  }

  /* Calls Process until it handles a connection, within the bound. */
  static bool ProcessOne(zovra::com::Instance * service) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < BOUND_MS;)
      if (zovra::net::Service::Process(service)) return true;
    return false;
  }

  /* Whether bytes wait unread on the socket's handle (the socket itself is not asked). */
  static bool BytesWaiting(zovra::com::Instance * socket) {
    u_long waiting = 0;
    const SOCKET handle = (SOCKET)zovra::net::Socket::Of(socket)->handle;
    return ioctlsocket(handle, FIONREAD, &waiting) == 0 && waiting > 0;
  }

  void * allocatorLock = nullptr;
};
