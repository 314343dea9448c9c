/*
 * Words file errors from a full path and a reason; the reason goes in as given, so a system text
 * has to pass through TrimSystemText beforehand.
 */
#include "platform/system_text.h"

#include "platform/errors.h"
#include "platform/messages.h"

namespace fanjian::platform {

std::string TrimSystemText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Unsigned, because where char is signed the bytes of UTF-8 text from 0x80 up would be
    // negative and be cut as control characters. "Denied.\r\n" loses three bytes and gives
    // "Denied"; a text of nothing but such bytes gives an empty string.
    auto byte = static_cast<unsigned char>(text[end - 1]);
    if (byte > ' ' && byte != '.' && byte != 0x7F) break;
    --end;
  }
  return std::string(text.substr(0, end));
}

void ThrowOpenError(const Path& path, const std::string& reason) {
  throw EFOpenError(Format("Cannot open file \"{1}\". {2}", {FullPathText(path), reason}));
}

void ThrowReadError(const Path& path, const std::string& reason) {
  throw EReadError(Format("Cannot read file \"{1}\". {2}", {FullPathText(path), reason}));
}

std::string OutputFolderMessage(const std::string& name, const Path& folder, FolderFault fault,
                                const std::string& reason) {
  const std::string shown = FullPathText(folder);
  switch (fault) {
    case FolderFault::kMissing:
      return name + ": " + shown + ": " + Translate("no such folder");
    case FolderFault::kNotAFolder:
      return name + ": " + shown + ": " + Translate("not a folder");
    // Leaves the switch for the return at the end, the only one that uses `reason`.
    case FolderFault::kNotWritable:
      break;
  }
  return name + ": " + Format("cannot write in the folder {1}: {2}", {shown, reason});
}

}  // namespace fanjian::platform
