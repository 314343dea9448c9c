/*
 * Checks that the folder reported for the running program is an absolute path with its separator
 * at the end, so that a file name can be appended as it is, and that the test program lies in it.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace fanjian {
namespace {

// As the VCL's FileExists has it: an entry that is no folder.
bool FileExists(const std::string& path) {
  return platform::ProbeEntry(platform::PathFromText(path)) == platform::EntryState::kPresent;
}

std::string ExecutableDirectory() { return platform::PathText(platform::ExecutableDirectory()); }

#ifndef _WIN32
TEST(ExecutableFolder, HoldsThisTest) {
  std::string directory = ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  EXPECT_EQ(directory.front(), '/');
  EXPECT_TRUE(FileExists(directory + "platform_tests"));
  EXPECT_EQ(platform::PathText(platform::ExecutablePath()), directory + "platform_tests");
}
#else
TEST(ExecutableFolder, HoldsThisTest) {
  std::string directory = ExecutableDirectory();
  // "C:\" alone has three characters, so the folder must lie below a drive's root.
  ASSERT_GT(directory.size(), 3u);
  EXPECT_EQ(directory.back(), '\\');
  EXPECT_EQ(directory.substr(1, 2), ":\\");
  EXPECT_TRUE(FileExists(directory + "platform_tests.exe"));
}
#endif

}  // namespace
}  // namespace fanjian
