/* The window list on the Test driver: which children of a window its list shows, the dialog's
   controls in place, and the answer of its modal run after OK, a double click, Cancel and Escape,
   each driven from the modal loop's input; and the window core's command taking that answer. */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/label.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowMenuCommands.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/windowList.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::dialogs;
using zovra::gui::testing::QueueInput;
using zovra::gui::testing::TestDriver;

namespace {

/* What a modal run answers when the test had to end it: no code the dialog gives. */
constexpr int64 unanswered = -7;

class WindowListTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
    frame = Window::New();
    eInstance_IncRef(frame);
    Window::size.Set(frame, Size{600, 400});
    ASSERT_TRUE(Window::Create(frame));
  }
  void TearDown() override {
    TestDriver().input.clear();
    if (!Window::State(frame, StateFlags::destroyed)) Window::Destroy(frame, 0);
    for (Instance * w : held) eInstance_DecRef(w);
    eInstance_DecRef(frame);
    GuiFixture::TearDown();
  }

  /* A child of the frame, created; a client window unless told otherwise. */
  Instance * Child(const char * caption, bool client = true) {
    Instance * w = Window::New();
    eInstance_IncRef(w);
    held.push_back(w);
    Window::borderStyle.Set(w, BorderStyle::sizable);
    Window::SetFlag(w, WindowBits::isActiveClient, client);
    Window::parent.Set(w, frame);
    Window::size.Set(w, Size{200, 100});
    if (caption) Window::caption.Set(w, caption);
    EXPECT_TRUE(Window::Create(w));
    return w;
  }

  static std::string Rows(Instance * list) {
    std::string rows;
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) {
      const char * s = DataRow::string.Get(r);
      rows += std::string(rows.empty() ? "" : "|") + (s ? s : "");
    }
    return rows;
  }

  /* Pointer events at a point of `window`'s client area. */
  static void Mouse(const Window::MouseHandler & method, Instance * window, int x, int y) {
    const Point at = Window::Of(window)->absPosition, client = Window::Of(window)->clientStart;
    TestDriver().pointerX = at.x + client.x + x;
    TestDriver().pointerY = at.y + client.y + y;
    Modifiers mods = 0;
    Window::MouseMessage(Window::Of(window)->rootWindow, method, at.x + client.x + x, at.y + client.y + y, &mods,
                         false, true);
  }
  static void Click(Instance * window) {
    const Size s = Window::Of(window)->clientSize;
    Mouse(Window::OnLeftButtonDown, window, s.w / 2, s.h / 2);
    Mouse(Window::OnLeftButtonUp, window, s.w / 2, s.h / 2);
  }
  static int RowY(Instance * list, int i) {
    const int h = ListBox::rowHeight.Get(list);
    return i * h + h / 2;
  }

  /* Runs the window list over the frame; `act` runs on it from the modal loop's input, and a
     dialog still open after that is ended with `unanswered`. */
  int64 Run(const std::function<void(Instance * dialog)> & act) {
    Instance * dialog = WindowList::New();
    eInstance_IncRef(dialog);
    Window::master.Set(dialog, frame);
    QueueInput([dialog, act] { act(dialog); });
    QueueInput([dialog] {
      if (!Window::State(dialog, StateFlags::destroyed)) Window::Destroy(dialog, unanswered);
    });
    const int64 code = Window_Modal(dialog);
    TestDriver().input.clear(); /* the guard, when the dialog ended first */
    eInstance_DecRef(dialog);
    return code;
  }

  Instance * frame = nullptr;
  std::vector<Instance *> held;
};

/* Visible client windows in the frame's cycle are listed, first to last, each with its caption
   text; hidden ones, non-client ones, ones that are no client and inactive ones are not. */
