/* A buffer followed by guard bytes, for tests of functions that write into caller buffers. */
#pragma once

#include <cstddef>
#include <vector>

/* A buffer of `size` bytes followed by guard bytes that no function may touch. */
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t size) : size_(size), bytes_(size + guardSize, guardByte) {}
  char * data() { return bytes_.data(); }
  bool GuardIntact() const {
    for (size_t i = size_; i < bytes_.size(); i++)
      if (bytes_[i] != guardByte) return false;
    return true;
  }

 private:
  static constexpr size_t guardSize = 32;
  static constexpr char guardByte = 0x5A;
  size_t size_;
  std::vector<char> bytes_;
};
