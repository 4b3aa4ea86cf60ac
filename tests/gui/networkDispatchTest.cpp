/* The GUI thread's side of networking, driven two ways: by a hand-written "GUI loop" thread that
   waits on the GUI semaphore (at most 54 ms, like the main loop) and runs a dispatch pass after
   each wait, and by the application's own Main on a loop thread, on the Test interface driver.
   Shared sockets and services get their callbacks on that thread; a socket processed alone by
   another thread never does. The Application is evolved into a GuiApplication, the way the
   program's own application class makes it one. */
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "system/systemRecord.h"
#include "tests/common/waitFor.h"
#include "tests/gui/testInterface.h"
#include "tests/system/net/netFixture.h"
#include "tests/system/net/peer.h"
#include "tests/system/net/recordingSocket.h"

using namespace zovra::com;
using zovra::gui::GuiApplication;
using zovra::gui::Window;
using zovra::net::Service;
using zovra::net::Socket;

namespace {

void SharedAcceptor_OnAccept(Instance * self);

/* A shared service whose OnAccept makes a shared RecordingSocket and notes its thread. */
struct SharedAcceptor : RuntimeClass<SharedAcceptor> {
  static constexpr ClassDeclaration declaration{"test::SharedAcceptor", "zovra::net::Service", normalClass,
                                                publicAccess};
  struct Data {
    Record * record;
  };
  static void Describe(ClassBuilder<SharedAcceptor> & c) {
    c.Member("record", "void *", &Data::record);
    c.Override(Service::OnAccept, SharedAcceptor_OnAccept);
  }
};

void SharedAcceptor_OnAccept(Instance * self) {
  Record * r = SharedAcceptor::Of(self)->record;
  Instance * s = RecordingSocket::New();
  RecordingSocket::Of(s)->record = r;
  Socket::service.Set(s, self);
  std::lock_guard<std::mutex> g(r->lock);
  r->connects++;
  r->Note(GetCurrentThreadId());
}

/* Who runs the dispatch passes. */
enum class Loop { hand, main };
void PrintTo(Loop loop, std::ostream * out) { *out << (loop == Loop::hand ? "hand loop" : "Main"); }

class NetworkDispatchTest;
NetworkDispatchTest * running = nullptr;
bool DispatchApp_Cycle(Instance *, bool idle);

/* The application of these tests: its Cycle ends Main once the test is done. */
struct DispatchApp : RuntimeClass<DispatchApp> {
  static constexpr ClassDeclaration declaration{"test::DispatchApp", "zovra::gui::GuiApplication", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<DispatchApp> & c) { c.Override(GuiApplication::Cycle, DispatchApp_Cycle); }
};

class NetworkDispatchTest : public NetFixture, public ::testing::WithParamInterface<Loop> {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(zovra::gui::testing::RegisterTestInterface(app));
    zovra::gui::testing::ResetTestDriver();
    zovra::gui::testing::UseTestDriver();
    zovra::gui::testing::TestDriver().waitBoundMs = 54;
    ASSERT_NE(RegisterRuntimeClass<RecordingSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<AsyncSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<SharedAcceptor>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<DispatchApp>(app), nullptr);
    Instance * instance = app;
    eInstance_Evolve(&instance, DispatchApp::_class);
    app = static_cast<Application *>(instance);
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(zovra::gui::guiApp, app);
    running = this;
  }
  void TearDown() override {
    StopLoop();
    running = nullptr;
    NetFixture::TearDown();
    zovra::gui::testing::ResetTestDriver();
  }

