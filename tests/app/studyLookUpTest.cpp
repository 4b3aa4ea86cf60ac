/* The study look-up in process: a chosen row read as outside data, the "Please select a study"
 * window with its list and sort, the Look Up command against a scripted PACS (the program's own
 * operator seam filling the real list), and the answer waits that a silent PACS lets pass.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/dicomConfig.h"
#include "app/formRules.h"
#include "app/mainWindow.h"
#include "app/programBoxes.h"
#include "app/queueDatabase.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "app/studyLookUp.h"
#include "app/studySelection.h"
#include "data/library.h"
#include "dicom/dicomServices.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "gui/core/window.h"
#include "object/memory/memory.h"
#include "object/modules/module.h"
#include "object/text/stringUtilities.h"
#include "runtime/runtimeLibrary.h"
#include "system/clock.h"
#include "system/net/service.h"
#include "tests/common/dialogRunnerPatch.h"
#include "tests/common/fuzz.h"
/* Before the peer script, whose socket headers bring in Win32 macros that clash with system/ names. */
#include "tests/app/programFixture.h"
#include "tests/dicom/dicomPeerScript.h"
#include "tests/gui/testInterface.h"
#include "tests/system/net/fullBacklog.h"
#include "tests/system/net/stalledResolver.h"

using namespace zovra::com;
using namespace zovra::app;
using zovra::dicom::DICOMObject;
using zovra::dicom::StudyRow;
using zovra::gui::Window;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;
using zovra::net::Socket;

namespace {

/* ---- A chosen row read as outside data ---- */

struct ChosenCase {
  const char * what;
  StudyRow row;
  bool circumflex;
  ChosenStudy expected;
};

ChosenStudy Names(const char * last, const char * first, const char * middle) {
  ChosenStudy s;
  s.hasName = true;
  s.lastName = last;
  s.firstName = first;
  s.middleName = middle;
  return s;
}

StudyRow NameRow(const char * name) {
  StudyRow r;
  r.name = name;
  return r;
}

StudyRow DatesRow(const char * date, const char * time, const char * birthDate) {
  StudyRow r;
  r.date = date;
  r.time = time;
  r.birthDate = birthDate;
  return r;
}

ChosenStudy Dated(bool date, int y, int m0, int d, bool time, int h, int mi, int s, bool birth, int by, int bm, int bd) {
  ChosenStudy c;
  c.hasDate = date;
  if (date) c.year = y, c.month = m0, c.day = d;
  c.hasTime = time;
  if (time) c.hour = h, c.minute = mi, c.second = s;
  c.hasBirthDate = birth;
  if (birth) c.bdYear = by, c.bdMonth = bm, c.bdDay = bd;
  return c;
}

void ExpectSame(const ChosenStudy & a, const ChosenStudy & b) {
  EXPECT_EQ(a.hasUID, b.hasUID);
  EXPECT_EQ(a.uid, b.uid);
  EXPECT_EQ(a.hasName, b.hasName);
  EXPECT_EQ(a.lastName, b.lastName);
  EXPECT_EQ(a.firstName, b.firstName);
  EXPECT_EQ(a.middleName, b.middleName);
  EXPECT_EQ(a.patientID, b.patientID);
  EXPECT_EQ(a.accessionNumber, b.accessionNumber);
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.sex, b.sex);
  EXPECT_EQ(a.modality, b.modality);
  EXPECT_EQ(a.hasDate, b.hasDate);
  EXPECT_EQ(a.year, b.year);
  EXPECT_EQ(a.month, b.month);
  EXPECT_EQ(a.day, b.day);
  EXPECT_EQ(a.hasTime, b.hasTime);
  EXPECT_EQ(a.hour, b.hour);
  EXPECT_EQ(a.minute, b.minute);
  EXPECT_EQ(a.second, b.second);
  EXPECT_EQ(a.hasBirthDate, b.hasBirthDate);
  EXPECT_EQ(a.bdYear, b.bdYear);
  EXPECT_EQ(a.bdMonth, b.bdMonth);
  EXPECT_EQ(a.bdDay, b.bdDay);
  EXPECT_EQ(std::vector<std::string>(a.refused.begin(), a.refused.end()),
            std::vector<std::string>(b.refused.begin(), b.refused.end()));
}

ChosenStudy Refusing(ChosenStudy s, std::vector<const char *> fields) {
  s.refused = std::move(fields);
  return s;
}

TEST(ChosenStudyTest, RowsAreReadAsOutsideData) {
  StudyRow sexed;
  sexed.sex = "female";
  ChosenStudy female;
  female.sex = 'F';
  StudyRow tagged;
  tagged.tag = "1.2.3";
  tagged.hasTag = true;
  tagged.modality = "ct";
  ChosenStudy withUID;
  withUID.hasUID = true;
  withUID.uid = "1.2.3";
  withUID.modality = "ct";
  StudyRow longID;
  longID.patientID = std::string(70, '7');
  StudyRow longTexts;
  longTexts.description = std::string(DESCRIPTION_RULE.maxCharacters + 1, 'd');
  longTexts.accessionNumber = std::string(ACCESSION_NUMBER_RULE.maxCharacters, 'a');
  ChosenStudy keptAccession;
  keptAccession.accessionNumber = longTexts.accessionNumber;
  const ChosenCase cases[] = {
      {"a Patient ID too long for its field", longID, true, Refusing({}, {"Patient ID"})},
      {"the longest accession number kept, a description too long", longTexts, true,
       Refusing(keptAccession, {"Study Description"})},
      {"two name parts holding delimiters: one field named", NameRow("Sm\\ith^Jo\\hn^Q"), true,
       Refusing(Names("", "", "Q"), {"Patient's Name"})},
      {"four components, switch on", NameRow("Doe^John^Q^Dr"), true, Names("Doe", "John", "Q")},
      {"four components, switch off", NameRow("Doe^John^Q^Dr"), false, Names("Doe", "John", "Q")},
      {"blanks around components", NameRow("  Doe ^ John\t^ Q "), true, Names("Doe", "John", "Q")},
      {"blanks as separators", NameRow("  Doe  John Q Dr"), false, Names("Doe", "John", "Q")},
      {"an empty component stays in its place", NameRow("Doe^^Q"), true, Names("Doe", "", "Q")},
      {"empty tokens are skipped", NameRow("Doe^^Q"), false, Names("Doe", "Q", "")},
      {"no last name", NameRow("^John"), true, Names("", "John", "")},
      {"only separators", NameRow("^^^"), true, Names("", "", "")},
      {"only separators, switch off", NameRow("^ ^"), false, Names("", "", "")},
      {"an empty name leaves the boxes", NameRow(""), true, ChosenStudy{}},
      {"no alphabetic group: the ideographic one",
       NameRow("=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E=\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0^"
               "\xE3\x81\x9F\xE3\x82\x8D\xE3\x81\x86"),
       true, Names("\xE5\xB1\xB1\xE7\x94\xB0", "\xE5\xA4\xAA\xE9\x83\x8E", "")},
      {"only a phonetic group", NameRow("^==\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0^\xE3\x81\x9F"), false,
       Names("\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0", "\xE3\x81\x9F", "")},
      {"an alphabetic group goes first", NameRow("Yamada^Tarou=\xE5\xB1\xB1\xE7\x94\xB0"), true,
       Names("Yamada", "Tarou", "")},
      {"sex upper-cased", sexed, true, female},
      {"tag and modality", tagged, true, withUID},
      {"valid dates and time", DatesRow("20240315", "143005", "19700101"), true,
       Dated(true, 2024, 2, 15, true, 14, 30, 5, true, 1970, 1, 1)},
      {"the last moments", DatesRow("99991231", "235959", "00011231"), true,
       Dated(true, 9999, 11, 31, true, 23, 59, 59, true, 1, 12, 31)},
      {"month 13 and day 0", DatesRow("20241315", "240000", "19700100"), true,
       Dated(false, 0, 0, 0, false, 0, 0, 0, false, 0, 0, 0)},
      {"month 0, minute 60, day 32", DatesRow("20240015", "126000", "19700132"), true,
       Dated(false, 0, 0, 0, false, 0, 0, 0, false, 0, 0, 0)},
      {"short cells", DatesRow("2024031", "14300", "1970011"), true,
       Dated(false, 0, 0, 0, false, 0, 0, 0, false, 0, 0, 0)},
      {"long cells", DatesRow("202403150", "1430050", "197001011"), true,
       Dated(false, 0, 0, 0, false, 0, 0, 0, false, 0, 0, 0)},
      {"non-digit cells", DatesRow("2024O315", "14:30:05", "1970-1-1"), true,
       Dated(false, 0, 0, 0, false, 0, 0, 0, false, 0, 0, 0)},
      {"signs and blanks", DatesRow("+2024031", " 143005", "1970 101"), true,
       Dated(false, 0, 0, 0, false, 0, 0, 0, false, 0, 0, 0)},
      {"empty cells", DatesRow("", "", ""), true, Dated(false, 0, 0, 0, false, 0, 0, 0, false, 0, 0, 0)},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSame(ReadChosenStudy(c.row, c.circumflex), c.expected);
  }
}

