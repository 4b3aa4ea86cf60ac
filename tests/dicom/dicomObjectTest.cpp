/* The element codec of DICOMObject: byte-exact encodings, the walk over nested and long-form
 * elements, value decoding, and the attribute properties. */
#include "tests/dicom/dicomFixture.h"

using namespace zovra::com;
using namespace zovra::dicom;
using zovra::sys::Date;
using zovra::sys::DateTime;

// Each object made through Object gets one extra reference, recorded in `made` and dropped in
// TearDown, so a test can make many objects and stop early on a failed ASSERT without releasing
// each one.
class DicomObjectTest : public DicomFixture {
 protected:
  Instance * Object(bool command = false, bool explicitVR = false) {
    Instance * o = Held(DICOMObject::Make(command, explicitVR));
    made.push_back(o);
    return o;
  }
  /* An object holding exactly `bytes`. */
  Instance * Holding(const Bytes & bytes, bool explicitVR) {
    // Writes the given bytes straight into an empty object, skipping the Add methods, so
    // hand-built and malformed encodings reach the readers exactly as written.
    Instance * o = Object(false, explicitVR);
    SerialBuffer_WriteData(o, bytes.data(), (uint)bytes.size());
    return o;
  }
  void TearDown() override {
    // Releases every reference taken by Object before the fixture's own TearDown runs.
    for (Instance * o : made) eInstance_DecRef(o);
    DicomFixture::TearDown();
  }
  std::vector<Instance *> made;
};

/* The C-ECHO-RQ command set: group length 56 over 68 bytes in all. */
TEST_F(DicomObjectTest, EchoCommandSetIsByteExact) {
  // A command set in implicit VR: each element is a 4-byte tag, a 4-byte little-endian length and
  // the value, and the object keeps a (0000,0000) UL group length at its start.
  Instance * c = Object(true);
  DICOMObject::AddUI(c, 0x0000, 0x0002, "1.2.840.10008.1.1");
  // After one element the group length is 26: an 8-byte header plus the 17-character UID padded
  // with a NUL to 18.
  EXPECT_EQ(BytesOf(c),
            Join({{0, 0, 0, 0, 4, 0, 0, 0, 26, 0, 0, 0}, {0, 0, 2, 0, 18, 0, 0, 0}, "1.2.840.10008.1.1", {0}}));
  DICOMObject::AddUS(c, 0x0000, 0x0100, 0x0030);
  DICOMObject::AddUS(c, 0x0000, 0x0110, 1);
  DICOMObject::AddUS(c, 0x0000, 0x0800, 0x0101);
  // Each US element adds 10 bytes (8 header, 2 value), so the group length grows from 26 to 26 +
  // 30 = 56, and the 12-byte group length element brings the total to 68.
  const Bytes expected = Join({{0, 0, 0, 0, 4, 0, 0, 0, 56, 0, 0, 0},
                               {0, 0, 2, 0, 18, 0, 0, 0},
                               "1.2.840.10008.1.1",
                               {0},
                               {0, 0, 0, 1, 2, 0, 0, 0, 0x30, 0},
                               {0, 0, 0x10, 1, 2, 0, 0, 0, 1, 0},
                               {0, 0, 0, 8, 2, 0, 0, 0, 1, 1}});
  EXPECT_EQ(BytesOf(c), expected);
  EXPECT_EQ(expected.size(), 68u);
  EXPECT_EQ(DICOMObject::GetUL(c, 0, 0), 56u);
  EXPECT_EQ(DICOMObject::GetUS(c, 0, 0x0100), 0x30);
}

/* Strings are padded to even length: NUL for UI, space for the others. */
TEST_F(DicomObjectTest, StringsArePaddedByTheirVR) {
  // Implicit headers are tag plus a 4-byte length; explicit short-form headers are tag, two VR
  // letters and a 2-byte length.
  const struct {
    const char * vr;
    const char * value;
    bool explicitVR;
    Bytes expected;
  } cases[] = {
      {"CS", "F", false, Join({{0x10, 0, 0x40, 0, 2, 0, 0, 0}, "F "})},
      {"UI", "1.2.3", false, Join({{0x10, 0, 0x40, 0, 6, 0, 0, 0}, "1.2.3", {0}})},
      {"LO", "AB", false, Join({{0x10, 0, 0x40, 0, 2, 0, 0, 0}, "AB"})},
      {"PN", "", false, Join({{0x10, 0, 0x40, 0, 0, 0, 0, 0}})},
      {"CS", "F", true, Join({{0x10, 0, 0x40, 0}, "CS", {2, 0}, "F "})},
      {"UI", "1.2.3", true, Join({{0x10, 0, 0x40, 0}, "UI", {6, 0}, "1.2.3", {0}})},
  };
  // Each case gets its own object, so its bytes hold exactly one element.
  for (const auto & c : cases) {
    Instance * o = Object(false, c.explicitVR);
    DICOMObject::AddString(o, 0x0010, 0x0040, c.vr, c.value);
    EXPECT_EQ(BytesOf(o), c.expected) << c.vr << " " << c.value;
  }
  Instance * o = Object();
  DICOMObject::AddCS(o, 0x0010, 0x0040, "F");
  // The CS reader trims the space added as padding, so "F " reads back as "F".
  EXPECT_EQ(Take(DICOMObject::GetCS(o, 0x0010, 0x0040)), "F");
}