  /* Starts the loop thread. By hand: wait (at most 54 ms) on the GUI semaphore, dispatch, again.
     Through Main: a window keeps the loop going until StopLoop, whose next Cycle hides it. The
     window is made on the loop thread, which so becomes the GUI thread holding the application
     lock; it lets go of the lock when Main is over, for the test thread to hold it until the
     application goes. */
  void StartLoop() {
    loop = std::thread([this] {
      if (GetParam() == Loop::hand) {
        loopThread = GetCurrentThreadId();
        HANDLE semaphore = zovra::sys::Semaphore::Of(zovra::sys::systemRecord.eventSemaphore)->handle;
        while (!stop) {
          WaitForSingleObject(semaphore, 54);
          GuiApplication::ProcessNetworkEvents(app);
        }
        return;
      }
      window = Window::New();
      eInstance_IncRef(window);
      loopThread = GetCurrentThreadId();
      GuiApplication::Main(app);
      mainEnded = true;
      eInstance_DecRef(window);
      GuiApplication::Unlock(app);
    });
    ASSERT_TRUE(testkit::WaitFor([this] { return loopThread != 0; }));
  }
  void StopLoop() {
    if (!loop.joinable()) return;
    /* Main serves until the test is done, not only until its first pass. */
    EXPECT_FALSE(mainEnded);
    stop = true;
    loop.join();
    if (GetParam() == Loop::main) GuiApplication::Lock(app);
  }
  friend bool DispatchApp_Cycle(Instance *, bool);

  /* Waits (bounded) until `done`, the loop dispatching meanwhile. */
  template <typename Done>
  static bool WaitFor(Done done) {
    return testkit::WaitFor(done);
  }

  std::thread loop;
  std::atomic<bool> stop{false};
  std::atomic<DWORD> loopThread{0};
  std::atomic<bool> mainEnded{false};
  Instance * window = nullptr;
  Record record;
};

bool DispatchApp_Cycle(Instance *, bool) {
  if (running && running->stop && running->window) Window::visible.Set(running->window, false);
  return true;
}

TEST_P(NetworkDispatchTest, SharedCallbacksRunOnTheLoopAloneOnesOnTheirOwner) {
  StartLoop();
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto script = [&](PeerConnection & c) {
    for (int i = 0; i < 3; i++) {
      c.SendText(PacketBytes("packet " + std::to_string(i)));
      ::Sleep(40);
    }
    WaitForSingleObject(done, BOUND_MS);
  };
  Peer sharedPeer(script), alonePeer(script);

  Instance * shared = RecordingSocket::Make(record);
  ASSERT_TRUE(Socket::Connect(shared, "127.0.0.1", sharedPeer.port));

  Record aloneRecord;
  DWORD ownerThread = 0;
  std::thread owner([&] {
    ownerThread = GetCurrentThreadId();
    Instance * alone = RecordingSocket::Make(aloneRecord);
    Socket::processAlone.Set(alone, 1);
    EXPECT_TRUE(Socket::Connect(alone, "127.0.0.1", alonePeer.port));
    for (DWORD start = GetTickCount(); aloneRecord.Packets() < 3 && GetTickCount() - start < BOUND_MS;)
      Socket::ProcessTimeOut(alone, 0.1);
    Socket::Disconnect(alone, zovra::net::remoteClosed);
    eInstance_DecRef(alone);
  });

  EXPECT_TRUE(WaitFor([&] { return record.Packets() >= 3; }));
  owner.join();
  SetEvent(done);
  ASSERT_EQ(aloneRecord.Packets(), 3u);
  for (DWORD t : aloneRecord.threads) EXPECT_EQ(t, ownerThread);
  ASSERT_EQ(record.Packets(), 3u);
  for (int i = 0; i < 3; i++) EXPECT_EQ(record.packets[i], PacketBytes("packet " + std::to_string(i)));
  {
    std::lock_guard<std::mutex> g(record.lock);
    for (DWORD t : record.threads) EXPECT_EQ(t, loopThread.load());
  }
  EXPECT_TRUE(WaitFor([&] { return record.Disconnects() >= 1; }));
  EXPECT_EQ(record.disconnects[0], zovra::net::remoteClosed);
  eInstance_DecRef(shared);
  CloseHandle(done);
}

