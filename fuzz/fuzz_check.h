// What the fuzz targets share: a check that stops the run with a message,
// and plain models of the table's rules to check the engine against.
#pragma once

#include "engine/code_page.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                    \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                              \
    }                                                                            \
  } while (0)

namespace fanjian::fuzz {

inline bool IsLead(char byte) {
  auto b = static_cast<unsigned char>(byte);
  return b >= 0x81 && b <= 0xFE;
}

// Walks the text a character at a time from its start: a lead byte takes the
// byte after it along, whatever that byte is.
inline std::vector<bool> SecondBytes(std::string_view text) {
  std::vector<bool> second(text.size(), false);
  for (std::size_t i = 0; i < text.size();) {
    if (IsLead(text[i]) && i + 1 < text.size()) {
      second[i + 1] = true;
      i += 2;
    } else {
      i += 1;
    }
  }
  return second;
}

// The first '=' that is not a second byte, or npos.
inline std::size_t ModelSeparator(std::string_view line) {
  std::vector<bool> second = SecondBytes(line);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '=' && !second[i]) return i;
  }
  return std::string_view::npos;
}

// The lines of a table's text: a zero byte ends it; CR, LF and CR LF end lines.
inline std::vector<std::string_view> ModelLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t stop = text.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) stop = text.size();
    lines.push_back(text.substr(pos, stop - pos));
    pos = stop;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

// Bytes upper-cased as the table upper-cases names and keys.
inline std::string Upper(std::string_view bytes) {
  std::string upper(bytes);
  AnsiCodePage::User().UpperCase(upper.data(), upper.size());
  return upper;
}

// A splitmix step, for choices that follow from the input alone.
inline std::uint64_t NextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

inline std::uint64_t HashBytes(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001B3ULL;
  return hash;
}

// A folder of its own for this process, in the temporary folder, removed at exit.
const std::string& ScratchFolder();

}  // namespace fanjian::fuzz
