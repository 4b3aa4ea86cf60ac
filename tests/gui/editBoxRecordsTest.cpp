/* The edit box module's records in use: a history replaying a step class of the test's own through
   its Undo and Redo slots, the box's Record, the line's properties, a location kept across an
   insertion or a deletion through its registered methods, and OldArray's storage. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/oldArray.h"
#include "tests/gui/editBoxFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace records_test {

// Shared by every LoggedStep callback, in call order; SetUp clears it, and the tests clear it
// again between phases so that each EXPECT compares the entries of one phase only.
std::vector<std::string> log;
// The data pointer handed to the most recent Undo or Redo. SetUp resets it to null, so a non-null
// value proves a step was replayed.
void * seenData = nullptr;

/* A step that logs what is done to it, with the history's state at that moment. */
struct LoggedStep : RuntimeClass<LoggedStep> {
  // Names UndoAction as the base class. The overrides given in Describe then fill that class's
  // Undo and Redo slots, and the history reaches this code through those slots.
  static constexpr ClassDeclaration declaration{"records_test::LoggedStep", "zovra::gui::controls::UndoAction",
                                                noHeadClass, publicAccess};
  // The id lets each log entry tell apart the steps that one history holds.
  struct Data {
    int id;
  };
  // Stamps the UndoAction part with this class's registered class object. Returning true reports
  // the construction as succeeded.
  static bool Construct(Instance * self) {
    UndoAction::Of(self)->type = _class;
    return true;
  }
  // Logs "free <id>" so a test can see which steps a history let go, and in what order.
  static void Destruct(Instance * self) { log.push_back("free " + std::to_string(Of(self)->id)); }
  static void Undo(Instance * self, void * data) {
    seenData = data;
    log.push_back("undo " + std::to_string(Of(self)->id));
  }
  static void Redo(Instance * self, void * data) {
    seenData = data;
    log.push_back("redo " + std::to_string(Of(self)->id));
  }
  // Registers the id field and swaps this class's functions into UndoAction's Undo and Redo slots.
  static void Describe(ClassBuilder<LoggedStep> & c) {
    c.Member("id", "int", &Data::id);
    c.Override(UndoAction::Undo, Undo);
    c.Override(UndoAction::Redo, Redo);
  }
};

/* An object whose destruction is counted, for OldArray's elements. */
int destroyed = 0;
// An element class for OldArray: each instance destroyed bumps the counter by one, so the test can
// count the frees.
struct Counted : RuntimeClass<Counted> {
  static constexpr ClassDeclaration declaration{"records_test::Counted", "", normalClass, publicAccess};
  struct Data {
    int value;
  };
  static void Destruct(Instance *) { destroyed++; }
  static void Describe(ClassBuilder<Counted> & c) { c.Member("value", "int", &Data::value); }
};

}  // namespace records_test

namespace {

using records_test::Counted;
using records_test::LoggedStep;
using records_test::log;

// Adds the registration of both test classes to the shared edit-box fixture.
class EditBoxRecordsTest : public EditBoxFixture {
 protected:
  // The base SetUp runs first and the registrations follow it. The live-block snapshot is taken
  // last, so that it already counts the class data that registration allocates.
  void SetUp() override {
    EditBoxFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<LoggedStep>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<Counted>(app), nullptr);
    log.clear();
    records_test::seenData = nullptr;
    liveBefore = LivePooledBlocks(); /* the test's classes live on */
  }
  // Builds a LoggedStep carrying the given id and returns it untyped, as the Record functions take
  // it.
  static void * Step(int id) {
    Instance * step = LoggedStep::New();
    LoggedStep::Of(step)->id = id;
    return step;
  }
};

using Log = std::vector<std::string>;

