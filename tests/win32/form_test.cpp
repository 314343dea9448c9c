// The window's font and pixels per inch, seen from inside the process: the
// face that the text box really has and what it holds, its height at each
// pixels per inch, and WM_DPICHANGED.
#include "app/conversion_command.h"
#include "support/temp_dir.h"
#include "win32/Unit1.h"
#include "win32/form_font.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iostream>
#include <string>

namespace fanjian::win32 {
namespace {

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

struct FontFacts {
  std::wstring face;
  LONG height = 0;
  std::wstring missing;  // the characters of the text without a glyph
};

FontFacts FactsOf(HFONT font, const std::wstring& text) {
  FontFacts facts;
  LOGFONTW logical{};
  ::GetObjectW(font, sizeof logical, &logical);
  facts.height = logical.lfHeight;
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ previous = ::SelectObject(screen, font);
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(screen, LF_FACESIZE, face);
  facts.face = face;
  std::wstring glyphs(text.size(), L'\0');
  ::GetGlyphIndicesW(screen, text.c_str(), static_cast<int>(text.size()), reinterpret_cast<WORD*>(glyphs.data()),
                     GGI_MARK_NONEXISTING_GLYPHS);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (glyphs[i] == 0xFFFF) facts.missing += text[i];
  }
  ::SelectObject(screen, previous);
  ::ReleaseDC(nullptr, screen);
  return facts;
}

std::string Utf8(const std::wstring& text) {
  std::string bytes(text.size() * 3, '\0');
  bytes.resize(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                              bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                                              nullptr)));
  return bytes;
}

bool IsSimplifiedFace(const std::wstring& face) {
  const auto faces = FormFaces();
  return std::any_of(faces.begin(), faces.end(), [&](const wchar_t* name) { return _wcsicmp(name, face.c_str()) == 0; });
}

// The one window of the process (its class is registered once).
TForm1& Form() {
  static TForm1 form(::GetModuleHandleW(nullptr));
  return form;
}

HWND MemoOf(const TForm1& form) { return ::FindWindowExW(form.Handle(), nullptr, L"EDIT", nullptr); }
HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)); }

// In every locale (the test runs under zh_CN, zh_TW and en_US) the text box
// asks for a face with simplified glyph forms, and that face holds the
// caption, the missing-table message and converted text.
TEST(FormFont, ASimplifiedChineseFaceThatHoldsTheWindowsTexts) {
  TForm1& form = Form();
  testing::TempDir dir;
  const CommandResult missing = RunConversionCommand(dir.path(), u"乾");
  ASSERT_TRUE(missing.missing_table_message);
  const std::wstring text = WindowText(form.Handle()) + Wide(testing::FromUtf8(*missing.missing_table_message)) +
                            L"乾隆年间他们很干。头发，简体字！";
  const FontFacts facts = FactsOf(FontOf(MemoOf(form)), text);
  std::cout << "the text box's face: " << Utf8(facts.face) << ", " << facts.height << " pixels\n";
  EXPECT_TRUE(IsSimplifiedFace(facts.face)) << Utf8(facts.face);
  EXPECT_EQ(facts.missing, L"") << Utf8(facts.missing);
  EXPECT_EQ(facts.height, -::MulDiv(kFontPixelsAt96, static_cast<int>(WindowDpi(form.Handle())), 96));
}

// 11 pixels at 96 pixels per inch, scaled: 125 %, 150 %, 200 %.
TEST(FormFont, ScalesWithThePixelsPerInch) {
  const struct {
    UINT dpi;
    LONG height;
  } cases[] = {{96, -11}, {120, -14}, {144, -17}, {192, -22}};
  for (const auto& c : cases) {
    HFONT font = CreateFormFont(c.dpi, L"简体");
    ASSERT_NE(font, nullptr);
    const FontFacts facts = FactsOf(font, L"简体");
    EXPECT_EQ(facts.height, c.height) << c.dpi;
    EXPECT_TRUE(IsSimplifiedFace(facts.face)) << Utf8(facts.face);
    ::DeleteObject(font);
  }
}

// The outer size is 448 x 261 at 96 pixels per inch and scales with the
// monitor's, at 511, 137. Moved to a monitor of 192 pixels per inch, the
// window asks for its size doubled (WM_GETDPISCALEDSIZE), takes the place
// and size that the system suggests, and its font grows to 22 pixels; back
// on its monitor, all is as it was.
TEST(FormFont, TheOuterSizeScalesWithThePixelsPerInch) {
  TForm1& form = Form();
  const UINT dpi = WindowDpi(form.Handle());
  RECT frame{};
  ::GetWindowRect(form.Handle(), &frame);
  EXPECT_EQ(frame.left, 511);
  EXPECT_EQ(frame.top, 137);
  EXPECT_EQ(frame.right - frame.left, ::MulDiv(448, static_cast<int>(dpi), 96)) << dpi;
  EXPECT_EQ(frame.bottom - frame.top, ::MulDiv(261, static_cast<int>(dpi), 96)) << dpi;
  SIZE scaled{};
  EXPECT_TRUE(::SendMessageW(form.Handle(), 0x02E4, 2 * dpi, reinterpret_cast<LPARAM>(&scaled)));
  EXPECT_EQ(scaled.cx, 2 * (frame.right - frame.left));
  EXPECT_EQ(scaled.cy, 2 * (frame.bottom - frame.top));
  RECT suggested{300, 200, 300 + scaled.cx, 200 + scaled.cy};
  ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(FactsOf(FontOf(MemoOf(form)), L"").height, -::MulDiv(kFontPixelsAt96, 2 * static_cast<int>(dpi), 96));
  RECT moved{};
  ::GetWindowRect(form.Handle(), &moved);
  EXPECT_EQ(moved.left, 300);
  EXPECT_EQ(moved.top, 200);
  EXPECT_EQ(moved.right - moved.left, scaled.cx);
  EXPECT_EQ(moved.bottom - moved.top, scaled.cy);
  ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
  RECT back{};
  ::GetWindowRect(form.Handle(), &back);
  EXPECT_EQ(back.right - back.left, frame.right - frame.left);
  EXPECT_EQ(FactsOf(FontOf(MemoOf(form)), L"").height, -::MulDiv(kFontPixelsAt96, static_cast<int>(dpi), 96));
}

}  // namespace
}  // namespace fanjian::win32
