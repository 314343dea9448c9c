// What the fuzz targets share: a check that stops the run with a message,
// choices that follow from the input, and (from the tests) the plain model
// of the table's rules and the greedy walk to check the engine against.
#pragma once

#include "support/plain_model.h"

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

using namespace fanjian::model;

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

// Writes `bytes` to the file `path`, dated a minute back: a table written
// a moment ago may still be being written, and is read again after a pause;
// this one is read at once.
void WriteSettledFile(const std::string& path, std::string_view bytes);

}  // namespace fanjian::fuzz
