/* Palette quantisation of a bitmap with a colour octree (Bitmap::Quantize).
 *
 * Every pixel is counted into the tree down to boxes of 4 levels a side, each node along its path
 * gathering an error figure; the nodes are then sorted by error, largest first, and the counted
 * node earliest in that order is merged into its parent until no more leaves are left than the
 * palette has room for. The surviving nodes, in pre-order, are the palette.
 *
 * "The earliest counted node with a parent" is found without rescanning the list after each
 * merge: a merge only removes nodes and gives counts to one parent, so the answer is either the
 * next such node after the last one taken, or a parent that has just become counted; the
 * parents sit in a heap ordered by list position.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bitmapFormat.h"
#include "graphics/lfbDriver.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::gfx {

namespace {

/* The octree node: the record registered as the private class below. */
struct QuantNode {
  QuantNode *prev, *next;                  /* the list of all nodes */
  QuantNode * parent;                      /* null at the root */
  QuantNode * children[8];                 /* slot 4 x rBit + 2 x gBit + bBit: 1 for the upper half of the box */
  int index;                               /* the palette index given to the node */
  byte minR, maxR, minG, maxG, minB, maxB; /* the node's box */
  int count;                               /* pixels counted here */
  float error;
  float sumR, sumG, sumB;
  int depth; /* 0 at the root */
  /* Not part of the record's registered members: where the node sits in the sorted list. */
};

struct QuantNodeClass : RuntimeClass<QuantNodeClass> {
  static constexpr ClassDeclaration declaration{"Bitmap_zc}zovra::gfx::QuantNode", "", noHeadClass, privateAccess};
  using Data = QuantNode;
  static void Describe(ClassBuilder<QuantNodeClass> & c) {
    c.Member("prev", "Bitmap_zc}zovra::gfx::QuantNode *", &Data::prev);
    c.Member("next", "Bitmap_zc}zovra::gfx::QuantNode *", &Data::next);
    c.Member("parent", "Bitmap_zc}zovra::gfx::QuantNode *", &Data::parent);
    c.Member("children", "Bitmap_zc}zovra::gfx::QuantNode *[8]", &Data::children);
    c.Member("index", "int", &Data::index);
    c.Member("minR", "byte", &Data::minR);
    c.Member("maxR", "byte", &Data::maxR);
    c.Member("minG", "byte", &Data::minG);
    c.Member("maxG", "byte", &Data::maxG);
    c.Member("minB", "byte", &Data::minB);
    c.Member("maxB", "byte", &Data::maxB);
    c.Member("count", "int", &Data::count);
    c.Member("error", "float", &Data::error);
    c.Member("sumR", "float", &Data::sumR);
    c.Member("sumG", "float", &Data::sumG);
    c.Member("sumB", "float", &Data::sumB);
    c.Member("depth", "int", &Data::depth);
  }
};

int Side(const QuantNode * n) { return n->maxR - n->minR + 1; }

int ChildSlot(const QuantNode * n, int r, int g, int b) {
  const int half = Side(n) / 2;
  return 4 * ((r - n->minR) / half) + 2 * ((g - n->minG) / half) + (b - n->minB) / half;
}

class Octree {
 public:
  ~Octree() {
    for (QuantNode * n : nodes)
      if (n) eSystem_Delete(n);
  }

  bool Start() {
    root = NewNode(nullptr, 0);
    if (!root) return false;
    root->maxR = root->maxG = root->maxB = 255;
    return true;
  }

  bool Insert(uint pixel) {
    const int r = RedOf(pixel), g = GreenOf(pixel), b = BlueOf(pixel);
    QuantNode * n = root;
    for (;;) {
      const int dr = r - (n->maxR - n->minR) / 2, dg = g - (n->maxG - n->minG) / 2, db = b - (n->maxB - n->minB) / 2;
      n->error += (float)((dr * dr + dg * dg + db * db) >> n->depth);
      if (Side(n) < 5) break;
      const int slot = ChildSlot(n, r, g, b);
      if (!n->children[slot]) {
        const int half = Side(n) / 2;
        QuantNode * child = NewNode(n, n->depth + 1);
        if (!child) return false;
        child->minR = (byte)(n->minR + ((slot >> 2) & 1) * half);
        child->minG = (byte)(n->minG + ((slot >> 1) & 1) * half);
        child->minB = (byte)(n->minB + (slot & 1) * half);
        child->maxR = (byte)(child->minR + half - 1);
        child->maxG = (byte)(child->minG + half - 1);
        child->maxB = (byte)(child->minB + half - 1);
        n->children[slot] = child;
      }
      n = n->children[slot];
    }
    if (n->count == 0) leaves++;
    n->count++;
    n->sumR += (float)r;
    n->sumG += (float)g;
    n->sumB += (float)b;
    return true;
  }

