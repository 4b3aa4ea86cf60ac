/* A registry with the container classes, and small tools to look into containers.
 *
 * Each test gets a fresh Application with the whole runtime registered through the load's own
 * table (tests/common/runtimeModules.h), the containers among it, plus helpers that read a
 * container's values, its text form and its serialised bytes.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object/containers/array.h"
#include "object/containers/builtInContainer.h"
#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

class ContainerFixture : public RegistryFixture {
 protected:
  void SetUp() override {
    using namespace zovra::com;
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    ASSERT_NE(Container::_class, nullptr);
    ASSERT_NE(Array::_class, nullptr);
    ASSERT_NE(BuiltInContainerClass::_class, nullptr);
  }
  void TearDown() override {
    StopRuntime();
    RegistryFixture::TearDown();
  }

  zovra::com::Class * Find(const char * name) { return zovra::com::eSystem_FindClass(app, name); }

  /* A new instance of `className` holding one reference (released with eInstance_DecRef). */
  zovra::com::Instance * Make(const char * className) {
    zovra::com::Class * c = Find(className);
    EXPECT_NE(c, nullptr) << className;
    zovra::com::Instance * instance = c ? zovra::com::eInstance_New(c) : nullptr;
    if (instance) zovra::com::eInstance_IncRef(instance);
    return instance;
  }

  /* The values of a container in walking order. */
  static std::vector<zovra::com::ElementSlot> Values(zovra::com::Instance * container) {
    using namespace zovra::com;
    std::vector<ElementSlot> values;
    for (IteratorPointer * i = Container::GetFirst(container); i; i = Container::GetNext(container, i))
      values.push_back(Container::GetData(container, i));
    return values;
  }

  /* Adds each value in turn. */
  static void AddAll(zovra::com::Instance * container, std::initializer_list<zovra::com::ElementSlot> values) {
    for (zovra::com::ElementSlot v : values) zovra::com::Container::Add(container, v);
  }

  /* The text form through the class's OnGetString, as any caller of a standard method makes it. */
  static std::string Text(zovra::com::Class * c, zovra::com::Instance * container) {
    char buffer[zovra::com::MAX_F_STRING];
    const char * text = zovra::com::CallOnGetString(c, container, buffer, nullptr, nullptr);
    return text ? text : "(null)";
  }

  /* The bytes `c`'s OnSerialize writes for `container`. */
  static std::vector<uint8_t> Serialize(zovra::com::Class * c, zovra::com::Instance * container) {
    using namespace zovra::com;
    Instance * buffer = SerialBuffer::New();
    eInstance_IncRef(buffer);
    CallOnSerialize(c, container, buffer);
    const SerialBuffer::Data * d = SerialBuffer::Of(buffer);
    std::vector<uint8_t> bytes(d->_buffer, d->_buffer + d->count);
    eInstance_DecRef(buffer);
    return bytes;
  }

  /* What `c`'s OnUnserialize reads from `bytes`. */
  static zovra::com::Instance * Unserialize(zovra::com::Class * c, const std::vector<uint8_t> & bytes) {
    using namespace zovra::com;
    Instance * buffer = SerialBuffer::New();
    eInstance_IncRef(buffer);
    SerialBuffer_WriteData(buffer, bytes.data(), (uint)bytes.size());
    Instance * read = nullptr;
    CallOnUnserialize(c, &read, buffer);
    eInstance_DecRef(buffer);
    return read;
  }

  static zovra::com::ElementSlot Slot(const void * pointer) { return zovra::com::Element_FromPointer(pointer); }
  static const char * TextAt(zovra::com::ElementSlot slot) {
    return static_cast<const char *>(zovra::com::Element_Pointer(slot));
  }
};
