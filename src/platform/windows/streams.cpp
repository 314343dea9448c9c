#include "platform/streams.h"

#include "platform/system_text.h"
#include "platform/windows/console.h"
#include "platform/windows/handle.h"
#include "platform/windows/system_path.h"
#include "platform/windows/error_text.h"

#include <windows.h>

#include <stdexcept>

namespace fanjian::platform {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;
constexpr std::size_t kMaxNameUnits = 255;  // of one part of a path

std::runtime_error SystemError(const std::string& what, DWORD error = ::GetLastError()) {
  return std::runtime_error(what + ": " + SystemErrorText(error));
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

bool IsOpen(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  ::SetLastError(NO_ERROR);
  return ::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
}

// Marks an open file to be deleted when its last handle closes, or takes the
// mark back. The system then removes a temporary file however the program
// ends: an error, Ctrl+C, a kill.
bool SetDeleteOnClose(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// The file that `path` names once its links are followed: the path itself
// unless it is a link (a reparse point) whose target can be found.
Path ResolveLinks(const Path& path) {
  const std::wstring system = SystemPath(path);
  const DWORD attributes = ::GetFileAttributesW(system.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  Handle file(OpenToQuery(system.c_str()));
  if (!file.valid()) return path;
  std::wstring target(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(file.get(), target.data(), static_cast<DWORD>(target.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return path;
    if (length < target.size()) {
      target.resize(length);
      return Path(target);
    }
    target.resize(length);
  }
}

// Errors that lie in the name given, not in its folder: a character that
// no file name may hold, a name too long.
bool MeansBadName(DWORD error) {
  return error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME || error == ERROR_FILENAME_EXCED_RANGE;
}

// True when another program holds `path` open so that it may be neither
// replaced nor removed (it shares no delete access): an editor, a viewer.
bool HeldByAnotherProgram(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    ::CloseHandle(file);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

std::runtime_error InUseError(const std::string& name) {
  return std::runtime_error(name + ": the file is in use by another program");
}

// OUT's folder cannot take the new file: the message speaks of OUT (`name`)
// and its folder, never of the temporary file, which the user never sees.
std::runtime_error FolderError(const std::string& name, const Path& folder, DWORD error) {
  FolderFault fault = FolderFault::kNotWritable;
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_DIRECTORY) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(folder).c_str());
    const DWORD why = ::GetLastError();
    if (attributes == INVALID_FILE_ATTRIBUTES && (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND)) {
      fault = FolderFault::kMissing;
    } else if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      fault = FolderFault::kNotAFolder;
    }
  }
  return std::runtime_error(OutputFolderMessage(name, folder, fault, SystemErrorText(error)));
}

// "CON", "CONOUT$", also as "\\.\CON" or "CON:": the console.
bool NamesConsole(std::wstring_view name) {
  if (name.starts_with(L"\\\\.\\")) name.remove_prefix(4);
  if (name.ends_with(L':')) name.remove_suffix(1);
  const std::wstring upper(name);
  return _wcsicmp(upper.c_str(), L"CON") == 0 || _wcsicmp(upper.c_str(), L"CONOUT$") == 0;
}

// A device or a pipe written in place. A console is opened as "CONOUT$"
// with read access too: only then does it answer GetConsoleMode and take
// UTF-16 text, and Windows opens "CON" itself for reading and writing at once
// under no name but that one.
HANDLE OpenDevice(const std::wstring& path) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (NamesConsole(path)) {
    HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) return console;
  }
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Puts the finished temporary file in the place of `target`. Over a file
// that is there, ReplaceFileW keeps what is the file's own rather than its
// content: its attributes, its security (owner and ACL), its creation time,
// short name and other streams. Where the file system cannot replace so
// (some network shares), or nothing is there, the temporary file is renamed;
// it was made with the old file's attributes but has the folder's
// permissions. Gives the error, or NO_ERROR.
DWORD PutInPlace(const std::wstring& temporary, const std::wstring& target) {
  if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      return NO_ERROR;
    }
    switch (const DWORD error = ::GetLastError()) {
      case ERROR_FILE_NOT_FOUND:               // removed meanwhile
      case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:  // the old file is gone from its name: the new one takes it
      case ERROR_INVALID_PARAMETER:
      case ERROR_NOT_SUPPORTED:
      case ERROR_INVALID_FUNCTION:
        break;
      default:
        return error;
    }
  }
  if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return NO_ERROR;
  }
  return ::GetLastError();
}

