/* A randomised run of adds, deletes, new names, moves, new folders and reopens against a model of
   the tree. After every close the archive is read back whole through the file functions and
   compared with the model (entries in chain order, contents, the total), and a copy is left for
   the Python check. At the end no handle and no block is left. */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/fuzz.h"
#include "tests/system/archiveFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

/* The tree as it must be: each folder's entries in chain order. */
struct ModelEntry {
  // Names are matched without regard to ASCII case through SameName, so the model finds entries
  // the same way the test treats them in lookups.
  std::string name;
  bool folder = false;
  std::string content;
  int64_t modified = 0;
  // Children are kept in the order the archive's chain should list them: new, replaced and moved
  // entries are appended at the end.
  std::vector<ModelEntry> children;
};

// Equal length first, then each byte compared after tolower on its unsigned value, so "data"
// matches "Data" but "dat" does not.
bool SameName(const std::string & a, const std::string & b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return tolower((unsigned char)x) == tolower((unsigned char)y);
         });
}

// Answers the index of the first case-insensitive match, or -1 when none matches.
int Find(const std::vector<ModelEntry> & entries, const std::string & name) {
  for (size_t i = 0; i < entries.size(); i++)
    if (SameName(entries[i].name, name)) return (int)i;
  return -1;
}

/* Every folder of the model as a path of names ("" for the root). */
void Folders(const std::vector<ModelEntry> & entries, const std::string & path, std::vector<std::string> & out) {
  // Depth-first, a folder's path is listed before those of its subfolders, joined with '/';
  // callers seed `out` with "" for the root.
  for (const ModelEntry & e : entries)
    if (e.folder) {
      const std::string inner = path.empty() ? e.name : path + "/" + e.name;
      out.push_back(inner);
      Folders(e.children, inner, out);
    }
}

// Walks `path` one '/'-separated name at a time, e.g. "Data/x y" goes root → Data's children → "x
// y"'s children; it answers null if a name is missing or names a file, and the root itself for "".
std::vector<ModelEntry> * FolderAt(std::vector<ModelEntry> & root, const std::string & path) {
  std::vector<ModelEntry> * entries = &root;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    int i = Find(*entries, path.substr(start, end - start));
    if (i < 0 || !(*entries)[i].folder) return nullptr;
    entries = &(*entries)[i].children;
    start = end + 1;
  }
  return entries;
}

// Folders add only what their files hold, so the sum equals the bytes of all file contents, which
// is what Archive totalSize is checked against.
uint64_t TotalOf(const std::vector<ModelEntry> & entries) {
  uint64_t total = 0;
  for (const ModelEntry & e : entries) total += e.folder ? TotalOf(e.children) : e.content.size();
  return total;
}

class ArchiveModelTest : public ArchiveWriterFixture {
 protected:
  /* The archive a.zar read back against `entries` at `path`. */
  void Compare(const std::vector<ModelEntry> & entries, const std::string & path) {
    // The "<archive>inner" path makes the listing and FileOpen look inside a.zar; the ASSERT stops
    // the recursion at the first folder whose names or order differ.
    const std::string place = "<" + Path("a.zar") + ">" + path;
    FileListingData listing{place.c_str(), nullptr, nullptr};
    std::vector<std::string> names;
    while (FileListing_Find(&listing)) names.push_back(FileListing_GetName(&listing));
    std::vector<std::string> expected;
    for (const ModelEntry & e : entries) expected.push_back(e.name);
    ASSERT_EQ(names, expected) << "folder " << path;
    for (const ModelEntry & e : entries) {
      const std::string inner = path.empty() ? e.name : path + "/" + e.name;
      if (e.folder)
        Compare(e.children, inner);
      else
        ASSERT_EQ(Content("<" + Path("a.zar") + ">" + inner), e.content) << inner;
    }
  }
};

// A small fixed pool makes random picks often hit an existing entry, which exercises replace,
// update, clash and delete.
const char * const names[] = {"a", "B", "c.txt", "Data", "x y", "a-longer-name-0123456789", "Z"};

