/*
 * Answers questions about paths and folders with direct system calls, and hands a failure on as a
 * state, an empty path, an error text or an exception. Regular files go through OpenRegularFile,
 * whose object keeps one descriptor for both stamping and reading. The data folders are worked out
 * from environment variables, the password database and the executable's place. Since errno
 * carries the reason for most failures, it has to be read before another system call can change
 * it.
 */
#include "platform/file_system.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/system_text.h"
#include "platform/posix/error_text.h"
#include "platform/posix/file_descriptor.h"
#include "platform/regular_file.h"

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace fanjian::platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A file's stamp, from what fstat tells of it.
FileStamp StampOf(const struct stat& info) {
  FileStamp stamp;
  // A negative size counts as zero, as the unsigned cast would turn it into a huge one.
  stamp.size = static_cast<std::uint64_t>(info.st_size > 0 ? info.st_size : 0);
  stamp.modified = {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
  // The change time moves even when a program sets the modification time back, so both are kept.
  stamp.changed = {info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
  stamp.volume = info.st_dev;
  stamp.id = info.st_ino;
  return stamp;
}

// The name is opened once, in the constructor; afterwards path_ serves only for error messages. A
// file renamed or replaced during reading therefore cannot mix two files' bytes.
class PosixRegularFile : public RegularFile {
 public:
  // Non-blocking, so that a FIFO or device never stalls the open; errno
  // tells why when Descriptor() is negative.
  explicit PosixRegularFile(const Path& path)
      : path_(path), file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  int Descriptor() const { return file_.get(); }

  FileStamp Stamp() const override {
    struct stat now {};
    if (::fstat(file_.get(), &now) != 0) ThrowReadError(path_, ErrorText(errno));
    return StampOf(now);
  }

  // Reads at a given offset without moving a shared file position. It may return fewer bytes than
  // asked for, and gives 0 at the end of the file; a call interrupted by a signal is repeated.
  std::size_t ReadAt(char* into, std::size_t count, std::uint64_t offset) const override {
    for (;;) {
      const ssize_t got = ::pread(file_.get(), into, count, static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) ThrowReadError(path_, ErrorText(errno));
    }
  }

 private:
  const Path path_;
  FileDescriptor file_;
};

}  // namespace

std::string PathText(const Path& path) { return path.native(); }

Path PathFromText(const std::string& text) { return Path(text); }

std::string FullPathText(const Path& path) {
  std::error_code error;
  const Path absolute = std::filesystem::absolute(path, error);
  // Without a current folder to build on, the path comes back unchanged instead of throwing.
  return error ? path.native() : absolute.lexically_normal().native();
}

EntryState ProbeEntry(const Path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? EntryState::kDirectory : EntryState::kPresent;
  // ENOTDIR means that a part of the way is a file, so nothing can lie below it; a name that is
  // too long cannot exist either.
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return EntryState::kMissing;
    default:  // EACCES on a folder of the path, EIO, ...
      return EntryState::kUnreachable;
  }
}

bool EntryExists(const Path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::vector<FolderEntry> ListFolder(const Path& folder) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) throw std::runtime_error(PathText(folder) + ": " + ErrorText(errno));
  std::vector<FolderEntry> entries;
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared before each call, as fstatat below may have set it.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {  // a file system that leaves it to stat
      struct stat info {};
      if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone
      // DT_FIFO stands here for whatever is left, devices and sockets too; all become kOther.
      type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_FIFO;
    }
    const EntryKind kind = type == DT_REG   ? EntryKind::kFile
                           : type == DT_DIR ? EntryKind::kFolder
                           : type == DT_LNK ? EntryKind::kLink
                                            : EntryKind::kOther;
    entries.push_back({std::string(name), kind});
  }
  if (errno != 0) throw std::runtime_error(PathText(folder) + ": " + ErrorText(errno));
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

// Tries the deepest folder first and goes up only when its parent is missing. With only /a
// present, /a/b/c fails, /a/b is made, then /a/b/c is tried again. The root is its own parent,
// which would otherwise recurse for ever.
void MakeFolders(const Path& folder) {
  if (folder.empty() || ::mkdir(folder.c_str(), 0777) == 0) return;
  int error = errno;
  if (error == ENOENT && folder.has_parent_path() && folder.parent_path() != folder) {
    MakeFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0777) == 0) return;
    error = errno;
  }
  struct stat info {};
  // Another program may have made the folder meanwhile, so EEXIST is success if a folder is there,
  // links followed; a file of that name is an error.
  if (error == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  throw std::runtime_error(PathText(folder) + ": " + ErrorText(error));
}

