// When a table's read counts, for both systems: a read counts when it leaves
// the file's stamp as it was before it. A rewrite during the read changes
// the stamp, and the file is read again after a pause. The stamp is only
// compared with itself, never with the clock, so that a file dated in the
// future or by another machine's clock reads at once.
#include "platform/file_system.h"

#include "platform/messages.h"
#include "platform/regular_file.h"
#include "platform/system_text.h"
#include "platform/text_end.h"

#include <chrono>
#include <new>
#include <thread>

namespace fanjian::platform {
namespace {

// How often a table that changes while it is read is read.
constexpr int kReadAttempts = 5;

}  // namespace

std::string ReadRegularFile(const Path& path) {
  const std::unique_ptr<RegularFile> file = OpenRegularFile(path);
  FileStamp before = file->Stamp();
  for (int attempt = 1;; ++attempt) {
    std::string text;
    try {
      text = ReadTextOf(static_cast<std::size_t>(before.size), [&](char* into, std::size_t count, std::size_t offset) {
        return file->ReadAt(into, count, offset);
      });
    } catch (const std::bad_alloc&) {
      ThrowReadError(path, Translate("Out of memory"));
    }
    const FileStamp after = file->Stamp();
    if (after == before) return text;
    if (attempt == kReadAttempts) ThrowReadError(path, Translate("It kept changing while it was read"));
    before = after;
    std::this_thread::sleep_for(std::chrono::milliseconds(30 * attempt));
  }
}

}  // namespace fanjian::platform
