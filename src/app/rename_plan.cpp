/*
 * Matches the text box's lines to the dropped items by position and renames the items in two
 * stages. Plan only reads: it validates every line against the item's current name and the disk,
 * and either fills a list of renames or stops at the first problem with a refusal. CarryOut then
 * performs that list and stores the new paths, so the next Plan starts from the names now in
 * force. A plan refers to items by index, so it must be carried out on the same unchanged drop it
 * was made from.
 */
#include "app/rename_plan.h"

#include "app/dropped_path.h"
#include "app/window_texts.h"
#include "text/unicode.h"
#include "text/utf8.h"

#include <algorithm>
#include <array>

namespace fanjian {
namespace {

std::u16string Number(std::size_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string Quoted(std::u16string_view name) { return u"“" + std::u16string(name) + u"”"; }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// The names Windows keeps for its devices, whatever follows a '.'.
bool IsWindowsDeviceName(std::u16string_view name) {
  // Only the part before the first dot counts, less trailing spaces: "nul .txt" is tested as
  // "nul".
  std::u16string_view base = name.substr(0, name.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  static constexpr std::array<std::u16string_view, 4> kDevices = {u"CON", u"PRN", u"AUX", u"NUL"};
  for (std::u16string_view device : kDevices) {
    if (EqualIgnoringAsciiCase(base, device)) return true;
  }
  // COM1 to COM9 and LPT1 to LPT9 match; COM0 fails the digit range and COM10 the length.
  if (base.size() != 4 || base[3] < u'1' || base[3] > u'9') return false;
  return EqualIgnoringAsciiCase(base.substr(0, 3), u"COM") || EqualIgnoringAsciiCase(base.substr(0, 3), u"LPT");
}

bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Steps over the low half of a valid pair, which would otherwise be taken for a lone
      // surrogate.
      ++i;
    } else if (IsSurrogate(text[i])) {
      return true;
    }
  }
  return false;
}

// The host's form of a path: bytes on POSIX, UTF-16 on Windows.
using Native = platform::Path::string_type;

// The name the drop listed the item by, and where it begins in the path.
std::u16string ListedName(const Native& path, std::size_t& start) {
#ifdef _WIN32
  const std::u16string wide(path.begin(), path.end());
  const std::u16string_view name = DroppedItemName(std::u16string_view(wide));
  // The name is a view into `wide`, so the pointer difference is its offset. `wide` copies the
  // path unit for unit, so the same offset holds in `path`.
  start = static_cast<std::size_t>(name.data() - wide.data());
  return std::u16string(name);
#else
  const std::string_view name = DroppedItemName(std::string_view(path));
  start = static_cast<std::size_t>(name.data() - path.data());
  return DecodeDroppedPath(name);
#endif
}

Native NativeName(std::u16string_view name) {
#ifdef _WIN32
  return Native(name.begin(), name.end());
#else
  return Utf8Of(name);
#endif
}

// A root ("/", "C:\") has no name of its own to change.
bool IsRoot(std::u16string_view listed) {
  return std::any_of(listed.begin(), listed.end(), [](char16_t c) {
    // The range test must come before the cast: U+012F cut to one byte would be 0x2F, a '/'.
    return c < 0x80 && (kHostDropSeparators.folder.find(static_cast<char>(c)) != std::string_view::npos ||
                        kHostDropSeparators.drive.find(static_cast<char>(c)) != std::string_view::npos);
  });
}

bool SameName(std::u16string_view a, std::u16string_view b, NameRules rules) {
  return rules == NameRules::kWindows ? EqualIgnoringAsciiCase(a, b) : a == b;
}

// How many renames the confirmation and the failure list show by name.
constexpr std::size_t kShownRenames = 5;
constexpr std::size_t kShownFailures = 10;

std::u16string Arrow(const Rename& rename) { return rename.old_name + u" → " + rename.new_name; }

}  // namespace

// The views point into `text`, which must outlive them. "a\r\nb\r\n" gives two lines, since the
// second break leaves `start` at the end; "a\n\nb" gives three, the middle one empty. Empty text
// gives none.
std::vector<std::u16string_view> BoxLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of(u"\r\n", start), text.size());
    lines.push_back(text.substr(start, end - start));
    if (end == text.size()) break;
    // CR LF is skipped as one break; taken as two it would add an empty line and upset the count.
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
  return lines;
}

