/* The word index's file: the entry count, then the tree in pre-order, each entry as its number
 * (0 for none), its key, its ids and the numbers of the entries it refers to; numbers 4 bytes
 * big-endian, texts with their NUL, a missing list as 0xFFFFFFFF.
 *
 * The file is outside data. It is read without recursion and used only when sound: numbers 1..n
 * each once in pre-order, every reference naming an entry, an AVL tree no deeper than any real one,
 * keys in byte order. Counts only bound loops that read what is there; anything else and the file
 * is dropped (the index is built again).
 */
#include <cstring>
#include <string>
#include <vector>

#include "data/dataTypes.h"
#include "data/ui/wordIndex.h"
#include "object/serialization/serialization.h"
#include "system/bufferedFile.h"
#include "system/file.h"

namespace zda {

namespace {

using zovra::sys::treewire::ReadWholeUInt;
using zovra::sys::treewire::WriteString;
using zovra::sys::treewire::WriteUInt;

constexpr uint32_t noList = 0xFFFFFFFFu;
/* Deeper than an AVL tree of 2^32 entries can be. */
constexpr int maxLevels = 64;
/* The longest file name the index uses. */
constexpr size_t maxFileName = 273;

/* Bytes in memory as a channel. */
struct ByteSink {
  std::vector<uint8_t> * bytes;
  unsigned WriteData(const uint8_t * data, unsigned count) {
    bytes->insert(bytes->end(), data, data + count);
    return count;
  }
};
struct ByteSource {
  const uint8_t * at;
  size_t left;
  unsigned ReadData(uint8_t * data, unsigned count) {
    const size_t n = count < left ? count : left;
    memcpy(data, at, n);
    at += n;
    left -= n;
    return (unsigned)n;
  }
};

void Number(WordEntry * root, uint * count) {
  /* Pre-order without recursion: the tree is an AVL tree, but a walk costs nothing more. */
  std::vector<WordEntry *> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    WordEntry * e = stack.back();
    stack.pop_back();
    e->number = ++*count;
    if (e->right) stack.push_back(e->right);
    if (e->left) stack.push_back(e->left);
  }
}

template <class Channel>
void WriteEntry(Channel & channel, const WordEntry * entry) {
  if (!entry) {
    WriteUInt(channel, 0);
    return;
  }
  WriteUInt(channel, entry->number);
  WriteString(channel, entry->key);
  if (!entry->items) {
    WriteUInt(channel, noList);
  } else {
    const IdList::Data * list = IdList::Of(entry->items);
    WriteUInt(channel, (uint32_t)list->count);
    for (int i = 0; i < list->count; i++) WriteUInt(channel, list->ids[i]);
  }
  if (!entry->hasWords) {
    WriteUInt(channel, noList);
  } else {
    WriteUInt(channel, (uint32_t)entry->wordCount);
    for (int i = 0; i < entry->wordCount; i++) WriteUInt(channel, entry->words[i]->number);
  }
  WriteEntry(channel, entry->left);
  WriteEntry(channel, entry->right);
}

template <class Channel>
void WriteTree(WordIndex * index, Channel & channel) {
  uint count = 0;
  Number(reinterpret_cast<WordEntry *>(index->tree.root), &count);
  WriteUInt(channel, count);
  WriteEntry(channel, reinterpret_cast<const WordEntry *>(index->tree.root));
}

/* A text up to its NUL; false when the channel ends first. */
template <class Channel>
bool ReadKey(Channel & channel, std::string * key) {
  for (;;) {
    uint8_t byte = 0;
    if (channel.ReadData(&byte, 1) != 1) return false;
    if (!byte) return true;
    key->push_back((char)byte);
  }
}

/* A list's count and its values; false when cut short or the count is negative but not "none". */
template <class Channel>
bool ReadList(Channel & channel, bool * present, std::vector<uint32_t> * values) {
  uint32_t count = 0;
  if (!ReadWholeUInt(channel, &count)) return false;
  *present = count != noList;
  if (!*present) return true;
  if (count > 0x7FFFFFFFu) return false;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t value = 0;
    if (!ReadWholeUInt(channel, &value)) return false;
    values->push_back(value);
  }
  return true;
}

/* What was read of the file: every entry by number, with its references still numbers. */
struct ReadState {
  std::vector<WordEntry *> entries;
  std::vector<std::vector<uint32_t>> references;
};

void FreeRead(ReadState & state) {
  for (WordEntry * e : state.entries) {
    if (e->items) eInstance_DecRef(e->items);
    eSystem_Delete(e->words);
    eSystem_Delete(e->key);
    eSystem_Delete(e);
  }
  state.entries.clear();
}

