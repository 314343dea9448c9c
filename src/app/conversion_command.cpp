#include "app/conversion_command.h"

#include "engine/hashed_string_list.h"
#include "app/table_locator.h"
#include "engine/unicode_converter.h"

namespace fanjian {

CommandResult RunConversionCommand(const std::string& executable_folder, std::u16string_view text) {
  const TableLocation table_location = LocateTable(executable_folder);
  if (!table_location.found()) return {table_location.missing_message, {}};
  THashedStringList table;
  table.LoadFromFile(table_location.path);
  return {std::nullopt, UnicodeConverter::ConvertAll(text, table)};
}

}  // namespace fanjian
