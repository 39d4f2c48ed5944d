#include "textutil/node_address.h"

namespace welkor {
namespace {

char* PutNumber(uint16_t value, char* out) {
  const int digits = value >= 10000 ? 5 : value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
  char* end = out + digits;
  char* at = end;
  do {
    *--at = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  return end;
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
