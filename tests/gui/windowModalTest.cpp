/* Windows run modally on the Test interface driver: a message box answered by a timer clicking
   its button as a user would, a window ended by its own code, the three-call loop, a window
   whose creation fails (answered `cancel`, deleted once when nobody holds it), and the one hook
   every control's dialog runs through. */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/dialogRunnerPatch.h"
#include "tests/common/waitFor.h"
#include "tests/gui/guiFixture.h"
/* After the fixture: the message box header takes back the name the Win32 headers define. */
#include "gui/controls/button.h"
#include "gui/core/dialogRunner.h"
#include "gui/core/timer.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowMenuCommands.h"
#include "gui/core/windowModal.h"
#include "gui/controls/menu.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/dialogs/messageBox.h"
#include "gui/dialogs/windowList.h"
#include "system/fileMonitor.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::dialogs;

namespace {

/* What the answering timer does on each firing; `fired` counts them. */
struct Answer {
  std::function<void()> act;
  int fired = 0;
};

bool Answer_DelayExpired(Instance * data) {
  Answer * a = reinterpret_cast<Answer *>(data);
  a->fired++;
  a->act();
  return true;
}

struct AnswerTimer : RuntimeClass<AnswerTimer> {
  static constexpr ClassDeclaration declaration{"test::AnswerTimer", "zovra::gui::Timer", normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<AnswerTimer> & c) { c.Override(Timer::DelayExpired, Answer_DelayExpired); }
};

bool Refusing_OnCreate(Instance *) { return false; }

/* A document whose writes succeed or fail as the test says, each one logged. */
bool writesSucceed = true;
std::vector<std::string> writes;
bool Document_OnSaveFile(Instance *, const char * fileName) {
  writes.push_back(fileName ? fileName : "");
  return writesSucceed;
}

struct DocumentWindow : RuntimeClass<DocumentWindow> {
  static constexpr ClassDeclaration declaration{"test::DocumentWindow", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<DocumentWindow> & c) { c.Override(Window::OnSaveFile, Document_OnSaveFile); }
};

struct RefusingWindow : RuntimeClass<RefusingWindow> {
  static constexpr ClassDeclaration declaration{"test::RefusingWindow", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<RefusingWindow> & c) { c.Override(Window::OnCreate, Refusing_OnCreate); }
};

/* A code no dialog gives: the guard ends a loop the answer failed to end, so the test fails
   instead of hanging. */
constexpr int64 unanswered = -77;
constexpr int guardFirings = 50;

class WindowModalTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<AnswerTimer>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<RefusingWindow>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<DocumentWindow>(app), nullptr);
    writes.clear();
    writesSucceed = true;
    StartGui();
  }
  void TearDown() override {
    StopAllTimers(app);
    GuiFixture::TearDown();
  }

  /* Starts a timer firing on every pass that runs `act`, or, after too many firings, destroys
     the modal window running over `window`'s master (or `window`) with `unanswered`. */
  Instance * AnswerWith(Answer & answer, Instance * window) {
    Instance * t = AnswerTimer::New();
    Timer::userData.Set(t, &answer);
    Timer::delay.Set(t, 0);
    std::function<void()> act = answer.act;
    answer.act = [act, window, &answer] {
      if (answer.fired > guardFirings) {
        Instance * running = Window::Of(Window::Of(window)->master ? Window::Of(window)->master : window)->modalSlave;
        Window::DestroyTree(running ? running : window, unanswered);
      } else
        act();
    };
    Timer::Start(t);
    return t;
  }

  /* The box's button with `id`, or null. */
  static Instance * ButtonWithId(Instance * box, DialogResult id) {
    for (Instance * c = static_cast<Instance *>(Window::Of(box)->children.first); c; c = Window::Of(c)->next)
      if (eClass_IsDerived(c->_class, Button::_class) && Window::Of(c)->id == (int64)id) return c;
    return nullptr;
  }
  /* A user's click: pressed and released inside the button. The button's height comes from its
     text's measure, not made yet: it is given the height a measured button has. */
  static void Click(Instance * button) {
    if (Window::Of(button)->size.h <= 1) Window::sizeAnchor.Set(button, SizeAnchor{{64, 21}, false, false});
    Window::OnLeftButtonDown(button, 1, 1, 0);
    Window::OnLeftButtonUp(button, 1, 1, 0);
  }
};