TEST_F(WindowListTest, ListsTheVisibleClientWindowsOfItsMaster) {
  Instance * first = Child("Alpha");
  Instance * hidden = Child("Hidden");
  Window::visible.Set(hidden, false);
  Child("Not a client", false);
  Instance * nonClient = Child("Non-client");
  Window::nonClient.Set(nonClient, true);
  Instance * inactive = Child("Inactive");
  Window::inactive.Set(inactive, true);
  Instance * named = Child("Scan");
  const std::string name = Path("page.pdf");
  Window::fileName.Set(named, name.c_str());
  Instance * untitled = Child(nullptr);

  Instance * list = ListBox::New();
  eInstance_IncRef(list);
  Window_FillWindowListBox(frame, list);
  EXPECT_EQ(Rows(list), "Alpha|Scan - " + name + "|");
  std::vector<Instance *> tags;
  for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r))
    tags.push_back((Instance *)(intptr_t)DataRow::tag.Get(r));
  EXPECT_EQ(tags, (std::vector<Instance *>{first, named, untitled}));

  Instance * empty = ListBox::New();
  eInstance_IncRef(empty);
  Window_FillWindowListBox(first, empty);
  EXPECT_EQ(ListBox::firstRow.Get(empty), nullptr);
  eInstance_DecRef(empty);
  eInstance_DecRef(list);
}

/* The list fills the dialog above two 80-pixel buttons centred 45 pixels either side of the middle,
   10 above the bottom; the label over the list shows its text. */
TEST_F(WindowListTest, TheDialogIsAListOverOkAndCancel) {
  Child("Alpha");
  int64 code = Run([](Instance * dialog) {
    const auto * d = WindowList::Of(dialog);
    EXPECT_STREQ(Window::Of(dialog)->caption, "Windows");
    EXPECT_EQ(Window::minClientSize.Get(dialog).w, 300);
    EXPECT_EQ(Window::minClientSize.Get(dialog).h, 300);
    EXPECT_EQ(Window::borderStyle.Get(dialog), BorderStyle::sizable);
    EXPECT_TRUE(Window::hasClose.Get(dialog));
    EXPECT_TRUE(Window::tabCycle.Get(dialog));
    EXPECT_EQ(Window::Of(dialog)->background & 0xFFFFFF, 0xE5EAF5u);
    const Size client = Window::Of(dialog)->clientSize;
    EXPECT_GE(client.w, 300);
    EXPECT_GE(client.h, 300);

    const struct {
      Instance * button;
      const char * text;
      int centreOffset;
      uint32 hotKey;
      bool isDefault;
    } buttons[] = {{d->ok, "OK", -45, 0, true}, {d->cancel, "Cancel", 45, (uint32)KeyCode::escape, false}};
    for (const auto & b : buttons) {
      SCOPED_TRACE(b.text);
      ASSERT_NE(b.button, nullptr);
      const auto * w = Window::Of(b.button);
      EXPECT_STREQ(w->caption, b.text);
      EXPECT_EQ(w->size.w, 80);
      EXPECT_EQ(w->position.x, client.w / 2 + b.centreOffset - 40);
      EXPECT_EQ(w->position.y + w->size.h, client.h - 10);
      EXPECT_EQ(Window::hotKey.Get(b.button), b.hotKey);
      EXPECT_EQ(Window::isDefault.Get(b.button), b.isDefault);
    }

    const auto * list = Window::Of(d->list);
    EXPECT_EQ(list->position.x, 10);
    EXPECT_EQ(list->position.y, 30);
    EXPECT_EQ(list->size.w, client.w - 20);
    EXPECT_EQ(list->size.h, client.h - 70);
    EXPECT_EQ(Window::borderStyle.Get(d->list), BorderStyle::deep);
    EXPECT_STREQ(list->caption, "Select a Window to Activate...");
    EXPECT_EQ(Window::hotKey.Get(d->list), (uint32)PredefinedKey::altW);
    EXPECT_EQ(Rows(d->list), "Alpha");
    EXPECT_EQ(Window::Of(d->label)->position.x, 10);
    EXPECT_EQ(Window::Of(d->label)->position.y, 10);
    EXPECT_EQ(Label::labeledWindow.Get(d->label), d->list);
  });
  EXPECT_EQ(code, unanswered);
}

