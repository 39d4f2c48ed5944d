#include "textutil/dates.h"

#include <gtest/gtest.h>

namespace welkor {
namespace {

constexpr MonthTerm kMonthTerms[] = {MonthTerm::Wraps16, MonthTerm::Signed32};

TEST(Dates, DayNumberOfKnownDates) {
  struct Case {
    uint16_t year, month, day;
    int32_t expected;
  } cases[] = {
      {1, 1, 1, 366},         {1980, 1, 1, 723180},
      {1996, 2, 28, 729082},  {1996, 2, 29, 729083},  {1996, 3, 1, 729084},
      {1996, 12, 31, 729389}, {1997, 1, 1, 729390},
      {1900, 2, 28, 694019},  {1900, 3, 1, 694020},
      {2000, 2, 28, 730543},  {2000, 2, 29, 730544},  {2000, 3, 1, 730545},
      // Dates that do not exist run on arithmetically.
      {1997, 2, 31, 729451},  {1997, 3, 3, 729451},
      {1997, 3, 0, 729448},   {1997, 2, 28, 729448},
  };
  for (MonthTerm term : kMonthTerms) {
    for (const Case& c : cases) {
      EXPECT_EQ(DayNumber(term, c.year, c.month, c.day), c.expected)
          << static_cast<int>(term) << " " << c.year << "-" << c.month << "-" << c.day;
    }
  }
}

// Walks the whole calendar of the years 1 to 9999 and checks that each day is
// one more than the one before: month ends, leap days and the century rule.
TEST(Dates, DayNumberCountsEveryCalendarDay) {
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (MonthTerm term : kMonthTerms) {
    int32_t expected = 366;
    int failures = 0;
    for (int year = 1; year <= 9999; ++year) {
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      for (int month = 1; month <= 12; ++month) {
        const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
        for (int day = 1; day <= length; ++day, ++expected) {
          const int32_t got = DayNumber(term, static_cast<uint16_t>(year),
                                        static_cast<uint16_t>(month), static_cast<uint16_t>(day));
          if (got != expected && ++failures <= 5) {
            ADD_FAILURE() << static_cast<int>(term) << " " << year << "-" << month << "-" << day << ": "
                          << got << " instead of " << expected;
          }
        }
      }
    }
    EXPECT_EQ(expected, 366 + 3652059);  // the years 1 to 9999 have 3652059 days
  }
}

TEST(Dates, MonthZeroDiffersBetweenThePlatforms) {
  // An all-zero date stamp: 1980, month 0, day 0. The DOS programs wrap the
  // month term at 16 bits (the number of 6 May 2159); the OS/2 programs get
  // 30 November 1979.
  EXPECT_EQ(DayNumber(MonthTerm::Wraps16, 1980, 0, 0), 788684);
  EXPECT_EQ(DayNumber(MonthTerm::Wraps16, 2159, 5, 6), 788684);
  EXPECT_EQ(DayNumber(MonthTerm::Signed32, 1980, 0, 0), 723148);
  EXPECT_EQ(DayNumber(MonthTerm::Signed32, 1979, 11, 30), 723148);
}

TEST(Dates, DayNumberOfAnyNumbersIsDefined) {
  // Year 0 in January and February counts as year 65535.
  EXPECT_EQ(DayNumber(MonthTerm::Wraps16, 0, 1, 1), 1 + 16383 - 492);
  EXPECT_EQ(DayNumber(MonthTerm::Wraps16, 0, 3, 1), 1 + 62 - 3 + 0 - 0);
  for (MonthTerm term : kMonthTerms) {
    EXPECT_EQ(DayNumber(term, 65535, 65535, 65535) - DayNumber(term, 65535, 65535, 0), 65535);
  }
  EXPECT_EQ(DayNumber(MonthTerm::Wraps16, 0, 0, 0), 65505 + 16383 - 492);
  EXPECT_EQ(DayNumber(MonthTerm::Signed32, 0, 0, 0), -31 + 16383 - 492);
  // Large months differ only by the 16-bit wrap of the month term.
  EXPECT_EQ(DayNumber(MonthTerm::Signed32, 2000, 65535, 1) - DayNumber(MonthTerm::Wraps16, 2000, 65535, 1),
            65534 * 31 - (65534 * 31) % 65536);
}

}  // namespace
}  // namespace welkor
