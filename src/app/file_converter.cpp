/*
 * Converts each file whole in memory: its bytes are read to the end, decoded, converted and
 * encoded into a string before any output is written, so bad text never leaves a partial file.
 * Convert takes either a walked folder's file or plain paths; both ways meet in Converted and hand
 * the result to a shared batch. Written files are counted only when CommitBatch runs, so Counts is
 * complete only after Finish. A runtime error about one file becomes a refusal, and the caller can
 * go on with the next.
 */
#include "app/file_converter.h"

#include "app/file_conversion.h"
#include "platform/messages.h"
#include "text/encoded_stream.h"

#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

namespace fanjian {
namespace {

// An input that is no text in its encoding.
class NotTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Holds a view, not a copy, so the bytes must outlive it. Once they are used up, Read returns 0.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : rest_(bytes) {}
  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::min(buffer.size(), rest_.size());
    std::memcpy(buffer.data(), rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
  }
  bool Ready() override { return true; }

 private:
  std::string_view rest_;
};

class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void Flush() override {}
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// The decoded text, refused at a zero byte (no text holds one: a binary
// file) and where the input is not valid in its encoding.
class TextOnly : public ByteSource {
 public:
  explicit TextOnly(DecodingSource& source) : source_(source) {}
  std::size_t Read(std::span<char> buffer) override {
    std::size_t got;
    try {
      got = source_.Read(buffer);
    } catch (const EncodingError& error) {
      // Gives decoding errors a type of their own, so that Converted can tell unreadable input,
      // which may be skipped, from a result the output encoding cannot hold.
      throw NotTextError(error.what());
    }
    if (std::memchr(buffer.data(), 0, got) != nullptr) throw NotTextError(platform::Translate("holds a zero byte"));
    return got;
  }
  bool Ready() override { return source_.Ready(); }

