/* A page file read as the value of its page's Pixel Data: the RGB bytes of its rows, given a
 * slice at a time while the page is sent.
 *
 * The file's header is checked as ReadPageFile checks it before anything is given; then its
 * pixels are read in slices of at most PAGE_SLICE_PIXELS, whatever the page's size or stride, and
 * each slice is converted to RGB as it is needed. So a page is never whole in memory, neither in
 * four bytes a pixel nor in three. A file that ends or fails to read before its header's last
 * byte fails the read that needs the missing bytes: what was given is never completed with
 * made-up bytes.
 *
 * The file is open while its page is sent, and the operator may cancel the study meanwhile: it is
 * opened so that the cancel can still delete it (the page goes on from the open file).
 */
#pragma once

#include <vector>

#include "app/pageFile.h"
#include "object/form/runtime.h"

namespace zovra::app {

/* The most pixels one slice reads from the file (4 bytes each). */
constexpr uint PAGE_SLICE_PIXELS = 1u << 18;

struct PageStream {
  /* Opens the page at `path` (closing any page open before) and checks its header; answers as
     ReadPageFile does. On `ok`, `header` and `length` describe the page and its value. */
  PageRead Open(const char * path);
  /* The value's next `count` bytes into `buffer`; false when the file could not give them (the
     stream then stays failed). Never more than `length` bytes in all. */
  bool Read(byte * buffer, uint count);
  /* Closes the file; the slice buffers stay for the next page. */
  void Close();
  ~PageStream() { Close(); }

  PageHeader header{};
  uint64 length = 0; /* the bytes of the Pixel Data value */

 private:
  /* Reads and converts the next slice; false when the file ended or failed first. */
  bool NextSlice();

  void * file = nullptr; /* the open file's handle, or null */
  bool failed = false;
  uint64 pixelsRead = 0; /* of the file's stride x height */
  uint64 given = 0;      /* bytes of the value given */
  std::vector<uint32> slice;
  std::vector<byte> rgb;
  size_t rgbAt = 0, rgbEnd = 0;
};

/* A ProducedValue's producer over a PageStream (the context). */
bool ProducePagePixels(void * stream, byte * buffer, uint count);

}  // namespace zovra::app
