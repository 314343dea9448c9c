#include "conversion/unit_starts.h"

namespace fanjian {

UnitStarts::UnitStarts(const NameIndex& index, const AnsiCodePage& code_page) {
  for (std::size_t i = 0; i < 0x10000; ++i) {
    const auto unit = static_cast<char16_t>(i);
    const PackedForm form = code_page.UpperForm(unit);
    // A low surrogate never begins a match.
    if (!index.MayBeginWith(form) || IsLowSurrogate(unit)) continue;
    if (index.OnlyNameOf(form) < 0) {
      need_look_.Add(unit);
    } else if (MayMatchAlone(unit)) {
      stand_alone_.Add(unit);
    }
    // Else it begins only its own name and is never looked up alone: it stays.
  }
}

}  // namespace fanjian
