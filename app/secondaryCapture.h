/* The Secondary Capture data set of one queued page.
 *
 * What a study contributes (its texts in the data set's character set, its dates and UIDs) is
 * worked out once per study; each page then fills a data set from it. The sender's data set
 * holds the page's attributes only, its Pixel Data streamed from the page file after them
 * (pageStream.h); FillPageDataSet adds the pixels of a whole bitmap instead, for the files
 * `queuetool write` makes, in the storage of the previous page's data set: a fresh object of
 * tens of megabytes would touch every one of its memory pages first, which costs more than the
 * copy.
 */
#pragma once

#include <string>
#include <vector>

#include "object/form/runtime.h"
#include "dicom/characterSet.h"
#include "system/date.h"
#include "system/dateTime.h"

namespace zovra::app {

constexpr const char * SECONDARY_CAPTURE_SOP_CLASS = "1.2.840.10008.5.1.4.1.1.7";

/* The values of a study every page repeats, ready to be added. */
struct StudyValues {
  zovra::dicom::CharacterSet charset = zovra::dicom::CharacterSet::ascii;
  std::string accessionNumber, modality, description, patientName, patientID, sex;
  std::string studyUID, seriesUID;
  zovra::sys::Date studyDate{};     /* year 0: empty */
  zovra::sys::DateTime studyTime{}; /* day 0: empty */
  zovra::sys::Date birthDate{};     /* year 0: empty */
};

/* The tag and VR of the Pixel Data element, which follows every attribute of the page. */
constexpr uint16 PIXEL_DATA_GROUP = 0x7FE0, PIXEL_DATA_ELEMENT = 0x0010;
constexpr const char * PIXEL_DATA_VR = "OW";

/* `count` 0xAARRGGBB pixels as R, G, B bytes into `out` (3 x count bytes). */
void PixelsToRGB(const uint32 * pixels, size_t count, byte * out);
/* The bytes of the Pixel Data value of a `width` x `height` page: its RGB bytes, and a NUL that
   evens an odd count. */
uint64 PixelDataLength(int width, int height);

/* The values of the study whose record is `info` and whose "Added UID" is `addedUID`. */
StudyValues StudyValuesOf(Instance * info, const char * addedUID);

/* Fills `dataSet` (emptied first; its VR form set from `explicitVR`) with page `instanceNumber`
   of the study: the attributes in ascending tag order and the bitmap's pixels (pixelFormat888,
   at most 65535 a side) as RGB. `pixels` is the packing buffer, kept from page to page. The
   sender streams the pixels instead (pageStream.h); `queuetool write` makes files with this. */
/* Fills `dataSet` as FillPageDataSet does, all but the Pixel Data of the `width` x `height`
   page, which the caller adds or sends after it. */
void FillPageAttributes(Instance * dataSet, bool explicitVR, const StudyValues & study, const char * imageUID,
                        int instanceNumber, int width, int height);
void FillPageDataSet(Instance * dataSet, bool explicitVR, const StudyValues & study, const char * imageUID,
                     int instanceNumber, Instance * bitmap, std::vector<byte> & pixels);

}  // namespace zovra::app
