/* Data members: layout with alignment, bit members, union and struct members, lookup through
   anonymous members (offsets, ids, the sub-member stack), visibility, and the walk over all
   members of a class chain. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

// Checks how the registry places, numbers and finds data members by reading back offsets, ids,
// masks and the class's running memberOffset and memberID after each eClass_ or eMember_ call.
// Each test registers its own classes, mostly through the fixture's Register, which uses the
// fixture's app module unless another module is given. Anonymous union and struct members are made
// with eMember_New and filled first, then attached with eClass_AddMember, which places them as one
// block and gives their contents to the class. The lookup tests also check the stack of enclosing
// anonymous members, and the walk test keeps the cursor state of eClass_FindNextMember between
// calls. GetZero is the getter given to the properties these tests add.
int GetZero(void *) { return 0; }

class DataMembersTest : public RegistryFixture {
 protected:
  // Registration always uses public declaration access, and only the inheritance access varies. A
  // failed registration is recorded as a test failure, but null is still returned to the caller.
  Class * Register(ClassType type, const char * name, const char * base, int size = 64, Module * module = nullptr,
                   AccessMode inheritance = publicAccess) {
    Class * c = eSystem_RegisterClass(type, name, base, size, 0, nullptr, nullptr, module ? module : app, publicAccess,
                                      inheritance);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
};

// Each row adds one member and gives the offset and class memberOffset expected just after it.
struct LayoutCase {
  const char * name;
  unsigned size, alignment;
  int offset;        // where the member goes
  int memberOffset;  // the class's next free offset afterwards
};

// Alignment 0 places a member with no padding: "a" goes at 0 and "f" at 32. For "b", 12 is rounded
// up to 16 for alignment 8, so the next free offset is 16 + 8 = 24. For "g", 33 is rounded up to
// 36. The class's structAlignment ends at 8, the largest alignment added.
TEST_F(DataMembersTest, MembersAreAlignedOneAfterTheOther) {
  Class * c = Register(normalClass, "Layout", "");
  // Read before any member is added, to show that adding members leaves structSize unchanged.
  const int structSize = c->structSize;
  const LayoutCase cases[] = {
      {"a", 12, 0, 0, 12}, {"b", 8, 8, 16, 24}, {"c", 1, 1, 24, 25}, {"d", 2, 2, 26, 28},
      {"e", 4, 4, 28, 32}, {"f", 1, 0, 32, 33}, {"g", 4, 4, 36, 40},
  };
  // Member ids come one after another, starting from the class's memberID at the time of the first
  // add.
  int expectedId = c->memberID;
  for (const LayoutCase & k : cases) {
    DataMember * m = eClass_AddDataMember(c, k.name, "int", k.size, k.alignment, publicAccess);
    ASSERT_NE(m, nullptr) << k.name;
    EXPECT_EQ(m->offset, k.offset) << k.name;
    EXPECT_EQ(c->memberOffset, k.memberOffset) << k.name;
    // A member's own memberOffset is its size, not the class's next free offset.
    EXPECT_EQ(m->memberOffset, (int)k.size) << k.name;
    EXPECT_EQ(m->id, expectedId++) << k.name;
    EXPECT_EQ(m->_class, c);
    EXPECT_EQ(m->type, normalMember);
  }
  EXPECT_EQ(c->structAlignment, 8);
  EXPECT_EQ(c->structSize, structSize);  // fixed at registration
  // A duplicate name, a null name and a null class are all refused with null.
  EXPECT_EQ(eClass_AddDataMember(c, "a", "int", 4, 4, publicAccess), nullptr);
  EXPECT_EQ(eClass_AddDataMember(c, nullptr, "int", 4, 4, publicAccess), nullptr);
  EXPECT_EQ(eClass_AddDataMember(nullptr, "z", "int", 4, 4, publicAccess), nullptr);
}

// Members of a derived struct class start after the base's 8 bytes, so "first" is at offset 8 and
// the next free offset is 16. FindDataMemberAndOffset also reports 8, an offset counted from the
// start of the whole structure.
TEST_F(DataMembersTest, StructClassMembersCountFromTheStartOfTheStructure) {
  Class * head = Register(structClass, "Head", "", 8);
  Class * body = Register(structClass, "Body", "Head", 8);
  ASSERT_EQ(head->structSize, 8);
  DataMember * first = eClass_AddDataMember(body, "first", "double", 8, 8, publicAccess);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->offset, 8);
  EXPECT_EQ(body->memberOffset, 16);
  // The sentinel 99 shows that the lookup overwrites the offset.
  unsigned offset = 99;
  EXPECT_EQ(eClass_FindDataMemberAndOffset(body, "first", &offset, app, nullptr, nullptr), first);
  EXPECT_EQ(offset, 8u);
}

// A pos of -1 asks for the next free bit, and expectedPos is where the member lands. The mask is
// size ones shifted up by the position, and memberOffset is the class's next free bit afterwards.
struct BitCase {
  const char * name;
  int size, pos;
  int expectedPos;
  uint64 mask;
  int memberOffset;
};

// "next" has no position, so it takes bit 4 right after "low": three bits give mask 0x70 and the
// next free bit is 7. "top" is placed explicitly at 31 and moves the next free bit to 32. "whole"
// covers bits 0 to 63, so its mask is all ones and the next free bit stays at 64.
TEST_F(DataMembersTest, BitMembersTakeTheNextFreeBits) {
  Class * flags = Register(bitClass, "Flags", "", 0);
  const BitCase cases[] = {
      {"low", 4, 0, 0, 0xF, 4},
      {"next", 3, -1, 4, 0x70, 7},
      {"top", 1, 31, 31, 0x80000000ull, 32},
      {"wide", 8, 56, 56, 0xFF00000000000000ull, 64},
      {"whole", 64, 0, 0, ~0ull, 64},
  };
  for (const BitCase & k : cases) {
    BitMember * m = eClass_AddBitMember(flags, k.name, "uint", k.size, k.pos, publicAccess);
    ASSERT_NE(m, nullptr) << k.name;
    EXPECT_EQ(m->pos, k.expectedPos) << k.name;
    EXPECT_EQ(m->size, k.size) << k.name;
    EXPECT_EQ(m->mask, k.mask) << k.name;
    EXPECT_EQ(flags->memberOffset, k.memberOffset) << k.name;
  }
  // Without a width the member has no bits and the next free bit stays.
  BitMember * none = eClass_AddBitMember(flags, "none", "uint", 0, -1, publicAccess);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->mask, 0u);
  EXPECT_EQ(flags->memberOffset, 64);
  // A bit member whose name is already taken is refused.
  EXPECT_EQ(eClass_AddBitMember(flags, "low", "uint", 1, -1, publicAccess), nullptr);
  // Bit members are found like data members; they have positions, not offsets.
  unsigned offset = 99;
  DataMember * next = eClass_FindDataMemberAndOffset(flags, "next", &offset, app, nullptr, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(reinterpret_cast<BitMember *>(next)->pos, 4);
  // A bit member lives inside the class's single bit value, so the lookup reports offset 0.
  EXPECT_EQ(offset, 0u);
}

// Inside a union every member sits at offset 0, and each takes its own id (0, then 1). The union's
// size is its largest member, 8, and its alignment is the largest alignment, 8.
TEST_F(DataMembersTest, UnionTakesItsLargestSizeAndOneId) {
  Class * c = Register(normalClass, "WithUnion", "");
  ASSERT_NE(eClass_AddDataMember(c, "before", "int", 4, 4, publicAccess), nullptr);
  DataMember * u = eMember_New(unionMember, publicAccess);
  DataMember * i = eMember_AddDataMember(u, "i", "int", 4, 4, publicAccess);
  DataMember * d = eMember_AddDataMember(u, "d", "double", 8, 8, publicAccess);
  ASSERT_TRUE(i && d);
  EXPECT_EQ(i->offset, 0);
  EXPECT_EQ(d->offset, 0);
  EXPECT_EQ(i->id, 0);
  EXPECT_EQ(d->id, 1);
  EXPECT_EQ(u->memberOffset, 8);
  EXPECT_EQ(u->structAlignment, 8);
  EXPECT_EQ(eMember_AddDataMember(u, "i", "int", 4, 4, publicAccess), nullptr);

  const int id = c->memberID;
  // Attaching the union uses a single class id and places it at the current free offset, 4. The
  // class's end then becomes 4 + 8 = 12, and the union's alignment of 8 raises the class's
  // alignment.
  ASSERT_TRUE(eClass_AddMember(c, u));
  EXPECT_EQ(u->id, id);
  EXPECT_EQ(c->memberID, id + 1);
  EXPECT_EQ(u->offset, 4);  // not aligned: the union's contents are laid out already
  EXPECT_EQ(c->memberOffset, 12);
  EXPECT_EQ(c->structAlignment, 8);
  // The union's contents now belong to the class.
  EXPECT_EQ(i->_class, c);
  EXPECT_EQ(d->_class, c);
  DataMember * after = eClass_AddDataMember(c, "after", "int", 4, 4, publicAccess);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->id, id + 1);
  EXPECT_EQ(after->offset, 12);
}

// Inside a struct member, "n" is padded from 1 to 4, so the struct ends at 8 and has handed out
// two ids. Attaching it advances the class's memberID by both ids, while a union advances it by
// only one.
TEST_F(DataMembersTest, StructMemberGivesOutItsIds) {
  DataMember * s = eMember_New(structMember, publicAccess);
  eMember_AddDataMember(s, "c", "char", 1, 1, publicAccess);
  DataMember * n = eMember_AddDataMember(s, "n", "int", 4, 4, publicAccess);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->offset, 4);
  EXPECT_EQ(s->memberOffset, 8);
  EXPECT_EQ(s->memberID, 2);

  Class * c = Register(normalClass, "WithStruct", "");
  const int id = c->memberID;
  ASSERT_TRUE(eClass_AddMember(c, s));
  EXPECT_EQ(c->memberID, id + 2);
  EXPECT_EQ(c->memberOffset, 8);
}

/* Blocks in use in an allocator pool; -1 for the C heap. */
int BlocksInPool(int index) {
  const BlockPool * pool = eSystem_GetPool(index);
  return pool ? pool->numBlocks : -1;
}

