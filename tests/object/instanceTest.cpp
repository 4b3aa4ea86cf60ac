/* Instances: the construction and destruction chains, Initialize, reference counting, private
   virtual tables, evolving (including the application object the registry points into), class
   resizing and the designer hooks. Classes are registered through the C API into a fresh
   Application per test. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/registry/designer.h"
#include "object/registry/heldReference.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* What the constructors, destructors and Initialize functions of the test classes did, in order. */
std::vector<std::string> events;
/* The chain level (1 to 3) whose constructor refuses; 0 for none. */
int failingLevel = 0;

bool Construct(int level) {
  events.push_back("C" + std::to_string(level));
  return level != failingLevel;
}
bool Construct1(void *) { return Construct(1); }
bool Construct2(void *) { return Construct(2); }
bool Construct3(void *) { return Construct(3); }
void Destruct1(void *) { events.push_back("D1"); }
void Destruct2(void *) { events.push_back("D2"); }
void Destruct3(void *) { events.push_back("D3"); }

Module * initializedWith = nullptr;
void Initialize3(Module * module) {
  initializedWith = module;
  events.push_back("I3");
}

class InstanceTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    events.clear();
    failingLevel = 0;
    initializedWith = nullptr;
  }

  Class * Register(const char * name, const char * base, int size, bool (*construct)(void *) = nullptr,
                   void (*destruct)(void *) = nullptr) {
    Class * c =
        eSystem_RegisterClass(normalClass, name, base, size, 0, construct, destruct, app, publicAccess, publicAccess);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  /* Level1 <- Level2 <- Level3, each with 8 bytes of data and a logging constructor and destructor. */
  void RegisterChain() {
    level1 = Register("Level1", "", 8, Construct1, Destruct1);
    level2 = Register("Level2", "Level1", 8, Construct2, Destruct2);
    level3 = Register("Level3", "Level2", 8, Construct3, Destruct3);
  }

  Class * level1 = nullptr;
  Class * level2 = nullptr;
  Class * level3 = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(InstanceTest, ConstructsFromTheRootAndDestructsFromTheMostDerived) {
  RegisterChain();
  Instance * instance = eInstance_New(level3);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(events, (Events{"C1", "C2", "C3"}));
  EXPECT_EQ(instance->_class, level3);
  EXPECT_EQ(instance->_vTbl, level3->_vTbl);
  EXPECT_EQ(instance->_refCount, 0);
  for (Class * c : {level1, level2, level3}) EXPECT_EQ(c->count, 1) << c->name;

  /* Everything after the header is zero-filled. */
  const unsigned char * data = reinterpret_cast<unsigned char *>(instance);
  for (int i = INSTANCE_HEADER_SIZE; i < level3->structSize; i++) ASSERT_EQ(data[i], 0) << i;

  events.clear();
  eInstance_Delete(instance);
  EXPECT_EQ(events, (Events{"D3", "D2", "D1"}));
  for (Class * c : {level1, level2, level3}) EXPECT_EQ(c->count, 0) << c->name;
}

TEST_F(InstanceTest, RefusingConstructorRunsTheDestructorsBackUpAndAnswersNull) {
  struct Case {
    int failingLevel;
    Events events;
  };
  const Case cases[] = {
      {1, {"C1", "D1"}},
      {2, {"C1", "C2", "D2", "D1"}},
      {3, {"C1", "C2", "C3", "D3", "D2", "D1"}},
  };
  RegisterChain();
  for (const Case & test : cases) {
    events.clear();
    failingLevel = test.failingLevel;
    EXPECT_EQ(eInstance_New(level3), nullptr) << test.failingLevel;
    EXPECT_EQ(events, test.events) << test.failingLevel;
    /* A failed creation counts no instance anywhere in the chain. */
    for (Class * c : {level1, level2, level3}) EXPECT_EQ(c->count, 0) << test.failingLevel << c->name;
  }
}

TEST_F(InstanceTest, InitializeRunsOnceBeforeTheFirstConstructorEvenWhenThatFails) {
  RegisterChain();
  level3->Initialize = Initialize3;
  failingLevel = 3;
  EXPECT_EQ(eInstance_New(level3), nullptr);
  EXPECT_EQ(events, (Events{"C1", "C2", "I3", "C3", "D3", "D2", "D1"}));
  EXPECT_EQ(initializedWith, app);
  EXPECT_EQ(level3->Initialize, nullptr);

  events.clear();
  failingLevel = 0;
  Instance * instance = eInstance_New(level3);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(events, (Events{"C1", "C2", "C3"}));
  eInstance_Delete(instance);
}

/* Other threads wait while an Initialize runs; the thread running it may still make instances of
   the class it initializes. */
Class * initializing = nullptr;
void InitializeByMakingOne(Module *) {
  events.push_back("I3");
  Instance * inner = eInstance_New(initializing);
  events.push_back(inner ? "made" : "refused");
  eInstance_Delete(inner);
}

TEST_F(InstanceTest, InitializeMayMakeAnInstanceOfItsOwnClass) {
  RegisterChain();
  initializing = level3;
  level3->Initialize = InitializeByMakingOne;
  Instance * instance = eInstance_New(level3);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(events, (Events{"C1", "C2", "I3", "C1", "C2", "C3", "made", "D3", "D2", "D1", "C3"}));
  EXPECT_EQ(level3->Initialize, nullptr);
  EXPECT_EQ(level3->count, 1);
  eInstance_Delete(instance);
}

TEST_F(InstanceTest, NullIsAcceptedEverywhere) {
  EXPECT_EQ(eInstance_New(nullptr), nullptr);
  eInstance_IncRef(nullptr);
  eInstance_DecRef(nullptr);
  eInstance_Delete(nullptr);
  eInstance_SetMethod(nullptr, "OnFree", nullptr);
  eInstance_Evolve(nullptr, nullptr);
  Instance * none = nullptr;
  eInstance_Evolve(&none, nullptr);
  EXPECT_EQ(none, nullptr);
  eClass_Resize(nullptr, 10);
}

TEST_F(InstanceTest, DecRefDeletesAtZeroOnlyLowersAbove) {
  struct Case {
    int32_t refCount;
    bool deleted;
  };
  const Case cases[] = {{0, true}, {1, true}, {2, false}, {5, false}};
  RegisterChain();
  for (const Case & test : cases) {
    Instance * instance = eInstance_New(level1);
    ASSERT_NE(instance, nullptr);
    instance->_refCount = test.refCount;
    events.clear();
    eInstance_DecRef(instance);
    EXPECT_EQ(events == Events{"D1"}, test.deleted) << test.refCount;
    if (!test.deleted) {
      EXPECT_EQ(instance->_refCount, test.refCount - 1);
      eInstance_Delete(instance);
    }
  }
}

/* A destructor that holds and lets go of its own instance (a scoped hold across a call, as a
   window's does when it destroys its children) neither deletes it again nor sees it resurrected:
   the destructors run once each and the block goes once. */
void HoldingDestruct(void * instance) {
  events.push_back("H" + std::to_string(static_cast<Instance *>(instance)->_refCount > 0));
  HeldInstance hold(static_cast<Instance *>(instance));
  eInstance_IncRef(static_cast<Instance *>(instance));
  eInstance_DecRef(static_cast<Instance *>(instance));
}

TEST_F(InstanceTest, AHoldInsideTheDestructionDeletesNothingTwice) {
  RegisterChain();
  Class * holding = Register("Holding", "Level1", 8, nullptr, HoldingDestruct);
  const int liveBefore = LivePooledBlocks();
  for (bool byDecRef : {true, false}) {
    SCOPED_TRACE(byDecRef ? "released" : "deleted");
    Instance * instance = eInstance_New(holding);
    ASSERT_NE(instance, nullptr);
    events.clear();
    if (byDecRef) {
      eInstance_IncRef(instance);
      eInstance_DecRef(instance);
    } else {
      eInstance_Delete(instance);
    }
    EXPECT_EQ(events, (Events{"H1", "D1"})) << "each destructor once, the count kept above 0";
    EXPECT_EQ(LivePooledBlocks(), liveBefore);
  }
}

TEST_F(InstanceTest, IncRefAndDecRefPair) {
  RegisterChain();
  Instance * instance = eInstance_New(level1);
  ASSERT_NE(instance, nullptr);
  eInstance_IncRef(instance);
  eInstance_IncRef(instance);
  EXPECT_EQ(instance->_refCount, 2);
  eInstance_DecRef(instance);
  EXPECT_EQ(instance->_refCount, 1);
  EXPECT_TRUE(events == (Events{"C1"}));
  eInstance_DecRef(instance);
  EXPECT_EQ(events, (Events{"C1", "D1"}));
}

/* A member let go with ReleaseHeld is already empty when the destructor runs, so a destructor
   reaching back into its owner finds no freed pointer. HeldInstance holds across a scope an
   instance someone holds, and leaves alone one nobody holds yet (dropping the only reference it
   took would delete it under its owner). */
Instance * member = nullptr;
void DestructReadingMember(void *) { events.push_back(member ? "member set" : "member empty"); }

TEST_F(InstanceTest, HeldReferencesAroundTheDestructor) {
  Class * owned = Register("Owned", "", 8, nullptr, DestructReadingMember);
  member = NewHeld(owned);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->_refCount, 1);
  ReleaseHeld(member);
  EXPECT_EQ(member, nullptr);
  EXPECT_EQ(events, Events{"member empty"});

  events.clear();
  member = NewHeld(owned);
  {
    HeldInstance held(member);
    EXPECT_EQ(member->_refCount, 2);
  }
  EXPECT_EQ(member->_refCount, 1);
  Instance * fresh = eInstance_New(owned);
  {
    HeldInstance held(fresh);
    EXPECT_EQ(held.instance, nullptr);
  }
  EXPECT_TRUE(events.empty()) << "nothing deleted";
  eInstance_Delete(fresh);
  ReleaseHeld(member);
  { HeldInstance none(nullptr); }
}

