/*
 * Walks the dropped items once, in the constructor, and keeps the files found and the walk's
 * failures. Question and Convert both use that stored list, so the number asked about is the
 * number tried. Convert sends each file through one FileConverter and joins the walk's failures
 * with the refusals it hears into one report.
 */
#include "app/drop_conversion.h"

#include "app/conversion_command.h"
#include "app/file_conversion.h"
#include "app/file_converter.h"
#include "app/window_texts.h"
#include "engine/piece_stream.h"

#include <initializer_list>
#include <sstream>

namespace fanjian {
namespace {

std::u16string Number(std::size_t value) {
  const std::string digits = std::to_string(value);
  // Decimal digits are ASCII, so widening each char gives the right UTF-16 unit.
  return std::u16string(digits.begin(), digits.end());
}

// How many refusals the report shows by name.
constexpr std::size_t kShownRefusals = 5;

// The converter's message lines, without the program's name before each.
std::vector<std::string> MessageLines(const std::string& messages) {
  std::vector<std::string> lines;
  std::istringstream in(messages);
  for (std::string line; std::getline(in, line);) {
    // A line without the prefix is kept whole.
    if (line.starts_with(kMessagePrefix)) line.erase(0, std::string_view(kMessagePrefix).size());
    lines.push_back(std::move(line));
  }
  return lines;
}

std::u16string ReportText(const FileCounts& counts, const std::vector<std::string>& refusals) {
  std::u16string text;
  const auto add = [&text](std::initializer_list<std::u16string_view> pieces) {
    for (std::u16string_view piece : pieces) text += piece;
  };
  add({u"已转换 ", Number(counts.converted), u" 个文件，", Number(counts.unchanged), u" 个没有变化，",
       Number(counts.refused), u" 个被拒绝"});
  if (counts.skipped > 0) add({u"，", Number(counts.skipped), u" 个不是文本，跳过"});
  add({u"。"});
  if (refusals.empty()) return text;
  add({u"\n没有转换："});
  for (std::size_t i = 0; i < refusals.size() && i < kShownRefusals; ++i) add({u"\n", TextFromUtf8(refusals[i])});
  // With 7 refusals, five are named and this line counts the other 2; with exactly 5 it is left
  // out.
  if (refusals.size() > kShownRefusals) add({u"\n……另有 ", Number(refusals.size() - kShownRefusals), u" 项"});
  return text;
}

}  // namespace

DropConversion::DropConversion(const std::vector<platform::Path>& items) {
  std::vector<std::string> arguments;
  arguments.reserve(items.size());
  for (const platform::Path& item : items) arguments.push_back(platform::PathText(item));
  std::ostringstream errors;
  walk_ = WalkArguments(arguments, true, errors);
  walk_failures_ = MessageLines(errors.str());
}

std::u16string DropConversion::Question() const {
  return u"将 " + Number(FileCount()) + u" 个文件的内容繁转简：就地改写，各自保持原来的编码。";
}

DropConversionResult DropConversion::Convert(const platform::Path& executable_folder) const {
  THashedStringList table;
  if (auto missing = LoadTable(LocateTable(executable_folder), table)) return {std::move(missing), {}};
  // The folders that could not be listed come first, as the walk met them.
  std::vector<std::string> refusals = walk_failures_;
  std::ostringstream messages;  // the skipped files' and the kept attributes' lines: not shown
  FileConverter converter(table, DefaultPieceThreads(), std::nullopt, std::nullopt, messages);
  // Set before the first Convert so that no refusal is missed; `refusals` is declared earlier and
  // so outlives the converter that refers to it.
  converter.OnRefusal([&](const std::string& message) { refusals.push_back(message); });
  for (const NamedFile& file : walk_.files) converter.Convert(file.path, file.path, file.in_folder);
  // Files still waiting are put in place here, which can add refusals and change the counts, so
  // the report must be built afterwards.
  converter.Finish();
  return {std::nullopt, ReportText(converter.Counts(), refusals)};
}

}  // namespace fanjian
