// The names of dropped files as the window lists them.
#pragma once

#include <string>
#include <string_view>

namespace fanjian {

// The name a dropped item is listed by: the part of its path after the last
// separator, once the separators that end a folder's path ("/tmp/") are
// dropped. The root folder has an empty name.
std::string_view DroppedItemName(std::string_view path);

// A dropped path's bytes as wide text: UTF-8 where the bytes are valid UTF-8,
// otherwise GBK (a name from an archive made on a GBK system). Never longer,
// in code units, than the path is in bytes.
std::u16string DecodeDroppedPath(std::string_view bytes);

}  // namespace fanjian
