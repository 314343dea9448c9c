/*
 * Makes one scratch folder on the first request, hands its path to later callers, and writes files
 * that are closed before they are dated.
 */
#include "fuzz_check.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fanjian::fuzz {
namespace {

struct Scratch {
  std::string path;
  Scratch() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "fanjian-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern + "/";
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchFolder() {
  static Scratch scratch;
  return scratch.path;
}

void WriteSettledFile(const std::string& path, std::string_view bytes) {
  {
    // The inner block closes the stream first; a write flushed after the dating would make the
    // file new again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::error_code ignored;
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1),
                                   ignored);
}

}  // namespace fanjian::fuzz
