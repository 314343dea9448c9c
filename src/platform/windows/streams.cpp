#include "platform/streams.h"

#include "platform/windows/console.h"
#include "platform/windows/handle.h"
#include "platform/windows/wide_text.h"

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
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  Handle file(OpenToQuery(path.c_str()));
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
  HANDLE file = OpenToRead(path.c_str());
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
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw SystemError(name_, ERROR_ACCESS_DENIED);  // as Windows says when a folder is opened to write
  }
  if (attributes != INVALID_FILE_ATTRIBUTES || path.native().starts_with(L"\\\\.\\")) {
    // A device or a pipe (NUL, CON, \\.\pipe\...) is written in place.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && ::GetFileType(file) != FILE_TYPE_DISK) {
      handle_ = FromHandle(file);
      return;
    }
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  }
  OpenTemporary(ResolveLinks(path));
}

void OutputFile::OpenTemporary(const Path& target) {
  target_ = target;
  const Path folder = target.has_parent_path() ? target.parent_path() : Path(L".");
  for (unsigned attempt = 0;; ++attempt) {
    const Path name = folder / TemporaryName(target.filename().native(), attempt);
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = FromHandle(file);
      temporary_ = name;
      SetDeleteOnClose(file, true);
      return;
    }
    const DWORD error = ::GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
      throw SystemError("cannot create a temporary file in the folder " + FullPathText(folder), error);
    }
  }
}

OutputFile::~OutputFile() {
  if (owned_ && handle_ != -1) ::CloseHandle(AsHandle(handle_));
  if (!temporary_.empty()) ::DeleteFileW(temporary_.c_str());  // where the mark could not be set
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
  if (!::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw SystemError(name_);
  }
  temporary_.clear();
}

}  // namespace fanjian::platform
