/* The sender thread against a scripted archive: what each answer leaves in the log, the tables
 * and the folder; Stop against an archive that stops answering or reading, during a connect
 * nobody answers, and while the release reply arrives; a cancel in the middle
 * of a study; message IDs; a GUI thread queuing and cancelling while the sender works.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/pageFile.h"
#include "app/queueUIDs.h"
#include "tests/app/imageQueueFixture.h"
#include "tests/app/scriptedPacs.h"
#include "tests/common/runCount.h"
#include "tests/common/tickWrap.h"
#include "tests/common/waitFor.h"
#include "tests/system/net/fullBacklog.h"

using namespace zovra::com;
using namespace zovra::app;

namespace {

/* A moment of 25 October 2099 (a day daylight saving time falls back) at `hour`:`minute`. */
UIDTime FallBackDay(int hour, int minute, int milliseconds) {
  UIDTime t{};
  t.time.year = 2099, t.time.month = (zovra::sys::Month)9, t.time.day = 25, t.time.hour = hour, t.time.minute = minute;
  t.milliseconds = milliseconds;
  return t;
}

class QueueSenderTest : public ImageQueueFixture {
 protected:
  /* Queues a study of `pages` pages of `side` x `side` for the patient `last`^`first`; answers
     its "Added UID". */
  std::string Queue(int pages, int side = 3, const char * last = "Doe", const char * first = "Jane") {
    Instance * list = NewPageList();
    for (int v = 1; v <= pages; v++) AddPage(list, v, side, side);
    Instance * info = NewStudyInfo();
    StudyInfo::Data * record = StudyInfo::Of(info);
    eSystem_Delete(record->lastName);
    eSystem_Delete(record->firstName);
    record->lastName = zovra::sys::CopyString(last);
    record->firstName = zovra::sys::CopyString(first);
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
  /* Waits (at most `seconds`) until `condition` holds. */
  template <typename Condition>
  static bool WaitUntil(Condition condition, int seconds = 20) {
    for (int i = 0; i < seconds * 50; i++) {
      if (condition()) return true;
      Sleep(20);
    }
    return condition();
  }
  /* The last status change of the study `uid`, as "<status> <uid>". */
  std::string LastChangeOf(const std::string & uid) {
    std::string last;
    for (const std::string & change : Changes())
      if (change.size() > uid.size() &&
          change.compare(change.size() - uid.size() - 1, std::string::npos, " " + uid) == 0)
        last = change;
    return last;
  }
  /* The page numbers of study `uid` the archive answered, in order of arrival. */
  static std::vector<std::string> AnsweredPagesOf(ScriptedPacs & pacs, const std::string & uid) {
    std::vector<std::string> pages;
    for (const ReceivedPage & page : pacs.Received())
      if (page.answered && page.sopInstanceUID.rfind(uid + ".", 0) == 0)
        pages.push_back(page.sopInstanceUID.substr(uid.size() + 1));
    return pages;
  }
  /* Checks that every page the archive received went under its own study's values: its SOP
     Instance UID is one of the study's whose Added UID the Series and Study Instance UIDs carry,
     and the patient is that study's (`patients`: Added UID to patient name). */
  static void ExpectEachPageUnderItsOwnStudy(ScriptedPacs & pacs, const std::map<std::string, std::string> & patients) {
    for (const ReceivedPage & page : pacs.Received()) {
      SCOPED_TRACE("request " + std::to_string(page.request) + ": " + page.sopInstanceUID);
      const std::string study = page.sopInstanceUID.substr(0, page.sopInstanceUID.rfind('.'));
      EXPECT_EQ(page.seriesUID, study + ".0");
      EXPECT_EQ(page.studyUID, study);
      const auto patient = patients.find(study);
      EXPECT_EQ(page.patientName, patient == patients.end() ? "(no such study)" : patient->second);
    }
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
      {"cannot understand: the rows kept, marked", 0xC000, "FAILED 0xC000", "1/2 2"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string & f : PageFiles()) DeleteFileW(Wide(Path(f)).c_str());
    /* A refused study's rows stay: the next case starts from an empty queue. */
    for (const char * sql : {"DELETE FROM ImageEntries;", "DELETE FROM StudyEntries;"})
      ASSERT_TRUE(zda::RunOne(zda::ConnectionOf(db), sql));
    log.changes.clear();
    ScriptedPacs pacs([&](int) { return c.status; });
    const std::string uid = Queue(2);
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange(std::string(c.last) + " " + uid));
    StopSender();
    EXPECT_EQ(Left(), c.left);
    const std::vector<std::string> expected =
        c.status == 0xC000
            ? std::vector<std::string>{"QUEUED " + uid, "PENDING " + uid, "FAILED 0xC000 " + uid}
            : std::vector<std::string>{"QUEUED " + uid, "PENDING " + uid, "1/2 " + uid, "2/2 " + uid, "SUCCESS " + uid};
    EXPECT_EQ(Changes(), expected);
  }
}

/* An archive out of resources for a moment: the study stays whole and is taken again after the
   pause, every page stored once. */
TEST_F(QueueSenderTest, ARefusalThatSaysTryLaterKeepsTheStudyAndSendsItAgain) {
  for (int status : {0xA700, 0xA7FF, 0x0213}) {
    SCOPED_TRACE(status);
    log.changes.clear();
    ScriptedPacs pacs([&](int request) { return request == 1 ? status : 0; });
    const std::string uid = Queue(2);
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange("SUCCESS " + uid));
    StopSender();
    const std::string refused = RefusalText("ERROR", (uint16_t)status) + " " + uid;
    EXPECT_EQ(Changes(), (std::vector<std::string>{"QUEUED " + uid, "PENDING " + uid, refused, "PENDING " + uid,
                                                   "1/2 " + uid, "2/2 " + uid, "SUCCESS " + uid}));
    std::vector<std::string> stored;
    for (const ReceivedPage & page : pacs.Received())
      if (page.request > 1) stored.push_back(page.sopInstanceUID);
    EXPECT_EQ(stored, (std::vector<std::string>{uid + ".1", uid + ".2"}));
    EXPECT_EQ(pacs.associations, 1);
    EXPECT_EQ(Left(), "0/0 0");
  }
}

