/* The container interface: Container's defaults exercised through a minimal container that only
   walks, adds and removes (Bag), its standard methods (text form, copy, release, serialisation),
   the Iterator, and the BuiltInContainer view of a plain C array. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/text/stringUtilities.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;
using zovra::sys::CopyString;

namespace {

/* A singly linked container that overrides only GetFirst, GetNext, GetData, Add and Remove, so
   everything else is Container's default. */
struct BagNode {
  // Null only at the tail; Bag_Add stops its walk at the first null next, and Bag_GetNext hands
  // that null back as the end of a walk.
  BagNode * next;
  ElementSlot value;
};

// Declared ahead because Bag::Describe passes them to Override before their bodies appear below.
IteratorPointer * Bag_GetFirst(Instance * self);
IteratorPointer * Bag_GetNext(Instance *, IteratorPointer * p);
ElementSlot Bag_GetData(Instance *, IteratorPointer * p);
IteratorPointer * Bag_Add(Instance * self, ElementSlot value);
void Bag_Remove(Instance * self, IteratorPointer * p);

// Overriding only these five slots leaves every other Container slot (GetCount, Find, TakeOut,
// Copy, RemoveAll, Free, the text, copy and serialisation methods) on its default. So every test
// on a Bag checks that those defaults can be built from walking, adding and removing alone.
struct Bag : RuntimeClass<Bag> {
  static constexpr ClassDeclaration declaration{"demo::Bag", "zovra::com::Container<T>", normalClass};
  struct Data {
    // Head of the list, null while the bag is empty; new nodes are appended at the tail, so
    // walking order is adding order.
    BagNode * first;
  };
  static void Describe(ClassBuilder<Bag> & c) {
    c.Member("first", "void *", &Data::first);
    c.Override(Container::GetFirst, Bag_GetFirst);
    c.Override(Container::GetNext, Bag_GetNext);
    c.Override(Container::GetData, Bag_GetData);
    c.Override(Container::Add, Bag_Add);
    c.Override(Container::Remove, Bag_Remove);
  }
};

// A Bag position is the node's own address, so turning a position into a node and back is a plain
// cast each way.
BagNode * NodeOf(IteratorPointer * p) { return reinterpret_cast<BagNode *>(p); }
// The head doubles as the first position, so an empty bag answers null and a walk over it ends at
// once.
IteratorPointer * Bag_GetFirst(Instance * self) { return reinterpret_cast<IteratorPointer *>(Bag::Of(self)->first); }
// A null position answers null instead of being followed, so stepping past the end keeps answering
// null.
IteratorPointer * Bag_GetNext(Instance *, IteratorPointer * p) {
  return p ? reinterpret_cast<IteratorPointer *>(NodeOf(p)->next) : nullptr;
}
// A null position reads as 0.
ElementSlot Bag_GetData(Instance *, IteratorPointer * p) { return p ? NodeOf(p)->value : 0; }
// Walking through pointers to the next fields lets an empty list (first itself) and a non-empty
// one (the last node's next) take the same path. Each Add walks the whole list, so the 400 adds in
// the text test cost a growing walk each.
IteratorPointer * Bag_Add(Instance * self, ElementSlot value) {
  BagNode ** at = &Bag::Of(self)->first;
  while (*at) at = &(*at)->next;
  *at = static_cast<BagNode *>(eSystem_New0(sizeof(BagNode)));
  (*at)->value = value;
  // The new node is returned as its own position, so Add's result can go straight to GetNext,
  // GetData or Remove.
  return reinterpret_cast<IteratorPointer *>(*at);
}
// Searching through pointers to links means removing the head rewrites first and removing a later
// node rewrites its predecessor's next. A position not found in this bag changes nothing.
void Bag_Remove(Instance * self, IteratorPointer * p) {
  for (BagNode ** at = &Bag::Of(self)->first; *at; at = &(*at)->next)
    if (*at == NodeOf(p)) {
      *at = NodeOf(p)->next;
      // Only the node is freed; the element in value is left to the caller, which is why RemoveAll
      // and destruction leave Things alive below.
      eSystem_Delete(p);
      return;
    }
}

/* An element class with an int member, counting destructions, and a class derived from it. */
int thingsDestroyed = 0;
// The count is global because the runtime calls the destructor with only the instance; SetUp
// resets it so each test counts from zero.
void ThingDestructor(void *) { thingsDestroyed++; }

// Mirrors demo::Point, registered with sizeof(Point) and two int members, so a struct element's
// bytes can be checked field by field.
struct Point {
  int32_t x, y;
};