/* ---- The program in process ---- */

int64 CancelDialog(Instance *) { return (int64)zovra::gui::DialogResult::cancel; }

const char * IMPLICIT = "1.2.840.10008.1.2";
const char * FIND = "1.2.840.10008.5.1.4.1.2.2.1";

/* A C-FIND-RSP for message `id`: `dataSet` says an identifier follows. */
Bytes FindResponse(uint16 id, uint16 status, bool dataSet) {
  Instance * c = DICOMObject::Make(true, false);
  DICOMObject::AddUI(c, 0, 0x0002, FIND);
  DICOMObject::AddUS(c, 0, 0x0100, 0x8020);
  DICOMObject::AddUS(c, 0, 0x0120, id);
  DICOMObject::AddUS(c, 0, 0x0800, dataSet ? 0x0001 : 0x0101);
  DICOMObject::AddUS(c, 0, 0x0900, status);
  return DataPDU(c);
}

/* One pending answer for message `id`, with an identifier naming `patientID`. */
Bytes PendingAnswer(uint16 id, const char * patientID) {
  Instance * d = DICOMObject::Make(false, false);
  DICOMObject::AddString(d, 0x0010, 0x0020, "LO", patientID);
  return Join({FindResponse(id, 0xFF00, true), DataPDU(d)});
}

/* An archive over TCP for one look-up: it accepts the association, reads the C-FIND-RQ, sends a
   pending answer for each of `patientIDs` and then either the final answer or, when `cut` is not
   0, only the first `cut` bytes of one more pending answer; it answers a release and reads on
   until the connection ends. */
class LookUpArchive {
 public:
  LookUpArchive(std::vector<const char *> patientIDs, size_t cut)
      : patientIDs(std::move(patientIDs)), cut(cut), peer([this](PeerConnection & p) { Serve(p); }) {}

  int Port() const { return peer.port; }
  std::atomic<bool> requested{false}; /* the C-FIND-RQ arrived whole */
  std::atomic<bool> answered{false};  /* every answer it has went out */

 private:
  void Serve(PeerConnection & p) {
    const Bytes rq = ReadPDU(p);
    if (rq.empty() || rq[0] != 1) return;
    const Bytes ac = AssociateAC({{1, 0, IMPLICIT}});
    p.SendAll(ac.data(), ac.size());
    /* The request's command, then its identifier, each a PDU of its own. */
    uint16 id = 0;
    for (bool whole = false; !whole;) {
      const Bytes pdu = ReadPDU(p);
      if (pdu.size() < 12 || pdu[0] != 4) return;
      if (pdu[11] & 1) {
        Instance * command = ObjectOf(pdu);
        id = DICOMObject::GetUS(command, 0x0000, 0x0110);
        eInstance_DecRef(command);
      }
      whole = pdu[11] == 2;
    }
    requested = true;
    for (const char * patientID : patientIDs) {
      const Bytes answer = PendingAnswer(id, patientID);
      p.SendAll(answer.data(), answer.size());
    }
    const Bytes last = cut ? PendingAnswer(id, "never whole") : FindResponse(id, 0x0000, false);
    p.SendAll(last.data(), cut ? cut : last.size());
    answered = true;
    for (Bytes pdu = ReadPDU(p); !pdu.empty(); pdu = ReadPDU(p)) {
      if (pdu[0] != 5) continue;
      const Bytes rp = PduOf(6, {0, 0, 0, 0});
      p.SendAll(rp.data(), rp.size());
    }
  }

  std::vector<const char *> patientIDs;
  size_t cut;
  Peer peer; /* last: its thread starts once the rest is made */
};

class StudyLookUpTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    cancelling.emplace(CancelDialog);
    /* Settings of our own: no first run; the PACS's port is set by each test. */
    WriteSettings("{\"IpAddress\": \"127.0.0.1\", \"Port\": 1, \"AeTitle\": \"PACS\", \"ThisPort\": 65009, "
                  "\"ThisAETitle\": \"ME\", \"UseCircumflexForCFind\": true}");
    StartProgram();
    ASSERT_TRUE(created);
    InstallOperatorSeam();
    ASSERT_TRUE(zovra::gui::GuiApplication::Init(app));
    ASSERT_TRUE(Window::Create(mainWindow));
    ASSERT_NE(settings, nullptr);
    /* The listener's port may be taken by a test running beside this one: its box is not ours. */
    boxes.clear();
  }
  void TearDown() override {
    if (created) {
      if (Window::created.Get(studySelection)) {
        StudySelection::Of(studySelection)->lookUpInProgress = false;
        Window::Destroy(studySelection, 0);
      }
      if (Window::created.Get(mainWindow)) Window::Destroy(mainWindow, 0);
      zovra::net::Service::Stop(zovra::dicom::dicomListener);
    }
    RemoveOperatorSeam();
    ProgramFixture::TearDown();
    cancelling.reset();
  }

  std::vector<std::string> & boxes = Boxes();
  std::optional<testkit::DialogRunnerPatch> cancelling;

  static void Feed(Instance * s, const Bytes & bytes) {
    for (unsigned at = 0; at < bytes.size();) {
      const unsigned n = Socket::OnReceive(s, bytes.data() + at, (unsigned)bytes.size() - at);
      if (!n) break;
      at += n;
    }
  }
  /* Runs the main loop's network passes until the request socket's connect in the background
     has connected and sent its association request. */
  void AwaitConnected() {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; ::Sleep(5)) {
      zovra::gui::GuiApplication::ProcessNetworkEvents(app);
      if (!zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket)) break;
    }
    ASSERT_FALSE(zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket));
    ASSERT_TRUE(Socket::connected.Get(requestSocket));
  }
  /* Look Up against `peer`: the association accepted, the request sent. */
  void LookUpAt(Peer & peer) {
    DICOMScanSettings::Of(settings)->port = peer.port;
    LookUp(mainWindow);
    ASSERT_TRUE(Window::created.Get(studySelection));
    EXPECT_TRUE(StudySelection::Of(studySelection)->lookUpInProgress);
    AwaitConnected();
    Feed(requestSocket, AssociateAC({{1, 0, IMPLICIT}}));
    ASSERT_TRUE(zovra::dicom::DICOMSocket::Of(requestSocket)->awaitingResponse);
    awaited = zovra::dicom::DICOMSocket::Of(requestSocket)->requestMessageID;
  }
  Bytes Response(uint16 status, bool dataSet) const { return FindResponse(awaited, status, dataSet); }
  /* One pending answer with its identifier: (group, element, VR, value) elements in tag order. */
  struct Element {
    uint16 group, element;
    const char * vr;
    std::string value;
  };
  void Answer(const std::vector<Element> & elements) {
    Feed(requestSocket, Response(0xFF00, true));
    Instance * d = DICOMObject::Make(false, false);
    for (const Element & e : elements) DICOMObject::AddString(d, e.group, e.element, e.vr, e.value.c_str());
    Feed(requestSocket, DataPDU(d));
  }
  void Finish(Peer & peer) {
    if (Socket::connected.Get(requestSocket)) Socket::Disconnect(requestSocket, zovra::net::remoteClosed);
    peer.Join();
  }
  std::vector<std::string> Column(Instance * field) {
    std::vector<std::string> cells;
    Instance * list = StudySelection::Of(studySelection)->studyList;
    for (Instance * row = ListBox::firstRow.Get(list); row; row = DataRow::Of(row)->next) {
      const char * text = static_cast<const char *>(DataRow::GetData(row, field));
      cells.push_back(text ? text : "<null>");
    }
    return cells;
  }
  /* Runs the main loop's network passes until `done` or the bound. */
  template <typename Done>
  bool ServeNetworkUntil(Done done) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; ::Sleep(5)) {
      zovra::gui::GuiApplication::ProcessNetworkEvents(app);
      if (done()) return true;
    }
    return false;
  }
  /* Runs the timers until `done` or the bound. */
  template <typename Done>
  bool RunTimersUntil(Done done) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; ::Sleep(10)) {
      zovra::gui::ProcessTimers(app, zovra::sys::GetTimeMonotonic() + 1);
      if (done()) return true;
    }
    return false;
  }

  uint16 awaited = 0;
};

