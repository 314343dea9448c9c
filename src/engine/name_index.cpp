#include "engine/name_index.h"

#include <bit>

namespace fanjian {

void NameIndex::Clear() {
  *this = NameIndex();
}

void NameIndex::Reserve(std::size_t names) {
  int bits = kMinBits;
  // Keep the load at or below one half.
  while ((std::size_t{1} << bits) < names * 2) ++bits;
  // The filter first, while the slots to fill it from are few.
  const int pair_bits = PairBitsFor(names);
  if (pair_bits > pair_bits_) ResizePairs(pair_bits);
  if ((std::size_t{1} << bits) > slots_.size()) Rehash(bits);
}

int NameIndex::PairBitsFor(std::size_t names) {
  int bits = kMinPairBits;
  while (bits < kMaxPairBits && (std::size_t{1} << bits) < names * kPairBitsPerName) ++bits;
  return bits;
}

void NameIndex::ResizePairs(int bits) {
  pair_bits_ = bits;
  pair_shift_ = 64 - (bits - 6);
  pairs_.assign((std::size_t{1} << bits) / 64, 0);
  for (const Entry& entry : slots_) {
    if (entry.key != 0) AddPair(entry.key, (64 - std::countl_zero(entry.key) + 7) / 8);
  }
}

void NameIndex::AddPair(PackedKey key, int bytes) {
  // The first two characters, split as GBK splits them: a lead byte and the
  // byte after it are one.
  const auto first = static_cast<std::uint8_t>(key >> (8 * (bytes - 1)));
  const int first_length = IsLeadByte(first) ? 2 : 1;
  if (bytes <= first_length) return;
  const auto next = static_cast<std::uint8_t>(key >> (8 * (bytes - first_length - 1)));
  const int pair_length = first_length + (IsLeadByte(next) && bytes >= first_length + 2 ? 2 : 1);
  const PairBits bits = BitsOf(static_cast<std::uint32_t>(key >> (8 * (bytes - pair_length))));
  pairs_[bits.word] |= bits.mask;
}

void NameIndex::Rehash(int bits) {
  std::vector<Entry> old_slots = std::move(slots_);
  slots_.assign(std::size_t{1} << bits, Entry{});
  mask_ = slots_.size() - 1;
  shift_ = 64 - bits;
  for (const Entry& old : old_slots) {
    if (old.key != 0) {
      std::size_t slot = Slot(old.key);
      while (slots_[slot].key != 0) slot = (slot + 1) & mask_;
      slots_[slot] = old;
    }
  }
}

void NameIndex::InsertPacked(PackedKey key, int line) {
  // The bytes that take part in the packing: the leading zero bytes of a name
  // vanish from its packing, so it is found under the shorter key.
  const int bytes = (64 - std::countl_zero(key) + 7) / 8;
  if (bytes >= 2) {
    const auto start = static_cast<std::uint16_t>(key >> (8 * (bytes - 2)));
    if (lengths_by_start_[start] == 0) starts_.push_back(start);
    lengths_by_start_[start] |= static_cast<std::uint8_t>(1u << (bytes - 2));
    const auto first = static_cast<std::uint8_t>(key >> (8 * (bytes - 1)));
    if (first_bytes_[first] == 0) first_byte_list_.push_back(first);
    first_bytes_[first] = 1;
    AddPair(key, bytes);
  }
  std::size_t slot = Slot(key);
  while (slots_[slot].key != 0 && slots_[slot].key != key) slot = (slot + 1) & mask_;
  if (slots_[slot].key == 0) {
    if ((packed_count_ + 1) * 2 > slots_.size()) {
      Rehash(64 - shift_ + 1);
      InsertPacked(key, line);
      return;
    }
    slots_[slot].key = key;
    ++packed_count_;
    // A table inserted without Reserve: the filter grows with it (now and
    // then, filled anew from the names).
    if (packed_count_ * kPairBitsPerName > (std::size_t{4} << pair_bits_) && pair_bits_ < kMaxPairBits) {
      ResizePairs(PairBitsFor(packed_count_ * 2));
    }
  }
  slots_[slot].line = line;
}

void NameIndex::Insert(std::string_view upper_name, int line) {
  if (upper_name.empty()) {
    empty_name_ = line;
  } else if (upper_name.size() <= kMaxPackedBytes) {
    InsertPacked(PackBytes(upper_name), line);
  } else {
    long_names_.insert_or_assign(std::string(upper_name), line);
  }
}

int NameIndex::Find(std::string_view upper_key) const {
  if (upper_key.empty()) return empty_name_.value_or(-1);
  if (upper_key.find('\0') != std::string_view::npos) return -1;
  if (upper_key.size() <= kMaxPackedBytes) return FindPacked(PackBytes(upper_key));
  auto found = long_names_.find(std::string(upper_key));
  return found == long_names_.end() ? -1 : found->second;
}

}  // namespace fanjian