TEST_F(InstanceTest, LastInstanceOfAClassWhoseModuleIsGoneUnregistersIt) {
  Class * keeper = Register("Keeper", "", 4);
  Class * orphan = Register("Orphan", "Keeper", 4, Construct1, Destruct1);
  Instance * first = eInstance_New(orphan);
  Instance * second = eInstance_New(orphan);
  ASSERT_TRUE(first && second);
  /* What a module's destruction does to a class that still has instances. */
  app->module.classes.Remove(orphan);
  orphan->module = nullptr;

  eInstance_Delete(first);
  EXPECT_EQ(eSystem_FindClass(app, "Orphan"), orphan);
  EXPECT_EQ(keeper->derivatives.count, 1);
  eInstance_Delete(second);
  EXPECT_EQ(eSystem_FindClass(app, "Orphan"), nullptr);
  EXPECT_EQ(keeper->derivatives.count, 0);
  /* The base still has its module: it stays, with no instance counted. */
  EXPECT_EQ(eSystem_FindClass(app, "Keeper"), keeper);
  EXPECT_EQ(keeper->count, 0);
}

/* Virtual bodies telling which one ran. */
int SpeakA(Instance *) { return 'A'; }
int SpeakB(Instance *) { return 'B'; }
int Speak(Instance * instance, int vid) {
  return reinterpret_cast<int (*)(Instance *)>(instance->_vTbl[vid])(instance);
}

