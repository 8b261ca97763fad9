/*
 * Converts typed or printed text at run time; characters above 0xFF are lost on the way to
 * Latin-1, while the way back keeps every byte.
 */
#include "ui/latin1.h"

namespace vaurel {

std::string latin1_from_utf8(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::size_t len = 1;
    unsigned code = c;
    if (c >= 0x80) {
      if ((c & 0xE0) == 0xC0) {
        len = 2;
        code = c & 0x1FU;
      } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        code = c & 0x0FU;
      } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        code = c & 0x07U;
      } else {
        ++i;  // a stray continuation byte: skip it
        continue;
      }
      // A sequence cut off by the end of the text is dropped rather than read past it.
      if (i + len > utf8.size()) break;
      // For é, C3 A9: 0x03 shifted by six, joined with 0x29, gives 0xE9.
      for (std::size_t k = 1; k < len; ++k) code = (code << 6U) | (static_cast<unsigned char>(utf8[i + k]) & 0x3FU);
    }
    if (code <= 0xFF) out.push_back(static_cast<char>(static_cast<unsigned char>(code)));
    i += len;
  }
  return out;
}

std::string utf8_from_latin1(std::string_view latin1) {
  std::string out;
  for (char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6U)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3FU)));
    }
  }
  return out;
}

}  // namespace vaurel
