/*
 * Feeds lists of command line words to ParseWindowArguments and checks the request and the files
 * that come back. The rule for "/?" is passed in for the table of cases, so both readings of it
 * are tested on any host; a second test uses char16_t words and the host's default.
 */
#include "app/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fanjian {
namespace {

using Words = std::vector<std::string>;

TEST(WindowArguments, ListFilesAndAnswerHelpAndVersion) {
  const struct {
    Words words;
    // Matters only for a "/?" that comes before "--"; after it the same word is a file.
    bool slash_question_is_help;
    WindowRequest request;
    // Empty for help and version, even when a file came first: a.txt --version lists none.
    Words files;
  } cases[] = {
      {{}, false, WindowRequest::kOpen, {}},
      {{"a.txt", "b c.txt"}, false, WindowRequest::kOpen, {"a.txt", "b c.txt"}},
      {{"--", "-a.txt", "b.txt"}, false, WindowRequest::kOpen, {"-a.txt", "b.txt"}},
      {{"-x.txt", "--"}, false, WindowRequest::kOpen, {"-x.txt"}},
      {{"--", "--"}, false, WindowRequest::kOpen, {"--"}},  // only the first ends the options
      {{"--help"}, false, WindowRequest::kHelp, {}},
      {{"a.txt", "--version"}, false, WindowRequest::kVersion, {}},
      {{"--version", "--help"}, false, WindowRequest::kVersion, {}},
      {{"--", "--help", "--version", "/?"}, true, WindowRequest::kOpen, {"--help", "--version", "/?"}},
      {{"/?"}, true, WindowRequest::kHelp, {}},
      {{"/?"}, false, WindowRequest::kOpen, {"/?"}},  // a path on POSIX
      {{"--he", "-h", "/help"}, true, WindowRequest::kOpen, {"--he", "-h", "/help"}},
  };
  for (const auto& c : cases) {
    const WindowArguments<std::string> arguments = ParseWindowArguments(c.words, c.slash_question_is_help);
    EXPECT_EQ(arguments.request, c.request) << testing::PrintToString(c.words);
    EXPECT_EQ(arguments.files, c.files) << testing::PrintToString(c.words);
  }
}

TEST(WindowArguments, WideWordsReadAlike) {
  const std::vector<std::u16string> words = {u"--", u"--help", u"淺.txt"};
  EXPECT_EQ(ParseWindowArguments(words).files, (std::vector<std::u16string>{u"--help", u"淺.txt"}));
  EXPECT_EQ(ParseWindowArguments(std::vector<std::u16string>{u"/?"}, true).request, WindowRequest::kHelp);
  // With no second argument the host's rule applies, so the expected request follows
  // kSlashQuestionIsHelp.
  EXPECT_EQ(ParseWindowArguments(std::vector<std::u16string>{u"/?"}).request,
            kSlashQuestionIsHelp ? WindowRequest::kHelp : WindowRequest::kOpen);
}

}  // namespace
}  // namespace fanjian