TEST_F(InstanceTest, SetMethodChangesOneInstanceOnly) {
  Class * speaker = Register("Speaker", "", 4);
  Method * speak =
      eClass_AddVirtualMethod(speaker, "Speak", "int Speak()", reinterpret_cast<void *>(SpeakA), publicAccess);
  ASSERT_NE(speak, nullptr);
  /* The method is found through the bases too. */
  Class * derived = Register("LoudSpeaker", "Speaker", 4);
  Instance * first = eInstance_New(derived);
  Instance * second = eInstance_New(derived);
  ASSERT_TRUE(first && second);

  eInstance_SetMethod(first, "Speak", reinterpret_cast<void *>(SpeakB));
  EXPECT_NE(first->_vTbl, derived->_vTbl);
  EXPECT_EQ(second->_vTbl, derived->_vTbl);
  EXPECT_EQ(Speak(first, speak->vid), 'B');
  EXPECT_EQ(Speak(second, speak->vid), 'A');
  EXPECT_EQ(derived->_vTbl[speak->vid], reinterpret_cast<Function>(SpeakA));
  /* The copy keeps the other slots. */
  for (int slot = 0; slot < derived->vTblSize; slot++)
    if (slot != speak->vid) {
      EXPECT_EQ(first->_vTbl[slot], derived->_vTbl[slot]) << slot;
    }

  /* A second change reuses the private table; a null body is the default (answers true). */
  Function * privateTable = first->_vTbl;
  eInstance_SetMethod(first, "Speak", nullptr);
  EXPECT_EQ(first->_vTbl, privateTable);
  EXPECT_EQ(first->_vTbl[speak->vid], reinterpret_cast<Function>(DefaultFunction));

  /* Unknown names and non-virtual methods make no table. */
  ASSERT_NE(eClass_AddMethod(speaker, "Plain", "void Plain()", reinterpret_cast<void *>(SpeakA), publicAccess),
            nullptr);
  eInstance_SetMethod(second, "Plain", reinterpret_cast<void *>(SpeakB));
  eInstance_SetMethod(second, "NoSuchMethod", reinterpret_cast<void *>(SpeakB));
  EXPECT_EQ(second->_vTbl, derived->_vTbl);

  /* Deleting frees the instance and its private table; the class's table stays. */
  int before = LivePooledBlocks();
  eInstance_Delete(first);
  EXPECT_EQ(LivePooledBlocks(), before - 2);
  before = LivePooledBlocks();
  eInstance_Delete(second);
  EXPECT_EQ(LivePooledBlocks(), before - 1);
  EXPECT_EQ(derived->_vTbl[speak->vid], reinterpret_cast<Function>(SpeakA));
}

