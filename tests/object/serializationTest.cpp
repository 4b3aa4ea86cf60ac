/* Typed serialisation: the byte-exact wire form of the basic types and of every class category,
   the SerialBuffer channel, StaticString, and the tree serialisers over a real channel. */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "object/containers/binaryTree.h"
#include "object/form/runtimeClass.h"
#include "object/serialization/serialization.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

using Bytes = std::vector<uint8_t>;

/* ---- Test classes ---- */

struct Record : RuntimeClass<Record> {
  // Record's wire form is its members in registration order: the int as four bytes, most
  // significant first, then the text with its NUL. For example, number 258 and text "abc" give
  // {0,0,1,2,'a','b','c',0}.
  static constexpr ClassDeclaration declaration{"test::Record", "", normalClass};
  struct Data {
    int number;
    char * text;
  };
  static void Describe(ClassBuilder<Record> & c) {
    c.Member("number", "int", &Data::number);
    c.Member("text", "char *", &Data::text);
  }
};

// Derived names test::Record as its base, so a Derived writes and reads Record's number and text
// first, then its own short.
struct Derived : RuntimeClass<Derived> {
  static constexpr ClassDeclaration declaration{"test::Derived", "test::Record", normalClass};
  struct Data {
    int16_t extra;
  };
  static void Describe(ClassBuilder<Derived> & c) { c.Member("extra", "short", &Data::extra); }
};

// As a structClass, Pair is held inline where it is used, so Holder writes its a and b directly
// with no presence byte in front.
struct Pair : RuntimeClass<Pair> {
  static constexpr ClassDeclaration declaration{"test::Pair", "", structClass};
  struct Data {
    int32_t a;
    uint16 b;
  };
  static void Describe(ClassBuilder<Pair> & c) {
    c.Member("a", "int", &Data::a);
    c.Member("b", "uint16", &Data::b);
  }
};

/* Holds a structure inline, an object, a by-value number and a property (never written). */
uint32_t Holder_GetLabel(Instance *) { return 7; }
// Holder_SetLabel ignores its value and Holder_GetLabel returns 7. Properties take no part in the
// wire form, so neither value ever shows up in Holder's bytes.
void Holder_SetLabel(Instance *, uint32_t) {}

// Holder mixes three member kinds: an inline structure, an object reference, and a pointer-sized
// by-value number. Its wire form is pair, then the record (a presence byte of 1 before its
// members), then handle as four bytes.
struct Holder : RuntimeClass<Holder> {
  static constexpr ClassDeclaration declaration{"test::Holder", "", normalClass};
  struct Data {
    Pair::Data pair;
    Instance * record;
    intptr_t handle;
  };
  static inline PropertyRef<uint32_t> label{"label", "uint"};
  static void Describe(ClassBuilder<Holder> & c) {
    c.Member("pair", "test::Pair", &Data::pair);
    c.Member("record", "test::Record", &Data::record);
    // The property is registered between record and handle, so handle's bytes following the
    // record's directly shows that the property is skipped without disturbing the order of later
    // members.
    c.Property<Holder_SetLabel, Holder_GetLabel>(label);
    c.Member("handle", "intptr", &Data::handle);
  }
};

/* A class holding an object of its own class. */
struct Node : RuntimeClass<Node> {
  static constexpr ClassDeclaration declaration{"test::Node", "", normalClass};
  struct Data {
    Instance * next;
    int value;
  };
  static void Describe(ClassBuilder<Node> & c) {
    // next has Node's own class. Writing and reading therefore recurse along the chain until they
    // reach a null next.
    c.Member("next", "test::Node", &Data::next);
    c.Member("value", "int", &Data::value);
  }
};

/* A channel derived from SerialBuffer that records the length of every WriteData call. */
std::vector<uint> writeCalls;
// Records each write's length, then forwards to SerialBuffer_WriteData. The bytes still land in
// the buffer, and the caller gets the base method's count back.
uint Recording_WriteData(Instance * self, const void * data, uint numBytes) {
  writeCalls.push_back(numBytes);
  return SerialBuffer_WriteData(self, data, numBytes);
}

struct RecordingChannel : RuntimeClass<RecordingChannel> {
  static constexpr ClassDeclaration declaration{"test::RecordingChannel", "zovra::com::SerialBuffer", normalClass};
  struct Data {};
  // The override replaces WriteData in this class's table, so each write a serialiser makes
  // through the channel is logged in writeCalls.
  static void Describe(ClassBuilder<RecordingChannel> & c) { c.Override(IOChannel::WriteData, Recording_WriteData); }
};

