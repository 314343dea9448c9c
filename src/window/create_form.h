// Creates a form the way the program block expects: the global that names
// the form holds it before its construction runs (its handlers use it), and
// is cleared again when the construction fails.
#pragma once

#include <memory>
#include <new>

namespace fanjian {

template <class Form>
std::unique_ptr<Form> CreateForm(Form*& global) {
  void* memory = ::operator new(sizeof(Form));
  global = static_cast<Form*>(memory);
  try {
    return std::unique_ptr<Form>(new (memory) Form());
  } catch (...) {
    global = nullptr;
    ::operator delete(memory);
    throw;
  }
}

}  // namespace fanjian
