// ICU's own forms of every code unit and their upper case, as
// code_page_backend.h describes them. They take ICU a few milliseconds, so
// the build computes them once (make_code_page_forms.cpp) into the tables of
// code_page_forms.h, which the program reads; the tests compare the two.
#pragma once

#include "platform/code_page_backend.h"

namespace fanjian::code_page_backend::icu {

UnitForms EncodeEveryUnit();
std::vector<char32_t> UpperCaseOfEveryUnit();

}  // namespace fanjian::code_page_backend::icu
