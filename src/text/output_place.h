// Where the output of an input is, in lines and columns, as the message
// about a character that the output's encoding cannot hold shows it: CR,
// LF and CR LF each end a line, and a column is a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace fanjian {

struct OutputPlace {
  std::size_t line = 1;
  std::size_t column = 1;  // in characters
  bool after_cr = false;   // the last unit counted was a CR, which ended a line

  // Goes on past `utf8` (valid, whole characters).
  void Count(std::string_view utf8);
  // Goes on past an output counted on its own, from line 1, column 1. It
  // follows no CR that an LF of its start would pair with: the output
  // before it ends in a line feed, or in no CR.
  void Append(const OutputPlace& after);
};

}  // namespace fanjian
