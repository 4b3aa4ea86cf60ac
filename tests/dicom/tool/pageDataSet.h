/* The data set of one scanned page, as the image queue sends it: a Secondary Capture image with
 * the attributes of the sender's table, synthetic RGB pixels, and its PS3.10 file form.
 *
 * Besides the sender's table it carries the Type 2 attributes of the Secondary Capture image that
 * a paper page cannot know, empty, so that validators of the standard accept it.
 *
 * Pixel (row r, column c), sample k (0 red, 1 green, 2 blue) is (r * 7 + c * 3 + k * 85) mod 256,
 * so the receiving side can check every byte.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "dicom/attributes.h"
#include "dicom/characterSet.h"
#include "dicom/dicomObject.h"
#include "object/memory/memory.h"
#include "object/serialization/serialization.h"

namespace dicomtool {

using zovra::com::Instance;
using zovra::dicom::Attribute;
using zovra::dicom::AttributeProperty;
using zovra::dicom::DICOMObject;

constexpr const char * SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7";

struct Page {
  int rows = 0, columns = 0;
  bool explicitVR = false;
  std::string name = "DOE^JANE", patientID = "P123";
  std::string studyUID = "1.2.826.0.1.3680043.9.7133.20", seriesUID = "1.2.826.0.1.3680043.9.7133.22",
              instanceUID = "1.2.826.0.1.3680043.9.7133.21.1", studyID = "1";
};

inline std::vector<uint8_t> PagePixels(int rows, int columns) {
  std::vector<uint8_t> pixels((size_t)rows * (size_t)columns * 3);
  size_t i = 0;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++)
      for (int k = 0; k < 3; k++) pixels[i++] = (uint8_t)(r * 7 + c * 3 + k * 85);
  return pixels;
}

/* A new page data set, one reference held by the caller. Given `reuse`, a data set of an earlier
   page held by the caller, that object is emptied and filled again instead: its storage is warm
   already, while a fresh object of tens of megabytes costs a first touch of every one of its
   pages, several times the copy itself. */
inline Instance * NewPageDataSet(const Page & p, const std::vector<uint8_t> & pixels, Instance * reuse = nullptr) {
#define SET(attribute, value) AttributeProperty<Attribute(attribute)>.Set(o, value)
  Instance * o = reuse;
  if (o) {
    zovra::com::SerialBuffer::size.Set(o, 0);
    zovra::com::SerialBuffer::Of(o)->pos = 0;
    DICOMObject::Of(o)->explicitVR = p.explicitVR;
  } else {
    o = DICOMObject::Make(false, p.explicitVR);
    zovra::com::eInstance_IncRef(o);
  }
  /* Every text travels in the one character set that carries all of them, declared first. */
  const std::string accession = "A42", description = "Scanned pages";
  const zovra::dicom::CharacterSet set =
      zovra::dicom::ChooseCharacterSet({accession, description, p.name, p.patientID});
  auto text = [set](const std::string & t) { return zovra::dicom::EncodeText(t, set); };
  zovra::dicom::AddSpecificCharacterSet(o, set);
  const zovra::sys::Date date{2024, zovra::sys::march, 15};
  zovra::sys::DateTime time{};
  time.year = 2024, time.month = zovra::sys::march, time.day = 15, time.hour = 10, time.minute = 20, time.second = 30;
  SET("imageType", "ORIGINAL\\SECONDARY");
  SET("imgSOPClassUID", SECONDARY_CAPTURE);
  SET("imgInstUID", p.instanceUID.c_str());
  SET("studyDate", date);
  SET("seriesDate", date);
  SET("acquisitionDate", date);
  SET("studyTime", time);
  SET("accessionNumber", text(accession).c_str());
  SET("modality", "OT");
  SET("conversionType", "SI");
  /* Type 2 of the Secondary Capture image, unknown for a paper page: present and empty. */
  SET("referringPhysician", "");
  SET("studyDescription", text(description).c_str());
  SET("patientName", text(p.name).c_str());
  SET("patientID", text(p.patientID).c_str());
  SET("patientBirthDate", (zovra::sys::Date{1970, zovra::sys::january, 2}));
  SET("patientSex", "F");
  SET("studyInstUID", p.studyUID.c_str());
  SET("seriesInstUID", p.seriesUID.c_str());
  SET("studyID", p.studyID.c_str());
  SET("seriesNumber", 1);
  SET("instanceNumber", 1);
  /* Patient Orientation (Type 2) and Laterality (Type 2C), unknown for a paper page. */
  DICOMObject::AddCS(o, 0x0020, 0x0020, "");
  DICOMObject::AddCS(o, 0x0020, 0x0060, "");
  SET("samplesPerPixel", (uint16_t)3);
  SET("photometricInterpretation", "RGB");
  SET("planarConfiguration", (uint16_t)0);
  SET("numberOfFrames", 1);
  SET("rows", (uint16_t)p.rows);
  SET("columns", (uint16_t)p.columns);
  SET("bitsAllocated", (uint16_t)8);
  SET("bitsStored", (uint16_t)8);
  SET("highBit", (uint16_t)7);
  SET("pixelRepresentation", (uint16_t)0);
  SET("lossyImageCompression", "01");
  SET("pixelData", (const uint8_t *)pixels.data());
#undef SET
  return o;
}

/* An explicit-VR little-endian element of the file meta group. */
inline void MetaElement(std::vector<uint8_t> & out, uint16_t element, const char * vr, std::vector<uint8_t> value) {
  if (value.size() % 2) value.push_back(vr[0] == 'U' ? 0 : ' ');
  const uint32_t n = (uint32_t)value.size();
  out.insert(out.end(), {2, 0, (uint8_t)element, (uint8_t)(element >> 8), (uint8_t)vr[0], (uint8_t)vr[1]});
  if (vr[0] == 'O')
    out.insert(out.end(), {0, 0, (uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)});
  else
    out.insert(out.end(), {(uint8_t)n, (uint8_t)(n >> 8)});
  out.insert(out.end(), value.begin(), value.end());
}

inline std::vector<uint8_t> Text(const std::string & s) { return std::vector<uint8_t>(s.begin(), s.end()); }

/* Writes the data set as a PS3.10 file; false when the file cannot be written. */
inline bool WritePartTen(const char * fileName, const Page & p, Instance * dataSet) {
  std::vector<uint8_t> group;
  MetaElement(group, 0x0001, "OB", {0, 1});
  MetaElement(group, 0x0002, "UI", Text(SECONDARY_CAPTURE));
  MetaElement(group, 0x0003, "UI", Text(p.instanceUID));
  MetaElement(group, 0x0010, "UI", Text(p.explicitVR ? "1.2.840.10008.1.2.1" : "1.2.840.10008.1.2"));
  MetaElement(group, 0x0012, "UI", Text("1.2.276.0.7230010.3.0.3.5.4"));
  MetaElement(group, 0x0013, "SH", Text("ZOVRA_DICOM_101"));
  std::vector<uint8_t> head(128, 0);
  head.insert(head.end(), {'D', 'I', 'C', 'M'});
  const uint32_t n = (uint32_t)group.size();
  MetaElement(head, 0x0000, "UL", {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)});
  head.insert(head.end(), group.begin(), group.end());
  FILE * out = fopen(fileName, "wb");
  if (!out) return false;
  bool ok = fwrite(head.data(), 1, head.size(), out) == head.size();
  const size_t count = DICOMObject::Count(dataSet);
  ok = fwrite(DICOMObject::Bytes(dataSet), 1, count, out) == count && ok;
  return fclose(out) == 0 && ok;
}

}  // namespace dicomtool
