// The one seam between the program and its operating system: files,
// folders, the executable's folder and the system's error texts. POSIX and
// Windows each implement it (posix/, windows/); nothing else in src/
// includes an operating-system header.
//
// Paths are std::filesystem::path: bytes on POSIX, UTF-16 on Windows. Where a
// path is shown to the user it is UTF-8 text (PathText); on POSIX that is the
// file system's bytes as they are.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fanjian::platform {

using Path = std::filesystem::path;

// The host's path separators: a folder part ends after the last of them.
#ifdef _WIN32
inline constexpr char kPathSeparators[] = "\\/:";
#else
inline constexpr char kPathSeparators[] = "/";
#endif

// A path as the program's messages show it: UTF-8 (POSIX: the bytes).
std::string PathText(const Path& path);
// A path from such text.
Path PathFromText(const std::string& text);
// The absolute, lexically normal form of a path; links are not resolved.
std::string FullPathText(const Path& path);

enum class EntryState {
  kMissing,      // nothing of that name (or a dangling or looping link)
  kDirectory,    // a folder, links followed
  kPresent,      // any other entry, links followed
  kUnreachable,  // there may be one, but it cannot be reached (a folder on
                 // the way may not be searched)
};
EntryState ProbeEntry(const Path& path);

// True when there is an entry of that very name, links not followed.
bool EntryExists(const Path& path);

// What an entry is, its links not followed.
enum class EntryKind {
  kFile,    // a regular file
  kFolder,
  kLink,    // a symbolic link (on Windows any reparse point), whatever it names
  kOther,   // a device, FIFO or socket
};
struct FolderEntry {
  std::string name;  // as PathText gives it
  EntryKind kind;
};
// The entries of a folder, without "." and "..", in byte order of their
// names. Throws std::runtime_error naming the folder, with the system's
// reason, when it cannot be read.
std::vector<FolderEntry> ListFolder(const Path& folder);

// Makes the folder and each missing one above it; one that is there already
// is fine. Throws std::runtime_error naming the folder, with the system's
// reason, when one cannot be made.
void MakeFolders(const Path& folder);

// The files that a command-line argument names. Windows leaves wildcards to
// the program: there an argument with '*' or '?' in its last part gives the
// files (not folders) that match it, in name order (letter case ignored),
// each with the argument's folder part; none when nothing matches. The
// matches leave out `leave_out` (the file that the program writes), found
// as the same file however it is named, as cmd's copy leaves out its
// destination. Every other argument, and every argument on POSIX (whose
// shell expands them), names itself.
std::vector<std::string> ExpandFileArgument(const std::string& argument,
                                            const std::optional<Path>& leave_out = std::nullopt);

// Gives the file or folder `from` the name `to`, never replacing what is
// already there: nothing happens when `to` exists, even when it appears
// between a check and the rename. `to` may differ from `from` in letter
// case only, on a system whose names ignore it. The system's error text
// when it fails (EEXIST's when `to` exists), nothing when it succeeds.
std::optional<std::string> RenameWithoutReplacing(const Path& from, const Path& to);

// The real path of the running executable, links resolved, and its folder
// with a trailing separator. Throw std::runtime_error when it cannot be found.
Path ExecutablePath();
Path ExecutableDirectory();

// The folders where a program's data may lie, as the XDG base directory
// rules name them; each empty (or the list) where the system has none, and a
// relative name in a variable is ignored:
// the user's home ($HOME; where it is unset or empty, the password
// database's entry for the user),
Path HomeFolder();
// the user's settings ($XDG_CONFIG_HOME, else ~/.config),
Path UserConfigFolder();
// the user's data ($XDG_DATA_HOME, else ~/.local/share),
Path UserDataFolder();
// the data folder of the install that holds this program, found from the
// executable's folder (<bin>/../share), so that any prefix finds its own,
Path InstalledDataFolder();
// and the system's data folders ($XDG_DATA_DIRS, else /usr/local/share and
// /usr/share), in order.
std::vector<Path> SystemDataFolders();

// True when `path` lies inside the user's folder for temporary files
// (Windows: GetTempPathW), where a program started from inside a zip
// without extracting it runs; always false on POSIX.
bool InTemporaryFolder(const Path& path);

// The text of a regular file, opened read-only: its bytes up to where the
// text ends (FindTextEnd in text_end.h: the first zero byte), however large
// the file is. A file that changes while it is read is read again, by one
// rule for both systems (read_regular_file.cpp, over regular_file.h). Never
// blocks on what is no regular file (FIFO, device, socket): that is an open
// error. Throws EFOpenError when the file cannot be opened, EReadError
// naming it when it cannot be read to its end, when memory runs out, or
// when it keeps changing.
std::string ReadRegularFile(const Path& path);

}  // namespace fanjian::platform
