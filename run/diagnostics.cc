/*
 * Builds the messages of a run and keeps them in the order they arrive. Each line enters through
 * Note, which puts the program's name in front and masks control bytes; NoteDoubt goes the same
 * way and also raises the count of doubts. DiagnosticsText joins the lines at the end and changes
 * nothing in them.
 */
#include "run/diagnostics.h"

#include <algorithm>

namespace welkor {

namespace {

// Where char is signed, bytes from 80h up would compare as negative and so as below 20h; without
// the cast every UTF-8 letter would turn into "?".
bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

void Note(Diagnostics& diagnostics, std::string_view message) {
  std::string line = diagnostics.program;
  line += ": ";
  line += message;
  // Line feeds are masked too, so one message stays one line.
  std::replace_if(line.begin(), line.end(), IsControlByte, '?');
  diagnostics.lines.push_back(std::move(line));
}

void NoteDoubt(Diagnostics& diagnostics, std::string_view message) {
  Note(diagnostics, message);
  ++diagnostics.doubts;
}

std::string DiagnosticsText(const Diagnostics& diagnostics) {
  std::string text;
  for (const std::string& line : diagnostics.lines) {
    text += line;
    text += '\n';
  }
  return text;
}

void NoteOtherGenerationFiles(Diagnostics& diagnostics, const BuildConfig& build,
                              const std::vector<GenerationMismatch>& mismatches) {
  const BuildConfig other = OtherGeneration(build);
  for (const GenerationMismatch& mismatch : mismatches) {
    std::string line(mismatch.file);
    line += " is of " + std::string(AllfixVersionsText(other.generation));
    const std::string theirs = std::to_string(mismatch.otherRecordBytes);
    const std::string mine = std::to_string(mismatch.recordBytes);
    if (mismatch.evidence == GenerationMismatch::Evidence::RecordSize) {
      line += " (its size fits " + theirs + "-byte records, not " + mine + "-byte ones)";
    } else {
      line += " (its records read well as " + theirs + " bytes, not as " + mine + ")";
    }
    line += ": use ";
    line += ProgramName(other);
    NoteDoubt(diagnostics, line);
  }
}

std::string Quoted(std::string_view text, std::size_t width) {
  std::string result = "\"";
  // With width 2, an "a" followed by a two-byte letter is cut back to 1 byte and shown as "a...".
  std::size_t shown = std::min(text.size(), width);
  // A cut never splits a UTF-8 sequence.
  while (shown < text.size() && shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
  for (std::size_t i = 0; i < shown; ++i) {
    result += IsControlByte(text[i]) ? '?' : text[i];
  }
  if (shown < text.size()) result += "...";
  result += '"';
  return result;
}

}  // namespace welkor