class ContainerTest : public ContainerFixture {
 protected:
  void SetUp() override {
    ContainerFixture::SetUp();
    // The Bag class gets its T parameter and has its parameter list closed before any test looks
    // up an instantiation such as demo::Bag<int>.
    ASSERT_NE(RegisterRuntimeClass<Bag>(app), nullptr);
    eClass_AddTemplateParameter(Bag::_class, "T", TemplateParameterType::type, nullptr, nullptr);
    eClass_DoneAddingTemplateParameters(Bag::_class);

    // A normal class with four bytes of its own data and the counting destructor, so its elements
    // travel as pointers and each destruction shows in thingsDestroyed.
    thing = eSystem_RegisterClass(normalClass, "demo::Thing", nullptr, 4, 0, nullptr, ThingDestructor, app,
                                  publicAccess, publicAccess);
    ASSERT_NE(eClass_AddDataMember(thing, "value", "int", 4, 4, publicAccess), nullptr);
    // Derives from Thing; its own extra member lies at bigThing->offset, past Thing's data at
    // thing->offset.
    bigThing = eSystem_RegisterClass(normalClass, "demo::BigThing", "demo::Thing", 4, 0, nullptr, nullptr, app,
                                     publicAccess, publicAccess);
    ASSERT_NE(eClass_AddDataMember(bigThing, "extra", "int", 4, 4, publicAccess), nullptr);
    // A struct class, so its elements are stored and copied by value rather than referenced.
    point = eSystem_RegisterClass(structClass, "demo::Point", nullptr, sizeof(Point), 0, nullptr, nullptr, app,
                                  publicAccess, publicAccess);
    ASSERT_NE(eClass_AddDataMember(point, "x", "int", 4, 4, publicAccess), nullptr);
    ASSERT_NE(eClass_AddDataMember(point, "y", "int", 4, 4, publicAccess), nullptr);
    // The counter is reset after registration, so destructions before the test body are not
    // counted.
    thingsDestroyed = 0;
  }

  /* A Thing (or BigThing) holding one reference, with its members set. */
  Instance * NewThing(int value, int extra = -1) {
    // The default extra of -1 picks plain Thing; any extra of 0 or more picks BigThing.
    Instance * t = eInstance_New(extra < 0 ? thing : bigThing);
    // The test holds this one reference, so releasing a container's elements drops the count to
    // zero and runs ThingDestructor.
    eInstance_IncRef(t);
    *reinterpret_cast<int32_t *>(reinterpret_cast<byte *>(t) + thing->offset) = value;
    // Example NewThing(2, 3): a BigThing with 2 at Thing's offset and 3 at BigThing's, which is
    // the order the serialisation test expects to see.
    if (extra >= 0) *reinterpret_cast<int32_t *>(reinterpret_cast<byte *>(t) + bigThing->offset) = extra;
    return t;
  }
  // Reads the int at the start of c's own data; pass thing for value and bigThing for extra.
  static int ValueOf(Instance * t, Class * c) {
    return *reinterpret_cast<int32_t *>(reinterpret_cast<byte *>(t) + c->offset);
  }

  Class *thing = nullptr, *bigThing = nullptr, *point = nullptr;
};

TEST_F(ContainerTest, ClassesCarryTheirParametersAndSlotsInOrder) {
  Class * container = Container::_class;
  EXPECT_EQ(container->type, normalClass);
  EXPECT_TRUE(container->fixed);
  EXPECT_EQ(container->templateParams.count, 3);

  /* ORDER container operations: one slot each, right after the ten standard ones. */
  const int slots[] = {Container::GetFirst.Slot(),      Container::GetLast.Slot(), Container::GetPrev.Slot(),
                       Container::GetNext.Slot(),       Container::GetData.Slot(), Container::SetData.Slot(),
                       Container::GetAtPosition.Slot(), Container::Insert.Slot(),  Container::Add.Slot(),
                       Container::Remove.Slot(),        Container::Move.Slot(),    Container::RemoveAll.Slot(),
                       Container::Copy.Slot(),          Container::Find.Slot(),    Container::FreeIterator.Slot(),
                       Container::GetCount.Slot(),      Container::Free.Slot(),    Container::Delete.Slot()};
  // Slot k must be standardSlotCount + k in the listed order; the streamed k tells which operation
  // broke the order.
  for (int k = 0; k < 18; k++) EXPECT_EQ(slots[k], standardSlotCount + k) << k;

  /* T, I and D of an instantiation, defaults filled in: I = int, D = T. */
  Class * bag = Find("demo::Bag<String>");
  ASSERT_NE(bag, nullptr);
  // Checked first so the templateArgs indexes below stay within the filled arguments.
  ASSERT_GE(bag->numParams, 3);
  EXPECT_EQ(bag->templateArgs[containerT].dataTypeClass, Find("String"));
  EXPECT_EQ(bag->templateArgs[containerI].dataTypeClass, Find("int"));
  // D was not named either and defaults to T, here String.
  EXPECT_EQ(bag->templateArgs[containerD].dataTypeClass, Find("String"));
  EXPECT_TRUE(eClass_IsDerived(bag, container));

  Class * iterator = Find("zovra::com::Iterator");
  ASSERT_NE(iterator, nullptr);
  EXPECT_EQ(iterator->type, structClass);
  EXPECT_EQ(iterator->templateParams.count, 2);
  Class * pointer = Find("zovra::com::IteratorPointer");
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->type, noHeadClass);

  // Resolving the container classes from a newly made module must succeed.
  EXPECT_TRUE(ResolveContainerModule(NewModule(app, "user")));
}