class SerializationTest : public RegistryFixture {
 protected:
  // The serialisation types are registered before the shared buffer is created. Each test gets a
  // fresh buffer, and TearDown deletes it before the registry is torn down.
  void SetUp() override {
    RegistryFixture::SetUp();
    RegisterSerializationTypes(app);
    buffer = SerialBuffer::New();
    ASSERT_NE(buffer, nullptr);
  }
  void TearDown() override {
    eInstance_Delete(buffer);
    RegistryFixture::TearDown();
  }

  Class * Find(const char * name) {
    // Uses EXPECT rather than ASSERT, because ASSERT can only return from void functions. A
    // missing class is reported and returned as null, and callers check for that.
    Class * c = eSystem_FindClass(app, name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  /* The bytes written to `channel` so far. */
  static Bytes Written(Instance * channel) {
    // Returns every byte written from the start of the block up to count, including bytes already
    // read. It does not start at pos, so it still shows the wire after a read.
    SerialBuffer::Data * b = SerialBuffer::Of(channel);
    return Bytes(b->_buffer, b->_buffer + b->count);
  }

  /* A buffer holding `bytes`, unread. */
  static void Fill(Instance * channel, const Bytes & bytes) {
    // An empty list writes nothing, which leaves the channel exactly as it was.
    if (!bytes.empty()) SerialBuffer_WriteData(channel, bytes.data(), (uint)bytes.size());
  }

  Instance * buffer = nullptr;
};

/* ---- Basic types ---- */

struct NumberCase {
  const char * type;
  uint64 value; /* in the slot, as the type's own bytes */
  // The expected bytes on the wire, most significant first.
  Bytes wire;
};

// Widens the float's bit pattern to uint64 so it fits a case's value field alongside the other
// types.
uint64 FloatBits(float f) { return std::bit_cast<uint32_t>(f); }
uint64 DoubleBits(double d) { return std::bit_cast<uint64>(d); }

TEST_F(SerializationTest, NumbersAreBigEndianAndReadBack) {
  // Each case is written from a uint64 slot and must give exactly the type's width in bytes. For
  // example, int 258 is 0x00000102, which gives {0,0,1,2}. bool travels as four bytes.
  const NumberCase cases[] = {
      {"int", 258, {0, 0, 1, 2}},
      {"int", 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"uint", 0xDEADBEEF, {0xDE, 0xAD, 0xBE, 0xEF}},
      {"unsigned int", 0x01020304, {1, 2, 3, 4}},
      {"uint32", 0x80000001, {0x80, 0, 0, 1}},
      {"uint16", 0x1234, {0x12, 0x34}},
      {"short", 0xFFFE, {0xFF, 0xFE}},
      {"byte", 0xAB, {0xAB}},
      {"char", 'A', {0x41}},
      {"int64", (UINT64_C(1) << 32) + 1, {0, 0, 0, 1, 0, 0, 0, 1}},
      {"uint64", UINT64_C(0x0102030405060708), {1, 2, 3, 4, 5, 6, 7, 8}},
      {"float", FloatBits(1.0f), {0x3F, 0x80, 0, 0}},
      {"float", FloatBits(-2.5f), {0xC0, 0x20, 0, 0}},
      {"double", DoubleBits(1.0), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"double", DoubleBits(0.1), {0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}},
      {"intsize", (uint64)(uintptr_t)(intptr_t)-2, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"uintsize", 0x7FFF0001, {0x7F, 0xFF, 0, 1}},
      {"bool", 1, {0, 0, 0, 1}},
  };
  for (const NumberCase & c : cases) {
    Class * type = Find(c.type);
    ASSERT_NE(type, nullptr);
    Instance * channel = SerialBuffer::New();
    // The slot is a uint64, so it is wide enough for every listed type. The serialiser only
    // touches the type's own width.
    const uint64 slot = c.value;
    CallOnSerialize(type, &slot, channel);
    EXPECT_EQ(Written(channel), c.wire) << c.type;

    uint64 back = 0;
    CallOnUnserialize(type, &back, channel);
    EXPECT_EQ(back, c.value) << c.type;
    // size reports the unread count. Zero means the read consumed exactly the bytes that the write
    // produced.
    EXPECT_EQ(SerialBuffer::size.Get(channel), 0u) << c.type;
    eInstance_Delete(channel);
  }
}

TEST_F(SerializationTest, PointerSizedByValueTypesTravelAsFourBytes) {
  const struct {
    const char * type;
    intptr_t value;
    Bytes wire;
  } cases[] = {
      {"intptr", 0x12345678, {0x12, 0x34, 0x56, 0x78}},
      {"intptr", -3, {0xFF, 0xFF, 0xFF, 0xFD}},
      {"uintptr", 0x7F000001, {0x7F, 0, 0, 1}},
  };
  for (const auto & c : cases) {
    Class * type = Find(c.type);
    ASSERT_NE(type, nullptr);
    Instance * channel = SerialBuffer::New();
    // intptr and uintptr are by-value types, so the value itself is passed in place of a data
    // pointer. Either way, exactly four bytes go on the wire.
    CallOnSerialize(type, reinterpret_cast<const void *>(c.value), channel);
    EXPECT_EQ(Written(channel), c.wire) << c.type;
    // Presetting back to a non-zero value shows that the reader overwrites the whole intptr_t, not
    // just four bytes of it.
    intptr_t back = 0x5555;
    CallOnUnserialize(type, &back, channel);
    EXPECT_EQ(back, c.value) << c.type; /* sign-extended to the pointer's width for intptr */
    eInstance_Delete(channel);
  }
}

/* An independent oracle: the IEEE bit pattern, most significant byte first. */
TEST_F(SerializationTest, DoublesMatchTheirBitPatterns) {
  // The fixed seed makes the fifty values the same on every run.
  std::mt19937_64 random(11);
  Class * type = Find("double");
  for (int i = 0; i < 50; i++) {
    // The mask clears the eleven exponent bits, which leaves zero or a subnormal number.
    // Multiplying by i+1 then spreads the values across different magnitudes.
    const double value = std::bit_cast<double>((uint64)random() & ~(UINT64_C(0x7FF) << 52)) * (i + 1);
    Instance * channel = SerialBuffer::New();
    CallOnSerialize(type, &value, channel);
    const uint64 bits = std::bit_cast<uint64>(value);
    Bytes expected;
    // Shifting from 56 down to 0 puts the most significant byte first. This matches the serialiser
    // without relying on it.
    for (int shift = 56; shift >= 0; shift -= 8) expected.push_back((uint8_t)(bits >> shift));
    EXPECT_EQ(Written(channel), expected);
    eInstance_Delete(channel);
  }
}

TEST_F(SerializationTest, EachNumberIsOneWriteOfItsWidth) {
  ASSERT_NE(RegisterRuntimeClass<RecordingChannel>(app), nullptr);
  Instance * channel = RecordingChannel::New();
  const uint64 slot = 0;
  // writeCalls is global, so it is cleared here to drop anything logged before the writes under
  // test.
  writeCalls.clear();
  for (const char * type : {"byte", "short", "int", "int64", "float", "double", "bool"})
    CallOnSerialize(Find(type), &slot, channel);
  CallOnSerialize(Find("char *"), "abc", channel);
  // Each number is a single write of its width, with bool at four bytes. The text "abc" is also a
  // single write: its three characters plus the NUL make four bytes.
  EXPECT_EQ(writeCalls, (std::vector<uint>{1, 2, 4, 8, 4, 8, 4, 4}));
  eInstance_Delete(channel);
}

TEST_F(SerializationTest, ShortReadsGiveZero) {
  const struct {
    const char * type;
    Bytes available;
  } cases[] = {
      {"byte", {}}, {"uint16", {0x12}}, {"int", {1, 2, 3}}, {"int64", {1, 2, 3, 4, 5, 6, 7}}, {"double", {0x3F, 0xF0}},
  };
  for (const auto & c : cases) {
    Instance * channel = SerialBuffer::New();
    Fill(channel, c.available);
    // Every bit of the slot is set, so any byte the reader leaves alone stays visible.
    uint64 value = ~UINT64_C(0);
    CallOnUnserialize(Find(c.type), &value, channel);
    const int width = Find(c.type)->typeSize;
    // For a width of 4, ~0 << 32 gives 0xFFFFFFFF00000000: the value's low bytes are zeroed and
    // the rest of the slot stays set. Width 8 is handled separately because a 64-bit shift by 64
    // is undefined.
    const uint64 untouched = width == 8 ? 0 : ~UINT64_C(0) << (8 * width);
    EXPECT_EQ(value, untouched) << c.type; /* the value's own bytes are 0, the slot's rest untouched */
    // The bytes that were present are consumed even though the read came up short.
    EXPECT_EQ(SerialBuffer::Of(channel)->pos, c.available.size()) << c.type; /* what came is consumed */
    eInstance_Delete(channel);
  }
}

/* ---- Texts ---- */

TEST_F(SerializationTest, TextsAreWrittenWithTheirNul) {
  const struct {
    const char * type;
    const char * text;
    Bytes wire;
  } cases[] = {
      {"char *", "abc", {'a', 'b', 'c', 0}},   {"char *", nullptr, {0}}, {"char *", "", {0}},
      {"String", "\xC3\xA9", {0xC3, 0xA9, 0}}, {"String", nullptr, {0}},
  };
  for (const auto & c : cases) {
    Instance * channel = SerialBuffer::New();
    CallOnSerialize(Find(c.type), c.text, channel);
    EXPECT_EQ(Written(channel), c.wire) << c.type << " " << (c.text ? c.text : "(null)");
    eInstance_Delete(channel);
  }
}

TEST_F(SerializationTest, TextsReadBackAsUtf8) {
  const std::string twoHundred(200, 'x');
  const struct {
    Bytes wire;
    std::string text;
    // The number of bytes read, NUL included. Reading stops right after the NUL, so the 'z' that
    // follows stays unread.
    size_t consumed;
  } cases[] = {
      {{'a', 'b', 'c', 0, 'z'}, "abc", 4},
      {{0, 'z'}, "", 1},
      {{}, "", 0},
      {{0xE9, 0}, "\xC3\xA9", 2}, /* ISO-8859-1 e-acute */
      {{'A', 0xFF, 'B', 0},
       "A\xC3\xBF"
       "B",
       4},                                                            /* invalid UTF-8: every byte converted */
      {{0xC3, 0xA9, 0}, "\xC3\xA9", 3},                               /* valid UTF-8 kept */
      {{0x96, 0x96, 0}, "\xE2\x80\x92\xE2\x80\x92", 3},               /* 0x96 takes three bytes each */
      {Bytes(twoHundred.begin(), twoHundred.end()), twoHundred, 200}, /* no NUL: what came */
  };
  for (const auto & c : cases) {
    Instance * channel = SerialBuffer::New();
    Fill(channel, c.wire);
    char * text = reinterpret_cast<char *>(0x1); /* overwritten, not released */
    CallOnUnserialize(Find("char *"), &text, channel);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.text);
    // pos counts consumed bytes. For example, {'a','b','c',0,'z'} stops at 4.
    EXPECT_EQ(SerialBuffer::Of(channel)->pos, c.consumed);
    eSystem_Delete(text);
    eInstance_Delete(channel);
  }
}

TEST_F(SerializationTest, LongTextGrowsItsBlock) {
  std::string text;
  // A 5000-character text written to and read back from the shared buffer must come back whole.
  for (int i = 0; i < 5000; i++) text += (char)('a' + i % 26);
  CallOnSerialize(Find("String"), text.c_str(), buffer);
  char * back = nullptr;
  CallOnUnserialize(Find("String"), &back, buffer);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), text);
  eSystem_Delete(back);
}