TEST_F(WindowModalTest, MessageBoxAnswersTheButtonClicked) {
  const struct {
    MessageBoxType type;
    DialogResult clicked;
  } cases[] = {
      {MessageBoxType::ok, DialogResult::ok},           {MessageBoxType::okCancel, DialogResult::ok},
      {MessageBoxType::okCancel, DialogResult::cancel}, {MessageBoxType::yesNo, DialogResult::yes},
      {MessageBoxType::yesNoCancel, DialogResult::no},  {MessageBoxType::yesNoCancel, DialogResult::cancel},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << (int)c.type << " clicked " << (int64)c.clicked);
    Instance * box = MessageBox::New();
    MessageBox::type.Set(box, c.type);
    MessageBox::contents.Set(box, "Send the scanned pages?");
    eInstance_IncRef(box);
    Answer answer;
    bool found = false;
    answer.act = [&] {
      if (Instance * button = ButtonWithId(box, c.clicked)) {
        found = true;
        Click(button);
      }
    };
    Instance * timer = AnswerWith(answer, box);
    EXPECT_EQ(Window_Modal(box), (int64)c.clicked);
    EXPECT_TRUE(found);
    EXPECT_TRUE(Window::State(box, StateFlags::destroyed));
    EXPECT_FALSE(Window::isModal.Get(box) && Window::Of(Gui()->desktop)->modalSlave == box);
    Timer::Stop(timer);
    eInstance_DecRef(box);
  }
}

/* Whatever code the window is destroyed with is the loop's answer, in every form of the loop. */
TEST_F(WindowModalTest, LoopsAnswerTheDestroyCode) {
  enum Form { modal, doModal, threeCalls };
  for (Form form : {modal, doModal, threeCalls}) {
    SCOPED_TRACE(form);
    Instance * w = Window::New();
    eInstance_IncRef(w);
    if (form != modal) {
      ASSERT_TRUE(Window::Create(w));
    }
    Answer answer;
    answer.act = [&] {
      if (answer.fired == 3) Window::Destroy(w, 12345678901LL);
    };
    Instance * timer = AnswerWith(answer, w);
    int64 result = 0;
    if (form == modal) {
      result = Window_Modal(w);
    } else if (form == doModal) {
      result = Window_DoModal(w);
    } else {
      Window_DoModalStart(w);
      while (Window_DoModalLoop(w))
        if (!GuiApplication::ProcessInput(app, false)) GuiApplication::Wait(app);
      result = Window_DoModalEnd(w);
    }
    EXPECT_EQ(result, 12345678901LL);
    EXPECT_EQ(answer.fired, 3);
    EXPECT_EQ(w->_refCount, 1) << "the loop's reference given back";
    Timer::Stop(timer);
    eInstance_DecRef(w);
  }
}

int64 AnswerSeven(Instance *) { return 7; }
int64 AnswerNine(Instance *) { return 9; }

/* Every control's dialog runs through one hook: the runner installed last answers, the one before
   it answers again once its patch ends, and with none left the window runs modally. */
TEST_F(WindowModalTest, RunDialogAnswersThroughTheLastRunnerOrModally) {
  Instance * w = Window::New();
  eInstance_IncRef(w);
  {
    testkit::DialogRunnerPatch outer(AnswerSeven);
    EXPECT_EQ(RunDialog(w), 7);
    {
      testkit::DialogRunnerPatch inner(AnswerNine);
      EXPECT_EQ(RunDialog(w), 9);
    }
    EXPECT_EQ(RunDialog(w), 7);
  }
  EXPECT_FALSE(Window::created.Get(w)) << "a runner stands in for the modal run";
  Answer answer;
  answer.act = [&] { Window::Destroy(w, 42); };
  Instance * timer = AnswerWith(answer, w);
  EXPECT_EQ(RunDialog(w), 42);
  EXPECT_EQ(answer.fired, 1);
  Timer::Stop(timer);
  eInstance_DecRef(w);
}

/* A window never created cannot end a loop: it answers its code at once instead of hanging. */
TEST_F(WindowModalTest, DoModalOnAWindowNotCreatedReturnsAtOnce) {
  Instance * w = Window::New();
  eInstance_IncRef(w);
  EXPECT_EQ(Window_DoModal(w), 0);
  EXPECT_EQ(w->_refCount, 1);
  eInstance_DecRef(w);
}

