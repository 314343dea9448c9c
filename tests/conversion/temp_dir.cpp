/*
 * Keeps a uniquely named folder for as long as its object lives, writes files there byte for byte,
 * and encodes text through ICU.
 */
#include "temp_dir.h"

#include <unicode/ucnv.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fanjian::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fanjian-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  // With an error_code, a failed removal does not throw out of the destructor, which would end the
  // test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::string file = path_ + name;
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

std::string Gbk(std::string_view utf8) {
  // 乾 is three bytes in UTF-8, which gives ten here, and needs two in GBK.
  std::vector<char> out(utf8.size() * 2 + 4);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_convert("windows-936-2000", "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                                utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("cannot encode GBK");
  return std::string(out.data(), static_cast<std::size_t>(length));
}

}  // namespace fanjian::testing
