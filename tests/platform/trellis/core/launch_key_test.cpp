/*
 * Checks Z85 encoding, which turns every four bytes into five characters, and the launch keys
 * written in that alphabet.
 */
#include "trellis/launch_key.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

TEST(Z85, EncodesTheReferenceVector) {
  const std::array<std::uint8_t, 8> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(trellis::z85_encode(bytes), "HelloWorld");
}

TEST(Z85, EncodesTheExtremeWords) {
  // 0xffffffff is 4294967295, in base 85 the digits 82, 23, 54, 12, 0, which the alphabet maps to
  // %nSc0. Leading zeros are kept, so a zero word still fills five characters.
  const std::array<std::uint8_t, 8> bytes = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(trellis::z85_encode(bytes), "00000%nSc0");
  EXPECT_EQ(trellis::z85_encode({}), "");
}

TEST(Z85, RefusesALengthThatIsNotAMultipleOfFour) {
  const std::array<std::uint8_t, 5> bytes = {1, 2, 3, 4, 5};
  EXPECT_EQ(trellis::z85_encode(bytes), std::nullopt);
}

TEST(LaunchKey, IsTwentyZ85CharactersAndNewEachTime) {
  std::string first = trellis::launch_key();
  std::string second = trellis::launch_key();
  ASSERT_EQ(first.size(), 20u);
  ASSERT_EQ(second.size(), 20u);
  for (char c : first + second) EXPECT_NE(kZ85Alphabet.find(c), std::string_view::npos) << c;
  EXPECT_NE(first, second);
}

}  // namespace
