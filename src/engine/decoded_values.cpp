/*
 * Fills the cache behind Of: a line's first match decodes its value onto the end of one shared
 * string and records where.
 */
#include "engine/decoded_values.h"

#include <new>

namespace fanjian {

std::u16string_view DecodedValues::Decode(int line, std::size_t name_bytes) {
  if (!places_) {
    places_.reset(static_cast<Place*>(std::calloc(static_cast<std::size_t>(table_.Count()), sizeof(Place))));
    if (!places_) throw std::bad_alloc();
  }
  Place& place = places_[static_cast<std::size_t>(line)];
  if (place.start_and_one == 0) {
    const WideString value = table_.DecodeValue(table_.ValueAt(line, name_bytes));
    place.start_and_one = values_.size() + 1;
    place.length = value.size();
    values_.append(value);
  }
  // Appending can move `values_`, so a view holds only until another line is first decoded.
  return std::u16string_view(values_).substr(place.start_and_one - 1, place.length);
}

}  // namespace fanjian