TEST_F(ContainerTest, ElementSlotsFollowTheClassCategory) {
  const struct {
    const char * type;
    int size;
    uint64 stored;    /* the bytes in storage, little-endian */
    ElementSlot read; /* what GetData gives */
  } cases[] = {
      {"byte", 1, 0xF1, 0xF1},      /* zero-extended */
      {"short", 2, 0xFFFE, 0xFFFE}, /* zero-extended, not sign-extended */
      {"int", 4, 0xFFFFFFFF, 0xFFFFFFFF},
      {"int64", 8, 0x8000000000000001ull, 0x8000000000000001ull},
      {"double", 8, 0x3FF0000000000000ull, 0x3FF0000000000000ull},
  };
  for (const auto & t : cases) {
    SCOPED_TRACE(t.type);
    Class * c = Find(t.type);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Element_Size(c), t.size);
    uint64 storage = t.stored;
    EXPECT_EQ(Element_Read(c, &storage), t.read);
    uint64 written = 0xAAAAAAAAAAAAAAAAull;
    // The slot carries extra high bytes when the element is narrower than 8 (for short:
    // 0x55000000_0000FFFE), so the write must take only the element's own bytes. The multiply by a
    // bool adds nothing for 8-byte types.
    Element_Write(c, &written, t.read | 0x5500000000000000ull * (t.size < 8));
    // Example short: (1 << 16) - 1 = 0xFFFF. The 8-byte case is taken apart because a 64-bit shift
    // by 64 is undefined.
    uint64 mask = t.size == 8 ? ~0ull : ((1ull << (8 * t.size)) - 1);
    EXPECT_EQ(written & mask, t.stored);
    EXPECT_EQ(written & ~mask, 0xAAAAAAAAAAAAAAAAull & ~mask) << "bytes beyond the element stay";
  }
  /* Pointers take a pointer's size; a struct travels as its address and is copied by value. */
  EXPECT_EQ(Element_Size(Find("String")), (int)sizeof(void *));
  // Thing is a normal class, so its elements are held as pointers, not as the Thing's data.
  EXPECT_EQ(Element_Size(thing), (int)sizeof(void *));
  EXPECT_EQ(Element_Size(point), (int)sizeof(Point));
  Point source{3, 4}, target{0, 0};
  // Reading a struct element gives the storage's address, not a copy of its bytes.
  EXPECT_EQ(Element_Read(point, &source), Slot(&source));
  // Writing a struct takes the address in the slot and copies the Point's bytes into target.
  Element_Write(point, &target, Slot(&source));
  EXPECT_EQ(target.x, 3);
  EXPECT_EQ(target.y, 4);
}

TEST_F(ContainerTest, NullContainerAnswersTheDefaults) {
  // Each default must answer its empty value for a null container instead of failing.
  EXPECT_EQ(Container::GetFirst(nullptr), nullptr);
  EXPECT_EQ(Container::GetLast(nullptr), nullptr);
  EXPECT_EQ(Container::GetData(nullptr, nullptr), 0u);
  EXPECT_EQ(Container::GetAtPosition(nullptr, 0, true), nullptr);
  EXPECT_EQ(Container::GetCount(nullptr), 0);
  EXPECT_EQ(Container::Find(nullptr, 1), nullptr);
  EXPECT_TRUE(Container::SetData(nullptr, nullptr, 1)); /* no body: answers true */
  // The ones without results only have to return without fault on a null container.
  Container::RemoveAll(nullptr);
  Container::Free(nullptr);
  Container::TakeOut(nullptr, 1);
}

TEST_F(ContainerTest, DefaultsWorkFromWalkingAlone) {
  Instance * bag = Make("demo::Bag<int>");
  AddAll(bag, {5, 7, 5, 9});
  EXPECT_EQ(Container::GetCount(bag), 4);

  /* Find gives the first equal element in walking order. */
  IteratorPointer * first = Container::GetFirst(bag);
  EXPECT_EQ(Container::Find(bag, 5), first);
  // Walking order is 5, 7, 5, 9, so 9 is three steps after the first.
  EXPECT_EQ(Container::Find(bag, 9), Container::GetNext(bag, Container::GetNext(bag, Container::GetNext(bag, first))));
  EXPECT_EQ(Container::Find(bag, 4), nullptr);

  /* TakeOut of an absent value changes nothing; of a present one removes the first. */
  Container::TakeOut(bag, 4);
  // A value absent from the bag leaves the contents unchanged.
  EXPECT_EQ(Values(bag), (std::vector<ElementSlot>{5, 7, 5, 9}));
  Container::TakeOut(bag, 5);
  // Only the first equal element goes; the second 5 stays.
  EXPECT_EQ(Values(bag), (std::vector<ElementSlot>{7, 5, 9}));

  /* Copy replaces the contents; a null source is refused and changes nothing. */
  Instance * array = Make("zovra::com::Array<int>");
  AddAll(array, {1, 2});
  // The source's class need not match: an Array fills a Bag through walking and Add.
  Container::Copy(bag, array);
  EXPECT_EQ(Values(bag), (std::vector<ElementSlot>{1, 2}));
  Container::Copy(bag, nullptr);
  // Copying the bag onto itself leaves its two values in place.
  Container::Copy(bag, bag);
  EXPECT_EQ(Values(bag), (std::vector<ElementSlot>{1, 2}));

  /* The copySrc property copies and tells the self-watchers. */
  static int watched;
  watched = 0;
  eProperty_SelfWatch(bag->_class, "copySrc", [](void *) { watched++; });
  AddAll(array, {3});
  // Setting the property replaces the contents with the array's, now 1, 2, 3, and calls the
  // watcher once.
  Container::copySrc.Set(bag, array);
  EXPECT_EQ(Values(bag), (std::vector<ElementSlot>{1, 2, 3}));
  EXPECT_EQ(watched, 1);

  // Empties the nodes; int elements need no freeing.
  Container::RemoveAll(bag);
  EXPECT_EQ(Container::GetCount(bag), 0);
  eInstance_DecRef(array);
  eInstance_DecRef(bag);
}

