// Renaming a drop's items to the names on the text box's lines (Ctrl+R):
// dropped item i gets the name on line i. The plan is checked whole before
// anything is renamed; the renames never replace what is there.
#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian {

// Whose rules a new name must keep: POSIX forbids only '/' and NUL;
// Windows forbids <>:"/\|?*, control characters, a trailing dot or space
// and the device names (CON, NUL, COM1...), with or without an extension.
enum class NameRules { kPosix, kWindows };
#ifdef _WIN32
inline constexpr NameRules kHostNameRules = NameRules::kWindows;
#else
inline constexpr NameRules kHostNameRules = NameRules::kPosix;
#endif

// The lines of the box's text, broken at CR LF, LF or CR. A break at the
// very end ends the last line, as the drop listing ends each name.
std::vector<std::u16string_view> BoxLines(std::u16string_view text);

// Whether `name` may be a file's name: not empty, not "." or "..", and
// free of what `rules` forbid (on POSIX also of a lone surrogate, which no
// UTF-8 name can hold).
bool IsValidFileName(std::u16string_view name, NameRules rules = kHostNameRules);

// One rename of the plan.
struct Rename {
  std::size_t item;         // the dropped item's place in the drop
  std::u16string old_name;  // as the drop listed it
  std::u16string new_name;  // from its line
  platform::Path from;
  platform::Path to;        // in the same folder
};

struct RenamePlan {
  // Why nothing is to be renamed; empty when the plan may be carried out.
  std::u16string refusal;
  // The items whose line names them otherwise, in the drop's order.
  std::vector<Rename> renames;
};

// The short caption of the box that asks before the renames.
inline constexpr std::u16string_view kRenameCaption = u"重命名";

// What that box says: how many items get a new name, and the first few
// "old → new".
std::u16string ConfirmationText(const RenamePlan& plan);

// The items of the last drop, by their paths, as the window renames them.
class DroppedItems {
 public:
  DroppedItems() = default;
  explicit DroppedItems(std::vector<platform::Path> paths) : paths_(std::move(paths)) {}

  bool empty() const { return paths_.empty(); }
  const std::vector<platform::Path>& paths() const { return paths_; }

  // The plan for the box's text `box_text`. It is refused when the number
  // of lines is not the number of items, when a line is empty or no valid
  // name, when two items would get the same name, when a new name exists
  // already, or when a root would get a name; and when no name changes.
  RenamePlan Plan(std::u16string_view box_text, NameRules rules = kHostNameRules) const;

  // Renames each item of `plan` (a plan of these items, not refused); one
  // that fails leaves the others going on. Each item renamed is known by its
  // new path from then on. Gives the message that lists what failed, and
  // why; empty when every rename was made.
  std::u16string CarryOut(const RenamePlan& plan);

 private:
  std::vector<platform::Path> paths_;
};

}  // namespace fanjian