/* ---- SerialBuffer ---- */

TEST_F(SerializationTest, BufferGrowsByHalfTheNeed) {
  const struct {
    uint write;
    uint count;
    uint size;
  } steps[] = {{10, 10, 15}, {20, 30, 45}, {15, 45, 45}, {1, 46, 69}, {0, 46, 69}};
  std::vector<uint8_t> expected;
  for (const auto & s : steps) {
    std::vector<uint8_t> bytes(s.write);
    // Each byte holds its running index, so the final comparison also checks that the steps were
    // appended in order.
    for (uint i = 0; i < s.write; i++) bytes[i] = (uint8_t)(expected.size() + i);
    EXPECT_EQ(SerialBuffer_WriteData(buffer, bytes.data(), s.write), s.write);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(SerialBuffer::Of(buffer)->count, s.count);
    EXPECT_EQ(SerialBuffer::Of(buffer)->_size, s.size);
  }
  EXPECT_EQ(Written(buffer), expected);
}

TEST_F(SerializationTest, ReadPositionAndProperties) {
  Bytes thirty(30);
  for (int i = 0; i < 30; i++) thirty[i] = (uint8_t)i;
  Fill(buffer, thirty);
  uint8_t got[12];
  EXPECT_EQ(IOChannel::ReadData(buffer, got, 12), 12u);
  EXPECT_EQ(got[11], 11);
  EXPECT_EQ(SerialBuffer::size.Get(buffer), 18u);
  // The buffer property gives the read position, not the start of the block: 12 bytes have been
  // read, so it points at _buffer+12.
  EXPECT_EQ(SerialBuffer::buffer.Get(buffer), SerialBuffer::Of(buffer)->_buffer + 12);

  uint8_t rest[40];
  EXPECT_EQ(IOChannel::ReadData(buffer, rest, 40), 18u); /* only what is unread */
  EXPECT_EQ(rest[17], 29);
  EXPECT_EQ(IOChannel::ReadData(buffer, rest, 40), 0u);

  // Setting size writes count directly.
  SerialBuffer::size.Set(buffer, 20);
  EXPECT_EQ(SerialBuffer::Of(buffer)->count, 20u);

  /* A lent block: installed without copying, taken back before the buffer goes. */
  SerialBuffer_Free(buffer);
  uint8_t lent[4] = {9, 8, 7, 6};
  SerialBuffer::buffer.Set(buffer, lent);
  // The lent block is installed without copying. Giving it a size of 4 makes its bytes readable
  // from the current position.
  SerialBuffer::size.Set(buffer, 4);
  uint8_t first = 0;
  EXPECT_EQ(IOChannel::ReadData(buffer, &first, 1), 1u);
  EXPECT_EQ(first, 9);
  EXPECT_EQ(SerialBuffer::buffer.Get(buffer), lent + 1);
  SerialBuffer::buffer.Set(buffer, nullptr);
  SerialBuffer_Free(buffer);
  const SerialBuffer::Data * b = SerialBuffer::Of(buffer);
  // After the lent pointer is cleared and Free is called, every field is back to zero.
  EXPECT_TRUE(!b->_buffer && !b->count && !b->_size && !b->pos);

  /* A null buffer object does nothing. */
  EXPECT_EQ(SerialBuffer_WriteData(nullptr, lent, 4), 0u);
  EXPECT_EQ(SerialBuffer_ReadData(nullptr, lent, 4), 0u);
  SerialBuffer_Free(nullptr);
}

