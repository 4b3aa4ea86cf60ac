/* The attribute properties of DICOMObject: one property per DICOM attribute the system builds or
 * reads, so that callers name attributes instead of tags and VRs.
 *
 * The table below is the class's property order. Each property's setter appends an element
 * through the typed adding method of its VR (setting twice appends twice; nothing is replaced)
 * and its getter answers the typed reading method's result for its tag. C++ code reaches a
 * property through AttributeProperty<Attribute("patientID")>.
 */
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "dicom/dicomObject.h"

namespace zovra::dicom {

/* How a property's value is added and read: the typed method family of its VR. */
enum class Kind { ul, us, text, ui, is, ds, da, tm, sq, ow };

struct AttributeEntry {
  const char * name;
  const char * type; /* the property's registered type text */
  uint16 group;
  uint16 element;
  const char * vr;
  Kind kind;
};

/* ORDER DICOMObject properties. */
inline constexpr AttributeEntry attributes[] = {
    {"groupLength", "uint32", 0x0000, 0x0000, "UL", Kind::ul},          /* Command Group Length */
    {"sopClassUID", "String", 0x0000, 0x0002, "UI", Kind::ui},          /* Affected SOP Class UID */
    {"commandField", "uint16", 0x0000, 0x0100, "US", Kind::us},         /* Command Field */
    {"msgID", "uint16", 0x0000, 0x0110, "US", Kind::us},                /* Message ID */
    {"msgIDResponded", "uint16", 0x0000, 0x0120, "US", Kind::us},       /* Message ID Being Responded To */
    {"priority", "uint16", 0x0000, 0x0700, "US", Kind::us},             /* Priority */
    {"dataSetType", "uint16", 0x0000, 0x0800, "US", Kind::us},          /* Command Data Set Type */
    {"status", "uint16", 0x0000, 0x0900, "US", Kind::us},               /* Status */
    {"sopInstUID", "String", 0x0000, 0x1000, "UI", Kind::ui},           /* Affected SOP Instance UID */
    {"moveOriginAET", "String", 0x0000, 0x1030, "AE", Kind::text},      /* Move Originator Application Entity Title */
    {"moveOriginMsgID", "uint16", 0x0000, 0x1031, "US", Kind::us},      /* Move Originator Message ID */
    {"characterSet", "String", 0x0008, 0x0005, "CS", Kind::text},       /* Specific Character Set */
    {"imageType", "String", 0x0008, 0x0008, "CS", Kind::text},          /* Image Type */
    {"imgSOPClassUID", "String", 0x0008, 0x0016, "UI", Kind::ui},       /* SOP Class UID */
    {"imgInstUID", "String", 0x0008, 0x0018, "UI", Kind::ui},           /* SOP Instance UID */
    {"studyDate", "zovra::sys::Date", 0x0008, 0x0020, "DA", Kind::da},  /* Study Date */
    {"seriesDate", "zovra::sys::Date", 0x0008, 0x0021, "DA", Kind::da}, /* Series Date */
    {"acquisitionDate", "zovra::sys::Date", 0x0008, 0x0022, "DA", Kind::da},   /* Acquisition Date */
    {"studyTime", "zovra::sys::DateTime", 0x0008, 0x0030, "TM", Kind::tm},     /* Study Time */
    {"accessionNumber", "String", 0x0008, 0x0050, "SH", Kind::text},           /* Accession Number */
    {"queryLevel", "String", 0x0008, 0x0052, "CS", Kind::text},                /* Query/Retrieve Level */
    {"retrieveAETitle", "String", 0x0008, 0x0054, "AE", Kind::text},           /* Retrieve AE Title */
    {"modality", "String", 0x0008, 0x0060, "CS", Kind::text},                  /* Modality */
    {"modalitiesInStudy", "String", 0x0008, 0x0061, "CS", Kind::text},         /* Modalities in Study */
    {"conversionType", "String", 0x0008, 0x0064, "CS", Kind::text},            /* Conversion Type */
    {"institutionName", "String", 0x0008, 0x0080, "LO", Kind::text},           /* Institution Name */
    {"referringPhysician", "String", 0x0008, 0x0090, "PN", Kind::text},        /* Referring Physician's Name */
    {"studyDescription", "String", 0x0008, 0x1030, "LO", Kind::text},          /* Study Description */
    {"performingPhysician", "String", 0x0008, 0x1050, "PN", Kind::text},       /* Performing Physician's Name */
    {"patientName", "String", 0x0010, 0x0010, "PN", Kind::text},               /* Patient's Name */
    {"patientID", "String", 0x0010, 0x0020, "LO", Kind::text},                 /* Patient ID */
    {"patientBirthDate", "zovra::sys::Date", 0x0010, 0x0030, "DA", Kind::da},  /* Patient's Birth Date */
    {"patientSex", "String", 0x0010, 0x0040, "CS", Kind::text},                /* Patient's Sex */
    {"patientWeight", "float", 0x0010, 0x1030, "DS", Kind::ds},                /* Patient's Weight */
    {"medicalAlerts", "String", 0x0010, 0x2000, "LO", Kind::text},             /* Medical Alerts */
    {"allergies", "String", 0x0010, 0x2110, "LO", Kind::text},                 /* Allergies */
    {"pregnancyStatus", "uint16", 0x0010, 0x21C0, "US", Kind::us},             /* Pregnancy Status */
    {"bodyPart", "String", 0x0018, 0x0015, "CS", Kind::text},                  /* Body Part Examined */
    {"studyInstUID", "String", 0x0020, 0x000D, "UI", Kind::ui},                /* Study Instance UID */
    {"seriesInstUID", "String", 0x0020, 0x000E, "UI", Kind::ui},               /* Series Instance UID */
    {"studyID", "String", 0x0020, 0x0010, "SH", Kind::text},                   /* Study ID */
    {"seriesNumber", "int", 0x0020, 0x0011, "IS", Kind::is},                   /* Series Number */
    {"instanceNumber", "int", 0x0020, 0x0013, "IS", Kind::is},                 /* Instance Number */
    {"numberOfStudyRelatedSeries", "int", 0x0020, 0x1206, "IS", Kind::is},     /* Number of Study Related Series */
    {"numberOfStudyRelatedInstances", "int", 0x0020, 0x1208, "IS", Kind::is},  /* Number of Study Related Instances */
    {"samplesPerPixel", "uint16", 0x0028, 0x0002, "US", Kind::us},             /* Samples per Pixel */
    {"photometricInterpretation", "String", 0x0028, 0x0004, "CS", Kind::text}, /* Photometric Interpretation */
    {"planarConfiguration", "uint16", 0x0028, 0x0006, "US", Kind::us},         /* Planar Configuration */
    {"numberOfFrames", "int", 0x0028, 0x0008, "IS", Kind::is},                 /* Number of Frames */
    {"rows", "uint16", 0x0028, 0x0010, "US", Kind::us},                        /* Rows */
    {"columns", "uint16", 0x0028, 0x0011, "US", Kind::us},                     /* Columns */
    {"bitsAllocated", "uint16", 0x0028, 0x0100, "US", Kind::us},               /* Bits Allocated */
    {"bitsStored", "uint16", 0x0028, 0x0101, "US", Kind::us},                  /* Bits Stored */
    {"highBit", "uint16", 0x0028, 0x0102, "US", Kind::us},                     /* High Bit */
    {"pixelRepresentation", "uint16", 0x0028, 0x0103, "US", Kind::us},         /* Pixel Representation */
    {"lossyImageCompression", "String", 0x0028, 0x2110, "CS", Kind::text},     /* Lossy Image Compression */
    {"requestingPhysician", "String", 0x0032, 0x1032, "PN", Kind::text},       /* Requesting Physician */
    {"requestingService", "String", 0x0032, 0x1033, "LO", Kind::text},         /* Requesting Service */
    {"requestedProcedureDescription", "String", 0x0032, 0x1060, "LO", Kind::text}, /* Requested Procedure Description */
    {"requestedProcedureCodeSequence", "zovra::com::Container<DICOMObject>", 0x0032, 0x1064, "SQ",
     Kind::sq},                                                             /* Requested Procedure Code Sequence */
    {"requestedContrastAgent", "String", 0x0032, 0x1070, "LO", Kind::text}, /* Requested Contrast Agent */
    {"admissionID", "String", 0x0038, 0x0010, "LO", Kind::text},            /* Admission ID */
    {"specialNeeds", "String", 0x0038, 0x0050, "LO", Kind::text},           /* Special Needs */
    {"currentPatientLocation", "String", 0x0038, 0x0300, "LO", Kind::text}, /* Current Patient Location */
    {"patientState", "String", 0x0038, 0x0500, "LO", Kind::text},           /* Patient State */
    {"schedProcStepSequence", "zovra::com::Container<DICOMObject>", 0x0040, 0x0100, "SQ",
     Kind::sq},                                                          /* Scheduled Procedure Step Sequence */
    {"scheduledStationAET", "String", 0x0040, 0x0001, "AE", Kind::text}, /* Scheduled Station AE Title */
    {"schedProcStepStartDate", "zovra::sys::Date", 0x0040, 0x0002, "DA",
     Kind::da}, /* Scheduled Procedure Step Start Date */
    {"schedProcStepStartTime", "zovra::sys::DateTime", 0x0040, 0x0003, "TM",
     Kind::tm}, /* Scheduled Procedure Step Start Time */
    {"schedPerformingPhysician", "String", 0x0040, 0x0006, "PN",
     Kind::text}, /* Scheduled Performing Physician's Name */
    {"schedProcStepDescription", "String", 0x0040, 0x0007, "LO", Kind::text}, /* Scheduled Procedure Step Description */
    {"schedProtocolCodeSequence", "zovra::com::Container<DICOMObject>", 0x0040, 0x0008, "SQ",
     Kind::sq},                                                                 /* Scheduled Protocol Code Sequence */
    {"schedProcStepID", "String", 0x0040, 0x0009, "SH", Kind::text},            /* Scheduled Procedure Step ID */
    {"schedStationName", "String", 0x0040, 0x0010, "SH", Kind::text},           /* Scheduled Station Name */
    {"schedProcStepLocation", "String", 0x0040, 0x0011, "SH", Kind::text},      /* Scheduled Procedure Step Location */
    {"preMedication", "String", 0x0040, 0x0012, "LO", Kind::text},              /* Pre-Medication */
    {"schedProcStepStatus", "String", 0x0040, 0x0020, "CS", Kind::text},        /* Scheduled Procedure Step Status */
    {"requestedProcedureID", "String", 0x0040, 0x1001, "SH", Kind::text},       /* Requested Procedure ID */
    {"requestedProcedurePriority", "String", 0x0040, 0x1003, "SH", Kind::text}, /* Requested Procedure Priority */
    {"patientTransportArrangements", "String", 0x0040, 0x1004, "LO", Kind::text}, /* Patient Transport Arrangements */
    {"placerOrderNumber", "String", 0x0040, 0x2016, "LO",
     Kind::text}, /* Placer Order Number / Imaging Service Request */
    {"fillerOrderNumber", "String", 0x0040, 0x2017, "LO",
     Kind::text}, /* Filler Order Number / Imaging Service Request */
    {"confidentialityConstraint", "String", 0x0040, 0x3001, "LO",
     Kind::text}, /* Confidentiality Constraint on Patient Data Description */
    {"pixelData", "byte *", 0x7FE0, 0x0010, "OW", Kind::ow}, /* Pixel Data */
};

inline constexpr size_t attributeCount = sizeof attributes / sizeof attributes[0];

/* The index of the attribute named `name` (a compile-time error when there is none). */
consteval size_t Attribute(const char * name) {
  for (size_t i = 0; i < attributeCount; i++)
    if (std::string_view(attributes[i].name) == name) return i;
  throw "no such attribute";
}

/* The C++ type of a property's value, by kind. */
template <Kind K>
struct KindValue;
template <>
struct KindValue<Kind::ul> {
  using Type = uint32;
};
template <>
struct KindValue<Kind::us> {
  using Type = uint16;
};
template <>
struct KindValue<Kind::text> {
  using Type = const char *;
};
template <>
struct KindValue<Kind::ui> {
  using Type = const char *;
};
template <>
struct KindValue<Kind::is> {
  using Type = int;
};
template <>
struct KindValue<Kind::ds> {
  using Type = float;
};
template <>
struct KindValue<Kind::da> {
  using Type = zovra::sys::Date;
};
template <>
struct KindValue<Kind::tm> {
  using Type = zovra::sys::DateTime;
};
template <>
struct KindValue<Kind::sq> {
  using Type = Instance *;
};
template <>
struct KindValue<Kind::ow> {
  using Type = const byte *;
};

template <size_t I>
using AttributeValue = typename KindValue<attributes[I].kind>::Type;

/* Dates and times are structure-valued properties; everything else passes by value. */
template <size_t I>
using AttributeRef = std::conditional_t<attributes[I].kind == Kind::da || attributes[I].kind == Kind::tm,
                                        StructPropertyRef<AttributeValue<I>>, PropertyRef<AttributeValue<I>>>;

/* The property of attribute I, resolved when DICOMObject is registered or resolved. */
template <size_t I>
inline AttributeRef<I> AttributeProperty{attributes[I].name, attributes[I].type};

}  // namespace zovra::dicom
