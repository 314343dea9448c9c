// The conversion command that the window runs at Ctrl+T: find the table,
// load it afresh, convert the text.
#pragma once

#include "engine/code_page.h"

#include <optional>
#include <string>
#include <string_view>

namespace fanjian {

struct CommandResult {
  // Set when there is no table; the text is then empty and unused.
  std::optional<std::string> missing_table_message;
  WideString text;
};

// Loads the table of `executable_folder` (or of the other table folders)
// afresh and converts `text` with it. Throws EFOpenError when the table is
// there but cannot be opened, EReadError when it cannot be read to its end,
// std::runtime_error when the code page library fails, std::bad_alloc when
// memory runs out.
CommandResult RunConversionCommand(const std::string& executable_folder, std::u16string_view text);

}  // namespace fanjian
