// The test fixtures' codec on Linux: ICU, called directly.
#include "support/temp_dir.h"

#include <unicode/ucnv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace fanjian::testing {

std::string Gbk(std::string_view utf8) {
  // A character takes at least one byte in UTF-8 and at most two in GBK, so twice the input is
  // enough; the 4 spare bytes leave room for ICU's terminator. "淺", 3 bytes, gets 10 and fills 2.
  std::vector<char> out(utf8.size() * 2 + 4);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_convert("windows-936-2000", "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                                utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("cannot encode GBK");
  return std::string(out.data(), static_cast<std::size_t>(length));
}

std::string FileNotFoundText() { return std::strerror(ENOENT); }

}  // namespace fanjian::testing
