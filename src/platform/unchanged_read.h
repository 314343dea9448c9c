// When a table's read counts: the one rule for both systems' ReadRegularFile.
#pragma once

#include "platform/file_system.h"
#include "platform/messages.h"
#include "platform/system_text.h"

#include <new>
#include <string>

namespace fanjian::platform {

// How often a table that changes while it is read is read.
inline constexpr int kReadAttempts = 5;

// Reads a file until one read leaves its stamp (`stamp()`: its size, times
// of change and id, as the file system keeps them; `before` at the start)
// as it was before the read, and gives that read's text: a rewrite during the read changes the
// stamp, and the file is read again after a pause (`pause(attempt)`). The
// stamp is only compared with itself, never with the clock, so that a file
// dated in the future or by another machine's clock reads at once.
// `read(stamp)` reads the text of the file that has that stamp. Throws
// EReadError naming the file when it keeps changing or memory runs out.
template <class Stamp, class StampNow, class Read, class Pause>
std::string ReadUnchanged(const Path& path, Stamp before, StampNow stamp, Read read, Pause pause) {
  for (int attempt = 1;; ++attempt) {
    std::string text;
    try {
      text = read(before);
    } catch (const std::bad_alloc&) {
      ThrowReadError(path, Translate("Out of memory"));
    }
    const Stamp after = stamp();
    if (after == before) return text;
    if (attempt == kReadAttempts) ThrowReadError(path, Translate("It kept changing while it was read"));
    before = after;
    pause(attempt);
  }
}

}  // namespace fanjian::platform
