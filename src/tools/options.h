// fanjian-convert's command line, by the same rules on every system (those
// of getopt_long): -oFILE and -o FILE, --output=FILE and --output FILE, a
// long option's name shortened to any unique beginning, "--" before files
// only, "-" for standard input, options and files in any order. An option's
// value is always the next word, whatever it is (-o -h writes a file named
// -h). --help and --version end the parse, and so does /? on Windows, where
// it is the usual way to ask for help.
#pragma once

#include "app/file_conversion.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fanjian {

struct Options {
  bool help = false;
  bool version = false;
  ConversionRequest conversion;
};

// A command line that breaks the rules; the message says how, without the
// program's name.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Options ParseArguments(const std::vector<std::string>& arguments);

}  // namespace fanjian
