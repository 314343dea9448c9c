#include "app/file_conversion.h"

#include "app/conversion_command.h"
#include "app/file_converter.h"
#include "app/file_walk.h"
#include "app/name_conversion.h"
#include "engine/convert_stream.h"
#include "engine/piece_stream.h"
#include "platform/file_system.h"
#include "platform/messages.h"
#include "text/double_byte_decoder.h"
#include "text/encoded_stream.h"

#include <iostream>
#include <stdexcept>

namespace fanjian {
namespace {

// What the inputs of a run share: the table's conversion, the threads that
// convert large inputs and the decoding tables of Big5 and GBK.
struct Converter {
  Converter(const THashedStringList& table, unsigned threads) : cache(table), pieces(table, threads) {}
  DoubleByteTables decoding;
  ConversionCache cache;
  PieceConverter pieces;
};

// Converts one input as a text of its own and writes it to `sink`.
// `to_standard_output` tells that `sink` writes to standard output: an
// input that is the same file would grow without end, and is refused.
void ConvertInput(const std::string& name, const ConversionRequest& request, const StandardStreams& streams,
                  Converter& converter, EncodingSink& sink, bool to_standard_output) {
  std::optional<platform::InputFile> file;
  if (name == "-") file.emplace(streams);
  else file.emplace(platform::PathFromText(name));
  if (to_standard_output && file->ReadsStandardOutput()) {
    throw std::runtime_error(file->Name() + ": " + platform::Translate("input file is output file"));
  }
  DecodingSource source(*file, request.from, &converter.decoding);
  try {
    source.Start();
    sink.BeginInput(source.HadBom());
    converter.pieces.Convert(source, converter.cache, sink);
  } catch (const InvalidUtf8Error& error) {
    throw std::runtime_error(file->Name() + ": " + source.NotUtf8Message(error.Offset()));
  } catch (const EncodingError& error) {
    throw std::runtime_error(file->Name() + ": " + error.what());
  }
}

// Each file on its own: converted in place or into the output folder, then
// renamed; with several files a line that sums the conversion up.
int WorkOnFiles(const ConversionRequest& request, const THashedStringList& table, std::ostream& errors) {
  const FileWalk walk = WalkArguments(request.inputs, request.recursive, errors);
  bool failed = walk.failed;
  if (request.in_place || request.output_folder) {
    std::optional<platform::Path> folder;
    if (request.output_folder) {
      folder = platform::PathFromText(*request.output_folder);
      platform::MakeFolders(*folder);
    }
    FileConverter converter(table, request.threads.value_or(DefaultPieceThreads()), request.from, request.to, errors);
    for (const NamedFile& folder_named : walk.folders) {
      if (!request.recursive && !request.rename) {
        errors << kMessagePrefix << platform::PathText(folder_named.path) << ": "
               << platform::Translate("a folder (-r converts what is under it)") << "\n";
        failed = true;
      }
    }
    for (const NamedFile& file : walk.files) {
      platform::Path output = file.path;
      if (folder) {
        output = *folder / file.relative;
        if (file.relative.has_parent_path()) platform::MakeFolders(output.parent_path());
      }
      converter.Convert(file.path, output, file.in_folder);
    }
    converter.Finish();
    const FileCounts& counts = converter.Counts();
    failed = failed || counts.refused > 0;
    if (walk.files.size() > 1) errors << kMessagePrefix << CountsLine(counts) << "\n";
  }
  if (request.rename) {
    // Files first, then folders, each after what is under it: every path
    // still names what it named when it was found.
    for (const NamedFile& file : walk.files) {
      failed = !RenameToConverted(file.path, table, request.dry_run, std::cout, errors) || failed;
    }
    for (const NamedFile& folder : walk.folders) {
      failed = !RenameToConverted(folder.path, table, request.dry_run, std::cout, errors) || failed;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace

StandardStreams TakeStandardStreams() { return platform::GuardStandardStreams(); }

int ConvertFiles(const ConversionRequest& request, const StandardStreams& streams, std::ostream& errors) {
  THashedStringList table;
  const TableLocation location = request.table ? LocateNamedTable(platform::PathFromText(*request.table)) : LocateTable(platform::ExecutableDirectory());
  if (const auto missing = LoadTable(location, table)) {
    // Where other folders were asked, say so, and how to make a table.
    errors << kMessagePrefix << (request.table || OtherTableFolders().empty() ? *missing : NoTableMessage()) << "\n";
    return 2;
  }
  if (request.OnFiles()) return WorkOnFiles(request, table, errors);
  // A wildcard's matches leave out OUT, which would otherwise be read as
  // the output of the run before; named on its own, it is converted in place.
  std::optional<platform::Path> output_file;
  if (request.output && *request.output != "-") output_file = platform::PathFromText(*request.output);
  std::vector<std::string> inputs;
  for (const std::string& argument : request.inputs) {
    const std::vector<std::string> files = argument == "-" ? std::vector<std::string>{argument}
                                                           : platform::ExpandFileArgument(argument, output_file);
    if (files.empty()) throw std::runtime_error(argument + ": " + platform::Translate("no file matches"));
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  Converter converter(table, request.threads.value_or(DefaultPieceThreads()));
  if (output_file) {
    platform::OutputFile file(*output_file);
    for (const std::string& warning : file.Warnings()) errors << kMessagePrefix << warning << "\n";
    EncodingSink sink(file, request.to.value_or(TextEncoding{}));
    for (const std::string& input : inputs) {
      ConvertInput(input, request, streams, converter, sink, file.WritesStandardOutput());
    }
    file.Commit();
  } else {
    platform::StandardOutput output(streams);
    EncodingSink sink(output, request.to.value_or(TextEncoding{}));
    for (const std::string& input : inputs) ConvertInput(input, request, streams, converter, sink, true);
  }
  return 0;
}

}  // namespace fanjian
