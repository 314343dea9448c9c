/*
 * Checks that the running program finds its own folder as an absolute path that ends in a
 * separator, so that a file name can be appended directly.
 */
#include "app/executable_folder.h"

#include "engine/file_names.h"

#include <gtest/gtest.h>

namespace fanjian {
namespace {

#ifndef _WIN32
TEST(ExecutableFolder, HoldsThisTest) {
  std::string directory = ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  EXPECT_EQ(directory.front(), '/');
  EXPECT_TRUE(FileExists(directory + "app_tests"));
  EXPECT_EQ(ExecutablePath(), directory + "app_tests");
}
#else
TEST(ExecutableFolder, HoldsThisTest) {
  std::string directory = ExecutableDirectory();
  ASSERT_GT(directory.size(), 3u);
  EXPECT_EQ(directory.back(), '\\');
  // The second and third characters must be ":\", so the path starts at a drive.
  EXPECT_EQ(directory.substr(1, 2), ":\\");
  EXPECT_TRUE(FileExists(directory + "app_tests.exe"));
}
#endif

}  // namespace
}  // namespace fanjian