TEST_F(SerializationTest, ChannelMethodsAndNullChannel) {
  const int value = 0x01020304;
  // Put is looked up by name in IOChannel's methods and called through its raw function pointer,
  // with the arguments (channel, class, data).
  Method * put = eClass_FindMethod(IOChannel::_class, "Put", app);
  ASSERT_NE(put, nullptr);
  reinterpret_cast<void (*)(Instance *, Class *, const void *)>(put->function)(buffer, Find("int"), &value);
  IOChannel_Serialize(buffer, Find("char *"), "hi");
  // Put and Serialize share one wire: the int's four bytes, then the text and its NUL.
  EXPECT_EQ(Written(buffer), (Bytes{1, 2, 3, 4, 'h', 'i', 0}));
  int back = 0;
  char * text = nullptr;
  IOChannel_Get(buffer, Find("int"), &back);
  IOChannel_Unserialize(buffer, Find("char *"), &text);
  EXPECT_EQ(back, value);
  EXPECT_STREQ(text, "hi");
  eSystem_Delete(text);

  /* A null channel takes nothing and gives nothing. */
  IOChannel_Serialize(nullptr, Find("int"), &value);
  back = 5;
  IOChannel_Unserialize(nullptr, Find("int"), &back);
  // back starts at 5, so the 0 seen here is something a read from the null channel stored, not the
  // initial value.
  EXPECT_EQ(back, 0);
  text = nullptr;
  IOChannel_Unserialize(nullptr, Find("char *"), &text);
  // Reading a text from a null channel still gives an empty text, never null, and that text has to
  // be released.
  EXPECT_STREQ(text, "");
  eSystem_Delete(text);
}

