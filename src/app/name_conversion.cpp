/*
 * Renames one entry to its table-converted name. The last path part is decoded to UTF-16,
 * converted and encoded as UTF-8, then joined to the unchanged parent folder. Having nothing to
 * change counts as success; a refusal is reported and gives false.
 */
#include "app/name_conversion.h"

#include "app/dropped_path.h"
#include "app/file_conversion.h"
#include "engine/unicode_converter.h"
#include "platform/messages.h"
#include "text/utf8.h"

namespace fanjian {

std::optional<std::string> ConvertedName(const std::string& name, const THashedStringList& table) {
  const std::u16string wide = DecodeDroppedPath(name);
  const std::u16string converted = UnicodeConverter::ConvertAll(wide, table);
  // Compared as decoded text, so a GBK name the table leaves alone keeps its bytes instead of
  // being re-encoded.
  if (converted == wide) return std::nullopt;
  std::string bytes;
  AppendUtf8(converted, bytes);
  return bytes;
}

bool RenameToConverted(const platform::Path& path, const THashedStringList& table, bool dry_run, std::ostream& out,
                       std::ostream& errors) {
  const platform::Path name = path.filename();
  // filename() is empty for a path that ends in a separator.
  if (name.empty() || name == "." || name == "..") return true;
  const std::optional<std::string> converted = ConvertedName(platform::PathText(name), table);
  if (!converted) return true;
  const platform::Path target = path.parent_path() / platform::PathFromText(*converted);
  // Shown as UTF-8, a GBK name as it reads.
  std::string shown;
  AppendUtf8(DecodeDroppedPath(platform::PathText(path)), shown);
  const std::string shown_target = platform::PathText(target);
  std::optional<std::string> refused;
  if (dry_run) {
    // A dry run attempts no rename that could be refused, so an occupied target is looked for
    // here.
    if (platform::EntryExists(target)) refused = platform::Format("{1} is there already", {shown_target});
    else out << shown << " -> " << shown_target << "\n";
  } else if (const std::optional<std::string> error = platform::RenameWithoutReplacing(path, target)) {
    refused = *error;
  }
  if (!refused) return true;
  errors << kMessagePrefix << platform::Format("{1}: not renamed to {2}: {3}", {shown, *converted, *refused}) << "\n";
  return false;
}

}  // namespace fanjian
