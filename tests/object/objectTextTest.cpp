/* Reading object texts from outside: the generic parser's nesting bound, its pointer members, the
   values it replaces or fails to finish, and what it writes reading back as the same text (chars,
   hexadecimal sizes, an object holding an Array and a List). */
#include <gtest/gtest.h>

#include <string>

#include "object/types/dataTypes.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;

namespace {

/* A node of a tree of objects: every kind of member the parser fills from text. Its destructor
   frees what it holds, as the owner of values read from text must. */
struct NodeBase : RuntimeClass<NodeBase> {
  static constexpr ClassDeclaration declaration{"demo::NodeBase", "", normalClass, publicAccess};
  struct Data {
    int id;
  };
  static void Describe(ClassBuilder<NodeBase> & c) { c.Member("id", "int", &Data::id); }
};

struct Node : RuntimeClass<Node> {
  static constexpr ClassDeclaration declaration{"demo::Node", "demo::NodeBase", normalClass, publicAccess};
  struct Data {
    char * text;
    Instance * child;
    Instance * numbers; /* Array<int> */
    Instance * list;    /* List<int> */
    char letter;
    uintptr_t size; /* uintsize */
    void * raw;     /* a plain pointer: never set from text */
  };
  static void Destruct(Instance * self) {
    Data * d = Of(self);
    eSystem_Delete(d->text);
    CallOnFree(_class, d->child);
    CallOnFree(FindClass(self, "zovra::com::Array<int>"), d->numbers);
    CallOnFree(FindClass(self, "zovra::com::List<int>"), d->list);
  }
  static Class * FindClass(Instance * self, const char * name) { return eSystem_FindClass(self->_class->module, name); }
  static void Describe(ClassBuilder<Node> & c) {
    c.Member("text", "char *", &Data::text);
    c.Member("child", "demo::Node", &Data::child);
    c.Member("numbers", "zovra::com::Array<int>", &Data::numbers);
    c.Member("list", "zovra::com::List<int>", &Data::list);
    c.Member("letter", "char", &Data::letter);
    c.Member("size", "uintsize", &Data::size);
    c.Member("raw", "void *", &Data::raw);
  }
};

/* A structure holding a text, inside a structure. */
struct Tag {
  char * name;
  int weight;
};
struct Tagged {
  Tag tag;
  int count;
};

class ObjectTextTest : public ContainerFixture {
 protected:
  void SetUp() override {
    ContainerFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<NodeBase>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<Node>(app), nullptr);
    tag = eSystem_RegisterClass(structClass, "Tag", nullptr, sizeof(Tag), 0, nullptr, nullptr, app, publicAccess,
                                publicAccess);
    eClass_AddDataMember(tag, "name", "char *", sizeof(char *), alignof(char *), publicAccess);
    eClass_AddDataMember(tag, "weight", "int", sizeof(int), alignof(int), publicAccess);
    tagged = eSystem_RegisterClass(structClass, "Tagged", nullptr, sizeof(Tagged), 0, nullptr, nullptr, app,
                                   publicAccess, publicAccess);
    eClass_AddDataMember(tagged, "tag", "Tag", sizeof(Tag), alignof(Tag), publicAccess);
    eClass_AddDataMember(tagged, "count", "int", sizeof(int), alignof(int), publicAccess);
    /* The container classes are made on first use and stay: make them before counting blocks. */
    ASSERT_NE(Find("zovra::com::Array<int>"), nullptr);
    ASSERT_NE(Find("zovra::com::List<int>"), nullptr);
  }

  /* The node read from `text`, or null; `ok` receives the parser's answer. */
  Instance * Read(const std::string & text, bool * ok = nullptr) {
    Instance * node = nullptr;
    const bool parsed = CallOnGetDataFromString(Node::_class, &node, text.c_str());
    if (ok) *ok = parsed;
    return node;
  }
  static void Release(Instance * node) { CallOnFree(Node::_class, node); }