TEST_F(SerializationTest, BasicSerialisersArePublishedByName) {
  const struct {
    const char * name;
    void * function;
  } functions[] = {
      {"zovra::com::Byte_OnSerialize", reinterpret_cast<void *>(Byte_OnSerialize)},
      {"zovra::com::Word_OnUnserialize", reinterpret_cast<void *>(Word_OnUnserialize)},
      {"zovra::com::IntPtr32_OnSerialize", reinterpret_cast<void *>(IntPtr32_OnSerialize)},
      {"zovra::com::Int64_OnUnserialize", reinterpret_cast<void *>(Int64_OnUnserialize)},
      {"zovra::com::Enum_OnSerialize", reinterpret_cast<void *>(Enum_OnSerialize)},
  };
  for (const auto & f : functions) {
    GlobalFunction * found = eSystem_FindFunction(app, f.name);
    ASSERT_NE(found, nullptr) << f.name;
    EXPECT_EQ(found->function, f.function) << f.name;
  }
  EXPECT_STREQ(eSystem_FindFunction(app, "zovra::com::Int_OnSerialize")->dataTypeString,
               "void zovra::com::Int_OnSerialize(zovra::com::Class _class, int * data, zovra::com::IOChannel channel)");
  // Slot 7 of the class table holds OnSerialize and slot 8 holds OnUnserialize.
  EXPECT_EQ(Find("enum")->_vTbl[7], reinterpret_cast<Function>(Enum_OnSerialize));
  EXPECT_EQ(Find("String")->_vTbl[8], reinterpret_cast<Function>(String_OnUnserialize));
}

