/* The character set of outgoing texts: the one set chosen for an object, the bytes of each text
 * in it, and the study look-up identifier that carries them, (0008,0005) first. The identifiers
 * are also written as PS3.10 files for dcmdump and pydicom to read outside Wine
 * (conformance.sh charsets-find). */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dicom/characterSet.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"
#include "tests/common/fuzz.h"
#include "tests/dicom/dicomPeerScript.h"
#include "tests/dicom/tool/pageDataSet.h"

using namespace zovra::com;
using namespace zovra::dicom;

class CharacterSetTest : public ServicesFixture {};

static const struct NameCase {
  const char * name;   /* as the operator typed it (UTF-8) */
  CharacterSet set;    /* the set its object travels in */
  const char * term;   /* its (0008,0005); null for none */
  std::string encoded; /* the bytes sent */
} names[] = {
    {"DOE^JOHN", CharacterSet::ascii, nullptr, "DOE^JOHN"},
    {"MÜLLER^JÖRG", CharacterSet::latin1, "ISO_IR 100", "M\xDCLLER^J\xD6RG"},
    {"Łukasz^Ωμέγα", CharacterSet::utf8, "ISO_IR 192", "Łukasz^Ωμέγα"},
    {"MÜLLER^Łukasz", CharacterSet::utf8, "ISO_IR 192", "MÜLLER^Łukasz"},
};

TEST_F(CharacterSetTest, OneSetCarriesEveryText) {
  for (const auto & c : names) {
    EXPECT_EQ(ChooseCharacterSet({"P123", c.name, "Scanned pages"}), c.set) << c.name;
    EXPECT_EQ(EncodeText(c.name, c.set), c.encoded) << c.name;
    EXPECT_STREQ(CharacterSetTerm(c.set), c.term) << c.name;
  }
  /* One text beyond ISO 8859-1 keeps every other text of the object in UTF-8 too. */
  EXPECT_EQ(ChooseCharacterSet({"MÜLLER", "Ωμέγα"}), CharacterSet::utf8);
  EXPECT_EQ(EncodeText("MÜLLER", CharacterSet::utf8), "MÜLLER");
  /* A text that is not UTF-8 is ISO 8859-1 already, and is carried either way. */
  EXPECT_EQ(ChooseCharacterSet({"M\xDCLLER"}), CharacterSet::latin1);
  EXPECT_EQ(EncodeText("M\xDCLLER", CharacterSet::latin1), "M\xDCLLER");
  EXPECT_EQ(EncodeText("M\xDCLLER", CharacterSet::utf8), "MÜLLER");
  EXPECT_EQ(ChooseCharacterSet({}), CharacterSet::ascii);
}

/* Any bytes an operator's text may hold, valid UTF-8 or not (mutated names and random bytes): the
   set chosen carries the text whole. Its encoding read back by the set (ISO 8859-1 widened to
   UTF-8, or UTF-8 as it is) is the text as UTF-8, and no '?' stands in for a character. */
TEST_F(CharacterSetTest, EveryTextSurvivesItsSet) {
  std::vector<fuzz::Bytes> corpus;
  for (const auto & c : names) corpus.emplace_back(c.name, c.name + strlen(c.name));
  corpus.push_back({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}); /* CJK */
  corpus.push_back({0xF0, 0x9F, 0x98, 0x80});             /* beyond the BMP */
  fuzz::Run(20000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes bytes = fuzz::Input(rng, corpus, 48);
    std::replace(bytes.begin(), bytes.end(), (uint8_t)0, (uint8_t)'0'); /* texts end at a NUL */
    const std::string text(bytes.begin(), bytes.end());
    const CharacterSet set = ChooseCharacterSet({"DOE", text});
    const std::string sent = EncodeText(text, set);
    /* The text as UTF-8, the way an answer is read back. */
    std::string utf8 = text;
    if (!zovra::sys::UTF8Validate(text.c_str())) {
      utf8.assign(text.size() * 3 + 1, '\0');
      utf8.resize((size_t)zovra::sys::ISO8859_1toUTF8(text.c_str(), utf8.data(), (int)utf8.size()));
    }
    std::string read = sent;
    if (set == CharacterSet::latin1) {
      read.assign(sent.size() * 3 + 1, '\0');
      read.resize((size_t)zovra::sys::ISO8859_1toUTF8(sent.c_str(), read.data(), (int)read.size()));
    } else {
      ASSERT_TRUE(zovra::sys::UTF8Validate(sent.c_str())) << fuzz::Hex(bytes);
    }
    ASSERT_EQ(read, utf8) << fuzz::Hex(bytes);
    ASSERT_EQ(std::count(sent.begin(), sent.end(), '?'), std::count(text.begin(), text.end(), '?')) << fuzz::Hex(bytes);
    if (set == CharacterSet::ascii) {
      ASSERT_TRUE(std::all_of(sent.begin(), sent.end(), [](char c) { return (unsigned char)c < 0x80; }));
    }
  });
}