// Traces the cursor: three records give curAction 3; two Undos take it to 1, running steps 3 and
// then 2; one Redo brings it back to 2, leaving step 3 as the redo tail.
TEST_F(EditBoxRecordsTest, TheHistoryReplaysStepsThroughTheirOwnClass) {
  Instance * buffer = UndoBuffer::New();
  eInstance_IncRef(buffer);
  auto * h = UndoBuffer::Of(buffer);
  int owner = 0;
  h->data = &owner;
  // Each Step is handed to the buffer, and the buffer becomes its owner; the DecRef at the end
  // frees them.
  for (int id = 1; id <= 3; id++) UndoBuffer_Record(buffer, Step(id));
  EXPECT_EQ(h->count, 3);
  UndoBuffer_Undo(buffer);
  UndoBuffer_Undo(buffer);
  UndoBuffer_Redo(buffer);
  EXPECT_EQ(log, (Log{"undo 3", "undo 2", "redo 2"}));
  EXPECT_EQ(records_test::seenData, &owner) << "steps run on the buffer's data";
  EXPECT_EQ(h->curAction, 2);
  EXPECT_EQ(h->dontRecord, 0);
  EXPECT_FALSE(h->insideRedo);

  log.clear();
  // Recording at curAction 2 frees step 3 first. The count stays 3, now holding steps 1, 2 and 4.
  UndoBuffer_Record(buffer, Step(4));
  EXPECT_EQ(log, (Log{"free 3"})) << "the redo tail goes";
  EXPECT_EQ(h->count, 3);
  h->dontRecord = 1;
  // With dontRecord set, the step is freed at once rather than stored, so the count does not
  // change.
  UndoBuffer_Record(buffer, Step(5));
  h->dontRecord = 0;
  EXPECT_EQ(log, (Log{"free 3", "free 5"})) << "not kept while recording is suspended";
  UndoBuffer_Redo(buffer); /* nothing to redo */
  EXPECT_EQ(h->curAction, 3);

  log.clear();
  // Releasing the buffer frees the stored steps from the oldest, which is where the "free 1, free
  // 2, free 4" order comes from.
  eInstance_DecRef(buffer);
  EXPECT_EQ(log, (Log{"free 1", "free 2", "free 4"}));
}

// The box makes itself the history's data, so its steps are replayed with the box as their data
// argument.
TEST_F(EditBoxRecordsTest, TheBoxRecordsAStepAndUndoesItOnItself) {
  Instance * box = NewBox();
  EditBox_Record(box, Step(1));
  EXPECT_EQ(UndoBuffer::Of(EditBox::Of(box)->undoBuffer)->count, 1);
  EditBox_Undo(box);
  EditBox_Redo(box);
  EXPECT_EQ(log, (Log{"undo 1", "redo 1"}));
  EXPECT_EQ(records_test::seenData, box);
}

// The properties read the line directly; count is the text's length in bytes ("two" gives 3). A
// null line reads as null, or as 0 for the count.
TEST_F(EditBoxRecordsTest, ALinesPropertiesAndItsTextReplacingTheBoxs) {
  Instance * box = NewBox();
  EditBox_PutS(box, "one\ntwo");
  EditLine * first = EditBox::firstLine.Get(box);
  EditLine * second = EditBox::lastLine.Get(box);
  EXPECT_STREQ(EditLineClass::text.Get(second), "two");
  EXPECT_EQ(EditLineClass::count.Get(second), 3);
  EXPECT_EQ(EditLineClass::prev.Get(second), first);
  EXPECT_EQ(EditLineClass::next.Get(first), second);
  EXPECT_EQ(EditLineClass::next.Get(second), nullptr);
  EXPECT_EQ(EditLineClass::text.Get(nullptr), nullptr);
  EXPECT_EQ(EditLineClass::prev.Get(nullptr), nullptr);
  EXPECT_EQ(EditLineClass::count.Get(nullptr), 0);

  // Setting one line's text replaces the whole box's text: the break in "new\ntext" yields two
  // lines, and the first line, "one", is gone.
  EditLineClass::text.Set(second, "new\ntext");
  EXPECT_EQ(Lines(box), (std::vector<std::string>{"new", "text"}));
  /* The line's own text: read before the box is cleared. */
  first = EditBox::firstLine.Get(box);
  // The source passed here is the line's own buffer, which the box's text replacement frees; the
  // expected lines show that "new" still comes through.
  EditLineClass::text.Set(first, first->buffer);
  EXPECT_EQ(Lines(box), (std::vector<std::string>{"new"}));
}

