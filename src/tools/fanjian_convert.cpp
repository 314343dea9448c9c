#include "tools/fanjian_convert.h"

#include "engine/convert_stream.h"
#include "text/double_byte_decoder.h"
#include "app/conversion_command.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/messages.h"
#include "platform/program_main.h"
#include "app/executable_folder.h"
#include "app/version_text.h"
#include "text/encoded_stream.h"
#include "engine/piece_stream.h"
#include "platform/streams.h"
#include "tools/options.h"

#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian {
namespace {

constexpr char kUsage[] = N_(
    "Usage: fanjian-convert [--table FILE] [-f ENC] [-t ENC] [-o OUT] [FILE...]\n"
    "Converts each FILE (standard input when none is named, or '-') from\n"
    "traditional to simplified Chinese and writes the results in order to\n"
    "standard output or to OUT.\n"
    "\n"
    "  --table FILE, --table=FILE    the conversion table (default: the first\n"
    "                                Big5_GB.txt found, as below)\n"
    "  -f ENC, --from=ENC            the inputs' encoding (default: UTF-8, or what\n"
    "                                a byte order mark names)\n"
    "  -t ENC, --to=ENC              the output's encoding (default: UTF-8)\n"
    "  -o OUT, --output=OUT          write to OUT ('-': standard output); a file\n"
    "                                is replaced only once everything has converted\n"
    "  -j N, --jobs=N                convert a large input on N threads (default:\n"
    "                                the machine's cores, at most 8)\n"
    "  -h, --help                    show this text\n"
    "  --version                     show the version\n"
    "\n"
    "Encodings: UTF-8, UTF-16LE, UTF-16BE, UTF-16, GB18030, GBK (CP936),\n"
    "BIG5 (CP950), BIG5-HKSCS, in any letter case.\n"
    "\n"
    "Exit status: 0 converted, 1 error, 2 no table or bad usage.\n");

constexpr char kPrefix[] = "fanjian-convert: ";

// A console of its own (a double-click in Explorer, or a file dropped onto
// the program) closes as soon as the program ends: there the program says
// what it did and waits for a key first. Each screen fits in 20 rows of 80
// columns, its most important line first.
constexpr char kCommandLineOnly[] = N_(
    "fanjian-convert is a command-line program: run it in a command prompt.\n"
    "  fanjian-convert -o result.txt text.txt\n"
    "converts text.txt from traditional to simplified Chinese into result.txt.\n"
    "\n"
    "Usage: fanjian-convert [--table FILE] [-f ENC] [-t ENC] [-o OUT] [FILE...]\n"
    "  --table FILE  the conversion table (default: Big5_GB.txt next to it)\n"
    "  -f ENC        the inputs' encoding (default: UTF-8, or a byte order mark's)\n"
    "  -t ENC        the output's encoding (default: UTF-8)\n"
    "  -o OUT        write the result to the file OUT (else it is only shown)\n"
    "  /?, --help    all options; --version: the version\n"
    "Encodings: UTF-8, UTF-16LE, UTF-16BE, UTF-16, GB18030, GBK, BIG5, BIG5-HKSCS.\n"
    "A file dropped onto fanjian-convert.exe is converted into this window only.\n");
constexpr char kShownOnly[] = N_(
    "\nThe result above is not saved: -o writes it to a file, as in\n"
    "  fanjian-convert -o result.txt text.txt\n");
constexpr char kPressAKey[] = N_("\nPress any key to close this window.\n");

// Converts one input as a text of its own and writes it to `sink`.
// `to_standard_output` tells that `sink` writes to standard output: an
// input that is the same file would grow without end, and is refused.
// `decoding` holds the legacy encodings' tables that all inputs share, and
// `cache` what the conversion has learned from the inputs before;
// `pieces` converts a large input on several threads.
void ConvertInput(const std::string& name, const Options& options, const platform::ClosedStandardStreams& closed,
                  PieceConverter& pieces, ConversionCache& cache, DoubleByteTables& decoding, EncodingSink& sink,
                  bool to_standard_output) {
  std::optional<platform::InputFile> file;
  if (name == "-") file.emplace(closed);
  else file.emplace(platform::PathFromText(name));
  if (to_standard_output && file->ReadsStandardOutput()) {
    throw std::runtime_error(file->Name() + ": " + platform::Translate("input file is output file"));
  }
  DecodingSource source(*file, options.from, &decoding);
  try {
    source.Start();
    sink.BeginInput(source.HadBom());
    pieces.Convert(source, cache, sink);
  } catch (const InvalidUtf8Error& error) {
    throw std::runtime_error(file->Name() + ": " + source.NotUtf8Message(error.Offset()));
  } catch (const EncodingError& error) {
    throw std::runtime_error(file->Name() + ": " + error.what());
  }
}

int Convert(const Options& options, const platform::ClosedStandardStreams& closed) {
  THashedStringList table;
  const TableLocation location = options.table ? LocateNamedTable(*options.table) : LocateTable(ExecutableDirectory());
  if (const auto missing = LoadTable(location, table)) {
    // Where other folders were asked, say so, and how to make a table.
    std::cerr << "fanjian-convert: " << (options.table || OtherTableFolders().empty() ? *missing : NoTableMessage())
              << "\n";
    return 2;
  }
  // A wildcard's matches leave out OUT, which would otherwise be read as
  // the output of the run before; named on its own, it is converted in place.
  std::optional<platform::Path> output_file;
  if (options.output && *options.output != "-") output_file = platform::PathFromText(*options.output);
  std::vector<std::string> inputs;
  for (const std::string& argument : options.inputs) {
    const std::vector<std::string> files = argument == "-" ? std::vector<std::string>{argument}
                                                           : platform::ExpandFileArgument(argument, output_file);
    if (files.empty()) throw std::runtime_error(argument + ": " + platform::Translate("no file matches"));
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  DoubleByteTables decoding;
  ConversionCache cache(table);
  PieceConverter pieces(table, options.threads.value_or(DefaultPieceThreads()));
  if (options.output && *options.output != "-") {
    platform::OutputFile file(platform::PathFromText(*options.output));
    for (const std::string& warning : file.Warnings()) std::cerr << kPrefix << warning << "\n";
    EncodingSink sink(file, options.to);
    for (const std::string& input : inputs) {
      ConvertInput(input, options, closed, pieces, cache, decoding, sink, file.WritesStandardOutput());
    }
    file.Commit();
  } else {
    platform::StandardOutput output(closed);
    EncodingSink sink(output, options.to);
    for (const std::string& input : inputs) ConvertInput(input, options, closed, pieces, cache, decoding, sink, true);
  }
  return 0;
}

int Run(const Options& options, const platform::ClosedStandardStreams& closed) {
  if (options.help) {
    std::cout << platform::Translate(kUsage) << "\n" << platform::Translate(kTableSearchHelp) << std::flush;
    return 0;
  }
  if (options.version) {
    std::cout << VersionText("fanjian-convert") << std::flush;
    return 0;
  }
  return Convert(options, closed);
}

int Run(int argc, char** argv) {
  int status = 1;
  bool shown_only = false;
  try {
    platform::UseUserLanguage();
    const platform::ClosedStandardStreams closed = platform::GuardStandardStreams();
    if (argc <= 1 && platform::InConsoleOfItsOwn()) {
      std::cout << platform::Translate(kCommandLineOnly) << platform::Translate(kPressAKey) << std::flush;
      platform::WaitForKeyPress();
      return 0;
    }
    Options options;
    try {
      options = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
      std::cerr << kPrefix << error.what() << "\n" << platform::Translate("Try 'fanjian-convert --help'.") << "\n";
      status = 2;
    }
    if (status != 2) {
      shown_only = !options.help && !options.version && (!options.output || *options.output == "-");
      status = Run(options, closed);
    }
  } catch (const std::bad_alloc&) {
    std::cerr << kPrefix << platform::Translate("Out of memory") << "\n";
  } catch (const std::exception& error) {
    std::cerr << kPrefix << error.what() << "\n";
  }
  if (platform::InConsoleOfItsOwn()) {
    std::cout.flush();
    std::cerr.flush();
    std::cout << (status == 0 && shown_only ? platform::Translate(kShownOnly) : "") << platform::Translate(kPressAKey)
              << std::flush;
    platform::WaitForKeyPress();
  }
  return status;
}

}  // namespace
}  // namespace fanjian

int fanjian::ConvertMain(int argc, char** argv) { return Run(argc, argv); }
