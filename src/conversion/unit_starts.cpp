#include "conversion/unit_starts.h"

#include <span>
#include <vector>

namespace fanjian {
namespace {

// The code units grouped by their upper-cased forms, so that the units that
// may begin a name are found from the names' starts rather than by asking
// about each of the 65,536.
class UnitsByForm {
 public:
  explicit UnitsByForm(const AnsiCodePage& code_page) : first_(0x10001, 0), units_(0x10000) {
    for (std::size_t unit = 0; unit < 0x10000; ++unit) ++first_[code_page.UpperForm(static_cast<char16_t>(unit)) + 1u];
    for (std::size_t form = 0; form < 0x10000; ++form) first_[form + 1] += first_[form];
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    for (std::size_t unit = 0; unit < 0x10000; ++unit) {
      units_[next[code_page.UpperForm(static_cast<char16_t>(unit))]++] = static_cast<char16_t>(unit);
    }
  }

  std::span<const char16_t> Of(PackedForm form) const {
    return std::span<const char16_t>(units_).subspan(first_[form], first_[form + 1u] - first_[form]);
  }

 private:
  std::vector<std::uint32_t> first_;  // where the units of each form begin in `units_`
  std::vector<char16_t> units_;
};

}  // namespace

UnitStarts::UnitStarts(const NameIndex& index) {
  const AnsiCodePage& code_page = AnsiCodePage::User();
  // One code page a process, so one grouping.
  static const UnitsByForm units_by_form(code_page);

  auto note = [&](char16_t unit, PackedForm form) {
    if (IsLowSurrogate(unit)) return;  // a low surrogate never begins a match
    if (index.OnlyNameOf(form) < 0) {
      need_look_.Add(unit);
      may_change_.Add(unit);
    } else if (MayMatchAlone(unit)) {
      stand_alone_.Add(unit);
      may_change_.Add(unit);
    }
    // Else it begins only its own name and is never looked up alone: it stays.
  };
  for (std::uint16_t start : index.NameStarts()) {
    for (char16_t unit : units_by_form.Of(start)) note(unit, start);
  }
  for (std::uint8_t first : index.FirstBytes()) {
    for (char16_t unit : units_by_form.Of(first)) note(unit, first);
  }
}

}  // namespace fanjian
