#include "conversion/unit_starts.h"

namespace fanjian {

UnitStarts::UnitStarts(const NameIndex& index, const AnsiCodePage& code_page) {
  for (std::size_t word = 0; word < kWords; ++word) {
    std::uint64_t bits = 0;
    for (unsigned bit = 0; bit < 64; ++bit) {
      const PackedForm form = code_page.UpperForm(static_cast<char16_t>(word * 64 + bit));
      if (index.MayBeginWith(form)) bits |= std::uint64_t{1} << bit;
    }
    bits_[word] = bits;
  }
}

}  // namespace fanjian
