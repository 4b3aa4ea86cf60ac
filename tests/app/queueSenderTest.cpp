/* The sender thread against a scripted archive: what each answer leaves in the log, the tables
 * and the folder; Stop against an archive that stops answering or reading, and during a connect
 * nobody answers; a cancel in the middle
 * of a study; message IDs; a GUI thread queuing and cancelling while the sender works.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/app/imageQueueFixture.h"
#include "tests/app/scriptedPacs.h"
#include "tests/system/net/fullBacklog.h"

using namespace zovra::com;
using namespace zovra::app;

namespace {

class QueueSenderTest : public ImageQueueFixture {
 protected:
  /* Queues a study of `pages` pages of `side` x `side`; answers its "Added UID". */
  std::string Queue(int pages, int side = 3) {
    Instance * list = NewPageList();
    for (int v = 1; v <= pages; v++) AddPage(list, v, side, side);
    Instance * info = NewStudyInfo();
    LockApplication();
    EXPECT_TRUE(ImageQueue::AddImages(queue, list, info));
    UnlockApplication();
    std::string uid = StudyInfo::Of(info)->studyUID ? StudyInfo::Of(info)->studyUID : "";
    eInstance_DecRef(info);
    Container_Free(list);
    eInstance_DecRef(list);
    return uid;
  }
  void StartSender(int port) {
    ImageQueue::ipAddress.Set(queue, "127.0.0.1");
    ImageQueue::Of(queue)->port = port;
    ImageQueue::aeTitle.Set(queue, "PACS");
    ImageQueue::thisAETitle.Set(queue, "ME");
    LockApplication();
    ImageQueue::Start(queue);
    UnlockApplication();
  }
  /* Stops the sender; answers how long Stop took, in milliseconds. */
  ULONGLONG StopSender() {
    const ULONGLONG start = GetTickCount64();
    LockApplication();
    ImageQueue::Stop(queue);
    UnlockApplication();
    return GetTickCount64() - start;
  }
  /* Waits (at most 20 s) until the log has a change equal to `change`. */
  bool WaitForChange(const std::string & change) {
    for (int i = 0; i < 1000; i++) {
      LockApplication();
      bool seen = std::find(log.changes.begin(), log.changes.end(), change) != log.changes.end();
      UnlockApplication();
      if (seen) return true;
      Sleep(20);
    }
    return false;
  }
  std::vector<std::string> Changes() {
    LockApplication();
    std::vector<std::string> copy = log.changes;
    UnlockApplication();
    return copy;
  }
  /* Rows and page files, read under the queue mutex. */
  std::string Left() {
    zovra::sys::Mutex::Wait(ImageQueue::Of(queue)->mutex);
    std::string left = RowCounts() + " " + std::to_string(PageFiles().size());
    zovra::sys::Mutex::Release(ImageQueue::Of(queue)->mutex);
    return left;
  }
};

TEST_F(QueueSenderTest, WhatEachAnswerLeavesBehind) {
  const struct {
    const char * name;
    int status;        /* the archive's answer to every request */
    const char * last; /* the study's last status */
    const char * left; /* rows and page files left */
  } cases[] = {
      {"success", 0x0000, "SUCCESS", "0/0 0"},
      {"a warning is stored", 0xB000, "SUCCESS", "0/0 0"},
      {"out of resources", 0xA700, "FAILED", "0/0 2"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string & f : PageFiles()) DeleteFileW(Wide(Path(f)).c_str());
    log.changes.clear();
    ScriptedPacs pacs([&](int) { return c.status; });
    const std::string uid = Queue(2);
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange(std::string(c.last) + " " + uid));
    StopSender();
    EXPECT_EQ(Left(), c.left);
    const std::vector<std::string> expected =
        c.status == 0xA700
            ? std::vector<std::string>{"QUEUED " + uid, "PENDING " + uid, "FAILED " + uid}
            : std::vector<std::string>{"QUEUED " + uid, "PENDING " + uid, "1/2 " + uid, "2/2 " + uid, "SUCCESS " + uid};
    EXPECT_EQ(Changes(), expected);
  }
}

TEST(StoredStatus, SuccessAndTheWarningsMeanStored) {
  for (uint16_t status : {0x0000, 0x0001, 0xB000, 0xB007, 0xB006, 0x0107, 0x0116}) EXPECT_TRUE(StoredStatus(status));
  for (uint16_t status : {0xA700, 0xA900, 0xC000, 0x0110, 0x0122, 0x0124, 0xFE00, 0x0002})
    EXPECT_FALSE(StoredStatus(status));
}