std::vector<std::string> ExpandFileArgument(const std::string& argument, const std::optional<Path>&) {
  return {argument};
}

std::optional<std::string> RenameWithoutReplacing(const Path& from, const Path& to) {
  // The kernel checks and renames in one step, so no other program can slip in between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return std::nullopt;
  if (errno != EINVAL && errno != ENOSYS) return ErrorText(errno);
  // A file system without the flag: a file gets its new name as a second
  // link, which fails on an existing one; a folder, which cannot be linked,
  // is checked first and then renamed.
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return ErrorText(errno);
  if (!S_ISDIR(info.st_mode)) {
    // The new name is made before the old one goes, so the file is never without a name.
    if (::link(from.c_str(), to.c_str()) != 0) return ErrorText(errno);
    if (::unlink(from.c_str()) != 0) return ErrorText(errno);
    return std::nullopt;
  }
  if (::lstat(to.c_str(), &info) == 0) return ErrorText(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return ErrorText(errno);
  return std::nullopt;
}

Path ExecutablePath() {
  std::string buffer(4096, '\0');
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      throw std::runtime_error(Format("Cannot find the folder of this program (/proc/self/exe): {1}", {ErrorText(errno)}));
    }
    // readlink cuts a long path silently and adds no final zero. A result of exactly 4096 bytes
    // may thus be cut, and is read again with 8192.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return Path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

Path ExecutableDirectory() {
  const std::string path = ExecutablePath().native();
  return Path(path.substr(0, path.rfind('/') + 1));
}

namespace {

// An absolute folder named by an environment variable; empty where it is
// unset, empty or relative.
Path AbsoluteFolderFrom(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] == '/' ? Path(value) : Path();
}

// Without a home folder the result is empty, not a relative path that would depend on the current
// folder.
Path UnderHome(const char* variable, const char* default_below_home) {
  Path folder = AbsoluteFolderFrom(variable);
  if (!folder.empty()) return folder;
  Path home = HomeFolder();
  return home.empty() ? Path() : home / default_below_home;
}

}  // namespace

Path HomeFolder() {
  const char* home = std::getenv("HOME");
  // A relative HOME gives an empty path; it does not fall through to the password database.
  if (home != nullptr && home[0] != '\0') return home[0] == '/' ? Path(home) : Path();
  // No HOME (a service, env -i, su without -): the user's entry says.
  long size_hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // The buffer doubles while the entry does not fit, up to 1 MiB: from 1024 bytes that is ten
    // times. After that the home counts as unknown.
    if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return {};
    // pw_dir points into the buffer, so it is copied into the path before the buffer goes.
    return Path(found->pw_dir);
  }
}

Path UserConfigFolder() { return UnderHome("XDG_CONFIG_HOME", ".config"); }

Path UserDataFolder() { return UnderHome("XDG_DATA_HOME", ".local/share"); }

Path InstalledDataFolder() {
  // The build knows where the data folder lies from the programs' folder.
  const Path bin = ExecutableDirectory();
  // The ".." parts are removed by text alone, so the folder need not exist.
  return (bin / FANJIAN_DATA_FROM_BIN).lexically_normal();
}

std::vector<Path> SystemDataFolders() {
  const char* value = std::getenv("XDG_DATA_DIRS");
  // The defaults stand in only for an unset or empty variable; one that holds nothing but relative
  // names gives an empty list.
  const std::string list = value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
  std::vector<Path> folders;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(':', start);
    // "/a::b:/c" gives /a and /c, as the empty and the relative part are dropped.
    const std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && folder[0] == '/') folders.emplace_back(folder);
    if (end == std::string::npos) return folders;
    start = end + 1;
  }
}

bool InTemporaryFolder(const Path&) { return false; }

std::unique_ptr<RegularFile> OpenRegularFile(const Path& path) {
  auto file = std::make_unique<PosixRegularFile>(path);
  if (file->Descriptor() < 0) ThrowOpenError(path, ErrorText(errno));
  struct stat info {};
  if (::fstat(file->Descriptor(), &info) != 0) ThrowOpenError(path, ErrorText(errno));
  // The open descriptor is asked, not the name, so the file checked is the one that will be read.
  // A folder opens without error and is refused here.
  if (!S_ISREG(info.st_mode)) ThrowOpenError(path, Translate("Not a regular file"));
  return file;
}

}  // namespace fanjian::platform