 private:
  DecodingSource& source_;
};

std::string ReadWhole(platform::InputFile& file) {
  std::string bytes;
  std::size_t size = 0;
  for (;;) {
    // Makes room for a full read after the bytes already held. A short read does not end the loop,
    // only a read of 0 does; the last resize cuts off the unused room.
    bytes.resize(size + kReadBytes);
    const std::size_t got = file.Read(std::span<char>(bytes.data() + size, kReadBytes));
    size += got;
    if (got == 0) break;
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace

std::string CountsLine(const FileCounts& counts) {
  const auto number = [](std::size_t count) { return std::to_string(count); };
  if (counts.skipped == 0) {
    // The plural form follows the converted count alone: 1 converted with 3 unchanged still reads
    // "1 file converted".
    return platform::FormatPlural("{1} file converted, {2} unchanged, {3} refused",
                                  "{1} files converted, {2} unchanged, {3} refused", counts.converted,
                                  {number(counts.converted), number(counts.unchanged), number(counts.refused)});
  }
  return platform::FormatPlural(
      "{1} file converted, {2} unchanged, {3} refused, {4} skipped (not text)",
      "{1} files converted, {2} unchanged, {3} refused, {4} skipped (not text)", counts.converted,
      {number(counts.converted), number(counts.unchanged), number(counts.refused), number(counts.skipped)});
}

FileConverter::FileConverter(const THashedStringList& table, unsigned threads, std::optional<TextEncoding> from,
                             std::optional<TextEncoding> to, std::ostream& errors)
    : cache_(table), pieces_(table, threads), from_(from), to_(to), errors_(errors) {}

FileConverter::~FileConverter() = default;

// Refusals are counted only here, which keeps the message, the count and the listener in step.
void FileConverter::Refuse(const std::string& message) {
  errors_ << kMessagePrefix << message << "\n";
  ++counts_.refused;
  if (on_refusal_) on_refusal_(message);
}

std::optional<std::string> FileConverter::Converted(const std::string& name, const std::string& bytes,
                                                    bool skip_non_text) {
  StringSource source(bytes);
  DecodingSource decoded(source, from_, &decoding_);
  StringSink result;
  const auto not_text = [&](const std::string& message) {
    if (!skip_non_text) return Refuse(message);
    errors_ << kMessagePrefix << platform::Format("{1}: skipped, not text", {message}) << "\n";
    ++counts_.skipped;
  };
  try {
    try {
      // Start reads before TextOnly is in place, so its decoding errors are turned into
      // NotTextError here.
      decoded.Start();
    } catch (const EncodingError& error) {
      throw NotTextError(error.what());
    }
    // Made after Start, because without `to_` the output takes the encoding and byte order mark
    // found in the input.
    EncodingSink sink(result, to_ ? *to_ : decoded.Encoding());
    sink.BeginInput(decoded.HadBom());
    TextOnly text(decoded);
    pieces_.Convert(text, cache_, sink);
  } catch (const InvalidUtf8Error& error) {
    not_text(name + ": " + decoded.NotUtf8Message(error.Offset()));
    return std::nullopt;
  } catch (const NotTextError& error) {
    not_text(name + ": " + error.what());
    return std::nullopt;
  } catch (const EncodingError& error) {
    // Input errors were caught above, so this one is refused even where `skip_non_text` is set.
    Refuse(name + ": " + error.what());
    return std::nullopt;
  }
  // Bytes() returns a reference, so without the move the whole result would be copied.
  return std::move(result.Bytes());
}

void FileConverter::Convert(const platform::Path& input, const platform::Path& output, bool in_folder) {
  // A file of a walked folder replaced in place goes through its folder.
  if (in_folder && input == output) {
    std::unique_ptr<platform::FolderFile> file;
    try {
      file = platform::FolderFile::Open(input);
    } catch (const std::runtime_error& error) {
      return Refuse(error.what());
    }
    // When Open gives no file, the path is read and written the plain way below.
    if (file) return ConvertInFolder(std::move(file), in_folder);
  }
  const std::string name = platform::PathText(input);
  std::string bytes;
  try {
    platform::InputFile file(input);
    bytes = ReadWhole(file);
  } catch (const std::runtime_error& error) {
    return Refuse(error.what());
  }
  const std::optional<std::string> result = Converted(name, bytes, in_folder);
  if (!result) return;
  const bool changed = *result != bytes;
  // With another output path an unchanged file is still written, so the output folder gets it too;
  // it then counts as unchanged at commit.
  if (!changed && input == output) {
    ++counts_.unchanged;
    return;
  }
  try {
    auto file = std::make_unique<platform::OutputFile>(output);
    for (const std::string& warning : file->Warnings()) errors_ << kMessagePrefix << warning << "\n";
    file->Write(*result);
    batch_.Add(std::move(file));
    // Index i here must describe file i of the batch, so the flag is added only after Add has
    // succeeded.
    batch_changed_.push_back(changed);
  } catch (const std::runtime_error& error) {
    return Refuse(error.what());
  }
  if (batch_.Full()) CommitBatch();
}

void FileConverter::ConvertInFolder(std::unique_ptr<platform::FolderFile> file, bool skip_non_text) {
  std::optional<std::string> result = Converted(file->Name(), file->Bytes(), skip_non_text);
  if (!result) return;
  if (*result == file->Bytes()) {
    ++counts_.unchanged;
    return;
  }
  try {
    file->Write(std::move(*result));
    for (const std::string& warning : file->Warnings()) errors_ << kMessagePrefix << warning << "\n";
    batch_.Add(std::move(file));
    // Unchanged files have already returned, so the flag is true for each file that gets here.
    batch_changed_.push_back(true);
  } catch (const std::runtime_error& error) {
    return Refuse(error.what());
  }
  if (batch_.Full()) CommitBatch();
}

void FileConverter::CommitBatch() {
  const std::vector<std::optional<std::string>> results = batch_.Commit();
  for (std::size_t i = 0; i < results.size(); ++i) {
    // A failed commit outweighs the flag. Results of none, a message, none with flags true, true,
    // false count one converted, one refused and one unchanged.
    if (results[i]) Refuse(*results[i]);
    else if (batch_changed_[i]) ++counts_.converted;
    else ++counts_.unchanged;
  }
  // The next batch starts again at index 0, so old flags would be matched to the wrong files.
  batch_changed_.clear();
}

void FileConverter::Finish() { CommitBatch(); }

}  // namespace fanjian