  std::string Write(Instance * node) {
    char buffer[MAX_F_STRING];
    bool needClass = true;
    const char * text = CallOnGetString(Node::_class, node, buffer, nullptr, &needClass);
    return text ? text : "<null>";
  }

  Class * tag = nullptr;
  Class * tagged = nullptr;
};

/* Children nesting without end are refused at the bound instead of being followed down the
   stack; within the bound a tree of children reads back as written. */
TEST_F(ObjectTextTest, NestingIsBounded) {
  const int live = LivePooledBlocks();
  for (int depth : {40, 8000}) {
    std::string text;
    for (int level = 0; level < depth; level++) text += "child = { ";
    bool ok = true;
    Instance * node = Read(text, &ok);
    EXPECT_FALSE(ok) << depth;
    Release(node);
    EXPECT_EQ(LivePooledBlocks(), live) << depth;
  }

  std::string text = "1";
  for (int level = 2; level <= 20; level++) text = std::to_string(level) + ", child = { " + text + " }";
  bool ok = false;
  Instance * node = Read(text, &ok);
  EXPECT_TRUE(ok);
  int depth = 0;
  for (Instance * n = node; n; n = Node::Of(n)->child) depth++;
  EXPECT_EQ(depth, 20);
  const std::string written = Write(node);
  Instance * back = Read(written, &ok);
  EXPECT_TRUE(ok) << written;
  EXPECT_EQ(Write(back), written);
  Release(node);
  Release(back);
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* No text sets a pointer: a plain pointer member refuses its item, and a container member reads
   its own element list or refuses it. */
TEST_F(ObjectTextTest, PointerMembersAreNeverSetFromText) {
  const int live = LivePooledBlocks();
  const struct {
    const char * text;
    bool ok;
  } cases[] = {
      {"raw = 1", false},
      {"numbers = { array = 1 }", false},
      {"numbers = { count = 2 }", false},
      {"numbers = { 1 }", true},
      {"numbers = 1", true},
  };
  for (const auto & c : cases) {
    bool ok = !c.ok;
    Instance * node = Read(c.text, &ok);
    ASSERT_NE(node, nullptr) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(Node::Of(node)->raw, nullptr) << c.text;
    if (Instance * numbers = Node::Of(node)->numbers) {
      EXPECT_EQ(Values(numbers), std::vector<ElementSlot>{1}) << c.text;
    }
    Release(node);
    EXPECT_EQ(LivePooledBlocks(), live) << c.text;
  }
}

/* A member given again frees the value it replaces: texts, objects, containers and the texts
   inside a structure. */
TEST_F(ObjectTextTest, MemberGivenTwiceFreesTheFirstValue) {
  const int live = LivePooledBlocks();
  const struct {
    const char * text;
    const char * kept;
  } cases[] = {
      {"text = \"a\", text = \"b\"", "b"},
      {"text = \"a\", id = 1, \"b\"", "b"}, /* the second by position */
      {"child = { 1 }, child = { 2 }, text = \"b\"", "b"},
      {"numbers = { 1, 2 }, numbers = { 3 }, list = { 1 }, list = { 2 }, text = \"b\"", "b"},
  };
  for (const auto & c : cases) {
    bool ok = false;
    Instance * node = Read(c.text, &ok);
    EXPECT_TRUE(ok) << c.text;
    EXPECT_STREQ(Node::Of(node)->text, c.kept) << c.text;
    Release(node);
    EXPECT_EQ(LivePooledBlocks(), live) << c.text;
  }

  Tagged value{};
  ASSERT_TRUE(CallOnGetDataFromString(tagged, &value, "tag = { \"a\", 1 }, tag = { \"b\", 2 }, 3"));
  EXPECT_STREQ(value.tag.name, "b");
  EXPECT_EQ(value.tag.weight, 2);
  EXPECT_EQ(value.count, 3);
  eSystem_Delete(value.tag.name);
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* A nested object whose text does not parse is freed, and the member keeps what it had. */
TEST_F(ObjectTextTest, NestedValueThatFailsIsFreed) {
  const int live = LivePooledBlocks();
  for (const char * text : {"child = a", "child = { text = \"x\", q }", "numbers = { 1, x }", "list = { y }"}) {
    bool ok = true;
    Instance * node = Read(text, &ok);
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(Node::Of(node)->child, nullptr) << text;
    EXPECT_EQ(Node::Of(node)->numbers, nullptr) << text;
    EXPECT_EQ(Node::Of(node)->list, nullptr) << text;
    Release(node);
    EXPECT_EQ(LivePooledBlocks(), live) << text;
  }
}

/* What an object writes it reads back as the same text and values: a char written between
   apostrophes (separators included), a size in hexadecimal, a text ending in a space, an Array
   and a List. */
TEST_F(ObjectTextTest, ObjectReadsBackItsOwnText) {
  const int live = LivePooledBlocks();
  const struct {
    char letter;
    uintptr_t size;
  } cases[] = {{'A', 16}, {',', 0x10000}, {'{', 1}, {'"', 255}, {'\'', 10}, {'=', (uintptr_t)-1}, {' ', 7}};
  for (const auto & c : cases) {
    bool ok = false;
    Instance * node = Read("id = 5, text = \" a, \\\"b\\\" \", numbers = { 1, 2, 3 }, list = { 4, 5 }", &ok);
    ASSERT_TRUE(ok);
    Node::Of(node)->letter = c.letter;
    Node::Of(node)->size = c.size;
    const std::string text = Write(node);

    Instance * back = Read(text, &ok);
    EXPECT_TRUE(ok) << text;
    EXPECT_EQ(Node::Of(back)->letter, c.letter) << text;
    EXPECT_EQ(Node::Of(back)->size, c.size) << text;
    EXPECT_STREQ(Node::Of(back)->text, " a, \"b\" ") << text; /* spaces inside the quotes kept */
    ASSERT_NE(Node::Of(back)->numbers, nullptr) << text;
    ASSERT_NE(Node::Of(back)->list, nullptr) << text;
    EXPECT_EQ(Values(Node::Of(back)->numbers), (std::vector<ElementSlot>{1, 2, 3})) << text;
    EXPECT_EQ(Values(Node::Of(back)->list), (std::vector<ElementSlot>{4, 5})) << text;
    EXPECT_EQ(Write(back), text);
    Release(node);
    Release(back);
  }
  EXPECT_EQ(LivePooledBlocks(), live);
}

}  // namespace

namespace {

/* A bit class inside a structure is written between braces, its own commas inside them, so that
   the structure reads back its text (before, "3, 7, 5" gave the bit class 3 and the int 7). */
TEST_F(ObjectTextTest, BitClassMemberReadsBack) {
  Class * flags =
      eSystem_RegisterClass(bitClass, "Flags", nullptr, 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  eClass_AddBitMember(flags, "low", "int", 4, 0, publicAccess);
  eClass_AddBitMember(flags, "high", "int", 4, 4, publicAccess);
  struct Holder {
    uint32_t flags;
    int after;
  };
  Class * holder = eSystem_RegisterClass(structClass, "Holder", nullptr, sizeof(Holder), 0, nullptr, nullptr, app,
                                         publicAccess, publicAccess);
  eClass_AddDataMember(holder, "flags", "Flags", 4, 4, publicAccess);
  eClass_AddDataMember(holder, "after", "int", 4, 4, publicAccess);

  const Holder value{0x73, 5};
  char buffer[MAX_F_STRING];
  const std::string text = CallOnGetString(holder, &value, buffer, nullptr, nullptr);
  EXPECT_EQ(text, "{ 3, 7 }, 5");
  Holder back{};
  EXPECT_TRUE(CallOnGetDataFromString(holder, &back, text.c_str()));
  EXPECT_EQ(back.flags, value.flags);
  EXPECT_EQ(back.after, value.after);
}

}  // namespace
