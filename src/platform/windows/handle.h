// A Windows file handle that is closed when it goes out of scope, the two
// ways the program opens an existing file, and which file a handle is.
#pragma once

#include <windows.h>

namespace fanjian::platform {

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Closes the handle now; false when the system reports an error.
  bool Close() {
    if (!valid()) return true;
    const bool closed = ::CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

// Opens a file to read it, shared with other readers and writers (an editor
// holding the file open); one that holds it without sharing makes it fail.
inline HANDLE OpenToRead(const wchar_t* path) {
  return ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Opens what `path` leads to (a file or a folder, through links) only to ask
// about it.
inline HANDLE OpenToQuery(const wchar_t* path) {
  return ::CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// True when both handles are open on the same disk file, however each was
// named (the same volume and file id).
bool SameDiskFile(HANDLE a, HANDLE b);

}  // namespace fanjian::platform