// A refused union or struct is released by the refusing call, together with its contents.
TEST_F(DataMembersTest, RefusedMembersAreReleased) {
  Class * c = Register(normalClass, "Refuses", "");
  ASSERT_NE(eClass_AddDataMember(c, "taken", "int", 4, 4, publicAccess), nullptr);

  // A union named like a member of the class: refused, released with its nested member.
  DataMember * clash = eMember_New(unionMember, publicAccess);
  clash->name = zovra::sys::CopyString("taken");
  ASSERT_NE(eMember_AddDataMember(clash, "y", "int", 4, 4, publicAccess), nullptr);
  // The pool index and block count are read before the refusal, because the refusal releases
  // clash.
  const int pool = eSystem_GetPoolIndex(clash);
  const int blocks = BlocksInPool(pool);
  EXPECT_FALSE(eClass_AddMember(c, clash));
  // When clash comes from the C heap there is no block count to check, so the check is skipped.
  if (blocks >= 0) {
    EXPECT_EQ(BlocksInPool(pool), blocks - 2);  // both records come from one pool
  }

  DataMember * holder = eMember_New(structMember, publicAccess);
  ASSERT_NE(eMember_AddDataMember(holder, "z", "int", 4, 4, publicAccess), nullptr);
  DataMember * twin = eMember_New(structMember, publicAccess);
  twin->name = zovra::sys::CopyString("z");
  // A nested member whose name clashes is refused, and the holder keeps one member and one id.
  EXPECT_FALSE(eMember_AddMember(holder, twin));
  EXPECT_EQ(holder->members.count, 1);
  EXPECT_EQ(holder->memberID, 1);

  EXPECT_FALSE(eMember_AddMember(nullptr, eMember_New(structMember, publicAccess)));
  EXPECT_FALSE(eClass_AddMember(nullptr, eMember_New(structMember, publicAccess)));
  EXPECT_FALSE(eMember_AddMember(holder, nullptr));
  EXPECT_FALSE(eClass_AddMember(c, nullptr));
  // With comRedefinition set, attaching members and adding data members are both refused. The flag
  // is cleared afterwards.
  c->comRedefinition = 1;
  EXPECT_FALSE(eClass_AddMember(c, holder));
  EXPECT_EQ(eClass_AddDataMember(c, "fresh", "int", 4, 4, publicAccess), nullptr);
  c->comRedefinition = 0;
}