TEST_F(ContainerTest, RemoveAllAndDestructionLeaveElementsFreeReleasesThem) {
  // Instantiating both classes here keeps their blocks out of the live count taken next.
  Find("demo::Bag<demo::Thing>"); /* instantiated before counting */
  Find("demo::Bag<String>");
  const int live = LivePooledBlocks();
  Instance *a = NewThing(1), *b = NewThing(2);
  Instance * bag = Make("demo::Bag<demo::Thing>");
  AddAll(bag, {Slot(a), Slot(b)});
  // a and b still hold the test's reference each, so dropping the bag leaves them alive.
  eInstance_DecRef(bag); /* Container's destructor removes the nodes, not the things */
  EXPECT_EQ(thingsDestroyed, 0);
  EXPECT_EQ(ValueOf(a, thing), 1);

  bag = Make("demo::Bag<demo::Thing>");
  AddAll(bag, {Slot(a), Slot(b)});
  // Free drops the reference each Thing held, bringing both to zero; the bag itself is left empty
  // but still usable.
  Container::Free(bag); /* each thing released by its class's OnFree */
  EXPECT_EQ(thingsDestroyed, 2);
  EXPECT_EQ(Container::GetCount(bag), 0);

  /* Texts: Delete frees one, Free the rest. */
  Instance * texts = Make("demo::Bag<String>");
  // The null text checks that Free passes over a null element.
  AddAll(texts, {Slot(CopyString("x")), Slot(CopyString("y")), Slot(nullptr)});
  // Delete removes the first element and frees its text, so "y" becomes the first.
  Container::Delete(texts, Container::GetFirst(texts));
  EXPECT_STREQ(TextAt(Values(texts)[0]), "y");
  Container::Free(texts);
  eInstance_DecRef(texts);
  eInstance_DecRef(bag);
  // Every copied text and every node has gone back to the pool.
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(ContainerTest, TextFormJoinsElementTexts) {
  Class * ints = Find("demo::Bag<int>");
  Instance * bag = Make("demo::Bag<int>");
  // A null instance writes the same empty text as an empty bag.
  EXPECT_EQ(Text(ints, nullptr), "");
  EXPECT_EQ(Text(ints, bag), "");
  AddAll(bag, {1});
  EXPECT_EQ(Text(ints, bag), "1");
  AddAll(bag, {2, 3});
  EXPECT_EQ(Text(ints, bag), "1, 2, 3");

  Instance * texts = Make("demo::Bag<String>");
  AddAll(texts, {Slot("alpha"), Slot("beta")});
  EXPECT_EQ(Text(texts->_class, texts), "alpha, beta");

  /* A long form is cut to the caller's buffer of MAX_F_STRING bytes. */
  for (int k = 0; k < 400; k++) Container::Add(bag, 123456);
  const std::string cut = Text(ints, bag);
  // The form is cut to MAX_F_STRING - 1 characters, the last byte holding the terminator.
  EXPECT_EQ(cut.size(), (size_t)MAX_F_STRING - 1);
  // The 17 characters are "1, 2, 3, " (9) followed by the first "123456, " (8), so the cut keeps
  // the head of the list.
  EXPECT_EQ(cut.substr(0, 17), "1, 2, 3, 123456, ");
  Container::RemoveAll(texts);
  eInstance_DecRef(texts);
  eInstance_DecRef(bag);
}

/* A container reads its own element list: numbers as written, and what stands inside an object's
   text (needClass set: texts quoted, structures and containers braced) back to the same text. What
   is not a list of its values is refused with nothing made, whatever members the text names. */
TEST_F(ContainerTest, TextReadsBackAsTheElementList) {
  Class * ints = Find("zovra::com::Array<int>");
  auto read = [&](Class * c, const char * text, bool * ok) {
    // Preset to a non-null value, so the refused cases show that the read writes null instead of
    // leaving the variable alone.
    Instance * made = reinterpret_cast<Instance *>(1);
    *ok = CallOnGetDataFromString(c, &made, text);
    return made;
  };
  auto nestedText = [](Class * c, Instance * container) {
    char buffer[MAX_F_STRING];
    bool needClass = true;
    return std::string(CallOnGetString(c, container, buffer, nullptr, &needClass));
  };
  bool ok = false;
  // A first read before taking the baseline, so blocks the first read keeps for itself are not
  // counted as leaks.
  Instance * warm = read(ints, "1", &ok);
  CallOnFree(ints, warm);
  const int live = LivePooledBlocks();

  // "0x10, -1" gives 16 and -1, which as a 32-bit int reads back zero-extended as 0xFFFFFFFF.
  // Member assignments, a non-number and an empty item between commas are each refused.
  const struct {
    const char * text;
    bool ok;
    std::vector<ElementSlot> values;
  } cases[] = {
      {"1, 2, 3", true, {1, 2, 3}}, {"1", true, {1}},
      {"  7 ,8  ", true, {7, 8}},   {"0x10, -1", true, {16, 0xFFFFFFFFu}},
      {"count = 2", false, {}},     {"array = 1", false, {}},
      {"1, x", false, {}},          {"1, , 2", false, {}},
  };
  for (const auto & c : cases) {
    Instance * array = read(ints, c.text, &ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      ASSERT_NE(array, nullptr) << c.text;
      // A successful read hands back a container already holding one reference.
      EXPECT_EQ(array->_refCount, 1) << c.text;
      EXPECT_EQ(Values(array), c.values) << c.text;
    } else {
      EXPECT_EQ(array, nullptr) << c.text;
    }
    // Also called on the null of a refused read, which must leave the pool count unchanged.
    CallOnFree(ints, array);
    EXPECT_EQ(LivePooledBlocks(), live) << c.text;
  }
  // An empty text is an empty list: nothing made, yet the read succeeds.
  EXPECT_EQ(read(ints, "", &ok), nullptr);
  EXPECT_TRUE(ok);

  /* Texts with separators and quotes, structures, containers of containers. */
  Instance * texts = Make("zovra::com::Array<String>");
  // The trailing 0 is a null text, which is written as "".
  AddAll(texts, {Slot(zovra::sys::CopyString("a, {b}")), Slot(zovra::sys::CopyString("say \"hi\" \\")), 0});
  Instance * points = Make("zovra::com::Array<demo::Point>");
  const Point p1{1, 2}, p2{0, 3};
  AddAll(points, {Slot(&p1), Slot(&p2)});
  Instance * arrays = Make("zovra::com::Array<zovra::com::Array<int>>");
  // The two inner Arrays are made by reading, each with its reference held by the outer Array.
  AddAll(arrays, {Slot(read(ints, "1, 2", &ok)), Slot(read(ints, "3", &ok))});
  for (Instance * container : {texts, points, arrays}) {
    const std::string text = nestedText(container->_class, container);
    Instance * back = read(container->_class, text.c_str(), &ok);
    EXPECT_TRUE(ok) << text;
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(Container::GetCount(back), Container::GetCount(container)) << text;
    EXPECT_EQ(nestedText(back->_class, back), text);
    CallOnFree(back->_class, back);
  }
  // Quotes and backslashes in a text are escaped, a comma or brace inside quotes stays as it is,
  // and the null text comes out as "".
  EXPECT_EQ(nestedText(texts->_class, texts), "\"a, {b}\", \"say \\\"hi\\\" \\\\\", \"\"");
  // The second point's zero x is left out, so only y is named in its braces.
  EXPECT_EQ(nestedText(points->_class, points), "{ 1, 2 }, { y = 3 }");
  EXPECT_EQ(nestedText(arrays->_class, arrays), "{ 1, 2 }, { 3 }");
  // Freeing texts and arrays also frees their texts and inner Arrays; points holds only copies of
  // the two Points and is released with DecRef.
  for (Instance * container : {texts, arrays}) CallOnFree(container->_class, container);
  eInstance_DecRef(points);
}

TEST_F(ContainerTest, CopyMakesTheSourceClassSharingElements) {
  Instance * a = NewThing(1);
  Instance * bag = Make("demo::Bag<demo::Thing>");
  AddAll(bag, {Slot(a), Slot(nullptr)});

  // Preset to non-null so the copy must overwrite it.
  Instance * copy = reinterpret_cast<Instance *>(1);
  // OnCopy is reached through Container's class, yet the made object takes bag's class.
  CallOnCopy(Container::_class, &copy, bag); /* the static class is not the one made */
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->_class, bag->_class);
  // The copy comes back with no references; the test adds one before freeing it.
  EXPECT_EQ(copy->_refCount, 0);
  EXPECT_EQ(Values(copy), Values(bag)); /* the same pointers: shared, not duplicated */

  Instance * none = reinterpret_cast<Instance *>(1);
  CallOnCopy(Container::_class, &none, nullptr);
  EXPECT_EQ(none, nullptr);

  /* OnFree frees the values and releases the container; a null one is left alone. */
  eInstance_IncRef(copy);
  eInstance_IncRef(a); /* the copy's Free takes one */
  CallOnFree(copy->_class, copy);
  EXPECT_EQ(thingsDestroyed, 0);
  CallOnFree(Container::_class, nullptr);
  Container::Free(bag);
  // Counting a's references: 1 from NewThing, 2 after the IncRef, 1 after the copy's Free, 0 after
  // the bag's Free, hence exactly one destruction.
  EXPECT_EQ(thingsDestroyed, 1);
  eInstance_DecRef(bag);
}

