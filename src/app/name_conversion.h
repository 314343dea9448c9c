// The renaming of files and folders to their names converted by the table
// (fanjian-convert --rename): the last part of each path only. A name that is
// not valid UTF-8 (from an archive made on a GBK system) is read as GBK, as
// the window's drop listing reads it; the new name is UTF-8.
#pragma once

#include "engine/hashed_string_list.h"
#include "platform/file_system.h"

#include <optional>
#include <ostream>

namespace fanjian {

// The name `name` (a path's last part, as PathText gives it) converted by
// the table; nothing when the table changes nothing in it.
std::optional<std::string> ConvertedName(const std::string& name, const THashedStringList& table);

// Renames `path` to its converted name beside it, never over an existing
// one. With `dry_run`, writes "old -> new" to `out` and changes nothing.
// Says on `errors` why a rename is refused, and returns false then.
bool RenameToConverted(const platform::Path& path, const THashedStringList& table, bool dry_run, std::ostream& out,
                       std::ostream& errors);

}  // namespace fanjian
