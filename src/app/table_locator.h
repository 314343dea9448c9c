// Where the conversion table is, or the message that says it is missing.
//
// The table is "Big5_GB.txt" in the executable's folder. On a file system
// that tells case apart, an entry whose name equals it ignoring ASCII case
// serves where the exact name is missing. Where the executable's folder has
// none, the user's folders, the install's own data folder and then the
// system's are asked, so that an installed program the user cannot write
// beside still finds a table, under whatever prefix it was installed.
#pragma once

#include "platform/file_system.h"

#include <string>
#include <string_view>
#include <vector>

namespace fanjian {

inline constexpr std::string_view kTableFileName = "Big5_GB.txt";

struct TableLocation {
  platform::Path path;          // the table to load; empty when there is none
  std::string missing_message;  // set when there is none
  bool found() const { return missing_message.empty(); }
};

// The table's path in `folder` (which ends in its separator): the exact name
// where an entry of that name exists, otherwise the first entry in byte
// order whose name equals it ignoring ASCII case, otherwise the exact name.
platform::Path TablePath(const platform::Path& folder);

// The table of the executable's folder, else of the first of the other
// folders that has one. An entry that is there but cannot be reached counts
// as there, so that its open error tells why. The missing-table message
// always names the executable's folder.
TableLocation LocateTable(const platform::Path& executable_folder, const std::vector<platform::Path>& other_folders);
// The same with the folders of OtherTableFolders.
TableLocation LocateTable(const platform::Path& executable_folder);
// A table named by the user: there, or missing.
TableLocation LocateNamedTable(const platform::Path& path);

// The folders asked after the executable's, in order, each once, where the
// system has them: $XDG_CONFIG_HOME/fanjian/ (~/.config/fanjian/),
// $XDG_DATA_HOME/fanjian/ (~/.local/share/fanjian/), the install's
// <bin>/../share/fanjian/, then each $XDG_DATA_DIRS folder's fanjian/
// (/usr/local/share/fanjian/, /usr/share/fanjian/). Each ends in its
// separator.
std::vector<platform::Path> OtherTableFolders();

// The user's own table folder, $XDG_CONFIG_HOME/fanjian, as the user knows
// it: under the home folder written with ~/ (~/.config/fanjian by default).
std::string ShownUserTableFolder();

// What the command-line converter says when no folder has a table: where it
// looked, briefly, and how to make one. (The window keeps its own message,
// which names the executable's folder.)
std::string NoTableMessage();

// The search order in a few lines, for the --help of the converter and of
// the window (on Windows only the program's folder is asked).
extern const char kTableSearchHelp[];

}  // namespace fanjian
