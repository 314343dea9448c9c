// The plain model of the table's rules and the greedy walk: the same rules
// as the engine, written the simplest way, with no index and no shortcut.
// The engine's tests and fuzz targets check the engine against it; it is
// also the shortest way to read what the conversion does.
#pragma once

#include "text/code_page.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian::model {

inline bool IsLead(char byte) {
  auto b = static_cast<unsigned char>(byte);
  return b >= 0x81 && b <= 0xFE;
}

// Walks the text a character at a time from its start: a lead byte takes the
// byte after it along, whatever that byte is.
inline std::vector<bool> SecondBytes(std::string_view text) {
  std::vector<bool> second(text.size(), false);
  for (std::size_t i = 0; i < text.size();) {
    if (IsLead(text[i]) && i + 1 < text.size()) {
      second[i + 1] = true;
      i += 2;
    } else {
      i += 1;
    }
  }
  return second;
}

// The first '=' that is not a second byte, or npos.
inline std::size_t ModelSeparator(std::string_view line) {
  std::vector<bool> second = SecondBytes(line);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '=' && !second[i]) return i;
  }
  return std::string_view::npos;
}

// The lines of a table's text: a zero byte ends it; CR, LF and CR LF end lines.
inline std::vector<std::string_view> ModelLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t stop = text.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) stop = text.size();
    lines.push_back(text.substr(pos, stop - pos));
    pos = stop;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

// Bytes upper-cased as the table upper-cases names and keys.
inline std::string Upper(std::string_view bytes) {
  std::string upper(bytes);
  AnsiCodePage::Gbk().UpperCase(upper.data(), upper.size());
  return upper;
}

inline std::string UpperFormBytes(char16_t unit) {
  PackedForm form = AnsiCodePage::Gbk().UpperForm(unit);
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
    for (const auto& entry : values) decoded_values.push_back(AnsiCodePage::Gbk().Decode(entry.second));
  }

  // The greedy walk over the text padded with '@' to a multiple of four.
  void Convert(std::u16string_view text, std::string& ansi, std::u16string& wide) const {
    const AnsiCodePage& code_page = AnsiCodePage::Gbk();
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

}  // namespace fanjian::model
