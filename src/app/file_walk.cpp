/*
 * Turns command-line arguments into flat lists of files and folders. Each argument is expanded to
 * its matches, and a match is either recorded directly or, for a folder in recursive mode, walked
 * depth first. Problems are written to the stream and set one shared flag, while the walk goes on
 * with what remains.
 */
#include "app/file_walk.h"

#include "app/file_conversion.h"
#include "platform/messages.h"

#include <stdexcept>

namespace fanjian {
namespace {

void WalkFolder(const platform::Path& folder, const platform::Path& relative, bool in_folder, FileWalk& walk,
                std::ostream& errors) {
  std::vector<platform::FolderEntry> entries;
  try {
    entries = platform::ListFolder(folder);
  } catch (const std::runtime_error& error) {
    errors << kMessagePrefix << error.what() << "\n";
    walk.failed = true;
    // The folder that failed is left out of the result; the caller goes on with its next entry.
    return;
  }
  for (const platform::FolderEntry& entry : entries) {
    const platform::Path name = platform::PathFromText(entry.name);
    if (entry.kind == platform::EntryKind::kFolder) WalkFolder(folder / name, relative / name, true, walk, errors);
    else if (entry.kind == platform::EntryKind::kFile) walk.files.push_back({folder / name, relative / name, true});
  }
  // Recorded after the recursion, so renaming folders in list order leaves the paths of those
  // still to come valid.
  walk.folders.push_back({folder, relative, in_folder});
}

}  // namespace

FileWalk WalkArguments(const std::vector<std::string>& arguments, bool recursive, std::ostream& errors) {
  FileWalk walk;
  for (const std::string& argument : arguments) {
    const std::vector<std::string> matches = platform::ExpandFileArgument(argument);
    if (matches.empty()) {
      errors << kMessagePrefix << argument << ": " << platform::Translate("no file matches") << "\n";
      walk.failed = true;
    }
    for (const std::string& match : matches) {
      const platform::Path path = platform::PathFromText(match);
      // The name under an output folder: the last part, whatever the
      // separators after it.
      platform::Path name = path.lexically_normal().filename();
      // "dir/" has an empty last part, so the name is taken from its parent path, "dir".
      if (name.empty()) name = path.lexically_normal().parent_path().filename();
      if (platform::ProbeEntry(path) == platform::EntryState::kDirectory) {
        if (recursive) WalkFolder(path, name, false, walk, errors);
        else walk.folders.push_back({path, name, false});
      } else {
        walk.files.push_back({path, name, false});
      }
    }
  }
  return walk;
}

}  // namespace fanjian
