// The converter of UTF-8 streams: reads a text in pieces, converts it as the
// conversion command does (each match gives its value decoded, every other
// character keeps its code units) and writes the result as UTF-8 while it
// reads.
//
// The output is that of converting the whole text at once, wherever the
// source's reads end. It is written as it is produced: memory stays within
// the table and a few of its longest values, however long the output.
// When the source has nothing more at once, everything up to the last line
// break is converted and written, and the sink is flushed, so that a slow
// pipe (tail -f) is converted line by line. This holds because no name of
// the table holds a line break, so no span that reaches one can match.
#pragma once

#include "platform/byte_stream.h"
#include "engine/hashed_string_list.h"
#include "engine/decoded_values.h"
#include "engine/fixed_results.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace fanjian {

// The input is not valid UTF-8; `Offset` is the first bad byte's, from the
// start of the input. The message is "invalid UTF-8 at byte <offset>".
class InvalidUtf8Error : public std::runtime_error {
 public:
  explicit InvalidUtf8Error(std::size_t offset);
  std::size_t Offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// What the conversion with a table learns as it goes, kept for the inputs
// that follow: each code unit's result as UTF-8 (found on its first time)
// and each matched value decoded. So an input costs no set-up of its own,
// however many a run converts. One thread uses it at a time; the table
// must outlive it and not change while it lives.
class ConversionCache {
 public:
  explicit ConversionCache(const THashedStringList& table);
  ConversionCache(const ConversionCache&) = delete;
  ConversionCache& operator=(const ConversionCache&) = delete;
  ~ConversionCache();

  const THashedStringList& Table() const { return table_; }

  // Each code unit's fixed result as UTF-8, and each matched value decoded.
  struct Learned {
    explicit Learned(const THashedStringList& table) : values(table) {}
    FixedResults<char> results;
    DecodedValues values;
  };
  Learned& learned() { return *learned_; }

 private:
  const THashedStringList& table_;
  std::unique_ptr<Learned> learned_;
};

// Converts everything `source` gives, as one text, and writes it to `sink`,
// which is flushed at the end. Throws InvalidUtf8Error, and whatever the
// source and the sink throw.
void ConvertStream(ByteSource& source, const THashedStringList& table, ByteSink& sink);
// The same with what `cache` has learned from the inputs before.
void ConvertStream(ByteSource& source, ConversionCache& cache, ByteSink& sink);

}  // namespace fanjian