/* union { int a; struct { short s1; int s2; }; } after an 8-byte member. */
struct NestedFixture {
  DataMember *first, *u, *st, *a, *s1, *s2;
};

// Builds the class layout: first at 0, the union at 8, a and the struct at 0 inside the union, s1
// at 0 and s2 at 4 inside the struct. The struct is filled before it goes into the union, and the
// union is filled before it goes into the class. s2Access lets the visibility test make s2
// private.
NestedFixture BuildNested(Class * c, AccessMode s2Access) {
  NestedFixture f{};
  f.first = eClass_AddDataMember(c, "first", "double", 8, 8, publicAccess);
  f.st = eMember_New(structMember, publicAccess);
  f.s1 = eMember_AddDataMember(f.st, "s1", "short", 2, 2, publicAccess);
  f.s2 = eMember_AddDataMember(f.st, "s2", "int", 4, 4, s2Access);
  f.u = eMember_New(unionMember, publicAccess);
  f.a = eMember_AddDataMember(f.u, "a", "int", 4, 4, publicAccess);
  EXPECT_TRUE(eMember_AddMember(f.u, f.st));
  EXPECT_TRUE(eClass_AddMember(c, f.u));
  return f;
}

// The lookups flatten the anonymous nesting. For s2 the offset is 8 (union) + 0 (struct) + 4 = 12,
// and the id is the union's id + 1 (the struct comes after a) + 1 (s2 is the struct's second
// member). The stack lists the enclosing anonymous members from the outside in, and pos is how
// many there are.
TEST_F(DataMembersTest, LookupThroughAnonymousMembers) {
  Class * c = Register(normalClass, "Nested", "");
  NestedFixture f = BuildNested(c, publicAccess);
  EXPECT_EQ(f.u->offset, 8);
  EXPECT_EQ(f.st->offset, 0);
  EXPECT_EQ(f.st->id, 1);
  EXPECT_EQ(f.u->memberID, 3);  // a, then the struct's two
  EXPECT_EQ(f.s2->offset, 4);

  struct Case {
    const char * name;
    DataMember * member;
    unsigned offset;
    int id;
    std::vector<DataMember *> stack;
  };
  const Case cases[] = {
      {"s2", f.s2, 8 + 0 + 4, f.u->id + 1 + 1, {f.u, f.st}},
      {"s1", f.s1, 8, f.u->id + 1 + 0, {f.u, f.st}},
      {"a", f.a, 8, f.u->id, {f.u}},
      {"first", f.first, 0, f.first->id, {}},
  };
  for (const Case & k : cases) {
    // Eight slots cover the two levels of nesting used here. pos starts at -1 so the test can see
    // that the lookup sets it.
    DataMember * stack[8] = {};
    int pos = -1;
    unsigned offset = 99;
    EXPECT_EQ(eClass_FindDataMemberAndOffset(c, k.name, &offset, app, stack, &pos), k.member) << k.name;
    EXPECT_EQ(offset, k.offset) << k.name;
    ASSERT_GE(pos, 0);
    EXPECT_EQ(std::vector<DataMember *>(stack, stack + pos), k.stack) << k.name;
    int id = -99;
    EXPECT_EQ(eClass_FindDataMemberAndId(c, k.name, &id, app, nullptr, nullptr), k.member);
    EXPECT_EQ(id, k.id) << k.name;
  }
  // A named struct member is no answer, and its members are not searched.
  DataMember * box = eMember_New(structMember, publicAccess);
  box->name = zovra::sys::CopyString("box");
  eMember_AddDataMember(box, "inner", "int", 4, 4, publicAccess);
  ASSERT_TRUE(eClass_AddMember(c, box));
  EXPECT_EQ(eClass_FindDataMember(c, "box", app, nullptr, nullptr), nullptr);
  EXPECT_EQ(eClass_FindDataMember(c, "inner", app, nullptr, nullptr), nullptr);
  EXPECT_EQ(eClass_FindDataMember(c, "missing", app, nullptr, nullptr), nullptr);
  EXPECT_EQ(eClass_FindDataMember(c, nullptr, app, nullptr, nullptr), nullptr);
}

