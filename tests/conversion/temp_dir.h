// Test fixtures on disk: a temporary folder of one's own, files written into
// it, and GBK text made with ICU directly rather than through the program.
#pragma once

#include <string>
#include <string_view>

namespace fanjian::testing {

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  // The folder, ending in '/'.
  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` in the folder and gives the file's path.
  std::string Write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// UTF-8 text encoded in GBK (Windows code page 936).
std::string Gbk(std::string_view utf8);

}  // namespace fanjian::testing
