#include "tests/testing/golden.h"

#include <cstdlib>

#include "host/cp437.h"
#include "tests/testing/temp_dir.h"

namespace welkor::testing {

std::string Golden(std::string_view name, const std::map<std::string, std::string>& values) {
  const char* source = std::getenv("WELKOR_SOURCE_DIR");
  const std::filesystem::path root = source != nullptr ? source : ".";
  std::string text = ReadWholeFile(root / "tests" / "golden" / name);
  for (const auto& [key, value] : values) {
    const std::string marker = "@" + key + "@";
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
      text.replace(at, marker.size(), value);
    }
  }
  return text;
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
  if (!bytes.empty() && bytes.back() != '\n') return "<last line without CR LF>";
  return text;
}

}  // namespace welkor::testing
