// The hashed index of a table's upper-cased names.
//
// The conversion pass only ever asks for keys of one to four characters, at
// most eight bytes. Names of that size are packed into a 64-bit number and
// kept in an open-addressing table, so a lookup is one multiply and a probe or
// two. Names never hold a zero byte (it ends the table's text), so the packing
// is unambiguous. Longer names live in an ordinary hash map.
#pragma once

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

class NameIndex {
 public:
  void Clear();
  void Reserve(std::size_t names);
  // `upper_name` is already upper-cased; a later line hides an earlier one.
  void Insert(std::string_view upper_name, int line);

  int Find(std::string_view upper_key) const;
  // `key` must be the packing of a non-empty key without zero bytes.
  int FindPacked(PackedKey key) const {
    for (std::size_t slot = Slot(key);; slot = (slot + 1) & mask_) {
      if (keys_[slot] == key) return lines_[slot];
      if (keys_[slot] == 0) return -1;
    }
  }

 private:
  std::size_t Slot(PackedKey key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  void InsertPacked(PackedKey key, int line);
  void Rehash(int bits);

  // Capacity is a power of two with at least one empty slot, so probes end.
  static constexpr int kMinBits = 4;
  std::vector<PackedKey> keys_ = std::vector<PackedKey>(std::size_t{1} << kMinBits, 0);
  std::vector<int> lines_ = std::vector<int>(std::size_t{1} << kMinBits, -1);
  std::size_t mask_ = (std::size_t{1} << kMinBits) - 1;
  int shift_ = 64 - kMinBits;
  std::size_t packed_count_ = 0;

  std::optional<int> empty_name_;
  std::unordered_map<std::string, int> long_names_;
};

}  // namespace fanjian