/* OnCreate refusing: `cancel` at once; a window nobody holds is deleted exactly once, one held by the caller stays
 * alive and in its lists for a retry. */
TEST_F(WindowModalTest, RefusedCreationAnswersCancelAndFreesOnce) {
  Instance * unheld = RefusingWindow::New();
  Window::caption.Set(unheld, "Scan settings");
  EXPECT_EQ(Window_Modal(unheld), (int64)DialogResult::cancel);
  EXPECT_EQ(RefusingWindow::_class->count, 0) << "the window nobody held is deleted";

  Instance * held = RefusingWindow::New();
  eInstance_IncRef(held);
  EXPECT_EQ(Window_Modal(held), (int64)DialogResult::cancel);
  EXPECT_EQ(held->_refCount, 1);
  EXPECT_FALSE(Window::created.Get(held));
  eInstance_DecRef(held);
  EXPECT_EQ(RefusingWindow::_class->count, 0);
}

/* Closing a modified document: the question asked, and whether the close goes on, for each way
   of answering the boxes (clicked in order on whichever box runs over the desktop). */
TEST_F(WindowModalTest, ClosingAModifiedDocumentAsksFirst) {
  using R = DialogResult;
  const struct {
    const char * fileName;
    bool writeSucceeds;
    std::vector<R> clicks;
    std::vector<std::string> texts; /* each box's text, in order */
    bool closed;
    int writeCount;
  } cases[] = {
      {nullptr, true, {R::no}, {"Save changes to Untitled 2?"}, true, 0},
      {nullptr, true, {R::cancel}, {"Save changes to Untitled 2?"}, false, 0},
      {"admission.pdf", true, {R::yes}, {"Save changes to admission.pdf?"}, true, 1},
      /* A failed write answered No keeps the document: its changes are not lost. */
      {"admission.pdf",
       false,
       {R::yes, R::no},
       {"Save changes to admission.pdf?", "Save as a different file?"},
       false,
       1},
      {"admission.pdf",
       false,
       {R::yes, R::cancel},
       {"Save changes to admission.pdf?", "Save as a different file?"},
       false,
       1},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.fileName ? c.fileName : "untitled");
    writes.clear();
    writesSucceed = c.writeSucceeds;
    Instance * first = DocumentWindow::New();
    Window::SetFlag(first, WindowBits::isDocument, true);
    eInstance_IncRef(first);
    ASSERT_TRUE(Window::Create(first));
    Instance * doc = DocumentWindow::New();
    Window::SetFlag(doc, WindowBits::isDocument, true);
    if (c.fileName) Window::fileName.Set(doc, c.fileName);
    eInstance_IncRef(doc);
    ASSERT_TRUE(Window::Create(doc));
    if (!c.fileName) {
      ASSERT_EQ(Window::Of(doc)->documentID, 2);
    }
    Window::SetState(doc, StateFlags::modifiedDocument, true);

    std::vector<std::string> texts;
    size_t next = 0;
    Answer answer;
    answer.act = [&] {
      Instance * box = Window::Of(Gui()->desktop)->modalSlave;
      if (!box || next >= c.clicks.size() || !eClass_IsDerived(box->_class, MessageBox::_class)) return;
      Instance * button = ButtonWithId(box, c.clicks[next]);
      if (!button) return;
      auto * line = static_cast<MsgLine *>(MessageBox::Of(box)->lines.first);
      texts.push_back(line ? line->text : "");
      next++;
      Click(button);
    };
    Instance * timer = AnswerWith(answer, doc);
    Window::Destroy(doc, 0);
    Timer::Stop(timer);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(Window::State(doc, StateFlags::destroyed), c.closed);
    EXPECT_EQ((int)writes.size(), c.writeCount);
    if (!c.closed) {
      EXPECT_TRUE(Window::State(doc, StateFlags::modifiedDocument));
    }
    Window::SetState(doc, StateFlags::modifiedDocument, false);
    Window::Destroy(doc, 0);
    Window::Destroy(first, 0);
    eInstance_DecRef(doc);
    eInstance_DecRef(first);
  }
}