TEST_P(NetworkDispatchTest, AsynchronousConnectIsFinishedOnTheLoop) {
  StartLoop();
  Peer peer([](PeerConnection & c) { c.WaitClosed(); });
  Instance * good = AsyncSocket::Make(record);
  ASSERT_TRUE(Socket::Connect(good, "127.0.0.1", peer.port));
  EXPECT_TRUE(Socket::connected.Get(good));
  Record failedRecord, unknownRecord;
  Instance * failed = AsyncSocket::Make(failedRecord);
  ASSERT_TRUE(Socket::Connect(failed, "127.0.0.1", ClosedPort()));
  Instance * unknown = AsyncSocket::Make(unknownRecord);
  ASSERT_TRUE(Socket::Connect(unknown, "no such host", 80));

  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(record.lock);
    return record.connects == 1;
  }));
  ASSERT_TRUE(WaitFor([&] { return failedRecord.Disconnects() == 1; }));
  EXPECT_EQ(failedRecord.disconnects[0], zovra::net::connectFailed);
  EXPECT_EQ(failedRecord.connects, 0);
  EXPECT_FALSE(Socket::connected.Get(failed));
  EXPECT_EQ(record.threads[0], loopThread.load());
  EXPECT_EQ(failedRecord.threads[0], loopThread.load());
  ASSERT_TRUE(WaitFor([&] { return unknownRecord.Disconnects() == 1; }));
  EXPECT_EQ(unknownRecord.disconnects[0], zovra::net::resolveFailed);
  EXPECT_EQ(unknownRecord.threads[0], loopThread.load());
  Socket::Disconnect(good, zovra::net::remoteClosed);
  for (Instance * s : {good, failed, unknown}) eInstance_DecRef(s);
}

TEST_P(NetworkDispatchTest, ASharedServiceAcceptsOnTheLoop) {
  StartLoop();
  Instance * service = SharedAcceptor::New();
  eInstance_IncRef(service);
  SharedAcceptor::Of(service)->record = &record;
  Service::port.Set(service, ClosedPort());
  ASSERT_TRUE(Service::Start(service));
  PeerConnection peer;
  ASSERT_TRUE(ConnectPeer(Service::port.Get(service), peer));
  peer.SendText(PacketBytes("to the service"));
  ASSERT_TRUE(WaitFor([&] { return record.Packets() == 1; }));
  EXPECT_EQ(record.connects, 1);
  for (DWORD t : record.threads) EXPECT_EQ(t, loopThread.load());
  peer.Close();
  ASSERT_TRUE(WaitFor([&] { return record.Disconnects() == 1; }));
  EXPECT_EQ(record.disconnects[0], zovra::net::remoteClosed);
  /* The loop lets go of the client after its OnDisconnect has run. */
  EXPECT_TRUE(WaitFor([&] { return Service::firstClient.Get(service) == nullptr; }));
  eInstance_DecRef(service);
}

TEST_P(NetworkDispatchTest, SilentAndHalfPacketPeersDoNotHoldUpOthers) {
  StartLoop();
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Peer silent([&](PeerConnection &) { WaitForSingleObject(done, BOUND_MS); });
  Peer half([&](PeerConnection & c) {
    c.SendText(PacketBytes("never finished").substr(0, 7));
    WaitForSingleObject(done, BOUND_MS);
  });
  Peer talker([&](PeerConnection & c) {
    for (int i = 0; i < 5; i++) {
      c.SendText(PacketBytes("tick"));
      ::Sleep(20);
    }
    WaitForSingleObject(done, BOUND_MS);
  });
  Record silentRecord, halfRecord;
  Instance * a = RecordingSocket::Make(silentRecord);
  Instance * b = RecordingSocket::Make(halfRecord);
  Instance * c = RecordingSocket::Make(record);
  ASSERT_TRUE(Socket::Connect(a, "127.0.0.1", silent.port));
  ASSERT_TRUE(Socket::Connect(b, "127.0.0.1", half.port));
  ASSERT_TRUE(Socket::Connect(c, "127.0.0.1", talker.port));
  EXPECT_TRUE(WaitFor([&] { return record.Packets() == 5; }));
  EXPECT_EQ(halfRecord.Packets(), 0u);
  EXPECT_EQ(silentRecord.Packets(), 0u);
  SetEvent(done);
  for (Instance * s : {a, b, c}) {
    Socket::Disconnect(s, zovra::net::remoteClosed);
    eInstance_DecRef(s);
  }
  CloseHandle(done);
}

