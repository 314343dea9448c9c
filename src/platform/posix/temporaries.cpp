#include "platform/posix/temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace fanjian::platform {
namespace {

// SIGHUP comes when the terminal closes.
constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// One output file at a time, or those of a batch of OutputFiles.
constexpr std::size_t kMostPaths = 65;
std::atomic<const char*> g_paths[kMostPaths] = {};
std::atomic<const FolderTemporary*> g_in_folders[kMostFolderTemporaries] = {};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<const FolderTemporary*>::is_always_lock_free);
// One past the last slot of g_in_folders ever taken: the handler looks no
// further.
std::atomic<std::size_t> g_in_folders_end = 0;

// Slots are taken from where the last was, so that a batch of thousands
// publishes each in a step or two, also from several threads.
template <typename T, std::size_t N>
std::size_t Take(std::atomic<T*> (&slots)[N], T* value, std::atomic<std::size_t>& next) {
  const std::size_t start = next.fetch_add(1);
  for (std::size_t tried = 0; tried < N; ++tried) {
    const std::size_t i = (start + tried) % N;
    T* empty = nullptr;
    if (slots[i].compare_exchange_strong(empty, value)) return i;
  }
  throw std::runtime_error("too many temporary files at once");
}

std::atomic<std::size_t> g_next_path = 0, g_next_in_folder = 0;

void RemoveTemporariesAndDie(int signal) {
  for (std::atomic<const char*>& slot : g_paths) {
    if (const char* path = slot.load()) ::unlink(path);
  }
  const std::size_t end = g_in_folders_end.load();
  for (std::size_t i = 0; i < end; ++i) {
    if (const FolderTemporary* temporary = g_in_folders[i].load()) ::unlinkat(temporary->folder, temporary->name, 0);
  }
  ::raise(signal);  // the default action is back (SA_RESETHAND)
}

}  // namespace

void HandleTerminatingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A file grown past `ulimit -f` fails its write with EFBIG, so that the
  // usual cleanup runs, instead of killing the program.
  ::signal(SIGXFSZ, SIG_IGN);
  for (int signal : kTerminatingSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

void PublishPath(const char* path) { Take(g_paths, path, g_next_path); }

void UnpublishPath(const char* path) {
  for (std::atomic<const char*>& slot : g_paths) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

void PublishInFolder(FolderTemporary* temporary) {
  temporary->slot = Take(g_in_folders, static_cast<const FolderTemporary*>(temporary), g_next_in_folder);
  std::size_t end = g_in_folders_end.load();
  while (end <= temporary->slot && !g_in_folders_end.compare_exchange_weak(end, temporary->slot + 1)) {
  }
}

void UnpublishInFolder(const FolderTemporary* temporary) {
  const FolderTemporary* expected = temporary;
  g_in_folders[temporary->slot].compare_exchange_strong(expected, nullptr);
}

TerminatingSignalsBlocked::TerminatingSignalsBlocked() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kTerminatingSignals) sigaddset(&set, signal);
  ::sigprocmask(SIG_BLOCK, &set, &old_);
}

TerminatingSignalsBlocked::~TerminatingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace fanjian::platform
