#pragma once
// The Allfix directory the run's tests share: group 5 "Nodelists" and a few
// areas around it, and statistics entries dated around 5 March 1997 that
// test every rule of the scan (today, seven days back, eight days back,
// tomorrow, 2003, an area of another group, an unlisted area, an area listed
// under two groups, index entries past the end and before the start).

#include <filesystem>

#include "allfix/testing/allfix_writer.h"

namespace welkor::testing {

AllfixData NodelistFixture();
// Index positions of every record, then one past the end and one negative;
// file names on disk in mixed case.
WriterOptions NodelistFixtureOptions(FormatGeneration generation);

}  // namespace welkor::testing
