// The names of dropped files as the window lists them.
#pragma once

#include <string>
#include <string_view>

namespace fanjian {

// How a dropped path is taken apart: the separators that end a folder's
// path ("/tmp/", "C:\tmp\"), and those that end only a drive's name ("C:").
struct DropSeparators {
  std::string_view folder;
  std::string_view drive;
};
inline constexpr DropSeparators kPosixDropSeparators{"/", ""};
inline constexpr DropSeparators kWindowsDropSeparators{"\\/", ":"};
#ifdef _WIN32
inline constexpr DropSeparators kHostDropSeparators = kWindowsDropSeparators;
#else
inline constexpr DropSeparators kHostDropSeparators = kPosixDropSeparators;
#endif

// The name a dropped item is listed by, the same in both windows: the part
// of its path after the last separator, once the separators that end a
// folder's path ("/tmp/") are dropped. A root has no such part and is
// listed as itself, with one separator: "/" for "/" and "//", "C:\" for
// "C:\", "C:" for "C:". Only an empty path gives an empty name.
std::string_view DroppedItemName(std::string_view path, DropSeparators separators = kHostDropSeparators);
std::u16string_view DroppedItemName(std::u16string_view path, DropSeparators separators = kHostDropSeparators);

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
