/* Building BMP files byte by byte for the tests: the records as the file holds them. */
#pragma once

#include <string>
#include <vector>

#include "graphics/bmpFormat.h"

struct BMPBuilder {
  uint32_t infoSize = 40;
  int32_t width = 1, height = 1;
  uint16_t bitCount = 8;
  uint32_t compression = 0, clrUsed = 0;
  std::vector<uint32_t> palette; /* stored entries */
  std::string pixels;            /* the pixel data as stored */
  int64_t offBits = -1;          /* -1: right after the palette */
  bool withHead = true;          /* false: in-memory data */

  static void Put32(std::string & s, uint32_t v) {
    for (int i = 0; i < 4; i++) s += (char)(v >> (8 * i));
  }
  static void Put16(std::string & s, uint16_t v) {
    s += (char)v;
    s += (char)(v >> 8);
  }
  std::string Bytes() const {
    std::string info;
    Put32(info, infoSize);
    Put32(info, (uint32_t)width);
    Put32(info, (uint32_t)height);
    Put16(info, 1);
    Put16(info, bitCount);
    Put32(info, compression);
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, clrUsed);
    Put32(info, 0);
    info.resize(infoSize < 40 ? 40 : infoSize, '\0');
    for (uint32_t entry : palette) Put32(info, entry);
    std::string head;
    if (withHead) {
      head = "BM";
      Put32(head, 0);
      Put32(head, 0);
      Put32(head, offBits >= 0 ? (uint32_t)offBits : (uint32_t)(14 + info.size()));
    }
    return head + info + pixels;
  }
};