/* A frame holding documents: a root, created. */
Instance * NewFrame() {
  Instance * frame = Window::New();
  eInstance_IncRef(frame);
  Window::size.Set(frame, Size{600, 400});
  EXPECT_TRUE(Window::Create(frame));
  return frame;
}
Instance * NewDocument(Instance * frame, const char * fileName = nullptr) {
  Instance * doc = DocumentWindow::New();
  eInstance_IncRef(doc);
  Window::SetFlag(doc, WindowBits::isDocument, true);
  Window::parent.Set(doc, frame);
  if (fileName) Window::fileName.Set(doc, fileName);
  EXPECT_TRUE(Window::Create(doc));
  return doc;
}
std::string MonitoredName(Instance * w) {
  auto * m = zovra::sys::FileMonitor::Of(Window::Of(w)->fileMonitor);
  return m->active && m->name ? m->name : "";
}

/* The document's NotifySaved, run on its master as a notification is. */
std::vector<std::string> saved;
Instance * savedMaster = nullptr;
void Document_NotifySaved(Instance * master, Instance *, const char * path) {
  savedMaster = master;
  saved.push_back(path ? path : "");
}

/* Save As on an untitled document: the save dialog offers "Untitled n", the user types a path and
   presses OK (or closes the dialog); the document is written there and named after it. */
TEST_F(WindowModalTest, SaveAsTakesThePathTheFileDialogWasGiven) {
  const std::string path = Path("admission 1.pdf");
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "closed");
    writes.clear();
    saved.clear();
    Instance * frame = NewFrame();
    Instance * doc = NewDocument(frame);
    Window::NotifySaved.SetOn(doc, &Document_NotifySaved);
    savedMaster = nullptr;
    std::string offered, caption;
    FileDialogType type = FileDialogType::open;
    Answer answer;
    answer.act = [&] {
      Instance * dialog = Window::Of(frame)->modalSlave;
      if (!dialog || !eClass_IsDerived(dialog->_class, FileDialog::_class)) return;
      offered = FileDialog::filePath.Get(dialog);
      caption = Window::Of(dialog)->caption ? Window::Of(dialog)->caption : "";
      type = FileDialog::type.Get(dialog);
      FileDialog::filePath.Set(dialog, path.c_str());
      Window::Destroy(dialog, (int64)(ok ? DialogResult::ok : DialogResult::cancel));
    };
    Instance * timer = AnswerWith(answer, frame);
    /* Without a file name, Save is Save As. */
    EXPECT_EQ(Window_MenuFileSave(doc, nullptr, 0), ok);
    Timer::Stop(timer);
    EXPECT_EQ(offered, "Untitled 1");
    EXPECT_EQ(caption, "Save As");
    EXPECT_EQ(type, FileDialogType::save);
    if (ok) {
      EXPECT_EQ(writes, std::vector<std::string>{path});
      EXPECT_STREQ(Window::Of(doc)->fileName, path.c_str());
      EXPECT_EQ(saved, std::vector<std::string>{path});
      EXPECT_EQ(savedMaster, frame);
      EXPECT_EQ(MonitoredName(doc), path);
    } else {
      EXPECT_TRUE(writes.empty());
      EXPECT_EQ(Window::Of(doc)->fileName, nullptr);
      EXPECT_EQ(MonitoredName(doc), "");
    }
    Window::Destroy(frame, 0);
    eInstance_DecRef(doc);
    eInstance_DecRef(frame);
  }
}

int changesSeen = 0;
bool Document_OnFileModified(Instance *, int, const char *) {
  changesSeen++;
  return true;
}

/* A write that fails, answered Cancel: the document keeps its changes and its name, and the file
   is watched again, so a change made on disk afterwards still reaches the document. */
