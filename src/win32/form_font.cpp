/*
 * Chooses the window's font and works out pixel densities. CreateFormFont walks the face list,
 * skips the faces HasFace does not find, and keeps the first font that passes HoldsText, deleting
 * the candidates it rejects. WindowDpi and MetricForDpi look up newer user32 functions at run time
 * and fall back to older calls, so the program still starts on a Windows that lacks them.
 */
#include "win32/form_font.h"

#include <array>

namespace fanjian::win32 {
namespace {

constexpr std::array<const wchar_t*, 10> kFormFaces = {
    L"Microsoft YaHei UI", L"Microsoft YaHei",  L"SimSun",         L"NSimSun",
    L"Noto Sans CJK SC",   L"Noto Sans SC",     L"Source Han Sans SC", L"Source Han Sans CN",
    L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei",
};
// The face the original form declares: the last choice, where Windows still has it.
constexpr wchar_t kOriginalFormFace[] = L"MS Sans Serif";

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 0;  // one is enough
}

// True when the system has a face of this very name: asked for a face it
// lacks, CreateFont quietly gives another one, of the locale's choice.
bool HasFace(HDC screen, const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  int count = 0;
  ::EnumFontFamiliesExW(screen, &wanted, CountFace, reinterpret_cast<LPARAM>(&count), 0);
  return count > 0;
}

// True when `font` has a glyph for every character of `text`.
bool HoldsText(HDC screen, HFONT font, const std::wstring& text) {
  if (text.empty()) return true;
  // The font has to be selected out again before returning: CreateFormFont may delete it, and GDI
  // does not delete a font that is still selected into a device context.
  HGDIOBJ previous = ::SelectObject(screen, font);
  std::wstring glyphs(text.size(), L'\0');
  const DWORD got = ::GetGlyphIndicesW(screen, text.c_str(), static_cast<int>(text.size()),
                                       reinterpret_cast<WORD*>(glyphs.data()), GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(screen, previous);
  // A failed call returns GDI_ERROR, which differs from the length, so the face then counts as
  // unfit.
  if (got != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A low surrogate has no glyph of its own; its pair is judged by its high half.
    if (glyphs[i] == 0xFFFF && !IS_LOW_SURROGATE(text[i]) && !IS_HIGH_SURROGATE(text[i])) return false;
  }
  return true;
}

HFONT CreateFace(const wchar_t* face, int height) {
  return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

std::span<const wchar_t* const> FormFaces() { return kFormFaces; }

HFONT CreateFormFont(UINT dpi, const std::wstring& text) {
  // A negative height asks for the height of the characters without the internal leading. At 120
  // dpi, 11 * 120 / 96 = 13.75 rounds to 14, giving -14.
  const int height = -::MulDiv(kFontPixelsAt96, static_cast<int>(dpi), 96);
  HDC screen = ::GetDC(nullptr);
  HFONT chosen = nullptr;
  for (const wchar_t* face : kFormFaces) {
    if (!HasFace(screen, face)) continue;
    HFONT font = CreateFace(face, height);
    if (font != nullptr && HoldsText(screen, font, text)) {
      chosen = font;
      break;
    }
    if (font != nullptr) ::DeleteObject(font);
  }
  if (chosen == nullptr && HasFace(screen, kOriginalFormFace)) {
    HFONT font = CreateFace(kOriginalFormFace, height);
    if (font != nullptr && HoldsText(screen, font, text)) chosen = font;
    else if (font != nullptr) ::DeleteObject(font);
  }
  ::ReleaseDC(nullptr, screen);
  if (chosen != nullptr) return chosen;
  // The stock font's description goes into a new font, so the caller owns the result on this path
  // too and may delete it. Width 0 lets GDI pick the width that suits the new height.
  LOGFONTW system{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof system, &system);
  system.lfHeight = height;
  system.lfWidth = 0;
  return ::CreateFontIndirectW(&system);
}

UINT WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi_for_window = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi_for_window != nullptr && window != nullptr) {
    // Zero means the window handle was not valid; the screen's density is used instead.
    if (const UINT dpi = get_dpi_for_window(window); dpi != 0) return dpi;
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

int MetricForDpi(int index, UINT dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto for_dpi = reinterpret_cast<GetSystemMetricsForDpiFunction>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
  if (for_dpi != nullptr) return for_dpi(index, dpi);
  // Scales the metric from the screen's density to the wanted one: with the screen at 96, a
  // 16-pixel metric for 144 dpi becomes 16 * 144 / 96 = 24.
  return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(WindowDpi(nullptr)));
}

}  // namespace fanjian::win32