/* Through the registered methods, on lines 0..3 of a text. */
TEST_F(EditBoxRecordsTest, ALocationFollowsItsTextAcrossAnInsertionAndADeletion) {
  // Zero-initialized lines linked into a 0..3 chain, enough for the adjust methods, which only
  // follow and compare line pointers.
  EditLine lines[4]{};
  for (int i = 0; i < 4; i++) {
    lines[i].prev = i ? &lines[i - 1] : nullptr;
    lines[i].next = i < 3 ? &lines[i + 1] : nullptr;
  }
  using Adjust = void (*)(BufferLocation *, BufferLocation, BufferLocation);
  // Goes through the runtime lookup rather than direct calls, so the methods are found the way any
  // other caller of the class would find them.
  Class * cls = eSystem_FindClass(app, "zovra::gui::controls::BufferLocation");
  ASSERT_NE(cls, nullptr);
  Method * add = eClass_FindMethod(cls, "AdjustAdd", app);
  Method * del = eClass_FindMethod(cls, "AdjustDelete", app);
  ASSERT_NE(add, nullptr);
  ASSERT_NE(del, nullptr);
  // Builds a location whose line pointer agrees with its y, as the methods expect.
  auto at = [&](int y, int x) { return BufferLocation{&lines[y], y, x}; };
  const struct {
    const char * what;
    bool insertion;
    BufferLocation start, end, before, after;
  } cases[] = {
      /* Text inserted from (1, 4) to (3, 2): two lines more. */
      {"a line before is kept", true, at(1, 4), at(3, 2), at(0, 9), at(0, 9)},
      {"before the start on its line", true, at(1, 4), at(1, 7), at(1, 3), at(1, 3)},
      {"at the start: moves with the text", true, at(1, 4), at(3, 2), at(1, 4), at(3, 2)},
      {"after the start: to the end's line", true, at(1, 4), at(3, 2), at(1, 9), at(3, 7)},
      {"within one line", true, at(1, 4), at(1, 7), at(1, 5), at(1, 8)},
      {"a later line goes down", true, at(1, 4), at(2, 0), at(2, 5), {&lines[2], 3, 5}},
      /* The range from (1, 4) to (2, 2) deleted. */
      {"before the range", false, at(1, 4), at(2, 2), at(1, 3), at(1, 3)},
      {"inside the range", false, at(1, 4), at(2, 2), at(2, 1), at(1, 4)},
      {"after the end on its line", false, at(1, 4), at(2, 2), at(2, 6), at(1, 8)},
      {"a later line goes up", false, at(1, 4), at(2, 2), at(3, 5), {&lines[3], 2, 5}},
  };
  // Worked examples from the table: insertion (1,4)-(3,2) moves (1,9) to (3, 9-4+2=7). Deletion
  // (1,4)-(2,2) moves (2,6) to (1, 4+6-2=8). A later line only shifts y, and its line pointer
  // stays the same.
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    BufferLocation location = c.before;
    ((Adjust)(c.insertion ? add : del)->function)(&location, c.start, c.end);
    EXPECT_EQ(location.line, c.after.line);
    EXPECT_EQ(location.y, c.after.y);
    EXPECT_EQ(location.x, c.after.x);
  }
}

// The element type is int, so each element is 4 bytes.
TEST_F(EditBoxRecordsTest, OldArraySizesCopiesAndFreesItsObjects) {
  Instance * a = OldArray::New();
  eInstance_IncRef(a);
  OldArray::Of(a)->type = eSystem_FindClass(app, "int");
  ASSERT_NE(OldArray::Of(a)->type, nullptr);
  // Growing from nothing to 3 allocates zero-filled storage.
  OldArray::size.Set(a, 3);
  const int zeros[5] = {};
  ASSERT_NE(OldArray_Storage(a), nullptr);
  EXPECT_EQ(memcmp(OldArray_Storage(a), zeros, 3 * sizeof(int)), 0);
  const int values[3] = {7, 8, 9};
  // Setting data fills the existing storage with size elements read from the pointer given; the
  // storage pointer itself stays the array's.
  OldArray::data.Set(a, const_cast<int *>(values));
  EXPECT_EQ(memcmp(OldArray_Storage(a), values, sizeof values), 0);
  // Growing from 3 to 5 keeps the first three values and zero-fills the two new ones.
  OldArray::size.Set(a, 5);
  const int grown[5] = {7, 8, 9, 0, 0};
  EXPECT_EQ(memcmp(OldArray_Storage(a), grown, sizeof grown), 0) << "kept, new ones zeroed";
  byte * storage = OldArray_Storage(a);
  OldArray::size.Set(a, 5);
  EXPECT_EQ(OldArray_Storage(a), storage) << "the same size changes nothing";
  // Times 4 bytes, this size is 2^32 bytes. The call is refused, and the size stays at 5.
  OldArray::size.Set(a, 0x40000000u);
  EXPECT_EQ(OldArray::size.Get(a), 5u) << "a size past the allocator's is refused";
  // A size of 0 releases the storage. The later data Set then has nowhere to write and does
  // nothing.
  OldArray::size.Set(a, 0);
  EXPECT_EQ(OldArray_Storage(a), nullptr);
  OldArray::data.Set(a, const_cast<int *>(values)); /* nothing to copy into */
  eInstance_DecRef(a);

  records_test::destroyed = 0;
  Instance * objects = OldArray::New();
  eInstance_IncRef(objects);
  // With a class as the element type, each element is treated as an instance, and the array
  // destroys them through that class when it is released.
  OldArray::Of(objects)->type = Counted::_class;
  OldArray::size.Set(objects, 3);
  // The third slot is null. Only the two real objects are destroyed, which is why the expected
  // count is 2.
  Instance * held[3] = {Counted::New(), Counted::New(), nullptr};
  OldArray::data.Set(objects, held);
  eInstance_DecRef(objects);
  EXPECT_EQ(records_test::destroyed, 2) << "each object freed through its class";
}

}  // namespace