bool IsValidFileName(std::u16string_view name, NameRules rules) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (rules == NameRules::kPosix) {
    // The length 2 is given because the literal would otherwise end at its NUL, leaving only '/'
    // forbidden.
    return name.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos && !HasLoneSurrogate(name);
  }
  for (char16_t c : name) {
    if (c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) return false;
  }
  if (name.back() == u'.' || name.back() == u' ') return false;
  return !IsWindowsDeviceName(name);
}

std::u16string ConfirmationText(const RenamePlan& plan) {
  std::u16string text = u"将 " + Number(plan.renames.size()) + u" 项改名：";
  for (std::size_t i = 0; i < plan.renames.size() && i < kShownRenames; ++i) text += u"\n" + Arrow(plan.renames[i]);
  // With 7 renames, five are listed and this line counts the other 2.
  if (plan.renames.size() > kShownRenames) text += u"\n……另有 " + Number(plan.renames.size() - kShownRenames) + u" 项";
  return text;
}

RenamePlan DroppedItems::Plan(std::u16string_view box_text, NameRules rules) const {
  RenamePlan plan;
  const std::vector<std::u16string_view> lines = BoxLines(box_text);
  // Equal counts are what make paths_[i] valid for each line below.
  if (lines.size() != paths_.size()) {
    plan.refusal = u"框中有 " + Number(lines.size()) + u" 行，拖放的是 " + Number(paths_.size()) +
                   u" 项：行数须与项数相同。没有改名。";
    return plan;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string line_number = u"第 " + Number(i + 1) + u" 行";
    if (lines[i].empty()) {
      plan.refusal = line_number + u"是空的。没有改名。";
      return plan;
    }
    if (!IsValidFileName(lines[i], rules)) {
      plan.refusal = line_number + Quoted(lines[i]) + u"不能作文件名。没有改名。";
      return plan;
    }
    const Native& native = paths_[i].native();
    std::size_t start = 0;
    std::u16string listed = ListedName(native, start);
    if (lines[i] == listed) continue;  // unchanged
    if (IsRoot(listed)) {
      plan.refusal = line_number + u"：" + Quoted(listed) + u"是根目录，不能改名。没有改名。";
      return plan;
    }
    // Only the text before the name is kept: for "/d/a.txt" with the name starting at 3, "/d/"
    // plus "b.txt" gives "/d/b.txt".
    Rename rename{i, std::move(listed), std::u16string(lines[i]), paths_[i],
                  platform::Path(native.substr(0, start) + NativeName(lines[i]))};
    // The disk cannot reveal two items heading for one new name, so the plan is compared with
    // itself. The same name in different folders is allowed.
    for (const Rename& earlier : plan.renames) {
      if (earlier.to.parent_path() == rename.to.parent_path() && SameName(earlier.new_name, rename.new_name, rules)) {
        plan.refusal = u"第 " + Number(earlier.item + 1) + u" 行和" + line_number + u"是同一个名字" +
                       Quoted(rename.new_name) + u"。没有改名。";
        return plan;
      }
    }
    // A change of letter case alone, where names ignore it, finds the item
    // itself under its new name.
    const bool same_entry = rules == NameRules::kWindows && SameName(rename.old_name, rename.new_name, rules);
    // Checked against the disk as it is before any rename, so a name still held by another dropped
    // item is refused too: swapping a and b does not pass.
    if (!same_entry && platform::EntryExists(rename.to)) {
      plan.refusal = line_number + u"的" + Quoted(rename.new_name) + u"已经存在。没有改名。";
      return plan;
    }
    plan.renames.push_back(std::move(rename));
  }
  if (plan.renames.empty()) plan.refusal = u"框中的名字都与拖放的名字相同，没有要改的。";
  return plan;
}

std::u16string DroppedItems::CarryOut(const RenamePlan& plan) {
  std::vector<std::u16string> failures;
  for (const Rename& rename : plan.renames) {
    // Does not rely on the check in Plan, since an entry may have appeared under the new name in
    // the meantime.
    if (const auto failure = platform::RenameWithoutReplacing(rename.from, rename.to)) {
      failures.push_back(Arrow(rename) + u"：" + TextFromUtf8(*failure));
    } else {
      // Updated only on success, so a failed item keeps the path it still has.
      paths_[rename.item] = rename.to;
    }
  }
  if (failures.empty()) return {};
  std::u16string text = Number(plan.renames.size() - failures.size()) + u" 项已改名，" + Number(failures.size()) +
                        u" 项没能改名：";
  for (std::size_t i = 0; i < failures.size() && i < kShownFailures; ++i) text += u"\n" + failures[i];
  if (failures.size() > kShownFailures) text += u"\n……另有 " + Number(failures.size() - kShownFailures) + u" 项";
  return text;
}

}  // namespace fanjian
