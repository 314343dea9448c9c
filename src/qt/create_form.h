// Creates a form for main() as VCL's Application->CreateForm does: the
// global that names the form holds it while its constructor runs (the
// handlers it runs may use it), and is cleared again when the construction
// fails or the form is destroyed. The form keeps that contract itself: its
// constructor sets the global first, and its destructor clears it.
#pragma once

#include <QtGlobal>

#include <memory>

namespace fanjian {

template <class Form>
std::unique_ptr<Form> CreateForm(Form*& global) {
  std::unique_ptr<Form> form = std::make_unique<Form>();
  Q_ASSERT(global == form.get());
  return form;
}

}  // namespace fanjian