// Private members and private inheritance are checked against the module asking. From other, the
// private s2 and secret of the lib class are hidden, but from lib they are found. For
// VisPrivately, registered in other with private inheritance, s1 is found from other but not from
// lib.
TEST_F(DataMembersTest, VisibilityAcrossModulesAndBases) {
  // `other` sees the classes of `lib`.
  Module * lib = NewModule(app, "lib");
  Module * other = NewModule(app, "other");
  ImportModule(other, lib, publicAccess);
  Class * base = Register(normalClass, "VisBase", "", 64, lib);
  Class * derived = Register(normalClass, "VisDerived", "VisBase", 64, other);
  Class * privately = Register(normalClass, "VisPrivately", "VisBase", 64, other, privateAccess);
  ASSERT_EQ(derived->base, base);
  NestedFixture f = BuildNested(base, privateAccess);
  DataMember * secret = eClass_AddDataMember(base, "secret", "int", 4, 4, privateAccess);

  struct Case {
    Class * c;
    const char * name;
    Module * from;
    DataMember * expected;
  };
  const Case cases[] = {
      {derived, "s1", other, f.s1},        {derived, "s2", other, nullptr},  {derived, "s2", lib, f.s2},
      {derived, "secret", other, nullptr}, {derived, "secret", lib, secret}, {privately, "s1", lib, nullptr},
      {privately, "s1", other, f.s1},
  };
  for (const Case & k : cases)
    EXPECT_EQ(eClass_FindDataMember(k.c, k.name, k.from, nullptr, nullptr), k.expected) << k.c->name << " " << k.name;

  // Found in the base: the offset is inside the base's data, and the member's class is the base.
  unsigned offset = 0;
  ASSERT_EQ(eClass_FindDataMemberAndOffset(derived, "s1", &offset, other, nullptr, nullptr), f.s1);
  EXPECT_EQ(offset, 8u);
  EXPECT_EQ(f.s1->_class, base);
}

