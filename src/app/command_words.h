// The words that both windows' command lines read alike: --help and
// --version ask for a text instead of the window, "--" makes every word
// after it a file's name (so that one may begin with '-'), and on Windows
// "/?" asks for help as --help does. Everything else names a file.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace fanjian {

// The Windows way to ask a program for help.
#ifdef _WIN32
inline constexpr bool kSlashQuestionIsHelp = true;
#else
inline constexpr bool kSlashQuestionIsHelp = false;
#endif

enum class WindowRequest { kOpen, kHelp, kVersion };

template <class Word>
struct WindowArguments {
  WindowRequest request = WindowRequest::kOpen;
  std::vector<Word> files;  // for kOpen: the files to list, in order
};

// The arguments after the program's name (std::string or std::u16string):
// the first --help, /? or --version before "--" decides; the first "--"
// itself is no file.
template <class Word>
WindowArguments<Word> ParseWindowArguments(const std::vector<Word>& words,
                                           bool slash_question_is_help = kSlashQuestionIsHelp) {
  const auto is = [](const Word& word, std::string_view ascii) {
    return word.size() == ascii.size() && std::equal(ascii.begin(), ascii.end(), word.begin(), [](char a, auto b) {
             return static_cast<decltype(b)>(a) == b;
           });
  };
  WindowArguments<Word> arguments;
  bool only_files = false;
  for (const Word& word : words) {
    if (!only_files) {
      if (is(word, "--")) {
        only_files = true;
        continue;
      }
      if (is(word, "--help") || (slash_question_is_help && is(word, "/?"))) return {WindowRequest::kHelp, {}};
      if (is(word, "--version")) return {WindowRequest::kVersion, {}};
    }
    arguments.files.push_back(word);
  }
  return arguments;
}

}  // namespace fanjian
