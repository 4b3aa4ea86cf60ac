/* The UIDs a queued study gets, and the character set of its texts. */
#include <gtest/gtest.h>

#include <set>

#include "dicom/characterSet.h"
#include "app/queueUIDs.h"
#include "tests/common/fuzz.h"

using namespace zovra::app;

namespace {

zovra::sys::DateTime At(int year, int month, int day, int hour, int minute, int second) {
  zovra::sys::DateTime t{};
  t.year = year, t.month = (zovra::sys::Month)(month - 1), t.day = day, t.hour = hour, t.minute = minute,
  t.second = second;
  return t;
}

TEST(QueueUIDs, AddedUIDsHaveNoLeadingZeroInAnyComponent) {
  const struct {
    zovra::sys::DateTime time;
    int milliseconds;
    const char * expected;
  } cases[] = {
      {At(2021, 3, 2, 9, 30, 5), 17, "1.1.2.3.5.8.13.21.34.55.77.20210302.93005.17"},
      {At(2021, 3, 2, 0, 30, 5), 0, "1.1.2.3.5.8.13.21.34.55.77.20210302.3005.0"},
      {At(2021, 12, 31, 0, 0, 7), 999, "1.1.2.3.5.8.13.21.34.55.77.20211231.7.999"},
      {At(2021, 12, 31, 23, 59, 59), 1, "1.1.2.3.5.8.13.21.34.55.77.20211231.235959.1"},
  };
  for (const auto & c : cases) {
    char uid[UID_SIZE];
    FormatAddedUID(uid, 77, c.time, c.milliseconds);
    EXPECT_STREQ(uid, c.expected);
  }
  char uid[UID_SIZE], image[UID_SIZE];
  FormatAddedUID(uid, 4294967295u, At(2021, 12, 31, 23, 59, 59), 999);
  FormatImageUID(image, uid, 65535);
  EXPECT_STREQ(image, "1.1.2.3.5.8.13.21.34.55.4294967295.20211231.235959.999.65535");
  EXPECT_LE(strlen(image), 64u);
}

/* The moments only rise: the same millisecond twice, or a clock set back, take the last moment
   with a count one higher; a later clock is taken as it is. */
TEST(QueueUIDs, TheMomentsOnlyRise) {
  auto moment = [](int year, int hour, int minute, int second, int milliseconds) {
    return UIDTime{At(year, 1, 2, hour, minute, second), milliseconds};
  };
  const struct {
    UIDTime now;
    const char * expected; /* the moment's time and count, as the UID carries them */
  } cases[] = {
      {moment(2090, 9, 30, 5, 17), "93005.17"},
      {moment(2090, 9, 30, 5, 17), "93005.18"}, /* the same millisecond */
      {moment(2090, 9, 30, 5, 17), "93005.19"},
      {moment(2090, 9, 30, 5, 18), "93005.20"},  /* the clock's next is taken already */
      {moment(2090, 9, 30, 4, 999), "93005.21"}, /* the clock set back */
      {moment(2090, 9, 30, 5, 999), "93005.999"},
      {moment(2090, 9, 30, 5, 999), "93005.1000"}, /* past 999 rather than repeat */
      {moment(2090, 9, 30, 6, 0), "93006.0"},
      {moment(2090, 10, 0, 0, 3), "100000.3"},
  };
  std::set<std::string> uids;
  UIDTime last{};
  for (const auto & c : cases) {
    const UIDTime t = NextUIDTime(c.now, uids.empty() ? nullptr : &last);
    last = t;
    char uid[UID_SIZE];
    FormatAddedUID(uid, 77, t.time, t.milliseconds);
    EXPECT_EQ(std::string(uid), std::string("1.1.2.3.5.8.13.21.34.55.77.20900102.") + c.expected);
    EXPECT_TRUE(uids.insert(uid).second) << uid;
  }
}

/* A count at its highest goes on in the next second, the date carried when it must. */
TEST(QueueUIDs, PastTheHighestCountTheNextSecondIsTaken) {
  const struct {
    UIDTime last;
    const char * expected;
  } cases[] = {
      {{At(2090, 1, 2, 9, 30, 5), MAX_UID_COUNT - 1}, "20900102.93005.99999"},
      {{At(2090, 1, 2, 9, 30, 5), MAX_UID_COUNT}, "20900102.93006.0"},
      {{At(2090, 12, 31, 23, 59, 59), MAX_UID_COUNT}, "20910101.0.0"},
      {{At(2092, 2, 28, 23, 59, 59), MAX_UID_COUNT}, "20920229.0.0"},
  };
  for (const auto & c : cases) {
    const UIDTime t = NextUIDTime(UIDTime{At(2001, 1, 1, 0, 0, 0), 0}, &c.last);
    char uid[UID_SIZE];
    FormatAddedUID(uid, 77, t.time, t.milliseconds);
    EXPECT_EQ(std::string(uid), std::string("1.1.2.3.5.8.13.21.34.55.77.") + c.expected);
  }
}

/* The last UID issued comes back from the queue database: only a text FormatAddedUID makes reads
   as a moment, and it reads as the moment that made it. */
TEST(QueueUIDs, AddedUIDTimeReadsOnlyWhatFormatAddedUIDMakes) {
  const struct {
    const char * uid;
    bool read;
  } cases[] = {
      {"1.1.2.3.5.8.13.21.34.55.77.20210302.93005.17", true},
      {"1.1.2.3.5.8.13.21.34.55.4294967295.20211231.235959.99999", true},
      {"1.1.2.3.5.8.13.21.34.55.0.20210302.0.0", true},
      {"1.1.2.3.5.8.13.21.34.55.4294967296.20210302.93005.17", false}, /* past 32 bits */
      {"1.1.2.3.5.8.13.21.34.55.77.20210302.93005.100000", false},     /* past the highest count */
      {"1.1.2.3.5.8.13.21.34.55.77.20210302.093005.17", false},
      {"1.1.2.3.5.8.13.21.34.55.77.20211302.93005.17", false},
      {"1.1.2.3.5.8.13.21.34.55.77.20210332.93005.17", false},
      {"1.1.2.3.5.8.13.21.34.55.77.20210302.246000.17", false},
      {"1.1.2.3.5.8.13.21.34.55.77.20210302.93060.17", false},
      {"1.1.2.3.5.8.13.21.34.55.77.2021032.93005.17", false},
      {"1.1.2.3.5.8.13.21.34.55.77.20210302.93005", false},
      {"1.1.2.3.5.8.13.21.34.55.77.20210302.93005.17.1", false}, /* an "Image UID" */
      {"1.1.2.3.5.8.13.21.34.55.77.20210302.93005.17 ", false},
      {"1.1.2.3.5.8.13.21.34.56.77.20210302.93005.17", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.uid ? c.uid : "(null)");
    UIDTime t{};
    EXPECT_EQ(AddedUIDTime(c.uid, &t), c.read);
    if (!c.read) continue;
    char again[UID_SIZE];
    const char * node = c.uid + strlen(QUEUE_UID_ROOT) + 1;
    FormatAddedUID(again, (uint32_t)strtoul(node, nullptr, 10), t.time, t.milliseconds);
    EXPECT_STREQ(again, c.uid);
  }
  std::vector<fuzz::Bytes> corpus;
  for (const auto & c : cases)
    if (c.uid) corpus.emplace_back(c.uid, c.uid + strlen(c.uid));
  fuzz::Run(20000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    const std::string text = std::string(input.begin(), input.end()).c_str(); /* as a text column reads */
    UIDTime t{};
    if (!AddedUIDTime(text.c_str(), &t)) return;
    char again[UID_SIZE];
    FormatAddedUID(again, (uint32_t)strtoul(text.c_str() + strlen(QUEUE_UID_ROOT) + 1, nullptr, 10), t.time,
                   t.milliseconds);
    EXPECT_EQ(text, again);
  });
}

