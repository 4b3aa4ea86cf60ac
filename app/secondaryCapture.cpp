/* The Secondary Capture data set of one queued page. */
#include "app/secondaryCapture.h"

#include <cstring>

#include "app/studyInfo.h"
#include "dicom/attributes.h"
#include "dicom/dicomObject.h"
#include "graphics/bitmap.h"
#include "object/serialization/serialization.h"

namespace zovra::app {

using zovra::dicom::Attribute;
using zovra::dicom::AttributeProperty;
using zovra::dicom::DICOMObject;

/* The most bytes of a patient name (the buffer of the name's display form). */
constexpr size_t MAX_PATIENT_NAME = 1023;

// Maps a null field to an empty string, so the concatenations and encodings below never read
// through a null pointer.
static std::string Text(const char * text) { return text ? text : ""; }

// Builds the patient name as Last^First, adding ^Middle only when a middle name is given, and cuts
// it to MAX_PATIENT_NAME bytes. It then picks one character set for all six texts and encodes each
// text with that set.
StudyValues StudyValuesOf(Instance * info, const char * addedUID) {
  const StudyInfo::Data * d = StudyInfo::Of(info);
  StudyValues v;
  std::string name = Text(d->lastName) + "^" + Text(d->firstName);
  if (d->middleName && d->middleName[0]) name += "^" + Text(d->middleName);
  if (name.size() > MAX_PATIENT_NAME) name.resize(MAX_PATIENT_NAME);
  // A sex of zero gives an empty string, because the terminator then comes first.
  const char sex[2] = {d->sex, 0};
  const std::string raw[] = {
      Text(d->accessionNumber), Text(d->modality), Text(d->description), name, Text(d->patientID), sex};
  // The set is chosen over all the texts together, so one Specific Character Set term covers every
  // value of the page.
  v.charset = zovra::dicom::ChooseCharacterSet({std::begin(raw), std::end(raw)});
  v.accessionNumber = zovra::dicom::EncodeText(raw[0], v.charset);
  v.modality = zovra::dicom::EncodeText(raw[1], v.charset);
  v.description = zovra::dicom::EncodeText(raw[2], v.charset);
  v.patientName = zovra::dicom::EncodeText(raw[3], v.charset);
  v.patientID = zovra::dicom::EncodeText(raw[4], v.charset);
  v.sex = zovra::dicom::EncodeText(raw[5], v.charset);
  v.studyUID = d->studyUID && d->studyUID[0] ? d->studyUID : Text(addedUID);
  /* A series of its own: the study's UID is not a series UID. */
  v.seriesUID = Text(addedUID) + ".0";
  // Here the month is stored 0 to 11 and is used unchanged. A zero year or day, or a month out of
  // range, leaves both the date and the time empty.
  if (d->year && d->day && d->month >= 0 && d->month <= 11) {
    v.studyDate = {d->year, (zovra::sys::Month)d->month, d->day};
    v.studyTime.year = d->year, v.studyTime.month = (zovra::sys::Month)d->month, v.studyTime.day = d->day;
    v.studyTime.hour = d->hour, v.studyTime.minute = d->minute, v.studyTime.second = d->second;
  }
  // The birth month is stored 1 to 12 and is shifted down to 0 to 11: a stored 3 becomes index 2.
  if (d->bdYear && d->bdDay && d->bdMonth >= 1 && d->bdMonth <= 12)
    v.birthDate = {d->bdYear, (zovra::sys::Month)(d->bdMonth - 1), d->bdDay};
  return v;
}

// Drops alpha and writes red, green and blue for each pixel. For example, p0 = 0xFF112233 puts
// bytes 11 22 33 first in out, with R1 as the fourth byte of w0.
void PixelsToRGB(const uint32 * pixels, size_t count, byte * out) {
  size_t c = 0;
  /* Four pixels make three little-endian words: R0 G0 B0 R1 | G1 B1 R2 G2 | B2 R3 G3 B3. */
  for (; c + 4 <= count; c += 4, out += 12) {
    const uint32 p0 = pixels[c], p1 = pixels[c + 1], p2 = pixels[c + 2], p3 = pixels[c + 3];
    const uint32 w0 = (p0 >> 16 & 0xFF) | (p0 & 0xFF00) | (p0 & 0xFF) << 16 | (p1 >> 16 & 0xFF) << 24;
    const uint32 w1 = (p1 >> 8 & 0xFF) | (p1 & 0xFF) << 8 | (p2 >> 16 & 0xFF) << 16 | (p2 >> 8 & 0xFF) << 24;
    const uint32 w2 = (p2 & 0xFF) | (p3 >> 16 & 0xFF) << 8 | (p3 & 0xFF00) << 8 | (p3 & 0xFF) << 24;
    memcpy(out, &w0, 4), memcpy(out + 4, &w1, 4), memcpy(out + 8, &w2, 4);
  }
  // Handles the last count % 4 pixels one byte at a time. With count 5, the loop above does one
  // group of four and this loop does one pixel.
  for (; c < count; c++, out += 3) {
    const uint32 p = pixels[c];
    out[0] = (byte)(p >> 16), out[1] = (byte)(p >> 8), out[2] = (byte)p;
  }
}

// The product is taken in 64 bits so large sizes do not overflow an int. A 3 x 3 page has 27
// bytes, padded to 28.
uint64 PixelDataLength(int width, int height) {
  const uint64 bytes = (uint64)width * (uint64)height * 3;
  return bytes + bytes % 2;
}

/* The bitmap's rows as R, G, B bytes, and the one byte that evens an odd length. */
static void PackPixels(Instance * bitmap, std::vector<byte> & pixels) {
  const zovra::gfx::Bitmap::Data * b = zovra::gfx::Bitmap::Of(bitmap);
  const size_t count = (size_t)b->width * (size_t)b->height * 3;
  // The buffer only grows and keeps one byte past the RGB bytes for the pad, so pages of the same
  // size reuse it without reallocating.
  if (pixels.size() < count + 1) pixels.resize(count + 1);
  byte * out = pixels.data();
  // The stride counts uint32 pixels, not bytes, because it is added to a uint32 pointer.
  for (int r = 0; r < b->height; r++, out += (size_t)b->width * 3)
    PixelsToRGB((const uint32 *)b->picture + (size_t)r * b->stride, (size_t)b->width, out);
  *out = 0;
}

// Zeroing the size and position empties the data set before anything is added. The calls run in
// ascending tag order, so a new attribute belongs where its tag falls.
void FillPageAttributes(Instance * o, bool explicitVR, const StudyValues & v, const char * imageUID, int instanceNumber,
                        int width, int height) {
#define SET(attribute, value) AttributeProperty<Attribute(attribute)>.Set(o, value)
  zovra::com::SerialBuffer::size.Set(o, 0);
  zovra::com::SerialBuffer::Of(o)->pos = 0;
  DICOMObject::Of(o)->explicitVR = explicitVR;
  // The character set element is added only when the chosen set has a term.
  if (const char * term = zovra::dicom::CharacterSetTerm(v.charset)) SET("characterSet", term);
  SET("imageType", "ORIGINAL\\SECONDARY");
  SET("imgSOPClassUID", SECONDARY_CAPTURE_SOP_CLASS);
  SET("imgInstUID", imageUID);
  SET("studyDate", v.studyDate);
  SET("seriesDate", v.studyDate);
  SET("acquisitionDate", v.studyDate);
  SET("studyTime", v.studyTime);
  SET("accessionNumber", v.accessionNumber.c_str());
  SET("modality", v.modality.c_str());
  SET("conversionType", "SI");
  SET("referringPhysician", "");
  SET("studyDescription", v.description.c_str());
  SET("patientName", v.patientName.c_str());
  SET("patientID", v.patientID.c_str());
  SET("patientBirthDate", v.birthDate);
  SET("patientSex", v.sex.c_str());
  SET("studyInstUID", v.studyUID.c_str());
  SET("seriesInstUID", v.seriesUID.c_str());
  SET("studyID", "1");
  SET("seriesNumber", 1);
  SET("instanceNumber", instanceNumber);
  DICOMObject::AddCS(o, 0x0020, 0x0020, ""); /* Patient Orientation, Type 2C: unknown */
  DICOMObject::AddCS(o, 0x0020, 0x0060, ""); /* Laterality, Type 2C: unknown */
  SET("samplesPerPixel", (uint16)3);
  SET("photometricInterpretation", "RGB");
  SET("planarConfiguration", (uint16)0);
  SET("numberOfFrames", 1);
  // Rows and columns are 16-bit, so a side over 65535 would not fit.
  SET("rows", (uint16)height);
  SET("columns", (uint16)width);
  SET("bitsAllocated", (uint16)8);
  SET("bitsStored", (uint16)8);
  SET("highBit", (uint16)7);
  SET("pixelRepresentation", (uint16)0);
  SET("lossyImageCompression", "01");
#undef SET
}

void FillPageDataSet(Instance * o, bool explicitVR, const StudyValues & v, const char * imageUID, int instanceNumber,
                     Instance * bitmap, std::vector<byte> & pixels) {
  const zovra::gfx::Bitmap::Data * b = zovra::gfx::Bitmap::Of(bitmap);
  // The attributes take the bitmap's own width and height. The pixels are then packed into the
  // caller's reused buffer and set as Pixel Data.
  FillPageAttributes(o, explicitVR, v, imageUID, instanceNumber, b->width, b->height);
  PackPixels(bitmap, pixels);
  AttributeProperty<Attribute("pixelData")>.Set(o, (const byte *)pixels.data());
}

}  // namespace zovra::app