/* A refusal for good: the study shows the status, keeps its rows marked and its files, is never
   sent again, and the study behind it goes. After a restart its line shows the refusal again. */
TEST_F(QueueSenderTest, ARefusedStudyKeepsItsRowsAndIsListedAfterARestart) {
  ScriptedPacs pacs([](int request) { return request == 1 ? 0xC000 : 0; }, false, 2);
  const std::string refused = Queue(2), next = Queue(1, 3, "Roe", "Richard");
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("SUCCESS " + next));
  StopSender();
  EXPECT_EQ(LastChangeOf(refused), "FAILED 0xC000 " + refused);
  EXPECT_EQ(Left(), "1/2 2");
  EXPECT_EQ(PageFiles(), (std::vector<std::string>{refused + ".1.image", refused + ".2.image"}));
  EXPECT_EQ(pacs.Received().size(), 2u);

  /* A restart: the database opened again, a new log, a new queue (the old one is stopped). */
  eInstance_DecRef(queue);
  CloseDataSource();
  OpenDataSource();
  ASSERT_NE(db = Open(), nullptr);
  log.lines.clear();
  log.changes.clear();
  queue = ImageQueue::New();
  eInstance_IncRef(queue);
  strcpy(ImageQueue::Of(queue)->folder, scratch.c_str());
  StartSender(pacs.Port());
  EXPECT_EQ(Changes(), std::vector<std::string>{"FAILED 0xC000 " + refused});
  /* The study queued behind it is sent; the refused one is passed over. */
  const std::string after = Queue(1, 3, "Poe", "Edgar");
  EXPECT_TRUE(WaitForChange("SUCCESS " + after));
  StopSender();
  EXPECT_EQ(LastChangeOf(refused), "FAILED 0xC000 " + refused);
  EXPECT_EQ(pacs.Received().size(), 3u);
  EXPECT_EQ(AnsweredPagesOf(pacs, refused), std::vector<std::string>{"1"}); /* the refusal's answer */
  EXPECT_EQ(Left(), "1/2 2");
  /* The operator may still cancel it: its rows and files go. */
  LockApplication();
  EXPECT_TRUE(ImageQueue::CancelStudy(queue, ImageQueue::FindLogRow(queue, refused.c_str())));
  UnlockApplication();
  EXPECT_EQ(Left(), "0/0 0");
}

TEST(TransientStatus, OutOfResourcesAndAResourceLimitationAskForALaterTry) {
  for (uint16_t status : {0xA700, 0xA701, 0xA7FF, 0x0213}) EXPECT_TRUE(TransientStatus(status));
  for (uint16_t status : {0xA900, 0xC000, 0x0110, 0x0122, 0x0124, 0xA800, 0x0212, 0xB000})
    EXPECT_FALSE(TransientStatus(status));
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
    /* Set by the archive once the sender is inside the page: waiting for its answer, or sending
       its data set to an archive that reads no more. */
    std::atomic<bool> inside{false};
    ScriptedPacs pacs(
        [&](int) {
          inside = true;
          return ScriptedPacs::silent;
        },
        stopReading);
    pacs.onCommand = [&](int) {
      if (stopReading) inside = true;
    };
    /* A page far larger than the socket buffers, so that a send blocks when nothing reads. */
    const std::string uid = Queue(1, stopReading ? 2000 : 3);
    StartSender(pacs.Port());
    ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
    EXPECT_LT(StopSender(), 2000u);
    EXPECT_EQ(Left(), "1/1 1"); /* the study stays queued */
    LockApplication();
    EXPECT_TRUE(ImageQueue::CancelStudy(queue, ImageQueue::FindLogRow(queue, uid.c_str())));
    UnlockApplication();
  }
}

/* Each call of the queue socket's OnReleaseReply and OnDisconnect with the thread it ran on, and
   whether what the association left was freed while a release reply was being taken. */
struct EndWatch {
  std::mutex lock;
  std::vector<std::pair<std::string, DWORD>> calls;
  std::atomic<ULONGLONG> holdUntil{0}; /* a reply's handling lasts until this tick; 0: not held */
  std::atomic<bool> freedUnderReply{false};
  void (*releaseReply)(Instance *) = nullptr;
  void (*disconnect)(Instance *, int) = nullptr;

  void Note(const char * call) {
    std::lock_guard<std::mutex> hold(lock);
    calls.push_back({call, GetCurrentThreadId()});
  }
};
EndWatch * endWatch;

/* A reply whose handling takes a while (its thread is descheduled in it, say): the state the
   association left must be the same when it goes on. */
void Watched_OnReleaseReply(Instance * s) {
  endWatch->Note("release reply");
  const char * const request = zovra::dicom::DICOMSocket::Of(s)->requestInstance;
  const char * const last = zovra::dicom::MyDICOMSocket::Of(s)->lastSOPInstanceUID;
  while (GetTickCount64() < endWatch->holdUntil.load()) Sleep(5);
  if (zovra::dicom::DICOMSocket::Of(s)->requestInstance != request ||
      zovra::dicom::MyDICOMSocket::Of(s)->lastSOPInstanceUID != last)
    endWatch->freedUnderReply = true;
  endWatch->releaseReply(s);
}

void Watched_OnDisconnect(Instance * s, int code) {
  endWatch->Note("disconnect");
  endWatch->disconnect(s, code);
}

/* Stop's grace ends while the archive's release reply arrives, or while the sender takes it: the
   association's end (the reply's handling, the disconnect, the frees of what the association
   left) runs on the sender's thread alone, never on the thread that stops it. Repeated around
   the moment, under the debug build's heap checks, which stop the program on a block freed
   twice. */
