// ExtractFilePath and ExtractFileName with the host's and Windows' separators.
//
// Input: a byte that picks the separators (odd: Windows), then the path.

#include "engine/file_names.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fanjian;
  using namespace fanjian::fuzz;
  if (size == 0) return 0;
  const PathSeparators separators = data[0] & 1 ? kWindowsSeparators : kHostSeparators;
  const std::string_view path(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string_view folder = ExtractFilePath(path, separators);
  const std::string_view name = ExtractFileName(path, separators);
  FUZZ_CHECK(std::string(folder) + std::string(name) == path);
  FUZZ_CHECK(folder.data() == path.data());

  // Separators in the text, as a walk from its start reads it.
  const std::vector<bool> second = separators.double_byte_text ? SecondBytes(path) : std::vector<bool>(path.size());
  auto separates = [&](std::size_t pos) {
    return separators.bytes.find(path[pos]) != std::string_view::npos && !second[pos];
  };
  // The folder is empty or ends in a separator, and the name holds none.
  FUZZ_CHECK(folder.empty() || separates(folder.size() - 1));
  for (std::size_t pos = folder.size(); pos < path.size(); ++pos) FUZZ_CHECK(!separates(pos));

  // Taking the parts apart again changes nothing.
  FUZZ_CHECK(ExtractFilePath(folder, separators) == folder);
  FUZZ_CHECK(ExtractFileName(folder, separators).empty());
  FUZZ_CHECK(ExtractFileName(name, separators) == name);
  FUZZ_CHECK(ExtractFilePath(name, separators).empty());
  return 0;
}
