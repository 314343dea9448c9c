// The table's values as UTF-16, each decoded on its first match and kept.
#pragma once

#include "engine/hashed_string_list.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace fanjian {

class DecodedValues {
 public:
  explicit DecodedValues(const THashedStringList& table) : table_(table) {}
  DecodedValues(const DecodedValues&) = delete;
  DecodedValues& operator=(const DecodedValues&) = delete;

  const THashedStringList& Table() const { return table_; }

  // The value of `line`, whose name is `name_bytes` long, decoded.
  std::u16string_view Of(int line, std::size_t name_bytes) {
    if (places_) {
      const Place& place = places_[static_cast<std::size_t>(line)];
      if (place.start_and_one != 0) return std::u16string_view(values_).substr(place.start_and_one - 1, place.length);
    }
    return Decode(line, name_bytes);
  }
  std::u16string_view Of(const SpanMatch& match) { return Of(match.line, match.name_bytes); }

 private:
  std::u16string_view Decode(int line, std::size_t name_bytes);

  // Where the decoded value of each line that has matched lies in
  // `values_`; a line that has not matched yet has none (0). The places are
  // zeroed memory, one for each line of the table: the pages of a large
  // table's lines that never match cost nothing.
  struct Place {
    std::size_t start_and_one;
    std::size_t length;
  };
  struct FreePlaces {
    void operator()(Place* places) const { std::free(places); }
  };

  const THashedStringList& table_;
  std::unique_ptr<Place[], FreePlaces> places_;
  WideString values_;
};

}  // namespace fanjian
