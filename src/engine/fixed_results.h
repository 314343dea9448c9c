// The fixed result of each code unit, in a writer's own form, kept from the
// first time the walk gives it (walk.h: Fixed).
//
// A result of up to four bytes (a character's UTF-8 or GBK form, most
// values; one or two UTF-16 units) lies in its entry itself, so that writing
// it is one copy of four bytes; a longer one lies in a store of long results.
// The entries are zeroed memory, taken only on the first result: the pages of
// the code units a text never has cost nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace fanjian {

template <class Unit>
class FixedResults {
 public:
  // The most units that lie in an entry itself.
  static constexpr std::size_t kShort = 4 / sizeof(Unit);

  struct Entry {
    std::uint32_t units;           // the result itself, or its offset in the store
    std::uint32_t length_and_one;  // its length plus one; 0 while not known
  };

  // The entry of `unit`, or none yet.
  const Entry* Find(char16_t unit) const {
    if (!entries_) return nullptr;
    const Entry& entry = entries_[unit];
    return entry.length_and_one != 0 ? &entry : nullptr;
  }

  // Keeps `result` as the fixed result of `unit`.
  const Entry& Learn(char16_t unit, std::basic_string_view<Unit> result) {
    if (!entries_) {
      entries_.reset(static_cast<Entry*>(std::calloc(0x10000, sizeof(Entry))));
      if (!entries_) throw std::bad_alloc();
    }
    Entry& entry = entries_[unit];
    if (result.size() <= kShort) {
      entry.units = 0;
      std::memcpy(&entry.units, result.data(), result.size() * sizeof(Unit));
    } else {
      entry.units = static_cast<std::uint32_t>(long_.size());
      long_.append(result);
    }
    entry.length_and_one = static_cast<std::uint32_t>(result.size() + 1);
    return entry;
  }

  static std::size_t Length(const Entry& entry) { return entry.length_and_one - 1; }
  // Writes a short entry's result at `to`, which has room for kShort units,
  // and gives its length; a long one gives 0 and is read with Long.
  static std::size_t WriteShort(const Entry& entry, Unit* to) {
    std::memcpy(to, &entry.units, sizeof entry.units);
    return Length(entry);
  }
  std::basic_string_view<Unit> Long(const Entry& entry) const {
    return std::basic_string_view<Unit>(long_).substr(entry.units, Length(entry));
  }

 private:
  struct Free {
    void operator()(Entry* entries) const { std::free(entries); }
  };
  std::unique_ptr<Entry[], Free> entries_;
  std::basic_string<Unit> long_;
};

// A string written past its end: it is grown ahead of what is written
// (zero-filled, at least doubling) and cut to it when done, so that runs
// are written where they go without an append for each.
template <class String>
class GrowingOutput {
 public:
  using Unit = typename String::value_type;
  explicit GrowingOutput(String& out) : out_(out) { Grow(out.size(), 0); }
  GrowingOutput(const GrowingOutput&) = delete;
  GrowingOutput& operator=(const GrowingOutput&) = delete;
  ~GrowingOutput() { out_.resize(static_cast<std::size_t>(write_ - out_.data())); }

  // Where to write at least `count` more units.
  Unit* Room(std::size_t count) {
    if (static_cast<std::size_t>(end_ - write_) < count) Grow(static_cast<std::size_t>(write_ - out_.data()), count);
    return write_;
  }
  // `count` units were written there.
  void Wrote(std::size_t count) { write_ += count; }

  void Append(std::basic_string_view<Unit> units) {
    std::memcpy(Room(units.size()), units.data(), units.size() * sizeof(Unit));
    Wrote(units.size());
  }
  void Append(Unit unit) {
    *Room(1) = unit;
    Wrote(1);
  }

 private:
  void Grow(std::size_t size, std::size_t count) {
    if (out_.size() - size < count || out_.size() == size) {
      out_.resize(std::max({2 * out_.size(), size + count, std::size_t{64}}));
    }
    write_ = out_.data() + size;
    end_ = out_.data() + out_.size();
  }

  String& out_;
  Unit* write_ = nullptr;
  Unit* end_ = nullptr;
};

}  // namespace fanjian
