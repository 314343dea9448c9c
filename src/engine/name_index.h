// The hashed index of a table's upper-cased names.
//
// The conversion pass only ever asks for keys of one to four characters, at
// most eight bytes. Names of that size are packed into a 64-bit number and
// kept in an open-addressing table, so a lookup is one multiply and a probe or
// two. Names never hold a zero byte (it ends the table's text), so the packing
// is unambiguous. Longer names live in an ordinary hash map.
//
// Most spans of a text match nothing. So that a miss mostly costs no probe,
// the index also keeps, for the first two bytes of every packed name of two
// to eight bytes, which of those lengths occur, and which first bytes occur.
#pragma once

#include "text/code_page.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fanjian {

using PackedKey = std::uint64_t;
inline constexpr std::size_t kMaxPackedBytes = 8;

// Packs up to eight bytes, the first one highest; 0 stands for no name.
inline PackedKey PackBytes(std::string_view bytes) {
  PackedKey key = 0;
  for (char byte : bytes) key = key << 8 | static_cast<unsigned char>(byte);
  return key;
}

// A span that matched: its length in characters, the line it found and the
// length of that line's name in bytes.
struct SpanMatch {
  std::size_t characters = 0;
  int line = -1;
  std::size_t name_bytes = 0;
};

class NameIndex {
 public:
  void Clear();
  void Reserve(std::size_t names);
  // `upper_name` is already upper-cased; a later line hides an earlier one.
  void Insert(std::string_view upper_name, int line);
  // The same for a name of one to eight bytes, packed (PackBytes).
  void InsertPacked(PackedKey key, int line);

