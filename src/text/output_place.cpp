#include "text/output_place.h"

#include <algorithm>
#include <cstdint>

namespace fanjian {
namespace {

// Where the last line of `text` begins: after its last CR or LF, or 0.
std::size_t AfterLastLineBreak(std::string_view text) {
  constexpr std::size_t kBlock = 64;
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t begin = end > kBlock ? end - kBlock : 0;
    unsigned any = 0;
    for (std::size_t i = begin; i < end; ++i) any |= static_cast<unsigned>(text[i] == '\r') | static_cast<unsigned>(text[i] == '\n');
    if (any) {
      while (text[end - 1] != '\r' && text[end - 1] != '\n') --end;
      return end;
    }
    end = begin;
  }
  return 0;
}

}  // namespace

void OutputPlace::Count(std::string_view utf8) {
  // A CR ends its line at once, and an LF right after it, in this piece or
  // the next, ends no other. In loops without branches where they run over
  // every character written.
  if (utf8.empty()) return;
  const char* const bytes = utf8.data();
  const std::size_t size = utf8.size();
  // Every CR and LF, less the LFs right after a CR (looked for only where
  // there are both); counted in blocks of 32-bit counts, which the compiler
  // turns into a few vector instructions.
  std::size_t crs = 0, lfs = 0;
  for (std::size_t start = 0; start < size; start += 4096) {
    const std::size_t end = std::min(size, start + 4096);
    std::uint32_t block_crs = 0, block_lfs = 0;
    for (std::size_t i = start; i < end; ++i) {
      block_crs += bytes[i] == '\r';
      block_lfs += bytes[i] == '\n';
    }
    crs += block_crs;
    lfs += block_lfs;
  }
  std::size_t lfs_after_cr = after_cr && bytes[0] == '\n';
  if (crs > 0 && lfs > 0) {
    for (std::size_t i = 1; i < size; ++i) lfs_after_cr += (bytes[i] == '\n') & (bytes[i - 1] == '\r');
  }
  const std::size_t breaks = crs + lfs - lfs_after_cr;
  const std::size_t line_start = AfterLastLineBreak(utf8);
  std::size_t characters = 0;
  for (std::size_t i = line_start; i < size; ++i) {
    characters += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;  // no continuation byte
  }
  // After an LF that ended no line (its CR came in the last piece) the
  // column is still 1.
  column = (breaks > 0 ? 1 : column) + characters;
  line += breaks;
  after_cr = bytes[size - 1] == '\r';
}

void OutputPlace::Append(const OutputPlace& after) {
  if (after.line == 1 && after.column == 1 && !after.after_cr) return;  // nothing counted
  if (after.line > 1) {
    line += after.line - 1;
    column = after.column;
  } else {
    column += after.column - 1;
  }
  after_cr = after.after_cr;
}

}  // namespace fanjian