TEST_F(ContainerTest, SerialisesCountThenElements) {
  Class * ints = Find("demo::Bag<int>");
  Instance * bag = Make("demo::Bag<int>");
  // The count leads as four big-endian bytes, even with nothing after it.
  EXPECT_EQ(Serialize(ints, bag), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Serialize(ints, nullptr), (std::vector<uint8_t>{0, 0, 0, 0})) << "a null container writes an empty one";

  AddAll(bag, {1, 2, 3});
  const std::vector<uint8_t> bytes = Serialize(ints, bag);
  // Count 3, then each int as four big-endian bytes.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}));

  Instance * read = Unserialize(ints, bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->_class, ints);
  // The read container has no references yet, so eInstance_Delete is used instead of DecRef.
  EXPECT_EQ(read->_refCount, 0);
  EXPECT_EQ(Values(read), (std::vector<ElementSlot>{1, 2, 3}));
  eInstance_Delete(read);

  /* A stream cut short: reading stops where it ends, nothing overruns; an element it cut is
     dropped. */
  Instance * shortRead = Unserialize(ints, {0, 0, 0, 3, 0, 0, 0, 9, 0, 0});
  EXPECT_EQ(Values(shortRead), (std::vector<ElementSlot>{9}));
  eInstance_Delete(shortRead);
  eInstance_DecRef(bag);
}

