// fanjian-convert: converts UTF-8 files from traditional to simplified Chinese
// with the same table and the same pass as the window's Ctrl+T.

#include "conversion/table_locator.h"
#include "conversion/unicode_converter.h"
#include "conversion/errors.h"
#include "conversion/file_names.h"
#include "conversion/utf8.h"
#include "platform/program_main.h"
#include "platform/streams.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fanjian {
namespace {

constexpr char kUsage[] =
    "Usage: fanjian-convert [--table FILE] [-o OUT] [FILE...]\n"
    "Converts each FILE (standard input when none is named, or '-') from\n"
    "traditional to simplified Chinese and writes the results in order, as\n"
    "UTF-8, to standard output or to OUT.\n"
    "\n"
    "  --table FILE  the conversion table (default: Big5_GB.txt next to this program)\n"
    "  -o OUT        write to OUT, replacing it only once everything has converted\n"
    "  --help        show this text\n"
    "\n"
    "Exit status: 0 converted, 1 error, 2 no table or bad usage.\n";

constexpr std::size_t kChunkBytes = 1 << 16;

struct Options {
  std::optional<std::string> table;
  std::optional<std::string> output;
  std::vector<std::string> inputs;
};

class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Options ParseArguments(int argc, char** argv) {
  Options options;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* option) {
      if (i + 1 >= argc) throw UsageError(std::string(option) + " needs a value");
      return std::string(argv[++i]);
    };
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--table") {
      options.table = value("--table");
    } else if (arg.rfind("--table=", 0) == 0) {
      options.table = arg.substr(8);
    } else if (arg == "-o" || arg == "--output") {
      options.output = value("-o");
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  if (options.inputs.empty()) options.inputs.push_back("-");
  return options;
}

// Converts one input as a text of its own and writes it to `sink`.
void ConvertInput(const std::string& name, const THashedStringList& table, platform::OutputSink& sink) {
  std::optional<platform::InputFile> file;
  if (name == "-") file.emplace();
  else file.emplace(platform::PathFromText(name));
  const std::string& shown = file->Name();

  Utf8Decoder decoder;
  Utf8Encoder encoder;
  UnicodeConverter converter(table);
  std::vector<char> chunk(kChunkBytes);
  std::u16string wide;
  std::u16string converted;
  std::string bytes;
  for (;;) {
    const std::size_t got = file->Read(chunk.data(), chunk.size());
    wide.clear();
    converted.clear();
    bytes.clear();
    if (got == 0) {
      if (!decoder.Finish()) {
        throw ConvertError(shown + ": invalid UTF-8 at byte " + std::to_string(decoder.ErrorOffset()));
      }
      converter.Finish(converted);
      encoder.Feed(converted, bytes);
      encoder.Finish(bytes);
      sink.Write(bytes);
      return;
    }
    if (!decoder.Feed(std::string_view(chunk.data(), got), wide)) {
      throw ConvertError(shown + ": invalid UTF-8 at byte " + std::to_string(decoder.ErrorOffset()));
    }
    converter.Feed(wide, converted);
    encoder.Feed(converted, bytes);
    sink.Write(bytes);
  }
}

int Run(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  }
  Options options;
  try {
    options = ParseArguments(argc, argv);
  } catch (const UsageError& error) {
    std::cerr << "fanjian-convert: " << error.what() << "\n" << kUsage;
    return 2;
  }

  const TableLocation table_location =
      options.table ? LocateNamedTable(*options.table) : LocateTable(ExecutableDirectory());
  if (!table_location.found()) {
    std::cerr << table_location.missing_message << "\n";
    return 2;
  }

  try {
    THashedStringList table;
    table.LoadFromFile(table_location.path);

    std::optional<platform::ReplacingFile> file;
    if (options.output) file.emplace(platform::PathFromText(*options.output));
    platform::StdoutSink stdout_sink;
    platform::OutputSink& sink = file ? static_cast<platform::OutputSink&>(*file) : stdout_sink;
    for (const std::string& input : options.inputs) ConvertInput(input, table, sink);
    if (file) file->Commit();
    else stdout_sink.Flush();
  } catch (const EFOpenError& error) {
    std::cerr << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "fanjian-convert: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace fanjian

int fanjian::ProgramMain(int argc, char** argv) { return Run(argc, argv); }
