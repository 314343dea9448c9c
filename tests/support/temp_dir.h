// Test fixtures on disk: a temporary folder of one's own, files written into
// it, and GBK text made with the host's codec directly (ICU on Linux, Windows'
// code page 936 on Windows) rather than through the program.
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

  // The folder as UTF-8 text, ending in the host's separator ('/', '\').
  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` in the folder and gives the file's path.
  std::string Write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// Makes the folder `path` (UTF-8); throws when it cannot.
void MakeFolder(const std::string& path);

// UTF-8 text encoded in GBK (Windows code page 936).
std::string Gbk(std::string_view utf8);

// UTF-8 as UTF-16 and back, through the engine's own codec (tested on its
// own); throws on invalid UTF-8.
std::u16string FromUtf8(std::string_view bytes);
std::string ToUtf8(std::u16string_view wide);

// The system's text for a file that is not there, as the program's messages
// show system texts.
std::string FileNotFoundText();

}  // namespace fanjian::testing