// The walk covers the base's members before the derived class's members. A union gives only its
// first member, u1, at depth 1, and u2 is not visited. The property p appears in the order it was
// added. Private members are skipped at any depth ("hidden", "skipped"), and the empty struct
// gives nothing. Each step's depth is pos, the depth of the stack.
TEST_F(DataMembersTest, FindNextMemberWalksTheChainRootFirst) {
  Class * base = Register(normalClass, "WalkBase", "");
  Class * derived = Register(normalClass, "WalkDerived", "WalkBase");
  eClass_AddDataMember(base, "a", "int", 4, 4, publicAccess);
  DataMember * u = eMember_New(unionMember, publicAccess);
  eMember_AddDataMember(u, "u1", "int", 4, 4, publicAccess);
  eMember_AddDataMember(u, "u2", "double", 8, 8, publicAccess);
  eClass_AddMember(base, u);
  eClass_AddProperty(base, "p", "int", nullptr, reinterpret_cast<void *>(GetZero), publicAccess);
  eClass_AddDataMember(base, "b", "int", 4, 4, publicAccess);
  eClass_AddDataMember(derived, "hidden", "int", 4, 4, privateAccess);
  DataMember * s = eMember_New(structMember, publicAccess);
  eMember_AddDataMember(s, "s1", "int", 4, 4, publicAccess);
  eMember_AddDataMember(s, "skipped", "int", 4, 4, privateAccess);
  eMember_AddDataMember(s, "s2", "int", 4, 4, publicAccess);
  eClass_AddMember(derived, s);
  DataMember * empty = eMember_New(structMember, publicAccess);
  eClass_AddMember(derived, empty);
  eClass_AddDataMember(derived, "c", "int", 4, 4, publicAccess);

  struct Step {
    const char * name;
    Class * c;
    int depth;
  };
  const std::vector<Step> expected{
      {"a", base, 0},     {"u1", base, 1},    {"p", base, 0},    {"b", base, 0},
      {"s1", derived, 1}, {"s2", derived, 1}, {"c", derived, 0},
  };
  // The caller holds the cursor (class, member, stack and depth) between calls, and it starts
  // empty.
  Class * curClass = nullptr;
  DataMember * cur = nullptr;
  DataMember * stack[8] = {};
  int pos = 0;
  std::vector<std::string> walked;
  for (const Step & step : expected) {
    eClass_FindNextMember(derived, &curClass, &cur, stack, &pos);
    ASSERT_NE(cur, nullptr) << "expected " << step.name;
    walked.push_back(cur->name);
    EXPECT_EQ(curClass, step.c) << step.name;
    EXPECT_EQ(pos, step.depth) << step.name;
  }
  // Once the walk has passed the last member, cur comes back null.
  eClass_FindNextMember(derived, &curClass, &cur, stack, &pos);
  EXPECT_EQ(cur, nullptr);
  std::vector<std::string> names;
  for (const Step & step : expected) names.push_back(step.name);
  EXPECT_EQ(walked, names);
}

