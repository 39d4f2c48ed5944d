/*
 * Applies the PATH text edits to a registry value: opens the key, reads the value unexpanded, has
 * the path_list functions compute the new text, and writes it back under the type it was read
 * with, if it differs. Every exit reports through PathEditOutcome, and ScopedKey closes the key on
 * each of them.
 */
#include "installer/registry_path_win32.h"

#include "installer/path_list.h"

namespace welkor {
namespace {

class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  // For one open call per object: a second would overwrite the first handle, which would then stay
  // open.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

PathEditOutcome Failed(LONG error, const char* what) {
  PathEditOutcome outcome;
  outcome.error = static_cast<unsigned long>(error);
  outcome.what = what;
  return outcome;
}

}  // namespace

PathEditOutcome EditPathValue(HKEY root, const wchar_t* subkey, PathEdit edit, std::wstring_view folder) {
  ScopedKey key;
  const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE;
  // Adding creates a missing key; removing only opens, so it leaves no new empty key behind.
  LONG status = edit == PathEdit::Add
                    ? RegCreateKeyExW(root, subkey, 0, nullptr, 0, access, nullptr, key.out(), nullptr)
                    : RegOpenKeyExW(root, subkey, 0, access, key.out());
  if (status == ERROR_FILE_NOT_FOUND && edit == PathEdit::Remove) return {};  // no key, no entry
  if (status != ERROR_SUCCESS) return Failed(status, "opening the environment's key");

  // The value whole: its size may grow between the two calls.
  DWORD type = REG_EXPAND_SZ;
  std::wstring value;
  for (;;) {
    // With `value` empty the first pass only asks for the size; success with bytes > 0 then leads
    // to a buffer and a second pass. A value that has grown since gives ERROR_MORE_DATA and
    // another round.
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key.get(), L"Path", nullptr, &type,
                              value.empty() ? nullptr : reinterpret_cast<BYTE*>(value.data()), &bytes);
    if (status == ERROR_FILE_NOT_FOUND) {
      if (edit == PathEdit::Remove) return {};
      type = REG_EXPAND_SZ;
      value.clear();
      break;
    }
    if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && value.empty() && bytes > 0)) {
      // The extra character covers an odd byte count and keeps the buffer non-empty: 1 byte gives
      // 0 + 1 characters, where 0 would repeat the size query for ever.
      value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
      continue;
    }
    if (status != ERROR_SUCCESS) return Failed(status, "reading PATH");
    value.resize(bytes / sizeof(wchar_t));
    break;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return Failed(ERROR_INVALID_DATA, "reading PATH");
  while (!value.empty() && value.back() == L'\0') value.pop_back();

  const std::wstring edited = edit == PathEdit::Add ? WithPathEntry(value, folder) : WithoutPathEntry(value, folder);
  if (edited == value) return {};
  // Counted in bytes with the terminating null, which registry strings are stored with and which
  // the read above strips.
  const DWORD bytes = static_cast<DWORD>((edited.size() + 1) * sizeof(wchar_t));
  status = RegSetValueExW(key.get(), L"Path", 0, type, reinterpret_cast<const BYTE*>(edited.c_str()), bytes);
  if (status != ERROR_SUCCESS) return Failed(status, "writing PATH");
  PathEditOutcome outcome;
  outcome.changed = true;
  return outcome;
}

void AnnounceEnvironmentChange() {
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
}

}  // namespace welkor
