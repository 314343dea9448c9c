// The conversion table: the lines of a name=value file and a hashed index of
// their names.
//
// Lines end at CR, LF or CR LF, and a zero byte ends the text. A line's name
// is the bytes before its first '=' that is not a second byte. Names match
// upper-cased, byte for byte, and the last of equal names wins.
//
// A table file is GBK, or UTF-8 or UTF-16 (table_encoding.h). A table read
// from UTF-8 or UTF-16 holds each line as its name's GBK form, '=' and its
// value in UTF-8: names take part by their GBK forms, exactly as in the same
// table saved as GBK, and values keep every character. The index is
// built whenever the lines are set, so lookups change nothing and a loaded
// table may be read from several threads.
#pragma once

#include "text/code_page.h"
#include "engine/name_index.h"
#include "engine/span_lookups.h"
#include "platform/file_system.h"

#include <string>
#include <string_view>
#include <vector>

namespace fanjian {

class THashedStringList {
 public:
  THashedStringList() = default;
  // The lines are views into the table's own text: a copy or a move would
  // leave them pointing into the old one.
  THashedStringList(const THashedStringList&) = delete;
  THashedStringList& operator=(const THashedStringList&) = delete;

  // Replaces the lines by the file's. Throws EFOpenError when the file cannot
  // be opened (also when it is no regular file), EReadError when it cannot
  // be read to its end, ETableEncodingError when its text cannot be decoded
  // in the encoding it is in; the lines stay as they were then.
  void LoadFromFile(const platform::Path& path);
  // Replaces the lines by those of a file's bytes, in whatever encoding
  // they are (TableEncodingOf). Throws ETableEncodingError, whose message
  // names the file as `name`, when they cannot be decoded.
  void SetFileText(std::string bytes, std::string_view name);
  // Replaces the lines by those of `text`, GBK text.
  void SetText(std::string text);

  int Count() const { return static_cast<int>(lines_.size()); }
  std::string_view Strings(int index) const { return lines_[static_cast<std::size_t>(index)]; }
  // The number of the line whose name equals `key` upper-cased, or -1, and
  // that line's value (empty when none): the table's contract of lookups by
  // name, kept for its tests and the fuzz target of tables (the walk asks
  // the index itself).
  int IndexOfName(std::string_view key) const;
  std::string_view Values(std::string_view key) const;

  // The index of the upper-cased names, and what the walk asks of it.
  const NameIndex& Index() const { return index_; }
  const SpanLookups& Lookups() const { return lookups_; }
  // The value of line `index`, whose name is `name_length` bytes long.
  std::string_view ValueAt(int index, std::size_t name_length) const {
    return Strings(index).substr(name_length + 1);
  }
  // True when the values are UTF-8 (a table read from UTF-8 or UTF-16),
  // false when they are GBK.
  bool Utf8Values() const { return utf8_values_; }
  // A value as wide text, and as GBK text (its characters' GBK forms).
  WideString DecodeValue(std::string_view value) const;
  void AppendAnsiValue(AnsiString& out, std::string_view value) const;

 private:
  void BuildIndex();
  // Replaces the lines by those of `text`, valid UTF-8.
  void SetUtf8Text(std::string_view text);
  void SplitLines();

  std::string text_;
  bool utf8_values_ = false;
  std::vector<std::string_view> lines_;
  NameIndex index_;
  SpanLookups lookups_{index_};
};

// The position of the line's name-value separator, or npos: the rule of
// the index's walk over a name, kept as contract for the tests of tables
// and the fuzz target, which check it against the plain model.
std::size_t FindSeparator(std::string_view line);

}  // namespace fanjian
