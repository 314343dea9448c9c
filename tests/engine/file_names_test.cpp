/*
 * Checks how a path is split into folder and name, and when a path counts as an existing file. The
 * split tests run tables of paths, once with kWindowsSeparators passed in, where a double-byte GBK
 * character must be stepped over whole, and once with the default separators, which differ by
 * platform. The existence tests create real entries in a temporary folder, with links and a FIFO
 * where the host has them.
 */
#include "engine/file_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fanjian {
namespace {

using testing::Gbk;
using testing::TempDir;

// The folder keeps its trailing separator, so folder + name gives the path again. Without a
// separator the folder is empty and the name is the whole path.
struct NameCase {
  std::string path;
  std::string folder;
  std::string name;
};

TEST(FileNames, WindowsSeparators) {
  // The second byte of 淺 equals '\\', so a plain search for the last 0x5C would cut the character
  // in half and return ".txt" as the name.
  const NameCase cases[] = {
      {Gbk("C:\\资料\\淺.txt"), Gbk("C:\\资料\\"), Gbk("淺.txt")},
      {Gbk("C:\\礬"), "C:\\", Gbk("礬")},          // 礬 ends in 0x5C too
      {"C:\\dir\\a.txt", "C:\\dir\\", "a.txt"},
      {"C:\\", "C:\\", ""},
      {"\\\\server\\share\\dir\\f.txt", "\\\\server\\share\\dir\\", "f.txt"},
      {"C:file", "C:", "file"},
      {"a/b", "", "a/b"},
      {"\x81:x", "", "\x81:x"},  // ':' after a lone lead byte is a second byte
      {"plain", "", "plain"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path, kWindowsSeparators), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path, kWindowsSeparators), c.name) << c.path;
  }
}

#ifndef _WIN32
// Only '/' splits here; backslash and colon are ordinary name characters. A lone 0x81 does not
// swallow the '/' after it, unlike the ':' in the table above.
TEST(FileNames, HostSeparators) {
  const NameCase cases[] = {
      {"/home/u/a.txt", "/home/u/", "a.txt"},
      {"/", "/", ""},
      {"/home/u/dir", "/home/u/", "dir"},
      {"C:\\dir\\a.txt", "", "C:\\dir\\a.txt"},
      {Gbk("/资料/淺.txt"), Gbk("/资料/"), Gbk("淺.txt")},
      {"/中/文.txt", "/中/", "文.txt"},  // UTF-8: no GBK second bytes here
      {"\x81/x", "\x81/", "x"},
      {"name", "", "name"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
  }
}
#else
// The default set is wider than kWindowsSeparators: '/' splits here as well, while "a/b" stays
// whole there.
TEST(FileNames, HostSeparators) {
  const NameCase cases[] = {
      {"C:\\dir\\a.txt", "C:\\dir\\", "a.txt"},
      {"C:/dir/a.txt", "C:/dir/", "a.txt"},
      {"C:a.txt", "C:", "a.txt"},
      {"C:\\", "C:\\", ""},
      {"\\\\server\\share\\f.txt", "\\\\server\\share\\", "f.txt"},
      {"C:\\资料\\淺.txt", "C:\\资料\\", "淺.txt"},  // UTF-8: no GBK second bytes here
      {"name", "", "name"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
  }
}
#endif

TEST(FileNames, NamesOfWidePaths) {
#ifdef _WIN32
  EXPECT_EQ(ExtractFileName(u"C:\\资料\\淺 ö\U0001F600.txt"), u"淺 ö\U0001F600.txt");
  EXPECT_EQ(ExtractFileName(u"C:/a/b"), u"b");
  EXPECT_EQ(ExtractFileName(u"C:\\"), u"");
  EXPECT_EQ(ExtractFileName(u"C:x"), u"x");
#else
  EXPECT_EQ(ExtractFileName(u"/资料/淺 ö\U0001F600.txt"), u"淺 ö\U0001F600.txt");
  EXPECT_EQ(ExtractFileName(u"C:\\a"), u"C:\\a");
#endif
  EXPECT_EQ(ExtractFileName(u"plain"), u"plain");
  EXPECT_EQ(ExtractFileName(u""), u"");
  EXPECT_EQ(ExtractFileName(u"\u5C5Cx"), u"\u5C5Cx");  // a code unit ending in 0x5C is no separator
}

#ifndef _WIN32  // symbolic links and FIFOs
TEST(FileNames, FileExistsFollowsLinksAndRefusesFolders) {
  TempDir dir;
  std::string file = dir.Write("file", "x");
  ASSERT_EQ(::mkdir((dir.path() + "folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir.path() + "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(file.c_str(), (dir.path() + "to-file").c_str()), 0);
  // A relative target is resolved from the folder that holds the link, so "folder" is the sibling
  // made above.
  ASSERT_EQ(::symlink("folder", (dir.path() + "to-folder").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir.path() + "dangling").c_str()), 0);

  EXPECT_TRUE(FileExists(file));
  // Folders are refused, but the file need not be a regular one. A blocking open of this FIFO
  // would wait for a writer that never comes.
  EXPECT_TRUE(FileExists(dir.path() + "fifo"));
  EXPECT_TRUE(FileExists(dir.path() + "to-file"));
  EXPECT_FALSE(FileExists(dir.path() + "folder"));
  EXPECT_FALSE(FileExists(dir.path() + "to-folder"));
  EXPECT_FALSE(FileExists(dir.path() + "dangling"));
  EXPECT_FALSE(FileExists(dir.path() + "missing"));
}

#else
TEST(FileNames, FileExistsRefusesFolders) {
  TempDir dir;
  std::string file = dir.Write("file", "x");
  testing::MakeFolder(dir.path() + "folder");
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(dir.path() + "FILE"));  // names match regardless of case
  EXPECT_FALSE(FileExists(dir.path() + "folder"));
  EXPECT_FALSE(FileExists(dir.path() + "missing"));
  EXPECT_FALSE(FileExists(dir.path() + "missing\\file"));
}
#endif

}  // namespace
}  // namespace fanjian
