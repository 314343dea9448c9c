/*
 * Carries extended attributes over from one file to another open one, and builds names for
 * temporary files. CopyAttributes lists the source's attribute names, then reads each value and
 * sets it on the new descriptor. Names and values are read alike: ask for the size, read, and
 * start again if the data outgrew the buffer. TemporaryName makes a pattern whose last six
 * characters FillRandomName then overwrites, drawing on one generator state shared by all threads.
 */
#include "platform/posix/new_file.h"

#include "platform/posix/error_text.h"
#include "platform/messages.h"

#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace fanjian::platform {
namespace {

// The path wins where both are set; the descriptor counts only when the path is null.
ssize_t ListAttributes(const AttributeSource& file, char* names, std::size_t size) {
  return file.path ? ::listxattr(file.path, names, size) : ::flistxattr(file.fd, names, size);
}

ssize_t GetAttribute(const AttributeSource& file, const char* attribute, char* value, std::size_t size) {
  return file.path ? ::getxattr(file.path, attribute, value, size) : ::fgetxattr(file.fd, attribute, value, size);
}

// The names of a file's extended attributes (its access control list
// among them, as system.posix_acl_access); empty where it has none or the
// file system keeps none.
std::vector<std::string> AttributeNames(const AttributeSource& file) {
  std::string names;
  for (;;) {
    const ssize_t size = ListAttributes(file, nullptr, 0);
    if (size <= 0) return {};
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ListAttributes(file, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return {};  // ERANGE: it grew meanwhile
  }
  std::vector<std::string> list;
  // Each name ends in a null byte: "user.a\0user.b\0" gives two entries, and start then equals the
  // size, 14, which ends the loop.
  for (std::size_t start = 0; start < names.size();) {
    const std::size_t end = names.find('\0', start);
    list.emplace_back(names, start, (end == std::string::npos ? names.size() : end) - start);
    start = end == std::string::npos ? names.size() : end + 1;
  }
  return list;
}

// One extended attribute's value; false (errno set) when it cannot be read.
bool AttributeValue(const AttributeSource& file, const std::string& attribute, std::string& value) {
  for (;;) {
    const ssize_t size = GetAttribute(file, attribute.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = GetAttribute(file, attribute.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

}  // namespace

// A null buffer of size 0 asks for the list's length alone; a failure, -1, counts as none.
bool HasAttributes(const AttributeSource& file) { return ListAttributes(file, nullptr, 0) > 0; }

void CopyAttributes(const AttributeSource& from, int fd, const std::string& name, std::vector<std::string>& warnings) {
  constexpr std::string_view kAccessList = "system.posix_acl_access";
  for (const std::string& attribute : AttributeNames(from)) {
    if (attribute == "security.capability") continue;
    std::string value;
    if (AttributeValue(from, attribute, value) &&
        ::fsetxattr(fd, attribute.c_str(), value.data(), value.size(), 0) == 0) {
      continue;
    }
    // Saved at once, since building the message may change errno; it comes from the read or the
    // set, whichever failed.
    const int error = errno;
    if (attribute == kAccessList) {
      throw std::runtime_error(name + ": " + Format("cannot give the new file its access control list: {1}", {ErrorText(error)}));
    }
    warnings.push_back(name + ": " + Format("its extended attribute {1} is not kept: {2}", {attribute, ErrorText(error)}));
  }
}

std::string TemporaryName(std::string name, long name_limit) {
  constexpr std::string_view kSuffix = ".XXXXXX";
  if (name_limit <= 0) name_limit = 255;
  const auto limit = static_cast<std::size_t>(name_limit);
  // With a limit of 255, 248 bytes are left for the name; a limit of 7 or less leaves none, and
  // the result is the suffix alone.
  const std::size_t room = limit > kSuffix.size() ? limit - kSuffix.size() : 0;
  if (name.size() > room) {
    // name[cut] is the first byte dropped. If it continues a character, the cut moves back to that
    // character's first byte: a three-byte character starting at 247 is dropped whole, leaving 247
    // bytes.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name.append(kSuffix);
}

void FillRandomName(std::string& pattern) {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Seeded once from the system's randomness, then a generator of its own:
  // a run that makes thousands of temporary files asks the system once.
  static std::atomic<std::uint64_t> state = [] {
    std::uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
      timespec now {};
      ::clock_gettime(CLOCK_REALTIME, &now);
      // Without system randomness at hand, the clock's nanoseconds fill the low half and the
      // process id the high half, so processes starting together still differ.
      seed = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
    }
    return seed;
  }();
  // splitmix64, safe on several threads
  std::uint64_t random = state.fetch_add(0x9E3779B97F4A7C15ULL) + 0x9E3779B97F4A7C15ULL;
  random = (random ^ (random >> 30)) * 0xBF58476D1CE4E5B9ULL;
  random = (random ^ (random >> 27)) * 0x94D049BB133111EBULL;
  random ^= random >> 31;
  for (std::size_t i = 0; i < 6; ++i) {
    // The pattern needs at least six characters, or the index wraps below zero. The remainder
    // picks one of 62 letters: 64 gives index 2, "c".
    pattern[pattern.size() - 6 + i] = kLetters[(random >> (8 * i)) % kLetters.size()];
  }
}

}  // namespace fanjian::platform
