/*
 * Sends text by one of two routes, chosen in WriteText by whether GetConsoleMode accepts the
 * handle. The console route holds back a cut final sequence, converts the rest and writes it in
 * pieces; the other passes the bytes on unchanged. Both loop until nothing is left, since one call
 * may take only part, and turn a failure into an exception.
 */
#include "platform/windows/console.h"

#include "platform/windows/error_text.h"
#include "platform/windows/utf16_text.h"

#include <stdexcept>

namespace fanjian::platform {
namespace {

constexpr std::size_t kConsolePiece = 8192;  // code units per WriteConsoleW

[[noreturn]] void ThrowWriteError(const std::string& name) {
  throw std::runtime_error(name + ": " + SystemErrorText(::GetLastError()));
}

// The length of the longest prefix of `utf8` that ends with a whole sequence.
std::size_t WholeSequences(std::string_view utf8) {
  // Looks for the last lead byte: text ending in E4 B8 finds E4 at back 2, which needs 3 bytes, so
  // those two are left out.
  for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
    auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? utf8.size() - back : utf8.size();
  }
  // Empty text, or three continuation bytes at the end: nothing is held back.
  return utf8.size();
}

void WriteConsoleText(HANDLE console, std::wstring_view wide, const std::string& name) {
  while (!wide.empty()) {
    std::size_t piece = std::min(wide.size(), kConsolePiece);
    // A surrogate pair split between two calls would not print as one character, so the piece
    // shrinks to 8191.
    if (piece < wide.size() && IS_HIGH_SURROGATE(wide[piece - 1])) --piece;
    DWORD written = 0;
    if (!::WriteConsoleW(console, wide.data(), static_cast<DWORD>(piece), &written, nullptr) || written == 0) {
      ThrowWriteError(name);
    }
    wide.remove_prefix(written);
  }
}

void WriteBytes(HANDLE handle, std::string_view bytes, const std::string& name) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), piece, &written, nullptr)) ThrowWriteError(name);
    // Success with nothing written would loop forever, and sets no error of its own.
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      ThrowWriteError(name);
    }
    bytes.remove_prefix(written);
  }
}

}  // namespace

std::size_t WriteStandard(DWORD which, std::string_view utf8, const std::string& name) {
  return WriteText(::GetStdHandle(which), utf8, name);
}

std::size_t WriteText(HANDLE handle, std::string_view utf8, const std::string& name) {
  if (handle == nullptr) {  // the program was started without this handle
    ::SetLastError(ERROR_INVALID_HANDLE);
    ThrowWriteError(name);
  }
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    WriteBytes(handle, utf8, name);
    return utf8.size();
  }
  const std::size_t whole = WholeSequences(utf8);
  WriteConsoleText(handle, WideFromUtf8(utf8.substr(0, whole)), name);
  // Counted in UTF-8 bytes, not UTF-16 units, so the caller can erase that many from its buffer.
  return whole;
}

}  // namespace fanjian::platform
