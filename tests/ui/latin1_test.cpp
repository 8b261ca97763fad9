/*
 * Checks that Latin-1 text holds one byte per character, whether converted from a literal at
 * compile time or at run time in either direction.
 */
#include "ui/latin1.h"

#include <gtest/gtest.h>

namespace vaurel {
namespace {

TEST(Latin1, LiteralsBecomeOneBytePerCharacter) {
  constexpr std::string_view text = "Détective à Échap ÿ"_l1;
  EXPECT_EQ(text.size(), 19U);
  EXPECT_EQ(static_cast<unsigned char>(text[1]), 233);
  EXPECT_EQ(static_cast<unsigned char>(text[10]), 224);
  EXPECT_EQ(static_cast<unsigned char>(text[12]), 201);
  EXPECT_EQ(static_cast<unsigned char>(text[18]), 255);
  EXPECT_EQ(""_l1.size(), 0U);
}

TEST(Latin1, RunTimeConversionDropsWhatLatin1CannotHold) {
  // The euro sign is dropped. The "a" stands apart because the escape \xE9a would swallow it.
  EXPECT_EQ(latin1_from_utf8("é€a"), std::string("\xE9") + "a");
  EXPECT_EQ(utf8_from_latin1("\xE9t\xE9"), "été");
  EXPECT_EQ(latin1_from_utf8(utf8_from_latin1("\xC9\xFF\x01")), "\xC9\xFF\x01");
}

}  // namespace
}  // namespace vaurel
