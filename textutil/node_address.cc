#include "textutil/node_address.h"

#include "textutil/decimal.h"

namespace welkor {
namespace {

// An address has four numbers of at most five digits, counted here without
// DecimalLength's 64-bit arithmetic: a row's address costs as much as the
// rest of the row.
char* PutNumber(uint16_t value, char* out) {
  const std::size_t length = value >= 10000 ? 5 : value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
  WriteDecimal(value, length, out);
  return out + length;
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

bool SameAddress(NodeAddress a, NodeAddress b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

}  // namespace welkor