/* The answer is the window of the row chosen by OK or a double click, and 0 after Cancel, Escape,
   or OK with no row current (an empty list among them). */
TEST_F(WindowListTest, AnswersTheWindowChosen) {
  enum Action { okOnRow, doubleClickOnRow, cancelWithRow, escapeWithRow, okWithoutRow };
  const struct Case {
    const char * what;
    int clients;
    Action action;
    int row;    /* made current first (or double-clicked); -1: none */
    int answer; /* the client answered; -1: 0 */
  } cases[] = {
      {"OK answers the current row's window", 3, okOnRow, 1, 1},
      {"a double click acts as OK", 3, doubleClickOnRow, 2, 2},
      {"Cancel answers 0", 3, cancelWithRow, 1, -1},
      {"Escape answers 0", 3, escapeWithRow, 1, -1},
      {"OK without a current row answers 0", 3, okWithoutRow, -1, -1},
      {"OK of an empty list answers 0", 0, okWithoutRow, -1, -1},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Instance *> clients;
    for (int i = 0; i < c.clients; i++) clients.push_back(Child(("Client " + std::to_string(i)).c_str()));
    const int64 code = Run([&c](Instance * dialog) {
      const auto * d = WindowList::Of(dialog);
      Instance * row = ListBox::firstRow.Get(d->list);
      for (int i = 0; row && i < c.row; i++) row = DataRow::GetNextRow(row);
      switch (c.action) {
      case okOnRow:
      case cancelWithRow:
      case escapeWithRow:
        ASSERT_NE(row, nullptr);
        Click(d->list);
        ListBox::SelectRow(d->list, row);
        if (c.action == escapeWithRow) {
          Window::KeyMessage(dialog, Window::OnKeyDown, KeyCode::escape, 27);
          Window::KeyMessage(dialog, Window::OnKeyUp, KeyCode::escape, 27);
        } else {
          Click(c.action == okOnRow ? d->ok : d->cancel);
        }
        break;
      case doubleClickOnRow:
        Mouse(Window::OnLeftButtonDown, d->list, 20, RowY(d->list, c.row));
        Mouse(Window::OnLeftButtonUp, d->list, 20, RowY(d->list, c.row));
        Mouse(Window::OnLeftDoubleClick, d->list, 20, RowY(d->list, c.row));
        break;
      case okWithoutRow: Click(d->ok); break;
      }
    });
    EXPECT_EQ(code, c.answer < 0 ? 0 : (int64)(intptr_t)clients[c.answer]);
    for (Instance * w : clients) Window::Destroy(w, 0);
  }
}

/* The frame's Windows... command: the window double-clicked in the list ("Three") becomes the
   active one. */
TEST_F(WindowListTest, TheWindowsCommandActivatesTheWindowChosen) {
  std::vector<Instance *> clients{Child("One"), Child("Two"), Child("Three")};
  ChangeActivation(clients[0], true, true, false, true, nullptr, nullptr);
  int shown = -1;
  QueueInput([&] {
    Instance * dialog = Window::Of(frame)->modalSlave;
    ASSERT_NE(dialog, nullptr);
    Instance * list = WindowList::Of(dialog)->list;
    /* first to last: the active one stands last */
    EXPECT_EQ(Rows(list), "Two|Three|One");
    shown = 1;
    Mouse(Window::OnLeftButtonDown, list, 20, RowY(list, 1));
    Mouse(Window::OnLeftButtonUp, list, 20, RowY(list, 1));
    Mouse(Window::OnLeftDoubleClick, list, 20, RowY(list, 1));
  });
  QueueInput([this] {
    if (Instance * dialog = Window::Of(frame)->modalSlave) Window::Destroy(dialog, 0);
  });
  EXPECT_TRUE(Window_MenuWindowWindows(frame, nullptr, 0));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Window::Of(frame)->activeChild, clients[2]);
}

}  // namespace
