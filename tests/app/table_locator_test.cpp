/*
 * Checks which Big5_GB.txt is picked from a list of folders, how that list follows from the
 * environment, and what is said when the table is missing or cannot be opened. The lookup test
 * adds files to temporary folders step by step, so later expectations rest on earlier steps.
 * Variables set through SetVariable stay set after a test ends. The last test converts in a forked
 * child without root's rights and learns the outcome from its exit status.
 */
#include "app/conversion_command.h"
#include "platform/errors.h"
#include "app/table_locator.h"
#include "support/temp_dir.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace fanjian {
namespace {

using testing::Gbk;
using testing::TempDir;

TEST(TableLocator, TheExecutablesFolderComesFirstThenTheOthersInOrder) {
  TempDir exe, user, system;
  const std::vector<platform::Path> others = {user.path(), system.path()};

  TableLocation none = LocateTable(exe.path(), others);
  EXPECT_FALSE(none.found());
  EXPECT_EQ(none.missing_message, exe.path() + "Big5_GB.txt 文件不存在！");

  system.Write("Big5_GB.txt", "");
  EXPECT_EQ(LocateTable(exe.path(), others).path, system.path() + "Big5_GB.txt");
  // The lower-case name matches too, and the path keeps the spelling on disk. This folder now wins
  // over the system one, which stands later in the list.
  user.Write("big5_gb.txt", "");
  EXPECT_EQ(LocateTable(exe.path(), others).path, user.path() + "big5_gb.txt");
  // A folder of the table's name is no table: the next folder serves.
  ASSERT_EQ(::mkdir((exe.path() + "Big5_GB.txt").c_str(), 0700), 0);
  EXPECT_EQ(LocateTable(exe.path(), others).path, user.path() + "big5_gb.txt");
  // The folder must go before the next step can create a file of the same name.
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

// Sets or (for nullptr) unsets an environment variable.
void SetVariable(const char* name, const char* value) {
  // The 1 replaces an existing value. An empty string leaves the variable set but empty, a state
  // the cases below test apart from unset.
  if (value) ::setenv(name, value, 1);
  else ::unsetenv(name);
}

// The user's home from the password database, as HomeFolder reads it when
// HOME is missing.
std::string PasswordHome() {
  // A later getpwuid may overwrite this entry, so the home is copied into a string at once.
  // Without an entry the result is empty.
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(TableLocator, OtherFoldersFollowTheBaseDirectoryRulesThenTheInstallsOwnFolder) {
  // Taken from the test program's own place: /opt/x/bin gives /opt/x/share/fanjian/. The ".." is
  // resolved by text alone, so the folder need not exist.
  const std::string installed = platform::PathText((platform::ExecutableDirectory() / "../share/fanjian").lexically_normal()) + "/";
  const std::string pw_home = PasswordHome();
  ASSERT_EQ(pw_home.substr(0, 1), "/");
  struct Case {
    const char* what;
    const char* home;
    const char* config_home;
    const char* data_home;
    const char* data_dirs;
    std::vector<std::string> folders;
  };
  // The expected order is config home, data home, the install's folder, then XDG_DATA_DIRS from
  // left to right. In "rel:/a::/b" the relative and the empty entry drop out, leaving /a and /b.
  // With /d as config home, data home and twice in the list, /d/fanjian/ appears only at the
  // front.
  const std::vector<Case> cases = {
      {"defaults", "/home/u", nullptr, nullptr, nullptr,
       {"/home/u/.config/fanjian/", "/home/u/.local/share/fanjian/", installed, "/usr/local/share/fanjian/",
        "/usr/share/fanjian/"}},
      {"empty variables are unset ones", "/home/u", "", "", "",
       {"/home/u/.config/fanjian/", "/home/u/.local/share/fanjian/", installed, "/usr/local/share/fanjian/",
        "/usr/share/fanjian/"}},
      {"each variable", "/home/u", "/config", "/data", "/a:/b/",
       {"/config/fanjian/", "/data/fanjian/", installed, "/a/fanjian/", "/b/fanjian/"}},
      {"relative names are ignored", "/home/u", "relative", "rel/data", "rel:/a::/b",
       {"/home/u/.config/fanjian/", "/home/u/.local/share/fanjian/", installed, "/a/fanjian/", "/b/fanjian/"}},
      {"a folder comes once, first where it first stands", "/home/u", "/d", "/d", "/d:/usr/share:/d",
       {"/d/fanjian/", installed, "/usr/share/fanjian/"}},
      {"a relative HOME is no home", "home", nullptr, nullptr, "/usr/share", {installed, "/usr/share/fanjian/"}},
      {"without HOME, the password database's home", nullptr, nullptr, nullptr, "/usr/share",
       {pw_home + "/.config/fanjian/", pw_home + "/.local/share/fanjian/", installed, "/usr/share/fanjian/"}},
      {"an empty HOME is none", "", nullptr, nullptr, "/usr/share",
       {pw_home + "/.config/fanjian/", pw_home + "/.local/share/fanjian/", installed, "/usr/share/fanjian/"}},
  };
  for (const Case& c : cases) {
    // All four are set or unset in each round, since values from the previous case would otherwise
    // remain.
    SetVariable("HOME", c.home);
    SetVariable("XDG_CONFIG_HOME", c.config_home);
    SetVariable("XDG_DATA_HOME", c.data_home);
    SetVariable("XDG_DATA_DIRS", c.data_dirs);
    std::vector<std::string> folders;
    for (const platform::Path& folder : OtherTableFolders()) folders.push_back(platform::PathText(folder));
    EXPECT_EQ(folders, c.folders) << c.what;
  }
}

TEST(TableLocator, WithoutHomeTheUsersTableIsFoundThroughThePasswordDatabase) {
  // HomeFolder itself: HOME where it is set, else the user's entry.
  ::setenv("HOME", "/elsewhere", 1);
  EXPECT_EQ(platform::HomeFolder(), platform::Path("/elsewhere"));
  ::unsetenv("HOME");
  EXPECT_EQ(platform::HomeFolder(), platform::Path(PasswordHome()));
  ::setenv("HOME", "", 1);
  EXPECT_EQ(platform::HomeFolder(), platform::Path(PasswordHome()));
  ::unsetenv("XDG_CONFIG_HOME");
  // HOME is still empty from the step above, so the password database's home is the base here too.
  EXPECT_EQ(platform::UserConfigFolder(), platform::Path(PasswordHome()) / ".config");
}

// The converter's message and the window's hint name the user's folder alike.
TEST(TableLocator, TheConvertersMessageSaysWhereItLookedAndHowToMakeATable) {
  struct Case {
    const char* home;
    const char* config_home;
    std::string folder;
  };
  // "~" stands for the home only at a folder boundary: /home/u also begins /home/user, yet that
  // folder is shown in full. The relative "home" is passed over for the password database's home,
  // which is then what "~" means.
  const std::vector<Case> cases = {
      {"/home/u", nullptr, "~/.config/fanjian"},
      {"/home/u", "/home/u/settings", "~/settings/fanjian"},
      {"/home/u", "/etc/xdg", "/etc/xdg/fanjian"},
      {"/home/u", "/home/user", "/home/user/fanjian"},
      {"/home/u/", nullptr, "~/.config/fanjian"},
      {"home", nullptr, "~/.config/fanjian"},
  };
  for (const Case& c : cases) {
    SetVariable("HOME", c.home);
    SetVariable("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(NoTableMessage(), "no Big5_GB.txt next to the program, in " + c.folder +
                                    " or the data folders; make one with fanjian-make-table")
        << c.home << " " << (c.config_home ? c.config_home : "-");
    EXPECT_EQ(ShownUserTableFolder(), c.folder) << c.home << " " << (c.config_home ? c.config_home : "-");
  }
}

// Runs `check` as a user without rights to what the test made (nobody when
// the test runs as root, which may read and search anything), in a child.
bool AsUnprivilegedUser(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The group changes first, because after setuid the process no longer has the right to change
    // it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  // A failed fork stops at the first test, as waitpid with -1 would wait for any child. A child
  // killed by a signal counts as failure.
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TableLocator, ATableInAFolderThatCannotBeSearchedGivesTheOpenError) {
  TempDir dir;
  const std::string folder = dir.path() + "locked/";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  dir.Write("locked/Big5_GB.txt", Gbk("乾=干"));
  // Done after the table is written, since an owner other than root could not write into the
  // folder any more. The parent folder is then opened to everyone, so that the refusal comes from
  // this folder alone.
  ASSERT_EQ(::chmod(folder.c_str(), 0600), 0);  // no search right
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);

  // A failed expectation inside the child would not reach this process, so the lambda returns a
  // bool and prints what went wrong.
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