/* In explicit VR every long-form VR gets the 12-byte header the reader expects, and a value too
   long for a short form is left out rather than written with a cut length. */
TEST_F(DicomObjectTest, ExplicitHeadersAgreeWithTheReader) {
  // UT is a long-form VR and gets tag, VR, two zero bytes and a 4-byte length. "long text" has 9
  // characters and is padded to 10. The 70000-byte LO cannot fit a 16-bit length, so it is
  // dropped, and the US adds 10 bytes: 12 + 10 + 10 in all.
  Instance * o = Object(false, true);
  DICOMObject::AddString(o, 0x0008, 0x0119, "UT", "long text");
  DICOMObject::AddString(o, 0x0010, 0x0020, "LO", std::string(70000, 'x').c_str());
  DICOMObject::AddUS(o, 0x0028, 0x0010, 480);
  const Bytes bytes = BytesOf(o);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), Join({{0x08, 0, 0x19, 0x01}, "UT", {0, 0, 10, 0, 0, 0}}));
  EXPECT_EQ(bytes.size(), 12u + 10u + 10u);
  EXPECT_EQ(DICOMObject::GetUS(o, 0x0028, 0x0010), 480);
  // A missing LO reads as an empty text, not null; Take would have turned null into "(null)".
  EXPECT_EQ(Take(DICOMObject::GetLO(o, 0x0010, 0x0020)), "");
}

TEST_F(DicomObjectTest, NumbersAndPixelDataInExplicitVR) {
  Instance * o = Object(false, true);
  DICOMObject::AddUS(o, 0x0028, 0x0010, 480);
  // 480 is 0x01E0, stored low byte first as E0 01.
  EXPECT_EQ(BytesOf(o), Join({{0x28, 0, 0x10, 0}, "US", {2, 0, 0xE0, 0x01}}));

  /* OW takes the long form and rows x columns x 3 bytes, plus one when both are odd. */
  const struct {
    // Worked lengths: 3 x 5 x 3 = 45 is odd and becomes 46; 2 x 5 x 3 = 30; 4 x 4 x 3 = 48; a zero
    // row count gives 0.
    uint16 rows, columns;
    uint length;
  } sizes[] = {{3, 5, 46}, {2, 5, 30}, {4, 4, 48}, {0, 7, 0}};
  for (const auto & s : sizes) {
    Instance * image = Object(false, true);
    DICOMObject::AddUS(image, 0x0028, 0x0010, s.rows);
    DICOMObject::AddUS(image, 0x0028, 0x0011, s.columns);
    // The buffer is one byte longer than the expected length, so no case makes AddOW read past it.
    std::vector<uint8_t> pixels(s.length + 1, 0xAB);
    DICOMObject::AddOW(image, 0x7FE0, 0x0010, pixels.data());
    const Bytes bytes = BytesOf(image);
    // The two US elements take 20 bytes, so the OW header sits at offsets 20 to 31 and the pixels
    // follow.
    ASSERT_EQ(bytes.size(), 20u + 12u + s.length);
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 32),
              Join({{0xE0, 0x7F, 0x10, 0}, "OW", {0, 0}, {(int)(s.length & 0xFF), (int)(s.length >> 8), 0, 0}}));
    const byte * read = DICOMObject::GetOW(image, 0x7FE0, 0x0010);
    ASSERT_NE(read, nullptr);
    // GetOW answers a pointer into the object's own bytes, just past the 12-byte header, rather
    // than a copy.
    EXPECT_EQ(read, DICOMObject::Bytes(image) + 32);
  }
}