/* ---- Categories ---- */

TEST_F(SerializationTest, ObjectWritesItsMembersAndReadsIntoANewObject) {
  ASSERT_NE(RegisterRuntimeClass<Record>(app), nullptr);
  Instance * record = Record::New();
  Record::Of(record)->number = 258;
  // The text is a copied block, so it is released by hand at the end along with the text that was
  // read.
  Record::Of(record)->text = zovra::sys::CopyString("abc");
  CallOnSerialize(Record::_class, record, buffer);
  EXPECT_EQ(Written(buffer), (Bytes{0, 0, 1, 2, 'a', 'b', 'c', 0}));

  Instance * back = nullptr;
  CallOnUnserialize(Record::_class, &back, buffer);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->_class, Record::_class);
  // The object created by reading holds one reference.
  EXPECT_EQ(back->_refCount, 1);
  EXPECT_EQ(Record::Of(back)->number, 258);
  EXPECT_STREQ(Record::Of(back)->text, "abc");

  for (Instance * r : {record, back}) {
    eSystem_Delete(Record::Of(r)->text);
    eInstance_Delete(r);
  }
}

TEST_F(SerializationTest, MissingObjectWritesEveryMemberFromNoData) {
  ASSERT_NE(RegisterRuntimeClass<Record>(app), nullptr);
  CallOnSerialize(Record::_class, nullptr, buffer);
  // A null object still writes every member from no data: the int's four zero bytes, then a null
  // text as a single 0. That makes five bytes.
  EXPECT_EQ(Written(buffer), (Bytes{0, 0, 0, 0, 0}));
  /* A null destination reads nothing. */
  CallOnUnserialize(Record::_class, nullptr, buffer);
  // pos stays 0, so nothing was consumed.
  EXPECT_EQ(SerialBuffer::Of(buffer)->pos, 0u);
}

TEST_F(SerializationTest, BaseMembersComeFirst) {
  ASSERT_NE(RegisterRuntimeClass<Record>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Derived>(app), nullptr);
  Instance * d = Derived::New();
  Record::Of(d)->number = 1;
  Derived::Of(d)->extra = -2;
  CallOnSerialize(Derived::_class, d, buffer);
  // The base's number 1 gives {0,0,0,1} and its null text a single 0. Then extra, -2 as a short,
  // gives {0xFF,0xFE}.
  EXPECT_EQ(Written(buffer), (Bytes{0, 0, 0, 1, 0, 0xFF, 0xFE}));

  Instance * back = nullptr;
  CallOnUnserialize(Derived::_class, &back, buffer);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Record::Of(back)->number, 1);
  EXPECT_STREQ(Record::Of(back)->text, ""); /* a null text reads back as an empty one */
  EXPECT_EQ(Derived::Of(back)->extra, -2);
  eSystem_Delete(Record::Of(back)->text);
  eInstance_Delete(back);
  eInstance_Delete(d);
}

TEST_F(SerializationTest, StructuresObjectsAndByValueMembers) {
  ASSERT_NE(RegisterRuntimeClass<Record>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Pair>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Holder>(app), nullptr);
  Instance * record = Record::New();
  Record::Of(record)->number = 3;
  Instance * holder = Holder::New();
  Holder::Of(holder)->pair = {-1, 0x0102};
  Holder::Of(holder)->record = record;
  Holder::Of(holder)->handle = 0x0A0B0C0D;
  CallOnSerialize(Holder::_class, holder, buffer);
  /* pair inline (int, uint16), the record it points to (1: present, then int, null text), the
     handle's value; the property takes no part. */
  EXPECT_EQ(Written(buffer), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 1, 0, 0, 0, 3, 0, 0x0A, 0x0B, 0x0C, 0x0D}));

  Instance * back = nullptr;
  CallOnUnserialize(Holder::_class, &back, buffer);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Holder::Of(back)->pair.a, -1);
  EXPECT_EQ(Holder::Of(back)->pair.b, 0x0102);
  ASSERT_NE(Holder::Of(back)->record, nullptr);
  // Reading builds a new Record rather than reusing the original, and that new object holds one
  // reference.
  EXPECT_NE(Holder::Of(back)->record, record);
  EXPECT_EQ(Holder::Of(back)->record->_refCount, 1);
  EXPECT_EQ(Record::Of(Holder::Of(back)->record)->number, 3);
  EXPECT_EQ(Holder::Of(back)->handle, 0x0A0B0C0D);
  EXPECT_EQ(SerialBuffer::size.Get(buffer), 0u);

  // The record that was read belongs to neither Holder, so it and its text are released here
  // before the Holders.
  Instance * readRecord = Holder::Of(back)->record;
  eSystem_Delete(Record::Of(readRecord)->text);
  eInstance_Delete(readRecord);
  eInstance_Delete(back);
  eInstance_Delete(holder);
  eInstance_Delete(record);
}

