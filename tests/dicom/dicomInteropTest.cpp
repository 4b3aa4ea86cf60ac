/* Interoperation: a Secondary Capture data set built with the attribute properties, written as a
 * PS3.10 file in both little-endian transfer syntaxes, for dcmdump to read outside Wine
 * (dcmdumpCheck.sh, the ctest test DcmdumpReadsOurDataSets). The preamble and the file meta
 * header are the test's own; the data set is the codec's. The values dcmdump must show are written
 * beside the files, one per line. */
#include <cstdio>

#include "tests/dicom/dicomFixture.h"

using namespace zovra::com;
using namespace zovra::dicom;

class DicomInteropTest : public DicomFixture {};

static const char * const secondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
static const char * const instanceUID = "1.2.826.0.1.3680043.9.7133.1.1";

/* An explicit-VR little-endian element of the file meta group. */
static void MetaElement(Bytes & out, uint16_t element, const char * vr, const Bytes & value) {
  const bool longForm = vr[0] == 'O';
  const uint n = (uint)value.size();
  Bytes header = {2, 0, (uint8_t)element, (uint8_t)(element >> 8), (uint8_t)vr[0], (uint8_t)vr[1]};
  if (longForm)
    header.insert(header.end(), {0, 0, (uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)});
  else
    header.insert(header.end(), {(uint8_t)n, (uint8_t)(n >> 8)});
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), value.begin(), value.end());
}

static Bytes Uid(const char * uid) {
  Bytes b(uid, uid + strlen(uid));
  if (b.size() % 2) b.push_back(0);
  return b;
}

/* The 128-byte preamble, "DICM" and the file meta group for `transferSyntax`. */
static Bytes PartTenHeader(const char * transferSyntax) {
  Bytes group;
  MetaElement(group, 0x0001, "OB", {0, 1});
  MetaElement(group, 0x0002, "UI", Uid(secondaryCapture));
  MetaElement(group, 0x0003, "UI", Uid(instanceUID));
  MetaElement(group, 0x0010, "UI", Uid(transferSyntax));
  MetaElement(group, 0x0012, "UI", Uid("1.2.276.0.7230010.3.0.3.5.4"));
  MetaElement(group, 0x0013, "SH", {'Z', 'O', 'V', 'R', 'A', '_', 'D', 'I', 'C', 'O', 'M', '_', '1', '0', '1', ' '});
  Bytes file(128, 0);
  file.insert(file.end(), {'D', 'I', 'C', 'M'});
  const uint n = (uint)group.size();
  MetaElement(file, 0x0000, "UL", {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)});
  file.insert(file.end(), group.begin(), group.end());
  return file;
}

template <size_t I, typename T>
static void Set(Instance * o, T value) {
  AttributeProperty<I>.Set(o, value);
}
#define SET(name, value) Set<Attribute(name)>(o, value)