TEST_F(QueueSenderTest, StopWhileTheReleaseReplyArrivesLeavesTheEndToTheSender) {
  using zovra::dicom::DICOMSocket;
  using zovra::net::Socket;
  const struct {
    const char * name;
    int replyAt;   /* milliseconds after the grace's end that the archive sends its reply */
    bool heldOver; /* the sender's handling of the reply lasts past the grace's end */
  } cases[] = {
      {"the reply arrives before the grace ends and is still being taken when it ends", -300, true},
      {"the reply arrives as the grace ends", 0, false},
      {"the reply arrives just after the grace ends", 20, false},
  };
  EndWatch watch;
  endWatch = &watch;
  watch.releaseReply = DICOMSocket::OnReleaseReply.BodyOn(ImageQueue::Of(queue)->socket);
  watch.disconnect = Socket::OnDisconnect.BodyOn(ImageQueue::Of(queue)->socket);
  const DWORD stopper = GetCurrentThreadId();
  const int rounds = (int)runCount::Runs("SHEETRELAY_STRESS_RUNS", 3);
  for (int round = 0; round < rounds; round++) {
    for (const auto & c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round + 1));
      /* Each run on a new queue and socket: what a connection left in the socket is another
         matter than this one. */
      eInstance_DecRef(queue);
      queue = ImageQueue::New();
      eInstance_IncRef(queue);
      strcpy(ImageQueue::Of(queue)->folder, scratch.c_str());
      Instance * socket = ImageQueue::Of(queue)->socket;
      DICOMSocket::OnReleaseReply.SetOn(socket, Watched_OnReleaseReply);
      Socket::OnDisconnect.SetOn(socket, Watched_OnDisconnect);
      log.changes.clear();
      watch.calls.clear();
      watch.holdUntil = 0;
      watch.freedUnderReply = false;
      std::atomic<ULONGLONG> stopAt{0};
      ScriptedPacs pacs([](int) { return 0; });
      pacs.onRelease = [&] {
        testkit::WaitFor([&] { return stopAt.load() != 0; }, 20);
        const ULONGLONG at = stopAt + (ULONGLONG)(STOP_GRACE * 1000) + c.replyAt;
        while (GetTickCount64() < at) Sleep(1);
      };
      const std::string uid = Queue(1);
      StartSender(pacs.Port());
      EXPECT_TRUE(WaitForChange("SUCCESS " + uid));
      /* The queue is empty: the sender asks for the release and waits for the reply. */
      EXPECT_TRUE(WaitUntil([&] { return pacs.releases == 1; }));
      const ULONGLONG now = GetTickCount64();
      if (c.heldOver) watch.holdUntil = now + (ULONGLONG)(STOP_GRACE * 1000) + 200;
      stopAt = now;
      EXPECT_LT(StopSender(), 3000u);
      DICOMSocket::OnReleaseReply.SetOn(socket, watch.releaseReply);
      Socket::OnDisconnect.SetOn(socket, watch.disconnect);
      EXPECT_FALSE(watch.freedUnderReply);
      std::lock_guard<std::mutex> hold(watch.lock);
      if (c.heldOver) {
        EXPECT_EQ(watch.calls.empty() ? "" : watch.calls[0].first, "release reply");
      }
      std::set<DWORD> threads;
      for (const auto & [call, thread] : watch.calls) {
        EXPECT_NE(thread, stopper) << call << " ran on the thread that stopped the sender";
        threads.insert(thread);
      }
      EXPECT_EQ(threads.size(), 1u);
      EXPECT_EQ(Left(), "0/0 0");
    }
  }
  endWatch = nullptr;
}

/* A listener whose accept queue is full never answers the connect: Stop ends it after its grace. */
TEST_F(QueueSenderTest, StopReturnsSoonDuringAConnectNobodyAnswers) {
  FullBacklog silent;
  ASSERT_TRUE(silent.Full());
  const std::string uid = Queue(1);
  StartSender(silent.Port());
  EXPECT_TRUE(WaitForChange("PENDING " + uid));
  ASSERT_TRUE(WaitUntil([&] { return zovra::net::Socket::Of(ImageQueue::Of(queue)->socket)->connectState == -2; }));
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
      cancelled = ImageQueue::CancelStudy(queue, ImageQueue::FindLogRow(queue, uid.c_str()));
      UnlockApplication();
    }
    return 0;
  });
  uid = Queue(3);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("CANCELLED " + uid));
  /* The sender releases its association once it finds the queue empty: no page can go after. */
  EXPECT_TRUE(WaitUntil([&] { return pacs.releases == 1; }));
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
        ImageQueue::CancelStudy(queue, ImageQueue::FindLogRow(queue, uid.c_str()));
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

/* The operator cancels study A while the sender works on it and queues study B at once: every
   page reaches the archive under its own patient and study or not at all, A ends "CANCELLED", B
   "SUCCESS", and nothing of B is left behind or lost. */
