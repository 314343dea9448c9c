// Converting the contents of a drop's files in place, from the window's
// menu: the files that fanjian-convert -i -r would convert for the same
// items, the box that asks first and the one that reports.
#pragma once

#include "app/file_walk.h"
#include "platform/file_system.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian {

// The short caption of the box that asks before the conversion.
inline constexpr std::u16string_view kDropConversionCaption = u"文件内容繁转简";

// What the window shows when the drop holds no file (only empty folders).
inline constexpr std::u16string_view kNoDroppedFilesText = u"拖放的项中没有文件，没有要转换的。";

struct DropConversionResult {
  // Set when there is no table; nothing was converted.
  std::optional<std::string> missing_table_message;
  // The report: the counts, then the files refused, each with its reason.
  std::u16string report;
};

class DropConversion {
 public:
  // The files of `items` as fanjian-convert -i -r finds them: each file
  // dropped, and each file under a folder dropped, links not followed.
  explicit DropConversion(const std::vector<platform::Path>& items);

  std::size_t FileCount() const { return walk_.files.size(); }

  // What the box that asks says: how many files, converted in place, each
  // keeping its encoding.
  std::u16string Question() const;

  // Loads the table of `executable_folder` (or of the other table folders)
  // afresh, as Ctrl+T does, and converts the files in place as
  // fanjian-convert -i does: a file under a folder that is not text is
  // skipped, one dropped itself refused. Throws as RunConversionCommand does
  // when the table cannot be read.
  DropConversionResult Convert(const platform::Path& executable_folder) const;

 private:
  FileWalk walk_;
  std::vector<std::string> walk_failures_;  // folders that could not be listed, with the reason
};

}  // namespace fanjian