TEST_F(DicomObjectTest, DatesAndTimes) {
  const struct {
    Date date;
    const char * text;
  } dates[] = {{{2024, zovra::sys::march, 7}, "20240307"},
               {{0, zovra::sys::march, 7}, ""},
               {{2024, zovra::sys::march, 0}, ""},
               {{1999, zovra::sys::december, 31}, "19991231"}};
  // A date with year 0 or day 0 is written with an empty value and length 0, and reading it back
  // gives year and day 0.
  for (const auto & d : dates) {
    Instance * o = Object();
    DICOMObject::AddDA(o, 0x0008, 0x0020, &d.date);
    EXPECT_EQ(BytesOf(o), Join({{8, 0, 0x20, 0, (int)strlen(d.text), 0, 0, 0}, d.text}));
    const Date back = DICOMObject::GetDA(o, 0x0008, 0x0020);
    EXPECT_EQ(back.year, *d.text ? d.date.year : 0);
    EXPECT_EQ(back.day, *d.text ? d.date.day : 0);
  }

  // A time with day 0 is written empty. With day 1 it becomes "090507.0000", 11 characters padded
  // with a space to 12, and reading it back gives day 1 again.
  DateTime noDay{};
  noDay.hour = 9, noDay.minute = 5, noDay.second = 7;
  DateTime time = noDay;
  time.day = 1;
  Instance * o = Object();
  DICOMObject::AddTM(o, 0x0008, 0x0030, &noDay);
  DICOMObject::AddTM(o, 0x0008, 0x0031, &time);
  EXPECT_EQ(BytesOf(o), Join({{8, 0, 0x30, 0, 0, 0, 0, 0}, {8, 0, 0x31, 0, 12, 0, 0, 0}, "090507.0000 "}));
  const DateTime back = DICOMObject::GetTM(o, 0x0008, 0x0031);
  EXPECT_EQ(back.hour, 9);
  EXPECT_EQ(back.minute, 5);
  EXPECT_EQ(back.second, 7);
  EXPECT_EQ(back.day, 1);

  /* Too short to be a date or a time: everything 0. */
  Instance * shortValues =
      Holding(Join({{8, 0, 0x20, 0, 7, 0, 0, 0}, "2024030", {8, 0, 0x30, 0, 4, 0, 0, 0}, "1430"}), false);
  // "2024030" has 7 characters and "1430" has 4. Both are refused as too short, and the sums check
  // that every field is 0 at once.
  const Date d = DICOMObject::GetDA(shortValues, 8, 0x20);
  EXPECT_EQ(d.year + (int)d.month + d.day, 0);
  const DateTime t = DICOMObject::GetTM(shortValues, 8, 0x30);
  EXPECT_EQ(t.hour + t.minute + t.second + t.day, 0);
}

TEST_F(DicomObjectTest, TextAndNumberValuesRead) {
  // Hand-built implicit values: a leading space before -42, twelve nines (more than INT32_MAX), a
  // 70-character LO, a DS with trailing spaces, and a UID of 8 bytes ending NUL, space, NUL.
  Instance * o = Holding(Join({{0x20, 0, 0x11, 0, 4, 0, 0, 0},
                               " -42",
                               {0x20, 0, 0x13, 0, 12, 0, 0, 0},
                               "999999999999",
                               {0x10, 0, 0x10, 0, 70, 0, 0, 0},
                               std::string(70, 'N'),
                               {0x10, 0, 0x30, 0, 6, 0, 0, 0},
                               "70.5  ",
                               {0x20, 0, 0x0D, 0, 8, 0, 0, 0},
                               "1.2.3",
                               {0, ' ', 0}}),
                         false);
  EXPECT_EQ(DICOMObject::GetIS(o, 0x20, 0x11), -42);
  EXPECT_EQ(DICOMObject::GetIS(o, 0x20, 0x13), INT32_MAX); /* saturates */
  // The LO reader caps its copy at 64 characters, so 70 N's come back as 64.
  EXPECT_EQ(Take(DICOMObject::GetLO(o, 0x10, 0x10)), std::string(64, 'N'));
  EXPECT_FLOAT_EQ(DICOMObject::GetDS(o, 0x10, 0x30), 70.5f);
  /* Trailing NULs and spaces both go from a UID. */
  EXPECT_EQ(Take(DICOMObject::GetUI(o, 0x20, 0x0D)), "1.2.3");
  // A missing UI reads as null, while a missing LO reads as "" and a missing US as 0.
  EXPECT_EQ(DICOMObject::GetUI(o, 0x20, 0x0E), nullptr);
  EXPECT_EQ(Take(DICOMObject::GetLO(o, 0x10, 0x20)), "");
  EXPECT_EQ(DICOMObject::GetUS(o, 0x28, 0x10), 0);

  const struct {
    const char * a;
    const char * b;
    bool equal;
  } uids[] = {{"1.2.3", "1.2.3", true},   {"1.2.3", "1.2.3 ", true}, {"1.2.3\0", "1.2.3", true},
              {"1.2.3", "1.2.34", false}, {nullptr, "1.2", false},   {nullptr, nullptr, true}};
  // UIDsEqual ignores trailing spaces and NULs, counts "1.2.3" and "1.2.34" as different, and
  // treats null as equal only to null. The "1.2.3\0" literal already ends at its first NUL.
  for (const auto & u : uids) EXPECT_EQ(UIDsEqual(u.a, u.b), u.equal) << (u.a ? u.a : "null");
}