TEST_F(SerializationTest, StructureIsClearedBeforeReading) {
  ASSERT_NE(RegisterRuntimeClass<Pair>(app), nullptr);
  // Only a's four bytes are present. b gets no bytes at all.
  Fill(buffer, {0, 0, 0, 9}); /* b is missing */
  Pair::Data pair;
  memset(&pair, 0xAA, sizeof pair);
  CallOnUnserialize(Pair::_class, &pair, buffer);
  // a is 9 from its four bytes, while b reads as 0 rather than the 0xAA fill.
  EXPECT_EQ(pair.a, 9);
  EXPECT_EQ(pair.b, 0);
}

TEST_F(SerializationTest, NumberLikeClassesUseTheirDataType) {
  // An enum declared over uint16 travels as two bytes. The enum and bit classes with no data type
  // travel as four, and the unit class over double travels as eight IEEE bytes.
  Class * small = eSystem_RegisterClass(enumClass, "test::Small", "uint16", 0, 0, nullptr, nullptr, app,
                                        baseSystemAccess, publicAccess);
  Class * plain = eSystem_RegisterClass(enumClass, "test::Plain", nullptr, 0, 0, nullptr, nullptr, app,
                                        baseSystemAccess, publicAccess);
  Class * flags = eSystem_RegisterClass(bitClass, "test::Flags", nullptr, 0, 0, nullptr, nullptr, app, baseSystemAccess,
                                        publicAccess);
  Class * meters = eSystem_RegisterClass(unitClass, "test::Meters", "double", 0, 0, nullptr, nullptr, app,
                                         baseSystemAccess, publicAccess);
  const struct {
    Class * type;
    uint64 value;
    Bytes wire;
  } cases[] = {
      {small, 0x0203, {2, 3}},
      {plain, 0xFFFFFFFE, {0xFF, 0xFF, 0xFF, 0xFE}},
      {flags, 0x80000000, {0x80, 0, 0, 0}},
      {meters, DoubleBits(1.0), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto & c : cases) {
    ASSERT_NE(c.type, nullptr);
    Instance * channel = SerialBuffer::New();
    CallOnSerialize(c.type, &c.value, channel);
    EXPECT_EQ(Written(channel), c.wire) << c.type->name;
    uint64 back = 0;
    CallOnUnserialize(c.type, &back, channel);
    EXPECT_EQ(back, c.value) << c.type->name;
    eInstance_Delete(channel);
  }
}

struct Packed {
  uint16 first;
  int16_t x, y; /* an anonymous struct member in the registered class */
};

TEST_F(SerializationTest, AnonymousStructMembersAreExpanded) {
  Class * c = eSystem_RegisterClass(structClass, "test::Packed", nullptr, (int)sizeof(Packed), 0, nullptr, nullptr, app,
                                    baseSystemAccess, publicAccess);
  ASSERT_NE(c, nullptr);
  // first sits at offset 0 and is two bytes wide. The nameless structure member is added after it.
  eClass_AddDataMember(c, "first", "uint16", 2, 2, publicAccess);
  DataMember * inner = eMember_New(structMember, publicAccess);
  eMember_AddDataMember(inner, "x", "short", 2, 2, publicAccess);
  eMember_AddDataMember(inner, "y", "short", 2, 2, publicAccess);
  ASSERT_TRUE(eClass_AddMember(c, inner));
  // Checks that the registry placed the inner member where the C++ struct places x, so the
  // registered offsets match Packed's layout.
  ASSERT_EQ(inner->offset, (int)offsetof(Packed, x));
  const Packed value = {7, 0x0102, -1};
  CallOnSerialize(c, &value, buffer);
  // first 7 gives {0,7}, x 0x0102 gives {1,2} and y -1 gives {0xFF,0xFF}. The inner members are
  // written in line, as if they belonged to the class.
  EXPECT_EQ(Written(buffer), (Bytes{0, 7, 1, 2, 0xFF, 0xFF}));
  Packed back = {};
  CallOnUnserialize(c, &back, buffer);
  EXPECT_EQ(back.first, 7);
  EXPECT_EQ(back.x, 0x0102);
  EXPECT_EQ(back.y, -1);
}

/* A class holding an object of its own class: the chain ends at the missing object, and the
   reader stops at the same place, so the channel stays in step with what follows. */
TEST_F(SerializationTest, SelfNestedClassEndsAndStaysInStep) {
  ASSERT_NE(RegisterRuntimeClass<Node>(app), nullptr);
  Instance * last = Node::New();
  Node::Of(last)->value = 2;
  Instance * first = Node::New();
  Node::Of(first)->next = last;
  Node::Of(first)->value = 1;
  CallOnSerialize(Node::_class, first, buffer);
  // An int written after the chain comes back intact only if the Node reader consumed exactly the
  // chain's bytes, no more and no fewer.
  const int trailer = 0x7E7E7E7E;
  CallOnSerialize(Find("int"), &trailer, buffer);

  Instance * back = nullptr;
  CallOnUnserialize(Node::_class, &back, buffer);
  int trailerBack = 0;
  CallOnUnserialize(Find("int"), &trailerBack, buffer);
  EXPECT_EQ(trailerBack, trailer);
  EXPECT_EQ(SerialBuffer::size.Get(buffer), 0u);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Node::Of(back)->value, 1);
  ASSERT_NE(Node::Of(back)->next, nullptr);
  EXPECT_EQ(Node::Of(Node::Of(back)->next)->value, 2);

  /* Each object read holds one reference; releasing the chain frees them all. */
  for (Instance * n = back; n;) {
    // next is taken before the node is deleted, because the node's data is gone once it is
    // deleted.
    Instance * next = Node::Of(n)->next;
    eInstance_Delete(n);
    n = next;
  }
  // The original chain was built by hand, so its two nodes are deleted separately.
  eInstance_Delete(first);
  eInstance_Delete(last);
}