TEST_F(QueueSenderTest, CancelAndQueueAgainWhileSendingKeepsEachPageWithItsOwnStudy) {
  enum class Moment { association, answerWait, afterAnswer };
  const struct {
    const char * name;
    Moment moment;
  } cases[] = {
      {"before the first page (the association is being answered)", Moment::association},
      {"during the answer wait of page 1", Moment::answerWait},
      {"between pages (page 1 answered)", Moment::afterAnswer},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    log.changes.clear();
    std::string a, b;
    bool cancelled = false;
    std::atomic<bool> acted{false}, queuedAgain{false};
    /* On the archive's thread, standing in for the GUI thread. */
    auto cancelAndQueueAgain = [&] {
      if (acted.exchange(true)) return;
      LockApplication();
      cancelled = ImageQueue::CancelStudy(queue, ImageQueue::FindLogRow(queue, a.c_str()));
      UnlockApplication();
      b = Queue(3, 3, "Roe", "Richard");
      queuedAgain = true;
    };
    /* Two associations: when the sender finds the queue empty between the cancel and B's
       queuing, it releases the first and takes B on a second. */
    ScriptedPacs pacs(
        [&](int request) {
          if (c.moment == Moment::answerWait && request == 1) cancelAndQueueAgain();
          return 0;
        },
        false, 2);
    if (c.moment == Moment::association) pacs.onAssociate = cancelAndQueueAgain;
    if (c.moment == Moment::afterAnswer)
      pacs.afterAnswer = [&](int request) {
        if (request == 1) cancelAndQueueAgain();
      };
    a = Queue(3);
    StartSender(pacs.Port());
    ASSERT_TRUE(WaitUntil([&] { return queuedAgain.load(); }));
    EXPECT_TRUE(WaitForChange("SUCCESS " + b));
    StopSender();
    EXPECT_TRUE(cancelled);
    ExpectEachPageUnderItsOwnStudy(pacs, {{a, "Doe^Jane"}, {b, "Roe^Richard"}});
    EXPECT_EQ(AnsweredPagesOf(pacs, b), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(LastChangeOf(a), "CANCELLED " + a);
    EXPECT_EQ(LastChangeOf(b), "SUCCESS " + b);
    EXPECT_EQ(Left(), "0/0 0");
  }
}

/* The connection is reset in the middle of a page's data set, after a page's request, or between
   pages: the sender ends that association and a second one carries the rest of the study. */
TEST_F(QueueSenderTest, AResetConnectionIsLeftAndTheStudyGoesOnAFreshAssociation) {
  const struct {
    const char * name;
    int side;             /* of the pages */
    int resetAtCommand;   /* the archive resets on this command's arrival; 0: never */
    int resetAtRequest;   /* it resets instead of answering this request; 0: never */
    int resetAfterAnswer; /* it resets after answering this request; 0: never */
  } cases[] = {
      {"during a page's data set", 2000, 2, 0, 0},
      {"during the answer wait", 3, 0, 2, 0},
      {"between pages", 3, 0, 0, 1},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    log.changes.clear();
    ScriptedPacs pacs(
        [&](int request) {
          if (request == c.resetAtRequest) return ScriptedPacs::reset;
          return request == c.resetAfterAnswer ? ScriptedPacs::AnswerThenReset(0) : 0;
        },
        false, 2);
    pacs.resetAtCommand = c.resetAtCommand;
    const std::string uid = Queue(3, c.side);
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange("SUCCESS " + uid));
    StopSender();
    EXPECT_EQ(pacs.associations, 2);
    std::vector<std::string> pages = AnsweredPagesOf(pacs, uid);
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Left(), "0/0 0");
  }
}

/* An archive that does not answer a page within the queue's bound for it, or stops in the middle
   of its answer, loses the association (an A-ABORT, the connection closed); the study is taken
   again on a fresh one, whose acceptance is read from its first byte. */
TEST_F(QueueSenderTest, AnArchiveThatStopsAnsweringIsAbortedAndTheStudyRetaken) {
  const struct {
    const char * name;
    int answer;
  } cases[] = {{"no answer", ScriptedPacs::silent}, {"half an answer", ScriptedPacs::halfAnswer}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    log.changes.clear();
    ScriptedPacs pacs([&](int request) { return request == 1 ? c.answer : 0; }, false, 2);
    ImageQueue::Of(queue)->storeAnswerTimeOut = 1.0;
    const std::string uid = Queue(2);
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange("SUCCESS " + uid));
    StopSender();
    const std::vector<std::string> changes = Changes();
    EXPECT_NE(std::find(changes.begin(), changes.end(), "ERROR " + uid), changes.end());
    EXPECT_EQ(pacs.associations, 2);
    EXPECT_EQ(AnsweredPagesOf(pacs, uid), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Left(), "0/0 0");
  }
}

/* A page file another program holds open exclusively cannot be read now: "ERROR", the study
   kept whole, and sent once the file is let go. */
TEST_F(QueueSenderTest, APageFileHeldByAnotherProgramIsTriedAgainLater) {
  ScriptedPacs pacs([](int) { return 0; });
  const std::string uid = Queue(2);
  const std::string path = Path(uid + ".1.image");
  HANDLE held = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Instance * bitmap = zovra::gfx::Bitmap::New();
  eInstance_IncRef(bitmap);
  EXPECT_EQ(ReadPageFile(path.c_str(), bitmap), PageRead::unavailable);
  EXPECT_EQ(ReadPageFile(Path("missing.image").c_str(), bitmap), PageRead::missing);
  eInstance_DecRef(bitmap);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("ERROR " + uid));
  EXPECT_EQ(Left(), "1/2 2");
  CloseHandle(held);
  EXPECT_TRUE(WaitForChange("SUCCESS " + uid));
  StopSender();
  EXPECT_EQ(AnsweredPagesOf(pacs, uid), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Left(), "0/0 0");
}

/* A page file that stays held by another program is tried a few times, then its study is
   dropped ("LOADERR", its files kept) and the study behind it is sent. */
TEST_F(QueueSenderTest, APageFileThatStaysUnopenableDropsItsStudyAndTheNextGoes) {
  ScriptedPacs pacs([](int) { return 0; });
  const std::string held = Queue(2), next = Queue(1, 3, "Roe", "Richard");
  HANDLE file = CreateFileW(Wide(Path(held + ".1.image")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("LOADERR " + held));
  EXPECT_TRUE(WaitForChange("SUCCESS " + next));
  StopSender();
  CloseHandle(file);
  EXPECT_EQ(AnsweredPagesOf(pacs, held), std::vector<std::string>{});
  EXPECT_EQ(AnsweredPagesOf(pacs, next), std::vector<std::string>{"1"});
  EXPECT_EQ(PageFiles(), (std::vector<std::string>{held + ".1.image", held + ".2.image"}));
  EXPECT_EQ(Left(), "0/0 2");
}

/* A queue.sqlite whose page table is damaged (its root page overwritten) still opens; the count
   of a study's pages fails, and that is never taken for "no page left": the study ends
   "LOADERR" with its row and files, nothing sent, and is not taken again at once. */
TEST_F(QueueSenderTest, ADamagedPageTableIsNeverSuccess) {
  ScriptedPacs pacs([](int) { return 0; });
  const std::string uid = Queue(2);
  CloseDataSource();
  const std::string facts = Shell("PRAGMA page_size;\nSELECT rootpage FROM sqlite_master WHERE name='ImageEntries';\n");
  const size_t end = facts.find('\n');
  ASSERT_NE(end, std::string::npos) << facts;
  const long pageSize = atol(facts.c_str()), root = atol(facts.c_str() + end + 1);
  ASSERT_GT(pageSize, 0);
  ASSERT_GT(root, 1);
  std::string bytes = ReadFileBytes(Path("queue.sqlite"));
  ASSERT_GE((long)bytes.size(), root * pageSize);
  bytes.replace((size_t)((root - 1) * pageSize), (size_t)pageSize, (size_t)pageSize, '\xFF');
  ASSERT_TRUE(WriteFileBytes(Path("queue.sqlite"), bytes));
  OpenDataSource();
  ASSERT_NE(db = Open(), nullptr);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("LOADERR " + uid));
  StopSender();
  EXPECT_EQ(Changes(), (std::vector<std::string>{"QUEUED " + uid, "LOADERR " + uid}));
  EXPECT_TRUE(pacs.Received().empty());
  EXPECT_EQ(zda::Table::GetRowsCount(queueSchema.studyEntries), 1u);
  EXPECT_EQ(PageFiles().size(), 2u);
}

