#pragma once
// Day numbers of calendar dates. Only differences and comparisons of day
// numbers are used: the date filter keeps records of the last `days` days.

#include <cstdint>

namespace welkor {

// How the month term (month - 1) * 31 is computed: wrapping at 16 bits (the
// DOS programs) or in signed 32 bits (the OS/2 programs).
enum class MonthTerm { Wraps16, Signed32 };

// For every Gregorian date of the years 1 to 9999 this is the proleptic day
// ordinal (1 January of year 1 is day 1) plus 365. Dates outside the calendar
// follow the same arithmetic; how the month term is computed only matters
// for month 0.
int32_t DayNumber(MonthTerm monthTerm, uint16_t year, uint16_t month, uint16_t day);

}  // namespace welkor