TEST_F(StudyLookUpTest, TheWindowHoldsTheListAndItsColumns) {
  auto * d = StudySelection::Of(studySelection);
  EXPECT_STREQ(Window::caption.Get(studySelection), "Please select a study");
  EXPECT_EQ(Window::size.Get(studySelection).w, 830);
  EXPECT_EQ(Window::size.Get(studySelection).h, 300);
  EXPECT_EQ(Window::master.Get(studySelection), mainWindow);
  EXPECT_TRUE(Window::isModal.Get(studySelection));
  const struct {
    Instance * field;
    const char * header;
    int width;
  } columns[] = {{d->patientNameField, "Patient's Name", 120}, {d->patientIDField, "Patient ID", 100},
                 {d->birthDateField, "Birth Date", 65},       {d->sexField, "Sex", 40},
                 {d->accessionField, "Accession Number", 110}, {d->modalityField, "Modality", 60},
                 {d->dateField, "Date", 50},                  {d->timeField, "Time", 50},
                 {d->descriptionField, "Description", 100}};
  Instance * field = ListBox::firstField.Get(d->studyList);
  for (const auto & c : columns) {
    ASSERT_EQ(field, c.field);
    EXPECT_STREQ(DataField::header.Get(field), c.header);
    EXPECT_EQ(DataField::width.Get(field), c.width);
    field = DataField::Of(field)->next;
  }
  EXPECT_EQ(field, nullptr);
  EXPECT_TRUE(ListBox::hasHeader.Get(d->studyList));
  EXPECT_TRUE(ListBox::sortable.Get(d->studyList));
  EXPECT_STREQ(Window::caption.Get(d->okButton), "OK");
  EXPECT_TRUE(Window::isDefault.Get(d->okButton));
}

/* A whole look-up: answers become rows; the final answer sorts them newest first, equal ones in
   arrival order; then Escape closes the list. */
TEST_F(StudyLookUpTest, AnswersFillTheListSortedByTheLastOne) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  LookUpAt(peer);
  const struct {
    const char * id;
    const char * date;
    const char * time;
  } answers[] = {{"A", "20240101", "090000"}, {"B", "20240315", "080000"}, {"C", "20240315", "120000"},
                 {"D", "20240101", "090000"}, {"E", "20240315", "080000"}, {"F", "", ""}};
  for (const auto & a : answers)
    Answer({{0x0008, 0x0020, "DA", a.date},
            {0x0008, 0x0030, "TM", a.time},
            {0x0010, 0x0020, "LO", a.id},
            {0x0020, 0x000D, "UI", std::string("1.2.") + a.id}});
  EXPECT_EQ(StudySelection::RowCount(studySelection), 6);
  EXPECT_TRUE(Window::created.Get(studySelection));

  Feed(requestSocket, Response(0x0000, false));
  EXPECT_FALSE(StudySelection::Of(studySelection)->lookUpInProgress);
  /* An answer without date and time has empty cells, which the list sorts as missing: last going
     up, so first here. */
  EXPECT_EQ(Column(StudySelection::Of(studySelection)->patientIDField),
            (std::vector<std::string>{"F", "C", "B", "E", "A", "D"}));
  EXPECT_TRUE(boxes.empty());
  Window::KeyMessage(studySelection, Window::OnKeyDown, zovra::gui::KeyCode::escape, 0);
  EXPECT_FALSE(Window::created.Get(studySelection));
  Finish(peer);
  /* The identifier went out with the program's name key (switch on, no name typed: none). */
  const auto pdus = SplitPDUs(wire);
  ASSERT_GE(pdus.size(), 3u);
  Instance * id = ObjectOf(pdus[2]);
  char * name = DICOMObject::GetPN(id, 0x0010, 0x0010);
  EXPECT_STREQ(name ? name : "", "");
  eSystem_Delete(name);
  eInstance_DecRef(id);
}

/* The C-CANCEL-RQs among the PDUs we sent: the message id each names. */
std::vector<int> CancelsIn(const std::vector<Bytes> & pdus) {
  std::vector<int> cancels;
  for (const Bytes & pdu : pdus) {
    if (pdu.size() < 12 || pdu[0] != 4 || !(pdu[11] & 1)) continue;
    Instance * c = ObjectOf(pdu);
    if (DICOMObject::GetUS(c, 0, 0x0100) == 0x0FFF) cancels.push_back(DICOMObject::GetUS(c, 0, 0x0120));
    eInstance_DecRef(c);
  }
  return cancels;
}

/* Escape or the close box while answers still come: the window closes at once and the archive is
   asked to cancel; one that ends the look-up is released, one that goes on answering is aborted
   once the answer time-out has passed. The operator asked for it: no box. */
TEST_F(StudyLookUpTest, ClosingTheListCancelsARunningLookUp) {
  const struct {
    const char * what;
    bool escape; /* else the close box's way */
    bool archiveStops;
    int lastPDU;
  } cases[] = {{"Escape, the archive stops", true, true, 5},
               {"Escape, the archive goes on", true, false, 7},
               {"the close box, the archive goes on", false, false, 7}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    zovra::dicom::MyDICOMSocket::answerTimeOut.Set(requestSocket, 0.2);
    LookUpAt(peer);
    Answer({{0x0010, 0x0020, "LO", "A"}});
    Answer({{0x0010, 0x0020, "LO", "B"}});
    if (c.escape)
      Window::KeyMessage(studySelection, Window::OnKeyDown, zovra::gui::KeyCode::escape, 0);
    else
      EXPECT_TRUE(Window::Destroy(studySelection, 0));
    EXPECT_FALSE(Window::created.Get(studySelection));
    EXPECT_FALSE(StudySelection::Of(studySelection)->lookUpInProgress);
    if (c.archiveStops) {
      Feed(requestSocket, Response(0xFE00, false));
    } else {
      EXPECT_TRUE(RunTimersUntil([&] {
        if (Socket::connected.Get(requestSocket)) Answer({{0x0010, 0x0020, "LO", "C"}});
        return !Socket::connected.Get(requestSocket);
      }));
    }
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_FALSE(Window::created.Get(studySelection));
    Finish(peer);
    const auto pdus = SplitPDUs(wire);
    EXPECT_EQ(CancelsIn(pdus), std::vector<int>{awaited});
    ASSERT_FALSE(pdus.empty());
    EXPECT_EQ(pdus.back()[0], c.lastPDU);
  }
}

/* A look-up cancelled while an answer was half read, then Look Up against an archive that
   behaves: the half answer went with the first connection, so the second archive's acceptance is
   read from its first byte, it gets its request and its answer fills the list. The second look-up
   comes at once (the first association given up for it) or after the cancel's wait ended it. */
