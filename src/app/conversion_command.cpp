/*
 * Looks the table up first and converts only once it is loaded, so a missing table comes back as a
 * message with an empty text.
 */
#include "app/conversion_command.h"

#include "engine/unicode_converter.h"

namespace fanjian {

std::optional<std::string> LoadTable(const TableLocation& location, THashedStringList& table) {
  if (!location.found()) return location.missing_message;
  table.LoadFromFile(location.path);
  return std::nullopt;
}

CommandResult RunConversionCommand(const platform::Path& executable_folder, std::u16string_view text) {
  THashedStringList table;
  if (auto missing = LoadTable(LocateTable(executable_folder), table)) return {std::move(missing), {}, false};
  CommandResult result{std::nullopt, UnicodeConverter::ConvertAll(text, table), false};
  // Compares the whole texts, so replacing characters with themselves counts as no change.
  result.changed = result.text != text;
  return result;
}

}  // namespace fanjian
