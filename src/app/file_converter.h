// The conversion of files one by one, each into a file of its own: in place
// (fanjian-convert -i, and the window's files) or into another folder
// (--output-dir). Each result is written in the encoding its file was read
// in, with the same byte order mark, unless another is named.
#pragma once

#include "engine/convert_stream.h"
#include "engine/hashed_string_list.h"
#include "engine/piece_stream.h"
#include "platform/streams.h"
#include "text/double_byte_decoder.h"
#include "text/text_encoding.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fanjian {

struct FileCounts {
  std::size_t converted = 0;  // written changed
  std::size_t unchanged = 0;  // the table changes nothing in them
  std::size_t refused = 0;    // could not be converted or written; left as they were
  std::size_t skipped = 0;    // not text, left alone
};

// The line that sums a run up: "3 files converted, 1 unchanged, 1 refused",
// in the user's language.
std::string CountsLine(const FileCounts& counts);

class FileConverter {
 public:
  // `from` and `to` as fanjian-convert's -f and -t: nothing reads a byte
  // order mark, else UTF-8, and writes what was read. Messages go to
  // `errors`, each a line of its own. The table must outlive this.
  FileConverter(const THashedStringList& table, unsigned threads, std::optional<TextEncoding> from,
                std::optional<TextEncoding> to, std::ostream& errors);
  FileConverter(const FileConverter&) = delete;
  FileConverter& operator=(const FileConverter&) = delete;
  ~FileConverter();

  // Converts `input` into `output`, which may be `input` itself: a file the
  // table does not change is then not written (its times stay). Every
  // guarantee of fanjian-convert -o holds for `output`. A file that is not
  // text in its encoding (a zero byte, an invalid sequence) is skipped
  // where `in_folder` (found under a folder the run walks), else refused. A
  // result that its encoding cannot hold is refused. The outcome counts once
  // the file is put in place (Finish, or when enough files wait).
  void Convert(const platform::Path& input, const platform::Path& output, bool in_folder);
  // Puts every file still waiting in place.
  void Finish();
  const FileCounts& Counts() const { return counts_; }
  // Hears each refusal's message (without the program's name) as it counts:
  // the window lists them.
  void OnRefusal(std::function<void(const std::string&)> listener) { on_refusal_ = std::move(listener); }

 private:
  void Refuse(const std::string& message);
  // The conversion of a file's bytes; nothing where it was refused or
  // skipped (and said so).
  std::optional<std::string> Converted(const std::string& name, const std::string& bytes, bool skip_non_text);
  void ConvertInFolder(std::unique_ptr<platform::FolderFile> file, bool skip_non_text);
  void CommitBatch();

  DoubleByteTables decoding_;
  ConversionCache cache_;
  PieceConverter pieces_;
  std::optional<TextEncoding> from_;
  std::optional<TextEncoding> to_;
  std::ostream& errors_;
  FileCounts counts_;
  platform::OutputBatch batch_;
  std::vector<bool> batch_changed_;  // for each file of the batch
  std::function<void(const std::string&)> on_refusal_;
};

}  // namespace fanjian
