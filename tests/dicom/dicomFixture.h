/* A registry with everything the DICOM module stands on, the DICOM classes, and byte helpers.
 *
 * Each test gets a fresh Application with the containers, lists, dates, threads and sockets
 * registered (as NetFixture gives them), then the PDU, DICOMObject and DICOMSocket modules.
 * Bytes are compared as std::vector<uint8_t>, built from readable pieces with Join.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "dicom/attributes.h"
#include "dicom/dicomObject.h"
#include "dicom/dicomSocket.h"
#include "dicom/pdu.h"
#include "object/containers/array.h"
#include "object/containers/builtInContainer.h"
#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/serialization/serialization.h"
#include "system/date.h"
#include "system/dateTime.h"
#include "tests/system/net/netFixture.h"

using Bytes = std::vector<uint8_t>;

/* Concatenates byte pieces and text pieces (a text's bytes without its NUL). */
struct Piece {
  Bytes bytes;
  Piece(std::initializer_list<int> b) {
    for (int v : b) bytes.push_back((uint8_t)v);
  }
  Piece(const char * text) : bytes(text, text + strlen(text)) {}
  Piece(const std::string & text) : bytes(text.begin(), text.end()) {}
  Piece(const Bytes & b) : bytes(b) {}
};
inline Bytes Join(std::initializer_list<Piece> pieces) {
  Bytes all;
  for (const Piece & p : pieces) all.insert(all.end(), p.bytes.begin(), p.bytes.end());
  return all;
}

class DicomFixture : public NetFixture {
 protected:
  void SetUp() override {
    using namespace zovra::com;
    NetFixture::SetUp();
    ASSERT_TRUE(zovra::dicom::RegisterPDUModule(app));
    ASSERT_TRUE(zovra::dicom::RegisterDICOMObjectModule(app));
    ASSERT_TRUE(zovra::dicom::RegisterDICOMSocketModule(app));
  }

  /* The bytes a SerialBuffer-based object holds. */
  static Bytes BytesOf(zovra::com::Instance * object) {
    const zovra::com::SerialBuffer::Data * d = zovra::com::SerialBuffer::Of(object);
    return d->_buffer ? Bytes(d->_buffer, d->_buffer + d->count) : Bytes();
  }

  /* A new object holding one reference (released with eInstance_DecRef). */
  static zovra::com::Instance * Held(zovra::com::Instance * object) {
    if (object) zovra::com::eInstance_IncRef(object);
    return object;
  }

  /* A text the codec made, copied and freed. */
  static std::string Take(char * text) {
    std::string copy = text ? text : "(null)";
    eSystem_Delete(text);
    return copy;
  }
  static std::string Take(const char * text) { return Take(const_cast<char *>(text)); }
};
