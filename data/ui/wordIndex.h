/* The table editor's word index: a tree from words (or every substring of every word) to the ids
 * of the records holding them, built slice by slice from the editor's search tables, kept in a
 * file named after the table and read back at the next start. A word search looks each search
 * word up as a whole key.
 *
 * wordIndex.cpp holds the tree, the splitting of texts into words and the search;
 * wordIndexFile.cpp the file; wordIndexTimer.cpp the timer that builds the index.
 */
#pragma once

#include <string>
#include <vector>

#include "data/ui/tableEditor.h"
#include "object/containers/binaryTree.h"

namespace zda {

/* One distinct key. The first five fields are a BTNode's, the key an owned UTF-8 text. */
struct WordEntry {
  char * key;
  WordEntry * parent;
  WordEntry * left;
  WordEntry * right;
  int32_t depth;
  Instance * items;  /* zda::IdList of the records holding the key, each once; null for no list */
  WordEntry ** words; /* the longer entries the key was taken from, each once */
  int wordCount;
  int wordCapacity;
  bool32 hasWords; /* false: no list at all (not the same as an empty one in the file) */
  uint number;     /* pre-order position, given when the index is written */
};

/* The tree of entries in byte order of their keys; `entries` (by number) exists only while a file
   is read. */
struct WordEntryBinaryTree : zovra::sys::BinaryTree {
  WordEntry ** entries;
};

/* An editor's index: the tree and the letter tables, which point at the entries "a" to "z" and "aa"
   to "zz" (null where absent) to shorten the way to a key's place. */
struct WordIndex {
  WordEntryBinaryTree tree;
  WordEntry * letters[26];
  WordEntry * pairs[26][26];
};

/* Longest key in bytes: longer words are cut on a character boundary. */
constexpr int maxWordBytes = 1023;

WordIndex * WordIndex_New();
/* Frees every entry and the index. */
void WordIndex_Delete(WordIndex * index);
/* Frees every entry; the index is empty, its letter tables too. */
void WordIndex_Clear(WordIndex * index);
/* Whether no letter entry is known. */
bool WordIndex_LettersEmpty(const WordIndex * index);
/* Adds the 702 letter entries (x, then xa to xz, for each x) and fills the letter tables. */
void WordIndex_AddLetterEntries(WordIndex * index);
/* Fills the letter tables by looking their keys up. */
void WordIndex_FillLetterTables(WordIndex * index);

/* The entry of `key` (searched from its letter entry when there is one); null when absent. */
WordEntry * WordIndex_Find(WordIndex * index, const std::string & key);
/* Indexes the words of `text` for record `id`. */
void WordIndex_IndexText(WordIndex * index, const char * text, StringSearchIndexingMethod method, uint id);
/* Adds one word (already lower-cased and cut) for record `id`. */
void WordIndex_AddWord(WordIndex * index, const std::string & word, StringSearchIndexingMethod method, uint id);

/* The word search of `text`: false for no search at all (no token); else `ids` holds the ids
   found (maybe none). */
bool WordIndex_Search(WordIndex * index, const char * text, std::vector<uint> * ids);

/* ---- The file (wordIndexFile.cpp) ---- */

/* The file of `tableName` ("<name>.search"), or "" when the name makes no safe file name (too long,
   or holding a path separator, a colon or ".."): that index lives in memory only. */
std::string WordIndexFileName(const char * tableName);
/* Writes the index to the bytes of its file form. */
std::vector<uint8_t> WordIndex_Serialize(WordIndex * index);
/* Reads a file form into the (empty) index; false, the index left empty, when the form is not
   sound: cut short, numbers not 1..n in pre-order, a reference to no entry, a tree not an AVL tree
   of keys in byte order. */
bool WordIndex_Unserialize(WordIndex * index, const uint8_t * bytes, size_t size);
/* The same through a channel (an IOChannel instance). */
void WordIndex_Write(WordIndex * index, Instance * channel);
bool WordIndex_Read(WordIndex * index, Instance * channel);
/* Reads the file; false when it cannot be opened or is not sound (the index then empty). */
bool WordIndex_Load(WordIndex * index, const std::string & fileName);
/* Writes the file; nothing when it cannot be opened. */
void WordIndex_Save(WordIndex * index, const std::string & fileName);

/* ---- The building timer (wordIndexTimer.cpp) ---- */

/* Rows per indexing tick, shared by every editor (32..2^20). */
int IndexingSlice();
void SetIndexingSlice(int rows);
Instance * NewWordListPrepTimer(Instance * editor);
/* Prepares the editor's index: from its file, else by starting the timer. */
void PrepareWordIndex(Instance * editor);
/* Stops the timer (table index 0, row released); the index stays in memory, unsaved. */
void StopWordIndexing(Instance * editor);
/* Whether the timer runs; whether it ran to its end. */
bool TableEditor_Indexing(Instance * editor);
bool TableEditor_IndexingDone(Instance * editor);

/* The editor's word search of its `searchString`: a new Array<zda::Id> (one reference, the
   caller's), or null for no search (no search tables, no text or no word in it). */
Instance * WordSearchMatches(Instance * editor);

bool RegisterWordIndexModule(Module * module);

}  // namespace zda
