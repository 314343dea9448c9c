#include "app/table_locator.h"

#include "platform/file_system.h"
#include "platform/messages.h"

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
  std::vector<platform::Path> bases = {platform::UserConfigFolder(), platform::UserDataFolder(),
                                       platform::InstalledDataFolder()};
  for (platform::Path& folder : platform::SystemDataFolders()) bases.push_back(std::move(folder));

  std::vector<std::string> folders;
  for (const platform::Path& base : bases) {
    if (base.empty()) continue;
    std::string folder = platform::PathText((base / "fanjian").lexically_normal()) + platform::kPathSeparators[0];
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
  }
  return folders;
}

std::string ShownUserTableFolder() {
  const platform::Path config_folder = platform::UserConfigFolder();
  if (config_folder.empty()) return "~/.config/fanjian";
  const platform::Path home = platform::HomeFolder();
  const std::string text = platform::PathText(config_folder / "fanjian");
  std::string home_text = home.empty() ? std::string() : platform::PathText(home);
  if (!home_text.empty() && home_text.back() != '/') home_text += '/';  // HOME may end in one
  return !home_text.empty() && text.compare(0, home_text.size(), home_text) == 0 ? "~/" + text.substr(home_text.size())
                                                                                 : text;
}

std::string NoTableMessage() {
  return platform::Format("no {1} next to the program, in {2} or the data folders; make one with fanjian-make-table",
                          {kTableFileName, ShownUserTableFolder()});
}

#ifdef _WIN32
const char kTableSearchHelp[] = N_("The table is the Big5_GB.txt in the folder of this program.\n");
#else
const char kTableSearchHelp[] = N_(
    "The table is the first Big5_GB.txt found in: the folder of this\n"
    "program; $XDG_CONFIG_HOME/fanjian (~/.config/fanjian);\n"
    "$XDG_DATA_HOME/fanjian (~/.local/share/fanjian); the install's own\n"
    "share/fanjian beside its bin folder; each $XDG_DATA_DIRS folder's fanjian\n"
    "(/usr/local/share/fanjian, /usr/share/fanjian). fanjian-make-table writes\n"
    "one into ~/.config/fanjian.\n");
#endif

}  // namespace fanjian
