/*
 * Converts between golden files with markers and the texts that tests produce. Report bytes can go
 * through ReportAsText first; ExpectGolden then either compares the text with what Golden fills in
 * or, in update mode, rewrites the file in the source tree. One map of values serves both
 * directions: keys become values on reading, values become keys on writing.
 */
#include "tests/testing/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pc/cp437.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/tree_paths.h"

namespace welkor::testing {

std::string Golden(std::string_view name, const std::map<std::string, std::string>& values) {
  std::string text = ReadWholeFile(SourceDirectory() / "tests" / "golden" / name);
  for (const auto& [key, value] : values) {
    const std::string marker = "@" + key + "@";
    // The search resumes behind the inserted value, so a value that contains its own marker is not
    // expanded again and the loop ends.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
      text.replace(at, marker.size(), value);
    }
  }
  return text;
}

void ExpectGolden(const std::string& actual, std::string_view name,
                  const std::map<std::string, std::string>& values) {
  const char* update = std::getenv("WELKOR_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::string text = actual;
    std::vector<std::pair<std::string, std::string>> longestFirst(values.begin(), values.end());
    // Longer values go first, since a shorter one may be part of them: with "1997" and "5 March
    // 1997", replacing "1997" first would leave the longer text nowhere to be found.
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    for (const auto& [key, value] : longestFirst) {
      // An empty value would match at every position, so it is passed over. The 2 in the step
      // counts the two "@" around the key.
      for (std::size_t at = text.find(value); !value.empty() && at != std::string::npos;
           at = text.find(value, at + key.size() + 2)) {
        text.replace(at, value.size(), "@" + key + "@");
      }
    }
    WriteWholeFile(SourceDirectory() / "tests" / "golden" / name, text);
    return;
  }
  EXPECT_EQ(actual, Golden(name, values)) << "golden file " << name;
}

std::string ReportAsText(const std::string& bytes) {
  std::string text;
  std::size_t line = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      text += '\n';
      ++i;
      ++line;
    } else if (byte == '\r' || byte == '\n') {
      return "<bare CR or LF in line " + std::to_string(line) + ">";
    } else {
      text += Cp437Utf8(byte);
    }
  }
  // A bare LF has already returned above, so a final LF here is known to follow a CR. Empty input
  // gives an empty text.
  if (!bytes.empty() && bytes.back() != '\n') return "<last line without CR LF>";
  return text;
}

}  // namespace welkor::testing