TEST(QueueUIDs, APageBelongsToTheStudyWhoseAddedUIDItExtends) {
  const char * const study = "1.2.3.20210302.93005.17";
  const struct {
    const char * imageUID;
    int page; /* 0: not a page of the study */
  } cases[] = {
      {"1.2.3.20210302.93005.17.1", 1},
      {"1.2.3.20210302.93005.17.65535", 65535},
      {"1.2.3.20210302.93005.17.999999999", 999999999},
      {"1.2.3.20210302.93005.17.1000000000", 0}, /* past what an int and FormatImageUID hold */
      {"1.2.3.20210302.93005.17", 0},
      {"1.2.3.20210302.93005.17.", 0},
      {"1.2.3.20210302.93005.17.0", 0},
      {"1.2.3.20210302.93005.17.01", 0},
      {"1.2.3.20210302.93005.17.1.2", 0},
      {"1.2.3.20210302.93005.17.1 ", 0},
      {"1.2.3.20210302.93005.171.1", 0}, /* another study whose UID starts alike */
      {"1.2.3.20210302.93005.1.1", 0},
      {"", 0},
      {nullptr, 0},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.imageUID ? c.imageUID : "(null)");
    EXPECT_EQ(PageNumberOf(c.imageUID, study), c.page);
  }
  EXPECT_EQ(PageNumberOf("1.1", nullptr), 0);
  EXPECT_EQ(PageNumberOf(".1", ""), 0);
}

