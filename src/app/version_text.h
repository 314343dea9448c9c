// What --version prints, as GNU programs print it: the program's name and
// version, the licence's copyright line, and the licence.
#pragma once

#include <string>
#include <string_view>

namespace fanjian {

// "fanjian-convert 1.0\nCopyright (c) ...\nLicense MIT: ...", each line
// ending in a line break.
std::string VersionText(std::string_view program);

}  // namespace fanjian
