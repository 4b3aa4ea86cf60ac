/* A module kept in a separate library, for the tests of the module loader.
 *
 * It exports the two entries a library module has. Its load entry registers one class,
 * "TestModuleGadget", into the module it is given, unless the program has registered a function
 * named "TestHost_RefuseLoad" (then it answers false). Its unload entry calls the program's
 * function "TestHost_ModuleUnloaded", when registered, with the module, so that a test sees the
 * entry run. The registry it calls is the one linked into the test program, which exports it.
 */
#include "object/registry/registry.h"

using namespace zovra::com;

/* "__zovraDll_Load@4" on i686, "__zovraDll_Load" on x86_64. */
extern "C" __declspec(dllexport) bool __stdcall __zovraDll_Load(Module * module) {
  if (eSystem_FindFunction(module, "TestHost_RefuseLoad")) return false;
  return eSystem_RegisterClass(normalClass, "TestModuleGadget", nullptr, 8, 0, nullptr, nullptr, module, publicAccess,
                               publicAccess) != nullptr;
}

extern "C" __declspec(dllexport) bool __stdcall __zovraDll_Unload(Module * module) {
  if (GlobalFunction * unloaded = eSystem_FindFunction(module, "TestHost_ModuleUnloaded"))
    reinterpret_cast<void (*)(Module *)>(unloaded->function)(module);
  return true;
}