/* (0008,0005) is added first, and only when the set is not ASCII. */
TEST_F(CharacterSetTest, DeclarationComesFirst) {
  for (const auto & c : names) {
    Instance * o = Held(DICOMObject::Make(false, false));
    AddSpecificCharacterSet(o, c.set);
    DICOMObject::AddPN(o, 0x0010, 0x0010, EncodeText(c.name, c.set).c_str());
    const Bytes bytes = BytesOf(o);
    if (!c.term) {
      EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Bytes({0x10, 0, 0x10, 0})) << c.name;
    } else {
      EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Bytes({0x08, 0, 0x05, 0})) << c.name;
      EXPECT_EQ(Take(DICOMObject::GetCS(o, 0x0008, 0x0005)), c.term) << c.name;
    }
    eInstance_DecRef(o);
  }
}

/* The study look-up identifier for each name: its set declared first, the name key's bytes in
   it; each written as a file for the readers outside Wine. */
TEST_F(CharacterSetTest, FindIdentifiers) {
  int n = 0;
  for (const auto & c : names) {
    seam = RecordingSeam();
    seam.fields.lastName = c.name;
    seam.fields.studyDescription = "Scanned pages";
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Held(MyDICOMSocket::New());
    zovra::net::Socket::processAlone.Set(s, true);
    ASSERT_TRUE(MyDICOMSocket::Connect(s, cFind, "127.0.0.1", peer.port, "PACS", "ME"));
    Feed(s, AssociateAC({{1, 0, "1.2.840.10008.1.2"}}));
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 3u) << c.name; /* the request, the C-FIND-RQ, the identifier */
    Instance * identifier = ObjectOf(pdus[2]);
    const Bytes bytes = BytesOf(identifier);
    const uint16_t firstTag[2] = {(uint16_t)(bytes[0] | bytes[1] << 8), (uint16_t)(bytes[2] | bytes[3] << 8)};
    if (c.term) {
      EXPECT_EQ(firstTag[0], 0x0008) << c.name;
      EXPECT_EQ(firstTag[1], 0x0005) << c.name;
      EXPECT_EQ(Take(DICOMObject::GetCS(identifier, 0x0008, 0x0005)), c.term) << c.name;
    } else {
      EXPECT_EQ(DICOMObject::FindElement(identifier, DICOMObject::Bytes(identifier), 0x0008, 0x0005), nullptr);
    }
    EXPECT_EQ(Take(DICOMObject::GetPN(identifier, 0x0010, 0x0010)), c.encoded + "*") << c.name;

    /* The identifier as a PS3.10 file, with the name it was made from beside it. */
    const std::string stem = "findIdentifier-" + std::to_string(++n);
    std::vector<uint8_t> group;
    dicomtool::MetaElement(group, 0x0001, "OB", {0, 1});
    dicomtool::MetaElement(group, 0x0002, "UI", dicomtool::Text("1.2.840.10008.5.1.4.1.2.2.1"));
    dicomtool::MetaElement(group, 0x0003, "UI", dicomtool::Text("1.1.2.3.5.8.13.21.34.55.1." + std::to_string(n)));
    dicomtool::MetaElement(group, 0x0010, "UI", dicomtool::Text("1.2.840.10008.1.2"));
    Bytes file(128, 0);
    file.insert(file.end(), {'D', 'I', 'C', 'M'});
    const uint32_t length = (uint32_t)group.size();
    dicomtool::MetaElement(file, 0x0000, "UL",
                           {(uint8_t)length, (uint8_t)(length >> 8), (uint8_t)(length >> 16), (uint8_t)(length >> 24)});
    file.insert(file.end(), group.begin(), group.end());
    file.insert(file.end(), bytes.begin(), bytes.end());
    FILE * out = fopen((stem + ".dcm").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(fwrite(file.data(), 1, file.size(), out), file.size());
    fclose(out);
    out = fopen((stem + ".txt").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fprintf(out, "%s\n", c.name);
    fclose(out);
    eInstance_DecRef(identifier);
  }
}
