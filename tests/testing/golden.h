#pragma once
// Golden files: expected output kept in tests/golden/ as readable UTF-8 text
// with LF line ends. Reports are compared byte for byte after checking their
// CR LF line ends and turning their code page 437 bytes into UTF-8.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace welkor::testing {

// tests/golden/<name>, with each "@KEY@" replaced by its value.
std::string Golden(std::string_view name, const std::map<std::string, std::string>& values = {});

// Compares `actual` with the golden file. With WELKOR_UPDATE_GOLDEN=1 in the
// environment it writes `actual` as the new golden file instead (each value
// turned back into its "@KEY@"), for a person to review before committing.
void ExpectGolden(const std::string& actual, std::string_view name,
                  const std::map<std::string, std::string>& values = {});

// A report file as golden text: every line must end with CR LF (otherwise the
// result says where not), CP437 becomes UTF-8 and CR LF becomes LF.
std::string ReportAsText(const std::string& bytes);

}  // namespace welkor::testing
