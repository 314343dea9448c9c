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

// What a drop puts into the window: the text box gets each name followed by
// a line break, the caption the number of items.
class DropListing {
 public:
  void Add(std::u16string_view name) {
    text_ += name;
    text_ += u"\r\n";
    ++count_;
  }
  const std::u16string& Text() const { return text_; }
  std::u16string Caption() const;

 private:
  std::u16string text_;
  std::size_t count_ = 0;
};

}  // namespace fanjian
