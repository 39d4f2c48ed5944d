#pragma once
// FidoNet node addresses: zone:net/node.point, four unsigned 16-bit numbers.

#include <cstddef>
#include <cstdint>

#include "textutil/text_capacity.h"

namespace welkor {

struct NodeAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
};

// Writes "zone:net/node.point", the point always written ("1:2/3.0"), into
// `out`, which has room for kAddressTextCapacity (23) characters; gives its
// length.
std::size_t WriteAddressText(NodeAddress address, char* out);

// True when all four numbers are equal.
bool SameAddress(NodeAddress a, NodeAddress b);

// The four numbers in one key: equal keys for equal addresses only.
constexpr uint64_t AddressKey(NodeAddress address) {
  return uint64_t{address.zone} | uint64_t{address.net} << 16 | uint64_t{address.node} << 32 |
         uint64_t{address.point} << 48;
}

}  // namespace welkor
