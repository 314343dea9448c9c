// The fixed result of each code unit, in a writer's own form, kept from the
// first time the walk gives it (walk.h: Fixed).
//
// A result of up to four bytes (a character's UTF-8 or GBK form, most
// values; one or two UTF-16 units) lies in its entry itself, so that writing
// it is one copy of four bytes; a longer one lies in a store of long results.
// The entries are zeroed memory, taken at once so that the walk's reads of
// them ask nothing first; the pages of the code units a text never has cost
// nothing.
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
    Unit units[kShort];            // the result itself, or its offset in the store
    std::uint32_t length_and_one;  // its length plus one; 0 while not known
  };
  static_assert(sizeof(Entry::units) == sizeof(std::uint32_t));

  FixedResults() : entries_(static_cast<Entry*>(std::calloc(0x10000, sizeof(Entry)))) {
    if (!entries_) throw std::bad_alloc();
  }

  // Every code unit's entry, indexed by the unit.
  const Entry* Entries() const { return entries_.get(); }

  // The fixed result of `unit`, learnt from `result()` where none is known
  // yet.
  template <class Result>
  std::basic_string_view<Unit> Of(char16_t unit, Result&& result) {
    Entry& entry = entries_[unit];
    if (entry.length_and_one == 0) Learn(entry, result());
    const std::size_t length = entry.length_and_one - 1;
    if (length <= kShort) return {entry.units, length};
    std::uint32_t offset;
    std::memcpy(&offset, entry.units, sizeof offset);
    return std::basic_string_view<Unit>(long_).substr(offset, length);
  }

 private:
  void Learn(Entry& entry, std::basic_string_view<Unit> result) {
    std::fill(std::begin(entry.units), std::end(entry.units), Unit{});
    if (result.size() <= kShort) {
      std::copy(result.begin(), result.end(), entry.units);
    } else {
      const auto offset = static_cast<std::uint32_t>(long_.size());
      std::memcpy(entry.units, &offset, sizeof offset);
      long_.append(result);
    }
    entry.length_and_one = static_cast<std::uint32_t>(result.size() + 1);
  }

  struct Free {
    void operator()(Entry* entries) const { std::free(entries); }
  };
  std::unique_ptr<Entry[], Free> entries_;
  std::basic_string<Unit> long_;
};

// Where a writer writes while the walk runs, and the fixed results it writes
// from. The walk holds it in locals (walk.h), so that writing a fixed result
// reads one entry and stores through a pointer kept in a register. Anything
// out of the way (more room, a result not known yet, a match's value) is
// written with the cursor closed: the writer takes it back (Close), writes
// as it always does and gives it out again (Open).
template <class Unit>
struct FixedCursor {
  using Entry = typename FixedResults<Unit>::Entry;
  static constexpr std::size_t kShort = FixedResults<Unit>::kShort;

  Unit* write;
  Unit* last;  // the last place where kShort units fit
  const Entry* entries;

  std::size_t Room() const { return static_cast<std::size_t>(last + kShort - write); }

  // Writes the fixed result of `unit` where it is known and short and the
  // room holds it; false otherwise, with nothing written.
  bool TryFixed(char16_t unit) {
    const Entry entry = entries[unit];
    const std::uint32_t length = entry.length_and_one - 1;  // none known wraps round
    if (length > kShort || write > last) [[unlikely]] return false;
    std::memcpy(write, &entry.units, sizeof entry.units);
    write += length;
    return true;
  }
};

// A string written past its end: it is grown ahead of what is written
// (zero-filled, at least doubling) and cut to it when done, so that runs
// are written where they go without an append for each.
template <class String>
class GrowingOutput {
 public:
  using Unit = typename String::value_type;
  using Cursor = FixedCursor<Unit>;

  explicit GrowingOutput(String& out) : out_(out) { Grow(out.size(), 0); }
  GrowingOutput(const GrowingOutput&) = delete;
  GrowingOutput& operator=(const GrowingOutput&) = delete;
  ~GrowingOutput() { out_.resize(static_cast<std::size_t>(write_ - out_.data())); }

  // The cursor at the end of what is written, for the walk; at least
  // kShort units of room.
  Cursor Open(const FixedResults<Unit>& results) {
    Room(Cursor::kShort);
    return {write_, end_ - Cursor::kShort, results.Entries()};
  }
  // The walk has written up to `at`.
  void Close(const Cursor& at) { write_ = at.write; }
  // Room at the cursor for `count` more units.
  void MakeRoom(Cursor& at, std::size_t count) {
    if (at.Room() >= count) return;
    Close(at);
    Room(std::max(count, Cursor::kShort));
    at.write = write_;
    at.last = end_ - Cursor::kShort;
  }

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
  [[gnu::noinline]] void Grow(std::size_t size, std::size_t count) {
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
