/* Windows run modally on the Test interface driver: a message box answered by a timer clicking
   its button as a user would, a window ended by its own code, the three-call loop, and a window
   whose creation fails (answered `cancel`, deleted once when nobody holds it). */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/gui/guiFixture.h"
/* After the fixture: the message box header takes back the name the Win32 headers define. */
#include "gui/controls/button.h"
#include "gui/core/timer.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"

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
    MakeGuiApplication();
    GuiApplication::Initialize(app, true);
    ASSERT_NE(Gui()->desktop, nullptr);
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

}  // namespace
