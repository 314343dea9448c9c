// The conversion pass, ANSI and Unicode, whole and in pieces, against a plain
// model of the greedy walk, with a fuzzed table and a fuzzed text.
//
// Input: a flags byte, the table's length in two bytes (little-endian), the
// table, and the text: UTF-16LE code units when flag 1 is set, else GBK.
// Flags 0xF0 all set run the whole command with the table on disk.

#include "engine/code_page.h"
#include "app/conversion_command.h"
#include "engine/unicode_converter.h"
#include "engine/convert_text.h"
#include "engine/hashed_string_list.h"
#include "fuzz_check.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace fanjian::fuzz {
namespace {

struct Input {
  unsigned flags = 0;
  std::string table;
  std::u16string text;
};

Input Split(std::string_view data) {
  Input input;
  if (data.empty()) return input;
  input.flags = static_cast<unsigned char>(data[0]);
  data.remove_prefix(1);
  std::size_t table_length = 0;
  if (data.size() >= 2) {
    table_length = static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[1]) << 8;
    data.remove_prefix(2);
  }
  table_length = std::min(table_length, data.size());
  input.table = std::string(data.substr(0, table_length));
  std::string_view text = data.substr(table_length);
  if (input.flags & 1) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      input.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                                 static_cast<unsigned char>(text[i + 1]) << 8));
    }
  } else {
    input.text = AnsiCodePage::User().Decode(text);
  }
  return input;
}

std::string UpperFormBytes(char16_t unit) {
  PackedForm form = AnsiCodePage::User().UpperForm(unit);
  std::string bytes;
  if (form >= 0x100) bytes.push_back(static_cast<char>(form >> 8));
  bytes.push_back(static_cast<char>(form & 0xFF));
  return bytes;
}

// The table as the model sees it: each upper-cased name and its last line.
struct Model {
  std::map<std::string, std::string_view> values;  // upper name -> value bytes
  std::vector<std::u16string> decoded_values;

  explicit Model(std::string_view text) {
    for (std::string_view line : ModelLines(text)) {
      std::size_t separator = ModelSeparator(line);
      if (separator != std::string_view::npos) values[Upper(line.substr(0, separator))] = line.substr(separator + 1);
    }
    for (const auto& entry : values) decoded_values.push_back(AnsiCodePage::User().Decode(entry.second));
  }

  // The greedy walk over the text padded with '@' to a multiple of four.
  void Convert(std::u16string_view text, std::string& ansi, std::u16string& wide) const {
    const AnsiCodePage& code_page = AnsiCodePage::User();
    std::u16string padded(text);
    padded.append((4 - text.size() % 4) % 4, u'@');
    auto is_high = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    auto is_low = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    for (std::size_t pos = 0; pos < text.size();) {
      std::size_t matched = 0;
      std::string_view value;
      // A match never begins at the low half of a surrogate pair nor ends
      // between its halves.
      for (std::size_t n = std::min<std::size_t>(4, padded.size() - pos); n >= 1 && matched == 0 && !is_low(text[pos]);
           --n) {
        if (n == 1 && !(text[pos] >= 0x4E02 && text[pos] <= 0x9FA5)) break;
        if (is_high(padded[pos + n - 1]) && pos + n < padded.size() && is_low(padded[pos + n])) continue;
        auto found = values.find(Upper(code_page.Encode(std::u16string_view(padded).substr(pos, n))));
        if (found != values.end()) {
          matched = n;
          value = found->second;
        }
      }
      if (matched > 0) {
        ansi.append(value);
        wide.append(code_page.Decode(value));
        pos += matched;
      } else {
        code_page.AppendForm(ansi, text[pos]);
        wide.push_back(text[pos]);
        ++pos;
      }
    }
  }

  // Whether `unit` can never take part in a match nor come out of one: its
  // upper-cased form lies inside no name, and no value decodes to it.
  bool Untouched(char16_t unit) const {
    const std::string form = UpperFormBytes(unit);
    for (const auto& entry : values) {
      if (entry.first.find(form) != std::string::npos) return false;
    }
    for (const std::u16string& value : decoded_values) {
      if (value.find(unit) != std::u16string::npos) return false;
    }
    return true;
  }
};

std::u16string OnlyUntouched(std::u16string_view text, const Model& model, std::map<char16_t, bool>& cache) {
  std::u16string kept;
  for (char16_t unit : text) {
    auto [entry, fresh] = cache.try_emplace(unit, false);
    if (fresh) entry->second = model.Untouched(unit);
    if (entry->second) kept.push_back(unit);
  }
  return kept;
}

std::u16string InPieces(std::u16string_view text, const THashedStringList& table, std::uint64_t& random) {
  UnicodeConverter converter(table);
  std::u16string out;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = NextRandom(random) % 8 == 0 ? NextRandom(random) % 64 : NextRandom(random) % 6;
    length = std::min(length, text.size() - pos);
    converter.Feed(text.substr(pos, length), out);
    pos += length;
  }
  converter.Finish(out);
  return out;
}

}  // namespace
}  // namespace fanjian::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fanjian;
  using namespace fanjian::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Input input = Split(bytes);
  const std::u16string& text = input.text;
  std::uint64_t random = HashBytes(bytes);

  // Without entries the command gives the text back and ConvertText its
  // ANSI forms; lines without a separator are no entries.
  THashedStringList empty;
  std::string no_separator = input.table;
  std::replace(no_separator.begin(), no_separator.end(), '=', '-');
  empty.SetText(no_separator);
  FUZZ_CHECK(UnicodeConverter::ConvertAll(text, empty) == text);
  FUZZ_CHECK(InPieces(text, empty, random) == text);
  FUZZ_CHECK(ConvertText(text, empty) == AnsiCodePage::User().Encode(text));

  THashedStringList table;
  table.SetText(input.table);
  const Model model(input.table);
  std::string expected_ansi;
  std::u16string expected_wide;
  model.Convert(text, expected_ansi, expected_wide);

  const std::u16string whole = UnicodeConverter::ConvertAll(text, table);
  FUZZ_CHECK(whole == expected_wide);
  FUZZ_CHECK(ConvertText(text, table) == expected_ansi);
  FUZZ_CHECK(InPieces(text, table, random) == whole);

  // No character that the table cannot touch is lost, added or moved.
  std::map<char16_t, bool> untouched;
  FUZZ_CHECK(OnlyUntouched(whole, model, untouched) == OnlyUntouched(text, model, untouched));

  // Now and then the whole command, with the table on disk.
  if ((input.flags & 0xF0) == 0xF0) {
    const std::string& folder = ScratchFolder();
    {
      std::ofstream out(folder + "Big5_GB.txt", std::ios::binary | std::ios::trunc);
      out.write(input.table.data(), static_cast<std::streamsize>(input.table.size()));
    }
    CommandResult result = RunConversionCommand(folder, text);
    FUZZ_CHECK(!result.missing_table_message);
    FUZZ_CHECK(result.text == whole);
  }
  return 0;
}
