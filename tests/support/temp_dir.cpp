/*
 * Keeps test files in a randomly named folder that lasts as long as its object. Paths are held as
 * UTF-8 strings and become filesystem paths at the point of use, so names outside ASCII do not
 * depend on the host's narrow encoding.
 */
#include "support/temp_dir.h"

#include "text/utf8.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fanjian::testing {
namespace {

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path folder = base / ("fanjian-test-" + std::to_string(random() % 100000000));
    // False means the name is already taken, so another number is tried; other failures throw at
    // once.
    if (std::filesystem::create_directory(folder)) {
      // The closing separator lets Write append a bare name.
      path_ = TextOf(folder.make_preferred()) + static_cast<char>(std::filesystem::path::preferred_separator);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::filesystem::remove_all(PathOf(path_), ignored);
}

std::string TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::string file = path_ + name;
  // Binary mode keeps Windows from turning LF into CR LF.
  std::ofstream out(PathOf(file), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

void MakeFolder(const std::string& path) {
  // An existing folder gives false too, so it also throws.
  if (!std::filesystem::create_directory(PathOf(path))) throw std::runtime_error("cannot make " + path);
}

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string wide;
  Utf8Decoder decoder;
  if (!decoder.Feed(bytes, wide) || !decoder.Finish()) throw std::runtime_error("invalid UTF-8 in a test");
  return wide;
}

std::string ToUtf8(std::u16string_view wide) { return Utf8Of(wide); }

}  // namespace fanjian::testing