/* The page UIDs come from the queue database: any text reads as a page of the study only when
   FormatImageUID makes exactly it. */
TEST(QueueUIDs, PageNumberOfAnyTextAgreesWithFormatImageUID) {
  const char * const study = "1.2.3.20210302.93005.17";
  std::vector<fuzz::Bytes> corpus;
  for (int page : {1, 2, 10, 65535}) {
    char uid[UID_SIZE];
    FormatImageUID(uid, study, page);
    corpus.emplace_back(uid, uid + strlen(uid));
  }
  fuzz::Run(20000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    const std::string text = std::string(input.begin(), input.end()).c_str(); /* as a text column reads */
    const int page = PageNumberOf(text.c_str(), study);
    if (page > 0) {
      char uid[UID_SIZE];
      FormatImageUID(uid, study, page);
      EXPECT_EQ(text, uid);
    } else
      EXPECT_EQ(page, 0);
  });
}

TEST(QueueUIDs, TheNodeIsTheFnv1aOfComputerZeroFolder) {
  /* Python: h=2166136261; for b in b"WS1\0C:\\q": h=((h^b)*16777619)&0xffffffff */
  EXPECT_EQ(QueueNodeNumber("", ""), 0x050C5D1Fu);
  EXPECT_EQ(QueueNodeNumber("WS1", "C:\\q"), QueueNodeNumber("WS1", "C:\\q"));
  EXPECT_NE(QueueNodeNumber("WS1", "C:\\q"), QueueNodeNumber("WS2", "C:\\q"));
  EXPECT_NE(QueueNodeNumber("WS1", "C:\\q"), QueueNodeNumber("WS1", "C:\\r"));
  /* The zero byte keeps the two parts apart. */
  EXPECT_NE(QueueNodeNumber("AB", "C"), QueueNodeNumber("A", "BC"));
}

TEST(DicomText, OneCharacterSetForAllTexts) {
  using zovra::dicom::CharacterSet;
  const struct {
    std::vector<std::string> texts;
    CharacterSet charset;
    const char * term;
    std::string first; /* the first text as sent */
  } cases[] = {
      {{"Doe^Jane", "P1"}, CharacterSet::ascii, nullptr, "Doe^Jane"},
      {{"M\xC3\xBCller^J", "P1"}, CharacterSet::latin1, "ISO_IR 100", "M\xFCller^J"},
      {{"M\xC3\xBCller", "\xD0\x98\xD0\xB2"}, CharacterSet::utf8, "ISO_IR 192", "M\xC3\xBCller"},
      {{"M\xFCller", ""}, CharacterSet::latin1, "ISO_IR 100", "M\xFCller"}, /* not UTF-8: ISO 8859-1 already */
      {{"\xE2\x82\xAC"}, CharacterSet::utf8, "ISO_IR 192", "\xE2\x82\xAC"},
      /* An overlong form is not UTF-8, so ISO 8859-1; its C1 control has no place in DICOM's
         ISO 8859-1, so the whole text goes as UTF-8. */
      {{"\xC0\x80"}, CharacterSet::utf8, "ISO_IR 192", "\xC3\x80\xC2\x80"},
  };
  for (const auto & c : cases) {
    const CharacterSet charset = zovra::dicom::ChooseCharacterSet(c.texts);
    EXPECT_EQ(charset, c.charset) << c.texts[0];
    EXPECT_STREQ(zovra::dicom::CharacterSetTerm(charset), c.term);
    EXPECT_EQ(zovra::dicom::EncodeText(c.texts[0], charset), c.first);
  }
}

}  // namespace
