// The legacy encodings through Windows' code pages: MultiByteToWideChar with
// MB_ERR_INVALID_CHARS, WideCharToMultiByte without best-fit forms, and a
// report of the default character where one was needed. The calls take
// whole characters, so each piece is cut after its last whole character by
// the encoding's byte structure. MB_ERR_INVALID_CHARS refuses a single byte
// that the code page's table gives as a private-use character, as 0xFF in
// 936 and 950 (U+F8F5, U+F8F8), which the ICU side refuses too.
#include "platform/text_codec.h"
#include "platform/messages.h"
#include "platform/unicode_facts.h"

#include <windows.h>

#include <stdexcept>

namespace fanjian::platform {
namespace {

UINT CodePage(LegacyEncoding encoding) {
  switch (encoding) {
    case LegacyEncoding::kGb18030: return 54936;
    case LegacyEncoding::kGbk: return 936;
    case LegacyEncoding::kBig5: return 950;
    case LegacyEncoding::kBig5Hkscs: break;
  }
  throw std::runtime_error(Translate("BIG5-HKSCS is not available on Windows"));
}

// Every Windows since XP has these; Wine 8 lacks 54936 (GB18030).
void CheckAvailable(UINT code_page) {
  CPINFO info;
  if (!::IsValidCodePage(code_page) || !::GetCPInfo(code_page, &info)) {
    throw std::runtime_error(code_page == 54936 ? Translate("this system has no code page 54936 (GB18030)")
                                                : Format("this system has no code page {1}", {std::to_string(code_page)}));
  }
}

class Win32Decoder : public LegacyDecoder {
 public:
  explicit Win32Decoder(UINT code_page) : code_page_(code_page) { CheckAvailable(code_page); }

  bool Feed(std::string_view bytes, std::u16string& out) override {
    pending_.append(bytes);
    const std::size_t whole = WholeCharacters();
    const bool ok = Decode(std::string_view(pending_).substr(0, whole), out);
    pending_.erase(0, whole);
    return ok;
  }

  bool Finish(std::u16string& out) override {
    (void)out;
    if (pending_.empty()) return true;
    error_offset_ = consumed_;
    return false;
  }

  void Reset() override {
    pending_.clear();
    consumed_ = 0;
  }

 private:
  // The length of the character that begins at `pos`: one byte, two, or
  // four (GB 18030's second byte 0x30 to 0x39).
  std::size_t CharacterLength(std::size_t pos) const {
    const auto byte = static_cast<unsigned char>(pending_[pos]);
    if (code_page_ == 54936) {
      if (byte < 0x81 || byte == 0xFF) return 1;
      if (pos + 1 < pending_.size()) {
        const auto second = static_cast<unsigned char>(pending_[pos + 1]);
        if (second >= 0x30 && second <= 0x39) return 4;
      }
      return 2;
    }
    return ::IsDBCSLeadByteEx(code_page_, byte) ? 2 : 1;
  }

  std::size_t WholeCharacters() const {
    std::size_t pos = 0;
    while (pos < pending_.size()) {
      const std::size_t length = CharacterLength(pos);
      if (pos + length > pending_.size()) break;
      pos += length;
    }
    return pos;
  }

  static int Convert(UINT code_page, std::string_view bytes, wchar_t* out, int room) {
    return ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), out,
                                 room);
  }

  bool Decode(std::string_view bytes, std::u16string& out) {
    if (bytes.empty()) return true;
    const std::size_t had = out.size();
    out.resize(had + bytes.size());
    const int length = Convert(code_page_, bytes, reinterpret_cast<wchar_t*>(out.data() + had), static_cast<int>(bytes.size()));
    if (length > 0) {
      out.resize(had + static_cast<std::size_t>(length));
      consumed_ += bytes.size();
      return true;
    }
    // Character by character up to the first that is none.
    out.resize(had);
    for (std::size_t pos = 0; pos < bytes.size();) {
      const std::size_t size = CharacterLength(pos);
      wchar_t units[4];
      const int got = Convert(code_page_, bytes.substr(pos, size), units, 4);
      if (got <= 0) {
        error_offset_ = consumed_ + pos;
        return false;
      }
      out.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(got));
      pos += size;
    }
    consumed_ += bytes.size();
    return true;
  }

  const UINT code_page_;
  std::string pending_;
  std::size_t consumed_ = 0;  // bytes decoded before `pending_`
};

class Win32Encoder : public LegacyEncoder {
 public:
  explicit Win32Encoder(UINT code_page) : code_page_(code_page) { CheckAvailable(code_page); }

  std::size_t Feed(std::u16string_view text, std::string& out) override {
    if (text.empty()) return kAllEncoded;
    if (Encode(text, out)) return kAllEncoded;
    // Character by character up to the first that has no form.
    for (std::size_t pos = 0; pos < text.size();) {
      const bool pair = IsHighSurrogate(text[pos]) && pos + 1 < text.size();
      const std::size_t size = pair ? 2 : 1;
      if (!Encode(text.substr(pos, size), out)) return pos;
      pos += size;
    }
    return kAllEncoded;
  }

 private:
  // Appends `text` encoded; false, with nothing appended, when a character
  // has no form of its own.
  bool Encode(std::u16string_view text, std::string& out) const {
    // GB 18030 holds every character, and Windows takes no flags for it.
    const bool everything = code_page_ == 54936;
    const DWORD flags = everything ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    const std::size_t had = out.size();
    out.resize(had + 4 * text.size());
    const int length = ::WideCharToMultiByte(code_page_, flags, wide, count, out.data() + had,
                                             static_cast<int>(4 * text.size()), nullptr,
                                             everything ? nullptr : &used_default);
    if (length <= 0 || used_default) {
      out.resize(had);
      return false;
    }
    out.resize(had + static_cast<std::size_t>(length));
    return true;
  }

  const UINT code_page_;
};

}  // namespace

std::unique_ptr<LegacyDecoder> OpenLegacyDecoder(LegacyEncoding encoding) {
  return std::make_unique<Win32Decoder>(CodePage(encoding));
}

std::unique_ptr<LegacyEncoder> OpenLegacyEncoder(LegacyEncoding encoding) {
  return std::make_unique<Win32Encoder>(CodePage(encoding));
}

}  // namespace fanjian::platform
