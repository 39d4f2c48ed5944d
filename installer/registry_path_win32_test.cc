/*
 * Runs EditPathValue against the real registry, in a scratch key under HKEY_CURRENT_USER. Each
 * test stores a value or leaves it absent, runs the edit, and checks the outcome it reports; where
 * text and type matter, Stored reads them back by its own registry calls, independent of the code
 * under test.
 */
#include "installer/registry_path_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace welkor {
namespace {

// A key of each test's own under HKCU, made and removed by that test: the
// tests run side by side in one registry.
class RegistryPath : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    tree_ = L"Software\\Welkor tests\\" + std::wstring(name.begin(), name.end());
    key_ = tree_ + L"\\Environment";
    // Clears what an interrupted earlier run may have left. The result is ignored, as the key is
    // normally absent.
    RegDeleteTreeW(HKEY_CURRENT_USER, tree_.c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, tree_.c_str()); }

  std::wstring tree_;
  std::wstring key_;

  void Store(DWORD type, const std::wstring& value) {
    HKEY key = nullptr;
    // On failure ASSERT_EQ returns from Store alone, not from the calling test, and it needs a
    // function returning void.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Written as "PATH" but read as "Path": registry value names ignore case, so both reach the
    // same value.
    RegSetValueExW(key, L"PATH", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  // The value and its type; type 0 when there is none.
  std::pair<std::wstring, DWORD> Stored() {
    DWORD type = 0;
    DWORD bytes = 0;
    // The first call asks for the size, the second fetches the data. RRF_NOEXPAND keeps
    // %SystemRoot% as stored; expanded text would not equal what the test wrote.
    if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), L"Path", RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &bytes) !=
        ERROR_SUCCESS) {
      return {L"", 0};
    }
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), L"Path", RRF_RT_ANY | RRF_NOEXPAND, &type, value.data(), &bytes);
    value.resize(bytes / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return {value, type};
  }
};

const std::wstring kFolder = L"C:\\Program Files\\Welkor\\bin";

TEST_F(RegistryPath, LongValueKeptWholeAndItsTypeWithIt) {
  // The variables would show it if the edit expanded them. The number in each added folder is the
  // path's length so far, which grows every pass, so no two folders are alike.
  std::wstring path = L"%SystemRoot%\\system32;%SystemRoot%";
  while (path.size() < 5000) path += L";D:\\Tools\\Fidø " + std::to_wstring(path.size());
  Store(REG_EXPAND_SZ, path);

  PathEditOutcome outcome = EditPathValue(HKEY_CURRENT_USER, key_.c_str(), PathEdit::Add, kFolder);
  EXPECT_TRUE(outcome.changed);
  EXPECT_EQ(outcome.error, 0u);
  EXPECT_EQ(Stored(), std::make_pair(path + L";" + kFolder, DWORD{REG_EXPAND_SZ}));
  EXPECT_FALSE(EditPathValue(HKEY_CURRENT_USER, key_.c_str(), PathEdit::Add, kFolder).changed) << "never twice";

  outcome = EditPathValue(HKEY_CURRENT_USER, key_.c_str(), PathEdit::Remove, kFolder);
  EXPECT_TRUE(outcome.changed);
  EXPECT_EQ(Stored(), std::make_pair(path, DWORD{REG_EXPAND_SZ}));
  EXPECT_FALSE(EditPathValue(HKEY_CURRENT_USER, key_.c_str(), PathEdit::Remove, kFolder).changed);

  // Replaces the earlier value, type included: the edit now meets REG_SZ and must not turn it into
  // REG_EXPAND_SZ, the type it gives a new value.
  Store(REG_SZ, L"C:\\Windows");
  EditPathValue(HKEY_CURRENT_USER, key_.c_str(), PathEdit::Add, kFolder);
  EXPECT_EQ(Stored(), std::make_pair(L"C:\\Windows;" + kFolder, DWORD{REG_SZ}));
}

TEST_F(RegistryPath, MissingKeyOrValue) {
  // Nothing to remove from a key or a value that is not there.
  PathEditOutcome outcome = EditPathValue(HKEY_CURRENT_USER, key_.c_str(), PathEdit::Remove, kFolder);
  EXPECT_FALSE(outcome.changed);
  EXPECT_EQ(outcome.error, 0u);
  EXPECT_EQ(Stored().second, 0u);
  // Added to one that is not there: made, as Windows makes it.
  outcome = EditPathValue(HKEY_CURRENT_USER, key_.c_str(), PathEdit::Add, kFolder);
  EXPECT_TRUE(outcome.changed);
  // The edit started from an empty value, so the folder stands alone, with no ";" before it.
  EXPECT_EQ(Stored(), std::make_pair(kFolder, DWORD{REG_EXPAND_SZ}));
}

TEST_F(RegistryPath, ValueThatIsNotTextIsLeftAlone) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // These four bytes are read without an error from Windows; it is the type check after the read
  // that refuses them, before anything is written.
  const DWORD number = 7;
  RegSetValueExW(key, L"Path", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
  const PathEditOutcome odd = EditPathValue(HKEY_CURRENT_USER, key_.c_str(), PathEdit::Add, kFolder);
  EXPECT_FALSE(odd.changed);
  EXPECT_EQ(odd.error, static_cast<unsigned long>(ERROR_INVALID_DATA));
  EXPECT_EQ(odd.what, "reading PATH");
}

}  // namespace
}  // namespace welkor
