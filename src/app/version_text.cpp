/*
 * Builds the version notice from the program's name and two build-time macros, without which
 * compilation stops.
 */
#include "app/version_text.h"

#if !defined(FANJIAN_VERSION) || !defined(FANJIAN_COPYRIGHT)
#error "FANJIAN_VERSION and FANJIAN_COPYRIGHT must give the version and LICENSE's copyright line"
#endif

namespace fanjian {

std::string VersionText(std::string_view program) {
  // The macros must expand to string literals, as they are joined to their neighbours at compile
  // time.
  return std::string(program) + " " FANJIAN_VERSION "\n" FANJIAN_COPYRIGHT
                                "\n"
                                "License MIT: <https://opensource.org/license/mit>.\n"
                                "This is free software: you are free to change and redistribute it.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace fanjian
