// What a code unit can begin, for the walk.
//
// The walk looks at every code unit of a text. Most begin no name, and most
// of those that do begin only the name of the character alone: such a
// character, where it may match alone, stands alone. Its result is the same
// wherever the walk meets it, as is that of a character that begins no name
// (it stays). The walk therefore only needs a closer look at the others, the
// characters that begin longer names; its writers give the rest their fixed
// results (walk.h).
//
// Each set is a bitmap of 8 KB, so that a character costs one look into the
// fastest cache, where asking the index costs a look into the code page's
// forms (128 KB) and then into the index's table of name starts (64 KB).
#pragma once

#include "text/code_page.h"
#include "text/unicode.h"
#include "engine/name_index.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace fanjian {

inline constexpr char16_t kFirstSingle = 0x4E02;
inline constexpr char16_t kLastSingle = 0x9FA5;

// Whether a character alone is looked up.
constexpr bool MayMatchAlone(char16_t unit) { return unit >= kFirstSingle && unit <= kLastSingle; }

// A set of code units.
class UnitSet {
 public:
  bool Has(char16_t unit) const { return (bits_[unit >> 6] >> (unit & 63) & 1) != 0; }
  void Add(char16_t unit) { bits_[unit >> 6] |= std::uint64_t{1} << (unit & 63); }
  void Remove(char16_t unit) { bits_[unit >> 6] &= ~(std::uint64_t{1} << (unit & 63)); }
  bool HasAscii() const { return (bits_[0] | bits_[1]) != 0; }
  std::size_t Count() const {
    std::size_t count = 0;
    for (std::uint64_t word : bits_) count += static_cast<std::size_t>(std::popcount(word));
    return count;
  }

 private:
  std::array<std::uint64_t, 0x10000 / 64> bits_{};
};

class UnitStarts {
 public:
  // The starts of an empty index: every character stays.
  UnitStarts() = default;
  // The starts of `index`'s names, with the upper-cased forms of the user's
  // code page.
  explicit UnitStarts(const NameIndex& index);

  // The characters at which the spans must be looked up: those whose
  // forms begin names longer than themselves (never a low surrogate).
  const UnitSet& NeedLook() const { return need_look_; }
  // Those, and the characters that stand alone (their result is their own
  // name's value): the characters that may not stay as they are.
  const UnitSet& MayChange() const { return may_change_; }
  // True when longer names begin with so many characters (a table of
  // phrases) that a text has them all through: asking of every character
  // whether a name begins with it and the next then costs less than the
  // guesses that the processor gets wrong about which characters to ask of.
  bool LookEverywhere() const { return look_everywhere_; }
  // Whether a converter asks at `unit` whether a name begins with it and the
  // next (NameIndex::MayBeginPair): at the characters that begin longer
  // names, and where it looks everywhere, at every one but ASCII and a low
  // surrogate (no match begins there). Where it need not ask, or the filter
  // says no, the character's result is its own alone.
  // Kept as a set of its own, so that asking costs the walk one look.
  bool AsksAt(char16_t unit) const { return asks_.Has(unit); }
  const UnitSet& Asks() const { return asks_; }

 private:
  static constexpr std::size_t kManyLooks = 1024;
  UnitSet need_look_;
  UnitSet may_change_;
  UnitSet asks_;
  bool look_everywhere_ = false;
};

}  // namespace fanjian