TEST_F(ContainerTest, SerialisesTextsAndNullElementsThroughTheElementClass) {
  Class * strings = Find("demo::Bag<String>");
  const int live = LivePooledBlocks();
  Instance * bag = Make("demo::Bag<String>");
  AddAll(bag, {Slot("ab"), Slot(nullptr), Slot("")});
  const std::vector<uint8_t> bytes = Serialize(strings, bag);
  // "ab" with its terminator, then the null text and the empty one each written as a lone 0 byte.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 3, 'a', 'b', 0, 0, 0}));
  Container::RemoveAll(bag);

  Instance * read = Unserialize(strings, bytes);
  ASSERT_NE(read, nullptr);
  const std::vector<ElementSlot> values = Values(read);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_STREQ(TextAt(values[0]), "ab");
  // After reading, the null element and the empty text need not differ; either form is accepted.
  EXPECT_TRUE(TextAt(values[1]) == nullptr || !strcmp(TextAt(values[1]), ""));
  CallOnFree(strings, read);
  eInstance_DecRef(bag);
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(ContainerTest, ContainerWithoutAddReadsNoElementAndKeepsNone) {
  /* Container's own Add slot is empty: it answers no position, so the read stops at the first
     element and frees it instead of counting it as stored. */
  Class * strings = Find("zovra::com::Container<String>");
  ASSERT_NE(strings, nullptr);
  // Add on the base container answers no position even when called on a null container.
  EXPECT_EQ(Container::Add(nullptr, Slot("a")), nullptr);
  const int live = LivePooledBlocks();
  // The count announces three texts; reading stops after "ab", and the pool check below shows it
  // was freed.
  Instance * read = Unserialize(strings, {0, 0, 0, 3, 'a', 'b', 0, 'c', 0, 'd', 0});
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Container::GetFirst(read), nullptr);
  eInstance_Delete(read);
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(ContainerTest, SerialisesObjectsByTheirOwnClassAndStructsByValue) {
  Class * things = Find("demo::Bag<demo::Thing>");
  Instance * bag = Make("demo::Bag<demo::Thing>");
  Instance *plain = NewThing(1), *big = NewThing(2, 3);
  AddAll(bag, {Slot(plain), Slot(big), Slot(nullptr)});
  /* The derived element writes its extra member; a null one writes a Thing without data. */
  const std::vector<uint8_t> bytes = Serialize(things, bag);
  // Count 3; plain writes 1, big writes 2 then its extra 3, and the null element writes four zero
  // bytes as a Thing without data.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0}));
  Container::RemoveAll(bag);
  eInstance_DecRef(plain);
  eInstance_DecRef(big);
  // The two DecRefs just destroyed plain and big, so the counter restarts before the read.
  thingsDestroyed = 0;

  /* Read back, a null element comes back as an object without data, held by the container. The
     form names no class, so elements are read as the element class. */
  Instance * read = Unserialize(things, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0});
  ASSERT_NE(read, nullptr);
  const std::vector<ElementSlot> values = Values(read);
  ASSERT_EQ(values.size(), 2u);
  Instance * first = static_cast<Instance *>(Element_Pointer(values[0]));
  Instance * second = static_cast<Instance *>(Element_Pointer(values[1]));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->_class, thing);
  EXPECT_EQ(ValueOf(first, thing), 1);
  EXPECT_EQ(ValueOf(second, thing), 0);
  // The read element is held by the container with one reference, which Free takes below.
  EXPECT_EQ(first->_refCount, 1);
  CallOnFree(things, read);
  // Freeing the read bag destroys both Things it holds.
  EXPECT_EQ(thingsDestroyed, 2);

  Class * points = Find("demo::Bag<demo::Point>");
  Instance * pointBag = Make("demo::Bag<demo::Point>");
  Point p1{1, 2}, p2{-1, 0};
  AddAll(pointBag, {Slot(&p1), Slot(&p2)});
  const std::vector<uint8_t> pointBytes = Serialize(points, pointBag);
  // Struct elements are written member by member: 1, 2, then -1 as FF FF FF FF and 0.
  EXPECT_EQ(pointBytes, (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  Container::RemoveAll(pointBag);
  eInstance_DecRef(pointBag);
  eInstance_DecRef(bag);
}

TEST_F(ContainerTest, StructsReadBackIntoAnArrayOfStructs) {
  Class * points = Find("zovra::com::Array<demo::Point>");
  ASSERT_NE(points, nullptr);
  // The same bytes the Bag of points wrote, read into an Array so the Points are stored by value.
  Instance * read = Unserialize(points, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  ASSERT_NE(read, nullptr);
  const std::vector<ElementSlot> values = Values(read);
  ASSERT_EQ(values.size(), 2u);
  const Point * first = static_cast<const Point *>(Element_Pointer(values[0]));
  const Point * second = static_cast<const Point *>(Element_Pointer(values[1]));
  EXPECT_EQ(first->x, 1);
  EXPECT_EQ(first->y, 2);
  EXPECT_EQ(second->x, -1);
  EXPECT_EQ(second->y, 0);
  eInstance_Delete(read);
}

TEST_F(ContainerTest, IteratorWalksWrapsAndForgetsRemovedPositions) {
  Instance * array = Make("zovra::com::Array<int>");
  AddAll(array, {10, 20, 30});
  // Starting from a null pointer, the first Next lands on the first element.
  Iterator it{array, nullptr};

  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.GetData(), 10u);
  ASSERT_TRUE(it.Next());
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.GetData(), 30u);
  EXPECT_FALSE(it.Next()); /* past the last: pointer cleared ... */
  EXPECT_EQ(it.pointer, nullptr);
  ASSERT_TRUE(it.Next()); /* ... so the next step starts again at the first */
  EXPECT_EQ(it.GetData(), 10u);
  // From the first element Prev finds nothing and clears the pointer.
  EXPECT_FALSE(it.Prev());
  ASSERT_TRUE(it.Prev()); /* from null, Prev starts at the last */
  EXPECT_EQ(it.GetData(), 30u);

  // Find moves the pointer onto the element equal to 20.
  ASSERT_TRUE(it.Find(20));
  EXPECT_TRUE(it.SetData(21));
  // Removing clears the pointer, so the next Next starts again at the first element.
  it.Remove();
  EXPECT_EQ(it.pointer, nullptr);
  EXPECT_EQ(Values(array), (std::vector<ElementSlot>{10, 30}));
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.GetData(), 10u);
  EXPECT_FALSE(it.Find(99));
  // Index takes the same create flag as GetAtPosition; position 1 is now 30.
  EXPECT_TRUE(it.Index(1, false));
  EXPECT_EQ(it.GetData(), 30u);
  // Position 5 lies past the two elements, so the answer is false.
  EXPECT_FALSE(it.Index(5, false));

  /* The registered properties: firstIterator, lastIterator and the iterator's data. */
  Property * lastProperty = eClass_FindProperty(Container::_class, "lastIterator", app);
  ASSERT_NE(lastProperty, nullptr);
  Iterator last{};
  // The lastIterator getter fills an Iterator passed by address instead of returning one.
  reinterpret_cast<void (*)(Instance *, Iterator *)>(lastProperty->Get)(array, &last);
  EXPECT_EQ(last.container, array);
  EXPECT_EQ(last.GetData(), 30u);
  EXPECT_EQ(Container::FirstIterator(array).GetData(), 10u);
  Property * data = eClass_FindProperty(Find("zovra::com::Iterator"), "data", app);
  ASSERT_NE(data, nullptr);
  // The setter writes through last's position, and the getter reads the same slot back.
  reinterpret_cast<void (*)(Iterator *, ElementSlot)>(data->Set)(&last, 31);
  EXPECT_EQ(reinterpret_cast<ElementSlot (*)(Iterator *)>(data->Get)(&last), 31u);
  eInstance_DecRef(array);
}

