#include "platform/streams.h"

#include "platform/posix/error_text.h"
#include "platform/system_text.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fanjian::platform {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;
constexpr int kMaxLinks = 40;  // as the kernel follows them

std::runtime_error SystemError(const std::string& what, int error = errno) {
  return std::runtime_error(what + ": " + ErrorText(error));
}

// Writes all of `bytes` to `fd`; throws with `what` on failure.
void WriteAll(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw SystemError(what);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The temporary output file, for the handler of SIGINT and SIGTERM, which
// removes it and dies by the signal. The path's storage is the OutputFile's
// and stays as it is while it is published here.
std::atomic<const char*> g_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

void RemoveTemporaryAndDie(int signal) {
  if (const char* path = g_temporary.load()) ::unlink(path);
  ::raise(signal);  // the default action is back (SA_RESETHAND)
}

void HandleTerminatingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // A signal that the program was started with ignored stays ignored.
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

// Holds SIGINT and SIGTERM back while the temporary file and its published
// path change together.
class TerminatingSignalsBlocked {
 public:
  TerminatingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  TerminatingSignalsBlocked(const TerminatingSignalsBlocked&) = delete;
  TerminatingSignalsBlocked& operator=(const TerminatingSignalsBlocked&) = delete;
  ~TerminatingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

bool IsStandardOutput(const struct stat& info) {
  struct stat output {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == info.st_dev && output.st_ino == info.st_ino;
}

// The file that `path` names once every symbolic link of its last part is
// followed; a dangling link gives the name it points to.
Path ResolveLinks(Path path) {
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (hops == kMaxLinks) throw SystemError(PathText(path), ELOOP);
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length < 0) throw SystemError(PathText(path));
      if (static_cast<std::size_t>(length) < target.size()) {
        target.resize(static_cast<std::size_t>(length));
        break;
      }
      target.resize(target.size() * 2);
    }
    const Path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}

// "<name>.XXXXXX" for mkostemp, with the name cut (at a UTF-8 character's
// start) so that the whole fits the folder's limit on names.
std::string TemporaryPattern(const Path& folder, std::string name) {
  constexpr std::string_view kSuffix = ".XXXXXX";
  long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  const auto room = static_cast<std::size_t>(limit) > kSuffix.size() ? static_cast<std::size_t>(limit) - kSuffix.size() : 0;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name.append(kSuffix);
}

}  // namespace

ClosedStandardStreams GuardStandardStreams() {
  bool closed[3] = {};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed[fd] = true;
    // The lower ones are open by now, so the null device gets this number.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null < 0) throw SystemError("/dev/null");
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  return {closed[0], closed[1], closed[2]};
}

InputFile::InputFile(const ClosedStandardStreams& closed)
    : handle_(STDIN_FILENO), owned_(false), closed_(closed.input), name_("standard input") {}

InputFile::InputFile(const Path& path) : handle_(-1), owned_(true), name_(PathText(path)) {
  handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle_ < 0) throw SystemError(name_);
}

InputFile::~InputFile() {
  if (owned_ && handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::size_t InputFile::Read(std::span<char> buffer) {
  if (closed_) throw SystemError(name_, EBADF);
  for (;;) {
    ssize_t got = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw SystemError(name_);
  }
}

bool InputFile::Ready() {
  if (closed_) return true;  // the next read fails at once
  pollfd input{static_cast<int>(handle_), POLLIN, 0};
  return ::poll(&input, 1, 0) != 0;  // readable, at its end, or failing
}

void StandardOutput::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void StandardOutput::Flush() {
  if (buffer_.empty()) return;
  if (closed_) throw SystemError("standard output", EBADF);
  WriteAll(STDOUT_FILENO, buffer_, "standard output");
  buffer_.clear();
}

OutputFile::OutputFile(const Path& path) : name_(PathText(path)) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    // /dev/stdout, say: written as standard output is, appending where it
    // appends.
    if (IsStandardOutput(info)) {
      handle_ = STDOUT_FILENO;
      owned_ = false;
      return;
    }
    if (S_ISDIR(info.st_mode)) throw SystemError(name_, EISDIR);
    if (!S_ISREG(info.st_mode)) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) throw SystemError(name_);
      if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        handle_ = fd;
        return;
      }
      ::close(fd);  // it has just become a regular file: replace it
    }
  }
  OpenTemporary(ResolveLinks(path));
}

void OutputFile::OpenTemporary(const Path& target) {
  target_ = target;
  const Path folder = target.has_parent_path() ? target.parent_path() : Path(".");
  std::string pattern = (folder / TemporaryPattern(folder, target.filename().native())).native();
  int fd;
  {
    TerminatingSignalsBlocked blocked;
    HandleTerminatingSignals();
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      throw SystemError("cannot create a temporary file in the folder " + FullPathText(folder));
    }
    handle_ = fd;
    temporary_ = pattern;
    g_temporary.store(temporary_.c_str());
  }

  // The new file gets the owner, group and mode of the one it replaces (the
  // owner only where the program may set it), or the usual mode.
  struct stat info {};
  mode_t mode = 0666 & ~CurrentUmask();
  if (::stat(target.c_str(), &info) == 0) {
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Not permitted: the file is the program's user's.
    }
    mode = info.st_mode & 07777;
  }
  ::fchmod(fd, mode);
}

OutputFile::~OutputFile() {
  if (owned_ && handle_ >= 0) ::close(static_cast<int>(handle_));
  if (!temporary_.empty()) {
    TerminatingSignalsBlocked blocked;
    ::unlink(temporary_.c_str());
    g_temporary.store(nullptr);
  }
}

void OutputFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void OutputFile::Flush() {
  WriteAll(static_cast<int>(handle_), buffer_, name_);
  buffer_.clear();
}

void OutputFile::Commit() {
  Flush();
  const int fd = static_cast<int>(handle_);
  if (temporary_.empty()) {
    handle_ = -1;
    if (owned_ && ::close(fd) != 0) throw SystemError(name_);
    return;
  }
  if (::fsync(fd) != 0) throw SystemError(name_);
  handle_ = -1;
  if (::close(fd) != 0) throw SystemError(name_);
  TerminatingSignalsBlocked blocked;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw SystemError(name_);
  g_temporary.store(nullptr);
  temporary_.clear();
}

}  // namespace fanjian::platform