TEST_F(StudyLookUpTest, ALookUpAfterOneCancelledMidAnswerReadsItsArchiveWhole) {
  const double answerTimeOut = zovra::dicom::MyDICOMSocket::answerTimeOut.Get(requestSocket);
  for (const bool waitEnds : {false, true}) {
    SCOPED_TRACE(waitEnds ? "after the cancel's wait" : "at once");
    boxes.clear();
    LookUpArchive cutShort({"A", "B"}, 12);
    LookUpArchive behaving({"C"}, 0);
    zovra::dicom::MyDICOMSocket::answerTimeOut.Set(requestSocket, waitEnds ? 0.2 : answerTimeOut);
    DICOMScanSettings::Of(settings)->port = cutShort.Port();
    LookUp(mainWindow);
    ASSERT_TRUE(Window::created.Get(studySelection));
    ASSERT_TRUE(ServeNetworkUntil([&] {
      return cutShort.answered && StudySelection::RowCount(studySelection) == 2 &&
             Socket::Of(requestSocket)->receivedBytes == 12;
    })) << "the third answer's head never waited in the socket";
    Window::KeyMessage(studySelection, Window::OnKeyDown, zovra::gui::KeyCode::escape, 0);
    EXPECT_FALSE(Window::created.Get(studySelection));
    if (waitEnds) {
      ASSERT_TRUE(RunTimersUntil([] { return !Socket::connected.Get(requestSocket); }));
    }
    zovra::dicom::MyDICOMSocket::answerTimeOut.Set(requestSocket, answerTimeOut);

    DICOMScanSettings::Of(settings)->port = behaving.Port();
    LookUp(mainWindow);
    ASSERT_TRUE(Window::created.Get(studySelection));
    EXPECT_TRUE(ServeNetworkUntil([] { return !StudySelection::Of(studySelection)->lookUpInProgress; }));
    EXPECT_TRUE(behaving.requested);
    EXPECT_TRUE(Window::created.Get(studySelection));
    EXPECT_EQ(Column(StudySelection::Of(studySelection)->patientIDField), std::vector<std::string>{"C"});
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    if (Window::created.Get(studySelection))
      Window::KeyMessage(studySelection, Window::OnKeyDown, zovra::gui::KeyCode::escape, 0);
    if (Socket::connected.Get(requestSocket)) Socket::Disconnect(requestSocket, zovra::net::remoteClosed);
  }
}

/* Escape before the archive accepted the association: nothing to cancel yet, so the association
   request is given up (A-ABORT) and the connection closed, without a box. */
TEST_F(StudyLookUpTest, ClosingTheListBeforeTheAssociationGivesItUp) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  DICOMScanSettings::Of(settings)->port = peer.port;
  LookUp(mainWindow);
  ASSERT_TRUE(Window::created.Get(studySelection));
  AwaitConnected();
  Window::KeyMessage(studySelection, Window::OnKeyDown, zovra::gui::KeyCode::escape, 0);
  EXPECT_FALSE(Window::created.Get(studySelection));
  EXPECT_FALSE(Socket::connected.Get(requestSocket));
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  Finish(peer);
  const auto pdus = SplitPDUs(wire);
  ASSERT_FALSE(pdus.empty());
  EXPECT_EQ(pdus.front()[0], 1);
  EXPECT_EQ(pdus.back()[0], 7);
}

/* No answer, or a failure: the window goes and a box says why. */
TEST_F(StudyLookUpTest, AFinalAnswerWithoutRowsClosesTheWindowWithABox) {
  const struct {
    uint16 status;
    const char * box;
  } cases[] = {{0x0000, "Study Look Up | No study found"}, {0xA700, "Study Look Up | Error Retrieving Studies"}};
  for (const auto & c : cases) {
    boxes.clear();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    LookUpAt(peer);
    Feed(requestSocket, Response(c.status, false));
    EXPECT_FALSE(Window::created.Get(studySelection));
    EXPECT_FALSE(StudySelection::Of(studySelection)->lookUpInProgress);
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    Finish(peer);
  }
}

/* A PACS that rejects the association: the empty list closes, and its box says why. */
TEST_F(StudyLookUpTest, ARejectionClosesTheEmptyListWithItsBox) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  DICOMScanSettings::Of(settings)->port = peer.port;
  LookUp(mainWindow);
  ASSERT_TRUE(Window::created.Get(studySelection));
  AwaitConnected();
  Feed(requestSocket, PduOf(3, {0, 1, 1, 7}));
  EXPECT_EQ(boxes, std::vector<std::string>{"DICOM Error | Association Rejected"});
  EXPECT_FALSE(StudySelection::Of(studySelection)->lookUpInProgress);
  EXPECT_FALSE(Window::created.Get(studySelection));
  Finish(peer);
}

/* How a scripted archive ends a look-up's association before its final answer. */
enum class ArchiveEnd { close, reset, abort, release, garbage };

/* The archive's side over TCP: it takes our A-ASSOCIATE-RQ and, unless it ends before accepting,
   accepts, reads the C-FIND-RQ and its identifier and answers one pending answer per entry of
   `answers` (a study id and its date). Once `go` (our list shows them, or the operator cancelled
   and the C-CANCEL-RQ came) it ends as `end` says. */