/* Two studies queued within one millisecond (the clock stands still) get two UIDs, and each is
   queued and sent whole under its own patient. */
TEST_F(QueueSenderTest, TwoStudiesQueuedInOneMillisecondAreBothWhole) {
  ScriptedPacs pacs([](int) { return 0; });
  UIDTime (*clock)() = uidClock;
  uidClock = [] {
    UIDTime t{};
    t.time.year = 2031, t.time.month = (zovra::sys::Month)0, t.time.day = 2, t.time.hour = 3;
    t.milliseconds = 4;
    return t;
  };
  const std::string first = Queue(2), second = Queue(2, 3, "Roe", "Richard");
  uidClock = clock;
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(Left(), "2/4 4");
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitForChange("SUCCESS " + second));
  StopSender();
  ExpectEachPageUnderItsOwnStudy(pacs, {{first, "Doe^Jane"}, {second, "Roe^Richard"}});
  EXPECT_EQ(AnsweredPagesOf(pacs, first), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(AnsweredPagesOf(pacs, second), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Left(), "0/0 0");
}

/* A page file already there under the UID a study would take (left by another run) is never
   written over: the study takes the next UID. */
TEST_F(QueueSenderTest, AFileThereAlreadyIsNeverOverwritten) {
  UIDTime (*clock)() = uidClock;
  uidClock = [] {
    UIDTime t{};
    t.time.year = 2031, t.time.month = (zovra::sys::Month)5, t.time.day = 6, t.time.hour = 7;
    return t;
  };
  /* The moment the queue takes first: the clock's, since it issued none yet. */
  const UIDTime taken = uidClock();
  char computer[256], uid[UID_SIZE], image[UID_SIZE];
  ComputerName(computer, sizeof computer);
  FormatAddedUID(uid, QueueNodeNumber(computer, scratch.c_str()), taken.time, taken.milliseconds);
  FormatImageUID(image, uid, 1);
  const std::string foreign = Path(std::string(image) + ".image");
  ASSERT_TRUE(WriteFileBytes(foreign, "not ours"));
  const std::string queued = Queue(1);
  uidClock = clock;
  EXPECT_FALSE(queued.empty());
  EXPECT_NE(queued, uid);
  EXPECT_EQ(ReadFileBytes(foreign), "not ours");
  EXPECT_EQ(Left(), "1/1 2");
}

/* A page file that is cut short while its page is sent (after its header was checked) ends that
   page as a failed send: the data set never ends, the association is given up ("ERROR") and the
   study taken again on a fresh one, where the page is sent whole once its file is whole again,
   or the study ends "LOADERR" when it is not. */
TEST_F(QueueSenderTest, APageFileCutShortWhileItIsSentIsNeverSentShort) {
  const struct {
    const char * name;
    bool restored; /* the file is whole again when the study is taken again */
    const char * last;
    std::vector<std::string> answered;
    const char * left;
  } cases[] = {
      {"whole again", true, "SUCCESS", {"1"}, "0/0 0"},
      {"left cut short", false, "LOADERR", {}, "0/0 1"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string & f : PageFiles()) DeleteFileW(Wide(Path(f)).c_str());
    log.changes.clear();
    /* Far larger than the socket buffers: the sender cannot have read the file to its end when
       the archive, which reads nothing meanwhile, cuts it. */
    const std::string uid = Queue(1, 3000);
    const std::string path = Path(uid + ".1.image"), whole = ReadFileBytes(path);
    std::atomic<bool> cut{false};
    ScriptedPacs pacs([](int) { return 0; }, false, 2);
    pacs.onCommand = [&](int command) {
      if (command != 1) return;
      HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
      LARGE_INTEGER at;
      at.QuadPart = PAGE_HEADER_SIZE + 4000;
      cut = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    };
    pacs.onAssociate = [&] {
      if (pacs.associations == 2 && c.restored) WriteFileBytes(path, whole);
    };
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange(std::string(c.last) + " " + uid));
    StopSender();
    EXPECT_TRUE(cut);
    const std::vector<std::string> changes = Changes();
    EXPECT_NE(std::find(changes.begin(), changes.end(), "ERROR " + uid), changes.end());
    EXPECT_EQ(pacs.associations, 2);
    /* The data set cut short never arrived as a page. */
    EXPECT_EQ(pacs.Received().size(), c.answered.size());
    EXPECT_EQ(AnsweredPagesOf(pacs, uid), c.answered);
    EXPECT_EQ(Left(), c.left);
  }
}

/* An archive slower to answer a page than the socket's answer time (scaled down here to 1 s for
   2 s) gets the study: each page is sent once, on one association, and is never taken for lost. */
TEST_F(QueueSenderTest, AnArchiveSlowerThanTheAnswerTimeGetsEachPageOnce) {
  ScriptedPacs pacs(
      [](int) {
        Sleep(2000); /* the archive storing the page */
        return 0;
      },
      false, 2);
  zovra::dicom::MyDICOMSocket::answerTimeOut.Set(ImageQueue::Of(queue)->socket, 1.0);
  const std::string uid = Queue(2);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitUntil([&] { return LastChangeOf(uid) == "SUCCESS " + uid; }));
  StopSender();
  EXPECT_EQ(Changes(), (std::vector<std::string>{"QUEUED " + uid, "PENDING " + uid, "1/2 " + uid, "2/2 " + uid,
                                                 "SUCCESS " + uid}));
  EXPECT_EQ(pacs.Received().size(), 2u);
  EXPECT_EQ(pacs.associations, 1);
  EXPECT_EQ(Left(), "0/0 0");
}