TEST_P(NetworkDispatchTest, WaitNetworkEventReturnsAfterADispatch) {
  StartLoop();
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Peer peer([&](PeerConnection & c) {
    WaitForSingleObject(go, BOUND_MS);
    c.SendText(PacketBytes("wake up"));
    c.WaitClosed();
  });
  Instance * s = RecordingSocket::Make(record);
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    GuiApplication::PauseNetworkEvents(app);
    SetEvent(go);
    GuiApplication::WaitNetworkEvent(app);
    woken = true;
    GuiApplication::ResumeNetworkEvents(app);
  });
  EXPECT_TRUE(WaitFor([&] { return woken.load(); }));
  /* A waiter never woken stays blocked: leave it behind rather than hang the run. */
  if (woken)
    waiter.join();
  else
    waiter.detach();
  EXPECT_EQ(record.Packets(), 1u);
  Socket::Disconnect(s, zovra::net::remoteClosed);
  eInstance_DecRef(s);
  CloseHandle(go);
}

/* A shared socket's Send does not wait for a peer that reads nothing yet: the bytes wait in its
   queue, and the loop writes them, in order, once the peer reads. */
TEST_P(NetworkDispatchTest, TheLoopWritesWhatASharedSendQueued) {
  StartLoop();
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> peerGaveUp{false};
  std::string received;
  Peer peer([&](PeerConnection & c) {
    peerGaveUp = WaitForSingleObject(go, BOUND_MS) != WAIT_OBJECT_0;
    received = c.ReadToEnd();
  });
  Instance * s = RecordingSocket::Make(record);
  ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
  std::string sent;
  for (int i = 0; Socket::queuedBytes.Get(s) == 0 && i < 512; i++) {
    const std::string chunk(64 << 10, (char)('a' + i % 26));
    ASSERT_TRUE(Socket::Send(s, chunk.data(), (int)chunk.size()));
    sent += chunk;
  }
  EXPECT_GT(Socket::queuedBytes.Get(s), 0u);
  const std::string tail = "last";
  ASSERT_TRUE(Socket::Send(s, tail.data(), (int)tail.size()));
  sent += tail;
  SetEvent(go);
  EXPECT_TRUE(WaitFor([&] { return Socket::queuedBytes.Get(s) == 0; }));
  Socket::Disconnect(s, zovra::net::remoteClosed);
  peer.Join();
  EXPECT_FALSE(peerGaveUp);
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size();
  eInstance_DecRef(s);
  CloseHandle(go);
}

TEST_P(NetworkDispatchTest, NothingIsDispatchedWhileTheLayerIsDown) {
  StartLoop();
  /* A pass from this thread is GUI work besides the loop's: under the application lock. */
  GuiApplication::Lock(app);
  EXPECT_FALSE(GuiApplication::ProcessNetworkEvents(app));
  GuiApplication::Unlock(app);
  GuiApplication::PauseNetworkEvents(app);
  GuiApplication::ResumeNetworkEvents(app);
  GuiApplication::WaitNetworkEvent(app);
}

INSTANTIATE_TEST_SUITE_P(Loops, NetworkDispatchTest, ::testing::Values(Loop::hand, Loop::main),
                         [](const ::testing::TestParamInfo<Loop> & info) {
                           return info.param == Loop::hand ? "HandLoop" : "Main";
                         });

}  // namespace