void ArchiveThatEnds(PeerConnection & c, bool accept, const std::vector<std::pair<std::string, std::string>> & answers,
                     bool awaitCancel, const std::atomic<bool> & go, ArchiveEnd end) {
  const Bytes rq = ReadPDU(c);
  if (rq.empty() || rq[0] != 1) return;
  if (accept) {
    const Bytes ac = AssociateAC({{1, 0, IMPLICIT}});
    c.SendAll(ac.data(), ac.size());
    const Bytes command = ReadPDU(c);
    if (ReadPDU(c).empty() || command.size() < 12) return;
    Instance * request = ObjectOf(command);
    const uint16 id = DICOMObject::GetUS(request, 0, 0x0110);
    eInstance_DecRef(request);
    for (const auto & [study, date] : answers) {
      Instance * r = DICOMObject::Make(true, false);
      DICOMObject::AddUI(r, 0, 0x0002, FIND);
      DICOMObject::AddUS(r, 0, 0x0100, 0x8020);
      DICOMObject::AddUS(r, 0, 0x0120, id);
      DICOMObject::AddUS(r, 0, 0x0800, 0x0001);
      DICOMObject::AddUS(r, 0, 0x0900, 0xFF00);
      Instance * d = DICOMObject::Make(false, false);
      DICOMObject::AddString(d, 0x0008, 0x0020, "DA", date.c_str());
      DICOMObject::AddString(d, 0x0010, 0x0020, "LO", study.c_str());
      DICOMObject::AddString(d, 0x0020, 0x000D, "UI", "1.2.3");
      const Bytes pdus = Join({DataPDU(r), DataPDU(d)});
      c.SendAll(pdus.data(), pdus.size());
    }
    if (awaitCancel) ReadPDU(c);
    /* A reset throws away what the other side has not read yet: the answers are read first. */
    for (DWORD start = GetTickCount(); !go && GetTickCount() - start < 10000;) ::Sleep(5);
  }
  switch (end) {
  case ArchiveEnd::close: c.Close(); break;
  case ArchiveEnd::reset: {
    const linger abrupt{1, 0};
    setsockopt(c.handle, SOL_SOCKET, SO_LINGER, (const char *)&abrupt, sizeof abrupt);
    c.Close();
    break;
  }
  case ArchiveEnd::abort: {
    const Bytes abort = PduOf(7, {0, 0, 0, 0});
    c.SendAll(abort.data(), abort.size());
    c.WaitClosed();
    break;
  }
  case ArchiveEnd::release: {
    const Bytes release = PduOf(5, {0, 0, 0, 0});
    c.SendAll(release.data(), release.size());
    ReadPDU(c); /* our A-RELEASE-RP */
    break;
  }
  case ArchiveEnd::garbage: {
    /* What the start of a PDU of no known type looks like. */
    const Bytes garbage = {0x30, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    c.SendAll(garbage.data(), garbage.size());
    c.WaitClosed();
    break;
  }
  }
}

/* The archive ends the look-up's association before its final answer, over TCP: it closes, resets,
   aborts or asks to release after two answers, after none, or before it accepted the association.
   The look-up is over at once: two rows stay, sorted as a finished look-up sorts them, with the
   box that says the list was cut; without rows the list closes with "Error Retrieving Studies"
   (an A-ABORT before the acceptance keeps its own box); either way the list closes when asked. A
   look-up the operator cancelled ends without a word, however the archive ends it. */
TEST_F(StudyLookUpTest, ALookUpTheArchiveEndsIsToldCut) {
  const std::string cut = "Study Look Up | The archive ended the look-up before its last answer: the list was cut.";
  const std::string error = "Study Look Up | Error Retrieving Studies";
  const std::vector<std::pair<std::string, std::string>> two = {{"A", "20240101"}, {"B", "20240315"}};
  const struct {
    const char * what;
    bool accept;
    size_t answers;
    bool cancel;
    ArchiveEnd end;
    std::vector<std::string> rows; /* the list still shown, top down; empty: the list closed */
    std::vector<std::string> boxes;
  } cases[] = {
      {"two answers, closed", true, 2, false, ArchiveEnd::close, {"B", "A"}, {cut}},
      {"two answers, reset", true, 2, false, ArchiveEnd::reset, {"B", "A"}, {cut}},
      {"two answers, A-ABORT", true, 2, false, ArchiveEnd::abort, {"B", "A"}, {cut}},
      {"two answers, A-RELEASE-RQ", true, 2, false, ArchiveEnd::release, {"B", "A"}, {cut}},
      {"two answers, unreadable", true, 2, false, ArchiveEnd::garbage, {"B", "A"}, {cut}},
      {"no answer, closed", true, 0, false, ArchiveEnd::close, {}, {error}},
      {"no answer, reset", true, 0, false, ArchiveEnd::reset, {}, {error}},
      {"no answer, A-ABORT", true, 0, false, ArchiveEnd::abort, {}, {error}},
      {"no answer, A-RELEASE-RQ", true, 0, false, ArchiveEnd::release, {}, {error}},
      {"not accepted, closed", false, 0, false, ArchiveEnd::close, {}, {error}},
      {"not accepted, reset", false, 0, false, ArchiveEnd::reset, {}, {error}},
      {"not accepted, unreadable", false, 0, false, ArchiveEnd::garbage, {}, {error}},
      {"not accepted, A-ABORT", false, 0, false, ArchiveEnd::abort, {}, {"DICOM Error | Association Abort"}},
      {"cancelled, closed", true, 2, true, ArchiveEnd::close, {}, {}},
      {"cancelled, A-ABORT", true, 2, true, ArchiveEnd::abort, {}, {}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    std::atomic<bool> go{false}, done{false};
    const std::vector<std::pair<std::string, std::string>> answers(two.begin(), two.begin() + (long)c.answers);
    Peer peer([&](PeerConnection & p) {
      ArchiveThatEnds(p, c.accept, answers, c.cancel, go, c.end);
      done = true;
    });
    DICOMScanSettings::Of(settings)->port = peer.port;
    LookUp(mainWindow);
    ASSERT_TRUE(Window::created.Get(studySelection));
    /* The main loop's network passes, as the program runs them, until the archive is done and the
       connection gone. */
    bool cancelled = false;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; ::Sleep(5)) {
      zovra::gui::GuiApplication::ProcessNetworkEvents(app);
      const bool shown =
          Window::created.Get(studySelection) && StudySelection::RowCount(studySelection) == (int)c.answers;
      if (c.cancel && shown && !cancelled && zovra::dicom::DICOMSocket::Of(requestSocket)->awaitingResponse) {
        Window::KeyMessage(studySelection, Window::OnKeyDown, zovra::gui::KeyCode::escape, 0);
        cancelled = true;
      }
      if ((shown && c.answers > 0) || cancelled || !c.accept || c.answers == 0) go = true;
      if (done && !zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket) && !Socket::connected.Get(requestSocket))
        break;
    }
    peer.Join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(Socket::connected.Get(requestSocket));
    EXPECT_EQ(cancelled, c.cancel);
    EXPECT_FALSE(StudySelection::Of(studySelection)->lookUpInProgress);
    EXPECT_EQ(boxes, c.boxes);
    if (c.rows.empty()) {
      EXPECT_FALSE(Window::created.Get(studySelection));
      continue;
    }
    ASSERT_TRUE(Window::created.Get(studySelection));
    EXPECT_EQ(Column(StudySelection::Of(studySelection)->patientIDField), c.rows);
    /* The operator can close the list. */
    Window::KeyMessage(studySelection, Window::OnKeyDown, zovra::gui::KeyCode::escape, 0);
    EXPECT_FALSE(Window::created.Get(studySelection));
  }
}

/* A PACS that cannot be reached: no window, the box, the main window enabled again. */
TEST_F(StudyLookUpTest, AConnectionThatFailsLeavesNoWindow) {
  DICOMScanSettings::Of(settings)->port = 0;
  Window::disabled.Set(mainWindow, true);
  LookUp(mainWindow);
  EXPECT_FALSE(Window::created.Get(studySelection));
  EXPECT_EQ(boxes, std::vector<std::string>{"Connection Error | Connection to PACS Failed"});
  EXPECT_FALSE(Window::disabled.Get(mainWindow));
}

/* A PACS that accepts and goes silent, after an answer or before any: once the shortened answer
   time-out has passed, the look-up ends with its box and leaves no window. */
TEST_F(StudyLookUpTest, ASilentPeerEndsTheLookUpAfterTheTimeOut) {
  for (const bool oneAnswer : {false, true}) {
    SCOPED_TRACE(oneAnswer ? "after one answer" : "before any");
    boxes.clear();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    zovra::dicom::MyDICOMSocket::answerTimeOut.Set(requestSocket, 0.1);
    LookUpAt(peer);
    if (oneAnswer) Answer({{0x0010, 0x0020, "LO", "A"}});
    ASSERT_TRUE(RunTimersUntil([] { return !Window::created.Get(studySelection); }));
    EXPECT_FALSE(StudySelection::Of(studySelection)->lookUpInProgress);
    EXPECT_FALSE(Socket::connected.Get(requestSocket));
    EXPECT_EQ(boxes, std::vector<std::string>{"Study Look Up | Error Retrieving Studies"});
    Finish(peer);
    const auto pdus = SplitPDUs(wire);
    ASSERT_FALSE(pdus.empty());
    EXPECT_EQ(pdus.back()[0], 7); /* A-ABORT */
  }
}

/* The echo of the configuration dialog waits the same way. */
TEST_F(StudyLookUpTest, ASilentPeerEndsTheEchoAfterTheTimeOut) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  LoadDICOMConfig(dicomConfig);
  DICOMConfig::Of(dicomConfig)->portValue = peer.port;
  zovra::dicom::MyDICOMSocket::answerTimeOut.Set(requestSocket, 0.1);
  EchoTest(dicomConfig);
  AwaitConnected();
  Feed(requestSocket, AssociateAC({{1, 0, IMPLICIT}}));
  EXPECT_TRUE(zovra::dicom::DICOMSocket::Of(requestSocket)->awaitingResponse);
  ASSERT_TRUE(RunTimersUntil([] { return !Socket::connected.Get(requestSocket); }));
  EXPECT_EQ(boxes, std::vector<std::string>{"DICOM Error | Association Abort"});
  Finish(peer);
}

/* The main window's redraws, counted on its way to the class's own. */
int redraws = 0;
void CountRedraw(Instance * self, Instance * surface) {
  redraws++;
  if (auto body = Window::OnRedraw.Of(self->_class)) body(self, surface);
}

/* A PACS host that drops the connect (a full accept queue: the system drops every SYN, as a
   firewall does): Look Up and the C-Echo return at once, the window repaints and takes input while
   the connect waits, and the "Connection Error" box comes within the connect's bound, the study
   list closed and the main window enabled again. */