/* A UID is at most 64 characters, its padding aside: a peer's longer value is no UID and is
   never copied, neither whole nor cut to another UID. */
TEST_F(DicomObjectTest, UIDsLongerThanAUIDAreRefused) {
  // "1." plus 62 digits gives 64 characters, the longest accepted. The cases add padding (accepted
  // and trimmed), one more digit (refused) and about 4000 digits (refused).
  const std::string longest = "1." + std::string(62, '2');
  const struct {
    std::string value;
    const char * read; /* null: refused */
  } cases[] = {
      {longest, longest.c_str()},
      {longest + std::string(1, '\0') + " ", longest.c_str()},
      {longest + "3 ", nullptr},
      {"1." + std::string(4000, '9'), nullptr},
  };
  for (const auto & c : cases) {
    const unsigned n = (unsigned)c.value.size();
    // Each length fits in 16 bits (4002 is 0x0FA2), so only the two low bytes of the 4-byte length
    // are set.
    Instance * o = Holding(Join({{0x08, 0, 0x18, 0, (int)(n & 0xFF), (int)(n >> 8), 0, 0}, Piece(c.value)}), false);
    char * uid = DICOMObject::GetUI(o, 0x0008, 0x0018);
    if (c.read)
      EXPECT_EQ(Take(uid), c.read) << n;
    else
      EXPECT_EQ(uid, nullptr) << n;
  }
}

/* Elements inside sequences are never found, whichever length forms they use; the same tag
   after the sequence is. */
TEST_F(DicomObjectTest, FindElementSkipsNestedElements) {
  // Covers all four pairings of implicit or explicit VR with defined or undefined item lengths.
  for (bool explicitVR : {false, true}) {
    for (bool undefinedItems : {false, true}) {
      Instance * inner = DICOMObject::Make(false, explicitVR);
      DICOMObject::AddLO(inner, 0x0010, 0x0020, "inside");
      Instance * list = eInstance_New(eSystem_FindClass(app, "zovra::com::List<DICOMObject>"));
      Container::Add(list, Element_FromPointer(inner));
      Instance * o = Object(false, explicitVR);
      if (undefinedItems)
        DICOMObject::AddSQUndef(o, 0x0040, 0x0100, list);
      else
        DICOMObject::AddSQ(o, 0x0040, 0x0100, list);
      // Adding the list to a sequence leaves the list empty, so releasing it afterwards is the
      // only cleanup it needs.
      EXPECT_EQ(Container::GetCount(list), 0);
      eInstance_DecRef(list);
      // Searching from the object's first byte steps over the whole sequence, so the element
      // inside the item is not found.
      EXPECT_EQ(DICOMObject::FindElement(o, DICOMObject::Bytes(o), 0x0010, 0x0020), nullptr);
      DICOMObject::AddLO(o, 0x0010, 0x0020, "after");
      EXPECT_EQ(Take(DICOMObject::GetLO(o, 0x0010, 0x0020)), "after") << explicitVR << undefinedItems;

      // GetSQ builds a new list of item objects. The caller must Free it and drop its reference,
      // as done below.
      Instance * items = DICOMObject::GetSQ(o, 0x0040, 0x0100);
      ASSERT_NE(items, nullptr);
      ASSERT_EQ(Container::GetCount(items), 1);
      Instance * item = static_cast<Instance *>(Element_Pointer(Container::GetData(items, Container::GetFirst(items))));
      EXPECT_EQ(Take(DICOMObject::GetLO(item, 0x0010, 0x0020)), "inside");
      // A decoded item takes the VR form of the object it was read from.
      EXPECT_EQ(DICOMObject::Of(item)->explicitVR, (bool32)explicitVR);
      Container::Free(items);
      eInstance_DecRef(items);
    }
  }
  EXPECT_EQ(DICOMObject::GetSQ(Object(), 0x0040, 0x0100), nullptr);
}