/* The same at its real size: an archive that answers a page in 35 s, past the 30 s of the
   socket's answer time, gets it once and the study ends "SUCCESS". */
TEST_F(QueueSenderTest, AnArchiveThatAnswersIn35SecondsGetsTheStudy) {
  ASSERT_LT(zovra::dicom::DEFAULT_ANSWER_TIME_OUT, 35);
  ScriptedPacs pacs(
      [](int) {
        Sleep(35000);
        return 0;
      },
      false, 2);
  const std::string uid = Queue(1);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitUntil([&] { return LastChangeOf(uid) == "SUCCESS " + uid; }, 70));
  StopSender();
  EXPECT_EQ(Changes(), (std::vector<std::string>{"QUEUED " + uid, "PENDING " + uid, "1/1 " + uid, "SUCCESS " + uid}));
  EXPECT_EQ(pacs.Received().size(), 1u);
  EXPECT_EQ(Left(), "0/0 0");
}

TEST(RetryPagePause, DoublesWithEachFailureUpToItsBound) {
  const struct {
    int failures;
    double pause;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {9, 256}, {10, 300}, {1000000, 300}};
  ASSERT_EQ(RETRY_PAGE_PAUSE, 1);
  ASSERT_EQ(MAX_RETRY_PAGE_PAUSE, 300);
  for (const auto & c : cases) EXPECT_EQ(RetryPagePause(c.failures), c.pause) << c.failures;
}

/* A page whose answer never comes (its bound scaled down to 0.2 s) is sent again after pauses
   that grow, never again and again at the same pace. */
TEST_F(QueueSenderTest, APageNeverAnsweredIsSentAgainAfterLongerPauses) {
  std::mutex lock;
  std::vector<ULONGLONG> arrivals;
  ScriptedPacs pacs(
      [&](int request) {
        std::lock_guard<std::mutex> hold(lock);
        arrivals.push_back(GetTickCount64());
        return request <= 3 ? ScriptedPacs::silent : 0;
      },
      false, 4);
  ImageQueue::Of(queue)->storeAnswerTimeOut = 0.2;
  const std::string uid = Queue(1);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitUntil([&] { return LastChangeOf(uid) == "SUCCESS " + uid; }, 60));
  StopSender();
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_EQ(arrivals.size(), 4u);
  for (size_t k = 1; k < arrivals.size(); k++)
    EXPECT_GE(arrivals[k] - arrivals[k - 1], (ULONGLONG)(1000 * RetryPagePause((int)k))) << "after failure " << k;
}

/* The system's tick count wraps while the sender waits for the answer or pauses before sending
   again: the page still goes again after its pause, not 49.7 days later. */
TEST_F(QueueSenderTest, ASenderWaitSpanningTheTickWrapEndsOnTime) {
  std::mutex lock;
  std::vector<ULONGLONG> arrivals;
  ScriptedPacs pacs(
      [&](int request) {
        std::lock_guard<std::mutex> hold(lock);
        arrivals.push_back(GetTickCount64());
        return request <= 1 ? ScriptedPacs::silent : 0;
      },
      false, 2);
  ImageQueue::Of(queue)->storeAnswerTimeOut = 0.4;
  const std::string uid = Queue(1);
  testkit::WrapTickIn(0.6);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitUntil([&] { return LastChangeOf(uid) == "SUCCESS " + uid; }, 60));
  StopSender();
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_GE(arrivals[1] - arrivals[0], (ULONGLONG)(1000 * RetryPagePause(1)));
}

/* An answer that does not answer the page (no status, or a success for another SOP instance) is
   no answer: the page's row and file stay, and the page goes again on a fresh association. */
TEST_F(QueueSenderTest, AnAnswerThatIsNoAnswerKeepsThePageAndSendsItAgain) {
  const struct {
    const char * name;
    int shape;
  } cases[] = {{"without a status", ScriptedPacs::noStatus}, {"for another instance", ScriptedPacs::otherInstance}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    log.changes.clear();
    std::string leftBeforeTheSecond;
    ScriptedPacs pacs([&](int request) { return request == 1 ? c.shape : 0; }, false, 2);
    /* The sender holds no queue mutex while it waits for an association answer. */
    pacs.onAssociate = [&] {
      if (pacs.associations == 2) leftBeforeTheSecond = Left();
    };
    const std::string uid = Queue(1);
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitUntil([&] { return LastChangeOf(uid) == "SUCCESS " + uid; }, 60));
    StopSender();
    EXPECT_EQ(leftBeforeTheSecond, "1/1 1");
    std::vector<std::string> sent;
    for (const ReceivedPage & page : pacs.Received()) sent.push_back(page.sopInstanceUID);
    EXPECT_EQ(sent, (std::vector<std::string>{uid + ".1", uid + ".1"}));
    EXPECT_EQ(pacs.associations, 2);
    EXPECT_EQ(Left(), "0/0 0");
  }
}

/* A success whose Affected SOP Instance UID is empty names no instance: it answers the page, which
   counts as stored and is sent once. */
