// Paths as Windows is given them: the long form past the classic limit.
#include "platform/windows/system_path.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace fanjian {
namespace {

using testing::TempDir;

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

// The form in which every path goes to Windows: past the classic limit, the
// \\?\ form of the full path, which the system takes as it is.
TEST(WindowsPath, LongPathsTakeTheLongForm) {
  const std::wstring part(99, L'p');
  const std::wstring long_tail = part + L"\\" + part + L"\\" + part + L"\\x.txt";  // over 300 units
  struct Case {
    std::wstring given, expected;
  } cases[] = {
      {L"C:\\short\\x.txt", L"C:\\short\\x.txt"},
      {L"C:\\" + long_tail, L"\\\\?\\C:\\" + long_tail},
      // '/', "." and ".." resolved first: the long form has no such parts.
      {L"C:/a/./b/../" + part + L"/" + part + L"/" + part + L"/x.txt", L"\\\\?\\C:\\a\\" + long_tail},
      {L"\\\\server\\share\\" + long_tail, L"\\\\?\\UNC\\server\\share\\" + long_tail},
      {L"\\\\?\\C:\\" + long_tail, L"\\\\?\\C:\\" + long_tail},
      {L"\\\\.\\NUL", L"\\\\.\\NUL"},
      {L"NUL", L"NUL"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SystemPath(c.given), c.expected) << platform::FullPath(c.given).size();
  // The limit: a full path of 247 units stays, one of 248 takes the long form.
  const std::wstring at_limit = L"C:\\" + std::wstring(platform::kLongPathUnits - 3, L'n');
  EXPECT_EQ(platform::SystemPath(at_limit.substr(0, at_limit.size() - 1)), at_limit.substr(0, at_limit.size() - 1));
  EXPECT_EQ(platform::SystemPath(at_limit), L"\\\\?\\" + at_limit);
}

// A relative path is long when its full form is.
TEST(WindowsPath, RelativePathsAreLongByTheirFullForm) {
  TempDir dir;
  const std::wstring folder = Wide(dir.path());
  wchar_t previous[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
  const std::wstring name(260, L'r');
  const std::wstring form = platform::SystemPath(name);
  ::SetCurrentDirectoryW(previous);
  EXPECT_EQ(form, L"\\\\?\\" + platform::FullPath(folder) + name);
  EXPECT_EQ(platform::SystemPath(L"x.txt"), L"x.txt");
}

}  // namespace
}  // namespace fanjian
