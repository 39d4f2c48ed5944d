#pragma once
// What the harnesses share: a check that stops the fuzzer on a broken
// property, and the splitting of an input into pieces.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace welkor::fuzz {

// Stops the run with `what` when `holds` is false: libFuzzer keeps the input
// as a crash.
inline void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// Pieces of an input are separated by this text, so that a mutation inside
// one piece leaves the others where they are.
inline constexpr std::string_view kPieceSeparator = "#WK#";

// The pieces of `input`, at most `count`; the last takes the rest. Missing
// pieces are not added.
inline std::vector<std::string_view> SplitPieces(std::string_view input, std::size_t count) {
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < count) {
    const std::size_t at = input.find(kPieceSeparator);
    if (at == std::string_view::npos) break;
    pieces.push_back(input.substr(0, at));
    input.remove_prefix(at + kPieceSeparator.size());
  }
  pieces.push_back(input);
  return pieces;
}

}  // namespace welkor::fuzz
