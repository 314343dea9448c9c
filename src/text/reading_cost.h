// How ordinary a reading of some bytes is as Chinese text, for a table that
// is valid both as UTF-8 and as GBK: the bytes of Han characters in UTF-8
// often pair up as valid GBK, and now and then GBK is valid UTF-8, but the
// wrong reading gives rare characters, or more of them, and odd signs.
//
// A reading costs the sum of its characters' costs, about the bits that
// each takes in Chinese text: a common Han character (common_hanzi.h) 12,
// another of the CJK Unified Ideographs 16, an ASCII character 12, and any
// other (extension A, compatibility ideographs, private use, kana, Latin
// letters beyond ASCII, symbols, a character outside the BMP, a GBK code
// that holds no Han character) 24 a UTF-16 code unit. The same bytes as
// UTF-8 give two thirds as many Han characters as the pairs that GBK makes
// of them, so a real UTF-8 text costs less than its GBK reading even when
// its characters are rare and the pairs are common.
#pragma once

#include <cstdint>
#include <string_view>

namespace fanjian {

// The cost of `text`, valid UTF-8, read as UTF-8.
std::uint64_t Utf8ReadingCost(std::string_view text);
// The cost of `text`, valid GBK (IsValidGbk), read as GBK.
std::uint64_t GbkReadingCost(std::string_view text);

}  // namespace fanjian
