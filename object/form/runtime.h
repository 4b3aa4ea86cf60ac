/* The runtime's common names for subsystem code.
 *
 * Every subsystem (zovra::sys, zovra::net, zovra::gfx, zovra::gui, zovra::dicom, ... and the application's zda)
 * declares run-time classes and speaks of instances, classes, modules and the scalar types of the
 * object system. Including this one header makes those names usable unqualified in every
 * namespace under zovra and in zda, so that no header repeats a block of using-declarations. The
 * list holds what a class declaration and its code need; anything rarer stays qualified.
 */
#pragma once

#include "object/containers/oldList.h"
#include "object/registry/registry.h"
#include "object/form/runtimeClass.h"
#include "object/core/types.h"

namespace zovra::common {

/* Scalar types */
using com::bool32;
using com::byte;
using com::int64;
using com::intptr;
using com::uint;
using com::uint16;
using com::uint32;
using com::uint64;
using com::uintptr;
using com::uintsize;
using com::unichar;

/* The intrusive list most records of the runtime keep their items in */
using sys::OldList;

/* Records */
using com::Class;
using com::HeldInstance;
using com::Instance;
using com::Module;
using com::Property;

/* Categories and access */
using com::AccessMode;
using com::baseSystemAccess;
using com::bitClass;
using com::ClassType;
using com::enumClass;
using com::noHeadClass;
using com::normalClass;
using com::privateAccess;
using com::publicAccess;
using com::structClass;
using com::systemClass;
using com::unitClass;

/* The declaration form */
using com::BitField;
using com::ClassBuilder;
using com::ClassVirtual;
using com::ClassDeclaration;
using com::ClassFlags;
using com::EnumEntry;
using com::ClassPropertyRef;
using com::PropertyRef;
using com::RegisterRuntimeClass;
using com::ResolveRuntimeClass;
using com::RuntimeClass;
using com::StructPropertyRef;
using com::UnitValue;
using com::VirtualMethod;

}  // namespace zovra::common

/* In `zovra` itself for code there, and in each subsystem namespace too, so that a
   `using namespace zovra::sys;` brings the names along. */
namespace zovra {
using namespace common;
}
namespace zovra::sys {
using namespace zovra::common;
}
namespace zovra::net {
using namespace zovra::common;
}
namespace zovra::gfx {
using namespace zovra::common;
}
namespace zovra::gui {
using namespace zovra::common;
}
namespace zovra::dicom {
using namespace zovra::common;
}
namespace zda {
using namespace zovra::common;
}
