/* The data-access library with a few types derived from its data types: an id class naming no
 * table, an id list of it, data lists of texts, ints, doubles, a small structure and of lists of
 * their own kind; and the
 * helpers that write a value to bytes and read one back.
 */
#pragma once

#include <string>
#include <vector>

#include "data/dataTypes.h"
#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"
#include "tests/data/dataFixture.h"

/* A record id of no table. */
struct PlainEntry : zovra::com::RuntimeClass<PlainEntry> {
  static constexpr zovra::com::ClassDeclaration declaration{"PlainEntry", "zda::Id", zovra::com::unitClass};
};

/* Ids shown through PlainEntry (set in SetUp: a class is known only once registered). */
struct EntryList : zovra::com::RuntimeClass<EntryList> {
  static constexpr zovra::com::ClassDeclaration declaration{"EntryList", "zda::IdList", zovra::com::normalClass};
};

/* A structure element: written and compared member by member. */
struct Pair : zovra::com::RuntimeClass<Pair> {
  static constexpr zovra::com::ClassDeclaration declaration{"Pair", "", zovra::com::structClass};
  struct Data {
    int a;
    int b;
  };
  static void Describe(zovra::com::ClassBuilder<Pair> & c) {
    c.Member("a", "int", &Data::a);
    c.Member("b", "int", &Data::b);
  }
};

/* A data list of the element type named `Type`. */
template <typename Self, const char * Name, const char * Type>
struct ListOf : zovra::com::RuntimeClass<Self> {
  static constexpr zovra::com::ClassDeclaration declaration{Name, "zda::DataList", zovra::com::structClass};
  struct Data : zovra::sys::OldList {};
  static void Describe(zovra::com::ClassBuilder<Self> & c) { c.ClassLevelValue(zda::DataList::type, Type); }
};
inline constexpr char textListName[] = "TextList", textType[] = "char *";
inline constexpr char intListName[] = "IntList", intType[] = "int";
inline constexpr char doubleListName[] = "DoubleList", doubleType[] = "double";
inline constexpr char pairListName[] = "PairList", pairType[] = "Pair";
inline constexpr char selfListName[] = "SelfList"; /* a list of lists of its own kind */
struct TextList : ListOf<TextList, textListName, textType> {};
struct IntList : ListOf<IntList, intListName, intType> {};
struct DoubleList : ListOf<DoubleList, doubleListName, doubleType> {};
struct PairList : ListOf<PairList, pairListName, pairType> {};
struct SelfList : ListOf<SelfList, selfListName, selfListName> {};

class DataTypesFixture : public DataFixture {
 public:
  using Bytes = std::vector<zovra::com::byte>;

  void SetUp() override {
    DataFixture::SetUp();
    ASSERT_TRUE((zovra::com::RegisterRuntimeClasses<PlainEntry, EntryList, Pair, TextList, IntList, DoubleList,
                                                    PairList, SelfList>(app)));
    eClass_SetProperty(EntryList::_class, "type", (zovra::com::int64)(zovra::com::uintptr)PlainEntry::_class);
  }

  /* The bytes `c`'s OnSerialize writes for `data`. */
  static Bytes Serialize(zovra::com::Class * c, const void * data) {
    using namespace zovra::com;
    Instance * buffer = SerialBuffer::New();
    eInstance_IncRef(buffer);
    CallOnSerialize(c, data, buffer);
    const SerialBuffer::Data * d = SerialBuffer::Of(buffer);
    Bytes bytes(d->_buffer, d->_buffer + d->count);
    eInstance_DecRef(buffer);
    return bytes;
  }

  /* A channel holding `bytes` (one reference, the caller's). */
  static zovra::com::Instance * ChannelOf(const Bytes & bytes) {
    using namespace zovra::com;
    Instance * buffer = SerialBuffer::New();
    eInstance_IncRef(buffer);
    SerialBuffer_WriteData(buffer, bytes.data(), (uint)bytes.size());
    return buffer;
  }

  /* `c`'s OnUnserialize of `bytes` into `destination`. */
  static void Unserialize(zovra::com::Class * c, const Bytes & bytes, void * destination) {
    zovra::com::Instance * channel = ChannelOf(bytes);
    zovra::com::CallOnUnserialize(c, destination, channel);
    zovra::com::eInstance_DecRef(channel);
  }

  /* The text form through the class's OnGetString. */
  static std::string Text(zovra::com::Class * c, const void * data) {
    char buffer[zovra::com::MAX_F_STRING];
    buffer[0] = '\0';
    const char * text = zovra::com::CallOnGetString(c, data, buffer, nullptr, nullptr);
    return text ? text : "(null)";
  }

  /* A new list of `c` holding `ids`, one reference the caller's. */
  static zovra::com::Instance * NewIdList(zovra::com::Class * c, const std::vector<zovra::com::uint> & ids) {
    zovra::com::Instance * list = zovra::com::eInstance_New(c);
    zovra::com::eInstance_IncRef(list);
    for (zovra::com::uint id : ids) zda::IdList_Add(list, id);
    return list;
  }

  static std::vector<zovra::com::uint> IdsOf(zovra::com::Instance * list) {
    const zda::IdList::Data * d = zda::IdList::Of(list);
    return std::vector<zovra::com::uint>(d->ids, d->ids + d->count);
  }
};
