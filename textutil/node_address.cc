#include "textutil/node_address.h"

namespace welkor {
namespace {

char* PutNumber(uint16_t value, char* out) {
  char digits[5];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

std::size_t WriteAddressText(NodeAddress address, char* out) {
  char* p = PutNumber(address.zone, out);
  *p++ = ':';
  p = PutNumber(address.net, p);
  *p++ = '/';
  p = PutNumber(address.node, p);
  *p++ = '.';
  p = PutNumber(address.point, p);
  return static_cast<std::size_t>(p - out);
}

CountedString AddressText(NodeAddress address) {
  char text[kAddressTextCapacity];
  return CountedString(text, WriteAddressText(address, text));
}

bool SameAddress(NodeAddress a, NodeAddress b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

}  // namespace welkor