/* Evolve: P with two ints, Q derived from P with a large own part (so the block moves). */
bool ConstructP(void *) {
  events.push_back("CP");
  return true;
}
bool ConstructQ(void *) {
  events.push_back("CQ");
  return failingLevel != 'Q';
}
void DestructQ(void *) { events.push_back("DQ"); }
void DestructP(void *) { events.push_back("DP"); }

TEST_F(InstanceTest, EvolveKeepsTheOldDataZeroesTheNewAndConstructsOnlyTheNewClass) {
  Class * p = Register("P", "", 8, ConstructP, DestructP);
  const int qSize = 4096;
  Class * q = Register("Q", "P", qSize, ConstructQ, DestructQ);
  Instance * instance = eInstance_New(p);
  ASSERT_NE(instance, nullptr);
  int32_t * pData = reinterpret_cast<int32_t *>(reinterpret_cast<char *>(instance) + p->offset);
  pData[0] = 1234;
  pData[1] = -5;
  eInstance_IncRef(instance);

  events.clear();
  eInstance_Evolve(&instance, q);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(events, (Events{"CQ"}));
  EXPECT_EQ(instance->_class, q);
  EXPECT_EQ(instance->_vTbl, q->_vTbl);
  EXPECT_EQ(instance->_refCount, 1);
  pData = reinterpret_cast<int32_t *>(reinterpret_cast<char *>(instance) + p->offset);
  EXPECT_EQ(pData[0], 1234);
  EXPECT_EQ(pData[1], -5);
  const unsigned char * qData = reinterpret_cast<unsigned char *>(instance) + q->offset;
  for (int i = 0; i < qSize; i++) ASSERT_EQ(qData[i], 0) << i;
  EXPECT_EQ(q->count, 1);

  events.clear();
  eInstance_Delete(instance);
  EXPECT_EQ(events, (Events{"DQ", "DP"}));
}

