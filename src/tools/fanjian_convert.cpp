#include "tools/fanjian_convert.h"

#include "engine/convert_stream.h"
#include "app/conversion_command.h"
#include "platform/errors.h"
#include "app/executable_folder.h"
#include "platform/streams.h"

#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian {
namespace {

constexpr char kUsage[] =
    "Usage: fanjian-convert [--table FILE] [-o OUT] [FILE...]\n"
    "Converts each FILE (standard input when none is named, or '-') from\n"
    "traditional to simplified Chinese and writes the results in order, as\n"
    "UTF-8, to standard output or to OUT.\n"
    "\n"
    "  --table FILE, --table=FILE    the conversion table (default: Big5_GB.txt\n"
    "                                next to this program)\n"
    "  -o OUT, --output=OUT          write to OUT ('-': standard output); a file\n"
    "                                is replaced only once everything has converted\n"
    "  --help                        show this text\n"
    "  --version                     show the version\n"
    "\n"
    "Exit status: 0 converted, 1 error, 2 no table or bad usage.\n";

struct Options {
  bool help = false;
  bool version = false;
  std::optional<std::string> table;
  std::optional<std::string> output;
  std::vector<std::string> inputs;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options and files in order; an option's value is the next word, whatever
// it is, or what follows its '='. --help and --version end the parse.
Options ParseArguments(int argc, char** argv) {
  Options options;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The value of `option`: what follows its '=', or the next word.
    auto value = [&](std::string_view option) {
      std::string given;
      if (arg.size() > option.size()) given = arg.substr(option.size() + 1);
      else if (i + 1 < argc) given = argv[++i];
      if (given.empty()) throw UsageError(std::string(option) + " needs a value");
      return given;
    };
    auto is_option = [&](std::string_view name) {
      return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=');
    };
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    } else if (arg == "--version") {
      options.version = true;
      return options;
    } else if (is_option("--table")) {
      options.table = value("--table");
    } else if (arg == "-o") {
      options.output = value("-o");
    } else if (is_option("--output")) {
      options.output = value("--output");
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  if (options.inputs.empty()) options.inputs.push_back("-");
  return options;
}

// Converts one input as a text of its own and writes it to `sink`.
void ConvertInput(const std::string& name, const platform::ClosedStandardStreams& closed,
                  const THashedStringList& table, ByteSink& sink) {
  std::optional<platform::InputFile> file;
  if (name == "-") file.emplace(closed);
  else file.emplace(platform::PathFromText(name));
  try {
    ConvertStream(*file, table, sink);
  } catch (const InvalidUtf8Error& error) {
    throw std::runtime_error(file->Name() + ": " + error.what());
  }
}

int Convert(const Options& options, const platform::ClosedStandardStreams& closed) {
  THashedStringList table;
  const TableLocation location = options.table ? LocateNamedTable(*options.table) : LocateTable(ExecutableDirectory());
  if (const auto missing = LoadTable(location, table)) {
    // Where other folders were asked, say so, and how to make a table.
    if (options.table || OtherTableFolders().empty()) std::cerr << *missing << "\n";
    else std::cerr << "fanjian-convert: " << NoTableMessage() << "\n";
    return 2;
  }
  if (options.output && *options.output != "-") {
    platform::OutputFile file(platform::PathFromText(*options.output));
    for (const std::string& input : options.inputs) ConvertInput(input, closed, table, file);
    file.Commit();
  } else {
    platform::StandardOutput output(closed);
    for (const std::string& input : options.inputs) ConvertInput(input, closed, table, output);
  }
  return 0;
}

int Run(int argc, char** argv) {
  try {
    const platform::ClosedStandardStreams closed = platform::GuardStandardStreams();
    Options options;
    try {
      options = ParseArguments(argc, argv);
    } catch (const UsageError& error) {
      std::cerr << "fanjian-convert: " << error.what() << "\n" << kUsage;
      return 2;
    }
    if (options.help) {
      std::cout << kUsage << "\n" << kTableSearchHelp << std::flush;
      return 0;
    }
    if (options.version) {
      std::cout << "fanjian-convert " FANJIAN_VERSION "\n" << std::flush;
      return 0;
    }
    return Convert(options, closed);
  } catch (const EFOpenError& error) {
    std::cerr << error.what() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "fanjian-convert: Out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "fanjian-convert: " << error.what() << "\n";
  }
  return 1;
}

}  // namespace
}  // namespace fanjian

int fanjian::ConvertMain(int argc, char** argv) { return Run(argc, argv); }