TEST_F(ContainerTest, IteratorWithoutContainerLeavesEverythingAlone) {
  Iterator empty{nullptr, nullptr};
  EXPECT_FALSE(empty.Next());
  EXPECT_FALSE(empty.Prev());
  EXPECT_FALSE(empty.Find(1));
  EXPECT_FALSE(empty.Index(0, true));
  EXPECT_EQ(empty.GetData(), 0u);

  int marker = 0;
  // A position with no container: calls that need the container cannot move it.
  Iterator stale{nullptr, reinterpret_cast<IteratorPointer *>(&marker)};
  EXPECT_TRUE(stale.Next()); /* the pointer stays; the result tells it is set */
  EXPECT_TRUE(stale.Find(1));
  // Free leaves the pointer as it was.
  stale.Free();
  EXPECT_EQ(stale.pointer, reinterpret_cast<IteratorPointer *>(&marker));
  // Remove clears the pointer even without a container.
  stale.Remove();
  EXPECT_EQ(stale.pointer, nullptr);
}

/* ---- BuiltInContainer ---- */

class BuiltInContainerTest : public ContainerTest {};

TEST_F(BuiltInContainerTest, LaidOutLikeAnInstanceWithContainerSlots) {
  Class * c = BuiltInContainerClass::_class;
  EXPECT_EQ(c->type, structClass);
  for (const char * name : {"GetFirst", "Find", "FreeIterator", "Delete"}) {
    Method * own = eClass_FindMethod(c, name, app);
    Method * base = eClass_FindMethod(Container::_class, name, app);
    ASSERT_TRUE(own && base) << name;
    // Equal slot numbers mean a call through Container's methods reaches the view's own bodies.
    EXPECT_EQ(own->vid, base->vid) << name;
  }
  unsigned int offset = 0;
  ASSERT_NE(eClass_FindDataMemberAndOffset(c, "data", &offset, app, nullptr, nullptr), nullptr);
  // The data member sits where an instance's data starts, so the view can stand in wherever an
  // Instance is expected.
  EXPECT_EQ((int)offset, INSTANCE_HEADER_SIZE);
  Property * toContainer = eClass_FindProperty(c, "zovra::com::Container", app);
  ASSERT_NE(toContainer, nullptr);
  int values[] = {1};
  BuiltInContainer view = BuiltInContainer::Of(values, 1, Find("int"));
  // The property's getter answers the same Instance as AsContainer.
  EXPECT_EQ(reinterpret_cast<Instance * (*)(BuiltInContainer *)>(toContainer->Get)(&view), view.AsContainer());
  EXPECT_TRUE(ResolveBuiltInContainerModule(NewModule(app, "user")));
}

