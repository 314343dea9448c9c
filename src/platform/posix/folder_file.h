// What a FolderFile holds on POSIX, for OutputBatch, which puts it in place.
#pragma once

#include "platform/posix/temporaries.h"
#include "platform/streams.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace fanjian::platform {

// A folder whose files are replaced, held open (its path's links followed
// once, as opening the path of each of its files would), with the facts that
// the checks of its files need, read once.
struct HeldFolder {
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  HeldFolder(int fd, const Path& path);
  ~HeldFolder();

  int fd;
  Path path;
  struct stat info {};
  long name_limit = 255;
  bool default_access_list = false;  // new files get a list of their own, not the mode asked for
};

struct FolderFile::Held {
  std::shared_ptr<HeldFolder> folder;
  std::string entry;  // the file's name in the folder
  int fd = -1;        // the file found, read-only: held until it is replaced
  struct stat info {};
  std::size_t written = 0;
  FolderTemporary temporary;  // named once Write has begun
  bool named = false;

  ~Held();
  // Removes the temporary file, where there is one.
  void RemoveTemporary();
  // Renames the temporary file over the entry, once the new content is
  // durable; a file that took the name meanwhile is refused as OutputFile
  // refuses it. Throws naming the file (`name`).
  void Place(const std::string& name);
};

// Makes the temporary file's content durable on its own, for a file system
// that cannot be synced whole. Throws naming the file (`name`).
void SyncTemporary(const FolderFile::Held& held, const std::string& name);

// Closes the descriptors of replaced files on threads of their own: the
// last close of a file whose name is gone frees its blocks, which can wait
// for the disk (a discard), and nothing needs to wait for that. The program
// ends once they are closed.
void CloseInBackground(const std::vector<int>& fds);

}  // namespace fanjian::platform
