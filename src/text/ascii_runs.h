// Runs of ASCII, found and copied a block of code units at a time.
//
// Most text, and nearly all markup, is ASCII. A block is tested for units of
// 0x80 or more as 64-bit words read with memcpy (no alignment needed), and
// converted through a local array, in a loop the compiler turns into a few
// vector instructions: it sees that the local array overlaps nothing.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fanjian {

inline constexpr std::size_t kAsciiBlock = 16;

// How many of the kAsciiBlock units at `block` come before the first unit of
// 0x80 or more.
template <class Unit>
std::size_t LeadingAsciiInBlock(const Unit* block) {
  static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
  constexpr std::uint64_t kHigh = sizeof(Unit) == 1 ? 0x8080808080808080ULL : 0xFF80FF80FF80FF80ULL;
  constexpr std::size_t kUnitsPerWord = sizeof(std::uint64_t) / sizeof(Unit);
  constexpr std::size_t kWords = kAsciiBlock / kUnitsPerWord;
  for (std::size_t i = 0; i < kWords; ++i) {
    std::uint64_t word;
    std::memcpy(&word, block + i * kUnitsPerWord, sizeof word);
    const std::uint64_t high = word & kHigh;
    if (high != 0) {
      // The first unit in memory is the word's lowest on a little-endian machine.
      const int bits = std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
      return i * kUnitsPerWord + static_cast<std::size_t>(bits) / (8 * sizeof(Unit));
    }
  }
  return kAsciiBlock;
}

// How many units at the start of `from[0, size)` are below 0x80.
template <class Unit>
std::size_t LeadingAscii(const Unit* from, std::size_t size) {
  std::size_t done = 0;
  while (size - done >= kAsciiBlock) {
    const std::size_t ascii = LeadingAsciiInBlock(from + done);
    done += ascii;
    if (ascii < kAsciiBlock) return done;
  }
  while (done < size && from[done] < 0x80) ++done;
  return done;
}

// Writes the leading units below 0x80 of `from[0, size)` to `to`, each
// converted to `To` (bytes widened to code units or code units narrowed to
// bytes), and gives how many there were. Whole blocks are written, so up to
// kAsciiBlock - 1 units past them may be written too, never past `to + size`.
template <class From, class To>
std::size_t CopyLeadingAscii(const From* from, std::size_t size, To* to) {
  std::size_t done = 0;
  while (size - done >= kAsciiBlock) {
    From block[kAsciiBlock];
    std::memcpy(block, from + done, sizeof block);
    To converted[kAsciiBlock];
    for (std::size_t i = 0; i < kAsciiBlock; ++i) converted[i] = static_cast<To>(block[i]);
    std::memcpy(to + done, converted, sizeof converted);
    const std::size_t ascii = LeadingAsciiInBlock(from + done);
    done += ascii;
    if (ascii < kAsciiBlock) return done;
  }
  for (; done < size && from[done] < 0x80; ++done) to[done] = static_cast<To>(from[done]);
  return done;
}

// The same for bytes, a word of eight at a time, for the short runs between
// the characters of Chinese prose (a call of its own, not a block of 16, for
// each). Whole words are written, so up to seven bytes past the run may be
// written too, never past `to + size`.
inline std::size_t CopyShortAsciiRun(const unsigned char* from, std::size_t size, char* to) {
  std::size_t done = 0;
  while (size - done >= sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, from + done, sizeof word);
    std::memcpy(to + done, &word, sizeof word);
    const std::uint64_t high = word & 0x8080808080808080ULL;
    if (high != 0) {
      const int bits = std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
      return done + static_cast<std::size_t>(bits) / 8;
    }
    done += sizeof word;
  }
  for (; done < size && from[done] < 0x80; ++done) to[done] = static_cast<char>(from[done]);
  return done;
}

}  // namespace fanjian
