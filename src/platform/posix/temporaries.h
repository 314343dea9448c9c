// The temporary files of the output, removed when a terminating signal
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) ends the program: the handler removes
// every temporary file published here, then dies by the signal.
#pragma once

#include <signal.h>

#include <cstddef>
#include <limits.h>

namespace fanjian::platform {

// Installs the handler (once); signals that the program was started with
// ignored stay ignored.
void HandleTerminatingSignals();

// A temporary file by its path (OutputFile). The storage stays as it is
// while published. Throws when all the slots are taken.
void PublishPath(const char* path);
void UnpublishPath(const char* path);

// A temporary file by its name in a folder held open (FolderFile): the
// handler removes it with unlinkat, which is safe in a signal handler. The
// folder's descriptor stays open while published.
struct FolderTemporary {
  int folder = -1;
  char name[NAME_MAX + 1] = {};
  std::size_t slot = 0;  // where it is published
};
// The most named temporaries of folders at once.
inline constexpr std::size_t kMostFolderTemporaries = 8192;
// Both may be called from several threads at once.
void PublishInFolder(FolderTemporary* temporary);
void UnpublishInFolder(const FolderTemporary* temporary);

// Holds the terminating signals back while a temporary file and its
// publication change together.
class TerminatingSignalsBlocked {
 public:
  TerminatingSignalsBlocked();
  TerminatingSignalsBlocked(const TerminatingSignalsBlocked&) = delete;
  TerminatingSignalsBlocked& operator=(const TerminatingSignalsBlocked&) = delete;
  ~TerminatingSignalsBlocked();

 private:
  sigset_t old_;
};

}  // namespace fanjian::platform
