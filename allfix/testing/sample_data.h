#pragma once
// The sample Allfix directory: a few groups, a few dozen areas in mixed case,
// a few hundred statistics entries over the 45 days up to a given day, a
// dozen senders: some known from NODEFILE.FIX, one of them this system's own
// AKA, some unknown. tools/make_sample writes it for people to try the
// programs on; tests check that each generation's sample reads cleanly.

#include "allfix/generation.h"
#include "allfix/testing/allfix_writer.h"
#include "process/process.h"

namespace welkor::testing {

// Group 1 has the most areas; the V500 sample adds two long area tags.
AllfixData SampleData(CalendarDate today, FormatGeneration generation);

// The generation, and file names on disk in the letter case a Unix copy of
// a DOS disk often has.
WriterOptions SampleWriterOptions(FormatGeneration generation);

}  // namespace welkor::testing
