#include "app/conversion_command.h"
#include "platform/errors.h"
#include "app/table_locator.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>

namespace fanjian {
namespace {

using testing::Gbk;
using testing::TempDir;

TEST(TableLocator, TheExecutablesFolderComesFirstThenTheOthersInOrder) {
  TempDir exe, user, system;
  const std::vector<std::string> others = {user.path(), system.path()};

  TableLocation none = LocateTable(exe.path(), others);
  EXPECT_FALSE(none.found());
  EXPECT_EQ(none.missing_message, exe.path() + "Big5_GB.txt 文件不存在！");

  system.Write("Big5_GB.txt", "");
  EXPECT_EQ(LocateTable(exe.path(), others).path, system.path() + "Big5_GB.txt");
  user.Write("big5_gb.txt", "");
  EXPECT_EQ(LocateTable(exe.path(), others).path, user.path() + "big5_gb.txt");
  // A folder of the table's name is no table: the next folder serves.
  ASSERT_EQ(::mkdir((exe.path() + "Big5_GB.txt").c_str(), 0700), 0);
  EXPECT_EQ(LocateTable(exe.path(), others).path, user.path() + "big5_gb.txt");
  ASSERT_EQ(::rmdir((exe.path() + "Big5_GB.txt").c_str()), 0);
  exe.Write("Big5_GB.txt", "");
  EXPECT_EQ(LocateTable(exe.path(), others).path, exe.path() + "Big5_GB.txt");
}

TEST(TableLocator, ANamedTableIsThereOrMissing) {
  TempDir dir;
  EXPECT_EQ(LocateNamedTable(dir.path() + "t.txt").missing_message, dir.path() + "t.txt 文件不存在！");
  dir.Write("t.txt", "");
  EXPECT_EQ(LocateNamedTable(dir.path() + "t.txt").path, dir.path() + "t.txt");
}

TEST(TableLocator, OtherFoldersAreTheUsersConfigurationThenTheSystems) {
  ::setenv("XDG_CONFIG_HOME", "/config", 1);
  EXPECT_EQ(OtherTableFolders(), (std::vector<std::string>{"/config/fanjian/", "/usr/share/fanjian/"}));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as the base directory rules say
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(OtherTableFolders(), (std::vector<std::string>{"/home/u/.config/fanjian/", "/usr/share/fanjian/"}));
}

// Runs `check` as a user without rights to what the test made (nobody when
// the test runs as root, which may read and search anything), in a child.
bool AsUnprivilegedUser(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TableLocator, ATableInAFolderThatCannotBeSearchedGivesTheOpenError) {
  TempDir dir;
  const std::string folder = dir.path() + "locked/";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  dir.Write("locked/Big5_GB.txt", Gbk("乾=干"));
  ASSERT_EQ(::chmod(folder.c_str(), 0600), 0);  // no search right
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);

  EXPECT_TRUE(AsUnprivilegedUser([&] {
    try {
      RunConversionCommand(folder, u"乾");
      std::cerr << "no error\n";
    } catch (const EFOpenError& error) {
      const std::string expected = "Cannot open file \"" + folder + "Big5_GB.txt\". Permission denied";
      if (error.what() == expected) return true;
      std::cerr << error.what() << "\n";
    }
    return false;
  }));
  ::chmod(folder.c_str(), 0700);
}

}  // namespace
}  // namespace fanjian