TEST_F(WindowModalTest, AfterAFailedSaveTheFileIsWatchedAgain) {
  const std::string path = Path("ward list.txt");
  ASSERT_TRUE(WriteFileBytes(path, "first"));
  writesSucceed = false;
  changesSeen = 0;
  Instance * frame = NewFrame();
  Instance * doc = NewDocument(frame, path.c_str());
  Window::OnFileModified.SetOn(doc, &Document_OnFileModified);
  Window::SetState(doc, StateFlags::modifiedDocument, true);
  EXPECT_EQ(MonitoredName(doc), path);
  std::vector<std::string> texts;
  Answer answer;
  answer.act = [&] {
    Instance * box = Window::Of(frame)->modalSlave;
    if (!box || !eClass_IsDerived(box->_class, MessageBox::_class)) return;
    texts.push_back(Window::Of(box)->caption ? Window::Of(box)->caption : "");
    Click(ButtonWithId(box, DialogResult::cancel));
  };
  Instance * timer = AnswerWith(answer, frame);
  EXPECT_FALSE(Window_MenuFileSave(doc, nullptr, 0));
  Timer::Stop(timer);
  EXPECT_EQ(texts, std::vector<std::string>{"Error writing file"});
  EXPECT_EQ(writes, std::vector<std::string>{path});
  EXPECT_TRUE(Window::State(doc, StateFlags::modifiedDocument));
  EXPECT_EQ(MonitoredName(doc), path);

  /* The monitor polls about once a second: the loop runs until the change arrives, bounded so
     that a lost change fails instead of hanging. */
  ASSERT_TRUE(WriteFileBytes(path, "changed on disk by another program"));
  zovra::gui::testing::TestDriver().waitBoundMs = 50;
  testkit::WaitFor([&] {
    if (!GuiApplication::ProcessInput(app, false)) GuiApplication::Wait(app);
    return changesSeen > 0;
  });
  EXPECT_GE(changesSeen, 1);
  Window::SetState(doc, StateFlags::modifiedDocument, false);
  Window::Destroy(frame, 0);
  eInstance_DecRef(doc);
  eInstance_DecRef(frame);
}

/* Untitled numbers start at 1, reuse the lowest free one, and go on past the first table of 256. */
TEST_F(WindowModalTest, UntitledNumbersAreReusedPast256Documents) {
  Instance * frame = NewFrame();
  std::vector<Instance *> docs;
  for (int i = 1; i <= 300; i++) {
    docs.push_back(NewDocument(frame));
    ASSERT_EQ(Window::Of(docs.back())->documentID, i);
  }
  for (size_t i : {279u, 1u}) { /* closed and let go: out of the frame's children */
    Window::Destroy(docs[i], 0);
    eInstance_DecRef(docs[i]);
    docs[i] = nullptr;
  }
  Window::fileName.Set(docs[4], Path("named.pdf").c_str()); /* a named document frees its number */
  for (int expected : {2, 5, 280, 301}) {
    docs.push_back(NewDocument(frame));
    EXPECT_EQ(Window::Of(docs.back())->documentID, expected);
  }
  Window::Destroy(frame, 0);
  for (Instance * d : docs)
    if (d) eInstance_DecRef(d);
  eInstance_DecRef(frame);
}

bool refuseClose = false;
bool Refuse_OnClose(Instance *, bool) { return !refuseClose; }

