// Which UTF-16 code units may begin a match.
//
// The walk looks at every code unit of a text, and most begin no name. The
// units whose upper-cased forms begin some name are kept as a bitmap of 8 KB,
// so that each costs one look into the fastest cache, where asking the index
// costs a look into the code page's forms (128 KB) and then into the index's
// table of name starts (64 KB).
#pragma once

#include "conversion/code_page.h"
#include "conversion/name_index.h"

#include <array>
#include <cstdint>

namespace fanjian {

class UnitStarts {
 public:
  // No unit begins a name: the starts of an empty index.
  UnitStarts() = default;
  // The starts of `index`'s names, with the upper-cased forms of `code_page`.
  UnitStarts(const NameIndex& index, const AnsiCodePage& code_page);

  // `index.MayBeginWith(code_page.UpperForm(unit))`.
  bool MayBegin(char16_t unit) const { return (bits_[unit >> 6] >> (unit & 63) & 1) != 0; }
  // Whether any unit below 0x80 may begin a name.
  bool AsciiMayBegin() const { return (bits_[0] | bits_[1]) != 0; }

 private:
  static constexpr std::size_t kWords = 0x10000 / 64;

  std::array<std::uint64_t, kWords> bits_{};
};

}  // namespace fanjian
