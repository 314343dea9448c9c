/*
 * Converts text between UTF-8 and UTF-16 by taking a piece off the front of the view, measuring
 * its converted length, growing the result and converting into the new room.
 */
#include "platform/windows/utf16_text.h"

#include <windows.h>

#include <cstddef>

namespace fanjian::platform {
namespace {

// Both conversions take int lengths: longer text goes in pieces that end
// where no sequence or pair is cut.
constexpr std::size_t kPiece = 1 << 28;

std::size_t Utf8PieceEnd(std::string_view utf8) {
  if (utf8.size() <= kPiece) return utf8.size();
  // The byte at `end` opens the next piece, so the cut moves back while that is a continuation
  // byte, four steps at most even in a run of stray ones.
  std::size_t end = kPiece;
  while (end > kPiece - 4 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return end;
}

std::size_t WidePieceEnd(std::wstring_view wide) {
  if (wide.size() <= kPiece) return wide.size();
  // A pair split here would become two lone surrogates, so its high half moves to the next piece
  // too.
  return IS_LOW_SURROGATE(wide[kPiece]) ? kPiece - 1 : kPiece;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
  std::wstring wide;
  // Empty text never reaches the call, which fails on a zero length.
  while (!utf8.empty()) {
    const std::size_t end = Utf8PieceEnd(utf8);
    const int length = static_cast<int>(end);
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    const std::size_t start = wide.size();
    wide.resize(start + static_cast<std::size_t>(units));
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data() + start, units);
    utf8.remove_prefix(end);
  }
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  std::string utf8;
  while (!wide.empty()) {
    const std::size_t end = WidePieceEnd(wide);
    const int length = static_cast<int>(end);
    // A unit gives at most three bytes, so a full piece needs up to 805,306,368, which fits an
    // int.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    const std::size_t start = utf8.size();
    utf8.resize(start + static_cast<std::size_t>(bytes));
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data() + start, bytes, nullptr, nullptr);
    wide.remove_prefix(end);
  }
  return utf8;
}

}  // namespace fanjian::platform
