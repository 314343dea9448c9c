// Tables on Windows: share modes, devices and pipes, Unicode folders, a
// folder of over 300 characters.
#include "app/conversion_command.h"
#include "platform/errors.h"
#include "engine/hashed_string_list.h"
#include "app/table_locator.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace fanjian {
namespace {

using testing::Gbk;
using testing::MakeFolder;
using testing::TempDir;

// One unit per byte is room enough: a three-byte character becomes one unit, a four-byte one a
// surrogate pair. The call returns the count really written, and the resize cuts the string to it.
std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

std::string SystemText(DWORD error) {
  wchar_t text[1024] = {};
  // System messages usually end in a period and a line break. The loop below strips these, because
  // the expected error text has none. If the call fails, length is 0 and the result is empty.
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  text, 1024, nullptr);
  while (length > 0 && (text[length - 1] <= L' ' || text[length - 1] == L'.')) --length;
  // A UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its two
  // units.
  std::string utf8(length * 3, '\0');
  utf8.resize(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(),
                                                             static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

class OpenFile {
 public:
  OpenFile(const std::string& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~OpenFile() { Close(); }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Resetting the handle lets the destructor run after an explicit Close without closing it a
  // second time.
  void Close() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

TEST(WindowsTable, HeldWithoutSharingGivesTheOpenErrorUntilLetGo) {
  TempDir dir;
  const std::string path = dir.Write("Big5_GB.txt", Gbk("乾=干"));
  // A share mode of 0 makes other opens of the file fail with a sharing violation while this
  // handle is open.
  OpenFile holder(path, GENERIC_READ, 0);
  ASSERT_TRUE(holder.valid());
  try {
    RunConversionCommand(dir.path(), u"乾");
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + path + "\". " + SystemText(ERROR_SHARING_VIOLATION));
  }
  // Only the handle changes between the two conversions, which shows that the error came from the
  // lock and not from the table.
  holder.Close();
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾").text, u"干");
}

TEST(WindowsTable, OpenForWritingInAnEditorIsStillRead) {
  TempDir dir;
  const std::string path = dir.Write("Big5_GB.txt", Gbk("乾=干"));
  // Sharing is checked both ways: the editor allows readers, but a reader must also allow writing
  // in its own share mode, or its open fails against this write handle.
  OpenFile editor(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(editor.valid());
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾").text, u"干");
}

TEST(WindowsTable, DeviceAndPipeAreNoTablesAndNeverBlock) {
  THashedStringList table;
  // This content must outlast both failed loads; the last line of the test checks it.
  table.SetText("a=1");
  try {
    table.LoadFromFile("NUL");
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"\\\\.\\NUL\". Not a regular file");
  }

  // The process id keeps test runs at the same time from using one pipe name.
  const std::wstring pipe_name = L"\\\\.\\pipe\\fanjian-test-" + std::to_wstring(::GetCurrentProcessId());
  // The server end only writes, and this test never writes anything, so a load that went on to
  // read from the pipe would wait without end.
  HANDLE pipe = ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const std::string pipe_path = "\\\\.\\pipe\\fanjian-test-" + std::to_string(::GetCurrentProcessId());
  try {
    table.LoadFromFile(pipe_path);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + pipe_path + "\". Not a regular file");
  }
  ::CloseHandle(pipe);
  EXPECT_EQ(table.Values("a"), "1");
}

TEST(WindowsTable, OnlyTheExecutablesFolderHoldsTheTable) {
  EXPECT_TRUE(OtherTableFolders().empty());
  TempDir dir;
  dir.Write("big5_gb.TXT", Gbk("乾=A"));  // names match regardless of case
  // The path carries the name that was looked for, not the spelling on disk.
  EXPECT_EQ(LocateTable(dir.path()).path, dir.path() + "Big5_GB.txt");
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾").text, u"A");
}

TEST(WindowsTable, FolderNamedInChineseWithSpaces) {
  TempDir dir;
  const std::string folder = dir.path() + "繁 简 ö 表\\";
  MakeFolder(folder);
  // A missing table comes back as a message in the result, not as an exception.
  CommandResult missing = RunConversionCommand(platform::PathFromText(folder), u"乾");
  ASSERT_TRUE(missing.missing_table_message);
  EXPECT_EQ(*missing.missing_table_message, folder + "Big5_GB.txt 文件不存在！");
  dir.Write("繁 简 ö 表\\Big5_GB.txt", Gbk("乾=干"));
  // "ö" has no GBK form, yet it stays as it was because it lies outside the match.
  EXPECT_EQ(RunConversionCommand(platform::PathFromText(folder), u"乾ö").text, u"干ö");
  // '/' separates too.
  EXPECT_EQ(RunConversionCommand(platform::PathFromText(dir.path() + "繁 简 ö 表/"), u"乾").text, u"干");
}

// The table and the files of a folder of over 300 characters.
TEST(WindowsPath, TableInAFolderOf300Characters) {
  TempDir dir;
  const std::string part(99, 'q');
  std::string folder = dir.path();
  // Each round adds 100 characters and creates that level before the next, so three rounds on top
  // of the temporary path pass 300, beyond Windows' usual limit of 260.
  for (int level = 0; level < 3; ++level) MakeFolder(folder += part + "\\");
  ASSERT_GT(folder.size(), 300u);
  dir.Write(part + "\\" + part + "\\" + part + "\\Big5_GB.txt", Gbk("乾=干"));
  // The long path comes back just as it was given, with no prefix added.
  EXPECT_EQ(LocateTable(folder).path, folder + "Big5_GB.txt");
  EXPECT_EQ(RunConversionCommand(folder, u"乾").text, u"干");
}

}  // namespace
}  // namespace fanjian
