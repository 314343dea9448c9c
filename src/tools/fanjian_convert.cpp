#include "tools/fanjian_convert.h"

#include "app/file_conversion.h"
#include "app/table_locator.h"
#include "app/user_messages.h"
#include "app/version_text.h"
#include "platform/program_main.h"
#include "tools/options.h"

#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace fanjian {
namespace {

constexpr char kUsage[] = N_(
    "Usage: fanjian-convert [--table FILE] [-f ENC] [-t ENC] [-o OUT] [FILE...]\n"
    "       fanjian-convert (-i | --output-dir DIR | --rename) [-r] [-n] FILE...\n"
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
    "  -i, --in-place                replace each FILE by its conversion, in the\n"
    "                                encoding it was read in unless -t names one\n"
    "  --output-dir=DIR              write each FILE's conversion to DIR/its name\n"
    "  -r, --recursive               with -i, --output-dir or --rename: a folder\n"
    "                                stands for what is under it (links skipped)\n"
    "  --rename                      rename each FILE to its converted name\n"
    "  -n, --dry-run                 with --rename: show 'old -> new', change nothing\n"
    "  -h, --help                    show this text\n"
    "  --version                     show the version\n"
    "\n"
    "Encodings: UTF-8, UTF-16LE, UTF-16BE, UTF-16, GB18030, GBK (CP936),\n"
    "BIG5 (CP950), BIG5-HKSCS, in any letter case.\n"
    "\n"
    "Exit status: 0 converted, 1 error (or a file refused), 2 no table or bad\n"
    "usage.\n");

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
    "  -i FILE...    convert the files in place; --rename: their names\n"
    "  /?, --help    all options; --version: the version\n"
    "Encodings: UTF-8, UTF-16LE, UTF-16BE, UTF-16, GB18030, GBK, BIG5, BIG5-HKSCS.\n"
    "A file dropped onto fanjian-convert.exe is converted into this window only.\n");
constexpr char kShownOnly[] = N_(
    "\nThe result above is not saved: -o writes it to a file, as in\n"
    "  fanjian-convert -o result.txt text.txt\n");
constexpr char kPressAKey[] = N_("\nPress any key to close this window.\n");

int Run(const Options& options, const StandardStreams& streams) {
  if (options.help) {
    std::cout << Translate(kUsage) << "\n" << Translate(kTableSearchHelp) << std::flush;
    return 0;
  }
  if (options.version) {
    std::cout << VersionText("fanjian-convert") << std::flush;
    return 0;
  }
  return ConvertFiles(options.conversion, streams, std::cerr);
}

int Run(int argc, char** argv) {
  int status = 1;
  bool shown_only = false;
  try {
    UseUserLanguage();
    const StandardStreams streams = TakeStandardStreams();
    if (argc <= 1 && platform::InConsoleOfItsOwn()) {
      std::cout << Translate(kCommandLineOnly) << Translate(kPressAKey) << std::flush;
      platform::WaitForKeyPress();
      return 0;
    }
    Options options;
    try {
      options = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
      std::cerr << kPrefix << error.what() << "\n" << Translate("Try 'fanjian-convert --help'.") << "\n";
      status = 2;
    }
    if (status != 2) {
      shown_only = !options.help && !options.version && (!options.conversion.output || *options.conversion.output == "-");
      status = Run(options, streams);
    }
  } catch (const std::bad_alloc&) {
    std::cerr << kPrefix << Translate("Out of memory") << "\n";
  } catch (const std::exception& error) {
    std::cerr << kPrefix << error.what() << "\n";
  }
  if (platform::InConsoleOfItsOwn()) {
    std::cout.flush();
    std::cerr.flush();
    std::cout << (status == 0 && shown_only ? Translate(kShownOnly) : "") << Translate(kPressAKey)
              << std::flush;
    platform::WaitForKeyPress();
  }
  return status;
}

}  // namespace
}  // namespace fanjian

int fanjian::ConvertMain(int argc, char** argv) { return Run(argc, argv); }