template <class Channel>
bool ReadEntries(Channel & channel, ReadState & state, WordEntry ** root) {
  uint32_t total = 0;
  if (!ReadWholeUInt(channel, &total)) return false;
  struct Slot {
    WordEntry * parent;
    bool right;
    int level;
  };
  std::vector<Slot> slots{{nullptr, false, 0}};
  while (!slots.empty()) {
    const Slot slot = slots.back();
    slots.pop_back();
    uint32_t number = 0;
    if (!ReadWholeUInt(channel, &number)) return false;
    if (number == 0) continue;
    if (slot.level >= maxLevels || number != state.entries.size() + 1 || number > total) return false;
    auto * entry = static_cast<WordEntry *>(eSystem_New0(sizeof(WordEntry)));
    if (!entry) return false;
    state.entries.push_back(entry);
    state.references.emplace_back();
    entry->number = number;
    entry->parent = slot.parent;
    if (!slot.parent)
      *root = entry;
    else
      (slot.right ? slot.parent->right : slot.parent->left) = entry;
    std::string key;
    if (!ReadKey(channel, &key)) return false;
    entry->key = zovra::sys::CopyString(key.c_str());
    if (!entry->key) return false;
    bool present = false;
    std::vector<uint32_t> ids;
    if (!ReadList(channel, &present, &ids)) return false;
    if (present) {
      entry->items = IdList::New();
      if (!entry->items) return false;
      eInstance_IncRef(entry->items);
      if (!ids.empty()) {
        auto * d = IdList::Of(entry->items);
        d->ids = static_cast<uint *>(eSystem_New((uint)(ids.size() * sizeof(uint))));
        if (!d->ids) return false;
        memcpy(d->ids, ids.data(), ids.size() * sizeof(uint));
        d->count = (int)ids.size();
      }
    }
    if (!ReadList(channel, &present, &state.references.back())) return false;
    entry->hasWords = present;
    slots.push_back({entry, true, slot.level + 1});
    slots.push_back({entry, false, slot.level + 1});
  }
  return state.entries.size() == total;
}

/* References to entries, depths from the leaves up, AVL balance and key order. */
bool Finish(ReadState & state, WordEntryBinaryTree & tree) {
  const size_t n = state.entries.size();
  tree.entries = state.entries.data();
  for (size_t i = 0; i < n; i++) {
    WordEntry * e = state.entries[i];
    const std::vector<uint32_t> & refs = state.references[i];
    if (refs.empty()) continue;
    e->words = static_cast<WordEntry **>(eSystem_New((uint)(refs.size() * sizeof(WordEntry *))));
    if (!e->words) return false;
    e->wordCapacity = (int)refs.size();
    for (uint32_t r : refs) {
      if (r == 0 || r > n) return false;
      e->words[e->wordCount++] = tree.entries[r - 1];
    }
  }
  /* Children follow their parent in pre-order: backwards, each depth is known from its children. */
  for (size_t i = n; i-- > 0;) {
    WordEntry * e = state.entries[i];
    const int left = e->left ? e->left->depth + 1 : 0;
    const int right = e->right ? e->right->depth + 1 : 0;
    if (left - right > 1 || right - left > 1) return false;
    e->depth = left > right ? left : right;
  }
  /* In order, each key above the one before. */
  const WordEntry * previous = nullptr;
  std::vector<WordEntry *> stack;
  WordEntry * node = n ? state.entries[0] : nullptr;
  while (node || !stack.empty()) {
    while (node) {
      stack.push_back(node);
      node = node->left;
    }
    node = stack.back();
    stack.pop_back();
    if (previous && strcmp(previous->key, node->key) >= 0) return false;
    previous = node;
    node = node->right;
  }
  return true;
}

template <class Channel>
bool ReadTree(WordIndex * index, Channel & channel) {
  WordIndex_Clear(index);
  ReadState state;
  WordEntry * root = nullptr;
  const bool sound = ReadEntries(channel, state, &root) && Finish(state, index->tree);
  index->tree.entries = nullptr; /* the table is only for reading */
  if (!sound) {
    FreeRead(state);
    return false;
  }
  index->tree.root = reinterpret_cast<zovra::sys::BTNode *>(root);
  index->tree.count = (int32_t)state.entries.size();
  return true;
}

}  // namespace

std::string WordIndexFileName(const char * tableName) {
  if (!tableName || !*tableName) return "";
  const std::string name = std::string(tableName) + ".search";
  if (name.size() > maxFileName) return "";
  if (name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) return "";
  return name;
}

std::vector<uint8_t> WordIndex_Serialize(WordIndex * index) {
  std::vector<uint8_t> bytes;
  ByteSink sink{&bytes};
  WriteTree(index, sink);
  return bytes;
}

bool WordIndex_Unserialize(WordIndex * index, const uint8_t * bytes, size_t size) {
  ByteSource source{bytes, size};
  return ReadTree(index, source);
}

void WordIndex_Write(WordIndex * index, Instance * channel) {
  zovra::com::ChannelStream stream{channel};
  WriteTree(index, stream);
}

bool WordIndex_Read(WordIndex * index, Instance * channel) {
  zovra::com::ChannelStream stream{channel};
  return ReadTree(index, stream);
}

bool WordIndex_Load(WordIndex * index, const std::string & fileName) {
  if (fileName.empty()) return false;
  Instance * file = zovra::sys::FileOpenBuffered(fileName.c_str(), zovra::sys::FileOpenMode::read);
  if (!file) return false;
  eInstance_IncRef(file);
  const bool sound = WordIndex_Read(index, file);
  zovra::sys::File::Close(file);
  eInstance_DecRef(file);
  return sound;
}

void WordIndex_Save(WordIndex * index, const std::string & fileName) {
  if (fileName.empty()) return;
  Instance * file = zovra::sys::FileOpenBuffered(fileName.c_str(), zovra::sys::FileOpenMode::write);
  if (!file) return;
  eInstance_IncRef(file);
  WordIndex_Write(index, file);
  zovra::sys::File_CloseChecked(file);
  eInstance_DecRef(file);
}

}  // namespace zda