TEST_F(QueueSenderTest, ASuccessWithAnEmptyInstanceUIDCountsAsStored) {
  ScriptedPacs pacs([](int) { return ScriptedPacs::emptyInstance; }, false, 2);
  const std::string uid = Queue(2);
  StartSender(pacs.Port());
  EXPECT_TRUE(WaitUntil([&] { return LastChangeOf(uid) == "SUCCESS " + uid; }));
  StopSender();
  EXPECT_EQ(Changes(), (std::vector<std::string>{"QUEUED " + uid, "PENDING " + uid, "1/2 " + uid, "2/2 " + uid,
                                                 "SUCCESS " + uid}));
  EXPECT_EQ(AnsweredPagesOf(pacs, uid), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(pacs.Received().size(), 2u);
  EXPECT_EQ(pacs.associations, 1);
  EXPECT_EQ(Left(), "0/0 0");
}

/* The connection is lost after the archive stored a page but before its answer came; the page goes
   again under its UID and the archive answers "duplicate SOP instance" (0x0111): that is the
   page's answer, so it counts as stored and the study goes on, even when an answer that asks for
   a later try came in between. The same answer to a page sent for the first time stays a
   refusal, a later-try answer before it or not. */
TEST_F(QueueSenderTest, ADuplicateAnswerCountsAsStoredOnlyForAPageWhoseAnswerWasLost) {
  const struct {
    const char * name;
    std::vector<int> answers; /* to requests 1, 2, ... */
    const char * last;
    const char * left;
    std::vector<std::string> changes; /* after "QUEUED"; '#' stands for the study's UID */
  } cases[] = {
      {"after a lost answer",
       {ScriptedPacs::reset, 0x0111, 0},
       "SUCCESS",
       "0/0 0",
       {"PENDING #", "ERROR #", "PENDING #", "Duplicate SOP Instance #.1: Stored Before, Counted as Stored", "1/2 #",
        "2/2 #", "SUCCESS #"}},
      {"after a lost answer and a later-try answer",
       {ScriptedPacs::reset, 0xA700, 0x0111, 0},
       "SUCCESS",
       "0/0 0",
       {"PENDING #", "ERROR #", "PENDING #", "ERROR 0xA700 #", "PENDING #",
        "Duplicate SOP Instance #.1: Stored Before, Counted as Stored", "1/2 #", "2/2 #", "SUCCESS #"}},
      {"first sent", {0x0111, 0}, "FAILED 0x0111", "1/2 2", {"PENDING #", "FAILED 0x0111 #"}},
      {"first answered with a later-try answer",
       {0xA700, 0x0111, 0},
       "FAILED 0x0111",
       "1/2 2",
       {"PENDING #", "ERROR 0xA700 #", "PENDING #", "FAILED 0x0111 #"}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string & f : PageFiles()) DeleteFileW(Wide(Path(f)).c_str());
    for (const char * sql : {"DELETE FROM ImageEntries;", "DELETE FROM StudyEntries;"})
      ASSERT_TRUE(zda::RunOne(zda::ConnectionOf(db), sql));
    log.changes.clear();
    ScriptedPacs pacs([&](int request) { return request <= (int)c.answers.size() ? c.answers[request - 1] : 0; }, false,
                      2);
    const std::string uid = Queue(2);
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange(std::string(c.last) + " " + uid));
    StopSender();
    std::vector<std::string> expected{"QUEUED " + uid};
    for (std::string change : c.changes) expected.push_back(change.replace(change.find('#'), 1, uid));
    EXPECT_EQ(Changes(), expected);
    EXPECT_EQ(Left(), c.left);
  }
}

/* queuetool (built beside this program) run as `arguments` until it ends or `stop` holds for its
   output, which goes to the file `output`; its exit code, or -1 when it was ended here (or never
   started). Every wait is bounded: a tool still running after a minute is ended. */