// "<name>.xxxxxx" with random letters, the name cut (never inside a
// surrogate pair) so that the whole fits the limit on a part of a path.
std::wstring TemporaryName(std::wstring name, unsigned attempt) {
  constexpr std::size_t kSuffix = 7;
  if (name.size() > kMaxNameUnits - kSuffix) {
    std::size_t cut = kMaxNameUnits - kSuffix;
    if (IS_LOW_SURROGATE(name[cut])) --cut;
    name.resize(cut);
  }
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  unsigned long long seed = static_cast<unsigned long long>(now.QuadPart) * 6364136223846793005ULL +
                            ::GetCurrentProcessId() * 1442695040888963407ULL + attempt;
  name += L'.';
  for (std::size_t i = 1; i < kSuffix; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    name += L"abcdefghijklmnopqrstuvwxyz0123456789"[(seed >> 33) % 36];
  }
  return name;
}

}  // namespace

ClosedStandardStreams GuardStandardStreams() {
  // Windows gives no new file a standard stream's place: telling which are
  // missing is enough.
  return {!IsOpen(::GetStdHandle(STD_INPUT_HANDLE)), !IsOpen(::GetStdHandle(STD_OUTPUT_HANDLE)),
          !IsOpen(::GetStdHandle(STD_ERROR_HANDLE))};
}

InputFile::InputFile(const ClosedStandardStreams& closed)
    : handle_(FromHandle(::GetStdHandle(STD_INPUT_HANDLE))),
      owned_(false),
      closed_(closed.input),
      name_("standard input") {}

InputFile::InputFile(const Path& path) : handle_(-1), owned_(true), name_(PathText(path)) {
  HANDLE file = OpenToRead(SystemPath(path).c_str());
  if (file == INVALID_HANDLE_VALUE) throw SystemError(name_);
  handle_ = FromHandle(file);
}

InputFile::~InputFile() {
  if (owned_) ::CloseHandle(AsHandle(handle_));
}

std::size_t InputFile::Read(std::span<char> buffer) {
  if (closed_) throw SystemError(name_, ERROR_INVALID_HANDLE);
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  if (::ReadFile(AsHandle(handle_), buffer.data(), wanted, &got, nullptr)) {
    // A console gives a line at a time; one that begins with Ctrl+Z ends
    // the input, as for every Windows program.
    DWORD mode = 0;
    if (got > 0 && buffer[0] == '\x1A' && ::GetConsoleMode(AsHandle(handle_), &mode)) return 0;
    return got;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer has closed its end
  throw SystemError(name_, error);
}

bool InputFile::ReadsStandardOutput() const {
  if (closed_) return false;
  HANDLE input = AsHandle(handle_);
  if (!SameDiskFile(input, ::GetStdHandle(STD_OUTPUT_HANDLE))) return false;
  LARGE_INTEGER position{}, size{};
  return ::SetFilePointerEx(input, LARGE_INTEGER{}, &position, FILE_CURRENT) && ::GetFileSizeEx(input, &size) &&
         position.QuadPart < size.QuadPart;
}

bool InputFile::Ready() {
  if (closed_) return true;  // the next read fails at once
  HANDLE input = AsHandle(handle_);
  if (::GetFileType(input) != FILE_TYPE_PIPE) return true;  // a file, a device, a console
  DWORD available = 0;
  if (::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
  // At its end the read returns at once. A pipe that cannot be asked (Wine's
  // pipes from the Unix side) may make the read wait: what is converted so
  // far goes out first.
  return ::GetLastError() == ERROR_BROKEN_PIPE;
}

void StandardOutput::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void StandardOutput::Flush() {
  if (buffer_.empty()) return;
  if (closed_) throw SystemError("standard output", ERROR_INVALID_HANDLE);
  // A console takes whole characters only; the start of a cut one waits.
  buffer_.erase(0, WriteStandard(STD_OUTPUT_HANDLE, buffer_, "standard output"));
}

OutputFile::OutputFile(const Path& path) : name_(PathText(path)) {
  const std::wstring system = SystemPath(path);
  const DWORD attributes = ::GetFileAttributesW(system.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && MeansBadName(::GetLastError())) throw SystemError(name_);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw SystemError(name_, ERROR_ACCESS_DENIED);  // as Windows says when a folder is opened to write
  }
  if (attributes != INVALID_FILE_ATTRIBUTES || system.starts_with(L"\\\\.\\") || NamesConsole(system)) {
    // A device or a pipe (NUL, CON, \\.\pipe\...) is written in place.
    HANDLE file = OpenDevice(system);
    if (file != INVALID_HANDLE_VALUE && ::GetFileType(file) != FILE_TYPE_DISK) {
      handle_ = FromHandle(file);
      return;
    }
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    // The console's names are no file's: without a console there is
    // nothing to write to.
    else if (NamesConsole(system)) throw std::runtime_error(name_ + ": the program has no console");
  }
  OpenTemporary(ResolveLinks(path));
}

void OutputFile::OpenTemporary(const Path& target) {
  target_ = target;
  // A file that cannot be replaced is refused before anything is written,
  // as Windows' own copy refuses it.
  const std::wstring system = SystemPath(target);
  const DWORD attributes = ::GetFileAttributesW(system.c_str());
  DWORD kept = FILE_ATTRIBUTE_NORMAL;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_READONLY) throw std::runtime_error(name_ + ": the file is read-only");
    if (HeldByAnotherProgram(system)) throw InUseError(name_);
    // The new file starts with the old one's attributes (hidden, system...).
    kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept == 0) kept = FILE_ATTRIBUTE_NORMAL;
  }
  const Path folder = target.has_parent_path() ? target.parent_path() : Path(L".");
  for (unsigned attempt = 0;; ++attempt) {
    const Path name = folder / TemporaryName(target.filename().native(), attempt);
    HANDLE file = ::CreateFileW(SystemPath(name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, kept, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = FromHandle(file);
      temporary_ = name;
      SetDeleteOnClose(file, true);
      return;
    }
    const DWORD error = ::GetLastError();
    if (MeansBadName(error)) throw SystemError(name_, error);  // the name's fault, not the folder's
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
      throw FolderError(name_, folder, error);
    }
  }
}

