// The conversion pass, ANSI and Unicode, whole and in pieces, against a plain
// model of the greedy walk, with a fuzzed table and a fuzzed text.
//
// Input: a flags byte, the table's length in two bytes (little-endian), the
// table, and the text: UTF-16LE code units when flag 1 is set, else GBK.
// Flags 0xF0 all set run the whole command with the table on disk. Text
// without lone surrogates also goes through the stream converter as UTF-8,
// in pieces of random lengths, the source waiting after some of them.

#include "text/code_page.h"
#include "app/conversion_command.h"
#include "engine/unicode_converter.h"
#include "engine/convert_stream.h"
#include "engine/convert_text.h"
#include "engine/hashed_string_list.h"
#include "text/table_encoding.h"
#include "text/utf8.h"
#include "fuzz_check.h"

#include <algorithm>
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
    input.text = AnsiCodePage::Gbk().Decode(text);
  }
  return input;
}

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

bool WellFormed(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
    if (low) return false;
    if (high) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

// Reads of random lengths; after some of them the source has nothing more
// at once (a slow pipe).
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string_view bytes, std::uint64_t& random) : bytes_(bytes), random_(random) {}
  std::size_t Read(std::span<char> buffer) override {
    std::size_t length = NextRandom(random_) % 4 == 0 ? NextRandom(random_) % 100 : NextRandom(random_) % 8;
    length = std::min({length, buffer.size(), bytes_.size()});
    if (length == 0) length = std::min(buffer.size(), bytes_.size());
    std::copy_n(bytes_.data(), length, buffer.data());
    bytes_.remove_prefix(length);
    return length;
  }
  bool Ready() override { return NextRandom(random_) % 3 != 0; }

 private:
  std::string_view bytes_;
  std::uint64_t& random_;
};

class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { out += bytes; }
  void Flush() override {}
  std::string out;
};

std::string Streamed(std::string_view bytes, const THashedStringList& table, std::uint64_t& random) {
  PieceSource source(bytes, random);
  StringSink sink;
  ConvertStream(source, table, sink);
  return sink.out;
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
  FUZZ_CHECK(ConvertText(text, empty) == AnsiCodePage::Gbk().Encode(text));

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
  if (WellFormed(text)) {
    const std::string utf8 = Utf8Of(text);
    FUZZ_CHECK(Streamed(utf8, empty, random) == utf8);
    FUZZ_CHECK(Streamed(utf8, table, random) == Utf8Of(whole));
  }

  // No character that the table cannot touch is lost, added or moved.
  std::map<char16_t, bool> untouched;
  FUZZ_CHECK(OnlyUntouched(whole, model, untouched) == OnlyUntouched(text, model, untouched));

  // Now and then the whole command, with the table on disk.
  if ((input.flags & 0xF0) == 0xF0) {
    const std::string& folder = ScratchFolder();
    WriteSettledFile(folder + "Big5_GB.txt", input.table);
    // The file is read in the encoding it is in: the command gives what the
    // table made from the same bytes gives, or refuses bytes that cannot
    // be decoded with their message.
    THashedStringList from_file;
    bool decodable = true;
    try {
      from_file.SetFileText(input.table, folder + "Big5_GB.txt");
    } catch (const ETableEncodingError&) {
      decodable = false;
    }
    if (decodable) {
      CommandResult result = RunConversionCommand(folder, text);
      FUZZ_CHECK(!result.missing_table_message);
      FUZZ_CHECK(result.text == UnicodeConverter::ConvertAll(text, from_file));
      if (TableEncodingOf(input.table) == TableEncoding::kGbk) FUZZ_CHECK(result.text == whole);
    } else {
      bool refused = false;
      try {
        RunConversionCommand(folder, text);
      } catch (const ETableEncodingError&) {
        refused = true;
      }
      FUZZ_CHECK(refused);
    }
  }
  return 0;
}