/* The close commands: which windows each destroys, and its answer. */
TEST_F(WindowModalTest, CloseCommandsCloseTheirWindows) {
  enum Command { fileClose, fileExit, windowClose, windowCloseAll };
  const struct Case {
    const char * what;
    Command command;
    bool hasClose;
    int refusing; /* index of a client that refuses to close, or -1 */
    bool refusingHidden;
    bool answer;
    const char * closed; /* per window: frame, client 0, 1, 2; 'x' closed */
  } cases[] = {
      {"File Close closes the active child", fileClose, true, -1, false, true, "--x-"},
      {"File Exit closes the window itself", fileExit, true, -1, false, true, "xxxx"},
      {"Window Close with a close box", windowClose, true, -1, false, true, "xxxx"},
      {"Window Close without one", windowClose, false, -1, false, true, "----"},
      {"Close All closes every client", windowCloseAll, true, -1, false, true, "-xxx"},
      {"Close All stops at a visible client that refuses", windowCloseAll, true, 1, false, false, "-x--"},
      {"Close All passes a hidden client that refuses", windowCloseAll, true, 1, true, true, "-x-x"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    refuseClose = true;
    Instance * frame = Window::New();
    eInstance_IncRef(frame);
    Window::borderStyle.Set(frame, BorderStyle::sizable);
    Window::hasClose.Set(frame, c.hasClose);
    Window::size.Set(frame, Size{600, 400});
    ASSERT_TRUE(Window::Create(frame));
    std::vector<Instance *> windows{frame};
    for (int i = 0; i < 3; i++) {
      Instance * client = Window::New();
      eInstance_IncRef(client);
      Window::parent.Set(client, frame);
      Window::SetFlag(client, WindowBits::isActiveClient, true);
      if (i == c.refusing) {
        Window::OnClose.SetOn(client, &Refuse_OnClose);
        if (c.refusingHidden) Window::visible.Set(client, false);
      }
      ASSERT_TRUE(Window::Create(client));
      windows.push_back(client);
    }
    Window::Of(frame)->activeChild = windows[2];
    bool answer = false;
    switch (c.command) {
    case fileClose: answer = Window_MenuFileClose(frame, nullptr, 0); break;
    case fileExit: answer = Window_MenuFileExit(frame, nullptr, 0); break;
    case windowClose: answer = Window_MenuWindowClose(frame, nullptr, 0); break;
    case windowCloseAll: answer = Window_MenuWindowCloseAll(frame, nullptr, 0); break;
    }
    EXPECT_EQ(answer, c.answer);
    std::string closed;
    for (Instance * w : windows) closed += Window::State(w, StateFlags::destroyed) ? 'x' : '-';
    EXPECT_EQ(closed, c.closed);
    refuseClose = false;
    Window::Destroy(frame, 0);
    for (Instance * w : windows) eInstance_DecRef(w);
  }
}

/* Save All writes each child that is a document or has a file name, and nothing else. */
TEST_F(WindowModalTest, SaveAllSavesEveryDocumentChild) {
  Instance * frame = NewFrame();
  Instance * a = NewDocument(frame, Path("a.pdf").c_str());
  Instance * plain = Window::New();
  Window::parent.Set(plain, frame);
  ASSERT_TRUE(Window::Create(plain));
  Instance * b = NewDocument(frame, Path("b.pdf").c_str());
  EXPECT_TRUE(Window_MenuFileSaveAll(frame, nullptr, 0));
  std::vector<std::string> expected{Path("a.pdf"), Path("b.pdf")};
  std::sort(writes.begin(), writes.end());
  EXPECT_EQ(writes, expected);
  Window::Destroy(frame, 0);
  eInstance_DecRef(a);
  eInstance_DecRef(b);
  eInstance_DecRef(frame);
}

/* The window list run over a frame: the window it answers is restored from minimized, or
   maximized when the active child is; an answer that is no child of the frame does nothing. */
TEST_F(WindowModalTest, TheWindowListBringsTheChosenWindowForward) {
  enum Pick { none, minimizedOne, other, notAChild };
  const struct Case {
    const char * what;
    bool activeMaximized;
    Pick pick;
    WindowState state; /* of the window picked (the minimized one unless `other`) */
    bool activated;
  } cases[] = {
      {"closed without a choice", false, none, WindowState::minimized, false},
      {"a minimized window is restored", false, minimizedOne, WindowState::normal, true},
      {"with the active child maximized the chosen one is maximized", true, other, WindowState::maximized, true},
      {"a code that is no child changes nothing", false, notAChild, WindowState::minimized, false},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * frame = NewFrame();
    std::vector<Instance *> clients;
    for (int i = 0; i < 3; i++) {
      Instance * client = Window::New();
      eInstance_IncRef(client);
      Window::borderStyle.Set(client, BorderStyle::sizable);
      Window::hasMaximize.Set(client, true);
      Window::hasMinimize.Set(client, true);
      Window::SetFlag(client, WindowBits::isActiveClient, true);
      Window::parent.Set(client, frame);
      Window::size.Set(client, Size{200, 100});
      ASSERT_TRUE(Window::Create(client));
      clients.push_back(client);
    }
    Window::state.Set(clients[1], WindowState::minimized);
    ChangeActivation(clients[0], true, true, false, true, nullptr, nullptr);
    if (c.activeMaximized) Window::state.Set(clients[0], WindowState::maximized);
    Instance * stranger = Window::New();
    eInstance_IncRef(stranger);
    Instance * picked = c.pick == other ? clients[2] : clients[1];
    int64 code = c.pick == none ? 0 : c.pick == notAChild ? (int64)(intptr_t)stranger : (int64)(intptr_t)picked;
    bool ran = false;
    Answer answer;
    answer.act = [&] {
      Instance * list = Window::Of(frame)->modalSlave;
      if (!list || !eClass_IsDerived(list->_class, WindowList::_class)) return;
      ran = Window::Of(list)->master == frame;
      Window::Destroy(list, code);
    };
    Instance * timer = AnswerWith(answer, frame);
    EXPECT_TRUE(Window_MenuWindowWindows(frame, nullptr, 0));
    Timer::Stop(timer);
    EXPECT_TRUE(ran);
    EXPECT_EQ(Window::Of(picked)->state, c.state);
    EXPECT_EQ(Window::Of(frame)->activeChild == picked, c.activated);
    Window::Destroy(frame, 0);
    for (Instance * w : clients) eInstance_DecRef(w);
    eInstance_DecRef(stranger);
    eInstance_DecRef(frame);
  }
}

/* The fileName setter: the Save item is disabled for a named, unmodified document and enabled
   when the name goes; an empty name is none; a root's caption shows the name. */
TEST_F(WindowModalTest, FileNameSetsTheSaveItemAndTheCaption) {
  Instance * doc = DocumentWindow::New();
  eInstance_IncRef(doc);
  Window::SetFlag(doc, WindowBits::isDocument, true);
  Window::caption.Set(doc, "Scan");
  Instance * menu = Menu::New();
  Instance * save = MenuItem::New();
  MenuItem::NotifySelect.SetOn(save, &Window_MenuFileSave);
  MenuItem::parent.Set(save, menu);
  Window::menu.Set(doc, menu);
  ASSERT_TRUE(Window::Create(doc));
  const std::string name = Path("page.pdf");
  Window::fileName.Set(doc, name.c_str());
  EXPECT_TRUE(MenuItem::Of(save)->disabled);
  EXPECT_EQ(zovra::gui::testing::TestDriver().roots[doc].caption, "Scan - " + name);
  EXPECT_EQ(MonitoredName(doc), name);
  Window::fileName.Set(doc, "");
  EXPECT_EQ(Window::Of(doc)->fileName, nullptr);
  EXPECT_FALSE(MenuItem::Of(save)->disabled);
  EXPECT_EQ(MonitoredName(doc), "");
  Window::SetState(doc, StateFlags::modifiedDocument, true);
  Window::fileName.Set(doc, name.c_str());
  EXPECT_FALSE(MenuItem::Of(save)->disabled) << "a modified document can be saved";
  Window::SetState(doc, StateFlags::modifiedDocument, false);
  Window::Destroy(doc, 0);
  eInstance_DecRef(doc);
}

/* Closing a frame asks each modified document in it, in turn; one Cancel keeps the frame and
   every document still open. */
TEST_F(WindowModalTest, ClosingAFrameAsksEachModifiedDocument) {
  using R = DialogResult;
  const struct {
    std::vector<R> clicks;
    std::vector<std::string> texts;
    bool frameClosed;
  } cases[] = {
      {{R::no, R::no}, {"Save changes to Untitled 1?", "Save changes to Untitled 2?"}, true},
      {{R::no, R::cancel}, {"Save changes to Untitled 1?", "Save changes to Untitled 2?"}, false},
      {{R::cancel}, {"Save changes to Untitled 1?"}, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.texts.size());
    Instance * frame = NewFrame();
    Window::caption.Set(frame, "Sheet Relay");
    Instance * first = NewDocument(frame);
    Instance * second = NewDocument(frame);
    Window::SetState(first, StateFlags::modifiedDocument, true);
    Window::SetState(second, StateFlags::modifiedDocument, true);
    std::vector<std::string> texts, captions;
    size_t next = 0;
    Answer answer;
    answer.act = [&] {
      Instance * box = Window::Of(frame)->modalSlave;
      if (!box || next >= c.clicks.size() || !eClass_IsDerived(box->_class, MessageBox::_class)) return;
      auto * line = static_cast<MsgLine *>(MessageBox::Of(box)->lines.first);
      texts.push_back(line ? line->text : "");
      captions.push_back(Window::Of(box)->caption ? Window::Of(box)->caption : "");
      Click(ButtonWithId(box, c.clicks[next++]));
    };
    Instance * timer = AnswerWith(answer, frame);
    Window::Destroy(frame, 0);
    Timer::Stop(timer);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(captions, std::vector<std::string>(c.texts.size(), "Sheet Relay"));
    EXPECT_EQ(Window::State(frame, StateFlags::destroyed), c.frameClosed);
    EXPECT_EQ(Window::State(second, StateFlags::destroyed), c.frameClosed);
    Window::SetState(first, StateFlags::modifiedDocument, false);
    Window::SetState(second, StateFlags::modifiedDocument, false);
    Window::Destroy(frame, 0);
    eInstance_DecRef(first);
    eInstance_DecRef(second);
    eInstance_DecRef(frame);
  }
}

}  // namespace
