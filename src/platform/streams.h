// The command-line converter's files: its inputs, standard output, and the
// output file. Part of the platform seam (file_system.h).
#pragma once

#include "platform/byte_stream.h"
#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian::platform {

// Which of standard input, output and error were closed at start.
struct ClosedStandardStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Call first: holds each standard stream that is closed open on the null
// device, so that no file the program opens takes its place (and is read as
// standard input, say), and tells which ones were closed.
ClosedStandardStreams GuardStandardStreams();

// An input read from its start to its end; its errors name it.
class InputFile : public ByteSource {
 public:
  // Standard input. When it was closed at start, reading it fails as
  // reading a closed stream does.
  explicit InputFile(const ClosedStandardStreams& closed);
  // The named file, opened read-only. Throws std::runtime_error naming it
  // when it cannot be opened.
  explicit InputFile(const Path& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  // Throws std::runtime_error naming the input when the read fails.
  std::size_t Read(std::span<char> buffer) override;
  bool Ready() override;
  // True when the input is the very file that standard output writes to
  // (a regular file) and has bytes left to read: what is written would be
  // read again, growing the file without end (`f >> f`).
  bool ReadsStandardOutput() const;
  // "standard input" or the path as given.
  const std::string& Name() const { return name_; }

 private:
  // What the input is, known from its opening: a regular file is always
  // ready, and is the only kind that can be standard output's file.
  void NoteKind();

  std::intptr_t handle_;
  bool owned_;
  bool closed_ = false;
  bool regular_ = false;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::string name_;
};

// Standard output, written in large pieces. When it was closed at start,
// writing to it fails as writing to a closed stream does.
class StandardOutput : public ByteSink {
 public:
  explicit StandardOutput(const ClosedStandardStreams& closed) : closed_(closed.output) {}
  void Write(std::string_view bytes) override;
  void Flush() override;

 private:
  bool closed_;
  std::string buffer_;
};

// The output file. A regular file, or a name with nothing there yet, is
// written to a temporary file in its folder that `Commit` renames over it,
// so that a failure (or SIGINT, SIGTERM, SIGHUP, SIGQUIT) leaves it as it
// was; it keeps its mode, its extended attributes and access control list
// and, where the program may set them, its owner and group: those of the
// file found at the name when it was opened, never of one put there since.
// A file that the program's user may not write is refused, and so are
// another user's file and link in a shared folder (sticky and writable by
// others, as /tmp), and a file that the kernel would not let the program
// rename over (in a sticky folder, one of neither the user nor the folder's
// owner). A file with several hard links is replaced too: its other names
// keep the old content. Through a symbolic link, the file that the link
// names is replaced and the link stays. A device or FIFO, or the program's
// own standard output, is written in place.
class OutputFile : public ByteSink {
 public:
  // Throws std::runtime_error when the file cannot be opened, may not be
  // replaced, or its folder cannot take the new file (then naming both).
  explicit OutputFile(const Path& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;  // removes the temporary file unless committed

  void Write(std::string_view bytes) override;
  void Flush() override;
  // Everything is written: puts the file in place. A file that took the
  // name meanwhile is refused as one found there at the start would be.
  void Commit();
  // True when the file is the program's standard output, written in place.
  bool WritesStandardOutput() const { return !owned_; }
  // What could not be kept of the file replaced (an extended attribute the
  // new file cannot take), for standard error.
  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  friend class OutputBatch;
  void OpenTemporary(const Path& target);
  void WriteBack();  // POSIX: the disk writes the new file as it grows
  // Commit's rename, once the content is durable; gives the folder to sync
  // (empty where the file was written in place).
  Path Place();

  std::string name_;  // the path as given, for messages
  Path target_;       // the file replaced, links resolved
  Path temporary_;    // empty when writing in place
  std::intptr_t handle_ = -1;
  std::intptr_t found_ = -1;  // POSIX: the file at OUT's name when checked, held open (O_PATH); -1: none
  bool owned_ = true;
  std::string buffer_;
  std::uint64_t written_ = 0;       // bytes written to the new file so far
  std::uint64_t written_back_ = 0;  // of which the disk has been asked to write
  bool writing_back_ = true;
  std::vector<std::string> warnings_;
};

// A file found in a folder that the run walks (-i -r), replaced by its
// conversion with every guarantee of OutputFile, but through its folder held
// open: the folder's facts that the checks need are read once for all its
// files, the file is read and checked through one descriptor of its own, and
// no link is followed. The new content waits beside it, under a temporary
// name (removed on a terminating signal), until OutputBatch puts it in place.
class FolderFile {
 public:
  // Opens the file at `path` and reads it whole. Gives nothing where the
  // name holds no plain regular file any more (a link put there since the
  // walk, say) or the file is the program's standard output: that file goes
  // the way of any other (InputFile, OutputFile). Throws std::runtime_error
  // naming the file when it cannot be read.
  static std::unique_ptr<FolderFile> Open(const Path& path);
  FolderFile(const FolderFile&) = delete;
  FolderFile& operator=(const FolderFile&) = delete;
  ~FolderFile();  // removes the temporary file unless put in place

  // Its content, as read, and the path as given.
  const std::string& Bytes() const { return bytes_; }
  const std::string& Name() const { return name_; }
  // Takes the new content, to be written beside the file (with the file's
  // owner, mode, access control list and extended attributes) now or by the
  // batch, and lets the content read go. Throws std::runtime_error (naming
  // the file) where it may not be replaced or the new file cannot be made.
  void Write(std::string bytes);
  const std::vector<std::string>& Warnings() const { return warnings_; }

  struct Held;  // what the system holds for it

 private:
  friend class OutputBatch;
  FolderFile(std::unique_ptr<Held> held, std::string name, std::string bytes);

  std::unique_ptr<Held> held_;
  std::string name_;  // the path as given, for messages
  std::string bytes_;
  std::vector<std::string> warnings_;
};

// Output files put in place together, for a run that replaces many: their
// contents are made durable by one sync of each file system for the whole
// batch, rather than one sync for each file, then each is renamed over its
// name as Commit does, and each folder is synced once. Every guarantee of
// Commit holds for each file. The batch holds its files open.
class OutputBatch {
 public:
  // The most OutputFiles a batch holds (each holds two descriptors).
  static constexpr std::size_t kMostOutputFiles = 64;

  OutputBatch();
  // Takes a file whose content is written whole.
  void Add(std::unique_ptr<OutputFile> file);
  void Add(std::unique_ptr<FolderFile> file);
  std::size_t Size() const { return entries_.size(); }
  // True when the batch should be committed before another file is added:
  // it holds as many files as the program may hold open, or many bytes.
  bool Full() const;
  // Puts each file in place and empties the batch: for each, in the order
  // they were added, nothing or the message that says why it was not.
  std::vector<std::optional<std::string>> Commit();

 private:
  struct Entry {
    std::unique_ptr<OutputFile> output;
    std::unique_ptr<FolderFile> in_folder;
  };
  std::vector<Entry> entries_;
  std::size_t output_files_ = 0;  // of entries_, the OutputFiles (two descriptors each)
  std::size_t bytes_ = 0;         // written by the files of the batch
  std::size_t most_files_;
};

}  // namespace fanjian::platform
