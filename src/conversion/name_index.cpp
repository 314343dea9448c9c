/*
 * Stores and finds table lines by upper-cased name, choosing the place by the name's length:
 * empty, packed or long. Insertion and lookup must make the same choice. Packed names use linear
 * probing, which relies on the free slots that growth keeps.
 */
#include "conversion/name_index.h"

namespace fanjian {

void NameIndex::Clear() {
  *this = NameIndex();
}

// 100 names need 200 slots, so 256 are made; a table already that large is left alone.
void NameIndex::Reserve(std::size_t names) {
  int bits = kMinBits;
  // Keep the load at or below one half.
  while ((std::size_t{1} << bits) < names * 2) ++bits;
  if ((std::size_t{1} << bits) > keys_.size()) Rehash(bits);
}

void NameIndex::Rehash(int bits) {
  std::vector<PackedKey> old_keys = std::move(keys_);
  std::vector<int> old_lines = std::move(lines_);
  keys_.assign(std::size_t{1} << bits, 0);
  lines_.assign(std::size_t{1} << bits, -1);
  mask_ = keys_.size() - 1;
  // Slot uses the new shift and probing the new mask, so both are set before the keys go back in.
  shift_ = 64 - bits;
  for (std::size_t i = 0; i < old_keys.size(); ++i) {
    if (old_keys[i] != 0) {
      std::size_t slot = Slot(old_keys[i]);
      while (keys_[slot] != 0) slot = (slot + 1) & mask_;
      keys_[slot] = old_keys[i];
      lines_[slot] = old_lines[i];
    }
  }
}

void NameIndex::InsertPacked(PackedKey key, int line) {
  std::size_t slot = Slot(key);
  while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & mask_;
  if (keys_[slot] == 0) {
    // 16 slots hold 8 names; the ninth gives 18 > 16 and doubles the table.
    if ((packed_count_ + 1) * 2 > keys_.size()) {
      Rehash(64 - shift_ + 1);
      // The slot found above is void after rehashing, so the search starts again.
      InsertPacked(key, line);
      return;
    }
    keys_[slot] = key;
    ++packed_count_;
  }
  lines_[slot] = line;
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
  // Packing drops leading zero bytes: "\0A" would pack like "A" and find its line.
  if (upper_key.find('\0') != std::string_view::npos) return -1;
  if (upper_key.size() <= kMaxPackedBytes) return FindPacked(PackBytes(upper_key));
  auto found = long_names_.find(std::string(upper_key));
  return found == long_names_.end() ? -1 : found->second;
}

}  // namespace fanjian