TEST_F(QueueSenderTest, AStudyWithNoPageLeftEndsWithoutAnAssociation) {
  ScriptedPacs pacs([](int) { return 0; });
  const std::string uid = Queue(1);
  ASSERT_TRUE(zda::RunOne(zda::ConnectionOf(db), "DELETE FROM ImageEntries;")); /* a crash after the last page */
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("SUCCESS " + uid));
  StopSender();
  EXPECT_EQ(pacs.associations, 0);
  EXPECT_EQ(RowCounts(), "0/0");
}

TEST_F(QueueSenderTest, AMissingPageFileDropsTheStudyAndKeepsTheOtherFile) {
  ScriptedPacs pacs([](int) { return 0; });
  const std::string uid = Queue(2);
  ASSERT_TRUE(DeleteFileW(Wide(Path(uid + ".1.image")).c_str()));
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("LOADERR " + uid));
  StopSender();
  EXPECT_EQ(Left(), "0/0 1");
  EXPECT_TRUE(pacs.MessageIDs().empty());
}

TEST_F(QueueSenderTest, StopReturnsSoonFromAnArchiveThatStopsAnsweringOrReading) {
  for (bool stopReading : {false, true}) {
    SCOPED_TRACE(stopReading ? "stops reading mid-page" : "never answers");
    log.changes.clear();
    ScriptedPacs pacs([](int) { return ScriptedPacs::silent; }, stopReading);
    /* A page far larger than the socket buffers, so that a send blocks when nothing reads. */
    const std::string uid = Queue(1, stopReading ? 2000 : 3);
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange("PENDING " + uid));
    Sleep(500);
    EXPECT_LT(StopSender(), 2000u);
    EXPECT_EQ(Left(), "1/1 1"); /* the study stays queued */
    LockApplication();
    EXPECT_TRUE(ImageQueue::CancelStudy(queue, uid.c_str()));
    UnlockApplication();
  }
}

/* A listener whose accept queue is full never answers the connect: Stop ends it after its grace. */
TEST_F(QueueSenderTest, StopReturnsSoonDuringAConnectNobodyAnswers) {
  FullBacklog silent;
  ASSERT_TRUE(silent.Full());
  const std::string uid = Queue(1);
  StartSender(silent.Port());
  EXPECT_TRUE(WaitForChange("PENDING " + uid));
  Sleep(500); /* inside the connect */
  EXPECT_LT(StopSender(), 2000u);
  EXPECT_EQ(Left(), "1/1 1"); /* the study stays queued */
  EXPECT_EQ(Changes().back(), "PENDING " + uid);
}

TEST_F(QueueSenderTest, AStudyCancelledWhileItsPageIsSentKeepsCancelled) {
  std::string uid;
  bool cancelled = false;
  ScriptedPacs pacs([&](int request) {
    if (request == 1) {
      LockApplication(); /* the GUI thread, with the application lock */
      cancelled = ImageQueue::CancelStudy(queue, uid.c_str());
      UnlockApplication();
    }
    return 0;
  });
  uid = Queue(3);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("CANCELLED " + uid));
  Sleep(300);
  StopSender();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(Changes().back(), "CANCELLED " + uid);
  EXPECT_EQ(Left(), "0/0 0");
  EXPECT_EQ(pacs.MessageIDs().size(), 1u);
}

TEST_F(QueueSenderTest, MessageIDsRiseAcrossStudiesOfOneAssociation) {
  ScriptedPacs pacs([](int) { return 0; });
  const std::string first = Queue(2), second = Queue(1);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("SUCCESS " + second));
  StopSender();
  const std::vector<int> ids = pacs.MessageIDs();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_EQ(ids[2], ids[1] + 1);
  EXPECT_EQ(pacs.associations, 1);
}

TEST_F(QueueSenderTest, TheGuiThreadQueuesAndCancelsWhileTheSenderWorks) {
  ScriptedPacs pacs([](int) { return 0; });
  StartSender(pacs.Port());
  ULONGLONG slowest = 0;
  std::thread gui([&] {
    for (int i = 0; i < 6; i++) {
      const ULONGLONG start = GetTickCount64();
      const std::string uid = Queue(2);
      slowest = std::max(slowest, GetTickCount64() - start);
      if (i % 2) {
        LockApplication();
        ImageQueue::CancelStudy(queue, uid.c_str());
        UnlockApplication();
      }
    }
  });
  gui.join();
  for (int i = 0; i < 500 && Left() != "0/0 0"; i++) Sleep(20);
  StopSender();
  EXPECT_LT(slowest, 1000u);
  EXPECT_EQ(Left(), "0/0 0");
}

}  // namespace