TEST_F(InstanceTest, EvolveWhoseConstructorRefusesFreesTheInstance) {
  Class * p = Register("P", "", 8, ConstructP, DestructP);
  Class * q = Register("Q", "P", 8, ConstructQ, DestructQ);
  Instance * instance = eInstance_New(p);
  ASSERT_NE(instance, nullptr);
  failingLevel = 'Q';
  events.clear();
  eInstance_Evolve(&instance, q);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(events, (Events{"CQ", "DQ", "DP"}));
  EXPECT_EQ(q->count, 0);
}

/* Every class linked in a name space held in the application, with its name space. */
void CollectClasses(BTNode * node, std::vector<Class *> & out) {
  if (!node) return;
  CollectClasses(node->left, out);
  out.push_back(static_cast<Class *>(reinterpret_cast<BTNamedLink *>(node)->data));
  CollectClasses(node->right, out);
}

TEST_F(InstanceTest, EvolvingTheApplicationRenewsEveryPointerIntoIt) {
  /* Something in each of the application's three name spaces, a child name space, and a module. */
  ASSERT_NE(
      eSystem_RegisterClass(normalClass, "PublicThing", "", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess),
      nullptr);
  ASSERT_NE(
      eSystem_RegisterClass(normalClass, "PrivateThing", "", 4, 0, nullptr, nullptr, app, privateAccess, publicAccess),
      nullptr);
  ASSERT_NE(eSystem_RegisterClass(normalClass, "demo::SystemThing", "", 4, 0, nullptr, nullptr, app, baseSystemAccess,
                                  publicAccess),
            nullptr);
  DefinedExpression * define = eSystem_RegisterDefine("privateDefine", "1", app, privateAccess);
  GlobalFunction * function = eSystem_RegisterFunction("publicFunction", "void publicFunction()",
                                                       reinterpret_cast<void *>(SpeakA), app, publicAccess);
  ASSERT_TRUE(define && function);
  Module * other = NewModule(app, "other");
  ASSERT_NE(other, nullptr);
  Class * otherClass =
      eSystem_RegisterClass(normalClass, "OtherThing", "", 4, 0, nullptr, nullptr, other, publicAccess, publicAccess);
  ASSERT_NE(otherClass, nullptr);

  /* The application's own class, derived from Application with a large part of its own. */
  Class * myApp = eSystem_RegisterClass(normalClass, "MyApplication", "Application", 8192, 0, ConstructQ, nullptr, app,
                                        publicAccess, publicAccess);
  ASSERT_NE(myApp, nullptr);
  Class * applicationClass = app->_class;
  ASSERT_STREQ(applicationClass->name, "Application");

  Instance * instance = app;
  const uintptr_t oldAddress = reinterpret_cast<uintptr_t>(app);
  eInstance_Evolve(&instance, myApp);
  ASSERT_NE(instance, nullptr);
  Application * moved = static_cast<Application *>(instance);
  app = moved; /* released by the fixture */
  ASSERT_NE(reinterpret_cast<uintptr_t>(moved), oldAddress) << "the block must move for this test to tell";
  EXPECT_EQ(events, (Events{"CQ"}));
  EXPECT_EQ(moved->_class, myApp);

  EXPECT_EQ(moved->module.application, moved);
  EXPECT_EQ(other->module.application, moved);
  for (Class * c = static_cast<Class *>(moved->module.classes.first); c; c = c->next)
    EXPECT_EQ(c->module, moved) << c->fullName;
  EXPECT_EQ(otherClass->module, other);

  struct Held {
    NameSpace * nameSpace;
    const char * what;
  };
  const Held held[] = {{&moved->module.privateNameSpace, "private"},
                       {&moved->module.publicNameSpace, "public"},
                       {&moved->app.systemNameSpace, "system"}};
  for (const Held & h : held) {
    std::vector<Class *> classes;
    CollectClasses(h.nameSpace->classes.root, classes);
    EXPECT_FALSE(classes.empty()) << h.what;
    for (Class * c : classes) EXPECT_EQ(c->nameSpace, h.nameSpace) << h.what << " " << c->fullName;
  }
  EXPECT_EQ(define->nameSpace, &moved->module.privateNameSpace);
  EXPECT_EQ(function->nameSpace, &moved->module.publicNameSpace);
  EXPECT_EQ(function->module, moved);
  BTNode * demo = moved->app.systemNameSpace.nameSpaces.FindString("demo");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(reinterpret_cast<NameSpace *>(demo)->parent, &moved->app.systemNameSpace);

  /* Lookups through the moved name spaces still work. */
  EXPECT_EQ(eSystem_FindClass(moved, "demo::SystemThing")->nameSpace, reinterpret_cast<NameSpace *>(demo));
  EXPECT_NE(eSystem_FindClass(other, "SystemThing"), nullptr);
  EXPECT_EQ(eSystem_FindDefine(moved, "privateDefine"), define);
}

