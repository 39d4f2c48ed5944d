#pragma once
// The capacities of texts.
//
// Texts are held as std::string (the bytes are CP437, never UTF-8), which
// holds any length. The capacity is a rule of the operations, not of the
// type: an operation whose result would be longer than its capacity keeps
// the leading characters that fit. The usual capacity is 255; narrower ones
// are named below.

#include <cstddef>
#include <string>

namespace welkor {

inline constexpr std::size_t kTextCapacity = 255;     // the default
inline constexpr std::size_t kToolkitTextCapacity = 79; // screen toolkit texts, help file name
inline constexpr std::size_t kAddressTextCapacity = 23;

// Cuts `text` to its first `capacity` characters (no-op when it fits).
inline void KeepFirst(std::string& text, std::size_t capacity = kTextCapacity) {
  if (text.size() > capacity) text.resize(capacity);
}

}  // namespace welkor