/* ---- StaticString ---- */

TEST_F(SerializationTest, StaticStringWritesInlineTextAndReadsWithinItsRoom) {
  Class * type = Find("zovra::com::StaticString");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->type, structClass);
  // The room is eight bytes, holding "hi" with the rest zero. Only the text and its NUL are
  // written, not the room.
  alignas(8) char room[8] = "hi";
  StaticString * text = reinterpret_cast<StaticString *>(room);
  CallOnSerialize(type, text, buffer);
  EXPECT_EQ(Written(buffer), (Bytes{'h', 'i', 0}));

  // These bytes follow the still-unread {'h','i',0}, so the first Read below returns "hi".
  Fill(buffer, {'h', 'e', 'l', 'l', 'o', 0, 'X'});
  // The '#' sits past a room of 4 and shows that Read never writes beyond it.
  room[6] = '#';
  StaticString_Read(text, 4, buffer);
  EXPECT_STREQ(room, "hi");
  StaticString_Read(text, 4, buffer);
  // "hello" is cut to three characters plus the NUL. The remaining "lo" and its NUL are consumed,
  // which is why the next byte read is 'X'.
  EXPECT_STREQ(room, "hel"); /* cut to the room; the rest of the text dropped */
  EXPECT_EQ(room[6], '#');
  uint8_t next = 0;
  EXPECT_EQ(IOChannel::ReadData(buffer, &next, 1), 1u);
  EXPECT_EQ(next, 'X');

  /* Through the slot the room is the structure's size: the text, not trusted, is dropped. */
  Fill(buffer, {'l', 'o', 'n', 'g', 0, 'Y'});
  CallOnUnserialize(type, text, buffer);
  EXPECT_STREQ(room, "");
  EXPECT_EQ(IOChannel::ReadData(buffer, &next, 1), 1u);
  EXPECT_EQ(next, 'Y');
}

/* ---- Trees over a channel ---- */

TEST_F(SerializationTest, TreesSerialiseThroughAChannel) {
  using zovra::sys::BinaryTree;
  using zovra::sys::BTNode;
  BinaryTree tree = {};
  // Adding 2 first makes it the root, with 1 and 3 added below it.
  for (uintptr_t key : {2, 1, 3}) {
    BTNode * node = static_cast<BTNode *>(eSystem_New0(sizeof(BTNode)));
    node->key = key;
    tree.Add(node);
  }
  // The stream wraps the shared buffer, so the tree's bytes can be checked there with Written.
  ChannelStream stream{buffer};
  tree.OnSerialize(stream);
  EXPECT_EQ(Written(buffer), (Bytes{0, 0, 0, 1, 0, 0, 0, 2,                         /* 2 */
                                    0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, /* 1 */
                                    0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0 /* 3 */}));
  BinaryTree back = {};
  // The tree is read back through the same stream, so it continues from the position the write
  // left off.
  back.OnUnserialize(stream);
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.root->key, 2u);
  // Nothing is left unread, so the reader consumed exactly the three nodes' bytes.
  EXPECT_EQ(SerialBuffer::size.Get(buffer), 0u);
  tree.Free();
  back.Free();
}

}  // namespace
