// Renaming never replaces: a file or folder gets a free name, and an
// existing one of either kind stays as it was.
#include "platform/file_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace fanjian {
namespace {

using testing::TempDir;

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so a missing file also fails a comparison with "a", "new" or "old".
std::string Contents(const std::string& path) {
  std::ifstream in(platform::PathFromText(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RenameWithoutReplacing, GivesAFreeNameToAFileOrAFolder) {
  TempDir dir;
  const std::string file = dir.Write("舊.txt", "a");
  testing::MakeFolder(dir.path() + "資料夾");
  // std::nullopt is success; a failure carries an error value.
  EXPECT_EQ(platform::RenameWithoutReplacing(platform::PathFromText(file),
                                             platform::PathFromText(dir.path() + "旧.txt")),
            std::nullopt);
  EXPECT_EQ(platform::RenameWithoutReplacing(platform::PathFromText(dir.path() + "資料夾"),
                                             platform::PathFromText(dir.path() + "资料夹")),
            std::nullopt);
  // The old name must be gone: a copy under the new name would pass the other checks.
  EXPECT_FALSE(platform::EntryExists(platform::PathFromText(file)));
  EXPECT_EQ(Contents(dir.path() + "旧.txt"), "a");
  EXPECT_EQ(platform::ProbeEntry(platform::PathFromText(dir.path() + "资料夹")), platform::EntryState::kDirectory);
}

TEST(RenameWithoutReplacing, LeavesAnExistingNameAlone) {
  TempDir dir;
  const std::string from = dir.Write("from.txt", "new");
  const std::string taken = dir.Write("taken.txt", "old");
  testing::MakeFolder(dir.path() + "folder");
  testing::MakeFolder(dir.path() + "other");
  // File onto file, file onto folder, folder onto folder, folder onto file. The first and third
  // matter most on POSIX, where a plain rename() replaces an existing file, and an empty folder
  // such as "other", without an error.
  for (const auto& [source, target] : {std::pair{from, taken}, std::pair{from, dir.path() + "folder"},
                                       std::pair{dir.path() + "folder", dir.path() + "other"},
                                       std::pair{dir.path() + "folder", taken}}) {
    const auto error =
        platform::RenameWithoutReplacing(platform::PathFromText(source), platform::PathFromText(target));
    EXPECT_TRUE(error.has_value()) << source << " -> " << target;
  }
  // The two texts differ, so an overwritten target would show "new" here.
  EXPECT_EQ(Contents(from), "new");
  EXPECT_EQ(Contents(taken), "old");
  EXPECT_EQ(platform::ProbeEntry(platform::PathFromText(dir.path() + "folder")), platform::EntryState::kDirectory);
}

}  // namespace
}  // namespace fanjian
