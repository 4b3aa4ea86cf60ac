/* Time-outs of shared listening services, checked by the main loop.
 *
 * A listener that closes connections which never associate (the DICOM listener) does so only when
 * its owner asks, between its waits. The GUI sits below the layers that define such services, so
 * it finds the check by name: a method "CheckTimeOuts" of the service's class, answering how many
 * connections it ended. Services processed alone are their own thread's business.
 */
#include "gui/core/guiLoopInternal.h"
#include "object/registry/registry.h"
#include "system/mutex.h"
#include "system/net/network.h"
#include "system/net/service.h"

#include <vector>

namespace zovra::gui {

using zovra::net::network;
using zovra::sys::Mutex;

void CheckServiceTimeOuts() {
  if (!network.networkInitialized) return;
  typedef int (*CheckFunction)(Instance *);
  std::vector<std::pair<Instance *, CheckFunction>> checks;
  Mutex::Wait(network.processMutex);
  Mutex::Wait(network.mutex);
  for (auto * s = static_cast<Instance *>(network.services.first); s;
       s = static_cast<Instance *>(network.services.Links(s)->next)) {
    if (zovra::net::Service::Of(s)->processAlone) continue;
    zovra::com::Method * method = zovra::com::eClass_FindMethod(s->_class, "CheckTimeOuts", s->_class->module);
    if (!method || !method->function || method->function == zovra::com::EmptySlot()) continue;
    zovra::com::eInstance_IncRef(s);
    checks.push_back({s, reinterpret_cast<CheckFunction>(method->function)});
  }
  /* The checks close connections, which takes the network mutex again: it is released first. */
  Mutex::Release(network.mutex);
  for (auto & [service, check] : checks) {
    check(service);
    zovra::com::eInstance_DecRef(service);
  }
  Mutex::Release(network.processMutex);
}

}  // namespace zovra::gui
