// The conversion command that the windows run at Ctrl+T: find the table,
// load it afresh, convert the text. fanjian-convert loads its table the same
// way (LoadTable).
#pragma once

#include "app/table_locator.h"
#include "text/code_page.h"
#include "engine/hashed_string_list.h"
#include "platform/file_system.h"

#include <optional>
#include <string>
#include <string_view>

namespace fanjian {

struct CommandResult {
  // Set when there is no table; the text is then empty and unused.
  std::optional<std::string> missing_table_message;
  WideString text;
  // False when the conversion changed nothing: the box is then left as it
  // is, so that its caret, selection and undo stay.
  bool changed = false;
};

// Loads the table at `location` into `table`. The missing-table message when
// there is none; throws as RunConversionCommand does when it cannot be read.
std::optional<std::string> LoadTable(const TableLocation& location, THashedStringList& table);

// Loads the table of `executable_folder` (or of the other table folders)
// afresh and converts `text` with it. Throws EFOpenError when the table is
// there but cannot be opened, EReadError when it cannot be read to its end,
// std::runtime_error when the code page library fails, std::bad_alloc when
// memory runs out.
CommandResult RunConversionCommand(const platform::Path& executable_folder, std::u16string_view text);

}  // namespace fanjian
