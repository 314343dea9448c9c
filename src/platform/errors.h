// The errors the engine raises. Their messages are UTF-8 and meant for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace fanjian {

// A table file that is there but cannot be opened.
class EFOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A table file that was opened but could not be read to its end.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fanjian
