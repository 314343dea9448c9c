// The table loader and its lookups against a plain model: the lines as the
// text splits them, each name's last line, and the value after its separator.

#include "text/code_page.h"
#include "engine/hashed_string_list.h"
#include "text/table_encoding.h"
#include "fuzz_check.h"

#include <map>

namespace fanjian::fuzz {
namespace {

void CheckLookup(const THashedStringList& table, const std::map<std::string, int>& last_line,
                 std::string_view key) {
  auto found = last_line.find(Upper(key));
  const bool expected = found != last_line.end() && key.find('\0') == std::string_view::npos;
  const int index = table.IndexOfName(key);
  if (!expected) {
    FUZZ_CHECK(index == -1);
    FUZZ_CHECK(table.Values(key).empty());
    return;
  }
  FUZZ_CHECK(index == found->second);
  std::string_view line = table.Strings(index);
  std::size_t separator = ModelSeparator(line);
  FUZZ_CHECK(separator == key.size());
  FUZZ_CHECK(Upper(line.substr(0, separator)) == Upper(key));
  FUZZ_CHECK(table.Values(key) == line.substr(separator + 1));
}

}  // namespace
}  // namespace fanjian::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fanjian;
  using namespace fanjian::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  THashedStringList table;
  table.SetText(std::string(text));

  const std::vector<std::string_view> lines = ModelLines(text);
  FUZZ_CHECK(table.Count() == static_cast<int>(lines.size()));
  std::map<std::string, int> last_line;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(table.Strings(static_cast<int>(i)) == lines[i]);
    std::size_t separator = ModelSeparator(lines[i]);
    FUZZ_CHECK(FindSeparator(lines[i]) == separator);
    if (separator != std::string_view::npos) last_line[Upper(lines[i].substr(0, separator))] = static_cast<int>(i);
  }

  // Every name finds its last line, whatever the case of its letters.
  for (std::string_view line : lines) {
    std::size_t separator = ModelSeparator(line);
    if (separator != std::string_view::npos) CheckLookup(table, last_line, line.substr(0, separator));
  }
  // Keys cut from anywhere in the input, most of them no name at all.
  std::uint64_t random = HashBytes(text);
  for (int i = 0; i < 16 && size > 0; ++i) {
    std::size_t start = NextRandom(random) % size;
    std::size_t length = NextRandom(random) % 12;
    CheckLookup(table, last_line, text.substr(start, length));
  }

  // Now and then the same bytes through a file.
  if (random % 32 == 0) {
    const std::string path = ScratchFolder() + "table.txt";
    WriteSettledFile(path, text);
    THashedStringList loaded;
    if (TableEncodingOf(text) != TableEncoding::kGbk) {
      // A byte order mark, or UTF-8 that is not GBK: the file is read in
      // that encoding, or refused, and never taken as GBK.
      try {
        loaded.LoadFromFile(path);
        FUZZ_CHECK(loaded.Utf8Values());
      } catch (const ETableEncodingError&) {
      }
      return 0;
    }
    loaded.LoadFromFile(path);
    FUZZ_CHECK(!loaded.Utf8Values());
    FUZZ_CHECK(loaded.Count() == table.Count());
    for (int i = 0; i < table.Count(); ++i) FUZZ_CHECK(loaded.Strings(i) == table.Strings(i));
    for (std::string_view line : lines) {
      std::string_view name = line.substr(0, ModelSeparator(line));
      FUZZ_CHECK(loaded.IndexOfName(name) == table.IndexOfName(name));
    }
  }
  return 0;
}
