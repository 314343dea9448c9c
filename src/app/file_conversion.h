// fanjian-convert's pipeline: find and load the table, open each input,
// decode it from its encoding, convert it, encode the result and write it to
// standard output or to the output file, with the errors that name the file
// they are about.
#pragma once

#include "platform/streams.h"
#include "text/text_encoding.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fanjian {

// What the converter's messages begin with.
inline constexpr char kMessagePrefix[] = "fanjian-convert: ";

// What a run converts, and how.
struct ConversionRequest {
  std::optional<std::string> table;
  std::optional<std::string> output;
  std::optional<TextEncoding> from;  // nothing: UTF-8, or what a byte order mark names
  std::optional<TextEncoding> to;    // nothing: UTF-8, or each file's own with in_place or output_folder
  std::optional<unsigned> threads;   // -j: converting threads (default: the machine's cores)
  std::vector<std::string> inputs;   // "-" alone when none is named
  // Each file on its own: replaced by its conversion, or written to the
  // folder under its name; and renamed to its converted name.
  bool in_place = false;
  std::optional<std::string> output_folder;
  bool rename = false;
  bool dry_run = false;    // for rename: say what would be renamed
  bool recursive = false;  // a folder named stands for what is under it
  bool OnFiles() const { return in_place || output_folder || rename; }
};

// The standard streams as the program found them (which were closed). Call
// first, before any file is opened, so that no file takes a closed one's
// place.
using StandardStreams = platform::ClosedStandardStreams;
StandardStreams TakeStandardStreams();

// Converts the request's inputs, each a text of its own, into one output.
// Says on `errors` what is wrong with the table ("fanjian-convert: ...") and
// returns the exit status: 0 converted, 2 no table. Throws std::runtime_error
// with the message for the user (naming the file) when an input or the
// output fails; the output file is then left as it was.
// For OnFiles, each file is converted and renamed on its own, a file that
// fails is said on `errors` and the others go on: 1 when any failed.
int ConvertFiles(const ConversionRequest& request, const StandardStreams& streams, std::ostream& errors);

}  // namespace fanjian