TEST_F(BuiltInContainerTest, WalksAndReadsAPlainArrayWithoutChangingIt) {
  int16_t values[] = {-1, 2, 3};
  BuiltInContainer view = BuiltInContainer::Of(values, 3, Find("short"));
  Instance * c = view.AsContainer();

  EXPECT_EQ(Container::GetCount(c), 3);
  // -1 stored as a short reads back zero-extended as 0xFFFF.
  EXPECT_EQ(Values(c), (std::vector<ElementSlot>{0xFFFF, 2, 3}));
  IteratorPointer * last = Container::GetLast(c);
  // A position is the address of the element inside the caller's array.
  EXPECT_EQ(reinterpret_cast<int16_t *>(last), &values[2]);
  EXPECT_EQ(Container::GetPrev(c, last), reinterpret_cast<IteratorPointer *>(&values[1]));
  EXPECT_EQ(Container::GetPrev(c, Container::GetFirst(c)), nullptr);
  EXPECT_EQ(Container::GetNext(c, last), nullptr);
  EXPECT_EQ(Container::GetAtPosition(c, 1, true), reinterpret_cast<IteratorPointer *>(&values[1]));
  EXPECT_EQ(Container::GetAtPosition(c, 3, true), nullptr); /* create is ignored */
  EXPECT_EQ(Container::Find(c, 3), last);

  // Every write is refused or ignored, so the count and the array stay as they were.
  EXPECT_FALSE(Container::SetData(c, last, 9));
  EXPECT_EQ(Container::Add(c, 9), nullptr);
  EXPECT_EQ(Container::Insert(c, nullptr, 9), nullptr);
  Container::Remove(c, last);
  Container::RemoveAll(c);
  Container::Delete(c, last);
  Container::Copy(c, c);
  EXPECT_EQ(Container::GetCount(c), 3);
  EXPECT_EQ(values[2], 3);

  // A null array of length zero gives no positions at all.
  BuiltInContainer empty = BuiltInContainer::Of(nullptr, 0, Find("int"));
  EXPECT_EQ(Container::GetFirst(empty.AsContainer()), nullptr);
  EXPECT_EQ(Container::GetLast(empty.AsContainer()), nullptr);
  EXPECT_EQ(Container::GetAtPosition(empty.AsContainer(), 0, false), nullptr);
}

TEST_F(BuiltInContainerTest, FindComparesAndFreeFreesWithTheElementClass) {
  const int live = LivePooledBlocks();
  char * texts[] = {CopyString("one"), CopyString("Two"), CopyString("two")};
  BuiltInContainer view = BuiltInContainer::Of(texts, 3, Find("String"));
  /* String's order ignores case: the first equal element is "Two". */
  EXPECT_EQ(Container::Find(view.AsContainer(), Slot("TWO")), reinterpret_cast<IteratorPointer *>(&texts[1]));
  EXPECT_EQ(Container::Find(view.AsContainer(), Slot("three")), nullptr);
  Container::Free(view.AsContainer()); /* the texts go, the plain array is ours */
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(BuiltInContainerTest, IsACopySourceForAnyContainer) {
  const int values[] = {4, 5, 6};
  // The view only reads here, so casting away const leaves values untouched.
  BuiltInContainer view = BuiltInContainer::Of(const_cast<int *>(values), 3, Find("int"));
  Instance * bag = Make("demo::Bag<int>");
  // A view is enough as a copy source because Copy only walks and reads it.
  Container::copySrc.Set(bag, view.AsContainer());
  EXPECT_EQ(Values(bag), (std::vector<ElementSlot>{4, 5, 6}));
  Container::RemoveAll(bag);
  eInstance_DecRef(bag);
}

}  // namespace
