/*
 * Words a failure in Windows's own terms where it can. NoteWindowsError leaves a code in the slot
 * of its errno value, replacing the one before. SystemErrorText later reads that slot, asks
 * WindowsMessage for the text, and falls back on strerror when either has nothing.
 */
#include "process/system_error.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string_view>

#include "process/system_error_win32.h"
#include "process/utf16_win32.h"

namespace welkor {
namespace {

// One slot per errno value the C runtime knows (fewer than 150).
std::array<std::atomic<unsigned long>, 256> g_behind{};

// Slots 1 to 255 are usable; for other values nothing is kept and the code reads as 0.
bool HasSlot(int error) { return error > 0 && static_cast<std::size_t>(error) < g_behind.size(); }

}  // namespace

std::string WindowsMessage(unsigned long code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system makes the buffer and puts its address in `text`; LocalFree
  // must release it.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) {
    if (text != nullptr) LocalFree(text);
    return "";
  }
  std::wstring_view message(text, length);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.remove_suffix(1);
  }
  // `message` views the system's buffer, so it is converted before that is freed.
  std::string words = Utf8FromUtf16(message);
  LocalFree(text);
  return words;
}

void NoteWindowsError(int error, unsigned long code) {
  if (HasSlot(error)) g_behind[static_cast<std::size_t>(error)].store(code, std::memory_order_relaxed);
}

unsigned long WindowsErrorBehind(int error) {
  return HasSlot(error) ? g_behind[static_cast<std::size_t>(error)].load(std::memory_order_relaxed) : 0;
}

std::string SystemErrorText(int error) {
  if (const DWORD code = WindowsErrorBehind(error); code != 0) {
    std::string words = WindowsMessage(code);
    if (!words.empty()) return words;
  }
  return std::strerror(error);
}

}  // namespace welkor
