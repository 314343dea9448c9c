/*
 * Finds the conversion table by probing an ordered list of folders, the executable's first.
 * TablePath picks the spelling within one folder, IsThere decides whether that candidate ends the
 * search, and LocateTable returns either a path or a message, never both. OtherTableFolders
 * supplies the later folders, and the remaining functions word the result for the user. Folder
 * paths handed to the search must end in a separator, because file names are appended to them as
 * plain text.
 */
#include "app/table_locator.h"

#include "platform/file_system.h"
#include "platform/messages.h"

#include <algorithm>
#include <stdexcept>

namespace fanjian {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

// A missing entry or a folder is no table; anything else is tried.
bool IsThere(const platform::Path& path) {
  const platform::EntryState state = platform::ProbeEntry(path);
  // An unreachable entry stops the search here, so a later folder's table does not silently take
  // its place.
  return state == platform::EntryState::kPresent || state == platform::EntryState::kUnreachable;
}

std::string MissingMessage(const platform::Path& path) { return platform::PathText(path) + " 文件不存在！"; }

// The folder's entry of that name: the folder ends in its separator.
platform::Path InFolder(const platform::Path& folder, std::string_view name) {
  // += adds no separator, unlike /: "/opt/x" would become "/opt/xBig5_GB.txt".
  return platform::Path(folder) += platform::PathFromText(std::string(name));
}

}  // namespace

platform::Path TablePath(const platform::Path& folder) {
  platform::Path exact = InFolder(folder, kTableFileName);
  if (platform::EntryExists(exact)) return exact;

  std::vector<platform::FolderEntry> entries;
  try {
    entries = platform::ListFolder(folder);
  } catch (const std::runtime_error&) {
    return exact;  // a folder that cannot be listed shows no other spelling
  }
  std::string best;
  for (const platform::FolderEntry& entry : entries) {
    // Keeping the smallest name makes the choice independent of the listing's order: "BIG5_GB.TXT"
    // wins over "big5_gb.txt".
    if (EqualsIgnoringAsciiCase(entry.name, kTableFileName) && (best.empty() || entry.name < best)) best = entry.name;
  }
  return best.empty() ? exact : InFolder(folder, best);
}

TableLocation LocateTable(const platform::Path& executable_folder, const std::vector<platform::Path>& other_folders) {
  platform::Path path = TablePath(executable_folder);
  if (IsThere(path)) return {path, {}};
  for (const platform::Path& folder : other_folders) {
    platform::Path other = TablePath(folder);
    if (IsThere(other)) return {other, {}};
  }
  // Built from the exact file name in the executable's folder, whichever folders were tried after
  // it.
  return {{}, MissingMessage(InFolder(executable_folder, kTableFileName))};
}

TableLocation LocateTable(const platform::Path& executable_folder) {
  return LocateTable(executable_folder, OtherTableFolders());
}

TableLocation LocateNamedTable(const platform::Path& path) {
  // The path is taken as spelled; no other letter case is tried and no other folder is searched.
  if (IsThere(path)) return {path, {}};
  return {{}, MissingMessage(path)};
}

std::vector<platform::Path> OtherTableFolders() {
  // The order here is the search order, and the first table found wins.
  std::vector<platform::Path> bases = {platform::UserConfigFolder(), platform::UserDataFolder(),
                                       platform::InstalledDataFolder()};
  for (platform::Path& folder : platform::SystemDataFolders()) bases.push_back(std::move(folder));

  std::vector<platform::Path> folders;
  for (const platform::Path& base : bases) {
    // An empty base means the system has no such folder; joined anyway, it would give a path
    // relative to the current directory.
    if (base.empty()) continue;
    // Normalized so that duplicates compare equal as text: "/usr/share" and "/usr/share/" both
    // give "/usr/share/fanjian/".
    platform::Path folder = (base / "fanjian").lexically_normal() += platform::kPathSeparators[0];
    const auto same = [&](const platform::Path& other) { return other.native() == folder.native(); };
    if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back(std::move(folder));
  }
  return folders;
}

std::string ShownUserTableFolder() {
  const platform::Path config_folder = platform::UserConfigFolder();
  if (config_folder.empty()) return "~/.config/fanjian";
  const platform::Path home = platform::HomeFolder();
  const std::string text = platform::PathText(config_folder / "fanjian");
  std::string home_text = home.empty() ? std::string() : platform::PathText(home);
  // The closing slash keeps the match to whole folder names: with home "/home/u",
  // "/home/u2/fanjian" must not be shortened, while "/home/u/.config/fanjian" becomes
  // "~/.config/fanjian".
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
