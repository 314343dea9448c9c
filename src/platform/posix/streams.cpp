#include "platform/streams.h"

#include "platform/posix/error_text.h"
#include "platform/posix/folder_file.h"
#include "platform/posix/new_file.h"
#include "platform/posix/output_target.h"
#include "platform/posix/temporaries.h"
#include "platform/messages.h"
#include "platform/system_text.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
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

bool IsStandardOutput(const struct stat& info) {
  struct stat output {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == info.st_dev && output.st_ino == info.st_ino;
}

// "<name>.XXXXXX" for mkostemp, with the name cut so that the whole fits
// the folder's limit on names.
std::string TemporaryPattern(const Path& folder, const std::string& name) {
  long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return TemporaryName(name, limit);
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
    UnpublishPath(temporary.c_str());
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
    : handle_(STDIN_FILENO), owned_(false), closed_(closed.input), name_("standard input") {
  if (!closed_) NoteKind();
}

InputFile::InputFile(const Path& path) : handle_(-1), owned_(true), name_(PathText(path)) {
  handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle_ < 0) throw SystemError(name_);
  NoteKind();
}

void InputFile::NoteKind() {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0 || !S_ISREG(info.st_mode)) return;
  regular_ = true;
  device_ = static_cast<std::uint64_t>(info.st_dev);
  inode_ = static_cast<std::uint64_t>(info.st_ino);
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
  if (closed_ || !regular_) return false;
  // Standard output stays the same file for the whole run: it is asked
  // once, not for each input.
  static const std::optional<std::pair<std::uint64_t, std::uint64_t>> output = [] {
    struct stat info {};
    if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) {
      return std::optional<std::pair<std::uint64_t, std::uint64_t>>();
    }
    return std::optional(std::pair(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)));
  }();
  if (!output || output->first != device_ || output->second != inode_) return false;
  const int fd = static_cast<int>(handle_);
  struct stat input {};
  if (::fstat(fd, &input) != 0) return false;
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  return position >= 0 && position < input.st_size;
}

bool InputFile::Ready() {
  if (closed_ || regular_) return true;  // the next read fails at once, or does not wait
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
      PublishPath(temporary_.c_str());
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
    CopyAttributes(AttributeSource{file.c_str(), -1}, fd, name_, warnings_);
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
    PublishPath(temporary_.c_str());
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
  UnpublishPath(temporary_.c_str());
  temporary_.clear();
  return folder;
}

