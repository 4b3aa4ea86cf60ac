/* LinkList and List: linking in plain and circular lists (links checked directly), moving, walking
   that stops after one lap on a circular list, elements whose links sit behind an instance header,
   List nodes holding numbers, texts and inline structures, and randomised runs against std::list
   with a leak check. */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <random>
#include <vector>

#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/text/stringUtilities.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;
using zovra::sys::CopyString;

namespace {

// Fixture shared by the LinkList and List tests; it also records every ListItem made through Item
// so they can be released after the test body has destroyed its lists.
class LinkListFixture : public ContainerFixture {
 protected:
  void SetUp() override {
    ContainerFixture::SetUp();
    // An ASSERT in SetUp stops the test before its body runs, so no test touches an unregistered
    // class.
    ASSERT_NE(LinkList::_class, nullptr);
    ASSERT_NE(List::_class, nullptr);
  }
  void TearDown() override {
    // Elements that a list itself frees through Free or Delete are allocated directly with
    // eSystem_New0 instead, so they never reach this vector and are not deleted twice.
    for (ListItem * item : items) eSystem_Delete(item);
    ContainerFixture::TearDown();
  }

  /* A ListItem released at the end of the test (unless the test frees it). */
  ListItem * Item() {
    items.push_back(static_cast<ListItem *>(eSystem_New0(sizeof(ListItem))));
    return items.back();
  }
  // In a LinkList the element's own address serves as its iterator position, so a cast is enough;
  // Find returning At(stray) below shows this.
  static IteratorPointer * At(void * element) { return static_cast<IteratorPointer *>(element); }
  static void Add(Instance * list, void * element) { Container::Add(list, Slot(element)); }

  /* The elements reached from GetFirst by GetNext, and from GetLast by GetPrev (reversed back). */
  static std::vector<void *> Forward(Instance * list) {
    std::vector<void *> order;
    // The cap of 1000 ends the walk if the links ever form an endless loop, so a faulty circular
    // walk fails as a wrong vector instead of hanging the test.
    for (IteratorPointer * i = Container::GetFirst(list); i && order.size() < 1000; i = Container::GetNext(list, i))
      order.push_back(i);
    return order;
  }
  static std::vector<void *> Backward(Instance * list) {
    std::vector<void *> order;
    // Inserting at the front undoes the backward order: for a, b, c it visits c, b, a and builds
    // {a, b, c}, so both walks compare with the same vector.
    for (IteratorPointer * i = Container::GetLast(list); i && order.size() < 1000; i = Container::GetPrev(list, i))
      order.insert(order.begin(), i);
    return order;
  }

