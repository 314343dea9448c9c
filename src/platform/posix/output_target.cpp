#include "platform/posix/output_target.h"

#include "platform/posix/error_text.h"
#include "platform/posix/file_descriptor.h"
#include "platform/messages.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace fanjian::platform {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them

std::runtime_error SystemError(const std::string& what, int error = errno) {
  return std::runtime_error(what + ": " + ErrorText(error));
}

bool FolderInfo(const Path& entry, struct stat& folder) {
  return ::stat((entry.has_parent_path() ? entry.parent_path() : Path(".")).c_str(), &folder) == 0;
}

// A folder that others may write in but where each may remove only their
// own entries (/tmp): sticky, and writable by the group or by everyone.
// `for_links` asks for what the kernel's protected_symlinks guards (world-
// writable folders); otherwise for what protected_regular=2 guards.
bool IsSharedFolder(const struct stat& folder, bool for_links) {
  const mode_t others = for_links ? S_IWOTH : (S_IWOTH | S_IWGRP);
  return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISVTX) && (folder.st_mode & others);
}

// CAP_FOWNER lets a program rename over any entry of a sticky folder (root
// has it).
bool MayReplaceAnyEntry() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// The program's effective user, which it never changes.
uid_t User() {
  static const uid_t user = ::geteuid();
  return user;
}

// An entry of a shared folder that belongs to someone other than the
// program's user and the folder's owner could have been put there by
// anyone who may write in the folder: the program neither follows such a
// link nor replaces such a file, as the kernel's protections would not.
// `reason` words the refusal.
void RefuseStrangersEntry(const struct stat& folder, const struct stat& info, bool is_link, const std::string& name,
                          const char* reason) {
  if (info.st_uid == User()) return;
  if (!IsSharedFolder(folder, is_link) || info.st_uid == folder.st_uid) return;
  throw std::runtime_error(name + ": " + ErrorText(EACCES) + " (" + Translate(reason) + ")");
}

void RefuseStrangersEntry(const Path& entry, const struct stat& info, bool is_link, const std::string& name,
                          const char* reason) {
  if (info.st_uid == User()) return;
  struct stat folder {};
  if (FolderInfo(entry, folder)) RefuseStrangersEntry(folder, info, is_link, name, reason);
}

// In a sticky folder the kernel lets only the entry's owner, the folder's
// owner or a program with CAP_FOWNER rename over an entry: anyone else would
// convert everything and then fail.
void RefuseStickyEntry(const struct stat& folder, const struct stat& info, const std::string& name,
                       const char* reason) {
  if (info.st_uid == User() || !(folder.st_mode & S_ISVTX) || folder.st_uid == User()) return;
  static const bool may_replace_any = MayReplaceAnyEntry();  // the program's capabilities stay
  if (may_replace_any) return;
  throw std::runtime_error(name + ": " + ErrorText(EPERM) + " (" + Translate(reason) + ")");
}

void RefuseStickyEntry(const Path& entry, const struct stat& info, const std::string& name, const char* reason) {
  if (info.st_uid == User()) return;
  struct stat folder {};
  if (FolderInfo(entry, folder)) RefuseStickyEntry(folder, info, name, reason);
}

constexpr const char* kStrangersFile = N_("a file of another user in a shared folder is not replaced");
constexpr const char* kStickyFile = N_("in a sticky folder, only the file's owner or the folder's owner may replace it");
constexpr const char* kStrangersNewcomer =
    N_("another user put a file at this name in a shared folder during the conversion; that file is not replaced");
constexpr const char* kStickyNewcomer =
    N_("another user put a file at this name in a sticky folder during the conversion; "
       "only its owner or the folder's owner may replace it");

// The text of the link open as `fd` (O_PATH).
std::string ReadLink(int fd, const Path& path, const struct stat& info) {
  std::string text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(fd, "", text.data(), text.size());
    if (length < 0) throw SystemError(PathText(path));
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

}  // namespace

int OpenFollowingLinks(const Path& path, const std::string& name, Path& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    const int fd = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // A name that cannot be reached is left to the steps that follow,
      // which say what is wrong with its folder.
      if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == ELOOP || errno == ENAMETOOLONG) return -1;
      throw SystemError(name);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      const int error = errno;
      ::close(fd);
      throw SystemError(name, error);
    }
    if (!S_ISLNK(info.st_mode)) return fd;
    FileDescriptor link(fd);
    if (hops == kMaxLinks) throw SystemError(PathText(target), ELOOP);
    RefuseStrangersEntry(target, info, true, name, N_("a link that another user made in a shared folder is not followed"));
    const Path next(ReadLink(fd, target, info));
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string PathToFound(int found, const Path& target) {
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(found);
  struct stat through {}, held {};
  if (::stat(by_descriptor.c_str(), &through) == 0 && ::fstat(found, &held) == 0 && SameFile(through, held)) {
    return by_descriptor;
  }
  return target.native();
}

void CheckStillThere(const Path& target, int found, const std::string& name) {
  struct stat now {}, held {};
  if (::lstat(target.c_str(), &now) == 0 && ::fstat(found, &held) == 0 && SameFile(now, held)) return;
  throw std::runtime_error(name + ": " + Translate("another file took this name while it was read; nothing was written"));
}

void CheckReplaceable(const Path& target, int found, const std::string& name) {
  struct stat info {};
  if (found < 0 || ::fstat(found, &info) != 0 || !S_ISREG(info.st_mode)) return;
  RefuseStrangersEntry(target, info, false, name, kStrangersFile);
  RefuseStickyEntry(target, info, name, kStickyFile);
  const std::string file = PathToFound(found, target);
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
    throw SystemError(name);
  }
  if (file == target.native()) CheckStillThere(target, found, name);
}

void CheckNewcomer(const Path& target, int found, const std::string& name) {
  struct stat now {}, held {};
  if (::lstat(target.c_str(), &now) != 0) return;  // nothing there: the rename makes it
  if (found >= 0 && ::fstat(found, &held) == 0 && SameFile(now, held)) return;
  RefuseStrangersEntry(target, now, false, name, kStrangersNewcomer);
  RefuseStickyEntry(target, now, name, kStickyNewcomer);
}

void CheckReplaceableIn(const struct stat& folder, const struct stat& info, const std::string& name) {
  RefuseStrangersEntry(folder, info, false, name, kStrangersFile);
  RefuseStickyEntry(folder, info, name, kStickyFile);
}

void CheckNewcomerIn(const struct stat& folder, const struct stat& now, const std::string& name) {
  RefuseStrangersEntry(folder, now, false, name, kStrangersNewcomer);
  RefuseStickyEntry(folder, now, name, kStickyNewcomer);
}

}  // namespace fanjian::platform
