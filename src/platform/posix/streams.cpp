#include "platform/streams.h"

#include "platform/posix/error_text.h"
#include "platform/posix/output_target.h"
#include "platform/messages.h"
#include "platform/system_text.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace fanjian::platform {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

// The new file of -o goes to the disk in ranges of this size while the
// conversion runs, so that the fsync before the rename has little left to
// write and the page cache never holds more than two ranges of it unwritten.
constexpr std::uint64_t kWriteBackBytes = 8 << 20;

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

// The signals that end the program while it writes OUT: the temporary file
// goes first. SIGHUP comes when the terminal closes.
constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The named temporary output files, for the handler of the terminating
// signals, which removes them and dies by the signal: one at a time, or
// those of a batch (OutputBatch). A path's storage is its OutputFile's and
// stays as it is while it is published here.
std::atomic<const char*> g_temporaries[OutputBatch::kMostFiles + 1] = {};
static_assert(std::atomic<const char*>::is_always_lock_free);

void Publish(const char* path) {
  for (std::atomic<const char*>& slot : g_temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return;
  }
  throw std::runtime_error("too many temporary files at once");
}

void Unpublish(const char* path) {
  for (std::atomic<const char*>& slot : g_temporaries) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

void RemoveTemporaryAndDie(int signal) {
  for (std::atomic<const char*>& slot : g_temporaries) {
    if (const char* path = slot.load()) ::unlink(path);
  }
  ::raise(signal);  // the default action is back (SA_RESETHAND)
}

void HandleTerminatingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A file grown past `ulimit -f` fails its write with EFBIG, so that the
  // usual cleanup runs, instead of killing the program.
  ::signal(SIGXFSZ, SIG_IGN);
  for (int signal : kTerminatingSignals) {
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

// Holds the terminating signals back while the temporary file and its
// published path change together.
class TerminatingSignalsBlocked {
 public:
  TerminatingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminatingSignals) sigaddset(&set, signal);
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

// The names of a file's extended attributes (its access control list
// among them, as system.posix_acl_access); empty where it has none or the
// file system keeps none.
std::vector<std::string> AttributeNames(const Path& file) {
  std::string names;
  for (;;) {
    const ssize_t size = ::listxattr(file.c_str(), nullptr, 0);
    if (size <= 0) return {};
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::listxattr(file.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return {};  // ERANGE: it grew meanwhile
  }
  std::vector<std::string> list;
  for (std::size_t start = 0; start < names.size();) {
    const std::size_t end = names.find('\0', start);
    list.emplace_back(names, start, (end == std::string::npos ? names.size() : end) - start);
    start = end == std::string::npos ? names.size() : end + 1;
  }
  return list;
}

// One extended attribute's value; false (errno set) when it cannot be read.
bool AttributeValue(const Path& file, const std::string& attribute, std::string& value) {
  for (;;) {
    const ssize_t size = ::getxattr(file.c_str(), attribute.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::getxattr(file.c_str(), attribute.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Gives the new file `fd` the extended attributes of the file it replaces:
// its access control list and every other attribute the program may read.
// File capabilities are left behind, as any write to the file drops them.
// An attribute the new file cannot take is a warning; only the access
// control list, without which others would gain or lose access, is an error.
void CopyAttributes(const Path& from, int fd, const std::string& name, std::vector<std::string>& warnings) {
  constexpr std::string_view kAccessList = "system.posix_acl_access";
  for (const std::string& attribute : AttributeNames(from)) {
    if (attribute == "security.capability") continue;
    std::string value;
    if (AttributeValue(from, attribute, value) &&
        ::fsetxattr(fd, attribute.c_str(), value.data(), value.size(), 0) == 0) {
      continue;
    }
    const int error = errno;
    if (attribute == kAccessList) {
      throw std::runtime_error(name + ": " + Format("cannot give the new file its access control list: {1}", {ErrorText(error)}));
    }
    warnings.push_back(name + ": " + Format("its extended attribute {1} is not kept: {2}", {attribute, ErrorText(error)}));
  }
}

// A name for the temporary file that nothing has yet: random letters
// after the pattern's dot.
void FillRandomName(std::string& pattern) {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(::getpid()) << 32);
    for (unsigned char& byte : random) byte = static_cast<unsigned char>((seed = seed * 6364136223846793005ULL + 1) >> 56);
  }
  for (std::size_t i = 0; i < sizeof random; ++i) {
    pattern[pattern.size() - sizeof random + i] = kLetters[random[i] % kLetters.size()];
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

// OUT's folder cannot take the new file: the message speaks of OUT (`name`)
// and its folder, never of the temporary file, which the user never sees.
std::runtime_error FolderError(const std::string& name, const Path& folder, int error = errno) {
  struct stat info {};
  FolderFault fault = FolderFault::kNotWritable;
  if (error == ENOTDIR) fault = FolderFault::kNotAFolder;
  if (error == ENOENT && ::stat(folder.c_str(), &info) != 0) fault = FolderFault::kMissing;
  return std::runtime_error(OutputFolderMessage(name, folder, fault, ErrorText(error)));
}

// Gives the unnamed temporary file `fd` a free name beside `target`, for
// the rename that follows: the name lives only between the two.
std::string LinkTemporary(int fd, const Path& folder, const Path& target, const std::string& name) {
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0;; ++attempt) {
    std::string temporary = (folder / TemporaryPattern(folder, target.filename().native())).native();
    FillRandomName(temporary);
    // AT_EMPTY_PATH needs a capability that /proc/self/fd does not.
    if (::linkat(fd, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH) == 0 ||
        ::linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return temporary;
    }
    if (errno != EEXIST || attempt == 100) throw FolderError(name, folder);
  }
}

// Makes a rename in `folder` durable: until the folder is synced, a power
// cut can bring the old OUT back. A file system that cannot sync a folder
// says EINVAL.
void SyncFolder(const Path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  const int error = errno;
  ::close(fd);
  if (!synced) throw SystemError(FullPathText(folder), error);
}

// Closes what an OutputFile holds open and removes its named temporary
// file: at its end, or when it could not be made.
void Release(std::intptr_t& handle, bool owned, std::intptr_t& found, Path& temporary) {
  if (owned && handle >= 0) ::close(static_cast<int>(handle));
  if (found >= 0) ::close(static_cast<int>(found));
  handle = found = -1;
  if (!temporary.empty()) {
    TerminatingSignalsBlocked blocked;
    ::unlink(temporary.c_str());
    Unpublish(temporary.c_str());
    temporary.clear();
  }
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

bool InputFile::ReadsStandardOutput() const {
  if (closed_) return false;
  const int fd = static_cast<int>(handle_);
  struct stat input {};
  if (::fstat(fd, &input) != 0 || !S_ISREG(input.st_mode) || !IsStandardOutput(input)) return false;
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  return position >= 0 && position < input.st_size;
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
  try {
    // Links are followed by the program itself, so it checks each as the
    // kernel would, before anything is opened through them. What it finds
    // stays open: the checks, and all that the new file takes from the old
    // one, are of that very file.
    Path target;
    found_ = OpenFollowingLinks(path, name_, target);
    struct stat info {};
    // Where the program's walk finds nothing, the kernel's may: /dev/stdout
    // to a pipe, through /proc's links.
    if (found_ >= 0 ? ::fstat(static_cast<int>(found_), &info) == 0 : ::stat(path.c_str(), &info) == 0) {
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
        // It has just become a regular file: replace it, as found anew.
        ::close(fd);
        if (found_ >= 0) ::close(static_cast<int>(found_));
        found_ = -1;
        found_ = OpenFollowingLinks(path, name_, target);
      }
    }
    CheckReplaceable(target, static_cast<int>(found_), name_);
    OpenTemporary(target);
  } catch (...) {
    // No destructor runs for an object that was never made.
    Release(handle_, owned_, found_, temporary_);
    throw;
  }
}

void OutputFile::OpenTemporary(const Path& target) {
  target_ = target;
  const Path folder = target.has_parent_path() ? target.parent_path() : Path(".");
  int fd;
  {
    TerminatingSignalsBlocked blocked;
    HandleTerminatingSignals();
    // A file without a name, where the file system makes one: nothing is
    // left behind however the program ends, a kill included. It gets a name
    // only once it is whole (Commit).
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
      std::string pattern = (folder / TemporaryPattern(folder, target.filename().native())).native();
      fd = ::mkostemp(pattern.data(), O_CLOEXEC);
      if (fd < 0) throw FolderError(name_, folder);
      temporary_ = pattern;
      Publish(temporary_.c_str());
    }
    handle_ = fd;
  }

  // The new file gets the owner, group, mode and extended attributes (its
  // access control list too) of the file checked at OUT's name (the owner
  // only where the program may set it), or, where there was none, the usual
  // mode: never those of a file put at the name since. The mode comes last:
  // with an access control list its group bits are the list's mask.
  struct stat info {};
  mode_t mode = 0666 & ~CurrentUmask();
  const int found = static_cast<int>(found_);
  if (found >= 0 && ::fstat(found, &info) == 0 && S_ISREG(info.st_mode)) {
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Not permitted: the file is the program's user's.
    }
    const std::string file = PathToFound(found, target);
    CopyAttributes(file, fd, name_, warnings_);
    if (file == target.native()) CheckStillThere(target, found, name_);
    mode = info.st_mode & 07777;
  }
  ::fchmod(fd, mode);
}

OutputFile::~OutputFile() { Release(handle_, owned_, found_, temporary_); }

void OutputFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void OutputFile::Flush() {
  WriteAll(static_cast<int>(handle_), buffer_, name_);
  written_ += buffer_.size();
  buffer_.clear();
  if (!target_.empty()) WriteBack();
}

// Starts the disk's write of each whole range written since the last call,
// and waits for the range before it: the disk writes while the program
// converts, one range behind. Durability stays the fsync's (Commit). A
// failure here is the file's write error, which the kernel reports once:
// to this call, not again to the fsync.
void OutputFile::WriteBack() {
  const int fd = static_cast<int>(handle_);
  while (writing_back_ && written_ - written_back_ >= kWriteBackBytes) {
    const auto start = static_cast<off_t>(written_back_);
    const auto range = static_cast<off_t>(kWriteBackBytes);
    if (::sync_file_range(fd, start, range, SYNC_FILE_RANGE_WRITE) != 0 ||
        (start >= range && ::sync_file_range(fd, start - range, range,
                                             SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                 SYNC_FILE_RANGE_WAIT_AFTER) != 0)) {
      // A system without the call (or a file system that takes none): the
      // fsync writes it all, as it would anyway.
      if (errno == ENOSYS || errno == EINVAL || errno == ESPIPE || errno == EOPNOTSUPP) {
        writing_back_ = false;
        return;
      }
      throw SystemError(name_);
    }
    written_back_ += kWriteBackBytes;
  }
}

void OutputFile::Commit() {
  Flush();
  if (!target_.empty() && ::fsync(static_cast<int>(handle_)) != 0) throw SystemError(name_);
  const Path folder = Place();
  if (!folder.empty()) SyncFolder(folder);
}

Path OutputFile::Place() {
  const int fd = static_cast<int>(handle_);
  if (target_.empty()) {
    handle_ = -1;
    if (owned_ && ::close(fd) != 0) throw SystemError(name_);
    return {};
  }
  const Path folder = target_.has_parent_path() ? target_.parent_path() : Path(".");
  TerminatingSignalsBlocked blocked;
  if (temporary_.empty()) {
    temporary_ = LinkTemporary(fd, folder, target_, name_);
    Publish(temporary_.c_str());
  }
  handle_ = -1;
  if (::close(fd) != 0) throw SystemError(name_);
  // The name may hold another file by now; the rename replaces it only
  // where one found there at the start would have been.
  CheckNewcomer(target_, static_cast<int>(found_), name_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (error == EPERM || error == EACCES) CheckNewcomer(target_, static_cast<int>(found_), name_);  // just now
    throw SystemError(name_, error);
  }
  Unpublish(temporary_.c_str());
  temporary_.clear();
  return folder;
}

std::vector<std::optional<std::string>> OutputBatch::Commit() {
  std::vector<std::optional<std::string>> results(files_.size());
  const auto attempt = [&](std::size_t i, auto&& step) {
    if (results[i]) return;
    try {
      step(*files_[i]);
    } catch (const std::exception& error) {
      results[i] = error.what();
    }
  };
  // Everything written, then one syncfs for each file system the batch
  // writes to; where a file system cannot, each of its files on its own.
  std::vector<dev_t> synced, unsynced;
  for (std::size_t i = 0; i < files_.size(); ++i) attempt(i, [](OutputFile& file) { file.Flush(); });
  for (std::size_t i = 0; i < files_.size(); ++i) {
    attempt(i, [&](OutputFile& file) {
      if (file.target_.empty()) return;
      const int fd = static_cast<int>(file.handle_);
      struct stat info {};
      if (::fstat(fd, &info) != 0) throw SystemError(file.name_);
      const auto among = [&](const std::vector<dev_t>& devices) {
        return std::find(devices.begin(), devices.end(), info.st_dev) != devices.end();
      };
      if (among(synced)) return;
      if (!among(unsynced)) {
        if (::syncfs(fd) == 0) {
          synced.push_back(info.st_dev);
          return;
        }
        unsynced.push_back(info.st_dev);
      }
      if (::fsync(fd) != 0) throw SystemError(file.name_);
    });
  }
  std::vector<Path> folders;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    attempt(i, [&](OutputFile& file) {
      Path folder = file.Place();
      if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(std::move(folder));
      }
    });
  }
  files_.clear();
  for (const Path& folder : folders) SyncFolder(folder);
  return results;
}

}  // namespace fanjian::platform