namespace {

// Files of a batch may be held open as many as the program's limit allows
// (raised to the system's, where the program may): each FolderFile holds
// one descriptor, and as many again wait to be closed.
std::size_t MostBatchFiles() {
  constexpr rlim_t kWanted = 16384;
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return OutputBatch::kMostOutputFiles;
  if (limit.rlim_cur < kWanted && limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = std::min<rlim_t>(kWanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  const rlim_t room = limit.rlim_cur > 512 ? (limit.rlim_cur - 256) / 2 : 64;
  return static_cast<std::size_t>(std::min<rlim_t>(room, 4096));
}

}  // namespace

OutputBatch::OutputBatch() {
  static const std::size_t most = MostBatchFiles();
  most_files_ = most;
}

void OutputBatch::Add(std::unique_ptr<OutputFile> file) {
  bytes_ += file->buffer_.size();
  ++output_files_;
  entries_.push_back({std::move(file), nullptr});
}

void OutputBatch::Add(std::unique_ptr<FolderFile> file) {
  bytes_ += file->held_->written;
  entries_.push_back({nullptr, std::move(file)});
}

bool OutputBatch::Full() const {
  constexpr std::size_t kMostBytes = 16 << 20;
  return entries_.size() >= most_files_ || output_files_ >= kMostOutputFiles || bytes_ >= kMostBytes;
}

std::vector<std::optional<std::string>> OutputBatch::Commit() {
  std::vector<std::optional<std::string>> results(entries_.size());
  const auto attempt = [&](std::size_t i, auto&& step) {
    if (results[i]) return;
    try {
      step(entries_[i]);
    } catch (const std::exception& error) {
      results[i] = error.what();
    }
  };
  // The files of a walked folder, by folder.
  std::vector<std::vector<std::size_t>> by_folder;
  {
    std::vector<const HeldFolder*> folders;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!entries_[i].in_folder) continue;
      const HeldFolder* folder = entries_[i].in_folder->held_->folder.get();
      const auto place = static_cast<std::size_t>(std::find(folders.begin(), folders.end(), folder) - folders.begin());
      if (place == folders.size()) {
        folders.push_back(folder);
        by_folder.emplace_back();
      }
      by_folder[place].push_back(i);
    }
  }
  // Everything written: the files of walked folders that wait are made,
  // folders side by side.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    attempt(i, [](Entry& entry) {
      if (entry.output) entry.output->Flush();
    });
  }
  RunByFolder(by_folder, [&](std::size_t i) {
    attempt(i, [](Entry& entry) {
      FolderFile::Held& held = *entry.in_folder->held_;
      if (held.named) return;
      std::vector<std::string> none;  // a file with attributes was made at once
      held.Make(held.pending, entry.in_folder->name_, none);
      std::string().swap(held.pending);
    });
  });
  // Then one syncfs for each file system the batch writes to; where a file
  // system cannot, each of its files on its own.
  std::vector<dev_t> synced, unsynced;
  const auto among = [](const std::vector<dev_t>& devices, dev_t device) {
    return std::find(devices.begin(), devices.end(), device) != devices.end();
  };
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    attempt(i, [&](Entry& entry) {
      int fd;
      dev_t device;
      if (entry.output) {
        OutputFile& file = *entry.output;
        if (file.target_.empty()) return;
        fd = static_cast<int>(file.handle_);
        struct stat info {};
        if (::fstat(fd, &info) != 0) throw SystemError(file.name_);
        device = info.st_dev;
      } else {
        fd = entry.in_folder->held_->folder->fd;
        device = entry.in_folder->held_->folder->info.st_dev;
      }
      if (among(synced, device)) return;
      if (!among(unsynced, device)) {
        if (::syncfs(fd) == 0) {
          synced.push_back(device);
          return;
        }
        unsynced.push_back(device);
      }
      if (entry.output) {
        if (::fsync(fd) != 0) throw SystemError(entry.output->name_);
      } else {
        SyncTemporary(*entry.in_folder->held_, entry.in_folder->name_);
      }
    });
  }
  // Only now, with every content durable, the renames: those of walked
  // folders side by side.
  std::vector<Path> folders;
  std::vector<std::shared_ptr<HeldFolder>> held_folders;
  std::vector<int> replaced;
  {
    TerminatingSignalsBlocked blocked;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      attempt(i, [&](Entry& entry) {
        if (!entry.output) return;
        Path folder = entry.output->Place();
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
          folders.push_back(std::move(folder));
        }
      });
    }
    RunByFolder(by_folder, [&](std::size_t i) {
      attempt(i, [](Entry& entry) { entry.in_folder->held_->Place(entry.in_folder->name_); });
    });
    for (const std::vector<std::size_t>& group : by_folder) {
      for (std::size_t i : group) {
        if (results[i]) continue;
        FolderFile::Held& held = *entries_[i].in_folder->held_;
        if (held_folders.empty() || held_folders.back() != held.folder) held_folders.push_back(held.folder);
        replaced.push_back(held.fd);
        held.fd = -1;
      }
    }
  }
  CloseInBackground(replaced);
  entries_.clear();
  output_files_ = bytes_ = 0;
  for (const Path& folder : folders) SyncFolder(folder);
  for (const std::shared_ptr<HeldFolder>& folder : held_folders) {
    if (::fsync(folder->fd) != 0 && errno != EINVAL && errno != EROFS) throw SystemError(FullPathText(folder->path));
  }
  return results;
}

}  // namespace fanjian::platform