TEST_F(StudyLookUpTest, AHostThatDropsTheConnectHoldsNeitherTheWindowNorTheOperator) {
  FullBacklog silent;
  ASSERT_TRUE(silent.Full());
  DICOMScanSettings::Of(settings)->port = silent.Port();
  LoadDICOMConfig(dicomConfig);
  DICOMConfig::Of(dicomConfig)->portValue = silent.Port();
  const auto previousRedraw = Window::OnRedraw.BodyOn(mainWindow);
  Window::OnRedraw.SetOn(mainWindow, &CountRedraw);
  const struct {
    const char * what;
    void (*start)();
  } cases[] = {{"Look Up", [] { LookUp(mainWindow); }}, {"C-Echo", [] { EchoTest(dicomConfig); }}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    Window::disabled.Set(mainWindow, true);
    const ULONGLONG start = GetTickCount64();
    c.start();
    ASSERT_TRUE(zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket))
        << "the connect ended before the call returned";
    /* Main-loop passes: input taken, the window repainted while the connect waits. */
    int repaintsWhileConnecting = 0, inputWhileConnecting = 0;
    const ULONGLONG bound = (ULONGLONG)(PACS_CONNECT_SECONDS * 1000) + 5000;
    while (boxes.empty() && GetTickCount64() - start < bound) {
      const bool connecting = zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket);
      const int before = redraws;
      const int passes = zovra::gui::testing::TestDriver().inputPasses;
      zovra::gui::Window_Update(mainWindow, nullptr);
      zovra::gui::GuiApplication::ProcessInput(app, false);
      zovra::gui::GuiApplication::UpdateDisplay(app);
      if (connecting && redraws > before) repaintsWhileConnecting++;
      if (connecting && zovra::gui::testing::TestDriver().inputPasses > passes) inputWhileConnecting++;
      ::Sleep(10);
    }
    EXPECT_GT(repaintsWhileConnecting, 0);
    EXPECT_GT(inputWhileConnecting, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Connection Error | Connection to PACS Failed"});
    EXPECT_LE(GetTickCount64() - start, bound);
    EXPECT_FALSE(zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket));
    EXPECT_FALSE(Socket::connected.Get(requestSocket));
    EXPECT_FALSE(Window::created.Get(studySelection));
    EXPECT_FALSE(Window::disabled.Get(mainWindow));
  }
  Window::OnRedraw.SetOn(mainWindow, previousRedraw);
}

/* A request made while an earlier one still connects replaces it: a C-Echo to a host that drops
   the connect, or to a name nobody resolves, then (the address corrected) a C-Echo or a Look Up:
   the second goes to the live peer with its own job and titles, and no box speaks of the first. */
TEST_F(StudyLookUpTest, ARequestWhileAnotherConnectsGoesToItsOwnAddress) {
  FullBacklog silent;
  ASSERT_TRUE(silent.Full());
  StalledResolver stalled;
  const struct {
    const char * what;
    const char * firstAddress;
    int firstPort;
    bool lookUp; /* else a second C-Echo */
  } cases[] = {{"a dropped connect, then C-Echo", "127.0.0.1", silent.Port(), false},
               {"a dropped connect, then Look Up", "127.0.0.1", silent.Port(), true},
               {"a name nobody resolves, then C-Echo", "pacs.example", 104, false}};
  auto * d = DICOMConfig::Of(dicomConfig);
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    LoadDICOMConfig(dicomConfig);
    zovra::gui::controls::EditBox::contents.Set(d->pacsAddressBox, c.firstAddress);
    zovra::gui::controls::EditBox::contents.Set(d->pacsAETitleBox, "FIRST");
    d->portValue = c.firstPort;
    EchoTest(dicomConfig);
    ASSERT_TRUE(zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket));

    zovra::gui::controls::EditBox::contents.Set(d->pacsAddressBox, "127.0.0.1");
    zovra::gui::controls::EditBox::contents.Set(d->pacsAETitleBox, "SECOND");
    d->portValue = peer.port;
    DICOMScanSettings::Of(settings)->port = peer.port;
    if (c.lookUp)
      LookUp(mainWindow);
    else
      EchoTest(dicomConfig);
    AwaitConnected();
    /* Before the close below, which ends the second request unanswered (a look-up with its box). */
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    Finish(peer);
    const auto pdus = SplitPDUs(wire);
    ASSERT_FALSE(pdus.empty());
    const Bytes & request = pdus[0];
    ASSERT_GT(request.size(), 26u);
    EXPECT_EQ(request[0], 1); /* A-ASSOCIATE-RQ */
    const std::string called(request.begin() + 10, request.begin() + 26);
    EXPECT_EQ(called, c.lookUp ? "PACS            " : "SECOND          ");
    const std::string all(request.begin(), request.end());
    EXPECT_NE(all.find(c.lookUp ? FIND : "1.2.840.10008.1.1"), std::string::npos);
    if (Window::created.Get(studySelection)) {
      StudySelection::Of(studySelection)->lookUpInProgress = false;
      Window::Destroy(studySelection, 0);
    }
  }
}

/* Choosing a row, by OK or a double click, fills the form and closes the list; an answer without
   dates leaves the form's dates as they were. */
TEST_F(StudyLookUpTest, ChoosingARowFillsTheForm) {
  auto * form = Sheetrelay::Of(mainWindow);
  const auto text = [](Instance * box) {
    const char * t = zovra::gui::controls::EditBox::contents.Get(box);
    return std::string(t ? t : "");
  };
  for (const bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double click" : "OK");
    Sheetrelay::OnClear(mainWindow);
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    LookUpAt(peer);
    Answer({{0x0008, 0x0020, "DA", "20240315"},
            {0x0008, 0x0030, "TM", "143005"},
            {0x0008, 0x0050, "SH", "ACC9"},
            {0x0008, 0x0061, "CS", "ct"},
            {0x0008, 0x1030, "LO", "Chest"},
            {0x0010, 0x0010, "PN", "Doe^John^Q^Dr"},
            {0x0010, 0x0020, "LO", "ID7"},
            {0x0010, 0x0030, "DA", "19700102"},
            {0x0010, 0x0040, "CS", "m"},
            {0x0020, 0x000D, "UI", "1.2.3.4"}});
    Feed(requestSocket, Response(0x0000, false));
    Instance * list = StudySelection::Of(studySelection)->studyList;
    ListBox::SelectRow(list, ListBox::firstRow.Get(list));
    if (doubleClick)
      ListBox::NotifyDoubleClick.Through(list, studySelection, list, 10, 30, 0u);
    else
      zovra::gui::controls::Button::NotifyClicked.Through(StudySelection::Of(studySelection)->okButton, studySelection,
                                                          StudySelection::Of(studySelection)->okButton, 0, 0, 0u);
    EXPECT_FALSE(Window::created.Get(studySelection));
    EXPECT_EQ(text(form->lastNameBox), "Doe");
    EXPECT_EQ(text(form->firstNameBox), "John");
    EXPECT_EQ(text(form->middleNameBox), "Q");
    EXPECT_EQ(text(form->patientIDBox), "ID7");
    EXPECT_EQ(text(form->accessionNumberBox), "ACC9");
    EXPECT_EQ(text(form->descriptionBox), "Chest");
    EXPECT_STREQ(form->studyUID, "1.2.3.4");
    EXPECT_EQ(zovra::gui::controls::DropBox::GetTag(form->sexBox), 'M');
    Instance * modality = zovra::gui::controls::DropBox::currentRow.Get(form->modalityBox);
    ASSERT_NE(modality, nullptr);
    EXPECT_STREQ(DataRow::string.Get(modality), "CT");
    EXPECT_EQ(form->studyDate.year, 2024);
    EXPECT_EQ((int)form->studyDate.month, 2);
    EXPECT_EQ(form->studyDate.day, 15);
    EXPECT_EQ(form->studyTime.day, 1);
    EXPECT_EQ(form->studyTime.hour, 14);
    EXPECT_EQ(form->studyTime.minute, 30);
    EXPECT_EQ(form->studyTime.second, 5);
    EXPECT_EQ(form->bdYear, 1970);
    EXPECT_EQ(form->bdMonth, 1);
    EXPECT_EQ(form->bdDay, 2);
    /* The shared look-up's identifier had the typed fields; here: the sex key upper-cased. */
    Finish(peer);
  }
  /* An answer without dates, UID, sex or a known modality: the form holds none of them, nothing of
     the study shown before. */
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  LookUpAt(peer);
  Answer({{0x0008, 0x0061, "CS", "ZZ"}, {0x0010, 0x0010, "PN", "Roe"}, {0x0010, 0x0020, "LO", "ID8"}});
  Feed(requestSocket, Response(0x0000, false));
  Instance * list = StudySelection::Of(studySelection)->studyList;
  ListBox::SelectRow(list, ListBox::firstRow.Get(list));
  StudySelection::Choose(studySelection);
  EXPECT_FALSE(Window::created.Get(studySelection));
  EXPECT_EQ(text(form->lastNameBox), "Roe");
  EXPECT_EQ(text(form->firstNameBox), "");
  EXPECT_EQ(text(form->middleNameBox), "");
  EXPECT_EQ(text(form->patientIDBox), "ID8");
  EXPECT_EQ(text(form->accessionNumberBox), "");
  EXPECT_EQ(text(form->descriptionBox), "");
  EXPECT_EQ(form->studyUID, nullptr);
  EXPECT_EQ(zovra::gui::controls::DropBox::currentRow.Get(form->modalityBox), nullptr);
  EXPECT_EQ(zovra::gui::controls::DropBox::currentRow.Get(form->sexBox), nullptr);
  EXPECT_EQ(form->studyDate.year, 0);
  EXPECT_EQ(form->studyTime.day, 0);
  EXPECT_EQ(form->bdYear, 0);
  EXPECT_EQ(form->bdMonth, 0);
  EXPECT_EQ(form->bdDay, 0);
  Finish(peer);
}

