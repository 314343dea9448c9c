// The ANSI code page: GBK (Windows code page 936), fixed whatever the
// system's own, so that a GBK table works everywhere.
//
// ANSI text is a byte string in that code page; wide text is UTF-16. The
// program forms table keys from the ANSI form of each UTF-16 code unit, so the
// forms of all 65,536 code units are computed once into a flat table and a key
// costs no codec call. The conversions themselves come from the host: ICU's
// windows-936-2000 on Linux (all the tables made once by the build, so that
// a start costs nothing for them), Windows' own code page 936 on Windows
// (code_page_backend.h), where they are made at the first use.
#pragma once

#include "platform/code_page_backend.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fanjian {

using AnsiString = std::string;
using WideString = std::u16string;

// The ANSI form of a code unit packed into 16 bits: a value below 0x100 is a
// single byte, anything else is two bytes, the high one first. GBK's
// single-byte forms are never lead bytes, so the two cases cannot be confused.
using PackedForm = std::uint16_t;

// True when the byte at `pos` is the second byte of a double-byte character:
// the unbroken run of lead bytes directly before it has an odd length. (Which
// bytes may be second bytes at all is IsGbkTrailByte, platform/gbk_bytes.h.)
bool IsSecondByte(std::string_view text, std::size_t pos);

class AnsiCodePage {
 public:
  // Code page 936 (GBK), the program's ANSI code page whatever the
  // system's, built on first use. Inline: the table's load asks for it at
  // every name.
  static const AnsiCodePage& Gbk() {
    static const AnsiCodePage code_page;
    return code_page;
  }

  bool IsLeadByte(unsigned char byte) const { return tables_->lead_bytes[byte]; }

  // The code unit encoded alone, with best-fit forms and '?' as the default.
  PackedForm Form(char16_t unit) const { return tables_->forms[unit]; }
  // The form of the code unit, upper-cased as the table's names are.
  PackedForm UpperForm(char16_t unit) const { return tables_->upper_forms[unit]; }

  void AppendForm(AnsiString& out, char16_t unit) const;
  AnsiString Encode(std::u16string_view wide) const;

  // Decodes the whole string at once; undecodable bytes become U+FFFD (ICU)
  // or what Windows gives for them (Wine: "?").
  WideString Decode(std::string_view ansi) const;

  // Upper-cases ANSI text in place: ASCII a-z, and double-byte characters
  // whose simple upper case has a double-byte form. The length never changes.
  void UpperCase(char* text, std::size_t length) const;
  // The upper case of a single-byte character: ASCII a-z; the others stay.
  static constexpr unsigned char UpperSingleByte(unsigned char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
  }
  // The upper case of the double-byte character `lead`, `trail`, packed.
  PackedForm UpperDoubleByte(unsigned char lead, unsigned char trail) const {
    return tables_->upper_double[(lead - 0x80) << 8 | trail];
  }

 private:
  AnsiCodePage();

  // The build's, or those made at the first use.
  std::unique_ptr<code_page_backend::Tables> made_;
  const code_page_backend::Tables* tables_;
};

// True when the byte begins a double-byte character (0x81 to 0xFE in GBK).
inline bool IsLeadByte(unsigned char byte) { return AnsiCodePage::Gbk().IsLeadByte(byte); }

}  // namespace fanjian
