#include "app/table_locator.h"

#include "platform/file_system.h"

#include <algorithm>

namespace fanjian {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

// A missing entry or a folder is no table; anything else is tried.
bool IsThere(const std::string& path) {
  const platform::EntryState state = platform::ProbeEntry(platform::PathFromText(path));
  return state == platform::EntryState::kPresent || state == platform::EntryState::kUnreachable;
}

std::string MissingMessage(const std::string& path) { return path + " 文件不存在！"; }

}  // namespace

std::string TablePath(const std::string& folder) {
  std::string exact = folder + std::string(kTableFileName);
  if (platform::EntryExists(platform::PathFromText(exact))) return exact;

  std::string best;
  for (const std::string& name : platform::DirectoryEntryNames(platform::PathFromText(folder))) {
    if (EqualsIgnoringAsciiCase(name, kTableFileName) && (best.empty() || name < best)) best = name;
  }
  return best.empty() ? exact : folder + best;
}

TableLocation LocateTable(const std::string& executable_folder, const std::vector<std::string>& other_folders) {
  std::string path = TablePath(executable_folder);
  if (IsThere(path)) return {path, {}};
  for (const std::string& folder : other_folders) {
    std::string other = TablePath(folder);
    if (IsThere(other)) return {other, {}};
  }
  return {{}, MissingMessage(executable_folder + std::string(kTableFileName))};
}

TableLocation LocateTable(const std::string& executable_folder) {
  return LocateTable(executable_folder, OtherTableFolders());
}

TableLocation LocateNamedTable(const std::string& path) {
  if (IsThere(path)) return {path, {}};
  return {{}, MissingMessage(path)};
}

std::vector<std::string> OtherTableFolders() {
  std::vector<std::string> folders;
  for (const platform::Path& folder : {platform::UserConfigFolder(), platform::SystemDataFolder()}) {
    if (!folder.empty()) folders.push_back(platform::PathText(folder / "fanjian") + platform::kPathSeparators[0]);
  }
  return folders;
}

}  // namespace fanjian