OutputFile::~OutputFile() {
  if (owned_ && handle_ != -1) ::CloseHandle(AsHandle(handle_));
  if (!temporary_.empty()) ::DeleteFileW(SystemPath(temporary_).c_str());  // where the mark could not be set
}

void OutputFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void OutputFile::Flush() {
  // A console written in place takes whole characters only.
  buffer_.erase(0, WriteText(AsHandle(handle_), buffer_, name_));
}

void OutputFile::Commit() {
  Flush();
  Handle file(AsHandle(handle_));
  handle_ = -1;
  if (temporary_.empty()) {
    if (!file.Close()) throw SystemError(name_);
    return;
  }
  if (!::FlushFileBuffers(file.get()) || !SetDeleteOnClose(file.get(), false) || !file.Close()) {
    throw SystemError(name_);
  }
  // Full paths: Wine's ReplaceFileW cannot replace a name without a folder.
  const std::wstring target = SystemPath(FullPath(target_));
  const DWORD error = PutInPlace(SystemPath(FullPath(temporary_)), target);
  if (error != NO_ERROR) {
    const bool in_use = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                        error == ERROR_USER_MAPPED_FILE || HeldByAnotherProgram(target);
    if (in_use) throw InUseError(name_);
    throw SystemError(name_, error);
  }
  temporary_.clear();
}

// Windows has no sync of a whole volume for a program without
// administrator's rights: each file is committed on its own.
// Windows replaces each file as OutputFile does: FolderFile gives nothing,
// and every file goes that way.
struct FolderFile::Held {};

FolderFile::FolderFile(std::unique_ptr<Held> held, std::string name, std::string bytes)
    : held_(std::move(held)), name_(std::move(name)), bytes_(std::move(bytes)) {}

FolderFile::~FolderFile() = default;

std::unique_ptr<FolderFile> FolderFile::Open(const Path&) { return nullptr; }

void FolderFile::Write(std::string) { throw std::logic_error("FolderFile::Write without a file"); }

OutputBatch::OutputBatch() : most_files_(kMostOutputFiles) {}

void OutputBatch::Add(std::unique_ptr<OutputFile> file) {
  ++output_files_;
  entries_.push_back({std::move(file), nullptr});
}

void OutputBatch::Add(std::unique_ptr<FolderFile> file) { entries_.push_back({nullptr, std::move(file)}); }

bool OutputBatch::Full() const { return entries_.size() >= most_files_; }

std::vector<std::optional<std::string>> OutputBatch::Commit() {
  std::vector<std::optional<std::string>> results(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    try {
      if (entries_[i].output) entries_[i].output->Commit();
    } catch (const std::exception& error) {
      results[i] = error.what();
    }
  }
  entries_.clear();
  output_files_ = bytes_ = 0;
  return results;
}

}  // namespace fanjian::platform
