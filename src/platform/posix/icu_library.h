// ICU's converter library, loaded at its first use rather than at every
// start: binding libicuuc (and the C++ runtime it brings) cost each run of
// the converter about a millisecond, though most runs read and write UTF-8
// with the code page's forms that the build computed, and never call it.
//
// FANJIAN_ICU(ucnv_open)(...) calls ICU's function through a pointer that is
// looked up once. ICU's headers rename each function to its versioned name
// (ucnv_open_72); the lookup takes that name, and the library's, from the
// headers the program was built with.
#pragma once

#include <unicode/uversion.h>

namespace fanjian::platform::icu_library {

// The address of ICU's `name`, the library loaded at the first call. Throws
// std::runtime_error, naming the library and the reason, when it cannot be
// loaded or lacks the function.
void* Symbol(const char* name);

template <typename Function>
Function Resolve(const char* name) {
  return reinterpret_cast<Function>(Symbol(name));
}

}  // namespace fanjian::platform::icu_library

#define FANJIAN_ICU_NAME_OF(renamed) #renamed
#define FANJIAN_ICU_NAME(function) FANJIAN_ICU_NAME_OF(function)
#define FANJIAN_ICU(function)                                                                             \
  ([] {                                                                                                  \
    static const auto resolved =                                                                         \
        ::fanjian::platform::icu_library::Resolve<decltype(&function)>(FANJIAN_ICU_NAME(function));       \
    return resolved;                                                                                     \
  }())