// Getter for the class property added in the release test.
int64 GetLimit(Class *) { return 0; }

/* Everything the class holds (methods, properties, members nested at any depth, class properties,
   waiting values) goes back to the allocator with the class. */
TEST_F(DataMembersTest, RecordsAreReleasedWithTheirClass) {
  // The live block count is taken before registering, so that unregistering can be checked to
  // return every record: methods, members nested two deep, named and unnamed properties, the class
  // property and the value set for "later".
  const int before = LivePooledBlocks();
  Class * c = Register(normalClass, "Transient", "");
  eClass_AddVirtualMethod(c, "Run", "void Run()", nullptr, publicAccess);
  eClass_AddMethod(c, "Help", "void Help()", nullptr, publicAccess);
  eClass_AddDataMember(c, "plain", "int", 4, 4, publicAccess);
  DataMember * u = eMember_New(unionMember, publicAccess);
  eMember_AddDataMember(u, "i", "int", 4, 4, publicAccess);
  DataMember * s = eMember_New(structMember, publicAccess);
  eMember_AddDataMember(s, "x", "int", 4, 4, publicAccess);
  eMember_AddMember(u, s);
  eClass_AddMember(c, u);
  eClass_AddProperty(c, "prop", "int", nullptr, reinterpret_cast<void *>(GetZero), publicAccess);
  eClass_AddProperty(c, nullptr, "char *", nullptr, reinterpret_cast<void *>(GetZero), publicAccess);
  eClass_AddClassProperty(c, "limit", "int", nullptr, reinterpret_cast<void *>(GetLimit));
  eClass_SetProperty(c, "later", 1);
  ASSERT_GT(LivePooledBlocks(), before);

  app->module.classes.Remove(c);
  eClass_Unregister(c);
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