  /* Sorts by error, largest first, keeping the creation order of equal errors, then merges
     until at most `colours` leaves are left. */
  void Reduce(uint colours) {
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const QuantNode * a, const QuantNode * b) { return a->error > b->error; });
    for (size_t i = 0; i < nodes.size(); i++) position[nodes[i]] = i;
    size_t cursor = 0;
    while ((uint)leaves > colours) {
      QuantNode * next = NextToMerge(cursor);
      if (!next) break;
      QuantNode * parent = next->parent;
      Merge(next);
      if (parent->parent && parent->count > 0) woken.push(position[parent]);
    }
  }

  /* Pre-order numbering and the palette entries from `start`. */
  void Number(QuantNode * n, int & counter, ColorAlpha * palette, uint start) {
    if (n->count > 0) {
      n->index = counter;
      const float count = (float)n->count;
      palette[start + (uint)counter] =
          0xFF000000u + (Channel(n->sumR / count) << 16) + (Channel(n->sumG / count) << 8) + Channel(n->sumB / count);
      counter++;
    }
    for (QuantNode * child : n->children)
      if (child) Number(child, counter, palette, start);
  }

  int IndexOf(uint pixel) const {
    const int r = RedOf(pixel), g = GreenOf(pixel), b = BlueOf(pixel);
    const QuantNode * n = root;
    while (Side(n) >= 5) {
      const QuantNode * child = n->children[ChildSlot(n, r, g, b)];
      if (!child) break;
      n = child;
    }
    return n->index;
  }

  QuantNode * root = nullptr;
  int leaves = 0;

 private:
  static uint Channel(float value) {
    const int v = (int)value;
    return (uint)(v < 0 ? 0 : v > 255 ? 255 : v);
  }

  QuantNode * NewNode(QuantNode * parent, int depth) {
    QuantNode * n = static_cast<QuantNode *>(eSystem_New0(sizeof(QuantNode)));
    if (!n) return nullptr;
    n->parent = parent;
    n->depth = depth;
    nodes.push_back(n);
    return n;
  }

  bool Alive(size_t i) const { return nodes[i] != nullptr; }
  bool Eligible(size_t i) const { return Alive(i) && nodes[i]->count > 0 && nodes[i]->parent; }

  QuantNode * NextToMerge(size_t & cursor) {
    while (cursor < nodes.size() && !Eligible(cursor)) cursor++;
    while (!woken.empty() && !Eligible(woken.top())) woken.pop();
    if (!woken.empty() && woken.top() < cursor) {
      const size_t i = woken.top();
      woken.pop();
      return nodes[i];
    }
    return cursor < nodes.size() ? nodes[cursor] : nullptr;
  }

  void Merge(QuantNode * n) {
    for (QuantNode * child : n->children)
      if (child) Merge(child);
    QuantNode * parent = n->parent;
    const int slot =
        (n->minR != parent->minR ? 4 : 0) + (n->minG != parent->minG ? 2 : 0) + (n->minB != parent->minB ? 1 : 0);
    parent->children[slot] = nullptr;
    if (n->count > 0 && parent->count > 0) leaves--;
    parent->count += n->count;
    parent->sumR += n->sumR;
    parent->sumG += n->sumG;
    parent->sumB += n->sumB;
    nodes[position[n]] = nullptr;
    position.erase(n);
    eSystem_Delete(n);
  }

  std::vector<QuantNode *> nodes; /* creation order, then the sorted list; null once merged */
  std::unordered_map<const QuantNode *, size_t> position;
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> woken;
};

}  // namespace

ColorAlpha * Bitmap_Quantize(Instance * self, uint start, uint end) {
  if (!self) return nullptr;
  /* The palette has 256 entries: a range past it is cut there. */
  if (end > 255) end = 255;
  if (start > end) return nullptr;
  ColorAlpha * palette = static_cast<ColorAlpha *>(eSystem_New0(paletteBytes));
  if (!palette) return nullptr;
  BitmapData * b = Bitmap::Of(self);
  Octree tree;
  bool ok = tree.Start() && Bitmap_Convert(self, nullptr, PixelFormat::pixelFormat888, nullptr) &&
            b->pixelFormat == PixelFormat::pixelFormat888 && b->picture;
  const uint * pixels = reinterpret_cast<const uint *>(b->picture);
  for (uint i = 0; ok && i < b->size; i++) ok = tree.Insert(pixels[i]);
  if (!ok) {
    eSystem_Delete(palette);
    return nullptr;
  }
  tree.Reduce(end - start + 1);
  int counter = 0;
  tree.Number(tree.root, counter, palette, start);

  BitmapData indices = {};
  /* Without room for the indices the bitmap stays as it was, and so no palette is its. */
  if (!LFB_AllocatePicture(&indices, b->width, b->height, (int)b->stride, PixelFormat::pixelFormat8, false)) {
    eSystem_Delete(palette);
    return nullptr;
  }
  const bool clearTransparent = b->transparent && start != 0;
  for (int y = 0; y < b->height; y++) {
    const uint * row = pixels + (size_t)y * b->stride;
    byte * out = indices.picture + (size_t)y * indices.stride;
    for (int x = 0; x < b->width; x++)
      out[x] = clearTransparent && AlphaOf(row[x]) == 0 ? 0 : (byte)(start + (uint)tree.IndexOf(row[x]));
  }
  if (b->allocatePalette) eSystem_Delete(b->palette);
  Bitmap_InstallPicture(self, indices.picture, PixelFormat::pixelFormat8, b->stride, b->size, b->size);
  b->palette = palette;
  b->allocatePalette = true;
  return palette;
}

bool RegisterQuantNodeClass(Module * module) {
  return zovra::com::RegisterRuntimeClass<QuantNodeClass>(module) != nullptr;
}

}  // namespace zovra::gfx
