#include "platform/streams.h"

#include "platform/windows/console.h"
#include "platform/windows/handle.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <stdexcept>

namespace fanjian::platform {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

std::runtime_error SystemError(const std::string& what, DWORD error = ::GetLastError()) {
  return std::runtime_error(what + ": " + SystemErrorText(error));
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Writes all of `bytes` to `file`; throws with `what` on failure.
void WriteAll(HANDLE file, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), piece, &written, nullptr)) throw SystemError(what);
    if (written == 0) throw SystemError(what, ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
}

// A name beside `path` for the new file: the path and a few random letters.
std::wstring TemporaryName(const std::wstring& path, unsigned attempt) {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  unsigned long long seed = static_cast<unsigned long long>(now.QuadPart) * 6364136223846793005ULL +
                            ::GetCurrentProcessId() * 1442695040888963407ULL + attempt;
  std::wstring name = path + L".";
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    name += L"abcdefghijklmnopqrstuvwxyz0123456789"[(seed >> 33) % 36];
  }
  return name;
}

}  // namespace

InputFile::InputFile()
    : handle_(FromHandle(::GetStdHandle(STD_INPUT_HANDLE))), owned_(false), name_("standard input") {}

InputFile::InputFile(const Path& path) : handle_(-1), owned_(true), name_(PathText(path)) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw SystemError(name_);
  handle_ = FromHandle(file);
}

InputFile::~InputFile() {
  if (owned_) ::CloseHandle(AsHandle(handle_));
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  HANDLE file = AsHandle(handle_);
  if (file == nullptr) throw SystemError(name_, ERROR_INVALID_HANDLE);  // started without one
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::ReadFile(file, buffer, wanted, &got, nullptr)) return got;
  const DWORD error = ::GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer has closed its end
  throw SystemError(name_, error);
}

void StdoutSink::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void StdoutSink::Flush() {
  // A console takes whole characters only; the start of a cut one waits.
  buffer_.erase(0, WriteStandard(STD_OUTPUT_HANDLE, buffer_, "standard output"));
}

ReplacingFile::ReplacingFile(const Path& path) : path_(path) {
  for (unsigned attempt = 0;; ++attempt) {
    std::wstring name = TemporaryName(path_.native(), attempt);
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = FromHandle(file);
      temporary_ = name;
      return;
    }
    const DWORD error = ::GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
      throw SystemError(PathText(path_), error);
    }
  }
}

ReplacingFile::~ReplacingFile() {
  if (handle_ != -1) {
    ::CloseHandle(AsHandle(handle_));
    ::DeleteFileW(temporary_.c_str());
  }
}

void ReplacingFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void ReplacingFile::Flush() {
  WriteAll(AsHandle(handle_), buffer_, PathText(path_));
  buffer_.clear();
}

void ReplacingFile::Commit() {
  Flush();
  Handle file(AsHandle(handle_));
  handle_ = -1;
  if (!::FlushFileBuffers(file.get()) || !file.Close() ||
      !::MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    file.Close();
    ::DeleteFileW(temporary_.c_str());
    throw SystemError(PathText(path_), error);
  }
}

}  // namespace fanjian::platform
