#include "textutil/node_address.h"

#include "textutil/strings.h"

namespace welkor {

CountedString AddressText(NodeAddress address) {
  CountedString text = DecimalText(address.zone);
  text += ':';
  text += DecimalText(address.net);
  text += '/';
  text += DecimalText(address.node);
  text += '.';
  text += DecimalText(address.point);
  return text;  // at most "65535:65535/65535.65535", 23 characters
}

bool SameAddress(NodeAddress a, NodeAddress b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

}  // namespace welkor
