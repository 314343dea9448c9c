// What a FolderFile holds on POSIX, for OutputBatch, which puts it in place.
#pragma once

#include "platform/posix/temporaries.h"
#include "platform/streams.h"

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string_view>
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
  int unwritable = 0;                // why no file can be made in it (EACCES, EROFS), or 0
};

struct FolderFile::Held {
  std::shared_ptr<HeldFolder> folder;
  std::string entry;  // the file's name in the folder
  int fd = -1;        // the file found, read-only: held until it is replaced
  struct stat info {};
  std::size_t written = 0;
  bool attributes = false;    // the file has extended attributes (an ACL among them)
  bool mode_at_once = false;  // the new file is made with its mode
  std::string pending;        // the new content, until the batch makes the file
  FolderTemporary temporary;  // named once made
  bool named = false;

  ~Held();
  // Makes the temporary file with the new content, under a name that is
  // published for the signal handler. Throws naming the file (`name`).
  void Make(std::string_view bytes, const std::string& name, std::vector<std::string>& warnings);
  // Removes the temporary file, where there is one.
  void RemoveTemporary();
  // Renames the temporary file over the entry, once the new content is
  // durable; a file that took the name meanwhile is refused as OutputFile
  // refuses it. Throws naming the file (`name`).
  void Place(const std::string& name);
};

// Calls `step` with each index of each group, the groups on a few threads:
// files of different folders are made and renamed at the same time, those of
// one folder one after another (the system would serialize them anyway).
void RunByFolder(const std::vector<std::vector<std::size_t>>& groups, const std::function<void(std::size_t)>& step);

// Makes the temporary file's content durable on its own, for a file system
// that cannot be synced whole. Throws naming the file (`name`).
void SyncTemporary(const FolderFile::Held& held, const std::string& name);

// Closes the descriptors of replaced files on threads of their own: the
// last close of a file whose name is gone frees its blocks, which can wait
// for the disk (a discard), and nothing needs to wait for that. The program
// ends once they are closed.
void CloseInBackground(const std::vector<int>& fds);

}  // namespace fanjian::platform
