#pragma once
// Day numbers of calendar dates. Only differences and comparisons of day
// numbers are used: the date filter keeps records of the last `days` days.

#include <cstdint>

#include "textutil/platform_tag.h"

namespace welkor {

// For every Gregorian date of the years 1 to 9999 this is the proleptic day
// ordinal (1 January of year 1 is day 1) plus 365. Dates outside the calendar
// follow the same arithmetic; the month term (month - 1) * 31 wraps at 16 bits
// in the DOS programs and is signed 32-bit in the OS/2 programs, which only
// matters for month 0.
int32_t DayNumber(PlatformTag tag, uint16_t year, uint16_t month, uint16_t day);

}  // namespace welkor
