/* Watchers: being told when a property of an instance changes, or when an instance goes.
 *
 * Three kinds exist. A watchable property has a watcher list inside every instance of its class,
 * at the property's `watcherOffset`; a destruction-watchable class has one at its
 * `destructionWatchOffset`. Both lists hold Watcher records {callback, object} and are reserved
 * at the end of the class's instances, which moves the data of every derived class behind them.
 * Self-watchers are per class: SelfWatcher records {callback, property} in the class's
 * `selfWatchers`, called for every instance of the class and of its derivatives. Property setters
 * fire both (runtimeClass.h, NotifyWatchers); deletion fires the destruction watchers
 * (instance.cpp).
 */
#include "object/core/diagnostics.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"

namespace zovra::com {

/* A watcher list inside an instance. */
static OldList * ListAt(void * instance, uint offset) {
  return reinterpret_cast<OldList *>(static_cast<char *>(instance) + offset);
}

/* Reserves a watcher list at the end of the instances of `c` and lays its derivatives out again
   behind it; answers the list's offset. The list holds pointers, so it starts pointer-aligned; it
   moves with the class's data, which is therefore kept aligned for it too. */
static int ReserveWatcherList(Class * c) {
  const int alignment = alignof(OldList);
  Class_RaiseAlignment(c, alignment);
  const int oldSize = c->structSize;
  int offset = (oldSize + alignment - 1) / alignment * alignment;
  c->structSize = offset + static_cast<int>(sizeof(OldList));
  Class_FixDerivatives(c, c, oldSize);
  return offset;
}

void eProperty_Watchable(Property * _property) {
  if (!_property || _property->isWatchable) return;
  Class * c = _property->_class;
  if (!c) return;
  const char * name = _property->name ? _property->name : "";
  /* A class registered without data of its own keeps no lists in its instances: a list there
     would overlap whatever the instance begins with, so such properties cannot be watched. */
  if (c->computeSize) {
    Diagnose(message::watchableWithoutData, name, c->fullName);
    return;
  }
  /* Instances made before have no list where the property's watchers would be kept. */
  const int32_t instances = __atomic_load_n(&c->count, __ATOMIC_SEQ_CST);
  if (instances > 0) {
    Diagnose(message::watchableWithInstances, name, c->fullName, (int)instances);
    return;
  }
  _property->watcherOffset = static_cast<uint>(ReserveWatcherList(c));
  _property->isWatchable = 1;
}

void eClass_DestructionWatchable(Class * _class) {
  if (!_class || _class->destructionWatchOffset) return;
  _class->destructionWatchOffset = ReserveWatcherList(_class);
}

void eProperty_SelfWatch(Class * _class, const char * name, void (*callback)(void *)) {
  if (!_class || !name) return;
  Property * property = eClass_FindProperty(_class, name, _class->module);
  /* A property a base class will add later: the placeholder holds the self-watchers until the
     real property replaces it. */
  if (!property) property = eClass_AddProperty(_class, name, nullptr, nullptr, nullptr, baseSystemAccess);
  if (!property) return;
  SelfWatcher * watcher = static_cast<SelfWatcher *>(eSystem_New0(sizeof(SelfWatcher)));
  if (!watcher) return;
  watcher->callback = callback;
  watcher->_property = property;
  Class_LookupClass(_class)->selfWatchers.Add(watcher);
  property->selfWatchable = 1;
}

/* A new watcher at the end of `list`. */
static void AddWatcher(OldList * list, void * object, void (*callback)(void *, void *)) {
  Watcher * watcher = static_cast<Watcher *>(eSystem_New0(sizeof(Watcher)));
  if (!watcher) return;
  watcher->callback = callback;
  watcher->object = object;
  list->Add(watcher);
}

/* Removes and frees the first watcher of `object` in `list`; later ones of it stay. */
static void RemoveFirstWatcher(OldList * list, void * object) {
  for (Watcher * watcher = static_cast<Watcher *>(list->first); watcher; watcher = watcher->next) {
    if (watcher->object == object) {
      list->Delete(watcher);
      return;
    }
  }
}

void eInstance_Watch(void * instance, Property * _property, void * object, void (*callback)(void *, void *)) {
  if (!instance || !_property || !_property->isWatchable) return;
  AddWatcher(ListAt(instance, _property->watcherOffset), object, callback);
}

void eInstance_WatchDestruction(Instance * instance, Instance * object, void (*callback)(void *, void *)) {
  if (!instance) return;
  /* The list belongs to the class of the chain that was made destruction-watchable; without one
     the instance has no list and nothing is watched. */
  for (Class * c = instance->_class; c; c = c->base) {
    if (c->destructionWatchOffset) {
      AddWatcher(ListAt(instance, static_cast<uint>(c->destructionWatchOffset)), object, callback);
      return;
    }
  }
}

void eInstance_StopWatching(Instance * instance, Property * _property, Instance * object) {
  if (!instance) return;
  if (_property) {
    if (_property->isWatchable) RemoveFirstWatcher(ListAt(instance, _property->watcherOffset), object);
    return;
  }
  /* Every list of the instance: the destruction list and the lists of the watchable properties of
     each class of the chain below the root. */
  for (Class * chain = instance->_class; chain && chain->type != systemClass && !chain->isInstanceClass;
       chain = chain->base) {
    Class * c = Class_LookupClass(chain);
    if (c->destructionWatchOffset)
      RemoveFirstWatcher(ListAt(instance, static_cast<uint>(c->destructionWatchOffset)), object);
    /* Members and properties share the list; isProperty sits at the same place in both. */
    for (Property * p = static_cast<Property *>(c->membersAndProperties.first); p; p = p->next) {
      if (p->isProperty && p->isWatchable) RemoveFirstWatcher(ListAt(instance, p->watcherOffset), object);
    }
  }
}

void eInstance_FireWatchers(Instance * instance, Property * _property) {
  if (!instance || !_property || !_property->isWatchable) return;
  OldList * list = ListAt(instance, _property->watcherOffset);
  /* The next watcher is taken before each call, so a callback may remove its own watcher. */
  for (Watcher *watcher = static_cast<Watcher *>(list->first), *next; watcher; watcher = next) {
    next = watcher->next;
    watcher->callback(watcher->object, instance);
  }
}

void eInstance_FireSelfWatchers(Instance * instance, Property * _property) {
  if (!instance || !_property || !_property->selfWatchable) return;
  /* An instantiation's watchers are its template's. */
  for (Class * c = instance->_class; c; c = c->base) {
    OldList & selfWatchers = Class_LookupClass(c)->selfWatchers;
    for (SelfWatcher *watcher = static_cast<SelfWatcher *>(selfWatchers.first), *next; watcher; watcher = next) {
      next = watcher->next;
      if (watcher->_property == _property) watcher->callback(instance);
    }
  }
}

}  // namespace zovra::com