  std::vector<ListItem *> items;
};

using LinkListTest = LinkListFixture;
using ListTest = LinkListFixture;

// The second template argument true selects circular linking: the tests below expect the last
// element's next to be the first.
const char * const circularList = "zovra::com::LinkList<zovra::com::ListItem, true>";

TEST_F(LinkListTest, AddLinksElementsBothWays) {
  Instance * list = Make("zovra::com::LinkList");
  ListItem *a = Item(), *b = Item(), *c = Item();
  for (ListItem * e : {a, b, c}) Add(list, e);
  const LinkList::Data * d = LinkList::Of(list);
  EXPECT_EQ(d->first, a);
  EXPECT_EQ(d->last, c);
  EXPECT_EQ(d->count, 3);
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(c->prev, b);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(Container::GetCount(list), 3);
  EXPECT_EQ(Container::Add(list, 0), nullptr); /* a null element is not added */
  EXPECT_EQ(d->count, 3);
  eInstance_DecRef(list);
  EXPECT_EQ(a->next, nullptr); /* destruction removed every element, freeing none */
  EXPECT_EQ(c->prev, nullptr);
}

TEST_F(LinkListTest, CircularListLinksRoundAndEmptiesCleanly) {
  Instance * list = Make(circularList);
  ListItem *a = Item(), *b = Item(), *c = Item();
  for (ListItem * e : {a, b, c}) Add(list, e);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(a->prev, c);

  // Removing the middle one of three: a and c now point at each other both ways, and b's links are
  // cleared.
  Container::Remove(list, At(b));
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(a->prev, c);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(c->prev, a);
  EXPECT_EQ(b->next, nullptr);
  Container::Remove(list, At(a));
  // With one element left in the ring, it links to itself.
  EXPECT_EQ(c->next, c);
  Container::Remove(list, At(c));
  const LinkList::Data * d = LinkList::Of(list);
  EXPECT_EQ(d->first, nullptr);
  EXPECT_EQ(d->last, nullptr);
  EXPECT_EQ(d->count, 0);
  // The last removal clears the element's self-links as well as first, last and count.
  EXPECT_EQ(c->next, nullptr);
  eInstance_DecRef(list);
}

TEST_F(LinkListTest, CircularInsertAtFrontOfEmptyListLinksToItself) {
  Instance * list = Make(circularList);
  ListItem * a = Item();
  // A null position inserts at the front; on an empty ring the element becomes both first and last
  // and links to itself.
  EXPECT_EQ(Container::Insert(list, nullptr, Slot(a)), At(a));
  EXPECT_EQ(a->prev, a);
  EXPECT_EQ(a->next, a);
  EXPECT_EQ(LinkList::Of(list)->last, a);
  EXPECT_EQ(Container::GetCount(list), 1);
  eInstance_DecRef(list);
}

/* The links go round, the walks stop after one lap: counting, positions, copying, text form and
   RemoveAll all end. */
TEST_F(LinkListTest, CircularWalksStopAfterOneLap) {
  Instance * list = Make(circularList);
  ListItem *a = Item(), *b = Item(), *c = Item();
  for (ListItem * e : {a, b, c}) Add(list, e);
  const std::vector<void *> order{a, b, c};
  EXPECT_EQ(Forward(list), order);
  EXPECT_EQ(Backward(list), order);
  EXPECT_EQ(Container::GetCount(list), 3);
  EXPECT_EQ(Container::GetAtPosition(list, 2, false), At(c));
  EXPECT_EQ(Container::GetAtPosition(list, 3, false), nullptr);

  // A null pointer starts before the first element; Next returns false after the third, and the
  // call after that starts over.
  Iterator it{list, nullptr};
  int steps = 0;
  while (it.Next()) steps++;
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(it.Next()); /* starts again at the first */
  EXPECT_EQ(it.pointer, At(a));

  Instance * copy = Make(circularList);
  ListItem * d = Item();
  Add(copy, d);
  Container::RemoveAll(copy); /* leaves d unlinked */
  EXPECT_EQ(d->next, nullptr);
  EXPECT_EQ(Container::GetCount(copy), 0);

  Container::RemoveAll(list);
  for (ListItem * e : {a, b, c}) {
    EXPECT_EQ(e->prev, nullptr);
    EXPECT_EQ(e->next, nullptr);
  }
  EXPECT_EQ(LinkList::Of(list)->count, 0);
  eInstance_DecRef(copy);
  eInstance_DecRef(list);
}

TEST_F(LinkListTest, MoveInPlainAndCircularLists) {
  // The enum values index e[] below; `after` names the element to place it after. For example {a,
  // c, {b, c, a}} moves a behind c, so b becomes first.
  enum { a, b, c };
  const struct {
    int element, after; /* -1: to the front */
    std::vector<int> order;
  } cases[] = {
      {c, -1, {c, a, b}}, {a, c, {b, c, a}}, {a, -1, {a, b, c}}, /* the first to the front: nothing */
      {b, b, {a, b, c}},                                         /* after itself: nothing */
      {b, a, {a, b, c}},  {a, b, {b, a, c}}, {c, a, {a, c, b}},
  };
  for (const char * className : {"zovra::com::LinkList", circularList}) {
    for (const auto & t : cases) {
      // `&t - cases` is the index of the case, which identifies a failing case in the trace.
      SCOPED_TRACE(std::string(className) + " case " + std::to_string(&t - cases));
      Instance * list = Make(className);
      ListItem * e[3] = {Item(), Item(), Item()};
      for (ListItem * x : e) Add(list, x);
      // A null position moves the element to the front, matching `after` of -1.
      Container::Move(list, At(e[t.element]), t.after < 0 ? nullptr : At(e[t.after]));
      std::vector<void *> expected;
      for (int i : t.order) expected.push_back(e[i]);
      EXPECT_EQ(Forward(list), expected);
      EXPECT_EQ(Backward(list), expected);
      EXPECT_EQ(LinkList::Of(list)->first, expected.front());
      EXPECT_EQ(LinkList::Of(list)->last, expected.back());
      EXPECT_EQ(LinkList::Of(list)->count, 3);
      eInstance_DecRef(list);
    }
  }
}

TEST_F(LinkListTest, PositionsFindAndTheElementsOwnIdentity) {
  Instance * list = Make("zovra::com::LinkList");
  ListItem *a = Item(), *b = Item(), *c = Item(), *stray = Item();
  for (ListItem * e : {a, b, c}) Add(list, e);
  EXPECT_EQ(Container::GetAtPosition(list, 2, false), At(c));
  // Asking to create past the end still gives null: a LinkList has no element to create.
  EXPECT_EQ(Container::GetAtPosition(list, 5, true), nullptr);
  EXPECT_EQ(Container::Find(list, Slot(stray)), At(stray)); /* no search: the element is its position */
  EXPECT_EQ(Container::GetData(list, At(b)), Slot(b));
  // SetData is refused because the element is its own node and cannot be swapped for another in
  // place.
  EXPECT_FALSE(Container::SetData(list, At(b), Slot(stray)));
  // Inserting an element after itself returns null and leaves links and count unchanged.
  EXPECT_EQ(Container::Insert(list, At(a), Slot(a)), nullptr); /* after itself */
  Container::Remove(list, At(stray));                          /* in no list: nothing */
  EXPECT_EQ(LinkList::Of(list)->count, 3);
  EXPECT_EQ(Forward(list), (std::vector<void *>{a, b, c}));
  eInstance_DecRef(list);
}

TEST_F(LinkListTest, FreeAndDeleteReleaseElementsThroughTheirClass) {
  // The class is looked up before the count is taken, so the final comparison covers only the
  // blocks made by the list and its elements.
  Find(circularList);
  const int before = LivePooledBlocks();
  Instance * list = Make(circularList);
  // Plain eSystem_New0 blocks rather than Item(), because Delete and Free release these elements
  // and TearDown must not.
  for (int i = 0; i < 4; i++) Add(list, eSystem_New0(sizeof(ListItem)));
  Container::Delete(list, Container::GetFirst(list));
  EXPECT_EQ(Container::GetCount(list), 3);
  Container::Free(list);
  EXPECT_EQ(Container::GetCount(list), 0);
  eInstance_DecRef(list);
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* An element class of its own whose links follow an instance header and a field: the `link`
   argument names the member, and the offset comes from the class. */
struct Field : RuntimeClass<Field> {
  static constexpr ClassDeclaration declaration{"demo::Field", "", normalClass};
  // `link` follows `id`, so the links do not sit at the start of the instance data; the list must
  // use the member's offset.
  struct Data {
    int id;
    LinkElement link;
  };
  static void Describe(ClassBuilder<Field> & c) {
    c.Member("id", "int", &Data::id);
    // The member's type names the element class, which lets the LinkList<demo::Field> class find
    // this member as its link argument.
    c.Member("link", "zovra::com::LinkElement<demo::Field>", &Data::link);
  }
};

TEST_F(LinkListTest, LinksOfAnElementClassSitWhereItsMemberIs) {
  ASSERT_NE(RegisterRuntimeClass<Field>(app), nullptr);
  Class * fields = Find("zovra::com::LinkList<demo::Field>");
  ASSERT_NE(fields, nullptr);
  // A non-null member shows the template argument was resolved to the `link` member of
  // demo::Field.
  ASSERT_NE(fields->templateArgs[linkListLink].member, nullptr);

  Instance * list = Make("zovra::com::LinkList<demo::Field>");
  // The live count is taken after the list exists, so the check after Free compares only the
  // fields made here.
  const int live = Field::_class->count;
  Instance * f[3];
  for (int i = 0; i < 3; i++) {
    f[i] = Field::New();
    Field::Of(f[i])->id = i;
    Add(list, f[i]);
  }
  // The link holds the instance pointers of its neighbours, not the addresses of their link
  // members.
  EXPECT_EQ(Field::Of(f[0])->link.next, f[1]);
  EXPECT_EQ(Field::Of(f[2])->link.prev, f[1]);
  EXPECT_EQ(Forward(list), (std::vector<void *>{f[0], f[1], f[2]}));
  Container::Free(list); /* releases each field (reference count 0 before: deleted) */
  EXPECT_EQ(Field::_class->count, live);
  eInstance_DecRef(list);
}

/* ---- List ---- */

TEST_F(ListTest, FindComparesValuesAndGivesTheFirstEqualNode) {
  // Unlike LinkList, a List keeps values in nodes of its own, so Find compares values instead of
  // returning the argument.
  Instance * list = Make("zovra::com::List<int>");
  AddAll(list, {4, 5, 4});
  IteratorPointer * first = Container::GetFirst(list);
  // With 4 stored twice, Find gives the first node holding it.
  EXPECT_EQ(Container::Find(list, 4), first);
  EXPECT_EQ(Container::Find(list, 5), Container::GetNext(list, first));
  EXPECT_EQ(Container::Find(list, 6), nullptr);
  EXPECT_EQ(Values(list), (std::vector<ElementSlot>{4, 5, 4}));
  // A List node is a Link whose data member holds the value.
  Link * node = reinterpret_cast<Link *>(first);
  EXPECT_EQ(node->data, 4u);
  EXPECT_TRUE(Container::SetData(list, first, 7));
  EXPECT_EQ(Container::GetData(list, first), 7u);
  // A null position reads as 0.
  EXPECT_EQ(Container::GetData(list, nullptr), 0u);
  eInstance_DecRef(list);
}

struct Triple {
  int a, b, c;
};

TEST_F(ListTest, StructValuesStandInlineInTheirNodes) {
  Class * triple = eSystem_RegisterClass(structClass, "demo::Triple", nullptr, sizeof(Triple), 0, nullptr, nullptr, app,
                                         publicAccess, publicAccess);
  ASSERT_NE(triple, nullptr);
  for (const char * name : {"a", "b", "c"}) eClass_AddDataMember(triple, name, "int", 4, 4, publicAccess);
  Instance * list = Make("zovra::com::List<demo::Triple>");
  Triple one{1, 2, 3}, two{4, 5, 6};
  // Slot(&one) passes the struct's address; the node receives its 12 bytes.
  IteratorPointer * node = Container::Add(list, Slot(&one));
  Container::Add(list, Slot(&two));
  one.a = 99; /* the list holds a copy */
  const ElementSlot data = Container::GetData(list, node);
  // For a struct element, GetData gives the address of the copy inside the node, not the caller's
  // struct.
  EXPECT_EQ(Element_Pointer(data), &reinterpret_cast<Link *>(node)->data);
  const Triple * stored = static_cast<const Triple *>(Element_Pointer(data));
  EXPECT_EQ(stored->a, 1);
  EXPECT_EQ(stored->c, 3);
  // SetData copies two's bytes over the node's copy, so `stored` stays valid and now reads b = 5.
  EXPECT_TRUE(Container::SetData(list, node, Slot(&two)));
  EXPECT_EQ(stored->b, 5);
  // Find compares struct contents, and the node now holds the same bytes as two.
  EXPECT_EQ(Container::Find(list, Slot(&two)), node);
  eInstance_DecRef(list);
}

TEST_F(ListTest, RemoveAllFreesNodesAndFreeAlsoFreesValues) {
  Find("zovra::com::List<String>");
  const int before = LivePooledBlocks();
  Instance * list = Make("zovra::com::List<String>");
  char * texts[3] = {CopyString("x"), CopyString("y"), CopyString("z")};
  for (char * t : texts) Container::Add(list, Slot(t));
  Container::RemoveAll(list);
  EXPECT_EQ(Container::GetCount(list), 0);
  EXPECT_EQ(LivePooledBlocks(), before + 1 + 3); /* the list and the texts */
  // RemoveAll freed only the nodes, so the texts are still readable and can be added again.
  EXPECT_STREQ(texts[1], "y");

  for (char * t : texts) Container::Add(list, Slot(t));
  // Delete releases the first node together with its text; Free then releases the other two nodes
  // and texts, bringing the count back to `before`.
  Container::Delete(list, Container::GetFirst(list));
  Container::Free(list);
  eInstance_DecRef(list);
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* Random operations on a List<int> and on std::list, compared after each step; a copy made with
   Container's Copy compared at the end; nothing left allocated. */
TEST_F(ListTest, RandomOperationsMatchStdList) {
  Find("zovra::com::List<int>");
  const int before = LivePooledBlocks();
  // A fixed seed makes each run repeat the same steps, so a failure message's step number stays
  // meaningful.
  std::mt19937 random(1152);
  Instance * list = Make("zovra::com::List<int>");
  std::list<int> oracle;
  auto nodeAt = [&](size_t index) { return Container::GetAtPosition(list, (ElementSlot)index, false); };
  for (int step = 0; step < 2000; step++) {
    // Values run from -25 to 24; they are stored as uint32_t, the same cast used when building
    // `expected`.
    const int value = (int)(random() % 50) - 25;
    const size_t size = oracle.size();
    // Cases 0 and 1 both add, so adds are twice as likely as each other operation and the list
    // tends to grow.
    switch (random() % 6) {
    case 0:
    case 1:
      Container::Add(list, (uint32_t)value);
      oracle.push_back(value);
      break;
    case 2: { /* insert after a random position, or at the front */
      // `at` runs from 0 to size; 0 inserts at the front, otherwise after node at-1. With size 3
      // and at 2 the new node follows index 1 and becomes index 2, as std::list::insert before
      // index 2 gives.
      const size_t at = random() % (size + 1);
      Container::Insert(list, at ? nodeAt(at - 1) : nullptr, (uint32_t)value);
      oracle.insert(std::next(oracle.begin(), (long)at), value);
      break;
    }
    case 3:
      if (size) {
        const size_t at = random() % size;
        Container::Remove(list, nodeAt(at));
        oracle.erase(std::next(oracle.begin(), (long)at));
      }
      break;
    case 4: { /* find: the first equal value */
      IteratorPointer * found = Container::Find(list, (uint32_t)value);
      auto expected = std::find(oracle.begin(), oracle.end(), value);
      if (expected == oracle.end())
        EXPECT_EQ(found, nullptr);
      else
        EXPECT_EQ(found, nodeAt((size_t)std::distance(oracle.begin(), expected)));
      break;
    }
    case 5:
      if (size) {
        // Both positions are resolved before the move. With {x, y, z}, from 0 and after 2, x goes
        // behind y to give {y, x, z}; the oracle splices x before z, giving the same order.
        const size_t from = random() % size, after = random() % (size + 1);
        Container::Move(list, nodeAt(from), after ? nodeAt(after - 1) : nullptr);
        /* splice inserts before an element: the one that followed `after` */
        auto target = after ? std::next(oracle.begin(), (long)after) : oracle.begin();
        oracle.splice(target, oracle, std::next(oracle.begin(), (long)from));
      }
      break;
    }
    std::vector<ElementSlot> expected;
    for (int v : oracle) expected.push_back((uint32_t)v);
    // ASSERT ends the run at the first mismatch, so one divergence is not reported again at every
    // later step.
    ASSERT_EQ(Values(list), expected) << "step " << step;
    ASSERT_EQ(Container::GetCount(list), (int)oracle.size());
    // The List's count read through LinkList::Of must match as well, not only GetCount.
    ASSERT_EQ(LinkList::Of(list)->count, (int)oracle.size());
  }
  std::vector<void *> forward = Forward(list);
  // After all the moves, the backward walk must reach the same nodes as the forward walk.
  EXPECT_EQ(Backward(list), forward);

  Instance * copy = Make("zovra::com::List<int>");
  Container::Copy(copy, list);
  EXPECT_EQ(Values(copy), Values(list));
  // Only `list` is freed before release; the int values of `copy` need no freeing, and the block
  // count checks that both lists were fully released.
  Container::Free(list);
  eInstance_DecRef(list);
  eInstance_DecRef(copy);
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
