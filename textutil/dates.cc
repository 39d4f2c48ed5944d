#include "textutil/dates.h"

namespace welkor {

int32_t DayNumber(MonthTerm monthTerm, uint16_t year, uint16_t month, uint16_t day) {
  // All terms stay far inside 32 bits (365 * 65535 + 65535 + 65534 * 31), so
  // 64-bit arithmetic gives the exact 32-bit results without overflow.
  int64_t term;
  if (monthTerm == MonthTerm::Wraps16) {
    term = static_cast<uint16_t>((month - 1u) * 31u);  // wraps at 16 bits
  } else {
    term = (static_cast<int64_t>(month) - 1) * 31;
  }
  int64_t n = 365 * static_cast<int64_t>(year) + day + term;
  uint16_t y;
  if (month <= 2) {
    y = static_cast<uint16_t>(year - 1u);  // year 0 gives 65535
  } else {
    y = year;
    n -= (4 * static_cast<int64_t>(month) + 23) / 10;  // trunc(0.4 * month + 2.3)
  }
  n += y / 4 - (3 * (y / 100 + 1)) / 4;  // trunc(0.75 * (y div 100 + 1))
  return static_cast<int32_t>(n);
}

}  // namespace welkor