/* Answers as archives send them: names in the answer's own character set (the form takes the
   alphabetic group), values that cannot be decoded or break their field, impossible dates and
   malformed UIDs, none of which may reach the form. */
TEST_F(StudyLookUpTest, AnAnswerReachesTheFormOnlyAsValidValues) {
  auto * form = Sheetrelay::Of(mainWindow);
  const auto text = [](Instance * box) {
    const char * t = zovra::gui::controls::EditBox::contents.Get(box);
    return std::string(t ? t : "");
  };
  const std::string longUID = "1.2.840.10008.5.1.4.1.1.7.123456789.123456789.123456789.1234567890";
  const struct {
    const char * what;
    const char * charset; /* null: no (0008,0005) */
    std::string name, patientID, uid, date, birthDate;
    const char *last, *first, *id, *studyUID;
    int year, bdYear;
  } cases[] = {
      {"Cyrillic", "ISO_IR 144", "\xB8\xD2\xD0\xDD\xDE\xD2^\xB8\xD2\xD0\xDD", "P1", "1.2.3", "20240315", "19700102",
       "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "P1", "1.2.3", 2024,
       1970},
      {"Latin-2", "ISO_IR 101", "\xA3ukasz^Jan", "P2", "", "", "", "\xC5\x81ukasz", "Jan", "P2", nullptr, 0, 0},
      {"Greek", "ISO_IR 126", "\xD0\xE1\xF0\xE1\xE4\xFC\xF0\xEF\xF5\xEB\xEF\xF2", "P3", "", "", "",
       "\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82", "", "P3",
       nullptr, 0, 0},
      {"Japanese groups", "\\ISO 2022 IR 87",
       "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B=\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B", "P4", "", "", "",
       "Yamada", "Tarou", "P4", nullptr, 0, 0},
      {"not UTF-8 though declared", "ISO_IR 192", "Doe\xC3^Jane", "P5", "", "", "", "", "", "P5", nullptr, 0, 0},
      {"Latin-1 undeclared", nullptr, "M\xFCller", "P6", "", "", "", "M\xC3\xBCller", "", "P6", nullptr, 0, 0},
      {"impossible dates", nullptr, "Doe", "P7", "1.2.840.10008.1", "20240231", "19700230", "Doe", "", "P7",
       "1.2.840.10008.1", 0, 0},
      {"a UID too long", nullptr, "Doe", "P8", longUID, "20240229", "", "Doe", "", "P8", nullptr, 2024, 0},
      {"a UID with a letter", nullptr, "Doe", "P9", "1.2.3a", "", "", "Doe", "", "P9", nullptr, 0, 0},
      {"a UID with a leading zero", nullptr, "Doe", "P10", "1.02.3", "", "", "Doe", "", "P10", nullptr, 0, 0},
      {"values that break their fields", nullptr, "Smith\\Jones^Ann", std::string(70, '7'), "", "", "", "", "Ann", "",
       nullptr, 0, 0},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    /* A whole study shown before, which must not stay. */
    Sheetrelay::OnClear(mainWindow);
    zovra::gui::controls::EditBox::contents.Set(form->middleNameBox, "Q");
    form->bdYear = 1960, form->bdMonth = 5, form->bdDay = 5;
    form->studyDate = {2020, zovra::sys::january, 1};
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    LookUpAt(peer);
    std::vector<Element> elements;
    if (c.charset) elements.push_back({0x0008, 0x0005, "CS", c.charset});
    elements.push_back({0x0008, 0x0020, "DA", c.date});
    elements.push_back({0x0010, 0x0010, "PN", c.name});
    elements.push_back({0x0010, 0x0020, "LO", c.patientID});
    elements.push_back({0x0010, 0x0030, "DA", c.birthDate});
    if (!c.uid.empty()) elements.push_back({0x0020, 0x000D, "UI", c.uid});
    Answer(elements);
    Feed(requestSocket, Response(0x0000, false));
    Instance * list = StudySelection::Of(studySelection)->studyList;
    ListBox::SelectRow(list, ListBox::firstRow.Get(list));
    StudySelection::Choose(studySelection);
    EXPECT_EQ(text(form->lastNameBox), c.last);
    EXPECT_EQ(text(form->firstNameBox), c.first);
    EXPECT_EQ(text(form->middleNameBox), "");
    EXPECT_EQ(text(form->patientIDBox), c.id);
    EXPECT_STREQ(form->studyUID ? form->studyUID : "(none)", c.studyUID ? c.studyUID : "(none)");
    EXPECT_EQ(form->studyDate.year, c.year);
    EXPECT_EQ(form->bdYear, c.bdYear);
    Finish(peer);
  }
}

/* Texts the answer's character set cannot decode stay empty, and choosing the row names them and
   the set in a box; Windows text labelled ISO_IR 100, as archives send it, reads whole. */
