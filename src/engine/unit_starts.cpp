#include "engine/unit_starts.h"

#include <memory>

namespace fanjian {
namespace {

// The code units of each upper-cased form, as chains: the units that may begin
// a name are then found from the names' starts, a few steps each, instead of
// by asking about all 65,536 units for every table.
class UnitsByForm {
 public:
  explicit UnitsByForm(const AnsiCodePage& code_page)
      : first_(std::make_unique<char16_t[]>(0x10000)),
        next_(std::make_unique_for_overwrite<char16_t[]>(0x10000)) {
    // Each unit is put in front of its form's chain, from the last unit down:
    // the chains are in ascending order and end with 0. U+0000 ends every
    // chain, so it is never in one (its form, 0, begins no name).
    for (std::size_t unit = 0xFFFF; unit > 0; --unit) {
      const PackedForm form = code_page.UpperForm(static_cast<char16_t>(unit));
      next_[unit] = first_[form];
      first_[form] = static_cast<char16_t>(unit);
    }
  }

  template <class Visit>
  void ForEach(PackedForm form, Visit visit) const {
    for (char16_t unit = first_[form]; unit != 0; unit = next_[unit]) visit(unit);
  }

 private:
  std::unique_ptr<char16_t[]> first_;  // the first unit of each form, or 0
  std::unique_ptr<char16_t[]> next_;   // the next unit of the same form, or 0
};

}  // namespace

UnitStarts::UnitStarts(const NameIndex& index) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  // One code page a process, so one set of chains.
  static const UnitsByForm units_by_form(code_page);

  auto note = [&](char16_t unit) {
    if (IsLowSurrogate(unit)) return;  // a low surrogate never begins a match
    if (index.OnlyNameOf(code_page.UpperForm(unit)) < 0) {
      need_look_.Add(unit);
      may_change_.Add(unit);
    } else if (MayMatchAlone(unit)) {
      may_change_.Add(unit);  // it stands alone
    }
    // Else it begins only its own name and is never looked up alone: it stays.
  };
  for (std::uint16_t start : index.NameStarts()) units_by_form.ForEach(start, note);
  for (std::uint8_t first : index.FirstBytes()) units_by_form.ForEach(first, note);
  look_everywhere_ = need_look_.Count() > kManyLooks;
  asks_ = need_look_;
  if (look_everywhere_) {
    for (std::uint32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
      if (!IsLowSurrogate(static_cast<char16_t>(unit))) asks_.Add(static_cast<char16_t>(unit));
    }
  }
}

}  // namespace fanjian
