// A regular file opened read-only, as each system gives it to
// ReadRegularFile (read_regular_file.cpp, the one rule for both): its stamp,
// and reads at an offset. posix/ and windows/ each implement it.
#pragma once

#include "platform/file_system.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace fanjian::platform {

// A file's stamp, to tell whether it changed: its size, the times of its
// last change of content and of state, in the file system's own units
// (POSIX: seconds and nanoseconds; Windows: 100-nanosecond ticks), and which
// file it is. Only ever compared with another stamp, never with the clock.
struct FileStamp {
  std::uint64_t size = 0;
  std::array<std::int64_t, 2> modified{};
  std::array<std::int64_t, 2> changed{};
  std::uint64_t volume = 0;
  std::uint64_t id = 0;

  bool operator==(const FileStamp&) const = default;
};

class RegularFile {
 public:
  virtual ~RegularFile() = default;
  // The stamp as it is now. Throws EReadError naming the file.
  virtual FileStamp Stamp() const = 0;
  // Reads at most `count` bytes at `offset` into `into`: how many it read,
  // 0 at the file's end. Throws EReadError naming the file.
  virtual std::size_t ReadAt(char* into, std::size_t count, std::uint64_t offset) const = 0;
};

// Opens `path` read-only at once, never blocking on what is no regular file
// (FIFO, device, socket). Throws EFOpenError when it cannot be opened or is
// no regular file, EReadError when the system cannot tell its stamp.
std::unique_ptr<RegularFile> OpenRegularFile(const Path& path);

}  // namespace fanjian::platform