template <typename Stop>
int RunQueueTool(const std::string & arguments, const std::string & output, Stop stop) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring tool(self, length);
  tool = tool.substr(0, tool.find_last_of(L'\\') + 1) + L"queuetool.exe";
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE out = CreateFileW(Wide(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return -1;
  std::wstring line = L"\"" + tool + L"\" " + Wide(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = startup.hStdError = out;
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(tool.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(out);
  if (!started) return -1;
  CloseHandle(process.hThread);
  const bool ended = testkit::WaitFor(
      [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 || stop(ReadFileBytes(output)); }, 60);
  DWORD code = (DWORD)-1;
  if (!ended || WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
  } else
    GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return (int)code;
}

/* The operator stops the program while the archive, which stored page 1 of 3, has not answered it;
   the next program sends the page again over the same queue and the archive answers "duplicate SOP
   instance": the page counts as stored, and the study ends "SUCCESS" with all three pages at the
   archive. The program that sent it first is gone, so only the queue file can have said so. */
TEST_F(QueueSenderTest, APageWhoseAnswerAStopCutCountsAsStoredInTheNextProgram) {
  ScriptedPacs pacs([](int request) { return request == 1   ? ScriptedPacs::silent
                                             : request == 2 ? 0x0111
                                                            : 0; }, false,
                    2);
  const std::string uid = Queue(3);
  StartSender(pacs.Port());
  ASSERT_TRUE(testkit::WaitFor([&] { return pacs.Received().size() == 1; }));
  StopSender();
  /* The queue file is the next program's alone. */
  CloseDataSource();
  const std::string output = Path("next.txt");
  const int code =
      RunQueueTool("send \"" + scratch + "\" 127.0.0.1 " + std::to_string(pacs.Port()) + " PACS ME --until-empty",
                   output, [&](const std::string & text) { return text.find("FAILED") != std::string::npos; });
  std::string printed = ReadFileBytes(output);
  printed.erase(std::remove(printed.begin(), printed.end(), '\r'), printed.end());
  EXPECT_EQ(code, 0) << printed;
  EXPECT_NE(printed.find("\nSUCCESS " + uid + "\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.substr(printed.rfind('\n', printed.size() - 2) + 1), "queuetool: exit code 0\n");
  EXPECT_EQ(AnsweredPagesOf(pacs, uid), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(pacs.Received().size(), 4u);
  OpenDataSource();
  ASSERT_NE(db = Open(), nullptr);
  EXPECT_EQ(Left(), "0/0 0");
}

/* A study row whose "Added UID" cannot be read is left with its pages, marked, and the study
   behind it is sent; the sender then finds the queue empty and releases the association. */
TEST_F(QueueSenderTest, AStudyWithoutAReadableAddedUIDIsLeftAndTheNextGoes) {
  for (const char * unreadable : {"NULL", "''"}) {
    SCOPED_TRACE(unreadable);
    for (const std::string & f : PageFiles()) DeleteFileW(Wide(Path(f)).c_str());
    for (const char * sql : {"DELETE FROM ImageEntries;", "DELETE FROM StudyEntries;"})
      ASSERT_TRUE(zda::RunOne(zda::ConnectionOf(db), sql));
    ScriptedPacs pacs([](int) { return 0; });
    const std::string unnamed = Queue(2), next = Queue(1, 3, "Roe", "Richard");
    ASSERT_TRUE(zda::RunOne(zda::ConnectionOf(db), std::string("UPDATE StudyEntries SET `Added UID` = ") + unreadable +
                                                       " WHERE ID = (SELECT MIN(ID) FROM StudyEntries);"));
    StartSender(pacs.Port());
    EXPECT_TRUE(WaitForChange("SUCCESS " + next));
    EXPECT_TRUE(WaitUntil([&] { return pacs.releases == 1; }));
    StopSender();
    EXPECT_EQ(AnsweredPagesOf(pacs, next), std::vector<std::string>{"1"});
    EXPECT_EQ(pacs.Received().size(), 1u);
    EXPECT_EQ(Left(), "1/2 2");
    Instance * row = NewStudyRow();
    ASSERT_TRUE(Row_First(row));
    EXPECT_EQ(RowStudyEntries::refusal.Get(row), UNREADABLE_STUDY);
    ReleaseRow(row);
  }
}

/* The clock set back across a restart (a fall-back of daylight saving time): the studies queued
   after it take UIDs after the last one issued before, never one of the repeated hour again. */
TEST_F(QueueSenderTest, AnAddedUIDNeverRepeatsWhenTheClockIsSetBackAcrossARestart) {
  UIDTime (*clock)() = uidClock;
  uidClock = [] { return FallBackDay(2, 30, 500); };
  const std::string before = Queue(1);
  /* A restart: the database opened again, a new queue (the old one is stopped). */
  eInstance_DecRef(queue);
  CloseDataSource();
  OpenDataSource();
  ASSERT_NE(db = Open(), nullptr);
  queue = ImageQueue::New();
  eInstance_IncRef(queue);
  strcpy(ImageQueue::Of(queue)->folder, scratch.c_str());
  uidClock = [] { return FallBackDay(2, 10, 0); };
  const std::string after = Queue(1), third = Queue(1);
  uidClock = clock;
  char computer[256], expected[UID_SIZE];
  ComputerName(computer, sizeof computer);
  const uint32_t node = QueueNodeNumber(computer, scratch.c_str());
  const zovra::sys::DateTime last = FallBackDay(2, 30, 0).time;
  FormatAddedUID(expected, node, last, 500);
  EXPECT_EQ(before, expected);
  FormatAddedUID(expected, node, last, 501);
  EXPECT_EQ(after, expected);
  FormatAddedUID(expected, node, last, 502);
  EXPECT_EQ(third, expected);
  EXPECT_EQ(LastAddedUID(), third);
}

/* A queue file an older program left, without the record of the last UID issued, whose studies
   were queued in the hour the clock was then set back over: the first study queued after the
   upgrade takes a UID after the latest of them, never one of that hour again. */
TEST_F(QueueSenderTest, AnOlderQueueWithoutTheLastUIDIssuedGivesAUIDAfterItsStudies) {
  char computer[256], earlier[UID_SIZE], latest[UID_SIZE], expected[UID_SIZE];
  ComputerName(computer, sizeof computer);
  const uint32_t node = QueueNodeNumber(computer, scratch.c_str());
  FormatAddedUID(earlier, node, FallBackDay(2, 20, 0).time, 7);
  FormatAddedUID(latest, node, FallBackDay(2, 30, 0).time, 500);
  eInstance_DecRef(queue);
  queue = nullptr;
  CloseDataSource();
  ASSERT_TRUE(DeleteFileW(Wide(Path("queue.sqlite")).c_str()));
  /* The tables as a program before IssuedUIDs (and before refusals were kept) wrote them. */
  ASSERT_EQ(Shell(std::string("CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
                              "CREATE TABLE `StudyEntries`(`ID` INTEGER PRIMARY KEY, `Info` TEXT, `Added Time` TEXT, "
                              "`Added UID` TEXT);\n"
                              "CREATE TABLE `ImageEntries`(`ID` INTEGER PRIMARY KEY, `Image UID` TEXT, `Study` INTEGER "
                              "REFERENCES `StudyEntries`(`ID`), `File Name` TEXT);\n"
                              "INSERT INTO zda_table_fields VALUES('StudyEntries','ID','StudyEntry',0),"
                              "('StudyEntries','Info','StudyInfo',0),('StudyEntries','Added Time','DateTime',0),"
                              "('StudyEntries','Added UID','String',0),('ImageEntries','ID','ImageEntry',0),"
                              "('ImageEntries','Image UID','String',0),('ImageEntries','Study','StudyEntry',0),"
                              "('ImageEntries','File Name','String',0);\n"
                              "INSERT INTO StudyEntries(ID, `Added UID`) VALUES(1, '") +
                  earlier + "'), (2, '" + latest + "'), (3, '1.2.3'), (4, NULL);\n"),
            "");
  OpenDataSource();
  ASSERT_NE(db = Open(), nullptr);
  EXPECT_EQ(LastAddedUID(), "");
  queue = ImageQueue::New();
  eInstance_IncRef(queue);
  strcpy(ImageQueue::Of(queue)->folder, scratch.c_str());
  UIDTime (*clock)() = uidClock;
  uidClock = [] { return FallBackDay(2, 10, 0); };
  const std::string added = Queue(1);
  uidClock = clock;
  FormatAddedUID(expected, node, FallBackDay(2, 30, 0).time, 501);
  EXPECT_EQ(added, expected);
  EXPECT_EQ(LastAddedUID(), expected);
}

/* Stop returns when no sender thread runs: never started, or started when the system made no
   thread (the state Start leaves then is made here by hand). */
TEST_F(QueueSenderTest, StopEndsWhenNoSenderThreadRuns) {
  for (bool threadRefused : {false, true}) {
    SCOPED_TRACE(threadRefused ? "the thread was refused" : "never started");
    if (threadRefused) ResetEvent(ImageQueue::Of(queue)->ended);
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
      StopSender();
      stopped = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return stopped.load(); }, 10));
    SetEvent(ImageQueue::Of(queue)->ended); /* lets a Stop that would wait for ever go */
    stopper.join();
  }
}

}  // namespace