TEST_F(StudyLookUpTest, ValuesTheCharacterSetCannotReadAreNamedWhenChosen) {
  auto * form = Sheetrelay::Of(mainWindow);
  const auto text = [](Instance * box) {
    const char * t = zovra::gui::controls::EditBox::contents.Get(box);
    return std::string(t ? t : "");
  };
  const struct {
    const char * what;
    const char * charset;
    std::string description, name, patientID;
    const char *last, *id, *shownDescription;
    std::vector<std::string> boxes;
  } cases[] = {
      {"Windows text labelled ISO_IR 100", "ISO_IR 100", "Chest \x96 PA", "O\x92" "Brien^Ren\xE9" "e", "P1",
       "O\xE2\x80\x99" "Brien", "P1", "Chest \xE2\x80\x93 PA", {}},
      {"a name and a description that are not UTF-8", "ISO_IR 192", "Chest\xFF", "Doe\xC3^Jane", "P2", "", "P2", "",
       {"Study Look Up | These values cannot be read in character set ISO_IR 192: Patient's Name, Study Description"}},
      {"a byte the code page leaves undefined", "ISO_IR 100", "Chest", "Doe", "P\x81", "Doe", "", "Chest",
       {"Study Look Up | This value cannot be read in character set ISO_IR 100: Patient ID"}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    LookUpAt(peer);
    Answer({{0x0008, 0x0005, "CS", c.charset},
            {0x0008, 0x1030, "LO", c.description},
            {0x0010, 0x0010, "PN", c.name},
            {0x0010, 0x0020, "LO", c.patientID}});
    Feed(requestSocket, Response(0x0000, false));
    Instance * list = StudySelection::Of(studySelection)->studyList;
    ListBox::SelectRow(list, ListBox::firstRow.Get(list));
    boxes.clear();
    StudySelection::Choose(studySelection);
    EXPECT_FALSE(Window::created.Get(studySelection));
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(text(form->lastNameBox), c.last);
    EXPECT_EQ(text(form->patientIDBox), c.id);
    EXPECT_EQ(text(form->descriptionBox), c.shownDescription);
    Finish(peer);
  }
}

/* Values that decode but break their field's rule (formRules.h) stay empty, and choosing the row
   names their fields in the same box as values the character set could not read. */
TEST_F(StudyLookUpTest, ValuesTheirFieldsRefuseAreNamedWhenChosen) {
  auto * form = Sheetrelay::Of(mainWindow);
  const auto text = [](Instance * box) {
    const char * t = zovra::gui::controls::EditBox::contents.Get(box);
    return std::string(t ? t : "");
  };
  const std::string longestID(PATIENT_ID_RULE.maxCharacters, '7');
  const std::string tooLongID(70, '7');
  const std::string tooLongAccession(ACCESSION_NUMBER_RULE.maxCharacters + 1, 'A');
  const struct {
    const char * what;
    const char * charset;
    std::string name, patientID, accession;
    std::string last, id, shownAccession;
    std::vector<std::string> boxes;
  } cases[] = {
      {"a 70-character Patient ID", "ISO_IR 100", "Doe", tooLongID, "A1", "Doe", "", "A1",
       {"Study Look Up | This value does not fit its field: Patient ID"}},
      {"the longest Patient ID the field takes", "ISO_IR 100", "Doe", longestID, "A1", "Doe", longestID, "A1", {}},
      {"a name holding a delimiter and a long accession number", "ISO_IR 100", "Smith\\Jones^Ann", "P1",
       tooLongAccession, "", "P1", "",
       {"Study Look Up | These values do not fit their fields: Patient's Name, Accession Number"}},
      {"an unreadable name beside a Patient ID too long", "ISO_IR 192", "Doe\xC3^Jane", tooLongID, "A1", "", "", "A1",
       {"Study Look Up | This value cannot be read in character set ISO_IR 192: Patient's Name\n"
        "This value does not fit its field: Patient ID"}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    LookUpAt(peer);
    Answer({{0x0008, 0x0005, "CS", c.charset},
            {0x0008, 0x0050, "SH", c.accession},
            {0x0010, 0x0010, "PN", c.name},
            {0x0010, 0x0020, "LO", c.patientID}});
    Feed(requestSocket, Response(0x0000, false));
    Instance * list = StudySelection::Of(studySelection)->studyList;
    ListBox::SelectRow(list, ListBox::firstRow.Get(list));
    boxes.clear();
    StudySelection::Choose(studySelection);
    EXPECT_FALSE(Window::created.Get(studySelection));
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(text(form->lastNameBox), c.last);
    EXPECT_EQ(text(form->patientIDBox), c.id);
    EXPECT_EQ(text(form->accessionNumberBox), c.shownAccession);
    Finish(peer);
  }
}

/* Look Up reads a date still being typed into the date box's own edit box as Send does: one it
   can read goes into the request, one it cannot stops the look-up with a box naming the field. */
TEST_F(StudyLookUpTest, ADateStillBeingTypedIsReadAsSendReadsIt) {
  auto * form = Sheetrelay::Of(mainWindow);
  const auto typeDate = [form](const char * typed) {
    Instance * editor = zovra::gui::controls::DataBox::Of(form->studyDateBox)->editor;
    ASSERT_NE(editor, nullptr);
    Instance * edit = zovra::gui::controls::DropBox::editBox.Get(editor);
    ASSERT_NE(edit, nullptr);
    zovra::gui::controls::EditBox::contents.Set(edit, typed);
    Window::modifiedDocument.Set(edit, true);
  };
  typeDate("7/4/2021");
  EXPECT_EQ(LookUpFieldsOf(mainWindow).studyDate, "20210704");
  typeDate("2024-02-30");
  Sheetrelay::OnLookUp(mainWindow);
  EXPECT_EQ(boxes, std::vector<std::string>{"Study Look Up | This value cannot be looked up: Study Date"});
  EXPECT_FALSE(Window::created.Get(studySelection));
  EXPECT_EQ(form->studyDate.year, 2021);
}

/* The form's fields make the identifier: typed names with the switch, the sex tag, both dates. */
TEST_F(StudyLookUpTest, TheRequestIsBuiltFromTheForm) {
  auto * form = Sheetrelay::Of(mainWindow);
  zovra::gui::controls::EditBox::contents.Set(form->lastNameBox, "Doe");
  zovra::gui::controls::EditBox::contents.Set(form->patientIDBox, "ID7");
  zovra::gui::controls::DropBox::SelectRow(form->sexBox, zovra::gui::controls::DropBox::FindRow(form->sexBox, 'F'));
  form->studyDate = {2024, (zovra::sys::Month)2, 15};
  form->bdYear = 1970;
  form->bdMonth = 12;
  form->bdDay = 31;
  const zovra::dicom::StudyQuery q = LookUpFieldsOf(mainWindow);
  EXPECT_EQ(q.lastName, "Doe");
  EXPECT_EQ(q.patientID, "ID7");
  EXPECT_EQ(q.sex, "F");
  EXPECT_EQ(q.studyDate, "20240315");
  EXPECT_EQ(q.studyTime, "");
  EXPECT_EQ(q.birthDate, "19701231");
  EXPECT_TRUE(q.useCircumflexForCFind);
  EXPECT_EQ(zovra::dicom::NameKey(q), "Doe*^*");
  /* A birth date without its day is none. */
  form->bdDay = 0;
  EXPECT_EQ(LookUpFieldsOf(mainWindow).birthDate, "");
}

/* A PACS answering random identifiers: whatever its cells, every row chosen leaves only valid
   dates and times in the form. */
TEST_F(StudyLookUpTest, RandomAnswersChosenRowByRowLeaveOnlyValidDates) {
  auto * form = Sheetrelay::Of(mainWindow);
  const std::vector<fuzz::Bytes> dates = {{'2', '0', '2', '4', '0', '3', '1', '5'}, {'1', '9', '7', '0', '1', '3', '0', '1'},
                                          {'0', '0', '0', '0', '0', '0', '0', '0'}, {'2', '0', '2', '4', '.', '0', '3', '.', '1', '5'}};
  const std::vector<fuzz::Bytes> times = {{'1', '4', '3', '0', '0', '5'}, {'2', '5', '6', '1', '6', '1'},
                                          {'1', '4', '3', '0', '0', '5', '.', '1', '2'}, {'1', '4', ':', '3', '0'}};
  fuzz::Run(8, [&](fuzz::Rng & rng, uint64_t) {
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    LookUpAt(peer);
    const int answers = 1 + (int)rng.Below(6);
    auto cell = [&](const std::vector<fuzz::Bytes> & corpus) {
      const fuzz::Bytes b = fuzz::Input(rng, corpus, 40);
      return std::string(b.begin(), b.end());
    };
    for (int i = 0; i < answers; i++) {
      const fuzz::Bytes name = fuzz::RandomBytes(rng, rng.OneIn(4) ? 300 : 24);
      Answer({{0x0008, 0x0020, "DA", cell(dates)},
              {0x0008, 0x0030, "TM", cell(times)},
              {0x0008, 0x0061, "CS", cell({})},
              {0x0010, 0x0010, "PN", std::string(name.begin(), name.end())},
              {0x0010, 0x0030, "DA", cell(dates)},
              {0x0010, 0x0040, "CS", cell({})},
              {0x0020, 0x000D, "UI", cell({})}});
    }
    Feed(requestSocket, Response(0x0000, false));
    if (Window::created.Get(studySelection)) {
      /* The list stays while a look-up is marked running: each row is chosen in turn. */
      StudySelection::Of(studySelection)->lookUpInProgress = true;
      Instance * list = StudySelection::Of(studySelection)->studyList;
      for (Instance * row = ListBox::firstRow.Get(list); row; row = DataRow::Of(row)->next) {
        ListBox::SelectRow(list, row);
        StudySelection::Choose(studySelection);
        const auto & date = form->studyDate;
        EXPECT_TRUE(date.year == 0 || (date.month >= 0 && date.month <= 11 && date.day >= 1 && date.day <= 31));
        const auto & time = form->studyTime;
        EXPECT_TRUE(time.day == 0 || (time.hour <= 23 && time.minute <= 59 && time.second <= 59));
        EXPECT_TRUE(form->bdMonth == 0 || (form->bdMonth <= 12 && form->bdDay >= 1 && form->bdDay <= 31));
      }
      StudySelection::Of(studySelection)->lookUpInProgress = false;
      Window::Destroy(studySelection, 0);
    }
    Finish(peer);
  });
}

}  // namespace