/* An undefined-length sequence whose items have defined lengths: the item's element is not
   found, and an element with the same tag after the sequence is. */
TEST_F(DicomObjectTest, UndefinedSequenceWithDefinedItems) {
  // An undefined-length sequence holds one item of length 12 (an 8-byte header and "IN  "), then
  // the E0DD delimiter, then the same tag with "OUT ".
  Instance * o = Holding(Join({{0x40, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF},
                               {0xFE, 0xFF, 0, 0xE0, 12, 0, 0, 0},
                               {0x10, 0, 0x20, 0, 4, 0, 0, 0},
                               "IN  ",
                               {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0},
                               {0x10, 0, 0x20, 0, 4, 0, 0, 0},
                               "OUT "}),
                         false);
  EXPECT_EQ(Take(DICOMObject::GetLO(o, 0x10, 0x20)), "OUT");
}

/* Explicit-VR elements with any long-form VR are stepped over whole, so bytes inside them that
   look like elements do not derail the walk. */
TEST_F(DicomObjectTest, EveryLongFormVRIsStepped) {
  /* A value that reads as a (0010,0020) element if taken for headers. */
  const Bytes decoy = Join({{0x10, 0, 0x20, 0}, "LO", {4, 0}, "BAD "});
  for (const char * vr : {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"}) {
    // The SQ value is left empty, and every other VR carries the 12-byte decoy as its value.
    const Bytes value = std::string(vr) == "SQ" ? Bytes() : decoy;
    Instance * o = Holding(Join({{0x09, 0, 0x10, 0},
                                 vr,
                                 {0, 0, (int)value.size(), 0, 0, 0},
                                 value,
                                 {0x10, 0, 0x20, 0},
                                 "LO",
                                 {4, 0},
                                 "GOOD"}),
                           true);
    EXPECT_EQ(Take(DICOMObject::GetLO(o, 0x10, 0x20)), "GOOD") << vr;
  }
  ExplicitHeader::Data longForm{0x7FE0, 0x10, {'U', 'T'}, 0, 100};
  ExplicitHeader::Data shortForm{0x10, 0x10, {'P', 'N'}, 6, 0};
  // For the long-form UT the length is the fifth field plus 4 (100 gives 104). The short-form PN
  // answers its fourth field, 6, unchanged.
  EXPECT_EQ(GetExplicitLength(&longForm), 104u);
  EXPECT_EQ(GetExplicitLength(&shortForm), 6u);
}

/* Values cut short answer what is there, and no reader passes the object's end. */
TEST_F(DicomObjectTest, CutValuesStayInside) {
  // The PN declares 40 bytes but only 5 follow, and the reader returns those 5.
  Instance * o = Holding(Join({{0x10, 0, 0x10, 0, 40, 0, 0, 0}, "Short"}), false);
  EXPECT_EQ(Take(DICOMObject::GetPN(o, 0x10, 0x10)), "Short");
  Instance * pixels = Holding(Join({{0xE0, 0x7F, 0x10, 0}, "OW", {0, 0, 100, 0, 0, 0}, {1, 2, 3}}), true);
  // An OW declaring 100 bytes with only 3 present answers null rather than a pointer to a short
  // value.
  EXPECT_EQ(DICOMObject::GetOW(pixels, 0x7FE0, 0x10), nullptr);
  // An undefined-length sequence, then an undefined-length item, then a cut element header. GetSQ
  // still answers a list, empty, rather than null.
  Instance * sequence = Holding(Join({{0x40, 0, 0, 1},
                                      "SQ",
                                      {0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
                                      {0xFE, 0xFF, 0, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF},
                                      {0x10, 0, 0x20, 0}}),
                                true);
  Instance * items = DICOMObject::GetSQ(sequence, 0x40, 0x100);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(Container::GetCount(items), 0);
  Container::Free(items);
  eInstance_DecRef(items);
}

/* The attribute properties: typed setters that append, getters that read the first. */
TEST_F(DicomObjectTest, AttributePropertiesAppendAndRead) {
  // The attribute table holds 84 entries, each checked against the class registration at the end.
  EXPECT_EQ(attributeCount, 84u);
  Instance * o = Object();
  AttributeProperty<Attribute("patientID")>.Set(o, "P1");
  AttributeProperty<Attribute("patientID")>.Set(o, "P2");
  // Set appends a second element rather than replacing the first, and Get reads the first, as the
  // bytes below show.
  EXPECT_EQ(Take(AttributeProperty<Attribute("patientID")>.Get(o)), "P1");
  EXPECT_EQ(BytesOf(o), Join({{0x10, 0, 0x20, 0, 2, 0, 0, 0}, "P1", {0x10, 0, 0x20, 0, 2, 0, 0, 0}, "P2"}));
  // Absent attributes read as "" for texts, an all-zero date, and null for UIDs.
  EXPECT_EQ(Take(AttributeProperty<Attribute("patientSex")>.Get(o)), "");
  const Date none = AttributeProperty<Attribute("studyDate")>.Get(o);
  EXPECT_EQ(none.year + (int)none.month + none.day, 0);
  EXPECT_EQ(AttributeProperty<Attribute("studyInstUID")>.Get(o), nullptr);

  AttributeProperty<Attribute("studyDate")>.Set(o, Date{2024, zovra::sys::march, 7});
  AttributeProperty<Attribute("seriesNumber")>.Set(o, 12);
  AttributeProperty<Attribute("patientWeight")>.Set(o, 70.5f);
  AttributeProperty<Attribute("rows")>.Set(o, 1);
  AttributeProperty<Attribute("columns")>.Set(o, 1);
  const byte rgb[4] = {1, 2, 3, 0};
  // With 1 row and 1 column the pixel data is 1 x 1 x 3 = 3 bytes, odd, so 4 are taken, matching
  // rgb's size.
  AttributeProperty<Attribute("pixelData")>.Set(o, rgb);
  EXPECT_EQ(AttributeProperty<Attribute("studyDate")>.Get(o).day, 7);
  EXPECT_EQ(AttributeProperty<Attribute("seriesNumber")>.Get(o), 12);
  EXPECT_FLOAT_EQ(AttributeProperty<Attribute("patientWeight")>.Get(o), 70.5f);
  EXPECT_EQ(memcmp(AttributeProperty<Attribute("pixelData")>.Get(o), rgb, 4), 0);

  /* In a command set the group length is rewritten after every element. */
  Instance * command = Object(true);
  AttributeProperty<Attribute("groupLength")>.Set(command, 1234);
  AttributeProperty<Attribute("commandField")>.Set(command, 0x0030);
  // The 1234 written by hand is replaced once commandField is added: the group length becomes 10,
  // the size of the single US element.
  EXPECT_EQ(AttributeProperty<Attribute("groupLength")>.Get(command), 10u);

  /* Every property is registered on the class under its own name and type. */
  for (const AttributeEntry & a : attributes) {
    // Each table entry must be found on the class by its name, with its type string matching the
    // table.
    Property * p = eClass_FindProperty(DICOMObject::_class, a.name, app);
    ASSERT_NE(p, nullptr) << a.name;
    EXPECT_STREQ(p->dataTypeString, a.type) << a.name;
  }
}

/* The diagnostic dump: one line per element, '>' per nesting level, items numbered 1. */
TEST_F(DicomObjectTest, DumpShowsNesting) {
  // An undefined-length sequence holding one undefined-length item, closed by an item delimiter
  // (E00D) and a sequence delimiter (E0DD), between two plain elements.
  Instance * o = Holding(Join({{0x10, 0, 0x10, 0, 2, 0, 0, 0},
                               "AB",
                               {0x40, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF},
                               {0xFE, 0xFF, 0, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF},
                               {8, 0, 0, 1, 2, 0, 0, 0},
                               "CD",
                               {0xFE, 0xFF, 0x0D, 0xE0, 0, 0, 0, 0},
                               {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0},
                               {0x20, 0, 0x11, 0, 2, 0, 0, 0},
                               "1 "}),
                         false);
  testing::internal::CaptureStdout();
  DICOMObject::Dump(o);
  // Flushes stdout so the dump's buffered output is captured before it is read.
  fflush(stdout);
  // The delimiters print no line, 0xFFFFFFFF prints as -1, and the element inside the item gets
  // one '>'.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "(0x0010, 0x0010) 2\n(0x0040, 0x0100) -1\n>Item 1\n>(0x0008, 0x0100) 2\n(0x0020, 0x0011) 2\n");
}
