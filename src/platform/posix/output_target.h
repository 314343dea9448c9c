// What the output file's name holds and whether the program may replace it.
// Links are followed by the program itself and checked as the kernel would;
// the file found at the end is held open, and everything the new file takes
// from it is read through that one descriptor, so that nothing put at the
// name after the check decides the new file's owner, mode or attributes.
#pragma once

#include "platform/file_system.h"

#include <sys/stat.h>

#include <string>

namespace fanjian::platform {

// Follows every symbolic link of `path`'s last part, refusing a link that
// another user made in a shared folder, and opens what it ends at without
// reaching its content (O_PATH): a file, a device, a folder. Sets `target`
// to that path (for a dangling link, the name it points to) and gives the
// descriptor, or -1 when nothing is there. `name` is the path as given.
int OpenFollowingLinks(const Path& path, const std::string& name, Path& target);

// Whether two stats are of one file.
bool SameFile(const struct stat& a, const struct stat& b);

// A path that reaches the file open as `found` itself, whatever `target`
// names meanwhile: the descriptor's entry in /proc. Without /proc, `target`;
// the caller then asks `StillThere` after reading through it.
std::string PathToFound(int found, const Path& target);
// Throws naming `name` unless `target` still names the file open as
// `found`: read through the name, it might have been another file.
void CheckStillThere(const Path& target, int found, const std::string& name);

// The file `found` (-1: none) at `target`, before anything is converted:
// refused where the program's user may not write it (root may write every
// file), where it is another user's file in a shared folder (sticky and
// writable by others, as /tmp), and where the kernel will not let the
// program rename over it: a file in a sticky folder whose owner is neither
// the program's user nor the folder's, without CAP_FOWNER.
void CheckReplaceable(const Path& target, int found, const std::string& name);

// Right before the rename: `target` holds the file checked, nothing, or a
// file that took the name while the program converted, which is refused as
// a file found there at the start would be, with words that say so.
void CheckNewcomer(const Path& target, int found, const std::string& name);

// The same two checks for a file of a folder held open, whose facts
// (`folder`) were read once for all its files: `info` is the file's, checked
// before anything is converted (the caller asks for write access itself, of
// the file it holds); `now` is of a file other than the one checked that
// holds the name right before the rename.
void CheckReplaceableIn(const struct stat& folder, const struct stat& info, const std::string& name);
void CheckNewcomerIn(const struct stat& folder, const struct stat& now, const std::string& name);

}  // namespace fanjian::platform
