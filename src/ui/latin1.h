// Game texts are Latin-1 byte strings (one byte, one 8-pixel cell). Sources stay UTF-8:
// "Détective"_l1 is converted while compiling, and a character outside Latin-1 does not build.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vaurel {

namespace latin1_detail {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {  // NOLINT: implicit on purpose, for the literal operator
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

consteval std::size_t decoded_length(const char* s, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n;) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      i += 1;
    } else if ((c & 0xE0) == 0xC0) {
      i += 2;
    } else {
      throw "text literal with a character outside Latin-1";
    }
    ++count;
  }
  return count;
}

template <Utf8Literal S>
struct Converted {
  static constexpr std::size_t length = decoded_length(S.bytes, sizeof(S.bytes) - 1);
  static constexpr std::array<char, length + 1> value = [] {
    std::array<char, length + 1> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
      const auto c = static_cast<unsigned char>(S.bytes[i]);
      if (c < 0x80) {
        out[o++] = static_cast<char>(c);
        i += 1;
      } else {
        const auto c2 = static_cast<unsigned char>(S.bytes[i + 1]);
        if ((c2 & 0xC0) != 0x80) throw "malformed UTF-8 in a text literal";
        const unsigned code = ((c & 0x1FU) << 6U) | (c2 & 0x3FU);
        if (code > 0xFF) throw "text literal with a character outside Latin-1";
        out[o++] = static_cast<char>(static_cast<unsigned char>(code));
        i += 2;
      }
    }
    return out;
  }();
};

}  // namespace latin1_detail

// "Échap"_l1: the Latin-1 bytes of a UTF-8 literal, made at compile time.
template <latin1_detail::Utf8Literal S>
constexpr std::string_view operator""_l1() {
  return {latin1_detail::Converted<S>::value.data(), latin1_detail::Converted<S>::length};
}

// Run-time conversion for text typed by a person (the window delivers UTF-8):
// characters beyond Latin-1 are dropped.
std::string latin1_from_utf8(std::string_view utf8);
// For tests and tools that print game texts.
std::string utf8_from_latin1(std::string_view latin1);

}  // namespace vaurel