TEST_F(ArchiveModelTest, RandomEditsAgainstAModel) {
  std::vector<ModelEntry> model;
  // Handle and pooled-block counts taken now are compared at the end to show closing freed
  // everything.
  DWORD handlesBefore = 0, handlesAfter = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
  const int blocksBefore = LivePooledBlocks();

  fuzz::Rng rng(fuzz::Seed("ArchiveModelTest"));
  const int operations = (int)fuzz::Iterations(240);
  Instance * archive = Open(Path("a.zar"), ArchiveOpenFlag::writeAccess);
  ASSERT_NE(archive, nullptr);
  // The root folder stays referenced across operations and is dropped only when the archive is
  // closed.
  Instance * root = Folder(archive, "");
  for (int op = 0; op < operations && !HasFailure(); op++) {
    std::vector<std::string> folders{""};
    Folders(model, "", folders);
    const std::string path = folders[rng.Below(folders.size())];
    // Cannot be null, since `path` came from Folders of this same model.
    std::vector<ModelEntry> & here = *FolderAt(model, path);
    Instance * folder = path.empty() ? root : Folder(archive, path.c_str());
    ASSERT_NE(folder, nullptr) << path;
    const std::string name = names[rng.Below(sizeof names / sizeof names[0])];
    const int existing = Find(here, name);
    // Three of eight draws add a file; the others delete, rename, move, make a folder, or close
    // and reopen.
    switch (rng.Below(8)) {
    case 0:
    case 1:
    case 2: { /* add a file, replacing one of that name */
      ModelEntry e;
      e.name = name;
      // Either hex text of random bytes or a Pattern of up to 4999 bytes, so sizes range from
      // empty to several kilobytes.
      e.content =
          rng.OneIn(3) ? fuzz::Hex(fuzz::RandomBytes(rng, 600)) : Pattern(rng.Below(5000), 1 + (int)rng.Below(9));
      e.modified = (int64_t)rng.Below(3);
      const bool update = rng.OneIn(3);
      /* An entry is the same when size and times agree: a folder has size 0 and no times. */
      const bool unchanged = update && existing >= 0 &&
                             (here[existing].folder ? e.content.empty() && e.modified == 0
                                                    : here[existing].content.size() == e.content.size() &&
                                                          here[existing].modified == e.modified);
      EXPECT_TRUE(Add(folder, name.c_str(), e.content, rng.OneIn(2) ? 9 : 0,
                      update ? ArchiveAddMode::update : ArchiveAddMode::replace, e.modified));
      // In update mode an entry with the same size and time is left as it is; otherwise the old
      // one is removed and the new one goes to the end of the chain.
      if (!unchanged) {
        if (existing >= 0) here.erase(here.begin() + existing);
        here.push_back(e);
      }
      break;
    }
    case 3: /* delete */
      EXPECT_EQ(ArchiveDir::Delete(folder, name.c_str()), existing >= 0) << name;
      if (existing >= 0) here.erase(here.begin() + existing);
      break;
    case 4: { /* a new name, never one the folder holds already */
      const std::string newName = names[rng.Below(sizeof names / sizeof names[0])];
      const int clash = Find(here, newName);
      // Renaming is skipped when there is no source or when the new name belongs to another entry;
      // a match with the entry itself is allowed.
      if (existing < 0 || (clash >= 0 && clash != existing)) break;
      EXPECT_TRUE(ArchiveDir::Rename(folder, name.c_str(), newName.c_str()));
      here[existing].name = newName;
      break;
    }
    case 5: { /* move to another folder */
      const std::string target = folders[rng.Below(folders.size())];
      if (existing < 0 || target == path) break;
      const std::string moved = path.empty() ? here[existing].name : path + "/" + here[existing].name;
      // A folder cannot move into itself or below it, e.g. "Data" to "Data/x y", so Move must fail
      // then.
      const bool inside = here[existing].folder && (target == moved || target.rfind(moved + "/", 0) == 0);
      std::vector<ModelEntry> * to = FolderAt(model, target);
      const bool clash = !inside && Find(*to, name) >= 0;
      Instance * toFolder = target.empty() ? root : Folder(archive, target.c_str());
      EXPECT_EQ(ArchiveDir::Move(folder, name.c_str(), toFolder), !inside && !clash) << moved << " to " << target;
      if (toFolder != root) Drop(toFolder);
      if (!inside && !clash) {
        // Copied before the push, and the source folder looked up again afterwards: if `to` is an
        // ancestor of `here`, growing it can move the vector `here` refers to.
        const ModelEntry entry = here[existing];
        to->push_back(entry);
        FolderAt(model, path)->erase(FolderAt(model, path)->begin() + existing);
      }
      break;
    }
    case 6: /* a new folder */
      if (existing >= 0) break;
      Drop(ArchiveDir::OpenDirectory(folder, name.c_str(), nullptr, ArchiveAddMode::replace));
      here.push_back(ModelEntry{name, true, "", 0, {}});
      break;
    default: { /* close, check, open again */
      // Dropping folder, root and archive releases the last references, closing the archive before
      // its file is copied and read back.
      if (folder != root) Drop(folder);
      folder = root;
      Drop(root);
      Drop(archive);
      Keep(Path("a.zar"));
      Compare(model, "");
      FileSize total = 0;
      EXPECT_TRUE(ArchiveQuerySize(Path("a.zar").c_str(), &total));
      EXPECT_EQ(total, (FileSize)TotalOf(model));
      // Reopening randomly buffered or not runs the edits through both write paths.
      const ArchiveOpenFlags flags = ArchiveOpenFlag::writeAccess | (rng.OneIn(2) ? ArchiveOpenFlag::buffered : 0);
      archive = Open(Path("a.zar"), flags);
      ASSERT_NE(archive, nullptr);
      root = Folder(archive, "");
      // Skips the per-operation total check, since the size was just checked from the closed file.
      continue;
    }
    }
    EXPECT_EQ(Total(archive), (FileSize)TotalOf(model)) << "after operation " << op;
    if (folder != root) Drop(folder);
  }
  Drop(root);
  Drop(archive);
  Keep(Path("a.zar"));
  Compare(model, "");
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));
  // Equal handle counts show no file handle outlived the archive's last close.
  EXPECT_EQ(handlesAfter, handlesBefore);
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
}

}  // namespace
