/*
 * Checks the text form and the comparison of node addresses. The helper formats an address into a
 * local buffer and hands it back as a string.
 */
#include "textutil/node_address.h"

#include <gtest/gtest.h>

#include <string>

namespace welkor {
namespace {

std::string AddressText(NodeAddress address) {
  // WriteAddressText adds no closing NUL, so its returned length bounds the string. The buffer is
  // filled before the string constructor reads it, because arguments are evaluated first.
  char text[kAddressTextCapacity];
  return std::string(text, WriteAddressText(address, text));
}

TEST(NodeAddress, AddressTextAlwaysWritesThePoint) {
  struct Case {
    NodeAddress address;
    const char* expected;
  } cases[] = {
      {{7, 1000, 20, 0}, "7:1000/20.0"},
      {{1, 2, 3, 4}, "1:2/3.4"},
      {{0, 0, 0, 0}, "0:0/0.0"},
      {{0x8000, 1, 2, 3}, "32768:1/2.3"},  // unsigned
      {{65535, 65535, 65535, 65535}, "65535:65535/65535.65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressText(c.address), c.expected);
  // Four five-digit numbers and three separators make 4 * 5 + 3 = 23.
  EXPECT_EQ(AddressText({65535, 65535, 65535, 65535}).size(), kAddressTextCapacity);
}

TEST(NodeAddress, SameAddressComparesAllFourNumbers) {
  const NodeAddress a{7, 1000, 20, 0};
  EXPECT_TRUE(SameAddress(a, a));
  EXPECT_FALSE(SameAddress(a, {7, 1000, 20, 1}));
  EXPECT_FALSE(SameAddress(a, {8, 1000, 20, 0}));
  EXPECT_FALSE(SameAddress(a, {7, 1001, 20, 0}));
  EXPECT_FALSE(SameAddress(a, {7, 1000, 21, 0}));
}

}  // namespace
}  // namespace welkor
