/* The word index's tree and what uses it: entries made and found (from the letter tables when the
 * key starts with a letter), texts split into words and added as a whole or as every substring,
 * and the word search over the search text's tokens.
 */
#include "data/ui/wordIndex.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "data/dataTypes.h"
#include "object/text/stringUtilities.h"
#include "object/text/textConversion.h"
#include "system/unicode.h"

namespace zda {

using zovra::sys::BinaryTree;
using zovra::sys::BTNode;

namespace {

BTNode * AsNode(WordEntry * entry) { return reinterpret_cast<BTNode *>(entry); }
WordEntry * AsEntry(BTNode * node) { return reinterpret_cast<WordEntry *>(node); }

void FreeEntry(WordEntry * entry) {
  if (entry->items) eInstance_DecRef(entry->items);
  eSystem_Delete(entry->words);
  eSystem_Delete(entry->key);
  eSystem_Delete(entry);
}

int LetterOf(char c) { return c >= 'a' && c <= 'z' ? c - 'a' : -1; }

/* Whether `key` lies between the smallest and the greatest key of the subtree. */
bool InSubtree(WordEntry * node, const char * key) {
  WordEntry * low = node;
  while (low->left) low = low->left;
  WordEntry * high = node;
  while (high->right) high = high->right;
  return strcmp(low->key, key) <= 0 && strcmp(key, high->key) <= 0;
}

WordEntry * Entry(WordIndex * index, const std::string & key) {
  if (WordEntry * found = WordIndex_Find(index, key)) return found;
  auto * entry = static_cast<WordEntry *>(eSystem_New0(sizeof(WordEntry)));
  if (!entry) return nullptr;
  entry->key = zovra::sys::CopyString(key.c_str());
  if (!entry->key || !index->tree.Add(AsNode(entry))) {
    eSystem_Delete(entry->key);
    eSystem_Delete(entry);
    return nullptr;
  }
  return entry;
}

void AddId(WordEntry * entry, uint id) {
  if (!entry) return;
  if (!entry->items) {
    entry->items = IdList::New();
    if (!entry->items) return;
    eInstance_IncRef(entry->items);
  }
  /* A record adds its words one after the other: the last id is the usual repeat. */
  const IdList::Data * list = IdList::Of(entry->items);
  if (list->count > 0 && list->ids[list->count - 1] == id) return;
  IdList_Add(entry->items, id);
}

void AddReference(WordEntry * entry, WordEntry * source) {
  if (!entry || !source || entry == source) return;
  entry->hasWords = true;
  for (int i = entry->wordCount - 1; i >= 0; i--)
    if (entry->words[i] == source) return;
  if (entry->wordCount == entry->wordCapacity) {
    const int capacity = entry->wordCapacity ? entry->wordCapacity * 2 : 4;
    auto ** grown = static_cast<WordEntry **>(eSystem_Renew(entry->words, (uint)(capacity * sizeof(WordEntry *))));
    if (!grown) return;
    entry->words = grown;
    entry->wordCapacity = capacity;
  }
  entry->words[entry->wordCount++] = source;
}

/* What a character is to the splitting of words. */
enum class CharKind { separator, word, other };

/* The kind and byte length of the character at `p`; a byte that starts no valid character is a
   one-byte character of no word. */
CharKind KindAt(const char * p, int * bytes) {
  int n = 0;
  const unichar ch = zovra::sys::UTF8GetChar(p, &n);
  if (n <= 0) {
    *bytes = 1;
    return CharKind::other;
  }
  *bytes = n;
  using namespace zovra::sys;
  if (CharMatchCategories(ch, separators)) return CharKind::separator;
  if (CharMatchCategories(ch, marks | numbers | letters | connector)) return CharKind::word;
  return CharKind::other;
}

/* The byte offsets where the word's characters start, and its length at the end. */
std::vector<int> Boundaries(const std::string & word) {
  std::vector<int> at;
  for (size_t i = 0; i < word.size();) {
    at.push_back((int)i);
    int n = 0;
    zovra::sys::UTF8GetChar(word.c_str() + i, &n);
    i += n > 0 ? (size_t)n : 1;
  }
  at.push_back((int)word.size());
  return at;
}

void LowerAscii(std::string & word) {
  for (char & c : word)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
}

/* The word cut to at most maxWordBytes on a character boundary. */
std::string CutWord(const char * start, size_t length) {
  std::string word(start, length);
  if (word.size() <= (size_t)maxWordBytes) return word;
  size_t cut = 0;
  for (int b : Boundaries(word)) {
    if (b > maxWordBytes) break;
    cut = (size_t)b;
  }
  return word.substr(0, cut);
}

/* ToASCII of each character, ending at the first without a form. */
std::string Folded(const std::string & word) {
  std::string folded;
  for (size_t i = 0; i < word.size();) {
    int n = 0;
    const unichar ch = zovra::sys::UTF8GetChar(word.c_str() + i, &n);
    const char c = n > 0 ? ToASCII(ch) : 0;
    if (!c) break;
    folded += c;
    i += (size_t)n;
  }
  return folded;
}

void AddTypedWord(WordIndex * index, const char * start, size_t length, StringSearchIndexingMethod method, uint id) {
  std::string typed = CutWord(start, length);
  LowerAscii(typed);
  std::string folded = Folded(typed);
  LowerAscii(folded);
  WordIndex_AddWord(index, typed, method, id);
  /* The folded form only when it differs: a word of several-byte characters. An empty fold (the
     first character has no form) is no word. */
  if (!folded.empty() && folded.size() < typed.size()) WordIndex_AddWord(index, folded, method, id);
}

}  // namespace

WordIndex * WordIndex_New() {
  auto * index = static_cast<WordIndex *>(eSystem_New0(sizeof(WordIndex)));
  if (!index) return nullptr;
  index->tree.CompareKey = BinaryTree::CompareString;
  index->tree.FreeKey = zovra::sys::FreeString;
  return index;
}

void WordIndex_Clear(WordIndex * index) {
  if (!index) return;
  /* Children before parents, without recursion. */
  WordEntry * node = AsEntry(index->tree.root);
  while (node) {
    if (node->left) {
      node = node->left;
    } else if (node->right) {
      node = node->right;
    } else {
      WordEntry * parent = node->parent;
      if (parent) (parent->left == node ? parent->left : parent->right) = nullptr;
      FreeEntry(node);
      node = parent;
    }
  }
  index->tree.root = nullptr;
  index->tree.count = 0;
  memset(index->letters, 0, sizeof index->letters);
  memset(index->pairs, 0, sizeof index->pairs);
}

void WordIndex_Delete(WordIndex * index) {
  WordIndex_Clear(index);
  eSystem_Delete(index);
}

bool WordIndex_LettersEmpty(const WordIndex * index) {
  for (const WordEntry * e : index->letters)
    if (e) return false;
  for (const auto & row : index->pairs)
    for (const WordEntry * e : row)
      if (e) return false;
  return true;
}

void WordIndex_AddLetterEntries(WordIndex * index) {
  for (char x = 'a'; x <= 'z'; x++) {
    index->letters[x - 'a'] = Entry(index, std::string(1, x));
    for (char y = 'a'; y <= 'z'; y++) index->pairs[x - 'a'][y - 'a'] = Entry(index, std::string{x, y});
  }
}

void WordIndex_FillLetterTables(WordIndex * index) {
  for (char x = 'a'; x <= 'z'; x++) {
    index->letters[x - 'a'] = AsEntry(index->tree.FindString(std::string(1, x).c_str()));
    for (char y = 'a'; y <= 'z'; y++)
      index->pairs[x - 'a'][y - 'a'] = AsEntry(index->tree.FindString(std::string{x, y}.c_str()));
  }
}

WordEntry * WordIndex_Find(WordIndex * index, const std::string & key) {
  if (!index || !index->tree.root) return nullptr;
  WordEntry * start = nullptr;
  const int first = key.empty() ? -1 : LetterOf(key[0]);
  if (first >= 0) {
    const int second = key.size() > 1 ? LetterOf(key[1]) : -1;
    if (second >= 0) start = index->pairs[first][second];
    if (!start) start = index->letters[first];
  }
  if (!start) return AsEntry(index->tree.root->FindString(key.c_str()));
  /* Up from the letter entry to the first subtree whose keys span the key. */
  while (start->parent && !InSubtree(start, key.c_str())) start = start->parent;
  return AsEntry(AsNode(start)->FindString(key.c_str()));
}

void WordIndex_AddWord(WordIndex * index, const std::string & word, StringSearchIndexingMethod method, uint id) {
  if (word.empty()) return;
  if (method != StringSearchIndexingMethod::allSubstrings) {
    AddId(Entry(index, word), id);
    return;
  }
  const std::vector<int> at = Boundaries(word);
  WordEntry * whole = Entry(index, word);
  AddId(whole, id);
  for (size_t s = 0; s + 1 < at.size(); s++) {
    const int start = at[s];
    WordEntry * suffix = whole;
    if (s > 0) {
      suffix = Entry(index, word.substr((size_t)start));
      AddId(suffix, id);
      AddReference(suffix, whole);
    }
    /* Shorter substrings of this start, longest first, each ending on a character boundary. */
    for (size_t e = at.size() - 2; e > s; e--) {
      WordEntry * part = Entry(index, word.substr((size_t)start, (size_t)(at[e] - start)));
      AddId(part, id);
      AddReference(part, s == 0 ? whole : suffix);
    }
  }
}

void WordIndex_IndexText(WordIndex * index, const char * text, StringSearchIndexingMethod method, uint id) {
  if (!index || !text) return;
  const char * p = text;
  while (*p) {
    int bytes = 0;
    const CharKind kind = KindAt(p, &bytes);
    if (kind == CharKind::separator) {
      p += bytes;
      continue;
    }
    const char * start = p;
    p += bytes;
    while (*p) {
      const CharKind next = KindAt(p, &bytes);
      if (next != kind) break;
      p += bytes;
    }
    AddTypedWord(index, start, (size_t)(p - start), method, id);
  }
}

bool WordIndex_Search(WordIndex * index, const char * text, std::vector<uint> * ids) {
  ids->clear();
  if (!text) return false;
  char * copy = zovra::sys::CopyString(text);
  if (!copy) return false;
  char * tokens[256];
  const int count = zovra::sys::TokenizeWith(copy, 256, tokens, " ',/-;[]{}", false);
  std::vector<std::string> words;
  for (int i = 0; i < count; i++) {
    words.emplace_back(tokens[i]);
    LowerAscii(words.back());
  }
  eSystem_Delete(copy);
  if (words.empty()) return false;
  if (words.size() == 1) {
    if (WordEntry * entry = WordIndex_Find(index, words[0]); entry && entry->items) {
      const IdList::Data * list = IdList::Of(entry->items);
      ids->assign(list->ids, list->ids + list->count);
    }
    return true;
  }
  std::map<uint, int> hits;
  for (const std::string & word : words) {
    WordEntry * entry = WordIndex_Find(index, word);
    if (!entry || !entry->items) continue;
    const IdList::Data * list = IdList::Of(entry->items);
    /* Each id once per word, whatever the list holds. */
    std::vector<uint> distinct(list->ids, list->ids + list->count);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (uint id : distinct) hits[id]++;
  }
  for (const auto & [id, n] : hits)
    if (n > 1) ids->push_back(id);
  return true;
}

}  // namespace zda
