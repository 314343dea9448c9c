/*
 * Turns the converter's arguments into an Options value, or throws UsageError at the first broken
 * rule. ParseArguments walks the words once: file names go to the inputs, and options are looked
 * up in kOptions by LongOption or ShortOption, given a value if they take one, and stored in the
 * request. Flags grouped behind one dash are set by SetFlag during the lookup, except the last,
 * which goes through the same switch as long options. CheckTogether judges combinations only after
 * the last word, so the order of options doesn't matter to it.
 */
#include "tools/options.h"

#include "app/command_words.h"
#include "app/user_messages.h"

#include <string_view>
#include <vector>

namespace fanjian {
namespace {

enum class Id { kTable, kOutput, kFrom, kTo, kJobs, kHelp, kVersion, kInPlace, kOutputDir, kRecursive, kRename, kDryRun };

struct Option {
  const char* name;  // the long name
  char letter;       // the short one, or 0
  bool takes_value;
  Id id;
};

// A letter of 0 marks an option with only a long name. A new flag also needs a case in SetFlag,
// and any new option one in ParseArguments' switch.
constexpr Option kOptions[] = {
    {"table", 0, true, Id::kTable},   {"output", 'o', true, Id::kOutput}, {"from", 'f', true, Id::kFrom},
    {"to", 't', true, Id::kTo},       {"help", 'h', false, Id::kHelp},    {"version", 0, false, Id::kVersion},
    {"jobs", 'j', true, Id::kJobs},   {"in-place", 'i', false, Id::kInPlace}, {"output-dir", 0, true, Id::kOutputDir},
    {"recursive", 'r', false, Id::kRecursive}, {"rename", 0, false, Id::kRename}, {"dry-run", 'n', false, Id::kDryRun},
};

// The long option that `name` names in full or by a unique beginning. A
// beginning of several names takes the one that begins all the others
// (--out is --output, as it was before --output-dir).
const Option& LongOption(std::string_view name, std::string_view shown) {
  std::vector<const Option*> matches;
  std::string candidates;
  for (const Option& option : kOptions) {
    const std::string_view full = option.name;
    // A full name wins at once, so --output is never held up by --output-dir.
    if (full == name) return option;
    // An empty name would begin every option; skipping it makes "--=x" an unknown option instead
    // of an ambiguous one.
    if (name.empty() || full.substr(0, name.size()) != name) continue;
    candidates += (candidates.empty() ? "--" : ", --") + std::string(full);
    matches.push_back(&option);
  }
  if (matches.empty()) throw UsageError(Format("unknown option {1}", {shown}));
  // For --re the matches are recursive and rename, and neither begins the other, so the loop ends
  // without a choice and both are listed in the error.
  for (const Option* shortest : matches) {
    const std::string_view base = shortest->name;
    bool begins_all = true;
    for (const Option* other : matches) begins_all = begins_all && std::string_view(other->name).substr(0, base.size()) == base;
    if (begins_all) return *shortest;
  }
  throw UsageError(Format("option {1} is ambiguous ({2})", {shown, candidates}));
}

// Sets a flag given among others (-ir); false for any other option.
bool SetFlag(Id id, ConversionRequest& request) {
  switch (id) {
    case Id::kInPlace:
      request.in_place = true;
      return true;
    case Id::kRecursive:
      request.recursive = true;
      return true;
    case Id::kRename:
      request.rename = true;
      return true;
    case Id::kDryRun:
      request.dry_run = true;
      return true;
    default:
      return false;
  }
}

const Option& ShortOption(char letter) {
  for (const Option& option : kOptions) {
    // The test against 0 keeps a NUL character in an argument from matching the options that have
    // no letter.
    if (option.letter == letter && letter != 0) return option;
  }
  throw UsageError(Format("unknown option {1}", {"-" + std::string(1, letter)}));
}

TextEncoding Encoding(const std::string& name) {
  if (std::optional<TextEncoding> encoding = EncodingNamed(name)) return *encoding;
  throw UsageError(Format("unknown encoding '{1}' (known: {2})", {name, kEncodingNames}));
}

// A number of threads: 1 to 1024, in decimal digits.
unsigned Threads(const std::string& value) {
  unsigned threads = 0;
  // Four digits at most keep the sum at 9999 or below, so it can't overflow before the range
  // check. Leading zeros count as digits: "0008" gives 8, "00008" is refused.
  bool valid = !value.empty() && value.size() <= 4;
  for (const char digit : value) {
    valid = valid && digit >= '0' && digit <= '9';
    if (valid) threads = threads * 10 + static_cast<unsigned>(digit - '0');
  }
  if (!valid || threads < 1 || threads > 1024) {
    throw UsageError("invalid number of threads '" + value + "' (1 to 1024)");
  }
  return threads;
}

// The options that work on files go with files, and with each other as far
// as they can.
void CheckTogether(const ConversionRequest& request) {
  const auto apart = [](const char* a, const char* b) {
    throw UsageError(Format("{1} and {2} do not go together", {a, b}));
  };
  if (request.in_place && request.output_folder) apart("--in-place", "--output-dir");
  if (request.output && request.in_place) apart("--output", "--in-place");
  if (request.output && request.output_folder) apart("--output", "--output-dir");
  if (request.output && request.rename) apart("--output", "--rename");
  // In-place and output-dir together were refused above, so just one of them is set here and the
  // message names the right one.
  if (request.dry_run && (request.in_place || request.output_folder)) {
    apart("--dry-run", request.in_place ? "--in-place" : "--output-dir");
  }
  if (request.recursive && !request.OnFiles()) {
    throw UsageError(Format("{1} goes only with {2}", {"--recursive", "--in-place, --output-dir or --rename"}));
  }
  if (request.dry_run && !request.rename) throw UsageError(Format("{1} goes only with {2}", {"--dry-run", "--rename"}));
  if (request.OnFiles()) {
    for (const std::string& input : request.inputs) {
      // "-" also stands in the inputs when no file was named, so --in-place alone ends here too.
      if (input == "-") throw UsageError(Translate("--in-place, --output-dir and --rename work on named files"));
    }
  }
}

}  // namespace

Options ParseArguments(const std::vector<std::string>& arguments) {
  Options options;
  bool only_files = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (!only_files && kSlashQuestionIsHelp && arg == "/?") {
      options.help = true;
      return options;
    }
    // A lone "-" is taken here as an input, so the letter loop below has at least one letter to
    // read and always sets `option`.
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      options.conversion.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    // The option, its name as the user wrote it, and its value where the
    // word holds one.
    const Option* option = nullptr;
    std::string shown;
    std::optional<std::string> attached;
    if (arg.compare(0, 2, "--") == 0) {
      const std::size_t equals = arg.find('=');
      shown = arg.substr(0, equals);
      option = &LongOption(std::string_view(shown).substr(2), shown);
      // From here on errors give the full name: "--out=" is reported as --output needing a value.
      shown = std::string("--") + option->name;
      if (equals != std::string::npos) {
        if (!option->takes_value) throw UsageError(Format("option {1} takes no value", {shown}));
        attached = arg.substr(equals + 1);
        if (attached->empty()) throw UsageError(Format("{1} needs a value", {shown}));
      }
    } else {
      // -h, -oFILE, or flags together (-hh).
      for (std::size_t at = 1; at < arg.size(); ++at) {
        option = &ShortOption(arg[at]);
        shown = std::string("-") + option->letter;
        if (option->takes_value) {
          // The rest of the word is the value, even if it looks like flags: -ofi writes to "fi".
          // With nothing left, the next word is taken below.
          if (at + 1 < arg.size()) attached = arg.substr(at + 1);
          break;
        }
        if (at + 1 < arg.size() && option->id == Id::kHelp) break;  // -h ends the parse anyway
        // Only flags with more letters after them are set here; in -ir this sets i, and r is left
        // to the switch.
        if (at + 1 < arg.size()) SetFlag(option->id, options.conversion);
      }
    }
    std::string value;
    if (option->takes_value) {
      if (attached) value = *attached;
      else if (i + 1 < arguments.size()) value = arguments[++i];
      // Catches both a missing next word and an empty one.
      if (value.empty()) throw UsageError(Format("{1} needs a value", {shown}));
    }
    switch (option->id) {
      case Id::kHelp:
        // Returning here skips the words that follow and CheckTogether, so help is given even
        // beside options that clash; a bad option earlier on the line has already thrown.
        options.help = true;
        return options;
      case Id::kVersion:
        options.version = true;
        return options;
      case Id::kTable:
        options.conversion.table = value;
        break;
      case Id::kOutput:
        options.conversion.output = value;
        break;
      case Id::kFrom:
        options.conversion.from = Encoding(value);
        break;
      case Id::kTo:
        options.conversion.to = Encoding(value);
        break;
      case Id::kJobs:
        options.conversion.threads = Threads(value);
        break;
      case Id::kOutputDir:
        options.conversion.output_folder = value;
        break;
      case Id::kInPlace:
      case Id::kRecursive:
      case Id::kRename:
      case Id::kDryRun:
        SetFlag(option->id, options.conversion);
        break;
    }
  }
  // Must come before CheckTogether, which looks for "-" among the inputs.
  if (options.conversion.inputs.empty()) options.conversion.inputs.push_back("-");
  CheckTogether(options.conversion);
  return options;
}

}  // namespace fanjian