  int Find(std::string_view upper_key) const;
  // A hint that the packed name `key` is inserted soon: starts fetching its
  // slot into the cache. Changes nothing.
  void Prefetch(PackedKey key) const {
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[Slot(key)], 1);
#else
    (void)key;
#endif
  }

  // The first two bytes of the packed names of two to eight bytes, and their
  // first bytes, each once. A span is never found when the upper-cased form
  // of its first character (one byte below 0x100, two bytes, the first one
  // highest, above) is neither among the first (all 0x100 or more) nor,
  // below 0x100, among the second.
  const std::vector<std::uint16_t>& NameStarts() const { return starts_; }
  const std::vector<std::uint8_t>& FirstBytes() const { return first_byte_list_; }

  // Most characters that begin a name begin only the name of themselves
  // alone. Where that is so for the double-byte `form` (the upper-cased form
  // of a span's first character), gives that name's line: no longer span
  // can be found. Otherwise -1.
  int OnlyNameOf(PackedForm form) const {
    return form >= 0x100 && lengths_by_start_[form] == 1 ? FindPacked(form) : -1;
  }

  // False when no packed name of two characters or more begins with the
  // characters of the upper-cased forms `first` and `second`: then the only
  // span from `first` on that can be found is `first` alone. Always false
  // for a `second` of 0: names hold no zero byte. A filter of
  // three bits a pair in one 64-bit word (one look into memory), sized to
  // the names (about 32 bits a name, at least 64K), so that it says true for
  // few other pairs (well under 1 %) however large the table.
  bool MayBeginPair(PackedForm first, PackedForm second) const {
    if (second == 0) return false;
    const auto pair = static_cast<std::uint32_t>(first) << (second < 0x100 ? 8 : 16) | second;
    const PairBits bits = BitsOf(pair);
    return (pairs_[bits.word] & bits.mask) == bits.mask;
  }

  // The span of the double-byte `form` alone, if it is a name.
  SpanMatch FindAlone(PackedForm form) const {
    if ((lengths_by_start_[form] & 1) == 0) return {};
    const int line = FindPacked(form);
    return line >= 0 ? SpanMatch{1, line, 2} : SpanMatch{};
  }

  // The longest span of one to four characters whose name is in the index.
  // `forms` are the upper-cased forms of the four characters from the
  // span's start on (fillers past the text's end); the span of `n`
  // characters is looked up only when bit `n - 1` of `allowed` is set, and
  // none of its forms may be zero.
  SpanMatch FindLongest(const std::array<PackedForm, 4>& forms, unsigned allowed) const {
    PackedKey keys[5] = {};
    std::size_t bytes[5] = {};
    for (std::size_t n = 1; n <= 4; ++n) {
      const std::size_t length = forms[n - 1] < 0x100 ? 1 : 2;
      keys[n] = keys[n - 1] << (8 * length) | forms[n - 1];
      bytes[n] = bytes[n - 1] + length;
    }
    // Every span's key begins with the same two bytes, and only the
    // lengths that some name of those two first bytes has can be found.
    const unsigned lengths = lengths_by_start_[static_cast<std::uint16_t>(keys[2] >> (8 * (bytes[2] - 2)))];
    for (std::size_t n = 4; n >= 1; --n) {
      if ((allowed >> (n - 1) & 1) == 0) continue;
      if (bytes[n] >= 2 && (lengths >> (bytes[n] - 2) & 1) == 0) continue;
      const int line = FindPacked(keys[n]);
      if (line >= 0) return {n, line, bytes[n]};
    }
    return {};
  }

  // `key` must be the packing of a non-empty key without zero bytes.
 private:
  int FindPacked(PackedKey key) const {
    for (std::size_t slot = Slot(key);; slot = (slot + 1) & mask_) {
      if (slots_[slot].key == key) return slots_[slot].line;
      if (slots_[slot].key == 0) return -1;
    }
  }

  // A pair's word of the filter (the hash's top bits) and its three bits
  // there (from its middle bits, which the word's choice leaves alone).
  struct PairBits {
    std::size_t word;
    std::uint64_t mask;
  };
  PairBits BitsOf(std::uint32_t pair) const {
    const std::uint64_t hash = pair * 0x9E3779B97F4A7C15ULL;
    return {static_cast<std::size_t>(hash >> pair_shift_),
            std::uint64_t{1} << (hash >> 20 & 63) | std::uint64_t{1} << (hash >> 26 & 63) |
                std::uint64_t{1} << (hash >> 32 & 63)};
  }
  std::size_t Slot(PackedKey key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  void Rehash(int bits);
  // The pair of the packed name `key` of `bytes` bytes into the filter.
  void AddPair(PackedKey key, int bytes);
  // Makes the filter 2^`bits` bits and fills it anew from the names.
  void ResizePairs(int bits);

  // Capacity is a power of two with at least one empty slot, so probes end.
  static constexpr int kMinBits = 4;
  // A slot's key and line side by side, so that a hit reads one cache line.
  struct Entry {
    PackedKey key = 0;
    int line = -1;
  };
  std::vector<Entry> slots_ = std::vector<Entry>(std::size_t{1} << kMinBits);
  std::size_t mask_ = (std::size_t{1} << kMinBits) - 1;
  int shift_ = 64 - kMinBits;
  std::size_t packed_count_ = 0;
  std::vector<std::uint8_t> lengths_by_start_ = std::vector<std::uint8_t>(std::size_t{1} << 16, 0);
  std::vector<std::uint8_t> first_bytes_ = std::vector<std::uint8_t>(std::size_t{1} << 8, 0);
  // The filter's size: 64K bits (8 KB, the fastest cache's share) up to 32M
  // (4 MB, 2^19 words: the word's bits stay above the hash's bit 38); a name
  // adds at most one pair.
  static constexpr int kMinPairBits = 16;
  static constexpr int kMaxPairBits = 25;
  static constexpr std::size_t kPairBitsPerName = 32;
  static int PairBitsFor(std::size_t names);
  int pair_bits_ = kMinPairBits;
  int pair_shift_ = 64 - (kMinPairBits - 6);
  std::vector<std::uint64_t> pairs_ = std::vector<std::uint64_t>((std::size_t{1} << kMinPairBits) / 64, 0);
  std::vector<std::uint16_t> starts_;
  std::vector<std::uint8_t> first_byte_list_;

  std::optional<int> empty_name_;
  std::unordered_map<std::string, int> long_names_;
};

}  // namespace fanjian
