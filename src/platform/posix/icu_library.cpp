/*
 * Loads ICU's library with dlopen at the first lookup and finds functions in it by name with
 * dlsym. Symbol goes through Library, which keeps one handle for the whole run, and both turn the
 * loader's last error into the exception's text.
 */
#include "platform/posix/icu_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace fanjian::platform::icu_library {
namespace {

// The library's soname, of the ICU the program was built with.
constexpr char kLibrary[] = "libicuuc.so." U_ICU_VERSION_SHORT;

std::string LoadError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}

void* Library() {
  // A throw leaves the static uninitialized, so the next call tries the load again.
  static void* const library = [] {
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(std::string("Cannot load ICU (") + kLibrary + "): " + LoadError());
    return handle;
  }();
  return library;
}

}  // namespace

void* Symbol(const char* name) {
  void* const library = Library();
  // Clears any earlier error, so that LoadError reports this lookup's own.
  dlerror();
  void* const symbol = dlsym(library, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("Cannot find ") + name + " in " + kLibrary + ": " + LoadError());
  return symbol;
}

}  // namespace fanjian::platform::icu_library