/* The data set, attributes in ascending tag order. */
static Instance * SecondaryCapture(Application * app, bool explicitVR) {
  Instance * o = DICOMObject::Make(false, explicitVR);
  eInstance_IncRef(o);
  SET("characterSet", "ISO_IR 100");
  SET("imageType", "DERIVED\\SECONDARY");
  SET("imgSOPClassUID", secondaryCapture);
  SET("imgInstUID", instanceUID);
  SET("studyDate", (zovra::sys::Date{2024, zovra::sys::march, 7}));
  zovra::sys::DateTime time{};
  time.day = 1, time.hour = 9, time.minute = 5, time.second = 7;
  SET("studyTime", time);
  SET("accessionNumber", "A42");
  SET("modality", "OT");
  SET("conversionType", "DF");
  SET("referringPhysician", "Who^Doctor");
  SET("studyDescription", "Scanned pages");
  SET("patientName", "Doe^Jane");
  SET("patientID", "P123");
  SET("patientBirthDate", (zovra::sys::Date{1970, zovra::sys::january, 2}));
  SET("patientSex", "F");
  SET("patientWeight", 70.5f);
  SET("studyInstUID", "1.2.826.0.1.3680043.9.7133.2");
  SET("seriesInstUID", "1.2.826.0.1.3680043.9.7133.3");
  SET("studyID", "S1");
  SET("seriesNumber", 1);
  SET("instanceNumber", 3);
  SET("samplesPerPixel", (uint16)3);
  SET("photometricInterpretation", "RGB");
  SET("planarConfiguration", (uint16)0);
  SET("rows", (uint16)3);
  SET("columns", (uint16)5);
  SET("bitsAllocated", (uint16)8);
  SET("bitsStored", (uint16)8);
  SET("highBit", (uint16)7);
  SET("pixelRepresentation", (uint16)0);
  /* A code sequence with one item, in the data set's own syntax. */
  Instance * code = DICOMObject::Make(false, explicitVR);
  DICOMObject::AddSH(code, 0x0008, 0x0100, "PAPER");
  DICOMObject::AddSH(code, 0x0008, 0x0102, "LOCAL");
  DICOMObject::AddLO(code, 0x0008, 0x0104, "Scanned paper");
  Instance * items = eInstance_New(eSystem_FindClass(app, "zovra::com::List<DICOMObject>"));
  Container::Add(items, Element_FromPointer(code));
  SET("requestedProcedureCodeSequence", items);
  eInstance_DecRef(items);
  byte pixels[46];
  for (int i = 0; i < 46; i++) pixels[i] = (byte)(i * 5);
  SET("pixelData", (const byte *)pixels);
  return o;
}

TEST_F(DicomInteropTest, WritesSecondaryCaptureFiles) {
  const struct {
    const char * name;
    const char * transferSyntax;
    bool explicitVR;
  } files[] = {{"secondaryCapture-implicit.dcm", "1.2.840.10008.1.2", false},
               {"secondaryCapture-explicit.dcm", "1.2.840.10008.1.2.1", true}};
  for (const auto & f : files) {
    Instance * o = SecondaryCapture(app, f.explicitVR);
    /* What the codec wrote reads back through the properties. */
    EXPECT_EQ(Take(AttributeProperty<Attribute("patientName")>.Get(o)), "Doe^Jane");
    EXPECT_EQ(AttributeProperty<Attribute("columns")>.Get(o), 5);
    Instance * sequence = AttributeProperty<Attribute("requestedProcedureCodeSequence")>.Get(o);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(Container::GetCount(sequence), 1);
    Container::Free(sequence);
    eInstance_DecRef(sequence);

    Bytes file = PartTenHeader(f.transferSyntax);
    const Bytes dataSet = BytesOf(o);
    file.insert(file.end(), dataSet.begin(), dataSet.end());
    FILE * out = fopen(f.name, "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(fwrite(file.data(), 1, file.size(), out), file.size());
    fclose(out);
    eInstance_DecRef(o);
  }
  /* What dcmdump must show (its own spelling of the values). */
  FILE * expected = fopen("secondaryCapture-expected.txt", "wb");
  ASSERT_NE(expected, nullptr);
  fputs(
      "(0008,0016) UI =SecondaryCaptureImageStorage\n"
      "(0008,0020) DA [20240307]\n"
      "(0008,0030) TM [090507.0000]\n"
      "(0008,0064) CS [DF]\n"
      "(0008,0090) PN [Who^Doctor]\n"
      "(0010,0010) PN [Doe^Jane]\n"
      "(0010,0020) LO [P123]\n"
      "(0010,0030) DA [19700102]\n"
      "(0010,0040) CS [F]\n"
      "(0010,1030) DS [70.5]\n"
      "(0020,0011) IS [1]\n"
      "(0020,0013) IS [3]\n"
      "(0028,0004) CS [RGB]\n"
      "(0028,0010) US 3\n"
      "(0028,0011) US 5\n"
      "(0008,0100) SH [PAPER]\n"
      "(0008,0104) LO [Scanned paper]\n"
      "(7fe0,0010) OW 0500\\0f0a\n",
      expected);
  fclose(expected);
}
