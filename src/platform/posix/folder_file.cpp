#include "platform/posix/folder_file.h"

#include "platform/posix/error_text.h"
#include "platform/posix/new_file.h"
#include "platform/posix/output_target.h"
#include "platform/system_text.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fanjian::platform {
namespace {

std::runtime_error SystemError(const std::string& what, int error = errno) {
  return std::runtime_error(what + ": " + ErrorText(error));
}

// The program's own facts, which stay as they are for the whole run.
struct ProgramFacts {
  mode_t umask = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }();
  struct stat output {};
  bool has_output = ::fstat(STDOUT_FILENO, &output) == 0;
};

const ProgramFacts& Facts() {
  static const ProgramFacts facts;
  return facts;
}

// The folders of the last few files: a walk gives a folder's files one after
// another, with those of its subfolders between them.
std::shared_ptr<HeldFolder> FolderOf(const Path& folder) {
  static std::deque<std::shared_ptr<HeldFolder>> recent;
  for (const std::shared_ptr<HeldFolder>& held : recent) {
    if (held->path == folder) return held;
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;  // the way of any other file says why
  auto held = std::make_shared<HeldFolder>(fd, folder);
  recent.push_front(held);
  if (recent.size() > 8) recent.pop_back();
  return held;
}

// Where the program may write the file open as `fd`: asked of that very
// file, not of whatever its name holds by now.
bool MayWrite(int fd) {
  if (::faccessat(fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0) return true;
  if (errno == EINVAL) {  // a kernel before faccessat2
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
    if (::faccessat(AT_FDCWD, by_descriptor.c_str(), W_OK, AT_EACCESS) == 0) return true;
  }
  return errno != EACCES && errno != EPERM;
}

// A few threads, as each close can wait for the disk on its own.
class BackgroundCloser {
 public:
  ~BackgroundCloser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Close(const std::vector<int>& fds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (threads_.empty()) {
      // The threads start with the terminating signals held back, and keep
      // them so: the signals reach the main thread, which holds them back
      // while a temporary file and its publication change together.
      TerminatingSignalsBlocked blocked;
      for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Run(); });
    }
    // The descriptors waiting count against the program's limit: at most
    // those of the batch before.
    room_.wait(lock, [this] { return waiting_.empty(); });
    waiting_.insert(waiting_.end(), fds.begin(), fds.end());
    ready_.notify_all();
  }

 private:
  static constexpr int kThreads = 8;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      const int fd = waiting_.back();
      waiting_.pop_back();
      if (waiting_.empty()) room_.notify_one();
      lock.unlock();
      ::close(fd);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::vector<int> waiting_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

HeldFolder::HeldFolder(int fd, const Path& path) : fd(fd), path(path) {
  ::fstat(fd, &info);
  const long limit = ::fpathconf(fd, _PC_NAME_MAX);
  if (limit > 0) name_limit = limit;
  default_access_list = ::fgetxattr(fd, "system.posix_acl_default", nullptr, 0) > 0;
  if (::faccessat(fd, "", W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0 && (errno == EACCES || errno == EROFS)) {
    unwritable = errno;
  }
}

HeldFolder::~HeldFolder() { ::close(fd); }

void CloseInBackground(const std::vector<int>& fds) {
  static BackgroundCloser closer;
  closer.Close(fds);
}

FolderFile::Held::~Held() {
  RemoveTemporary();
  if (fd >= 0) ::close(fd);
}

void FolderFile::Held::RemoveTemporary() {
  if (!named) return;
  TerminatingSignalsBlocked blocked;
  ::unlinkat(folder->fd, temporary.name, 0);
  UnpublishInFolder(&temporary);
  named = false;
}

void FolderFile::Held::Place(const std::string& name) {
  // The name may hold another file by now; the rename replaces it only
  // where one found there at the start would have been.
  const auto check_newcomer = [&] {
    struct stat now {};
    if (::fstatat(folder->fd, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !SameFile(now, info)) {
      CheckNewcomerIn(folder->info, now, name);
    }
  };
  check_newcomer();
  if (::renameat(folder->fd, temporary.name, folder->fd, entry.c_str()) != 0) {
    const int error = errno;
    if (error == EPERM || error == EACCES) check_newcomer();  // just now
    throw SystemError(name, error);
  }
  UnpublishInFolder(&temporary);
  named = false;
}

FolderFile::FolderFile(std::unique_ptr<Held> held, std::string name, std::string bytes)
    : held_(std::move(held)), name_(std::move(name)), bytes_(std::move(bytes)) {}

FolderFile::~FolderFile() = default;

std::unique_ptr<FolderFile> FolderFile::Open(const Path& path) {
  auto held = std::make_unique<Held>();
  held->folder = FolderOf(path.has_parent_path() ? path.parent_path() : Path("."));
  if (!held->folder) return nullptr;
  held->entry = path.filename().native();
  std::string name = PathText(path);
  // Not through a link, and never waiting on a FIFO put at the name.
  held->fd = ::openat(held->folder->fd, held->entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (held->fd < 0) {
    if (errno == ELOOP) return nullptr;
    throw SystemError(name);
  }
  if (::fstat(held->fd, &held->info) != 0) throw SystemError(name);
  const ProgramFacts& facts = Facts();
  if (!S_ISREG(held->info.st_mode) || (facts.has_output && SameFile(held->info, facts.output))) return nullptr;
  // The whole file in one read where it is as long as it says.
  std::string bytes(static_cast<std::size_t>(held->info.st_size) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(held->fd, bytes.data() + size, bytes.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw SystemError(name);
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    // A regular file reads short only at its end.
    if (size < bytes.size()) break;
  }
  bytes.resize(size);
  return std::unique_ptr<FolderFile>(new FolderFile(std::move(held), std::move(name), std::move(bytes)));
}

void FolderFile::Write(std::string bytes) {
  Held& held = *held_;
  const HeldFolder& folder = *held.folder;
  const ProgramFacts& facts = Facts();
  CheckReplaceableIn(folder.info, held.info, name_);
  if (!MayWrite(held.fd)) throw SystemError(name_);
  // Said now, as the file is refused, rather than when the batch makes it.
  if (folder.unwritable != 0) {
    throw std::runtime_error(OutputFolderMessage(name_, folder.path, FolderFault::kNotWritable, ErrorText(folder.unwritable)));
  }
  HandleTerminatingSignals();

  // The new file gets the owner, group, mode and extended attributes (its
  // access control list too) of the file read (the owner only where the
  // program may set it). A plain file, the most common, is made with its
  // mode at once; otherwise the mode comes last, as with an access control
  // list its group bits are the list's mask.
  const mode_t mode = held.info.st_mode & 07777;
  held.attributes = HasAttributes(AttributeSource{nullptr, held.fd});
  held.mode_at_once =
      !held.attributes && !folder.default_access_list && (mode & 07000) == 0 && (mode & ~facts.umask) == mode;
  held.written = bytes.size();
  std::string().swap(bytes_);
  // A file with attributes is made at once, so that what cannot be kept of
  // them is said with it; the others wait for the batch, which makes those
  // of several folders at the same time.
  if (held.attributes) held.Make(bytes, name_, warnings_);
  else held.pending = std::move(bytes);
}

void FolderFile::Held::Make(std::string_view bytes, const std::string& name, std::vector<std::string>& warnings) {
  const mode_t mode = info.st_mode & 07777;
  int made_fd = -1;
  for (int attempt = 0; made_fd < 0; ++attempt) {
    std::string name_in_folder = TemporaryName(entry, folder->name_limit);
    FillRandomName(name_in_folder);
    TerminatingSignalsBlocked blocked;
    made_fd = ::openat(folder->fd, name_in_folder.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                       mode_at_once ? mode : 0600);
    if (made_fd < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      throw std::runtime_error(OutputFolderMessage(name, folder->path, FolderFault::kNotWritable, ErrorText(errno)));
    }
    std::memcpy(temporary.name, name_in_folder.c_str(), name_in_folder.size() + 1);
    temporary.folder = folder->fd;
    PublishInFolder(&temporary);
    named = true;
  }
  try {
    struct stat made {};
    if (::fstat(made_fd, &made) != 0 || made.st_uid != info.st_uid || made.st_gid != info.st_gid) {
      if (::fchown(made_fd, info.st_uid, info.st_gid) != 0) {
        // Not permitted: the file is the program's user's.
      }
    }
    if (attributes) CopyAttributes(AttributeSource{nullptr, fd}, made_fd, name, warnings);
    if (!mode_at_once) ::fchmod(made_fd, mode);
    for (std::string_view rest = bytes; !rest.empty();) {
      const ssize_t written_now = ::write(made_fd, rest.data(), rest.size());
      if (written_now < 0) {
        if (errno == EINTR) continue;
        throw SystemError(name);
      }
      rest.remove_prefix(static_cast<std::size_t>(written_now));
    }
  } catch (...) {
    ::close(made_fd);
    throw;
  }
  if (::close(made_fd) != 0) throw SystemError(name);
}

void RunByFolder(const std::vector<std::vector<std::size_t>>& groups, const std::function<void(std::size_t)>& step) {
  constexpr std::size_t kThreads = 4;
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t group; (group = next.fetch_add(1)) < groups.size();) {
      for (std::size_t index : groups[group]) step(index);
    }
  };
  // The threads start with the terminating signals held back, as the main
  // thread holds them while a temporary file and its publication change.
  TerminatingSignalsBlocked blocked;
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < std::min(kThreads, groups.size()); ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
}

void SyncTemporary(const FolderFile::Held& held, const std::string& name) {
  const int fd = ::openat(held.folder->fd, held.temporary.name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw SystemError(name);
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!synced) throw SystemError(name, error);
}


}  // namespace fanjian::platform
