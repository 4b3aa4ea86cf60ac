/* Instances: creation, reference counting, deletion, per-instance methods, evolving and resizing.
 *
 * An instance of a normal class is one pooled block: the header {_vTbl, _class, _refCount}, then
 * the data of each class of its chain at that class's `offset`. Creating one runs the chain of
 * constructors from the root down; deleting one fires its destruction watchers and runs the
 * destructors from the most derived class up. Each class counts the instances constructed through
 * it, so that a class whose module is gone can be released with its last instance. Evolving turns
 * an instance into one of a derived class in place; when that instance is the application, every
 * pointer the registry keeps into it follows the block.
 *
 * The registry itself runs on one thread, but instances are made, shared and deleted on any: the
 * reference counts and the classes' instance counts change with atomic operations, and a class's
 * Initialize runs under a lock of its own so that no other thread constructs the class before it
 * has ended.
 */
#include <cstring>

#include "object/core/diagnostics.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zovra::com {

using zovra::sys::OldLink;

/* Atomic +1/-1 on a reference count, answering the new value. Instances such as sockets and the
   image queue are shared by threads, and a lost update here would free a live object or leak a
   dead one; an interlocked operation is cheap enough for every instance. */
#ifdef _WIN32
static_assert(sizeof(LONG) == sizeof(int32_t), "_refCount is a 32-bit LONG");
static int32_t AtomicIncrement(int32_t * value) {
  return InterlockedIncrement(reinterpret_cast<volatile LONG *>(value));
}
static int32_t AtomicDecrement(int32_t * value) {
  return InterlockedDecrement(reinterpret_cast<volatile LONG *>(value));
}
#else
static int32_t AtomicIncrement(int32_t * value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
static int32_t AtomicDecrement(int32_t * value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
#endif

/* A class's `count` changes the same way: instances of one class are made and deleted on many
   threads, and a lost update would leave a class of a gone module registered for good, or release
   it while instances still use it. */
static int32_t CountUp(Class * c) { return AtomicIncrement(&c->count); }
static int32_t CountDown(Class * c) { return AtomicDecrement(&c->count); }

/* Stands in the `Initialize` field while the function taken from it runs. */
static void InitializeRunning(Module *) {}

#ifdef _WIN32
/* Serialises the Initialize functions of all classes. Recursive, because an Initialize may make
   instances of classes with an Initialize of their own (its own class included). */
static INIT_ONCE initializeLockOnce = INIT_ONCE_STATIC_INIT;
static CRITICAL_SECTION initializeLock;

static BOOL CALLBACK MakeInitializeLock(PINIT_ONCE, PVOID, PVOID *) {
  InitializeCriticalSection(&initializeLock);
  return TRUE;
}

static void TakeInitializeLock() {
  InitOnceExecuteOnce(&initializeLockOnce, MakeInitializeLock, nullptr, nullptr);
  EnterCriticalSection(&initializeLock);
}
static void LeaveInitializeLock() { LeaveCriticalSection(&initializeLock); }
#else
static void TakeInitializeLock() {}
static void LeaveInitializeLock() {}
#endif

/* Runs the Initialize function of `own` once, the first time any thread constructs the class, and
   makes every other thread that constructs it meanwhile wait until it has ended. The field holds
   InitializeRunning while the function runs and null afterwards, so that a construction of the
   class from inside its own Initialize (on the thread holding the lock) goes on as if the field
   were cleared, and the function runs once even when that construction fails. One lock serves
   all classes: an Initialize must not wait for another thread that constructs a class whose own
   Initialize has not run yet. */
static void InitializeOnce(Class * own) {
  using Initializer = void (*)(Module *);
  if (!__atomic_load_n(&own->Initialize, __ATOMIC_ACQUIRE)) return;
  TakeInitializeLock();
  Initializer initialize = __atomic_load_n(&own->Initialize, __ATOMIC_ACQUIRE);
  if (initialize && initialize != InitializeRunning) {
    __atomic_store_n(&own->Initialize, &InitializeRunning, __ATOMIC_RELEASE);
    initialize(own->module);
    __atomic_store_n(&own->Initialize, static_cast<Initializer>(nullptr), __ATOMIC_RELEASE);
  }
  LeaveInitializeLock();
}

/* Runs the construction of `instance` for class `c`, stopping at class `stop` (null: the whole
   chain; for an evolve, the instance's previous class, already constructed). Bases first; each
   class runs its Initialize once, then its constructor, and counts the instance. When a
   constructor refuses, the destructors of its class and of every base run, most derived first,
   and the counts this construction gave the bases are taken back, so that a failed creation
   leaves no trace in the classes. */
static bool Construct(Instance * instance, Class * c, Class * stop) {
  Class * own = Class_LookupClass(c);
  if (own->base && own->base != stop && !Construct(instance, own->base, stop)) return false;

  InitializeOnce(own);
  if (own->Constructor && !own->Constructor(instance)) {
    for (Class * k = own; k; k = k->base) {
      Class * t = Class_LookupClass(k);
      if (t->Destructor) t->Destructor(instance);
    }
    for (Class * k = own->base; k && k != stop; k = k->base) CountDown(Class_LookupClass(k));
    return false;
  }
  CountUp(own);
  return true;
}

Instance * eInstance_New(Class * _class) {
  if (!_class) return nullptr;
  Instance * instance = static_cast<Instance *>(eSystem_New0(_class->structSize));
  if (!instance) return nullptr;
  if (_class->type == normalClass) {
    instance->_class = _class;
    instance->_vTbl = _class->_vTbl;
  }
  if (!Construct(instance, _class, nullptr)) {
    eSystem_Delete(instance);
    return nullptr;
  }
  return instance;
}

void eInstance_IncRef(Instance * instance) {
  if (instance) AtomicIncrement(&instance->_refCount);
}

void eInstance_DecRef(Instance * instance) {
  if (instance && AtomicDecrement(&instance->_refCount) <= 0) eInstance_Delete(instance);
}

/* The destruction-watcher list of `c` inside `instance`. */
static OldList * DestructionWatchers(Instance * instance, Class * c) {
  return reinterpret_cast<OldList *>(reinterpret_cast<char *>(instance) + c->destructionWatchOffset);
}

/* Tells every destruction watcher of `c` that `instance` goes. Each watcher leaves the list before
   its callback runs, so a callback may stop or add other watchers of the same instance. */
static void FireDestructionWatchers(Instance * instance, Class * c) {
  OldList * list = DestructionWatchers(instance, c);
  while (Watcher * watcher = static_cast<Watcher *>(list->first)) {
    list->Remove(watcher);
    watcher->callback(watcher->object, instance);
    eSystem_Delete(watcher);
  }
}

/* True when `c` is the last class whose destruction step runs: its base is a system class (the
   root `class`) or zovra::com::Instance, which have no destruction of their own. */
static bool EndsDestruction(Class * c) { return !c->base || c->base->type == systemClass || c->base->isInstanceClass; }

/* The count an instance carries while it is deleted: far above any count of held references, so
   that a destructor or watcher holding and releasing the instance (a scoped hold, a setter that
   notifies) never brings it to 0 and deletes it a second time from inside its own deletion. */
static constexpr int32_t deletingCount = 0x40000000;

/* An instance freed while a reference taken during its deletion is still held (class, references). Here rather than
   with the other messages: only this file can break the rule. */
static constexpr char referenceKeptThroughDeletion[] =
    "fatal: an instance of class %s is freed with %d reference(s) taken during its deletion still held\n";

void eInstance_Delete(Instance * instance) {
  if (!instance) return;
  __atomic_store_n(&instance->_refCount, deletingCount, __ATOMIC_SEQ_CST);
  Function * table = instance->_vTbl;
  Function * classTable = instance->_class->_vTbl;

  /* Where to go next is read before the destructor runs: the module destructor may release
     classes of this very chain (the application's classes go with the application). */
  for (Class * c = instance->_class; c;) {
    Class * own = Class_LookupClass(c);
    Class * base = own->base;
    bool last = EndsDestruction(own);
    if (own->destructionWatchOffset) FireDestructionWatchers(instance, own);
    if (own->Destructor) own->Destructor(instance);
    c = last ? nullptr : base;
  }
  /* A reference taken during the deletion and kept would point at freed memory: stop on it here,
     while the class (and its name) is still there. */
  int32_t left = __atomic_load_n(&instance->_refCount, __ATOMIC_SEQ_CST) - deletingCount;
  ZOVRA_CHECK(left == 0, referenceKeptThroughDeletion, instance->_class ? instance->_class->fullName : "?",
              static_cast<int>(left));

  /* The base is read before a class may be released: releasing clears its derivatives' bases. */
  for (Class * c = instance->_class; c;) {
    Class * own = Class_LookupClass(c);
    Class * base = own->base;
    /* A class that outlived its module is in no module's list, so it can go right away. Only the
       thread whose decrement reached 0 sees 0, so it goes once. */
    if (CountDown(own) == 0 && own->type == normalClass && !own->module) eClass_Unregister(own);
    c = base;
  }

  /* Only the pointer is compared: the class table may just have been released with its class. */
  if (table != classTable) eSystem_Delete(table);
  eSystem_Delete(instance);
}

void eInstance_SetMethod(Instance * instance, const char * name, void * function) {
  if (!instance || !name) return;
  Function body = function ? reinterpret_cast<Function>(function) : reinterpret_cast<Function>(DefaultFunction);
  Class * instanceClass = instance->_class;

  for (Class * c = instanceClass; c; c = c->base) {
    BTNode * node = Class_LookupClass(c)->methods.FindString(name);
    Method * method = reinterpret_cast<Method *>(node);
    if (!method || method->type != virtualMethod || method->vid >= instanceClass->vTblSize) continue;
    /* The class's table is shared by all its instances: the first change makes a private copy.
       An instance never given a table (the application before it is evolved) starts from the
       class's table too. */
    if (!instance->_vTbl || instance->_vTbl == instanceClass->_vTbl) {
      size_t bytes = sizeof(Function) * instanceClass->vTblSize;
      Function * copy = static_cast<Function *>(eSystem_New(static_cast<unsigned int>(bytes)));
      if (!copy) return;
      std::memcpy(copy, instanceClass->_vTbl, bytes);
      instance->_vTbl = copy;
    }
    instance->_vTbl[method->vid] = body;
  }
}

/* `*link` moves from the old address of a block to the same place in its new address. */
template <typename T>
static void Follow(T ** link, uintptr_t oldBlock, uintptr_t newBlock, size_t blockSize) {
  uintptr_t at = reinterpret_cast<uintptr_t>(*link);
  if (at >= oldBlock && at < oldBlock + blockSize) *link = reinterpret_cast<T *>(at - oldBlock + newBlock);
}

/* Every tree node of `node`'s subtree, in any order. Records of the name trees begin like a
   BTNode, so one walk serves classes, defines, functions and name spaces. */
template <typename Visit>
static void WalkTree(BTNode * node, Visit visit) {
  if (!node) return;
  WalkTree(node->left, visit);
  BTNode * right = node->right;
  visit(node);
  WalkTree(right, visit);
}

/* Points every record held by the name space at `nameSpace` (inside the moved application) back
   at it: the classes (template instantiations are linked in the same tree), defines and functions
   linked there, and the child name spaces' `parent`. */
static void RelinkNameSpace(NameSpace * nameSpace) {
  WalkTree(nameSpace->classes.root, [&](BTNode * node) {
    static_cast<Class *>(reinterpret_cast<BTNamedLink *>(node)->data)->nameSpace = nameSpace;
  });
  WalkTree(nameSpace->defines.root, [&](BTNode * node) {
    static_cast<DefinedExpression *>(reinterpret_cast<BTNamedLink *>(node)->data)->nameSpace = nameSpace;
  });
  WalkTree(nameSpace->functions.root, [&](BTNode * node) {
    static_cast<GlobalFunction *>(reinterpret_cast<BTNamedLink *>(node)->data)->nameSpace = nameSpace;
  });
  WalkTree(nameSpace->nameSpaces.root, [&](BTNode * node) { reinterpret_cast<NameSpace *>(node)->parent = nameSpace; });
}

/* The `module` of every class of a module, and of the classes' template instantiations, and of
   every function of it, that pointed into the application's old block. */
static void RelinkModuleRecords(ModuleData & module, uintptr_t oldBlock, uintptr_t newBlock, size_t size) {
  for (Class * c = static_cast<Class *>(module.classes.first); c; c = c->next) {
    Follow(&c->module, oldBlock, newBlock, size);
    for (OldLink * link = static_cast<OldLink *>(c->templatized.first); link; link = link->next)
      Follow(&static_cast<Class *>(link->data)->module, oldBlock, newBlock, size);
  }
  for (GlobalFunction * f = static_cast<GlobalFunction *>(module.functions.first); f; f = f->next)
    Follow(&f->module, oldBlock, newBlock, size);
}

/* The registry points into the application object from many records. After the block moved
   from `oldBlock` (`oldSize` bytes), those pointers are renewed for the new address. Only
   addresses are compared with the old block; it is never read. */
static void RelinkApplication(Application * app, uintptr_t oldBlock, size_t oldSize) {
  uintptr_t newBlock = reinterpret_cast<uintptr_t>(app);
  OldList & modules = app->app.allModules;
  for (Module * m = static_cast<Module *>(modules.first); m; m = m->module.next) m->module.application = app;

  RelinkNameSpace(&app->module.privateNameSpace);
  RelinkNameSpace(&app->module.publicNameSpace);
  RelinkNameSpace(&app->app.systemNameSpace);

  for (Module * m = static_cast<Module *>(modules.first); m; m = m->module.next)
    RelinkModuleRecords(m->module, oldBlock, newBlock, oldSize);
  RelinkModuleRecords(app->module, oldBlock, newBlock, oldSize);
  app->module.application = app;
}

static bool IsApplicationClass(const Class * c) {
  return c->name && (!std::strcmp(c->name, "Application") || !std::strcmp(c->name, "GuiApplication"));
}

void eInstance_Evolve(Instance ** instancePtr, Class * _class) {
  if (!instancePtr || !*instancePtr || !_class) return;
  Instance * instance = *instancePtr;
  Class * previous = instance->_class;
  int oldSize = previous->structSize;
  Function * previousTable = instance->_vTbl;
  uintptr_t oldBlock = reinterpret_cast<uintptr_t>(instance);

  instance = static_cast<Instance *>(eSystem_Renew(instance, _class->structSize));
  if (!instance) return; /* the old block stays valid and unchanged */
  *instancePtr = instance;
  if (_class->structSize > oldSize)
    std::memset(reinterpret_cast<char *>(instance) + oldSize, 0, _class->structSize - oldSize);

  if (IsApplicationClass(previous))
    RelinkApplication(static_cast<Application *>(instance), oldBlock, static_cast<size_t>(oldSize));

  for (Class * c = previous; c; c = c->base) {
    Class * own = Class_LookupClass(c);
    if (own->type != normalClass || !__atomic_load_n(&own->count, __ATOMIC_SEQ_CST)) break;
    CountDown(own);
  }

  /* A private table belongs to the previous class's layout; the new class's table replaces it. */
  if (previousTable && previousTable != previous->_vTbl) eSystem_Delete(previousTable);
  instance->_class = _class;
  instance->_vTbl = _class->_vTbl;

  if (!Construct(instance, _class, previous)) {
    eSystem_Delete(instance);
    *instancePtr = nullptr;
  }
}

void eClass_Resize(Class * _class, int newSize) {
  if (!_class) return;
  _class->structSize = newSize;
  Class_MoveDerivatives(_class);
}

}  // namespace zovra::com
