/* The Secondary Capture data set of one queued page.
 *
 * What a study contributes (its texts in the data set's character set, its dates and UIDs) is
 * worked out once per study; each page then fills a data set from it and the page's bitmap. A
 * page's data set of tens of megabytes is built in the storage of the previous page's: a fresh
 * object would touch every one of its memory pages first, which costs more than the copy.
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

/* The values of the study whose record is `info` and whose "Added UID" is `addedUID`. */
StudyValues StudyValuesOf(Instance * info, const char * addedUID);

/* Fills `dataSet` (emptied first; its VR form set from `explicitVR`) with page `instanceNumber`
   of the study: the attributes in ascending tag order and the bitmap's pixels (pixelFormat888,
   at most 65535 a side) as RGB. `pixels` is the packing buffer, kept from page to page. */
void FillPageDataSet(Instance * dataSet, bool explicitVR, const StudyValues & study, const char * imageUID,
                     int instanceNumber, Instance * bitmap, std::vector<byte> & pixels);

}  // namespace zovra::app