TEST_F(InstanceTest, ResizeMovesTheDerivativesBehindTheNewSize) {
  Class * base = Register("Base", "", 8);
  Class * middle = Register("Middle", "Base", 12);
  Class * leaf = Register("Leaf", "Middle", 4);
  Class * sibling = Register("Sibling", "Base", 16);
  const int header = INSTANCE_HEADER_SIZE;
  ASSERT_EQ(base->structSize, header + 8);

  for (int newSize : {header + 40, header + 2}) {
    eClass_Resize(base, newSize);
    EXPECT_EQ(base->structSize, newSize);
    EXPECT_EQ(middle->offset, newSize);
    EXPECT_EQ(middle->structSize, newSize + 12);
    EXPECT_EQ(leaf->offset, newSize + 12);
    EXPECT_EQ(leaf->structSize, newSize + 16);
    EXPECT_EQ(sibling->offset, newSize);
    EXPECT_EQ(sibling->structSize, newSize + 16);
  }
}

class InstanceDesigner : public RegistryFixture {};

TEST_F(InstanceDesigner, DesignerClassIsFoundThroughTheBases) {
  Class * designer =
      eSystem_RegisterClass(normalClass, "FormDesigner", "", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  Class * form =
      eSystem_RegisterClass(normalClass, "Form", "", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  Class * dialog =
      eSystem_RegisterClass(normalClass, "Dialog", "Form", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_TRUE(designer && form && dialog);
  EXPECT_EQ(eClass_GetDesigner(dialog), nullptr);
  form->designerClass = const_cast<char *>("FormDesigner");
  EXPECT_EQ(eClass_GetDesigner(dialog), designer);
  EXPECT_EQ(eClass_GetDesigner(form), designer);
  EXPECT_EQ(eClass_GetDesigner(nullptr), nullptr);

  Instance * instance = eInstance_New(dialog);
  EXPECT_EQ(eInstance_GetDesigner(instance), designer);
  EXPECT_EQ(eInstance_GetDesigner(nullptr), nullptr);
  eInstance_Delete(instance);
  form->designerClass = nullptr; /* not owned: the class must not release it */

  EXPECT_EQ(GetActiveDesigner(), nullptr);
  SetActiveDesigner(app);
  EXPECT_EQ(GetActiveDesigner(), app);
  SetActiveDesigner(nullptr);
}

}  // namespace
