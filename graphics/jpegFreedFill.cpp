/* Freed-block fill over the library's memory manager.
 *
 * The manager's allocation entries are wrapped: each block is asked for with a header in front
 * that links it into its pool's list, and the pool's release walks that list and overwrites each
 * block before the manager frees the pool. The header is as large as the manager's alignment, so
 * the block given out keeps it. Only allocations made through the manager's entries are seen; the
 * library's own pointers into the picture's pool (its progression table among them) come that way.
 */
#include "graphics/jpegFreedFill.h"

#include <atomic>
#include <cstring>

namespace zovra::gfx {

namespace {

std::atomic<int> freedFill{-1};

struct alignas(32) BlockHeader {
  BlockHeader * next;
  size_t size;
};

struct FillingManager {
  jpeg_memory_mgr * mem;
  void * (*allocSmall)(j_common_ptr, int, size_t);
  void * (*allocLarge)(j_common_ptr, int, size_t);
  void (*freePool)(j_common_ptr, int);
  BlockHeader * blocks[JPOOL_NUMPOOLS];
  int fill;
};

/* The manager's own record sits in the permanent pool; client_data is the loader's only link to it. */
FillingManager * ManagerOf(j_common_ptr cinfo) { return static_cast<FillingManager *>(cinfo->client_data); }

void * Remember(FillingManager * m, int pool, void * raw, size_t size) {
  BlockHeader * h = static_cast<BlockHeader *>(raw);
  h->size = size;
  h->next = m->blocks[pool];
  m->blocks[pool] = h;
  return h + 1;
}

void * AllocSmall(j_common_ptr cinfo, int pool, size_t size) {
  FillingManager * m = ManagerOf(cinfo);
  if (pool < 0 || pool >= JPOOL_NUMPOOLS) return m->allocSmall(cinfo, pool, size); /* the manager's error */
  return Remember(m, pool, m->allocSmall(cinfo, pool, size + sizeof(BlockHeader)), size);
}

void * AllocLarge(j_common_ptr cinfo, int pool, size_t size) {
  FillingManager * m = ManagerOf(cinfo);
  if (pool < 0 || pool >= JPOOL_NUMPOOLS) return m->allocLarge(cinfo, pool, size);
  return Remember(m, pool, m->allocLarge(cinfo, pool, size + sizeof(BlockHeader)), size);
}

void FreePool(j_common_ptr cinfo, int pool) {
  FillingManager * m = ManagerOf(cinfo);
  if (pool >= 0 && pool < JPOOL_NUMPOOLS) {
    for (BlockHeader * h = m->blocks[pool]; h; h = h->next) memset(h + 1, m->fill, h->size);
    m->blocks[pool] = nullptr;
  }
  m->freePool(cinfo, pool);
}

}  // namespace

void SetJPEGFreedFill(int fill) { freedFill = fill < 0 ? -1 : fill & 0xFF; }

void FillFreedBlocks(j_common_ptr cinfo) {
  const int fill = freedFill.load();
  if (fill < 0) return;
  jpeg_memory_mgr * mem = cinfo->mem;
  FillingManager * m =
      static_cast<FillingManager *>((*mem->alloc_small)(cinfo, JPOOL_PERMANENT, sizeof(FillingManager)));
  *m = FillingManager{mem, mem->alloc_small, mem->alloc_large, mem->free_pool, {}, fill};
  cinfo->client_data = m;
  mem->alloc_small = AllocSmall;
  mem->alloc_large = AllocLarge;
  mem->free_pool = FreePool;
}

}  // namespace zovra::gfx
