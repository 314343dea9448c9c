// The files a command line names for the converter's work on files: each
// file named, and with `recursive` each folder named standing for the files
// under it, links not followed.
#pragma once

#include "platform/file_system.h"

#include <ostream>
#include <string>
#include <vector>

namespace fanjian {

struct NamedFile {
  platform::Path path;
  // Its path under the output folder: the name of the file named, or of the
  // folder named followed by the file's path under it.
  platform::Path relative;
  bool in_folder = false;  // found under a folder, not named itself
};

struct FileWalk {
  std::vector<NamedFile> files;
  // The folders met, each after the folders under it (deepest first).
  std::vector<NamedFile> folders;
  bool failed = false;  // something named could not be listed (said on `errors`)
};

// The files (and folders) of `arguments`, in their order, each folder's
// entries in byte order. Windows' wildcards are expanded. Links and devices
// under a folder are left out; a folder named without `recursive` is a
// folder (for a rename), and for a conversion an error.
FileWalk WalkArguments(const std::vector<std::string>& arguments, bool recursive, std::ostream& errors);

}  // namespace fanjian
